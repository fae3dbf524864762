// The double-dogleg trust-region step of the secant minimiser and the BFGS
// update of its Cholesky factor: dw7zbf_ forms the two vectors of the
// (damped) correction, dl7upd_ folds it back to a lower triangle by
// Goldfarb's recurrence, in place when asked.
#include <cmath>

#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

extern "C" {

void dd7dog_(const double *dig, const int32_t *, const int32_t *n, const double *nwtstp,
             double *step, double *v_) {
    dvec v{v_};
    const int32_t nn = *n;
    const double nlen = v(V_DST0);
    const double r = nlen > 0.0 ? v(V_RADIUS) / nlen : 1.0;
    const double g = v(V_DGNORM), q = 2.0 * v(V_NREDUC);
    v(V_GRDFAC) = 0.0;
    v(V_NWTFAC) = 0.0;
    if (r >= 1.0) {
        // The Newton step lies in the trust region.
        v(V_STPPAR) = 0.0;
        v(V_DSTNRM) = nlen;
        v(V_GTSTEP) = -q;
        v(V_PREDUC) = v(V_NREDUC);
        v(V_NWTFAC) = -1.0;
        for (int32_t i = 0; i < nn; ++i) step[i] = -nwtstp[i];
        return;
    }
    v(V_DSTNRM) = v(V_RADIUS);
    const double c = (g / v(V_GTHG)) * (g / v(V_GTHG));
    const double clen = g * c;  // scaled length of the Cauchy step -c sg
    const double rho = 1.0 - v(V_BIAS) * (1.0 - g * clen / q);
    if (r >= rho) {
        // Between the relaxed and the full Newton point.
        v(V_STPPAR) = 1.0 - (r - rho) / (1.0 - rho);
        double t = -r;
        v(V_GTSTEP) = t * q;
        v(V_PREDUC) = r * (1.0 - 0.5 * r) * q;
        v(V_NWTFAC) = t;
        for (int32_t i = 0; i < nn; ++i) step[i] = t * nwtstp[i];
        return;
    }
    if (clen >= v(V_RADIUS)) {
        // The Cauchy point lies outside: its direction cut at the radius.
        double t = -v(V_RADIUS) / g;
        v(V_GRDFAC) = t;
        v(V_STPPAR) = 1.0 + clen / v(V_RADIUS);
        v(V_GTSTEP) = -v(V_RADIUS) * g;
        v(V_PREDUC) = v(V_RADIUS) * (g - 0.5 * v(V_RADIUS) * (v(V_GTHG) / g) * (v(V_GTHG) / g));
        for (int32_t i = 0; i < nn; ++i) step[i] = t * dig[i];
        return;
    }
    // Between the Cauchy point and the relaxed Newton point; inner
    // products scaled by 1/g.
    const double a = c * rho * q / g;
    double t1 = a - g * c * c;
    double t2 = v(V_RADIUS) * (v(V_RADIUS) / g) - g * c * c;
    double t = rho * nlen;
    const double e = (t / g) * t - a - t1;
    t = t2 / (t1 + std::sqrt(t1 * t1 + e * t2));
    t1 = (t - 1.0) * c;
    v(V_GRDFAC) = t1;
    t2 = -t * rho;
    v(V_NWTFAC) = t2;
    v(V_STPPAR) = 2.0 - t;
    v(V_GTSTEP) = t1 * g * g + t2 * q;
    v(V_PREDUC) = -t1 * g * ((t2 + 1.0) * g) - t2 * (1.0 + 0.5 * t2) * q - 0.5 * (v(V_GTHG) * t1) * (v(V_GTHG) * t1);
    for (int32_t i = 0; i < nn; ++i) step[i] = t1 * dig[i] + t2 * nwtstp[i];
}

void dw7zbf_(const double *l, const int32_t *n, const double *s, double *w, const double *y,
             double *z) {
    const double eps = 0.1, epsrt = 0.31622776601683794, one_minus = 0.9;
    dl7tvm_(n, w, l, s);
    const double shs = dd7tpr_(n, w, w);
    const double ys = dd7tpr_(n, y, s);
    double cy, cs;
    if (ys >= eps * shs) {
        cy = 1.0 / (std::sqrt(ys) * std::sqrt(shs));
        cs = 1.0 / shs;
    } else {
        // Damped: y replaced by theta y + (1 - theta) H s, with y's = 0.1 s'Hs.
        double theta = one_minus * shs / (shs - ys);
        cy = theta / (shs * epsrt);
        cs = (1.0 + (theta - 1.0) / epsrt) / shs;
    }
    dl7ivm_(n, z, l, y);
    for (int32_t i = 0; i < *n; ++i) z[i] = cy * z[i] - cs * w[i];
}

void dl7upd_(double *beta, double *gamma, const double *l, double *lambda, double *lplus,
             const int32_t *n, double *w, double *z) {
    const int32_t nn = *n;
    dvec B{beta}, Gm{gamma}, Lm{lambda}, W{w}, Z{z}, LP{lplus};
    cdvec L{l};
    double nu = 1.0, eta = 0.0;
    if (nn > 1) {
        double s = 0.0;
        for (int32_t j = nn - 1; j >= 1; --j) {
            s += W(j + 1) * W(j + 1);
            Lm(j) = s;
        }
        for (int32_t j = 1; j < nn; ++j) {
            double wj = W(j);
            double a = nu * Z(j) - eta * wj;
            double theta = 1.0 + a * wj;
            double sigma = a * Lm(j);
            double m = std::sqrt(theta * theta + a * sigma);
            if (theta > 0.0) m = -m;
            Lm(j) = m;
            double b = theta * wj + sigma;
            Gm(j) = b * nu / m;
            B(j) = (a - b * eta) / m;
            nu = -nu / m;
            eta = -(eta + a * a / (theta - m)) / m;
        }
    }
    Lm(nn) = 1.0 + (nu * Z(nn) - eta * W(nn)) * W(nn);
    // Rows from the last: every element of L is read before it is
    // overwritten, so lplus may be l.
    long jj = static_cast<long>(nn) * (nn + 1) / 2;
    for (int32_t j = nn; j >= 1; --j) {
        const double m = Lm(j), ljj = L(jj);
        LP(jj) = m * ljj;
        const double wj = W(j), zj = Z(j);
        W(j) = ljj * wj;
        Z(j) = ljj * zj;
        if (j < nn) {
            long ij = jj + j;
            for (int32_t i = j + 1; i <= nn; ++i) {
                const double lij = L(ij);
                LP(ij) = m * lij + B(j) * W(i) + Gm(j) * Z(i);
                W(i) += lij * wj;
                Z(i) += lij * zj;
                ij += i;
            }
        }
        jj -= j;
    }
}

}  // extern "C"
