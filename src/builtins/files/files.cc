// File, path and environment routines reached from S with .C and .Call, and
// used by the session log.  Paths and values are dynamic strings: no fixed
// buffer limits what a path or a variable may hold.
#include "builtins/files/files.h"
#include "builtins/builtins_state.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "builtins/arithmetic/na.h"
#include "core/core.h"
#include "db/db.h"
#include "frontend/services/services.h"
#include "io/io.h"
#include "platform/platform.h"

// Serves S code with file tests, deletion, renaming, path expansion, environment access and
// temporary names, mostly by looping over argument vectors and calling the platform layer for the
// elements. The .Call routines check or coerce their arguments, allocate a result with alcvec and
// fill it, while the .C routines write into arrays the caller supplies. Path tests share
// file_stat, and the temporary names share fill_x. The path splitter's position, the name serial,
// the random source and the session directory live in builtin_st(), so they last from one call to
// the next.
extern char **environ;

namespace {

bool is_delim(char c) { return c == '/' || c == '\\'; }

// An unset variable is an error here, so the expansion can append the result without a null test.
// A variable set to the empty string passes and adds nothing.
const char *env_value(const std::string &name, evaluator_record *ev) {
    const char *value = std::getenv(name.c_str());
    if (!value) s_error(ev, "The environment variable %s does not exist", name.c_str());
    return value;
}

// Null gives false, so a missing argument ends in the caller's own "Invalid input argument"
// message. The class pointer is tested before use, and only objects whose mode is not already
// character get as far as the class test.
bool is_character(s_object *x, evaluator_record *ev) {
    if (!x) return false;
    if (x->mode == S_MODE_CHAR) return true;
    return s_character_class() && object_is_class(x, s_character_class(), ev);
}

bool is_logical(s_object *x, evaluator_record *ev) {
    if (!x) return false;
    if (x->mode == S_MODE_LGL) return true;
    return s_logical_class() && object_is_class(x, s_logical_class(), ev);
}

// Returns x itself when the mode already fits, so the result may be the caller's own object and is
// only to be read. x must not be null.
s_object *as_mode(s_object *x, long mode, evaluator_record *ev) {
    return x->mode == mode ? x : coevec(x, mode, 0, 0, ev);
}

// The returned pointer points into keep, so it is good only while keep lives and is not changed.
// Callers declare keep beside the use for that reason.
const char *dirname_copy(const char *path, std::string &keep) {
    std::vector<char> buf(std::strlen(path) + 2);
    dirname_minus_enddelim(buf.data(), path, 0);
    keep = buf.data();
    return keep.c_str();
}

char *frame_copy(const std::string &text, evaluator_record *ev) { return c_s_cpy(text.c_str(), ev); }


}  // namespace

// ---- status and kinds ----

namespace {

// Turns the outcome into 0 for success and 1 for failure, and counts a null path as a failure
// without calling QvStat.
int file_stat(const char *path, struct stat *status) {
    return path && QvStat(path, status) == 0 ? 0 : 1;
}

}  // namespace

