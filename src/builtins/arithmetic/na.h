// Filling objects with NA and removing missing values; the NA patterns and
// element tests themselves are core/na.h.
#pragma once

#include "core/core.h"

extern "C" {
S_EXPORT void na_fill(s_object *obj, long offset, struct evaluator_record *ev);
}

// The object without its NA and NaN elements; a bound object is copied first.
s_object *do_na_rm(s_object *obj, evaluator_record *ev);
