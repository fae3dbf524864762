// The dump module's services over streams and connections: one object put
// or got, the objects of the boot file one by one, the connections a dump
// reads or writes and their clean-up.  The dump and restore operations built
// on them are db/dump_restore.h.
#pragma once

#include <S.h>

struct evaluator_record;
struct S_newio_stream;
struct s_connection;

// Writes one object in Version 4 (no header, no name line) on the stream.
void dump_data_put(s_object *object, S_newio_stream *stream, evaluator_record *ev);
// Reads one object from the stream (0: the restore connection); null at end.
s_object *dump_data_get(S_newio_stream *stream, evaluator_record *ev);
// The next object of the boot file, or null with *name null at its end.
s_object *dget_one_object(char **name, evaluator_record *ev);
// Clean-up of a dump or restore: closes what it opened, restores precision.
void dump_close(evaluator_record *ev);
// The connections a dump reads or writes (opened_here: dump_close closes it).
void set_dump_input(s_connection *con, int opened_here);
void set_dump_output(s_connection *con, int opened_here);

// The object names a restore accepts: not empty, no "/", "\\", NUL or "..".
bool dump_name_is_safe(const char *name);
