// Listing databases and their contents: S_dictionary and its codes, the
// object names of a database, masked names, counts and purposes for the
// front end, the object files of a directory, and moves on the search list.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

s_object *db_names(long db, evaluator_record *ev);
s_object *s_c_dirnames(const char *directory, int fs_type, evaluator_record *ev);
void move_search_position(long from, long to, evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_dictionary(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_db_names(long db);
S_EXPORT s_object *db_objects(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT long S_db_purpose(long db);
S_EXPORT long S_db_count(long position, long purpose);
S_EXPORT s_object *S_masked(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_names_in_dir(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *s_dbobjects_directory(s_object *directory);
}
