// Header services: the check option and class name of messages, interned
// texts, header copies, the element name dropped and deep identity.
#pragma once

#include <S.h>

#include <cstdint>

#include "core/evaluator.h"
#include "storage/object.h"

// options(check) is on.
inline bool s_check_on(const evaluator_record *ev) { return ev && ev->options && ev->options->check; }
// The class name of an object for messages ("<unknown>" without a class).
const char *class_name_of(const s_object *object);
// The interned text of a text (the `name` word of a named element).
char *interned_text(const char *text, evaluator_record *ev);
// A new header of the allocation frame with the same ten words.
s_object *duplicate_header(const s_object *object, evaluator_record *ev);
// Copies the header of `from` over x, keeping x's binding, name and Type.
inline void become(s_object *x, const s_object *from) {
    s_object *frame = x->frame;
    char *name = x->name;
    int32_t type = x->Type;
    copy_header(x, from);
    x->frame = frame;
    x->name = name;
    x->Type = type;
}

extern "C" {
// The object without an element name (itself when it has none).
S_EXPORT s_object *NO_NAME(s_object *object, evaluator_record *ev);
// blt_in_TRUE or blt_in_FALSE: deep identity of two objects.
S_EXPORT s_object *s_identical_objects(s_object *a, s_object *b);
}
