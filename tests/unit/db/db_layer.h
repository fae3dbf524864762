// The database layer on the layer fixture, for its tests and those of the
// layers above it: the class tests' fixture (classes_fixture.h) with the
// database layer's entries of the upcall table and its session frames.  Of
// the evaluator's entries the database layer reaches, the fixture answers
// that no name has a value in a frame.
#pragma once

#include "../classes/classes_fixture.h"

#include "db/db.h"

namespace db_test {

inline void fill_db_entries(s_upcalls &table) {
    db_install_upcalls(table);
    table.find_local = [](s_object *, int *, evaluator_record *) -> s_object * { return nullptr; };
    table.find_in_frame = [](s_object *, long, evaluator_record *) -> s_object * { return nullptr; };
}

inline const bool db_added = kelb_test::layer_fixture_adds(fill_db_entries, session_frames_init);

}  // namespace db_test
