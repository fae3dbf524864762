// The grammar of S: turns the token list of one statement into one parse
// tree, with the operator precedences of the language, through the tree
// builders.
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/parser.h is private to src/language/: include language/language.h"
#endif

#include <S.h>

struct evaluator_record;

// Parses the tokens S_lex hands out: 0 with the tree in the parse-result
// slot, 1 after a syntax error (Syyerror has composed the message).
int Syyparse(evaluator_record *ev);
// The parse-result slot of the current parse.
s_object *parse_result();
void set_parse_result(s_object *tree);

// Deepest nesting of expressions a statement may have, counted both in the
// parser's own recursion and in the depth of the tree it builds (long
// left-associative chains); deeper nesting is a syntax error.
inline constexpr long PARSE_MAX_DEPTH = 2500;
