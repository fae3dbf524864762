// Parse-tree builders: the nodes the grammar's productions return (calls
// with tagged arguments, .Internal and .Call forms, Version 2 calls,
// assignments, return, braced blocks with comments and free-standing else
// lines, folded signed and complex constants), and the general element
// routines append_el and delete_el.
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/builders.h is private to src/language/: include language/language.h"
#endif

#include "language/language.h"

#include <S.h>

#include "storage/storage.h"  // alc_name

struct evaluator_record;

// A new recursive object of the mode holding the given elements.
s_object *alc1(long mode, s_object *e1, evaluator_record *ev);
s_object *alc3(long mode, s_object *e1, s_object *e2, s_object *e3, evaluator_record *ev);
// A permanent one-element character vector holding the text.
s_object *alcchar(const char *text, evaluator_record *ev);

// The return node (293).
s_object *do_return(s_object *args, evaluator_record *ev);
// The call node [function, arguments...] from an argument list (a call node).
s_object *do_fcall(s_object *args, s_object *function, evaluator_record *ev);
// Inserts `first` as the first argument and builds the call of the operator.
s_object *do_op_list(const char *op, s_object *first, s_object *args, evaluator_record *ev);
// Finishes a braced block: the leading comment, free-standing else lines.
s_object *do_lbrace(s_object *comment, s_object *block, evaluator_record *ev);
// Drops a lone untagged missing argument.
s_object *clean_list(s_object *args, evaluator_record *ev);
// A prefix operator applied to x, folding signed constants.
s_object *alcuny(const char *op, s_object *x, evaluator_record *ev);
// Folds a + bi and a - bi into the complex constant z; null when a is no
// constant.
s_object *cmpx_op(s_object *a, const char *op, s_object *z, evaluator_record *ev);

// Statements and comments of the grammar's block productions.
s_object *add_statement(s_object *list, s_object *comments, s_object *statement,
                        evaluator_record *ev);
s_object *join_comments(s_object *first, s_object *second, evaluator_record *ev);
// Warns about an assignment as a function body; wraps the body in the
// function's comment (null for none).  Returns the body to use.
s_object *check_function_body(s_object *body, s_object *comment, evaluator_record *ev);

// General element removal (1-based).
s_object *delete_el(s_object *object, long position, evaluator_record *ev);

// Reports a builder's own fault: the message, ", found at" the token and
// the input line (Syyerror), then error recovery.  Never returns.
[[noreturn]] void parse_fault(evaluator_record *ev, const char *format, ...) S_PRINTF(2, 3);

