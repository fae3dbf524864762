// The survival fits' callbacks into S.  A registration binds its
// expression in the caller's frame (so it lives as long as that frame) and
// records the frame object; each evaluation first checks that the frame is
// still the one registered, binds a fresh coefficient (or z) vector there,
// evaluates, and checks every length before copying a value into the
// fit's arrays.  An error unwinding out of an evaluation releases the
// penalised fits' state, so a failed fit leaves nothing behind.
#include "stats/survival/survival_callbacks.h"

#include <cstring>

#include "builtins/builtins.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "eval/eval.h"
#include "storage/storage.h"
#include "stats/survival/coxpen.h"
#include "stats/survival/survival_state.h"

namespace {

// Indexed by kind minus one, like the penalty registrations: coef1 for sparse terms, coef2 for
// dense. Registration and evaluation both take the name from here, so the expression reads the
// vector that each evaluation rebinds.
const char *const coef_names[2] = {"coef1", "coef2"};

s_object *do_register(survival_callback &cb, s_object *frame, s_object *length, s_object *expression,
                      const char *bound_as, bool lengths_from_one, evaluator_record *ev) {
    // This and the two checks below run before cb is touched, so a call refused by them leaves the
    // earlier registration as it was.
    survival_refuse_nested(ev);
    const long f = long_value(frame, nullptr, ev);
    const int32_t n = long_value(length, nullptr, ev);
    if (!frame_active(f, ev)) s_error(ev, "Frame %ld is not an evaluation frame in use", f);
    if (n < (lengths_from_one ? 1 : 0)) s_error(ev, "The length of the %s vector must be positive", bound_as);
    cb.frame = f;
    cb.frame_object = frame_object_of(f, ev);
    cb.length = n;
    // For zzeta the name is .zzeta.expression, so the three registrations can share one frame
    // without replacing each other's expression.
    std::string name = std::string(".") + bound_as + ".expression";
    scoped_alloc_frame in_frame(f, ev);
    // cb keeps what set_in_frame returns, the expression as bound in the frame, and not the
    // argument, which belongs to the .Call.
    cb.expression = set_in_frame(f, expression, make_name(name.c_str(), ev), ev);
    set_in_frame(f, alcvec(S_MODE_DOUBLE, n, ev), make_name(bound_as, ev), ev);
    return frame;
}

// Counts an evaluation under way; an error unwinding through it releases
// the penalised fits.
struct evaluation_scope {
    evaluation_scope() { survival_st().callback_depth++; }
    ~evaluation_scope() {
        survival_st().callback_depth--;
        // The destructor also runs on an ordinary return, when the penalised fits are still needed
        // for their next iteration; a positive count of uncaught exceptions is what tells
        // unwinding from that.
        if (std::uncaught_exceptions() > 0) release_penalised_cox();
    }
};

// The registration's value at values[0..length-1], bound as `bound_as`.
s_object *evaluate(const survival_callback &cb, const char *what, const char *bound_as, const double *values,
                   evaluator_record *ev) {
    if (!cb.expression) s_error(ev, "No %s expression is registered", what);
    // A frame number can be taken again by a later call, so an active frame 3 may not be the frame
    // 3 registered; comparing the frame objects tells them apart.
    if (!frame_active(cb.frame, ev) || frame_object_of(cb.frame, ev) != cb.frame_object)
        s_error(ev, "The frame of the %s expression has ended", what);
    {
        // the vector belongs to the frame it is bound in
        scoped_alloc_frame in_frame(cb.frame, ev);
        // A new vector each time: values the expression kept from an earlier evaluation are not
        // overwritten by this one.
        s_object *v = alcvec(S_MODE_DOUBLE, cb.length, ev);
        // A penalty may be registered with length 0, and values may then be null, which memcpy
        // does not allow even for no bytes.
        if (cb.length) std::memcpy(v->value.Double, values, sizeof(double) * cb.length);
        set_in_frame(cb.frame, v, make_name(bound_as, ev), ev);
    }
    return Eval_in_frame(cb.expression, cb.frame, ev);
}

// Component c of the list as doubles, of the length wanted.
const double *component(s_object *value, long c, long want, const char *name, evaluator_record *ev) {
    // The caller has already checked that value is a list of five, so c is in range; the element
    // itself may still be null.
    s_object *x = value->value.tree[c];
    if (!x || (x->mode != S_MODE_DOUBLE && x->mode != S_MODE_INT && x->mode != S_MODE_LGL))
        s_error(ev, "The %s component of the penalty is not numeric", name);
    // The length is compared before the conversion, so the caller can copy want doubles from the
    // result without a further check.
    const long got = get_length2(x, ev);
    if (got != want) s_error(ev, "Wrong length for %s, want %ld got %ld", name, want, got);
    return coevec(x, S_MODE_DOUBLE, 0, 63, ev)->value.Double;
}

}  // namespace

void survival_refuse_nested(evaluator_record *ev) {
    // The depth is above zero only while an evaluation_scope is alive, so registering again
    // between two evaluations is accepted.
    if (survival_st().callback_depth > 0)
        s_error(ev, "A survival fit with S callbacks cannot be started from a penalty or distribution "
                             "expression of another");
}

