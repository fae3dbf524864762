// Object names and file names: the Unix-style and DOS-style legality rules,
// the special-names file of a directory and the mapping between object
// names and their "__N" file names, the style of a directory, and the data
// directory of a chapter.
//
// The special-names file is data from outside: only file names of the form
// "__" and digits are taken from it, so no entry can lead out of the
// directory; it is rewritten through a temporary and a rename, under the
// directory's lock.
#include "db/filenames.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "db/dbtable.h"
#include "db/durable.h"
#include "db/paths.h"
#include "db/search.h"
#include "eval/argvalues.h"
#include "eval/constants.h"
#include "eval/errors.h"
#include "io/line_input.h"
#include "platform/posix.h"
#include "storage/alloc.h"
#include "storage/coerce.h"
#include "storage/helpers.h"
#include "storage/names.h"
#include "storage/strings.h"

namespace {

// Longest object name kept as its own file name: the longest file name the
// platform's directories take.
constexpr long UNIX_NAME_MAX = 255;

const char *const dos_devices[] = {"aux", "clock$", "com1", "com2", "com3", "com4",
                                   "con", "lpt1",   "lpt2", "lpt3", "nul",  "pc$mouse",
                                   "prn", "_Help",  "_Audit", ".",  ".."};

int fix_bug_26084 = 1;

bool dos_name_char(unsigned char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::strchr("@`!#$%&'()-^_{}", c) != nullptr && c != 0;
}

// An S string literal of a text: double quotes, with escapes.
std::string quote_text(const char *text) {
    std::string out = "\"";
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (*p < 32 || *p == 127) {
                char b[8];
                std::snprintf(b, sizeof b, "\\%03o", *p);
                out += b;
            } else {
                out += static_cast<char>(*p);
            }
        }
    }
    out += "\"";
    return out;
}

// The text of one line of the special-names file: a quoted literal with
// escapes, or the bare line.
std::string unquote_line(const std::string &line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    if (line[start] != '"') {
        size_t end = line.find_last_not_of(" \t\r");
        return line.substr(start, end - start + 1);
    }
    std::string out;
    for (size_t i = start + 1; i < line.size(); i++) {
        char c = line[i];
        if (c == '"') break;
        if (c != '\\' || i + 1 >= line.size()) {
            out += c;
            continue;
        }
        char e = line[++i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case 'a': out += '\a'; break;
        default:
            if (e >= '0' && e <= '7') {
                int v = e - '0';
                for (int k = 0; k < 2 && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '7'; k++)
                    v = v * 8 + (line[++i] - '0');
                if (v) out += static_cast<char>(v);
            } else {
                out += e;
            }
        }
    }
    return out;
}

// The number of a special file name, or -1.
long special_number(const char *file) {
    if (!is_special_file_name(file)) return -1;
    errno = 0;
    long n = std::strtol(file + 2, nullptr, 10);
    if (errno) return -1;
    return n;
}

// A character vector of the texts in the current allocation frame.
s_object *string_vector(const std::vector<std::string> &texts, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(texts.size()), ev);
    for (size_t i = 0; i < texts.size(); i++) v->value.String[i] = c_s_cpy(texts[i].c_str(), ev);
    return v;
}

std::string strip_end_delimiter(const char *path) {
    std::string p = path ? path : "";
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    return p;
}

char *frame_copy(const std::string &text, evaluator_record *ev) { return c_s_cpy(text.c_str(), ev); }

