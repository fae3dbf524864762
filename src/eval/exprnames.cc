// Expression names and argument-name tables: the walker that collects the
// names of an expression into the evaluator's working name table, s_c_names,
// all_names, and the name tables of functions and methods.
//
// A working table maps each name to its 1-based position in order of first
// entry, so name_table_strings(table, 1) lists the names in that order.

#include "eval/exprnames.h"
#include "eval/errors.h"

#include "classes/classes.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/replace.h"
#include "language/language.h"
#include "storage/storage.h"

#include <cstring>
#include <vector>

namespace {

// Walk kinds.
enum { WALK_ALL = 0, WALK_NOT_CALLED = 1, WALK_ASSIGNED = 2 };

// Gives null for a missing tree or an index past the end, so callers can pass the result straight
// to walk, which ignores null. The object itself must not be null.
inline s_object *element(s_object *obj, long i) {
    return obj->value.tree && i < obj->length ? obj->value.tree[i] : nullptr;
}

inline bool evaluated_nonleaf(long mode) {
    int32_t info = token_info(mode);
    return (info & TOKEN_IS_CODE) && !(info & TOKEN_IS_LEAF);
}

// Enters a name into the working table unless it is there already.
void add_name(const char *text, evaluator_record *ev) {
    if (!text) return;
    name_table *table = ev->work_name_table;
    s_object *name = make_name(text, ev);
    int32_t slot = -1;
    // The failed lookup fills in the slot that name_enter then uses, so the table must not change
    // between the two calls. A name already present keeps its first position.
    if (name_lookup(name, table, &slot)) return;
    name_enter(name, table, slot, table->count + 1, ev);
}

// Objects of another class than their mode's are skipped, except those of a
// virtual class without prototype.
bool walkable(s_object *obj, evaluator_record *ev) {
    if (obj->Class == token_class(obj->mode, ev)) return true;
    class_record *cl = obj->Class;
    if (!cl) return false;
    complete_class(cl, ev);
    return cl->is_virtual && !cl->prototype;
}

// Recursive walk that enters names into ev->work_name_table, so a working_table must be in force.
// Depth matters for function definitions alone: one met at depth 0 is opened, a nested one is
// passed over.
void walk(s_object *obj, long depth, int kind, evaluator_record *ev) {
    if (!obj || !walkable(obj, ev)) return;
    // A structure is replaced by its first element at the same depth, so a function definition
    // wrapped in one still counts as outermost.
    if (obj->mode == S_MODE_STRUCTURE) {
        obj = element(obj, 0);
        if (!obj) return;
    }
    long mode = obj->mode;
    auto walk_elements = [&](bool skip_head) {
        // Element 0 of a call or parenthesis is its head, not an argument, and is skipped on
        // request; other modes start at 0 regardless.
        long first = skip_head && (mode == TOK_CALL || mode == TOK_LPAREN) ? 1 : 0;
        for (long i = first; i < obj->length; i++) walk(element(obj, i), depth + 1, kind, ev);
    };

    if (kind == WALK_ALL || kind == WALK_NOT_CALLED) {
        if (mode == S_MODE_NAME) {
            add_name(obj->value.Char, ev);
        } else if (mode == TOK_FUNCTION) {
            if (depth != 0) return;
            for (long i = 0; i < obj->length; i++) {
                s_object *e = element(obj, i);
                // The last element is the body, so its name is not entered. Each argument name
                // goes in before its default is walked: function(x, y = z) gives x, y, z and then
                // the names of the body.
                if (i < obj->length - 1 && e && e->name && *e->name) add_name(e->name, ev);
                walk(e, depth + 1, kind, ev);
            }
        } else if (mode == TOK_INTERNAL) {
            if (kind == WALK_ALL) add_name(".Internal", ev);
        } else if (evaluated_nonleaf(mode)) {
            // The head is entered here because walk_elements skips it. For f(x, g(y)) WALK_ALL
            // gives f, x, g, y and WALK_NOT_CALLED gives x, y.
            if (kind == WALK_ALL && mode == TOK_CALL) {
                s_object *f = element(obj, 0);
                if (f && f->mode == S_MODE_NAME) add_name(f->value.Char, ev);
            }
            walk_elements(true);
        }
    } else if (kind == WALK_ASSIGNED) {
        if (mode == TOK_EQ_ASSIGN || mode == TOK_ASSIGN) {
            s_object *target = element(obj, 0);
            // A target may be a single string or a name. Any other form is only walked, and yields
            // names just from assignments inside it, since this kind does not enter plain names it
            // meets.
            if (target && target->mode == S_MODE_CHAR && target->length == 1 &&
                target->value.String)
                add_name(target->value.String[0], ev);
            else if (target && target->mode == S_MODE_NAME)
                add_name(target->value.Char, ev);
            else
                walk(target, depth + 1, kind, ev);
            // The value is walked after the target, so a <- b <- 1 enters a before b.
            walk(element(obj, 1), depth + 1, kind, ev);
        } else if (mode == TOK_FUNCTION) {
            // Assignments in a nested function are local to that function and are not counted for
            // the outer one.
            if (depth != 0) return;
            walk_elements(false);
        } else if (evaluated_nonleaf(mode)) {
            walk_elements(true);
        }
    }
}

// Restores the evaluator's working table when a walk ends or unwinds.
struct working_table {
    // The previous table is saved before the new one is put in, so these scopes can nest. Neither
    // table is owned here.
    working_table(name_table *table, evaluator_record *e) : saved(e->work_name_table), ev(e) {
        ev->work_name_table = table;
    }
    ~working_table() { ev->work_name_table = saved; }
    name_table *saved;
    evaluator_record *ev;
};

// Returns the table cached for the definition, or builds a new one. from_cache, when given, tells
// the caller which, and so whether it may free the result.
name_table *function_table(s_object *function, int scan_body, bool *from_cache,
                           evaluator_record *ev) {
    s_object *body = nullptr;
    s_object *def = function_and_body(function, &body, nullptr, nullptr, ev);
    if (!def) s_error(ev, "internal error: function_name_table given a non-function");
    if (from_cache) *from_cache = false;
    // A cached table is returned as it stands, without regard to scan_body.
    if (name_table *cached = get_f_def_table(def, ev)) {
        if (from_cache) *from_cache = true;
        return cached;
    }
    // The formals go in first and keep the lowest positions: for function(a, b) with t <- a in its
    // body, a is 1, b is 2 and t is 3.
    name_table *table = formals_name_table(def, ev);
    if (scan_body) {
        working_table in(table, ev);
        walk(body, 0, WALK_ASSIGNED, ev);
    }
    return table;
}

}  // namespace

