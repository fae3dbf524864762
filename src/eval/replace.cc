// Replacement calls f(x, ...) <- value: the call form and the plan of
// nested replacements with the temporaries .A0, .A1 ..., the table of the
// built-in replacement functions by kind, the cache of user replacement
// functions, do_replace, and the short road of one
// element of a local vector or list (x[i] <- v, l[[i]] <- v in a function
// or at the top level).
#include "eval/replace.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "eval/old_dispatch.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/assign.h"
#include "eval/direct_ops.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_state.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "ffi/ffi.h"
#include "storage/storage.h"
#include "eval/exprnames.h"

namespace {

// The temporary .Ak.
s_object *replace_temporary(long k, evaluator_record *ev);
void set_replace_function(s_object *name, s_object *replacement, evaluator_record *ev);
// The replacement function of f (f"<-"), or null; *replacement the name.
s_object *find_replacement_function(s_object *f, s_object **body, s_object **method,
                                    name_table **formals, s_object **replacement,
                                    evaluator_record *ev);

}  // namespace

s_object *value_name = nullptr;

namespace {

constexpr long N_KINDS = 20;
constexpr long KIND_TABLE_SLOTS = 43;
constexpr long REPLACE_CACHE_NAMES = 100;

struct replacement_kind {
    const char *function;     // left-side function
    const char *routine;      // .Internal routine of the built-in route
    bool old_style_methods;   // old-style "Replace" methods apply
};

const replacement_kind kinds[N_KINDS + 1] = {
    {nullptr, nullptr, false},
    {"[", "S_replace", true},           {"@", "do_AT_GETS", false},
    {"[[", "S_replace", true},          {"attr", "S_replace", true},
    {"mode", "S_replace", true},        {"length", "S_replace", true},
    {"$", "S_replace", true},           {"names", "S_replace", true},
    {"elNamed", "S_el_named", false},   {"dim", "S_replace", true},
    {"dimnames", "S_replace", true},    {"tsp", "S_replace", true},
    {"levels", "S_replace", true},      {"attributes", "S_replace", true},
    {"storage.mode", "S_replace", false}, {"class", "S_class", false},
    {"el", "S_element", false},         {"database.attr", "S_dictionary", false},
    {"frame.attr", "S_frame_attr", false}, {"database.status", "S_dictionary", false},
};

name_table *kind_table = nullptr;               // function name -> kind
s_object *kind_replacement[N_KINDS + 1];       // interned f"<-" by kind, made on first use
s_object *temporaries[MAX_NESTED_REPLACEMENTS];  // .A0 .. .A63
s_object *templates[4];                        // `[<-` `@<-` `[[<-`(x, ..., value) for kinds 1..3

// The routine of each kind, looked up again only when routines were
// registered since (a lookup by name takes a lock and a symbol search).
struct cached_routine {
    void *address = nullptr;
    long generation = -1;
};
cached_routine kind_routines[N_KINDS + 1];

void *kind_routine(long kind, evaluator_record *ev) {
    cached_routine &c = kind_routines[kind];
    long now = entry_registry_generation();
    if (!c.address || c.generation != now) {
        c.address = get_entry(kinds[kind].routine, ev);
        c.generation = now;
    }
    return c.address;
}

// The kind's replacement name made on first use, apart from the common
// road that only reads it.
[[gnu::noinline]] s_object *make_replacement_name(long kind, evaluator_record *ev) {
    std::string text = std::string(kinds[kind].function) + "<-";
    kind_replacement[kind] = make_name(text.c_str(), ev);
    return kind_replacement[kind];
}

inline s_object *replacement_name(long kind, evaluator_record *ev) {
    s_object *name = kind_replacement[kind];
    return name ? name : make_replacement_name(kind, ev);
}

// The generic function of a replacement name, when it has one: a probe of
// the generics' table first, as the name seldom is one (a loop's element
// store asks on every iteration).
bool replacement_generic(s_object *repl, evaluator_record *ev) {
    return ev->generics && may_hold_name(repl, ev->generics) && get_generic(repl, ev);
}

const char *function_text(s_object *fe, evaluator_record *ev) {
    if (is_name_object(fe)) return fe->value.Char;
    if (fe && fe->mode == S_MODE_CHAR && fe->length > 0) return fe->value.String[0];
    (void)ev;
    return "";
}

// A list or an atomic vector: never a function, whatever it holds.
bool plain_data(const s_object *x) { return x->mode == S_MODE_LIST || mode_is_atomic(x->mode); }

bool names_object(const s_object *x) {
    return x && (x->mode == TOK_NAME || (x->mode == S_MODE_CHAR && x->length >= 1));
}

bool formal_is_dots(s_object *function) {
    for (long i = 0; i < formal_count(function); i++) {
        s_object *formal = function->value.tree[i];
        if (formal->name && std::strcmp(formal->name, "...") == 0) return true;
    }
    return false;
}

// Restores the quick-call words when the replacement routine returns.
struct saved_quick {
    evaluator_record *ev;
    s_object *name, *call;
    long frame;
    int exceptions;
    explicit saved_quick(evaluator_record *e)
        : ev(e), name(e->quick_name), call(e->quick_call), frame(e->quick_frame),
          exceptions(std::uncaught_exceptions()) {}
    ~saved_quick() {
        if (std::uncaught_exceptions() > exceptions) return;
        ev->quick_name = name;
        ev->quick_call = call;
        ev->quick_frame = frame;
    }
};

// An argument header carrying a name.
s_object *named_header(s_object *v, const char *name, evaluator_record *ev) {
    s_object *h = s_header_for_object(v, nullptr, ev);
    h->name = name ? const_cast<char *>(name) : Empty_name->value.Char;
    return h;
}

bool object_bound(const s_object *object) { return object && object->frame; }

// The value bound to a name in the current frame, when it is one already
// (not an argument waiting for evaluation, nor one being evaluated); else
// null.  Reads the slot as find_local would return it, forcing nothing.
s_object *bound_value(s_object *name, name_table *table, evaluator_record *ev) {
    s_object *fo = ev->cur_frame_obj;
    if (!table || !fo || !fo->value.tree) return nullptr;
    long slot = name_lookup(name, table, nullptr);
    if (slot < 1 || slot > fo->length) return nullptr;
    s_object *v = fo->value.tree[slot - 1];
    return v && v != unset_variable() && v->mode != TOK_UNKNOWN ? v : nullptr;
}
s_object *bound_value(s_object *name, evaluator_record *ev) {
    return bound_value(name, frame_names(ev->cur_frame, ev), ev);
}

// The value of an argument expression: a name bound to a value in the
// current frame is read straight from its slot (as Eval would find it;
// names that may be constants, such as T, go through Eval).  Code of the
// current frame is an operand of the assignment's own Eval: eval_here.
s_object *argument_value(s_object *e, long f, bool *ran_code, evaluator_record *ev) {
    if (e->mode == TOK_NAME && static_cast<signed char>(e->value.Char[0]) > 'Z')
        if (s_object *v = bound_value(e, ev)) return v;
    if (!is_code(e)) return e;
    if (ran_code) *ran_code = true;
    return f == ev->cur_frame ? eval_here(e, ev) : Eval(e, f, ev);
}

// Whether x may hold the header h: as x itself, an element, or an element
// of an element (a structure's list data, a list of dimnames).  Objects
// with many elements, or deeper lists, are taken to hold it unread.
bool may_hold_header(const s_object *x, const s_object *h) {
    constexpr long MOST_READ = 16;
    if (x == h) return true;
    if (!is_recursive_object(x) || !x->value.Ptr) return false;
    if (x->length > MOST_READ) return true;
    for (long i = 0; i < x->length; i++) {
        const s_object *e = x->value.tree[i];
        if (e == h) return true;
        if (!e || !is_recursive_object(e) || !e->value.Ptr) continue;
        if (e->length > MOST_READ) return true;
        for (long j = 0; j < e->length; j++) {
            const s_object *d = e->value.tree[j];
            if (d == h || (d && is_recursive_object(d) && d->value.Ptr && d->length > 0)) return true;
        }
    }
    return false;
}

// The built-in route: the kind's routine (or the slot assignment, or an
// old-style "Replace" method) applied to the object.
// others: the left side's arguments between the object and the value;
// read: the value of the one subscript when it is read already, else null;
// number: its number when it was computed without evaluating it, else null.
s_object *builtin_replace(s_object *assignment, s_object *object, s_object **others, long n_others,
                          s_object *value, s_object *name, long kind, evaluator_record *ev,
                          s_object *read = nullptr, const direct_value::scalar *number = nullptr) {
    saved_quick saved(ev);
    s_object *repl = replacement_name(kind, ev);
    ev->quick_call = assignment;
    ev->quick_frame = ev->cur_frame;
    ev->quick_name = repl;
    long f = ev->cur_frame;
    if (kind < FIRST_OBJECTLESS_KIND && (!object || object == unset_variable()))
        s_error(ev, "the object \"%s\" doesn't exist", name ? name->value.Char : "");
    // Arguments: the object (kinds below 18), the evaluated others, the value.
    if (n_others < 0) n_others = 0;
    long n = (kind < FIRST_OBJECTLESS_KIND ? 1 : 0) + n_others + 1;
    // x[i] <- v and x[[i]] <- v: the one subscript, evaluated once for
    // either road; a plain vector or list takes the element road.
    s_object *subscript = nullptr;
    if ((kind == 1 || kind == 3) && n_others == 1) {
        s_object *a = others[0];
        bool quick = (!a->name || !*a->name) && !s_check_on(ev) && has_plain_class(object, ev) &&
                     is_real_value(value);
        if (number) {
            // length(l) + 1 and the like: the position without a value made.
            long p = scalar_position(*number);
            if (quick && replace_element_at(object, p, value, kind == 3, ev)) {
                ev->internal_index = kind;
                return object;
            }
            subscript = direct_scalar(*number, ev);
        } else {
            subscript = read ? read : argument_value(a, f, nullptr, ev);
        }
        bool temporary = subscript != a && !subscript->frame && has_counted_values(subscript) &&
                         get_ref_count(subscript, ev) == 0;
        if (!number && quick && replace_one_element(object, subscript, value, kind == 3, ev)) {
            ev->internal_index = kind;
            // The subscript's temporary (a call's value) goes now, header and
            // block, not with the frame: a loop would pile them up.
            if (temporary) try_to_free(subscript, 1, f, ev);
            return object;
        }
    }
    s_object *arglist = alcvec(S_MODE_LIST, n, ev);
    long k = 0;
    if (kind < FIRST_OBJECTLESS_KIND) arglist->value.tree[k++] = object;
    // Temporaries the arguments' evaluation made: the routine is handed
    // headers of their own, so these are held by nothing once it returns.
    constexpr long MOST_KEPT = 8;
    s_object *made[MOST_KEPT];
    long n_made = 0;
    for (long i = 0; i < n_others; i++) {
        s_object *a = others[i];
        s_object *v = subscript ? subscript : is_code(a) ? Eval(a, f, ev) : a;
        if (v != a && v != read && !v->frame && has_counted_values(v) && get_ref_count(v, ev) == 0 &&
            n_made < MOST_KEPT && (!subscript || n_made == 0))
            made[n_made++] = v;
        arglist->value.tree[k++] = named_header(v, a->name, ev);
    }
    arglist->value.tree[k++] = named_header(value, value_name->value.Char, ev);
    arglist->length = static_cast<int32_t>(k);

    if (kinds[kind].old_style_methods && object && !has_plain_class(object, ev)) {
        s_object *template_call = kind <= 3 ? templates[kind] : assignment;
        if (s_object *r = internal_dispatch(template_call, arglist, nullptr, nullptr, repl->value.Char,
                                            nullptr, 1, ev))
            return r;
    }
    if (kind == 2) {
        s_object *slot = k >= 3 ? arglist->value.tree[1] : blt_in_NULL;
        return do_AT_GETS(object, slot, value, ev);
    }
    if (!is_real_value(value)) s_error(ev, "Invalid right-hand side to replacement");
    void *routine = kind_routine(kind, ev);
    if (!routine)
        s_error(ev, "Attempt to use internal code \"%s\" not in load table", kinds[kind].routine);
    ev->internal_index = kind;
    s_object *fo = ev->cur_frame_obj;
    for (long i = 1; i < k; i++) incr_ref_count(arglist->value.tree[i], 1, fo, ev);
    s_object *r = recovering([&] { return reinterpret_cast<internal_routine>(routine)(assignment, arglist, ev); });
    give_warnings_waiting(ev);
    // While the arguments lose their counts (and temporaries among them go),
    // the result is held: its own block, and the value it may have stored.
    // The other elements of the result are the object's, which the argument
    // counts never reach, so the result is not walked.
    s_object *stored = arglist->value.tree[k - 1];
    if (r) incr_ref_count(r, 0, fo, ev);
    if (r) incr_ref_count(stored, 1, fo, ev);
    for (long i = 1; i < k; i++) decr_ref_count(arglist->value.tree[i], 1, fo, ev);
    if (r) decr_ref_count(stored, 1, nullptr, ev);
    if (r) decr_ref_count(r, 0, nullptr, ev);
    // The argument headers and the list are this call's own: those the
    // result cannot hold go back, so a loop of replacements does not pile
    // them up in its frame.  Only the value is ever stored into the result
    // (or into the object, when the result is another).
    bool value_held = !r || stored == r || kind >= FIRST_OBJECTLESS_KIND || may_hold_header(r, stored) ||
                      (object && object != r && may_hold_header(object, stored));
    for (long i = kind < FIRST_OBJECTLESS_KIND ? 1 : 0; i < k; i++) {
        s_object *h = arglist->value.tree[i];
        if (h == r || h->Type == S_TYPE_FREED || (i == k - 1 && value_held)) continue;
        free_header(h, ev);
    }
    if (r != arglist) {
        free_block(arglist->value.Ptr, ev);
        free_header(arglist, ev);
    }
    for (long i = 0; i < n_made; i++)
        if (made[i] != r && made[i]->Type != S_TYPE_FREED) free_header(made[i], ev);
    return r;
}

// The kind of an element replacement's function: 1 for `[`, 3 for `[[`,
// else 0.
long element_kind(const s_object *fe) {
    if (!is_name_object(fe)) return 0;
    const char *t = fe->value.Char;
    if (t[0] != '[') return 0;
    if (t[1] == 0) return 1;
    return t[1] == '[' && t[2] == 0 ? 3 : 0;
}

// The object changed in place stays bound as it is.  In frame 1 it is
// counted by its binding as set_in_frame counts a value it is handed again:
// the values a store gave an object of the databases (an empty list read
// from its file) may be counted by nothing yet.
void keep_binding(s_object *old, bool top, evaluator_record *ev) {
    old->Type = S_TYPE_REFERENCE;
    if (!top) return;
    s_object *fo = ev->cur_frame_obj;
    if (get_ref_count(old, ev) == 0) incr_ref_count(old, 1, fo, ev);
    old->frame = fo;
}

// The general road of name[i] <- value from its object on, the value
// evaluated already.
s_object *general_element_assign(s_object *node, long kind, s_object *v, evaluator_record *ev) {
    long f = ev->cur_frame;
    s_object *o = node->value.tree[0]->value.tree[1];
    Eval(o, f, ev);
    s_object *name = make_name(o->value.Char, ev);
    s_object *old = find_local(name, nullptr, ev);
    // At the top level, as eval_assign: an object of the databases is
    // brought into frame 1 and the assignment is permanent.
    int permanent = f == 1 && old && top_replacement_permanent(name, ev);
    if (!old && f == 1) {
        permanent = 1;
        old = find_in_search_db(name->value.Char, 0, ev);
        if (old) old = set_in_frame(1, old, name, ev);
    }
    if (!old) s_error(ev, "object \"%s\" must be assigned locally before replacement", name->value.Char);
    if (v->frame) v = s_header_for_object(v, nullptr, ev);
    incr_ref_count(v, 1, ev->cur_frame_obj, ev);
    s_object *t = replacement_call(node, ev);
    s_object *replaced = do_replace(node, old, t, permanent, &v, name, kind, ev);
    assign_obj(name, replaced, old, permanent, ev);
    decr_ref_count(v, 1, nullptr, ev);
    decr_ref_count(t, 0, ev->cur_frame_obj, ev);
    if (t->Type != S_TYPE_FREED) free_header(t, ev);
    return v;
}

}  // namespace

