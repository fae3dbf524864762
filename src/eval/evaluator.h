// Moved: the evaluator record is core/evaluator.h.
#pragma once
#include "core/evaluator.h"
