// Classical scaling: the additive constant from the upper triangle, the
// centring from the lower triangle and the diagonal (the matrix is then
// overwritten whole).
#include "stats/classic/scaling.h"

#include <algorithm>

#include "stats/classic/classic.h"

void addc_(const float *d, const int32_t *n, float *c) {
    const long nn = *n;
    auto at = [&](long i, long j) { return d[i + j * nn]; };  // from 0
    // Fewer than three points form no triple, and this start value is then the result. If every
    // triple has slack, the constant comes out negative.
    float best = -1e38f;
    for (long i = 0; i < nn - 2; i++)
        for (long j = i + 1; j < nn - 1; j++)
            for (long k = j + 1; k < nn; k++) {
                // Adding c to all three sides leaves one more c on the shorter two, so c must be
                // at least longest minus the others: sides 1, 2, 5 give 2, and 3 + 4 = 7.
                const float a = at(i, j), b = at(j, k), e = at(i, k);
                best = std::max({best, a - b - e, b - e - a, e - b - a});
            }
    *c = best;
}

void sclpro_(float *d, const int32_t *n, float *work, const float *c) {
    const long nn = *n;
    for (long j = 0; j < nn; j++)
        for (long i = j + 1; i < nn; i++) {
            const float v = (d[i + j * nn] + *c) * (d[i + j * nn] + *c);
            d[i + j * nn] = v;
            d[j + i * nn] = v;
        }
    // Columns are centred first, so the row means below are those of the column-centred matrix.
    // Two points at distance 2, with c and the diagonal 0, end as 1 on the diagonal and -1 off it.
    for (long j = 0; j < nn; j++) {
        const float mean = mean_(d + j * nn, n);
        for (long i = 0; i < nn; i++) d[i + j * nn] -= mean;
    }
    for (long i = 0; i < nn; i++) {
        // A row is not contiguous in column-major storage, so it is copied into work, which needs
        // n elements.
        for (long k = 0; k < nn; k++) work[k] = d[i + k * nn];
        const float mean = mean_(work, n);
        for (long k = 0; k < nn; k++) d[i + k * nn] = -(d[i + k * nn] - mean) * 0.5f;
    }
}
