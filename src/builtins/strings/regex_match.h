// The backtracking matcher of the engine's own regular expressions, the
// search over a subject with the start map, and the entry points of S
// code: S_grep, S_re_comp/S_re_exec, S_re_set_syntaxp and the .Call
// routines behind grep, regexpr, sub and gsub.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/strings/regex_match.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

#include "builtins/builtins.h"
#include "builtins/strings/regex_compile.h"

struct evaluator_record;

// Failure-stack entries: 128 in the frame of the match, then at most this
// many on the heap; more makes the match give -2.
constexpr int RE_LOCAL_FAILURES = 128;
constexpr int RE_HEAP_FAILURES = 4100;
// Backtracks one match or search may make before it gives up with -2, so
// that a pathological pattern cannot run for ever: this many, plus a few
// for each position of the subject in reach.
constexpr long RE_BACKTRACK_BUDGET = 1000000;
constexpr long RE_BACKTRACKS_PER_POSITION = 4;

// Both look for a pending interrupt every 1024 steps of the matcher, so
// that SIGINT ends a long match with the normal S error.
//
// The length of the match of the program at pos of the subject string1
// followed by string2 (reading stops at mstop); -1 for none, -2 when the
// failure stack overflows.  Fills regs when given.
int S_re_match_2(s_pattern_buffer *buffer, const char *string1, int size1, const char *string2,
                 int size2, int pos, s_match_registers *regs, int mstop);
// The first position from startpos over range positions (backwards when
// range < 0) where a match begins; -1 for none, -2 when the matcher fails.
int S_re_search_2(s_pattern_buffer *buffer, const char *string1, int size1, const char *string2,
                  int size2, int startpos, int range, s_match_registers *regs, int mstop);
int S_re_match(s_pattern_buffer *buffer, const char *string, int size, int pos,
               s_match_registers *regs);
int S_re_search(s_pattern_buffer *buffer, const char *string, int size, int startpos, int range,
                s_match_registers *regs);
// One remembered pattern: compiled by S_re_comp (null or a message),
// searched by S_re_exec (1 found, 0 not).
const char *S_re_comp(const char *pattern);
int S_re_exec(const char *string);
// Releases the remembered pattern of S_re_comp.
void regex_cleanup();
