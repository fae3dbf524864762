// Dense linear algebra on small packed triangles: Cholesky rows of a
// packed symmetric matrix, the inverse of a lower triangle, the products
// L^T L and L L^T, and estimates of the extreme singular values of a
// triangle (reproducible: their weights come from a fixed sequence).
#include <cmath>

#include "numerical/linpack/linpack.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"

using namespace port;

namespace {

// The weights of the singular-value estimates, restarted on every call.
struct weights {
    long state = 6864;
    bool first = true;
    double next() {
        if (!first) state = (3432 * state) % 9973;
        first = false;
        return 0.5 * (1.0 + static_cast<double>(state) / 9973.0);
    }
};

}  // namespace

extern "C" {

// Rows n1..n of L by the Cholesky kernel (row i of L is column i of R = L'),
// with inner products summed here in order rather than by the BLAS; a
// reduced diagonal that is not positive is left in place of L(i, i).
void dl7srt_(const int32_t *n1, const int32_t *n, double *l, const double *a, int32_t *irc) {
    const linpack::packed_triangle<const double> A{a};
    const linpack::packed_triangle<double> L{l};
    auto in_order = [](int m, const double *x, const double *y) {
        double t = 0.0;
        for (int k = 0; k < m; ++k) t += y[k] * x[k];
        return t;
    };
    *irc = linpack::cholesky_columns(*n1, *n, A, L, in_order, [&](int i, double t) {
        L(i, i) = t <= 0.0 ? t : std::sqrt(t);
        return !(t <= 0.0);
    });
}

void dl7nvr_(const int32_t *n, double *lin, const double *l) {
    dvec LI{lin};
    cdvec L{l};
    for (int32_t i = *n; i >= 1; --i) {
        long i0 = packed(i, 0);
        LI(i0 + i) = 1.0 / L(i0 + i);
        for (int32_t j = i - 1; j >= 1; --j) {
            double t = 0.0;
            for (int32_t k = i; k > j; --k) t += LI(i0 + k) * L(packed(k, j));
            LI(i0 + j) = -t / L(packed(j, j));
        }
    }
}

void dl7tsq_(const int32_t *n, double *a, const double *l) {
    dvec Am{a};
    cdvec L{l};
    for (int32_t i = 1; i <= *n; ++i) {
        long i0 = packed(i, 0);
        for (int32_t j = 1; j < i; ++j) {
            double lij = L(i0 + j);
            long j0 = packed(j, 0);
            for (int32_t k = 1; k <= j; ++k) Am(j0 + k) += lij * L(i0 + k);
        }
        double lii = L(i0 + i);
        for (int32_t j = 1; j <= i; ++j) Am(i0 + j) = lii * L(i0 + j);
    }
}

void dl7sqr_(const int32_t *n, double *a, const double *l) {
    dvec Am{a};
    cdvec L{l};
    for (int32_t i = *n; i >= 1; --i) {
        long i0 = packed(i, 0);
        for (int32_t j = i; j >= 1; --j) {
            long j0 = packed(j, 0);
            double t = 0.0;
            for (int32_t k = 1; k <= j; ++k) t += L(i0 + k) * L(j0 + k);
            Am(i0 + j) = t;
        }
    }
}

double dl7svn_(const int32_t *p, const double *l, double *x, double *y) {
    const int32_t n = *p;
    cdvec L{l};
    dvec X{x}, Y{y};
    weights w;
    long p0 = packed(n, 0);
    double lpp = L(p0 + n);
    if (lpp == 0.0) return 0.0;
    double b = w.next();
    double up = b / lpp;
    X(n) = up;
    for (int32_t i = 1; i < n; ++i) {
        if (L(packed(i, i)) == 0.0) return 0.0;
        X(i) = up * L(p0 + i);
    }
    for (int32_t j = n - 1; j >= 1; --j) {
        b = w.next();
        long j0 = packed(j, 0);
        double ljj = L(j0 + j);
        double uplus = b - X(j), uminus = -b - X(j);
        double splus = std::fabs(uplus), sminus = std::fabs(uminus);
        uplus /= ljj;
        uminus /= ljj;
        for (int32_t i = 1; i < j; ++i) {
            splus += std::fabs(X(i) + L(j0 + i) * uplus);
            sminus += std::fabs(X(i) + L(j0 + i) * uminus);
        }
        if (sminus > splus) uplus = uminus;
        X(j) = uplus;
        if (j > 1) {
            int32_t jm1 = j - 1;
            dv2axy_(&jm1, x, &uplus, L.at(j0 + 1), x);
        }
    }
    double t = 1.0 / dv2nrm_(p, x);
    for (int32_t i = 1; i <= n; ++i) X(i) *= t;
    for (int32_t j = 1; j <= n; ++j) {
        long j0 = packed(j, 0);
        int32_t jm1 = j - 1;
        double s = jm1 > 0 ? dd7tpr_(&jm1, L.at(j0 + 1), y) : 0.0;
        Y(j) = (X(j) - s) / L(j0 + j);
    }
    return 1.0 / dv2nrm_(p, y);
}

double dl7svx_(const int32_t *p, const double *l, double *x, double *y) {
    const int32_t n = *p;
    cdvec L{l};
    dvec X{x}, Y{y};
    weights w;
    double b = w.next();
    long p0 = packed(n, 0);
    for (int32_t i = 1; i <= n; ++i) X(i) = b * L(p0 + i);
    for (int32_t j = n - 1; j >= 1; --j) {
        b = w.next();
        long j0 = packed(j, 0);
        double splus = 0.0, sminus = 0.0;
        for (int32_t i = 1; i <= j; ++i) {
            splus += std::fabs(b * L(j0 + i) + X(i));
            sminus += std::fabs(b * L(j0 + i) - X(i));
        }
        if (sminus > splus) b = -b;
        X(j) = 0.0;
        dv2axy_(&j, x, &b, L.at(j0 + 1), x);
    }
    double t = dv2nrm_(p, x);
    if (t <= 0.0) return 0.0;
    t = 1.0 / t;
    for (int32_t i = 1; i <= n; ++i) X(i) *= t;
    for (int32_t j = n; j >= 1; --j) Y(j) = dd7tpr_(&j, L.at(packed(j, 1)), x);
    t = 1.0 / dv2nrm_(p, y);
    for (int32_t i = 1; i <= n; ++i) {
        double yi = t * Y(i);
        X(i) = 0.0;
        dv2axy_(&i, x, &yi, L.at(packed(i, 1)), x);
    }
    return dv2nrm_(p, x);
}

}  // extern "C"
