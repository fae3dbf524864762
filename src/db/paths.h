// Path comparison and canonical paths for the database layer and the
// routines that match file names (library look-up, path tables).
#pragma once

// With check set: 1 when both paths name the same existing file-system
// entry, or when neither exists and the texts are equal; 0 when only one
// exists.  With check clear: plain text equality.  Null paths are unequal.
int path_strings_eq(const char *path1, const char *path2, int check);

// The canonical absolute path of an existing file (symbolic links, "." and
// ".." resolved), in a buffer of the calling thread that the next call
// overwrites; NULL when the path cannot be resolved.
const char *S_internal_realpath(const char *path);
