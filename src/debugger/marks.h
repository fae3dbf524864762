// The debugger's marks table (locations where evaluation halts, numbered in
// order of creation) and loop table (how deeply each function call is in
// loops), driven by operation codes, with the small entries S reaches.
#pragma once
#ifndef KELB_IN_DEBUGGER
#error "debugger/marks.h is private to src/debugger/: include debugger/debugger.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// Operation codes 1 reset, 2 mark, 3 unmark, 4 unmark by numbers, 5 drop a
// function's marks, 6 clear, 7 test, 8 does the function have marks, 9
// dump; see marks.cc.  Other codes give 0.
S_EXPORT int32_t S_dbg_marks_drvr(int32_t op, const char *fname, int32_t len, const int32_t *vals);
// Operation codes 1 reset, 2 depth, 3 loop entered, 4 loop left, 5
// function left, 6 dump.  Other codes give 0.
S_EXPORT int32_t S_dbg_loops_drvr(int32_t op, const char *fname, int32_t nframe);

// .C entries.
S_EXPORT void S_dbg_fun_mark(char **fname, int32_t *vals, int32_t *len, int32_t *op);
S_EXPORT void S_dbg_fun_has_marks(char **fname, int32_t *result);
S_EXPORT void S_dbg_del_fun_marks(char **fname);
S_EXPORT void S_dbg_get_marks(int32_t *number, char **fname, int32_t **vals, int32_t *len, int32_t *flag);
// .Call entry: the walk over the marks, one per call.
S_EXPORT s_object *call_S_dbg_get_marks(s_object *number, s_object *fname, s_object *index, s_object *flag);
}
