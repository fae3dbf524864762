// Substitution: the names of an expression replaced by what they stand for
// in a frame (the argument expressions a function was called with, the
// values of locals) or in a list.  Nothing is evaluated and the input is
// never changed: changed parts are copies, unchanged parts are shared.
#include <cstring>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "language/language.h"
#include "storage/storage.h"

namespace {

// Replaces the element at *position of call by the arguments of a "..." list.
s_object *replace_dots(s_object *call, long *position, s_object *dots, evaluator_record *ev);

}  // namespace

namespace {

// Positions in a name table count from 1, so a result below 1 means that "..." is absent. A null
// table, as when a list has no names to look up, also answers false.
bool table_has_dots(name_table *table) {
    return table && name_lookup(blt_in_Dots, table, nullptr) > 0;
}

// The "..." list of frame f ("(" list of the f_args entry), or null.
s_object *frame_dots(long f, name_table *table, evaluator_record *ev) {
    // In list substitution f is 0, so there is no frame to read and the caller gets null.
    if (f < 1 || !table) return nullptr;
    long k = name_lookup(blt_in_Dots, table, nullptr);
    // A position past the argument slots belongs to a local, which has no entry in f_args.
    if (k < 1 || k > frame_arg_slots(f, ev)) return nullptr;
    return element_at(frame_f_args(f, ev), k - 1);
}

// A copy of what was found, carrying the argument name of the name it replaces.
s_object *found_copy(s_object *found, s_object *name_node, evaluator_record *ev) {
    // A header outside any frame that shares a counted block is what the
    // check option refuses when the value is counted: with it on, the value
    // is copied whole instead.
    if (s_check_on(ev) && found->frame) {
        s_object *whole = copy_data(found, nullptr, ev);
        // The name comes from the node being replaced, not from the value found: in g(a = x),
        // whatever x stands for goes in under a. A node without a name gets Empty_name, so a name
        // the value had of its own is dropped.
        whole->name = name_node->name ? name_node->name : Empty_name->value.Char;
        return whole;
    }
    // Only the header is new. Its fields can be set without touching the object the frame or list
    // still holds, while the contents stay shared.
    s_object *copy = header_copy(found, ev);
    copy->Type = S_TYPE_OBJECT;
    copy->frame = nullptr;
    copy->name = name_node->name ? name_node->name : Empty_name->value.Char;
    return copy;
}

// Returns e itself when nothing stands for the name, because callers detect a change by comparing
// pointers. With f at 1 or more the value comes from that frame; with f at 0 it comes from list.
s_object *substitute_name(s_object *e, s_object *list, long f, name_table *table,
                          evaluator_record *ev) {
    const char *text = e->value.Char;
    if (f >= 1) {
        long n = dot_number(text);
        if (n > 0) {
            s_object *dots = frame_dots(f, table, ev);
            if (dots && dots->mode == TOK_LPAREN) {
                // Element 0 of the "(" list is its head, so argument n sits at index n. With
                // length 3 there are two arguments: n = 2 gives tree[2], while n = 3 leaves the
                // name as it is.
                if (n >= dots->length) return e;
                return found_copy(dots->value.tree[n], e, ev);
            }
        }
    }
    if (!table) return e;
    long k = name_lookup(make_name(text, ev), table, nullptr);
    if (k < 1) return e;
    s_object *found;
    if (f >= 1) {
        // Argument slots come first in the table and locals after them. With two slots, k = 2 is
        // read from f_args, while k = 3 is read from the frame object at index 2.
        if (k > frame_arg_slots(f, ev)) {
            s_object *fo = frame_object_of(f, ev);
            found = element_at(fo, k - 1);
            // A local that has no value yet keeps its name in the result.
            if (!found || found == unset_variable()) return e;
        } else {
            found = element_at(frame_f_args(f, ev), k - 1);
            // For an argument that was not supplied, the element at the same position of the
            // function object is used instead. If that is null too, the name stays.
            if (found == missing_arg()) found = element_at(frame_function(f, ev), k - 1);
            if (!found) return e;
        }
    } else {
        if (!list) s_error(ev, "internal error: no list supplied to substitute");
        // The table and the list arrive separately, so the position is checked against the list
        // before it is used as an index.
        if (k > list->length)
            s_error(ev, "internal error: index %ld outside range 1 to %ld of list for substitution", k,
                    static_cast<long>(list->length));
        found = list->value.tree[k - 1];
    }
    return found_copy(found, e, ev);
}

// Works on a shallow copy and hands back the original pointer if no element changed, which lets
// enclosing expressions stay shared as well.
s_object *substitute_call(s_object *e, s_object *list, long f, name_table *table,
                          evaluator_record *ev) {
    s_object *input = e;
    // The wrapped call is element 0. It is unwrapped only when the table knows "..."; otherwise
    // the whole wrapper is returned as it is, including any other names inside it.
    if (e->mode == TOK_DOTS_CALL) {
        if (!table_has_dots(table)) return e;
        e = element_at(e, 0);
        if (!e) return input;
    }
    // Unwrapping is a change by itself: the result must be the inner call even if no name in it is
    // replaced.
    bool changed = e != input;
    s_object *out = alcvec(e->mode, e->length, ev);
    out->Class = e->Class;
    out->name = e->name;
    for (long i = 0; i < e->length; i++) out->value.tree[i] = e->value.tree[i];
    s_object *dots = table_has_dots(table) ? frame_dots(f, table, ev) : nullptr;
    // The length is read again on each pass, since replace_dots returns a new call that may be
    // longer or shorter.
    for (long i = 0; i < out->length; i++) {
        s_object *el = out->value.tree[i];
        // Index 0 is the function position and is never spliced. The test compares string
        // pointers, so it relies on equal names sharing one string.
        if (i > 0 && is_name_object(el) && el->value.Char == blt_in_Dots->value.Char &&
            table_has_dots(table)) {
            // The spliced arguments are stepped over, not substituted again: they were written in
            // the caller's terms, and the names of this frame do not apply to them. In list mode
            // dots is null and "..." just disappears.
            out = replace_dots(out, &i, f >= 1 ? dots : nullptr, ev);
            changed = true;
            continue;
        }
        s_object *sub = substitute_expr(el, list, f, table, ev);
        // A null element comes back as the same null, so el->name below is not read through a null
        // pointer.
        if (sub != el) {
            sub->name = el->name;  // sub is always a new object here
            out->value.tree[i] = sub;
            changed = true;
        }
    }
    if (!changed) return input;
    s_object *fe = element_at(out, 0);
    // A changed .Call is built again through make_c_call instead of being returned as a plain
    // call.
    if (fe && fe->Class == s_name_class() && is_name_object(fe) && std::strcmp(fe->value.Char, ".Call") == 0)
        return make_c_call(out, ev);
    return out;
}

}  // namespace