// Gives -1 when there is no status to read, which S_readfile turns into a length of 0.
long long S_file_size(const char *path) {
    struct stat st;
    if (file_stat(path, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

// Answers 1 for whatever QvStat can report on, directories included; use is_directory to tell them
// apart.
int is_file(const char *path) {
    struct stat st;
    return file_stat(path, &st) == 0 ? 1 : 0;
}

// The path goes through dirname_copy before the status call, so the caller may pass it with a
// closing delimiter. A path that cannot be examined counts as no directory.
int is_directory(const char *path) {
    if (!path) return 0;
    std::string keep;
    struct stat st;
    if (file_stat(dirname_copy(path, keep), &st) != 0) return 0;
    return (st.st_mode & 0x4000) && S_ISDIR(st.st_mode) ? 1 : 0;
}

// Accepts a leading slash or backslash, or a first colon followed directly by one. So "/a" and
// "c:\a" are absolute, while "c:a" and "c:" are not.
int is_absolute_path(const char *path) {
    if (!path) return 0;
    if (is_delim(path[0])) return 1;
    const char *colon = std::strchr(path, ':');
    return colon && is_delim(colon[1]) ? 1 : 0;
}

// ---- expansion ----

namespace {

// The expansion without a length limit.
std::string expand_env_path_string(const char *path, evaluator_record *ev) {
    // Example: with TMP=/t and U=me, "$(TMP)x/%U%" gives "/tx/me". The ) ends the first name and
    // is dropped, "x/" is copied, and the second name lies between the percent signs. Values are
    // appended without being scanned again, so a $ or % inside a value stays as it is.
    std::string keep;
    std::string p = dirname_copy(path ? path : "", keep);
    // Done before the scan, because only '/' and ')' end a $ name there. Backslashes that come in
    // later with a variable's value are kept.
    for (char &c : p)
        if (c == '\\') c = '/';
    std::string out;
    size_t i = 0, n = p.size();
    while (i < n) {
        char c = p[i];
        if (c == '$') {
            i++;
            bool paren = i < n && p[i] == '(';
            if (paren) i++;
            size_t start = i;
            while (i < n && p[i] != ')' && p[i] != '/') i++;
            std::string name = p.substr(start, i - start);
            // Noted before the index moves on: a slash ends the name but also belongs to the path,
            // so "$HOME/x" must get it back after the value, whereas a ) is dropped.
            bool slash = i < n && p[i] == '/';
            if (i < n) i++;  // the ) or / that ended the name
            out += env_value(name, ev);
            if (slash) out += '/';
        } else if (c == '%') {
            // A name without its closing percent sign runs to the end of the path.
            i++;
            size_t start = i;
            while (i < n && p[i] != '%') i++;
            std::string name = p.substr(start, i - start);
            if (i < n) i++;
            out += env_value(name, ev);
        } else {
            out += c;
            i++;
        }
    }
    return out;
}

}  // namespace

// out must hold size bytes, and the text needs one more than its length for the terminator: ten
// characters fit only when size is 11 or more. A longer result is an error, never a cut path, and
// out is then left zeroed. Returns 0 when the expansion is empty, otherwise 1.
int expand_env_path(const char *path, size_t size, char *out, evaluator_record *ev) {
    if (size) std::memset(out, 0, size);
    std::string text = expand_env_path_string(path, ev);
    if (text.size() >= size) s_error(ev, "expanded name is too long, %s", path ? path : "");
    std::memcpy(out, text.c_str(), text.size() + 1);
    return text.empty() ? 0 : 1;
}

// Works like strtok: a call with text starts a split, and calls with null go on with it. The text
// is cut in place, so it must be writable and outlive the split, and only one split can run at a
// time because the position is shared state.
char *pathel(char *text) {
    if (text) {
        builtin_st().pathel_position = text;
        builtin_st().pathel_done = *text == '\0';
    }
    if (builtin_st().pathel_done || !builtin_st().pathel_position) return nullptr;
    char *element = builtin_st().pathel_position;
    char *sep = std::strchr(element, ';');
    if (sep) {
        *sep = '\0';
        builtin_st().pathel_position = sep + 1;
        // A separator at the very end adds no empty element: "a;" gives "a" and then null. An
        // empty element in the middle is returned, so "a;;b" gives "a", "" and "b".
        builtin_st().pathel_done = *builtin_st().pathel_position == '\0';
    } else {
        builtin_st().pathel_position = nullptr;
        builtin_st().pathel_done = true;
    }
    return element;
}

// Drops the pointer into the caller's text, so that it can be freed; a following pathel(nullptr)
// gives null.
void pathelCleanup() {
    builtin_st().pathel_position = nullptr;
    builtin_st().pathel_done = true;
}

// ---- user and machine ----

const char *whoami() {
    // Each source is asked only when the one before gave null or an empty string, and the last
    // answer is returned as it comes.
    const char *name = S_Win_GetUserName();
    if (name && *name) return name;
    name = std::getenv("NAME");
    if (name && *name) return name;
    return QvGetlogin();
}

namespace {

const char *S_internal_gethostname() { return S_Win_GetComputerName(); }

}  // namespace

// ---- names and file lists ----

char *S_filename(const char *name) {
    // Only a variable at the very start is replaced. With HOME=/h, "$HOME/x" stops the scan at the
    // slash and gives "/h/x". An unset or empty variable leaves the name as written instead of
    // raising an error, unlike expand_env_path_string. The caller frees the copy with
    // S_filename_free.
    std::string result = name ? name : "";
    if (name && name[0] == '$') {
        size_t i = 1;
        while (name[i] && (std::isalnum(static_cast<unsigned char>(name[i])) || name[i] == '_')) i++;
        std::string var(name + 1, i - 1);
        const char *value = var.empty() ? nullptr : std::getenv(var.c_str());
        if (value && *value) result = std::string(value) + (name + i);
    }
    return QvStrdup(result.c_str());
}

// Null is accepted, since free ignores it; S_inhale_filelist relies on this when it has got no
// name.
void S_filename_free(char *text) { std::free(text); }

// Joins the contents of the files in a colon-separated list into one string, which the caller must
// free. Empty elements and files that cannot be opened are passed over without an error, so the
// result may be empty.
char *S_inhale_filelist(const char *list) {
    std::string result;
    std::string names = list ? list : "";
    size_t start = 0;
    // start is moved past the separator, so after the last element it is size + 1 and the loop
    // ends. For "a:b" it takes the values 0, 2 and 4.
    while (start <= names.size()) {
        size_t end = names.find(':', start);
        if (end == std::string::npos) end = names.size();
        std::string element = names.substr(start, end - start);
        start = end + 1;
        if (element.empty()) continue;
        char *file = S_filename(element.c_str());
        FILE *fp = file ? QvFopen(file, "r") : nullptr;
        S_filename_free(file);
        if (!fp) continue;
        struct stat st;
        // A file whose status reports no size is not read, even if reading it would yield data.
        if (QvFstat(QvFileno(fp), &st) == 0 && st.st_size > 0) {
            // Keeps the last line of one file from running into the first line of the next when
            // the former lacks its newline.
            if (!result.empty() && result.back() != '\n') result += '\n';
            char buffer[8192];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0) result.append(buffer, n);
        }
        std::fclose(fp);
    }
    return QvStrdup(result.c_str());
}

// ---- routines on S objects ----

extern "C" s_object *S_expandEnv(s_object *paths) {
    evaluator_record *ev = S_evaluator;
    if (!is_character(paths, ev))
        s_error(ev, "Invalid input argument: First argument to S_expandEnv must be character");
    s_object *x = as_mode(paths, S_MODE_CHAR, ev);
    long n = x->length;
    s_object *result = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        const char *p = x->value.String[i] ? x->value.String[i] : "";
        std::string expanded = expand_env_path_string(p, ev);
        // An expansion that comes out empty is replaced by the original text: with E set to the
        // empty string, "$E" is returned as "$E".
        result->value.String[i] = frame_copy(expanded.empty() ? std::string(p) : expanded, ev);
    }
    return result;
}

extern "C" s_object *S_isDirectory(s_object *paths, s_object *writable, s_object *expand) {
    evaluator_record *ev = S_evaluator;
    if (!is_character(paths, ev))
        s_error(ev, "Invalid input argument: First argument to S_isDirectory must be character");
    if (!is_logical(writable, ev))
        s_error(ev, "Invalid input argument: Second argument to S_isDirectory must be logical");
    if (!is_logical(expand, ev))
        s_error(ev, "Invalid input argument: Third argument to S_isDirectory must be logical");
    s_object *x = as_mode(paths, S_MODE_CHAR, ev);
    s_object *w = as_mode(writable, S_MODE_LGL, ev);
    s_object *e = as_mode(expand, S_MODE_LGL, ev);
    long n = x->length;
    // A length of 0 passes only when there are no paths either, and then the loop never runs, so
    // the remainders below never divide by zero.
    if (w->length != 1 && w->length != n)
        s_error(ev, "Length of second argument must be 1 or same as first argument");
    if (e->length != 1 && e->length != n)
        s_error(ev, "Length of third argument must be 1 or same as first argument");
    s_object *result = alcvec(S_MODE_LGL, n, ev);
    for (long i = 0; i < n; i++) {
        const char *p = x->value.String[i] ? x->value.String[i] : "";
        // Only the value 1 asks for expansion, so NA counts as no. The flag vector is recycled
        // over the paths.
        std::string path = e->value.Long[i % e->length] == 1 ? expand_env_path_string(p, ev) : p;
        int ok = is_directory(path.c_str());
        if (ok && w->value.Long[i % w->length] == 1) {
            std::string keep;
            // Mode 2 is the write test. It runs only for a path already found to be a directory,
            // so a writable plain file still gives 0.
            ok = QvAccess(dirname_copy(path.c_str(), keep), 2) == 0;
        }
        result->value.Long[i] = ok ? 1 : 0;
    }
    return result;
}

extern "C" s_object *s_get_and_set_env(s_object *x, s_object *set_flag) {
    evaluator_record *ev = S_evaluator;
    // Without the flag, x holds variable names, and an absent or empty x means the whole
    // environment. With it, x holds new values, named by its names attribute or written as
    // "name=value". Either way the result holds the values from before the call.
    bool set = set_flag && logical_value(set_flag, nullptr, ev) == 1;
    std::vector<std::string> names;
    std::vector<const char *> strings;  // with set: the values or assignments; null = NA
    bool have_names = false;
    if (!set) {
        if (!x || x->length == 0) {
            for (char **e = environ; e && *e; e++) {
                const char *eq = std::strchr(*e, '=');
                names.emplace_back(*e, eq ? static_cast<size_t>(eq - *e) : std::strlen(*e));
            }
        } else {
            s_object *c = as_mode(x, S_MODE_CHAR, ev);
            for (long i = 0; i < c->length; i++) names.emplace_back(c->value.String[i] ? c->value.String[i] : "");
        }
        have_names = true;
    } else {
        s_object *c = as_mode(x, S_MODE_CHAR, ev);
        for (long i = 0; i < c->length; i++) {
            const char *s = c->value.String[i];
            strings.push_back(s == na_string ? nullptr : s);  // null stands for NA
        }
        s_object *nm = get_names(x);
        // Names are used only when there is one for each string; otherwise each string has to
        // carry its own name.
        if (nm && nm != blt_in_NULL && nm->length == static_cast<int32_t>(strings.size())) {
            s_object *cn = as_mode(nm, S_MODE_CHAR, ev);
            for (long i = 0; i < cn->length; i++) names.emplace_back(cn->value.String[i] ? cn->value.String[i] : "");
            have_names = true;
        }
    }
    long n = set ? static_cast<long>(strings.size()) : static_cast<long>(names.size());
    s_object *result = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        std::string var;
        if (have_names) {
            var = names[i];
        } else if (strings[i]) {
            const char *eq = std::strchr(strings[i], '=');
            var = eq ? std::string(strings[i], eq - strings[i]) : std::string(strings[i]);
        }
        const char *old = var.empty() ? nullptr : std::getenv(var.c_str());
        // The old value is copied before anything is set, because setenv may change the storage
        // getenv pointed into. An unset variable and an empty one both come back as "".
        result->value.String[i] = c_s_cpy(old ? old : "", ev);
        if (!set) continue;
        const char *s = strings[i];
        if (!s) {
            // NA unsets; without a name there is nothing to unset.
            if (!var.empty()) unsetenv(var.c_str());
        } else if (std::strchr(s, '=')) {
            const char *eq = std::strchr(s, '=');
            std::string name(s, eq - s);
            if (!name.empty()) setenv(name.c_str(), eq + 1, 1);
        } else {
            // Elements are handled in order, so when this error is raised those before it have
            // already taken effect.
            if (!have_names)
                s_error(ev,
                        "must supply the environement variable names either explicitly or in as "
                        "\"name=value\" strings (failed on \"%s\")",
                        s);
            if (!var.empty()) setenv(var.c_str(), s, 1);
        }
    }
    // Strings of the form "name=value" without a names attribute give a result without names.
    if (have_names && n > 0) {
        s_object *nm = alcvec(S_MODE_CHAR, n, ev);
        for (long i = 0; i < n; i++) nm->value.String[i] = c_s_cpy(names[i].c_str(), ev);
        set_names(result, nm);
    }
    return result;
}

