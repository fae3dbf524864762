// Internals shared by the evaluator's own files: the branches of Eval that
// live in their own files, the per-frame words, and small object helpers.
// Not for other subsystems (they use eval.h, frames.h, assign.h, replace.h,
// dispatch.h).
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/eval_internal.h is private to src/eval/: include eval/eval.h"
#endif

#include <S.h>

#include <cstdint>
#include <cstdlib>

#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "eval/direct_ops.h"
#include "eval/eval.h"
#include "eval/errors.h"
#include "eval/eval_frames.h"
#include "eval/eval_state.h"
#include "eval/monitors.h"
#include "storage/storage.h"

struct name_table;

// ---- branches of Eval ----

// With dropped (the caller drops the value), the last statement is one too.
s_object *eval_braces(s_object *x, evaluator_record *ev, bool dropped = false);
s_object *eval_if(s_object *x, evaluator_record *ev);
s_object *eval_repeat(s_object *x, evaluator_record *ev);
s_object *eval_while(s_object *x, evaluator_record *ev);
s_object *eval_for(s_object *x, evaluator_record *ev);
s_object *eval_break(s_object *x, evaluator_record *ev);
s_object *eval_next(s_object *x, evaluator_record *ev);
s_object *eval_return(s_object *x, evaluator_record *ev);
// With dropped (the caller drops the value: a loop's body, a statement of
// a block before its last), a value that would go with the call's frame
// once handed back and released goes with it at once: null is returned.
s_object *eval_call(s_object *x, evaluator_record *ev, bool dropped = false);
// eval_here with a plain scalar value that would be made fresh given as a
// number instead: null with number->mode set, else the value with
// number->mode 0.
s_object *eval_here_number(s_object *x, direct_value::scalar *number, evaluator_record *ev);
// eval_here_number for a call that is no operator's or length's (the
// shapes direct_op_shape leaves to eval_call).
s_object *eval_here_call_number(s_object *x, direct_value::scalar *number, evaluator_record *ev);
// eval_here for a statement of the current frame whose value the caller
// drops: the value to release, or null (see eval_call).
s_object *eval_here_dropped(s_object *x, evaluator_record *ev);
s_object *eval_dots_call(s_object *x, evaluator_record *ev);
s_object *eval_question(s_object *x, evaluator_record *ev);
s_object *eval_frame_form(s_object *x, evaluator_record *ev);
s_object *eval_internal_form(s_object *x, evaluator_record *ev);
// The call a report names: for the call image of the routine the ordinary
// road is running, the call of that function's frame; else the call given.
s_object *reported_call(s_object *call, evaluator_record *ev);
// A frame's call as sys.call and sys.calls hand it to S code: a nested
// replacement's step is given as the user's assignment.
s_object *visible_call(s_object *call, evaluator_record *ev);
// The replacement functions that are running (old-style replacement
// methods and the user's own f"<-" functions), each with the user's
// assignment that reached it: reports from the function's frame (whose call
// is the image built from the evaluated arguments) or from the assignment's
// own frame (whose quick call is the template while a method runs) name
// the assignment.  The scopes live on the C++ stack, innermost first.
struct replacing_method_scope {
    s_object *image;                     // the method frame's call
    s_object *template_call;             // the quick call of the assignment's frame
    s_object *assignment;                // the user's assignment
    evaluator_record *ev;                // the evaluator running the method
    const replacing_method_scope *outer;  // the scope this one hides
    // The image is a step of a nested replacement: a node remade for every
    // step, whose elements are not counted, so S code is never given it.
    bool step;
    replacing_method_scope(s_object *image, s_object *template_call, s_object *assignment,
                           evaluator_record *ev, bool step = false);
    ~replacing_method_scope();
    replacing_method_scope(const replacing_method_scope &) = delete;
    replacing_method_scope &operator=(const replacing_method_scope &) = delete;
};
// The routine of an .Internal body as the quick road finds it, when the
// quick road may call it (a constant index, not in the no_quick list); else
// null.  The answer holds while entry_registry_generation() and the shared
// names' epoch (which a change of the no_quick list moves) stay the same.
void *quick_routine_of(s_object *body, evaluator_record *ev);
// The routine of an .Internal body whether or not the quick road may call
// it; null when the load table has none.
void *internal_routine_address(s_object *body, evaluator_record *ev);

// ---- per-frame words of the current frame ----

// (return_pending, the break and next flags and frame_names are inline in
// core/evaluator.h.)

// Entries of f_args / fun_stack / calls / on_exit of frame f.
s_object *frame_f_args(long f, evaluator_record *ev);
void set_frame_f_args(long f, s_object *v, evaluator_record *ev);
s_object *frame_function(long f, evaluator_record *ev);
void set_frame_function(long f, s_object *v, evaluator_record *ev);
s_object *frame_call_entry(long f, evaluator_record *ev);
// The storage of frame f is cleared and its per-frame entries forgotten.
void clear_frame_entries(long f, evaluator_record *ev);

// The value frame holds for the name e, as caller_held_value reads it for
// the caller of the current frame: null when only the evaluator can tell
// (a name the constants are tried for, one not held as a value there, the
// storage trace on).  The checks are off (the caller tested them).
s_object *held_in_frame(s_object *e, long frame, evaluator_record *ev);
// A name whose value is what the frames hold: not one the built-in constants
// are tried for first (they begin with a capital), nor a ".." name.  A
// single dot may begin it (sapply's .x).
[[gnu::always_inline]] inline bool frame_held_text(const char *text) {
    return static_cast<signed char>(text[0]) > 'Z' || (text[0] == '.' && text[1] != '.');
}

