// Object names and file names: the Unix-style and DOS-style legality rules,
// the special-names file of a directory and the mapping between object
// names and their "__N" file names, the style of a directory, and the data
// directory of a chapter.
//
// The special-names file is data from outside: only file names of the form
// "__" and digits are taken from it, so no entry can lead out of the
// directory; it is rewritten through a temporary and a rename, under the
// directory's lock.
//
// Several sessions may share a directory.  The process keeps one table of a
// directory's special names (hashed by name) together with the identity of
// the file it was read from or last wrote; every use compares that identity
// with the file on disk and reads the file again when another session
// replaced it, and every change is made under the directory's lock on a
// table just checked against the file, adding or removing one entry.
#include "db/filenames.h"
#include "db/db_state.h"

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "classes/classes.h"
#include "core/core.h"
#include "db/dbtable.h"
#include "db/durable.h"
#include "db/paths.h"
#include "db/search.h"
#include "io/io.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace {

// Longest object name kept as its own file name: the longest file name the
// platform's directories take.
constexpr long UNIX_NAME_MAX = 255;

// Compared without regard to case, as a whole name or as the part before a dot. The string of
// first letters in S_bad_name_dos must cover each entry: a device with a new first letter would be
// passed over there.
const char *const dos_devices[] = {"aux", "clock$", "com1", "com2", "com3", "com4",
                                   "con", "lpt1",   "lpt2", "lpt3", "nul",  "pc$mouse",
                                   "prn", "_Help",  "_Audit", ".",  ".."};


// Capitals are not accepted, so a name such as "Fit" gets a special file and cannot collide with
// "fit" where file names ignore case. The test for 0 is needed because strchr also finds the
// terminating null.
bool dos_name_char(unsigned char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::strchr("@`!#$%&'()-^_{}", c) != nullptr && c != 0;
}

// An S string literal of a text: double quotes, with escapes.
std::string quote_text(const char *text) {
    // A newline must be escaped because the special-names file holds one text per line. Other
    // control bytes become exactly three octal digits, so byte 1 followed by "7" is written \0017
    // and unquote_line, which takes at most three digits, reads it back correctly.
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
    // A line without quotes is taken as it stands, less the blanks around it and a carriage return
    // at its end.
    if (line[start] != '"') {
        size_t end = line.find_last_not_of(" \t\r");
        return line.substr(start, end - start + 1);
    }
    std::string out;
    for (size_t i = start + 1; i < line.size(); i++) {
        char c = line[i];
        // The first unescaped quote ends the text and the rest of the line is ignored. A backslash
        // as the last character is kept as itself.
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
            // Takes up to three octal digits: \101 gives 1, then 8, then 65, which is "A". A value
            // of 0 is dropped, since a null inside the name would cut it short wherever it is used
            // as a C string.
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
    // "__12" gives 12, while "___nonfile" and an empty text give -1. add_name relies on that for
    // removed pairs, whose file name is empty.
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

// Takes off trailing slashes and backslashes but leaves at least one character, so "db//" becomes
// "db" and "/" stays the root. A null path gives an empty text.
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
    // Returns 1 for a name that can't be its own file name. The reserved names are compared with
    // strcmp, so the name must end in a null even though its length is given.
    if (length <= 0 || length > UNIX_NAME_MAX) return 1;
    for (const char *reserved : {".", "..", ".Audit", ".Cat.Help", ".Help"})
        if (std::strcmp(name, reserved) == 0) return 1;
    // Names starting with two underscores are kept for special files, the special-names file and
    // temporaries. An object really called "__3" therefore gets a mapped file like other illegal
    // names.
    if (name[0] == '_' && name[1] == '_') return 1;
    if (std::memchr(name, '/', static_cast<size_t>(length))) return 1;
    if (std::memchr(name, '\0', static_cast<size_t>(length))) return 1;
    return 0;
}

int S_bad_name_dos(const char *name, long length, evaluator_record *) {
    // The longest legal form is 8 + 1 + 3 = 12 characters, as in "abcdefgh.txt". Without a dot the
    // limit is 8, so "abcdefghi" is refused.
    if (length <= 0 || length > 12) return 1;
    const char *dot = static_cast<const char *>(std::memchr(name, '.', static_cast<size_t>(length)));
    long base = dot ? dot - name : length;
    if (base == 0 || base > 8) return 1;
    if (dot) {
        long ext = length - base - 1;
        // A dot must be followed by one to three characters, so "x." and "x.data" are both
        // refused.
        if (ext == 0 || ext >= 4) return 1;
    }
    if (name[0] == '_' && name[1] == '_') return 1;
    // Only a name that starts as one of the device names can be one.
    char first = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    bool may_be_device = std::strchr("aclnp_.", first) != nullptr;
    for (const char *device : dos_devices) {
        if (!may_be_device) break;
        size_t n = std::strlen(device);
        // "com1" and "com1.x" are refused, while "com10" passes because its next character is no
        // dot. That character is read only when the name is longer than the device name.
        if (static_cast<size_t>(length) >= n && S_strnicmp(name, device, n) == 0 &&
            (static_cast<size_t>(length) == n || name[n] == '.'))
            return 1;
    }
    for (long i = 0; i < length; i++) {
        // Only the first dot is excused. A second one, as in "a.b.c", is no legal character and
        // makes the name bad.
        if (name + i == dot) continue;
        if (!dos_name_char(static_cast<unsigned char>(name[i]))) return 1;
    }
    return 0;
}

// Takes only the two definite styles. FS_UNKNOWN ends in the error, so callers settle the
// directory's style with file_system_type first.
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
    // Eighteen digits always fit a 64-bit long, so special_number can't overflow on a name
    // accepted here. Digits alone also mean no slash or dot gets through, which read_pairs depends
    // on.
    return n <= 18;
}

