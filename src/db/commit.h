// Assignment into databases, removal, and the end-of-task commit: storing
// one object by the database's kind, removing one, committing the pending
// top-level assignments to the working database, the end-of-task
// maintenance of databases, re-reading a directory and saving modified
// list and user-defined databases.
//
// A top-level assignment or removal reaches the disk only at the commit,
// so a task that fails leaves the databases as they were.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;
struct db_record;

// db_put_data and commit_assigns are declared with the frame hooks
// (db/frames.h).
int do_rm(s_object *name, long db, int quiet, evaluator_record *ev);
long data_clear(long error_code, evaluator_record *ev);
void dir_synchronize(long db, evaluator_record *ev);
void data_wrap(evaluator_record *ev);
void save_database(long db, const char *name, evaluator_record *ev);
void set_db_status(db_record *record, long status, evaluator_record *ev);
int db_remove_named(long *db_out, s_object *object, const char *name, evaluator_record *ev);
void log_data_frame(s_object *object, const char *name, const char *action, db_record *record,
                    evaluator_record *ev);
// The warnings of the generic-function guard; invalidates the cache entry.
void check_generic_assign(const char *name, long db, int mode, evaluator_record *ev);
// Set at start-up when the project's working data (the path) could not be
// opened for writing: while the working database is not a chapter, each
// committed assignment warns that it is not kept.
void set_unwritable_working_data(const char *path);
// 1 when the object is kept in the database's name table when stored.
int keep_in_memory(const char *name, s_object *object, long db, int store,
                   evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_remove(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT int s_set_commit_assignments_before_detaching_working_db(int32_t *value);
S_EXPORT int s_set_remove_from_frame1_after_commital(int32_t *value);
}
// The switch values for the code that reads them.
bool commit_before_detaching_working_db();
// Whether the meta object `name` of db was stored by the running task and
// waits in db's table for the task's commit.  Readers get a copy of such a
// value, as a read of its file would give them: the table's value is the
// one the commit writes, and what a reader does with its copy (the class
// system completes definitions in place) must not reach it.
bool meta_waits_for_commit(long db, const char *name);
