// The event loop: readers (connections served when input arrives, standard
// input first) and monitors (timers), waited for with select over the
// readers' descriptors and served in round-robin order, one task each.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/events.h is private to src/session/: include session/session.h"
#endif

#include <S.h>

#include "eval/eval_state.h"
#include "io/io.h"
#include "session/session_state.h"
#include "session/session.h"

struct evaluator_record;
struct s_connection;
struct s_upcalls;

// ---- the loop ----
long next_event(evaluator_record *ev);
// Previous timeout in seconds back in *t; the new one is *t microseconds.
void set_event_timeout(double *t, evaluator_record *ev);
void clear_events();
int setup_standard_events(evaluator_record *ev);
// While set, end of input on standard input ends the session.
int standard_events_set();

// ---- readers: the table is the I/O layer's (io/readers.h) ----

// ---- monitors ----
// Runs the first monitor's task when it is due (1), else 0: the loop's
// poll, a top-level task between tasks.  The common answer, no monitor
// set, comes without a call.  The table, its word and the steps of a run
// are the evaluator's (eval/monitors.h), which runs a monitor due inside a
// task itself.
int check_monitor_due(evaluator_record *ev);
inline int check_monitor(evaluator_record *ev) { return eval_st().monitors_waiting ? check_monitor_due(ev) : 0; }
long monitor_count();
// Monitor i (0-based) in due order: its due time (ms of the monotonic
// clock), call and end expression (null for none); false past the end.
bool monitor_for_dump(long i, long *due, s_object **call, s_object **end);
// Registers a monitor saved by a reload, due at the saved time.
void reload_monitor(long due, s_object *call, s_object *end, evaluator_record *ev);


extern "C" {
S_EXPORT s_object *set_s_reader(s_object *connection, s_object *function, s_object *end,
                                s_object *argument);
S_EXPORT s_object *get_s_reader(s_object *i);
S_EXPORT s_object *s_get_max_reader(void);
S_EXPORT s_object *s_is_task_reader(s_object *connection);
S_EXPORT s_object *drop_s_reader(s_object *x);
S_EXPORT s_object *s_set_monitor(s_object *wait, s_object *function, s_object *end);
S_EXPORT s_object *s_reset_monitor(s_object *wait);
S_EXPORT s_object *s_drop_monitor(s_object *id);
S_EXPORT s_object *s_next_event(void);
S_EXPORT s_object *s_sub_event_monitor(s_object *value);
S_EXPORT s_object *s_c_sleep(s_object *x);
S_EXPORT int S_sleep(long seconds);
S_EXPORT s_object *s_no_quit(s_object *value);
}