void S_bad_name(char **names, int32_t *n, int32_t *dos_results, int32_t *unix_results) {
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < *n; i++) {
        // A null name counts as empty and so is reported bad in both styles.
        const char *s = names[i] ? names[i] : "";
        long len = static_cast<long>(std::strlen(s));
        dos_results[i] = S_bad_name_dos(s, len, ev);
        unix_results[i] = S_bad_name_unix(s, len, ev);
    }
}

// ---- the special-names file -------------------------------------------------------------

const char *non_file_path(const char *directory, int fs_type, evaluator_record *ev) {
    // An unknown style is found out from the directory itself, which can warn or fail. The path
    // returned is a copy in the current allocation frame.
    if (fs_type == FS_UNKNOWN) fs_type = file_system_type(directory, nullptr, ev);
    if (fs_type == FS_UNIX) return frame_copy(std::string(directory) + "/___nonfile", ev);
    if (fs_type == FS_DOS) return frame_copy(std::string(directory) + "/___nonfi", ev);
    s_error(ev, "Unexpected fs_type (%d) in data:non_file_name()", fs_type);
}

namespace {

// ---- reading and writing the file ----


special_file_signature signature_of(const struct stat &st) {
    // A rename puts a different file under the name, so the inode normally changes even when size
    // and time stay equal. The nanoseconds help to tell apart two versions written within one
    // second.
    return {true, st.st_dev, st.st_ino, st.st_size, static_cast<long>(st.st_mtim.tv_sec),
            static_cast<long>(st.st_mtim.tv_nsec)};
}

special_file_signature signature_of(const std::string &path) {
    struct stat st;
    // With no file the signature is the default one. A table loaded when there was none compares
    // equal to it, so a directory without special names is not read again on each use.
    if (QvStat(path.c_str(), &st) != 0) return {};
    return signature_of(st);
}

// This path is also the key of special_tables and what an open batch is compared by, so all users
// must build it here from the same directory text.
std::string special_names_path(const char *directory, int fs_type) {
    return std::string(directory) + (fs_type == FS_UNIX ? "/___nonfile" : "/___nonfi");
}



// Reads the pairs of a special-names file; false when there is none.  The
// signature is that of the version read.  With drop_missing, pairs whose
// file is not in the directory are left out.
bool read_pairs(const char *directory, const std::string &path, bool drop_missing, special_name_pairs *pairs,
                special_file_signature *signature, evaluator_record *ev) {
    std::FILE *file = QvFopen(path.c_str(), "r");
    if (!file) return false;
    // The signature is taken from the open file, not from the path. If another session renames a
    // new version into place meanwhile, the signature still belongs to the contents read here, and
    // the next comparison notices the change.
    struct stat st;
    *signature = QvFstat(QvFileno(file), &st) == 0 ? signature_of(st) : special_file_signature{};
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
        // A last line without a newline still counts.
        if (!line.empty()) lines.push_back(line);
        std::fclose(file);
    }
    pairs->clear();
    // Lines go in twos, name then file. An odd line at the end has no partner and is ignored: five
    // lines give two pairs.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        std::string name = unquote_line(lines[i]);
        std::string file_name = unquote_line(lines[i + 1]);
        // This also refuses an empty file name, so a pair from the file is never taken for a
        // removed one, which the tables mark by an empty file name.
        if (!is_special_file_name(file_name.c_str())) {
            s_warning(ev, "ignoring the entry of \"%s\" in %s: \"%s\" is not a special file name",
                      name.c_str(), path.c_str(), file_name.c_str());
            continue;
        }
        if (drop_missing && !path_exists((std::string(directory) + "/" + file_name).c_str())) continue;
        pairs->emplace_back(std::move(name), std::move(file_name));
    }
    db_st().work_counts.entries_read += static_cast<long>(pairs->size());
    return true;
}

