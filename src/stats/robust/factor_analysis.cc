// Maximum-likelihood uniquenesses of the k-factor model: a Newton method in
// log(psi) with box bounds on sqrt(psi), the best of several starts, an
// approximate Hessian first and the exact one near the solution, and the
// final eigen decomposition the S caller forms the loadings from.
#include "stats/robust/factor_analysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi_types.h"
#include "numerical/linear_algebra/linear_algebra.h"

// Screens the starting vectors with an eigenvalue objective, then repeats Newton steps in 2 log(s)
// until one made with the exact Hessian passes the convergence test. mle_fit owns the eigen work
// and the current derivatives, newton_solver turns those into a direction, and S_factor_mle
// searches along it and picks the Hessian. The objective and the derivatives share the buffers a,
// w and z, so eigenvalues left by one call are overwritten by the next. An eigen solver failure
// leaves through s_error_text, while a linear solver failure comes back as false and selects a
// fallback.
KELB_ARG_SIGNATURES(robust_factor_signatures) = {
    {"S_factor_mle",
     "cinv:dbl[p*(p+1)/2] p:int k:int s:dbl[p] values:dbl[p] vectors:dbl[p*p] ifail:int[p] "
     "starts:dbl[p*nstart] fmin:dbl[1] bounds:dbl[2*p] nstart:int iter:int[3] tol:dbl[4]"},
};

namespace {

constexpr double HUGE_VALUE = 1e150;  // "infinite" in the objective and the gradient checks

// One fit: C packed lower by columns, the work of the eigen and linear
// solvers, and the current gradient and Hessian (kept when a new one is
// out of range).
struct mle_fit {
    int p, k;
    const double *cinv;
    double abstol;
    evaluator_record *ev;
    std::vector<double> a, work, w, z, g, h;
    std::vector<int> iwork, ifail;

    // packed() runs inside the initialiser list and reads p, so p has to stay declared ahead of
    // the vectors. One work buffer serves both eigen routines, hence the larger of two sizes: p =
    // 4 gives max(10, 32) = 32.
    mle_fit(int p_, int k_, const double *c, double tol0, evaluator_record *e)
        : p(p_), k(k_), cinv(c), abstol(tol0), ev(e), a(packed()), work(std::max<size_t>(packed(), 8 * size_t(p))),
          w(size_t(p)), z(size_t(p) * size_t(p)), g(size_t(p)), h(packed()), iwork(5 * size_t(p)), ifail(size_t(p)) {}

    size_t packed() const { return size_t(p) * size_t(p + 1) / 2; }

    // Forms diag(s) C diag(s) in the packed order of cinv. The eigen routines receive a as
    // writable storage, so it is formed anew before each call.
    void form_a(const double *s) {
        size_t at = 0;
        for (int c = 0; c < p; c++)
            for (int r = c; r < p; r++, at++) a[at] = cinv[at] * s[r] * s[c];
    }

    // All eigenvalues (ascending) and vectors of A(s) into w and z.
    void decompose(const double *s, const char *failure) {
        form_a(s);
        int m = 0, info = 0, il = 1, iu = p;
        const double vl = 0, vu = 0;
        eigvva_(&p, a.data(), &vl, &vu, &il, &iu, &abstol, &m, w.data(), z.data(), &p, work.data(), iwork.data(),
                ifail.data(), &info);
        if (info != 0) s_error_text(failure, ev);
    }

    // The sum of log(theta) + 1/theta over the p - k largest eigenvalues.
    double objective(const double *s) {
        if (k >= p) return 0;
        form_a(s);
        // Positions k+1..p of the ascending order are the p - k largest eigenvalues, and they land
        // in w[0..p-k), not at their own index.
        int m = 0, info = 0, il = k + 1, iu = p, one = 1;
        const double vl = 0, vu = 0;
        eigvni_(&p, a.data(), &vl, &vu, &il, &iu, &abstol, &m, w.data(), z.data(), &one, work.data(),
                iwork.data(), ifail.data(), &info);
        if (info != 0) s_error_text("eigen decomposition in f_o failed, try another start", ev);
        double f = 0;
        for (int i = 0; i < p - k; i++) {
            // The logarithm needs a positive eigenvalue; the huge value makes the choice of start
            // and the step search pass over such a point without stopping the run.
            if (w[size_t(i)] <= 0) return HUGE_VALUE;
            // Each term is at least 1, reached at theta = 1; theta = 2 gives 0.693 + 0.5 = 1.193.
            // The sum is therefore at least p - k, which the caller subtracts at the end.
            f += std::log(w[size_t(i)]) + 1 / w[size_t(i)];
        }
        return f;
    }

    double omega(int i, int m) const { return z[size_t(i) + size_t(m) * size_t(p)]; }

