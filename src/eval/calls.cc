// Function calls in the evaluator beside the call's own steps (in eval.cc,
// with the body's Eval they run): the function of a call made from an
// evaluated function expression, and the forms "call with ...", "?" and
// evaluation.frame.
#include "builtins/builtins.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/replace.h"
#include "storage/storage.h"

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

// The call expand_dots made for one evaluation goes back once its value is
// had, so that a loop of calls with ... (lapply's) does not keep one per
// call.  Only when the value is atomic: a list or language value may hold
// the call (match.call(), sys.call()) without counting it.  A binding made
// meanwhile counts its block, and then it stays.  The argument headers it
// holds are left: they may be the caller's own.
void release_expanded_call(s_object *expanded, s_object *value, evaluator_record *ev) {
    if (!value || !mode_is_atomic(value->mode) || expanded->frame ||
        expanded->Type == S_TYPE_FREED || !expanded->value.Ptr ||
        value->value.Ptr == expanded->value.Ptr || get_ref_count(expanded, ev) != 0)
        return;
    free_block(expanded->value.Ptr, ev);
    free_header(expanded, ev);
}

}  // namespace

s_object *eval_dots_call(s_object *x, evaluator_record *ev) {
    s_object *call = element_at(x, 0);
    s_object *expanded = expand_dots(call, ev);
    s_object *value = Eval(expanded, ev->cur_frame, ev);
    if (expanded != call) release_expanded_call(expanded, value, ev);
    return value;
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
