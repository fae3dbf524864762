// The database fixtures of db_support.h on the engine's fixture, for the
// tests of what the evaluator and the built-ins add to the database layer.
#pragma once

#include "../builtins/structure_support.h"
#include "db_support.h"

namespace db_test {

using DbTest = DbTestOn<structure_test::StructureTest>;
using ChapterTest = ChapterTestOn<structure_test::StructureTest>;
using AttachedChapterTest = AttachedChapterTestOn<structure_test::StructureTest>;

}  // namespace db_test
