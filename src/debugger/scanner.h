// The scanner of the debugger's instruction language: one line typed at the
// "d> " prompt cut into keywords, integers, names, the equals sign and the
// newline, and the raw rest of the line that eval and track's with take.
#pragma once
#ifndef KELB_IN_DEBUGGER
#error "debugger/scanner.h is private to src/debugger/: include debugger/debugger.h"
#endif

#include <S.h>

#include <string>

// Token codes (the help texts and the grammar use them).
enum dbg_token : int {
    DBG_END = 0,
    DBG_INTEGER = 257,
    DBG_NAME = 258,
    DBG_STRAY = 259,
    DBG_COMPLETE = 260,
    DBG_DO,
    DBG_DOWN,
    DBG_EDIT,
    DBG_ENTER,
    DBG_EVAL,
    DBG_FIND,
    DBG_MARK,
    DBG_OBJECTS,
    DBG_ON_EXIT,
    DBG_QUIT,
    DBG_RESUME,
    DBG_RETURN_VALUE,
    DBG_SHOW,
    DBG_STEP,
    DBG_TRACK,
    DBG_UNMARK,
    DBG_UNTRACK,
    DBG_UP,
    DBG_WHERE,
    DBG_FUNDEF,
    DBG_NAMES,
    DBG_KEYWORDS,
    DBG_DEBUG_OPTIONS,  // 283
    DBG_FUNCTION,
    DBG_HELP,
    DBG_ALL,
    DBG_NEWLINE,  // 287
    DBG_DISABLED,
    DBG_LOOP,
    DBG_MARKS,
    DBG_TRACKS,
    DBG_TRUE,
    DBG_FALSE,
    DBG_EQUALS,  // 294
    DBG_ECHO,
    DBG_HARD,
    DBG_SOFT,
    DBG_AT,
    DBG_ENTRY,
    DBG_EXIT,
    DBG_PRINT,
    DBG_WITH,  // 302
};

// The name error messages print for a token.
const char *dbg_token_display(int token);

extern "C" {
// Takes a new line (ending with a zero byte): empties the push-back buffer
// and clears the end-of-input flag.  A quoted name left open by the last
// line stays open.
S_EXPORT void S_dbg_init_lexer(const char *line);
// The next token's code, with its value set; 0 at the end of the line.
S_EXPORT int S_dbg_yylex(void);
// The rest of the line for eval and with: newlines dropped, leading blanks
// and tabs skipped; a copy in the current frame, or null when empty.
S_EXPORT char *S_dbg_rest_of_line(void);
// The character source: pushed-back characters first, then the line; 0
// once the zero byte has been read.
S_EXPORT int S_dbg_yyinput(void);
S_EXPORT void S_dbg_yyunput(int c);
// Reports a character no rule matched.
S_EXPORT void S_dbg_yyoutput(int c);
// Whether rule number m is in the list ended by 0.
S_EXPORT int S_dbg_yyback(const int *list, int m);
}

// The value of the last integer or keyword token, and the text of the last
// name or stray-character token.
long dbg_token_number();
const std::string &dbg_token_text();
