// Dump and restore operations: dumping named objects to a connection,
// restoring a dump file, putting and getting one object, and the boot
// restore of "all.Sdata" and "meta.Sdata".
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
// Closes the live entry of a record copy when it is still open.
void close_if_open(s_connection *record, evaluator_record *ev);

// Restores every object of a dump file into an evaluation frame (1 and
// up) or a session database (frame 0 regular, -1 meta-data), for use
// without the database table; returns the count.
long dump_restore_to_frame(const char *path, long frame, evaluator_record *ev);

// The object names a restore accepts: not empty, no "/", "\\", NUL or "..".
bool dump_name_is_safe(const char *name);

extern "C" {
S_EXPORT s_object *S_data_dump2(s_object *file, s_object *names, s_object *where, s_object *meta,
                                s_object *old, s_object *direct, s_object *test,
                                s_object *no_header);
S_EXPORT s_object *data_dump(s_object *file, s_object *names, s_object *where, s_object *meta,
                             s_object *old, s_object *direct, s_object *test);
S_EXPORT s_object *data_restore(s_object *file, s_object *verbose, s_object *where);
S_EXPORT s_object *s_data_put(s_object *object, s_object *connection);
S_EXPORT s_object *s_data_get(s_object *connection, s_object *eof_ok, s_object *default_value);
S_EXPORT s_object *S_boot_restore(evaluator_record *ev);
S_EXPORT s_object *S_dump(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *S_restore(s_object *call, s_object *arglist, evaluator_record *ev);
}
