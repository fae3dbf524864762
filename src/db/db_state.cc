// Dropping the database state.
#include "db/db_state.h"

void drop_db_state(engine_record &engine) {
    delete engine.db;
    engine.db = nullptr;
}
