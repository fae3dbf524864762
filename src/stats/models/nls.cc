// The nls() driver: one damped iteration with step halving around a
// method's objective and step, the S tracer, the difference Jacobian, and
// the two least-squares methods: Gauss-Newton (code 0) and partially
// linear models whose linear coefficients are eliminated (code 1).  Both
// stop on the relative offset: the part of the residuals the Jacobian
// explains against the part it does not.
#include "stats/models/nls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"
#include "stats/models/nls_state.h"
#include "stats/models/nonlinear_frame.h"
#include "storage/storage.h"

namespace {

s_object *resolve_tracer(s_object **trace, evaluator_record *ev) {
    if (!trace || !trace[0]) return nullptr;
    s_object *t = trace[0];
    long mode = t->mode;
    if (mode == S_MODE_MISSING || mode == S_MODE_NULL) return nullptr;
    if (Data_mode(t, ev) == S_MODE_FUNCTION) return t;
    if (mode == S_MODE_CHAR || mode == S_MODE_NAME) {
        const char *name = mode == S_MODE_CHAR ? (t->length > 0 ? t->value.String[0] : "") : t->value.Char;
        return read_fun(make_name(name, ev), nullptr, nullptr, nullptr, ev, 0);
    }
    s_error(ev, "invalid mode for trace pointer (\"%s\")\n\t(should be a function or the name of a function)",
            token_name(mode, ev));
}

void trace_step(nls_run &run, int inner_outer, long iteration, double factor, double criterion,
                double objective) {
    if (!run.tracer) return;
    int32_t io = inner_outer, it = static_cast<int32_t>(iteration);
    void *args[7] = {&io, &it, &factor, &criterion, &objective, run.trial.data(), run.increment.data()};
    char integer[] = "integer", dbl[] = "double";
    char *modes[7] = {integer, integer, dbl, dbl, dbl, dbl, dbl};
    int32_t lengths[7] = {1, 1, 1, 1, 1, static_cast<int32_t>(run.trial.size()),
                          static_cast<int32_t>(run.p)};
    char n1[] = "inner.outer", n2[] = "iteration", n3[] = "step.factor", n4[] = "conv.criterion",
         n5[] = "objective", n6[] = "parameters", n7[] = "increment";
    char *names[7] = {n1, n2, n3, n4, n5, n6, n7};
    void *results[1] = {nullptr};
    // The value is not used: no result is asked for, so a tracer may return NULL.
    s_object *value = call_S(run.tracer, 7, args, modes, lengths, names, 0, results);
    cleanup_call_S(value);
}

double sum_of_squares(const double *x, long from, long to) {
    double s = 0.0;
    for (long i = from; i < to; ++i) s += x[i] * x[i];
    return s;
}

// The relative offset of a vector transformed by Q': its first p elements
// against the rest, with n - p residual degrees of freedom.
double relative_offset(const double *qty, long n, long p) {
    return std::sqrt(sum_of_squares(qty, 0, p) * static_cast<double>(n - p) /
                     (sum_of_squares(qty, p, n) * static_cast<double>(p)));
}

// ---- Gauss-Newton --------------------------------------------------------

void gn_initialise(nls_run &run, evaluator_record *) {
    run.jacobian.assign(run.n * run.p, 0.0);
    run.qraux.assign(run.p, 0.0);
    run.work.assign(2 * run.p, 0.0);
    run.qty.assign(run.n, 0.0);
    run.pivots.assign(run.p, 0);
}

double gn_objective(nls_run &run) { return sum_of_squares(nl_results.value, 0, run.n); }

// The Jacobian of the fitted values at the current parameters, whose
// residuals are base.
void gn_jacobian(nls_run &run, const double *base) {
    const long n = run.n, p = run.p;
    if (run.has_gradient) {
        std::memcpy(run.jacobian.data(), nl_results.gradient, sizeof(double) * n * p);
        return;
    }
    const int32_t pp = static_cast<int32_t>(p), m = static_cast<int32_t>(n), negate = 1;
    nls_diff_gradient(&pp, &m, run.parameters, base, run.jacobian.data(), &negate);
}

double gn_step(nls_run &run, double *increment, evaluator_record *) {
    const long n = run.n, p = run.p;
    run.residuals.assign(nl_results.value, nl_results.value + n);
    gn_jacobian(run, run.residuals.data());
    if (!nls_qr_least_squares(run, run.jacobian.data(), n, p, run.residuals.data(), increment)) {
        run.status = 3;
        return -1.0;
    }
    return relative_offset(run.qty.data(), n, p);
}

void gn_finish(nls_run &run, evaluator_record *ev) {
    const long n = run.n, p = run.p;
    nls_evaluate(run.parameters, p, ev);
    std::memcpy(run.extra, nl_results.value, sizeof(double) * n);
    gn_jacobian(run, run.extra);
    std::memcpy(run.extra + n, run.jacobian.data(), sizeof(double) * n * p);
    spread(run.parameters, p, ev);
}

// ---- Partially linear models ---------------------------------------------
// The model's value is an n by L matrix A; for given nonlinear parameters
// the linear coefficients are the least-squares solution of A b = y, and
// the step is that of Gauss-Newton on the projected residuals.

void pl_initialise(nls_run &run, evaluator_record *) {
    const long n = run.n, p = run.p, L = run.columns, m = std::max(L, p);
    run.trial.assign(p + L, 0.0);
    run.response.assign(run.extra, run.extra + n);
    run.residuals.assign(n, 0.0);
    run.qty.assign(n, 0.0);
    run.projected.assign(n * p, 0.0);
    run.copy.assign(n * L, 0.0);
    run.jacobian.assign(n * L, 0.0);
    run.qraux.assign(m, 0.0);
    run.work.assign(2 * m, 0.0);
    run.pivots.assign(m, 0);
    if (!run.has_gradient) run.derivs.assign(n * L * p, 0.0);
}

// Keeps A, factorises a copy and solves for the linear coefficients (the
// last L elements of the trial vector) and the residuals.
double pl_objective(nls_run &run) {
    const long n = run.n, p = run.p, L = run.columns;
    std::memcpy(run.jacobian.data(), nl_results.value, sizeof(double) * n * L);
    run.copy = run.jacobian;
    if (!nls_full_rank_qr(run, run.copy.data(), n, L)) {
        run.status = 3;
        return -1.0;
    }
    const int nn = static_cast<int>(n), ll = static_cast<int>(L), job = 1110;
    int info = 0;
    double unused = 0.0;  // stand-in for the outputs the job does not select
    dqrsl_(run.copy.data(), &nn, &nn, &ll, run.qraux.data(), run.response.data(), &unused,
           run.qty.data(), run.trial.data() + p, run.residuals.data(), &unused, &job, &info);
    return sum_of_squares(run.residuals.data(), 0, n);
}

// The derivatives of A (n by L by p) at the current parameters, whose
// value the last objective kept.
const double *pl_derivatives(nls_run &run) {
    if (run.has_gradient) return nl_results.gradient;
    const int32_t pp = static_cast<int32_t>(run.p), m = static_cast<int32_t>(run.n * run.columns),
                  negate = 0;
    nls_diff_gradient(&pp, &m, run.parameters, run.jacobian.data(), run.derivs.data(), &negate);
    return run.derivs.data();
}

// F(., k) := dA(., ., k) b: the derivative of the fitted values A b.
void pl_fitted_derivatives(nls_run &run, const double *dA, double *F) {
    const long n = run.n, p = run.p, L = run.columns;
    const double *beta = run.trial.data() + p;
    for (long k = 0; k < p; ++k)
        for (long i = 0; i < n; ++i) {
            double s = 0.0;
            for (long j = 0; j < L; ++j) s += dA[i + n * j + n * L * k] * beta[j];
            F[i + n * k] = s;
        }
}

double pl_step(nls_run &run, double *increment, evaluator_record *) {
    const long n = run.n, p = run.p, L = run.columns;
    const double *dA = pl_derivatives(run);
    double *F = run.projected.data();
    pl_fitted_derivatives(run, dA, F);
    const int nn = static_cast<int>(n), ll = static_cast<int>(L), pp = static_cast<int>(p);
    int info = 0;
    const int job_qty = 1000;
    double unused = 0.0;  // stand-in for the outputs the job does not select
    dqrsl1_(run.copy.data(), &nn, run.qraux.data(), &ll, F, &pp, F, &unused, &job_qty, &info);
    if (info != 0) {
        run.status = 4;
        return -1.0;
    }
    // The first L rows take the part of the derivative that moves the
    // linear coefficients: R^-T dA(., ., k)' r.
    const int transposed_upper = 11;
    for (long k = 0; k < p; ++k) {
        for (long j = 0; j < L; ++j) {
            const double *column = dA + n * j + n * L * k;
            double s = 0.0;
            for (long i = 0; i < n; ++i) s += column[i] * run.residuals[i];
            F[j + n * k] = s;
        }
        dtrsl_(run.copy.data(), &nn, &ll, F + n * k, &transposed_upper, &info);
    }
    std::fill(run.qty.begin(), run.qty.begin() + L, 0.0);
    if (!nls_qr_least_squares(run, F, n, p, run.qty.data(), increment)) {
        run.status = 5;
        return -1.0;
    }
    return relative_offset(run.qty.data(), n, p);
}

// The linear coefficients, A and the derivatives all belong to the
// returned parameters, also after a stop on a rejected trial.
void pl_finish(nls_run &run, evaluator_record *ev) {
    const long n = run.n, p = run.p, L = run.columns;
    nls_evaluate(run.parameters, p, ev);
    const int status = run.status;
    run.status = 0;
    pl_objective(run);
    if (status != 0 || run.status == 0) run.status = status;
    std::memcpy(run.parameters + p, run.trial.data() + p, sizeof(double) * L);
    std::memcpy(run.extra + n * (p + 1), run.jacobian.data(), sizeof(double) * n * L);
    pl_fitted_derivatives(run, pl_derivatives(run), run.extra + n);
    std::memcpy(run.extra, run.residuals.data(), sizeof(double) * n);
    spread(run.parameters, p, ev);
}

// ---- The iteration -------------------------------------------------------

void iterate(nls_run &run, evaluator_record *ev) {
    const long p = run.p;
    std::copy(run.parameters, run.parameters + p, run.trial.begin());
    nls_evaluate(run.parameters, p, ev);
    run.status = 0;
    double objective = run.method.objective(run);
    if (run.status != 0) return;
    double factor = 1.0, criterion = 0.0, previous = objective;
    long iteration = 1;
    if (run.max_iterations < 1) {
        run.status = 2;
        return;
    }
    for (;;) {
        criterion = run.method.step(run, run.increment.data(), ev);
        if (run.status != 0) return;
        trace_step(run, 1, iteration, factor, criterion, objective);
        if (criterion < run.tolerance) return;
        for (;;) {
            if (factor < run.min_factor) {
                run.status = 1;
                return;
            }
            for (long i = 0; i < p; ++i) run.trial[i] = factor * run.increment[i] + run.parameters[i];
            // A step too small to move any parameter: the point is a minimum
            // to the precision of the parameters.  Near the rounding level of
            // the residuals no step lowers the objective, so without this the
            // halving would end in a failure at the solution.
            if (std::equal(run.trial.begin(), run.trial.begin() + p, run.parameters)) return;
            nls_evaluate(run.trial.data(), p, ev);
            objective = run.method.objective(run);
            if (run.status != 0) return;
            trace_step(run, 0, iteration, factor, criterion, objective);
            factor /= 2.0;
            if (objective < previous) break;
        }
        factor = std::min(4.0 * factor, 1.0);
        previous = objective;
        std::memcpy(run.parameters, run.trial.data(), sizeof(double) * p);
        if (++iteration > run.max_iterations) {
            run.status = 2;
            return;
        }
    }
}

}  // namespace

