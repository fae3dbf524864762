// This file implements the method tables of generic functions and the
// selection of methods by signature.  A table is built on the first call of
// a generic by merging its M#<generic> objects from every meta database
// (the earliest on the search list wins a signature); it maps whole tuples
// of class numbers to positions, so no two signatures can share a key
// however many classes or arguments there are.  Selection tries the exact
// signature, then the group generics, then the inherited search over each
// argument's is-relations, and caches what it found beside the real entries.
#include "classes/methods.h"
#include "classes/classes_state.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "classes/classes.h"
#include "classes/paths.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage.h"
#include "storage/storage_types.h"
#include "language/language.h"

namespace {

constexpr int32_t ANY_NUMBER = 1;


// Every table built in the session; the generics table only points at them.
std::vector<std::unique_ptr<methods_generic>> &all_tables() {
    return class_st().tables;
}

// Markers by address only.
const int32_t pending_word = 0, building_word = 0;
long building_marker() { return reinterpret_cast<long>(&building_word); }

int32_t switch_value(int32_t &sw, int32_t *value) {
    int32_t old = sw;
    if (*value >= 0) sw = *value;
    *value = old;
    return old;
}

s_object *kept(s_object *x, evaluator_record *ev) { return permanent_copy(x, ev); }

s_object *strings_of(const std::vector<const char *> &texts, evaluator_record *ev) {
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(texts.size()), ev);
    for (size_t i = 0; i < texts.size(); i++) v->value.String[i] = make_name(texts[i], ev)->value.Char;
    set_perm_ref(v, cons_frame, ev);
    return v;
}

bool is_of_class(s_object *x, class_record *cl, evaluator_record *ev) {
    return x && x->Class && cl && (x->Class == cl || class_extends(x->Class, cl, ev));
}

bool empty(s_object *x) { return !x || x->mode == S_MODE_NULL || x->length == 0; }

s_object *component(s_object *x, long i) {
    return x && mode_is_recursive(x->mode) && i < x->length ? x->value.tree[i] : nullptr;
}

// The stored form of a method definition: a function's body, a semantic
// method's first element, a method reference as it is.
s_object *method_definition_body(s_object *definition, evaluator_record *ev) {
    if (is_of_class(definition, s_methodRef_class(), ev)) return kept(definition, ev);
    if (definition && definition->mode == S_MODE_FUNCTION && definition->length > 0) {
        s_object *body = definition->value.tree[definition->length - 1];
        if (body && body->mode == TOK_COMMENT_EXPR && body->length > 1) body = body->value.tree[1];
        return kept(body, ev);
    }
    if (is_of_class(definition, s_semanticMethod_class(), ev) && definition->length > 0)
        return kept(definition->value.tree[0], ev);
    s_error(ev, "Can't use an object of class \"%s\" as a method definition",
            definition && definition->Class ? definition->Class->name : "NULL");
}

// A class whose objects are structures: "structure" and the engine's array,
// time-series, category and named classes, the classes extending them, and
// classes with a structure for prototype.
bool class_of_structures(class_record *cl, evaluator_record *ev) {
    for (class_record *s : {s_structure_class(), s_matrix_class(), s_array_class(), s_ts_class(), s_category_class(),
                            s_named_class()})
        if (s && (cl == s || class_extends(cl, s, ev))) return true;
    return cl->prototype && cl->prototype->mode == S_MODE_STRUCTURE;
}

// Stores a method at a position under its signature (class names or
// numbers, w of them; the rest ANY); the signature index gets the entry.
void store_method(methods_generic *t, s_object *names, const int32_t *numbers, long w,
                  long position, s_object *definition, bool given_body, int32_t db_key,
                  int32_t row, bool inherited, evaluator_record *ev) {
    long n = t->n_signature;
    if (w > n) s_error(ev, "generic has only  %d args, supplied a method with %d", static_cast<int>(n),
                       static_cast<int>(w));
    signature_tuple key(static_cast<size_t>(n), ANY_NUMBER);
    s_object *signature;
    if (names) {
        std::vector<const char *> texts;
        bool for_structures = false;
        for (long j = 0; j < w; j++) {
            class_record *cl = make_s_class(names->value.String[j], 1, ev);
            complete_class(cl, ev);
            key[static_cast<size_t>(j)] = cl->number;
            texts.push_back(cl->name);
            for_structures = for_structures || class_of_structures(cl, ev);
        }
        if (for_structures && !inherited) t->structure_methods++;
        signature = strings_of(texts, ev);
    } else {
        std::vector<const char *> texts;
        for (long j = 0; j < w; j++) {
            key[static_cast<size_t>(j)] = numbers[j];
            texts.push_back(class_by_number(numbers[j])->name);
        }
        signature = strings_of(texts, ev);
    }
    if (w == 0) key.assign(static_cast<size_t>(n), ANY_NUMBER);
    if (static_cast<size_t>(position) > t->methods.size()) t->methods.resize(static_cast<size_t>(position));
    method_entry &m = t->methods[static_cast<size_t>(position - 1)];
    m.definition = given_body ? definition : method_definition_body(definition, ev);
    m.formals = nullptr;
    m.db_key = db_key;
    m.row = row;
    m.signature = signature;
    m.key = key;
    t->index[key] = 2 * position + (inherited ? 1 : 0);
}

