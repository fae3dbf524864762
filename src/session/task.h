// Top-level tasks: do_task (the one place a task starts, with the task's
// restart point), closing a task (the evaluator's close and the session's
// part after it), the
// default program that parses and evaluates one typed expression with
// auto-printing, and the per-task timing written to the session log.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/task.h is private to src/session/: include session/session.h"
#endif

#include <S.h>

#include "eval/eval.h"

struct evaluator_record;
struct s_connection;
struct s_upcalls;

// 0 after a normal end, else the restart code of the error that ended the
// task.  Null expression: the default program (one typed expression).
long do_task(s_object *expression, evaluator_record *ev);
// As do_task, without counting the task and keeping the task's warnings.
long do_task_savewarns(s_object *expression, evaluator_record *ev);
// Closes the task eval_init opened (eval_close), then does the session's
// part: the front end's keep-alive callback, the event loop's records of
// the task, and a reload asked for in it.
void close_task(long restart_code, evaluator_record *ev);

s_object *do_sub_eval(s_object *expression, long frame, evaluator_record *ev);
// 0 not shown, 1 shown (a name), 2 shown (anything else).  Kinds: 0 typed
// line, 2 a line while the graphical front end may run start-up code, 3
// query only.
int DoLastValueAndShouldShow(int kind, long expression_mode, s_object *value, evaluator_record *ev);

long do_reader_task(s_object *function, s_connection *connection, s_object *argument,
                    evaluator_record *ev);

// Task timing: differences since the previous call (totals at the first).
void S_eval_time(double *cpu, double *elapsed);
void S_log_eval_time(long task_number, const char *word);

// An error while no task runs, caught at one of the session's points: the
// evaluator leaves it to the point while one is open (idle_error_point),
// and take_idle_error, called where the point has caught it, runs the
// error action as a task, prints the report unless the action took it and
// writes the prompt again.
struct idle_error_point {
    idle_error_point();
    ~idle_error_point();
    idle_error_point(const idle_error_point &) = delete;
    idle_error_point &operator=(const idle_error_point &) = delete;
};
void take_idle_error(evaluator_record *ev);

// The wrap-up flag: set while the session ends; a failing task then ends it.
void set_wrapup(int on);
// Tasks run so far (top-level only).
long task_count();



extern "C" {
S_EXPORT long S_get_top_level_counter(void);
S_EXPORT long S_increment_top_level_counter(void);
S_EXPORT s_object *Default_pgm(s_object *a, s_object *b);
}
