// The vector built-in tests' helpers (vecfuns_calls.h) on the layer
// fixture's structure helpers; the tests of what needs the evaluator take
// VecTestOn<EngineStructureTest> (structure_engine_support.h).
#pragma once

#include "structure_support.h"
#include "vecfuns_calls.h"

namespace vecfuns_test {

using VecTest = VecTestOn<structure_test::StructureTest>;

}  // namespace vecfuns_test