// ---- building a table ------------------------------------------------------------

struct found_object {
    s_object *object;
    long db;
};

const char *database_name(long db, evaluator_record *ev) {
    const s_upcalls &s = upcalls();
    const char *name = s.meta_describe ? s.meta_describe(db, ev).name : nullptr;
    return name ? name : "";
}

// A function whose body dispatches: standardGeneric("name"), or the
// internal call of the dispatch routine a generic's body is.
bool dispatches(s_object *function) {
    if (function->mode != S_MODE_FUNCTION || function->length < 1) return false;
    s_object *body = function->value.tree[function->length - 1];
    if (body && body->mode == TOK_COMMENT_EXPR && body->length > 1) body = body->value.tree[1];
    if (!body || body->length < 1 || !body->value.tree[0]) return false;
    s_object *head = body->value.tree[0];
    if (body->mode == TOK_CALL)
        return head->mode == S_MODE_NAME && std::strcmp(head->value.Char, "standardGeneric") == 0;
    return body->mode == TOK_DOT_CALL && head->name && std::strcmp(head->name, "S_c_use_method") == 0;
}

s_object *group_from_meta(s_object *name, evaluator_record *ev) {
    const s_upcalls &s = upcalls();
    if (!s.meta_read) return Empty_name;
    for (long p = -1; p < ev->n_search; p++) {
        long d = meta_db_at(p, ev);
        if (d == -3) continue;
        s_object *groups = s.meta_read("Groups", d, ev);
        if (!groups || groups->mode != S_MODE_CHAR) continue;
        long half = groups->length / 2;
        for (long i = 0; i < half; i++)
            if (std::strcmp(groups->value.String[i], name->value.Char) == 0)
                return make_name(groups->value.String[half + i], ev);
    }
    return Empty_name;
}

