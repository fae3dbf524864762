// The direct database sources file and its "DIRECTDB:" lines.  Nothing is
// cached: every operation reads the file again, and every change rewrites
// it whole.  A password met in a line (files of older versions kept them
// there) is moved to the password file whenever the file is written.
#include "data/import/direct_sources.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "data/import/credential_store.h"
#include "data/import/file_types.h"
#include "data/import/trace.h"
#include "data/transfer/transfer.h"
#include "platform/platform.h"

namespace {

constexpr const char *kPrefix = "DIRECTDB:";

// The drivers' codes in this order: the first installed driver whose tag
// matches serves a source.  Tags and descriptions are the file-type table's.
constexpr int kDriverCodes[] = {44, 42, 43, 45};

const file_type_entry &row_of(int code) { return file_type_table[file_type_row_for_code(code)]; }

bool has_shome() {
    const char *h = std::getenv("S_HOME");
    return h && *h;
}

// A decimal position; 0 for none or not a number.
int parse_position(const std::string &text) {
    if (text.empty()) return 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || v < -1000000 || v > 1000000) return 0;
    return static_cast<int>(v);
}

// The lines with every password moved to the password file, then written;
// false (nothing written) when a password cannot be stored.
bool write_lines(std::vector<std::string> lines, const std::string &path) {
    for (std::string &line : lines) {
        std::vector<std::string> f;
        if (!directdb_split(line, &f) || f.size() < 6 || f[5].empty()) continue;
        if (!credential_put(f[0], f[5])) return false;
        f[5].clear();
        line = directdb_join(f);
    }
    return STQV_DirectDBSources_WriteToFile(lines, path) == static_cast<int>(lines.size());
}

}  // namespace

std::string directdb_join(const std::vector<std::string> &fields) {
    std::string out = kPrefix;
    for (size_t k = 0; k < 6; ++k) {
        if (k) out += ',';
        if (k >= fields.size()) continue;
        for (char ch : fields[k]) {
            if (ch == ',' || ch == '\\') out += '\\';
            out += ch;
        }
    }
    return out;
}

bool directdb_split(const std::string &text, std::vector<std::string> *fields) {
    if (text.compare(0, std::strlen(kPrefix), kPrefix) != 0) return false;
    fields->assign(1, "");
    for (size_t i = std::strlen(kPrefix); i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\\' && i + 1 < text.size()) fields->back() += text[++i];
        else if (ch == ',') fields->emplace_back();
        else fields->back() += ch;
    }
    if (fields->size() == 1 && fields->back().empty()) fields->clear();
    return true;
}

int STQV_DirectDBGetINIPathName(std::string *path) {
    const char *proj = std::getenv("S_PROJ");
    if (!proj || !*proj) return 0;
    *path = proj;
    if (path->back() != '/') *path += '/';
    *path += ".Prefs/datasources.ini";
    return 1;
}

int STQV_DirectDBSources_ReadFromFile(std::vector<std::string> *lines, const std::string &path) {
    lines->clear();
    if (path.empty()) return -1;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        if (end == at) break;  // the list ends at the first empty line
        lines->push_back(text.substr(at, end - at));
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    return static_cast<int>(lines->size());
}

int STQV_DirectDBSources_WriteToFile(const std::vector<std::string> &lines, const std::string &path) {
    if (path.empty()) return 0;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) QvMkdir(path.substr(0, slash).c_str(), 0777);  // .Prefs
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    int n = 0;
    for (const std::string &line : lines) {
        if (std::fputs(line.c_str(), f) < 0 || std::fputs("\r\n", f) < 0 || std::fflush(f) != 0) break;
        ++n;
    }
    if (std::fclose(f) != 0) return 0;
    return n;
}

std::string STQV_DirectDBEncodeConnectionString(const direct_source &s) {
    return directdb_join({s.name, s.tag, s.server, s.database, s.user, s.password});
}

int STQV_DirectDBDecodeConnectionString(const std::string &text, int *valid, int *code, direct_source *out) {
    if (valid) *valid = 0;
    if (code) *code = -1;
    direct_source s;
    if (out) *out = s;
    std::vector<std::string> f;
    if (text.empty() || !directdb_split(text, &f) || f.size() < 2) return 0;
    f.resize(6);
    s = {f[0], f[1], f[2], f[3], f[4], f[5]};
    if (s.password.empty()) credential_get(s.name, &s.password);
    if (valid) *valid = STQV_DirectDBSourceInfoIsValid(s);
    int c = -1;
    if (code && STQV_GetFileTypeCodeForTag(&c, s.tag.c_str()) > 0) *code = c;
    if (out) *out = s;
    return 1;
}

int STQV_DirectDBSourceInfoIsValid(const direct_source &s) {
    if (!has_shome() || s.name.empty() || s.tag.empty()) return 0;
    int code = -1;
    for (int c : kDriverCodes)
        if (strcmpi(row_of(c).tag, s.tag.c_str()) == 0 && ST_DirectDriverInstalled(c)) {
            code = c;
            break;
        }
    if (code < 0) return 0;
    const bool all = !s.server.empty() && !s.database.empty() && !s.user.empty() && !s.password.empty();
    if (code == FILE_DIRECT_ORACLE) return all || (!s.server.empty() && !s.user.empty() && !s.password.empty());
    if (code == FILE_DIRECT_DB2) return all || (!s.database.empty() && !s.user.empty() && !s.password.empty());
    return all;
}

