// Built-in constant objects and built-in classes.  All live in the constant
// frame -2, are permanent and are bound to cons_frame, so reference counting
// and the clearing of evaluation frames never touch them.
#include "eval/constants.h"

#include "builtins/na.h"
#include "classes/classes.h"
#include "core/evaluator.h"
#include "core/tokens.h"
#include "eval/errors.h"
#include "language/token_classes.h"
#include "storage/alloc.h"
#include "storage/names.h"
#include "storage/refcount.h"

#include <cstring>
#include <initializer_list>

namespace {

class_record *numbered(const char *name, evaluator_record *ev) { return make_s_class(name, 1, ev); }

}  // namespace

void classes_init(evaluator_record *ev) {
    token_tables_init(ev);
    static const char *const basic_names[N_BASIC_CLASSES] = {
        "ANY", "UNSET", "VIRTUAL", "UNKNOWN", "GENERIC", "missing", "CLASS"};
    for (int i = 0; i < N_BASIC_CLASSES; ++i) basic_classes()[i] = numbered(basic_names[i], ev);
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

    set_mode_classes(ev);

    s_class_rep_class() = numbered("classRepresentation", ev);
    s_methodsGeneric_class() = numbered("methodsGeneric", ev);
    s_semanticMethod_class() = numbered("semanticMethod", ev);
    s_methodRef_class() = numbered("methodRef", ev);
    s_database_class() = numbered("database", ev);
    s_attached_class() = numbered("attached", ev);
    s_quit_class() = numbered("quit", ev);
    s_regularExpression_class() = numbered("regularExpression", ev);
    s_threadLock_class() = numbered("threadLock", ev);
    set_builtin_class_count(class_count());
}

void set_mode_classes(evaluator_record *ev) {
    // A mode class made early (for a vector the class tables needed) gets
    // its number here, in its place among the built-in classes.
    auto mode_class = [ev](long mode) {
        class_record *cl = token_class(mode, ev);
        if (cl && !cl->number) make_s_class(cl->name, 1, ev);
        return cl;
    };
    s_NULL_class() = mode_class(S_MODE_NULL);
    s_logical_class() = mode_class(S_MODE_LGL);
    s_integer_class() = mode_class(S_MODE_INT);
    s_single_class() = mode_class(S_MODE_REAL);
    s_numeric_class() = mode_class(S_MODE_DOUBLE);
    s_character_class() = mode_class(S_MODE_CHAR);
    s_list_class() = mode_class(S_MODE_LIST);
    s_complex_class() = mode_class(S_MODE_COMPLEX);
    s_raw_class() = mode_class(S_MODE_RAW);
    s_structure_class() = mode_class(S_MODE_STRUCTURE);
    s_expression_class() = mode_class(TOK_EXPRESSION);
    if (s_init_state) token_classes_reset(ev);
}

void reset_builtin_classes(evaluator_record *ev) {
    class_record *vector_class = get_s_class("vector", ev);
    if (vector_class && !vector_class->meta_name) find_class_rep(vector_class, ev);
    for (const char *name : {"string", "structure", "array", "matrix"})
        if (class_record *cl = get_s_class(name, ev); cl && cl->meta_name) unset_class_rep(cl, ev);
    token_classes_init(ev);
    if (!s_init_state) set_builtin_class_count(class_count());
}
