// The engine's own classes: the class records every layer names, made and
// numbered once per start-up in a fixed order (the numbers are what the
// method tables and is-relations key on).
#include "storage/builtin_classes.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/class_hooks.h"
#include "storage/class_table.h"

namespace {

// Makes one built-in class record; the 1 asks make_s_class for a numbered one. classes_init and
// number_mode_classes store the results in the global class slots, and since numbers follow the
// order of the calls, moving or inserting a call changes the numbers of the classes after it.
class_record *numbered(const char *name, evaluator_record *ev) { return make_s_class(name, 1, ev); }

}  // namespace

void classes_init(evaluator_record *ev) {
    token_tables_init(ev);
    static const char *const basic_names[N_BASIC_CLASSES] = {
        "ANY", "UNSET", "VIRTUAL", "UNKNOWN", "GENERIC", "missing", "CLASS"};
    for (int i = 0; i < N_BASIC_CLASSES; ++i) basic_classes()[i] = numbered(basic_names[i], ev);
    // The indexes follow the order of basic_names, so a change to that list has to be repeated
    // here.
    s_ANY_class() = basic_classes()[0];
    s_UNSET_class() = basic_classes()[1];
    s_virtual_class() = basic_classes()[2];
    s_UNKNOWN_class() = basic_classes()[3];
    s_GENERIC_class() = basic_classes()[4];
    s_missing_class() = basic_classes()[5];
    s_CLASS_class() = basic_classes()[6];

    s_name_class() = numbered("name", ev);
    s_function_class() = numbered("function", ev);
    s_replace_class() = numbered("()<-", ev);
    s_semanticMethod_class() = numbered("semanticMethod", ev);
    s_matrix_class() = numbered("matrix", ev);
    s_array_class() = numbered("array", ev);
    s_ts_class() = numbered("ts", ev);
    s_category_class() = numbered("category", ev);
    s_named_class() = numbered("named", ev);
    s_default_class() = numbered("default", ev);
    s_vector_class() = numbered("vector", ev);

    // Called in the middle of the sequence so that the vector modes take their numbers between
    // "vector" and "classRepresentation".
    number_mode_classes(ev);

    s_class_rep_class() = numbered("classRepresentation", ev);
    s_methodsGeneric_class() = numbered("methodsGeneric", ev);
    s_semanticMethod_class() = numbered("semanticMethod", ev);
    s_methodRef_class() = numbered("methodRef", ev);
    s_database_class() = numbered("database", ev);
    s_attached_class() = numbered("attached", ev);
    s_quit_class() = numbered("quit", ev);
    s_regularExpression_class() = numbered("regularExpression", ev);
    s_threadLock_class() = numbered("threadLock", ev);
    // Taken last, so that the count covers every class made above.
    set_builtin_class_count(class_count());
}

void number_mode_classes(evaluator_record *ev) {
    // A mode class made early (for a vector the class tables needed) gets
    // its number here, in its place among the built-in classes.
    auto numbered_mode = [ev](long mode) {
        class_record *cl = mode_class(mode, ev);
        // A class that already has a number keeps it, so a repeated call does not renumber. A null
        // from mode_class is passed on and leaves the slot null.
        if (cl && !cl->number) make_s_class(cl->name, 1, ev);
        return cl;
    };
    s_NULL_class() = numbered_mode(S_MODE_NULL);
    s_logical_class() = numbered_mode(S_MODE_LGL);
    s_integer_class() = numbered_mode(S_MODE_INT);
    // "single" goes with S_MODE_REAL, while the numeric class is the one of S_MODE_DOUBLE.
    s_single_class() = numbered_mode(S_MODE_REAL);
    s_numeric_class() = numbered_mode(S_MODE_DOUBLE);
    s_character_class() = numbered_mode(S_MODE_CHAR);
    s_list_class() = numbered_mode(S_MODE_LIST);
    s_complex_class() = numbered_mode(S_MODE_COMPLEX);
    s_raw_class() = numbered_mode(S_MODE_RAW);
    s_structure_class() = numbered_mode(S_MODE_STRUCTURE);
    s_expression_class() = numbered_mode(TOK_EXPRESSION);
}
