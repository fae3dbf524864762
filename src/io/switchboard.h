// The connection switchboard: S_pipe, the one .Internal routine behind the
// S functions that make, read, write, close, test, seek and describe
// connections; the operation is the .Internal index of the call.
#pragma once

#include <S.h>

struct evaluator_record;

extern "C" {
S_EXPORT s_object *S_pipe(s_object *call, s_object *arglist, evaluator_record *ev);
}
