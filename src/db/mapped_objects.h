// Vectors stored in a database and mapped onto their stored values.
#pragma once
#ifndef KELB_IN_DB
#error "db/mapped_objects.h is private to src/db/: include db/db.h"
#endif

#include <S.h>

struct evaluator_record;

extern "C" {
// A vector of data's mode and the given length named file in the database at
// where, filled by repeating data; mapped when it reaches the map threshold.
S_EXPORT s_object *direct_vector(s_object *file, s_object *length, s_object *data,
                                 s_object *share, s_object *where);
// A mapped vector of the mode named mode_name stored under name at where, made
// in the given storage frame; null (with a message) for an unknown or pointer mode.
S_EXPORT s_object *get_s_data(const char *name, const char *mode_name, long length, long where,
                              long frame, evaluator_record *ev);
}