// Writes the texts (name, file, name, file ...) as the special-names file.
template <typename Texts>
void write_texts(const char *directory, const std::string &path, long count, Texts text_at,
                 evaluator_record *ev) {
    // true_file_name_x and create_special_names already hold this lock when they get here, so
    // dir_lock has to bear being taken again by the same process.
    dir_lock lock(directory);
    std::string prefix = durable_temp_prefix("n");
    std::string temp;
    // The temporary is made in the target directory because a rename replaces a name in one step
    // only within one file system.
    int fd = durable_create_temp(directory, prefix, &temp);
    if (fd < 0) s_error(ev, "Can't open special file %s/%s", directory, "___nonfi");
    std::string buffer;
    for (long i = 0; i < count; i++) {
        buffer += quote_text(text_at(i));
        buffer += '\n';
        // Texts are gathered until 65536 bytes are reached or the last one is added, so a small
        // table goes out in one write. With a count of 0 the loop does not run and an empty file
        // takes the name.
        if (buffer.size() < (1u << 16) && i + 1 < count) continue;
        if (!durable_write_all(fd, buffer.data(), buffer.size())) {
            durable_close(fd);
            QvUnlink(temp.c_str());
            s_error(ev, "write error line %ld special file %s/%s", i + 1, directory, "___nonfi");
        }
        buffer.clear();
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the name on a
    // file whose contents were never written. The close comes first in its condition so that it
    // also happens after a failed sync.
    bool ok = durable_sync(fd);
    ok = durable_close(fd) && ok;
    if (!ok || !durable_rename(temp, path)) {
        QvUnlink(temp.c_str());
        s_error(ev, "write error line %ld special file %s/%s", count, directory, "___nonfi");
    }
    // Flushes the directory too, since the rename is a change to the directory and not to the
    // file.
    durable_sync_dir(directory);
    db_st().work_counts.file_writes++;
    db_st().work_counts.entries_written += count / 2;
}

// ---- the table of a directory ----


// By path of the special-names file.
std::unordered_map<std::string, special_table> &special_tables() { return db_st().special_tables; }


void load(special_table &t, const char *directory, const std::string &path, bool locked,
          evaluator_record *ev) {
    special_name_pairs pairs;
    special_file_signature signature;
    // A directory without the file gives an empty table, not an error. Files that are gone are
    // left out only when the caller holds the lock.
    if (!read_pairs(directory, path, locked, &pairs, &signature, ev)) pairs.clear();
    t.pairs = std::move(pairs);
    t.index.clear();
    t.index.reserve(t.pairs.size());
    for (size_t i = 0; i < t.pairs.size(); i++) {
        // If a name occurs twice in the file, the later pair wins.
        t.index[t.pairs[i].first] = i;
        // The high mark is raised but not reset on reading, so a number this process has handed
        // out stays used even after its pair has left the file.
        t.high = std::max(t.high, special_number(t.pairs[i].second.c_str()));
    }
    t.removed = 0;
    t.signature = signature;
    t.loaded = true;
}

// The table of a directory, read again when the file on disk is not the
// version it holds.  locked: this process holds the directory's lock (so
// the pairs of files that are gone can be dropped).
special_table &current_table(const char *directory, int fs_type, bool locked, evaluator_record *ev) {
    std::string path = special_names_path(directory, fs_type);
    // Makes an empty table on first use. The reference stays good while tables of other
    // directories are added, because an unordered_map does not move its elements.
    special_table &t = special_tables()[path];
    if (t.dirty) return t;  // the batch holds the lock: the table is newer than the file
    if (t.loaded && signature_of(path) == t.signature) return t;
    load(t, directory, path, locked, ev);
    return t;
}

// The special-names list of the record, as the table holds it.
void mirror_into_record(const special_table &t, long db_index, evaluator_record *ev) {
    db_record *record = db_index >= 0 ? db_at(db_index) : nullptr;
    if (!record || record->kind != DB_DIRECTORY) return;
    // Two strings for each live pair: three pairs with one removed give 4. A new vector then has
    // room for 2 * 4 + 8 = 16, and later changes fill the same vector while it suffices.
    long n = static_cast<long>(2 * (t.pairs.size() - t.removed));
    s_object *list = record->non_files;
    if (!list || list->mode != S_MODE_CHAR || list->nalloc < n) {
        // Room to grow, so that names added one at a time copy the list
        // into a new vector only now and then.
        scoped_alloc_frame in_db(record->frame, ev);
        list = alcvec(S_MODE_CHAR, 2 * n + 8, ev);
    }
    long k = 0;
    for (const auto &[name, file] : t.pairs) {
        // Pairs marked as removed stay in the table until it is written, and are skipped here to
        // match the count above.
        if (file.empty()) continue;
        list->value.String[k++] = make_name(name.c_str(), ev)->value.Char;
        list->value.String[k++] = make_name(file.c_str(), ev)->value.Char;
    }
    list->length = static_cast<int32_t>(n);
    record->non_files = list;
}

// Writes the table (under the directory's lock), dropping removed pairs.
void write_table(special_table &t, const char *directory, int fs_type, long db_index, evaluator_record *ev) {
    // Dropping pairs moves those behind them, so the index is rebuilt: of A, B and C with B
    // removed, C goes from place 2 to 1. Positions and references into the pairs taken before this
    // call are no longer good.
    if (t.removed) {
        special_name_pairs live;
        live.reserve(t.pairs.size() - t.removed);
        for (auto &pair : t.pairs)
            if (!pair.second.empty()) live.push_back(std::move(pair));
        t.pairs = std::move(live);
        t.index.clear();
        for (size_t i = 0; i < t.pairs.size(); i++) t.index[t.pairs[i].first] = i;
        t.removed = 0;
    }
    std::string path = special_names_path(directory, fs_type);
    write_texts(directory, path, static_cast<long>(2 * t.pairs.size()),
                [&](long i) {
                    // Even numbers give the name and odd ones the file, so text 5 is the file of
                    // pair 2.
                    const auto &pair = t.pairs[static_cast<size_t>(i / 2)];
                    return (i % 2 ? pair.second : pair.first).c_str();
                },
                ev);
    // Takes over the signature of the file just written, so that the next current_table does not
    // read this process's own version back.
    t.signature = signature_of(path);
    t.dirty = false;
    mirror_into_record(t, db_index, ev);
}

// A change made: written now, or for a removal in the open batch's
// directory, when the batch ends.
void changed(special_table &t, const char *directory, int fs_type, long db_index, bool removal,
             evaluator_record *ev) {
    // Removing many objects in a batch costs one write instead of one per object. An addition is
    // written at once and, as the whole table goes out, it carries along removals still waiting.
    if (removal && !db_st().batch.path.empty() && db_st().batch.path == special_names_path(directory, fs_type)) {
        t.dirty = true;
        return;
    }
    write_table(t, directory, fs_type, db_index, ev);
}

// Adds a name to a table just checked under the lock; returns its file.
const std::string &add_name(special_table &t, const char *name, const char *directory) {
    // Starts from the last pair's number, taking 0 when that pair is removed and gives -1. With
    // "__7" last and a high mark of 9, the first number tried is 10.
    long k = t.pairs.empty() ? 0 : std::max(0L, special_number(t.pairs.back().second.c_str()));
    // A number this process saw may still be mapped by a session that has
    // not read the file since: never hand it out again.
    k = std::max(k, t.high);
    std::string file;
    for (long candidate = k + 1; candidate > 0; candidate++) {
        file = "__" + std::to_string(candidate);
        // A file may exist without a pair in this table, so taken numbers are skipped rather than
        // overwritten.
        if (!path_exists((std::string(directory) + "/" + file).c_str())) {
            t.high = candidate;
            break;
        }
    }
    // The size before the append is the place the new pair will get, so this line has to come
    // first. The reference returned is good only until the pairs change again, and the caller
    // copies the text before writing the table.
    t.index[name] = t.pairs.size();
    t.pairs.emplace_back(name, std::move(file));
    return t.pairs.back().second;
}

}  // namespace

