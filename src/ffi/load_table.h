// The load table: the process-wide cache from a decorated symbol text to a
// routine address, the list of opened libraries (newest first) and the
// look-up order behind a miss: opened libraries, the libraries of attached
// databases, then the host program and the engine itself.  A hit counts for
// a library only when that library defines the symbol; the host program and
// the engine answer only for the engine's own exported routines.
#pragma once

#include <S.h>

#include <string>
#include <unordered_set>

struct evaluator_record;
struct s_upcalls;

// The address of an already decorated symbol, or null.  Hits are cached;
// misses are not.
void *get_entry(const char *symbol, evaluator_record *ev);
// Fills the load table's entry of the upcall table (wire_engine).
void install_load_table_services(s_upcalls &up);

// The symbol of a routine name for C ("foo") and for Fortran ("foo_"), new
// texts in the current storage frame.
const char *c_symbol(const char *name, evaluator_record *ev);
const char *ftn_symbol(const char *name, evaluator_record *ev);
// The symbol of an old-S command routine: "z", at most five characters of
// the name, then the Fortran decoration.
const char *old_s_symbol(const char *name, evaluator_record *ev);

// A pair list for do_l_hash: symbol texts and their routines, ended by the
// first pair whose address is null.
struct load_pair {
    const char *symbol;
    void *address;
};

extern "C" {
// The same decorations written into the caller's buffer, which holds the
// name's length plus 2 (C) or 3 (Fortran) bytes; the third word is unused.
S_EXPORT char *Qv_c_symbol(char *buffer, const char *name, void *);
S_EXPORT char *Qv_ftn_symbol(char *buffer, const char *name, void *);
// Enters a pair list into the load table; a name already there keeps its
// address.
S_EXPORT void do_l_hash(const load_pair *pairs);
// Enters the engine's built-in pair lists (there are none), once.
S_EXPORT void init_load(void);
}

// The opened-library list.  open_library_handle links a library that the
// caller has opened at the head; close_library_handle unlinks it, forgets
// the symbols found in it and resets the entry points.  Both return false
// when the handle is not (or already) listed.
bool open_library_handle(void *handle, const char *path);
bool close_library_handle(void *handle);
// The handle of the listed library opened from the file path names (the
// same file under any spelling), or null.
void *find_opened_library(const char *path);

// A search over more libraries (those beside attached databases), which
// ld_init installs; it answers null when none defines the symbol.
using library_search = void *(*)(const char *symbol);
void set_database_library_search(library_search search);

// The address of symbol when the library of handle itself defines it
// (dlsym hits in the libraries it depends on do not count).
void *symbol_defined_in(void *handle, const char *symbol);

// Makes a routine known by name beside the engine's exports (routines of
// test programs); a null address forgets the name.
void s_register_routine(const char *name, void *address);
// Changes whenever a cached address may have become stale (a library was
// opened or closed, a routine registered): callers caching addresses
// themselves look them up again.
long entry_registry_generation();
void bump_entry_registry_generation();

// Drops the cached symbols that a closing library provided, and empties
// the set of them.
void dl_unhash(std::unordered_set<std::string> &symbols);

// Follows the database layer's counts of the chapters' libraries opened and
// closed (db/chapter_libraries.h): after a close the symbols found in them
// leave the cache, and after either the entry points are reset.  Every
// look-up through the cache calls it first; the layer moves
// entry_registry_generation on at each open and close itself, so that the
// callers' cached addresses are looked up again.
void follow_chapter_libraries();

// Whether the cache holds symbol (for tests and the load-table dump).
bool load_table_has(const char *symbol);

// Start-up and clean-up of the table and the library list (with the
// services that open the libraries of attached chapters).
void ld_init(evaluator_record *ev);
void ld_initCleanup();
