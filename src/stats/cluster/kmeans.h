// K-means clustering by Hartigan and Wong: kmns_ with its optimal-transfer
// (optra_) and quick-transfer (qtran_) stages.  Every argument by address.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/kmeans.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// On fault 0 or 2, c goes from starting centres to final means. own, alt and gain hold m entries;
// size, rem, add, upd, qt, live and wss hold k. fault is 1 when the first assignment leaves a
// cluster empty, 2 when maxstages runs out, 3 unless 1 < k < m.
S_EXPORT void kmns_(const double *a, const int32_t *m, const int32_t *d, double *c, const int32_t *k,
                    int32_t *own, int32_t *alt, int32_t *size, double *rem, double *add, int32_t *upd,
                    double *gain, int32_t *qt, int32_t *live, const int32_t *maxstages, double *wss,
                    int32_t *fault);
// quiet must persist between calls: it counts points in a row without a move.
S_EXPORT void optra_(const double *a, const int32_t *m, const int32_t *d, double *c, const int32_t *k,
                     int32_t *own, int32_t *alt, int32_t *size, double *rem, double *add, int32_t *upd,
                     double *gain, int32_t *qt, int32_t *live, int32_t *quiet);
S_EXPORT void qtran_(const double *a, const int32_t *m, const int32_t *d, double *c, const int32_t *k,
                     int32_t *own, int32_t *alt, int32_t *size, double *rem, double *add, int32_t *upd,
                     double *gain, int32_t *qt, int32_t *quiet);
}
