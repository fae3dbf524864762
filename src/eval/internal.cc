// .Internal calls: the quick road (no frame: the actual arguments in formal
// order, evaluated in the caller's frame, straight into the routine), the
// ordinary road (the .Internal form evaluated in the function's own frame),
// the old-style dispatch that may take over before the routine runs, and
// the no_quick list of routines the quick road never calls.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "eval/old_dispatch.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/argvalues.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/eval_state.h"
#include "eval/internal_symbol.h"
#include "eval/matching.h"
#include "ffi/ffi.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

namespace {

// Bumped when the no_quick list changes.
long no_quick_version = 0;

// The operator cache keeps the registry's version alone: a change to the
// no_quick list moves the shared names' epoch too.
void note_no_quick_change() {
    no_quick_version++;
    note_shared_names_change();
}

// ---- routine tables by name ---------------------------------------------------------

// Addresses of named routines, looked up again when routines were registered.
struct named_routine {
    const char *name;
    void *address = nullptr;
    bool resolved = false;
};

void *address_of(named_routine &r, evaluator_record *ev) {
    if (!r.name) return nullptr;
    // Unknown names are remembered too, until names are registered again.
    if (!r.resolved) {
        r.address = get_entry(r.name, ev);
        r.resolved = true;
    }
    return r.address;
}

constexpr int NO_QUICK_SLOTS = 13;  // 7 filled at start, 6 free; the 13th is the end mark
named_routine no_quick_list[NO_QUICK_SLOTS] = {
    {"S_dummy"}, {"S_debug"}, {"call_S_Version2"}, {"S_unlist"}, {"S_rcbind"}, {"S_rfuns"},
    {"S_colon"}, {nullptr}, {nullptr}, {nullptr}, {nullptr}, {nullptr}, {nullptr}};

struct dispatch_row {
    named_routine routine;
    const char *group;
    int kind;
};

dispatch_row internal_dispatch_table[] = {
    {{"S_extract"}, nullptr, 1}, {{"S_replace"}, nullptr, 1}, {{"do_math"}, "Math", 2},
    {{"do_summary"}, "Summary", 1}, {{"S_do_op"}, "Ops", 2},  {{"As_vector"}, nullptr, 1},
    {{"Is_vector"}, nullptr, 1},  {{"S_deparse"}, nullptr, 1}, {{"S_unlist"}, nullptr, 1},
    {{"S_na_funs"}, nullptr, 1},  {{"S_menu"}, nullptr, 1},    {{"S_colon"}, nullptr, 2},
    {{"S_match"}, nullptr, 2},    {{"S_rcbind"}, nullptr, 3},
};

// The extraction switchboard only reads its arguments and runs no S code
// of its own (methods are found before it is called).
named_routine reader_routine = {"S_extract"};

// The operators read their operands and run S code only through dispatch
// (before the routine) or warnings; for scalars, warnings come after the
// operands were read.
named_routine operator_routine = {"S_do_op"};

// The routines of the replacement functions change their first argument in
// place when its values are held by nothing else (its count at most 1).
constexpr const char *replacing_routines[] = {"S_replace", "S_element", "S_el_named", "S_class"};
static_assert(std::size(replacing_routines) == std::extent_v<decltype(eval_state::replacing_routines)>);

bool is_replacing_routine(void *routine, evaluator_record *ev) {
    eval_state &st = eval_st();
    long now = entry_registry_generation();
    if (st.replacing_generation != now) {
        for (size_t k = 0; k < std::size(replacing_routines); k++)
            st.replacing_routines[k] = get_entry(replacing_routines[k], ev);
        st.replacing_generation = now;
    }
    for (void *address : st.replacing_routines)
        if (address && address == routine) return true;
    return false;
}

long registry_generation_seen = -1;

// Names registered since the tables were resolved may now have addresses.
void refresh_tables(evaluator_record *ev) {
    (void)ev;
    long generation = entry_registry_generation();
    if (generation == registry_generation_seen) return;
    registry_generation_seen = generation;
    for (auto &r : no_quick_list) r.resolved = false;
    for (auto &row : internal_dispatch_table) row.routine.resolved = false;
    reader_routine.resolved = false;
    operator_routine.resolved = false;
}

bool search_no_quick_list(void *routine, evaluator_record *ev) {
    if (routine == reinterpret_cast<void *>(&S_dummy) || routine == reinterpret_cast<void *>(&S_debug))
        return true;
    refresh_tables(ev);
    for (auto &r : no_quick_list)
        if (r.name && address_of(r, ev) == routine) return true;
    return false;
}

dispatch_row *search_dispatch_table(void *routine, evaluator_record *ev) {
    refresh_tables(ev);
    for (auto &row : internal_dispatch_table)
        if (address_of(row.routine, ev) == routine) return &row;
    return nullptr;
}

// What the tables say of a routine, kept per address until names are
// registered or the no_quick list changes: every quick call asks.
struct routine_facts {
    void *routine = nullptr;
    long generation = -1, version = -1;
    bool no_quick = false;
    bool reader = false;  // the routine only reads its arguments
    bool scalar_reader = false;  // the routine only reads scalar arguments, before any S code
    bool replacing = false;  // the routine may change its first argument in place
    dispatch_row *row = nullptr;
};

// The cache of facts: two ways a set, the set picked by a multiplicative
// hash of the address.  Routine addresses share their low bits, so a set
// taken from those bits alone put the routines of one loop (c, double,
// [[ ...) on each other's entries, and every call searched the tables.
constexpr int FACTS_SET_BITS = 7;
struct facts_set {
    routine_facts way[2];
    unsigned char next = 0;  // the way the next miss replaces, when both hold others
};
thread_local facts_set facts_cache[1 << FACTS_SET_BITS];

const routine_facts &facts_of(void *routine, evaluator_record *ev) {
    uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(routine)) * 0x9E3779B97F4A7C15ull;
    facts_set &set = facts_cache[mixed >> (64 - FACTS_SET_BITS)];
    long generation = entry_registry_generation();
    for (routine_facts &f : set.way)
        if (f.routine == routine && f.generation == generation && f.version == no_quick_version) return f;
    // A miss takes the routine's own stale entry or an empty way first.
    routine_facts *victim = nullptr;
    for (routine_facts &f : set.way)
        if (f.routine == routine || !f.routine) {
            victim = &f;
            break;
        }
    if (!victim) {
        victim = &set.way[set.next];
        set.next ^= 1;
    }
    routine_facts &f = *victim;
    f.no_quick = search_no_quick_list(routine, ev);
    f.row = search_dispatch_table(routine, ev);
    f.reader = address_of(reader_routine, ev) == routine;
    f.scalar_reader = address_of(operator_routine, ev) == routine;
    f.replacing = is_replacing_routine(routine, ev);
    f.routine = routine;
    f.generation = generation;
    f.version = no_quick_version;
    return f;
}

