// Is-relations between classes: one path record per (from, to) pair of
// class numbers, each class's records chained by ascending distance, built
// from the contains component of class definitions (direct relations, the
// relations inherited from the classes extended, and those passed on to
// the classes already known to extend the class).
#include "classes/paths.h"
#include "classes/classes_state.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage.h"
#include "storage/storage_types.h"
#include "io/io.h"

namespace {

// Records which class extends which and answers is-questions from those records.
// add_contained_paths turns each contains entry into a record, inherit_paths then gives the class
// its target's relations, and propagate hands new relations to the subclasses. An object's
// question goes through isObjectIndex, which asks isClassIndex by class number and turns to
// conditional_is only on the answer 2, where the object itself decides. All of it shares
// class_paths(): positions in records are 0-based, but first_path is 1-based with 0 for an empty
// chain. A negative distance marks a refused relation, and data_offset -1 marks an indirect one.
constexpr int32_t VIRTUAL_NUMBER = 3;
// Cost of one plain direct step, so two plain steps cost 8. The surcharges for a test (2) and a
// coerce method (1) bring a direct step to 7, still below that 8.
constexpr double SIMPLE_DISTANCE = 4;

}  // namespace

// Hands out a 0-based position, taking the head of the free list that unset_paths fills before
// growing the vector. Growing can move the records, so no reference or pointer into them may be
// held across this call.
int32_t get_path_data_pos(evaluator_record *ev) {
    if (class_paths().free_head >= 0) {
        if (static_cast<size_t>(class_paths().free_head) >= class_paths().records.size())
            s_error(ev, "Internal error: invalid freed path data");
        int32_t i = class_paths().free_head;
        class_paths().free_head = class_paths().records[static_cast<size_t>(i)].next;
        // The old contents are wiped only after free_head has taken over next, which until then
        // was the link to the following free record.
        class_paths().records[static_cast<size_t>(i)] = path_data{};
        class_paths().records[static_cast<size_t>(i)].next = -1;
        return i;
    }
    class_paths().records.push_back(path_data{});
    class_paths().records.back().next = -1;
    return static_cast<int32_t>(class_paths().records.size() - 1);
}

