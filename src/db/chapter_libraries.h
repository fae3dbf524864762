// The compiled library "S.so" beside an attached chapter's .Data: opened
// when the chapter is attached for its functions, closed when it is
// detached.  The database record holds it; the load table searches it after
// the libraries opened from S and learns of each open and close from the
// counts in the database state.
#pragma once

struct evaluator_record;
struct opened_library;

// The library beside the database directory: its record (kept by the
// database, in no list), or null when there is none or it may not be
// opened.  The initialiser is run unless it is empty or "*".
opened_library *dl_open_S_library(const char *directory, const char *initialiser,
                                  evaluator_record *ev);
// Closes it and frees the record.
void dl_close_library(opened_library *library, evaluator_record *ev);
// A symbol that the library defines itself, or null; the load table is not
// touched (get_entry caches the hits of its own search).
void *dl_get_entry(opened_library *library, const char *symbol, evaluator_record *ev);

// Runs a newly opened library's initialiser: a missing one warns (not for
// "LibMain"); one returning FALSE closes the library and raises.
void init_library(void *handle, const char *initialiser, evaluator_record *ev);
