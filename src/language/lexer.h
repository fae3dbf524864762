// The lexer: scans one S statement at a time into a token list (over as many
// input lines as the statement needs), decides where statements end, tracks
// open brackets, keeps comments, reads strings, numbers and Shift-JIS names,
// and composes the text of syntax errors.
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/lexer.h is private to src/language/: include language/language.h"
#endif

#include "language/language.h"

#include <S.h>

#include <cstdint>
#include <span>

struct evaluator_record;
struct s_connection;

// One token of the current statement.
struct token_record {
    int32_t code;        // token code (language codes 257..322; 0 ends the statement)
    const char *text;    // the token's text (null for a comment token)
    s_object *comments;  // comment token (314): character vector of the comment lines
    int32_t line;        // input line of the statement, counted from 0
    int32_t position;    // tokens counted in the statement when the record was made
    s_object *value;     // constant object of a literal (259), else null
};

// Modes of get_token_list.
inline constexpr long LEX_SOURCE_MODE = 1;  // S_parse reading a whole source
inline constexpr long LEX_LINE_MODE = 0;    // do_parse_lines
inline constexpr long LEX_TEST_MODE = -1;   // do_parse_lines in test mode

// Scans until the statement ends (0) or needs another line (308), or a string
// goes on past the line end (320).  index 0 starts a new statement.
long get_token_list(long mode, long index, evaluator_record *ev);
// One step of get_token_list: scans and appends one token; returns its code,
// 0 for 308 and 320 (not appended) and 0 for the end of the statement.
long lex_next_token(evaluator_record *ev);
// The parser's token source: the next record's code, 0 after the last.
long S_lex(evaluator_record *ev);
// The record S_lex handed out last (the parser's token value), or null.
const token_record *S_lex_value();
// Composes the syntax-error text in the error buffer and makes it the
// pending error.  `message` equal to ev->error_buf means a tree builder has
// already written its message there.
void Syyerror(const char *message, evaluator_record *ev);

// With options(check): checks a node or token value the parser produced.
void do_check_parse(s_object *object, evaluator_record *ev);

// The tokens of the current statement (for the parser's diagnostics and tests).
std::span<const token_record> lex_token_list();
// Whether a comment is pending; dropping it.
bool lex_comment_pending();
void lex_drop_comment();

extern "C" {
// Shift-JIS name bytes: a single byte, a half-width katakana byte, a lead
// byte to remember, and the second byte of a double-byte character.
S_EXPORT void ts_alpha(int c);
S_EXPORT void ts_hankana(int c);
S_EXPORT void ts_sj1(int c);
S_EXPORT void ts_sj2(int c);
}
