// Charts of the graphics library: bar plots and their legends, histograms,
// arcs, circles and pies, legends, star plots, the special scatter plots
// with the built-in map, and the pieces of box plots.  Every argument by
// address (REAL single precision, LOGICAL true when its lowest bit is set);
// labels are character indexes of NUL-terminated strings in the index memory.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
// ---- bar plots ----
S_EXPORT void barz_(const float *z, const int32_t *ldz, const int32_t *nrow, const int32_t *ncol,
                    const float *width, const int32_t *joinfull, const float *space, const int32_t *nspace,
                    const float *start);
S_EXPORT void brpltz_(const float *z, const int32_t *n);
S_EXPORT void bnamez_(const void *ignored1, const void *ignored2, const int32_t *n, const int32_t *horiz,
                      const float *at, const float *base, const int32_t *labels);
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

// ---- box plots ----
S_EXPORT void bxintz_(const float *stats, const int32_t *nbox, const int32_t *m);
S_EXPORT void bxxfz_(const int32_t *nbox, const int32_t *i, float *x, float *w);
S_EXPORT void bxxvz_(const int32_t *nbox, const int32_t *i, const float *widths, const int32_t *again, float *x,
                     float *w);
S_EXPORT void bxlabz_(const int32_t *labels, const int32_t *nbox, const int32_t *number, const float *widths);
S_EXPORT void nbxnz_(const float *stats, const float *x, const float *w, const float *boxcol,
                     const int32_t *medline, const int32_t *medmark, const float *medlwd, const float *medcol,
                     const float *medpch, const int32_t *conf, const float *confcol, const float *confangle,
                     const float *confdensity, const int32_t *notched, const float *notch, const float *whisklty,
                     const float *staplelty, const float *staplewid, const float *hook);

// ---- arcs, circles and pies ----
S_EXPORT void plarcz_(const float *xc, const float *yc, const float *r, const float *a1, const float *a2);
S_EXPORT void gnarcz_(const float *xc, const float *yc, const float *r, const float *a1, const float *a2, float *x,
                      float *y, int32_t *n);
S_EXPORT void cirarz_(const float *xc, const float *yc, const float *r, const float *a1, const float *a2);
S_EXPORT void crclsz_(const float *x, const float *y, const float *r, const int32_t *n);
S_EXPORT void piez_(const float *x, const int32_t *n, const int32_t *labels, const float *size, const float *inner,
                    const float *outer, const int32_t *explode, const float *angle, const float *density,
                    const float *col, const int32_t *rotate);

// ---- legends ----
S_EXPORT void legndz_(const int32_t *n, const float *angle, const float *density, const float *col,
                      const float *fill, const float *lty, const float *lwd, const float *mark, const char *marks,
                      size_t marks_len, const int32_t *labels, const float *x, const float *y,
                      const int32_t *nxy, const int32_t *ncol, const int32_t *background);

// ---- star plots ----
S_EXPORT void stars_(float *x, const int32_t *n, const int32_t *p, const int32_t *full, const int32_t *scale,
                     const int32_t *radius, const char *type, const int32_t *labels, const int32_t *nlab,
                     const int32_t *head, const int32_t *max, const int32_t *byrow, int32_t *nrow, int32_t *ncol,
                     size_t type_len);
S_EXPORT void starsy_(float *x, const int32_t *n, const int32_t *p, const int32_t *full, const int32_t *scale,
                      const char *type, const int32_t *rays, const int32_t *labels, const int32_t *i,
                      size_t type_len);

// ---- special scatter plots and the map ----
S_EXPORT void splotz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void nplotz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void rplotz_(const float *x, const float *y, const int32_t *n);
S_EXPORT void rpntsz_(const float *x, const float *y, const int32_t *n, const float *rlim, const float *range,
                      const float *lims);
S_EXPORT void eepltz_(const float *x, const int32_t *nx, const float *y, const int32_t *ny);
S_EXPORT void bplotz_(const float *a, const float *b, const float *c, const int32_t *n, const char *t1,
                      const char *t2, const char *t3, const char *t4, size_t l1, size_t l2, size_t l3, size_t l4);
S_EXPORT void usabdy_(float *x, float *y, int32_t *n, int32_t *k);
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
