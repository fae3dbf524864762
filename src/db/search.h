// The search list and database positions: the initial list (working
// database, standard libraries or SV4_SEARCH_PATH), insertion and removal
// of positions, the position index, and the naming of a database by an S
// value (position, name, chapter path, "attached" object, list).
//
// Search position p counts from 1 (the working database); 0 is the session
// database.  Routines that name a database return its index + 1 (0 for the
// session database in slot -1) and -3 for none.
#pragma once

#include <S.h>

struct evaluator_record;
struct db_record;

// ---- start-up -----------------------------------------------------------------

// What a reload file left for the database layer: the codes (five words of
// state, then one code per storage frame), the identity pairs, the names
// (the home directory first), the objects per frame, the search pairs and
// their count.  The reload reader sets it before init_search runs.
struct db_reload_info {
    s_object *codes;
    s_object *identities;
    s_object *names;
    s_object *objects;
    s_object *pairs;
    long n_positions;
};
void set_db_reload_info(const db_reload_info *info);

// Start-up of the search list in two halves: init_search attaches the
// session's databases; after the evaluator has its message stream and the
// built-in classes, finish_search_init makes the special names and the
// structure table and returns the default .Options read from the search
// list (null while booting or when there is none), in the constant frame.
void init_search(evaluator_record *ev);
s_object *finish_search_init(evaluator_record *ev);
void reload_search(evaluator_record *ev);
void set_search(evaluator_record *ev);
// The standard library names, in the order of positions 2 to 6.
extern const char *const standard_library_names[5];
// The working database attached at start-up when not booting.
inline constexpr const char TEMPORARY_WORKING_DATA[] = "<Temporary Working Data>";

// ---- the list ----------------------------------------------------------------------

// The session pair (position -1), installed at any time (start-up, threads).
void install_session_pair(const long pair[2], evaluator_record *ev);
// Inserts (regular, meta) at a 0-based position; -1 installs the session pair
// (refused once start-up is complete).
void insert_search_index(long position, const long pair[2], evaluator_record *ev);
void delete_search_index(long position, evaluator_record *ev);
// 0-based position of a database index, or -3 (the session pair is -1).
long search_pos_lookup(long db_index, evaluator_record *ev);
// Regular (meta) database index at 0-based position, -3 when none; -1
// gives the session pair.
long search_regular_db(long position, evaluator_record *ev);
long search_meta_db(long position, evaluator_record *ev);
// The working database (search position 1), or -3.
long working_db(evaluator_record *ev);

// ---- naming databases ----------------------------------------------------------------

long search_position(s_object *what, int purpose, evaluator_record *ev);
long chapter_name_position(const char *path, evaluator_record *ev);
long database_position(s_object *what, int quiet, int purpose, evaluator_record *ev);
long database_type(s_object *what, s_object *names, db_record *record, const char **reason,
                   evaluator_record *ev);
long meta_db_of(long db_plus_1, evaluator_record *ev);
int compact_frame0(long frame, evaluator_record *ev);

extern "C" {
S_EXPORT int S_do_search(const char *name, long where);
}

// Environment variables and booting.
bool db_booting();
void SetBootingFlag(int on);

// Shutdown.
void insert_search_indexCleanup(evaluator_record *ev);
void init_searchCleanup();
