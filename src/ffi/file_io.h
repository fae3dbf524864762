// File I/O of compiled code by descriptor: open, create (also anonymous
// scratch files "Stemp." and six characters in the current directory),
// read and write counted items, seek and close, and the terminal prompt.
// Files are created with mode 0666 under the umask.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/file_io.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT int32_t copen_(const char *name, const int32_t *flags, size_t name_len);
S_EXPORT int32_t ccreat_(const char *name, size_t name_len);
S_EXPORT int32_t sopen_(const char *name, const int32_t *mode, size_t name_len);
S_EXPORT void cread_(const int32_t *unit, void *buffer, const int32_t *n, const int32_t *mode, int32_t *count);
S_EXPORT void ccread_(const int32_t *unit, char *text, const int32_t *n, const int32_t *mode,
                      int32_t *count, size_t text_len);
S_EXPORT void cwrite_(const int32_t *unit, const void *buffer, const int32_t *n, const int32_t *mode,
                      int32_t *count);
S_EXPORT int32_t cseek_(const int32_t *unit, const int32_t *offset, const int32_t *whence);
S_EXPORT int32_t cclose_(const int32_t *unit);
S_EXPORT int32_t sclose_(const int32_t *unit);
S_EXPORT void aclose_(const int32_t *unit, const int32_t *flag);
S_EXPORT void setprm_(const int32_t *kind, const char *text, size_t text_len);
}
