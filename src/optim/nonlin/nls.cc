// The nls() driver: one damped iteration with step halving around a
// method's objective and step, and the Gauss-Newton method, whose step
// solves the least-squares problem of the Jacobian by a Householder QR.
// The convergence criterion is the relative offset: the part of the
// residuals the Jacobian explains against the part it does not.
#include "optim/nonlin/nls.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/evaluator.h"
#include "core/tokens.h"
#include "db/fcache.h"
#include "linpack/linpack.h"
#include "optim/nonlin/model_frame.h"
#include "storage/data_part.h"
#include "storage/names.h"

namespace {

// This is 2 to the power -26, the square root of the double precision epsilon. It serves both as
// the relative difference step and as the rank tolerance.
const double sqrt_eps = 1.4901161193847656e-08;
const double small_x = 100.0 * 2.2250738585072014e-308;

// The working storage of one fit. parameters is the caller's array and holds the last accepted
// point, while trial holds the candidate. status is 0 for converged, 1 for a step factor below its
// minimum, 2 for the iteration limit and 3 for a rank deficient Jacobian.
struct nls_run {
    long p = 0, n = 0;
    bool has_gradient = false;
    double *parameters = nullptr;
    std::vector<double> trial, increment;
    long max_iterations = 0;
    double min_factor = 0, tolerance = 0;
    int status = 0;
    s_object *tracer = nullptr;
    // Gauss-Newton work: the Jacobian and its QR, the residuals.
    std::vector<double> jacobian, qraux, work, qty, residuals;
    std::vector<int> pivots;
};

s_object *resolve_tracer(s_object **trace, evaluator_record *ev) {
    // Returns null when no tracing is wanted, which trace_step takes as a cue to do nothing. A
    // function is used as it is, and a string or name is looked up as a function.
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
    // The arguments go by address as "integer", so the counters need 32-bit copies.
    int32_t io = inner_outer, it = static_cast<int32_t>(iteration);
    void *args[7] = {&io, &it, &factor, &criterion, &objective, run.trial.data(), run.increment.data()};
    char integer[] = "integer", dbl[] = "double";
    char *modes[7] = {integer, integer, dbl, dbl, dbl, dbl, dbl};
    int32_t lengths[7] = {1, 1, 1, 1, 1, static_cast<int32_t>(run.p), static_cast<int32_t>(run.p)};
    char n1[] = "inner.outer", n2[] = "iteration", n3[] = "step.factor", n4[] = "conv.criterion",
         n5[] = "objective", n6[] = "parameters", n7[] = "increment";
    char *names[7] = {n1, n2, n3, n4, n5, n6, n7};
    void *results[1] = {nullptr};
    // The value is not used: no result is asked for, so a tracer may return NULL.
    s_object *value = call_S(run.tracer, 7, args, modes, lengths, names, 0, results);
    cleanup_call_S(value);
}

void evaluate(const double *x, long p, evaluator_record *ev) {
    // The parameters must be in the frame before the model is evaluated. Storing is asked for, so
    // each such evaluation also runs the storage check.
    spread(x, p, ev);
    eval_model(1, ev);
}

// ---- Gauss-Newton --------------------------------------------------------

double gn_objective(nls_run &run) {
    // The model's value is taken as the residual vector, so residuals {3, 4} give an objective of
    // 25.
    const double *r = nl_results.value;
    double s = 0.0;
    for (long i = 0; i < run.n; ++i) s += r[i] * r[i];
    return s;
}

// The Jacobian of the fitted values at the current parameters, whose
// residuals are base.
void gn_jacobian(nls_run &run, const double *base, evaluator_record *) {
    const long n = run.n, p = run.p;
    if (run.has_gradient) {
        // Copied because the QR factorisation overwrites the Jacobian.
        std::memcpy(run.jacobian.data(), nl_results.gradient, sizeof(double) * n * p);
        return;
    }
    // Residuals fall where fitted values rise, so the differences are negated to give the
    // derivative of the fitted values. The solution can then be added to the parameters.
    const int32_t pp = static_cast<int32_t>(p), m = static_cast<int32_t>(n), negate = 1;
    nls_diff_gradient(&pp, &m, run.parameters, base, run.jacobian.data(), &negate);
}

double gn_step(nls_run &run, double *increment, evaluator_record *ev) {
    const long n = run.n, p = run.p;
    // Requires that the latest evaluation was made at run.parameters. The copy is needed because
    // differencing evaluates the model again and replaces nl_results.
    run.residuals.assign(nl_results.value, nl_results.value + n);
    gn_jacobian(run, run.residuals.data(), ev);
    // Column norms are taken now, since the factorisation overwrites the columns.
    std::vector<double> norms(p);
    for (long k = 0; k < p; ++k) {
        double s = 0.0;
        for (long i = 0; i < n; ++i) s += run.jacobian[i + n * k] * run.jacobian[i + n * k];
        norms[k] = std::sqrt(s);
    }
    const int ld = static_cast<int>(n), nn = static_cast<int>(n), pp = static_cast<int>(p), job = 0;
    // Job 0 means no pivoting, so column k still belongs to parameter k when the diagonal is
    // compared with norms[k].
    dqrdc_(run.jacobian.data(), &ld, &nn, &pp, run.qraux.data(), run.pivots.data(), run.work.data(), &job);
    // A column whose remaining norm is negligible against its own makes
    // the Jacobian rank deficient.
    for (long k = 0; k < p; ++k)
        if (!(std::fabs(run.jacobian[k + n * k]) > sqrt_eps * norms[k])) {
            // The negated comparison also lands here when the diagonal is NaN or the column is all
            // zero.
            run.status = 3;
            return -1.0;
        }
    // Asks dqrsl_ for the transformed residuals and the least-squares solution only; the outputs
    // not requested are given dummy.
    const int job_qty_b = 1100;
    int info = 0;
    double dummy = 0.0;
    dqrsl_(run.jacobian.data(), &ld, &nn, &pp, run.qraux.data(), run.residuals.data(), &dummy,
           run.qty.data(), increment, &dummy, &dummy, &job_qty_b, &info);
    // The first p transformed residuals lie in the space of the Jacobian and the other n - p
    // outside it. Each sum is averaged over its own count: with n = 5, p = 2, explained = 0.02 and
    // rest = 3, the criterion is sqrt(0.02 * 3 / (3 * 2)) = 0.1.
    double explained = 0.0, rest = 0.0;
    for (long i = 0; i < p; ++i) explained += run.qty[i] * run.qty[i];
    for (long i = p; i < n; ++i) rest += run.qty[i] * run.qty[i];
    return std::sqrt(explained * static_cast<double>(n - p) / (rest * static_cast<double>(p)));
}

void gn_finish(nls_run &run, double *extra, evaluator_record *ev) {
    const long n = run.n, p = run.p;
    // The last evaluation may have been a rejected trial, so the model is run again at the
    // accepted point. extra receives n residuals followed by the n by p Jacobian in column order.
    evaluate(run.parameters, p, ev);
    std::memcpy(extra, nl_results.value, sizeof(double) * n);
    gn_jacobian(run, extra, ev);
    std::memcpy(extra + n, run.jacobian.data(), sizeof(double) * n * p);
    // Differencing leaves the last parameter shifted in the frame; this puts the accepted values
    // back.
    spread(run.parameters, p, ev);
}

// ---- The iteration -------------------------------------------------------

void iterate(nls_run &run, evaluator_record *ev) {
    const long p = run.p;
    run.trial.assign(run.parameters, run.parameters + p);
    evaluate(run.parameters, p, ev);
    double objective = gn_objective(run);
    run.status = 0;
    double factor = 1.0, criterion = 0.0, previous = objective;
    long iteration = 1;
    // Without any iteration allowed, the starting parameters are returned unchanged.
    if (run.max_iterations < 1) {
        run.status = 2;
        return;
    }
    for (;;) {
        criterion = gn_step(run, run.increment.data(), ev);
        if (run.status != 0) return;
        trace_step(run, 1, iteration, factor, criterion, objective);
        if (criterion < run.tolerance) return;
        for (;;) {
            // The parameters have not moved since the last accepted step, so giving up here keeps
            // the best point reached.
            if (factor < run.min_factor) {
                run.status = 1;
                return;
            }
            for (long i = 0; i < p; ++i) run.trial[i] = factor * run.increment[i] + run.parameters[i];
            evaluate(run.trial.data(), p, ev);
            objective = gn_objective(run);
            if (run.status != 0) return;
            trace_step(run, 0, iteration, factor, criterion, objective);
            // Halved before the test, so an accepted step leaves factor at half of what it used. A
            // trial that merely equals the previous objective, or gives NaN, is tried again at
            // half the length.
            factor /= 2.0;
            if (objective < previous) break;
        }
        // Doubles the factor that succeeded, up to a full step: success at 0.25 leaves 0.125 here
        // and the next iteration starts at 0.5.
        factor = std::min(4.0 * factor, 1.0);
        previous = objective;
        std::memcpy(run.parameters, run.trial.data(), sizeof(double) * p);
        // The limit is tested before the new point's criterion is computed, so reaching it gives
        // status 2 even if that point would have converged.
        if (++iteration > run.max_iterations) {
            run.status = 2;
            return;
        }
    }
}

}  // namespace