dispatch_row *dispatch_row_of(void *routine, evaluator_record *ev) { return facts_of(routine, ev).row; }

// An argument whose evaluation runs no S code: a name bound to a value (not
// an unevaluated argument) in the current frame.  The slot is read without
// find_local, which would mark a default argument as being evaluated.
bool is_plain_local(s_object *arg, evaluator_record *ev) {
    if (arg->mode != TOK_NAME) return false;
    s_object *fo = ev->cur_frame_obj;
    name_table *table = frame_names(ev->cur_frame, ev);
    if (!table || !fo || !fo->value.tree) return false;
    long slot = name_lookup(arg, table, nullptr);
    if (slot < 1 || slot > fo->length) return false;
    s_object *v = fo->value.tree[slot - 1];
    return v && v != unset_variable() && v->mode != TOK_UNKNOWN;
}

// The facts of a routine taken earlier in the same call, taken again when
// routines were registered or the no_quick list changed since.
const routine_facts &current_facts(const routine_facts &taken, evaluator_record *ev) {
    if (taken.generation == entry_registry_generation() && taken.version == no_quick_version)
        return taken;
    return facts_of(taken.routine, ev);
}

// A value bound in a frame (so never reused as a temporary) holding one
// logical, integer or double.
bool is_bound_scalar(const s_object *x, evaluator_record *ev) {
    if (!x->frame || x->length != 1 || get_ref_count(x, ev) < 1) return false;
    return x->mode == S_MODE_LGL || x->mode == S_MODE_INT || x->mode == S_MODE_DOUBLE;
}

bool is_rcbind(const routine_facts &facts) { return facts.row && facts.row->kind == 3; }

// An argument of an old-style class: its class is not defined (virtual or
// not yet read, without prototype) and is not the plain class of its mode;
// or of a defined class with slots, whose methods may be signature methods
// (structures, the matrices and arrays, keep to the built-in code).
bool old_style_class(s_object *x, evaluator_record *ev) {
    if (!x || !x->Class) return false;
    class_record *cl = x->Class;
    if (!cl->meta_name) find_class_rep(cl, ev);
    // A defined class dispatches when it has slots or holds the data of
    // another class (its prototype is of that class).
    if (cl->prototype)
        return (cl->slot_count > 0 || (cl->prototype->Class && cl->prototype->Class != cl)) &&
               x->mode != S_MODE_STRUCTURE && !has_plain_class(x, ev);
    if (cl->is_virtual) return true;
    if (has_plain_class(x, ev)) return false;
    return cl != s_structure_class() && token_class_mode(cl, ev) < 0;
}

bool dispatch_test(s_object *arglist, const routine_facts &facts, evaluator_record *ev) {
    long n = arglist->length;
    if (n < 1) return false;
    if (is_rcbind(facts)) {
        for (long i = 0; i < n; i++)
            if (old_style_class(arglist->value.tree[i], ev)) return true;
        return false;
    }
    return old_style_class(arglist->value.tree[0], ev) ||
           (n >= 2 && old_style_class(arglist->value.tree[1], ev));
}

// A structure of a defined class (a matrix, an array) keeps to the built-in
// code, so that its arithmetic pays for no dispatch, unless the generic of
// a group routine may hold a signature method for such a class: one table
// lookup, made only for such operands.
bool structure_dispatch_test(s_object *arglist, const routine_facts &facts, const char *name,
                             s_object *call, evaluator_record *ev) {
    if (!facts.row || !facts.row->group) return false;
    bool structure = false;
    for (long i = 0; i < arglist->length && i < 2 && !structure; i++) {
        s_object *x = arglist->value.tree[i];
        structure = x && x->mode == S_MODE_STRUCTURE && x->Class && x->Class->prototype &&
                    !has_plain_class(x, ev);
    }
    if (!structure) return false;
    if (!name) {
        s_object *fe = element_at(call, 0);
        if (!is_name_object(fe)) return false;
        name = fe->value.Char;
    }
    return structure_methods_possible(make_name(name, ev), ev);
}