namespace {

// Only the answer 1 counts; a relation that is merely conditional does not make a more specific
// than b.
bool extends_target(class_record *a, class_record *b, evaluator_record *ev) {
    return a != b && isClassIndex(a->number, b->number, 0, nullptr, ev) == 1;
}

// Removes record i from the chain of `from`.
void unlink(class_record *from, int32_t i) {
    // The chain head lives in the class record and is 1-based, while next is 0-based; that is why
    // the head is read with - 1 and written back with + 1.
    int32_t *link = &from->first_path;  // 1-based head
    int32_t at = *link - 1;
    path_data *prev = nullptr;
    while (at >= 0 && at != i) {
        prev = &class_paths().records[static_cast<size_t>(at)];
        at = prev->next;
    }
    // A record that is not in this chain leaves the chain unchanged.
    if (at != i) return;
    int32_t next = class_paths().records[static_cast<size_t>(i)].next;
    if (prev) prev->next = next;
    else *link = next + 1;
    class_paths().records[static_cast<size_t>(i)].next = -1;
}

// Links record i into the chain of `from` by distance; at equal distance
// the more specific target goes first.
void link_in_order(class_record *from, int32_t i, evaluator_record *ev) {
    path_data &r = class_paths().records[static_cast<size_t>(i)];
    int32_t at = from->first_path - 1;
    path_data *prev = nullptr;
    while (at >= 0) {
        path_data &c = class_paths().records[static_cast<size_t>(at)];
        if (r.distance < c.distance) break;
        // A tie is broken only when the extension runs one way. Targets unrelated to each other,
        // or extending each other, keep their order of arrival, because the new record then goes
        // behind the old one.
        if (r.distance == c.distance && extends_target(r.target, c.target, ev) &&
            !extends_target(c.target, r.target, ev))
            break;
        prev = &c;
        at = c.next;
    }
    r.next = at;
    if (prev) prev->next = i;
    else from->first_path = i + 1;
}

// Stores `work` as the path from -> target when it is shorter than the one
// there is; returns the record's index, or -1 when the old one was kept.
int32_t store_path(class_record *from, const path_data &work, evaluator_record *ev) {
    int32_t i = find_class_path(from, work.target);
    if (i >= 0) {
        // Refused relations have a negative distance and the sums passed in here are not negative,
        // so a derived path cannot replace a refusal. An equal distance also keeps the older
        // record.
        if (class_paths().records[static_cast<size_t>(i)].distance <= work.distance) return -1;
        // The record keeps its position, so index_of stays right; it has to leave the chain first
        // because its new distance may belong elsewhere in the order.
        unlink(from, i);
    } else {
        i = get_path_data_pos(ev);
        class_paths().index_of[class_pair_key(from->number, work.target->number)] = i;
    }
    class_paths().records[static_cast<size_t>(i)] = work;
    class_paths().records[static_cast<size_t>(i)].next = -1;
    link_in_order(from, i, ev);
    return i;
}

// True when the path from -> to runs back through `avoid` or cannot be
// followed to its end.
bool loops_through(class_record *from, class_record *to, class_record *avoid, evaluator_record *ev) {
    return !walk_class_path(from, to, [&](class_record *a, class_record *, const path_data *p) {
        if (!p) {
            s_warning(ev, "apparently incomplete extension data for class \"%s\"; some indirect "
                          "extensions may be lost",
                      a->name);
            return walk_step::stop;
        }
        // An indirect record names a class in between; meeting `avoid` there means the relation
        // was itself derived through that class.
        if (p->data_offset == -1 && path_intermediate(a, *p) == avoid) return walk_step::stop;
        return walk_step::split;
    });
}

// The classes with a prototype that extend K (other than K).
std::vector<class_record *> extending_classes(class_record *K) {
    // A snapshot taken before new records are linked. The test is on the record's position, so
    // refused relations are listed too; propagate drops them by their negative distance.
    std::vector<class_record *> out;
    for (int32_t n = 1; n <= class_count(); n++) {
        class_record *s = class_by_number(n);
        if (s && s != K && s->prototype && find_class_path(s, K) >= 0) out.push_back(s);
    }
    return out;
}

// Passes R = K -> T on to the subclasses of K.
void propagate(class_record *K, const path_data &R, const std::vector<class_record *> &subclasses,
               evaluator_record *ev) {
    for (class_record *S : subclasses) {
        // A subclass that is itself the target would otherwise get a path to itself.
        if (S == R.target) continue;
        int32_t pi = find_class_path(S, K);
        if (pi < 0) continue;
        // Copied by value, because store_path below may grow records and move its elements.
        path_data p = class_paths().records[static_cast<size_t>(pi)];
        if (p.distance < 0) continue;
        // p.last_class stands just before K and R.first_class just after it. If K is virtual and
        // neither neighbour is, the relation is not passed on: two ordinary classes sharing a
        // virtual class do not thereby extend each other.
        if (K->is_virtual && !R.first_class->is_virtual && !p.last_class->is_virtual) continue;
        path_data work{};
        work.target = R.target;
        // Distances add up: S -> K at 4 and K -> T at 6 give S -> T at 10. The new path leaves S
        // as S -> K does and arrives at T as K -> T does, hence the choice of first_class and
        // last_class.
        work.distance = p.distance + R.distance;
        work.first_class = p.first_class;
        work.last_class = R.last_class;
        work.data_offset = -1;
        store_path(S, work, ev);
    }
}

// K inherits the paths of T, given W = K -> T.
void inherit_paths(class_record *K, class_record *T, const path_data &W,
                   const std::vector<class_record *> &subclasses, evaluator_record *ev) {
    if (W.distance < 0) return;
    // The chain of T is copied before anything is stored, since store_path and propagate may move
    // the records or relink chains during the loop.
    std::vector<path_data> of_T;
    for (int32_t at = T->first_path - 1; at >= 0; at = class_paths().records[static_cast<size_t>(at)].next)
        of_T.push_back(class_paths().records[static_cast<size_t>(at)]);
    for (const path_data &P : of_T) {
        class_record *U = P.target;
        // Leaves out the way back to K itself, refused relations, and the class numbered
        // VIRTUAL_NUMBER, which is not taken over from T here.
        if (U == K || P.distance < 0 || U->number == VIRTUAL_NUMBER) continue;
        // If T reaches U only by way of K, the new path would run K -> T -> K -> U, a circle.
        if (loops_through(T, U, K, ev)) continue;
        // The same virtual class between two ordinary ones as in propagate, but with a way
        // through: T must have slots or a prototype that is not NULL, and its step to
        // P.first_class must be a direct one.
        if (T->is_virtual && !W.last_class->is_virtual && !P.first_class->is_virtual) {
            if (!class_has_slots(T) && (!T->prototype || T->prototype->mode == S_MODE_NULL)) continue;
            int32_t direct = find_class_path(T, P.first_class);
            if (direct < 0 || class_paths().records[static_cast<size_t>(direct)].data_offset == -1) continue;
        }
        path_data work{};
        work.target = U;
        work.distance = W.distance + P.distance;
        work.first_class = W.first_class;
        work.last_class = P.last_class;
        work.data_offset = -1;
        // When K keeps an older path that is at least as short, there is nothing new for its
        // subclasses, so propagate runs only after a real store.
        if (store_path(K, work, ev) >= 0) propagate(K, work, subclasses, ev);
    }
}

// Copies a method or test object and ties the copy to frame_object, or to cons_frame when none is
// given, so that the path record can hold the pointer beyond the current evaluation. A null result
// means that the record has no such part.
s_object *kept(s_object *x, s_object *frame_object, evaluator_record *ev) {
    if (!x || x->mode == S_MODE_NULL) return nullptr;
    s_object *copy = copy_data(x, nullptr, ev);
    set_perm_ref(copy, frame_object ? frame_object : cons_frame, ev);
    return copy;
}

// Returns whether x is a logical with at least one element; *value is set only then, and anything
// but 1 in the first element counts as false.
bool logical_value(const s_object *x, bool *value) {
    if (!x || x->mode != S_MODE_LGL || x->length < 1) return false;
    *value = x->value.Long[0] == 1;
    return true;
}


bool class_named(const class_record *cl, const char *name) {
    return cl && std::strcmp(cl->name, name) == 0;
}

// The quick answers of the shortcut switch: -1 when none applies.
int shortcut_answer(s_object *object, class_record *K, class_record *t) {
    auto plain = [](const class_record *c) {
        return class_named(c, "numeric") || class_named(c, "list") || class_named(c, "integer") ||
               class_named(c, "character") || class_named(c, "logical");
    };
    if (class_named(t, "string")) {
        if (plain(K)) return 0;
        if (class_named(K, "matrix") && object->mode == S_MODE_STRUCTURE && object->length > 0 &&
            plain(object->value.tree[0]->Class))
            return 0;
    }
    if (class_named(t, "regularExpression") && (class_named(K, "integer") || class_named(K, "numeric")))
        return 0;
    // A structure whose first component has the function class is accepted as a function on the
    // strength of that component alone.
    if (t == s_function_class() && class_named(K, "structure") && object->mode == S_MODE_STRUCTURE &&
        object->length > 0 && object->value.tree[0]->Class == s_function_class())
        return 1;
    return -1;
}

// First string of x, or null for a null, NULL or empty argument; callers take null as "no class
// named".
const char *first_text(s_object *x, evaluator_record *ev) {
    if (!x || x->mode == S_MODE_NULL) return nullptr;
    s_object *c = coevec(x, S_MODE_CHAR, 0, 0, ev);
    return c && c->length >= 1 ? c->value.String[0] : nullptr;
}

// A negative *value only reads the switch. In either case the caller's variable receives the
// former setting, so passing it back restores the switch.
int32_t switch_value(int32_t &sw, int32_t *value) {
    int32_t old = sw;
    if (*value >= 0) sw = *value;
    *value = old;
    return old;
}

// The answer of a conditional relation K -> t for the object; `passed`
// holds the classes gone through on indirect paths.
int conditional_is(s_object *object, class_record *K, class_record *t,
                   std::vector<class_record *> &passed, evaluator_record *ev) {
    int32_t i = find_class_path(K, t);
    if (i < 0)
        s_error(ev, "Internal error: uncertain is relation, but no path data from \"%s\" to \"%s\"",
                K->name, t->name);
    // A copy, which stays valid even if the calls below add records.
    path_data p = class_paths().records[static_cast<size_t>(i)];
    class_record *own = object->Class;
    if (p.data_offset != -1) {
        if (!p.test) s_error(ev, "Internal error: should have had an is test object");
        // Tells callers of last_is_test_conditional that the answer depended on the object and not
        // on its class alone.
        class_st().conditional_flag = 1;
        // The marker is not run as a test; it means that the object's own class decides. With K
        // virtual and an object of class A, the question "is it t?" becomes "does A extend t?". An
        // object whose own class is K, or that has none, gets 0.
        if (p.test == standard_test_marker()) {
            if (own == t) return 1;
            if (own != K && own) {
                int r = own->number ? isClassIndex(own->number, t->number, 2, nullptr, ev) : 0;
                return r == 2 ? conditional_is(object, own, t, passed, ev) : r;
            }
            return 0;
        }
        if (!upcalls().class_test) return 0;
        // A test method that asks the same question again must not recurse
        // without end.
        int &depth = class_st().test_depth;
        // The count lives in class_st and so spans every nested question, not just one chain of
        // calls: fifty tests may be open at a time, and the next one is an error.
        if (depth >= 50)
            s_error(ev, "recursion in the is-test of an object of class \"%s\" for class \"%s\"",
                    K->name, t->name);
        // The destructor lowers the count when the scope is left, so it falls again after the test
        // whatever the answer.
        struct depth_guard {
            int &d;
            explicit depth_guard(int &x) : d(x) { d++; }
            ~depth_guard() { d--; }
        } guard(depth);
        return upcalls().class_test(p.test, object, ev) ? 1 : 0;
    }
    // Indirect path: the object is first converted to the class in between, and only the rest of
    // the way, m -> t, is then asked about.
    class_record *m = path_intermediate(K, p);
    for (class_record *c : passed) {
        if (c != m) continue;
        // Loops through a virtual class end quietly with 0 unless the check option is on; other
        // loops are reported with the whole chain of classes passed.
        if (!(ev->options && ev->options->check) && m->is_virtual) return 0;
        std::string message = std::string("in testing extension to \"") + t->name +
                              "\", loop in class extensions: \"" + m->name + "\" from \"" + K->name + "\"";
        for (class_record *q : passed) message += std::string(" from \"") + q->name + "\"";
        s_warning(ev, "%s", message.c_str());
        return 0;
    }
    // The conversion works on a duplicate header, so that the caller's object can keep its class.
    // A null result means that the object does not qualify as m, which settles the answer as 0.
    s_object *as = as_class(duplicate_header(object, ev), m, 0, ev);
    if (!as) return 0;
    passed.push_back(K);
    int r = isClassIndex(m->number, t->number, 2, nullptr, ev);
    if (r == 2) r = conditional_is(as, m, t, passed, ev);
    // Removed again so that `passed` holds just the classes on the current route.
    passed.pop_back();
    return r;
}

// Such entries hold slot positions; strings and logicals have meanings of their own in a contains
// list.
bool numeric_entry(const s_object *entry) {
    return mode_is_atomic(entry->mode) && entry->mode != S_MODE_CHAR && entry->mode != S_MODE_LGL;
}

// Checks the numeric entries of a class with slots against the slots of
// the classes whose data they contain.
void check_contained_slots(class_record *K, s_object *contains, evaluator_record *ev) {
    if (!class_has_slots(K)) return;
    for (long e = 0; e < contains->length; e++) {
        s_object *entry = contains->value.tree[e];
        if (!numeric_entry(entry) || !entry->name || !*entry->name) continue;
        class_record *T = make_class_and_rep(entry->name, ev);
        // The entry lists, for each slot of T in order, the 1-based slot of K that holds it: c(2,
        // 3) says that the first slot of T is K's second and the next one K's third.
        s_object *at = coevec(entry, S_MODE_DOUBLE, 0, 1, ev);
        // A single 0 is accepted for a virtual class without slots, as there is no data to locate.
        if (at->length == 1 && at->value.Double[0] == 0 && T->is_virtual && !class_has_slots(T))
            continue;
        if (T->read != 1) {
            s_warning(ev, "Class \"%s\" extends a class \"%s\" that is not defined (use unsetClass(\"%s\") when it is)",
                      K->name, T->name, K->name);
            continue;
        }
        long n = at->length;
        if (T->slot_count != n) {
            s_warning(ev, "Class \"%s\" extends class \"%s\" and assumes it has %ld slots; its current representation has %d slots",
                      K->name, T->name, n, static_cast<int>(T->slot_count));
            // After the warning, only the slots that both sides account for are compared, so
            // slot_classes of T is not read past its end.
            if (T->slot_count < n) n = T->slot_count;
        }
        for (long j = 0; j < n; j++) {
            double v = at->value.Double[j];
            // Written as a negated range so that a NaN, for which both comparisons are false, is
            // rejected as well.
            if (!(v >= 1 && v <= K->slot_count))
                s_error(ev, "out-of-range value in the contained slot index %d of class \"%s\"",
                        static_cast<int>(j + 1), K->name);
            class_record *mine = K->slot_classes[static_cast<long>(v) - 1];
            class_record *theirs = T->slot_classes[j];
            if (mine != theirs)
                s_warning(ev, "Class \"%s\" extends class \"%s\"; slot \"%s\" has class \"%s\" in \"%s\", but class \"%s\" in \"%s\"",
                          K->name, T->name, T->slot_names->value.String[j], mine->name, K->name,
                          theirs->name, T->name);
        }
    }
}

}  // namespace

