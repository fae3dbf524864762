// Components of recursive objects by name: the slots of a class first, then
// the named elements.
#include "storage/components.h"

#include <cstring>

#include "core/constants.h"
#include "core/errors.h"
#include "storage/class_hooks.h"
#include "storage/headers.h"
#include "storage/object.h"
#include "storage/tables.h"
#include "storage/text_join.h"

long x_which_comp(const char *name, s_object *x, evaluator_record *ev) {
    if (!x || !name) return 0;
    class_record *cl = x->Class;
    complete_class_record(cl, ev);
    if (cl && cl->slot_table && cl->slot_table->count > 0) {
        int32_t hash = -1;
        long p = text_lookup(name, &hash, cl->slot_table, nullptr, ev);
        if (p > x->length) storage_hooks.verify_object(x, nullptr, ev);
        if (p > 0) return p;
        if (!cl->is_virtual) return 0;
    }
    if (!is_recursive(x)) return 0;
    if (cl == s_named_class && !cl->slot_table && x->mode == S_MODE_STRUCTURE && x->length == 2) {
        // Without its definition "named" still has its two slots.
        if (std::strcmp(name, ".Data") == 0) return 1;
        if (std::strcmp(name, ".Names") == 0) return 2;
    }
    for (long i = 0; i < x->length; i++)
        if (x->value.tree[i] && x->value.tree[i]->name == name) return i + 1;
    for (long i = 0; i < x->length; i++)
        if (x->value.tree[i] && name_eq(x->value.tree[i]->name, name, ev)) return i + 1;
    return 0;
}

s_object *xact_comp(s_object *x, const char *name, evaluator_record *ev) {
    long p = x_which_comp(name, x, ev);
    if (p > x->length) {
        s_warning(ev, "selecting slot %d (class \"%s\") but the actual object has only %d",
                  static_cast<int>(p), class_name_of(x), static_cast<int>(x->length));
        p = 0;
    }
    return p >= 1 ? x->value.tree[p - 1] : nullptr;
}

