// Small readers and builders of the language objects a formula is made of,
// shared by the two passes and the term routines.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/formula_objects.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <S.h>

#include <string>
#include <vector>

// The function name of a call (mode call or a parenthesis), else null.
const char *call_function_name(const s_object *x);
// The expression inside any number of parentheses.
s_object *unparenthesised(s_object *x);
// Integer, single or double data: a constant, never a variable.
bool is_numeric_constant(const s_object *x);
// The first value of a numeric constant as a long integer (0 for NA).
long constant_value(const s_object *x);
// A formula object's call (the data part of a structure).
s_object *strip_formula_class(s_object *x);
// A variable's or term's identity: a name's text, else the deparsed
// expression with its lines joined by newlines.
std::string term_text(s_object *x, evaluator_record *ev);
// A new call of the operator with one or two arguments.
s_object *formula_call(const char *op, s_object *a1, s_object *a2, evaluator_record *ev);

// ---- objects the model routines read and build --------------------------------

// Attribute `name` of a structure, or null (also for the NULL object).
s_object *attribute(s_object *x, const char *name, evaluator_record *ev);
// The old-style classes of x: its class attribute, or those of a virtual
// class without prototype (as oldClass gives them); null for none.
s_object *old_style_classes(s_object *x, evaluator_record *ev);
// x's old-style classes or its class record name include `name`.
bool has_old_class(s_object *x, const char *name, evaluator_record *ev);
// The data of a structure (its first element), x itself otherwise.
s_object *data_part(s_object *x);
// Argument i (0-based) of a .Internal argument list, or null.
s_object *arg_at(s_object *args, long i);
// A character vector of the texts.
s_object *char_vector(const std::vector<std::string> &v, evaluator_record *ev);
