// The session state: the mutable state of src/session/ that belongs to
// one engine, reached through session_st().  Every field carries its initial value;
// drop_session_state gives the record back (the next use makes it anew).
// The objects it points to live in the engine's storage (the constant
// frame): the record only forgets them.  What the signal handler writes
// and the process's own facts are process-wide: see core/process_wide.h.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/session_state.h is private to src/session/: include session/session.h"
#endif

#include "core/evaluator.h"
#include "platform/platform.h"
#include "session/appmode.h"
#include "session/reload.h"
#include "session/session_init.h"

#include <string>
#include <vector>
#include "session/session.h"

struct session_state {
    session_state() = default;
    session_state(const session_state &) = delete;
    session_state &operator=(const session_state &) = delete;

    // ---- appmode.cc ----
    int silent_startup = 0;                            // S_SILENT_STARTUP
    double compact_time_ratio = 0.1;                   // compaction's share of time
    unsigned control_word = S_FP_CONTROL_WORD;         // precision and rounding bits
    char app_name[64] = "VEXAL";                       // the front end's answer, when it gives one

    // ---- audit.cc ----
    bool log_start_pending = true;           // the log's opening line is still to come
    std::string audit_name;                  // set while a name is stored
    long clock_base = 0;                     // the clock reading that counts as 0
    bool clock_set = false;                  // clock_base is taken
    std::string prog_name_from_env;          // S_PROG_NAME without its directories

    // ---- entry.cc ----
    int entry_started = 0;          // the entry has run
    int event_loop_flag = 1;        // the session runs the event loop
    int audit_flag = 1;             // the session writes the audit file
    long failures = 0;              // batch tasks that failed, unreadable batch files
    std::string start_directory;    // where relative batch file names are found

    // ---- events.cc ----
    long loop_errors = 20;                // errors and signals in a row that reached the loop
    int standard_events = 0;              // standard input is a reader
    // (the monitors themselves are the evaluator's: eval/monitors.h)

    // ---- reload.cc ----
    s_object *reload_kept[RELOAD_COUNT] = {};  // objects read from a reload file
    bool reload_waiting = false;          // a reload waits for the batch file's end
    std::vector<std::string> extra_arguments;  // words the reloaded process gets too
    std::string reload_failed;            // the message of the last failed check

    // ---- session_end.cc ----
    bool quitting = false;        // the session is ending

    // ---- session_init.cc ----
    command_args command_line;    // the command line of the process
    int booting = 0;              // BOOTING_S
    bool scrap_from_env = false;  // S_SCRAP set the scrap option
    std::string error_option_line;  // for the graphical front end's options notice
    std::string keep_option_text;   // the same

    // ---- task.cc ----
    long task_number = 0;         // the current task
    int wrapup = 0;               // the task's close is running
    long marker_task = 0;         // the task that set the restart point (its address marks it)
    bool timing_first = true;     // no timing taken yet
    double last_cpu = 0;          // CPU seconds at the last timing
    double last_elapsed = 0;      // elapsed seconds at the last timing
    s_object *parse_call = nullptr;     // parse(): S_parse's call
    s_object *parse_args = nullptr;     // its five argument slots
    s_object *empty_source = nullptr;   // "": the standard input
    s_object *show_call = nullptr;      // show(.Last.value)
    s_object *sub_show_call = nullptr;  // the same, for do_sub_eval

    // ---- threads.cc ----
    // The record is never dropped while main_record is S_evaluator.
    evaluator_record main_record;  // the main thread's evaluator
    bool main_made = false;        // its buffers and options are made

    // ---- working_data.cc ----
    std::string project_chapter;   // the chapter being attached
    long attach_at = 1;            // its search position
};

KELB_STATE_ACCESSOR(session_state, session, session_st)