// ---- .C routines ----

extern "C" {

void S_isdir(char **paths, int32_t *count, int32_t *out) {
    for (int32_t i = 0; i < *count; i++) out[i] = is_directory(paths[i]);
}

// Goes on after a failure, so code ends as the errno of the last failure, or 0 when all were
// deleted.
void S_unlink(char **paths, int32_t *count, int32_t *code) {
    *code = 0;
    for (int32_t i = 0; i < *count; i++)
        if (QvUnlink(paths[i]) != 0) *code = errno;
}

void S_unlink2(char **paths, int32_t *count, int32_t *codes, char **messages) {
    evaluator_record *ev = S_evaluator;
    // Messages are optional: s_unlink_files passes null for the array, and a null first element
    // also turns them off. Otherwise only the entries of failed deletions are replaced.
    bool with_messages = messages && messages[0];
    for (int32_t i = 0; i < *count; i++) {
        int rc = is_directory(paths[i]) ? QvRmdir(paths[i]) : QvUnlink(paths[i]);
        // errno is stored at once, before the message copy can make calls that change it.
        codes[i] = rc == 0 ? 0 : errno;
        if (with_messages && rc != 0) messages[i] = c_s_cpy(s_strerror(codes[i]), ev);
    }
}

// The modes are recycled over the paths, and with none given mode 0 asks only whether the file
// exists. Results are 0 for success and -1 for refusal, whereas S_access2 reports 1 and 0.
void S_access(char **paths, int32_t *count, int32_t *modes, int32_t *nmodes, int32_t *results) {
    int32_t m = *nmodes > 0 ? *nmodes : 1;
    for (int32_t i = 0; i < *count; i++)
        results[i] = QvAccess(paths[i], *nmodes > 0 ? modes[i % m] : 0) == 0 ? 0 : -1;
}

void S_access2(char **paths, int32_t *count, int32_t *modes, int32_t *nmodes, int32_t *flags,
               char **messages) {
    evaluator_record *ev = S_evaluator;
    int32_t m = *nmodes > 0 ? *nmodes : 1;
    for (int32_t i = 0; i < *count; i++) {
        int ok = QvAccess(paths[i], *nmodes > 0 ? modes[i % m] : 0) == 0;
        flags[i] = ok ? 1 : 0;
        messages[i] = c_s_cpy(ok ? "" : s_strerror(errno), ev);
    }
}

// Pairs from and to by index and goes on after a failure, so a later failure replaces the code of
// an earlier one.
void S_rename_files(char **from, char **to, int32_t *count, int32_t *code) {
    for (int32_t i = 0; i < *count; i++)
        if (QvRename(from[i], to[i]) != 0) *code = errno;
}

void S_file_lengths(char **paths, int32_t *count, double *sizes, char **messages) {
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < *count; i++) {
        struct stat st;
        if (file_stat(paths[i], &st) == 0) {
            sizes[i] = static_cast<double>(st.st_size);
            messages[i] = c_s_cpy("", ev);
        } else {
            // Saved before c_s_cpy and the other calls can change it.
            int e = errno;
            sizes[i] = -1;
            messages[i] = c_s_cpy(s_strerror(e), ev);
        }
    }
}