name_table *function_name_table(s_object *function, int scan_body, evaluator_record *ev) {
    return function_table(function, scan_body, nullptr, ev);
}

name_table *method_name_table(name_table *generic, s_object *body) {
    evaluator_record *ev = S_evaluator;
    if (!generic) s_error(ev, "internal error: generic's name table not initialized");
    // The new table takes the generic's size because the entries are copied slot for slot, without
    // hashing again; 17 serves when the generic has no size.
    name_table *table = name_table_alloc(-static_cast<long>(generic->size > 0 ? generic->size : 17),
                                         generic->load, generic->frame, ev);
    if (generic->entries && generic->size > 0) {
        std::memcpy(table->entries, generic->entries,
                    static_cast<size_t>(generic->size) * sizeof(name_entry));
        table->deleted = generic->deleted;
    }
    // Carrying the count over makes new names continue the numbering: after a generic with 3
    // names, the first added name gets 4.
    table->count = generic->count;
    int32_t before = table->count;
    {
        // This scope closes before the table can be freed below, so the record is never left
        // pointing at a freed table.
        working_table in(table, ev);
        // Starting at depth 1 means that a body which is itself a function definition adds no
        // names.
        walk(body, 1, WALK_ASSIGNED, ev);
    }
    if (table->count > before) return table;
    if (table->frame == CONSTANT_FRAME)
        name_tableDelete(table, ev);
    else
        name_table_free(table, ev);
    return nullptr;
}

