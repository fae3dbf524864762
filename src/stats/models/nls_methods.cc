// The nls() methods that are not plain least squares: the determinant of
// the cross-product of several residual columns (code 2), least squares
// reweighted by the model at every iteration (code 3), and Newton's method
// on the sum of the model's values with its first and second derivatives
// (code 5).  The model's arrays are read, never written: a derivative
// component may be an object the user still holds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"
#include "stats/models/nls.h"
#include "stats/models/nls_state.h"
#include "stats/models/nonlinear_frame.h"

namespace {

// Cholesky of run.h in place (without pivoting); true when it is
// positive definite.  run.h_copy keeps the matrix.
bool factor_hessian(nls_run &run) {
    const int pp = static_cast<int>(run.p), job = 0;
    int info = 0;
    run.h_copy = run.h;
    dchdc_(run.h.data(), &pp, &pp, run.scratch.data(), run.pivots.data(), &job, &info);
    return info == pp;
}

// x := H^-1 x through the factor left in run.h; returns x'R^-1 R^-T x.
double solve_factored(nls_run &run, double *x) {
    const int pp = static_cast<int>(run.p), transposed_upper = 11, upper = 1;
    int info = 0;
    dtrsl_(run.h.data(), &pp, &pp, x, &transposed_upper, &info);
    double yy = 0.0;
    for (long i = 0; i < run.p; ++i) yy += x[i] * x[i];
    dtrsl_(run.h.data(), &pp, &pp, x, &upper, &info);
    return yy;
}

// A step along (H + sI)^-1 g for a Hessian that is not positive definite,
// from the eigen decomposition of the kept copy: s is twice the most
// negative eigenvalue, or a small positive shift when none is negative
// (the factorisation then failed by rounding), so every denominator is
// positive.  False when the decomposition fails.
bool shifted_step(nls_run &run, double *increment, double sign) {
    const long p = run.p;
    const int pp = static_cast<int>(p), vectors = 1;
    int ierr = 0;
    std::vector<double> a = run.h_copy, fv1(p), fv2(p);
    run.eigenvalues.assign(p, 0.0);
    run.vectors.assign(p * p, 0.0);
    rs_(&pp, &pp, a.data(), run.eigenvalues.data(), &vectors, run.vectors.data(), fv1.data(),
        fv2.data(), &ierr);
    if (ierr != 0) return false;
    const double *w = run.eigenvalues.data(), *V = run.vectors.data();
    double shift = -2.0 * w[0];
    if (!(w[0] < 0.0)) shift = nls_sqrt_eps * std::max(std::fabs(w[p - 1]), 1.0);
    std::vector<double> c(p);
    for (long i = 0; i < p; ++i) {
        double s = 0.0;
        for (long k = 0; k < p; ++k) s += V[k + p * i] * run.g[k];
        c[i] = s / (shift + w[i]);
    }
    for (long i = 0; i < p; ++i) {
        double s = 0.0;
        for (long j = 0; j < p; ++j) s += V[i + p * j] * c[j];
        increment[i] = sign * s;
    }
    return true;
}

void hessian_workspace(nls_run &run) {
    const long p = run.p;
    run.g.assign(p, 0.0);
    run.h.assign(p * p, 0.0);
    run.h_copy.assign(p * p, 0.0);
    run.scratch.assign(p, 0.0);
    run.pivots.assign(std::max(run.p, run.columns), 0);
}

// ---- Determinant ---------------------------------------------------------
// The value is Z, n rows of L residual columns; the objective is
// det(Z'Z) = (R(1,1)...R(L,L))^2 from the QR of Z.

void det_initialise(nls_run &run, evaluator_record *) {
    const long n = run.n, p = run.p, L = run.columns, m = std::max(p, L);
    run.copy.assign(n * L, 0.0);
    run.jacobian.assign(n * L, 0.0);
    run.derivs.assign(n * L * p, 0.0);
    run.qraux.assign(m, 0.0);
    run.work.assign(2 * m, 0.0);
    hessian_workspace(run);
    run.determinant = 0.0;
}

double det_objective(nls_run &run) {
    const long n = run.n, L = run.columns;
    std::memcpy(run.jacobian.data(), nl_results.value, sizeof(double) * n * L);
    run.copy = run.jacobian;
    if (!nls_full_rank_qr(run, run.copy.data(), n, L)) {
        run.status = 4;
        return -1.0;
    }
    double product = 1.0;
    for (long j = 0; j < L; ++j) product *= run.copy[j + n * j];
    run.determinant = product * product;
    return run.determinant;
}

double det_step(nls_run &run, double *increment, evaluator_record *) {
    const long n = run.n, p = run.p, L = run.columns;
    const double det = run.determinant;
    double *G = run.derivs.data();
    if (run.has_gradient) {
        std::memcpy(G, nl_results.gradient, sizeof(double) * n * L * p);
    } else {
        const int32_t pp = static_cast<int32_t>(p), m = static_cast<int32_t>(n * L), negate = 1;
        nls_diff_gradient(&pp, &m, run.parameters, run.jacobian.data(), G, &negate);
    }
    // G(k) := Q' G(k) R^-1, row by row then column by column.
    const int nn = static_cast<int>(n), ll = static_cast<int>(L), transposed_upper = 11;
    int info = 0;
    std::vector<double> row(L);
    for (long k = 0; k < p; ++k) {
        double *slab = G + n * L * k;
        for (long i = 0; i < n; ++i) {
            for (long j = 0; j < L; ++j) row[j] = slab[i + n * j];
            dtrsl_(run.copy.data(), &nn, &ll, row.data(), &transposed_upper, &info);
            for (long j = 0; j < L; ++j) slab[i + n * j] = row[j];
        }
    }
    const int columns = static_cast<int>(L * p), job_qty = 1000;
    double unused = 0.0;  // stand-in for the outputs the job does not select
    dqrsl1_(run.copy.data(), &nn, run.qraux.data(), &ll, G, &columns, G, &unused, &job_qty, &info);
    auto X = [&](long k, long r, long c) { return G[r + n * c + n * L * k]; };
    for (long k = 0; k < p; ++k) {
        double t = 0.0;
        for (long c = 0; c < L; ++c) t += X(k, c, c);
        run.g[k] = 2.0 * det * t;
    }
    for (long k = 0; k < p; ++k)
        for (long j = 0; j <= k; ++j) {
            double a = 0.0, b = 0.0;
            for (long c = 0; c < L; ++c)
                for (long r = L; r < n; ++r) a += X(k, r, c) * X(j, r, c);
            for (long c = 0; c < L; ++c)
                for (long r = 0; r < L; ++r) b += X(k, r, c) * X(j, c, r);
            run.h[j + p * k] = run.h[k + p * j] = 2.0 * det * (a - b) + run.g[j] * run.g[k] / det;
        }
    if (factor_hessian(run)) {
        std::copy(run.g.begin(), run.g.end(), increment);
        const double yy = solve_factored(run, increment);
        return std::sqrt(yy * static_cast<double>(n - p) / (2.0 * static_cast<double>(p) * det));
    }
    if (!shifted_step(run, increment, 1.0)) {
        run.status = 3;
        return -1.0;
    }
    return 100.0 * run.tolerance;
}

void det_finish(nls_run &run, evaluator_record *ev) {
    run.extra[0] = run.determinant;
    std::copy(run.h_copy.begin(), run.h_copy.end(), run.extra + run.p);
    spread(run.parameters, run.p, ev);
}

// ---- Reweighted least squares --------------------------------------------
// The value is the working response z, the "gradient" its n weights w and
// the "hessian" the n by p model matrix X; each step moves to the weighted
// least-squares coefficients, and every trial is accepted.

void rw_initialise(nls_run &run, evaluator_record *) {
    const long n = run.n, p = run.p;
    run.scratch.assign(n, 0.0);
    run.qraux.assign(p, 0.0);
    run.work.assign(2 * p, 0.0);
    run.pivots.assign(p, 0);
    run.qty.assign(n, 0.0);
    run.jacobian.assign(n * p, 0.0);
    run.calls = 1;
}

double rw_objective(nls_run &run) { return 1.0 / static_cast<double>(run.calls++); }

double rw_step(nls_run &run, double *increment, evaluator_record *) {
    const long n = run.n, p = run.p;
    const double *z = nl_results.value, *w = nl_results.gradient, *X = nl_results.hessian;
    for (long i = 0; i < n; ++i) {
        const double s = std::sqrt(std::fabs(w[i]));
        run.scratch[i] = s;
        run.qty[i] = s * z[i];
        for (long k = 0; k < p; ++k) run.jacobian[i + n * k] = s * X[i + n * k];
    }
    if (!nls_qr_least_squares(run, run.jacobian.data(), n, p, run.qty.data(), increment)) {
        run.status = 3;
        return -1.0;
    }
    for (long k = 0; k < p; ++k) increment[k] -= run.parameters[k];
    double uu = 0.0;
    for (long k = 0; k < p; ++k) {
        double u = 0.0;
        for (long j = k; j < p; ++j) u += run.jacobian[k + n * j] * increment[j];
        run.work[k] = u;
        uu += u * u;
    }
    double rest = 0.0;
    for (long i = p; i < n; ++i) rest += run.qty[i] * run.qty[i];
    return std::sqrt(uu * static_cast<double>(n - p) / (rest * static_cast<double>(p)));
}

void no_finish(nls_run &run, evaluator_record *ev) { spread(run.parameters, run.p, ev); }

// ---- Newton on the sum ---------------------------------------------------

void newton_initialise(nls_run &run, evaluator_record *) { hessian_workspace(run); }

double newton_objective(nls_run &run) {
    double s = 0.0;
    for (long i = 0; i < run.n; ++i) s += nl_results.value[i];
    return s;
}

double newton_step(nls_run &run, double *increment, evaluator_record *) {
    const long n = run.n, p = run.p;
    const double *gradient = nl_results.gradient, *hessian = nl_results.hessian;
    for (long k = 0; k < p; ++k) {
        double s = 0.0;
        for (long i = 0; i < n; ++i) s += gradient[i + n * k];
        run.g[k] = s;
        for (long j = 0; j < p; ++j) {
            double t = 0.0;
            for (long i = 0; i < n; ++i) t += hessian[i + n * j + n * p * k];
            run.h[j + p * k] = t;
        }
    }
    if (factor_hessian(run)) {
        std::copy(run.g.begin(), run.g.end(), increment);
        solve_factored(run, increment);
        double rr = 0.0;
        for (long k = 0; k < p; ++k) {
            increment[k] = -increment[k];
            const double rel = run.parameters[k] != 0.0 ? increment[k] / run.parameters[k] : increment[k];
            rr += rel * rel;
        }
        return std::sqrt(rr);
    }
    if (!shifted_step(run, increment, -1.0)) {
        run.status = 3;
        return -1.0;
    }
    return 100.0 * run.tolerance;
}

}  // namespace

nls_method nls_determinant() { return {det_initialise, det_objective, det_step, det_finish}; }
nls_method nls_reweighted() { return {rw_initialise, rw_objective, rw_step, no_finish}; }
nls_method nls_newton() { return {newton_initialise, newton_objective, newton_step, no_finish}; }