// A message is written only for a directory that could not be made; the other entries stay as the
// caller passed them.
void S_mkdir(char **paths, int32_t *count, int32_t *codes, char **messages) {
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < *count; i++) {
        if (QvMkdir(paths[i], 0777) == 0) {
            codes[i] = 0;
        } else {
            codes[i] = errno;
            messages[i] = c_s_cpy(s_strerror(codes[i]), ev);
        }
    }
}

// An unset variable gives "" and no error, so the caller cannot tell it from an empty one.
void S_getenv_byname(char **names, int32_t *count, char **values) {
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < *count; i++) {
        const char *v = names[i] ? std::getenv(names[i]) : nullptr;
        values[i] = c_s_cpy(v ? v : "", ev);
    }
}

}  // extern "C"

namespace {

// The file S_readfile opened, closed also when an error unwinds.
struct readfile_guard {
    S_newio_stream *stream = nullptr;
    ~readfile_guard() {
        if (stream) S_newio_fclose(stream);
    }
};

}  // namespace

// On entry start is the position to read from, and a negative length asks for everything. For a
// file, both are updated on return: length to the bytes read and start to the position reached,
// from which a next call can go on. The name "clipboard", in either case, reads the clipboard
// instead and leaves start alone.
extern "C" void S_readfile(char **path, int32_t *start, int32_t *length, char **text,
                           int32_t *binary) {
    evaluator_record *ev = S_evaluator;
    const char *p = path && *path ? *path : "";
    if (S_stricmp(p, "clipboard") == 0) {
        char *clip = S_copy_text_from_clip();
        std::string t = clip ? clip : "";
        std::free(clip);
        // A start at or past the end gives an empty text; the test comes first because substr
        // throws for a position beyond the size.
        if (*start > 0) t = static_cast<size_t>(*start) >= t.size() ? std::string() : t.substr(*start);
        if (*length < 0) *length = static_cast<int32_t>(t.size());
        if (t.size() > static_cast<size_t>(*length)) t.resize(*length);
        *text = c_s_cpy(t.c_str(), ev);
        return;
    }
    readfile_guard file;
    file.stream = *binary ? S_newio_Binopen(p, "r") : S_newio_fopen(p, "r");
    if (!file.stream) s_error(ev, "Cannot open file %s", p);
    if (*start > 0 && S_newio_fseek(file.stream, *start, SEEK_SET) != 0)
        s_error(ev, "Cannot seek to position %ld in file %s", static_cast<long>(*start), p);
    // The size of the whole file is taken even when start is above 0, and the read then stops
    // early: for 100 bytes and start 40, the buffer has room for 100 and 60 are read.
    if (*length < 0) {
        long long size = S_file_size(p);
        *length = size > 2147483647LL ? 2147483647 : static_cast<int32_t>(size < 0 ? 0 : size);
    }
    // One byte more for the terminator. The sum is done in long, since 2147483647 + 1 does not fit
    // an int32_t.
    char *buffer = static_cast<char *>(S_alloc(static_cast<long>(*length) + 1, 1, ev));
    long got = S_newio_fread(buffer, 1, static_cast<size_t>(*length), file.stream);
    if (got < 0) got = 0;
    *length = static_cast<int32_t>(got);
    buffer[got] = '\0';
    *text = buffer;
    *start = static_cast<int32_t>(S_newio_ftell(file.stream));
}

