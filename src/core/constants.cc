// The built-in constant objects exported to compiled code (made by the
// evaluator's start-up); the class records and the other constant objects
// are fields of the core's record.
#include "core/constants.h"

extern "C" {
s_object *blt_in_NULL, *blt_in_TRUE, *blt_in_FALSE, *blt_in_NA, *blt_in_NaN, *blt_in_Inf,
    *blt_in_MISSING, *S_void, *blt_in_1;
}