// conditional_is only ever sets this flag, so a caller must clear it before the question it wants
// to know about.
int last_is_test_conditional() { return class_st().conditional_flag; }
void clear_is_test_conditional() { class_st().conditional_flag = 0; }

// Lists K first and then its chain, nearest class first. Conditional relations are included and
// refused ones left out. A numbered virtual class without a prototype answers with its old
// inheritance vector when it has one.
s_object *all_is_classes(class_record *K, evaluator_record *ev) {
    complete_class(K, ev);
    if (K->is_virtual && !K->prototype && K->number > 0)
        if (s_object *old = old_inheritance_vector(K->number)) return old;
    if (K->first_path <= 0) return class_name_vector(K, ev);
    std::vector<char *> names{K->name};
    for (int32_t at = K->first_path - 1; const path_data *p = class_path_at(at); at = p->next)
        if (p->distance >= 0 && p->target) names.push_back(p->target->name);
    s_object *out = alcvec(S_MODE_CHAR, static_cast<long>(names.size()), ev);
    for (size_t i = 0; i < names.size(); i++) out->value.String[i] = names[i];
    return out;
}

// Follows an indirect path from the class next to the target, asking at each hop whether the
// record has a coerce method. depth rises by one per hop, and at 51 a warning and 0 end what may
// be a circular relation.
int needs_coerce_for_dispatch(class_record *from, class_record *to, int depth, evaluator_record *ev) {
    if (depth >= 51) {
        s_warning(ev, "Possible recursion in class inheritance when testing for method dispatch");
        return 0;
    }
    if (from == to) return 0;
    int32_t i = find_class_path(from, to);
    if (i < 0) return 0;
    const path_data &p = class_paths().records[static_cast<size_t>(i)];
    if (p.coerce) return 1;
    if (p.data_offset != -1) return 0;
    // When last_class is `from` itself, going on from it would repeat the same question, so
    // first_class is taken instead.
    class_record *m = p.last_class != from ? p.last_class : p.first_class;
    if (m == to) return 0;
    return needs_coerce_for_dispatch(m, to, depth + 1, ev);
}

