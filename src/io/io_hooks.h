// The calls of the I/O layer to the session, the event loop and the
// front-end queries, through the session's entries of the upcall table
// (core/upcalls.h), each with the plain fallback named beside its entry
// (an engine alone leaves the session's entries empty).
#pragma once

#include <S.h>

struct S_newio_stream;
struct evaluator_record;
struct s_connection;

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
