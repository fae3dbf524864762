// Unique temporary file names made from templates.  Every name handed out
// is claimed by creating its file exclusively (O_EXCL), so two callers
// never get the same name; a template that runs out of candidates gives
// null, never a name already taken.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/files/temp_names.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <cstdint>

// The template's last six "X" replaced so that the file is new; the file
// is created (mode 0600).  Null without six trailing X or on failure.
char *s_mktemp(char *name);
// A unique name from a template ending in up to 10 "X": beyond six, the
// leading X take letters of a counter kept between calls.  Points into a
// buffer kept between calls; null on failure.
char *mktempx(const char *name);
// The first name of the template's "#" field counted up from *counter + 1
// (decimal, zero-padded) whose file could be created; a heap copy the
// caller frees with std::free, or null without a field or when it overflows.
char *mktempseq(const char *name, int32_t *counter);
// Releases the buffers kept between calls and resets the counter.
void temp_namesCleanup();
