// Local scoring through S.  init_call records where c.list lives and what
// S call recomputes the working weights and response; vexalnscall_ runs
// that call after each compiled fit.  The record lives in the folder's
// state and holds only for the running fit: callback_scope clears it when
// the loop ends, and every use checks that the recorded frame is still the
// open frame it was.
#include "stats/smooth/local_scoring.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "eval/eval.h"
#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "stats/smooth/smooth_state.h"
#include "storage/storage.h"

// Alternates a weighted least-squares fit with an S call that supplies the next weights and
// response, until the call's one.more is not 1. glmfit_ owns the loop: wlsfit_ factors and solves,
// then vexalnscall_ puts the fitted values into c.list, evaluates the call and reads wz and z
// back. With the callback on, init_call has to run before each such loop; without it, glmfit_
// makes a single fit.
KELB_ARG_SIGNATURES(smooth_local_scoring_signatures) = {
    {"init_call", "frame:int[1] call:list[1]"},
    {"glmfit", "x:dbl[n*p] n:int p:int callback:lgl[1] z:dbl[n] w:dbl[n] beta:dbl[p] fitted:dbl[n] "
               "effects:dbl[n] qr:dbl[n*p] qraux:dbl[p] rank:int[1] pivot:int[p] work:dbl[2*n+2*p]"},
};

namespace {

const char *const list_name = "c.list";
const char *const call_name = "c.call";

// The recorded frame, checked to be the open frame init_call found.
long recorded_frame(evaluator_record *ev) {
    callback_record &cb = smooth_st().callback;
    if (cb.frame == 0) s_error(ev, "no fit has recorded its S call (init_call) for the compiled loop");
    // The number alone is not enough, since a later call may open a new frame under the same one;
    // the frame object tells them apart. The stale record is dropped before the error.
    if (!frame_active(cb.frame, ev) || frame_object_of(cb.frame, ev) != cb.frame_object) {
        cb = callback_record{};
        s_error(ev, "the fit that recorded its S call (init_call) has ended");
    }
    return cb.frame;
}

s_object *find_list(long frame, const char *missing, evaluator_record *ev) {
    s_object *list = find_in_frame(make_name(list_name, ev), frame, ev);
    if (!list) s_error(ev, "%s", missing);
    return list;
}

// The component coerced to the mode, with exactly n values.
s_object *component(s_object *list, const char *name, long mode, long n, const char *missing, evaluator_record *ev) {
    s_object *c = xact_comp(list, name, ev);
    if (!c) s_error(ev, "%s", missing);
    // A component of the user's list: converted in a copy, never in place.
    c = coevec(c, mode, 1, 1, ev);
    // A negative n skips the length test, as for one.more.
    if (n >= 0 && c->length != n)
        s_error(ev, "the component %s of c.list has %ld values, not the %ld of the fit", name,
                static_cast<long>(c->length), n);
    return c;
}

}  // namespace

callback_scope::callback_scope(bool on) : on_(on) {
    if (!on_) return;
    // Checked before the running mark is set, so a loop with no valid record stops before its
    // first fit.
    recorded_frame(S_evaluator);
    smooth_st().callback.running = true;
}

callback_scope::~callback_scope() {
    if (on_) smooth_st().callback = callback_record{};
}

// Factors a copy of x whose rows are scaled by the roots of the weights. A weight of 4 gives root
// 2 and unroot 0.5; one that is not positive gives 0 for both, which blanks the row and avoids a
// division by 0. Pivots count from 1.
void weighted_qr(const double *x, long n, long p, const double *w, double *root, double *unroot, double *qr,
                 double *qraux, int32_t *pivot, int32_t *rank, double *work) {
    const int32_t ni = static_cast<int32_t>(n), pi = static_cast<int32_t>(p);
    for (long i = 0; i < n; i++) {
        root[i] = w[i] > 0 ? std::sqrt(w[i]) : 0;
        unroot[i] = w[i] > 0 ? 1 / root[i] : 0;
    }
    for (long j = 0; j < p; j++)
        for (long i = 0; i < n; i++) qr[i + j * n] = x[i + j * n] * root[i];
    for (long j = 0; j < p; j++) pivot[j] = static_cast<int32_t>(j + 1);
    const double qtol = 1e-7;
    dqrdca_(qr, &ni, &ni, &pi, qraux, pivot, work, rank, &qtol);
    // wlsfit_ reads rank 0 as a request to factor, so it cannot also stand for a finished
    // factorisation.
    if (*rank == 0) s_error(S_evaluator, "the weighted parametric columns of the model are all 0");
}

