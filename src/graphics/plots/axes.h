// Axes: the linear axis set-ups over the scale rules (the axis parameters
// xaxp/yaxp and the user range by style letter), drawing from the stored
// parameters, axes at a user position and over a robust range, equal
// scales; and the ticks, axis lines and labels every kind of axis ends in,
// with the label orientation of las, the common format, the overlap
// thinning and the exponent rewriting.  LOGICAL arguments are true when
// their lowest bit is set.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/axes.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/plots/plots.h"

extern "C" {
// ---- ticks and labels ----
S_EXPORT void setaxz_(const int32_t *side, float *labline, float *axline, int32_t *lablen, float *oldadj,
                      float *oldsrt);
S_EXPORT void vtickz_(const int32_t *side, const float *line, const float *at, const int32_t *n, const float *tck);
S_EXPORT void xtickz_(const float *x, const int32_t *n, const float *y0, const float *y1);
// Rewrites the exponent of a formatted number by exp, within s_len.
S_EXPORT void zffmtz_(char *s, size_t s_len);

S_EXPORT void diraxz_(const int32_t *side, const char *style, const float *lo, const float *hi, const float *n,
                      const float *ulo, const float *uhi, size_t style_len);
S_EXPORT void uaxisz_(const int32_t *side, const float *at, const int32_t *ticks, const int32_t *labels);
// Ticks at the breaks b1, d1, b2, .., bm (nb = 2m - 1, spaced dj between bj
// and bj+1) placed at f(value); f comes from compiled code only.
S_EXPORT void faxisz_(const int32_t *side, const float *breaks, const int32_t *nb, float (*f)(const float *),
                      const int32_t *ticks, const int32_t *labels);
S_EXPORT void zutomz_(const float *u, int32_t *side, float *line);
// The robust range of x(1..n) (n at least 4): range the extremes, rlim the
// quartiles widened by twice their distance on each side.
S_EXPORT void zrobdz_(const float *x, const int32_t *n, float *range, float *rlim);
S_EXPORT void robaxz_(const int32_t *side, const char *style, const float *x, const int32_t *n,
                      const int32_t *nint, float *rlim, float *range, float *lims, const int32_t *what,
                      size_t style_len);
S_EXPORT void escalz_(int32_t *code, float *xa, float *xb, float *ya, float *yb, float *xoff, float *xscale,
                      float *yoff, float *yscale);
}

// Odd sides (1, 3) carry the x axis.
inline bool x_side(int32_t side) { return side % 2 != 0; }
// A refusal of the library (a warning unless err is negative).
void library_report(const char *name, const char *message);
// The first word of the axis block of a side (x: 101, y: 106): type
// letter, style letter, low tick, high tick, intervals.
int axis_block(int32_t side);
// Writes the axis block of a side: type and style letters, three parameters.
void store_axis(int32_t side, char type, char style, float a, float b, float c);
// Sets the user range along the side's axis and rescales.
void set_user_range(int32_t side, float lo, float hi);
// The first letter of a CHARACTER argument (blank when empty or NUL).
char style_letter(const char *s, size_t len);
// Sets srt, crt and adj back after an axis, recomputing the character
// sizes.  crt is restored to its own former value, not to the former srt,
// so that characters turned against their string stay turned.
void restore_label_style(float srt, float crt, float adj);
