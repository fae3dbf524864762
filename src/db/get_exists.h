// get, exists and synchronisation: the .Internal routines that fetch or test
// an object by name with explicit control over where to look, the classes
// of stored objects read without their values, synchronize, and the
// consistency checks of database indices.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

void db_check(long db_index, evaluator_record *ev);
void check_all_db(evaluator_record *ev);

extern "C" {
S_EXPORT s_object *S_get(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *s_get_object_class(s_object *names, s_object *where, s_object *meta);
S_EXPORT s_object *S_sync(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT int s_set_sync_call_s_unhashed_removeAll(int32_t *value);
}
