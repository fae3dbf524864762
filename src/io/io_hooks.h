// Services the I/O layer takes from the session, the event loop and the
// front-end queries, and the stored objects' mapping.  wire_engine fills
// them first in both start-ups (an engine alone leaves the session's empty);
// a null entry has the plain fallback named beside it.
#pragma once

#include <S.h>

struct S_newio_stream;
struct evaluator_record;
struct s_connection;

struct s_io_hooks {
    // ---- session ----
    // is_console_app(flag): display (0) or input (1) is a console.
    // Fallback: S_DISPLAY_MODE unset, "console" or "null".
    int (*is_console_app)(int input_flag);
    // is_ui_app(name).  Fallback: from S_DISPLAY_MODE ("any" or equal, any case).
    int (*is_ui_app)(const char *name);
    // CallWhileEvaluatingCallback().  Fallback: nothing.
    void (*call_while_evaluating)();
    // SGUI_PageDim(height_flag, stream).  Fallback: the width/length option,
    // the window size (win_pagesize) when the option is automatic.
    long (*page_dim)(int height_flag, const char *stream_name);
    // SGUI_isatty(fd).  Fallback: the native isatty.
    int (*is_a_tty)(int fd);
    // input_waiting(fd, wait, ev): ready descriptors.  Fallback: 1.
    int (*input_waiting)(int fd, int wait, evaluator_record *ev);
    // set_reader() with no arguments: re-registers the default reader.
    void (*set_default_reader)(evaluator_record *ev);
    // drop_reader for a connection closed for reading.
    void (*drop_reader)(s_connection *record, evaluator_record *ev);
    // set_interact(): recomputes the interactive state.
    void (*set_interact)(evaluator_record *ev);
    // The working data directory (for the echo fifos); fallback ".".
    const char *(*working_data_directory)(evaluator_record *ev);
    // The audit file's connection record while it is open.  Fallback: none.
    s_connection *(*audit_connection)();
    // ---- db ----
    // A new atomic vector of length values mapped onto the stream's file
    // from its position (s_map_data of the stored objects).  Fallback: the
    // values are read, not mapped.
    s_object *(*map_data)(S_newio_stream *stream, long mode, long length, const char *path,
                          evaluator_record *ev);
};

// The hooks in effect (never null).
s_io_hooks *io_hooks();

// The front end's own interactive setting (set_interactive_states "gui:"),
// which makes the console count as a terminal.
int gui_interactive_override();
void set_gui_interactive_override(int on);

// Calls through the hooks with their fallbacks.
int io_is_console_app(int input_flag);
int io_is_ui_app(const char *name);
void io_call_while_evaluating();
long io_page_dim(int height_flag, const char *stream_name);
int io_is_a_tty(int fd);
int io_input_waiting(int fd, int wait, evaluator_record *ev);