// The routine record of an .Internal form's element 1: its own when it is
// an internal symbol, else the record of the routine it names.
struct internal_routine_of {
    entry_point *record = nullptr;
    const char *text = nullptr;
    evaluator_record *ev;
    internal_routine_of(s_object *element, evaluator_record *e) : ev(e) {
        if (element && element->Class == s_internal_symbol_class() && element->value.Ptr) {
            record = static_cast<entry_point *>(element->value.Ptr);
            text = element->name;
        } else if (element) {
            text = internal_routine_text(element, ev);
            record = s_entry_point_named(text, ENTRY_INTERNAL, ev);
            // An internal symbol read without its record keeps it from now
            // on; the record follows dyn.load and redefinitions itself.
            if (element->Class == s_internal_symbol_class()) element->value.Ptr = record;
        }
    }
    void *address() const { return record ? entry_address(record, ev) : nullptr; }
    const char *name() const { return text ? text : "<unknown>"; }
    void release() {}  // nothing to free: the record belongs to the table
};

// A routine's value is shown unless the routine gives the visibility of
// the S code it evaluated for it (visibility_given).
s_object *call_routine(void *routine, s_object *call, s_object *arglist, evaluator_record *ev) {
    ev->visible = 1;
    // An error of the routine is recovered from here, while the reports'
    // scopes around the call still name the user's call.
    s_object *r = recovering([&] { return reinterpret_cast<internal_routine>(routine)(call, arglist, ev); });
    give_warnings_waiting(ev);
    if (ev->visibility_given) ev->visibility_given = 0;
    else ev->visible = 1;
    return r;
}

// Marks of the arguments a call evaluated itself: a few without allocation.
struct arg_marks {
    static constexpr long SMALL = 10;
    unsigned char small[2 * SMALL] = {};
    std::unique_ptr<unsigned char[]> large;
    unsigned char *marks;
    explicit arg_marks(long n) {
        if (n <= SMALL) {
            marks = small;
        } else {
            large.reset(new unsigned char[2 * static_cast<size_t>(n)]());
            marks = large.get();
        }
    }
    // 1: evaluated here and counted with its tree; SHALLOW: only its own
    // block was counted (a bound list read by a reader, see below);
    // UNCOUNTED: not counted at all (a bound scalar, see below).
    static constexpr unsigned char SHALLOW = 2, UNCOUNTED = 3;
    unsigned char &evaluated(long i) { return marks[2 * i]; }
    int level(long i, const s_object *slot) { return marks[2 * i] == SHALLOW ? 0 : recursive_level(slot); }
    // Counts the elements of a shallow slot too, before S code may run.
    void deepen(long i, s_object *slot, s_object *fo, evaluator_record *ev) {
        if (marks[2 * i] != SHALLOW) return;
        incr_ref_count(slot, 1, fo, ev);
        decr_ref_count(slot, 0, nullptr, ev);
        marks[2 * i] = 1;
    }
    // Counts an uncounted slot, before S code may run.
    void count(long i, s_object *slot, s_object *fo, evaluator_record *ev) {
        if (marks[2 * i] != UNCOUNTED) return;
        marks[2 * i] = 1;
        incr_ref_count(slot, 0, fo, ev);
    }
    // Whether the slot's count is to be given back after the call.
    bool counted(long i) { return marks[2 * i] == 1 || marks[2 * i] == SHALLOW; }
    unsigned char &copied(long i) { return marks[2 * i + 1]; }
};

// Restores the quick-call words when the routine returns (all three: a
// replacement running in the frame goes on naming its assignment).  An
// error leaves them as the unwinding set them (cleared).
struct quick_words {
    evaluator_record *ev;
    s_object *name, *call;
    long frame;
    int exceptions;
    explicit quick_words(evaluator_record *e)
        : ev(e), name(e->quick_name), call(e->quick_call), frame(e->quick_frame),
          exceptions(std::uncaught_exceptions()) {}
    ~quick_words() {
        if (std::uncaught_exceptions() > exceptions) return;
        ev->quick_name = name;
        ev->quick_frame = frame;
        ev->quick_call = call;
    }
};

// An argument's value v whose header the call's slot has copied: when v
// is a temporary (data nothing binds; constants and parsed code are bound
// or permanent), its header is held by nothing and goes back to its bucket.
// The values stay: the slot holds them.
inline void release_taken_header(s_object *v, const s_object *slot, evaluator_record *ev) {
    if (v != slot && !v->frame && v->mode <= S_MODE_STRUCTURE && v->Type != S_TYPE_FREED)
        free_header(v, ev);
}

// Whether a result is, or holds as an element, a given header.  A few
// probes scan the elements; many (a list of as many elements as the call
// had arguments) search them sorted, so that the call stays linear.
class held_elements {
    const s_object *result_;
    s_object *const *items_ = nullptr;
    long count_ = 0;
    std::vector<const s_object *> sorted_;

