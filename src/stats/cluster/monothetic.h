// Monothetic analysis of binary data: mona_ (filling of missing values,
// splits on the variable most associated with the others) and kab_.
// Every argument by address.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/monothetic.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT void mona_(const int32_t *n, const int32_t *p, char *x, int32_t *err, int32_t *step, int32_t *order,
                    int32_t *size, int32_t *var, int32_t *missing, size_t x_len);
S_EXPORT int32_t kab_(const int32_t *k);
}
