// Titterington's reweighting for the smallest ellipsoid around n cases:
// the data standardised, the weighted moment matrix inverted by sweeps,
// each weight scaled by its case's Mahalanobis distance over p.  The
// iteration limit comes in maxit and goes out as the iterations made.
#include "stats/cluster/ellipsoid.h"

#include <cmath>

extern "C" {

// Sweeps the symmetric matrix a, stored by columns with indices 0..r, on pivot k and multiplies
// det by that pivot. Sweeping each index once leaves the negated inverse: a 1 x 1 matrix holding 4
// becomes -0.25.
void vexalclustersweep_(double *a, const int32_t *r, const int32_t *lo, const int32_t *k, double *det) {
    const int64_t dim = *r + 1, kk = *k;
    auto at = [&](int64_t i, int64_t j) -> double & { return a[j * dim + i]; };
    double t = at(kk, kk);
    *det *= t;
    for (int64_t i = *lo; i <= *r; i++) {
        if (i == kk) continue;
        for (int64_t j = *lo; j <= i; j++) {
            if (j == kk) continue;
            // Row and column kk must still hold their old values here, so they are rewritten only
            // after this loop.
            at(j, i) = at(i, j) - at(i, kk) * at(kk, j) / t;
            at(i, j) = at(j, i);
        }
    }
    // With 1 in the pivot cell, the loop below turns it into -1/t by the same formula as its
    // neighbours.
    at(kk, kk) = 1;
    for (int64_t i = *lo; i <= *r; i++) {
        at(kk, i) = -at(i, kk) / t;
        at(i, kk) = at(kk, i);
    }
}

void vexalclusterspannel_(const int32_t *n, const int32_t *p, double *x, const double *eps, double *dist,
                          double *cov, double *sums, double *squares, double *w, double *row, int32_t *ierr,
                          int32_t *maxit) {
    const int64_t nn = *n, pp = *p, dim = pp + 1;
    auto X = [&](int64_t i, int64_t j) -> double & { return x[j * nn + i]; };
    auto M = [&](int64_t i, int64_t j) -> double & { return cov[j * dim + i]; };
    *ierr = 0;
    // Columns 1..p of the caller's x are standardised in place; column 0 is used as it arrives.
    for (int64_t j = 1; j <= pp; j++) {
        sums[j - 1] = squares[j - 1] = 0;
        for (int64_t i = 0; i < nn; i++) sums[j - 1] += X(i, j), squares[j - 1] += X(i, j) * X(i, j);
        double mean = sums[j - 1] / nn, scale = std::sqrt(squares[j - 1] / nn - mean * mean);
        for (int64_t i = 0; i < nn; i++) X(i, j) = (X(i, j) - mean) / scale;
    }
    for (int64_t i = 0; i < nn; i++) w[i] = 1.0 / static_cast<double>(nn);
    int32_t it = 0;
    while (it < *maxit) {
        it++;
        for (int64_t e = 0; e < dim * dim; e++) cov[e] = 0;
        for (int64_t i = 0; i < nn; i++)
            for (int64_t j = 0; j < dim; j++)
                for (int64_t l = 0; l <= j; l++) M(l, j) += w[i] * X(i, l) * X(i, j);
        // The sweep reads both triangles, so the half summed above is mirrored first.
        for (int64_t j = 0; j < dim; j++)
            for (int64_t l = 0; l < j; l++) M(j, l) = M(l, j);
        double det = 1;
        const int32_t zero = 0;
        for (int32_t k = 0; k <= *p; k++) {
            if (det <= 0) {
                *ierr = 2;
                *maxit = it;
                return;
            }
            vexalclustersweep_(cov, p, &zero, &k, &det);
        }
        double dmax = 0;
        for (int64_t i = 0; i < nn; i++) {
            // M is now the negated inverse, so the -= below gives the plain quadratic form, less 1
            // from this start value.
            double s = -1;
            for (int64_t j = 0; j < dim; j++) {
                row[j] = 0;
                for (int64_t l = 0; l < dim; l++) row[j] -= M(j, l) * X(i, l);
                s += row[j] * X(i, j);
            }
            dist[i] = s;
            if (s > dmax) dmax = s;
        }
        if (dmax <= static_cast<double>(pp) + *eps) break;
        // While the weights sum to 1, the weighted mean of dist is p, so dividing by p keeps that
        // sum. Cases with dist above p gain weight, the others do not.
        for (int64_t i = 0; i < nn; i++) w[i] *= dist[i] / static_cast<double>(pp);
    }
    *maxit = it;
}

}  // extern "C"