  public:
    held_elements(const s_object *result, long probes) : result_(result) {
        if (!result || !is_recursive_object(result) || !result->value.tree) return;
        items_ = result->value.tree;
        count_ = result->length;
        if (count_ > 8 && probes > 8) {
            sorted_.assign(items_, items_ + count_);
            std::sort(sorted_.begin(), sorted_.end());
        }
    }
    bool holds(const s_object *h) const {
        if (h == result_) return true;
        if (!sorted_.empty()) return std::binary_search(sorted_.begin(), sorted_.end(), h);
        for (long k = 0; k < count_; k++)
            if (items_[k] == h) return true;
        return false;
    }
};

}  // namespace

void *quick_routine_of(s_object *body, evaluator_record *ev) {
    if (!body || body->mode != TOK_INTERNAL || body->length < 2) return nullptr;
    if (body->length >= 4 && is_code(body->value.tree[3])) return nullptr;
    internal_routine_of routine(body->value.tree[1], ev);
    void *address = routine.address();
    return address && !facts_of(address, ev).no_quick ? address : nullptr;
}

void *internal_routine_address(s_object *body, evaluator_record *ev) {
    if (!body || body->mode != TOK_INTERNAL || body->length < 2) return nullptr;
    return internal_routine_of(body->value.tree[1], ev).address();
}

// ---- the quick road ----------------------------------------------------------------

