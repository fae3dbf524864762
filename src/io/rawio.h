// Raw binary I/O of atomic vectors (S_raw_io), connections over open
// descriptors (S_fd_connection), and the saving of open connections and
// sinks for a reload file and their reopening in the reloaded process.
#pragma once

#include <S.h>

#include "io/connections.h"

extern "C" {
S_EXPORT s_object *S_raw_io(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *S_fd_connection(s_object *descriptor, s_object *mode, s_object *blocking);
}

s_object *make_fd_connection(int descriptor, const char *mode, int blocking, evaluator_record *ev);

// The open connections to save (not the standard ones, not the clipboard),
// followed by an integer vector: the descriptor-tag table size and the tag counter.
s_object *connections_for_dump(evaluator_record *ev);
// Six components: tags and close flags of the pushed input, output and message sinks.
s_object *sinks_for_dump(evaluator_record *ev);
// Lets the descriptors of the saved connections survive the re-execution.
void connections_keep_over_exec(evaluator_record *ev);
// Reopens the saved connections; counters may be null (taken from the list's end).
void reload_connections(s_object *saved, s_object *counters, evaluator_record *ev);
void reload_sinks(s_object *saved, evaluator_record *ev);