methods_generic *build_table(s_object *name, evaluator_record *ev) {
    const s_upcalls &s = upcalls();
    std::string meta_name = std::string("M#") + name->value.Char;
    std::vector<found_object> found;
    s_object *signatures = nullptr, *group = nullptr, *generic = nullptr;
    long total = 0;
    bool has_default = false;
    for (long p = -1; s.meta_read && p < ev->n_search; p++) {
        long d = meta_db_at(p, ev);
        if (d == -3) continue;
        s_object *m = s.meta_read(meta_name.c_str(), d, ev);
        if (!m || m->mode == S_MODE_FUNCTION) continue;
        if (!is_of_class(m, s_methodsGeneric_class(), ev) || !mode_is_recursive(m->mode) || m->length < 10) {
            const char *db = database_name(d, ev);
            s_warning(ev, "Invalid method structure for \"%s\" on database %s ignored: use deleteMethods(\"%s\", \"%s\") to remove it",
                      name->value.Char, db, name->value.Char, db);
            continue;
        }
        found.push_back({m, d});
        total += component(m, 1) ? component(m, 1)->length : 0;
        if (!group && !empty(component(m, 8))) group = m->value.tree[8];
        if (!generic && component(m, 7) && component(m, 7)->mode == S_MODE_FUNCTION) generic = m->value.tree[7];
        s_object *sig = component(m, 0);
        if (!empty(sig) && (!signatures || (component(sig, 0) && component(signatures, 0) &&
                                            component(sig, 0)->length > component(signatures, 0)->length)))
            signatures = sig;
        if (!empty(component(m, 5))) has_default = true;
    }
    s_object *function = nullptr;
    if (found.empty() || !has_default) {
        function = find_s_function(name->value.Char, ev);
        // The generic itself is no default: its body would dispatch again.
        if (function && found.size() > 0 && dispatches(function)) function = nullptr;
        if (found.empty() && !function)
            s_error(ev, "No methods and no function definition for claimed generic \"%s\"", name->value.Char);
    }
    auto table = std::make_unique<methods_generic>();
    methods_generic *t = table.get();
    // The name given may be a node of a parse tree: the table keeps the
    // interned name, which lives as long as the session.
    t->name = make_name(name->value.Char, ev);
    t->group = group ? make_name(coevec(group, S_MODE_CHAR, 0, 0, ev)->value.String[0], ev)
                     : get_group_generic(name, ev);
    if (signatures) {
        if (signatures->mode != S_MODE_LIST || signatures->length < 3)
            s_error(ev, "internal error: the method signatures for \"%s\" should be a list of >=3 items & wasn't",
                    name->value.Char);
        s_object *pos = coevec(signatures->value.tree[0], S_MODE_INT, 0, 0, ev);
        for (long j = 0; j < pos->length; j++) t->positions.push_back(pos->value.Long[j]);
        s_object *arg_names = signatures->length > 3 ? coevec(signatures->value.tree[3], S_MODE_CHAR, 0, 0, ev)
                                                     : nullptr;
        for (long j = 0; j < pos->length; j++)
            t->arg_names.push_back(arg_names && j < arg_names->length ? make_name(arg_names->value.String[j], ev)
                                                                      : Empty_name);
    }
    // A group with more signature arguments lends its positions and names.
    for (s_object *g = t->group; g && g != Empty_name && *g->value.Char;) {
        methods_generic *gt = get_generic(g, ev);
        if (!gt) break;
        if (gt->positions.size() > t->positions.size()) {
            t->positions = gt->positions;
            t->arg_names = gt->arg_names;
        }
        t->structure_methods += gt->structure_methods;
        g = gt->group;
    }
    t->n_signature = static_cast<int32_t>(t->positions.size());
    t->signature_positions = t->positions.data();
    s_object *def_function = generic ? generic : function;
    if (def_function) {
        t->function = kept(def_function, ev);
        t->body = t->function->length > 0 ? t->function->value.tree[t->function->length - 1] : nullptr;
    }
    t->methods.reserve(static_cast<size_t>(total + 1));
    t->methods.resize(1);
    long count = 1;
    // From the last database to the first: the earliest on the search list wins.
    for (auto f = found.rbegin(); f != found.rend(); ++f) {
        s_object *m = f->object;
        const s_upcalls &sv = upcalls();
        int32_t db_key = sv.meta_describe ? sv.meta_describe(f->db, ev).identity[0] : 0;
        s_object *sig = component(m, 0);
        s_object *defs = component(m, 1);
        if (!empty(sig)) {
            if (sig->mode != S_MODE_LIST || sig->length < 3)
                s_error(ev, "internal error: the method signatures for \"%s\" should be a list of >=3 items & wasn't",
                        name->value.Char);
            long w = component(sig, 0)->length;
            if (w > 0) {
                s_object *classes = coevec(sig->value.tree[1], S_MODE_CHAR, 0, 1, ev);
                if (classes->length % w != 0)
                    s_error(ev, "Expected a signatures table for \"%s\" of %ld items each; length (%d) not a multiple",
                            name->value.Char, w, static_cast<int>(classes->length));
                long rows = classes->length / w;
                long n_defs = defs ? defs->length : 0;
                if (rows != n_defs)
                    s_error(ev, "Inconsistent no. of signatures, definitions (%ld, %ld) for \"%s\"", rows, n_defs,
                            meta_name.c_str());
                for (long r = 0; r < rows; r++) {
                    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
                    s_object *row = alcvec(S_MODE_CHAR, w, ev);
                    for (long j = 0; j < w; j++) row->value.String[j] = classes->value.String[r * w + j];
                    store_method(t, row, nullptr, w, count + 1, defs->value.tree[r], false, db_key,
                                 static_cast<int32_t>(r), false, ev);
                    count++;
                }
            }
        }
        if (!empty(component(m, 5))) {
            store_method(t, nullptr, nullptr, 0, 1, m->value.tree[5], false, db_key, 0, false, ev);
            t->methods[0].signature = strings_of({}, ev);
        }
    }
    if (!t->methods[0].definition && function) {
        store_method(t, nullptr, nullptr, 0, 1, function, false, 0, 0, false, ev);
        t->methods[0].signature = strings_of({}, ev);
    }
    t->name_vector = strings_of({name->value.Char}, ev);
    all_tables().push_back(std::move(table));
    return t;
}