s_object *eval_internal_call(s_object *call, s_object *function, s_object *body, const char *name,
                             evaluator_record *ev, s_object *const *given, long n_given) {
    long c = ev->cur_frame;
    if (!name) {
        s_object *fe = element_at(call, 0);
        name = is_name_object(fe) ? fe->value.Char : "<...>";
    }
    if (body->length >= 4 && is_code(body->value.tree[3])) return nullptr;
    internal_routine_of routine(element_at(body, 1), ev);
    void *address = routine.address();
    if (!address) {
        routine.release();
        return nullptr;
    }
    s_object *fo = ev->cur_frame_obj;
    s_object *arglist = blt_in_empty();
    long filled = 0, na = 0;
    bool special = address == reinterpret_cast<void *>(&S_switch) ||
                   address == reinterpret_cast<void *>(&S_method);
    std::optional<arg_marks> marks;
    if (!special) {
        // A copy: argument evaluation below may reuse the cache's slot.
        const routine_facts facts = facts_of(address, ev);
        if (facts.no_quick) {
            routine.release();
            return nullptr;
        }
        na = call->length - 1;
        long nf = formal_count(function);
        s_object **actuals = call->value.tree + 1;
        if (nf != 1)
            for (long j = 0; j < na; j++)
                if (has_arg_name(actuals[j])) {
                    routine.release();
                    return nullptr;
                }
        s_object *image = element_at(body, 0);
        s_object *dots_call = image && image->mode == TOK_DOTS_CALL ? element_at(image, 0) : nullptr;
        long capacity = na + nf;
        arglist = alcvec(S_MODE_LIST, capacity, ev);
        long next = 0;
        for (long k = 0; k < nf; k++) {
            s_object *formal = function->value.tree[k];
            if (dots_call && formal->name && std::strcmp(formal->name, "...") == 0) {
                while (next < na) {
                    check_signals_every(next, ev);
                    arglist->value.tree[filled++] = header_copy(actuals[next++], ev);
                }
                continue;
            }
            if (next < na) {
                arglist->value.tree[filled++] = header_copy(actuals[next++], ev);
                continue;
            }
            s_object *deflt = constant_value(formal, ev);
            if (!deflt) {
                try_to_free(arglist, 0, c, ev);
                routine.release();
                return nullptr;
            }
            s_object *h = header_copy(deflt, ev);
            h->name = formal->name;
            arglist->value.tree[filled++] = h;
        }
        if (next < na)
            s_error(ev, "Too many arguments(%ld) in call to \"%s\"; last %ld not matched", na, name,
                    na - next);
        // The actuals, evaluated in the caller's frame.  The frame word is
        // put back also when an argument's error unwinds the call.
        marks.emplace(na);
        {
            struct arg_frame_word {
                evaluator_record *ev;
                long saved;
                ~arg_frame_word() { ev->quick_arg_frame = saved; }
            } word{ev, ev->quick_arg_frame};
            ev->quick_arg_frame = c;
            // A bound list read by a reader needs only its own block
            // counted: its binding already holds every element, and nothing
            // can drop that binding before the routine returns unless S code
            // runs.  Counting the whole tree would make each length(l) or
            // l[[i]] walk l.  Before a later argument that may run S code
            // (anything but a local name bound to a value) the elements are
            // counted after all.
            // Likewise a bound scalar read by an operator needs no count at
            // all: its binding holds it while no S code runs, and a bound
            // value is never overwritten as a temporary.  It is counted
            // before a later argument that may run S code, and before a
            // method is called.
            bool reader = facts.reader;
            long shallow = 0, uncounted = 0;
            for (long i = 0; i < na && i < filled; i++) {
                check_signals_every(i, ev);
                s_object *slot = arglist->value.tree[i];
                s_object *done = i < n_given ? given[i] : nullptr;
                if (!done && !is_code(slot)) continue;
                if (!done && (shallow > 0 || uncounted > 0) && !is_plain_local(slot, ev)) {
                    for (long j = 0; j < i; j++) {
                        marks->deepen(j, arglist->value.tree[j], fo, ev);
                        marks->count(j, arglist->value.tree[j], fo, ev);
                    }
                    shallow = uncounted = 0;
                }
                char *argname = slot->name;
                bool by_name = slot->mode == TOK_NAME;
                s_object *v = done ? done : Eval(slot, c, ev);
                copy_header(slot, v);
                slot->name = argname;
                slot->Type = S_TYPE_REFERENCE;
                marks->evaluated(i) = 1;
                // The slot holds the value now: a temporary's own header
                // (an unbound data value the evaluation made, held by
                // nothing else) goes back at once.
                release_taken_header(v, slot, ev);
                if (facts.scalar_reader && by_name && is_bound_scalar(slot, ev)) {
                    marks->evaluated(i) = arg_marks::UNCOUNTED;
                    uncounted++;
                    continue;
                }
                if (reader && is_recursive_object(slot) && get_ref_count(slot, ev) > 0) {
                    marks->evaluated(i) = arg_marks::SHALLOW;
                    shallow++;
                }
                incr_ref_count(slot, marks->level(i, slot), fo, ev);
            }
        }
        arglist->length = static_cast<int32_t>(filled);
        if (filled > 0 && (dispatch_test(arglist, current_facts(facts, ev), ev) ||
                           structure_dispatch_test(arglist, current_facts(facts, ev), name, call, ev))) {
            // A method sees the call's own arguments: the slots after them
            // hold the generic's defaults, which the method's replace.
            arglist->length = static_cast<int32_t>(std::min(na, filled));
            for (long i = 0; i < na && i < filled; i++) {
                marks->deepen(i, arglist->value.tree[i], fo, ev);
                marks->count(i, arglist->value.tree[i], fo, ev);
            }
            s_object *r = internal_dispatch(call, arglist, address, function, name, dots_call, 0, ev);
            arglist->length = static_cast<int32_t>(filled);
            if (r) {
                incr_ref_count(r, 1, fo, ev);
                for (long i = 0; i < na && i < filled; i++)
                    if (marks->counted(i)) decr_ref_count(arglist->value.tree[i], marks->level(i, arglist->value.tree[i]), nullptr, ev);
                decr_ref_count(r, 1, nullptr, ev);
                routine.release();
                return r;
            }
        }
    }
    s_object *result;
    {
        quick_words saved(ev);
        ev->quick_frame = c;
        ev->internal_index = body->length >= 4 ? long_value(body->value.tree[3], body, ev) : 0;
        ev->quick_name = make_name(name, ev);
        ev->quick_call = call;
        if (trace_stream()) {
            trace_frame(c, 0, cur_fun_name(c, 0, ev));
            trace_frame(c, 1, name);
        }
        result = call_routine(address, call, arglist, ev);
        if (trace_stream()) {
            log_eval_time();
            trace_frame(c, 0, name);
            trace_frame(c, 1, cur_fun_name(c, 0, ev));
        }
        if (s_check_on(ev))
            if (const char *problem = check_object(result, ev))
                s_error(ev, "Bad value returned by internal code for \"%s\": %s", name, problem);
    }
    if (!special && arglist != blt_in_empty()) {
        // The result is held while the counts of the arguments are given
        // back (it may share their values); with none to give back (only
        // constants and uncounted scalars) there is nothing to hold it against.
        bool any_counted = false;
        for (long i = 0; i < na && i < filled && !any_counted; i++) any_counted = marks->counted(i);
        if (any_counted) {
            if (result) incr_ref_count(result, 1, fo, ev);
            for (long i = 0; i < na && i < filled; i++)
                if (marks->counted(i))
                    decr_ref_count(arglist->value.tree[i], marks->level(i, arglist->value.tree[i]), fo, ev);
            if (result) decr_ref_count(result, 1, nullptr, ev);
        }
        // The slot headers are this call's own: those the result does not
        // hold go back to their bucket, so long loops do not pile them up.
        held_elements held(result, filled);
        for (long i = 0; i < filled; i++) {
            s_object *slot = arglist->value.tree[i];
            if (!held.holds(slot) && slot->Type != S_TYPE_FREED) free_header(slot, ev);
        }
        try_to_free(arglist, 0, c, ev);
    }
    routine.release();
    return result;
}

// ---- the ordinary road ------------------------------------------------------------------

namespace {

// The call image handed to the routine that the ordinary road is running,
// the frame of the library function whose body holds it, and its evaluator.
struct running_image {
    s_object *call = nullptr;
    long frame = 0;
    evaluator_record *ev = nullptr;
};
running_image running;

struct running_image_scope {
    running_image saved;
    running_image_scope(s_object *call, long frame, evaluator_record *ev) : saved(running) {
        running = {call, frame, ev};
    }
    ~running_image_scope() { running = saved; }
    running_image_scope(const running_image_scope &) = delete;
    running_image_scope &operator=(const running_image_scope &) = delete;
};

}  // namespace

