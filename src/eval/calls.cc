// Function calls in the evaluator: a call finds its function (by name or by
// evaluating the function expression), lets a generic dispatch, takes the
// quick .Internal road when the body is an .Internal form, and otherwise
// matches its arguments into a new frame, evaluates the body there and
// pops the frame.  Also the forms "call with ...", "?" and evaluation.frame.
#include "builtins/structure.h"
#include "core/constants.h"
#include "db/dbtable.h"
#include "db/fcache.h"
#include "db/get_exists.h"
#include "db/listing.h"
#include "db/search.h"
#include "db/store_format.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/replace.h"
#include "storage/alloc.h"
#include "storage/coerce.h"
#include "storage/headers.h"
#include "storage/names.h"
#include "storage/refcount.h"

s_object *function_for_call(s_object *object, s_object **body, evaluator_record *ev) {
    ev->def_analysed = 0;
    s_object *method = nullptr;
    name_table *formals = nullptr;
    s_object *f = function_and_body(object, body, &method, nullptr, ev);
    if (f && ev->def_analysed) {
        long frame = get_storage_frame(f, ev);
        if (frame < 1) put_f_def_in_table(f, body ? *body : nullptr, method, formals, frame, ev);
    }
    return f;
}

namespace {

// A value of the call's frame that nothing counts or binds: handed back,
// it would be released at once, so it can go with the frame instead.
bool goes_with_frame(const s_object *v, long frame, evaluator_record *ev) {
    if (!v || v->frame || v->Type == S_TYPE_FREED) return false;
    const S_arena *a = quick_atomic_arena(v, ev);
    return a && a->refCount == 0 && a->frame == frame;
}

// Leaving frame f (with no return pending) can hand back a number instead
// of its value: no on.exit expression can see or change anything, and no
// check or trace looks at the value moved.
[[gnu::always_inline]] inline bool hands_back_number(long f, evaluator_record *ev) {
    if (s_check_on(ev) || trace_stream()) return false;
    s_object *action = frame_entry_within(ev->on_exit, f);
    return !action || action == S_void || action == blt_in_NULL;
}

// eval_call; with as_number, eval_call_number.
template <bool as_number>
[[gnu::always_inline]] inline s_object *call_steps(s_object *x, evaluator_record *ev, bool dropped,
                                                   direct_value::scalar *number) {
    if constexpr (as_number) number->mode = 0;
    s_object *fe = x->value.tree[0];
    s_object *f = nullptr, *body = nullptr, *protected_fn = nullptr;
    int framed = 0;
    const char *name = nullptr;
    if (is_name_object(fe)) {
        name = fe->value.Char;
        s_object *method = nullptr;
        f = find_function(fe, &body, &method, nullptr, ev);
        if (!f) s_error(ev, "Couldn't find a function definition for \"%s\"", name);
        if (!body) body = select_method(fe, x, &framed, ev);
    } else {
        s_object *v = Eval(fe, ev->cur_frame, ev);
        if (!v->frame) {
            incr_ref_count(v, 1, ev->cur_frame_obj, ev);
            protected_fn = v;
        }
        f = function_for_call(v, &body, ev);
        if (!f) s_error(ev, "Invalid object supplied as function");
    }
    if (!body) body = element_at(f, f->length - 1);
    if (!framed) {
        if (body && body->mode == TOK_INTERNAL) {
            if (s_object *r = eval_internal_call(x, f, body, name, ev)) {
                if (protected_fn) decr_ref_count(protected_fn, 1, nullptr, ev);
                return r;
            }
        }
        open_call_frame(f, x, name, ev);
    }
    long cf = ev->cur_frame;  // the frame open_call_frame opened: within the lists
    s_object *v;
    if constexpr (as_number)
        v = framed ? Eval(body, cf, ev) : eval_number(body, cf, number, ev);
    else
        v = dropped ? eval_dropped(body, cf, ev) : Eval(body, cf, ev);
    s_object *returned = frame_entry_within(ev->return_values, cf);
    if (returned && returned != S_void) {
        v = returned;
        set_frame_entry_within(ev->return_values, cf, S_void);
        if constexpr (as_number) number->mode = 0;
    }
    if (protected_fn) decr_ref_count(protected_fn, 1, nullptr, ev);
    if constexpr (as_number) {
        // A plain scalar goes back as its number, the frame with nothing to
        // move; else the value made as the general road makes it.
        bool scalar = v ? !framed && plain_scalar_number(v, number, ev) : true;
        if (scalar && hands_back_number(cf, ev)) {
            pop_frame(nullptr, ev);
            return nullptr;
        }
        if (!v) v = direct_scalar(*number, ev);
        number->mode = 0;
    }
    if (dropped && goes_with_frame(v, cf, ev)) v = nullptr;
    return pop_frame(v, ev);
}

}  // namespace

s_object *eval_call(s_object *x, evaluator_record *ev, bool dropped) {
    return call_steps<false>(x, ev, dropped, nullptr);
}

s_object *eval_call_number(s_object *x, direct_value::scalar *number, evaluator_record *ev) {
    return call_steps<true>(x, ev, false, number);
}

s_object *eval_here_call_number(s_object *x, direct_value::scalar *number, evaluator_record *ev) {
    long f = ev->cur_frame;
    if (!here_step_open(f, ev)) {
        number->mode = 0;
        return Eval(x, f, ev);
    }
    check_signals(ev);
    ev->cur_frame_obj = frame_entry_within(ev->Frames, f);
    return here_step_close(call_steps<true>(x, ev, false, number), f, ev);
}

s_object *eval_dots_call(s_object *x, evaluator_record *ev) {
    return Eval(expand_dots(element_at(x, 0), ev), ev->cur_frame, ev);
}

s_object *eval_question(s_object *, evaluator_record *ev) {
    s_object *elements[1] = {name_object("do.question", ev)};
    return eval(new_node(TOK_CALL, 1, elements, ev), ev);
}

s_object *eval_frame_form(s_object *x, evaluator_record *ev) {
    if (x->length < 3) s_error_call(x, ev, "Invalid eval.frame expression");
    long f = new_frame(x->value.tree[1], x->value.tree[2], nullptr, ev);
    s_object *e = x->value.tree[0];
    if (e && e->mode == S_MODE_STRUCTURE) e = coevec(e, S_MODE_ANY, 0, 0, ev);
    if (e && e->mode == TOK_FUNCTION) {
        set_frame_function(f, e, ev);
        e = element_at(e, e->length - 1);
    }
    s_object *v = is_code(e) ? Eval(e, f, ev) : e;
    if (return_pending(f, ev)) {
        v = return_value_of(f, ev);
        set_return_value(f, S_void, ev);
    }
    return pop_frame(v, ev);
}