// What find_function gives for a name that is no local of the frame it is
// looked up from, when the function cache holds the answer now: the
// function (its body in *body); else null.
s_object *cached_function(s_object *name, s_object **body, evaluator_record *ev);

// ---- object helpers ----

inline bool is_name_object(const s_object *x) { return x && x->mode == TOK_NAME && x->value.Char; }
// The object has a non-empty element (argument) name.
inline bool has_arg_name(const s_object *x) { return x && x->name && *x->name; }
// Enters a level of evaluation as Eval counts them (eval_depth); false,
// with nothing counted, when the level would pass the nesting limit of
// the expressions option or the native stack's, for Eval to report.
[[gnu::always_inline]] inline bool eval_level(evaluator_record *ev) {
    long limit = ev->options ? ev->options->expressions : option_default::expressions;
    if (ev->eval_depth > limit || native_stack_exhausted_in_errors()) return false;
    ev->eval_depth++;
    return true;
}
// False when the name is surely not in the table: the first slot of its
// probe is empty (the usual answer for a function's name in the frame of
// a call); true when only a lookup can tell.
[[gnu::always_inline]] inline bool may_hold_name(const s_object *name, const name_table *table) {
    return !table->entries || table->size <= 0 ||
           table->entries[name_slot_of(name->nalloc, table)].name;
}
// Recursive by the modes test (list, structure, non-leaf language).
bool is_recursive_object(const s_object *x);
inline int recursive_level(const s_object *x) { return is_recursive_object(x) ? 1 : 0; }
// Element i or null.
inline s_object *element_at(const s_object *x, long i) {
    return x && x->value.tree && i >= 0 && i < x->length ? x->value.tree[i] : nullptr;
}
// A new header of the allocation frame carrying the object's ten words.
s_object *header_copy(const s_object *x, evaluator_record *ev);
// A reference header of a value for a slot of a frame object, counted there.
s_object *slot_reference(s_object *v, s_object *frame_object, evaluator_record *ev);
// A new recursive object of the mode with n elements (from the array, or S_void).
s_object *new_node(long mode, long n, s_object *const *elements, evaluator_record *ev);
// A name object of the text (interned).
s_object *name_object(const char *text, evaluator_record *ev);
// The function definition's formal count (elements before the body).
inline long formal_count(const s_object *function) {
    return function && function->length > 0 ? function->length - 1 : 0;
}
// Lengthens a frame object to n slots; the new slots are unset.
void lengthen_slots(s_object *fo, long n, evaluator_record *ev);
// Lexical checks of ..N names: N (> 0) or 0.
long dot_number(const char *text);

// The class of x is the plain class of its mode.
bool has_plain_class(const s_object *x, evaluator_record *ev);
// The storage-trace stream (null when closed; db/attach.h).
inline S_newio_stream *trace_stream() { return storage_trace; }
// The timer poll as a frame is entered: with no timer set (the common
// case) one flag read.
[[gnu::always_inline]] inline void poll_monitors(evaluator_record *ev) {
    if (eval_st().monitors_waiting) run_due_monitor(ev);
}
// Writes "#~frame %ld <flag> %s" to the storage-trace stream when it is
// open (trace_frame_line writes it to the open stream).
void trace_frame_line(long frame, int flag, const char *name);
inline void trace_frame(long frame, int flag, const char *name) {
    if (trace_stream()) trace_frame_line(frame, flag, name);
}

// A step of the current frame f evaluated there without Eval's whole
// protocol: true, with its level entered, unless checks, the storage
// trace, a frame allocating elsewhere or without its restart point, or a
// level past the limits ask for that protocol.  The caller then checks
// the signals and reads the frame object afresh, as each Eval does;
// here_step_close ends the step.
[[gnu::always_inline]] inline bool here_step_open(long f, evaluator_record *ev) {
    return !s_check_on(ev) && !trace_stream() && f >= 1 && ev->alloc_frame == f && ev->running &&
           ev->restart_points && f <= ev->Frames->nalloc && ev->restart_points[f] &&
           eval_level(ev);
}
// The step's value, back in frame f (moved there when it was left for a
// later frame).
[[gnu::always_inline]] inline s_object *here_step_close(s_object *value, long f,
                                                        evaluator_record *ev) {
    if (ev->cur_frame != f) {
        long left = ev->cur_frame;
        set_frame(f, ev);
        if (left > f && value) value = move_data(value, left, ev);
    }
    ev->eval_depth--;
    return value;
}

// ---- shared by the frame files (storage, installation, navigation) ----

// The name a frame without a function carries (one address, compared).
inline constexpr char frame_empty_text[] = "";
// A permanent vector of the constant storage with the capacity, length 0.
s_object *new_frame_list(long mode, long capacity, evaluator_record *ev);
// An empty frame object (a NULL header of its own).
s_object *empty_frame_object(evaluator_record *ev);
// A C-heap array grown to new_entries, the new entries zero; exhaustion ends
// the session.
template <typename T>
T *grow_array(T *array, long old_entries, long new_entries) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<size_t>(new_entries), sizeof(T), &bytes))
        S_terminate("Unable to obtain requested dynamic memory");
    T *grown = static_cast<T *>(std::realloc(array, bytes));
    if (!grown) S_terminate("Unable to obtain requested dynamic memory");
    for (long i = old_entries; i < new_entries; i++) grown[i] = T{};
    return grown;
}