bool ends_with(const std::string &s, const char *suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

// ---- files and directories --------------------------------------------------------

bool is_directory_path(const char *path) {
    if (!path || !*path) return false;
    std::string p = strip_end_delimiter(path);
    struct stat st;
    return QvStat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool path_exists(const char *path) {
    struct stat st;
    return path && *path && QvStat(path, &st) == 0;
}

// ---- legality ------------------------------------------------------------------------

int S_bad_name_unix(const char *name, long length, evaluator_record *) {
    if (length <= 0 || length > UNIX_NAME_MAX) return 1;
    for (const char *reserved : {".", "..", ".Audit", ".Cat.Help", ".Help"})
        if (std::strcmp(name, reserved) == 0) return 1;
    if (name[0] == '_' && name[1] == '_') return 1;
    if (std::memchr(name, '/', static_cast<size_t>(length))) return 1;
    if (std::memchr(name, '\0', static_cast<size_t>(length))) return 1;
    return 0;
}

int S_bad_name_dos(const char *name, long length, evaluator_record *) {
    if (length <= 0 || length > 12) return 1;
    const char *dot = static_cast<const char *>(std::memchr(name, '.', static_cast<size_t>(length)));
    long base = dot ? dot - name : length;
    if (base == 0 || base > 8) return 1;
    if (dot) {
        long ext = length - base - 1;
        if (ext == 0 || ext >= 4) return 1;
    }
    if (name[0] == '_' && name[1] == '_') return 1;
    for (const char *device : dos_devices) {
        size_t n = std::strlen(device);
        if (static_cast<size_t>(length) >= n && S_strnicmp(name, device, n) == 0 &&
            (static_cast<size_t>(length) == n || name[n] == '.'))
            return 1;
    }
    for (long i = 0; i < length; i++) {
        if (name + i == dot) continue;
        if (!dos_name_char(static_cast<unsigned char>(name[i]))) return 1;
    }
    return 0;
}

int bad_name(const char *name, long length, int fs_type, evaluator_record *ev) {
    if (fs_type == FS_UNIX) return S_bad_name_unix(name, length, ev);
    if (fs_type == FS_DOS) return S_bad_name_dos(name, length, ev);
    s_error(ev, "bad_name called with bad value of fs_type (%d)", fs_type);
}

bool is_special_file_name(const char *file) {
    if (!file || file[0] != '_' || file[1] != '_' || !file[2]) return false;
    size_t n = 0;
    for (const char *p = file + 2; *p; p++, n++)
        if (*p < '0' || *p > '9') return false;
    return n <= 18;
}

void S_bad_name(char **names, int32_t *n, int32_t *dos_results, int32_t *unix_results) {
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < *n; i++) {
        const char *s = names[i] ? names[i] : "";
        long len = static_cast<long>(std::strlen(s));
        dos_results[i] = S_bad_name_dos(s, len, ev);
        unix_results[i] = S_bad_name_unix(s, len, ev);
    }
}

// ---- the special-names file -------------------------------------------------------------

const char *non_file_path(const char *directory, int fs_type, evaluator_record *ev) {
    if (fs_type == FS_UNKNOWN) fs_type = file_system_type(directory, nullptr, ev);
    if (fs_type == FS_UNIX) return frame_copy(std::string(directory) + "/___nonfile", ev);
    if (fs_type == FS_DOS) return frame_copy(std::string(directory) + "/___nonfi", ev);
    s_error(ev, "Unexpected fs_type (%d) in data:non_file_name()", fs_type);
}

s_object *get_non_files(const char *directory, int fs_type, evaluator_record *ev) {
    if (fix_bug_26084) reset_scan_field_modes();
    if (!is_directory_path(directory))
        s_error(ev, "internal error: trying to get non_files from\"%s\", not a directory", directory);
    const char *path = non_file_path(directory, fs_type, ev);
    std::FILE *file = QvFopen(path, "r");
    if (!file) return nullptr;
    std::vector<std::string> lines;
    {
        std::string line;
        int c;
        while ((c = std::fgetc(file)) != EOF) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        if (!line.empty()) lines.push_back(line);
        std::fclose(file);
    }
    std::vector<std::string> pairs;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        std::string name = unquote_line(lines[i]);
        std::string file_name = unquote_line(lines[i + 1]);
        if (!is_special_file_name(file_name.c_str())) {
            s_warning(ev, "ignoring the entry of \"%s\" in %s: \"%s\" is not a special file name",
                      name.c_str(), path, file_name.c_str());
            continue;
        }
        if (!path_exists((std::string(directory) + "/" + file_name).c_str())) continue;
        pairs.push_back(name);
        pairs.push_back(file_name);
    }
    return string_vector(pairs, ev);
}

