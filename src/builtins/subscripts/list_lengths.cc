// The lengths of a list's elements, the test sapply simplifies its values by.
#include "builtins/subscripts/list_lengths.h"

#include <cstdint>
#include <cstring>

#include "builtins/structure/attributes.h"
#include "builtins/structure/structure.h"
#include "core/core.h"
#include "storage/storage.h"

namespace {

// The common element: a vector of a mode named as the vector modes are,
// with that mode's plain class, so that its mode's name needs no look-up.
bool plain_vector(const s_object *x, evaluator_record *ev) {
    switch (x->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_DOUBLE:
    case S_MODE_CHAR:
    case S_MODE_LIST:
    case S_MODE_COMPLEX:
    case S_MODE_RAW: return !x->Class || x->Class == mode_class(x->mode, ev);
    default: return false;
    }
}

}  // namespace

extern "C" S_EXPORT s_object *s_list_lengths(s_object *list) {
    evaluator_record *ev = S_evaluator;
    if (list->mode != S_MODE_LIST) s_error(ev, "s_list_lengths needs a list");
    static const char *const vector_modes[] = {"logical", "numeric", "complex", "character", "raw", "list"};
    long n = list->length;
    s_object *value = alcvec(S_MODE_INT, n, ev);
    for (long i = 0; i < n; i++) {
        s_object *x = list->value.tree[i];
        if (x && plain_vector(x, ev)) {
            value->value.Long[i] = x->length;
            continue;
        }
        const char *mode = string_value(get_mode_name(x, 0, ev), ev);
        bool vector = false;
        for (const char *m : vector_modes) vector = vector || std::strcmp(mode, m) == 0;
        long length = vector ? get_length2(x, ev) : -1;
        value->value.Long[i] = vector && length <= INT32_MAX ? static_cast<int32_t>(length)
                                                             : static_cast<int32_t>(S_NA_WORD);
    }
    return value;
}
