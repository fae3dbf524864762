// Chapters and file helpers.  The chapter operations run in the engine:
// making a chapter is QvCreateChapter, sourcing one evaluates source() on
// the file with the chapter as working directory.  Multibyte categories come
// from the current locale's character decoding.
#include "session/chapters.h"


#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "db/db.h"
#include "eval/eval.h"
#include "session/homes.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace {

const char *first_text(s_object *x) {
    return x && x->mode == S_MODE_CHAR && x->length >= 1 ? x->value.String[0] : nullptr;
}

s_object *logical1(bool v, evaluator_record *ev) {
    s_object *r = alcvec(S_MODE_LGL, 1, ev);
    r->value.Long[0] = v ? 1 : 0;
    return r;
}

std::string current_dir() {
    std::vector<char> buf(PATH_MAX + 1);
    const char *d = QvGetcwd(buf.data(), buf.size());
    return d ? d : "";
}

// Enters the directory; returns the length of the remembered previous one,
// which is stored in *previous.
long enter_directory(const char *path, char **previous, evaluator_record *ev) {
    if (!path || !*path) s_error(ev, "Invalid path.");
    struct stat st;
    if (QvStat(path, &st) != 0) s_error(ev, "Path %s does not exist.", path);
    std::string old = current_dir();
    if (old.empty() || QvChdir(path) != 0)
        s_error(ev, "Failed to set %s as the current working directory.", path);
    *previous = c_s_cpy(old.c_str(), ev);
    return static_cast<long>(old.size());
}

// Runs the body inside a directory, returning to the remembered one after
// (also when an error unwinds).
struct in_directory {
    std::string previous;
    bool entered = false;
    in_directory(const char *path, evaluator_record *ev) {
        char *prev = nullptr;
        enter_directory(path, &prev, ev);
        previous = prev ? prev : "";
        entered = true;
    }
    ~in_directory() {
        if (entered && !previous.empty()) (void)!QvChdir(previous.c_str());
    }
};

}  // namespace

extern "C" {

void QvSetAllDBStatus(int status) {
    evaluator_record *ev = S_evaluator;
    std::vector<long> dbs;
    if (ev->session_db >= 0) dbs.push_back(ev->session_db);
    for (long i = 0; i < ev->n_search; i++)
        if (ev->db_index) dbs.push_back(ev->db_index[i]);
    for (long d : dbs) {
        db_record *r = db_at(d);
        if (!r || r->kind == DB_UNUSED) continue;
        if (r->kind == DB_DIRECTORY && r->path && QvAccess(r->path, 2) != 0)
            s_error(ev, "can't set status of \"%s\": no write permission", r->path);
        r->status = status;
    }
}

int QvChapter(const char *path, int flag) {
    if (!path || !*path) return 0;
    if (flag && !QvIsValidChapter(path, 0)) QvCreateChapter(path);
    return QvIsValidChapter(path, 0);
}

s_object *S_chapter(s_object *path, s_object *flag) {
    evaluator_record *ev = S_evaluator;
    const char *p = first_text(path);
    long f = flag && flag->length >= 1 ? long_value(flag, nullptr, ev) : 0;
    return logical1(p && QvChapter(p, f > 0) != 0, ev);
}

s_object *S_makeChapter(s_object *name, s_object *directory) {
    evaluator_record *ev = S_evaluator;
    const char *shome = std::getenv("SHOME");
    if (!shome || !*shome) return logical1(false, ev);
    const char *n = first_text(name);
    const char *d = first_text(directory);
    if (!d || !*d) return logical1(false, ev);
    std::string where = d;
    if (n && *n) where += std::string("/") + n;
    QvCreateChapter(where.c_str());
    return logical1(QvIsValidChapter(where.c_str(), 0) != 0, ev);
}

s_object *S_sourceChapter(s_object *directory, s_object *file) {
    evaluator_record *ev = S_evaluator;
    const char *d = first_text(directory);
    const char *f = first_text(file);
    in_directory here(d, ev);
    if (!f || !*f) return logical1(false, ev);
    s_object *call = CALL_1("source", STRING_VECTOR(f, ev), ev);
    Eval(call, ev->cur_frame, ev);
    return logical1(true, ev);
}

s_object *S_bootChapter(s_object *directory) {
    evaluator_record *ev = S_evaluator;
    const char *d = first_text(directory);
    in_directory here(d, ev);
    QvCreateChapter(".");
    return logical1(QvIsValidChapter(".", 0) != 0, ev);
}

s_object *S_SetCWD(s_object *path) {
    evaluator_record *ev = S_evaluator;
    char *previous = nullptr;
    enter_directory(first_text(path), &previous, ev);
    s_object *r = alcvec(S_MODE_CHAR, 1, ev);
    r->value.String[0] = previous;
    return r;
}

s_object *S_splitPath(s_object *path) {
    evaluator_record *ev = S_evaluator;
    const char *p = first_text(path);
    if (!p) return blt_in_NULL;
    std::string s = p, drive, dir, name, ext;
    if (s.size() >= 2 && s[1] == ':') {
        drive = s.substr(0, 2);
        s = s.substr(2);
    }
    size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos) {
        dir = s.substr(0, slash + 1);
        s = s.substr(slash + 1);
    }
    size_t dot = s.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        ext = s.substr(dot);
        s = s.substr(0, dot);
    }
    name = s;
    s_object *r = alcvec(S_MODE_CHAR, 4, ev);
    const std::string parts[4] = {drive, dir, name, ext};
    for (int i = 0; i < 4; i++) r->value.String[i] = c_s_cpy(parts[i].c_str(), ev);
    return r;
}