s_object *checkIsObject(s_object *object, s_object *class_name, evaluator_record *ev) {
    class_record *own = object ? object->Class : nullptr;
    if (!class_name || class_name == S_void || class_name->mode == S_MODE_MISSING) {
        if (!own) return alcvec(S_MODE_CHAR, 0, ev);
        return all_is_classes(own, ev);
    }
    const char *name = first_text(class_name, ev);
    if (!name) s_error(ev, "class name must be a character string");
    class_record *t = make_class_and_rep(name, ev);
    if (t == own) return blt_in_TRUE;
    // The old inheritance list, ended by a null pointer, is consulted before the path records; a
    // class found there gives TRUE without any test of the object.
    if (own && own->number > 0)
        if (class_record **old = get_old_inheritance(own->number))
            for (; *old; old++)
                if (*old == t) return blt_in_TRUE;
    return t->number && isObjectIndex(object, t->number, own, ev) ? blt_in_TRUE : blt_in_FALSE;
}

// Passing object_class asks the question as if the object had that class; otherwise its own class
// is used. No class at all, or target number 0, gives 0, while a negative target is an error.
int isObjectIndex(s_object *object, int32_t to, class_record *object_class, evaluator_record *ev) {
    if (to < 0) s_error(ev, "C call to IS with an undefined class");
    if (to == 0) return 0;
    class_record *K = object_class ? object_class : (object ? object->Class : nullptr);
    if (!K) return 0;
    complete_class(K, ev);
    if (class_st().is_obj_shortcut && object) {
        int quick = shortcut_answer(object, K, class_by_number(to));
        if (quick >= 0) return quick;
    }
    // Objects of the always-verified class are checked first; the check may
    // give them their current class.
    if (K == s_COMMON_class() && object) {
        verify_object(object, nullptr, ev);
        K = object->Class;
        if (!K) return 0;
        complete_class(K, ev);
    }
    if (K->number == to) return 1;
    // 0 and 1 are final; 2 means that the classes alone cannot settle it and the object must be
    // examined.
    int r = isClassIndex(K->number, to, 2, nullptr, ev);
    if (r != 2) return r;
    std::vector<class_record *> passed;
    return conditional_is(object, K, class_by_number(to), passed, ev);
}

