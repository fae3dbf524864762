// The double-dogleg step of the second minimiser and the BFGS update of its
// packed Cholesky factor in product form, never forming the Hessian.
#include <cmath>

#include "numerical/optimisation/second/second.h"

// Builds a step no longer than the radius from the scaled gradient dg and the Newton direction nw,
// and later folds the accepted step and gradient change into the factor L. The step is a
// combination of dg and nw whose coefficients go in v(43) and v(44), with its slope in v(4) and
// predicted decrease in v(7). For the update, wzbfgs_ must run first, since its w and z are what
// lupdat_ consumes and overwrites.
#define V(k) v[(k) - 1]

extern "C" {

void dbldog_(const double *dg, const double *g, const int32_t *n, const double *nw,
             double *step, double *v) {
    const int32_t nn = *n;
    const double gnorm = V(1), radius = V(8), nwnorm = V(3);
    const double rho = nwnorm > 0.0 ? radius / nwnorm : 1.0;
    for (int32_t i = 0; i < nn; ++i) step[i] = g[i] / gnorm;
    const double t = dotprd_(n, step, nw);
    const double h = t * gnorm;
    V(6) = 0.5 * t * gnorm;
    V(43) = V(44) = 0.0;
    // rho is the share of the Newton step that fits in the radius. At 1 or more the whole step is
    // taken, and v(5) = 0 tells assess_ that the radius did not bind.
    if (!(rho < 1.0)) {
        V(5) = 0.0;
        V(2) = nwnorm;
        V(4) = -h;
        V(7) = V(6);
        V(44) = -1.0;
        for (int32_t i = 0; i < nn; ++i) step[i] = -nw[i];
        return;
    }
    V(2) = radius;
    const double ghinvg = V(42) / gnorm;
    const double c = 1.0 / (ghinvg * ghinvg);
    const double cg = c * gnorm;
    // omega shortens the Newton step to a point the radius may reach early. With v(36) = 0.8 and
    // cg / t = 0.5 it is 0.6; rho = 0.7 then takes 0.7 of the Newton step and sets v(5) = 1 - 0.1
    // / 0.4 = 0.75.
    const double omega = 1.0 - V(36) * (1.0 - cg / t);
    if (!(rho < omega)) {
        V(5) = 1.0 - (rho - omega) / (1.0 - omega);
        V(4) = -rho * h;
        V(7) = rho * (1.0 - 0.5 * rho) * h;
        V(44) = -rho;
        for (int32_t i = 0; i < nn; ++i) step[i] = -rho * nw[i];
        return;
    }
    // cg is the length of the step minimising the model along dg; if it does not fit, that
    // direction is cut at the radius and v(5) is at least 2.
    if (!(cg < radius)) {
        const double tau = -radius / gnorm;
        V(43) = tau;
        V(5) = 1.0 + cg / radius;
        V(4) = -radius * gnorm;
        V(7) = radius * (gnorm - 0.5 * radius * ghinvg * ghinvg);
        for (int32_t i = 0; i < nn; ++i) step[i] = tau * dg[i];
        return;
    }
    const double p = c * omega * t / gnorm;
    const double a = p - c * c;
    const double rg = radius / gnorm, on = omega * nwnorm / gnorm;
    const double b = rg * rg - c * c;
    const double q = on * on - p - a;
    // theta solves q * theta^2 + 2 * a * theta = b, which puts the step exactly on the radius: 0
    // is the gradient point, 1 the shortened Newton point. This form of the root does not divide
    // by q.
    const double theta = b / (a + std::sqrt(a * a + q * b));
    const double t1 = (theta - 1.0) * c, t2 = -theta * omega;
    V(43) = t1;
    V(44) = t2;
    V(5) = 2.0 - theta;
    V(4) = t1 * gnorm * gnorm + t2 * h;
    V(7) = -t1 * gnorm * (t2 + 1.0) * gnorm - t2 * (1.0 + 0.5 * t2) * h -
           0.5 * (V(42) * t1) * (V(42) * t1);
    for (int32_t i = 0; i < nn; ++i) step[i] = t1 * dg[i] + t2 * nw[i];
}

void wzbfgs_(const double *l, const int32_t *n, const double *s, double *w, const double *y,
             double *z) {
    const double eps = 0.31622776601683794;  // sqrt(0.1)
    ltvmul_(n, w, l, s);
    const double shs = dotprd_(n, w, w), ys = dotprd_(n, y, s);
    double cy, cs;
    if (ys >= 0.1 * shs) {
        cy = 1.0 / (std::sqrt(ys) * std::sqrt(shs));
        cs = 1.0 / shs;
    } else {
        // Too small a curvature ys would spoil positive definiteness, so y is blended with the old
        // Hessian times s until ys is 0.1 * shs. With shs = 1 and ys = -0.8, theta = 0.5 and the
        // blend is -0.4 + 0.5 = 0.1.
        const double theta = 0.9 * shs / (shs - ys);
        cy = theta / (shs * eps);
        cs = (1.0 + (theta - 1.0) / eps) / shs;
    }
    livmul_(n, z, l, y);
    for (int32_t i = 0; i < *n; ++i) z[i] = cy * z[i] - cs * w[i];
}

void lupdat_(double *beta, double *gamma, const double *l, double *lambda, double *lnew,
             const int32_t *n, double *w, double *z) {
    const int32_t nn = *n;
    double nu = 1.0, eta = 0.0;
    if (nn >= 2) {
        double s = 0.0;
        for (int32_t j = nn - 1; j >= 1; --j) {
            s += w[j] * w[j];
            lambda[j - 1] = s;
        }
        for (int32_t j = 1; j < nn; ++j) {
            const double wj = w[j - 1];
            const double a = nu * z[j - 1] - eta * wj;
            const double theta = 1.0 + a * wj;
            const double sj = a * lambda[j - 1];
            double lj = std::sqrt(theta * theta + a * sj);
            // Taking lj opposite in sign to theta keeps theta - lj, a divisor below, free of
            // cancellation.
            if (theta > 0.0) lj = -lj;
            lambda[j - 1] = lj;
            const double b = theta * wj + sj;
            gamma[j - 1] = b * nu / lj;
            beta[j - 1] = (a - b * eta) / lj;
            nu = -nu / lj;
            eta = -(eta + a * a / (theta - lj)) / lj;
        }
    }
    lambda[nn - 1] = 1.0 + (nu * z[nn - 1] - eta * w[nn - 1]) * w[nn - 1];
    // Going from the last column back lets w and z accumulate the products with the columns to the
    // right. Each entry of l is read before the same place in lnew is written, so both may be one
    // array, as in sumitr_.
    for (int32_t j = nn; j >= 1; --j) {
        const int32_t jj = j * (j + 1) / 2;
        const double ljj = l[jj - 1];
        lnew[jj - 1] = lambda[j - 1] * ljj;
        const double wj = w[j - 1], zj = z[j - 1];
        w[j - 1] = ljj * wj;
        z[j - 1] = ljj * zj;
        for (int32_t i = j + 1; i <= nn; ++i) {
            const int32_t ij = i * (i - 1) / 2 + j;
            const double lij = l[ij - 1];
            lnew[ij - 1] = lambda[j - 1] * lij + beta[j - 1] * w[i - 1] + gamma[j - 1] * z[i - 1];
            w[i - 1] += lij * wj;
            z[i - 1] += lij * zj;
        }
    }
}

}  // extern "C"
