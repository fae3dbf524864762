// Helpers of the built-in tests on the layer fixture: those of
// structure_objects.h with frames made by hand, over the database layer
// (db_layer.h).  No
// compiled routine is found: the load table is above.  What a built-in asks
// of the evaluator (the call of a frame, an evaluation) a test answers with
// a stand-in of its own.
#pragma once

#include "../db/db_layer.h"
#include "builtins/builtins.h"
#include "structure_objects.h"

namespace builtins_test {

inline void fill_builtins_entries(s_upcalls &table) {
    table.entry_address = [](const char *, evaluator_record *) -> void * { return nullptr; };
}

inline const bool builtins_added = kelb_test::layer_fixture_adds(fill_builtins_entries, nullptr);

}  // namespace builtins_test

namespace structure_test {

class StructureTest : public StructureTestOn<kelb_test::LayerTest> {};

}  // namespace structure_test
