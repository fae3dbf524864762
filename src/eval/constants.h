// The classes of the modes put back in the token tables.  The class records
// and the constant objects are made by storage (storage/builtin_classes.h,
// storage/constant_objects.h), completed by the class system
// (classes/builtin_class_reset.h).
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/constants.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
