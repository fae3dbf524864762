// The task readers: the connections the session's event loop serves when
// input arrives, standard input first, each with the function its task
// runs.  The table is the I/O layer's, so that closing a connection for
// reading drops its reader and an input sink registers the new standard
// input, without a call to the session; the loop (session/events.cc)
// waits on the readers' descriptors and serves them.
#pragma once

#include <S.h>

#include "platform/platform.h"

struct evaluator_record;
struct s_connection;

// One reader.
struct task_reader {
    int fd;                    // the connection's read descriptor, -1 when none
    s_connection *connection;  // the live record
    s_object *function;        // permanent copy, or null for the default program
    s_object *end;             // permanent copy, or null
    s_object *argument;        // permanent copy, or null
};

// Registers the connection (null: the standard input) as a reader, opening
// it for reading when it is not; a reader of the same tag is replaced.
// Returns the connection's read tag.
int set_reader(s_connection *connection, s_object *function, s_object *end, s_object *argument,
               evaluator_record *ev);
int is_task_reader(int tag);
// Drops the last reader of the tag (-1: the last reader); the end
// expression, blt_in_NULL, or null when not found.
s_object *drop_reader(int tag, evaluator_record *ev);
long reader_count();
// The end expression of reader i (0-based), or null.
s_object *reader_end(long i);
// The descriptors of the readers that have one.
fd_set &reader_mask();
// A permanent copy of x in the constant frame (null stays null).
s_object *keep_for_events(s_object *x, evaluator_record *ev);
// Ends the session when no reader and no monitor is left to wait for.
void no_more_events_check();
// Forgets every reader.
void clear_readers();

// What the session hands down: whether a monitor (timer) is set, and
// whether its event loop serves the readers (not in an engine alone, where
// neither an input sink nor a close touches the readers).
void note_monitors_set(bool set);
void set_readers_served(bool served);

// The actions of the I/O layer on the readers: a connection closed for
// reading loses its reader; an input sink makes the new standard input one.
void drop_closed_reader(s_connection *record, evaluator_record *ev);
void set_default_reader(evaluator_record *ev);