extern "C" {

// Forward differences, one model evaluation per parameter, written to out by columns of m. base
// must be the caller's own copy, because every evaluation resets nl_results. x is restored, but
// the frame keeps the last shifted values.
void nls_diff_gradient(const int32_t *p, const int32_t *m, double *x, const double *base,
                       double *out, const int32_t *negate) {
    evaluator_record *ev = S_evaluator;
    for (long k = 0; k < *p; ++k) {
        const double saved = x[k];
        // The step is relative to the size of x: about 2.98e-8 at x = 2. At or near zero it is
        // about 1.49e-8, since a relative step would vanish.
        double h = std::fabs(x[k]) >= small_x ? sqrt_eps * std::fabs(x[k]) : sqrt_eps;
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
    // dims holds the parameter count, the gradient flag and the value count. control brings
    // method, iteration limit, minimum factor and tolerance, and takes the status back in element
    // 4.
    run.p = dims[0];
    run.has_gradient = dims[1] != 0;
    run.n = dims[2];
    run.parameters = parameters;
    const long method = static_cast<long>(control[0]);
    run.max_iterations = static_cast<long>(control[1]);
    run.min_factor = control[2];
    run.tolerance = std::fabs(control[3]);
    // The counts size the work arrays and the caller's buffers, so they must agree with the model
    // that setup_nonlin installed.
    if (run.p != nl_parameter_count() || run.n != nl_value_count())
        s_error(ev, "do_nls given %ld parameters and %ld values for a model with %ld and %ld",
                run.p, run.n, nl_parameter_count(), nl_value_count());
    if (run.has_gradient && nl_level() < 1)
        s_error(ev, "The model has gradients but none were returned");
    run.tracer = resolve_tracer(trace, ev);
    run.trial.assign(run.p, 0.0);
    run.increment.assign(run.p, 0.0);
    if (method == 1 || method == 2 || method == 3 || method == 5)
        s_error(ev, "nls method %ld is not available in this version of the engine", method);
    if (method != 0) s_error(ev, "Unknown iterative method to do_nls");
    if (run.n < run.p)
        s_error(ev, "The model has %ld values for %ld parameters", run.n, run.p);
    run.jacobian.assign(run.n * run.p, 0.0);
    run.qraux.assign(run.p, 0.0);
    run.work.assign(2 * run.p, 0.0);
    run.qty.assign(run.n, 0.0);
    run.pivots.assign(run.p, 0);
    iterate(run, ev);
    // Runs whatever the status, so the caller gets residuals and Jacobian for the last accepted
    // point even when the fit did not converge.
    gn_finish(run, extra, ev);
    control[4] = run.status;
}

}  // extern "C"