s_object *s_c_names(s_object *, s_object *arglist, evaluator_record *ev) {
    long n = arglist ? arglist->length : 0;
    // A null list counts as 0 arguments and ends here, before the list is read.
    if (n != 1) s_error(ev, ".Internal expected 1 argument, got %ld", n);
    s_object *arg = arglist->value.tree[0];
    long index = ev->internal_index;
    name_table *table;
    bool from_cache = false;
    if (index == 3) {
        s_object *function = arg;
        // Index 3 also accepts a function's name as text: the first string is looked up with
        // read_fun, and the function found takes the argument's place.
        if (arg && arg->mode == S_MODE_CHAR &&
            (arg->Class == s_character_class() || class_extends(arg->Class, s_character_class(), ev))) {
            const char *text = arg->length > 0 ? arg->value.String[0] : "";
            function = read_fun(make_name(text, ev), nullptr, nullptr, nullptr, ev, 0);
            if (!function) s_error(ev, "No function of name \"%s\" found", text);
        }
        table = function_table(function, 1, &from_cache, ev);
    } else {
        table = name_table_alloc(0, 0.0, ev->alloc_frame, ev);
        working_table in(table, ev);
        // Indexes 0, 1 and 2 are passed on directly as walk kinds, so the enum values must keep
        // matching them.
        walk(arg, 0, static_cast<int>(index), ev);
    }
    s_object *result = name_table_strings(table, 1, ev);
    // The strings are taken before the table is freed. A cached table stays, because later lookups
    // of the same definition return it again.
    if (!from_cache) name_table_free(table, ev);
    return result;
}

// ---- all_names ---------------------------------------------------------------

namespace {

// The collecting state of all_names.
struct collecting_state {
    long capacity;       // room in the caller's arrays
    long count;          // names collected so far
    char **names;        // the caller's array of texts
    s_object **objects;  // the caller's array of name objects (may be null)
    bool unique;         // skip texts already collected
};
// One state shared by all calls: all_names fills it anew before collecting, and collect reads and
// advances it.
collecting_state collecting;

// False when the arrays are full.
bool collect(char *text, s_object *object) {
    // Duplicates are tested before the room is, so with capacity 2 and unique set, a, b, a still
    // succeeds; without unique the third name fails.
    if (collecting.unique) {
        for (long i = 0; i < collecting.count; i++)
            if (collecting.names[i] == text || std::strcmp(collecting.names[i], text) == 0)
                return true;
    }
    if (collecting.count >= collecting.capacity) return false;
    // The pointer is stored, not a copy of the text.
    collecting.names[collecting.count] = text;
    if (collecting.objects) collecting.objects[collecting.count] = object;
    collecting.count++;
    return true;
}

// Unlike walk, this makes no class check and also enters nested functions. A false result stops
// the whole recursion at once.
bool collect_names(s_object *obj, bool functions, evaluator_record *ev) {
    if (!obj) return true;
    long mode = obj->mode;
    if (mode == S_MODE_NAME) return collect(obj->value.Char, obj);
    long first = 0;
    // These modes hold no name for their head, so one is made and collected first; their elements
    // are then walked as well.
    if (mode == TOK_INTERNAL || mode == TOK_S_CALL) {
        s_object *name = alc_name(mode == TOK_INTERNAL ? ".Internal" : ".S", ev);
        if (!collect(name->value.Char, name)) return false;
    } else if (mode == TOK_FUNCTION || evaluated_nonleaf(mode)) {
        // With functions set, f(x) gives f and x, otherwise x alone. The head of a parenthesis is
        // skipped either way.
        if (mode == TOK_LPAREN || (mode == TOK_CALL && !functions)) first = 1;
    } else {
        return true;
    }
    for (long i = first; i < obj->length; i++)
        if (!collect_names(element(obj, i), functions, ev)) return false;
    return true;
}

}  // namespace

int all_names(s_object *expr, int32_t *functions, char **names, int32_t *capacity,
              s_object **objects, int32_t *unique) {
    evaluator_record *ev = S_evaluator;
    // A negative capacity is treated as 0, which still succeeds for an expression without names.
    collecting = {*capacity > 0 ? *capacity : 0, 0, names, objects, *unique != 0};
    s_object *data = expr ? coevec(expr, S_MODE_ANY, 1, expr->frame != nullptr, ev) : nullptr;
    if (!collect_names(data, *functions != 0, ev)) {
        *capacity = -1;
        // The names collected before the arrays filled up remain in them, but their number is not
        // reported.
        return 0;
    }
    *capacity = static_cast<int32_t>(collecting.count);
    return 1;
}
