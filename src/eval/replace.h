// Replacement calls f(x, ...) <- value: the call form and the plan of
// nested replacements (temporaries .A0, .A1, ...), the table of built-in
// replacement functions, the cache of user replacement functions,
// do_replace, and the short road of one element.
#pragma once

#include <S.h>

#include "core/tokens.h"
#include "db/db.h"  // function_and_body

struct evaluator_record;
struct name_table;

// At most this many nested replacements (and temporaries .A0 .. .A63).
inline constexpr long MAX_NESTED_REPLACEMENTS = 64;
// Kinds from 18 on take no object (a database or frame number instead).
inline constexpr long FIRST_OBJECTLESS_KIND = 18;

// Start-up: the kind table, the template calls and the temporaries.
void init_replace(evaluator_record *ev);
void init_replaceCleanup();
void init_o_names(long n, evaluator_record *ev);
// The interned "value" and the template calls `[<-`(x, ..., value) ...
extern s_object *value_name;
// The cache of replacement names (100 names).
void reset_replace_functions(evaluator_record *ev);

// The target of an assignment: the name, a new call form f(x, ..., <value>),
// or the nested-replacement plan (an expression).
s_object *replacement_call(s_object *assignment, evaluator_record *ev);
// The assignment itself, or the nested-replacement plan.
s_object *replace_expression(s_object *assignment, evaluator_record *ev);
// 1 .. 20 for the built-in replacement functions, 0 for others.
long replace_kind(s_object *call, evaluator_record *ev);
// The replaced object.  value: the evaluated right side (in/out).
s_object *do_replace(s_object *assignment, s_object *object, s_object *call, int permanent,
                     s_object **value, s_object *name, long kind, evaluator_record *ev);
// name[i] <- value and name[[i]] <- value in a function's frame or frame 1,
// name bound there: the assignment's value, or null (nothing evaluated)
// when the general road must take the assignment.  With dropped (the caller drops
// the value, as a loop's statement), the header made for the value goes
// back at once and the value is S_void.
s_object *assign_one_element(s_object *node, evaluator_record *ev, bool dropped = false);
// The shape assign_one_element looks at first: a call with two arguments on
// the left (checked inline, so that other assignments pay nothing more).
inline bool element_assignment_shape(const s_object *node) {
    const s_object *lhs = node->length >= 2 ? node->value.tree[0] : nullptr;
    return lhs && lhs->mode == TOK_CALL && lhs->length == 3;
}
// Carries out a nested-replacement plan in the current frame; the value assigned.
s_object *eval_nested_replacement(s_object *plan, s_object *assignment, int top_level,
                                  evaluator_record *ev);