// ---- start-up ---------------------------------------------------------------------

void init_o_names(long n, evaluator_record *ev) {
    if (n > MAX_NESTED_REPLACEMENTS) n = MAX_NESTED_REPLACEMENTS;
    char text[16];
    for (long k = 0; k < n; k++) {
        std::snprintf(text, sizeof text, ".A%ld", k);
        temporaries[k] = make_name(text, ev);
    }
    make_name("CLASSES", ev);
    make_name("COPY", ev);
}

void init_replace(evaluator_record *ev) {
    if (kind_table) return;
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    kind_table = name_table_alloc(-KIND_TABLE_SLOTS, 1.5, CONSTANT_FRAME, ev);
    for (long kind = 1; kind <= N_KINDS; kind++)
        name_enter(make_name(kinds[kind].function, ev), kind_table, -1, kind, ev);
    value_name = make_name("value", ev);
    init_o_names(MAX_NESTED_REPLACEMENTS, ev);
    const char *names[4] = {nullptr, "[<-", "@<-", "[[<-"};
    for (int kind = 1; kind <= 3; kind++) {
        s_object *elements[4] = {name_object(names[kind], ev), name_object("x", ev),
                                 name_object("...", ev), name_object("value", ev)};
        templates[kind] = new_node(TOK_CALL, 4, elements, ev);
        set_perm_ref(templates[kind], cons_frame, ev);
    }
    reset_replace_functions(ev);
}

