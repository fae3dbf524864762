// The nonlinear model frame: set-up of the parameters and the model
// expression in an evaluation frame, evaluation with the checks of the
// value, gradient and hessian it returns, spreading a parameter vector
// into the frame, and the storage check that keeps a long fit's frame
// bounded.
#include "optim/nonlin/model_frame.h"

#include "core/eval_services.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/components.h"
#include "classes/classes.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/tokens.h"
#include "db/frame_names.h"
#include "storage/alloc.h"
#include "storage/check.h"
#include "storage/coerce.h"
#include "storage/copy.h"
#include "storage/data_part.h"
#include "storage/names.h"
#include "storage/refcount.h"
#include "storage/scalars.h"

// Pointers into the data of the latest model value that check_value looked at. They own nothing,
// and the next evaluation sets them anew, so a caller that needs the numbers across another
// evaluation copies them first, as gn_step does with the residuals.
nl_results_record nl_results = {nullptr, nullptr, nullptr};

namespace {

// The one model.  Invariant after set-up: p > 0 parameter elements in the
// frame's variables named in names, in order; n = 0 until the first
// evaluation.
struct model_state {
    long frame = 0;
    std::vector<std::string> names;  // the elements of ".parameters"
    long p = 0;
    double *start = nullptr;  // p doubles in the model frame
    // Derivatives the model supplies: 0 for none, 1 for the gradient, 2 for gradient and hessian.
    // read_formula sets it from the formula, and while it is still 0 the first evaluation may
    // raise it.
    long level = 0;
    long n = 0;
    s_object *model = nullptr;  // private copy, referenced by the frame
    // Element counts as the model returned them, before a pattern drops any.
    long gradient_length = 0, hessian_length = 0;
    // The object check_value reads. After a storage check it is the one the frame holds as
    // .Nl.value.
    s_object *last_value = nullptr;
    alloc_ptr_mark mark{nullptr, nullptr};
    alloc_ptr_threshold threshold{0, 0};
    long min_threshold = 0, max_threshold = 0;
    // Quiet checks since the last cleanup or reset. It is 0 whenever last_cleaned is true, so one
    // storage check can shrink the limit or grow it but never both.
    long checks_without_cleanup = 0;
    bool last_cleaned = false;
    bool fitting = false;  // a driver is running
    int evaluating = 0;    // model evaluations in progress
};
model_state state;

s_object *name_object(const char *text, evaluator_record *ev) { return make_name(text, ev); }

// Makes the model frame current for the life of the object, then puts the
// caller's frame back.
struct in_model_frame {
    evaluator_record *ev;
    long saved;
    in_model_frame(long frame, evaluator_record *e) : ev(e), saved(e->cur_frame) {
        eval_services().set_frame(frame, ev);
    }
    ~in_model_frame() {
        // The saved number is restored only while it still names a frame in use, since the
        // evaluation in between can change how many there are.
        if (saved >= 1 && saved <= frames_in_use(ev)) eval_services().set_frame(saved, ev);
    }
};

s_object *find_model_variable(const char *name, evaluator_record *ev) {
    return eval_services().find_in_frame(name_object(name, ev), state.frame, ev);
}

bool is_nan_bits(double x) {
    // Reads the bits: an exponent of all ones with a nonzero fraction is a NaN. Infinity,
    // 0x7FF0000000000000, has a zero fraction and so does not count as one.
    uint64_t b = std::bit_cast<uint64_t>(x);
    return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (b & 0x000FFFFFFFFFFFFFull) != 0;
}

void count_nas(const double *x, long len, const char *what, evaluator_record *ev) {
    // The whole vector is counted before the error is raised, so the message can give the total.
    // Zero NaNs simply returns.
    long count = 0;
    for (long i = 0; i < len; ++i)
        if (is_nan_bits(x[i])) ++count;
    if (count == 1) s_error(ev, "NA found in %s", what);
    if (count > 1) s_error(ev, "%ld NAs found in %s", count, what);
}

// Moves the elements whose pattern word is nonzero to the front; the
// number kept.
long compact(double *x, long len, s_object *pattern, const char *pattern_name,
             evaluator_record *ev) {
    if (pattern->mode != S_MODE_INT)
        s_error(ev, "Internal error: %s should be integer", pattern_name);
    if (pattern->length != len)
        s_error(ev, "%s has %ld elements for %ld returned derivatives", pattern_name,
                long{pattern->length}, len);
    // Works in place, which is possible because kept never runs ahead of i. With x = {5, 6, 7, 8}
    // and pattern {1, 0, 0, 1}, x starts 5, 8 afterwards and the result is 2; the words past the
    // kept ones are left as they were.
    long kept = 0;
    for (long i = 0; i < len; ++i)
        if (pattern->value.Long[i] != 0) x[kept++] = x[i];
    return kept;
}

// A derivative component of the value: its data, checked against the
// expected element count (compacted by its pattern when there is one).
double *derivative(s_object *value, const char *component, const char *pattern_name,
                   long expected, long &length, evaluator_record *ev) {
    // A plain vector has no components, so it ends in the same error as a structure that lacks the
    // one asked for.
    s_object *c = value->mode == S_MODE_STRUCTURE ? xact_comp(value, component, ev) : nullptr;
    if (!c) {
        if (std::strcmp(component, "gradient") == 0)
            s_error(ev, "The model has gradients but none were returned");
        s_error(ev, "The model has hessian but none was returned");
    }
    s_object *data = coevec(c, S_MODE_DOUBLE, 1, 63, ev);
    double *x = data->value.Double;
    count_nas(x, data->length, component, ev);
    // Taken before compaction: this is the length setup_nonlin reports, while the check against
    // expected uses the count that is left after the pattern.
    length = data->length;
    s_object *pattern = find_model_variable(pattern_name, ev);
    long have = length;
    if (pattern) have = compact(x, length, pattern, pattern_name, ev);
    // With n = 10 and p = 3 the gradient must come to 30 elements and the hessian to 90. When a
    // pattern exists, its nonzero entries must number exactly that many.
    if (have != expected) {
        long n = state.n, p = state.p;
        if (std::strcmp(component, "gradient") == 0)
            s_error(ev, "expected %ld (%ld * %ld) gradient elements, got %ld", expected, n, p, have);
        s_error(ev, "expected %ld (%ld * %ld * %ld) hessian elements, got %ld", expected, n, p, p,
                have);
    }
    return x;
}

// Validates one model value and publishes its data through nl_results. The value comes first
// because its length fixes n, which the expected gradient and hessian sizes are built from.
void check_value(s_object *value, evaluator_record *ev) {
    if (ev->options && ev->options->check) Sanity(value, "nonlinear model value", ev);
    s_object *data = coevec(value, S_MODE_DOUBLE, 1, 63, ev);
    nl_results.value = data->value.Double;
    count_nas(data->value.Double, data->length, "value", ev);
    // The first evaluation after set-up defines n; later ones must return the same number of
    // values.
    if (state.n == 0) {
        state.n = data->length;
        // The formula announced no derivatives, so the components of the first value decide. The
        // hessian is looked for first because level 2 covers the gradient too, which is then
        // required below. A plain vector leaves the level at 0.
        if (state.level == 0) {
            if (value->mode != S_MODE_STRUCTURE) return;
            if (xact_comp(value, "hessian", ev))
                state.level = 2;
            else if (xact_comp(value, "gradient", ev))
                state.level = 1;
        }
    } else if (data->length != state.n) {
        s_error(ev, "The model returned %ld values, expected %ld", long{data->length}, state.n);
    }
    if (state.level >= 1)
        nl_results.gradient = derivative(value, "gradient", ".grad.pat", state.n * state.p,
                                         state.gradient_length, ev);
    if (state.level >= 2)
        nl_results.hessian = derivative(value, "hessian", ".hess.pat", state.n * state.p * state.p,
                                        state.hessian_length, ev);
}

bool is_tilde_call(s_object *x, evaluator_record *) {
    // Element 0 of a call is the function and the rest are its arguments, so a length below 2
    // means a call without arguments.
    if (x->mode != S_MODE_FUN_CALL || x->length < 2) return false;
    s_object *f = x->value.tree[0];
    return f && f->mode == S_MODE_NAME && f->value.Char && std::strcmp(f->value.Char, "~") == 0;
}

s_object *last_of_tilde(s_object *x, evaluator_record *ev) {
    // For y ~ f(x) the tree is ~, y, f(x), and element 2 is the model; for the one-sided ~ f(x) it
    // is element 1. An expression without a tilde is the model itself.
    return is_tilde_call(x, ev) ? x->value.tree[x->length - 1] : x;
}

void read_formula(s_object *model, evaluator_record *ev) {
    // The class record is made on the first call and reused by later ones.
    static class_record *formula_class = nullptr;
    if (!formula_class) formula_class = make_s_class("formula", 0, ev);
    s_object *f = as_class(model, formula_class, 1, ev);
    state.level = 0;
    bool gradient_expr = false, hessian_expr = false;
    if (s_object *g = f->mode == S_MODE_STRUCTURE ? xact_comp(f, "gradient", ev) : nullptr) {
        if (is_code_mode(g->mode)) {
            gradient_expr = true;
            state.level = 1;
        } else {
            // A gradient component that is not code is read as a flag: true announces that the
            // model's value will carry a gradient, false leaves the level at 0.
            state.level = logical_value(g, nullptr, ev) ? 1 : 0;
        }
    }
    if (s_object *h = f->mode == S_MODE_STRUCTURE ? xact_comp(f, "hessian", ev) : nullptr) {
        if (state.level == 0) s_error(ev, "Can't have 2nd derivatives without 1st");
        if (is_code_mode(h->mode)) {
            hessian_expr = true;
            state.level = 2;
        } else {
            // The level is known to be 1 here, so a true flag makes it 2 and a false one keeps it
            // at 1.
            state.level = 1 + (logical_value(h, nullptr, ev) ? 1 : 0);
        }
    }
    s_object *data = f->mode == S_MODE_STRUCTURE ? coevec(f, S_MODE_ANY, 0, 0, ev) : f;
    s_object *expr = last_of_tilde(data, ev);
    if (state.level == 1 && gradient_expr)
        s_error(ev, "At this point I should call_S() to construct the correct gradient expr\n\t"
                    " but I haven't implemented this yet");
    if (state.level == 2 && hessian_expr)
        s_error(ev, "At this point I should call_S() to construct the correct hessian expr\n\t"
                    " but I haven't implemented this yet");
    // The evaluator works from this copy rather than from the caller's formula, and the added
    // reference keeps it in use between evaluations.
    state.model = copy_data(expr, nullptr, ev);
    incr_ref_count(state.model, 1, ev->cur_frame_obj, ev);
}

}  // namespace

