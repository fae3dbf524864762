// The sum of many doubles by pairs: up to a block of 128 values in eight
// running sums side by side, added in pairs at the end; longer runs split in
// two halves (a multiple of eight in the first) whose sums are added.  The
// rounding error grows with the logarithm of the count instead of the count,
// and the eight sums go as fast as the processor adds, where one running sum
// waits for each addition before the next.  sum and mean of doubles take it.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/summaries/pairwise_sum.h is private to src/builtins/: include builtins/builtins.h"
#endif

namespace pairwise {

constexpr long BLOCK = 128;

// value(v) is what element v adds (0 for one left out).
template <typename Value>
[[gnu::always_inline]] inline double block_sum(const double *v, long n, Value value) {
    if (n < 8) {
        double s = 0;
        for (long i = 0; i < n; i++) s += value(v[i]);
        return s;
    }
    double r[8];
    for (int j = 0; j < 8; j++) r[j] = value(v[j]);
    long i = 8;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; j++) r[j] += value(v[i + j]);
    double s = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
    for (; i < n; i++) s += value(v[i]);
    return s;
}

template <typename Value>
double sum(const double *v, long n, Value value) {
    if (n <= BLOCK) return block_sum(v, n, value);
    long half = n / 2;
    half -= half % 8;
    return sum(v, half, value) + sum(v + half, n - half, value);
}

// The block sum of plain doubles on vectors of the processor (the same
// additions, the eight running sums side by side).
double block_sum_plain(const double *v, long n);

inline double sum(const double *v, long n) {
    if (n <= BLOCK) return block_sum_plain(v, n);
    long half = n / 2;
    half -= half % 8;
    return sum(v, half) + sum(v + half, n - half);
}

}  // namespace pairwise
