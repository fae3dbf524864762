// Assignment: storing an assignment's value in the current frame, permanent
// (top-level, <<-) assignments with the pending-assignment table that the
// database layer commits at the end of the task, and the routine behind
// assign().
#pragma once

#include <S.h>

struct evaluator_record;

// Stores value under the interned name: in frame 1 and the pending table
// when permanent, else in the current frame.  old is the object the name
// had (or null).  Returns the stored object (null for a null value).
s_object *assign_obj(s_object *name, s_object *value, s_object *old, int permanent,
                     evaluator_record *ev);
// unset_variable for a pending removal, else the object of the name in frame
// 1 when it is pending; 0 otherwise.
s_object *get_from_asgn_table(s_object *name, evaluator_record *ev);
int was_set_for_perm_assign(s_object *name, evaluator_record *ev);
// A replacement at the top level of name, bound in frame 1, is permanent
// all the same: the old rule (s_set_reset_for_perm_assign) is on and name
// is not pending yet.
bool top_replacement_permanent(s_object *name, evaluator_record *ev);
// Creates (or empties) the pending table; eval_init calls it.
void init_assign(evaluator_record *ev);
void init_assignCleanup(evaluator_record *ev);

// The evaluator branches: <- and = (mode 278, 279) and <<- (312).  With
// dropped (the caller drops the value, as a loop's statement), a
// replacement gives back the value's header it made or was handed as a
// temporary, and the value is S_void.
s_object *eval_assign(s_object *node, evaluator_record *ev, bool dropped = false);
// name <- operator(a, b) in a function's frame by the direct road of the
// operators (eval/direct_ops.h): the stored object, or null when the
// assignment is to be evaluated.  Loops try it before evaluating a body.
s_object *direct_assign(s_object *node, evaluator_record *ev);
// The value a replacement was handed as its own (a header made for it, or
// a temporary), once the statement that assigned it drops it: the header
// goes back, and the block too when nothing counts it.
void release_own_value(s_object *v, long f, evaluator_record *ev);
s_object *eval_super_assign(s_object *node, evaluator_record *ev);

extern "C" {
// .Internal: assign(name, value, frame, meta).
S_EXPORT s_object *S_assign(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT void s_set_reset_for_perm_assign(int *value);
}
