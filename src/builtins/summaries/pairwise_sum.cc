// The leaf of the pairwise sum of plain doubles, built for AVX-512, AVX2
// and the plain x86-64 set: the eight running sums are one vector, which
// changes no addition (each lane is one of the running sums).
#include "builtins/summaries/pairwise_sum.h"

#include <cstring>

// The vectors never cross a call: the helper is inlined into each clone.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace pairwise {

namespace {

typedef double eight __attribute__((vector_size(64)));

}  // namespace

[[gnu::target_clones("avx512f", "avx2", "default")]] double block_sum_plain(const double *v, long n) {
    if (n < 8) {
        double s = 0;
        for (long i = 0; i < n; i++) s += v[i];
        return s;
    }
    eight r, x;
    std::memcpy(&r, v, sizeof r);
    long i = 8;
    for (; i + 8 <= n; i += 8) {
        std::memcpy(&x, v + i, sizeof x);
        r += x;
    }
    double s = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
    for (; i < n; i++) s += v[i];
    return s;
}

}  // namespace pairwise
