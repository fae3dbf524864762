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

struct s_mmap;

// Maps count items of size bytes of the stream's file from byte offset
// position (the map starts at the page below it; path names the file, for
// the map's records and its protection); the address of the first item,
// with the map in *map.
void *map_stream_at(S_newio_stream *stream, long position, long count, long size, const char *path,
                    s_mmap **map, evaluator_record *ev);
// A new atomic vector of length values of the mode mapped onto the stream's
// file from its position, which is a multiple of the mode's size.
s_object *map_stream_data(S_newio_stream *stream, long mode, long length, const char *path,
                          evaluator_record *ev);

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
