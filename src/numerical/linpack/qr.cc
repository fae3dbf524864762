// The QR family: Householder factorisation with optional column pivoting
// (dqrdc_, sqrdc_) and its application to a vector (dqrsl_, sqrsl_).  One
// template serves both precisions and the double complex zqrdc_ and zqrsl_
// (|Re| + |Im| in the tests for zero, the modulus for the phase of the
// diagonal and in the downdate); the norm-downdating test is made in double.
#include <algorithm>
#include <cmath>

#include "numerical/linpack/linpack.h"

namespace linpack {
namespace {

// On return the upper triangle of x holds R. Below the diagonal lie the Householder vectors, whose
// leading elements are kept in qraux because R takes their place on the diagonal. With job
// nonzero, jpvt(j) names the input column now at position j.
template <typename T>
void qrdc(T *x, int ldx, int n, int p, T *qraux, int *jpvt, T *work, int job) {
    using R = typename real_of<T>::type;
    auto X = [&](int i, int j) -> T & { return at(x, ldx, i, j); };
    // Columns pl..pu are free to be pivoted. This empty range makes job = 0 skip every exchange
    // and norm update, so jpvt and work are not touched then.
    int pl = 1, pu = 0;
    if (job != 0) {
        // Initial columns to the front, in their input order.
        for (int j = 1; j <= p; j++) {
            bool initial = jpvt[j - 1] > 0, final = jpvt[j - 1] < 0;
            // A final column carries its negated index until the second pass. With p = 3 and jpvt
            // = (-1, 0, 1), this pass leaves (3, 2, -1) and pl = 2; the next gives (3, 2, 1) and
            // pu = 2.
            jpvt[j - 1] = final ? -j : j;
            if (initial) {
                if (j != pl) swap(n, &X(1, pl), &X(1, j));
                jpvt[j - 1] = jpvt[pl - 1];
                jpvt[pl - 1] = j;
                pl++;
            }
        }
        // Final columns to the back.
        pu = p;
        // Going backwards, each final column is put in the last slot not yet taken, which keeps
        // the final columns in order among themselves unless the first pass moved them.
        for (int j = p; j >= 1; j--) {
            if (jpvt[j - 1] >= 0) continue;
            jpvt[j - 1] = -jpvt[j - 1];
            if (j != pu) {
                swap(n, &X(1, pu), &X(1, j));
                std::swap(jpvt[pu - 1], jpvt[j - 1]);
            }
            pu--;
        }
    }
    // qraux holds the running norm of each free column, and work the norm at its last direct
    // computation.
    for (int j = pl; j <= pu; j++) qraux[j - 1] = work[j - 1] = nrm2(n, &X(1, j));

    const R tenth = static_cast<R>(0.05);
    int lup = std::min(n, p);
    for (int l = 1; l <= lup; l++) {
        if (pl <= l && l < pu) {
            R maxnrm = 0;
            int maxj = l;
            for (int j = l; j <= pu; j++)
                if (re(qraux[j - 1]) > maxnrm) maxnrm = re(qraux[j - 1]), maxj = j;
            if (maxj != l) {
                swap(n, &X(1, l), &X(1, maxj));
                // Only the displaced column's norms need moving: slot l of qraux is overwritten
                // next, and slot l of work is not read again.
                qraux[maxj - 1] = qraux[l - 1];
                work[maxj - 1] = work[l - 1];
                std::swap(jpvt[maxj - 1], jpvt[l - 1]);
            }
        }
        qraux[l - 1] = 0;
        // The last row has nothing below it to eliminate. The zero in qraux tells
        // apply_householder that there is no reflection.
        if (l == n) break;
        T nrmxl = nrm2(n - l + 1, &X(l, l));
        if (mag(nrmxl) == 0) continue;
        // nrmxl takes the sign (the phase) of x(l, l).
        if (mag(X(l, l)) != 0) nrmxl = modulus(nrmxl) * quot(X(l, l), T(modulus(X(l, l))));
        // Since nrmxl has the sign of x(l, l), the scaled leading element is not negative and
        // adding 1 cannot cancel. A column (3, 4) becomes (1.6, 0.8) with -5 as the diagonal of R;
        // (-3, 4) becomes (1.6, -0.8) with 5.
        scal(n - l + 1, quot(T(1), nrmxl), &X(l, l));
        X(l, l) = T(1) + X(l, l);
        for (int j = l + 1; j <= p; j++) {
            // Dividing by the leading element suffices because the squared length of the vector is
            // twice that element: 1.6 * 1.6 + 0.8 * 0.8 = 3.2.
            T t = -quot(dot(n - l + 1, &X(l, l), &X(l, j)), X(l, l));
            axpy(n - l + 1, t, &X(l, l), &X(l, j));
            if (j < pl || j > pu || mag(qraux[j - 1]) == 0) continue;
            // The norms of the free columns are real.
            double ratio = double(modulus(X(l, j))) / double(re(qraux[j - 1]));
            // Row l leaves the part of column j still to be reduced, so its norm shrinks by sqrt(1
            // - ratio^2): a ratio of 0.6 gives the factor 0.8.
            double tt = 1 - ratio * ratio;
            // Written as a negation so that a NaN becomes 0 as well as a value rounded below zero.
            if (!(tt >= 0)) tt = 0;
            double q = double(re(qraux[j - 1])) / double(re(work[j - 1]));
            // When the norm has shrunk so far since its last direct computation that this term
            // vanishes beside 1, the downdated value has lost its accuracy and the norm is
            // computed afresh.
            if (1 + double(tenth) * tt * q * q == 1) {
                qraux[j - 1] = nrm2(n - l, &X(l + 1, j));
                work[j - 1] = qraux[j - 1];
            } else {
                qraux[j - 1] = static_cast<R>(double(re(qraux[j - 1])) * std::sqrt(tt));
            }
        }
        qraux[l - 1] = X(l, l);
        X(l, l) = -nrmxl;
    }
}

// Applies H_j to v(j..n) when qraux(j) is nonzero.
template <typename T>
void apply_householder(T *x, int ldx, int n, int j, const T *qraux, T *v) {
    if (mag(qraux[j - 1]) == 0) return;
    T &diag = at(x, ldx, j, j);
    T saved = diag;
    // The vector's leading element stands in for the diagonal of R during the call, so x is
    // written for a while even though it ends unchanged. Concurrent calls must not share x.
    diag = qraux[j - 1];
    T t = -quot(dot(n - j + 1, &diag, &v[j - 1]), diag);
    axpy(n - j + 1, t, &diag, &v[j - 1]);
    diag = saved;
}

template <typename T>
void qrsl(T *x, int ldx, int n, int k, T *qraux, T *y, T *qy, T *qty, T *b, T *rsd, T *xb,
          int job, int *info) {
    *info = 0;
    // Any nonzero digit among the last four also requests qty, as b, rsd and xb are built from it:
    // job = 100 sets cqty and cb, whereas 10000 sets only cqy.
    bool cqy = job / 10000 != 0, cqty = job % 10000 != 0, cb = (job % 1000) / 100 != 0,
         cr = (job % 100) / 10 != 0, cxb = job % 10 != 0;
    // Row n has no reflection, hence the limit n - 1.
    int ju = std::min(k, n - 1);
    if (ju == 0) {
        if (cqy) qy[0] = y[0];
        if (cqty) qty[0] = y[0];
        if (cxb) xb[0] = y[0];
        if (cb) {
            if (mag(x[0]) == 0)
                *info = 1;
            else
                b[0] = quot(y[0], x[0]);
        }
        if (cr) rsd[0] = 0;
        return;
    }
    if (cqy) copy(n, y, qy);
    if (cqty) copy(n, y, qty);
    // Q is the product H_1 ... H_ju, so Q y applies the last factor first, and the conjugate
    // transpose below runs the other way.
    if (cqy)
        for (int j = ju; j >= 1; j--) apply_householder(x, ldx, n, j, qraux, qy);
    if (cqty)
        for (int j = 1; j <= ju; j++) apply_householder(x, ldx, n, j, qraux, qty);
    // The first k elements of qty seed b and xb, the rest seed rsd. Padded with zeros and
    // multiplied by Q at the end, xb and rsd become the fitted part and the residual of y.
    if (cb) copy(k, qty, b);
    if (cxb) copy(k, qty, xb);
    if (cr && k < n) copy(n - k, &qty[k], &rsd[k]);
    if (cxb)
        for (int i = k + 1; i <= n; i++) xb[i - 1] = 0;
    if (cr)
        for (int i = 1; i <= k; i++) rsd[i - 1] = 0;
    if (cb) {
        for (int j = k; j >= 1; j--) {
            T d = at(x, ldx, j, j);
            // A zero diagonal stops the back substitution with b only partly solved, but rsd and
            // xb are still completed.
            if (mag(d) == 0) {
                *info = j;
                break;
            }
            b[j - 1] = quot(b[j - 1], d);
            if (j > 1) axpy(j - 1, -b[j - 1], &at(x, ldx, 1, j), b);
        }
    }
    if (cr || cxb) {
        for (int j = ju; j >= 1; j--) {
            if (cr) apply_householder(x, ldx, n, j, qraux, rsd);
            if (cxb) apply_householder(x, ldx, n, j, qraux, xb);
        }
    }
}

}  // namespace
}  // namespace linpack

