// Text placement: strings at user coordinates (split into lines at
// newlines), numbers, margin and outer-margin text, titles, the running
// head, the width of a multi-line string, the character advance along a
// rotated string that drivers step by, and the report of a string that
// leaves the device.  Strings are buffers with their hidden length; a NUL
// ends them earlier.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/text.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "graphics/plots/plots.h"

extern "C" {
S_EXPORT void legnpz_(const float *x, const float *y, const char *s, const float *adj, size_t s_len);
S_EXPORT void textcz_(const float *x, const float *y, const char *s, size_t s_len);
S_EXPORT void textrz_(const float *x, const float *y, const char *s, size_t s_len);
S_EXPORT void titlez_(const char *s1, const char *s2, const char *s3, size_t l1, size_t l2, size_t l3);
S_EXPORT void ptitle_(const char *main, const char *s2, const char *s3, const char *s4, size_t l1, size_t l2,
                      size_t l3, size_t l4);
S_EXPORT void lenstz_(const char *s, float *width, int32_t *nmax, size_t s_len);
S_EXPORT void zcrlfz_(float *x, float *y, const float *k);
S_EXPORT void ztobdz_(const char *s, const int32_t *n, const float *x, const float *y, size_t s_len);
}
