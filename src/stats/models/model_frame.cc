// model_frame: the variables of a terms object evaluated against a data
// source, the extra arguments appended as "(name)" components, the subset
// applied through the S "[" calls, the row checks, and the missing-value
// action called only when some component holds a missing value.
//
// The evaluator is reached through the upcall table only.  Variables of
// list-like data are evaluated by the S call eval(quote(v), data) in the
// caller's frame, which opens a frame of the data's components there.
// Every value computed in another frame is copied into the result, so the
// frame may outlive the frames its values came from.
#include "stats/models/model_frame.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "builtins/builtins.h"
#include "eval/eval.h"
#include "storage/storage.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "stats/models/formula_objects.h"
#include "storage/storage_types.h"

namespace {

// A call of the function (a name or a function object) on the arguments,
// each stripped of its element name; tagged arguments come after them.
s_object *s_call(s_object *function, std::vector<s_object *> args, evaluator_record *ev,
                 const char *tag = nullptr, s_object *tagged = nullptr) {
    const long n = static_cast<long>(args.size()) + 1 + (tag ? 1 : 0);
    s_object *call = alcvec(TOK_CALL, n, ev);
    call->value.tree[0] = function;
    for (size_t i = 0; i < args.size(); i++) call->value.tree[i + 1] = args[i] ? NO_NAME(args[i], ev) : blt_in_NULL;
    if (tag) {
        tagged->name = c_s_cpy(tag, ev);
        call->value.tree[n - 1] = tagged;
    }
    return call;
}

s_object *named_call(const char *function, std::vector<s_object *> args, evaluator_record *ev) {
    return s_call(make_name(function, ev), std::move(args), ev);
}

s_object *evaluate_in(s_object *expression, long f, evaluator_record *ev) {
    return Eval_in_frame(expression, f, ev);
}

s_object *evaluate_here(s_object *call, evaluator_record *ev) { return evaluate_in(call, ev->cur_frame, ev); }

// A new header of the object (its data shared) carrying the element name.
s_object *named(s_object *x, const char *name, evaluator_record *ev) {
    s_object *h = NO_NAME(x, ev);
    if (h == x) {
        h = duplicate_header(x, ev);
        h->Type = S_TYPE_OBJECT;
    }
    h->name = interned_text(name, ev);
    return h;
}

// The value kept in the frame: null values stay the NULL object, values of
// other frames are copied here.
s_object *kept(s_object *v, evaluator_record *ev) {
    if (!v || v == S_void) return blt_in_NULL;
    return v->frame ? copy_data(v, nullptr, ev) : v;
}

// The data the row checks and the missing-value test look at: the wrapped
// first element of a "NewAsIs" component.
s_object *row_data(s_object *x, evaluator_record *ev) {
    if (x && x->mode == S_MODE_STRUCTURE && has_old_class(x, "NewAsIs", ev)) {
        s_object *d = data_part(x);
        if (is_recursive(d) && d->length > 0) return d->value.tree[0];
    }
    return x;
}

bool holds_missing(s_object *x) {
    s_object *d = data_part(x);
    if (!d) return false;
    switch (d->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        for (long i = 0; i < d->length; i++)
            if (d->value.Long[i] == static_cast<int32_t>(S_NA_WORD)) return true;
        return false;
    case S_MODE_REAL:
        for (long i = 0; i < d->length; i++)
            if (std::isnan(d->value.Float[i])) return true;
        return false;
    case S_MODE_DOUBLE:
        for (long i = 0; i < d->length; i++)
            if (std::isnan(d->value.Double[i])) return true;
        return false;
    case S_MODE_COMPLEX:
        for (long i = 0; i < d->length; i++)
            if (std::isnan(d->value.Complex[i].re) || std::isnan(d->value.Complex[i].im)) return true;
        return false;
    default: return false;
    }
}

long dim_rows(s_object *x) {
    s_object *dim = x && x->mode == S_MODE_STRUCTURE ? get_dim(x) : nullptr;
    if (!dim || dim == blt_in_NULL || dim->mode != S_MODE_INT || dim->length < 1) return -1;
    return dim->value.Long[0];
}

// The components of list-like data: exact names for data of an old-style
// class, the "$" extraction with partial matching otherwise.
s_object *component_of(s_object *data, bool exact, const char *name, evaluator_record *ev) {
    if (exact) {
        s_object *d = data_part(data);
        for (long k = 0; k < d->length; k++) {
            s_object *e = d->value.tree[k];
            if (e && e->name && std::strcmp(e->name, name) == 0) return e;
        }
        return nullptr;
    }
    s_object *v = get_dollar(data, char_vector({name}, ev), ev);
    return v == blt_in_NULL || v == S_void ? nullptr : v;
}

}  // namespace

