// Mean, trimmed mean and median of a vector, with the optional removal of
// missing values that do_na_out performs.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/summaries/mean.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

struct evaluator_record;

extern "C" {
// .Internal: (x, trim, na.rm); a double, or a complex for complex x.
S_EXPORT s_object *S_mean(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: (x, na.rm); a single for single x, else a double.
S_EXPORT s_object *S_median(s_object *call, s_object *args, evaluator_record *ev);
// The object without its missing values: the object itself when it has
// none, else its data vector with them removed (copied first when bound).
S_EXPORT s_object *do_na_out(s_object *object, evaluator_record *ev);
}