int STQV_DirectDBGetSourceInfo(const std::string &name, int *valid, int *code, direct_source *out, int *position) {
    if (valid) *valid = 0;
    if (code) *code = -1;
    if (position) *position = 0;
    std::string path;
    std::vector<std::string> lines;
    if (!STQV_DirectDBGetINIPathName(&path) || STQV_DirectDBSources_ReadFromFile(&lines, path) < 0) return 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        direct_source s;
        int v = 0, c = -1;
        if (!STQV_DirectDBDecodeConnectionString(lines[i], &v, &c, &s) || s.name != name) continue;
        if (valid) *valid = v;
        if (code) *code = c;
        if (out) *out = s;
        if (position) *position = static_cast<int>(i + 1);
        return 1;
    }
    return 0;
}

int STQV_DirectDBIsSource(const std::string &name, int *valid) {
    if (valid) *valid = 0;
    if (!has_shome()) return 0;
    return STQV_DirectDBGetSourceInfo(name, valid, nullptr, nullptr, nullptr);
}

int STQV_DirectDBGetConnectionString(const std::string &name, int *valid, int *code, std::string *out) {
    if (!out) return 0;
    direct_source s;
    int v = 0;
    if (!STQV_DirectDBGetSourceInfo(name, &v, code, &s, nullptr)) return 0;
    if (valid) *valid = v;
    if (!v) return 0;
    s.password.clear();
    *out = STQV_DirectDBEncodeConnectionString(s);
    return 1;
}

int STQV_DirectDBSetSourceInfo(const direct_source &s, const std::string &position) {
    std::string path;
    std::vector<std::string> lines;
    if (s.name.empty() || !STQV_DirectDBGetINIPathName(&path)) return 0;
    if (STQV_DirectDBSources_ReadFromFile(&lines, path) < 0) return 0;
    direct_source line = s;
    line.password.clear();
    if (!credential_put(s.name, s.password)) return 0;
    const int at = parse_position(position);
    if (at >= 1 && at <= static_cast<int>(lines.size())) lines[at - 1] = STQV_DirectDBEncodeConnectionString(line);
    else lines.push_back(STQV_DirectDBEncodeConnectionString(line));
    return write_lines(lines, path) ? 1 : 0;
}

int STQV_DirectDBRemoveSourceInfo(const std::string &position) {
    std::string path;
    std::vector<std::string> lines;
    if (!STQV_DirectDBGetINIPathName(&path) || STQV_DirectDBSources_ReadFromFile(&lines, path) < 0) return 0;
    const int at = parse_position(position);
    if (at < 1 || at > static_cast<int>(lines.size())) return 0;
    lines.erase(lines.begin() + (at - 1));
    return write_lines(lines, path) ? 1 : 0;
}

int STQV_DirectDBGetSources(std::vector<std::string> *names) {
    names->clear();
    std::string path;
    if (!has_shome() || !STQV_DirectDBGetINIPathName(&path)) return 0;
    std::vector<std::string> lines;
    if (STQV_DirectDBSources_ReadFromFile(&lines, path) < 0) {
        for (int c : kDriverCodes)
            if (ST_DirectDriverInstalled(c))
                lines.push_back(STQV_DirectDBEncodeConnectionString({row_of(c).description, row_of(c).tag, "", "", "", ""}));
        STQV_DirectDBSources_WriteToFile(lines, path);
        if (STQV_DirectDBSources_ReadFromFile(&lines, path) < 0) return 0;
    }
    for (const std::string &line : lines) {
        std::vector<std::string> f;
        names->push_back(directdb_split(line, &f) && f.size() >= 2 ? f[0] : "");
    }
    return static_cast<int>(lines.size());
}

int STQV_DirectDBCodes(std::vector<int> *codes, int installed_only) {
    codes->clear();
    if (!has_shome()) return 0;
    for (int c : kDriverCodes)
        if (!installed_only || ST_DirectDriverInstalled(c)) codes->push_back(c);
    return static_cast<int>(codes->size());
}

void STQV_DirectDBSources_ArrayFree(std::vector<std::string> *lines, int) {
    if (lines) std::vector<std::string>().swap(*lines);
}

void STQV_DirectDBGetSources_free(std::vector<std::string> *names, int n) { STQV_DirectDBSources_ArrayFree(names, n); }

void STQV_DirectDBCodes_free(std::vector<int> *codes) {
    if (codes) std::vector<int>().swap(*codes);
}

int STQV_IsDirectDatabaseType(int code) { return is_direct_database_code(code); }

namespace {

std::string first_text(s_object *x) {
    if (!x || x->length < 1 || x->mode == S_MODE_NULL) return "";
    s_object *c = x->mode == S_MODE_CHAR ? x : coevec(x, S_MODE_CHAR, 0, 0, S_evaluator);
    const char *s = c->value.String[0];
    return s ? s : "";
}

}  // namespace

extern "C" S_EXPORT s_object *s_IsDirectDBSource(s_object *name, s_object *valid_arg) {
    evaluator_record *ev = S_evaluator;
    int valid = 0;
    const int found = STQV_DirectDBIsSource(first_text(name), &valid);
    const bool want_valid = valid_arg && valid_arg->length >= 1 && valid_arg->mode == S_MODE_LGL &&
                            valid_arg->value.Long[0] == 1;
    s_object *out = alcvec(S_MODE_LGL, 1, ev);
    out->value.Long[0] = found && (!want_valid || valid);
    return out;
}

extern "C" S_EXPORT s_object *s_DirectDBDecodeConnectionString(s_object *text) {
    evaluator_record *ev = S_evaluator;
    int valid = 0;
    direct_source s;
    if (!STQV_DirectDBDecodeConnectionString(first_text(text), &valid, nullptr, &s) || !valid) return blt_in_NULL;
    const std::string fields[6] = {s.name, s.tag, s.server, s.database, s.user, trace_password(s.password)};
    s_object *out = alcvec(S_MODE_CHAR, 6, ev);
    for (int k = 0; k < 6; ++k) out->value.String[k] = c_s_cpy(fields[k].c_str(), ev);
    return out;
}