// ---- selection -------------------------------------------------------------------

// A candidate class of one argument.
struct candidate {
    class_record *cls;
    bool needs_test;  // a test method or an indirect path decides
};

std::vector<candidate> candidates_of(class_record *K, bool own_only, evaluator_record *) {
    std::vector<candidate> out;
    out.push_back({K, false});
    if (own_only) return out;
    bool skip_paths = K->is_virtual && !K->prototype && K->number > 0 && get_old_inheritance(K->number);
    if (!skip_paths)
        for (int32_t at = K->first_path - 1; const path_data *p = path_record(at); at = p->next)
            if (p->distance >= 0 && p->target && p->target->number > 0)
                out.push_back({p->target, p->test != nullptr || p->data_offset == -1});
    if (K->number != ANY_NUMBER) out.push_back({s_ANY_class(), false});
    return out;
}

// Position of a real (or, when accepted, inherited) entry; 0 when none.
long lookup_key(methods_generic *t, const signature_tuple &key, bool accept_inherited) {
    auto it = t->index.find(key);
    if (it == t->index.end()) return 0;
    if ((it->second & 1) && !accept_inherited) return 0;
    return it->second / 2;
}

// The group table and position of a real, non-default group method.
long lookup_group(methods_generic *t, const signature_tuple &key, methods_generic **in,
                  evaluator_record *ev) {
    int depth = 0;
    for (s_object *g = t->group; g && g != Empty_name && *g->value.Char && depth < 50; depth++) {
        methods_generic *gt = get_generic(g, ev);
        if (!gt || gt == t) return 0;
        signature_tuple gk = key;
        gk.resize(static_cast<size_t>(gt->n_signature), ANY_NUMBER);
        long pos = lookup_key(gt, gk, false);
        if (pos > 1) {
            *in = gt;
            return pos;
        }
        g = gt->group;
    }
    return 0;
}

// Copies a group method into the own table; its new position.
long copy_group_method(methods_generic *t, methods_generic *gt, long gpos, const signature_tuple &key,
                       bool inherited, evaluator_record *ev) {
    const method_entry &from = gt->methods[static_cast<size_t>(gpos - 1)];
    long position = static_cast<long>(t->methods.size()) + 1;
    method_entry copy = from;
    copy.key = key;
    copy.formals = nullptr;  // built again against this generic's formals
    t->methods.push_back(copy);
    t->index[key] = 2 * position + (inherited ? 1 : 0);
    (void)ev;
    return position;
}

bool stands_for_missing(s_object *x) {
    return !x || x == S_void || x->mode == S_MODE_MISSING || x->Class == s_missing_class();
}

void coerce_inherited(methods_generic *t, s_object **objects, long n, const signature_tuple &target,
                      method_selection &out, evaluator_record *ev) {
    for (long j = 0; j < n && static_cast<size_t>(j) < target.size(); j++) {
        s_object *x = objects[j];
        int32_t to = target[static_cast<size_t>(j)];
        if (stands_for_missing(x) || !x->Class || x->Class->number == to || to == ANY_NUMBER) continue;
        class_record *T = class_by_number(to);
        if (class_st().use_needs_coerce && !needs_coerce_for_dispatch(x->Class, T, 0, ev)) continue;
        s_object *y = as_class(x, T, 0, ev);
        if (!y)
            s_error(ev, "internal error: couldn't coerce argument %s to \"%s\"",
                    static_cast<size_t>(j) < t->arg_names.size() ? t->arg_names[static_cast<size_t>(j)]->value.Char
                                                                 : "",
                    T->name);
        if (y != x) {
            objects[j] = y;
            out.coerced.resize(static_cast<size_t>(n), 0);
            out.coerced[static_cast<size_t>(j)] = 1;
        }
    }
}

}  // namespace

// ---- interfaces --------------------------------------------------------------------

s_object *find_s_function(const char *name, evaluator_record *ev) {
    return upcalls().find_function(make_name(name, ev), nullptr, nullptr, nullptr, ev);
}

