// Non-negative least squares by the active-set method of Lawson and
// Hanson, keeping a LAPACK QR factorisation of the positive-set columns and
// watching its condition; a pivoted QR with its rank from condition
// estimates; and the parts of vectors inside and outside a QR's column
// space.
#include <algorithm>
#include <cmath>

#include "numerical/elementary/elementary.h"
#include "numerical/linear_algebra/lapack.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"

using linpack::at;
using linpack::one;

namespace {

// Codes of nnls_.
enum : int {
    NNLS_DONE = 0,
    NNLS_ILL_CONDITIONED = 1,
    NNLS_SHORT_WORK = 2,
    NNLS_NO_CONVERGENCE = 3,  // the step bound below was reached
    NNLS_DORMQR = 4,
    NNLS_DTRCON = 5,
    NNLS_DGEQPF = 6,
    NNLS_UNSUPPORTED = 9,
};

double not_below_zero(double v) { return v > 0 ? v : 0; }

struct nnls_problem {
    int m, n, lda, ldr, lwork;
    double *a, *b, *r, *tau, *x, *res, *w;
    int *mask, *index;
    double big, rc_last, rc_min;

    double *column(int j) { return a + static_cast<long>(j - 1) * lda; }  // variable j from 1
    double *rcol(int p) { return r + static_cast<long>(p - 1) * ldr; }

    // Q' of the first k reflectors applied to one column.
    int apply_qt(int k, double *c, int ldc) {
        auto *dormqr = lapack::get<lapack::dormqr_t>("dormqr_");
        const int ncols = 1;
        int info = 0;
        dormqr("L", "T", &m, &ncols, &k, r, &ldr, tau, c, &ldc, w, &lwork, &info, 1, 1);
        return info;
    }

    // The condition of R(1..k, 1..k): an nnls_ code, 0 when acceptable.
    int condition(int k, double t1) {
        auto *dtrcon = lapack::get<lapack::dtrcon_t>("dtrcon_");
        int info = 0;
        double rc = 1;
        dtrcon("1", "U", "N", &k, r, &ldr, &rc, w, mask, &info, 1, 1, 1);
        if (info != 0) return NNLS_DTRCON;
        rc_last = rc;
        rc_min = std::min(rc_min, rc);
        return rc < t1 ? NNLS_ILL_CONDITIONED : NNLS_DONE;
    }

    void residual() {
        linpack::copy(m, b, res);
        for (int j = 1; j <= n; j++)
            if (x[j - 1] != 0) linpack::axpy(m, -x[j - 1], column(j), res);
    }