s_object *S_ShellModal(s_object *command) {
    evaluator_record *ev = S_evaluator;
    const char *c = first_text(command);
    if (!c) return blt_in_NULL;
    std::string output, status;
    FILE *fp = QvPopen(c, "r");
    if (!fp) {
        status = std::strerror(errno);
    } else {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0) output.append(buffer, n);
        int rc = QvPclose(fp);
        status = std::to_string(rc < 0 ? -1 : QvExitCode(rc));
    }
    s_object *r = alcvec(S_MODE_CHAR, 2, ev);
    r->value.String[0] = c_s_cpy(output.c_str(), ev);
    r->value.String[1] = c_s_cpy(status.c_str(), ev);
    return r;
}

s_object *S_CopyFile(s_object *from, s_object *to, s_object *fail_if_exists, s_object *keep_time) {
    evaluator_record *ev = S_evaluator;
    const char *a = first_text(from), *b = first_text(to);
    if (!a || !b) return logical1(false, ev);
    bool fail = fail_if_exists && fail_if_exists->mode == S_MODE_LGL && fail_if_exists->length >= 1 &&
                fail_if_exists->value.Long[0] == 1;
    bool keep = keep_time && keep_time->mode == S_MODE_LGL && keep_time->length >= 1 &&
                keep_time->value.Long[0] == 1;
    struct stat st;
    if (QvStat(a, &st) != 0 || S_ISDIR(st.st_mode)) return logical1(false, ev);
    if (fail && QvAccess(b, 0) == 0) return logical1(false, ev);
    FILE *in = QvFopen(a, "rb");
    if (!in) return logical1(false, ev);
    std::string temp = std::string(b) + ".copyXXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    FILE *out = fd >= 0 ? QvFdopen(fd, "wb") : nullptr;
    bool ok = out != nullptr;
    char buffer[8192];
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = std::fwrite(buffer, 1, n, out) == n;
    std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    else if (!out && fd >= 0) QvClose(fd);
    if (ok) QvChmod(name.data(), static_cast<int>(st.st_mode & 07777));
    if (ok && keep) QvSetFileTimes(name.data(), static_cast<long>(st.st_atime), static_cast<long>(st.st_mtime));
    if (ok) ok = QvRename(name.data(), b) == 0;
    if (!ok && fd >= 0) QvUnlink(name.data());
    return logical1(ok, ev);
}

s_object *S_TrimString(s_object *strings, s_object *characters) {
    evaluator_record *ev = S_evaluator;
    if (!strings || strings->mode != S_MODE_CHAR || strings->length < 1) return blt_in_NULL;
    const char *set = first_text(characters);
    if (!set) set = " \t\r\n";
    s_object *r = alcvec(S_MODE_CHAR, strings->length, ev);
    for (long i = 0; i < strings->length; i++) {
        std::string s = strings->value.String[i] ? strings->value.String[i] : "";
        size_t b = s.find_first_not_of(set);
        size_t e = s.find_last_not_of(set);
        std::string t = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
        r->value.String[i] = c_s_cpy(t.c_str(), ev);
    }
    return r;
}

s_object *S_WriteStringToFile(s_object *file, s_object *text, s_object *append) {
    evaluator_record *ev = S_evaluator;
    const char *f = first_text(file), *t = first_text(text);
    if (!f || !t) return logical1(false, ev);
    bool add = append && append->mode == S_MODE_LGL && append->length >= 1 && append->value.Long[0] == 1;
    FILE *fp = QvFopen(f, add ? "ab" : "wb");
    if (!fp) return logical1(false, ev);
    size_t len = std::strlen(t);
    bool ok = std::fwrite(t, 1, len, fp) == len;
    if (std::fclose(fp) != 0) ok = false;
    return logical1(ok, ev);
}

int GetCharCategory(const char *string, long index) {
    if (!string || index < 0) return -1;
    long length = static_cast<long>(std::strlen(string));
    if (index >= length) return -1;
    std::mbstate_t state{};
    long i = 0;
    while (i < length) {
        size_t n = std::mbrlen(string + i, static_cast<size_t>(length - i), &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
            state = std::mbstate_t{};
            n = 1;  // an undecodable byte counts as a single-byte character
        }
        if (index < i + static_cast<long>(n)) return n == 1 ? 0 : index == i ? 1 : 2;
        i += static_cast<long>(n);
    }
    return -1;
}

char *sj_strrchr(const char *string, int c) {
    if (!string || !*string) return nullptr;
    for (long i = static_cast<long>(std::strlen(string)) - 1; i >= 0; i--)
        if (string[i] == static_cast<char>(c) && GetCharCategory(string, i) != 2)
            return const_cast<char *>(string + i);
    return nullptr;
}

}  // extern "C"