void nls_evaluate(const double *x, long p, evaluator_record *ev) {
    spread(x, p, ev);
    eval_model(1, ev);
}

bool nls_full_rank_qr(nls_run &run, double *a, long n, long k) {
    std::iota(run.pivots.begin(), run.pivots.begin() + k, 1);
    const int nn = static_cast<int>(n), kk = static_cast<int>(k);
    int rank = 0;
    dqrdca_(a, &nn, &nn, &kk, run.qraux.data(), run.pivots.data(), run.work.data(), &rank,
            &nls_sqrt_eps);
    if (rank < k) return false;
    for (long j = 0; j < k; ++j)
        if (!std::isfinite(a[j + n * j]) || a[j + n * j] == 0.0) return false;
    return true;
}

bool nls_qr_least_squares(nls_run &run, double *a, long n, long k, double *y, double *coefficients) {
    if (!nls_full_rank_qr(run, a, n, k)) return false;
    const int nn = static_cast<int>(n), kk = static_cast<int>(k), job = 1100;
    int info = 0;
    double unused = 0.0;  // stand-in for the outputs the job does not select
    dqrsl_(a, &nn, &nn, &kk, run.qraux.data(), y, &unused, run.qty.data(), coefficients, &unused,
           &unused, &job, &info);
    return true;
}

