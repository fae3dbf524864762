// Dropping the database state.
#include "db/db_state.h"

void drop_db_state(engine_record &engine) {
    delete engine.db;
    engine.db = nullptr;
}

// Returns false and leaves both outputs untouched when there is no engine or no database state
// yet, so asking never creates the state.
bool db_chapter_library_counts(long *opens, long *closes) {
    const db_state *db = S_engine ? S_engine->db : nullptr;
    if (!db) return false;
    *opens = db->chapter_library_opens.load(std::memory_order_acquire);
    *closes = db->chapter_library_closes.load(std::memory_order_acquire);
    return true;
}
