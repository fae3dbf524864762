// ms(): the set-up, the three drivers and the callbacks that evaluate the
// model through the model frame, with a two-entry cache: the minimisers
// ask for f and then g at the same point, and the drivers read the values
// at the solution after the minimiser has evaluated there.
#include "stats/models/ms.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/positions.h"
#include "stats/models/models_state.h"
#include "stats/models/ms_state.h"
#include "stats/models/nonlinear_frame.h"
#include "storage/storage.h"

using namespace port::positions;

namespace {

// The cache, the engine's.
evaluation_cache &ms_cache() { return models_st().ms_cache; }

// Sizes the block from the current model, so it can run only once the model frame knows n, p and
// the derivative level. A block still held is freed first, and both slots are marked empty because
// the new one holds no evaluations. The size is computed after n, p and level are set, since
// derivative_stride() reads them.
void allocate_cache(evaluator_record *ev) {
    if (ms_cache().block) S_ok_free(ms_cache().block, ev);
    ms_cache().n = nl_value_count();
    ms_cache().p = nl_parameter_count();
    ms_cache().level = nl_level();
    // With n = 10, p = 2 and level 2 the stride is 20 + 40 = 60, so two entries take 2 * (10 + 60
    // + 2) = 144 doubles. A zero size still asks for one double, so that the block pointer can
    // serve as the "cache exists" test.
    long size = ms_cache().entries * (ms_cache().n + ms_cache().derivative_stride() + ms_cache().p);
    ms_cache().block = static_cast<double *>(S_ok_calloc(size > 0 ? size : 1, sizeof(double), ev));
    ms_cache().stored[0] = ms_cache().stored[1] = false;
}

enum class store_kind { value, derivatives };

// Copies the results now in nl_results into the next slot under the key x, so it must run right
// after the evaluation at x. Without a block it does nothing, which lets the callbacks work after
// the cache has been freed. Derivatives are saved for a plain value request too; that is what
// makes the following gradient call at the same point a hit.
void store(const double *x, store_kind kind, evaluator_record *ev) {
    if (!ms_cache().block) return;
    if (kind == store_kind::value && !nl_results.value) s_error(ev, "null pointer in f_save");
    if (ms_cache().level >= 1 &&
        (!nl_results.gradient || (kind == store_kind::derivatives && !nl_results.value)))
        s_error(ev, "null pointer in g_save");
    const long k = ms_cache().next, n = ms_cache().n, p = ms_cache().p;
    std::memcpy(ms_cache().value_row(k), nl_results.value, sizeof(double) * n);
    if (ms_cache().level >= 1) {
        std::memcpy(ms_cache().derivatives(k), nl_results.gradient, sizeof(double) * n * p);
        if (ms_cache().level >= 2)
            std::memcpy(ms_cache().derivatives(k) + n * p, nl_results.hessian, sizeof(double) * n * p * p);
    }
    std::memcpy(ms_cache().parameters(k), x, sizeof(double) * p);
    ms_cache().stored[k] = true;
    // Slots are filled in turn, 0, 1, 0 and so on, so the older of the two evaluations is the one
    // overwritten.
    ms_cache().next = (k + 1) % ms_cache().entries;
}

// Returns the slot whose parameters equal x, or -1. A point holding a NaN never matches, even just
// after it was stored, because NaN differs from itself; callers must therefore cope with a miss
// after an evaluation.
long lookup(const double *x) {
    if (!ms_cache().block) return -1;
    for (long k = 0; k < ms_cache().entries; ++k) {
        if (!ms_cache().stored[k]) continue;
        // Exact equality as numbers (0 and -0 match).
        bool same = true;
        for (long i = 0; i < ms_cache().p && same; ++i) same = ms_cache().parameters(k)[i] == x[i];
        if (same) return k;
    }
    return -1;
}

// The miss path of the callbacks: puts x into the frame's variables, evaluates the model there and
// saves the outcome. The results also stay in nl_results, which the callers read afterwards, so
// they work even when there is no cache to store into.
void evaluate_at(const double *x, store_kind kind, evaluator_record *ev) {
    // The cache's p is 0 until a cache has been sized; the model's own count stands in then.
    spread(x, ms_cache().p > 0 ? ms_cache().p : nl_parameter_count(), ev);
    eval_model(1, ev);
    store(x, kind, ev);
}

double sum_values(const double *values, long n) {
    double s = 0.0;
    for (long i = 0; i < n; ++i) s += values[i];
    return s;
}

// Gradient of the summed objective. The matrix is stored by columns, so with n = 3 the element for
// value 2 and parameter 1 is gradient[2 + 3 * 1], index 5.
void column_sums(const double *gradient, long n, long p, double *g) {
    for (long j = 0; j < p; ++j) {
        double s = 0.0;
        for (long i = 0; i < n; ++i) s += gradient[i + n * j];
        g[j] = s;
    }
}

// H(j, k) = sum over i of hessian(i, k, j), packed by rows.
void packed_hessian(const double *hessian, long n, long p, double *h) {
    for (long j = 0; j < p; ++j)
        for (long k = 0; k <= j; ++k) {
            double s = 0.0;
            for (long i = 0; i < n; ++i) s += hessian[i + n * k + n * p * j];
            // Only k <= j is written, p(p + 1)/2 numbers in all: j = 2, k = 1 lands at 3 + 1 = 4.
            h[j * (j + 1) / 2 + k] = s;
        }
}

// Stops with an S error when the model supplies fewer derivatives than the caller needs. The
// callbacks call it before they touch derivative storage, which has no room at level 0.
void require_level(long level, evaluator_record *ev) {
    if (nl_level() < level)
        s_error(ev, "The model returns no %s, which this minimiser needs",
                level >= 2 ? "hessian" : "gradient");
}

// Preparation shared by the three drivers. Declared as a local, it keeps the fit guard until the
// driver function returns, so the guard also covers reading out the solution.
struct driver_start {
    nl_fit_guard guard;
    explicit driver_start(const int32_t *p, double *d, int32_t *iv, long lv, evaluator_record *ev)
        : guard(ev) {
        // A completed driver frees the cache, so a second run after a single setup_min needs a new
        // one here.
        if (!ms_cache().block) allocate_cache(ev);
        // The cache compares and copies p doubles of x, with p taken from the model, so the
        // caller's count has to agree before the minimiser starts.
        if (*p != nl_parameter_count())
            s_error(ev, "%ld parameters given for a model with %ld", long{*p}, nl_parameter_count());
        // The tracer gets iv and v with these lengths, so liv must equal the 60 that the drivers
        // pass on, and d and iv must outlive the run.
        ms_trace_state &t = ms_trace();
        t.liv = 60;
        t.lv = lv;
        t.d = d;
        t.iv = iv;
    }
};

// The values (and the derivatives) at the solution, from the ms_cache().
bool read_out(double *x, double *values, double *gradient, double *hessian, double *g,
              evaluator_record *ev) {
    int32_t ipass = 0;  // the drivers' pass-through cells, unused by the callbacks
    double dpass = 0.0;
    int32_t n = static_cast<int32_t>(ms_cache().p), nf = 1;
    long k = lookup(x);
    if (k < 0) {
        double f = 0;
        // The solution may have been pushed out by later trial points; the callback evaluates
        // there again and stores the result, so the second lookup normally hits.
        mcalcf_(&n, x, &nf, &f, &ipass, &dpass, nullptr);
        k = lookup(x);
    }
    if (k < 0) {
        s_warning(ev, "Internal error: Couldn't retrieve values");
        return false;
    }
    std::memcpy(values, ms_cache().value_row(k), sizeof(double) * ms_cache().n);
    if (!gradient) return true;
    if (ms_cache().level < 1) return true;
    std::memcpy(gradient, ms_cache().derivatives(k), sizeof(double) * ms_cache().n * ms_cache().p);
    if (hessian && ms_cache().level >= 2)
        std::memcpy(hessian, ms_cache().derivatives(k) + ms_cache().n * ms_cache().p,
                    sizeof(double) * ms_cache().n * ms_cache().p * ms_cache().p);
    (void)g;
    return true;
}

}  // namespace

