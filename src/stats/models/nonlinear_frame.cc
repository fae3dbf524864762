// The nonlinear model frame: set-up of the parameters and the model
// expression in an evaluation frame, evaluation with the checks of the
// value, gradient and hessian it returns, spreading a parameter vector
// into the frame, and the storage check that keeps a long fit's frame
// bounded.
#include "stats/models/nonlinear_frame.h"


#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "eval/eval.h"
#include "stats/models/models_state.h"
#include "storage/storage.h"

// Keeps one nonlinear model bound in an S evaluation frame and evaluates it at successive
// parameter vectors. setup_nonlin binds the parameters, copies the model expression and runs the
// first evaluation, which fixes the value's length. A driver then alternates spread, which writes
// a trial vector over the bound doubles, with eval_model, which evaluates the expression, checks
// the value and leaves pointers to its numbers in nl_results. The functions share a single model
// state, so refuse_nested turns away a second fit. nl_storage_check holds the last stored value in
// the frame and adapts the threshold for cleanups.
nl_results_record nl_results = {nullptr, nullptr, nullptr};

namespace {

// The one model, the engine's.
nl_model_state &nl_model() { return models_st().model; }

s_object *name_object(const char *text, evaluator_record *ev) { return make_name(text, ev); }

// Makes the model frame current for the life of the object, then puts the
// caller's frame back.
struct in_model_frame {
    evaluator_record *ev;
    long saved;
    in_model_frame(long frame, evaluator_record *e) : ev(e), saved(e->cur_frame) {
        set_frame(frame, ev);
    }
    ~in_model_frame() {
        // The frame is put back only if it still exists; a number beyond frames_in_use no longer
        // names one.
        if (saved >= 1 && saved <= frames_in_use(ev)) set_frame(saved, ev);
    }
};

s_object *find_model_variable(const char *name, evaluator_record *ev) {
    return find_in_frame(name_object(name, ev), nl_model().frame, ev);
}

// Tests for an exponent of all ones with a nonzero fraction. Infinity, 0x7FF0000000000000, has a
// zero fraction, so infinities are not counted.
bool is_nan_bits(double x) {
    uint64_t b = std::bit_cast<uint64_t>(x);
    return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (b & 0x000FFFFFFFFFFFFFull) != 0;
}

void count_nas(const double *x, long len, const char *what, evaluator_record *ev) {
    long count = 0;
    for (long i = 0; i < len; ++i)
        if (is_nan_bits(x[i])) ++count;
    if (count == 1) s_error(ev, "NA found in %s", what);
    if (count > 1) s_error(ev, "%ld NAs found in %s", count, what);
}

// Moves the elements whose pattern word is nonzero to the front, in
// order; those behind the kept ones stay as they were.
void compact(double *x, long len, s_object *pattern, const char *pattern_name,
             evaluator_record *ev) {
    if (pattern->mode != S_MODE_INT)
        s_error(ev, "Internal error: %s should be integer", pattern_name);
    if (pattern->length != len)
        s_error(ev, "%s has %ld elements for %ld returned derivatives", pattern_name,
                long{pattern->length}, len);
    // kept never runs ahead of i, so packing in place cannot overwrite an element still to be
    // read. With pattern 1 0 1 and x = 5 6 7, x becomes 5 7 7.
    long kept = 0;
    for (long i = 0; i < len; ++i)
        if (pattern->value.Long[i] != 0) x[kept++] = x[i];
}

// A derivative component of the value: its data, checked against the
// expected element count, or compacted by its pattern when there is one.
// A pattern says which derivatives the model returns, so their count is not
// tested; the drivers read the expected count, and a component shorter than
// that is read through a copy padded with zeros (pad).
double *derivative(s_object *value, const char *component, const char *pattern_name,
                   long expected, long &length, std::vector<double> &pad, evaluator_record *ev) {
    s_object *c = value->mode == S_MODE_STRUCTURE ? xact_comp(value, component, ev) : nullptr;
    if (!c) {
        if (std::strcmp(component, "gradient") == 0)
            s_error(ev, "The model has gradients but none were returned");
        s_error(ev, "The model has hessian but none was returned");
    }
    s_object *data = coevec(c, S_MODE_DOUBLE, 1, 63, ev);
    double *x = data->value.Double;
    // This comes before the packing, so a NaN stops the fit even in an element that the pattern
    // would drop.
    count_nas(x, data->length, component, ev);
    length = data->length;
    if (s_object *pattern = find_model_variable(pattern_name, ev)) {
        compact(x, length, pattern, pattern_name, ev);
        if (length >= expected) return x;
        // pad belongs to the model state, so the pointer handed back outlives this call. With
        // expected = 6 and 4 elements returned, the last two entries are 0.
        pad.assign(static_cast<size_t>(expected), 0.0);
        std::copy(x, x + length, pad.begin());
        return pad.data();
    }
    if (length != expected) {
        long n = nl_model().n, p = nl_model().p;
        if (std::strcmp(component, "gradient") == 0)
            s_error(ev, "expected %ld (%ld * %ld) gradient elements, got %ld", expected, n, p, length);
        s_error(ev, "expected %ld (%ld * %ld * %ld) hessian elements, got %ld", expected, n, p, p,
                length);
    }
    return x;
}

void check_value(s_object *value, evaluator_record *ev) {
    if (ev->options && ev->options->check) Sanity(value, "nonlinear model value", ev);
    s_object *data = coevec(value, S_MODE_DOUBLE, 1, 63, ev);
    nl_results.value = data->value.Double;
    count_nas(data->value.Double, data->length, "value", ev);
    // n == 0 marks the first evaluation after a set-up; its length binds the later ones.
    if (nl_model().n == 0) {
        nl_model().n = data->length;
        // A level asked for by the formula is kept. Only when there was none does the first value
        // decide, and the hessian is tried first because level 2 includes the gradient.
        if (nl_model().level == 0) {
            if (value->mode != S_MODE_STRUCTURE) return;
            if (xact_comp(value, "hessian", ev))
                nl_model().level = 2;
            else if (xact_comp(value, "gradient", ev))
                nl_model().level = 1;
        }
    } else if (data->length != nl_model().n) {
        s_error(ev, "The model returned %ld values, expected %ld", long{data->length}, nl_model().n);
    }
    if (nl_model().level >= 1)
        nl_results.gradient = derivative(value, "gradient", ".grad.pat", nl_model().n * nl_model().p,
                                         nl_model().gradient_length, nl_model().gradient_pad, ev);
    if (nl_model().level >= 2)
        nl_results.hessian = derivative(value, "hessian", ".hess.pat", nl_model().n * nl_model().p * nl_model().p,
                                        nl_model().hessian_length, nl_model().hessian_pad, ev);
}

bool is_tilde_call(s_object *x, evaluator_record *) {
    if (x->mode != S_MODE_FUN_CALL || x->length < 2) return false;
    s_object *f = x->value.tree[0];
    return f && f->mode == S_MODE_NAME && f->value.Char && std::strcmp(f->value.Char, "~") == 0;
}

// Picks the right-hand side of a formula: y ~ f(x) has length 3 and yields element 2, the
// one-sided ~ f(x) has length 2 and yields element 1. Anything else is returned whole.
s_object *last_of_tilde(s_object *x, evaluator_record *ev) {
    return is_tilde_call(x, ev) ? x->value.tree[x->length - 1] : x;
}

void read_formula(s_object *model, evaluator_record *ev) {
    class_record *&formula_class = models_st().formula_class;
    if (!formula_class) formula_class = make_s_class("formula", 0, ev);
    s_object *f = as_class(model, formula_class, 1, ev);
    nl_model().level = 0;
    bool gradient_expr = false, hessian_expr = false;
    if (s_object *g = f->mode == S_MODE_STRUCTURE ? xact_comp(f, "gradient", ev) : nullptr) {
        if (is_code_mode(g->mode)) {
            gradient_expr = true;
            nl_model().level = 1;
        } else {
            nl_model().level = logical_value(g, nullptr, ev) ? 1 : 0;
        }
    }
    if (s_object *h = f->mode == S_MODE_STRUCTURE ? xact_comp(f, "hessian", ev) : nullptr) {
        // The gradient component has to be read first, because a hessian component is refused at
        // level 0 even when it is FALSE.
        if (nl_model().level == 0) s_error(ev, "Can't have 2nd derivatives without 1st");
        if (is_code_mode(h->mode)) {
            hessian_expr = true;
            nl_model().level = 2;
        } else {
            nl_model().level = 1 + (logical_value(h, nullptr, ev) ? 1 : 0);
        }
    }
    s_object *data = f->mode == S_MODE_STRUCTURE ? coevec(f, S_MODE_ANY, 0, 0, ev) : f;
    s_object *expr = last_of_tilde(data, ev);
    if (nl_model().level == 1 && gradient_expr)
        s_error(ev, "At this point I should call_S() to construct the correct gradient expr\n\t"
                    " but I haven't implemented this yet");
    if (nl_model().level == 2 && hessian_expr)
        s_error(ev, "At this point I should call_S() to construct the correct hessian expr\n\t"
                    " but I haven't implemented this yet");
    // The copy separates the model from the caller's formula object, and the added reference
    // counts it as in use between evaluations.
    nl_model().model = copy_data(expr, nullptr, ev);
    incr_ref_count(nl_model().model, 1, ev->cur_frame_obj, ev);
}

}  // namespace

