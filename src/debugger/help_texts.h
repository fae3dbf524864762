// The debugger's help texts: the overview, the syntax lines of an
// instruction, and a topic's syntax lines with its long description.
#pragma once
#ifndef KELB_IN_DEBUGGER
#error "debugger/help_texts.h is private to src/debugger/: include debugger/debugger.h"
#endif

// Prints the overview of the instructions.
void dbg_help_overview();
// Prints the syntax lines of the instruction with this token code (none
// for codes without them).
void dbg_help_syntax(int code);
// Prints the syntax lines and the long text of a topic; for a code that is
// not a topic, the overview.
void dbg_help_topic(int code);
