// Parse entry points and parse input: S_parse (a whole source into an
// expression object), do_parse_lines (the lines a front end has collected:
// complete, incomplete, continue string or error), the shared one-statement
// step do_parse, and the input buffer that feeds the lexer one byte at a time
// from the source connection.
#pragma once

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

// Filled by do_parse in test mode.
struct parse_info {
    int32_t expr_count;       // always 0
    int32_t chars_parsed;     // the connection's unread push-back count - 1
    const char *completions;  // always ""
};

extern "C" {
// .Internal: args = (source, n, prompt, ...); an expression object (297).
S_EXPORT s_object *S_parse(s_object *call, s_object *args, evaluator_record *ev);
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
// Drops the lexer's pending comment.
void clear_parse();
// Ends the current entry point's hold on its source.
void parse_cleanup(evaluator_record *ev);

// What do_parse_lines found, before it becomes a "parse" object.
struct parse_lines_result {
    long code = 0;                  // the code of do_parse
    const char *status = "";        // "complete", "incomplete", "continue string", "error"
    s_object *tree = nullptr;       // the statement's tree when complete
    std::vector<std::string> text;  // every line collected
    std::string message;            // the error text
    parse_info info{0, 0, ""};      // test mode
};
// The parse of do_parse_lines over a connection (null: the supplied text
// alone, as a text connection would give it).
parse_lines_result parse_lines_status(s_connection *con, const std::vector<std::string> *text,
                                      long n, bool test, evaluator_record *ev);

// Parses every statement of an in-memory text (no connection) into an
// expression object, as S_parse does for a text connection.
s_object *parse_text(std::string_view text, evaluator_record *ev);
