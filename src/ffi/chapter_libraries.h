// The compiled libraries of attached chapters ("S.so" beside a .Data):
// the database layer opens and closes them through the services these
// install; the load table searches them after the libraries opened from S.
#pragma once

struct evaluator_record;
struct opened_library;
struct s_upcalls;

// The library beside the database directory: its record (kept by the
// database, in no list), or null when there is none or it may not be opened.
opened_library *dl_open_S_library(const char *directory, const char *initialiser,
                                  evaluator_record *ev);
// Closes it, drops the cached symbols found in it and frees the record.
void dl_close_library(opened_library *library, evaluator_record *ev);
// A symbol that the library defines, or null; the load table is not
// touched (get_entry caches the hits of its own search).
void *dl_get_entry(opened_library *library, const char *symbol, evaluator_record *ev);

// Fills the chapter-library entries of the upcall table that the database
// layer calls (wire_engine).
void install_chapter_library_services(s_upcalls &up);
// The load table's search of them (ld_init); the removal also empties the
// table, so no library is closed after the load table is gone.
void install_chapter_libraries();
void remove_chapter_libraries();