namespace {
// Leaves *position on the last spliced element, so that the caller's i++ lands on what followed
// "...". For f(a, ..., b) with two arguments to splice, p is 2, the length goes from 4 to 5,
// *position becomes 3 and the loop resumes at 4, which is b. With none, *position becomes 1 and b
// is now at 2.
s_object *replace_dots(s_object *call, long *position, s_object *dots, evaluator_record *ev) {
    long p = *position;
    bool real = dots && dots != missing_arg() && dots->mode == TOK_LPAREN;
    // Element 0 of the list is its head, not an argument. A null or missing list gives m = 0,
    // which removes "..." from the call.
    long m = real ? dots->length - 1 : 0;
    s_object *out = alcvec(call->mode, call->length - 1 + m, ev);
    out->Class = call->Class;
    out->name = call->name;
    long k = 0;
    for (long i = 0; i < p; i++) out->value.tree[k++] = call->value.tree[i];
    for (long j = 0; j < m; j++) out->value.tree[k++] = dots->value.tree[j + 1];
    for (long i = p + 1; i < call->length; i++) out->value.tree[k++] = call->value.tree[i];
    *position = m > 0 ? p + m - 1 : p - 1;
    return out;
}
}  // namespace

// The returned pointer tells the caller what happened: the same pointer means no change, and a
// different one is an object the caller may rename and store.
s_object *substitute_expr(s_object *e, s_object *list, long f, name_table *table,
                          evaluator_record *ev) {
    if (!e || e->length < 1) return e;
    if (e->mode == TOK_NAME) return substitute_name(e, list, f, table, ev);
    if (e->mode == TOK_DOT_CALL) {
        s_object *sym = element_at(e, 0);
        if (sym && sym->name && *sym->name && table &&
            name_lookup(make_name(sym->name, ev), table, nullptr) > 0) {
            s_object *copy = alcvec(e->mode, e->length, ev);
            for (long i = 0; i < e->length; i++) copy->value.tree[i] = e->value.tree[i];
            // The symbol is turned into a name object so that the element walk below can replace
            // it like other names. This is done in a copy because the input must stay untouched.
            copy->value.tree[0] = name_object(sym->name, ev);
            e = copy;
        }
    }
    if (e->mode == TOK_CALL || e->mode == TOK_DOTS_CALL) return substitute_call(e, list, f, table, ev);
    // Functions are walked like other code. Their own argument names get no special treatment, so
    // a name in the body is replaced if the table has it.
    if ((is_code(e) && !is_leaf_language_mode(e->mode)) || e->mode == TOK_FUNCTION) {
        s_object *out = nullptr;
        for (long i = 0; i < e->length; i++) {
            s_object *el = e->value.tree[i];
            s_object *sub = substitute_expr(el, list, f, table, ev);
            if (sub == el) continue;
            // The copy is made at the first changed element and starts with all the old ones, so
            // an expression without changes costs no allocation here.
            if (!out) {
                out = alcvec(e->mode, e->length, ev);
                out->Class = e->Class;
                out->name = e->name;
                for (long j = 0; j < e->length; j++) out->value.tree[j] = e->value.tree[j];
            }
            sub->name = el->name;
            out->value.tree[i] = sub;
        }
        return out ? out : e;
    }
    return e;
}