// Reads the file directly, past the process's table, and returns names and files in turn. A
// missing file gives null; pairs whose file is gone are left out.
s_object *get_non_files(const char *directory, int fs_type, evaluator_record *ev) {
    if (db_st().fix_bug_26084) reset_scan_field_modes();
    if (!is_directory_path(directory))
        s_error(ev, "internal error: trying to get non_files from\"%s\", not a directory", directory);
    std::string path = non_file_path(directory, fs_type, ev);
    special_name_pairs pairs;
    special_file_signature signature;
    if (!read_pairs(directory, path, true, &pairs, &signature, ev)) return nullptr;
    std::vector<std::string> texts;
    texts.reserve(2 * pairs.size());
    for (auto &[name, file] : pairs) {
        texts.push_back(std::move(name));
        texts.push_back(std::move(file));
    }
    return string_vector(texts, ev);
}

int file_system_type(const char *directory, db_record *record, evaluator_record *ev) {
    if (directory && record)
        s_warning(ev, "db and dname both given to data:file_system_type (%s)", directory);
    // A style the record already knows ends the search without touching the disk. Otherwise the
    // special-names file decides, and failing that the names in the directory. The result is not
    // stored here; callers with a record do that, which also keeps the warnings from repeating.
    if (record) {
        if (record->fs_type != FS_UNKNOWN) return record->fs_type;
        if (record->path && *record->path) directory = record->path;
    }
    if (!directory || !*directory) return FS_DOS;
    std::string dir = strip_end_delimiter(directory);
    bool unix_file = path_exists((dir + "/___nonfile").c_str());
    bool dos_file = path_exists((dir + "/___nonfi").c_str());
    // The two files would be two separate mappings for one directory, so neither is chosen.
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
        // Names with two underscores occur in both styles and say nothing about which it is.
        if (entry[0] == '_' && entry[1] == '_') continue;
        if (!std::strcmp(entry, ".") || !std::strcmp(entry, "..") || !std::strcmp(entry, ".Audit") ||
            !std::strcmp(entry, "_Audit"))
            continue;
        // The first ordinary file whose name breaks the DOS rules settles it: "regression.fit" has
        // ten characters before the dot. Subdirectories are not counted as evidence.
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
    int old = db_st().fix_bug_26084;
    if (value) {
        // A negative value only asks for the setting. In both cases the caller's variable receives
        // the old value, so it can be passed back later to restore it.
        if (*value >= 0) db_st().fix_bug_26084 = *value;
        *value = old;
    }
    return old;
}

