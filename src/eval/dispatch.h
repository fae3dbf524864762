// Method dispatch glue: old-style methods (UseMethod, NextMethod and the
// calling of a method with a given call), the evaluator's side of
// signature dispatch (select_method and the .Call entries of the classes
// layer), and the evaluator's side of .Call (COPY=, CLASSES=, tracing).
#pragma once

#include <S.h>

struct evaluator_record;
struct entry_point;
struct s_upcalls;

// ---- old-style methods ----

// Runs method for call in a new frame; arguments (already evaluated) fill
// the slots still unset; dots passes the rest as ..i.
s_object *call_method(s_object *call, s_object *method, s_object *arguments, int dots,
                      evaluator_record *ev);

// ---- signature dispatch ----

// Fills the evaluator's calls of class methods (is-tests, coerce and
// replacement methods) in the upcall table (wire_engine).
void install_method_services(s_upcalls &up);

// The method body for a call of the generic, or 0; *opened: a frame was
// opened for the generic (in), or here (out).
s_object *select_method(s_object *name, s_object *call, int *opened, evaluator_record *ev);

// A built-in function called with its arguments evaluated (an operator
// on operands of defined classes): when the name is a generic with a
// method other than the default for the arguments' classes, the value of
// that method's call (.Generic and .Signature set in its frame); else null.
s_object *call_signature_method(const char *name, s_object *call, s_object *arguments,
                                evaluator_record *ev);

// ---- .Call ----

// Evaluates the .Call node (mode 292) in the current frame.
s_object *eval_dot_call(s_object *node, evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_method(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *S_c_use_method(s_object *name);
S_EXPORT s_object *S_c_select_method(s_object *name, s_object *classes, s_object *inherited);
S_EXPORT s_object *S_c_select_method_sig(s_object *name, s_object *classes);
S_EXPORT s_object *S_c_eval_method_sig(s_object *name, s_object *classes, s_object *arguments,
                                       s_object *call);
S_EXPORT s_object *S_c_frame_method(s_object *name, s_object *arguments, s_object *call);
S_EXPORT s_object *s_find_this_method(s_object *frame, s_object *want_method, s_object *deflt);
S_EXPORT s_object *S_c_eval_in_frame(s_object *expression, s_object *arguments);
S_EXPORT s_object *S_c_fun_args(s_object *function, s_object *call);
S_EXPORT s_object *S_do_dotCall(s_object *call);
}
