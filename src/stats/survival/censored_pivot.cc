// Gauss-Jordan inversion with complete pivoting, and Jacobi eigenvalues,
// for the small information matrices of the censored-data regression.
// A pivot at or below tol times the first pivot stops the inversion: the
// rank is then short and the matrix is left half eliminated.
#include "stats/survival/censored_pivot.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {
// Inverts small dense matrices in place and finds the eigenvalues and vectors of symmetric ones,
// on column-major arrays indexed from 1. The inversion brings the largest remaining element to the
// diagonal, has the pivot step clear its column from the other rows, and at the end undoes the
// exchanges. The row and column records are what that last stage works from, so they must be
// exchanged together with the matrix. The eigenvalue routine stands apart and rotates off-diagonal
// pairs away, sweep by sweep.
inline double &el(double *a, int32_t i, int32_t j, int32_t lda) {  // 1-based
    return a[static_cast<size_t>(j - 1) * lda + (i - 1)];
}
}  // namespace

void dpivot_(double *a, const int32_t *k, const int32_t *n, const int32_t *m, const int32_t *lda) {
    const int32_t K = *k, ld = *lda;
    // Copied first, because the loop below divides a(K,K) itself; f is copied for the same reason.
    const double p = el(a, K, K, ld);
    for (int32_t j = 1; j <= *m; j++) el(a, K, j, ld) /= p;
    for (int32_t i = 1; i <= *n; i++) {
        if (i == K) continue;
        const double f = el(a, i, K, ld);
        for (int32_t j = 1; j <= *m; j++) el(a, i, j, ld) -= f * el(a, K, j, ld);
    }
}

void dinsss_(double *a, const int32_t *np, const double *tol, int32_t *rank, int32_t *colrec, int32_t *rowrec,
             const int32_t *lda) {
    const int32_t n = *np, ld = *lda, m = n + 1;
    double threshold = 0;
    *rank = 0;
    for (int32_t i = 0; i < n; i++) colrec[i] = rowrec[i] = i + 1;
    int32_t k = 1;
    for (; k <= n; k++) {
        double big = 0;
        int32_t prow = k, pcol = k;
        for (int32_t i = k; i <= n; i++)
            for (int32_t j = k; j <= n; j++)
                if (std::fabs(el(a, i, j, ld)) > big) {
                    big = std::fabs(el(a, i, j, ld));
                    prow = i;
                    pcol = j;
                }
        // Set once, from the first pivot: with tol 1e-8 and a first pivot of 50, inversion stops
        // at 5e-7 or less.
        if (k == 1) threshold = big * *tol;
        if (big <= threshold) {
            *rank = k - 1;
            return;
        }
        for (int32_t j = 1; j <= n; j++) std::swap(el(a, k, j, ld), el(a, prow, j, ld));
        for (int32_t i = 1; i <= n; i++) std::swap(el(a, i, k, ld), el(a, i, pcol, ld));
        std::swap(rowrec[k - 1], rowrec[prow - 1]);
        std::swap(colrec[k - 1], colrec[pcol - 1]);
        // The unit vector in the scratch column goes through the same row operations as the matrix
        // and comes out as column k of the inverse, which then replaces the eliminated column.
        for (int32_t i = 1; i <= n; i++) el(a, i, m, ld) = i == k ? 1 : 0;
        dpivot_(a, &k, np, &m, lda);
        for (int32_t i = 1; i <= n; i++) el(a, i, k, ld) = el(a, i, m, ld);
    }
    *rank = n;
    if (n <= 0) return;
    // Rows of the inverse answer to columns of the input, so colrec orders the rows here and
    // rowrec the columns below. For rows (0 2) and (4 0), pivot 4 exchanges the rows, the inverse
    // becomes diag(1/4, 1/2), and exchanging its columns gives (0 1/4) and (1/2 0).
    for (int32_t i = 1; i <= n; i++)
        for (int32_t j = 1; j <= n; j++)
            if (colrec[j - 1] == i) {
                std::swap(colrec[j - 1], colrec[i - 1]);
                for (int32_t c = 1; c <= n; c++) std::swap(el(a, i, c, ld), el(a, j, c, ld));
            }
    for (int32_t i = 1; i <= n; i++)
        for (int32_t j = 1; j <= n; j++)
            if (rowrec[j - 1] == i) {
                std::swap(rowrec[j - 1], rowrec[i - 1]);
                for (int32_t r = 1; r <= n; r++) std::swap(el(a, r, i, ld), el(a, r, j, ld));
            }
}

void deign_(double *a, double *v, const int32_t *np, const double *tol, const int32_t *lda) {
    const int32_t n = *np, ld = *lda;
    for (int32_t i = 1; i <= n; i++)
        for (int32_t j = 1; j <= n; j++) el(v, i, j, ld) = i == j ? 1 : 0;
    for (int sweeps = 0;;) {
        for (int32_t p = 1; p < n; p++)
            for (int32_t q = p + 1; q <= n; q++) {
                const double apq = el(a, p, q, ld);
                if (!(std::fabs(apq) > *tol)) continue;
                const double theta = (el(a, p, p, ld) - el(a, q, q, ld)) / (2 * apq);
                const double sg = theta >= 0 ? 1 : -1;
                // Adding the root with theta's own sign avoids cancellation and keeps the rotation
                // within 45 degrees. For rows (2 1) and (1 2), theta is 0, u is 1 and s = c =
                // 0.707, leaving 3 and 1 on the diagonal.
                const double u = theta + sg * std::sqrt(theta * theta + 1);
                const double s = sg / std::sqrt(u * u + 1), c = s * u;
                for (int32_t j = 1; j <= n; j++) {
                    const double x = el(a, p, j, ld), y = el(a, q, j, ld);
                    el(a, p, j, ld) = c * x + s * y;
                    el(a, q, j, ld) = c * y - s * x;
                }
                for (int32_t i = 1; i <= n; i++) {
                    const double x = el(a, i, p, ld), y = el(a, i, q, ld);
                    el(a, i, p, ld) = c * x + s * y;
                    el(a, i, q, ld) = c * y - s * x;
                    const double vx = el(v, i, p, ld), vy = el(v, i, q, ld);
                    el(v, i, p, ld) = c * vx + s * vy;
                    el(v, i, q, ld) = c * vy - s * vx;
                }
            }
        double off = 0;
        for (int32_t j = 2; j <= n; j++)
            for (int32_t i = 1; i < j; i++) off = std::fmax(off, std::fabs(el(a, i, j, ld)));
        if (off <= *tol || ++sweeps >= 30) break;
    }
    for (int32_t i = 1; i <= n; i++)
        for (int32_t j = i + 1; j <= n; j++)
            if (el(a, i, i, ld) <= el(a, j, j, ld)) {
                // The vector columns move with the diagonal, so eigenvalue i still belongs to
                // column i of v.
                std::swap(el(a, i, i, ld), el(a, j, j, ld));
                for (int32_t r = 1; r <= n; r++) std::swap(el(v, r, i, ld), el(v, r, j, ld));
            }
}
