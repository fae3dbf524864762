// The summary functions of any number of arguments (max, min, sum, prod,
// range, any, all) with removal of missing values, and the missing-value
// scan they share with NA removal.
#pragma once

#include <S.h>

struct evaluator_record;

// Operation codes of do_summary (the .Internal index).
enum summary_code : int {
    SUMMARY_MAX = 114,
    SUMMARY_MIN = 115,
    SUMMARY_SUM = 116,
    SUMMARY_PROD = 117,
    SUMMARY_RANGE = 118,
    SUMMARY_ANY = 119,
    SUMMARY_ALL = 120,
};

extern "C" {
// .Internal: the data arguments, then the removal flag.  The result is a
// new vector without attributes.
S_EXPORT s_object *do_summary(s_object *call, s_object *args, evaluator_record *ev);
}

// 1 when an atomic vector holds NA or another NaN (complex: in either
// part); 0 otherwise and for every other mode.
int has_na(s_object *object, evaluator_record *ev);
