// Evaluation frames: the per-frame lists of the evaluator record, opening a
// frame (new_frame) and matching a call's arguments into it, switching and
// leaving frames, the expansion of "...", frames made from lists, frame
// attributes, and the small frame accessors the rest of the engine uses.
//
// Frame numbers run from 1 (the top level of the task); frame f owns storage
// frame f.  The S lists of the record (Frames, calls, f_args, ...) keep
// element f-1 for frame f; Frames->length is the number of frames in use.
// The lists grow when a frame is opened: hold frame numbers, never pointers
// into the lists, across anything that can open a frame.
#pragma once

#include <S.h>

#include "core/constants.h"  // unset_variable
#include "core/evaluator.h"

#include <cstdint>
#include <memory>

struct evaluator_record;
struct name_table;
struct s_upcalls;

// ---- markers (made once by frames_init of the main evaluator, permanent) ----

// (missing_arg, the formal a call did not supply, is in core/constants.h.)
extern s_object *blt_in_Dots;     // the name "..."

// Creates the per-frame lists of a record; with no parent, also the markers
// and the evaluator's interned names.  Installs the evaluator's services of
// the error and frame layers.  Leaves frame 1 as the current frame number
// (no frame is open until new_frame).
void frames_init(evaluator_record *record, evaluator_record *parent = nullptr);
// Fills the evaluator's entries of the upcall table: evaluating, frames,
// assignment, function objects (wire_engine).
void eval_install_services(s_upcalls &up);
// Gives the layers below the evaluator's filing of the warnings (wire_engine).
void eval_install_error_hooks(s_upcalls &up);
// ---- the frames as an error unwinds them and a report names them ----
// A record whose frame lists are not of the evaluator's making (frames_init)
// has plain frames: each one active, with no exit actions but the native
// ones and no storage to clear, named by fun_names.
// Frame f made current as an error unwinds to it: set_frame for an open
// frame of the evaluator's own lists, else the number alone.
void set_unwound_frame(long f, evaluator_record *ev);
// Whether frame f is an active evaluation frame.
int unwound_frame_active(long f, evaluator_record *ev);
// Frame f's exit actions as an error leaves it: frame_exit, or the native
// ones (do_C_stop) of a plain frame.
void unwound_frame_exit(long f, evaluator_record *ev);
// The frame's storage cleared as an error leaves it.
void clear_unwound_frame(long f, evaluator_record *ev);
// The function name of frame f (cur_fun_name(f, deparse)); null or "" for none.
const char *reported_fun_name(long f, int deparse, evaluator_record *ev);
// Frees the plain per-frame arrays (fun_names, restart_points, parents view).
void frames_initCleanup(evaluator_record *record);
// Frees the evaluator's replacement-function cache and matching scratch.
void EvalCleanup(evaluator_record *record);

// ---- opening, switching and leaving frames ----------------------------------

// Opens a new frame (number of frames + 1, parent the current frame; frame 1
// with parent 1 when none is current) and makes it current and allocating.
// Without a name table the elements of arglist become the frame's locals.
// Returns the new frame number.
long new_frame(s_object *arglist, s_object *call, name_table *table, evaluator_record *ev);
// Opens a frame for calling function with call and fills its argument slots
// (exact, partial, positional, "..."); keep_names asks for matched_names.
// table: the function's formals table (copied into the new frame) or null.
// Returns the new frame number.
long match_call_args(s_object *function, s_object *call, int keep_names, name_table *table,
                     evaluator_record *ev);
// match_call_args for a call of function by the evaluator (names not kept,
// no table given), with function as the frame's fun_stack entry.  name:
// the call's function name when it is a name, else null.
long open_call_frame(s_object *function, s_object *call, const char *name, evaluator_record *ev);
// True when list is frame f's pooled f_args list (permanent: lengthen it
// with lengthen_pooled_f_args, never with append_data).
bool is_pooled_f_args(long f, const s_object *list, evaluator_record *ev);
// Frame f's pooled f_args list lengthened to n elements, the new ones
// missing_arg: in place within its room, else moved to a pooled list of
// at least twice the room, which the later frames of the number keep.
s_object *lengthen_pooled_f_args(long f, long n, evaluator_record *ev);
// The value of an actual argument expression e in its frame `parent`: a
// name that frame holds as a value is read there at once, anything else is
// evaluated there.
s_object *argument_value(s_object *e, long parent, evaluator_record *ev);
// Eval of a lazy argument or a default in frame f, which leaves the
// visibility of the value being made as it was: invisible() in an argument
// hides the argument's value, not that of the call using it.
s_object *eval_lazily(s_object *e, long f, evaluator_record *ev);
// The visibility of an assignment's value: hidden when the assignment is
// made at the top level (frame 1), shown inside a function.
inline void assigned_visibility(evaluator_record *ev) { ev->visible = ev->cur_frame != 1; }
// Forces the lazy formal at 0-based slot i of the current frame, whose
// actual argument is the name e, when the caller's frame holds e as a value:
// that value is bound in the slot (evaluated once: later changes in the
// caller are not seen) and its slot header returned.  Null, with nothing
// done, when the general road must force it (find_local).
s_object *force_name_argument(long i, s_object *e, evaluator_record *ev);
// The value the parent of the current frame, a function's frame in use
// with the checks off, holds for the name e, as force_name_argument reads
// it; null when that frame holds no value for it there.
s_object *caller_held_value(s_object *e, evaluator_record *ev);
// The same for the slot of a local read by the direct operator road: the
// slot header once forced, or null (the road evaluates the name).
s_object *force_argument_slot(long slot, evaluator_record *ev);
// Makes frame n current and allocating.
void set_frame(long n, evaluator_record *ev);
// Runs the frame's on.exit expression and internal exit actions and marks it
// left; 1 when an on.exit expression ran.
int frame_exit(long f, evaluator_record *ev);
// Leaves the current frame: exit actions, the parent becomes current, the
// value moves into the parent's storage.  Returns the moved value.
s_object *pop_frame(s_object *value, evaluator_record *ev);

