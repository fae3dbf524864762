// Objects as text where only the deparser can write them: the short text
// of an object's first element, for a language object or a list its first
// deparsed line.
#include "language/language.h"

#include "storage/storage.h"

#include <cstring>

const char *coe_name(s_object *object, evaluator_record *ev) {
    switch (object->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        if (object->length < 1) return "";
        return enci1("%ld", object->value.Long[0], ev);
    case S_MODE_REAL:
        if (object->length < 1) return "";
        return encr1("%g", static_cast<double>(object->value.Float[0]), ev);
    case S_MODE_DOUBLE: {
        if (object->length < 1) return "";
        double d;
        std::memcpy(&d, object->value.Double, sizeof d);
        return encd1("%lg", d, ev);
    }
    case S_MODE_CHAR:
        if (object->length < 1 || !object->value.String[0]) return "";
        return object->value.String[0];
    case S_MODE_NAME: return object->value.Char ? object->value.Char : "";
    default: {
        s_object *lines = deparse(object, nullptr, ev);
        if (!lines || lines->length < 1) return "";
        return lines->value.String[0];
    }
    }
}
