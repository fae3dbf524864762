// User-defined database classes: the six permanent calls (dbobjects,
// dbexists, dbremove, dbread, dbwrite, dbdetach) through which the engine
// asks the S methods of a "database" object to do its storage.
#pragma once
#ifndef KELB_IN_DB
#error "db/userdb.h is private to src/db/: include db/db.h"
#endif

#include <S.h>

struct evaluator_record;

enum db_call_kind { DB_CALL_OBJECTS, DB_CALL_EXISTS, DB_CALL_REMOVE, DB_CALL_READ, DB_CALL_WRITE,
                    DB_CALL_DETACH };

void init_db_class_calls(evaluator_record *ev);
s_object *make_db_call(long count, const char *name, long mode, evaluator_record *ev);
// Fills and evaluates one call: database object, then the object name or
// position, then the value (dbwrite).
s_object *eval_db_call(db_call_kind kind, s_object *database, const char *name, long position,
                       s_object *value, evaluator_record *ev);
