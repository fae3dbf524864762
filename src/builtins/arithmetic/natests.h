// The tests for missing, not-a-number and infinite values: flags per
// element, positions of the elements found, and one answer whether any
// element is missing.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/arithmetic/natests.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

struct evaluator_record;

// The .Internal indices of S_na_funs.
enum na_funs_index : int {
    NA_FLAGS = 0,        // is.na: NA or NaN, flags (a structure keeps its shape)
    NA_POSITIONS = 1,    // which.na: positions of NA or NaN
    NAN_POSITIONS = 2,   // which.nan: positions of NaNs that are not NA
    NAN_FLAGS = 3,       // is.nan
    INF_POSITIONS = 4,   // which.inf
    INF_FLAGS = 5,       // is.infinite
    NA_ANY = 9,          // anyMissing: TRUE at the first NA or NaN
};

extern "C" {
// .Internal: do_na_funs of the first argument with the .Internal index.
S_EXPORT s_object *S_na_funs(s_object *call, s_object *args, evaluator_record *ev);
}

s_object *do_na_funs(s_object *x, long index, s_object *call, evaluator_record *ev);