long generic_pending_marker() { return reinterpret_cast<long>(&pending_word); }

methods_generic *get_generic(s_object *name, evaluator_record *ev) {
    if (!ev->generics || !name || name->mode != S_MODE_NAME) return nullptr;
    int32_t slot = -1;
    long value = name_lookup(name, ev->generics, &slot);
    if (value == 0 || value == building_marker()) return nullptr;
    if (value != generic_pending_marker()) return reinterpret_cast<methods_generic *>(value);
    name_enter(name, ev->generics, slot, building_marker(), ev);
    methods_generic *t = build_table(name, ev);
    name_enter(name, ev->generics, -1, reinterpret_cast<long>(t), ev);
    return t;
}

bool structure_methods_possible(s_object *name, evaluator_record *ev) {
    if (!ev->generics || !name) return false;
    long value = name_lookup(name, ev->generics, nullptr);
    if (value == 0 || value == building_marker()) return false;
    return value == generic_pending_marker() || reinterpret_cast<methods_generic *>(value)->structure_methods > 0;
}

s_object *get_group_generic(s_object *name, evaluator_record *ev) {
    if (ev->generics) {
        long value = name_lookup(name, ev->generics, nullptr);
        if (value && value != building_marker() && value != generic_pending_marker())
            return reinterpret_cast<methods_generic *>(value)->group;
    }
    return group_from_meta(name, ev);
}

method_selection locate_method_signature(class_record **classes, long n, s_object **objects,
                                         methods_generic *t, evaluator_record *ev) {
    method_selection out;
    out.table = t;
    // The call's signature, in storage kept between calls (one evaluating
    // thread): a repeated call costs one hash lookup and no allocation.
    signature_tuple &key = class_st().key;
    key.assign(static_cast<size_t>(t->n_signature), ANY_NUMBER);
    for (long j = 0; j < n && j < t->n_signature; j++) {
        class_record *cl = classes[j] ? classes[j] : s_ANY_class();
        complete_class(cl, ev);
        if (!cl->number) make_s_class(cl->name, 1, ev);
        key[static_cast<size_t>(j)] = cl->number;
    }
    long pos = lookup_key(t, key, true);
    if (!pos) {
        methods_generic *gt = nullptr;
        if (long gpos = lookup_group(t, key, &gt, ev))
            pos = copy_group_method(t, gt, gpos, key, false, ev);
    }
    if (pos) {
        const method_entry &m = t->methods[static_cast<size_t>(pos - 1)];
        if (pos > 1 && m.key != key && objects) coerce_inherited(t, objects, n, m.key, out, ev);
        out.position = pos;
        out.signature = m.signature;
        if (!m.signature && pos > 1) s_warning(ev, "no .Signature defined for this \"%s\" method", t->name->value.Char);
        return out;
    }

    // The inherited search: the first argument outermost, the last varied
    // first.  Tests and coercions may dispatch again: the call's key is
    // kept apart from the shared storage.
    const signature_tuple own_key = key;
    long w = t->n_signature < n ? t->n_signature : n;
    bool coerce_generic = std::strcmp(t->name->value.Char, "coerce") == 0;
    std::vector<std::vector<candidate>> lists;
    for (long j = 0; j < w; j++)
        lists.push_back(candidates_of(classes[j] ? classes[j] : s_ANY_class(), coerce_generic && j == 1, ev));
    std::vector<s_object *> stand_ins;
    // Prototypes stand in for absent arguments in tests only: nothing of
    // the caller's is coerced then.
    s_object **given = objects;
    if (!objects) {
        for (long j = 0; j < w; j++) {
            class_record *cl = classes[j];
            stand_ins.push_back(cl && cl->prototype ? cl->prototype : S_void);
        }
        objects = stand_ins.data();
    }
    std::vector<size_t> at(static_cast<size_t>(w), 0);
    signature_tuple probe(static_cast<size_t>(t->n_signature), ANY_NUMBER);
    methods_generic *hit_table = nullptr;
    long hit = 0;
    bool conditional = false;  // a test method decided a candidate: the answer is per object
    while (w > 0) {
        for (long j = 0; j < w; j++) probe[static_cast<size_t>(j)] = lists[static_cast<size_t>(j)][at[static_cast<size_t>(j)]].cls->number;
        methods_generic *in = t;
        long p = lookup_key(t, probe, false);
        if (!p) p = lookup_group(t, probe, &in, ev);
        if (p) {
            bool accepted = true;
            for (long j = 0; j < w && accepted; j++) {
                const candidate &c = lists[static_cast<size_t>(j)][at[static_cast<size_t>(j)]];
                if (!c.needs_test) continue;
                s_object *x = objects[j];
                if (!x) s_error(ev, "internal error: no arg object to test");
                if (stands_for_missing(x)) continue;
                clear_is_test_conditional();
                if (!isObjectIndex(x, c.cls->number, classes[j], ev)) accepted = false;
                if (last_is_test_conditional()) conditional = true;
            }
            if (accepted) {
                hit = p;
                hit_table = in;
                break;
            }
        }
        long j = w - 1;
        while (j >= 0 && ++at[static_cast<size_t>(j)] == lists[static_cast<size_t>(j)].size()) {
            at[static_cast<size_t>(j)] = 0;
            j--;
        }
        if (j < 0) break;
    }
    if (!hit) {
        hit = 1;
        hit_table = t;
        probe.assign(static_cast<size_t>(t->n_signature), ANY_NUMBER);
    }
    bool cache = (class_st().can_store_flag || hit > 1) && !conditional;
    if (given && hit > 1) coerce_inherited(t, given, n, probe, out, ev);
    if (!cache) {
        out.table = hit_table;
        out.position = hit;
        out.signature = hit_table->methods[static_cast<size_t>(hit - 1)].signature;
        return out;
    }
    long position = hit;
    if (hit_table != t) {
        position = copy_group_method(t, hit_table, hit, probe, false, ev);
        std::vector<const char *> texts;
        for (int32_t c : probe) texts.push_back(class_by_number(c)->name);
        t->methods[static_cast<size_t>(position - 1)].signature = strings_of(texts, ev);
    }
    if (t->index.find(own_key) == t->index.end()) t->index[own_key] = 2 * position + 1;
    out.position = position;
    out.signature = t->methods[static_cast<size_t>(position - 1)].signature;
    return out;
}