extern "C" S_EXPORT s_object *S_substitute(s_object *, s_object *arglist, evaluator_record *ev) {
    s_object *expr = element_at(arglist, 0);
    s_object *list = element_at(arglist, 1);
    if (!expr) return blt_in_NULL;
    // Unchanged parts are shared with the result, so an expression that belongs to a frame is
    // copied first and the result shares with that copy.
    if (expr->frame) expr = copy_data(expr, nullptr, ev);
    if (list && list->mode == S_MODE_STRUCTURE) list = x_data_slot(list, nullptr, ev);
    if (!list || !mode_is_recursive(list->mode)) return expr;
    // Frame 0 selects the list as the source of values.
    return substitute_expr(expr, list, 0, list_name_table(list, ev), ev);
}

extern "C" S_EXPORT s_object *S_c_inline_frame(s_object *expression, s_object *frame) {
    evaluator_record *ev = S_evaluator;
    if (!is_code(expression)) return expression;
    // Code of another mode gives NULL, whereas something that is not code at all was returned
    // unchanged above.
    if (expression->mode != TOK_DOT_CALL) return blt_in_NULL;
    s_object *fr = coevec(frame, S_MODE_INT, 0, 1, ev);
    if (!fr || fr->length != 1) s_error(ev, "frame should be the index of an evaluation frame");
    long f = fr->value.Long[0];
    long n = frames_in_use(ev);
    if (f < 1 || f > n)
        s_error(ev, "%ld is not an evaluation frame index (should be between 1 and %ld)", f, n);
    // No list is needed, because f is at least 1 here and substitute_name then reads only the
    // frame.
    return substitute_expr(expression, nullptr, f, frame_names(f, ev), ev);
}
