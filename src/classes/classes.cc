// Class records and the class tables: one record per class name, numbered
// on demand, kept by name and by number for the whole session, and the
// small routines that list and dump them.
#include "classes/classes.h"
#include "classes/methods.h"
#include "classes/old_method_context.h"
#include "classes/paths.h"

#include <cstring>

#include "classes/elements.h"
#include "core/evaluator.h"
#include "core/core.h"
#include "io/io.h"
#include "storage/storage.h"

class_record *make_class_and_rep(const char *name, evaluator_record *ev) {
    class_record *cl = make_s_class(name, 1, ev);
    // A null meta_name means the definition was never looked for. A class searched for without
    // success has it set and is not searched for again here.
    if (!cl->meta_name) find_class_rep(cl, ev);
    return cl;
}

void old_dispatchCleanup(evaluator_record *ev) {
    delete ev->method_context;
    ev->method_context = nullptr;
}

void classes_initCleanup(evaluator_record *ev) {
    // The class records go last, after the paths and method tables that refer to them.
    path_infoCleanup();
    method_tablesCleanup(ev);
    old_dispatchCleanup(ev);
    ev->cached_generic = nullptr;
    ev->cached_generic_name = nullptr;
    class_tableCleanup(ev);
}

void classes_reset(evaluator_record *ev) {
    for (int32_t n = 1; n <= class_count(); n++)
        if (class_record *cl = class_by_number(n); cl->meta_name) unset_class_rep(cl, ev);
    path_infoCleanup();
    // The path records are gone at this point, so each record's chain must be emptied too; a
    // leftover index would lead walks such as the one in get_class_def to records that no longer
    // exist.
    for (int32_t n = 1; n <= class_count(); n++) class_by_number(n)->first_path = 0;
    method_tablesCleanup(ev);
    old_dispatchCleanup(ev);
    clear_is_test_conditional();
    ev->cached_generic = nullptr;
    ev->cached_generic_name = nullptr;
    class_tableReset(ev);
}

// ---- routines reached by name ----------------------------------------------

s_object *s_get_classes_def(void) {
    evaluator_record *ev = S_evaluator;
    if (!classes_changed()) {
        s_object *names = class_names_vector();
        return names ? names : alcvec(S_MODE_CHAR, 0, ev);
    }
    int32_t count = class_count();
    s_object *v = alcvec(S_MODE_CHAR, count, ev);
    int32_t kept = 0;
    for (int32_t i = 1; i <= count; i++) {
        class_record *cl = class_by_number(i);
        // A read value of 2 marks a class to be left out of the list.
        if (cl->read != 2) v->value.String[kept++] = cl->name;
    }
    v->length = kept;
    // The flag is cleared only when no class was left out. With 40 classes of which 2 are unset,
    // the result has 38 names and the flag stays on, so the next call builds the list again.
    if (kept == count) set_classes_changed(false);
    return v;
}

s_object *is_generic(s_object *name) {
    evaluator_record *ev = S_evaluator;
    // Without a generics table no name can be generic, and the lookup needs a table to search.
    if (!ev->generics) return blt_in_FALSE;
    const char *text = string_value(name, ev);
    int32_t hash = -1;
    return text_lookup(text, &hash, ev->generics, nullptr, ev) ? blt_in_TRUE : blt_in_FALSE;
}

s_object *do_method_tables(s_object *) { return blt_in_NULL; }

void D_C(void) {
    evaluator_record *ev = S_evaluator;
    // The evaluator's own error stream is preferred, with the standard one as a fallback when none
    // is set.
    S_newio_stream *out = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
    S_newio_fprintf(out, "n= %d, frame = %ld\n", class_count(), ev->alloc_frame);
    for (int32_t i = 1; i <= class_count(); i++) S_newio_fprintf(out, "\"%s\" ", class_by_number(i)->name);
    S_newio_fprintf(out, "\n");
}

// ---- what storage asks of the class system (core/upcalls.h) -------------------------------------

void classes_install_upcalls(s_upcalls &h) {
    h.find_class_rep = find_class_rep;
    h.is_object_index = isObjectIndex;
    h.as_class = as_class;
}