// Equal types are copied through, by text for types 10 and 11 and by number for 1 to 9. The one
// real conversion is from type 1, seconds since the epoch, to the two text forms in local time.
extern "C" void S_convert_date(int32_t *from, int32_t *to, int32_t *count, int32_t *in_times,
                               char **in_texts, int32_t *out_times, char **out_texts) {
    evaluator_record *ev = S_evaluator;
    long f = *from, t = *to;
    if (f == t) {
        if (f < 1 || f > 11) s_error(ev, "Unknown date type (%ld).", f);
        for (int32_t i = 0; i < *count; i++) {
            if (f >= 10) out_texts[i] = c_s_cpy(in_texts[i] ? in_texts[i] : "", ev);
            else out_times[i] = in_times[i];
        }
        return;
    }
    if (f == 10 || f == 11) s_error(ev, "Cannot convert from character date types yet.");
    if (f != 1) s_error(ev, "Unknown date type to convert from (%ld).", f);
    if (t != 10 && t != 11) s_error(ev, "Unknown date type to convert to (%ld).", t);
    for (int32_t i = 0; i < *count; i++) {
        std::time_t secs = in_times[i];
        struct tm parts;
        char buffer[64];
        if (!localtime_r(&secs, &parts)) {
            out_texts[i] = c_s_cpy("", ev);  // a time the calendar cannot show
            continue;
        }
        if (t == 10) {
            std::strftime(buffer, sizeof buffer, "%a %b %d %H:%M:%S %Y", &parts);
        } else {
            // tm_year counts from 1900 and tm_mon from 0, so both are shifted. Hours are padded
            // with a blank and minutes with a zero, as in " 9:07".
            std::snprintf(buffer, sizeof buffer, "%4d.%02d.%02d  %2d:%02d", parts.tm_year + 1900,
                          parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min);
        }
        out_texts[i] = c_s_cpy(buffer, ev);
    }
}