    // Derivatives are taken in log(psi), where a unit change of log(psi_i) moves an eigenvalue
    // theta by theta * omega_i^2. An early return keeps the older g or h for the next Newton step,
    // although w and z are already new.
    void gradient_hessian(const double *s, bool exact) {
        decompose(s, "eigen decomposition in f_g failed, try another start");
        for (int m = k; m < p; m++)
            if (w[size_t(m)] <= 0) return;
        std::vector<double> t(size_t(p), 0.0);
        for (int m = k; m < p; m++)
            for (int i = 0; i < p; i++) t[size_t(i)] += (1 - 1 / w[size_t(m)]) * omega(i, m) * omega(i, m);
        // A NaN fails this comparison as well, so g is replaced as a whole or not at all.
        if (std::all_of(t.begin(), t.end(), [](double v) { return std::fabs(v) <= HUGE_VALUE; })) g = t;
        std::vector<double> nh(packed());
        size_t at = 0;
        for (int c = 0; c < p; c++)
            for (int r = c; r < p; r++, at++) {
                double v = 0;
                // The approximate form squares the projection on the upper eigenvectors. The exact
                // one divides by gaps between the p - k upper and the k lower eigenvalues.
                if (!exact) {
                    for (int m = k; m < p; m++) v += omega(r, m) * omega(c, m);
                    v *= v;
                } else {
                    for (int m = k; m < p; m++) {
                        double b = r == c ? 1 : 0;
                        for (int j = 0; j < k; j++)
                            b += (w[size_t(m)] + w[size_t(j)] - 2) / (w[size_t(m)] - w[size_t(j)]) * omega(r, j) * omega(c, j);
                        v += b * omega(r, m) * omega(c, m);
                    }
                    // The diagonal subtracts the gradient, so g has to be settled before this
                    // loop.
                    if (r == c) v -= g[size_t(r)];
                }
                if (std::fabs(v) > HUGE_VALUE) return;
                nh[at] = v;
            }
        h = nh;
    }
};

// Index into the lower triangle stored by columns, for either order of r and c. With p = 4, r = 3,
// c = 2 it is 8 - 1 + 1 = 8; for c = 0 the wrapped c - 1 is multiplied by zero.
size_t packed_at(int p, int r, int c) {
    if (r < c) std::swap(r, c);
    return size_t(c) * size_t(p) - size_t(c) * size_t(c - 1) / 2 + size_t(r - c);
}

// Clears row and column i but keeps the diagonal, so variable i no longer influences the step of
// the others.
void decouple(std::vector<double> &h, int p, int i) {
    for (int j = 0; j < p; j++)
        if (j != i) h[packed_at(p, i, j)] = 0;
}

// Solves H delta = g for one right-hand side; H itself is left alone (the
// solver may equilibrate its copy).  True when solved.
struct newton_solver {
    int p;
    std::vector<double> ap, afp, scale, b, x, work;
    std::vector<int> iwork;
    explicit newton_solver(int p_)
        : p(p_), ap(size_t(p) * size_t(p + 1) / 2), afp(ap.size()), scale(size_t(p)), b(size_t(p)), x(size_t(p)),
          work(3 * size_t(p)), iwork(size_t(p)) {}
    // ap and b are refilled on each call, so a retry with another ridge starts from the unmodified
    // system. delta is written on success only.
    bool solve(const std::vector<double> &h, const std::vector<double> &g, double ridge, std::vector<double> &delta) {
        ap = h;
        if (ridge != 0)
            for (int i = 0; i < p; i++) ap[packed_at(p, i, i)] += ridge;
        b = g;
        int one = 1, info = 0;
        double rcond = 0, ferr = 0, berr = 0;
        solpak_(&p, &one, ap.data(), afp.data(), scale.data(), b.data(), &p, x.data(), &p, &rcond, &ferr, &berr,
                work.data(), iwork.data(), &info);
        if (info != 0) return false;
        delta = x;
        return true;
    }
};

}  // namespace

