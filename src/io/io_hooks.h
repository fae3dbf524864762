// What the I/O layer knows of the session and the front end around it: the
// front end's modes, the interactive state, the keep-alive callback of a
// graphical front end, the page size and terminals, and the facts the
// session hands down into the I/O state when they change (its directory for
// output files, the audit file's record).  Waiting for input is still the
// event loop's (the session's entry of the upcall table, core/upcalls.h).
#pragma once

#include <S.h>

#include <string>

struct S_newio_stream;
struct evaluator_record;
struct s_connection;

// ---- modes ----

// The front end's modes, read from the environment (S_DISPLAY_MODE,
// S_INPUT_MODE) on first use and again after S_get_mode_envars.
struct app_modes {
    bool reread = true;
    std::string display;        // S_DISPLAY_MODE; meaningful when display_set
    bool display_set = false;
    bool display_console = true;
    bool input_console = true;
    bool input_set = false;
};

// is_console_app(flag): display (0) or input (1) is a console.
int is_console_app(int input_flag);
// is_ui_app(name): the display is the named front end ("any": any but the console).
int is_ui_app(const char *name);
// S_DISPLAY_MODE when set, else null.
const char *which_ui_app();
// The display (0) or input (1) mode is not set at all.
int is_nullmode_app(int input_flag);
int io_is_console_app(int input_flag);
int io_is_ui_app(const char *name);

// ---- interactive state ----

// The front end's own interactive setting (set_interactive_states "gui:"),
// which makes the console count as a terminal.
int gui_interactive_override();
void set_gui_interactive_override(int on);
// Recomputes the interactive state: standard input and error are both
// terminals, then the words of S_INTERACTIVE_STATES.
void set_interact(evaluator_record *ev);

// ---- the front end's keep-alive callback ----
typedef void (*s_evaluating_callback)();
// Calls the callback registered, if any (while evaluating and writing).
void CallWhileEvaluatingCallback();
void io_call_while_evaluating();
// Registers the callback; returns the one it replaces.
s_evaluating_callback S_SetWhileEvaluatingCallback(s_evaluating_callback callback);
// Calls between two busy messages (n >= 1); returns the old count.
long SetCallbackFrequency(long n);
// The graphical front end's callback: every so many calls, a busy message;
// its reply -4 is a user interrupt.
void S_EvaluatingCallback();
// Registers S_EvaluatingCallback under a graphical front end.
void S_InitEvaluatingCallback();

// ---- page size and terminals ----

// The width (0) or length (1) of the stream's page: the option, or the
// window's size when the option is automatic.
long io_page_dim(int height_flag, const char *stream_name);
int io_is_a_tty(int fd);
// Waits for input on the descriptor with the event loop's wait, as the
// session hands it down (io_st().session): the count of ready descriptors,
// 1 when the loop saw the served reader ready or a signal came (which is
// raised first, when it is acted on), 0 when none came within the wait.
// With wait set it goes on waiting while no task runs or within a sub-event
// loop.  A monitor that comes due meanwhile is served by the evaluator's
// next safe point, not here.
int io_input_waiting(int fd, int wait, evaluator_record *ev);

// ---- what the session hands down ----

// The session's directory for output files (the echo fifos), or null
// before the session has chosen it.
const char *io_work_directory();
void set_io_work_directory(const char *directory);
// The audit file's connection record while the session keeps it open.
s_connection *io_audit_connection();
void set_io_audit_connection(s_connection *record);

extern "C" {
S_EXPORT void S_get_mode_envars(void);
S_EXPORT void S_SetCallbackFrequency(int *n);
S_EXPORT void set_interactive_states(char **texts, int *count);
}