// ---- object name to file name --------------------------------------------------------------

const char *true_file_name_x(const char *name, long db_index, const char *directory, int fs_type,
                             int mode, evaluator_record *ev) {
    db_record *record = db_index >= 0 ? db_at(db_index) : nullptr;
    // With a record, its own path and style replace the arguments, and a style found out here is
    // kept in the record for later calls.
    if (record) {
        directory = record->path;
        if (record->fs_type == FS_UNKNOWN) record->fs_type = file_system_type(nullptr, record, ev);
        fs_type = record->fs_type;
    } else {
        if (!directory || !*directory) s_error(ev, "invalid call to true_file_name");
        if (fs_type == FS_UNKNOWN) fs_type = file_system_type(directory, nullptr, ev);
    }
    // A legal name is its own file name. The caller's own pointer is returned, with no table
    // consulted and no lock taken, in all three modes.
    if (!bad_name(name, static_cast<long>(std::strlen(name)), fs_type, ev)) return name;

    // A lookup takes no lock, as the file is replaced by a rename and a reader sees one whole
    // version. Removed names are gone from the index, so they give null even while their removal
    // is not yet written.
    if (mode == TFN_LOOKUP) {
        special_table &t = current_table(directory, fs_type, false, ev);
        auto found = t.index.find(name);
        return found == t.index.end() ? nullptr : make_name(t.pairs[found->second].second.c_str(), ev)->value.Char;
    }
    // Changes are made on the file's present version, under the lock.
    dir_lock lock(directory);
    special_table &t = current_table(directory, fs_type, true, ev);
    auto found = t.index.find(name);
    if (found != t.index.end()) {
        size_t at = found->second;
        // The file name is fetched before the pair is cleared, since it is what a removing caller
        // gets back.
        const char *file = make_name(t.pairs[at].second.c_str(), ev)->value.Char;
        if (mode == TFN_REMOVE) {
            t.index.erase(found);
            // The pair stays in place with an empty file name, so the positions the index holds
            // for the other pairs remain right until write_table closes the gap.
            t.pairs[at].second.clear();
            t.removed++;
            changed(t, directory, fs_type, db_index, true, ev);
        }
        return file;
    }
    if (mode != TFN_CREATE) return nullptr;
    if (record && record->status == DB_READ)
        s_error(ev,
                "can't define a special file name for \"%s\" in database \"%s\"; database is "
                "attached read-only",
                name, directory);
    // The text is taken before the table is written, because writing may move the pairs the
    // reference points into.
    const char *file = make_name(add_name(t, name, directory).c_str(), ev)->value.Char;
    changed(t, directory, fs_type, db_index, false, ev);
    return file;
}

