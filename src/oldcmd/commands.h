// The old-S graphics command routines, called by call_S_Version2 with the
// entry code (1, 2, or the argument directory) and returning 3, 0 or the
// result directory; and the two routines only par and segments use.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT int32_t zplot_(const int32_t *code);
S_EXPORT int32_t zlines_(const int32_t *code);
S_EXPORT int32_t zpolyg_(const int32_t *code);
S_EXPORT int32_t zsegme_(const int32_t *code);
S_EXPORT int32_t zpar_(const int32_t *code);
S_EXPORT int32_t zquery_(const int32_t *code);
S_EXPORT int32_t zaxis_(const int32_t *code);
S_EXPORT int32_t zaxes_(const int32_t *code);
S_EXPORT int32_t ztitle_(const int32_t *code);
S_EXPORT int32_t ztext_(const int32_t *code);
S_EXPORT int32_t zmtext_(const int32_t *code);
S_EXPORT int32_t zmatpl_(const int32_t *code);
S_EXPORT int32_t ztsplo_(const int32_t *code);
S_EXPORT int32_t ztslin_(const int32_t *code);
S_EXPORT int32_t zsymbo_(const int32_t *code);
S_EXPORT int32_t zstars_(const int32_t *code);
S_EXPORT int32_t zxstar_(const int32_t *code);
S_EXPORT int32_t zfaces_(const int32_t *code);
S_EXPORT int32_t zimage_(const int32_t *code);
S_EXPORT int32_t zconto_(const int32_t *code);
S_EXPORT void setpar_(const int32_t *args);
S_EXPORT void query_(const char *name, int32_t *result, int32_t *count, size_t name_len);
S_EXPORT void arrows_(const float *x1, const float *y1, const float *x2, const float *y2, const int32_t *n1,
                      const int32_t *m1, const int32_t *n2, const int32_t *m2, const float *size,
                      const int32_t *open, const int32_t *rel, const float *col, const int32_t *ncol);
}
