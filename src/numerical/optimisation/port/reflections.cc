// The PORT kernels that transform small matrices: 2-by-2 reflections, a
// column of a packed R moved to the end and R made triangular again,
// stored Householder transformations applied to a vector, R times a
// vector, weighted outer products, the symmetric secant update, diagonal
// scalings of packed triangles, and the in-place permutations, shifts and
// copies that go with pivoting.
#include <algorithm>
#include <cmath>
#include <utility>

#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"

using namespace port;

namespace {

// R(i, j) of an upper triangle packed by columns.
inline long rpos(long i, long j) { return j * (j - 1) / 2 + i; }

// Exchanges rows and columns lo < hi of a packed symmetric matrix.
void swap_symmetric(dvec H, long lo, long hi, long p) {
    // The triangle holds only entries with row >= column, so the exchange runs in pieces: first
    // the part of both rows left of column lo.
    for (long m = 1; m < lo; ++m) std::swap(H(packed(lo, m)), H(packed(hi, m)));
    std::swap(H(packed(lo, lo)), H(packed(hi, hi)));
    // Between lo and hi, row hi must trade with column lo, since the mirrored half is not stored.
    // Entry (hi, lo) maps to itself and is left alone.
    for (long m = lo + 1; m < hi; ++m) std::swap(H(packed(m, lo)), H(packed(hi, m)));
    for (long m = hi + 1; m <= p; ++m) std::swap(H(packed(m, lo)), H(packed(m, hi)));
}

}  // namespace