nls_method nls_gauss_newton() { return {gn_initialise, gn_objective, gn_step, gn_finish}; }
nls_method nls_partially_linear() { return {pl_initialise, pl_objective, pl_step, pl_finish}; }

extern "C" {

void nls_diff_gradient(const int32_t *p, const int32_t *m, double *x, const double *base,
                       double *out, const int32_t *negate) {
    evaluator_record *ev = S_evaluator;
    for (long k = 0; k < *p; ++k) {
        const double saved = x[k];
        double h = std::fabs(x[k]) >= nls_small_x ? nls_sqrt_eps * std::fabs(x[k]) : nls_sqrt_eps;
        x[k] = x[k] + h;
        spread(x, *p, ev);
        eval_model(0, ev);
        const double divisor = *negate ? -h : h;
        const double *value = nl_results.value;
        for (long i = 0; i < *m; ++i) out[i + *m * k] = (value[i] - base[i]) / divisor;
        x[k] = saved;
    }
}

void do_nls(double *parameters, int32_t *dims, double *control, double *extra, s_object **trace) {
    evaluator_record *ev = S_evaluator;
    nl_fit_guard guard(ev);
    nls_run run;
    run.p = dims[0];
    run.has_gradient = dims[1] != 0;
    run.n = dims[2];
    run.columns = dims[3];
    run.parameters = parameters;
    run.extra = extra;
    const long method = static_cast<long>(control[0]);
    run.max_iterations = static_cast<long>(control[1]);
    run.min_factor = control[2];
    run.tolerance = std::fabs(control[3]);
    run.tracer = resolve_tracer(trace, ev);
    run.trial.assign(run.p, 0.0);
    run.increment.assign(run.p, 0.0);
    switch (method) {
    case 0: run.method = nls_gauss_newton(); break;
    case 1: run.method = nls_partially_linear(); break;
    case 2: run.method = nls_determinant(); break;
    case 3: run.method = nls_reweighted(); break;
    case 5: run.method = nls_newton(); break;
    default: s_error(ev, "Unknown iterative method to do_nls");
    }
    // The model's value is n rows of L columns for the matrix-valued methods.
    const bool matrix = method == 1 || method == 2;
    if (matrix && run.columns < 1)
        s_error(ev, "nls method %ld needs the number of columns of the model (%ld given)", method,
                run.columns);
    const long values = matrix ? run.n * run.columns : run.n;
    if (run.p != nl_parameter_count() || values != nl_value_count())
        s_error(ev, "do_nls given %ld parameters and %ld values for a model with %ld and %ld",
                run.p, values, nl_parameter_count(), nl_value_count());
    if (run.has_gradient && nl_level() < 1)
        s_error(ev, "The model has gradients but none were returned");
    if ((method == 3 || method == 5) && nl_level() < 2)
        s_error(ev, "nls method %ld needs a model that returns \"gradient\" and \"hessian\"", method);
    // Newton's method sums the values and their derivatives, so one value
    // can carry any number of parameters; the least-squares criteria need
    // as many values as parameters.
    if (method != 5 && run.n < run.p)
        s_error(ev, "The model has %ld values for %ld parameters", run.n, run.p);
    run.method.initialise(run, ev);
    iterate(run, ev);
    run.method.finish(run, ev);
    control[4] = run.status;
}

}  // extern "C"
