// This file implements the built-in routines that evaluate S code: the
// quick apply of an expression over a list (S_qapply) and the S library's
// standard levels of a "string" object; and the program name (S_ProgName).
#include "builtins/eval_routines.h"
#include "builtins/builtins_state.h"

#include <exception>
#include <utility>
#include <vector>

#include "builtins/seq.h"
#include "classes/classes.h"
#include "classes/elements.h"
#include "core/errors.h"
#include "core/core_state.h"
#include "core/upcalls.h"
#include "core/evaluator.h"
#include "core/tokens.h"
#include "db/frame_names.h"
#include "storage/alloc.h"
#include "storage/copy.h"
#include "storage/data_part.h"
#include "storage/headers.h"
#include "storage/names.h"
#include "storage/refcount.h"
#include "storage/scalars.h"

namespace {

// Counts held on the list and the values while the loop rebinds the name
// (a rebinding drops a count and would free an object nothing else
// counts); given back without freeing when the loop ends normally.  An
// error has freed the frames on its way, and what they held.
struct held_counts {
    s_object *frame_object;
    evaluator_record *ev;
    std::vector<s_object *> held;
    int unwinding = std::uncaught_exceptions();
    ~held_counts() {
        if (std::uncaught_exceptions() > unwinding) return;
        for (s_object *x : held) decr_ref_count(x, 1, nullptr, ev);
    }
    s_object *hold(s_object *x) {
        incr_ref_count(x, 1, frame_object, ev);
        held.push_back(x);
        return x;
    }
};

// The evaluator's evaluation in a frame; an internal error before it is installed.
s_object *evaluate_in(s_object *expression, long f, evaluator_record *ev) {
    if (!upcalls().eval_in_frame) s_error(ev, "internal error: the evaluator's services are not installed");
    return upcalls().eval_in_frame(expression, f, ev);
}

}  // namespace

s_object *do_standard_levels(s_object *object, evaluator_record *ev) {
    s_object *frame_object = object->frame ? object->frame : get_frame_pointer(ev->cur_frame, ev);
    held_counts counts{frame_object, ev, {}};
    counts.hold(object);
    s_object *call = alcvec(TOK_CALL, 2, ev);
    call->value.tree[0] = make_name("standardLevels", ev);
    call->value.tree[1] = NO_NAME(object, ev);
    return evaluate_in(call, ev->cur_frame, ev);
}

s_object *S_qapply(s_object *list, s_object *expression, s_object *name, s_object *frame) {
    evaluator_record *ev = S_evaluator;
    long f = long_value(frame, nullptr, ev);
    if (f < 1 || f > ev->cur_frame)
        s_error(ev, "invalid frame (%ld) for S_qapply: not between 1 and %ld", f, ev->cur_frame);
    s_object *variable = make_name(string_value(name, ev), ev);
    s_object *x = s_protect_object(ASlist(list), ev);
    if (!mode_is_recursive(x->mode)) s_error(ev, "S_qapply needs a list");
    long n = class_has_slots(x->Class) ? Data_length(x, ev) : x->length;
    if (n > x->length) n = x->length;
    held_counts counts{get_frame_pointer(f, ev), ev, {}};
    counts.hold(x);
    for (long i = 0; i < n; i++) {
        set_in_frame(f, x->value.tree[i], variable, ev);
        s_object *v = evaluate_in(expression, f, ev);
        // A value bound in the frame (the name itself) goes with the next binding.
        if (v->frame) v = copy_data(v, nullptr, ev);
        s_set_element(x, i, counts.hold(v), ev);
    }
    return x;
}

void S_ProgName(char **text_out) {
    const char *name = program_name();
    *text_out = const_cast<char *>(name ? name : "");
}