void init_replaceCleanup() {
    if (kind_table) name_tableDelete(kind_table, S_evaluator);
    kind_table = nullptr;
    for (auto &r : kind_replacement) r = nullptr;
    for (auto &c : kind_routines) c = cached_routine{};
}

namespace {
s_object *replace_temporary(long k, evaluator_record *ev) {
    if (k < 0 || k >= MAX_NESTED_REPLACEMENTS) s_error(ev, "internal error: no temporary .A%ld", k);
    if (!temporaries[k]) init_o_names(MAX_NESTED_REPLACEMENTS, ev);
    return temporaries[k];
}
}  // namespace

void reset_replace_functions(evaluator_record *ev) {
    if (ev->replace_functions) name_tableDelete(ev->replace_functions, ev);
    ev->replace_functions = name_table_alloc(REPLACE_CACHE_NAMES, 1.5, CONSTANT_FRAME, ev);
}

namespace {
void set_replace_function(s_object *name, s_object *replacement, evaluator_record *ev) {
    if (!ev->replace_functions) reset_replace_functions(ev);
    name_enter(make_name(name->value.Char, ev), ev->replace_functions, -1,
               reinterpret_cast<long>(replacement), ev);
}
}  // namespace

// ---- forms ----------------------------------------------------------------------------

long replace_kind(s_object *call, evaluator_record *ev) {
    if (!kind_table) init_replace(ev);
    s_object *fe = element_at(call, 0);
    const char *text = function_text(fe, ev);
    if (!*text) return 0;
    return name_lookup(make_name(text, ev), kind_table, nullptr);
}

