// File, path and environment utilities: file status and sizes, expansion of
// environment variables in paths, the search-path splitter, deletion,
// creation, renaming and access tests, reading files as text, date
// conversion, and reading and setting environment variables.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct evaluator_record;

// ---- for the engine ----
// Size in bytes (full 64-bit), -1 when the status cannot be read.
long long S_file_size(const char *path);
int is_file(const char *path);
int is_directory(const char *path);
// Writes the expanded path into out (size bytes); 1 when it is not empty.
// Raises "expanded name is too long, %s" when it would not fit.
int expand_env_path(const char *path, size_t size, char *out, evaluator_record *ev);
// Next element of a ';'-separated list (NULL continues the previous text);
// separators are replaced by zero bytes in place.  NULL at the end.
char *pathel(char *text);
int is_absolute_path(const char *path);
// A heap copy with a leading $VARIABLE expanded; release with S_filename_free.
char *S_filename(const char *name);
void S_filename_free(char *text);
// The contents of the ':'-separated files as one heap text (release with std::free).
char *S_inhale_filelist(const char *list);

// The user's name: the front end's, else $NAME, else the login name (may be null).
const char *whoami();

extern "C" {
// ---- on S objects ----
// Access tests of files with the mode letters r, w, x (or s): "" for each
// file allowed, else the reason; with message FALSE a logical vector.
S_EXPORT s_object *s_c_access_file(s_object *files, s_object *mode, s_object *message);
S_EXPORT s_object *S_expandEnv(s_object *paths);
S_EXPORT s_object *S_isDirectory(s_object *paths, s_object *writable, s_object *expand);
S_EXPORT s_object *s_get_and_set_env(s_object *x, s_object *set);
// Fresh names, pattern followed by eight letters or digits, in the session's
// private temporary directory (made on first use); nothing is created.
S_EXPORT s_object *s_temp_file(s_object *pattern);
// Removes the session's temporary directory with all in it; TRUE when done.
S_EXPORT s_object *s_remove_session_temp(void);
// Removes the files (and empty directories; with recursive, whole trees);
// TRUE for each path removed.
S_EXPORT s_object *s_unlink_files(s_object *paths, s_object *recursive);

// ---- .C routines ----
S_EXPORT void S_isdir(char **paths, int32_t *count, int32_t *out);
S_EXPORT void S_unlink(char **paths, int32_t *count, int32_t *code);
S_EXPORT void S_unlink2(char **paths, int32_t *count, int32_t *codes, char **messages);
S_EXPORT void S_access(char **paths, int32_t *count, int32_t *modes, int32_t *nmodes,
                       int32_t *results);
S_EXPORT void S_access2(char **paths, int32_t *count, int32_t *modes, int32_t *nmodes,
                        int32_t *flags, char **messages);
S_EXPORT void S_rename_files(char **from, char **to, int32_t *count, int32_t *code);
// Sizes are doubles so that files over 2 GB are reported exactly.
S_EXPORT void S_file_lengths(char **paths, int32_t *count, double *sizes, char **messages);
S_EXPORT void S_mkdir(char **paths, int32_t *count, int32_t *codes, char **messages);
S_EXPORT void S_getenv_byname(char **names, int32_t *count, char **values);
S_EXPORT void S_readfile(char **path, int32_t *start, int32_t *length, char **text,
                         int32_t *binary);
S_EXPORT void S_convert_date(int32_t *from, int32_t *to, int32_t *count, int32_t *in_times,
                             char **in_texts, int32_t *out_times, char **out_texts);
S_EXPORT void S_matchpath(char **paths, int32_t *count, char **table, int32_t *table_size,
                          int32_t *flags, int32_t *nflags, int32_t *positions);
S_EXPORT void S_mktempx(char **template_text);
S_EXPORT void S_mktempseq(char **template_text, int32_t *counter);
S_EXPORT void S_whoami(char **out);
S_EXPORT void S_gethostname(char **out);
S_EXPORT void S_getcwd(char **out);
}

// The ';' splitter's position (for tests).
void pathelCleanup();
// Forgets the session's temporary directory without removing it, as the new
// process of a reload starts (for tests).
void session_tempCleanup();
