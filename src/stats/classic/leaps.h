// All-subsets regression by leaps and bounds: the best subsets of each
// size by residual sum of squares (and by adjusted R-squared or Mallows'
// Cp over all sizes), from the cross-product matrix of the candidates and
// the response, without fitting every subset.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/leaps.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void leaps_(float *a, const int32_t *m, const int32_t *ld, const int32_t *df, const int32_t *method,
                     const int32_t *nbest, const float *tol, int32_t *labels, float *crit, int32_t *sizes,
                     int32_t *count, float *rwork, int32_t *iwork);
S_EXPORT void leaps2_(float *a, const int32_t *m, const int32_t *ld, const int32_t *df, const int32_t *method,
                      const int32_t *nbest, const float *tol, int32_t *labels, float *crit, int32_t *sizes,
                      int32_t *count, const int32_t *ldb, float *packed, float *thresholds, float *forward_store,
                      float *inverse_store, float *inverse_rss, float *forward_rss, float *valtab,
                      int32_t *forward_vars, int32_t *map, int32_t *inverse_order, int32_t *forward_order,
                      int32_t *node_stack, int32_t *node_count, int32_t *inverse_deepest, int32_t *forward_deepest,
                      int32_t *offsets, int32_t *forward_labels, int32_t *inverse_labels, int32_t *labtab,
                      int32_t *codes);
// Sweeps the packed symmetric matrix w of order n on variable k.
S_EXPORT void pivot_(float *w, const int32_t *n, const int32_t *k, const int32_t *map, const int32_t *ld,
                     const int32_t *p);
// Offers a subset (its value and label) to column col of the kept lists.
S_EXPORT void vexalleapsstore_(const float *value, const int32_t *label, const int32_t *nbest, int32_t *labtab,
                               float *valtab, const int32_t *col, const int32_t *ldb, const int32_t *ld);
// Derives a node's reduced matrix from a stored one: copies wsrc to wdst
// (when copy is true) and sweeps it on pivots first..npiv in order, giving
// the residual sum after each step in rss (from rss0 at the start), the
// last variable removed (tree 1) or added (tree 2) in var and its sum in
// last_rss; eligible is false when a pivot's diagonal lies below its
// threshold; ierr is 1 for a pivot outside 1..n - 1.
S_EXPORT void back_(const float *wsrc, float *wdst, const int32_t *n, const int32_t *map, const int32_t *ld,
                    const int32_t *pivots, const int32_t *npiv, const int32_t *tree, const float *rss0, float *rss,
                    int32_t *var, float *last_rss, const float *thresholds, int32_t *eligible, const int32_t *copy,
                    const int32_t *first, int32_t *ierr);
}
