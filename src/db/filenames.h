// Object names and file names: the legality rules of Unix-style and
// DOS-style directories, how a directory's style is found, the special-names
// file (___nonfile / ___nonfi) that maps other names to "__N" file names,
// and the data directory of a chapter.
#pragma once
#ifndef KELB_IN_DB
#error "db/filenames.h is private to src/db/: include db/db.h"
#endif

#include <S.h>

#include <cstdint>
#include <vector>

struct evaluator_record;
struct db_record;

// File-system types of a directory database.
inline constexpr int FS_UNKNOWN = 0;
inline constexpr int FS_UNIX = 1;
inline constexpr int FS_DOS = 2;

// Modes of true_file_name_x.
inline constexpr int TFN_LOOKUP = 0;
inline constexpr int TFN_CREATE = 1;
inline constexpr int TFN_REMOVE = 2;

// 1 when name cannot be a file name on a file system of the type, else 0.
int bad_name(const char *name, long length, int fs_type, evaluator_record *ev);
int S_bad_name_unix(const char *name, long length, evaluator_record *ev);
int S_bad_name_dos(const char *name, long length, evaluator_record *ev);
// 1 for a special file name as the list holds them: "__" and decimal digits.
bool is_special_file_name(const char *file);

// The file name of an object; with db_index >= 0 the directory, type and
// special-names list come from the database record.  Null when a special
// name has none and mode is not TFN_CREATE.
const char *true_file_name_x(const char *name, long db_index, const char *directory,
                             int fs_type, int mode, evaluator_record *ev);
const char *true_file_name(const char *name, long db_index, int mode, evaluator_record *ev);

// Gives the special names among names their file names with one write of
// the special-names file, before the objects are stored (a commit).
void create_special_names(const std::vector<const char *> &names, long db_index, evaluator_record *ev);
// 1 while name still maps to file: a reader checks, after opening the file,
// that no other session moved the name in between.
bool special_file_current(const char *name, long db_index, const char *file, evaluator_record *ev);

// While the object lives, removals of special names in the database's
// directory are written to its special-names file once, when it ends (or
// at flush); the caller holds the directory's lock meanwhile.  Only one is
// open at a time; an inner one does nothing.
class special_names_batch {
  public:
    special_names_batch(long db_index, evaluator_record *ev);
    ~special_names_batch();
    void flush();
    // A commit that failed: the removals are not written, and the table is
    // read again from the file, which holds no addition of that commit.
    void discard();
    special_names_batch(const special_names_batch &) = delete;
    special_names_batch &operator=(const special_names_batch &) = delete;

  private:
    evaluator_record *ev_;
    bool open_ = false;
};

// The table of the database's directory is read again from the file on
// its next use (a commit replaced the file after the table was written).
void forget_special_names(long db_index);

// Work done on special-names files since the process started.
struct special_names_work {
    long file_writes = 0;      // versions of a file written
    long entries_written = 0;  // pairs in them
    long entries_read = 0;     // pairs read from files
};
special_names_work special_names_counts();

// The special-names list of a directory (pairs name, file), or null when the
// directory has no special-names file.
s_object *get_non_files(const char *directory, int fs_type, evaluator_record *ev);
// directory + "/___nonfile" (Unix style) or "/___nonfi" (DOS style).
const char *non_file_path(const char *directory, int fs_type, evaluator_record *ev);
// The type of a directory (directory or record).
int file_system_type(const char *directory, db_record *record, evaluator_record *ev);

// The data directory of a chapter: 1 with *path and *datadir set, 0 when
// path is no chapter.
int chapter_datadir(const char **path, db_record *record, const char **datadir,
                    evaluator_record *ev);
// chapter_datadir, keeping the directory and its identity in the record.
int chapter_data(const char *path, db_record *record, evaluator_record *ev);

// 1 when path names an existing directory (a trailing delimiter ignored).
bool is_directory_path(const char *path);
// 1 when path names an existing file of any kind.
bool path_exists(const char *path);

extern "C" {
S_EXPORT void S_bad_name(char **names, int32_t *n, int32_t *dos_results, int32_t *unix_results);
S_EXPORT s_object *s_true_file_name(s_object *name, s_object *where, s_object *create,
                                    s_object *purpose);
S_EXPORT void True_file_name(char **name, long *position, long *create);
S_EXPORT s_object *S_non_file_name(s_object *directory, s_object *fs_type_name, s_object *full);
S_EXPORT int s_set_fix_bug_26084(int32_t *value);
S_EXPORT void S_data_dirname(char **path, char **datadir);
S_EXPORT void S_chapter_dirname(char **path, char **chapter);
S_EXPORT void S_realpath(char **paths, char **messages, int32_t *n);
}