void add_contained_paths(class_record *K, s_object *contains, s_object *frame_object,
                         evaluator_record *ev) {
    if (!contains || !mode_is_recursive(contains->mode) || contains->length == 0) return;
    // Comes before any record is linked, so an out-of-range slot index stops the definition before
    // this call has changed the chain of K.
    check_contained_slots(K, contains, ev);
    std::vector<class_record *> subclasses = extending_classes(K);
    // Distance for plain entries; it rises by 4 whenever the slot offsets stop increasing, so
    // later entries that overlap earlier ones rank behind them.
    double base = SIMPLE_DISTANCE;
    long previous_offset = -1;
    for (long e = 0; e < contains->length; e++) {
        s_object *entry = contains->value.tree[e];
        const char *target_name = entry->name;
        if (!target_name || !*target_name) continue;
        class_record *T = make_class_and_rep(target_name, ev);
        if (T == K) continue;
        int32_t existing = find_class_path(K, T);
        // A relation already refused stays refused: the entry is skipped whole, with no
        // inheritance and no passing on.
        if (existing >= 0 && class_paths().records[static_cast<size_t>(existing)].distance < 0) continue;
        path_data work{};
        work.target = T;
        work.first_class = T;
        work.last_class = K;
        work.next = -1;
        bool simple = true;
        bool flag = false;
        // A string names a class M to go through. Both halves, K -> M and M -> T, must already be
        // recorded, so an entry for M has to precede this one unless K reached M earlier.
        if (entry->mode == S_MODE_CHAR) {
            class_record *M = make_class_and_rep(entry->length > 0 ? entry->value.String[0] : "", ev);
            int32_t km = find_class_path(K, M), mt = find_class_path(M, T);
            if (km < 0 || mt < 0) {
                s_warning(ev, "Converting from class \"%s\" to \"%s\" by \"%s\" currently undefined",
                          K->name, T->name, M->name);
                continue;
            }
            work.distance = class_paths().records[static_cast<size_t>(km)].distance + class_paths().records[static_cast<size_t>(mt)].distance;
            work.first_class = class_paths().records[static_cast<size_t>(km)].first_class;
            work.last_class = class_paths().records[static_cast<size_t>(mt)].last_class;
            work.data_offset = -1;
        } else if (logical_value(entry, &flag)) {
            work.distance = flag ? base : -1;
        } else if (mode_is_atomic(entry->mode)) {
            long offset = 0;
            if (entry->length > 0) {
                s_object *d = coevec(entry, S_MODE_DOUBLE, 0, 1, ev);
                // Turns a 1-based slot position into a 0-based offset, with truncation absorbing
                // small rounding errors: 1 gives 0.01 and so 0, 3 gives 2.01 and so 2, and 0 gives
                // -0.99 and so also 0.
                offset = static_cast<long>(d->value.Double[0] - 0.99);
                // Positions 1 then 3 give offsets 0 and 2, both at distance 4. Positions 3 then 1
                // give 2 and 0, so the second entry moves to distance 8.
                if (offset <= previous_offset) base += SIMPLE_DISTANCE;
                previous_offset = offset;
            }
            work.distance = base;
            work.data_offset = static_cast<int32_t>(offset);
        } else if (entry->mode == S_MODE_LIST) {
            if (entry->length == 0)
                s_error(ev, "invalid contains object in class \"%s\" for extension of class \"%s\"",
                        K->name, T->name);
            // The list holds up to four parts by position: test, coerce method, replace method,
            // and a logical that is false for a relation not to be extended further. Trailing
            // parts may be missing.
            s_object *test = entry->value.tree[0];
            work.distance = SIMPLE_DISTANCE;
            if (logical_value(test, &flag)) {
                if (!flag) work.distance = -1;
            } else if (K->is_virtual && test->mode == S_MODE_CHAR && test->length == 1 &&
                       std::strcmp(test->value.String[0], "standardIsTest") == 0) {
                work.test = standard_test_marker();
                work.distance += 2;
            } else if (test->mode != S_MODE_NULL) {
                work.test = kept(test, frame_object, ev);
                work.distance += 2;
            }
            if (entry->length > 1 && (work.coerce = kept(entry->value.tree[1], frame_object, ev)))
                work.distance += 1;
            if (entry->length > 2) work.replace = kept(entry->value.tree[2], frame_object, ev);
            // Only an explicit false turns this off; a missing or non-logical fourth part leaves
            // the relation simple.
            simple = !(entry->length > 3 && logical_value(entry->value.tree[3], &flag) && !flag);
        } else {
            continue;
        }
        double old = existing >= 0 ? class_paths().records[static_cast<size_t>(existing)].distance
                                   : std::numeric_limits<double>::max();
        // A refusal always replaces what was there, while any other relation must be strictly
        // shorter. With no earlier record, old is the largest double, so the new one goes in.
        if (work.distance < old || work.distance < 0) {
            int32_t i = existing;
            if (i >= 0) unlink(K, i);
            else {
                i = get_path_data_pos(ev);
                class_paths().index_of[class_pair_key(K->number, T->number)] = i;
            }
            class_paths().records[static_cast<size_t>(i)] = work;
            link_in_order(K, i, ev);
        }
        int reverse = 0;
        bool empty_numeric = numeric_entry(entry) && entry->length == 0;
        // An ordinary class placed under a virtual one without conditions gets a conditional way
        // back (2): an object seen as T is a K if its own class says so. A relation that is itself
        // decided by the marker gets a plain way back (1).
        if (((entry->mode == S_MODE_LGL && flag) || empty_numeric) && !K->is_virtual && T->is_virtual)
            reverse = 2;
        else if (entry->mode == S_MODE_LIST && work.distance == SIMPLE_DISTANCE && T->is_virtual)
            reverse = 2;
        else if (work.test == standard_test_marker())
            reverse = 1;
        if (simple && work.distance >= 0) {
            // Runs even if the existing record was kept, because T may have gained relations since
            // that record was made.
            inherit_paths(K, T, work, subclasses, ev);
            // K -> T is on record by now, so the nested add_contained_paths for T -> K finds its
            // own reverse present and goes no deeper.
            if (reverse && find_class_path(T, K) < 0) add_reverse_path(K, T, reverse, ev);
        }
        // Relations that are not simple still reach the subclasses of K; they only keep K from
        // inheriting the paths of T.
        if (work.distance >= 0) propagate(K, work, subclasses, ev);
    }
}