// Positions count from 1, with 0 for no match, and the first matching table entry wins. Flags
// belong to table entries and are recycled over them: flags 0, 1 with three entries are used as 0,
// 1, 0. Without flags, 1 serves for all.
extern "C" void S_matchpath(char **paths, int32_t *count, char **table, int32_t *table_size,
                            int32_t *flags, int32_t *nflags, int32_t *positions) {
    int32_t one = 1;
    int32_t nf = *nflags;
    int32_t *fl = flags;
    if (nf < 1) {
        nf = 1;
        fl = &one;
    }
    for (int32_t i = 0; i < *count; i++) {
        positions[i] = 0;
        for (int32_t j = 0; j < *table_size; j++)
            if (path_strings_eq(paths[i], table[j], fl[j % nf])) {
                positions[i] = j + 1;
                break;
            }
    }
}

namespace {

// Replaces the trailing X characters of text by the digits of value; false
// when the number does not fit.
bool fill_x(std::string &text, size_t first, unsigned long value, bool letters) {
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned radix = letters ? 36 : 10;
    // Fills from the right, lowest digit first. With "fXX" and first 1, the decimal value 7 gives
    // "f07" and true, while 123 gives "f23" and false because 1 is left over. Since first is
    // remembered by the caller, the same text can be filled again after its X's are gone.
    for (size_t k = text.size(); k > first; k--) {
        text[k - 1] = letters ? chars[value % radix] : static_cast<char>('0' + value % radix);
        value /= radix;
    }
    return value == 0;
}

// Without a trailing X this is the length of the text, and fill_x then changes nothing.
size_t x_start(const std::string &text) {
    size_t k = text.size();
    while (k > 0 && text[k - 1] == 'X') k--;
    return k;
}

}  // namespace