replacing_method_scope::replacing_method_scope(s_object *i, s_object *t, s_object *a,
                                               evaluator_record *e, bool s)
    : image(i), template_call(t), assignment(a), ev(e), outer(eval_st().replacing_methods), step(s) {
    eval_st().replacing_methods = this;
}
replacing_method_scope::~replacing_method_scope() { eval_st().replacing_methods = outer; }

s_object *visible_call(s_object *call, evaluator_record *ev) {
    for (const replacing_method_scope *r = eval_st().replacing_methods; call && r; r = r->outer)
        if (r->step && call == r->image && ev == r->ev && r->assignment) call = r->assignment;
    return call;
}

s_object *reported_call(s_object *call, evaluator_record *ev) {
    // An assignment a scope names may be another's step (a nested
    // replacement's): the outer scopes map it on to the user's own.
    bool mapped = false;
    for (const replacing_method_scope *r = eval_st().replacing_methods; call && r; r = r->outer)
        if ((call == r->image || call == r->template_call) && ev == r->ev && r->assignment) {
            call = r->assignment;
            mapped = true;
        }
    if (mapped) return call;
    if (!call || call != running.call || ev != running.ev) return call;
    s_object *own = frame_call_entry(running.frame, ev);
    return own && own->mode == TOK_CALL ? own : call;
}

namespace {

// Whether an expression cannot read the current frame's ..i: a constant,
// or a plain name that is no ..i or "...".
bool reads_no_dots(const s_object *e) {
    return !is_code(e) || (is_name_object(e) && !begins_with_dots(e->value.Char));
}

// Whether the .Internal form x with call image `call` is the whole body of
// frame f's function, and neither the defaults of its formals nor the
// image's other arguments can read a ..i: then nothing of the frame but x
// reads them, each once.
bool reads_dots_alone(s_object *x, s_object *call, long f, evaluator_record *ev) {
    s_object *def = frame_function(f, ev);
    if (!def || def->mode != TOK_FUNCTION || def->length < 1 || def->value.tree[def->length - 1] != x)
        return false;
    for (long i = 0; i + 1 < def->length; i++)
        if (!reads_no_dots(def->value.tree[i])) return false;
    for (long i = 1; i < call->length; i++) {
        s_object *a = call->value.tree[i];
        bool dots = is_name_object(a) && a->value.Char == blt_in_Dots->value.Char;
        if (!dots && !reads_no_dots(a)) return false;
    }
    return true;
}

// A ..i of the image (the name header a) taken straight from the caller's
// expression e, as forcing the ..i would take it, without the local: the
// value counted as its binding would count it (release_dots_values gives
// the count back), in an argument header of its own named by the call's
// tag alone.
s_object *dots_source_value(s_object *e, s_object *a, long f, evaluator_record *ev) {
    long parent = frame_parent(f, ev);
    s_object *v = constant_value(e, ev);
    bool temporary = false;
    if (!v) {
        v = argument_value(e, parent, ev);
        if (v == missing_arg()) s_error(ev, "argument \"%s\" is missing with no default", a->value.Char);
        temporary = !v->frame;
    }
    s_object *fo = ev->cur_frame_obj;
    count_binding(fo, v, ev);
    // The header an argument read through its ..i local gets: a copy of the
    // binding's, which belongs to the frame.
    s_object *h = s_header_for_object(v, nullptr, ev);
    if (!h->frame) h->frame = fo;
    h->name = has_arg_name(a) ? a->name : Empty_name->value.Char;
    if (temporary) {
        // The value's own header, made where it was evaluated, goes as the
        // binding of a ..i would take it.
        scoped_alloc_frame in_parent(parent, ev);
        free_header(v, ev);
    }
    return h;
}

// The counts dots_source_value took, given back as the frame's end gives
// back its bindings' (values no longer held are freed).
void release_dots_values(dots_sources &sources, long n, evaluator_record *ev) {
    for (long k = 1; k <= n; k++)
        if (sources.expr[k] && sources.value[k]) {
            decr_ref_count(sources.value[k], 1, ev->cur_frame_obj, ev);
            sources.value[k] = nullptr;
        }
}

// Before methods take the image: its ..i locals, bound to the values already
// had, so that each argument is evaluated once.
void keep_dot_values(s_object *image, const dots_sources &sources, long f, evaluator_record *ev) {
    if (dot_locals_made(ev)) return;
    int kind = 0;
    s_object *dots = find_local(blt_in_Dots, &kind, ev);
    if (!dots) return;
    make_dot_locals(dots, ev);
    for (long k = 0; k + 1 < image->length; k++)
        if (sources.expr[k + 1] && sources.value[k + 1])
            set_in_frame(f, sources.value[k + 1], image->value.tree[k + 1], ev);
}

// Whether old-style or structure methods take an .Internal form's call.
bool form_dispatches(s_object *arglist, void *address, s_object *c, evaluator_record *ev) {
    // Taken once for both tests (a copy, as the cache's slot may be reused).
    const routine_facts facts = facts_of(address, ev);
    return dispatch_test(arglist, facts, ev) || structure_dispatch_test(arglist, facts, nullptr, c, ev);
}

}  // namespace

