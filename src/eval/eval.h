// The evaluator: Eval and its branches (names, control flow, calls,
// .Internal and .Call forms), lazy arguments and local lookup, function
// lookup, substitution, and the evaluator's own .Internal routines.
//
// Jumps (break, next, return) are per-frame words of the evaluator record
// tested after each step; only errors and S-level restarts unwind, as the
// restart exception of errors.h.
#pragma once

#include <S.h>

#include <cstdint>

#include "core/tokens.h"

struct evaluator_record;
struct name_table;
struct entry_point;

// The .Internal routine interface.
typedef s_object *(*internal_routine)(s_object *call, s_object *arglist, evaluator_record *ev);

// ---- Eval ---------------------------------------------------------------------

// The value of expression evaluated with frame_number current; on return the
// entry frame is current again and the value belongs to it.
s_object *Eval(s_object *expression, long frame_number, evaluator_record *ev);
// The value of expression in the current frame, as Eval gives it, without
// Eval's entry protocol when the frame has its restart point already (the
// Eval the expression is part of) and the checks and the storage trace
// are off: for operands and statements.  It counts as a level of Eval
// towards the nesting limits (Eval reports a level past them).
s_object *eval_here(s_object *expression, evaluator_record *ev);
// The value of a name in the current frame, Eval's own branch for names
// (an argument forced, a default evaluated, a free variable looked up):
// for callers evaluating within an Eval of the current frame with the
// checks and the storage trace off, which count its level themselves
// (eval_level in eval_internal.h).
s_object *eval_name(s_object *name, evaluator_record *ev);
// Code: a language mode with the evaluated flag (only code is evaluated).
inline bool is_code(const s_object *x) { return x && is_code_mode(x->mode); }
// A value that is not null, S_void or of mode missing.
bool is_real_value(const s_object *x);
// Writes "#~time %g %g" to the storage-trace stream.
void log_eval_time();

// ---- lazy arguments and local lookup -------------------------------------------

// The object bound to an interned name in the current frame, or null.  With
// kind_out null an unevaluated slot is evaluated and stored; with kind_out it
// is returned unevaluated: *kind_out = 0 value, 1 actual argument, 2 default.
s_object *find_local(s_object *name, int *kind_out, evaluator_record *ev);
// find_local in evaluate mode with frame_number made current meanwhile.
s_object *find_in_frame(s_object *name, long frame_number, evaluator_record *ev);

// ---- calls ------------------------------------------------------------------------

// The function definition an evaluated object stands for (and its body), or null.
s_object *function_for_call(s_object *object, s_object **body, evaluator_record *ev);
// The first function of the name: current frame, frame 1, session database,
// working chapter, generic functions, search list.  Outputs may be null.
s_object *find_function(s_object *name, s_object **body, s_object **method, name_table **formals,
                        evaluator_record *ev);
// The value of a call whose function is named: the generic function of that
// name, whatever a frame or database holds under it (the top level shows
// values through the generic show even when the user has a show of his
// own); without such a generic, the call as Eval evaluates it.  The call
// is made from the current frame.
s_object *eval_generic_call(s_object *call, evaluator_record *ev);
// The generic function of the name (its definition), or null.
s_object *find_generic_function(s_object *name, s_object **body, s_object **method,
                                name_table **formals, evaluator_record *ev);

// ---- .Internal ----------------------------------------------------------------------

// The quick road: the routine's value, or null when the call must take the
// ordinary road.  name: the function's name for messages (null: from the call).
// given: values of the first actuals the caller evaluated already (null
// entries and the actuals past them are evaluated here as usual); with any
// given the call never falls back to the ordinary road once it has begun.
s_object *eval_internal_call(s_object *call, s_object *function, s_object *body, const char *name,
                             evaluator_record *ev, s_object *const *given = nullptr,
                             long n_given = 0);
// Old-style dispatch before an internal routine: a method's value or null.
s_object *internal_dispatch(s_object *call, s_object *arglist, void *routine, s_object *function,
                            const char *name, s_object *dots_call, int replace,
                            evaluator_record *ev);

// ---- substitution --------------------------------------------------------------------

s_object *substitute_expr(s_object *expression, s_object *list, long frame, name_table *table,
                          evaluator_record *ev);

// ---- debugging ------------------------------------------------------------------------

// Counts the occurrences of object inside container (1 at the first with stop).
// The value of browser().
s_object *B_(evaluator_record *ev);

// ---- auto-printing ------------------------------------------------------------------

// How the top level would show the value of an expression of the mode
// (Data_mode of the expression; S_MODE_MISSING for none): 0 not at all (an
// assignment, a loop, a missing or quit value), 1 as a name, 2 as a value.
int shown_kind(long expression_mode, s_object *value, evaluator_record *ev);

extern "C" {
// TRUE when the top level would show the value of the expression.
S_EXPORT s_object *S_ShouldAutoPrint(s_object *expression, s_object *value);
// The routines behind the S functions missing, Recall, on.exit, eval, Quote,
// nargs, restart, stop, warning, &&, ||, substitute, frame moves ... (by index).
S_EXPORT s_object *S_dummy(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *S_switch(s_object *call, s_object *arglist, evaluator_record *ev);
// Argument match reports: index 0 a list per formal, 1 the call with full names.
S_EXPORT s_object *S_amatch(s_object *call, s_object *arglist, evaluator_record *ev);
// Substitution from a list: (expression, list).
S_EXPORT s_object *S_substitute(s_object *call, s_object *arglist, evaluator_record *ev);
// .Call: the .Call expression with the arguments of an evaluation frame substituted.
S_EXPORT s_object *S_c_inline_frame(s_object *expression, s_object *frame);
// .Call: function lookup for S code.
S_EXPORT s_object *s_c_find_fun(s_object *name, s_object *generic, s_object *must);
S_EXPORT s_object *s_c_exists_fun(s_object *name, s_object *generic);
// Frame dump on the error stream.
S_EXPORT void DFRAME(long f);
S_EXPORT s_object *s_debug_frame(s_object *frame);

// Behaviour switches: *value >= 0 sets, the previous setting comes back.
S_EXPORT void s_set_use_new_while(int *value);
S_EXPORT void s_set_use_new_for(int *value);
S_EXPORT void s_set_fix_bug18805(int *value);
S_EXPORT void s_set_fix_bug28203(int *value);
S_EXPORT void s_set_on_stop_use_cur_frame(int *value);
S_EXPORT void S_free_pop_frame_void(int *value);
S_EXPORT void set_use_args_table(int *value);
S_EXPORT void s_trace_dot_call(int *value);
S_EXPORT void S_set_copy_autoprint(int *value);
// The no_quick list: flag in 0 takes the routine out, 1 puts it in; flag out
// says whether it was in.
S_EXPORT void s_set_noquick(char **name, int *flag);
}