// Gives B a relation to A by building a one-entry contains list and feeding it to
// add_contained_paths, so the reverse follows the same rules as a written definition. Kind 1 makes
// an empty integer entry (distance 4), any other kind a "standardIsTest" entry (4 + 2 = 6).
void add_reverse_path(class_record *A, class_record *B, int kind, evaluator_record *ev) {
    // The list and its parts are allocated in the constant frame, because the path records may
    // refer to them long after this call.
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    s_object *value;
    if (kind == 1) {
        value = alcvec(S_MODE_INT, 0, ev);
    } else {
        value = alcvec(S_MODE_LIST, 1, ev);
        s_object *test = alcvec(S_MODE_CHAR, 1, ev);
        test->value.String[0] = make_name("standardIsTest", ev)->value.Char;
        value->value.tree[0] = test;
    }
    value->name = A->name;
    s_object *entry = alcvec(S_MODE_LIST, 1, ev);
    entry->value.tree[0] = value;
    set_perm_ref(entry, cons_frame, ev);
    add_contained_paths(B, entry, cons_frame, ev);
}

// Drops the relations that start at K and puts their records on the free list. Relations of other
// classes that lead to K are left in place.
void unset_paths(class_record *K, evaluator_record *ev) {
    int32_t at = K->first_path - 1;
    if (K->first_path != 0 && !class_path_at(at))
        s_error(ev, "internal error: invalid class path pointer to unset");
    while (at >= 0) {
        path_data &r = class_paths().records[static_cast<size_t>(at)];
        // next and the target's number must be read before the record is wiped: the first
        // continues the walk, the second is needed for the key in index_of.
        int32_t next = r.next;
        if (r.target) class_paths().index_of.erase(class_pair_key(K->number, r.target->number));
        r = path_data{};
        // Each record goes to the head of the free list, so the last one freed is the first that
        // get_path_data_pos hands out again.
        r.next = class_paths().free_head;
        class_paths().free_head = at;
        at = next;
    }
    K->first_path = 0;
}