// Maps many names with one write of the file, where single calls in create mode would write it
// once per name. Legal names are skipped, and when all are legal the directory is not locked.
void create_special_names(const std::vector<const char *> &names, long db_index, evaluator_record *ev) {
    db_record *record = db_at(db_index);
    if (!record || record->kind != DB_DIRECTORY || record->status == DB_READ) return;
    if (record->fs_type == FS_UNKNOWN) record->fs_type = file_system_type(nullptr, record, ev);
    const char *directory = record->path;
    int fs_type = record->fs_type;
    bool any = false;
    for (const char *name : names)
        if (bad_name(name, static_cast<long>(std::strlen(name)), fs_type, ev)) any = true;
    if (!any) return;
    dir_lock lock(directory);
    special_table &t = current_table(directory, fs_type, true, ev);
    bool added = false;
    for (const char *name : names) {
        if (!bad_name(name, static_cast<long>(std::strlen(name)), fs_type, ev)) continue;
        // This passes over names already mapped and also a name given twice, as add_name has put
        // the first one into the index.
        if (t.index.count(name)) continue;
        add_name(t, name, directory);
        added = true;
    }
    if (added) write_table(t, directory, fs_type, db_index, ev);
}

special_names_batch::special_names_batch(long db_index, evaluator_record *ev) : ev_(ev) {
    db_record *record = db_at(db_index);
    // Only one batch is open at a time. One made inside another stays closed and its flush does
    // nothing, so the outer batch writes for both. The style must be known because the path of the
    // special-names file depends on it.
    if (!db_st().batch.path.empty() || !record || record->kind != DB_DIRECTORY || record->fs_type == FS_UNKNOWN) return;
    db_st().batch = {special_names_path(record->path, record->fs_type), record->path, record->fs_type, db_index};
    open_ = true;
}

