// Paths of the front-end services: delimiters converted, directory and file
// joined, two paths compared, short names, and temporary names that are
// created exclusively under S_TMP (never guessed from a clock or counter).
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/paths.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <S.h>

// Every "/" becomes "\" (to_backslash) or every "\" becomes "/"; a quoted
// part ('...') keeps its delimiters and loses its quotes.
void change_delim(char *path, int to_backslash);
// Writes directory, one delimiter and file into out (which needs the room of
// both plus 2); the length written.
long dirname_plus_filename(char *out, const char *directory, const char *file);
// 1 when both paths resolve to the same file (the resolved names compared
// exactly: case matters on this platform), else 0.
int paths_equal(const char *a, const char *b);
// The directory for temporary names: S_TMP when it names a writable
// directory (a warning when it is set but unusable), else the system's.
const char *temp_directory(int warn);
// Replaces the template's "/tmp/" prefix by the temporary directory and its
// run of "X" by random characters, creating the file exclusively (mode
// 0600).  The name in malloc'd memory (release with free), null on failure.
char *S_mktemp(const char *templ);

extern "C" {
S_EXPORT void S_change_delim(char **path, int *to_backslash);
// The path itself: this platform has no short names.
S_EXPORT void S_GetShortPath(char **path, char **result);
// .C: each prefix's first two file-name characters begin a new temporary
// file's name ("<dir>/<prefix>XXXXXX.tmp"); the length of the last name.
S_EXPORT long dos_tmpnam(char **prefixes, int *count, char **names);
S_EXPORT void S_paths_equal(char **a, char **b, int *result);
}
