// The parser of the debugger's instructions: one line's tokens, with the
// instruction carried out as it is recognised.
#pragma once
#ifndef KELB_IN_DEBUGGER
#error "debugger/grammar.h is private to src/debugger/: include debugger/debugger.h"
#endif

#include <S.h>

extern "C" {
// Parses the current line (S_dbg_init_lexer): 0 when the text was accepted
// (an error inside an instruction included, after its recovery), 1 when
// the parse gave up.
S_EXPORT int S_dbg_yyparse(void);
// Prints the syntax message for the current look-ahead token; the message
// given is not used.
S_EXPORT void S_dbg_yyerror(const char *message);
}
