// The direct road of the arithmetic and comparison operators: a call of the
// built-in operator (as the function look-up finds it) on two plain scalars,
// each a constant or a name, is computed
// straight from the two values with the operator's own kernel, without the
// function call, the argument list or the reference counts of the general
// road.  Any other call, and any call whose result would come with a
// warning, takes the general road unchanged.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/direct_ops.h is private to src/eval/: include eval/eval.h"
#endif

#include <S.h>

#include <cstdint>

#include "core/core.h"
#include "storage/storage.h"

struct evaluator_record;
struct name_table;

// The result of a call taken by the direct road.
struct direct_value {
    struct scalar {
        long mode;  // S_MODE_INT, S_MODE_DOUBLE or S_MODE_LGL
        union {
            int32_t i;
            double d;
        } value;
    };
    long mode;  // the result's
    union {
        int32_t i;
        double d;
    } value;
    const char *names[2];  // the operands' names (interned texts), or null
    long slots[2];         // their slots in the current frame
    s_object *object;      // the value made by the operator's quick road instead
};

// ---- plain scalars: one logical, integer or double with the plain class
// of its mode (the class a vector of the mode is made with, once made) ----

inline bool plain_scalar_mode(long mode) {
    constexpr unsigned modes = 1u << S_MODE_INT | 1u << S_MODE_DOUBLE | 1u << S_MODE_LGL;
    static_assert(S_MODE_DOUBLE < 32);
    return static_cast<unsigned long>(mode) < 32 && (modes >> mode & 1);
}
// The common answer first: the class made already.
[[gnu::always_inline]] inline bool plain_class_of(const s_object *x, evaluator_record *ev) {
    if (!x->Class) return true;
    class_record **classes = tok_classes();  // one read of the core's record
    class_record *made = classes ? classes[x->mode] : nullptr;
    if (x->Class == made) return true;
    return !made && x->Class == mode_class(x->mode, ev);
}
[[gnu::always_inline]] inline bool plain_scalar(const s_object *x, evaluator_record *ev) {
    if (!x || x->length != 1 || !plain_scalar_mode(x->mode) || !x->value.Ptr) return false;
    return plain_class_of(x, ev);
}
// The number of a plain scalar.
[[gnu::always_inline]] inline void take_number(const s_object *v, direct_value::scalar *out) {
    out->mode = v->mode;
    if (v->mode == S_MODE_DOUBLE)
        out->value.d = v->value.Double[0];
    else
        out->value.i = v->value.Long[0];
}
// Copies a number member by member: a number just written (four bytes of
// an integer, or a kernel's result) read back whole would wait for its
// stores.
[[gnu::always_inline]] inline void copy_number(direct_value::scalar *to, const direct_value::scalar &from) {
    to->mode = from.mode;
    if (from.mode == S_MODE_DOUBLE)
        to->value.d = from.value.d;
    else
        to->value.i = from.value.i;
}
// True with its number in *x when v is a plain scalar.
[[gnu::always_inline]] inline bool plain_scalar_number(const s_object *v, direct_value::scalar *x,
                                                       evaluator_record *ev) {
    if (!plain_scalar(v, ev)) return false;
    take_number(v, x);
    return true;
}

// The value bound to name in the current frame (of name table table, null
// when it has none), or null when the name is no local with a value there
// (not in the table, an argument not yet evaluated, a default being
// evaluated); *slot is set to its slot when the table holds the name within
// the frame object.
s_object *bound_value(s_object *name, name_table *table, long *slot, evaluator_record *ev);

// Computes the call when the direct road serves it; false for the general
// road, with nothing evaluated.  Once the name is known to find the
// built-in operator, the operands are evaluated in the general road's
// order, and operands the road does not serve (or a result that comes with
// a warning) are handed to the operator's quick road: out->object is then
// the value.
bool direct_op(s_object *call, direct_value *out, evaluator_record *ev);

// The value as a new vector of the current frame.
s_object *direct_op_vector(const direct_value &v, evaluator_record *ev);

// The value of the call, or null for the general road.
s_object *direct_op_value(s_object *call, evaluator_record *ev);
// direct_op_value with a plain scalar result kept as a number: true with the
// value in *object, or with *object null and the number in *number; false
// for the general road, with nothing evaluated.
bool direct_op_number(s_object *call, direct_value::scalar *number, s_object **object,
                      evaluator_record *ev);

// A function name the direct road of the operators looks up: the library's
// operators are named by signs.  (A function named by letters takes the
// general road, even when it is an operator's definition.)
[[gnu::always_inline]] inline bool operator_name(const s_object *fe) {
    if (!fe || fe->mode != TOK_NAME) return false;
    auto c = static_cast<unsigned char>(fe->value.Char[0]);
    return c < 'A' || c == '^' || c == '|';
}

// A function name of one sign that may be a unary operator: - + !
[[gnu::always_inline]] inline bool unary_sign_name(const s_object *fe) {
    char c = fe->value.Char[0];
    return (c == '-' || c == '+' || c == '!') && fe->value.Char[1] == '\0';
}

// The call has a shape direct_op_value may serve (two operands to an
// operator's name, one to a unary sign, or one argument to a function
// named length, as far as its first letter tells): other calls skip it.
[[gnu::always_inline]] inline bool direct_op_shape(const s_object *call) {
    const s_object *fe = call->length >= 1 ? call->value.tree[0] : nullptr;
    if (call->length == 3) return operator_name(fe);
    return call->length == 2 && fe && fe->mode == TOK_NAME &&
           (fe->value.Char[0] == 'l' || unary_sign_name(fe));
}

