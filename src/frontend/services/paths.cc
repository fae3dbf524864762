// Paths and temporary names.  A temporary name is made by creating its file
// with O_EXCL in the chosen directory, so a directory with blanks or shell
// characters is only ever a path, and no two callers get the same name.
#include "frontend/services/paths.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool is_delimiter(char c) { return c == '/' || c == '\\'; }

bool writable_directory(const std::string &path) {
    qv_dir *dir = QvOpenDir(path.c_str());
    if (!dir) return false;
    QvCloseDir(dir);
    return QvAccess(path.c_str(), 2) == 0;
}

// File-name characters of the object databases.
bool file_name_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u > 127) return false;
    if (std::isalnum(u)) return true;
    return c && std::strchr("@!#$%&'()-^_`{}", c) != nullptr;
}

}  // namespace

void change_delim(char *path, int to_backslash) {
    if (!path) return;
    char from = to_backslash ? '/' : '\\', to = to_backslash ? '\\' : '/';
    // The output never runs ahead of the input: converting in place is safe.
    char *out = path;
    for (char *p = path; *p; p++) {
        char *close = *p == '\'' ? std::strchr(p + 1, '\'') : nullptr;
        if (!close) {
            // A quote without a closing one is an ordinary character.
            *out++ = *p == from ? to : *p;
            continue;
        }
        // A quoted part is copied as it is: without its quotes when it holds
        // the delimiter being converted, else with them.
        bool keep_quotes = !std::memchr(p + 1, from, static_cast<size_t>(close - p - 1));
        char *from_here = keep_quotes ? p : p + 1, *to_here = keep_quotes ? close + 1 : close;
        std::memmove(out, from_here, static_cast<size_t>(to_here - from_here));
        out += to_here - from_here;
        p = close;
    }
    *out = 0;
}

long dirname_plus_filename(char *out, const char *directory, const char *file) {
    std::string d = directory ? directory : "", f = file ? file : "";
    std::string joined = d.empty() ? f : !is_delimiter(d.back()) ? d + "/" + f : d + f;
    std::memcpy(out, joined.c_str(), joined.size() + 1);
    return static_cast<long>(joined.size());
}

int paths_equal(const char *a, const char *b) {
    if (!a || !b) return 0;
    char *ra = QvRealpath(a), *rb = QvRealpath(b);
    int same = ra && rb && std::strcmp(ra, rb) == 0;
    std::free(ra);
    std::free(rb);
    return same;
}

const char *temp_directory(int warn, evaluator_record *ev) {
    thread_local std::string chosen;
    const char *value = std::getenv("S_TMP");
    if (value && *value) {
        std::string d = value;
        while (d.size() > 1 && is_delimiter(d.back())) d.pop_back();
        if (d.size() < 247 && writable_directory(d)) return (chosen = d).c_str();
        if (warn && ev) s_warning(ev, "Shell variable S_TMP not a valid directory");
    }
    return nullptr;  // the system's, as the platform chooses it
}

char *S_mktemp(const char *templ) {
    evaluator_record *ev = S_evaluator;
    std::string t = templ ? templ : "";
    for (char &c : t)
        if (c == '\\') c = '/';
    if (t.size() >= 5 && t[0] == '/' && QvStrncasecmp(t.c_str() + 1, "tmp/", 4) == 0) t.erase(0, 5);
    size_t slash = t.rfind('/');
    std::string directory = slash == std::string::npos ? "" : t.substr(0, slash);
    std::string base = slash == std::string::npos ? t : t.substr(slash + 1);
    size_t x = base.find('X');
    std::string prefix = base.substr(0, x), tail;
    if (x != std::string::npos) {
        size_t end = x;
        while (end < base.size() && (base[end] == 'X' || base[end] == '.')) end++;
        size_t dot = base.find('.', x);
        tail = dot == std::string::npos ? "" : base.substr(dot);
        // The tail's own X are part of the random run, not literal text.
        while (!tail.empty() && tail.back() == 'X') tail.pop_back();
        if (tail == ".") tail.clear();
    }
    const char *dir = directory.empty() ? temp_directory(1, ev) : directory.c_str();
    for (int attempt = 0; attempt < 16; attempt++) {
        char *made = QvTempnam(dir, prefix.c_str());
        if (!made) return nullptr;
        if (tail.empty()) return made;
        std::string named = std::string(made) + tail;
        int r = QvCreateNewFile(named.c_str());
        int e = errno;
        QvUnlink(made);
        std::free(made);
        if (r == 0) {
            char *copy = static_cast<char *>(std::malloc(named.size() + 1));
            if (copy) std::memcpy(copy, named.c_str(), named.size() + 1);
            return copy;
        }
        if (e != EEXIST) return nullptr;
    }
    return nullptr;
}

extern "C" {

S_EXPORT void S_change_delim(char **path, int *to_backslash) {
    if (path && *path) change_delim(*path, to_backslash ? *to_backslash : 0);
}

S_EXPORT void S_GetShortPath(char **path, char **result) {
    const char *p = path && *path ? *path : "";
    size_t n = std::strlen(p);
    char *copy = static_cast<char *>(S_alloc(static_cast<long>(n + 1), 1, S_evaluator));
    std::memcpy(copy, p, n + 1);
    *result = copy;
}

S_EXPORT long dos_tmpnam(char **prefixes, int *count, char **names) {
    evaluator_record *ev = S_evaluator;
    long length = 0;
    int n = count ? *count : 0;
    for (int i = 0; i < n; i++) {
        std::string prefix;
        for (const char *p = prefixes[i]; p && *p && prefix.size() < 2 && file_name_char(*p); p++) prefix += *p;
        char *made = S_mktemp(("/tmp/" + prefix + "XXXXXX.tmp").c_str());
        if (!made) s_error(ev, "Unable to make a temporary name: %s", std::strerror(errno));
        size_t m = std::strlen(made);
        char *copy = static_cast<char *>(S_alloc(static_cast<long>(m + 1), 1, ev));
        std::memcpy(copy, made, m + 1);
        std::free(made);
        names[i] = copy;
        length = static_cast<long>(m);
    }
    return length;
}

S_EXPORT void S_paths_equal(char **a, char **b, int *result) {
    *result = paths_equal(a ? *a : nullptr, b ? *b : nullptr);
}

}  // extern "C"
