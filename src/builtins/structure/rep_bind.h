// Repetition, binding into matrices and splitting: rep() of integer
// indices, cbind()/rbind() with dimnames, split() of atomic vectors by group
// codes, and the version text.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/structure/rep_bind.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

struct evaluator_record;

extern "C" {
// .Internal: x repeated (times of length 1) or each element times[i] times.
S_EXPORT s_object *S_rep(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: the engine's version text.
S_EXPORT s_object *S_version(s_object *call, s_object *args, evaluator_record *ev);
// .Internal: index 0 binds rows, 1 columns; (objects..., deparse.level).
S_EXPORT s_object *S_rcbind(s_object *call, s_object *args, evaluator_record *ev);
// The zero-extent switch of binding (initially 1): *value gets the current
// setting, which is also returned; a nonnegative *value becomes the new one.
S_EXPORT int s_set_rcbind_zero_dim_ok(int *value);
// .Internal: (x, codes, groups); a list of that many vectors of x's mode.
S_EXPORT s_object *S_split_atomic(s_object *call, s_object *args, evaluator_record *ev);
}
