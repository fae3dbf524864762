// Raw vectors and strings as bytes: raw equality, strings to raw bytes,
// case conversion.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/strings/bytes.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;

extern "C" {
// .Internal (and the operator engine): ==, != and elementwise equality of
// two raw vectors; the operator code is the .Internal index.
S_EXPORT s_object *S_raw_ops(s_object *call, s_object *args, evaluator_record *ev);
// .Call: the bytes of strings (code 1) or of their hexadecimal digits (2).
S_EXPORT s_object *s_to_raw(s_object *strings, s_object *code);
// .Call: the strings in lower (code 0) or upper (1) case.
S_EXPORT s_object *s_case_convert(s_object *strings, s_object *code);
}
