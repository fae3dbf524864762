// Charts of the graphics library: bar plots and their legends, histograms,
// arcs, circles and pies, legends, star plots, the special scatter plots
// with the built-in map, and the pieces of box plots.  Every argument by
// address (REAL single precision, LOGICAL true when its lowest bit is set);
// labels are character indexes of NUL-terminated strings in the index memory.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/charts.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

#include "graphics/plots/plots.h"

extern "C" {
// ---- bar plots ----
S_EXPORT void barz_(const float *z, const int32_t *ldz, const int32_t *nrow, const int32_t *ncol,
                    const float *width, const int32_t *joinfull, const float *space, const int32_t *nspace,
                    const float *start);
S_EXPORT void brpltz_(const float *z, const int32_t *n);
S_EXPORT void bxylgz_(const int32_t *n, const float *angle, const float *density, const int32_t *labels,
                      const float *x1, const float *x2, const float *y1, const float *y2);
S_EXPORT void bmglgz_(const int32_t *n, const float *angle, const float *density, const int32_t *labels);

// ---- histograms ----
S_EXPORT void hhdonz_(const float *x, const int32_t *n, int32_t *k, int32_t *ks);
S_EXPORT void hhbrkz_(const float *x, const int32_t *n, const int32_t *k, int32_t *nb, float *breaks);
S_EXPORT void hhcntz_(const float *x, const int32_t *n, const int32_t *nb, const float *breaks, float *c,
                      const int32_t *prob);
S_EXPORT void hhistz_(const float *x, const int32_t *n, const int32_t *prob, const int32_t *counts,
                      const int32_t *nbreak, const float *breaks);
S_EXPORT void hhpltz_(const float *x, const int32_t *n, const int32_t *nclass);

S_EXPORT void bxxfz_(const int32_t *nbox, const int32_t *i, float *x, float *w);

S_EXPORT void gnarcz_(const float *xc, const float *yc, const float *r, const float *a1, const float *a2, float *x,
                      float *y, int32_t *n);
S_EXPORT void cirarz_(const float *xc, const float *yc, const float *r, const float *a1, const float *a2);

// ---- special scatter plots and the map ----
S_EXPORT void splotz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void nplotz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void rplotz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void rpntsz_(const float *x, const float *y, const int32_t *n, const float *rlim, const float *range,
                      const float *lims);
S_EXPORT void eepltz_(const float *x, const int32_t *nx, const float *y, const int32_t *ny);
S_EXPORT void bplotz_(const float *a, const float *b, const float *c, const int32_t *n, const char *t1,
                      const char *t2, const char *t3, const char *t4, size_t l1, size_t l2, size_t l3, size_t l4);
S_EXPORT void pltusa_();
}

// The break layout of hhbrkz_ for about k classes: the lowest break, the
// class width, and how many breaks reach strictly above the largest value
// (0 when x holds no value that is not missing).
struct histogram_breaks {
    float low, width;
    int32_t count;
};
histogram_breaks histogram_layout(const float *x, int32_t n, int32_t k);

// REAL arrays of the storage stack, released together when it goes out of
// scope (an abort in between leaves them to the storage frame's clean-up).
struct stack_reals {
    int32_t records = 0;
    float *get(int32_t n);
    stack_reals() = default;
    stack_reals(const stack_reals &) = delete;
    stack_reals &operator=(const stack_reals &) = delete;
    ~stack_reals();
};