extern "C" {

// Builds the reflection that takes (a, b) to (c, 0) and returns c; x, y and z are what dh2rfa_
// needs to apply it. For a = 3, b = 4: x = -1.6, y = -0.8, z = 0.5 and the result is -5.
double dh2rfg_(const double *a, const double *b, double *x, double *y, double *z) {
    // With x = y = z = 0, dh2rfa_ changes nothing, so callers may apply the result regardless.
    if (*b == 0.0) {
        *x = *y = *z = 0.0;
        return *a;
    }
    // Dividing by t keeps the squares below from overflowing or vanishing.
    double t = std::fabs(*a) + std::fabs(*b);
    double as = *a / t, bs = *b / t;
    double c = std::sqrt(as * as + bs * bs);
    // c takes the sign opposite to a, so that as - c adds magnitudes and z never divides by a
    // cancelled difference.
    if (as > 0.0) c = -c;
    as -= c;
    *z = bs / as;
    *x = as / c;
    *y = bs / c;
    return t * c;
}

void dh2rfa_(const int32_t *n, double *a, double *b, const double *x, const double *y,
             const double *z) {
    for (int32_t i = 0; i < *n; ++i) {
        // t must come from both old values before either is changed.
        double t = a[i] * *x + b[i] * *y;
        a[i] += t;
        b[i] += t * *z;
    }
}

// Moves column k of R to the end, shifting later columns left. Each shift leaves one entry below
// the diagonal, which a reflection of rows j and j + 1 removes. An odd havqtr applies the same
// reflections to qtr; w needs p words.
void dq7rsh_(const int32_t *k, const int32_t *p, const int32_t *havqtr, double *qtr, double *r,
             double *w) {
    const int32_t kk = *k, pp = *p;
    if (kk >= pp) return;
    dvec R{r}, W{w}, U{qtr};
    const bool flag = (*havqtr & 1) != 0;
    // Column k is saved because the first shift overwrites it.
    for (int32_t i = 1; i <= kk; ++i) W(i) = R(rpos(i, kk));
    double carry = W(kk);
    const int32_t one = 1;
    for (int32_t j = kk; j < pp; ++j) {
        for (int32_t i = 1; i < j; ++i) R(rpos(i, j)) = R(rpos(i, j + 1));
        double a = R(rpos(j, j + 1)), b = R(rpos(j + 1, j + 1));
        double x = 0.0, y = 0.0, z = 0.0;
        if (b == 0.0) {
            R(rpos(j, j)) = a;
        } else {
            R(rpos(j, j)) = dh2rfg_(&a, &b, &x, &y, &z);
            // Columns not yet shifted must be reflected now, since later passes copy them as they
            // stand.
            for (int32_t m = j + 2; m <= pp; ++m)
                dh2rfa_(&one, R.at(rpos(j, m)), R.at(rpos(j + 1, m)), &x, &y, &z);
            if (flag) dh2rfa_(&one, U.at(j), U.at(j + 1), &x, &y, &z);
        }
        // The moved column is zero below carry, so the y term of the reflection drops out. When b
        // was 0, x and z are 0: carry is stored unchanged and the next one is 0.
        double t = x * carry;
        W(j) = carry + t;
        carry = t * z;
    }
    W(pp) = carry;
    for (int32_t i = 1; i <= pp; ++i) R(rpos(i, pp)) = W(i);
}

void dq7apl_(const int32_t *nn, const int32_t *n, const int32_t *p, const double *j, double *r,
             const int32_t *ierr) {
    // A nonzero ierr limits the work to the first |ierr| - 1 transformations.
    long kk = *ierr != 0 ? std::abs(*ierr) - 1 : *p;
    const long ld = *nn;
    for (long l = 1; l <= kk; ++l) {
        int32_t len = *n - static_cast<int32_t>(l) + 1;
        const double *u = j + (l - 1) * ld + (l - 1);
        // Applies I - u u' to the tail of r. Nothing divides by u'u, so the stored vectors must
        // already be scaled, with |u|^2 = 2 for a true reflection.
        double t = -dd7tpr_(&len, u, r + (l - 1));
        dv2axy_(&len, r + (l - 1), &t, u, r + (l - 1));
    }
}

void dr7tvm_(const int32_t *n, const int32_t *p, double *y, const double *d, const double *u,
             const double *x) {
    const int32_t pl = std::min(*n - 1, *p);
    const long ld = *n;
    // Component i uses x(1) to x(i) through column i of u, so this is the transpose of R times x.
    // Going downwards lets y and x share storage.
    for (int32_t i = pl; i >= 1; --i) {
        double t = x[i - 1] * d[i - 1];
        if (i > 1) {
            int32_t im1 = i - 1;
            t += dd7tpr_(&im1, u + (i - 1) * ld, x);
        }
        y[i - 1] = t;
    }
}

void do7prd_(const int32_t *l, const int32_t *, const int32_t *p, double *s, const double *w,
             const double *y, const double *z) {
    const long pp = *p;
    dvec S{s};
    for (long k = 1; k <= *l; ++k) {
        double wk = w[k - 1];
        if (wk == 0.0) continue;
        const double *yk = y + (k - 1) * pp, *zk = z + (k - 1) * pp;
        for (long i = 1; i <= pp; ++i) {
            double yi = wk * yk[i - 1];
            // Only the lower triangle is accumulated, on top of what s already holds.
            for (long jj = 1; jj <= i; ++jj) S(packed(i, jj)) += yi * zk[jj - 1];
        }
    }
}

// Rank-two update that gives A step = y whenever wscale is 1. With p = 1, A = 2, size = 1, step =
// 1, y = 3 and wchmtd = 1, u becomes 0.5 and A becomes 3.
void ds7lup_(double *a, const double *cosmin, const int32_t *p, const double *size,
             const double *step, double *u, double *w, const double *wchmtd, double *wscale,
             const double *y) {
    const int32_t n = *p;
    double ds = dd7tpr_(p, step, wchmtd);
    double fl = *cosmin * dv2nrm_(p, step) * dv2nrm_(p, wchmtd);
    *wscale = 1.0;
    // Shrinks the update when step and wchmtd are nearly orthogonal, where dividing by ds would
    // blow it up.
    if (fl != 0.0) *wscale = std::min(1.0, std::fabs(ds / fl));
    double t = ds != 0.0 ? *wscale / ds : 0.0;
    dv7scl_(p, w, &t, wchmtd);
    ds7lvm_(p, u, a, step);
    t = 0.5 * (*size * dd7tpr_(p, step, u) - dd7tpr_(p, step, y));
    // u holds A step until here, so t must be computed first.
    for (int32_t i = 0; i < n; ++i) u[i] = t * w[i] + y[i] - *size * u[i];
    dvec A{a};
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t jj = 1; jj <= i; ++jj) {
            long k = packed(i, jj);
            A(k) = *size * A(k) + u[i - 1] * w[jj - 1] + w[i - 1] * u[jj - 1];
        }
}