void put_non_files(const char *directory, s_object *list, int fs_type, evaluator_record *ev) {
    s_object *texts = coevec(list, S_MODE_CHAR, 0, 0, ev);
    const char *path = non_file_path(directory, fs_type, ev);
    dir_lock lock(directory);
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "___%xn", static_cast<unsigned>(QvGetpid()));
    std::string temp;
    int fd = durable_create_temp(directory, prefix, &temp);
    if (fd < 0) s_error(ev, "Can't open special file %s/%s", directory, "___nonfi");
    for (long i = 0; i < texts->length; i++) {
        std::string line = quote_text(texts->value.String[i] ? texts->value.String[i] : "") + "\n";
        if (!durable_write_all(fd, line.data(), line.size())) {
            durable_close(fd);
            QvUnlink(temp.c_str());
            s_error(ev, "write error line %ld special file %s/%s", i + 1, directory, "___nonfi");
        }
    }
    bool ok = durable_sync(fd);
    ok = durable_close(fd) && ok;
    if (!ok || !durable_rename(temp, path)) {
        QvUnlink(temp.c_str());
        s_error(ev, "write error line %ld special file %s/%s", static_cast<long>(texts->length), directory, "___nonfi");
    }
    durable_sync_dir(directory);
}

int file_system_type(const char *directory, db_record *record, evaluator_record *ev) {
    if (directory && record)
        s_warning(ev, "db and dname both given to data:file_system_type (%s)", directory);
    if (record) {
        if (record->fs_type != FS_UNKNOWN) return record->fs_type;
        if (record->path && *record->path) directory = record->path;
    }
    if (!directory || !*directory) return FS_DOS;
    std::string dir = strip_end_delimiter(directory);
    bool unix_file = path_exists((dir + "/___nonfile").c_str());
    bool dos_file = path_exists((dir + "/___nonfi").c_str());
    if (unix_file && dos_file)
        s_error(ev, "This directory has both Unix style ___nonfile and Windows style ___nonfi");
    if (unix_file) {
        s_warning(ev,
                  "Reading Unix style database directory (%s) from Vexal on Windows: may have "
                  "problems finding some datasets, especially those whose names differ only by "
                  "case (Unix specific file ___nonfile found)",
                  dir.c_str());
        return FS_UNIX;
    }
    if (dos_file) return FS_DOS;
    qv_dir *d = QvOpenDir(dir.c_str());
    if (!d) s_error(ev, "Can't open directory \"%s\"", dir.c_str());
    std::string unix_entry;
    while (const char *entry = QvReadDir(d)) {
        if (entry[0] == '_' && entry[1] == '_') continue;
        if (!std::strcmp(entry, ".") || !std::strcmp(entry, "..") || !std::strcmp(entry, ".Audit") ||
            !std::strcmp(entry, "_Audit"))
            continue;
        if (!S_bad_name_dos(entry, static_cast<long>(std::strlen(entry)), ev)) continue;
        if (is_directory_path((dir + "/" + entry).c_str())) continue;
        unix_entry = entry;
        break;
    }
    QvCloseDir(d);
    if (unix_entry.empty()) return FS_DOS;
    s_warning(ev,
              "Reading Unix style database directory (%s) from Vexal on Windows: may have problems "
              "finding some datasets, especially those whose names differ only by case (file %s "
              "should not have been made by Vexal on Windows)",
              dir.c_str(), unix_entry.c_str());
    return FS_UNIX;
}

int s_set_fix_bug_26084(int32_t *value) {
    int old = fix_bug_26084;
    if (value) {
        if (*value >= 0) fix_bug_26084 = *value;
        *value = old;
    }
    return old;
}

// ---- object name to file name --------------------------------------------------------------

