// Header services: the check option and class name of messages, interned
// texts, header copies, the element name dropped (NO_NAME) and deep identity.
#include "storage/headers.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/alloc.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/text_join.h"

#include <cstring>

const char *class_name_of(const s_object *object) {
    // Accepts a null object, a null class and a class without a name, so messages can call it
    // unchecked.
    if (object && object->Class && object->Class->name) return object->Class->name;
    return "<unknown>";
}

char *interned_text(const char *text, evaluator_record *ev) {
    // A null text is interned as the empty text.
    return make_name(text ? text : "", ev)->value.Char;
}

s_object *duplicate_header(const s_object *object, evaluator_record *ev) {
    // Only the header is new: the copied value word still points to the same values as the
    // original.
    s_object *h = header_to_overwrite(ev);
    copy_header(h, object);
    return h;
}

extern "C" {

// ---- headers and identity ------------------------------------------------------------

S_EXPORT s_object *NO_NAME(s_object *object, evaluator_record *ev) {
    char *empty = Empty_name->value.Char;
    // A reference gets its header from s_header_for_object instead of a plain copy, whatever its
    // name is.
    if (object->Type == S_TYPE_REFERENCE) {
        s_object *h = s_header_for_object(object, nullptr, ev);
        h->name = empty;
        return h;
    }
    // A null name, an empty text and the shared empty name all count as no name; the object then
    // comes back without a new header.
    if (object->name && *object->name && object->name != empty) {
        s_object *h = duplicate_header(object, ev);
        h->name = empty;
        h->Type = S_TYPE_OBJECT;
        return h;
    }
    return object;
}

S_EXPORT s_object *s_identical_objects(s_object *a, s_object *b) {
    evaluator_record *ev = S_evaluator;
    if (a == b) return blt_in_TRUE;
    if (!a || !b) return blt_in_FALSE;
    // The same block is only a shortcut when there is a block.
    if (a->value.Ptr && a->value.Ptr == b->value.Ptr && a->length == b->length)
        return blt_in_TRUE;
    // Classes are compared by address. Element names and frames take no part in the comparison.
    if (a->Class != b->Class || a->length != b->length || a->mode != b->mode)
        return blt_in_FALSE;
    long mode = a->mode;
    // A name holds its text directly in the value word, not in an array, so it must be handled
    // before the element loops.
    if (mode == S_MODE_NAME)
        return name_eq(a->value.Char, b->value.Char, ev) ? blt_in_TRUE : blt_in_FALSE;
    long n = a->length;
    // Two empty vectors are identical even when just one has a block; past this line a null block
    // on one side means different.
    if (n == 0 || a->value.Ptr == b->value.Ptr) return blt_in_TRUE;
    if (!a->value.Ptr || !b->value.Ptr) return blt_in_FALSE;
    if (mode_is_recursive(mode)) {
        // Null elements need no test here, as the recursive call settles them first.
        for (long i = 0; i < n; i++)
            if (s_identical_objects(a->value.tree[i], b->value.tree[i]) != blt_in_TRUE)
                return blt_in_FALSE;
        return blt_in_TRUE;
    }
    if (mode == S_MODE_CHAR) {
        for (long i = 0; i < n; i++) {
            const char *x = a->value.String[i], *y = b->value.String[i];
            // The missing string is the same as itself only.
            if ((x == na_string || y == na_string) ? x != y : !name_eq(x, y, ev)) return blt_in_FALSE;
        }
        return blt_in_TRUE;
    }
    // Other modes are compared byte by byte: doubles 0.0 and -0.0 differ, while two NaNs with the
    // same bits match.
    size_t bytes = static_cast<size_t>(mode_size(mode)) * static_cast<size_t>(n);
    return std::memcmp(a->value.Ptr, b->value.Ptr, bytes) == 0 ? blt_in_TRUE : blt_in_FALSE;
}
}  // extern "C"
