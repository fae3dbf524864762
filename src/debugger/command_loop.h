// The inspection debugger's entries: the command loop, the nine-object call
// the S side makes at a halt, the stop decision at every stopping point,
// the start of an inspection, and the counters and dumps.  Stop kinds: 1 a
// loop is entered, 2 left, 3 and 4 the function ends, 5 error processing,
// others an ordinary expression.
#pragma once
#ifndef KELB_IN_DEBUGGER
#error "debugger/command_loop.h is private to src/debugger/: include debugger/debugger.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// Prompts "d> " and reads instructions until one resumes evaluation (end
// flag 1) or names an instruction for the S side (end flag 0, the word in
// the instruction slot, a count in the number slot).
S_EXPORT void S_debugger(int32_t *what, char **fname, int32_t *nframe, int32_t *index, int32_t *index_len,
                         int32_t *end, char **instruction, int32_t *number);
// .Call: the stop's kind, function name, frame, index, index length, end
// flag, instruction and number, and a spare object; returns the list of
// nine the S side reads.
S_EXPORT s_object *call_S_debugger(s_object *what, s_object *fname, s_object *nframe, s_object *index,
                                   s_object *index_len, s_object *end, s_object *instruction, s_object *number,
                                   s_object *spare);
// .C: whether evaluation halts at this stop; writes 0 to result to halt,
// 1 to go on, and returns the same.
S_EXPORT int32_t S_dbg_stop(int32_t *kind, char **fname, int32_t *frame, int32_t *index, int32_t *index_len,
                            int32_t *result);
// .C: empties the tables and resets the options and counters.
S_EXPORT void S_dbg_init(void);
// .Call: TRUE when no ordinary stop can halt or report anything (no mark,
// counter, echo, track or enter in force), so the instrumented code may
// pass its ordinary stops without asking.  Loop and exit stops always ask:
// the loop table follows them.
S_EXPORT s_object *S_dbg_idle(void);
// .C: the number of the S side's tracks and pending enters.
S_EXPORT void S_dbg_set_watched(int32_t *count);
S_EXPORT void S_dbg_set_step_ctr(int32_t *count, int32_t *frame);
// .C: forgets the loop record of a function call that has ended.
S_EXPORT void S_dbg_funexit(char **fname, int32_t *frame);
// .C: writes the state, the marks and the loops to standard error.
S_EXPORT void S_dbg_state_dump(void);
S_EXPORT s_object *S_create_string_vec(char **strings, long n, struct evaluator_record *ev);
S_EXPORT s_object *S_create_long_vec(int32_t *values, long n, struct evaluator_record *ev);
}
