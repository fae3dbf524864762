// File helpers of the front-end services: binary opening, directory paths
// without their trailing delimiter, and line-end conversion.
#pragma once

#include <cstdio>

// Opens the file with the first two characters of mode followed by "b"
// (close-on-exec); NULL with errno set when it cannot be opened.
FILE *Binopen(const char *path, const char *mode);

// Copies a directory path without one trailing / or \.  A lone root
// delimiter is kept; with flag set a bare drive ("C:") gets a / appended.
// With destination given, source is the text (const char *) and the
// destination needs strlen(source) + 2 bytes.  With destination NULL,
// source is a char ** whose text is replaced by a copy made in the current
// storage frame.  Returns the change in length (-1, 0 or +1).
long dirname_minus_enddelim(char *destination, const void *source, int flag);