s_object *ensure_method_body(s_object **slot, evaluator_record *ev) {
    s_object *d = *slot;
    if (d && is_of_class(d, s_methodRef_class(), ev)) {
        s_object *names = coevec(d, S_MODE_CHAR, 0, 0, ev);
        s_object *f = names && names->length > 0 ? find_s_function(names->value.String[0], ev) : nullptr;
        if (f) *slot = method_definition_body(f, ev);
    }
    return *slot;
}

s_object *method_at(methods_generic *t, long position, name_table **formals, evaluator_record *ev) {
    if (position < 1 || static_cast<size_t>(position) > t->methods.size()) return nullptr;
    method_entry &m = t->methods[static_cast<size_t>(position - 1)];
    ensure_method_body(&m.definition, ev);
    if (formals) *formals = m.formals;
    return m.definition;
}

uint32_t signature_key(const signature_tuple &numbers, uint32_t base) {
    uint32_t key = numbers.empty() ? 0 : static_cast<uint32_t>(numbers[0]);
    uint32_t power = 1;
    for (size_t j = 1; j < numbers.size(); j++) {
        power *= base;
        key += power * static_cast<uint32_t>(numbers[j] - 1);
    }
    return key;
}

int mtable_walk(methods_generic *t, int32_t *numbers, long max, long *slot, long *value) {
    // The index is not changed during a walk, so its order stands.
    long at = *slot < 0 ? 0 : *slot + 1;
    auto it = t->index.begin();
    for (long i = 0; i < at && it != t->index.end(); i++) ++it;
    if (it == t->index.end()) {
        *slot = -1;
        return 0;
    }
    *slot = at;
    if (value) *value = it->second;
    long n = std::min<long>(max, static_cast<long>(it->first.size()));
    for (long j = 0; j < n; j++) numbers[j] = it->first[static_cast<size_t>(j)];
    return 1;
}

void set_method_formals(methods_generic *t, long position, name_table *formals) {
    if (position >= 1 && static_cast<size_t>(position) <= t->methods.size())
        t->methods[static_cast<size_t>(position - 1)].formals = formals;
}

s_object *find_default_method(methods_generic *t, name_table **formals, evaluator_record *ev) {
    if (formals) *formals = nullptr;
    if (!t || t->methods.empty()) return nullptr;
    return method_at(t, 1, formals, ev);
}

