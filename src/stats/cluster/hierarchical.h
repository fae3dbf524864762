// Agglomerative hierarchical clustering of packed dissimilarities: the
// old-S command behind hclust, the merging with one of three update rules,
// the merge matrix and leaf order, and the cuts and subtrees of a finished
// tree.  Single precision; every argument by address.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/hierarchical.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <S.h>

#include <cstdint>

#include "stats/cluster/cluster.h"

extern "C" {
using cluster_update = void (*)(float *d, const int32_t *n, const int32_t *i, const int32_t *j,
                                float *size);
S_EXPORT int32_t zhclus_(int32_t *argdir);
S_EXPORT void hcp_(float *d, const int32_t *n, const int32_t *isdist, cluster_update update,
                   int32_t *left, int32_t *right, float *height, float *size, float *rowmin);
S_EXPORT float newmin_(const float *d, const int32_t *n, const float *size, const int32_t *i);
S_EXPORT void hcmavm_(float *d, const int32_t *n, const int32_t *i, const int32_t *j, float *size);
S_EXPORT void hcmmim_(float *d, const int32_t *n, const int32_t *i, const int32_t *j, float *size);
S_EXPORT void hcmmam_(float *d, const int32_t *n, const int32_t *i, const int32_t *j, float *size);
S_EXPORT void tree_(int32_t *left, int32_t *right, const float *height, const int32_t *n,
                    int32_t *order, int32_t *work);
S_EXPORT void treebd_(int32_t *left, int32_t *right, const int32_t *n, int32_t *work);
S_EXPORT void treecn_(int32_t *left, int32_t *right, const float *height, const int32_t *n);
S_EXPORT void cutree_(const int32_t *left, const int32_t *right, const float *height,
                      const int32_t *n, const int32_t *k, const float *h, int32_t *groups,
                      int32_t *mgroup, float *gheight, int32_t *ngroups);
S_EXPORT void subtre_(const int32_t *left, const int32_t *right, const float *height,
                      const int32_t *order, const int32_t *n, const int32_t *which,
                      const int32_t *m, int32_t *nleft, int32_t *nright, float *nheight,
                      int32_t *norder, int32_t *nn, int32_t *wobj, int32_t *wmerge);
}