extern "C" {

void init_call(const int32_t *frame, s_object **call) {
    evaluator_record *ev = S_evaluator;
    callback_record &cb = smooth_st().callback;
    if (cb.running) s_error(ev, "a gam fit is running its S call: a fit inside it is refused");
    s_object *name = make_name(list_name, ev);
    long f = *frame;
    while (f > 1 && frame_active(f, ev) && !find_in_frame(name, f, ev)) f = frame_parent(f, ev);
    // The search climbs from the given frame through its parents and stops short of frame 1: a
    // c.list found only there is refused.
    if (f <= 1 || !frame_active(f, ev)) s_error(ev, "gam C code couldn't find object \"c.list\"");
    // The copy of the call lives in the frame's storage, bound there.
    s_object *fo = frame_object_of(f, ev);
    s_object *kept;
    {
        scoped_alloc_frame in_frame(f, ev);
        kept = copy_data(call[0], fo, ev);
        set_in_frame(f, kept, make_name(call_name, ev), ev);
    }
    // Filled last, once the list was found and the call bound, so the record does not point to a
    // call that was not stored.
    cb = callback_record{};
    cb.frame = f;
    cb.frame_object = fo;
    cb.call = kept;
}

void vexalnscall_(const int32_t *n_, int32_t *flag, double *wz, double *z, const double *fit) {
    evaluator_record *ev = S_evaluator;
    const long n = *n_;
    const long frame = recorded_frame(ev);
    s_object *fo = frame_object_of(frame, ev);
    // The predictor goes into a copy of c.list, bound in its place: the
    // list found may share its data with other objects.
    {
        scoped_alloc_frame in_frame(frame, ev);
        s_object *list = copy_data(find_list(frame, "Couldn't find c.list before", ev), fo, ev);
        s_object *f = xact_comp(list, "fit", ev);
        if (!f) s_error(ev, "Couldn't find \"fit\" before");
        if (f->mode != S_MODE_DOUBLE || f->length != n)
            s_error(ev, "the component fit of c.list must be a double vector of the fit's %ld values", n);
        std::memcpy(f->value.Double, fit, sizeof(double) * n);
        set_in_frame(frame, list, make_name(list_name, ev), ev);
    }
    s_object *call = find_in_frame(make_name(call_name, ev), frame, ev);
    if (!call) s_error(ev, "the S call of the fit (init_call) has gone from its frame");
    Eval_in_frame(call, frame, ev);
    // Looked up again because the call may have bound a new c.list in the frame.
    s_object *list = find_list(frame, "Couldn't find c.list after", ev);
    s_object *more = component(list, "one.more", S_MODE_LGL, -1, "Couldn't find one.more after", ev);
    if (more->length < 1) s_error(ev, "the component one.more of c.list is empty");
    s_object *w = component(list, "wz", S_MODE_DOUBLE, n, "Couldn't find wz after", ev);
    s_object *zz = component(list, "z", S_MODE_DOUBLE, n, "Couldn't find z after", ev);
    *flag = more->value.Long[0] == 1 ? 1 : 0;
    // Copied only after all three components passed their checks, so an error there leaves the
    // caller's weights and response as they were.
    std::memcpy(wz, w->value.Double, sizeof(double) * n);
    std::memcpy(z, zz->value.Double, sizeof(double) * n);
}

void wlsfit_(const double *x, const int32_t *n_, const int32_t *p_, double *z, const double *w, double *beta,
             double *fitted, double *effects, double *qr, double *qraux, int32_t *rank, int32_t *pivot,
             double *root, double *unroot, double *work) {
    const long n = *n_, p = *p_;
    // Rank 0 asks for a new factorisation; any other value reuses qr, qraux and pivot from an
    // earlier call.
    if (*rank == 0) {
        weighted_qr(x, n, p, w, root, unroot, qr, qraux, pivot, rank, work);
        for (long i = 0; i < n; i++) z[i] *= root[i];
    } else {
        for (long i = 0; i < n; i++) {
            root[i] = w[i] > 0 ? std::sqrt(w[i]) : 0;
            unroot[i] = w[i] > 0 ? 1 / root[i] : 0;
        }
    }
    std::vector<double> b(std::max<long>(p, 1)), unused(n);
    const int job = 101;
    int status = 0;
    // Job 101 asks for the coefficients and the fitted values, besides the effects they need; the
    // two outputs not asked for share unused.
    dqrsl_(qr, n_, n_, rank, qraux, z, unused.data(), effects, b.data(), unused.data(), fitted, &job, &status);
    std::fill(beta, beta + p, 0.0);
    // b follows the pivoted order and beta the columns of x: with pivot 3, 1, 2 and rank 2, b[0]
    // goes to beta[2], b[1] to beta[0], and beta[1] stays 0.
    for (long k = 0; k < *rank; k++) beta[pivot[k] - 1] = b[k];
    for (long i = 0; i < n; i++) {
        // dqrsl_ fits on the scale of the root weights, so unroot brings the value back. A row
        // without weight was blank in the factorisation, and its fit comes from x and beta
        // instead.
        if (w[i] > 0) {
            fitted[i] *= unroot[i];
            continue;
        }
        double s = 0;
        for (long j = 0; j < p; j++) s += x[i + j * n] * beta[j];
        fitted[i] = s;
    }
}

void glmfit_(const double *x, const int32_t *n, const int32_t *p, const int32_t *callback, double *z, double *w,
             double *beta, double *fitted, double *effects, double *qr, double *qraux, int32_t *rank,
             int32_t *pivot, double *work) {
    evaluator_record *ev = S_evaluator;
    if (*n < 1 || *p < 1) s_error(ev, "glmfit needs observations and columns (n %d, p %d)", *n, *p);
    if (*rank < 0 || *rank > *p) s_error(ev, "glmfit: rank %d for %d columns", *rank, *p);
    callback_scope scope(*callback != 0);
    for (;;) {
        wlsfit_(x, n, p, z, w, beta, fitted, effects, qr, qraux, rank, pivot, work, work + *n, work + 2 * *n);
        if (!*callback) break;
        int32_t flag = 0;
        vexalnscall_(n, &flag, w, z, fitted);
        // By now w and z hold the recomputed values, while beta and fitted still belong to the
        // last fit. New weights make the factors stale, so rank goes back to 0 before another
        // round.
        if (!(flag & 1)) break;
        *rank = 0;
    }
}

}  // extern "C"
