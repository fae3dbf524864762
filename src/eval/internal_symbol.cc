// Internal-symbol objects: a header of class "internal_symbol" (mode NULL, so
// storage never reads its value as a block) whose value is the routine's
// entry-point record and whose name is the routine name.
#include "eval/internal_symbol.h"

#include "classes/classes.h"
#include "core/core.h"
#include "eval/argvalues.h"
#include "ffi/ffi.h"
#include "storage/storage.h"

#include <cstring>

namespace {

// The class by its record (the usual case, asked on every .Internal call),
// else by name: a class read from a database may be another record.
bool of_class(const s_object *x, const class_record *record, const char *name) {
    if (!x || !x->Class) return false;
    if (x->Class == record) return true;
    return x->Class->name && std::strcmp(x->Class->name, name) == 0;
}

bool is_internal_symbol(const s_object *x) {
    return of_class(x, s_internal_symbol_class(), "internal_symbol");
}

}  // namespace

const char *internal_routine_text(s_object *x, evaluator_record *ev) {
    const char *routine;
    bool symbol = is_internal_symbol(x);
    if (!symbol && !of_class(x, s_character_class(), "character") && x && x->name && *x->name)
        routine = x->name;
    else if (symbol)
        routine = x->name ? x->name : "";
    else if (x && x->mode == S_MODE_NAME)
        routine = x->value.Char;  // a name's string value is its text
    else
        routine = string_value(x, ev);
    return routine ? routine : "";
}

s_object *s_internal_symbol(s_object *x, long language, evaluator_record *ev) {
    s_object *name = make_name(internal_routine_text(x, ev), ev);
    s_object *sym = New_vector(ev);
    sym->mode = S_MODE_NULL;
    sym->length = 0;
    sym->Class = s_internal_symbol_class();
    sym->value.Ptr = s_get_entry_point(name, language, ev);
    sym->name = name->value.Char;
    return sym;
}
