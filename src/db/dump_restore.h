// Dump and restore operations: dumping named objects of a database to a
// connection, restoring a dump file into a database or an evaluation frame,
// putting and getting one object on a connection, and the boot restore of
// "all.Sdata" and "meta.Sdata".
#pragma once

#include <S.h>

struct evaluator_record;

// Restores every object of a dump file into an evaluation frame (1 and
// up) or a session database (frame 0 regular, -1 meta-data), for use
// without the database table; returns the count.
long dump_restore_to_frame(const char *path, long frame, evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_data_dump2(s_object *file, s_object *names, s_object *where, s_object *meta,
                                s_object *old, s_object *direct, s_object *test,
                                s_object *no_header);
S_EXPORT s_object *data_dump(s_object *file, s_object *names, s_object *where, s_object *meta,
                             s_object *old, s_object *direct, s_object *test);
S_EXPORT s_object *data_restore(s_object *file, s_object *verbose, s_object *where);
S_EXPORT s_object *s_data_put(s_object *object, s_object *connection);
S_EXPORT s_object *s_data_get(s_object *connection, s_object *eof_ok, s_object *default_value);
// Restores the boot files into the working database; the evaluator must be
// running (a task begun).
S_EXPORT s_object *S_boot_restore(evaluator_record *ev);
S_EXPORT s_object *S_dump(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *S_restore(s_object *call, s_object *arglist, evaluator_record *ev);
}