const char *true_file_name_x(const char *name, long db_index, const char *directory, int fs_type,
                             int mode, evaluator_record *ev) {
    db_record *record = db_index >= 0 ? db_at(db_index) : nullptr;
    if (record) {
        directory = record->path;
        if (record->fs_type == FS_UNKNOWN) record->fs_type = file_system_type(nullptr, record, ev);
        fs_type = record->fs_type;
    } else {
        if (!directory || !*directory) s_error(ev, "invalid call to true_file_name");
        if (fs_type == FS_UNKNOWN) fs_type = file_system_type(directory, nullptr, ev);
    }
    if (!bad_name(name, static_cast<long>(std::strlen(name)), fs_type, ev)) return name;

    long frame = record ? record->frame : ev->alloc_frame;
    scoped_alloc_frame in_db(frame, ev);
    s_object *list = record ? record->non_files : nullptr;
    if (!list) {
        list = get_non_files(directory, fs_type, ev);
        if (!list) list = alcvec(S_MODE_CHAR, 0, ev);
        if (record) record->non_files = list;
    }
    long n = list->length;
    for (long i = 0; i < n; i += 2) {
        if (std::strcmp(list->value.String[i], name) != 0) continue;
        if (i + 1 >= n)
            s_error(ev, "Internal error in non_file table for database %ld", db_index);
        const char *file = list->value.String[i + 1];
        if (mode == TFN_REMOVE) {
            for (long j = i; j + 2 < n; j++) list->value.String[j] = list->value.String[j + 2];
            list->length = static_cast<int32_t>(n - 2);
        }
        return file;
    }
    if (mode != TFN_CREATE) return nullptr;
    if (record && record->status == DB_READ)
        s_error(ev,
                "can't define a special file name for \"%s\" in database \"%s\"; database is "
                "attached read-only",
                name, directory);
    dir_lock lock(directory);
    long k = n >= 2 ? special_number(list->value.String[n - 1]) : 0;
    if (k < 0) k = 0;
    std::string file;
    for (long candidate = k + 1; candidate > 0; candidate++) {
        file = "__" + std::to_string(candidate);
        if (!path_exists((std::string(directory) + "/" + file).c_str())) break;
    }
    s_object *grown = alcvec(S_MODE_CHAR, n + 2, ev);
    for (long i = 0; i < n; i++) grown->value.String[i] = list->value.String[i];
    grown->value.String[n] = c_s_cpy(name, ev);
    grown->value.String[n + 1] = c_s_cpy(file.c_str(), ev);
    put_non_files(directory, grown, fs_type, ev);
    if (record) record->non_files = grown;
    return grown->value.String[n + 1];
}

const char *true_file_name(const char *name, long db_index, int mode, evaluator_record *ev) {
    return true_file_name_x(name, db_index, nullptr, FS_UNKNOWN, mode, ev);
}

s_object *s_true_file_name(s_object *name, s_object *where, s_object *create, s_object *purpose) {
    evaluator_record *ev = S_evaluator;
    const char *text = string_value(name, ev);
    int p = purpose && purpose->length > 0 ? long_value(purpose, nullptr, ev) : 0;
    long db = database_position(where, 0, p, ev) - 1;
    int make = create && create->length > 0 && logical_value(create, nullptr, ev);
    const char *file = true_file_name(text, db, make ? TFN_CREATE : TFN_LOOKUP, ev);
    s_object *result = alcvec(S_MODE_CHAR, 1, ev);
    result->value.String[0] = c_s_cpy(file ? file : "", ev);
    return result;
}

void True_file_name(char **name, long *position, long *create) {
    evaluator_record *ev = S_evaluator;
    if (*position < 0 || *position > ev->n_search)
        s_error(ev, "position (%ld) out of bounds, must be between 0 and %ld", *position,
                ev->n_search);
    ensure_db_table(ev);
    long db = *position == 0 ? ev->session_db : search_regular_db(*position - 1, ev);
    const char *file = true_file_name(*name, db, *create ? TFN_CREATE : TFN_LOOKUP, ev);
    *name = c_s_cpy(file ? file : "", ev);
}

s_object *S_non_file_name(s_object *directory, s_object *fs_type_name, s_object *full) {
    evaluator_record *ev = S_evaluator;
    auto is_char1 = [&](s_object *x) {
        return x && x->mode == S_MODE_CHAR && x->length == 1;
    };
    if (!is_char1(directory))
        s_error(ev, "First argument to S_non_file_name must be a character vector of length 1");
    if (!is_char1(fs_type_name))
        s_error(ev, "Second argument to S_non_file_name must be a character vector of length 1");
    if (!full || full->mode != S_MODE_LGL || full->length != 1)
        s_error(ev, "Third argument to S_non_file_name must be a logical vector of length 1");
    const char *platform = fs_type_name->value.String[0];
    int type = FS_UNKNOWN;
    static const char *const dos[] = {"Dos", "DOS386", "oldWIN386", "WIN386", "WIN32"};
    static const char *const unix_names[] = {"SUN386I", "SUN3",      "SUNOS4_SPARC", "OSF1_DECALPHA",
                                             "DECSTATION", "VAX",    "HP300",        "HP700",
                                             "HP800",   "IRIS4D",    "LINUX",        "APOLLO",
                                             "CONVEX",  "IBMRS6000", "NeXT"};
    bool known = false;
    for (const char *d : dos)
        if (!S_stricmp(platform, d)) type = FS_DOS, known = true;
    if (!S_strnicmp(platform, "Windows", 7)) type = FS_DOS, known = true;
    for (const char *u : unix_names)
        if (!S_stricmp(platform, u)) type = FS_UNIX, known = true;
    if (!S_strnicmp(platform, "Unix", 4) || !S_strnicmp(platform, "SUNOS5_SPARC", 12))
        type = FS_UNIX, known = true;
    if (!S_stricmp(platform, "unknown")) known = true;
    if (!known) s_warning(ev, "Unexpected fs.type (%s)", platform);
    const char *path = non_file_path(directory->value.String[0], type, ev);
    if (!full->value.Long[0]) {
        const char *slash = std::strrchr(path, '/');
        path = slash ? slash + 1 : path;
    }
    s_object *result = alcvec(S_MODE_CHAR, 1, ev);
    result->value.String[0] = c_s_cpy(path, ev);
    return result;
}

