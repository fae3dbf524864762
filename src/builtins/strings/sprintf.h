// sprintf: C-style formats applied element by element to recycled vectors,
// over the message encoders' number formatting.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/strings/sprintf.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

extern "C" {
// .Call: the formats fmt (recycled) applied to the vectors of the list args,
// one text per element of the longest.
S_EXPORT s_object *s_sprintf(s_object *fmt, s_object *args);
}