long nl_parameter_count() { return nl_model().p; }
long nl_level() { return nl_model().level; }
long nl_value_count() { return nl_model().n; }
long nl_model_frame() { return nl_model().frame; }
const double *nl_starting_parameters() { return nl_model().start; }

// fitting covers a whole driver run. evaluating also catches a model that starts a fit during the
// evaluation made by setup_nonlin, when no driver need be running.
static void refuse_nested(evaluator_record *ev) {
    if (nl_model().fitting || nl_model().evaluating > 0)
        s_error(ev, "A nonlinear fit (ms() or nls()) is already running: fits cannot be nested");
}

nl_fit_guard::nl_fit_guard(evaluator_record *ev) {
    // The test comes before the flag is set, so a refused inner fit leaves the outer fit's flag
    // alone.
    refuse_nested(ev);
    nl_model().fitting = true;
}
nl_fit_guard::~nl_fit_guard() { nl_model().fitting = false; }

extern "C" {

// The order matters: bind the parameters, collect the starting values, read the formula, evaluate
// once, then start the storage bookkeeping. result receives p, the level and n, and two more
// entries at level 1 or 2, so it then needs room for five.
void setup_nonlin(int32_t *result, s_object **model, int32_t *frame) {
    evaluator_record *ev = S_evaluator;
    refuse_nested(ev);
    nl_model().last_value = nullptr;
    long f = *frame;
    in_model_frame keep(f, ev);
    if (f < 1 || f > frames_in_use(ev))
        s_error(ev, "Specified an invalid frame (%ld) for model fitting", f);
    const int evaluating = nl_model().evaluating;
    nl_model() = nl_model_state{};
    nl_model().evaluating = evaluating;
    nl_model().frame = f;
    s_object *pnames = find_in_frame(name_object(".parameters", ev), f, ev);
    if (!pnames || pnames->mode != S_MODE_CHAR || pnames->length < 1)
        s_error(ev, "Parameter names not set up");
    for (long i = 0; i < pnames->length; ++i) nl_model().names.emplace_back(pnames->value.String[i]);
    for (const std::string &name : nl_model().names) {
        s_object *nm = name_object(name.c_str(), ev);
        s_object *obj = find_in_frame(nm, f, ev);
        bool outside = false;
        // A parameter missing from the model frame may still be found by get_data. outside then
        // forces a binding in the frame, because spread writes into the vectors it finds there.
        if (!obj) {
            obj = get_data(nm, ev);
            outside = true;
        }
        if (!obj) s_error(ev, "Parameter \"%s\" not found", name.c_str());
        if (outside || Data_mode(obj, ev) != S_MODE_DOUBLE) {
            s_object *out = nullptr;
            s_object *copy = coeves(obj, S_MODE_DOUBLE, 0, 63, &out, ev);
            // When the outside object is already double, coeves can hand back the object itself.
            // Without this copy, spread would write trial values into data that lives outside the
            // frame.
            if (outside && copy == obj) copy = copy_data(obj, nullptr, ev);
            set_in_frame(f, copy, nm, ev);
            obj = find_in_frame(nm, f, ev);
        }
        // p counts elements, not names: a scalar and a vector of 3 give p = 4.
        nl_model().p += Data_length(obj, ev);
    }
    nl_model().start = static_cast<double *>(S_alloc(nl_model().p, sizeof(double), ev));
    long filled = 0;
    for (const std::string &name : nl_model().names) {
        s_object *obj = find_model_variable(name.c_str(), ev);
        s_object *data = coevec(obj, S_MODE_DOUBLE, 0, 0, ev);
        if (filled + data->length > nl_model().p) s_error(ev, "something screwed up the length of the parameters");
        std::memcpy(nl_model().start + filled, data->value.Double, sizeof(double) * data->length);
        filled += data->length;
    }
    read_formula(model[0], ev);
    nl_model().n = 0;
    // store is 0 because the thresholds and mark that storing relies on are set up only by the
    // next call.
    eval_model(0, ev);
    nl_storage_check(nullptr, ev);
    result[0] = static_cast<int32_t>(nl_model().p);
    result[1] = static_cast<int32_t>(nl_model().level);
    result[2] = static_cast<int32_t>(nl_model().n);
    if (nl_model().level != 0) {
        result[3] = static_cast<int32_t>(nl_model().gradient_length);
        result[4] = static_cast<int32_t>(nl_model().hessian_length);
    }
}

s_object *eval_model(long store, evaluator_record *ev) {
    if (!nl_model().model) s_error(ev, "No nonlinear model has been set up");
    in_model_frame keep(nl_model().frame, ev);
    struct evaluating {
        evaluating() { ++nl_model().evaluating; }
        ~evaluating() { --nl_model().evaluating; }
    } during;
    s_object *value = eval(nl_model().model, ev);
    set_frame(nl_model().frame, ev);
    if (store)
        nl_storage_check(value, ev);
    else
        nl_model().last_value = value;
    // Checks last_value instead of value: storing or a cleanup may leave the kept value in a
    // different object, and nl_results must point into the one that stays.
    check_value(nl_model().last_value, ev);
    return value;
}

// Writes in place into the double vectors bound in the frame, in the order of the names. Too few
// values are an error, while values left over at the end are ignored.
void spread(const double *values, long count, evaluator_record *ev) {
    in_model_frame keep(nl_model().frame, ev);
    // One mask runs across the elements of all the parameters. With a scalar a, a vector b of 3,
    // mask 1 0 1 1 and values 7 8 9, a becomes 7, the first element of b keeps its value and the
    // other two become 8 and 9.
    s_object *varying = find_model_variable(".varying", ev);
    const int32_t *mask = varying ? varying->value.Long : nullptr;
    long mask_left = varying ? varying->length : 0;
    long used = 0;
    for (const std::string &name : nl_model().names) {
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

// Called with null, it resets the thresholds and the mark. Called with a value, it binds it as
// .Nl.value and lets alloc_ptr decide on a cleanup. With compact = 1000000 the limit starts there
// and stays between 10001 and 100000000.
void nl_storage_check(s_object *value, evaluator_record *ev) {
    s_object *stored_name = name_object(".Nl.value", ev);
    if (!value) {
        nl_model().checks_without_cleanup = 0;
        long compact_bytes = ev->options ? ev->options->compact : 0;
        nl_model().threshold.limit = compact_bytes;
        nl_model().min_threshold = compact_bytes / 100;
        nl_model().max_threshold = compact_bytes * 100;
        nl_model().mark = alloc_ptr_mark{nullptr, nullptr};
        alloc_ptr_threshold none{0, 0};
        alloc_ptr(&nl_model().mark, nullptr, nullptr, &none, ev);
        nl_model().last_value = nullptr;
        nl_model().last_cleaned = false;
        return;
    }
    // Allocation is switched to the model frame while the value is stored there, and the previous
    // setting goes back at the end.
    long previous = set_alloc(nl_model().frame, ev);
    s_object *stored = set_in_frame(nl_model().frame, value, stored_name, ev);
    nl_model().last_value = stored;
    if (alloc_ptr(&nl_model().mark, nullptr, nullptr, &nl_model().threshold, ev)) {
        // The two adjustments exclude each other, since last_cleaned is true only while
        // checks_without_cleanup is 0. A cleanup after a quiet check cuts a limit of 1000000 to
        // 100000; a cleanup right after another raises it to 10000000.
        if (nl_model().checks_without_cleanup > 0) {
            nl_model().threshold.limit /= 10;
            // The added 1 keeps the limit positive even when compact is 0.
            if (nl_model().threshold.limit <= nl_model().min_threshold) nl_model().threshold.limit = nl_model().min_threshold + 1;
        }
        if (nl_model().last_cleaned) {
            nl_model().threshold.limit *= 10;
            if (nl_model().threshold.limit > nl_model().max_threshold) nl_model().threshold.limit = nl_model().max_threshold;
        }
        nl_model().checks_without_cleanup = 0;
        nl_model().last_cleaned = true;
        // The cleanup may have replaced the stored object, so it is looked up by name again and
        // the earlier pointer is dropped.
        s_object *found = find_in_frame(stored_name, nl_model().frame, ev);
        if (!found)
            s_error(ev, "internal error: .Nl.value (reserved for nonlinear parameter est's) not found in frame %ld",
                    nl_model().frame);
        nl_model().last_value = found;
    } else {
        ++nl_model().checks_without_cleanup;
        nl_model().last_cleaned = false;
    }
    set_alloc(previous, ev);
}

void nl_set_patterns(void *, void *) {
    s_warning(S_evaluator,
              "Internal error: should not call nl_set_patterns -- assign to '.grad.pat' or '.hess.pat'");
}

void nl_set_varying(void *) {
    s_warning(S_evaluator, "Internal error: should not call nl_set_varying -- assign to '.varying'");
}

}  // extern "C"