s_object *S_init_coxcall1(s_object *frame, s_object *length, s_object *expression) {
    evaluator_record *ev = S_evaluator;
    return do_register(survival_st().penalty[0], frame, length, expression, coef_names[0], false, ev);
}

s_object *S_init_coxcall2(s_object *frame, s_object *length, s_object *expression) {
    evaluator_record *ev = S_evaluator;
    return do_register(survival_st().penalty[1], frame, length, expression, coef_names[1], false, ev);
}

s_object *S_init_survcall(s_object *frame, s_object *count, s_object *expression) {
    evaluator_record *ev = S_evaluator;
    return do_register(survival_st().distribution, frame, count, expression, "zzeta", true, ev);
}

int32_t cox_callback_length(int32_t which) {
    // Anything but 1 selects the dense registration, the same rule as in S_cox_callback.
    const survival_callback &cb = survival_st().penalty[which == 1 ? 0 : 1];
    return cb.expression ? cb.length : 0;
}

int32_t surv_callback_count() {
    const survival_callback &cb = survival_st().distribution;
    return cb.expression ? cb.length : 0;
}

void S_cox_callback(int32_t which, double *coef, double *first, double *second, int32_t second_length,
                    double *penalty, int32_t *flags, int32_t flag_length) {
    evaluator_record *ev = S_evaluator;
    const int kind = which == 1 ? 1 : 2;
    const survival_callback &cb = survival_st().penalty[kind - 1];
    // Held to the end of the function, so an error from the checks below releases the penalised
    // fits just as one inside the expression does.
    evaluation_scope scope;
    s_object *value = evaluate(cb, "penalty", coef_names[kind - 1], coef, ev);
    if (value->mode != S_MODE_LIST) s_error(ev, "The expression expr%d did not return a list!", kind);
    const long len = get_length2(value, ev);
    // The five elements are taken by position, whatever their names: coefficients, first
    // derivatives, second derivatives, penalty, flag.
    if (len != 5) s_error(ev, "The expression expr%d returned a list of %ld elements, %d required", kind, len, 5);
    // The caller passes no length for coef and first: both must have room for the registered
    // length, which cox_callback_length reports.
    const long m = cb.length;
    // every component is checked before any is copied
    const double *c1 = component(value, 0, m, "coef", ev);
    const double *c2 = component(value, 1, m, "first", ev);
    const double *c3 = component(value, 2, second_length, "second", ev);
    s_object *pen = value->value.tree[3];
    s_object *fl = value->value.tree[4];
    if (!pen || get_length2(pen, ev) < 1) s_error(ev, "The penalty component of the penalty is empty");
    // Kept in a local until the flag has been checked too, so a bad flag leaves the caller's
    // penalty unchanged.
    const double p = double_value(pen, ev);
    if (!fl || (fl->mode != S_MODE_LGL && fl->mode != S_MODE_INT && fl->mode != S_MODE_DOUBLE))
        s_error(ev, "The flag component of the penalty is not logical");
    const long nf = get_length2(fl, ev);
    if (nf != 1 && nf != flag_length) s_error(ev, "Wrong length for flag, want 1 or %d got %ld", flag_length, nf);
    int32_t held[1] = {0};
    const double *fv = nullptr;
    // A single flag is read as a logical and a full vector as doubles; with flag_length 1 this
    // first branch is the one taken.
    if (nf == 1)
        held[0] = logical_value(fl, nullptr, ev);
    else
        fv = coevec(fl, S_MODE_DOUBLE, 0, 63, ev)->value.Double;
    std::memcpy(coef, c1, sizeof(double) * m);
    std::memcpy(first, c2, sizeof(double) * m);
    std::memcpy(second, c3, sizeof(double) * second_length);
    *penalty = p;
    if (fv) {
        // Flags come out as 0 or 1: values 0, 2, -1 give 0, 1, 1, and a NaN gives 1 because it
        // compares unequal to 0.
        for (long i = 0; i < nf; i++) flags[i] = fv[i] != 0;
    } else {
        // A single true with flag_length 3 gives 1, 0, 0: it is not repeated over the other flags.
        for (long i = 0; i < flag_length; i++) flags[i] = 0;
        flags[0] = held[0];
    }
}

void S_surv_callback(const double *z, double *out) {
    evaluator_record *ev = S_evaluator;
    const survival_callback &cb = survival_st().distribution;
    evaluation_scope scope;
    s_object *value = evaluate(cb, "distribution", "zzeta", z, ev);
    if (value->mode != S_MODE_DOUBLE && value->mode != S_MODE_INT && value->mode != S_MODE_LGL)
        s_error(ev, "The distribution expression did not return numbers");
    // Neither array's length is passed: z must hold the registered count and out five times that.
    // With 3 values of z the result has 15 numbers, F at 0 to 2, 1 - F at 3 to 5, and so on.
    const long want = 5L * cb.length;
    if (get_length2(value, ev) != want) s_error(ev, "Wrong length for return value");
    std::memcpy(out, coevec(value, S_MODE_DOUBLE, 0, 63, ev)->value.Double, sizeof(double) * want);
}