extern "C" {

// Must come before any driver. It sets up the model frame, records the tracing request, and seeds
// the cache with the evaluation at the starting parameters, so a minimiser's first function call
// at that point costs no model evaluation.
void setup_min(int32_t *result, s_object **model, int32_t *trace, char **tracer, int32_t *frame) {
    evaluator_record *ev = S_evaluator;
    setup_nonlin(result, model, frame);
    // Allocation is switched to the model frame for the tracer lookup and the cache, and put back
    // on the last line.
    long previous = set_alloc(nl_model_frame(), ev);
    ms_cache().entries = 2;
    ms_cache().next = 0;
    ms_trace_state &t = ms_trace();
    t.error_mode = 1;
    t.flag = *trace;
    // Cleared first so that a run without tracing cannot pick up the tracer of an earlier one.
    t.tracer = nullptr;
    if (*trace) {
        s_object *f = read_fun(make_name(tracer[0], ev), nullptr, nullptr, nullptr, ev, 0);
        if (!f)
            s_error(ev, "There should have been a function named \"%s\" to be the nonlinear tracer",
                    tracer[0]);
        t.tracer = f;
    }
    *port_trace() = mstrac_;
    allocate_cache(ev);
    // No evaluation happens between setup_nonlin and here, so nl_results is saved under the
    // starting parameters. The kind only decides which null-pointer message can appear.
    store(nl_starting_parameters(), ms_cache().level >= 1 ? store_kind::derivatives : store_kind::value, ev);
    set_alloc(previous, ev);
}

// Can be called repeatedly. Setting the pointer to null is what turns the cache off: lookup and
// store test it before anything else, while n, p and the stored flags keep their old contents.
void min_free_cache(evaluator_record *ev) {
    if (ms_cache().block) S_ok_free(ms_cache().block, ev);
    ms_cache().block = nullptr;
}

// The objective is the sum of the model's n values. The parameter count and the pass-through
// arguments are ignored, since the sizes come from the model state, and nf is left as the
// minimiser set it.
void mcalcf_(const int32_t *, const double *x, int32_t *, double *f, int32_t *, double *, void *) {
    long k = lookup(x);
    if (k >= 0) {
        *f = sum_values(ms_cache().value_row(k), ms_cache().n);
        return;
    }
    evaluate_at(x, store_kind::value, S_evaluator);
    *f = sum_values(nl_results.value, nl_value_count());
}

// Normally a hit, because mcalcf_ at the same x has already saved the derivatives; a miss
// evaluates the model in full and saves the values as well.
void mcalcg_(const int32_t *, const double *x, int32_t *, double *g, int32_t *, double *, void *) {
    evaluator_record *ev = S_evaluator;
    require_level(1, ev);
    const long n = nl_value_count(), p = nl_parameter_count();
    long k = lookup(x);
    if (k >= 0) {
        column_sums(ms_cache().derivatives(k), n, p, g);
        return;
    }
    evaluate_at(x, store_kind::derivatives, ev);
    column_sums(nl_results.gradient, n, p, g);
}

// Gives gradient and Hessian from one evaluation. In a cache entry the n p p Hessian numbers start
// right after the n p gradient numbers, hence the offset n * p.
void mcalch_(const int32_t *, const double *x, int32_t *, double *g, double *h, int32_t *, double *,
             void *) {
    evaluator_record *ev = S_evaluator;
    require_level(2, ev);
    const long n = nl_value_count(), p = nl_parameter_count();
    long k = lookup(x);
    if (k >= 0) {
        column_sums(ms_cache().derivatives(k), n, p, g);
        packed_hessian(ms_cache().derivatives(k) + n * p, n, p, h);
        return;
    }
    evaluate_at(x, store_kind::derivatives, ev);
    column_sums(nl_results.gradient, n, p, g);
    packed_hessian(nl_results.hessian, n, p, h);
}

void do_minf(double *x, int32_t *p, double *d, double *f, double *values, int32_t *iv, double *v) {
    int32_t ipass = 0;  // the drivers' pass-through cells, unused by the callbacks
    double dpass = 0.0;
    evaluator_record *ev = S_evaluator;
    // The division is exact, since p and p + 17 are never both odd: p = 3 gives 20 * 3 / 2 + 78 =
    // 108.
    const int32_t liv = 60, lv = (*p + 17) * *p / 2 + 78;
    driver_start start(p, d, iv, lv, ev);
    dmnf_(p, d, x, mcalcf_, iv, &liv, &lv, v, &ipass, &dpass, nullptr);
    *f = v[V_F - 1];
    if (!read_out(x, values, nullptr, nullptr, nullptr, ev)) return;
    min_free_cache(ev);
}

void do_ming(double *x, int32_t *p, double *d, double *f, double *g, double *values,
             double *gradient, int32_t *iv, double *v) {
    int32_t ipass = 0;  // the drivers' pass-through cells, unused by the callbacks
    double dpass = 0.0;
    evaluator_record *ev = S_evaluator;
    // Checked ahead of driver_start, so a model without a gradient is refused before the guard is
    // taken or the trace state changes.
    require_level(1, ev);
    const int32_t liv = 60, lv = (*p + 15) * *p / 2 + 78;
    driver_start start(p, d, iv, lv, ev);
    dmng_(p, d, x, mcalcf_, mcalcg_, iv, &liv, &lv, v, &ipass, &dpass, nullptr);
    *f = v[V_F - 1];
    // iv holds a 1-based position in v, as in Fortran: a stored 50 means the gradient starts at v
    // + 49.
    std::memcpy(g, v + iv[IV_G - 1] - 1, sizeof(double) * *p);
    if (!read_out(x, values, nullptr, nullptr, nullptr, ev)) return;
    long k = lookup(x);
    if (k < 0) {
        int32_t nf = 1;
        mcalcg_(p, x, &nf, g, &ipass, &dpass, nullptr);
        k = lookup(x);
    }
    if (k < 0) {
        s_warning(ev, "Internal error: Couldn't retrieve values");
        return;
    }
    std::memcpy(gradient, ms_cache().derivatives(k), sizeof(double) * ms_cache().n * ms_cache().p);
    // Released only after the last copy out of it, since the gradient is read straight from the
    // block.
    min_free_cache(ev);
}

void do_minh(double *x, int32_t *p, double *d, double *f, double *g, double *h, double *values,
             double *gradient, double *hessian, int32_t *iv, double *v) {
    int32_t ipass = 0;  // the drivers' pass-through cells, unused by the callbacks
    double dpass = 0.0;
    evaluator_record *ev = S_evaluator;
    require_level(2, ev);
    const int32_t liv = 60, lv = (*p + 12) * *p + 78;
    driver_start start(p, d, iv, lv, ev);
    msmnh_(p, d, x, mcalcf_, mcalch_, iv, &liv, &lv, v, &ipass, &dpass, nullptr);
    *f = v[V_F - 1];
    std::memcpy(g, v + iv[IV_G - 1] - 1, sizeof(double) * *p);
    // The minimiser's packed Hessian is unpacked into the lower triangle of h and scaled by d; the
    // upper triangle keeps what the caller put there.
    hmfill_(v + iv[IV_H - 1] - 1, h, p, d);
    if (!read_out(x, values, nullptr, nullptr, nullptr, ev)) return;
    long k = lookup(x);
    if (k < 0) {
        int32_t nf = 1;
        // mcalch_ always writes a packed Hessian, p(p + 1)/2 numbers, or 6 for p = 3. It goes to
        // scratch space because h has already been filled.
        std::vector<double> packed(static_cast<size_t>(*p) * (*p + 1) / 2);
        mcalch_(p, x, &nf, g, packed.data(), &ipass, &dpass, nullptr);
        k = lookup(x);
    }
    if (k < 0) {
        s_warning(ev, "Internal error: Couldn't retrieve values");
        return;
    }
    std::memcpy(gradient, ms_cache().derivatives(k), sizeof(double) * ms_cache().n * ms_cache().p);
    std::memcpy(hessian, ms_cache().derivatives(k) + ms_cache().n * ms_cache().p,
                sizeof(double) * ms_cache().n * ms_cache().p * ms_cache().p);
    min_free_cache(ev);
}

// Hessian of the summed objective at x, by the best means the level allows: the model's own at
// level 2, differences of gradients at level 1, differences of function values at level 0. Level 2
// writes the packed triangle, p(p + 1)/2 numbers, while the other two write a full p by p matrix.
// It also works after the cache has been freed, each point then being evaluated anew.
void get_hessian(int32_t *p_, double *x, double *h) {
    int32_t ipass = 0;  // the drivers' pass-through cells, unused by the callbacks
    double dpass = 0.0;
    evaluator_record *ev = S_evaluator;
    const long p = *p_;
    if (p != nl_parameter_count())
        s_error(ev, "%ld parameters given for a model with %ld", p, nl_parameter_count());
    const double eps = 2.220446049250313e-16;
    const double gstep = std::sqrt(eps), fstep = std::pow(eps, 0.3333333333333333);
    const double small = 100.0 * 2.2250738585072014e-308;
    // Steps are relative to the parameter, with the bare factor near zero, where a relative step
    // would vanish. With gstep, about 1.49e-8, x = -2 steps by 2.98e-8 and x = 0 by 1.49e-8.
    // Second differences use the larger fstep, about 6.06e-6, because they divide by the step
    // squared.
    auto step = [&](double factor, double xi) {
        return std::fabs(xi) >= small ? factor * std::fabs(xi) : factor;
    };
    const long n = nl_value_count();
    int32_t nf = 1;
    if (nl_level() >= 2) {
        long k = lookup(x);
        if (k >= 0) {
            packed_hessian(ms_cache().derivatives(k) + n * p, n, p, h);
            return;
        }
        spread(x, p, ev);
        eval_model(1, ev);
        packed_hessian(nl_results.hessian, n, p, h);
        return;
    }
    if (nl_level() == 1) {
        double *work = static_cast<double *>(S_ok_calloc(p, sizeof(double), ev));
        // Column i is (g(x + s) - g(x - s)) / 2s along parameter i. The forward gradient is
        // written straight into that column and the backward one into work. x is changed in place
        // and then restored from the saved copy.
        for (long i = 0; i < p; ++i) {
            const double saved = x[i], s = step(gstep, x[i]);
            x[i] = saved + s;
            mcalcg_(p_, x, &nf, h + i * p, &ipass, &dpass, nullptr);
            x[i] = saved - s;
            mcalcg_(p_, x, &nf, work, &ipass, &dpass, nullptr);
            for (long j = 0; j < p; ++j) h[j + i * p] = (h[j + i * p] - work[j]) / (2.0 * s);
            x[i] = saved;
        }
        S_ok_free(work, ev);
        return;
    }
    double *work = static_cast<double *>(S_ok_calloc(2 * p, sizeof(double), ev));
    double *fp = work, *s = work + p;
    double f0 = 0;
    mcalcf_(p_, x, &nf, &f0, &ipass, &dpass, nullptr);
    // The order matters: the mixed term for (i, j) needs fp[j] and s[j], which exist only because
    // j < i was handled in an earlier pass. In all there are 1 + 2p + p(p - 1)/2 function calls,
    // or 10 for p = 3.
    for (long i = 0; i < p; ++i) {
        s[i] = step(fstep, x[i]);
        const double saved = x[i];
        x[i] = s[i] + x[i];
        mcalcf_(p_, x, &nf, &fp[i], &ipass, &dpass, nullptr);
        for (long j = 0; j < i; ++j) {
            x[j] = x[j] + s[j];
            double fij = 0;
            mcalcf_(p_, x, &nf, &fij, &ipass, &dpass, nullptr);
            // For f = x0 * x1 at the origin, only fij = s0 * s1 is nonzero, so the quotient is 1,
            // the true mixed derivative. Both triangles are filled from the one value.
            h[j + i * p] = h[i + j * p] = ((f0 + fij) - (fp[i] + fp[j])) / (s[j] * s[i]);
            x[j] = x[j] - s[j];
        }
        x[i] = saved - s[i];
        double fm = 0;
        mcalcf_(p_, x, &nf, &fm, &ipass, &dpass, nullptr);
        // For f = x0 squared at 0, this is (s² + s²) / s² = 2.
        h[i + i * p] = ((fp[i] + fm) - 2.0 * f0) / (s[i] * s[i]);
        x[i] = saved;
    }
    S_ok_free(work, ev);
}

}  // extern "C"
