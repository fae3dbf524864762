// Search-list services of the database layer in their minimal form, until
// the databases are in: the search list holds no databases of its own, so
// functions are found in the session database (frame 0) and among the
// pending top-level assignments; the function-definition cache is empty.
#pragma once

#include <S.h>

struct evaluator_record;
struct name_table;

// The first function of the name along the search list, or 0.
s_object *read_fun(s_object *name, s_object **body, s_object **method, name_table **formals,
                   evaluator_record *ev, int flag);
// The cached formals table of a function definition, or 0.
name_table *get_f_def_table(s_object *function, evaluator_record *ev);
// Caches a function's analysis when a database owns its storage frame.
void put_f_def_in_table(s_object *function, s_object *body, s_object *method, name_table *formals,
                        long storage_frame, evaluator_record *ev);
// Assigns an object in the database at search position 0 (the session database).
void put_data(const char *name, long position, s_object *object, evaluator_record *ev);
// Search position of a database named by an S value; 0 or less when none.
long search_position(s_object *what, int quiet, evaluator_record *ev);
// Names of the objects of a database.
s_object *db_names(long index, evaluator_record *ev);
// The index check of every database.
void check_all_db(evaluator_record *ev);
// Removes a name from the evaluator's thread globals.
void thread_drop_global(s_object *name, evaluator_record *ev);
void lock_db_list(evaluator_record *ev);
void unlock_db_list(evaluator_record *ev);