s_object *eval_internal_form(s_object *x, evaluator_record *ev) {
    long f = ev->cur_frame;
    CallWhileEvaluatingCallback();
    if (x->length < 2) s_error_call(x, ev, "Invalid .Internal(): needs at least 3 arguments");
    internal_routine_of routine(x->value.tree[1], ev);
    void *address = routine.address();
    if (!address)
        s_error(ev, "Attempt to use internal code \"%s\" not in load table", routine.name());
    long index = 0;
    if (x->length >= 4) {
        s_object *e = x->value.tree[3];
        index = long_value(is_code(e) ? Eval(e, f, ev) : e, x, ev);
    }
    int evaluate = 1;
    if (x->length >= 3) {
        s_object *e = x->value.tree[2];
        evaluate = logical_value(is_code(e) ? Eval(e, f, ev) : e, x, ev);
    }
    s_object *c = x->value.tree[0];
    if (c && c->mode == S_MODE_STRUCTURE) c = coevec(c, S_MODE_ANY, 0, 0, ev);
    s_object *dots_call = nullptr;
    // The arguments "..." stands for are evaluated here from the caller's
    // expressions, without ..i locals, when nothing else of the frame can
    // read them again.
    dots_sources sources;
    bool direct = false;
    if (c && c->mode == TOK_DOTS_CALL) {
        dots_call = element_at(c, 0);
        s_object *image = evaluate && is_recursive_object(dots_call) && reads_dots_alone(x, dots_call, f, ev)
                               ? dots_image(dots_call, sources, ev) : nullptr;
        direct = image != nullptr;
        c = direct ? image : expand_dots(dots_call, ev);
    } else if (!c || c->mode != TOK_CALL) {
        s_error(ev, "call image in .Internal() of mode \"%s\"; should be a function call",
                token_name(c ? c->mode : 0, ev));
    }
    long n = c->length - 1;
    s_object *arglist = alcvec(S_MODE_LIST, n, ev);
    arg_marks marks(n);
    for (long k = 0; k < n && !return_pending(f, ev); k++) {
        s_object *a = c->value.tree[k + 1];
        s_object *v = a;
        if (evaluate) {
            v = constant_value(a, ev);
            if (!v) {
                marks.evaluated(k) = 1;
                if (s_object *e = direct ? sources.expr[k + 1] : nullptr) {
                    // Given back by release_dots_values, not by the marks.
                    marks.evaluated(k) = 0;
                    v = dots_source_value(e, a, f, ev);
                    sources.value[k + 1] = v;
                    arglist->value.tree[k] = v;
                    continue;
                }
                v = Eval(a, f, ev);
            }
        }
        bool plain_name = !has_arg_name(a) || (v->name && std::strcmp(v->name, a->name) == 0);
        if (plain_name) {
            if (v->Type == S_TYPE_REFERENCE) {
                v = s_header_for_object(v, nullptr, ev);
                marks.copied(k) = 1;
            }
        } else {
            v = s_header_for_object(v, nullptr, ev);
            v->name = a->name;
            marks.copied(k) = 1;
        }
        arglist->value.tree[k] = v;
    }
    if (return_pending(f, ev)) {
        if (direct) release_dots_values(sources, n, ev);
        routine.release();
        return S_void;
    }
    if (n >= 1 && form_dispatches(arglist, address, c, ev)) {
        if (direct) {
            // The ..i locals hold the values from now on.
            keep_dot_values(c, sources, f, ev);
            release_dots_values(sources, n, ev);
            direct = false;
        }
        s_object *r = internal_dispatch(c, arglist, address, nullptr, nullptr, dots_call, 0, ev);
        if (r) {
            routine.release();
            return r;
        }
    }
    // A replacement function called by name, "[[<-"(x, i, value = v): the
    // argument header shares its values with the binding of x (and of the
    // caller's variable) without a count of its own, so values held by that
    // binding alone would look unshared and be changed in place under it.
    // The object gets a header and a count of its own, as on the quick
    // road: held values are copied first, the count moving to the copy.
    s_object *object = nullptr;
    if (evaluate && n >= 1 && facts_of(address, ev).replacing) {
        object = arglist->value.tree[0];
        if (!marks.copied(0)) object = s_header_for_object(object, nullptr, ev);
        object->Type = S_TYPE_REFERENCE;
        arglist->value.tree[0] = object;
        incr_ref_count(object, 1, ev->cur_frame_obj, ev);
    }
    ev->internal_index = index;
    s_object *result;
    {
        running_image_scope image(c, f, ev);
        result = call_routine(address, c, arglist, ev);
    }
    routine.release();
    if (trace_stream()) log_eval_time();
    s_object *fo = ev->cur_frame_obj;
    if (result) incr_ref_count(result, 1, fo, ev);
    if (direct) release_dots_values(sources, n, ev);
    if (object) {
        // The count goes back from the values the object holds now; its
        // header is this call's own unless the result is it or holds it.
        decr_ref_count(object, 1, fo, ev);
        bool held = object == result || object->Type == S_TYPE_FREED;
        if (result && is_recursive_object(result))
            for (long i = 0; i < result->length && !held; i++) held = result->value.tree[i] == object;
        if (!held) free_header(object, ev);
        marks.evaluated(0) = marks.copied(0) = 0;
    }
    if (evaluate) {
        for (long k = 0; k < n; k++) {
            s_object *v = arglist->value.tree[k];
            if (marks.evaluated(k)) {
                if (!v->frame) {
                    incr_ref_count(v, 1, fo, ev);
                    decr_ref_count(v, 1, fo, ev);
                }
            } else if (v != result && marks.copied(k)) {
                bool element_of_result = false;
                if (result && is_recursive_object(result))
                    for (long i = 0; i < result->length && !element_of_result; i++)
                        element_of_result = result->value.tree[i] == v;
                if (!element_of_result) free_header(v, ev);
            }
        }
    }
    decr_ref_count(arglist, 0, fo, ev);
    if (result) decr_ref_count(result, 1, nullptr, ev);
    if (s_check_on(ev) && result) {
        if (const char *problem = Sanity(result, nullptr, ev))
            s_error_call(x, ev, "Bad value returned by internal code: %s", problem);
        verify_object(result, nullptr, ev);
    }
    CallWhileEvaluatingCallback();
    return result;
}

