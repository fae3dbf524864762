// The Euclidean minimal spanning tree of points in p dimensions (Prim's
// algorithm), its two orderings (along the tree, and by distance from the
// centre of its longest path) and its layout in the plane.  Points are the
// columns of a p by n single-precision matrix; every argument by address.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/spanning_tree.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void mstree_(const int32_t *p, const int32_t *n, const float *x, float *w, int32_t *iw,
                      int32_t *order, float *plane);
S_EXPORT void prim_(const int32_t *p, const int32_t *n, const float *x, int32_t *link, float *dist,
                    int32_t *near, int32_t *cand);
S_EXPORT void map_(const float *x, const int32_t *p, const int32_t *n, float *deg, int32_t *off,
                   int32_t *adj, int32_t *link, float *tag, int32_t *order, float *plane);
S_EXPORT void maxtag_(const int32_t *root, float *deg, const int32_t *off, const int32_t *adj,
                      int32_t *stack, const int32_t *n, float *tag);
S_EXPORT int32_t diaend_(const int32_t *start, const float *deg, const int32_t *off,
                         const int32_t *adj, const float *tag, const int32_t *maxsteps);
S_EXPORT void msline_(const int32_t *start, float *deg, const int32_t *off, const int32_t *adj,
                      const float *tag, const float *x, const int32_t *p, const int32_t *n,
                      int32_t *stack, int32_t *ord);
S_EXPORT void radlin_(const float *x, const int32_t *p, const int32_t *n, const int32_t *centre,
                      float *deg, const int32_t *off, const int32_t *adj, int32_t *stack, float *tag,
                      int32_t *ord);
S_EXPORT void mssort_(float *key, int32_t *carry, const int32_t *i, const int32_t *j);
S_EXPORT void restor_(int32_t *link, const int32_t *n, float *deg, const int32_t *off,
                      const int32_t *adj, int32_t *stack);
S_EXPORT void planit_(const float *x, const int32_t *p, const int32_t *n, const int32_t *centre,
                      float *deg, const int32_t *off, const int32_t *adj, int32_t *stack, float *tag,
                      float *plane);
S_EXPORT void plt2_(const float *a, const float *b, const float *c, const float *da,
                    const float *db, const float *dc, float *q);
}
