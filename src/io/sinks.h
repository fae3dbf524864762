// Standard connections and sinks: the three sink stacks of an evaluator
// (input, output, messages), the echo connection, the older stdout-only sink
// stack of S_sink, and the error message stream that every error text is
// formatted into before it is copied into the error buffer.
#pragma once

#include "io/connections.h"

#include <S.h>

struct evaluator_record;

// One entry of a sink stack.  The bottom entry holds the standard
// connection's live record; pushed entries hold a private heap copy.
struct sink_stack_entry {
    s_connection *connection;  // the connection record in effect
    int close_when_popped;     // 1 when the sink opened the connection itself
    sink_stack_entry *below;   // entry below, null at the bottom
};

enum { SINK_INPUT = 0, SINK_OUTPUT = 1, SINK_MESSAGE = 2 };

// Makes the bottom entry of a stack (used by connection_init).
void sink_set_bottom(int code, s_connection *live, evaluator_record *ev);
// Frees the bottom entries of the evaluator's three stacks.
void sink_free_bottoms(evaluator_record *ev);

s_object *s_c_sink(s_object *connection, s_object *code, evaluator_record *ev);
void set_sink(int code, s_connection *record, s_connection *out, int close,
              evaluator_record *ev);
void sink_move(int increment, evaluator_record *ev);
int any_sink_in_effect(evaluator_record *ev);
void sink_cleanup(evaluator_record *ev);
int sink_pushed_count(int code);  // entries pushed on a stack (process-wide count)
int stdout_flush(evaluator_record *ev);
int stderr_flush(evaluator_record *ev);
s_object *make_echo_connection(s_object *connection, const char *echo_text,
                               evaluator_record *ev);
const char *echo_text();                  // the remembered echo prefix, or ""
s_connection *echo_connection();          // the live echo connection while echo is on, or null
S_newio_stream *echo_target_stream();     // where echoed text goes, or null
S_newio_stream *s_make_temp_file(evaluator_record *ev);
// Opens the evaluator's error_message_stream when it has none.
void error_message_stream_init(evaluator_record *ev);
// Copies the text formatted so far into the error message stream into the
// evaluator's error buffer, ends it and rewinds the stream; returns the
// buffer, which is what Recover is then given.
char *set_error_buf(evaluator_record *ev);
char *s_get_message(evaluator_record *ev);
void DS(evaluator_record *ev);

extern "C" {
// The .Call entry of sink(): s_c_sink on the current evaluator.
S_EXPORT s_object *s_c_sink(s_object *connection, s_object *code);
S_EXPORT int S_c_sink_num(int *out);
S_EXPORT int S_sink(char **name, int *pipe, int *append);
S_EXPORT int S_sink_num(int *out);
S_EXPORT void S_sink_dump(void);
S_EXPORT void sink_alloc(int increment);
S_EXPORT char *get_audit_file(char **out);
}
// The name of the audit file while the audit stream is open (set by the
// session log when it opens the audit file).
void set_audit_file_name(const char *name);

// Record-level echo: turns echo on to the record (opened for appending when
// needed), off with turn_off, or re-applies the state for a null record.
s_connection *set_echo_record(s_connection *record, const char *text, int turn_off,
                              evaluator_record *ev);
// Closes the echo fifos and forgets the echo state.
void echo_cleanup(evaluator_record *ev);