extern "C" {

S_EXPORT void dqrdc_(double *x, const int *ldx, const int *n, const int *p, double *qraux,
                     int *jpvt, double *work, const int *job) {
    linpack::qrdc(x, *ldx, *n, *p, qraux, jpvt, work, *job);
}

S_EXPORT void sqrdc_(float *x, const int *ldx, const int *n, const int *p, float *qraux,
                     int *jpvt, float *work, const int *job) {
    linpack::qrdc(x, *ldx, *n, *p, qraux, jpvt, work, *job);
}

// An output array that job does not ask for is not accessed; qty counts as asked for whenever b,
// rsd or xb is.
S_EXPORT void dqrsl_(double *x, const int *ldx, const int *n, const int *k, double *qraux,
                     double *y, double *qy, double *qty, double *b, double *rsd, double *xb,
                     const int *job, int *info) {
    linpack::qrsl(x, *ldx, *n, *k, qraux, y, qy, qty, b, rsd, xb, *job, info);
}

S_EXPORT void sqrsl_(float *x, const int *ldx, const int *n, const int *k, float *qraux,
                     float *y, float *qy, float *qty, float *b, float *rsd, float *xb,
                     const int *job, int *info) {
    linpack::qrsl(x, *ldx, *n, *k, qraux, y, qy, qty, b, rsd, xb, *job, info);
}

// qraux and work have complex elements even while they hold column norms, which is why qrdc reads
// those through re.
S_EXPORT void zqrdc_(std::complex<double> *x, const int *ldx, const int *n, const int *p,
                     std::complex<double> *qraux, int *jpvt, std::complex<double> *work,
                     const int *job) {
    linpack::qrdc(x, *ldx, *n, *p, qraux, jpvt, work, *job);
}

S_EXPORT void zqrsl_(std::complex<double> *x, const int *ldx, const int *n, const int *k,
                     std::complex<double> *qraux, std::complex<double> *y,
                     std::complex<double> *qy, std::complex<double> *qty, std::complex<double> *b,
                     std::complex<double> *rsd, std::complex<double> *xb, const int *job,
                     int *info) {
    linpack::qrsl(x, *ldx, *n, *k, qraux, y, qy, qty, b, rsd, xb, *job, info);
}
}
