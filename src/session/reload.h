// Reload files: the state that lives outside the databases (databases and
// their storage frames, the search list, open connections, sinks, readers)
// written as eight stored objects into "__D<pid>", the program executed
// again with "-r" and the file, and the state read back at start-up.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/reload.h is private to src/session/: include session/session.h"
#endif

#include <S.h>

#include <string>
#include <vector>
#include "session/session.h"

struct evaluator_record;

// The objects of a reload file, in file order.
enum reload_object : int {
    RELOAD_CODES = 0,
    RELOAD_DB_IDS,
    RELOAD_NAMES,
    RELOAD_DB_OBJECTS,
    RELOAD_DB_INDEX,
    RELOAD_CONNECTIONS,
    RELOAD_SINKS,
    RELOAD_TASKS,
    RELOAD_COUNT
};

// Writes the file and re-executes the program.  Returns only when the
// reload cannot be done without losing input or its file cannot be written
// (the request is then cancelled with a note); an interrupt or an end met
// on the way cancels it too and goes on.  Until the file is whole the
// session is kept as it was (its options, its data frames attached);
// once it is, the reload either happens or ends the process.
void dump_and_reload(evaluator_record *ev);
// A batch run reloads between its files: while deferred, the end of a task
// leaves a request to the entry layer.
void set_reload_deferred(bool on);
bool reload_deferred();
// Arguments added after "-r <file>" when the program is executed again.
void set_reload_arguments(std::vector<std::string> extra);
// Drops a pending request; the reload message ends with "not done: <why>".
void cancel_reload(const char *why, evaluator_record *ev);
// The path dump_and_reload writes to ("<dir>/__D<pid>").
std::string reload_file_path(evaluator_record *ev);
// Writes the eight objects into the open database file.
void write_reload_objects(evaluator_record *ev);
// Reads the file named by "-r" on the command line and removes it.
void reload_data(evaluator_record *ev);
// Reads and removes a given reload file; the message of a failed check, or
// null.  (reload_data ends the session with the message.)
const char *reload_data_from(const char *path, evaluator_record *ev);
s_object *tasks_for_dump(evaluator_record *ev);
// Restores the readers of the kept tasks object.
void reload_tasks(evaluator_record *ev);
// The start-up forms the session calls: the kept connections and sinks.
void reload_connections(evaluator_record *ev);
void reload_sinks(evaluator_record *ev);
// 1 when a reload was asked for by the storage layer.
int reload_requested();
// The objects kept by the last reload_data (null before).
s_object *reload_object_kept(int which);
