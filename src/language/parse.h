// Parse entry points and parse input: S_parse (a whole source into an
// expression object), do_parse_lines (the lines a front end has collected:
// complete, incomplete, continue string or error), the shared one-statement
// step do_parse, and the input buffer that feeds the lexer one byte at a time
// from the source connection.
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/parse.h is private to src/language/: include language/language.h"
#endif

#include "language/language.h"

#include <S.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct evaluator_record;
struct s_connection;

// Results of do_parse.
inline constexpr long PARSE_OK = 0;
inline constexpr long PARSE_SYNTAX_ERROR = 258;
inline constexpr long PARSE_INCOMPLETE = 308;        // the statement goes on
inline constexpr long PARSE_CONTINUE_STRING = 320;   // a string goes on

extern "C" {
// An object of class "parse" ("parseTest" when test is true) with the
// status of the lines of text; the fourth argument takes no part.
S_EXPORT s_object *do_parse_lines(s_object *source, s_object *text, s_object *n,
                                  s_object *reserved, s_object *test, evaluator_record *ev);
}

// Parses one statement: mode 1 source file, 0 line mode.  Returns PARSE_OK,
// PARSE_SYNTAX_ERROR (line mode) or the continuation code.
long do_parse(int mode, long max_lines, parse_info *info, evaluator_record *ev);
// The lexer's input: the next byte, or -1 at end of input.
int next_parse_char(evaluator_record *ev);
// Hands the unread rest of the current line back to the parse connection.
void push_back_parse(evaluator_record *ev);
// 0 when more input is waiting, 1 when the supplied text has just been used
// up (the source itself can be read on), 2 when nothing is waiting.
int more_parse_input(int mode);
// Ends the current entry point's hold on its source.
void parse_cleanup(evaluator_record *ev);