extern "C" {

void S_factor_mle(const double *cinv, const int32_t *p_, const int32_t *k_, double *s, double *values, double *vectors,
                  int32_t *, double *starts, double *fmin, const double *bounds, const int32_t *nstart_,
                  int32_t *iter, const double *tol) {
    evaluator_record *ev = S_evaluator;
    const int p = *p_, k = *k_, nstart = *nstart_;
    if (k < 1 || k >= p) s_error(ev, "S_factor_mle: %d factors need more than %d variables", k, p);
    const size_t np = size_t(p) * size_t(p + 1) / 2;
    for (size_t i = 0; i < np; i++)
        if (!std::isfinite(cinv[i])) s_error_text("S_factor_mle: the inverse covariance has a value that is not finite", ev);
    if (nstart < 1) s_error_text("S_factor_mle: no starting values", ev);
    auto lower = [&](int i) { return bounds[2 * i]; };
    auto upper = [&](int i) { return bounds[2 * i + 1]; };
    mle_fit fit(p, k, cinv, tol[0], ev);

    // The start with the smallest objective, judged inside the bounds but taken as given.
    const size_t np1 = static_cast<size_t>(p);
    std::vector<double> trial(np1), best(np1), delta(np1);
    int chosen = 0;
    double fchosen = 0;
    for (int j = 0; j < nstart; j++) {
        // std::clamp needs ordered limits; when the bounds cross, the max collapses both to the
        // lower one.
        for (int i = 0; i < p; i++) trial[size_t(i)] = std::clamp(starts[i + size_t(j) * p], lower(i), std::max(lower(i), upper(i)));
        const double f = fit.objective(trial.data());
        if (j == 0 || f < fchosen) {
            fchosen = f;
            chosen = j;
        }
    }
    for (int i = 0; i < p; i++) s[i] = starts[i + size_t(chosen) * p];

    const int maxit = iter[0], nhalf = iter[1], nswitch = iter[2];
    const double ridge = tol[1], ftol = tol[2], xtol = std::sqrt(tol[3]);
    double fbest = fit.objective(s);
    bool exact = false;
    // na and ne count iterations with the approximate and the exact Hessian. ne restarts at each
    // switch to the exact form, na when the exact form is given up.
    int na = 0, ne = 0;
    newton_solver solver(p);
    std::vector<char> fixed(np1, 0);
    auto step_point = [&](double lambda, std::vector<double> &out) {
        for (int i = 0; i < p; i++) {
            // psi = s^2, so log(psi) is 2 log(s) and the square root leads back to s. The cap of
            // 700 keeps exp below the overflow of a double, near 709.
            const double e = std::min(2 * std::log(s[i]) - lambda * delta[size_t(i)], 700.0);
            out[size_t(i)] = std::clamp(std::sqrt(std::exp(e)), lower(i), std::max(lower(i), upper(i)));
        }
    };
    for (int it = 0; it < maxit; it++) {
        fit.gradient_hessian(s, exact);
        std::vector<double> &h = fit.h;
        // A variable at its lower bound is cut off from the others, so that its clamped step does
        // not distort theirs.
        for (int i = 0; i < p; i++)
            if (s[i] <= lower(i)) decouple(h, p, i);
        if (exact) ne++;
        else na++;
        if (!solver.solve(h, fit.g, 0, delta)) {
            if (!exact) {
                int m = 1;
                // Raises the diagonal by 1, 2, ... up to 100 times the ridge until the system can
                // be solved.
                while (!solver.solve(h, fit.g, m * ridge, delta))
                    if (++m > 100) s_error_text("problem proceeding with optimization, try another start", ev);
            } else if (ne == 1 && na == 1) {
                // Release: hold the variables at or below their bounds, then
                // the smallest free ones, until the system is solvable.
                for (int i = 0; i < p; i++)
                    if (s[i] <= lower(i)) fixed[size_t(i)] = 1;
                for (;;) {
                    int pick = -1;
                    for (int i = 0; i < p; i++)
                        if (!fixed[size_t(i)] && s[i] < HUGE_VALUE && (pick < 0 || s[i] < s[pick])) pick = i;
                    if (pick < 0) break;
                    fixed[size_t(pick)] = 1;
                    decouple(h, p, pick);
                    if (solver.solve(h, fit.g, 0, delta)) break;
                }
                exact = false;
            } else {
                exact = false;
                // With na at zero, an exact failure after just one more approximate iteration
                // enters the release branch above, which keeps the two forms from alternating. The
                // continue uses up an iteration without moving s.
                na = 0;
                continue;
            }
        }
        step_point(1, trial);
        double fnew = fit.objective(trial.data());
        best = trial;
        double lambda = 0.8;
        // j becomes the number of shorter steps tried before the search stopped; it stays at nhalf
        // when the search runs out.
        int j = nhalf;
        for (int tries = 1; tries <= nhalf; tries++) {
            step_point(lambda, trial);
            const double f = fit.objective(trial.data());
            if (f < fnew) {
                fnew = f;
                best = trial;
            } else if (fnew < fbest) {
                // Halving ends once a shorter step no longer helps and the best one already beats
                // fbest. If the full step and 0.8 both improve and 0.4 does not, j is 1.
                j = tries - 1;
                break;
            }
            lambda /= 2;
        }
        // A step that fails to lower the objective gives a quotient of zero or less and also
        // passes for a nonnegative ftol; s then stays where it is.
        bool converged = (fbest - fnew) / fbest <= ftol;
        if (!converged) {
            converged = true;
            for (int i = 0; i < p; i++)
                if (!(std::fabs(s[i] - best[size_t(i)]) <= xtol)) converged = false;
        }
        // Convergence under the approximate Hessian only triggers the switch, as does a step that
        // needed nswitch or more reductions. The run can therefore end early only from an exact
        // iteration.
        if (!exact && (converged || j >= nswitch)) {
            exact = true;
            ne = 0;
            converged = false;
        }
        if (fnew < fbest) {
            fbest = fnew;
            std::copy(best.begin(), best.end(), s);
        }
        if (converged) {
            iter[0] = it + 1;
            break;
        }
    }
    *fmin = fit.objective(s) - (p - k);
    // The objective call just before left only p - k eigenvalues in w, so the full decomposition
    // has to come after it.
    fit.decompose(s, "eigen decomposition in S_f failed, try another start");
    std::copy(fit.w.begin(), fit.w.end(), values);
    std::copy(fit.z.begin(), fit.z.end(), vectors);
}

}  // extern "C"