void special_names_batch::flush() {
    if (!open_) return;
    // The batch is closed and its state cleared before the write. If the write fails, the
    // destructor finds it closed and does not try a second time.
    open_ = false;
    special_names_open_batch ending = db_st().batch;
    db_st().batch = {};
    special_table &t = special_tables()[ending.path];
    // Nothing was removed, or an addition has already written the table with the removals in it.
    if (!t.dirty) return;
    // A failed write leaves the table to be read again from the file.
    struct reset_on_failure {
        special_table &t;
        bool done = false;
        ~reset_on_failure() {
            if (!done) t.dirty = t.loaded = false;
        }
    } reset{t};
    write_table(t, ending.directory.c_str(), ending.fs_type, ending.db_index, ev_);
    reset.done = true;
}

void forget_special_names(long db_index) {
    db_record *record = db_at(db_index);
    if (!record || record->kind != DB_DIRECTORY || record->fs_type == FS_UNKNOWN) return;
    auto found = special_tables().find(special_names_path(record->path, record->fs_type));
    // The next use then reads the file whatever its signature. A table with unwritten removals is
    // left alone, as they exist nowhere else.
    if (found != special_tables().end() && !found->second.dirty) found->second.loaded = false;
}

void special_names_batch::discard() {
    if (!open_) return;
    open_ = false;
    special_table &t = special_tables()[db_st().batch.path];
    db_st().batch = {};
    // Clearing both flags drops the waiting removals: the next use reads the file, which still
    // holds those pairs.
    t.dirty = t.loaded = false;
}

special_names_batch::~special_names_batch() {
    // An exception leaving a destructor would end the program, so a failed write stops here. A
    // caller that has to know about the failure calls flush itself.
    try {
        flush();
    } catch (...) {
        // An error already unwinding stays the one reported; the file keeps
        // pairs of removed objects, which readers drop as their files are gone.
    }
}

special_names_work special_names_counts() { return db_st().work_counts; }

// Tells whether a file name obtained earlier is still the one for this object. Another session may
// have removed the name, or mapped it anew, since then.
bool special_file_current(const char *name, long db_index, const char *file, evaluator_record *ev) {
    const char *now = true_file_name(name, db_index, TFN_LOOKUP, ev);
    return now && std::strcmp(now, file) == 0;
}

const char *true_file_name(const char *name, long db_index, int mode, evaluator_record *ev) {
    // No directory is passed along, so the number must name an existing database; without a record
    // the call ends in the "invalid call" error.
    return true_file_name_x(name, db_index, nullptr, FS_UNKNOWN, mode, ev);
}

s_object *s_true_file_name(s_object *name, s_object *where, s_object *create, s_object *purpose) {
    evaluator_record *ev = S_evaluator;
    const char *text = string_value(name, ev);
    int p = purpose && purpose->length > 0 ? long_value(purpose, nullptr, ev) : 0;
    // Positions count from 1 and database numbers from 0, so position 3 becomes database 2.
    long db = database_position(where, 0, p, ev) - 1;
    int make = create && create->length > 0 && logical_value(create, nullptr, ev);
    const char *file = true_file_name(text, db, make ? TFN_CREATE : TFN_LOOKUP, ev);
    s_object *result = alcvec(S_MODE_CHAR, 1, ev);
    // A name without a mapping gives an empty string. With create set, the call adds the mapping
    // and writes the file instead.
    result->value.String[0] = c_s_cpy(file ? file : "", ev);
    return result;
}

