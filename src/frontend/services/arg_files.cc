// Argument files, read line by line: a line longer than 255 characters or
// without its line feed fails the whole file, so a file cut short is never
// taken for a complete one.
#include "frontend/services/arg_files.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "frontend/services/frontend_state.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t max_line = 255;

bool blank(char c) { return c == ' ' || c == '\t'; }

bool usable_directory(const std::string &path) {
    qv_dir *dir = QvOpenDir(path.c_str());
    if (!dir) return false;
    QvCloseDir(dir);
    return QvAccess(path.c_str(), 4) == 0 && QvAccess(path.c_str(), 2) == 0;
}

}  // namespace

std::string GetLastArgsFile(evaluator_record *ev) {
    frontend_state &st = frontend_st();
    if (!st.last_args_chosen) {
        st.last_args_chosen = true;
        const char *value = std::getenv("S_LASTARGDIR");
        const char *text = value ? value : ".";
        size_t n = std::strlen(text);
        bool only_quotes = std::strspn(text, "\"'") == n;
        if (value && only_quotes) {
            st.last_args_none = true;
        } else {
            if (n > 1 && (text[n - 1] == '/' || text[n - 1] == '\\')) n--;
            st.last_args_directory.assign(text, n);
            if (!usable_directory(st.last_args_directory)) {
                if (ev) s_warning(ev, "Environment variable S_LASTARGDIR not a writable directory");
                st.last_args_directory.assign(".", 1);
            }
        }
    }
    if (st.last_args_none) return "";
    std::string path = st.last_args_directory;
    path.append("/__last.arg", 11);
    return path;
}

int ReadArgFile(const char *file, const char *expected, arg_file &out) {
    evaluator_record *ev = S_evaluator;
    std::string path = file ? file : "";
    if (QvStrcasecmp(path.c_str(), "__last.arg") == 0) path = GetLastArgsFile(ev);
    if (path.empty()) return ARGFILE_CANNOT_OPEN;
    FILE *f = QvFopen(path.c_str(), "r");
    if (!f) return ARGFILE_CANNOT_OPEN;
    out = arg_file{};
    char buffer[max_line + 2];
    bool first = true;
    int status = ARGFILE_OK;
    while (std::fgets(buffer, sizeof buffer, f)) {
        size_t n = std::strlen(buffer);
        if (n == 0 || buffer[n - 1] != '\n') {
            status = ARGFILE_BAD_LINE;
            break;
        }
        buffer[--n] = 0;
        if (n > 0 && buffer[n - 1] == '\r') buffer[--n] = 0;
        const char *p = buffer;
        while (blank(*p)) p++;
        const char *key_end = p;
        while (*key_end && !blank(*key_end)) key_end++;
        std::string key(p, key_end);
        const char *v = key_end;
        while (blank(*v)) v++;
        const char *v_end = v + std::strlen(v);
        while (v_end > v && blank(v_end[-1])) v_end--;
        std::string value(v, static_cast<size_t>(v_end - v));
        if (first) {
            first = false;
            if (QvStrcasecmp(key.c_str(), "Function") != 0 || value.empty()) {
                status = ARGFILE_BAD_LINE;
                break;
            }
            if (expected && *expected) {
                size_t m = value.size();
                bool begins = std::strncmp(expected, value.c_str(), m) == 0 &&
                              (expected[m] == 0 || expected[m] == '.');
                if (!begins) {
                    status = ARGFILE_WRONG_FUNCTION;
                    break;
                }
            }
            out.function = value;
            continue;
        }
        if (key.empty()) continue;
        out.values.emplace_back(key, value);
    }
    if (status == ARGFILE_OK && std::ferror(f)) status = ARGFILE_READ_ERROR;
    if (status == ARGFILE_OK && first) status = ARGFILE_BAD_LINE;
    std::fclose(f);
    return status;
}
