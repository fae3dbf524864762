// The vector built-in tests' helpers (vecfuns_calls.h) on the layer
// fixture's structure helpers.
#pragma once

#include "structure_support.h"
#include "vecfuns_calls.h"

namespace vecfuns_test {

using VecTest = VecTestOn<structure_test::StructureTest>;

}  // namespace vecfuns_test
