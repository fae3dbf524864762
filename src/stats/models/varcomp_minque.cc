// Variance components without the observations: the cross-products of y,
// dense X (selected columns) and compressed-column Z, the projection of the
// fixed effects out of them, and MINQUE(0) by a truncated singular value
// decomposition of its equations; residuals of fitted parts.
#include <S.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "stats/models/varcomp_kernels.h"

namespace {

using varcomp::check_components;
using varcomp::dot;

// Column j (0-based) of Z expanded into an n-vector: later entries of a
// row listed twice win.
void expand(long n, int j, const int32_t *zcnt, const int32_t *zrow, const double *zval, double *work) {
    // The entries of a column are contiguous, so its start is the sum of the earlier counts: zcnt
    // = (2, 3, 1) and j = 2 give 5. Summing afresh on each call lets columns be asked for in any
    // order.
    long start = 0;
    for (int k = 0; k < j; ++k) start += zcnt[k];
    for (long i = 0; i < n; ++i) work[i] = 0;
    for (long e = start; e < start + zcnt[j]; ++e) {
        // Rows are 1-based, and the check must precede the store, which would otherwise write
        // outside work.
        if (zrow[e] < 1 || zrow[e] > n) s_error(S_evaluator, "row %d of a Z entry is not one of 1 to %ld", zrow[e], n);
        work[zrow[e] - 1] = zval[e];
    }
}

// Column xcol[i] of X, which the signatures hold to n x p.
const double *xcolumn(const double *X, long n, int p, const int32_t *xcol, int i) {
    // xcol is 1-based and X is stored by columns: with n = 10, column 3 starts at X + 20.
    if (xcol[i] < 1 || xcol[i] > p) s_error(S_evaluator, "column %d of X is not one of 1 to %d", xcol[i], p);
    return X + long(xcol[i] - 1) * n;
}

}  // namespace

// X is held to n x p: the column lists must name columns 1 .. p (varcomp
// passes 1 .. p); a Z entry's row outside 1 .. n is an S error.
KELB_ARG_SIGNATURES(varcomp_minque_signatures) = {
    {"wxx_", "n:int X:dbl[n*p] p:int xcol:int[p] out:dbl[p*p]"},
    {"wxy_", "n:int X:dbl[n*p] p:int xcol:int[p] y:dbl[n] out:dbl[p]"},
    {"wyy_", "n:int y:dbl[n] out:dbl[1]"},
    {"wxz_", "n:int X:dbl[n*p] p:int xcol:int[p] q:int zcnt:int[q] nz:any nz2:any zrow:int[zcnt@1:1] "
             "zval:dbl[zcnt@1:1] work:dbl[n] out:dbl[p*q]"},
    {"wzy_", "n:int y:dbl[n] q:int zcnt:int[q] nz:any nz2:any zrow:int[zcnt@1:1] zval:dbl[zcnt@1:1] "
             "work:dbl[n] out:dbl[q]"},
    {"wzz_", "n:int q:int zcnt:int[q] nz:any nz2:any zrow:int[zcnt@1:1] zval:dbl[zcnt@1:1] work1:dbl[n] "
             "work2:dbl[n] out:dbl[q*q]"},
    {"projzy_", "p:int q:int xtx:dbl[p*p] xty:dbl[p] xtz:dbl[p*q] yty:dbl[1] zty:dbl[q] ztz:dbl[q*q] "
                "z:dbl[p] rcond:dbl[1] info:int[1]"},
    {"kmatz_", "nobs:int q:int ncomp:int m:int ncol:int[ncomp] A:dbl[q*q] K:dbl[m*m]"},
    {"minqz_", "unused:any ncomp:int m:int ncol:int[ncomp] tol:dbl[1] yty:dbl[1] e:dbl[ncol@1:1] "
               "K:dbl[m*m] Vs:dbl[m*m] sv:dbl[m] rhs:dbl[m] theta:dbl[m] info:int[1]"},
    {"resa_", "n:int X:dbl[n*p] p:int xcol:int[p] y:dbl[n] beta:dbl[p]"},
    {"resb_", "n:int y:dbl[n] q:int zcnt:int[q] nz:any nz2:any zrow:int[zcnt@1:1] zval:dbl[zcnt@1:1] "
              "b:dbl[q] work:dbl[n]"},
};