s_object *replacement_call(s_object *assignment, evaluator_record *ev) {
    s_object *lhs = element_at(assignment, 0);
    if (lhs && lhs->mode == TOK_NAME) return lhs;
    if (lhs && lhs->mode == TOK_DOTS_CALL) lhs = expand_dots(element_at(lhs, 0), ev);
    if (!lhs || lhs->mode != TOK_CALL)
        s_error(ev, "Left side of assignment can't be of mode %s", token_name(lhs ? lhs->mode : 0, ev));
    if (lhs->length < 2) s_error(ev, "Function with no argument on left of assignment");
    s_object *first = lhs->value.tree[1];
    if (!names_object(first)) {
        if (is_recursive_object(first)) return replace_expression(assignment, ev);
        long kind = replace_kind(lhs, ev);
        if (kind < FIRST_OBJECTLESS_KIND) s_error(ev, "Invalid assignment: no object name");
    }
    s_object *form = alcvec(TOK_CALL, lhs->length + 1, ev);
    for (long i = 0; i < lhs->length; i++) form->value.tree[i] = lhs->value.tree[i];
    form->value.tree[lhs->length] = S_void;
    return form;
}

s_object *replace_expression(s_object *assignment, evaluator_record *ev) {
    if (!assignment || (assignment->mode != TOK_EQ_ASSIGN && assignment->mode != TOK_ASSIGN &&
                        assignment->mode != TOK_SUPER_ASSIGN))
        s_error(ev, "Can't give expression of mode \"%s\" as replace expression",
                token_name(assignment ? assignment->mode : 0, ev));
    long depth = 0;
    s_object *target = element_at(assignment, 0);
    while (target && (target->mode == TOK_CALL || target->mode == TOK_DOTS_CALL)) {
        s_object *call = target->mode == TOK_DOTS_CALL ? element_at(target, 0) : target;
        if (!call || call->length < 2) s_error_call(call, ev, "Invalid expression on left of assignment");
        depth++;
        target = call->value.tree[1];
    }
    if (!names_object(target)) s_error(ev, "Invalid left-side of assignment: no object name");
    if (depth < 2) return assignment;
    if (depth >= MAX_NESTED_REPLACEMENTS)
        s_error(ev, "Can't have more than %ld nested replacements", MAX_NESTED_REPLACEMENTS);
    s_object *plan = alcvec(TOK_EXPRESSION, depth + 1, ev);
    s_object *level = element_at(assignment, 0);
    for (long k = 0; k < depth; k++) {
        s_object *call = level->mode == TOK_DOTS_CALL ? element_at(level, 0) : level;
        if (k == depth - 1) {
            plan->value.tree[k] = call;
        } else {
            s_object *copy = alcvec(call->mode, call->length, ev);
            copy->Class = call->Class;
            for (long i = 0; i < call->length; i++) copy->value.tree[i] = call->value.tree[i];
            copy->value.tree[1] = name_object(replace_temporary(k, ev)->value.Char, ev);
            plan->value.tree[k] = copy;
        }
        level = call->value.tree[1];
    }
    plan->value.tree[depth] = element_at(assignment, 1);
    return plan;
}

