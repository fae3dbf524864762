// Token codes and modes: one numbering for object modes (0..21) and the
// parser's token codes (257..322), their name tables, the flag word of each
// language mode and lookup of a code by name.  (The class object of each
// code is made by the language front end: language/token_classes.h.)
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;
struct class_record;

// Language codes; the basic modes are the S_MODE_* values of S.h.
enum token_code : int32_t {
    TOK_NAME = 257,
    TOK_STRING = 258,
    TOK_LITERAL = 259,
    TOK_COMPILED = 260,
    TOK_LPAREN = 261,           // "(": also a parenthesised expression
    TOK_RPAREN = 262,
    TOK_LBRACKET = 263,         // "["
    TOK_RBRACKET = 264,
    TOK_LBRACE = 265,           // "{": also a braced block
    TOK_RBRACE = 266,
    TOK_COMMA = 267,
    TOK_NOT = 268,
    TOK_COLON = 269,
    TOK_ADDOP = 270,            // + - ?
    TOK_MULOP = 271,            // * /
    TOK_DUMMY = 272,
    TOK_POWER = 273,            // ^ **
    TOK_MINUS = 274,
    TOK_DOLLAR = 275,
    TOK_COMPARE = 276,
    TOK_LOGOP = 277,            // & && | ||
    TOK_EQ_ASSIGN = 278,        // =
    TOK_ASSIGN = 279,           // <- _
    TOK_RIGHT_ASSIGN = 280,     // ->
    TOK_SPECIAL = 281,          // %...%
    TOK_AT = 282,
    TOK_REPEAT = 283,
    TOK_IF = 284,
    TOK_ELSE = 285,
    TOK_BREAK = 286,
    TOK_SEMICOLON = 287,
    TOK_NEXT = 288,
    TOK_WHILE = 289,
    TOK_FOR = 290,
    TOK_IN = 291,
    TOK_DOT_CALL = 292,         // .Call(...)
    TOK_RETURN = 293,
    TOK_ARGUMENT = 294,
    TOK_SYSTEM = 295,
    TOK_END_OF_FILE = 296,
    TOK_EXPRESSION = 297,
    TOK_SYSTEM_FUNCTION = 298,
    TOK_MISSING = 299,
    TOK_CALL = 300,
    TOK_FUNCTION = 301,
    TOK_QUESTION = 302,         // ? ending its line
    TOK_UNBALANCED = 303,
    TOK_LBB = 304,              // "[["
    TOK_UNKNOWN = 305,
    TOK_RBB = 306,
    TOK_QUIT = 307,
    TOK_CONTINUE = 308,
    TOK_OLD_COMMENT_EXPR = 309,
    TOK_VECTOR = 310,
    TOK_DOTS_CALL = 311,        // call with ...
    TOK_SUPER_ASSIGN = 312,     // <<-
    TOK_GRAPHICS = 313,
    TOK_COMMENT_EXPR = 314,
    TOK_INTERNAL = 315,
    TOK_S_CALL = 316,
    TOK_S_DATA = 317,
    TOK_TILDE = 318,
    TOK_OLD_COMMENT = 319,
    TOK_CONTINUE_STRING = 320,
    TOK_EVAL_FRAME = 321,
    TOK_DESTINATION = 322,
};

inline constexpr int32_t TOK_FIRST = 257;
inline constexpr int32_t TOK_LAST = 322;
inline constexpr int32_t N_LANGUAGE_CODES = TOK_LAST - TOK_FIRST + 1;  // 66
inline constexpr int32_t N_TOKEN_CODES = TOK_LAST + 1;                 // 323

// Flag bits of S_token_info.
enum : int32_t {
    TOKEN_IS_CODE = 1,      // evaluated language object
    TOKEN_IS_LEAF = 2,      // no vector of element objects
    TOKEN_IS_CALL = 4,      // call-like form
    TOKEN_NOT_A_MODE = 8,   // token only: no mode name, no prototype
};

extern "C" {
// Flag word of code c at S_token_info[c - TOK_FIRST], for 257 <= c <= 322.
S_EXPORT extern const int32_t S_token_info[N_LANGUAGE_CODES];
}
// Class object per code 0..322 (null for unnamed codes until asked for):
// tok_classes(), in the core's record.
#include "core/core_state.h"

// Null-terminated names of codes 257..322, current and as Version 3 dumps
// wrote them (both indexed by code - 257).
extern const char *const token_names[N_LANGUAGE_CODES + 1];
extern const char *const old_token_names[N_LANGUAGE_CODES];

// Flag word of any code; 0 outside 257..322.
inline int32_t token_info(long code) {
    return code >= TOK_FIRST && code <= TOK_LAST ? S_token_info[code - TOK_FIRST] : 0;
}
// Language object that is evaluated (code in 257..322 with flag 1).
inline bool is_code_mode(long mode) { return (token_info(mode) & TOKEN_IS_CODE) != 0; }
// Language mode whose objects have no element vector.
inline bool is_leaf_language_mode(long mode) {
    return (token_info(mode) & TOKEN_IS_LEAF) != 0;
}

// Number of codes (323) once token_tables_init has run, else 0.
long token_code_count();

void token_tables_init(evaluator_record *ev);
void token_tables_initCleanup();

// Name of a code in the mode-name array; null for a code without one.
const char *token_base_name(long code);
// Name of a code; never null (unnamed codes get "(token(N))").
const char *token_name(long code, evaluator_record *ev);
const char *old_token_name(long code, evaluator_record *ev);

// Code of a mode name (aliases included); 305 when there is none.
long mode_lookup(const char *name, evaluator_record *ev);
long old_mode_lookup(const char *name, evaluator_record *ev);