extern "C" {

// Both triangles are computed, so out is a full symmetric matrix stored by columns.
S_EXPORT void wxx_(const int32_t *n, const double *X, const int32_t *p, const int32_t *xcol, double *out) {
    for (int i = 0; i < *p; ++i)
        for (int j = 0; j < *p; ++j) out[long(j) * *p + i] = dot(xcolumn(X, *n, *p, xcol, i), xcolumn(X, *n, *p, xcol, j), *n);
}

S_EXPORT void wxy_(const int32_t *n, const double *X, const int32_t *p, const int32_t *xcol, const double *y,
                   double *out) {
    for (int i = 0; i < *p; ++i) out[i] = dot(xcolumn(X, *n, *p, xcol, i), y, *n);
}

S_EXPORT void wyy_(const int32_t *n, const double *y, double *out) { *out = dot(y, y, *n); }

// Each column of Z is expanded once and multiplied with all the selected columns of X, filling
// column j of the p x q result; work is scratch of length n.
S_EXPORT void wxz_(const int32_t *n, const double *X, const int32_t *p, const int32_t *xcol, const int32_t *q,
                   const int32_t *zcnt, const void *, const void *, const int32_t *zrow, const double *zval,
                   double *work, double *out) {
    for (int j = 0; j < *q; ++j) {
        expand(*n, j, zcnt, zrow, zval, work);
        for (int i = 0; i < *p; ++i) out[long(j) * *p + i] = dot(xcolumn(X, *n, *p, xcol, i), work, *n);
    }
}

S_EXPORT void wzy_(const int32_t *n, const double *y, const int32_t *q, const int32_t *zcnt, const void *,
                   const void *, const int32_t *zrow, const double *zval, double *work, double *out) {
    for (int j = 0; j < *q; ++j) {
        expand(*n, j, zcnt, zrow, zval, work);
        out[j] = dot(work, y, *n);
    }
}

// Two work vectors are needed because both columns of a product must be expanded at once. Only
// pairs with i < j are formed and then mirrored; column i is expanded again for each j, so q = 4
// takes 4 + 6 = 10 expansions.
S_EXPORT void wzz_(const int32_t *n, const int32_t *q, const int32_t *zcnt, const void *, const void *,
                   const int32_t *zrow, const double *zval, double *work1, double *work2, double *out) {
    const int Q = *q;
    for (int j = 0; j < Q; ++j) {
        expand(*n, j, zcnt, zrow, zval, work2);
        out[long(j) * Q + j] = dot(work2, work2, *n);
        for (int i = 0; i < j; ++i) {
            expand(*n, i, zcnt, zrow, zval, work1);
            out[long(j) * Q + i] = out[long(i) * Q + j] = dot(work1, work2, *n);
        }
    }
}

// With X'X = R'R, replacing X'y and X'Z by R'^-1 times themselves turns each projection into a
// subtracted dot product. For p = 1, X'X = 4, X'y = 6 and y'y = 10: R = 2, X'y becomes 3 and y'y
// becomes 10 - 9 = 1. xtx, xty and xtz are overwritten on the way.
S_EXPORT void projzy_(const int32_t *pp, const int32_t *qp, double *xtx, double *xty, double *xtz, double *yty,
                      double *zty, double *ztz, double *z, double *rcond, int32_t *info) {
    const int p = *pp, q = *qp;
    dpoco_(xtx, pp, pp, rcond, z, info);
    if (*info != 0) return;
    // Job 11 makes dtrsl_ solve with the transpose of an upper triangle, which is where dpoco_
    // leaves R.
    int job = 11;
    dtrsl_(xtx, pp, pp, xty, &job, info);
    if (*info != 0) return;
    // All the solves finish before yty, zty or ztz is touched, so a nonzero info leaves those
    // three as they came.
    for (int j = 0; j < q; ++j) {
        dtrsl_(xtx, pp, pp, xtz + long(j) * p, &job, info);
        if (*info != 0) return;
    }
    *yty -= dot(xty, xty, p);
    for (int j = 0; j < q; ++j) {
        const double *cj = xtz + long(j) * p;
        zty[j] -= dot(cj, xty, p);
        ztz[long(j) * q + j] -= dot(cj, cj, p);
        // The old value is read from the lower triangle and the new one written to both, so each
        // pair is reduced once and ztz ends up symmetric.
        for (int i = 0; i < j; ++i) {
            const double t = ztz[long(i) * q + j] - dot(xtz + long(i) * p, cj, p);
            ztz[long(i) * q + j] = ztz[long(j) * q + i] = t;
        }
    }
}

// Builds the coefficients of the MINQUE(0) equations from A: the sum of squares of block (k, l)
// for two components, the trace of block k against the error, and nobs in the last corner. With
// one component and A = (2 1; 1 3) the entries are 15 and 5.
S_EXPORT void kmatz_(const int32_t *nobs, const int32_t *qp, const int32_t *ncomp, const int32_t *mp,
                     const int32_t *ncol, const double *A, double *K) {
    const int q = *qp, m = *mp, nc = *ncomp;
    check_components(nc, m, ncol, q);
    // Block k covers columns first[k] up to but not including first[k + 1]: ncol = (2, 3) gives
    // (0, 2, 5).
    std::vector<int> first(nc + 1, 0);
    for (int k = 0; k < nc; ++k) first[k + 1] = first[k] + ncol[k];
    for (int j = 0; j < m; ++j)
        for (int i = 0; i <= j; ++i) K[long(j) * m + i] = 0;
    for (int k = 0; k < nc; ++k) {
        double s = 0;
        for (int j = first[k]; j < first[k + 1]; ++j) s += A[long(j) * q + j];
        K[long(m - 1) * m + k] = s;
    }
    K[long(m - 1) * m + m - 1] = double(*nobs);
    for (int k = 0; k < nc; ++k)
        for (int l = k; l < nc; ++l) {
            double s = 0;
            for (int j = first[l]; j < first[l + 1]; ++j)
                for (int i = first[k]; i < first[k + 1]; ++i) s += A[long(j) * q + i] * A[long(j) * q + i];
            K[long(l) * m + k] = s;
        }
    // Only the upper triangle has been filled so far; minqz_ passes the full square to dsvdc_, so
    // it is mirrored.
    for (int j = 0; j < m; ++j)
        for (int i = j + 1; i < m; ++i) K[long(j) * m + i] = K[long(i) * m + j];
}

S_EXPORT void minqz_(const void *, const int32_t *ncomp, const int32_t *mp, const int32_t *ncol, double *tol,
                     const double *yty, const double *e, double *K, double *Vs, double *sv, double *rhs,
                     double *theta, int32_t *info) {
    const int m = *mp, nc = *ncomp;
    check_components(nc, m, ncol, -1);
    int job = 11;
    // K is overwritten by its left singular vectors, so it must be rebuilt before another call.
    // rhs and theta are lent as scratch and get their real contents only afterwards; after a
    // failure they hold nothing usable.
    dsvdc_(K, mp, mp, mp, sv, rhs, K, mp, Vs, mp, theta, &job, info);
    if (*info != 0) {
        *info = -1;
        return;
    }
    // at runs on across the components: ncol = (2, 1) and e = (1, 2, 3) give right-hand sides 5
    // and 9, followed by yty.
    long at = 0;
    for (int k = 0; k < nc; ++k) {
        double s = 0;
        for (int j = 0; j < ncol[k]; ++j, ++at) s += e[at] * e[at];
        rhs[k] = s;
    }
    rhs[m - 1] = *yty;
    for (int i = 0; i < m; ++i) theta[i] = 0;
    *tol = (sv[0] + 1) * *tol;
    // Singular values come in descending order, so the first one judged too small ends the sum.
    // The cut-off grows with the projected right-hand side: a scaled tol of 1e-6 and |t| = 50 drop
    // values below 5e-5.
    for (int i = 0; i < m; ++i) {
        const double t = dot(K + long(i) * m, rhs, m);
        if (std::fabs(t) * *tol > sv[i]) break;
        // A zero singular value with nothing on its right-hand side
        // contributes nothing (its quotient would be 0/0).
        if (t == 0) continue;
        // Adds the term along right singular vector i. Nothing keeps theta non-negative, whereas
        // the likelihood routines refuse a negative starting variance.
        for (int k = 0; k < m; ++k) theta[k] += t / sv[i] * Vs[long(i) * m + k];
    }
}

// y is reduced in place, with beta[i] belonging to column xcol[i] rather than to column i of X.
S_EXPORT void resa_(const int32_t *n, const double *X, const int32_t *p, const int32_t *xcol, double *y,
                    const double *beta) {
    for (int i = 0; i < *p; ++i) {
        const double *c = xcolumn(X, *n, *p, xcol, i);
        for (long r = 0; r < *n; ++r) y[r] -= beta[i] * c[r];
    }
}

// Also subtracts in place, so running it on the y left by resa_ gives the residual of both parts.
S_EXPORT void resb_(const int32_t *n, double *y, const int32_t *q, const int32_t *zcnt, const void *,
                    const void *, const int32_t *zrow, const double *zval, const double *b, double *work) {
    for (int j = 0; j < *q; ++j) {
        expand(*n, j, zcnt, zrow, zval, work);
        for (long r = 0; r < *n; ++r) y[r] -= b[j] * work[r];
    }
}

}  // extern "C"
