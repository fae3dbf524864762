// File, path and environment utilities: file status and sizes, expansion of
// environment variables in paths, the search-path splitter, deletion,
// creation, renaming and access tests, reading files as text, date
// conversion, and reading and setting environment variables.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/files/files.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/builtins.h"