    int solve(double t1, double t2);
};

int nnls_problem::solve(double t1, double t2) {
    auto *dgeqpf = lapack::get<lapack::dgeqpf_t>("dgeqpf_");
    for (int j = 1; j <= n; j++) {
        index[j - 1] = j;
        x[j - 1] = 0;
    }
    int k = 0;
    linpack::copy(m, b, res);
    // Each pass of the dual test enters one variable and each inner step
    // drops at least one: a bound well above what a solvable problem needs.
    long steps = 0;
    const long max_steps = 30L * (n + 1);
    for (;;) {
        // Outer step: the dual vector and the entering variable.
        int best = 0;
        double wmax = 0;
        for (int p = 1; p <= n; p++) {
            int j = index[p - 1];
            w[j - 1] = linpack::dot(m, column(j), res);
            if (p > k && (best == 0 || w[j - 1] >= wmax)) {
                best = p;
                wmax = w[j - 1];
            }
        }
        if (k == n || !(wmax > t2)) return NNLS_DONE;
        if (++steps > max_steps) return NNLS_NO_CONVERGENCE;
        k++;
        std::swap(index[k - 1], index[best - 1]);
        linpack::copy(m, column(index[k - 1]), rcol(k));
        if (k > 1) {
            int code = apply_qt(k - 1, rcol(k), ldr);
            if (code != 0) return NNLS_DORMQR;
        }
        if (k > m) {
            // More variables than rows: the triangle is singular.
            rc_last = rc_min = 0;
            return NNLS_ILL_CONDITIONED;
        }
        {
            const int rows = m - k + 1, cols = 1;
            int info = 0;
            mask[0] = 1;
            dgeqpf(&rows, &cols, &at(r, ldr, k, k), &ldr, mask, &tau[k - 1], w, &info);
        }
        if (int code = condition(k, t1)) return code;
        for (;;) {
            // Inner step: the unconstrained solution on the positive set.
            for (int p = 1; p <= n; p++) mask[index[p - 1] - 1] = p <= k;
            linpack::copy(m, b, res);
            if (apply_qt(k, res, m) != 0) return NNLS_DORMQR;
            if (k > 0) dtrsv_("U", "N", "N", &k, r, &ldr, res, &one, 1, 1, 1);
            double zmin = big;
            double alpha = big;
            for (int p = 1; p <= k; p++) {
                double z = res[p - 1];
                zmin = std::min(zmin, z);
                if (z < t2) {
                    double xj = x[index[p - 1] - 1];
                    if (xj == 0) return NNLS_UNSUPPORTED;
                    double d = xj - z;
                    double ratio = std::fabs(xj) < std::fabs(d) * big ? xj / d
                                                                      : std::fabs(xj) * std::fabs(d) * big;
                    alpha = std::min(alpha, ratio);
                }
            }
            if (k == 0 || zmin > t2) {
                for (int j = 0; j < n; j++) x[j] = 0;
                for (int p = 1; p <= k; p++) x[index[p - 1] - 1] = res[p - 1];
                residual();
                break;
            }
            if (++steps > max_steps) return NNLS_NO_CONVERGENCE;
            for (int j = 0; j < n; j++) x[j] *= 1 - alpha;
            for (int p = 1; p <= k; p++) x[index[p - 1] - 1] += alpha * res[p - 1];
            for (int p = 1; p <= k; p++) {
                int j = index[p - 1];
                if (std::fabs(x[j - 1]) <= t2) mask[j - 1] = 0;
            }
            // The positive set first in increasing order, the others after
            // it in decreasing order.
            int front = 0, back = n;
            for (int j = 1; j <= n; j++) {
                if (mask[j - 1]) index[front++] = j;
                else index[--back] = j;
            }
            k = front;
            for (int p = 1; p <= k; p++) {
                linpack::copy(m, column(index[p - 1]), rcol(p));
                mask[p - 1] = 0;
            }
            int info = 0;
            if (k > 0) dgeqpf(&m, &k, r, &ldr, mask, tau, w, &info);
            if (info != 0) return NNLS_DGEQPF;
            for (int p = 0; p < k; p++) w[p] = index[p];
            for (int p = 0; p < k; p++) index[p] = static_cast<int>(w[mask[p] - 1]);
            if (int code = condition(k, t1)) return code;
        }
    }
}

}  // namespace

extern "C" {

void nnls_(const int *m, const int *n, double *a, const int *lda, double *b, double *r,
           const int *ldr, double *tau, double *x, double *res, double *w, const int *lwork,
           int *mask, int *index, double *tol, int *info) {
    const int i2 = 2;
    const double big = d1mach_(&i2);
    const double t1 = not_below_zero(tol[0]), t2 = not_below_zero(tol[1]);
    if (*lwork < 3 * *n) {
        tol[0] = tol[1] = big;
        *info = NNLS_SHORT_WORK;
        return;
    }
    if (w[0] != 0)
        for (int i = 0; i < *m; i++) {
            dscal_(n, &w[i], a + i, lda);
            b[i] *= w[i];
        }
    nnls_problem problem{*m, *n, *lda, *ldr, *lwork, a, b, r, tau, x, res, w, mask, index,
                         big, big, big};
    *info = problem.solve(t1, t2);
    tol[0] = problem.rc_last;
    tol[1] = problem.rc_min;
}

void qrx_(const int *job, const int *n, const int *p, double *x, const double *tol,
          double *qraux, double *work, int *jpvt, int *rank, double *rcond) {
    for (int j = 0; j < *p; j++) jpvt[j] = 0;
    if (*job & 1) jpvt[0] = 1;
    const int pivot = 1, upper = 1;
    dqrdc_(x, n, n, p, qraux, jpvt, work, &pivot);
    *rank = *p;
    const double threshold = std::fabs(x[0]) * *tol;
    rcond[0] = 1;
    rcond[1] = 0;
    for (int k = *p; k >= 2; k--) {
        dtrco_(x, n, &k, &rcond[0], work, &upper);
        if (rcond[0] > threshold) break;
        rcond[1] = rcond[0];
        *rank = k - 1;
    }
}

void nulchk_(const int *n, const int *ncol, const int *k, double *y, const int *ldy, double *x,
             const int *ldx, double *qraux, double *res, int *info) {
    const int job = 1000;
    double unused = 0;  // the outputs the jobs do not select
    double *z = &unused;
    res[0] = 1;
    res[1] = 0;
    for (long j = 0; j < *ncol; j++) {
        double *yj = y + j * *ldy;
        dqrsl_(x, ldx, n, k, qraux, yj, z, yj, z, z, z, &job, info);
        res[0] = std::min(res[0], linpack::nrm2(*k, yj));
        res[1] = std::max(res[1], linpack::nrm2(*n - *k, yj + *k));
    }
}

}  // extern "C"
