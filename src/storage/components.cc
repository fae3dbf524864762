// Components of recursive objects by name: the slots of a class first, then
// the named elements; the positions of names among element names, the
// attribute components of a structure and the removal of a component.
#include "storage/components.h"

#include <cstring>

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/check.h"
#include "storage/class_hooks.h"
#include "storage/coerce.h"
#include "storage/headers.h"
#include "storage/object.h"
#include "storage/refcount.h"
#include "storage/structure.h"
#include "storage/tables.h"
#include "storage/text_join.h"

long x_which_comp(const char *name, s_object *x, evaluator_record *ev) {
    if (!x || !name) return 0;
    class_record *cl = x->Class;
    complete_class_record(cl, ev);
    if (cl && cl->slot_table && cl->slot_table->count > 0) {
        int32_t hash = -1;
        // An object short of its class's slots gives the slot's position
        // all the same: its callers find it beyond the end.
        long p = text_lookup(name, &hash, cl->slot_table, nullptr, ev);
        if (p > 0) return p;
        if (!cl->is_virtual) return 0;
    }
    if (!is_recursive(x)) return 0;
    if (cl == s_named_class() && !cl->slot_table && x->mode == S_MODE_STRUCTURE && x->length == 2) {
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

// ---- names of elements -------------------------------------------------------------

namespace {

// The position of text among n names (name_at(i), null for none): the first
// equal name, else (unless exact) the one name it abbreviates; -1 for no
// match, for an abbreviation of several names, and for an empty or missing
// text.  Missing names never match.
template <class NameAt>
long prefix_position(const char *text, long n, NameAt name_at, int exact) {
    if (!text || !*text || text == na_string) return -1;
    size_t length = std::strlen(text);
    long prefix = -1, prefixes = 0;
    for (long i = 0; i < n; i++) {
        const char *name = name_at(i);
        if (!name || name == na_string) continue;
        if (name == text || std::strcmp(name, text) == 0) return i;
        if (std::strncmp(name, text, length) == 0) {
            prefix = i;
            prefixes++;
        }
    }
    return exact || prefixes != 1 ? -1 : prefix;
}

}  // namespace

long name_position(const char *text, s_object *names, int exact) {
    if (!names || names->mode != S_MODE_CHAR) return -1;
    return prefix_position(text, names->length, [names](long i) { return names->value.String[i]; },
                           exact);
}

long element_position(const char *text, s_object *x, int exact) {
    if (!is_recursive(x)) return -1;
    return prefix_position(
        text, x->length,
        [x](long i) { return x->value.tree[i] ? static_cast<const char *>(x->value.tree[i]->name) : nullptr; },
        exact);
}

// ---- components and attributes ------------------------------------------------------

s_object *find_comp(s_object *list, const char *name, evaluator_record *ev) {
    if (!list || list == blt_in_NULL) return nullptr;
    if (s_check_on(ev)) Sanity(list, "find_comp: vector argument", ev);
    if (!is_recursive(list)) return nullptr;
    long k = element_position(name, list, 0);
    return k >= 0 ? list->value.tree[k] : nullptr;
}

s_object *get_attr_comp(s_object *x, const char *name, int by_slot, evaluator_record *ev) {
    if (!is_recursive(x)) return blt_in_NULL;
    s_object *comp = by_slot ? xact_comp(x, name, ev) : find_comp(x, name, ev);
    if (!comp) return blt_in_NULL;
    if (s_check_on(ev) && x->frame && !comp->frame)
        s_warning(ev, "Data is precious, but attribute \"%s\" is not", name);
    return comp;
}

s_object *get_dim(s_object *x) {
    evaluator_record *ev = S_evaluator;
    if (!x || x->mode != S_MODE_STRUCTURE) return blt_in_NULL;
    s_object *dim = get_attr_comp(x, ".Dim", 1, ev);
    if (s_check_on(ev) && dim->mode != S_MODE_NULL && dim->mode != S_MODE_INT)
        s_error_call(dim, ev, "Invalid (non-integer) dimension");
    return dim;
}

void del_comp(s_object *x, long i, evaluator_record *ev) {
    if (!is_recursive(x) || i < 1 || i > x->length) return;
    class_record *cl = x->Class;
    complete_class_record(cl, ev);
    s_object *old = x->value.tree[i - 1];
    if (!class_has_slots(cl) || !cl->slot_names || cl->is_virtual) {
        if (x->length - 1 < min_length(x->mode))
            s_error(ev, "object of mode \"%s\" would have length %ld: too short",
                    token_name(x->mode, ev), static_cast<long>(x->length - 1));
        if (x->frame && old) decr_ref_count(old, 1, x->frame, ev);
        for (long k = i; k < x->length; k++) x->value.tree[k - 1] = x->value.tree[k];
        x->length--;
        return;
    }
    if (x->frame && old) decr_ref_count(old, 1, x->frame, ev);
    s_object *proto = cl->prototype;
    s_object *fill = blt_in_NULL;
    if (proto && is_recursive(proto) && proto->length >= i) fill = proto->value.tree[i - 1];
    if (x->frame) incr_ref_count(fill, 1, x->frame, ev);
    x->value.tree[i - 1] = fill;
}
