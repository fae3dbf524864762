// The built-in constant names (T, TRUE, F, FALSE, NA, NULL, NaN, Inf): no
// binding can hide them and no assignment may use them.
#pragma once

#include <S.h>

struct evaluator_record;

// The built-in constant named by the text, else null.  The names of the
// constants begin with a letter from F to T: any other text is answered
// inline (argument matching asks for every name argument of every call).
s_object *cons_object_of(const char *text, evaluator_record *ev);
inline s_object *cons_object(const char *text, evaluator_record *ev) {
    if (!text || static_cast<unsigned char>(text[0] - 'F') > 'T' - 'F') return nullptr;
    return cons_object_of(text, ev);
}
