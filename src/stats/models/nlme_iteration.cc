// The nonlinear mixed-effects iteration: penalised nonlinear least squares
// for the fixed and random effects at a given variance factor, over the
// nonlinear model frame.  Each step linearises the model, solves the linear
// mixed-effects problem by the group reduction, and halves its way to a
// trial that lowers the penalised objective.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "stats/models/mixed_effects.h"
#include "stats/models/nonlinear_frame.h"

namespace {

// One fit, from the start to the end of one do_nlme call.  The fit guard
// of the model frame keeps a second fit (a model that calls nlme) out.
struct nlme_fit {
    int p = 0, q = 0, N = 0, M = 0, Nall = 0;
    long columns = 0;  // 1 + q + p
    const double *lambda = nullptr, *weights = nullptr, *L = nullptr, *delta = nullptr;
    const int32_t *ng = nullptr, *og = nullptr, *mask = nullptr;
    bool correlated = false, weighted = false;
    std::vector<int> group;      // 0-based group of each used row
    std::vector<double> values;  // N (1 + q + p): r, then Z, then X, transformed
    std::vector<long> block;     // start of each group's factor in lambda
};

double squares(const double *x, long n) { return strided_dot(x, 1, x, 1, n); }

// Copies the last model value, dropping the rows the mask leaves out.
void take_values(const nlme_fit &fit, std::vector<double> &out) {
    const double *v = nl_results.value;
    const long all = long(fit.Nall) * fit.columns;
    out.resize(long(fit.N) * fit.columns);
    if (fit.N == fit.Nall) {
        std::memcpy(out.data(), v, sizeof(double) * all);
        return;
    }
    long kept = 0;
    for (long i = 0; i < all; ++i)
        if (fit.mask[i] != 0) out[kept++] = v[i];
}

// Evaluates the model at par and returns the penalised objective.
double objective(nlme_fit &fit, const double *par, evaluator_record *ev) {
    const long npar = fit.p + long(fit.q) * fit.M;
    spread(par, npar, ev);
    eval_model(1, ev);
    take_values(fit, fit.values);
    const long N = fit.N;
    double *v = fit.values.data();
    if (fit.weighted)
        for (long c = 0; c < fit.columns; ++c)
            for (long k = 0; k < N; ++k) v[c * N + k] *= fit.weights[k];
    if (fit.correlated) {
        for (int i = 0; i < fit.M; ++i) {
            int n = fit.ng[i], job = 11, info = 0;
            if (n == 0) continue;
            double *R = const_cast<double *>(fit.lambda + fit.block[i]);
            for (long c = 0; c < fit.columns; ++c) {
                dtrsl_(R, &n, &n, v + c * N + fit.og[i], &job, &info);
                if (info != 0)
                    s_error(ev, "the correlation factor of group %d is singular", i + 1);
            }
        }
    }
    double f = squares(v, N);
    const int q = fit.q;
    const double *b = par + fit.p;
    for (int i = 0; i < fit.M; ++i)
        for (int r = 0; r < q; ++r) {
            const double d = strided_dot(fit.delta + r, q, b + long(i) * q, 1, q);
            f += d * d;
        }
    return f;
}

// The linearised problem at par: the increment towards its solution, and
// the convergence criterion against the objective f.
double linear_step(nlme_fit &fit, const double *par, double f, double *increment) {
    const int p = fit.p, q = fit.q, N = fit.N, M = fit.M;
    double *r = fit.values.data(), *Z = r + N, *X = Z + long(N) * q;
    const double *beta = par, *b = par + p;
    for (long k = 0; k < N; ++k) {
        const double *bk = b + long(fit.group[k]) * q;
        r[k] += strided_dot(Z + k, N, bk, 1, q) + strided_dot(X + k, N, beta, 1, p);
    }
    int32_t dims[5] = {p, q, N, M, 0};
    const long Mq = long(M) * q;
    std::vector<double> r11t(Mq * q > 0 ? Mq * q : 1), r10(Mq * p > 0 ? Mq * p : 1), c1(Mq > 0 ? Mq : 1),
        r00(long(p) * p > 0 ? long(p) * p : 1), c0(p > 0 ? p : 1);
    std::vector<int32_t> k(M > 0 ? M : 1);
    double S = 0;
    int32_t ext = 0;
    lme_dcomp(Z, r, fit.ng, fit.og, nullptr, dims, r11t.data(), r10.data(), c1.data(), r00.data(), c0.data(),
              &S, k.data(), &ext);
    // lme_loglik's estimates give beta-hat and v_i = R11_i' T_i T_i' u_i
    // in the places of the group residuals.
    std::vector<double> bhat(p > 0 ? p : 1, 0.0), rbeta(long(p) * p > 0 ? long(p) * p : 1),
        resid(Mq + ext > 0 ? Mq + ext : 1);
    double sigma = 0, unused = 0;
    const int32_t estimates = 1;
    lme_loglik(fit.L, dims, r11t.data(), r10.data(), c1.data(), r00.data(), c0.data(), &S, k.data(), &estimates,
               bhat.data(), rbeta.data(), resid.data(), &sigma, &unused, &ext);
    std::vector<double> u(q > 0 ? q : 1), z(q > 0 ? q : 1), v(q > 0 ? q : 1);
    for (int i = 0; i < M; ++i) {
        const int ki = k[i];
        const double *R10 = r10.data() + long(i) * q * p, *R11t = r11t.data() + long(i) * q * q;
        for (int j = 0; j < ki; ++j) u[j] = strided_dot(R10 + j, ki, bhat.data(), 1, p) - c1[long(i) * q + j];
        const double *vi = resid.data() + long(i) * q;
        for (int j = 0; j < q; ++j) z[j] = strided_dot(fit.L + j, q, vi, 1, q);
        S += squares(z.data(), q);
        for (int j = 0; j < q; ++j) v[j] = strided_dot(fit.L + long(j) * q, 1, z.data(), 1, q);
        for (int j = 0; j < ki; ++j) {
            const double d = strided_dot(R11t + long(j) * q, 1, v.data(), 1, q) - u[j];
            S += d * d;
        }
        for (int j = 0; j < q; ++j) increment[p + long(i) * q + j] = -v[j] - b[long(i) * q + j];
    }
    if (ext != 0)
        for (int j = 0; j < p; ++j) {
            const double d = strided_dot(r00.data() + j, p, bhat.data(), 1, p) - c0[j];
            S += d * d;
        }
    for (int j = 0; j < p; ++j) increment[j] = bhat[j] - beta[j];
    // An exact fit has f = S = 0: nothing is left to gain.
    const double gap = std::fabs(f - S);
    if (gap == 0) return 0;
    return std::sqrt((double(N) - p) * gap / ((p + double(q) * M) * S));
}

}  // namespace