s_object *method_function(methods_generic *t, s_object *body, evaluator_record *ev) {
    s_object *generic = t->function;
    s_object *method = alcvec(TOK_FUNCTION, generic->length, ev);
    for (long i = 0; i + 1 < generic->length; i++) method->value.tree[i] = generic->value.tree[i];
    method->value.tree[generic->length - 1] = body;
    return method;
}

s_object *method_def_signature(class_record **classes, long count, s_object **values,
                               methods_generic *t, int want_body, evaluator_record *ev) {
    if (count <= 0) {
        s_object *d = find_default_method(t, nullptr, ev);
        if (want_body) return d ? d : blt_in_NULL;
        return d ? blt_in_TRUE : blt_in_FALSE;
    }
    method_selection s = locate_method_signature(classes, count, values, t, ev);
    if (!want_body) return s.position > 1 ? blt_in_TRUE : blt_in_FALSE;
    if (s.position <= 1) return blt_in_NULL;
    s_object *body = method_at(s.table, s.position, nullptr, ev);
    if (!body)
        s_error(ev, "internal error: no method in the selected position (%ld) of the internal methods table",
                s.position);
    return body;
}

s_object *method_sig_signature(class_record **classes, long count, s_object **values,
                               methods_generic *t, evaluator_record *ev) {
    method_selection s = locate_method_signature(classes, count, values, t, ev);
    if (s.position <= 1 || !s.signature) return alcvec(S_MODE_CHAR, 0, ev);
    s_object *data = copy_data(s.signature, nullptr, ev);
    long k = data->length < static_cast<long>(t->arg_names.size()) ? data->length
                                                                   : static_cast<long>(t->arg_names.size());
    s_object *names = alcvec(S_MODE_CHAR, k, ev);
    for (long i = 0; i < k; i++) names->value.String[i] = t->arg_names[static_cast<size_t>(i)]->value.Char;
    s_object *out = alcvec(S_MODE_STRUCTURE, 2, ev);
    out->value.tree[0] = data;
    out->value.tree[1] = names;
    out->Class = s_named_class();
    return out;
}

void method_tablesCleanup(evaluator_record *ev) {
    // The name tables were made in the long-lived heap by the evaluator.
    for (auto &t : all_tables()) {
        for (method_entry &m : t->methods)
            if (m.formals && m.formals != t->formals) name_tableDelete(m.formals, ev);
        name_tableDelete(t->formals, ev);
    }
    all_tables().clear();
}

int S_set_can_store_flag(int32_t *value) { return switch_value(class_st().can_store_flag, value); }
int s_set_use_needs_coerce_for_dispatch(int32_t *value) { return switch_value(class_st().use_needs_coerce, value); }

s_object *s_c_reset_generic(s_object *names) {
    evaluator_record *ev = S_evaluator;
    s_object *v = coevec(names, S_MODE_CHAR, 0, 0, ev);
    if (!ev->generics) ev->generics = name_table_alloc(50, 3, CONSTANT_FRAME, ev);
    std::vector<s_object *> reset;
    for (long i = 0; v && i < v->length; i++) reset.push_back(make_name(v->value.String[i], ev));
    // The members of a group reset (and theirs) hold selections cached from
    // the group's methods: they are built again too.
    for (size_t k = 0; k < reset.size(); k++) {
        int32_t pos = -1;
        s_object *name = nullptr;
        long value = 0;
        while (name_table_walk(ev->generics, &pos, &name, &value, ev)) {
            if (value == 0 || value == building_marker() || value == generic_pending_marker()) continue;
            auto *t = reinterpret_cast<methods_generic *>(value);
            if (t->group && t->group->value.Char == reset[k]->value.Char &&
                std::find(reset.begin(), reset.end(), name) == reset.end())
                reset.push_back(name);
        }
    }
    for (s_object *name : reset) name_enter(name, ev->generics, -1, generic_pending_marker(), ev);
    ev->cached_generic = nullptr;
    ev->cached_generic_name = nullptr;
    return blt_in_TRUE;
}