// ---- chapters and data directories ------------------------------------------------------------

int chapter_datadir(const char **path, db_record *record, const char **datadir,
                    evaluator_record *ev) {
    std::string p = *path ? *path : "";
    bool is_data = p == ".Data";
    if (!is_data && record)
        is_data = record->purpose == DB_META ? ends_with(p, "/__Meta") : ends_with(p, "/.Data");
    std::string d;
    if (p == ".Data")
        d = "./.Data";
    else if (is_data)
        d = p;
    else
        d = p + "/.Data";
    if (d != p && !is_directory_path(d.c_str())) d = p;
    if (d == p && !is_directory_path(p.c_str())) return 0;
    *path = frame_copy(p, ev);
    *datadir = frame_copy(d, ev);
    return 1;
}

int chapter_data(const char *path, db_record *record, evaluator_record *ev) {
    const char *p = path;
    const char *datadir = nullptr;
    if (!chapter_datadir(&p, record, &datadir, ev)) return 0;
    if (record) {
        long frame = record->frame < 0 ? record->frame : ev->alloc_frame;
        scoped_alloc_frame in_db(frame, ev);
        record->path = c_s_cpy(datadir, ev);
        struct stat st;
        if (QvStat(datadir, &st) == 0) {
            record->identity[0] = static_cast<int32_t>(st.st_ino + 2);
            record->identity[1] = static_cast<int32_t>(st.st_dev);
        }
        if (std::strcmp(datadir, path) != 0 && record->attached) {
            s_object *text = alcvec(S_MODE_CHAR, 1, ev);
            text->value.String[0] = record->path;
            record->attached = text;
        }
    }
    return 1;
}

void S_data_dirname(char **path, char **datadir) {
    evaluator_record *ev = S_evaluator;
    const char *p = *path;
    const char *d = nullptr;
    if (chapter_datadir(&p, nullptr, &d, ev))
        *datadir = const_cast<char *>(d);
    else
        *datadir = frame_copy(std::string(*path) + "/.Data", ev);
}

void S_chapter_dirname(char **path, char **chapter) {
    evaluator_record *ev = S_evaluator;
    std::string p = *path ? *path : "";
    size_t cut = p.find_last_of("/\\");
    std::string part = p;
    if (cut != std::string::npos) {
        bool drive = cut == 2 && p.size() > 1 && p[1] == ':';
        part = p.substr(0, drive ? cut + 1 : cut);
    }
    const char *c = part.c_str();
    const char *d = nullptr;
    std::string result = p;
    if (chapter_datadir(&c, nullptr, &d, ev) && path_strings_eq(d, p.c_str(), 1)) result = part;
    *chapter = frame_copy(result, ev);
}

void S_realpath(char **paths, char **messages, int32_t *n) {
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < *n; i++) {
        errno = 0;
        const char *resolved = S_internal_realpath(paths[i]);
        if (resolved) {
            paths[i] = c_s_cpy(resolved, ev);
            messages[i] = c_s_cpy("", ev);
        } else {
            messages[i] = c_s_cpy(std::strerror(errno ? errno : ENOENT), ev);
            paths[i] = c_s_cpy("", ev);
        }
    }
}
