// The class record: declared in the types header, core/evaluator.h.
#pragma once
#ifndef KELB_IN_CORE
#error "core/class_record.h is private to src/core/: include core/core.h"
#endif

#include "core/evaluator.h"
