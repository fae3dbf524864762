// The database fixtures of db_support.h on the engine's fixture, for the
// tests of what the evaluator and the built-ins add to the database layer.
#pragma once

#include "../builtins/structure_engine_support.h"
#include "db_support.h"

namespace db_test {

using DbTest = DbTestOn<structure_test::EngineStructureTest>;
using ChapterTest = ChapterTestOn<structure_test::EngineStructureTest>;
using AttachedChapterTest = AttachedChapterTestOn<structure_test::EngineStructureTest>;

}  // namespace db_test