// ---- nested replacements ------------------------------------------------------------------

namespace {

// What a nested replacement made for itself alone goes when it ends, not
// with the frame, which a loop's iterations would fill: the plan and its
// copies of the calls with their temporaries' names (the innermost call
// and the value are the assignment's own), and the assignment node, whose
// count was taken while it held no counted element.
void release_plan(s_object *plan, s_object *node, evaluator_record *ev) {
    long m = plan->length - 1;
    for (long k = 0; k + 1 < m; k++) {
        s_object *copy = plan->value.tree[k];
        free_header(copy->value.tree[1], ev);
        free_object_in_frame(copy, ev->alloc_frame, true, ev);
    }
    free_object_in_frame(plan, ev->alloc_frame, true, ev);
    node->value.tree[0] = node->value.tree[1] = S_void;
    decr_ref_count(node, 1, ev->cur_frame_obj, ev);
}

}  // namespace

s_object *eval_nested_replacement(s_object *plan, s_object *assignment, int top_level,
                                  evaluator_record *ev) {
    long f = ev->cur_frame;
    long m = plan->length - 1;
    s_object *inner = plan->value.tree[m - 1];
    if (!is_recursive_object(inner))
        s_error_call(assignment, ev, "Invalid mode (\"%s\") for assignment expression",
                     token_name(inner->mode, ev));
    s_object *target = element_at(inner, 1);
    if (!target || target->mode != TOK_NAME)
        s_error_call(assignment, ev, "Invalid nested assignment: mode \"%s\", expected name",
                     token_name(target ? target->mode : 0, ev));
    s_object *object = find_local(target, nullptr, ev);
    if (!object && top_level) object = find_in_search_db(target->value.Char, 0, ev);
    if (!object)
        s_error(ev, "object \"%s\" must be assigned locally before replacement", target->value.Char);

    s_object *elements[2] = {S_void, S_void};
    s_object *node = new_node(TOK_ASSIGN, 2, elements, ev);
    incr_ref_count(node, 1, ev->cur_frame_obj, ev);

    // Bindings the temporaries had before (an enclosing nested replacement).
    s_object **saved = nullptr;
    s_object *r = nullptr;
    for (long k = m; k >= 1; k--) {
        s_object *t = replace_temporary(k - 1, ev);
        name_table *names = frame_names(f, ev);
        long slot = names ? name_lookup(t, names, nullptr) : 0;
        s_object *fo = ev->cur_frame_obj;
        if (slot >= 1 && slot <= fo->length && fo->value.tree[slot - 1] != unset_variable()) {
            if (!saved) saved = static_cast<s_object **>(S_alloc(m, sizeof(s_object *), ev));
            saved[k - 1] = header_copy(fo->value.tree[slot - 1], ev);
            fo->value.tree[slot - 1] = unset_variable();
        }
        s_object *v = Eval(plan->value.tree[k], f, ev);
        if (k == m) {
            // The value may be the slot header of the very object replaced
            // (a[[1]][[1]] <- a), which the backward pass changes in place.
            if (v->frame) v = s_header_for_object(v, nullptr, ev);
            r = v;
        }
        set_in_frame(f, v, t, ev);
    }
    if (r && r->value.Ptr) incr_ref_count(r, 1, ev->cur_frame_obj, ev);

    s_object *source = replace_temporary(m - 1, ev);
    // The steps' reports name the user's assignment, not .A0 <- ... forms.
    replacing_method_scope reporting(node, nullptr, assignment, ev, true);
    for (long k = 0; k < m; k++) {
        if (k == m - 1) {
            node->mode = assignment->mode;
            node->Class = assignment->Class;
        }
        node->value.tree[0] = plan->value.tree[k];
        node->value.tree[1] = name_object(source->value.Char, ev);
        if (node->mode == TOK_ASSIGN || node->mode == TOK_EQ_ASSIGN) {
            // The step's value is not used: as for a statement a loop drops,
            // the header made for it goes back at once.
            eval_check_signals(ev);
            recovering([&] { eval_assign(node, ev, true); });
        } else {
            recovering([&] { Eval(node, f, ev); });
        }
        // The name was made for this step alone.
        free_header(node->value.tree[1], ev);
        node->value.tree[1] = S_void;
        long index = k == 0 ? m - 1 : k - 1;  // the temporary just used as source
        name_table *names = frame_names(f, ev);
        long slot = names ? name_lookup(source, names, nullptr) : 0;
        s_object *fo = ev->cur_frame_obj;
        if (saved && saved[index]) {
            set_in_frame(f, saved[index], source, ev);
        } else if (slot >= 1 && slot <= fo->length) {
            s_object *held = fo->value.tree[slot - 1];
            fo->value.tree[slot - 1] = unset_variable();
            if (held != unset_variable())
                decr_ref_count(held, recursive_level(held), k > 0 ? fo : nullptr, ev);
        }
        source = replace_temporary(k, ev);
    }
    node->mode = TOK_ASSIGN;
    if (r) decr_ref_count(r, 1, nullptr, ev);
    release_plan(plan, node, ev);
    return r;
}