// Only the sign of k counts: k >= 0 multiplies by diag(z) on both sides, k < 0 divides, which
// needs every z(i) nonzero.
void ds7dmp_(const int32_t *n, double *x, const double *y, const double *z, const int32_t *k) {
    dvec X{x};
    cdvec Y{y};
    for (int32_t i = 1; i <= *n; ++i)
        for (int32_t j = 1; j <= i; ++j) {
            long m = packed(i, j);
            if (*k >= 0)
                X(m) = z[i - 1] * Y(m) * z[j - 1];
            else
                X(m) = (1.0 / z[i - 1]) * Y(m) / z[j - 1];
        }
}

void dd7mlp_(const int32_t *n, double *x, const double *y, const double *z, const int32_t *k) {
    dvec X{x};
    cdvec Z{z};
    for (int32_t i = 1; i <= *n; ++i) {
        // Scales rows only, unlike ds7dmp_.
        double f = *k >= 0 ? y[i - 1] : 1.0 / y[i - 1];
        for (int32_t j = 1; j <= i; ++j) X(packed(i, j)) = f * Z(packed(i, j));
    }
}

// Reorders so that new (i, j) is old (ip(i), ip(j)), following each cycle by swaps. Visited
// entries of ip are negated as marks, and the outer loop restores them when it reaches them.
void ds7ipr_(const int32_t *p, int32_t *ip, double *h) {
    ivec P{ip};
    dvec H{h};
    for (int32_t i = 1; i <= *p; ++i) {
        int32_t j = P(i);
        if (j == i) continue;
        P(i) = std::abs(j);
        if (j < 0) continue;
        int32_t k = i;
        do {
            swap_symmetric(H, std::min(k, j), std::max(k, j), *p);
            k = j;
            j = P(k);
            P(k) = -j;
        } while (j > i);
    }
}

// Gives new x(i) = old x(ip(i)): ip = (2, 3, 1) turns (10, 20, 30) into (20, 30, 10). ip is marked
// by sign and restored as in ds7ipr_.
void dv7ipr_(const int32_t *n, int32_t *ip, double *x) {
    ivec P{ip};
    dvec X{x};
    for (int32_t i = 1; i <= *n; ++i) {
        int32_t j = P(i);
        if (j == i) continue;
        if (j < 0) {
            P(i) = -j;
            continue;
        }
        double t = X(i);
        int32_t k = i;
        for (;;) {
            X(k) = X(j);
            k = j;
            j = P(k);
            P(k) = -j;
            if (j <= i) break;
        }
        X(k) = t;
    }
}

// The inverse of dv7ipr_, new x(ip(i)) = old x(i): the same ip turns (10, 20, 30) into (30, 10,
// 20).
void dv7prm_(const int32_t *n, int32_t *ip, double *x) {
    ivec P{ip};
    dvec X{x};
    for (int32_t i = 1; i <= *n; ++i) {
        int32_t j = P(i);
        if (j == i) continue;
        if (j < 0) {
            P(i) = -j;
            continue;
        }
        double t = X(i);
        for (;;) {
            // t carries the displaced value on to its own destination.
            std::swap(t, X(j));
            int32_t k = j;
            j = P(k);
            P(k) = -j;
            if (j <= i) break;
        }
        X(i) = t;
    }
}

// Rotates x(k) to x(n) left by one: k = 2 turns (a, b, c, d) into (a, c, d, b).
void dv7shf_(const int32_t *n, const int32_t *k, double *x) {
    if (*k < 1 || *k >= *n) return;
    double t = x[*k - 1];
    for (int32_t i = *k; i < *n; ++i) x[i - 1] = x[i];
    x[*n - 1] = t;
}

void i7shft_(const int32_t *n, const int32_t *k, int32_t *x) {
    if (*k < 1 || *k >= *n) return;
    int32_t t = x[*k - 1];
    for (int32_t i = *k; i < *n; ++i) x[i - 1] = x[i];
    x[*n - 1] = t;
}

void i7copy_(const int32_t *p, int32_t *y, const int32_t *x) {
    for (int32_t i = 0; i < *p; ++i) y[i] = x[i];
}

// Inverts a permutation: y = (3, 1, 2) gives x = (2, 3, 1). y must hold each of 1 to n once, and x
// must not overlap it.
void i7pnvr_(const int32_t *n, int32_t *x, const int32_t *y) {
    for (int32_t i = 1; i <= *n; ++i) x[y[i - 1] - 1] = i;
}

}  // extern "C"
