// The evaluator's engine state: the mutable state of src/eval/ that belongs to
// one engine, reached through eval_st().  Every field carries its initial value;
// drop_eval_state gives the record back (the next use makes it anew).
#pragma once

#include "core/evaluator.h"

#include <string>
#include <vector>

struct replacing_method_scope;
struct s_object;

// One monitor (timer) of the event loop (eval/monitors.h).
struct event_monitor {
    long due;         // ms of the process clock; 0 while its task runs
    s_object *call;   // f(), permanent
    s_object *wait;   // the waiting time as given, permanent
    s_object *end;    // permanent, or null
    long serial;
};

struct eval_state {
    // ---- behaviour switches (evaluator_routines.cc sets them; *value >= 0 sets) ----
    int use_new_while = 1;          // control.cc: 1 the while condition's count goes before the body
    int use_new_for = 0;            // control.cc: bits of the for loop by assignment (bit 1 turns it on)
    int fix_bug18805 = 1;           // errors.cc: no flush of pending data on a restart frame
    int fix_bug28203 = 1;           // evaluator_routines.cc: the restart op reads its third argument
    int on_stop_use_cur_frame = 1;  // evaluator_routines.cc: on.exit actions allocate in their frame
    int free_pop_frame_void = 1;    // replace.cc: a method's frame pops with no value
    int use_args_table = 1;         // replace.cc: a generic's formals matched through its table
    int trace_dot_call = 0;         // dispatch.cc: trace every .Call (2 adds the arguments)
    // ---- routines looked up by name ----
    void *replacing_routines[4] = {};  // internal.cc: the routines of the replacement functions
    long replacing_generation = -1;    // internal.cc: the registry generation they were read in
    // ---- reports (internal.cc) ----
    const replacing_method_scope *replacing_methods = nullptr;  // old-style replacement methods running, innermost first
    // ---- the event loop's timers and tasks (monitors.h, task_frame.h) ----
    bool monitors_waiting = false;     // mirrors !monitors.empty(): the poll's one word
    std::vector<event_monitor> monitors;  // in due order, earliest first
    long monitor_serial = 0;           // the last monitor's serial
    long running_monitor = -1;         // the serial of the monitor whose task runs
    long monitor_clock = 0;            // the clock at the last monitor check
    long top_level_counter = 0;        // top-level evaluations (tasks counted by the session and the monitors)
    // ---- the error action (errors.cc) ----
    bool error_action_on = false;      // errors run doErrorAction: the session's start-up sets it, its end clears it
    s_object *error_action_call = nullptr;  // doErrorAction(message, code), built once, filled for each use
    bool report_written = false;       // the report of the error being unwound is out: an exit action's error follows it
    // ---- an error while no task runs (errors.cc; the session's points take it) ----
    int idle_error_points = 0;         // the session's points that take such an error, open now
    bool idle_error_waiting = false;   // one was left to such a point
    long idle_error_code = 0;          // its code and report
    std::string idle_error_report;
    // ---- warnings (warnings.cc) ----
    bool refusing_warning_expression = false;  // the note that warning.expression is no expression is being given
};

KELB_STATE_ACCESSOR(eval_state, eval, eval_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_eval_state(engine_record &engine);