s_object *s_c_mtable_summary(s_object *name) {
    evaluator_record *ev = S_evaluator;
    const char *text = name && name->mode == S_MODE_CHAR && name->length >= 1 ? name->value.String[0] : nullptr;
    if (!text) s_error(ev, "generic name must be a character string");
    methods_generic *t = get_generic(make_name(text, ev), ev);
    if (!t) {
        s_warning(ev, "\"%s\" is not a generic", text);
        return blt_in_empty();
    }
    long n = static_cast<long>(t->methods.size());
    uint32_t base = static_cast<uint32_t>(class_count()) + 1;
    s_object *keys = alcvec(S_MODE_INT, n, ev), *dbs = alcvec(S_MODE_INT, n, ev);
    s_object *sigs = alcvec(S_MODE_LIST, n, ev), *defs = alcvec(S_MODE_LIST, n, ev);
    s_object *table = alcvec(S_MODE_INT, n, ev), *rows = alcvec(S_MODE_INT, n, ev);
    for (long i = 0; i < n; i++) {
        const method_entry &m = t->methods[static_cast<size_t>(i)];
        signature_tuple own = m.key;
        if (own.empty()) own.assign(static_cast<size_t>(std::max<int32_t>(t->n_signature, 1)), ANY_NUMBER);
        keys->value.Long[i] = static_cast<int32_t>(signature_key(own, base));
        dbs->value.Long[i] = m.db_key < 2 ? 0 : m.db_key - 2;
        sigs->value.tree[i] = m.signature ? m.signature : alcvec(S_MODE_CHAR, 0, ev);
        defs->value.tree[i] = m.definition ? m.definition : blt_in_NULL;
        auto e = t->index.find(own);
        table->value.Long[i] = e == t->index.end() ? 0 : static_cast<int32_t>(e->second);
        rows->value.Long[i] = m.row;
    }
    s_object *generic = copy_data(name, nullptr, ev);
    s_object *parts[] = {generic, keys, dbs, sigs, defs, table, rows};
    const char *names[] = {"generic", "keys", "database", "signatures", "methods", "table", "position"};
    s_object *out = alcvec(S_MODE_LIST, 7, ev);
    for (int i = 0; i < 7; i++) {
        parts[i]->name = make_name(names[i], ev)->value.Char;
        out->value.tree[i] = parts[i];
    }
    return out;
}

s_object *s_c_f_to_gen(s_object *name, s_object *definition) {
    evaluator_record *ev = S_evaluator;
    if (!definition || !(definition->mode == S_MODE_FUNCTION || is_of_class(definition, s_function_class(), ev)))
        s_error(ev, "definition has class \"%s\", should be a function definition",
                definition && definition->Class ? definition->Class->name : "NULL");
    const char *text = name && name->mode == S_MODE_CHAR && name->length >= 1 ? name->value.String[0] : nullptr;
    if (!text) s_error(ev, "generic name must be a character string");
    return methods_generic_from_function(make_name(text, ev), definition, name, ev);
}

s_object *methods_generic_from_function(s_object *name, s_object *function, s_object *name_object,
                                        evaluator_record *ev) {
    // The generic's body: .Call("S_c_use_method", "<name>").
    s_object *call = alcvec(TOK_CALL, 3, ev);
    call->value.tree[0] = make_name(".Call", ev);
    call->value.tree[1] = strings_of({"S_c_use_method"}, ev);
    call->value.tree[2] = strings_of({name->value.Char}, ev);
    s_object *generic = copy_data(function, nullptr, ev);
    generic->value.tree[generic->length - 1] = make_c_call(call, ev);
    s_object *group = get_group_generic(name, ev);
    s_object *m = alcvec(S_MODE_LIST, 10, ev);
    for (long i = 0; i < 10; i++) m->value.tree[i] = blt_in_NULL;
    m->value.tree[5] = function;
    m->value.tree[6] = name_object && name_object->mode == S_MODE_CHAR ? name_object : strings_of({name->value.Char}, ev);
    m->value.tree[7] = generic;
    m->value.tree[8] = strings_of({group && group->mode == S_MODE_NAME ? group->value.Char : ""}, ev);
    m->Class = s_methodsGeneric_class();
    return m;
}

s_object *s_c_get_group(s_object *name) {
    evaluator_record *ev = S_evaluator;
    s_object *n = name && name->mode == S_MODE_NAME ? name
                                                     : make_name(coevec(name, S_MODE_CHAR, 0, 0, ev)->value.String[0], ev);
    s_object *g = get_group_generic(n, ev);
    s_object *out = alcvec(S_MODE_CHAR, 1, ev);
    out->value.String[0] = g->value.Char;
    return out;
}
