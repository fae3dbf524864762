// The polynomials of degree 0 to degree orthonormal over a set of points,
// by the three-term recurrence: fitted to the points when norm2(1) is 0,
// else evaluated with the centres and norms of an earlier fit.
#include <cmath>

#include "numerical/linear_algebra/linear_algebra.h"

extern "C" void orth_(const double *x, double *z, const int *n, const int *degree,
                      double *alpha, double *norm2) {
    const long N = *n;
    const bool fitting = norm2[0] == 0;
    auto col = [&](long j) { return z + (j - 1) * N; };  // column j from 1
    for (long i = 0; i < N; i++) {
        col(1)[i] = 0;
        col(2)[i] = 1;
    }
    if (fitting) {
        norm2[0] = 1;
        norm2[1] = static_cast<double>(N);
    }
    for (long j = 3; j <= *degree + 2; j++) {
        double *zj = col(j), *z1 = col(j - 1), *z2 = col(j - 2);
        if (fitting) {
            double s = 0;
            for (long i = 0; i < N; i++) s += z1[i] * z1[i] * x[i];
            alpha[j - 3] = s / norm2[j - 2];
        }
        double beta = norm2[j - 2] / std::sqrt(norm2[j - 3]);
        double s = std::sqrt(norm2[j - 2]);
        for (long i = 0; i < N; i++) {
            zj[i] = (x[i] - alpha[j - 3]) * z1[i] - beta * z2[i];
            z1[i] /= s;
        }
        if (fitting) {
            double ss = 0;
            for (long i = 0; i < N; i++) ss += zj[i] * zj[i];
            norm2[j - 1] = ss;
        }
    }
    if (*degree >= 0) {
        double s = std::sqrt(norm2[*degree + 1]);
        double *last = col(*degree + 2);
        for (long i = 0; i < N; i++) last[i] /= s;
    }
}