// ---- "..." --------------------------------------------------------------------

// The call with every "..." argument replaced by the current frame's extra
// arguments (as ..i names when they are unevaluated expressions).
s_object *expand_dots(s_object *call, evaluator_record *ev);
// Creates the locals ..1 .. ..n of the current frame from its "..." list.
void make_dot_locals(s_object *dots, evaluator_record *ev);
// What each argument of a call image made by dots_image stands for: the
// caller's expression of its ..i (null for the others), and room for the
// value the expression gave.
struct dots_sources {
    static constexpr long AT_HAND = 16;
    s_object *expr_at_hand[AT_HAND];
    s_object *value_at_hand[AT_HAND];
    std::unique_ptr<s_object *[]> more;
    s_object **expr = expr_at_hand;   // by argument of the image, from 0
    s_object **value = value_at_hand;
};
// The image expand_dots makes of call, without the ..i locals: the caller
// evaluates the expressions in sources itself.  Null where that could
// evaluate an argument twice ("..." no formal list, named twice in the call,
// or its ..i locals made already): expand_dots then.
s_object *dots_image(s_object *call, dots_sources &sources, evaluator_record *ev);
// Whether the current frame has made its ..i locals.
bool dot_locals_made(evaluator_record *ev);
// The interned name ..i.
s_object *dot_name(long i, evaluator_record *ev);
// Forgets the prepared ..N names (at the clean-up).
void dot_namesCleanup();
// A built-in constant for its name, a non-code object itself, else null.
s_object *constant_value(s_object *x, evaluator_record *ev);

// ---- accessors ------------------------------------------------------------------

// (frames_in_use, frame_parent, caller_frame, frame_active, frame_object_of
// and frame_list_entry are inline in core/evaluator.h.)
void set_frame_parent(long f, long parent, evaluator_record *ev);
long frame_arg_slots(long f, evaluator_record *ev);
void set_frame_arg_slots(long f, long n, evaluator_record *ev);

// The call of frame f: the quick .Internal call in progress there, else calls[f].
s_object *cur_call(long f, evaluator_record *ev);
// The function name of frame f ("" for none); with deparse, the first line of
// the deparsed call.  Null for f < 1.
const char *cur_fun_name(long f, int deparse, evaluator_record *ev);

// ---- evaluation in frames ---------------------------------------------------------

// Eval in the current frame; an idle evaluator first opens a task context.
s_object *eval(s_object *expression, evaluator_record *ev);
// Evaluation in frame f, allocating there; the value is moved back.
s_object *Eval_in_frame(s_object *expression, long f, evaluator_record *ev);
// Restores the special names of frame f (merged with those of g) at its end.
void frame_restore(long f, long g, evaluator_record *ev);

// ---- frames from lists, frame attributes, frame calls --------------------------------

// Opens a frame whose locals are the components of a list; returns its
// number, the current frame is unchanged.
long make_frame(s_object *list, evaluator_record *ev);
// The frame's bound objects (a new list named by the frame's names, in slot
// order, values shared with the frame; unforced and missing arguments left
// out) with the frame's attributes (.Frame.attrs) as a structure, the list
// itself without them, blt_in_empty for an inactive frame.
s_object *frame_with_attrs(long f, evaluator_record *ev);
// Makes calls[f] name the function recorded for the frame.
void fix_frame_call(long f, evaluator_record *ev);

extern "C" {
// .Internal: frame.attr(which, frame) <- value.
S_EXPORT s_object *S_frame_attr(s_object *call, s_object *arglist, evaluator_record *ev);
// .Internal: frame inquiry by internal_index (sys.calls, sys.frames, ...).
S_EXPORT s_object *S_debug(s_object *call, s_object *arglist, evaluator_record *ev);
}