// The lengths of the model vector, the mask and argument 6 are products of
// dims.  The correlation factors take sum n_i^2 doubles, which a signature
// cannot state: their vector must hold M nmax^2 (nlme_lambda's bound) and
// the routine holds every block inside the N rows' factors it is told of.
KELB_ARG_SIGNATURES(nlme_iteration_signatures) = {
    {"do_nlme", "parameters:dbl[dims@1+dims@2*dims@4] lambda:any weights:dbl[pos(wflag)*dims@3] dims:int[6] "
                "settings:dbl[6] out:dbl[dims@3*(1+dims@2+dims@1)] L:dbl[dims@2*dims@2] "
                "delta:dbl[dims@2*dims@2] codes:int[dims@6] ng:int[dims@4] og:int[dims@4] unused:any "
                "cflag:int wflag:int mask:int[dims@6*(1+dims@2+dims@1)]"},
};

extern "C" {

void do_nlme(double *parameters, const double *lambda, const double *weights, const int32_t *dims,
             double *settings, double *out, const double *L, const double *delta, const int32_t *codes,
             const int32_t *ng, const int32_t *og, void *, const int32_t *cflag, const int32_t *wflag,
             const int32_t *mask) {
    evaluator_record *ev = S_evaluator;
    nl_fit_guard guard(ev);
    nlme_fit fit;
    fit.p = dims[0];
    fit.q = dims[1];
    fit.N = dims[2];
    fit.M = dims[3];
    fit.Nall = dims[5];
    fit.columns = 1 + long(fit.q) + fit.p;
    fit.lambda = lambda;
    fit.weights = weights;
    fit.L = L;
    fit.delta = delta;
    fit.ng = ng;
    fit.og = og;
    fit.mask = mask;
    fit.correlated = *cflag != 0;
    fit.weighted = *wflag != 0;
    if (fit.N < 1 || fit.M < 1 || fit.N > fit.Nall)
        s_error(ev, "do_nlme needs 1 <= N <= Nall and at least one group (N = %d, Nall = %d, M = %d)", fit.N,
                fit.Nall, fit.M);
    const long npar = fit.p + long(fit.q) * fit.M;
    const long expected = long(fit.Nall) * fit.columns;
    // The model's value is read only once its length is known to be right.
    if (nl_parameter_count() != npar)
        s_error(ev, "the nonlinear model has %ld parameters where do_nlme expects %ld", nl_parameter_count(), npar);
    if (nl_value_count() != expected)
        s_error(ev, "the model expression returned %ld values where %ld (%d * (1 + %d + %d)) were expected",
                nl_value_count(), expected, fit.Nall, fit.q, fit.p);
    long rows = 0;
    for (int i = 0; i < fit.M; ++i) {
        if (ng[i] < 0 || og[i] < 0 || long(og[i]) + ng[i] > fit.N)
            s_error(ev, "group %d's rows lie outside the %d observations", i + 1, fit.N);
        fit.block.push_back(rows);
        rows += long(ng[i]) * ng[i];
    }
    if (fit.N != fit.Nall) {
        long kept = 0;
        for (long i = 0; i < expected; ++i) kept += mask[i] != 0;
        if (kept != long(fit.N) * fit.columns)
            s_error(ev, "the row mask keeps %ld values where %ld were expected", kept, long(fit.N) * fit.columns);
    }
    // Group index of each used row: its run among the kept codes.
    fit.group.reserve(fit.N);
    for (long i = 0, previous = 0; i < fit.Nall; ++i) {
        if (fit.N != fit.Nall && mask[i] == 0) continue;
        const long g = fit.group.empty() ? 0 : fit.group.back() + (codes[i] != codes[previous] ? 1 : 0);
        if (g >= fit.M) s_error(ev, "the group codes have more runs than the %d groups", fit.M);
        fit.group.push_back(int(g));
        previous = i;
    }
    if (long(fit.group.size()) != fit.N)
        s_error(ev, "the row mask keeps %ld rows where %d were expected", long(fit.group.size()), fit.N);

    const long limit = long(settings[0]);
    const double min_factor = settings[1], tolerance = std::fabs(settings[2]);
    std::vector<double> trial(npar), increment(npar);
    double f = objective(fit, parameters, ev), factor = 1;
    int status = 0;
    long iteration = 1;
    for (;; ++iteration) {
        if (iteration > limit) {
            status = 2;
            --iteration;
            break;
        }
        if (linear_step(fit, parameters, f, increment.data()) < tolerance) break;
        double ftrial = f;
        bool stopped = false;
        do {
            if (factor < min_factor) {
                stopped = true;
                break;
            }
            for (long j = 0; j < npar; ++j) trial[j] = parameters[j] + factor * increment[j];
            ftrial = objective(fit, trial.data(), ev);
            factor /= 2;
        } while (!(ftrial < f));
        if (stopped) {
            status = 1;
            break;
        }
        factor = std::fmin(4 * factor, 1.0);
        f = ftrial;
        std::memcpy(parameters, trial.data(), sizeof(double) * npar);
    }
    spread(parameters, npar, ev);
    eval_model(1, ev);
    std::vector<double> plain;
    take_values(fit, plain);
    std::memcpy(out, plain.data(), sizeof(double) * plain.size());
    settings[3] = status;
    settings[4] = double(iteration);
    settings[5] = f;
}

}  // extern "C"
