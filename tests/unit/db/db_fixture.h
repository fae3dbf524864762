// The database tests' fixture: the class tests' (classes_fixture.h) with
// the database layer's entries of the upcall table and its session frames,
// under the fixtures of db_support.h.  Of the evaluator's entries the
// database layer reaches, the fixture answers that no cached replacement
// function is kept and that no name has a value in a frame or is pending;
// a test that needs the evaluator's own answers stands on the engine
// (db_engine_support.h).
#pragma once

#include "../classes/classes_fixture.h"
#include "db_support.h"

#include "db/session.h"

namespace db_test {

inline void fill_db_entries(s_upcalls &table) {
    db_install_upcalls(table);
    table.reset_replace_functions = [](evaluator_record *) {};
    table.find_local = [](s_object *, int *, evaluator_record *) -> s_object * { return nullptr; };
    table.find_in_frame = [](s_object *, long, evaluator_record *) -> s_object * { return nullptr; };
    table.pending_assignment = [](s_object *, evaluator_record *) -> s_object * { return nullptr; };
}

inline const bool db_added = kelb_test::layer_fixture_adds(fill_db_entries, session_frames_init);

using DbTest = DbTestOn<structure_test::LayerStructureTest>;
using ChapterTest = ChapterTestOn<structure_test::LayerStructureTest>;
using AttachedChapterTest = AttachedChapterTestOn<structure_test::LayerStructureTest>;

}  // namespace db_test
