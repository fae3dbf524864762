// The database tests' fixture: the database layer (db_layer.h) under the
// fixtures of db_support.h; a test that needs the evaluator's lookups in
// its frames takes the stand-ins of frame_lookups.h.
#pragma once

#include "db_layer.h"
#include "db_support.h"

namespace db_test {

using DbTest = DbTestOn<structure_test::LayerStructureTest>;
using ChapterTest = ChapterTestOn<structure_test::LayerStructureTest>;
using AttachedChapterTest = AttachedChapterTestOn<structure_test::LayerStructureTest>;

}  // namespace db_test