extern "C" void S_mktempx(char **template_text) {
    evaluator_record *ev = S_evaluator;
    std::string text = *template_text ? *template_text : "";
    size_t first = x_start(text);
    unsigned long seed = static_cast<unsigned long>(QvGetpid()) * 7919UL;
    // The bound ends the search when the template has no X to vary. fill_x's result is not needed
    // here, since dropped high digits still leave a usable name, and the serial makes each attempt
    // start from another value.
    for (int attempt = 0; attempt < 10000; attempt++) {
        fill_x(text, first, seed + builtin_st().mktemp_serial++, true);
        if (QvAccess(text.c_str(), 0) != 0) break;
    }
    *template_text = c_s_cpy(text.c_str(), ev);
}

extern "C" void S_mktempseq(char **template_text, int32_t *counter) {
    evaluator_record *ev = S_evaluator;
    std::string text = *template_text ? *template_text : "";
    size_t first = x_start(text);
    // With "fXX", counter 7 and f07 already there, f08 is chosen and counter is left at 9 for the
    // next call. Once the number no longer fits, or is negative, the name comes back empty.
    for (;; (*counter)++) {
        if (*counter < 0 || !fill_x(text, first, static_cast<unsigned long>(*counter), false)) {
            *template_text = c_s_cpy("", ev);
            return;
        }
        if (QvAccess(text.c_str(), 0) != 0) break;
    }
    (*counter)++;
    *template_text = c_s_cpy(text.c_str(), ev);
}

extern "C" void S_whoami(char **out) { *out = c_s_cpy(whoami(), S_evaluator); }

extern "C" void S_gethostname(char **out) {
    const char *name = S_internal_gethostname();
    *out = c_s_cpy(name ? name : "", S_evaluator);
}

extern "C" void S_getcwd(char **out) {
    // When the directory cannot be had, a path too long for the buffer included, the answer is "".
    std::vector<char> buffer(2048);
    const char *dir = QvGetcwd(buffer.data(), buffer.size());
    *out = c_s_cpy(dir ? dir : "", S_evaluator);
}

// ---- the session's temporary files ----
//
// tempfile() names lie in one directory of the session, made on first use
// with an unpredictable name and mode 0700, so that no other user can guess,
// take or read what is made in it.  The environment carries its path across
// the re-execution of a reload; only the process whose id the directory's
// name holds adopts it, so commands started from the session make their own.