long nl_parameter_count() { return state.p; }
long nl_level() { return state.level; }
long nl_value_count() { return state.n; }
long nl_model_frame() { return state.frame; }
const double *nl_starting_parameters() { return state.start; }

static void refuse_nested(evaluator_record *ev) {
    // There is a single state and a single nl_results, so a second fit started from inside a model
    // expression or a tracer would overwrite the model the outer one is using.
    if (state.fitting || state.evaluating > 0)
        s_error(ev, "A nonlinear fit (ms() or nls()) is already running: fits cannot be nested");
}

nl_fit_guard::nl_fit_guard(evaluator_record *ev) {
    // The check comes before the flag is set, so a refused inner fit leaves the outer fit's flag
    // untouched.
    refuse_nested(ev);
    state.fitting = true;
}
nl_fit_guard::~nl_fit_guard() { state.fitting = false; }

extern "C" {

// Builds the state in dependent order: names, then the parameter count, then the starting values,
// then the model, then one trial evaluation that fixes n and the derivative lengths.
void setup_nonlin(int32_t *result, s_object **model, int32_t *frame) {
    evaluator_record *ev = S_evaluator;
    refuse_nested(ev);
    state.last_value = nullptr;
    long f = *frame;
    in_model_frame keep(f, ev);
    if (f < 1 || f > frames_in_use(ev))
        s_error(ev, "Specified an invalid frame (%ld) for model fitting", f);
    const int evaluating = state.evaluating;
    // Replaces everything at once, so no name, count or threshold of an earlier model survives.
    state = model_state{};
    state.evaluating = evaluating;
    state.frame = f;
    s_object *pnames = eval_services().find_in_frame(name_object(".parameters", ev), f, ev);
    if (!pnames || pnames->mode != S_MODE_CHAR || pnames->length < 1)
        s_error(ev, "Parameter names not set up");
    for (long i = 0; i < pnames->length; ++i) state.names.emplace_back(pnames->value.String[i]);
    for (const std::string &name : state.names) {
        s_object *nm = name_object(name.c_str(), ev);
        s_object *obj = eval_services().find_in_frame(nm, f, ev);
        bool outside = false;
        if (!obj) {
            // A parameter missing from the frame is fetched from elsewhere and then assigned into
            // the frame, because spread looks for it only there.
            obj = get_data(nm, ev);
            outside = true;
        }
        if (!obj) s_error(ev, "Parameter \"%s\" not found", name.c_str());
        if (outside || Data_mode(obj, ev) != S_MODE_DOUBLE) {
            s_object *out = nullptr;
            s_object *copy = coeves(obj, S_MODE_DOUBLE, 0, 63, &out, ev);
            // coeves may hand back the same object when it is double already. spread writes into
            // the elements in place, so an outside object must be copied or the fit would change
            // the original.
            if (outside && copy == obj) copy = copy_data(obj, nullptr, ev);
            set_in_frame(f, copy, nm, ev);
            // Looked up again so that the count below is taken from the object the frame now
            // holds.
            obj = eval_services().find_in_frame(nm, f, ev);
        }
        // A parameter may be a vector: a scalar and a vector of length 3 give p = 4.
        state.p += Data_length(obj, ev);
    }
    state.start = static_cast<double *>(S_alloc(state.p, sizeof(double), ev));
    long filled = 0;
    for (const std::string &name : state.names) {
        s_object *obj = find_model_variable(name.c_str(), ev);
        s_object *data = coevec(obj, S_MODE_DOUBLE, 0, 0, ev);
        // Keeps the copy below inside the p doubles allocated for start.
        if (filled + data->length > state.p) s_error(ev, "something screwed up the length of the parameters");
        std::memcpy(state.start + filled, data->value.Double, sizeof(double) * data->length);
        filled += data->length;
    }
    read_formula(model[0], ev);
    state.n = 0;
    // A trial run without storing, as the storage thresholds are not set until the next call. That
    // call takes its allocation mark after this evaluation, so the fit's growth is measured from
    // there.
    eval_model(0, ev);
    nl_storage_check(nullptr, ev);
    result[0] = static_cast<int32_t>(state.p);
    result[1] = static_cast<int32_t>(state.level);
    result[2] = static_cast<int32_t>(state.n);
    // The last two entries are written only for a model with derivatives; otherwise the caller's
    // values stay.
    if (state.level != 0) {
        result[3] = static_cast<int32_t>(state.gradient_length);
        result[4] = static_cast<int32_t>(state.hessian_length);
    }
}

s_object *eval_model(long store, evaluator_record *ev) {
    if (!state.model) s_error(ev, "No nonlinear model has been set up");
    in_model_frame keep(state.frame, ev);
    // Counts the evaluation for as long as this scope lasts, so that refuse_nested can turn away a
    // set-up or a fit begun by the model expression itself.
    struct evaluating {
        evaluating() { ++state.evaluating; }
        ~evaluating() { --state.evaluating; }
    } during;
    s_object *value = eval_services().eval(state.model, ev);
    // Makes the model frame current again whatever the evaluation left behind, before the value is
    // stored and checked.
    eval_services().set_frame(state.frame, ev);
    if (store)
        nl_storage_check(value, ev);
    else
        state.last_value = value;
    // Checks last_value, not value, because storing may put another object in the frame and
    // nl_results has to point into the one that is kept.
    check_value(state.last_value, ev);
    return value;
}

void spread(const double *values, long count, evaluator_record *ev) {
    in_model_frame keep(state.frame, ev);
    // The optional mask has one entry per parameter element, running on across the variables in
    // the order of names. With a of length 1, b of length 2, mask {1, 0, 1} and values {7, 9}, a
    // becomes 7, b[0] keeps its value and b[1] becomes 9.
    s_object *varying = find_model_variable(".varying", ev);
    const int32_t *mask = varying ? varying->value.Long : nullptr;
    long mask_left = varying ? varying->length : 0;
    long used = 0;
    for (const std::string &name : state.names) {
        s_object *obj = find_model_variable(name.c_str(), ev);
        if (!obj) s_error(ev, "Parameter \"%s\" not found (deleted?)", name.c_str());
        s_object *out = nullptr;
        coeves(obj, S_MODE_DOUBLE, 0, 0, &out, ev);
        s_object *data = out ? out : obj;
        double *x = data->value.Double;
        if (mask) {
            for (long i = 0; i < data->length; ++i) {
                if (mask_left <= 0)
                    s_error(ev, ".varying has fewer elements than the parameters");
                --mask_left;
                // A fixed element uses up a mask entry but no value.
                if (*mask++ == 0) continue;
                if (used >= count) s_error(ev, "Not enough parameter values for the named parameters");
                x[i] = values[used++];
            }
        } else {
            if (data->length > count - used)
                s_error(ev, "Not enough parameter values for the named parameters");
            std::memcpy(x, values + used, sizeof(double) * data->length);
            used += data->length;
        }
    }
}

void nl_storage_check(s_object *value, evaluator_record *ev) {
    s_object *stored_name = name_object(".Nl.value", ev);
    // A null value means reset: the limits are set from the compact option and a fresh mark is
    // taken. With compact = 1000000 the limit may later move between 10001 and 100000000.
    if (!value) {
        state.checks_without_cleanup = 0;
        long compact_bytes = ev->options ? ev->options->compact : 0;
        state.threshold.limit = compact_bytes;
        state.min_threshold = compact_bytes / 100;
        state.max_threshold = compact_bytes * 100;
        state.mark = alloc_ptr_mark{nullptr, nullptr};
        alloc_ptr_threshold none{0, 0};
        alloc_ptr(&state.mark, nullptr, nullptr, &none, ev);
        state.last_value = nullptr;
        state.last_cleaned = false;
        return;
    }
    // The value is allocated in the model frame so that it outlasts the current evaluation; the
    // caller's allocation frame is put back at the end.
    long previous = set_alloc(state.frame, ev);
    s_object *stored = set_in_frame(state.frame, value, stored_name, ev);
    state.last_value = stored;
    if (alloc_ptr(&state.mark, nullptr, nullptr, &state.threshold, ev)) {
        // Adapts the limit by tens. From 1000000, a cleanup after some quiet checks lowers it to
        // 100000, and another at the very next check raises it to 1000000 again. The first check
        // after a reset changes nothing.
        if (state.checks_without_cleanup > 0) {
            state.threshold.limit /= 10;
            if (state.threshold.limit <= state.min_threshold) state.threshold.limit = state.min_threshold + 1;
        }
        if (state.last_cleaned) {
            state.threshold.limit *= 10;
            if (state.threshold.limit > state.max_threshold) state.threshold.limit = state.max_threshold;
        }
        state.checks_without_cleanup = 0;
        state.last_cleaned = true;
        // A cleanup can leave the earlier pointer out of date, so the value is found again by
        // name.
        s_object *found = eval_services().find_in_frame(stored_name, state.frame, ev);
        if (!found)
            s_error(ev, "internal error: .Nl.value (reserved for nonlinear parameter est's) not found in frame %ld",
                    state.frame);
        state.last_value = found;
    } else {
        ++state.checks_without_cleanup;
        state.last_cleaned = false;
    }
    set_alloc(previous, ev);
}

void nl_set_patterns(void *, void *) {
    // Only warns. derivative looks the patterns up by name at each check, so assigning them in the
    // model frame is enough to put them into effect.
    s_warning(S_evaluator,
              "Internal error: should not call nl_set_patterns -- assign to '.grad.pat' or '.hess.pat'");
}

void nl_set_varying(void *) {
    s_warning(S_evaluator, "Internal error: should not call nl_set_varying -- assign to '.varying'");
}

}  // extern "C"
