// The graphics library's routines over the parameter block: layout, setters,
// multiple figures and outer margins, defaults and setting by name, the
// parameter dump and small utilities.  All by address (REAL is single
// precision; the hidden length of a character argument after all the pointers).
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/layout.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "graphics/plots/plots.h"

extern "C" {
// ---- layout chain: zzfigz_ -> zzcsmz_ -> zzpltz_ -> zscalz_ -> zcsizz_ ----
S_EXPORT void zrdszz_();
S_EXPORT void zzdevz_(const int32_t *x1, const int32_t *x2, const int32_t *y1, const int32_t *y2);
S_EXPORT void zmtouz_(const int32_t *side, const float *lines, float *coord);
S_EXPORT void tracez_(const int32_t *level);

// ---- figure, plot, margin and character setters ----
S_EXPORT void mxmfgz_(const int32_t *i, const int32_t *j, const int32_t *nr, const int32_t *nc);
S_EXPORT void mxfigz_();
S_EXPORT void sqmfgz_(const int32_t *i, const int32_t *j, const int32_t *nr, const int32_t *nc);
S_EXPORT void sqfigz_();
S_EXPORT void armfgz_(const int32_t *i, const int32_t *j, const int32_t *nr, const int32_t *nc,
                      const float *ratio);
S_EXPORT void arfigz_(const float *ratio);
S_EXPORT void inmfgz_(const int32_t *i, const int32_t *j, const int32_t *nr, const int32_t *nc,
                      const float *w, const float *h);
S_EXPORT void spfigz_(const float *x1, const float *x2, const float *y1, const float *y2);
S_EXPORT void mxpltz_();
S_EXPORT void sqpltz_();
S_EXPORT void arpltz_(const float *ratio);
S_EXPORT void spcsrz_(const float *c);

S_EXPORT void nextz_();

// ---- defaults and setting parameters ----
S_EXPORT void defltz_();
S_EXPORT void pbegnz_(const int32_t *a, const int32_t *b);
S_EXPORT void finisz_();
S_EXPORT void pinit_();
S_EXPORT void zgrspz_(const int32_t *code, const float *value);
S_EXPORT void amstfz_(const int32_t *k, const float *value);

// ---- dump and utilities ----
S_EXPORT void pdumpz_(const int32_t *unit, const int32_t *flags);
S_EXPORT void dumpaz_();
S_EXPORT void reactz_(int32_t *classes);
S_EXPORT void strarg_(const char *text, char *line, int32_t *n, int32_t *pos, int32_t *more,
                      size_t text_len, size_t line_len);
S_EXPORT void inputz_(float *x, float *y, int32_t *nread, const int32_t *nmax);
S_EXPORT void fdump_();
S_EXPORT void fixarg_(void *a, void *b, void *c, void *d);
S_EXPORT void zsizez_(int32_t *n);
}

// The height of one margin line in inches: larger cin x mex / relative cex.
float margin_line_inches();
// A report of the layout routines (a warning unless err is negative).
void layout_report(const char *name, const char *message);