// ---- function lookup for replacements --------------------------------------------------------

namespace {
s_object *find_replacement_function(s_object *f, s_object **body, s_object **method,
                                    name_table **formals, s_object **replacement,
                                    evaluator_record *ev) {
    if (!ev->replace_functions) reset_replace_functions(ev);
    s_object *fname = make_name(f->value.Char, ev);
    long cached = name_lookup(fname, ev->replace_functions, nullptr);
    s_object *repl = cached ? reinterpret_cast<s_object *>(cached)
                            : make_name((std::string(f->value.Char) + "<-").c_str(), ev);
    if (replacement) *replacement = repl;
    s_object *fn = find_function(repl, body, method, formals, ev);
    if (fn && !cached) set_replace_function(fname, repl, ev);
    return fn;
}
}  // namespace

// ---- do_replace -------------------------------------------------------------------------------

s_object *do_replace(s_object *assignment, s_object *object, s_object *call, int permanent,
                     s_object **value, s_object *name, long kind, evaluator_record *ev) {
    s_object *fe = element_at(call, 0);
    if (!is_name_object(fe)) s_error_call(call, ev, "Invalid replacement expression");
    long object_frame = object && object->frame ? which_frame(object->frame, 0, ev) : ev->cur_frame;
    call->value.tree[call->length - 1] = element_at(assignment, 1);

    s_object *function = nullptr, *body = nullptr, *method = nullptr, *repl = nullptr;
    name_table *formals = nullptr;
    methods_generic *generic = nullptr;
    const char *value_arg = value_name->value.Char;
    if (kind > 0) {
        repl = replacement_name(kind, ev);
        generic = get_generic(repl, ev);
        if (generic) {
            function = generic->function;
            formals = eval_st().use_args_table ? generic->formals : nullptr;
        }
    } else {
        function = find_replacement_function(fe, &body, &method, nullptr, &repl, ev);
        if (!function) s_error(ev, "couldn't find assignment function for \"%s\"", fe->value.Char);
        long nf = formal_count(function);
        if (nf > 0 && function->value.tree[nf - 1]->name) value_arg = function->value.tree[nf - 1]->name;
        generic = get_generic(repl, ev);
    }

    if (function) {
        long nf = formal_count(function);
        long na = call->length - 1;
        s_object *use_call = call;
        bool made_call = false;
        if (formal_is_dots(function) || nf != na) {
            use_call = alcvec(TOK_CALL, call->length, ev);
            use_call->value.tree[0] = name_object(repl->value.Char, ev);
            for (long i = 1; i < call->length - 1; i++) use_call->value.tree[i] = call->value.tree[i];
            s_object *v = header_copy(*value, ev);
            v->name = const_cast<char *>(value_arg);
            use_call->value.tree[call->length - 1] = v;
            made_call = true;
        }
        long rf = match_call_args(function, use_call, 0, formals, ev);
        s_object *fo = ev->cur_frame_obj;
        bool bound = object_bound(object);
        if (bound) fo->Class = s_replace_class();
        else incr_ref_count(object, 1, fo, ev);
        s_object *ref = header_copy(object, ev);
        ref->Type = S_TYPE_REFERENCE;
        ref->name = Empty_name->value.Char;
        if (fo->length >= 1) fo->value.tree[0] = ref;
        set_frame_function(rf, function, ev);
        s_object *mbody = body ? body : element_at(function, function->length - 1);
        bool builtin = false;
        if (generic) {
            int opened = 1;
            mbody = select_method(repl, use_call, &opened, ev);
            if (!mbody && kind == 0)
                s_error(ev, "Couldn't find a replacement method for \"%s\"", repl->value.Char);
            if (!mbody || (kind > 0 && mbody->mode == TOK_INTERNAL)) builtin = true;
        }
        if (builtin) {
            pop_frame(eval_st().free_pop_frame_void ? nullptr : S_void, ev);
        } else {
            set_in_frame(rf, *value, make_name(value_arg, ev), ev);
            s_object *result = mbody;
            if (is_code(mbody)) {
                // Its reports name the user's assignment, as the built-in
                // replacements' do, not the call image foo(x, value).
                replacing_method_scope reporting(use_call, nullptr, assignment, ev);
                result = recovering([&] { return Eval(mbody, rf, ev); });
            }
            if (return_pending(rf, ev)) {
                result = return_value_of(rf, ev);
                set_return_value(rf, S_void, ev);
            }
            if (bound && result && result->value.Ptr && result->value.Ptr == object->value.Ptr) {
                result = pop_frame(result, ev);
                become(object, result);
                return object;
            }
            if (bound && generic && result && result->Class != object->Class) {
                static s_object *signature = nullptr;
                if (!signature) signature = make_name(".Signature", ev);
                s_object *sig = find_local(signature, nullptr, ev);
                if (sig && sig->mode == S_MODE_CHAR && sig->length > 0) {
                    const char *cls = sig->value.String[0];
                    class_record *target = get_s_class(cls, ev);
                    if (target && target != object->Class && std::strcmp(cls, "ANY") != 0 &&
                        !inherits_directly(object->Class, target, ev))
                        result = promote_contained_replacement(object, result, ev);
                }
            } else if (bound && result && result->value.Ptr &&
                       (mode_is_atomic(result->mode) || result->mode == S_MODE_STRUCTURE ||
                        (is_language_mode(result->mode) && !is_leaf_language_mode(result->mode))) &&
                       get_storage_frame(result, ev) >= ev->alloc_frame) {
                // The value must live as long as the object: a plain vector's
                // block moves to the object's frame, but the texts of a
                // character vector and the elements of a structure lie in
                // blocks of their own in the frame popped below, so those
                // values are copied there whole.
                scoped_alloc_frame to_object(object_frame, ev);
                if (result->map) move_mapped_data(result, ev);
                else if (mode_is_atomic(result->mode) && result->mode != S_MODE_CHAR)
                    s_move_block(result->value.Ptr, ev);
                else
                    result = copy_data(result, nullptr, ev);
            }
            result = pop_frame(result, ev);
            if (made_call) free_header(use_call, ev);
            return result;
        }
    }

    long first = kind < FIRST_OBJECTLESS_KIND ? 2 : 1;
    s_object *result = builtin_replace(assignment, object, call->value.tree + first,
                                       call->length - 1 - first, *value, name, kind, ev);
    if (permanent && ev->cur_frame >= 2 && result && object_frame < 1)
        result = db_move_value(result, frame_object_of(1, ev), ev);
    if (s_check_on(ev)) {
        if (result == object && result) result->Type = S_TYPE_REFERENCE;
        if (result)
            if (const char *problem = check_object(result, ev))
                s_error(ev, "Bad dataset after replacement operation: %s", problem);
        check_this_arena("after replacement", ev->alloc_frame, ev);
    }
    return result;
}