namespace {

constexpr const char *SESSION_TEMP_VARIABLE = "S_SESSION_TMP";

// The closing dot ends the number, so the prefix "S12." of process 12 does not match the directory
// "S123.x" of process 123.
std::string session_temp_prefix() { return "S" + std::to_string(QvGetpid()) + "."; }

// The path in the environment, when it is this process's own private directory.
bool adoptable(const char *path) {
    if (!path || !*path) return false;
    const char *base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    std::string prefix = session_temp_prefix();
    struct stat status;
    // QvLstat does not follow a link, so a link to a directory is refused. The directory must also
    // belong to the effective user and grant nothing to group or others: 0700 & 077 is 0, but 0755
    // & 077 is not.
    return std::strncmp(base, prefix.c_str(), prefix.size()) == 0 && QvLstat(path, &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == QvGeteuid() && (status.st_mode & 077) == 0;
}

// Looks first at the remembered path, then at the inherited one, and makes a directory only when
// neither will do. The reference is to the shared state, so it changes when that path is cleared.
const std::string &session_temp_directory(evaluator_record *ev) {
    if (!builtin_st().session_temp.empty()) return builtin_st().session_temp;
    const char *inherited = std::getenv(SESSION_TEMP_VARIABLE);
    if (adoptable(inherited)) {
        builtin_st().session_temp = inherited;
        return builtin_st().session_temp;
    }
    char *made = nullptr;
    if (QvMakeTempDir(nullptr, session_temp_prefix().c_str(), &made) != 0)
        s_error(ev, "Couldn't make the session's temporary directory: %s", std::strerror(errno));
    builtin_st().session_temp = made;
    std::free(made);
    std::string assignment = std::string(SESSION_TEMP_VARIABLE) + "=" + builtin_st().session_temp;
    QvPutenv(assignment.c_str());
    return builtin_st().session_temp;
}

}  // namespace

// Only forgets the path; unlike s_remove_session_temp it leaves the directory and the environment
// variable in place.
void session_tempCleanup() { builtin_st().session_temp.clear(); }

extern "C" s_object *s_temp_file(s_object *pattern) {
    evaluator_record *ev = S_evaluator;
    s_object *patterns = coevec(pattern, S_MODE_CHAR, 0, 63, ev);
    s_object *result = alcvec(S_MODE_CHAR, patterns->length, ev);
    std::unique_ptr<std::random_device> &made = builtin_st().temp_source;
    if (!made) made = std::make_unique<std::random_device>();
    std::random_device &source = *made;
    for (long i = 0; i < patterns->length; i++) {
        const char *p = patterns->value.String[i];
        // A slash would place the name outside the session's directory. NA is recognised by its
        // pointer, before the text is searched.
        if (p == na_string || std::strchr(p, '/'))
            s_error(ev, "Invalid pattern for a temporary file name: \"%s\"", p == na_string ? "NA" : p);
        // The directory is asked for inside the loop, so an empty pattern vector makes none.
        std::string name = session_temp_directory(ev) + "/" + p;
        size_t first = name.size();
        name += "XXXXXXXX";
        struct stat status;
        // Draws again while the name is taken; QvLstat makes even a link that leads nowhere count
        // as taken.
        do {
            unsigned long value = (static_cast<unsigned long>(source()) << 32) | source();
            // The modulus is 36 to the power 8, the number of values eight base-36 digits can
            // hold, so fill_x never has a remainder left over.
            fill_x(name, first, value % 2821109907456UL, true);  // eight letters or digits
        } while (QvLstat(name.c_str(), &status) == 0);
        result->value.String[i] = c_s_cpy(name.c_str(), ev);
    }
    return result;
}

extern "C" s_object *s_remove_session_temp(void) {
    if (builtin_st().session_temp.empty()) return blt_in_FALSE;
    int rc = QvRemoveTree(builtin_st().session_temp.c_str());
    // The path is forgotten even when the removal failed, so the next temporary name gets a new
    // directory. The variable is emptied as well, and adoptable refuses an empty value.
    builtin_st().session_temp.clear();
    std::string unset = std::string(SESSION_TEMP_VARIABLE) + "=";
    QvPutenv(unset.c_str());
    return rc == 0 ? blt_in_TRUE : blt_in_FALSE;
}

extern "C" s_object *s_unlink_files(s_object *paths, s_object *recursive) {
    evaluator_record *ev = S_evaluator;
    s_object *names = coevec(paths, S_MODE_CHAR, 0, 63, ev);
    bool tree = logical_value(recursive, nullptr, ev) == 1;
    s_object *result = alcvec(S_MODE_LGL, names->length, ev);
    for (long i = 0; i < names->length; i++) {
        char *path = names->value.String[i];
        // NA and empty names are never passed on to a deletion; their result element stays as
        // alcvec made it.
        if (path == na_string || !*path) continue;
        int32_t one = 1, code = 0;
        // The recursive form takes a directory with its contents, while S_unlink2 uses QvRmdir for
        // a directory.
        if (tree)
            code = QvRemoveTree(path) == 0 ? 0 : errno;
        else
            S_unlink2(&path, &one, &code, nullptr);
        result->value.Long[i] = code == 0 ? 1 : 0;
    }
    return result;
}

// The access test of file.access (the mode letters as in the header).
extern "C" S_EXPORT s_object *s_c_access_file(s_object *files, s_object *mode, s_object *message) {
    evaluator_record *ev = S_evaluator;
    const char *code = string_value(mode, ev);
    // The letters add up as bits: "rw" gives 4 | 2 = 6. An empty code leaves 0, which tests only
    // that the file exists.
    int mask = 0;
    for (const char *c = code; c && *c; c++) {
        switch (*c) {
        case 'r': mask |= 4; break;
        case 'w': mask |= 2; break;
        case 'x':
        case 's': mask |= 1; break;
        default: s_error(ev, "Don't understand code \"%s\", only r, w, x, or s recognized", code);
        }
    }
    s_object *paths = coevec(files, S_MODE_CHAR, 0, 0, ev);
    // Texts are the default: logicals are returned only when message is given, is not empty and is
    // FALSE. In the text form, "" means that access is granted.
    bool texts = !(message && message->length > 0 && logical_value(message, nullptr, ev) == 0);
    s_object *result = alcvec(texts ? S_MODE_CHAR : S_MODE_LGL, paths->length, ev);
    for (long i = 0; i < paths->length; i++) {
        // Cleared so that a message cannot describe the failure of an earlier call.
        errno = 0;
        bool ok = QvAccess(paths->value.String[i], mask) == 0;
        if (texts)
            result->value.String[i] = c_s_cpy(ok ? "" : std::strerror(errno), ev);
        else
            result->value.Long[i] = ok ? 1 : 0;
    }
    return result;
}
