// The operator entry S_do_op: operand checks, common mode, length rule and
// result shape (dim, time-series window, structure slots), and the scalar
// road; the operation codes and element kernels are numerical/elementary/elementary.h.
#pragma once

#include <S.h>

#include <cstdint>

#include "numerical/elementary/elementary.h"

struct evaluator_record;
struct class_record;

extern "C" {
// .Internal: the operator of the evaluator's .Internal index on one or two
// operands.
S_EXPORT s_object *S_do_op(s_object *call, s_object *arglist, evaluator_record *ev);
// Debugging entry: prints "do_op called!" (and the call list when DEBUG_DO_OP
// is set), then S_do_op.
S_EXPORT s_object *do_op(s_object *call, s_object *arglist, evaluator_record *ev);
// Switch: a nonnegative *value sets the flag; the old flag comes back in *value.
S_EXPORT void s_set_old_attr_union_flag(int32_t *value);
}

// Read by op_like_structure; changed only through s_set_old_attr_union_flag.
extern int32_t old_attr_union_flag;

// ---- scalars ---------------------------------------------------------------

// The result mode of `code` on two plain length-1 operands of modes m1 and
// m2 when the scalar kernel serves them (one mode, integer or double, under
// an arithmetic or comparison code: the operands of scalar loops); 0 when
// they take the general road.  No shape rule applies to them, so only the
// result and the kernel remain (the same kernels, hence the same
// missing-value and overflow rules).  Inline in the direct roads, which
// run it once per operator call.
[[gnu::always_inline]] inline long scalar_op_mode(int code, long m1, long m2) {
    if ((m1 != S_MODE_INT && m1 != S_MODE_DOUBLE) || m1 != m2) return 0;
    const bool arith = op_is_arithmetic(code);
    if (!arith && (code < OP_NE || code > OP_GE)) return 0;
    if ((code == OP_POWER || code == OP_DIV) && m1 == S_MODE_INT) return 0;
    return arith ? m1 : long{S_MODE_LGL};
}
// Runs that kernel on the single elements x and y (of mode m1) into the
// result's element.  Sets na_generated and inf_generated as the general
// road does; the warnings are the caller's.
void scalar_op_run(int code, long mode, void *result, const void *x, const void *y,
                   evaluator_record *ev);

// ---- the binary engine ----------------------------------------------------

s_object *do_binary_op(s_object *call, s_object *arglist, evaluator_record *ev);
// A vector of the mode with data's length; with copy 0 and an element size
// that fits, data's own storage (the kernel then writes over the operand).
s_object *op_result_vector(s_object *data, long mode, int copy, evaluator_record *ev);
// A structure shaped like the template with data of the mode and length,
// handed back through *data_out.
s_object *op_result_structure(s_object *templ, long mode, long length, s_object **data_out,
                              evaluator_record *ev);
// A copy of a bound operand whose data an operation is about to change in
// place: a numeric structure gets its data copied and shares its names,
// dim and other components with the operand (copied on a later change);
// anything else is copied whole.
s_object *op_copy_for_change(s_object *x, evaluator_record *ev);
// The result for two structures of equal data length.
s_object *op_union_structure(s_object *first, s_object *second, long mode,
                             s_object **data_out, evaluator_record *ev);
s_object *op_like_structure(s_object *first, s_object *second, long mode,
                            s_object **data_out, evaluator_record *ev);
// Alignment of two time-series windows (start, end, frequency): 0 no
// common window, 1 the second's window, 2 the first's, 3 a new window
// (*start, *end, *frequency), 4 the same window.
int ts_overlap(const double *tsp1, const double *tsp2, double *start, double *end,
               double *frequency, long *offset1, long *offset2);
// 1 when the two integer vectors are equal, element by element.
int same_dim(s_object *dim1, s_object *dim2);
// The object without its ".Label" component (a bound object is copied first).
s_object *drop_label(s_object *object, evaluator_record *ev);
// A one-component structure's ".Data" component; any other object itself.
s_object *data_of_structure(s_object *object, evaluator_record *ev);

// The atomic data part of an operand (the classes layer's fnd_data when it
// is linked; else structures are followed to their first component).
s_object *op_data_part(s_object *object, evaluator_record *ev);
