// Name tables of named lists: list_name_table maps the component names of a
// list (its elements' names) to their 1-based positions.

#include "db/namelists.h"

#include "core/core.h"
#include "storage/storage.h"

name_table *list_name_table(s_object *list, evaluator_record *ev) {
    long n = 0;
    if (list && mode_is_recursive(list->mode) && list->value.tree) n = list->length;
    name_table *table = name_table_alloc(n, 2.5, ev->alloc_frame, ev);
    for (long i = 0; i < n; i++) {
        s_object *element = list->value.tree[i];
        const char *text = element ? element->name : nullptr;
        if (!text || !*text)
            s_error(ev, "element %ld of list has no name: can't make name table", i + 1);
        s_object *name = make_name(text, ev);
        int32_t slot = -1;
        // The first of two equal names keeps its position.
        if (name_lookup(name, table, &slot)) continue;
        name_enter(name, table, slot, i + 1, ev);
    }
    return table;
}