const path_data *path_between(class_record *from, class_record *to) {
    return class_path_at(find_class_path(from, to));
}

const path_data *path_record(int32_t index) { return class_path_at(index); }

// Known by its address alone: code compares a record's test pointer with this one, so it must not
// be copied when a test is stored.
s_object *standard_test_marker() {
    return &class_st().test_marker;
}

// True for a recorded single step that is not refused, conditional ones included; a path through
// another class gives 0.
int inherits_directly(class_record *from, class_record *to, evaluator_record *) {
    if (!from || !to) return 0;
    int32_t i = find_class_path(from, to);
    return i >= 0 && class_paths().records[static_cast<size_t>(i)].distance >= 0 &&
           class_paths().records[static_cast<size_t>(i)].data_offset != -1;
}

// The first_path heads in the class records are not reset here, so no chain may be walked
// afterwards until they are.
void path_infoCleanup() {
    class_paths().records.clear();
    class_paths().records.shrink_to_fit();
    class_paths().index_of.clear();
    // Must go with the emptied vector, or get_path_data_pos would take a position that no longer
    // exists and report an invalid freed path.
    class_paths().free_head = -1;
}

// ---- routines reached by name ----------------------------------------------------

s_object *S_c_is(s_object *class1, s_object *class2, s_object *maybe) {
    evaluator_record *ev = S_evaluator;
    const char *from = first_text(class1, ev), *to = first_text(class2, ev);
    if (!from) s_error(ev, "class name must be a character string");
    if (!to) return all_is_classes(make_class_and_rep(from, ev), ev);
    class_record *f = make_class_and_rep(from, ev);
    class_record *t = make_class_and_rep(to, ev);
    int r = isClassIndex(f->number, t->number, 2, nullptr, ev);
    if (r == 2) return maybe ? maybe : blt_in_NA;
    return r ? blt_in_TRUE : blt_in_FALSE;
}