// ---- one element in a function's frame --------------------------------------------------------

s_object *assign_one_element(s_object *node, evaluator_record *ev, bool dropped) {
    s_object *lhs = node->length >= 2 ? node->value.tree[0] : nullptr;
    if (!lhs || lhs->mode != TOK_CALL || lhs->length != 3) return nullptr;
    long f = ev->cur_frame;
    if (f < 1 || s_check_on(ev)) return nullptr;
    long kind = element_kind(lhs->value.tree[0]);
    s_object *target = lhs->value.tree[1], *a = lhs->value.tree[2];
    if (!kind || !is_name_object(target) || (target->value.Char[0] == '.' && target->value.Char[1] == '.'))
        return nullptr;
    if (!is_real_value(a) || (a->name && *a->name) || a->mode == TOK_DOTS_CALL ||
        (a->mode == TOK_NAME && a->value.Char[0] == '.' && std::strcmp(a->value.Char, "...") == 0))
        return nullptr;
    if (!kind_table) init_replace(ev);
    s_object *repl = replacement_name(kind, ev);
    s_object *old = nullptr;
    // The frame's table, fetched again only after S code has run.
    name_table *table = frame_names(f, ev);
    if (ev->cur_frame_obj->Class == s_replace_class() || replacement_generic(repl, ev) ||
        !(old = bound_value(target, table, ev)))
        return nullptr;
    // At the top level the object is frame 1's: a replacement the old rule
    // makes permanent takes the general road.
    bool top = f == 1;
    if (top && top_replacement_permanent(target, ev)) return nullptr;

    // The general road's order: the value, the object, then the subscript.
    // S code run by the value may have rebound the object or made the
    // replacement generic.
    bool ran_code = false;
    s_object *v = argument_value(node->value.tree[1], f, &ran_code, ev);
    if (ran_code) {
        table = frame_names(f, ev);
        if (!(old = bound_value(target, table, ev)) || ev->cur_frame_obj->Class == s_replace_class() ||
            replacement_generic(repl, ev))
            return general_element_assign(node, kind, v, ev);
    }
    // The value gets a header and a count of its own where it may share the
    // object's values (x[2] <- x, l[[1]] <- l, a list value), so that the
    // change does not reach it, and where the subscript or a replacement
    // method may run S code, which may rebind the value's name or bind the
    // value in a frame that frees it when it ends.  Otherwise a single
    // atomic value of another block is read before anything changes, and a
    // list stores a header of its own for it.
    s_object *read = !is_code(a) ? a
                     : a->mode == TOK_NAME && static_cast<signed char>(a->value.Char[0]) > 'Z'
                         ? bound_value(a, table, ev)
                         : nullptr;
    // A subscript computed without evaluating anything (length(l) + 1) is
    // as plain as a constant.
    direct_value::scalar number;
    bool numbered = !read && a->mode == TOK_CALL && number_at_hand(a, table, target, old, &number, ev);
    bool plain_subscript = read != nullptr || numbered;
    bool shares = !plain_subscript || !mode_is_atomic(v->mode) || v == old ||
                  (v->value.Ptr && v->value.Ptr == old->value.Ptr) || !has_plain_class(old, ev);
    if (!shares && is_real_value(v)) {
        // The element road of builtin_replace, without its argument list:
        // the quick-call words name this assignment while the store runs
        // (for the messages of its errors), as the routine's call would.
        s_object *name = ev->quick_name, *call = ev->quick_call;
        long frame = ev->quick_frame;
        ev->quick_call = node;
        ev->quick_frame = f;
        ev->quick_name = repl;
        bool element = kind == 3;
        bool done = numbered ? replace_element_at(old, scalar_position(number), v, element, ev)
                             : replace_one_element(old, read, v, element, ev);
        ev->quick_name = name;
        ev->quick_call = call;
        ev->quick_frame = frame;
        if (done) {
            ev->internal_index = kind;
            keep_binding(old, top, ev);
            return v;
        }
    }
    bool own_header = false;  // v is a header made here, which nothing else ever holds
    if (shares) {
        if (v->frame) {
            v = s_header_for_object(v, nullptr, ev);
            own_header = true;
        }
        incr_ref_count(v, 1, ev->cur_frame_obj, ev);
    }
    s_object *replaced = builtin_replace(node, old, lhs->value.tree + 2, 1, v, target, kind, ev, read,
                                         numbered ? &number : nullptr);
    // As assign_obj: the object changed in place stays bound as it is.  In
    // frame 1 only a plain list or vector may: it is bound again otherwise,
    // as a changed function must be seen by the cached look-ups.
    if (replaced == old && (!top || (plain_data(old) && has_plain_class(old, ev))))
        keep_binding(old, top, ev);
    else
        assign_obj(target, replaced, old, 0, ev);
    if (shares) decr_ref_count(v, 1, nullptr, ev);
    if (dropped && own_header) {
        release_own_value(v, f, ev);
        return S_void;
    }
    return v;
}
