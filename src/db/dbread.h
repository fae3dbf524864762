// Reading objects from databases: read_data along the search list or in one
// database (pending assignments first, then the name table, the __Objects
// index, the object file, or the S functions of a user-defined database),
// the removable cache of objects read during a task and the list of
// objects dropped from name tables, both emptied at the end of the task.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

// Where codes: 3 * (index + 1) + how; 0 = among the pending assignments.
inline constexpr long HOW_FILE = 0;
inline constexpr long HOW_MEMORY = 1;
inline constexpr long HOW_INDEX = 2;

// Database arguments of read_data_ex.
inline constexpr long DB_SEARCH_LIST = -2;
inline constexpr long DB_SEARCH_INDEXED = -4;

s_object *read_data_ex(const char *name, int keep, long what, long frame, long db, int meta,
                       long *where_out, evaluator_record *ev, int lock, int use_pending);
// Reads one object file of a database into header (what 0: header only);
// 1 when read, 0 when not found quietly.
int read_object_file(const char *name, s_object *header, long db, long what,
                     evaluator_record *ev);
int db_find_named(long *db_out, s_object *object, const char *name, evaluator_record *ev);
long db_uncached_objs(long position, evaluator_record *ev);
// 1 when the database is a directory with an __Objects file.
int has_objects_file(long db, evaluator_record *ev);
// The pending value of a name: for a pending removal the unset marker,
// else the name's object in frame 1 when it is pending; null otherwise.
s_object *pending_assignment(s_object *name, evaluator_record *ev);
// The removal marker of the pending table.
s_object *removal_marker();

// Forgets the cached and dropped objects of a database whose storage goes.
void forget_db_objects(long db, long frame, evaluator_record *ev);

// The cache switch (S_DISABLE_CACHE) and the fix switch.
bool db_cache_on();

extern "C" {
S_EXPORT s_object *db_read_default(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT int s_set_read_data_use_asgn_table(int32_t *value);
S_EXPORT int s_set_fix_bug27527(int32_t *value);
S_EXPORT int s_cached_objects_init(void);
S_EXPORT long s_cached_objects_add(long db, s_object *name, s_object *object);
S_EXPORT int s_cached_objects_removeAll(void);
S_EXPORT int s_unhashed_init(void);
S_EXPORT long s_unhashed_add(s_object *object);
S_EXPORT long s_unhashed_removeAll(void);
}