extern "C" s_object *model_frame(s_object *, s_object *args, evaluator_record *ev) {
    if (!args || args->length < 4)
        s_error(ev, "Invalid internal call: only %ld args, ndeeds 4", args ? static_cast<long>(args->length) : 0L);
    s_object *terms = arg_at(args, 0), *data = arg_at(args, 1), *action = arg_at(args, 2);
    s_object *extras = data_part(arg_at(args, 3));
    s_object *vars = attribute(terms, "variables", ev);
    if (!vars) s_error(ev, "Invalid formula: no variables attribute");
    vars = data_part(vars);
    if (!is_recursive(vars)) s_error(ev, "Invalid formula: no variables attribute");

    // 1. the variables, then the extra arguments named in parentheses
    std::vector<s_object *> expressions;
    std::vector<std::string> labels;
    for (long k = 0; k < vars->length; k++) {
        s_object *v = vars->value.tree[k];
        expressions.push_back(v);
        labels.push_back(v ? term_text(v, ev) : "NULL");
    }
    bool has_subset = false;
    if (extras && is_recursive(extras))
        for (long i = 1; i < extras->length; i++) {
            s_object *e = extras->value.tree[i];
            if (!e || !e->name || !*e->name) s_error(ev, "Extra argument number %ld has no name", i);
            if (std::strcmp(e->name, "subset") == 0) has_subset = true;
            expressions.push_back(e);
            labels.push_back(std::string("(") + e->name + ")");
        }

    // 2.-3. the frame of the calling function, and the data source
    const long here = ev->cur_frame;
    const long parent = frame_parent(here, ev);
    long where = parent >= 1 ? parent : here;
    s_object *d = data_part(data);
    const bool listlike = d && is_recursive(d) && d->length >= 1;
    const bool exact = listlike && old_style_classes(data, ev);
    if (!listlike && d && d != blt_in_NULL && d->length > 0) {
        const long f = long_value(data, nullptr, ev);
        if (f < 1 || f > frames_in_use(ev)) s_error(ev, "Invalid frame number, %ld", f);
        where = f;
    }

    // 4. each variable: a component of the data, or its evaluated expression
    const long nvar = static_cast<long>(expressions.size());
    s_object *frame = alcvec(S_MODE_LIST, nvar, ev);
    for (long k = 0; k < nvar; k++) {
        s_object *e = expressions[k];
        s_object *value = nullptr;
        if (listlike && e && e->mode == S_MODE_NAME && e->value.Char)
            value = component_of(data, exact, e->value.Char, ev);
        if (!value) {
            if (!e) value = blt_in_NULL;
            else if (listlike)
                value = evaluate_in(named_call("eval", {named_call("quote", {e}, ev), d}, ev), where, ev);
            else
                value = evaluate_in(NO_NAME(e, ev), where, ev);
        }
        frame->value.tree[k] = NO_NAME(kept(value, ev), ev);
    }
    set_names(frame, char_vector(labels, ev));

    // 5. row names
    s_object *rn = attribute(data, "row.names", ev);
    if (!rn || rn->length == 0) {
        s_object *given = listlike && rn ? rn : blt_in_NULL;
        rn = kept(evaluate_here(named_call("make.row.names", {frame, given}, ev), ev), ev);
    }

    // 6. the subset: rows by position, logical value or partial row name
    if (has_subset) {
        long at = -1;
        for (long k = 0; k < frame->length; k++)
            if (labels[k] == "(subset)") at = k;
        if (at < 0) s_error(ev, "frame supposed to have \"(subset)\" variable");
        s_object *s = frame->value.tree[at];
        if (data_part(s)->mode == S_MODE_CHAR) s = kept(evaluate_here(named_call("pmatch", {s, rn}, ev), ev), ev);
        rn = kept(evaluate_here(named_call("[", {rn, s}, ev), ev), ev);
        if (data_part(rn)->length < 1) s_error(ev, "Subset selects 0 rows");
        labels.erase(labels.begin() + at);
        s_object *rest = alcvec(S_MODE_LIST, frame->length - 1, ev);
        for (long k = 0, j = 0; k < frame->length; k++) {
            if (k == at) continue;
            s_object *x = frame->value.tree[k];
            if (x != blt_in_NULL) {
                s_object *call;
                if (dim_rows(x) >= 0) {
                    s_object *no = alcvec(S_MODE_LGL, 1, ev);
                    no->value.Long[0] = 0;
                    call = s_call(make_name("[", ev), {x, s, alcvec(TOK_MISSING, 0, ev)}, ev, "drop", no);
                } else {
                    call = named_call("[", {x, s}, ev);
                }
                x = NO_NAME(kept(evaluate_here(call, ev), ev), ev);
            }
            rest->value.tree[j++] = x;
        }
        frame = rest;
        set_names(frame, char_vector(labels, ev));
    }

    // 7.-8. row checks and the missing-value test
    const long n = data_part(rn)->length;
    bool missing = false;
    for (long k = 0; k < frame->length; k++) {
        s_object *x = row_data(frame->value.tree[k], ev);
        const char *name = labels[k].c_str();
        if (const long rows = dim_rows(x); rows >= 0) {
            if (rows != n)
                s_error(ev, "No. of rows in %s (variable %ld) is %ld != length of others (%ld)", name, k + 1, rows, n);
        } else if (const long len = data_part(x)->length; len != n) {
            s_error(ev, "Length of %s (variable %ld) is %ld != length of others (%ld)", name, k + 1, len, n);
        }
        if (!missing) missing = holds_missing(x);
    }

    // 9. the model frame's attributes
    set_attr(frame, "row.names", rn, ev);
    set_class(frame, char_vector({"model.frame", "data.frame"}, ev), ev);
    set_attr(frame, "terms", terms, ev);

    // 10. the missing-value action, only when a value is missing
    if (!missing) return frame;
    // Called as na.action(frame) in a frame of its own holding the two, so
    // that its errors name the call readably; a string names the function.
    s_object *action_data = data_part(action);
    const bool by_name = action_data && action_data->mode == S_MODE_CHAR && action_data->length >= 1;
    s_object *locals = alcvec(S_MODE_LIST, by_name ? 1 : 2, ev);
    locals->value.tree[0] = named(frame, "frame", ev);
    if (!by_name) locals->value.tree[1] = named(action, "na.action", ev);
    s_object *head = make_name(by_name ? action_data->value.String[0] : "na.action", ev);
    s_object *inner = s_call(head, {make_name("frame", ev)}, ev);
    return evaluate_here(named_call("eval", {named_call("quote", {inner}, ev), locals}, ev), ev);
}
