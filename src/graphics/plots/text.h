// Text placement: strings at user coordinates (split into lines at
// newlines), numbers, margin and outer-margin text, titles, the running
// head, the width of a multi-line string, the character advance along a
// rotated string that drivers step by, and the report of a string that
// leaves the device.  Strings are buffers with their hidden length; a NUL
// ends them earlier.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT void legnpz_(const float *x, const float *y, const char *s, const float *adj, size_t s_len);
S_EXPORT void textz_(const float *x, const float *y, const char *s, size_t s_len);
S_EXPORT void textlz_(const float *x, const float *y, const char *s, size_t s_len);
S_EXPORT void textcz_(const float *x, const float *y, const char *s, size_t s_len);
S_EXPORT void textrz_(const float *x, const float *y, const char *s, size_t s_len);
S_EXPORT void intz_(const float *x, const float *y, const int32_t *i);
S_EXPORT void realz_(const float *x, const float *y, const float *v);
S_EXPORT void legnhz_(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                      size_t s_len);
S_EXPORT void gtextz_(const int32_t *side, const float *line, const float *at, const char *s, size_t s_len);
S_EXPORT void mtextz_(const int32_t *side, const float *line, const char *s, size_t s_len);
S_EXPORT void otextz_(const int32_t *side, const float *line, const char *s, size_t s_len);
S_EXPORT void titlez_(const char *s1, const char *s2, const char *s3, size_t l1, size_t l2, size_t l3);
S_EXPORT void ptitle_(const char *main, const char *s2, const char *s3, const char *s4, size_t l1, size_t l2,
                      size_t l3, size_t l4);
S_EXPORT void runhd_(const char *title, const int32_t *page, size_t title_len);
S_EXPORT void lenstz_(const char *s, float *width, int32_t *nmax, size_t s_len);
S_EXPORT void zcrlfz_(float *x, float *y, const float *k);
// Per-character step (dx, dy) and direction (ux, uy) in user units, the
// cell advance w in inches; rotated is -1 (true) when crt turns the
// characters against the string.
S_EXPORT void zcposz_(float *dx, float *dy, float *w, float *ux, float *uy, int32_t *rotated);
S_EXPORT void ztobdz_(const char *s, const int32_t *n, const float *x, const float *y, size_t s_len);
}