s_object *S_c_isObject(s_object *object, s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    const char *name = first_text(class_name, ev);
    if (!name) s_error(ev, "class name must be a character string");
    class_record *t = make_class_and_rep(name, ev);
    if (class_st().warn_if_class_unknown && (!t || !t->prototype) && std::strcmp(name, "Matrix") != 0)
        s_warning(ev, "class %s not a known class", name);
    // A class without a number has no path records, so only an object of exactly that class
    // matches.
    if (!t || !t->number) return object && object->Class == t && t ? blt_in_TRUE : blt_in_FALSE;
    return isObjectIndex(object, t->number, nullptr, ev) ? blt_in_TRUE : blt_in_FALSE;
}

s_object *s_c_from_classes(s_object *class_name) {
    evaluator_record *ev = S_evaluator;
    const char *name = first_text(class_name, ev);
    class_record *K = name ? make_class_and_rep(name, ev) : nullptr;
    std::vector<char *> names;
    // Goes by class number, so the names come in that order and not by distance. Classes without a
    // prototype are left out, and a missing name gives an empty vector.
    for (int32_t n = 1; K && n <= class_count(); n++) {
        class_record *c = class_by_number(n);
        if (c && c != K && c->prototype && find_class_path(c, K) >= 0 &&
            class_paths().records[static_cast<size_t>(find_class_path(c, K))].distance >= 0)
            names.push_back(c->name);
    }
    s_object *out = alcvec(S_MODE_CHAR, static_cast<long>(names.size()), ev);
    for (size_t i = 0; i < names.size(); i++) out->value.String[i] = names[i];
    return out;
}

s_object *S_is(s_object *, s_object *arguments, evaluator_record *ev) {
    if (ev->internal_index != 0)
        s_error(ev, "Invalid .Internal index (%d) to S_is", static_cast<int>(ev->internal_index));
    long n = arguments ? arguments->length : 0;
    if (n < 1) s_error(ev, "Argument where missing");
    s_object *x = arguments->value.tree[0];
    if (n == 1) {
        class_record *cl = nullptr;
        // With one argument, a single string or a class object is taken as naming a class:
        // is("numeric") lists what "numeric" extends, not what a character vector is. Any other
        // object is asked about its own class.
        if (x && x->length == 1 && (x->mode == S_MODE_CHAR || x->Class == s_CLASS_class()))
            cl = make_class_and_rep(first_text(x, ev), ev);
        else
            cl = x ? x->Class : nullptr;
        return cl ? all_is_classes(cl, ev) : alcvec(S_MODE_CHAR, 0, ev);
    }
    return S_c_isObject(x, arguments->value.tree[1]);
}

int s_set_is_obj_shortcut(int32_t *value) { return switch_value(class_st().is_obj_shortcut, value); }
int s_set_warn_if_class_unknown(int32_t *value) { return switch_value(class_st().warn_if_class_unknown, value); }

// Prints a chain to the error stream for debugging. The argument is a 1-based head as kept in
// first_path.
void DPATH(int32_t first) {
    evaluator_record *ev = S_evaluator;
    S_newio_stream *out = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
    S_newio_fprintf(out, "To\tDist\tTest\tCoerce\tFirst\tLast\tOffset\n");
    auto name_of = [](const class_record *c) { return c ? c->name : "<null>"; };
    auto class_of = [](const s_object *x) { return x && x->Class ? x->Class->name : "<null>"; };
    for (int32_t at = first - 1; const path_data *p = class_path_at(at); at = p->next)
        S_newio_fprintf(out, "%s\t%g\t%s\t%s\t%s\t%s\t%d\n", name_of(p->target), p->distance,
                        class_of(p->test), class_of(p->coerce), name_of(p->first_class),
                        name_of(p->last_class), static_cast<int>(p->data_offset));
    S_newio_fprintf(out, "\n");
}
