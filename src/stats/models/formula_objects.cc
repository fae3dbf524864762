// The language objects of formulas: calls, parentheses and constants read
// by the term routines, and the operator calls they build; the small
// readers of attributes, classes and argument lists the model routines share.
#include "stats/models/formula_objects.h"

#include <cmath>
#include <cstring>

#include "classes/classes.h"
#include "core/evaluator.h"
#include "core/core.h"
#include "language/language.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

// A parenthesis counts as a call whose function is element 0. When that element is not a name, as
// in f(x)(y), where it is itself a call, the result is null. The text returned belongs to the name
// object and is not a copy.
const char *call_function_name(const s_object *x) {
    if (!x || (x->mode != TOK_CALL && x->mode != TOK_LPAREN) || x->length < 1 || !x->value.tree) return nullptr;
    const s_object *f = x->value.tree[0];
    return f && f->mode == S_MODE_NAME ? f->value.Char : nullptr;
}

// Each pass steps to the last element, so ((x)) takes two passes to reach x. A parenthesis with
// fewer than two elements has nothing inside and is returned as it stands.
s_object *unparenthesised(s_object *x) {
    while (x && x->mode == TOK_LPAREN && x->length >= 2) x = x->value.tree[x->length - 1];
    return x;
}

bool is_numeric_constant(const s_object *x) {
    return x && (x->mode == S_MODE_INT || x->mode == S_MODE_REAL || x->mode == S_MODE_DOUBLE) && x->length >= 1;
}

// Call this only after is_numeric_constant has accepted x: any mode other than integer or single
// is read as double. Fractions are cut toward zero, so 2.7 gives 2 and -2.7 gives -2; infinities
// give 0, as NaN does.
long constant_value(const s_object *x) {
    switch (x->mode) {
    case S_MODE_INT: return x->value.Long[0] == static_cast<int32_t>(S_NA_WORD) ? 0 : x->value.Long[0];
    case S_MODE_REAL: return std::isfinite(x->value.Float[0]) ? static_cast<long>(x->value.Float[0]) : 0;
    default: return std::isfinite(x->value.Double[0]) ? static_cast<long>(x->value.Double[0]) : 0;
    }
}

// Unlike data_part, which takes off one level, this loops until no non-empty structure is left.
s_object *strip_formula_class(s_object *x) {
    while (x && x->mode == S_MODE_STRUCTURE && x->length > 0) x = x->value.tree[0];
    return x;
}

std::string term_text(s_object *x, evaluator_record *ev) {
    if (x->mode == S_MODE_NAME) return x->value.Char ? x->value.Char : "";
    const char *text = deparse_call_text(x, 0, ev);
    return text ? text : "";
}

// A null a2 makes a unary call of length 2. The arguments are stored by pointer, so the new call
// shares them with its caller.
s_object *formula_call(const char *op, s_object *a1, s_object *a2, evaluator_record *ev) {
    s_object *call = alcvec(TOK_CALL, a2 ? 3 : 2, ev);
    call->value.tree[0] = make_name(op, ev);
    call->value.tree[1] = a1;
    if (a2) call->value.tree[2] = a2;
    return call;
}

s_object *attribute(s_object *x, const char *name, evaluator_record *ev) {
    if (!x || x->mode != S_MODE_STRUCTURE) return nullptr;
    s_object *a = get_attr_comp(x, name, 0, ev);
    return a == blt_in_NULL ? nullptr : a;
}

// A structure keeps its classes in an attribute; for other objects they come from the class
// record, whose fields are read after complete_class has run. An empty or non-character result is
// turned into null, so callers may loop over value.String without checking the mode.
s_object *old_style_classes(s_object *x, evaluator_record *ev) {
    class_record *cl = x->Class ? x->Class : token_class(x->mode, ev);
    s_object *classes = nullptr;
    if (cl == s_structure_class()) {
        classes = get_attr_comp(x, "class", 1, ev);
    } else {
        complete_class(cl, ev);
        if (cl->is_virtual && !cl->prototype) classes = old_is_classes(cl, ev);
    }
    return classes && classes != blt_in_NULL && classes->mode == S_MODE_CHAR && classes->length > 0 ? classes
                                                                                                  : nullptr;
}

bool has_old_class(s_object *x, const char *name, evaluator_record *ev) {
    if (s_object *classes = old_style_classes(x, ev))
        for (long i = 0; i < classes->length; i++)
            if (classes->value.String[i] && !std::strcmp(classes->value.String[i], name)) return true;
    // No old-style class matched, or there were none, so the name of the class record decides.
    class_record *cl = x->Class ? x->Class : token_class(x->mode, ev);
    return cl && cl->name && !std::strcmp(cl->name, name);
}

s_object *data_part(s_object *x) { return x && x->mode == S_MODE_STRUCTURE && x->length > 0 ? x->value.tree[0] : x; }

// Only the upper end is checked, so i must not be negative.
s_object *arg_at(s_object *args, long i) { return args && i < args->length ? args->value.tree[i] : nullptr; }

s_object *char_vector(const std::vector<std::string> &v, evaluator_record *ev) {
    s_object *x = alcvec(S_MODE_CHAR, static_cast<long>(v.size()), ev);
    for (size_t i = 0; i < v.size(); i++) x->value.String[i] = c_s_cpy(v[i].c_str(), ev);
    return x;
}
