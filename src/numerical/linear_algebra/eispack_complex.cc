// The complex Hermitian eigenproblem: unitary reduction to a real symmetric
// tridiagonal matrix (htridi_), its back transformation (htribk_) and the
// driver ch_, which solves the tridiagonal problem by tqlrat_ or tql2_.
#include <cmath>

#include "numerical/linear_algebra/eigen.h"
#include "numerical/linear_algebra/interrupts.h"
#include "numerical/linear_algebra/scalars.h"

namespace {

// Reduces a Hermitian matrix to a real tridiagonal one by reflections taken from the last row up,
// then carries the tridiagonal problem's eigenvectors back to the original matrix. The reduction
// leaves its reflection vectors in the rows of ar and ai, their sizes on the diagonal of ai and
// unit phases in tau, and the back transformation reads all three, so these must stay unchanged
// between the two calls. The driver keeps that order, with fm1 serving as tau. Mat gives these
// routines 1-based, column-major access to the caller's storage.
struct Mat {
    double *p;
    long nm;
    // The long nm widens the product before it can overflow an int. With nm = 2, as for tau,
    // element (1, 3) is p[4].
    double &operator()(int i, int j) const { return p[(i - 1) + (j - 1) * nm]; }
};

}  // namespace

extern "C" {

void htridi_(const int *nmp, const int *np, double *arp, double *aip, double *d, double *e, double *e2,
             double *taup) {
    const int n = *np;
    if (n < 1) return;
    Mat ar{arp, *nmp}, ai{aip, *nmp}, tau{taup, 2};
    auto D = [&](int i) -> double & { return d[i - 1]; };
    auto E = [&](int i) -> double & { return e[i - 1]; };
    tau(1, n) = 1.0;
    tau(2, n) = 0.0;
    // The updates below overwrite the diagonal of ar, so the original waits in d until step i
    // swaps it back.
    for (int i = 1; i <= n; ++i) D(i) = ar(i, i);
    for (int i = n; i >= 1; --i) {
        linear_algebra_check_interrupt();
        const int l = i - 1;
        double h = 0.0, scale = 0.0;
        if (l < 1) {
            E(i) = 0.0;
            e2[i - 1] = 0.0;
        } else {
            for (int k = 1; k <= l; ++k) scale += std::fabs(ar(i, k)) + std::fabs(ai(i, k));
            // Nothing to eliminate: the phase restarts at 1, and h = 0 leaves ai(i, i) zero, which
            // makes htribk_ skip this row.
            if (scale == 0.0) {
                tau(1, l) = 1.0;
                tau(2, l) = 0.0;
                E(i) = 0.0;
                e2[i - 1] = 0.0;
            } else {
                // Scaling keeps the squares in range. For a row holding only 3 + 4i, scale is 7, h
                // is 25/49, e2 becomes 25 and e becomes 5.
                for (int k = 1; k <= l; ++k) {
                    ar(i, k) /= scale;
                    ai(i, k) /= scale;
                    h += ar(i, k) * ar(i, k) + ai(i, k) * ai(i, k);
                }
                e2[i - 1] = scale * scale * h;
                double g = std::sqrt(h);
                E(i) = scale * g;
                double f = pythag_(&ar(i, l), &ai(i, l));
                double si;
                bool reduce = true;
                if (f != 0.0) {
                    // tau(·, i) was set by the step for row i + 1, or before the loop for i = n,
                    // hence the descending order.
                    tau(1, l) = (ai(i, l) * tau(2, i) - ar(i, l) * tau(1, i)) / f;
                    si = (ar(i, l) * tau(2, i) + ai(i, l) * tau(1, i)) / f;
                    h += f * g;
                    g = 1.0 + g / f;
                    ar(i, l) *= g;
                    ai(i, l) *= g;
                    // A 1 by 1 leading block is unchanged by a unit phase, so the update is
                    // skipped.
                    if (l == 1) reduce = false;
                } else {
                    tau(1, l) = -tau(1, i);
                    si = tau(2, i);
                    ar(i, l) = g;
                }
                if (reduce) {
                    f = 0.0;
                    for (int j = 1; j <= l; ++j) {
                        g = 0.0;
                        double gi = 0.0;
                        for (int k = 1; k <= j; ++k) {
                            g += ar(j, k) * ar(i, k) + ai(j, k) * ai(i, k);
                            gi += -ar(j, k) * ai(i, k) + ai(j, k) * ar(i, k);
                        }
                        for (int k = j + 1; k <= l; ++k) {
                            g += ar(k, j) * ar(i, k) - ai(k, j) * ai(i, k);
                            gi += -ar(k, j) * ai(i, k) - ai(k, j) * ar(i, k);
                        }
                        // E(1..l) and tau(2, 1..l) are scratch here; later steps give them their
                        // final values.
                        E(j) = g / h;
                        tau(2, j) = gi / h;
                        f += E(j) * ar(i, j) - tau(2, j) * ai(i, j);
                    }
                    double hh = f / (h + h);
                    for (int j = 1; j <= l; ++j) {
                        f = ar(i, j);
                        g = E(j) - hh * f;
                        E(j) = g;
                        double fi = -ai(i, j);
                        double gi = tau(2, j) - hh * fi;
                        tau(2, j) = -gi;
                        for (int k = 1; k <= j; ++k) {
                            // Only k <= j is written, so the upper triangle keeps its input, as
                            // the loops above read the lower one alone.
                            ar(j, k) = ar(j, k) - f * E(k) - g * ar(i, k) + fi * tau(2, k) + gi * ai(i, k);
                            ai(j, k) = ai(j, k) - f * tau(2, k) - g * ai(i, k) - fi * E(k) - gi * ar(i, k);
                        }
                    }
                }
                for (int k = 1; k <= l; ++k) {
                    ar(i, k) *= scale;
                    ai(i, k) *= scale;
                }
                // Stored only now because tau(2, l) was scratch during the update.
                tau(2, l) = -si;
            }
        }
        double hh = D(i);
        D(i) = ar(i, i);
        ar(i, i) = hh;
        // This is the square root of the divisor for the rescaled vector, not matrix data.
        ai(i, i) = scale * std::sqrt(h);
    }
}

void htribk_(const int *nmp, const int *np, const double *arp, const double *aip, const double *taup,
             const int *mp, double *zrp, double *zip) {
    const int n = *np, m = *mp;
    if (m == 0 || n < 1) return;
    Mat ar{const_cast<double *>(arp), *nmp}, ai{const_cast<double *>(aip), *nmp},
        tau{const_cast<double *>(taup), 2}, zr{zrp, *nmp}, zi{zip, *nmp};
    for (int k = 1; k <= n; ++k)
        for (int j = 1; j <= m; ++j) {
            // zi is computed first because the next line overwrites the real input in zr; zi's
            // incoming contents are ignored.
            zi(k, j) = -zr(k, j) * tau(2, k);
            zr(k, j) *= tau(1, k);
        }
    for (int i = 2; i <= n; ++i) {
        const int l = i - 1;
        const double h = ai(i, i);
        if (h == 0.0) continue;
        for (int j = 1; j <= m; ++j) {
            double s = 0.0, si = 0.0;
            for (int k = 1; k <= l; ++k) {
                s += ar(i, k) * zr(k, j) - ai(i, k) * zi(k, j);
                si += ar(i, k) * zi(k, j) + ai(i, k) * zr(k, j);
            }
            // Dividing twice by h avoids forming h * h, which could overflow or underflow.
            s = (s / h) / h;
            si = (si / h) / h;
            for (int k = 1; k <= l; ++k) {
                zr(k, j) = zr(k, j) - s * ar(i, k) - si * ai(i, k);
                zi(k, j) = zi(k, j) - si * ar(i, k) + s * ai(i, k);
            }
        }
    }
}

void ch_(const int *nm, const int *n, double *ar, double *ai, double *w, const int *matz, double *zr, double *zi,
         double *fv1, double *fv2, double *fm1, int *ierr) {
    if (*n > *nm) {
        *ierr = 10 * *n;
        return;
    }
    *ierr = 0;
    if (*n < 1) return;
    htridi_(nm, n, ar, ai, w, fv1, fv2, fm1);
    if (*matz == 0) {
        // Values alone need just the squared subdiagonals in fv2.
        tqlrat_(n, w, fv2, ierr);
        return;
    }
    Mat z{zr, *nm};
    for (int i = 1; i <= *n; ++i) {
        for (int j = 1; j <= *n; ++j) z(j, i) = 0.0;
        z(i, i) = 1.0;
    }
    tql2_(nm, n, w, fv1, zr, ierr);
    // On failure zr stays in the tridiagonal basis and zi is not written.
    if (*ierr == 0) htribk_(nm, n, ar, ai, fm1, n, zr, zi);
}

}  // extern "C"