void True_file_name(char **name, long *position, long *create) {
    evaluator_record *ev = S_evaluator;
    if (*position < 0 || *position > ev->n_search)
        s_error(ev, "position (%ld) out of bounds, must be between 0 and %ld", *position,
                ev->n_search);
    ensure_db_table(ev);
    // Position 0 is the session database; position k is place k - 1 of the search list.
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
    // Kept apart from the type because "unknown" is an accepted answer that leaves the type at
    // FS_UNKNOWN, and non_file_path then examines the directory. An unexpected platform takes the
    // same way after a warning.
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
    // Without full only the last part is returned, so "/a/db/___nonfile" gives "___nonfile".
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
    // The endings are looked at only when there is a record. Without one, "/a/.Data" is first
    // tried as "/a/.Data/.Data" and, when that is no directory, falls back to itself below.
    if (!is_data && record)
        is_data = record->purpose == DB_META ? ends_with(p, "/__Meta") : ends_with(p, "/.Data");
    std::string d;
    if (p == ".Data")
        d = "./.Data";
    else if (is_data)
        d = p;
    else
        d = p + "/.Data";
    // "/a/b" gives "/a/b/.Data" if that directory exists, otherwise "/a/b" itself. If that is no
    // directory either, 0 is returned and the caller's two pointers stay as they were.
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
        // The path is stored in the record, so it is allocated in the record's frame when that is
        // negative and in the current frame otherwise.
        long frame = record->frame < 0 ? record->frame : ev->alloc_frame;
        scoped_alloc_frame in_db(frame, ev);
        record->path = c_s_cpy(datadir, ev);
        struct stat st;
        if (QvStat(datadir, &st) == 0) {
            // This pair is what the function cache compares to see that two databases are one
            // directory. If the stat fails, the old identity stays.
            record->identity[0] = static_cast<int32_t>(st.st_ino + 2);
            record->identity[1] = static_cast<int32_t>(st.st_dev);
        }
        // When the data directory differs from the path given, an existing attached value is
        // replaced by the directory really used.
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
    // If neither directory exists the answer is still a path, the given one with "/.Data" added,
    // so the result does not show that anything is there.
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
        // Keeps the slash after a drive letter: "C:/.Data" gives "C:/" and not "C:", which would
        // mean the current directory of that drive.
        bool drive = cut == 2 && p.size() > 1 && p[1] == ':';
        part = p.substr(0, drive ? cut + 1 : cut);
    }
    const char *c = part.c_str();
    const char *d = nullptr;
    std::string result = p;
    // The parent is the chapter only if its data directory is the path asked about. "/a/b/.Data"
    // gives "/a/b", while "/a/b/other" is returned unchanged when the data directory of "/a/b" is
    // a different one.
    if (chapter_datadir(&c, nullptr, &d, ev) && path_strings_eq(d, p.c_str(), 1)) result = part;
    *chapter = frame_copy(result, ev);
}

void S_realpath(char **paths, char **messages, int32_t *n) {
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < *n; i++) {
        // Cleared for each path, so that an error left by an earlier one is not reported for this
        // one.
        errno = 0;
        const char *resolved = S_internal_realpath(paths[i]);
        if (resolved) {
            paths[i] = c_s_cpy(resolved, ev);
            messages[i] = c_s_cpy("", ev);
        } else {
            // If the failure set no error number, it is reported as a missing file. Each path ends
            // up with either a resolved name and an empty message or an empty name and a message.
            messages[i] = c_s_cpy(std::strerror(errno ? errno : ENOENT), ev);
            paths[i] = c_s_cpy("", ev);
        }
    }
}
