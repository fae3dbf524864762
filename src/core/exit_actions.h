// Internal exit actions: compiled clean-ups that run when a frame is left,
// normally or by an error.  The actions of each frame are kept in a
// per-evaluator side table (function addresses are 64-bit); frame -2 is the
// session-wide list.  The evaluator's frame_exit and do_stop run them
// through do_C_stop exactly once.
#pragma once

#include "core/evaluator.h"

typedef void (*s_exit_action)(evaluator_record *ev);

void add_exit(s_exit_action action, long frame, evaluator_record *ev);
// add_exit in the current frame; has_error tells whether it is set there;
// del_error takes it away again (a warning if it was not set).
void add_error(s_exit_action action, evaluator_record *ev);
int has_error(s_exit_action action, evaluator_record *ev);
void del_error(s_exit_action action, evaluator_record *ev);
// Runs and forgets the actions of a frame, last added first.
void do_C_stop(long frame, evaluator_record *ev);
void end_of_session_actions(evaluator_record *ev);
// Unwind actions: run by every stop of a task (an error or an interrupt
// unwinding it), first added first, and kept for the engine's life; an
// action added twice runs once.  A layer above the evaluator registers here
// what it must end when an operation of its own is cut short.
void add_unwind_action(s_exit_action action, evaluator_record *ev);
void run_unwind_actions(evaluator_record *ev);
// Forgets the actions of every frame (the frames are gone after an error
// jump); exit_actions_free releases the table.
void exit_actions_clear(evaluator_record *ev);
void exit_actions_free(evaluator_record *ev);