// ---- old-style dispatch of internal calls ------------------------------------------------

s_object *internal_dispatch(s_object *call, s_object *arglist, void *routine, s_object *,
                            const char *name, s_object *dots_call, int replace,
                            evaluator_record *ev) {
    long n = arglist ? arglist->length : 0;
    long first = 0;
    while (first < n && has_plain_class(arglist->value.tree[first], ev)) first++;
    if (first >= n) return nullptr;
    int kind = 0;
    s_object *local = find_local(dot_class_name(ev), &kind, ev);
    if (kind == 0 && local && local->mode == S_MODE_CHAR && local->length > 0 &&
        std::strcmp(local->value.String[0], "INTERNAL") == 0)
        return nullptr;
    s_object *method_call = nullptr;
    s_object *method;
    if (!replace) {
        dispatch_row *row = dispatch_row_of(routine, ev);
        if (!row) return nullptr;
        if (!name) name = string_value(element_at(call, 0), ev);
        // A group member (an operator) reaches the signature methods first.
        if (row->group)
            if (s_object *v = call_signature_method(name, call, arglist, ev)) return v;
        // Structures come here for their signature methods only.
        if (!dispatch_test(arglist, facts_of(routine, ev), ev)) return nullptr;
        if (row->kind == 1 || n < 2)
            method = class_fun(row->group, name, call, arglist, nullptr, &method_call, ev);
        else
            method = class_op(row->group, name, call, arglist, &method_call, row->kind == 3, ev);
    } else {
        // Without a method the built-in replacement goes on: its errors
        // name the user's assignment again, not the template call.
        s_object *assignment = ev->quick_call;
        ev->quick_call = call;
        method = class_fun("Replace", name, call, arglist, nullptr, &method_call, ev);
        if (!method) {
            ev->quick_call = assignment;
            return nullptr;
        }
        // The method's formals (x, i, j, value ...) are matched to the
        // evaluated arguments, by name and place, as to any call: a left-out
        // subscript is missing there and value is found by its name.
        // Language values would be evaluated again there: those keep the
        // arguments given to the formals in order.
        s_object *template_call = method_call ? method_call : call;
        long n = arglist->length;
        for (long i = 0; i < n; i++)
            if (is_code(arglist->value.tree[i])) {
                replacing_method_scope reporting(template_call, call, assignment, ev);
                return recovering([&] { return call_method(template_call, method, arglist, dots_call != nullptr, ev); });
            }
        s_object *matched = alcvec(TOK_CALL, n + 1, ev);
        matched->value.tree[0] = element_at(template_call, 0);
        for (long i = 0; i < n; i++) {
            s_object *h = duplicate_header(arglist->value.tree[i], ev);
            if (i == 0) h->name = Empty_name->value.Char;
            matched->value.tree[i + 1] = h;
        }
        replacing_method_scope reporting(matched, call, assignment, ev);
        return recovering([&] { return call_method(matched, method, nullptr, 0, ev); });
    }
    if (!method) return nullptr;
    return call_method(method_call ? method_call : call, method, arglist, dots_call != nullptr, ev);
}

// ---- the no_quick list ---------------------------------------------------------------------

extern "C" S_EXPORT void s_set_noquick(char **name, int *flag) {
    evaluator_record *ev = S_evaluator;
    const char *text = name && *name ? *name : "";
    void *address = get_entry(text, ev);
    if (!address) s_error(ev, "Symbol %s not found", text);
    int given = *flag;
    refresh_tables(ev);
    for (int i = 0; i < NO_QUICK_SLOTS - 1; i++) {
        named_routine &r = no_quick_list[i];
        if (r.name && address_of(r, ev) == address) {
            *flag = 1;
            if (given == 0) {
                r = named_routine{nullptr};
                note_no_quick_change();
            }
            return;
        }
    }
    *flag = 0;
    if (given < 1) return;
    for (int i = 0; i < NO_QUICK_SLOTS - 1; i++) {
        named_routine &r = no_quick_list[i];
        if (!r.name) {
            r.name = make_name(text, ev)->value.Char;
            r.address = address;
            r.resolved = true;
            note_no_quick_change();
            return;
        }
    }
    S_newio_stream *err = ev->stderr_stream;
    if (err) S_newio_fprintf(err, "Could not add %s to no_quick list (out of space)\n", text);
}
