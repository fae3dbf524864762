// The generalised transpose of an array.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/transpose.h is private to src/storage/: include storage/storage.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// Permutes an array's dimensions in place (column-major, zero-based perm).
S_EXPORT void gt(void *data, int32_t *size, int32_t *dims, int32_t *ndims, int32_t *perm);
}