// x[[i]] as a value: x a plain list, or a plain vector of numbers or
// logicals, bound in the current frame, and i a number at hand selecting
// one of its elements.  The element of the list (the object the library's
// [[ hands back, held by the list), or a new scalar of the vector's
// element; null for the general road, with nothing evaluated.  The
// general road would find the library's [[ and read the same element.
s_object *direct_element_value(s_object *call, evaluator_record *ev);
// The call has the shape x[[i]]: the name [[ and two arguments.
[[gnu::always_inline]] inline bool element_shape(const s_object *call) {
    if (call->mode != TOK_CALL || call->length != 3) return false;
    const s_object *fe = call->value.tree[0];
    return fe && fe->mode == TOK_NAME && fe->value.Char[0] == '[' && fe->value.Char[1] == '[' &&
           fe->value.Char[2] == '\0';
}

// The call as a condition: 1 true, 0 false; -1 when it is not a single
// logical TRUE or FALSE, with its value in *value (the caller reports what
// is wrong with it), or null when the call takes the general road.
int direct_op_truth(s_object *call, s_object **value, evaluator_record *ev);


// The value of a lazy argument name of the current frame whose expression
// e is an operator call the direct road computes in the caller's frame,
// bound in the current frame (at slot, its 1-based slot there when known,
// else 0) as evaluating the name binds it; null, with nothing evaluated,
// when that road does not serve e.
s_object *bind_direct_argument(s_object *e, s_object *name, long slot, evaluator_record *ev);

// direct_body_value without the value made: true with its number in *r.
// For Eval's road of a body, in a current frame within the capacity of
// Frames (as direct_if_body).
bool direct_body_number(s_object *call, direct_value::scalar *r, evaluator_record *ev);
// The number of e, computed without evaluating anything, when e is a plain
// scalar constant, a plain scalar bound in the current frame, length() of
// a plain vector or list bound there, or the library's -, + or ! of one
// and its arithmetic, comparison or logical operators of two such
// operands whose kernel needs no warning: a subscript read this way runs
// no code, so the general road would find the same number.  False, with
// nothing evaluated, for any other expression.  table: the current
// frame's (frame_names); known_name, when not null, a name of the current
// frame the caller has just read as known_value (bound_value), with
// nothing evaluated since.
bool number_at_hand(s_object *e, name_table *table, s_object *known_name, s_object *known_value,
                    direct_value::scalar *x, evaluator_record *ev);
// direct_body_number for the body of a call whose frame is popped as soon
// as the body has its value: arguments read on the way may be left unbound
// (nothing sees the frame before it goes).
bool direct_call_body_number(s_object *call, direct_value::scalar *r, evaluator_record *ev);
// A new plain scalar of the current frame holding x.
s_object *direct_scalar(const direct_value::scalar &x, evaluator_record *ev);
// The position x selects as a subscript of length 1 (number_position).
long scalar_position(const direct_value::scalar &x);

// The value of x, a function's body that is one if, when it is had from
// values at hand: a condition direct_body_value would compute (a single
// TRUE or FALSE) and, in the branch it picks, a constant, a local bound to
// a value or an operator call direct_body_value computes (no branch: the
// value is NULL).  Null in every other case, with only such arguments
// bound; *branch is then the branch to evaluate as the if would (a name,
// a call or a constant), or x itself when the if takes its general road.
// The current frame lies within the capacity of Frames.
s_object *direct_if_body(s_object *x, s_object **branch, evaluator_record *ev);
// direct_if_body for the body of a call whose frame is popped as soon as
// the body has its value (as direct_call_body_number): a value had as a
// number is given in *number (null returned, number->mode set; else
// number->mode is 0).  Arguments the condition reads are left unbound
// when the if's value is had here, and bound before any branch or the whole
// if goes to the general road.
s_object *direct_call_if_body(s_object *x, s_object **branch, direct_value::scalar *number,
                              evaluator_record *ev);

// name <- value in the current frame, a function's, when the name's value
// there is a plain scalar of the value's mode that nothing else can see (no
// second binding, list element, promise or frame counts its block, which
// the frame's own storage holds): the number is stored into that block and
// the frame's object returned.  Null when the assignment takes the usual
// road (set_in_frame).
s_object *direct_store_in_place(s_object *name, const direct_value &v, evaluator_record *ev);

// ---- calls whose body is had without opening their frame ----
//
// A call of a closure whose body the direct road computes from values at
// hand runs no code in its frame: nothing (sys.call, on.exit, an error, a
// restart, a timer) can see the frame before it goes.  frameless_body
// computes such a body with the call's arguments read where the frame
// would read them (a constant, a name the caller holds, an operator on the
// caller's scalars, a plain scalar default), before any frame is opened.
struct frameless_call {
    direct_value::scalar number;  // the body's value (FRAMELESS_VALUE)
    bool fresh;         // the general road makes that value a new scalar too
    s_object *branch;   // FRAMELESS_BRANCH: the if's branch, for the frame
    // The formals the if's condition read unbound (slot 0: none), bound by
    // bind_frameless_reads once the frame is open, as the frame's road
    // binds them before the branch: the value read, or (null) the number.
    long slots[2];
    s_object *held[2];
    direct_value::scalar read[2];
};
enum frameless_outcome {
    FRAMELESS_NONE = 0,    // the general road, with nothing evaluated
    FRAMELESS_VALUE = 1,   // the body's value is out->number
    FRAMELESS_BRANCH = 2,  // an if whose condition was had: its branch runs in the frame
};
// For a call (x) by name of function (a closure, not generic, not an
// .Internal body) whose body is body, made in the current frame.
frameless_outcome frameless_body(s_object *function, s_object *body, s_object *x, frameless_call *out,
                                 evaluator_record *ev);
// Binds in the frame just opened for the call what the condition read
// (FRAMELESS_BRANCH), nothing having run since frameless_body.
void bind_frameless_reads(const frameless_call &c, evaluator_record *ev);
