// Text between the ANSI code page (UTF-8 on this platform) and UTF-16 for
// callers written against the wide-character interfaces, and the error
// numbers of structured-storage result codes.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/wide_text.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// Converts length bytes of text (-1: up to its zero) to UTF-16 in *dest,
// terminated.  Without dest, *size receives the units needed (with the
// terminator).  With too small a *size: at 0 or less a new buffer is made
// with malloc, its address stored in *dest and its size in *size; above 0
// the text is cut to fit (never inside a character) and terminated.  0, or
// an errno value.
S_EXPORT int ConvertAnsiToWide(const char *text, int length, uint16_t **dest, int *size);
// The same from length UTF-16 units (-1: up to a zero unit) to bytes.
S_EXPORT int ConvertWideToAnsi(const uint16_t *text, int length, char **dest, int *size);
// The errno value of a structured-storage result code; -1 for codes
// without one.
S_EXPORT int HResultToErrno(uint32_t result);
}
