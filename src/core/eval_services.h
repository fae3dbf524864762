// What the layers below the evaluator ask of it: evaluating an expression,
// looking names up in the evaluation frames, assigning, and reading
// function objects; also the load table's routines and the storage-trace
// stream.  Each owner fills its entries in wire_engine (session/wiring.cc),
// first in both start-ups; the layers call through it rather than upward.
#pragma once

#include <S.h>

struct S_newio_stream;
struct evaluator_record;
struct name_table;

struct s_evaluator_services {
    // ---- eval ----
    // Evaluates the expression in the current frame.
    s_object *(*eval)(s_object *expression, evaluator_record *ev);
    // Eval itself: evaluates the expression with evaluation frame f made
    // current, without eval's protection of an unstored expression.
    s_object *(*eval_at)(s_object *expression, long f, evaluator_record *ev);
    // Makes evaluation frame f the current one.
    void (*set_frame)(long f, evaluator_record *ev);
    // Evaluates the expression in evaluation frame f.
    s_object *(*eval_in_frame)(s_object *expression, long f, evaluator_record *ev);
    // The value of the name in the current frame, or null; kind_out (when
    // given) tells an unevaluated argument from a value.
    s_object *(*find_local)(s_object *name, int *kind_out, evaluator_record *ev);
    // find_local in evaluating mode in frame f.
    s_object *(*find_in_frame)(s_object *name, long f, evaluator_record *ev);
    // 1 when an object bound in another frame may be stored in frame f uncopied.
    int (*ok_frame)(s_object *object, long f, evaluator_record *ev);
    // Stores a value under the name: in frame 1 and the pending table when
    // permanent, else in the current frame (assign_obj).
    s_object *(*assign)(s_object *name, s_object *value, s_object *old, int permanent,
                        evaluator_record *ev);
    // unset_variable for a pending removal, else the pending object of the
    // name in frame 1, else null (get_from_asgn_table).
    s_object *(*pending_assignment)(s_object *name, evaluator_record *ev);
    // The definition of a function-like object with its body, method object
    // and formals table (outputs may be null), or null.
    s_object *(*function_and_body)(s_object *object, s_object **body, s_object **method,
                                   name_table **formals, evaluator_record *ev);
    // The first function of the name: current frame, frame 1, session
    // database, generic functions, search list (find_function); outputs may be null.
    s_object *(*find_function)(s_object *name, s_object **body, s_object **method,
                               name_table **formals, evaluator_record *ev);
    // The object an internal symbol stands for (s_internal_symbol).
    s_object *(*internal_symbol)(s_object *x, long language, evaluator_record *ev);
    // Forgets the cached replacement functions (after attach or detach).
    void (*reset_replace_functions)(evaluator_record *ev);
    // The call of evaluation frame f.
    s_object *(*frame_call)(long f, evaluator_record *ev);
    // The class system's calls of S methods: an is-test method on an object
    // (its first value as logical is the answer), a coerce method on an
    // object, and a replacement method as method(object, value).
    int (*class_test)(s_object *test, s_object *object, evaluator_record *ev);
    s_object *(*class_method)(s_object *method, s_object *object, evaluator_record *ev);
    s_object *(*class_replace)(s_object *method, s_object *object, s_object *value, evaluator_record *ev);
    // ---- ffi ----
    // The address of a routine found by name in the load table (get_entry), or null.
    void *(*entry_address)(const char *symbol, evaluator_record *ev);
    // ---- session ----
    // The storage-trace stream (S_MEM_CHECK), or null.
    S_newio_stream *(*storage_trace)();
    // Acts on the signal the handler recorded (the safe points of
    // core/signals.h call it while a signal is pending).
    void (*process_signal)(evaluator_record *ev);
    // The name of the running program (the built-in routine's answer).
    const char *(*program_name)();
};

// The table in effect (eval_services(), a field of the core's record); empty
// entries until wire_engine has run.
#include "core/core_state.h"
