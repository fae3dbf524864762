// The lengths of the elements of a list.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/subscripts/list_lengths.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

extern "C" {
// .Call: the lengths of the elements of a list, NA for an element that is
// not a vector or a list (the test sapply simplifies by).
S_EXPORT s_object *s_list_lengths(s_object *list);
}
