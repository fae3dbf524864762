// Missing values written with an older bit pattern, and the build stamp.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/arithmetic/old_na.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// .C: elements of data (n of the named mode) whose first word is the old
// pattern (decimal text) become NA; for "single" also NaNs other than NA.
S_EXPORT void oldNA_newNA(void *data, int32_t *n, char **mode, char **old);
// .C: the engine's build time stamp ("Tue Jul 20 14:46:24 2004" form).
S_EXPORT void S_LoadDate(char **text_out);
}
