// The direct road of the arithmetic and comparison operators (see
// direct_ops.h).  The road is taken only when every step of the general
// road would be a formality: the name finds the library's operator (the
// function look-up's own answer, kept while nothing it consulted changed),
// the quick road would call S_do_op with the two operands as they are, no
// old-style or signature method can apply to plain scalars, and the kernel
// raises no warning.
#include "eval/direct_ops.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "builtins/builtins.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/dispatch.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/matching.h"
#include "ffi/ffi.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// The value of call, a function's body, when the direct road computes it
// from values at hand without evaluating anything: constants, plain scalar
// locals, and arguments that are names the caller holds as values or
// operator calls on the caller's scalars (those are bound in their slots,
// as evaluating them would bind them).  The result needs no warning.
// Null in every other case, with only such arguments bound.
s_object *direct_body_value(s_object *call, evaluator_record *ev);

}  // namespace

namespace {

// The code operator_code gives for the library's length (one argument,
// the extraction routine's length index), past the operators' codes.
constexpr int LENGTH_CODE = 100;
constexpr long EXTRACT_LENGTH_INDEX = 6;
// The code of the library's [[ (x and ..., the extraction routine's [[ index).
constexpr int ELEMENT_CODE = 101;
constexpr long EXTRACT_ELEMENT_INDEX = 3;
// The codes of the library's && and || (the evaluator's own routine, by
// its indices for them).
constexpr int AND_CODE = 102;
constexpr int OR_CODE = 103;
constexpr long DUMMY_AND_INDEX = 27;
constexpr long DUMMY_OR_INDEX = 28;

// The frame 1 object the function look-up consults.
s_object *frame1_object(evaluator_record *ev) {
    return ev->running && frame_active(1, ev) ? ev->Frames->value.tree[0] : nullptr;
}

// The stamps of the entry for text are those of now.  The caller found the
// road open, so frame 1 lies within Frames; its object is that of an entry
// made when frame 1 was active (frame 1 goes only with its task, which
// changes the epoch).  The routine tables' version is the registry's alone:
// a change to the no_quick list moves the epoch.
[[gnu::always_inline]] inline bool stamps_hold(const operator_cache_entry &e, const char *text,
                                               evaluator_record *ev) {
    assert(ev->Frames && ev->Frames->length >= 1);
    return e.name == text && e.epoch == shared_names_epoch.load(std::memory_order_relaxed) &&
           e.session_db == ev->session_db && e.frame1 == ev->Frames->value.tree[0] &&
           e.routines == entry_registry_generation();
}

// A name of the table; an empty first slot of its probe answers no at
// once (the usual answer for an operator's name in a function's frame).
[[gnu::always_inline]] inline bool named_in(s_object *name, name_table *table) {
    return may_hold_name(name, table) && name_lookup(name, table, nullptr) > 0;
}

// A name of the current frame's table, as the function look-up would see it
// (it makes a table for a frame that has slots but none yet).
[[gnu::always_inline]] inline bool local_name(s_object *name, name_table *table,
                                              evaluator_record *ev) {
    if (table) return named_in(name, table);
    s_object *fo = ev->cur_frame_obj;
    return fo && fo->length > 0;
}

// What the function look-up gives for the operator name now, as a code.
// Only a definition whose source says when it changes is kept: the generic
// function's table (it comes first, as in the look-up), or an entry of the
// function cache.
int look_up_operator(s_object *fe, s_object *generic, s_object *generic_body,
                     operator_cache_entry &e, evaluator_record *ev) {
    s_object *body = nullptr, *method = nullptr;
    s_object *f = find_function(fe, &body, &method, nullptr, ev);
    f_def_entry *entry = f && !generic ? f_entry_of(fe, ev) : nullptr;
    if (entry && entry->function != f) entry = nullptr;
    bool known = f && !method && body && (generic ? f == generic && body == generic_body : entry != nullptr);
    int code = 0;
    void *routine = known ? quick_routine_of(body, ev) : nullptr;
    long formals = routine == reinterpret_cast<void *>(&S_do_op) ? formal_count(f) : 0;
    bool op = formals == 2 || formals == 1;
    long extract_formals = routine == reinterpret_cast<void *>(&S_extract) ? formal_count(f) : 0;
    bool extract = extract_formals == 1 || extract_formals == 2;
    if (op || extract) {
        s_object *index = body->length >= 4 ? body->value.tree[3] : nullptr;
        if (index && (index->mode == S_MODE_INT || index->mode == S_MODE_DOUBLE) &&
            index->length == 1) {
            long c = long_value(index, body, ev);
            if (op && ((formals == 2 && c >= OP_POWER && c <= OP_GE) ||
                       (formals == 1 && c == OP_NOT)))
                code = static_cast<int>(c);
            if (extract_formals == 1 && c == EXTRACT_LENGTH_INDEX) code = LENGTH_CODE;
            if (extract_formals == 2 && c == EXTRACT_ELEMENT_INDEX) code = ELEMENT_CODE;
        }
    }
    // && and || run in a frame of their own, which the no_quick list keeps
    // off the quick road: the routine is asked for by its address.
    if (known && !code && formal_count(f) == 2 && body->length >= 4 &&
        internal_routine_address(body, ev) == reinterpret_cast<void *>(&S_dummy)) {
        s_object *index = body->value.tree[3];
        if ((index->mode == S_MODE_INT || index->mode == S_MODE_DOUBLE) && index->length == 1) {
            long c = long_value(index, body, ev);
            if (c == DUMMY_AND_INDEX) code = AND_CODE;
            if (c == DUMMY_OR_INDEX) code = OR_CODE;
        }
    }
    e.name = fe->value.Char;
    e.epoch = shared_names_epoch.load(std::memory_order_relaxed);
    e.frame1 = frame1_object(ev);
    e.session_db = ev->session_db;
    e.routines = entry_registry_generation();
    e.generic = generic;
    e.generic_body = generic_body;
    e.functions = ev->f_def_generation;
    e.entry = entry ? entry - ev->f_def_entries + 1 : 0;
    e.function = entry ? f : nullptr;
    e.body = entry ? body : nullptr;
    e.code = code;
    return code;
}

// operator_code when the entry does not stand as it is: an entry whose
// operator the function cache still holds, else a new look-up.
[[gnu::noinline]] int operator_code_slow(s_object *fe, operator_cache_entry &e,
                                         s_object **function, s_object **body,
                                         evaluator_record *ev) {
    const char *text = fe->value.Char;
    if (stamps_hold(e, text, ev) && !e.generic && e.code && e.entry <= ev->f_def_count && ev->f_def_entries[e.entry - 1].function == e.function) {
        // The function cache changed, but not the operator's entry.
        e.functions = ev->f_def_generation;
        *function = e.function;
        *body = e.body;
        return e.code;
    }
    if (!is_interned_text(text)) return 0;
    s_object *generic_body = nullptr;
    s_object *generic = find_generic_function(fe, &generic_body, nullptr, nullptr, ev);
    int code = look_up_operator(fe, generic, generic_body, e, ev);
    *function = generic ? generic : e.function;
    *body = generic ? generic_body : e.body;
    return code;
}

inline operator_cache_entry &operator_entry(const char *text, evaluator_record *ev) {
    size_t set = cache_set_of(text, OPERATOR_CACHE_SIZE / CACHE_WAYS);
    return cache_way(ev->operator_cache + CACHE_WAYS * set, ev->operator_cache_last[set], text);
}

// The code of an entry whose stamps hold, or -1 when the function cache
// has changed since.
[[gnu::always_inline]] inline int standing_code(const operator_cache_entry &e, s_object **function,
                                                s_object **body, evaluator_record *ev) {
    // With a generic function the databases are not consulted.
    if (e.generic) {
        *function = e.generic;
        *body = e.generic_body;
        return e.code;
    }
    if (e.functions == ev->f_def_generation) {
        *function = e.function;
        *body = e.body;
        return e.code;
    }
    return -1;
}

// The entry's code when it stands unchanged, or -1.
[[gnu::always_inline]] inline int cached_operator_code(s_object *fe, operator_cache_entry &e,
                                                       s_object **function, s_object **body,
                                                       evaluator_record *ev) {
    return stamps_hold(e, fe->value.Char, ev) ? standing_code(e, function, body, ev) : -1;
}

// The code of the built-in operator the call's function name finds, or 0;
// its definition and body through the last arguments.  While no shared
// name table (frame 1, a database, the generic functions), task, session
// database or routine table has changed, the entry's answer stands,
// including what the generic functions gave: a change to their table moves
// the epoch.
[[gnu::always_inline]] inline int operator_code(s_object *fe, name_table *table,
                                                s_object **function, s_object **body,
                                                evaluator_record *ev) {
    // A local of that name comes first.
    if (local_name(fe, table, ev)) return 0;
    operator_cache_entry &e = operator_entry(fe->value.Char, ev);
    int code = cached_operator_code(fe, e, function, body, ev);
    return code >= 0 ? code : operator_code_slow(fe, e, function, body, ev);
}

// An operand the direct road can take: any but one given by name.
bool plain_operand(const s_object *a) { return a && !has_arg_name(a); }

// The value in slot s (1-based) of the current frame object fo when it
// is a value (not unset, not a default being evaluated), else null.
[[gnu::always_inline]] inline s_object *slot_value(const s_object *fo, long s) {
    if (s < 1 || s > fo->length) return nullptr;
    s_object *local = fo->value.tree[s - 1];
    return local && local != unset_variable() && local->mode != TOK_UNKNOWN ? local : nullptr;
}

// The result mode of code on x and y, as scalar_op_mode; an integer with a
// double under an arithmetic or comparison code is first promoted as the
// general road coerces it (an integer NA becoming the double NA), so the
// double kernel gives the general road's value.
[[gnu::always_inline]] inline long promoted_op_mode(int code, direct_value::scalar *x,
                                                    direct_value::scalar *y) {
    if (x->mode != y->mode && (op_is_arithmetic(code) || (code >= OP_NE && code <= OP_GE))) {
        direct_value::scalar *i = x->mode == S_MODE_INT ? x : y->mode == S_MODE_INT ? y : nullptr;
        direct_value::scalar *d = i == x ? y : x;
        if (i && d->mode == S_MODE_DOUBLE) {
            int32_t v = i->value.i;
            if (v == static_cast<int32_t>(S_NA_WORD))
                std::memcpy(&i->value.d, na_value(S_MODE_DOUBLE), sizeof(double));
            else
                i->value.d = v;
            i->mode = S_MODE_DOUBLE;
        }
    }
    return scalar_op_mode(code, x->mode, y->mode);
}

// bound_value, inline for the roads of this file.
[[gnu::always_inline]] inline s_object *local_value(s_object *name, name_table *table, long *slot,
                                                   evaluator_record *ev) {
    s_object *fo = ev->cur_frame_obj;
    if (!table || !fo) return nullptr;
    long s = name_lookup(name, table, nullptr);
    if (s < 1 || s > fo->length) return nullptr;
    *slot = s;
    return slot_value(fo, s);
}

// The value of an operand, evaluated as the quick road would (a constant
// as it is, a value bound in the current frame read from its slot, an
// argument forced, a free variable looked up, a call evaluated), or null
// when the quick road must evaluate it itself (a .. name).  *name and
// *slot_out tell a local read from its slot.  With number, code other than
// a name whose value is a plain scalar may give it as a number instead:
// null with number->mode set.
[[gnu::always_inline]] inline s_object *operand_value(s_object *a, name_table *table,
                                                     const char **name, long *slot_out,
                                                     evaluator_record *ev,
                                                     direct_value::scalar *number = nullptr) {
    *name = nullptr;
    if (a->mode != TOK_NAME && !is_code(a)) return a;
    if (a->mode == TOK_NAME) {
        const char *text = a->value.Char;
        if (static_cast<signed char>(text[0]) <= 'Z')
            if (s_object *v = cons_object(text, ev)) return v;
        if (text[0] == '.' && text[1] == '.') return nullptr;
        long slot = 0;
        if (s_object *local = local_value(a, table, &slot, ev)) {
            *name = text;
            *slot_out = slot;
            return local;
        }
        // An argument given as a name the caller holds: forced here.
        if (slot >= 1 && ev->cur_frame_obj->value.tree[slot - 1] == unset_variable() &&
            text[0] != '.')
            if (s_object *forced = force_argument_slot(slot, ev)) return forced;
    }
    struct arg_frame_word {
        evaluator_record *ev;
        long saved;
        ~arg_frame_word() { ev->quick_arg_frame = saved; }
    } word{ev, ev->quick_arg_frame};
    ev->quick_arg_frame = ev->cur_frame;
    // The direct road runs only with the checks and the trace off; a name
    // counts as the level of Eval it stands for.
    if (a->mode != TOK_NAME) {
        if (!number) return eval_here(a, ev);
        if (a->mode == TOK_CALL && a->length >= 1 && !direct_op_shape(a))
            return eval_here_call_number(a, number, ev);
        return eval_here_number(a, number, ev);
    }
    if (!eval_level(ev)) return eval_here(a, ev);
    s_object *v = eval_name(a, ev);
    ev->eval_depth--;
    return v;
}

// The number of a plain scalar operand value, kept by value: evaluating
// the other operand may rebind a name or free a temporary.  A temporary an
// operand call made is released at once.
bool read_scalar(s_object *a, s_object *v, direct_value::scalar *out, evaluator_record *ev) {
    if (!plain_scalar(v, ev)) return false;
    take_number(v, out);
    if (a->mode != TOK_NAME && is_code(a) && !v->frame) try_to_free(v, 1, ev->cur_frame, ev);
    return true;
}

[[gnu::always_inline]] inline s_object *scalar_vector(const direct_value::scalar &x,
                                                      evaluator_record *ev) {
    s_object *r = alcvec_u(x.mode, 1, ev);
    if (x.mode == S_MODE_DOUBLE)
        r->value.Double[0] = x.value.d;
    else
        r->value.Long[0] = x.value.i;
    return r;
}

// The road is open in the current frame: no checking or trace of each step,
// a function's or the task's frame allocating in itself.
bool road_open(evaluator_record *ev) {
    long f = ev->cur_frame;
    if (s_check_on(ev) || trace_stream()) return false;
    return f >= 1 && ev->alloc_frame == f;
}

// The general road's -x, +x or !x of one plain scalar, or false when
// that road must compute it (! of a double).  A NA (and a NaN) keeps its
// pattern under -, and -x of a logical is an integer; the NA word has no
// other negative, so no integer result needs a warning.
bool unary_scalar(int code, direct_value::scalar *x) {
    bool real = x->mode == S_MODE_DOUBLE;
    if (code == OP_ADD) return true;
    if (code == OP_NOT) {
        if (real) return false;
        if (x->value.i != static_cast<int32_t>(S_NA_WORD)) x->value.i = x->value.i == 0;
        x->mode = S_MODE_LGL;
        return true;
    }
    if (real) {
        if (!kernel_na_code_double(&x->value.d)) x->value.d = -x->value.d;
        return true;
    }
    if (x->value.i != static_cast<int32_t>(S_NA_WORD)) x->value.i = -x->value.i;
    x->mode = S_MODE_INT;
    return true;
}

// A call of one operand, when the name finds the library's length (sign
// false) or its -, + or ! (sign true): x evaluated as an operand, and the
// length of a plain vector or list, or the sign's result on a plain scalar,
// taken as a number in *n (true, *object null); any other value goes to the
// quick road, whose value is *object.  False: the general road, with
// nothing evaluated.
bool direct_one(s_object *call, name_table *table, direct_value::scalar *n, s_object **object,
                bool sign, evaluator_record *ev) {
    *object = nullptr;
    if (call->length != 2) return false;
    s_object *fe = call->value.tree[0], *a = call->value.tree[1];
    if (!fe || fe->mode != TOK_NAME || !plain_operand(a) || !road_open(ev)) return false;
    s_object *function = nullptr, *body = nullptr;
    int code = operator_code(fe, table, &function, &body, ev);
    if (sign ? code != OP_ADD && code != OP_SUB && code != OP_NOT : code != LENGTH_CODE)
        return false;
    const char *name;
    long slot;
    s_object *x = operand_value(a, table, &name, &slot, ev);
    bool done = false;
    if (sign && x && plain_scalar(x, ev)) {
        take_number(x, n);
        done = unary_scalar(code, n);
    } else if (!sign && x && plain_class_of(x, ev) &&
               (x->mode == S_MODE_LIST || (x->mode != S_MODE_NULL && mode_is_atomic(x->mode)))) {
        n->mode = S_MODE_INT;
        n->value.i = x->length;
        done = true;
    }
    if (done) {
        if (a->mode != TOK_NAME && is_code(a) && !x->frame) try_to_free(x, 1, ev->cur_frame, ev);
        return true;
    }
    s_object *given[1] = {x};
    *object = eval_internal_call(call, function, body, fe->value.Char, ev, given, x ? 1 : 0);
    if (!*object && !x) *object = eval_call(call, ev);
    if (!*object) *object = blt_in_NULL;
    return true;
}

// length(x), as direct_one takes it.
bool direct_length(s_object *call, name_table *table, direct_value::scalar *n, s_object **object,
                   evaluator_record *ev) {
    return direct_one(call, table, n, object, false, ev);
}

template <bool open>
[[gnu::noinline]] s_object *bind_argument_in_road(s_object *e, s_object *name, long slot,
                                                  direct_value::scalar *made, evaluator_record *ev);

// The default of the argument in slot of the current frame, given no
// actual argument, when it is a plain scalar constant: bound in the slot
// as the general road binds a default's value (there is nothing to
// evaluate).  Null for any other default.
[[gnu::noinline]] s_object *default_at_hand(s_object *name, long slot, direct_value::scalar *made,
                                            evaluator_record *ev) {
    s_object *def = frame_function(ev->cur_frame, ev);
    if (!def || def->mode != TOK_FUNCTION || slot > def->length) return nullptr;
    s_object *d = def->value.tree[slot - 1];
    if (!plain_scalar(d, ev)) return nullptr;
    made->mode = 0;
    // The slot, still unset, is the name's in the current frame: bound there
    // as set_in_frame binds it when the frame allocates in itself, without
    // looking the name up again.
    s_object *fo = ev->cur_frame_obj;
    if (name->value.Char[0] != '.' && binds_in_place(ev->cur_frame, fo, slot, ev))
        return bind_slot(fo, slot, d, nullptr, ev);
    return set_in_frame(ev->cur_frame, d, name, ev);
}

// The value of the argument not yet evaluated in slot of the current
// frame, when it is had without evaluating anything: a name the caller
// holds as a value, or an operator call the direct road computes from the
// caller's scalars.  It is bound in the slot, as evaluating the name would
// bind it.  Null, with nothing changed, in every other case.  With open,
// the caller found the road open with nothing evaluated since.  The number
// computed for an operator call is in *made (its mode 0 for a name's value).
template <bool open>
[[gnu::always_inline]] inline s_object *argument_at_hand(s_object *name, long slot,
                                                         direct_value::scalar *made,
                                                         evaluator_record *ev) {
    long f = ev->cur_frame;
    // The caller found the frame's table, so the frame lies within the lists.
    s_object *fargs = frame_entry_within(ev->f_args, f);
    if (!fargs || slot > frame_int_within(ev->arg_slots, f)) return nullptr;
    if (fargs->mode != S_MODE_LIST || slot > fargs->length) return nullptr;
    s_object *e = fargs->value.tree[slot - 1];
    if (!e || e == missing_arg()) return default_at_hand(name, slot, made, ev);
    if (e->mode != TOK_NAME) return bind_argument_in_road<open>(e, name, slot, made, ev);
    made->mode = 0;
    return force_name_argument(slot - 1, e, ev);
}

// argument_at_hand out of line, for the roads that seldom force arguments
// (loops' conditions and statements): their code stays small.
template <bool open>
[[gnu::noinline]] s_object *argument_at_hand_apart(s_object *name, long slot,
                                                   direct_value::scalar *made, evaluator_record *ev) {
    return argument_at_hand<open>(name, slot, made, ev);
}

bool argument_number_at_hand(s_object *name, long slot, direct_value::scalar *x, s_object **held,
                             evaluator_record *ev);

// An argument read without being bound (argument_number_at_hand): its slot
// (0: none was), the value it was read from (null: a number computed) and
// its number.  bind_unbound_read binds it as the binding road would have.
struct unbound_read {
    long slot = 0;
    s_object *held = nullptr;
    direct_value::scalar number;
};

// A plain scalar constant, or a plain scalar bound in the frame of fo and
// table to a name no constant has (its name and slot in *name and *slot),
// read without evaluating anything; with force, in the current frame, also
// an argument that argument_at_hand binds to a plain scalar (open: as
// argument_at_hand takes it; its slot in *slot, *name left as it is; with
// body, inline, as a body's road forces its arguments; with unbound, its
// number is read without binding it where argument_number_at_hand can, and
// noted in *read when given).  False for every other operand.
template <bool force = false, bool open = false, bool body = false, bool unbound = false>
[[gnu::always_inline]] inline bool bound_number(s_object *a, name_table *table, s_object *fo,
                                                direct_value::scalar *x, const char **name,
                                                long *slot, evaluator_record *ev,
                                                unbound_read *read = nullptr) {
    if (a->mode != TOK_NAME) {
        if (!plain_scalar(a, ev)) return false;
        take_number(a, x);
        return true;
    }
    const char *text = a->value.Char;
    if (static_cast<signed char>(text[0]) <= 'Z' || !table || !fo) return false;
    long s = name_lookup(a, table, nullptr);
    if (s < 1 || s > fo->length) return false;
    s_object *local = fo->value.tree[s - 1];
    if (!local || !plain_scalar(local, ev)) {
        if (!force || local != unset_variable()) return false;
        if constexpr (unbound) {
            static_assert(open, "the unbound read needs the road found open");
            s_object *held;
            if (argument_number_at_hand(a, s, x, &held, ev)) {
                *slot = s;
                if (read) {
                    read->slot = s;
                    read->held = held;
                    copy_number(&read->number, *x);
                }
                return true;
            }
        }
        // Forced here: not a local the road may store into.  An operator
        // call's number is the value bound.
        direct_value::scalar made;
        local = body ? argument_at_hand<open>(a, s, &made, ev)
                     : argument_at_hand_apart<open>(a, s, &made, ev);
        if (!local) return false;
        if (made.mode) {
            *x = made;
        } else {
            if (!plain_scalar(local, ev)) return false;
            take_number(local, x);
        }
        *slot = s;
        return true;
    }
    *name = text;
    *slot = s;
    take_number(local, x);
    return true;
}

// The number of an operator call on the scalars frame holds, in *made,
// when the direct road computes it there without evaluating anything; with
// open, the caller found the road open with nothing evaluated since.
template <bool open>
[[gnu::always_inline]] inline bool op_number_in_frame(s_object *call, long frame,
                                                      direct_value::scalar *made,
                                                      evaluator_record *ev) {
    if (call->length != 3 || (!open && !road_open(ev)) || !frame_active(frame, ev)) return false;
    s_object *fe = call->value.tree[0], *a = call->value.tree[1], *b = call->value.tree[2];
    if (!fe || fe->mode != TOK_NAME || !plain_operand(a) || !plain_operand(b)) return false;
    // An open frame lies within the lists.
    name_table *table = ev->f_tables ? ev->f_tables[frame] : nullptr;
    s_object *fo = frame_entry_within(ev->Frames, frame);
    // That frame's own operator comes first; a look-up not made yet is the
    // evaluator's.
    if (!table || !fo || named_in(fe, table)) return false;
    s_object *function = nullptr, *body = nullptr;
    int code = cached_operator_code(fe, operator_entry(fe->value.Char, ev), &function, &body, ev);
    if (code < OP_POWER || code > OP_GE) return false;
    direct_value::scalar x, y, &r = *made;
    const char *name;
    long slot;
    if (!bound_number(a, table, fo, &x, &name, &slot, ev) ||
        !bound_number(b, table, fo, &y, &name, &slot, ev))
        return false;
    r.mode = promoted_op_mode(code, &x, &y);
    return r.mode && scalar_op_quick(code, x.mode, &r.value, &x.value, &y.value);
}

// The road of bind_direct_argument: op_number_in_frame's number as a new
// scalar, null when that road does not serve the call.
template <bool open>
s_object *op_in_frame(s_object *call, long frame, direct_value::scalar *made, evaluator_record *ev) {
    return op_number_in_frame<open>(call, frame, made, ev) ? scalar_vector(*made, ev) : nullptr;
}

// The number of the argument not yet evaluated in slot of the current
// frame, read as argument_at_hand would bind it (a plain scalar default
// constant, a name the caller holds, an operator call on the caller's
// scalars) but left unbound.  For a function's body that is computed whole
// from values at hand, with its frame popped right after: nothing can see
// the binding, and evaluating the argument has no effect that one
// evaluation must keep, so the general road, should it take over, finds the
// same value.  False, with nothing done, where argument_at_hand would bind
// nothing or bind otherwise than in place.  The caller found the road open
// (checks off, the frame allocating in itself) and the slot unset within
// the current frame's object, with nothing evaluated since.  *held: the
// value read (the default, the caller's value), null for a number computed.
bool argument_number_at_hand(s_object *name, long slot, direct_value::scalar *x, s_object **held,
                             evaluator_record *ev) {
    *held = nullptr;
    long f = ev->cur_frame;
    // The caller found the frame's table, so the frame lies within the lists.
    s_object *fargs = frame_entry_within(ev->f_args, f);
    if (!fargs || slot > frame_int_within(ev->arg_slots, f)) return false;
    if (fargs->mode != S_MODE_LIST || slot > fargs->length) return false;
    // A function's frame, not the object of a replacement frame.
    if (f < 2 || name->value.Char[0] == '.' || (slot == 1 && ev->cur_frame_obj->Class == s_replace_class()))
        return false;
    s_object *e = fargs->value.tree[slot - 1];
    if (!e || e == missing_arg()) {
        s_object *def = frame_function(f, ev);
        if (!def || def->mode != TOK_FUNCTION || slot > def->length) return false;
        s_object *d = def->value.tree[slot - 1];
        if (!plain_scalar(d, ev)) return false;
        take_number(d, x);
        *held = d;
        return true;
    }
    if (e->mode == TOK_NAME) {
        s_object *v = caller_held_value(e, ev);
        if (!v || !plain_scalar(v, ev)) return false;
        take_number(v, x);
        *held = v;
        return true;
    }
    // It counts as the level of the caller's Eval it stands for.
    if (e->mode != TOK_CALL || !eval_level(ev)) return false;
    bool done = op_number_in_frame<true>(e, frame_int_within(ev->parents, f), x, ev);
    ev->eval_depth--;
    return done;
}

// Binds an argument read unbound in the current frame, nothing having run
// since, as the binding road would have bound it: the value read, or the
// number computed as a new scalar of the frame.
void bind_unbound_read(const unbound_read &read, evaluator_record *ev) {
    s_object *fo = ev->cur_frame_obj;
    if (read.held)
        bind_slot(fo, read.slot, read.held, nullptr, ev);
    else
        bind_fresh_slot(fo, read.slot, scalar_vector(read.number, ev), ev);
}

template <bool open>
[[gnu::noinline]] s_object *bind_argument_in_road(s_object *e, s_object *name, long slot,
                                                  direct_value::scalar *made, evaluator_record *ev) {
    // It counts as the level of the caller's Eval it stands for.
    if (e->mode != TOK_CALL || !eval_level(ev)) return nullptr;
    long f = ev->cur_frame;
    // With open, the caller found the frame's table: it lies within the lists.
    long parent = open ? frame_int_within(ev->parents, f) : frame_parent(f, ev);
    s_object *value = op_in_frame<open>(e, parent, made, ev);
    ev->eval_depth--;
    if (!value) return nullptr;
    // The slot still unset in a function's frame that allocates in itself,
    // not the object of a replacement frame: bound there as set_in_frame
    // would bind it.  With open, the caller found the slot unset within the
    // current frame's object, with the road open, and nothing has run since.
    s_object *fo = ev->cur_frame_obj;
    bool in_place = open ? f >= 2 && !(slot == 1 && fo->Class == s_replace_class())
                         : fo && binds_in_place(f, fo, slot, ev);
    s_object *stored;
    if (in_place && name->value.Char[0] != '.')
        stored = bind_fresh_slot(fo, slot, value, ev);  // op_in_frame's new scalar
    else
        stored = set_in_frame(f, value, name, ev);
    if (stored != value && !value->frame) free_header(value, ev);
    return stored;
}

// ---- numbers at hand: subscripts computed without evaluating anything ----

// The value bound to a name of the current frame (fo, table) that no
// constant has, or null.
[[gnu::always_inline]] inline s_object *plain_local(s_object *a, name_table *table, s_object *fo) {
    if (a->mode != TOK_NAME || !table || !fo) return nullptr;
    const char *text = a->value.Char;
    if (static_cast<signed char>(text[0]) <= 'Z' || (text[0] == '.' && text[1] == '.')) return nullptr;
    return slot_value(fo, name_lookup(a, table, nullptr));
}

// A plain list or a plain vector of numbers, logicals or texts, not mapped.
[[gnu::always_inline]] inline bool plain_sequence(const s_object *v, evaluator_record *ev) {
    return v && !v->map && plain_class_of(v, ev) &&
           (v->mode == S_MODE_LIST || (v->mode != S_MODE_NULL && mode_is_atomic(v->mode)));
}

constexpr int NUMBER_AT_HAND_DEPTH = 8;

// The text is "length": compared inline, stopping at the first difference
// (no library call on the road of every length(x) + 1).
[[gnu::always_inline]] inline bool length_name(const char *t) {
    return t[0] == 'l' && t[1] == 'e' && t[2] == 'n' && t[3] == 'g' && t[4] == 't' && t[5] == 'h' &&
           t[6] == '\0';
}

// The current frame as number_at_hand_in reads it: its table and object,
// and a name whose value the caller has read already (known_text, null:
// none), so that length(x) of the object being stored into is not looked
// up a second time.
struct hand_frame {
    name_table *table;
    s_object *fo;
    const char *known_text = nullptr;
    s_object *known_value = nullptr;
};

bool number_at_hand_in(s_object *e, const hand_frame &h, direct_value::scalar *x, int depth,
                       evaluator_record *ev);

// The entry's stamps are those of held, an entry found to stand now with
// nothing evaluated since: the entry stands as well.
[[gnu::always_inline]] inline bool stamps_as(const operator_cache_entry &e, const char *text,
                                             const operator_cache_entry &held) {
    return e.name == text && e.epoch == held.epoch && e.session_db == held.session_db &&
           e.frame1 == held.frame1 && e.routines == held.routines;
}

// length(a) of a call whose function name is length: the length of a plain
// sequence a names in the current frame, when the name finds the library's
// length.  held: the entry of the operator whose operand the call is, found
// to stand just before (null: none), whose stamps spare a second check of
// the same stamps.
[[gnu::always_inline]] inline bool length_at_hand(s_object *fe, s_object *a, const hand_frame &h,
                                                  const operator_cache_entry *held,
                                                  direct_value::scalar *x, evaluator_record *ev) {
    s_object *function = nullptr, *body = nullptr;
    int code = -1;
    if (held && !local_name(fe, h.table, ev)) {
        operator_cache_entry &e = operator_entry(fe->value.Char, ev);
        if (stamps_as(e, fe->value.Char, *held)) code = standing_code(e, &function, &body, ev);
    }
    if (code < 0) code = operator_code(fe, h.table, &function, &body, ev);
    if (code != LENGTH_CODE) return false;
    s_object *v;
    if (a->mode == TOK_NAME && a->value.Char == h.known_text && h.fo) {
        const char *text = a->value.Char;
        bool plain = static_cast<signed char>(text[0]) > 'Z' && !(text[0] == '.' && text[1] == '.');
        v = plain ? h.known_value : nullptr;
    } else {
        v = plain_local(a, h.table, h.fo);
    }
    if (!plain_sequence(v, ev)) return false;
    x->mode = S_MODE_INT;
    x->value.i = v->length;
    return true;
}

// An operand of number_at_hand_in: a constant or a local read inline, and
// length(x) (the commonest call there, as in length(l) + 1), a call by the
// recursion.  held as length_at_hand takes it.
[[gnu::always_inline]] inline bool operand_at_hand(s_object *e, const hand_frame &h,
                                                   direct_value::scalar *x, int depth,
                                                   evaluator_record *ev,
                                                   const operator_cache_entry *held = nullptr) {
    const char *name;
    long slot;
    if (e->mode != TOK_CALL) return bound_number(e, h.table, h.fo, x, &name, &slot, ev);
    if (e->length == 2 && depth < NUMBER_AT_HAND_DEPTH) {
        s_object *fe = e->value.tree[0], *a = e->value.tree[1];
        if (fe && fe->mode == TOK_NAME && length_name(fe->value.Char) && plain_operand(a))
            return length_at_hand(fe, a, h, held, x, ev);
    }
    return number_at_hand_in(e, h, x, depth, ev);
}

// number_at_hand in the current frame h, the road open.
bool number_at_hand_in(s_object *e, const hand_frame &h, direct_value::scalar *x, int depth,
                       evaluator_record *ev) {
    const char *name;
    long slot;
    if (e->mode != TOK_CALL) return bound_number(e, h.table, h.fo, x, &name, &slot, ev);
    if (depth >= NUMBER_AT_HAND_DEPTH || e->length < 2 || e->length > 3) return false;
    s_object *fe = e->value.tree[0], *a = e->value.tree[1];
    if (!fe || fe->mode != TOK_NAME || !plain_operand(a)) return false;
    s_object *function = nullptr, *body = nullptr;
    if (e->length == 2) {
        bool sign = unary_sign_name(fe);
        if (!sign && !length_name(fe->value.Char)) return false;
        if (!sign) return length_at_hand(fe, a, h, nullptr, x, ev);
        int code = operator_code(fe, h.table, &function, &body, ev);
        if (code != OP_ADD && code != OP_SUB && code != OP_NOT) return false;
        return operand_at_hand(a, h, x, depth + 1, ev) && unary_scalar(code, x);
    }
    s_object *b = e->value.tree[2];
    if (!operator_name(fe) || !plain_operand(b)) return false;
    // operator_code, keeping the entry when it is found standing: the first
    // operand follows with nothing evaluated between.
    const operator_cache_entry *held = nullptr;
    int code = 0;
    if (!local_name(fe, h.table, ev)) {
        operator_cache_entry &entry = operator_entry(fe->value.Char, ev);
        code = cached_operator_code(fe, entry, &function, &body, ev);
        if (code >= 0)
            held = &entry;
        else
            code = operator_code_slow(fe, entry, &function, &body, ev);
    }
    if (code < OP_POWER || code > OP_GE) return false;
    direct_value::scalar y, r;
    if (!operand_at_hand(a, h, x, depth + 1, ev, held) ||
        !operand_at_hand(b, h, &y, depth + 1, ev))
        return false;
    r.mode = promoted_op_mode(code, x, &y);
    if (!r.mode || !scalar_op_quick(code, x->mode, &r.value, &x->value, &y.value)) return false;
    *x = r;
    return true;
}

// x[[i]] as an operand whose value is wanted as a number: x a plain list
// or vector bound in the current frame, i a number at hand selecting one
// of its elements, the element a plain scalar (of a list) or a number or
// logical (of a vector).  True with the number in *out; false for the
// general road, with nothing evaluated.  Nothing can see the difference:
// the general road would find the library's [[ and read the same element.
bool element_number(s_object *call, name_table *table, direct_value::scalar *out,
                    evaluator_record *ev) {
    s_object *fe = call->value.tree[0], *a = call->value.tree[1], *i = call->value.tree[2];
    if (!table || !plain_operand(a) || !plain_operand(i) || !road_open(ev)) return false;
    s_object *function = nullptr, *body = nullptr;
    if (operator_code(fe, table, &function, &body, ev) != ELEMENT_CODE) return false;
    s_object *fo = ev->cur_frame_obj;
    s_object *x = plain_local(a, table, fo);
    if (!plain_sequence(x, ev) || !x->value.Ptr) return false;
    direct_value::scalar n;
    if (!operand_at_hand(i, hand_frame{table, fo}, &n, 0, ev)) return false;
    long p = scalar_position(n);
    if (p < 1 || p > x->length) return false;
    if (x->mode == S_MODE_LIST) return plain_scalar_number(x->value.tree[p - 1], out, ev);
    if (!plain_scalar_mode(x->mode)) return false;
    out->mode = x->mode;
    if (x->mode == S_MODE_DOUBLE)
        out->value.d = x->value.Double[p - 1];
    else
        out->value.i = x->value.Long[p - 1];
    return true;
}

}  // namespace

s_object *direct_element_value(s_object *call, evaluator_record *ev) {
    if (!element_shape(call)) return nullptr;
    s_object *fe = call->value.tree[0], *a = call->value.tree[1], *i = call->value.tree[2];
    if (!plain_operand(a) || !plain_operand(i) || !road_open(ev)) return nullptr;
    name_table *table = frame_names(ev->cur_frame, ev);
    if (!table) return nullptr;
    s_object *function = nullptr, *body = nullptr;
    if (operator_code(fe, table, &function, &body, ev) != ELEMENT_CODE) return nullptr;
    s_object *fo = ev->cur_frame_obj;
    s_object *x = plain_local(a, table, fo);
    if (!plain_sequence(x, ev) || !x->value.Ptr) return nullptr;
    if (x->mode != S_MODE_LIST && !plain_scalar_mode(x->mode)) return nullptr;
    direct_value::scalar n;
    if (!operand_at_hand(i, hand_frame{table, fo}, &n, 0, ev)) return nullptr;
    long p = scalar_position(n);
    if (p < 1 || p > x->length) return nullptr;
    ev->visible = 1;
    if (x->mode == S_MODE_LIST) return x->value.tree[p - 1];
    direct_value::scalar v;
    v.mode = x->mode;
    if (x->mode == S_MODE_DOUBLE)
        v.value.d = x->value.Double[p - 1];
    else
        v.value.i = x->value.Long[p - 1];
    return direct_scalar(v, ev);
}

namespace {

// A temporary that try_to_free would release at once: unbound, uncounted,
// a plain header of the current frame's own atomic block.
bool fresh_temporary(const s_object *v, evaluator_record *ev) {
    long f = ev->cur_frame;
    if (v->frame || v->Type != S_TYPE_OBJECT || (v->name && *v->name) || f != ev->alloc_frame)
        return false;
    S_arena *a = quick_atomic_arena(v, ev);
    return a && a->refCount == 0 && a->frame == f && get_frame_pointer(f, ev);
}

// operand_number's operands other than the common ones.  With spare, the
// value of a call that is a fresh plain scalar is not released but kept in
// *spare, for the result to take its place.
[[gnu::always_inline]] inline bool operand_number_slow(s_object *a, name_table *table,
                                                       direct_value::scalar *x, const char **name,
                                                       long *slot, s_object **v, s_object **spare,
                                                       evaluator_record *ev) {
    s_object *value = nullptr;
    s_object *fe = a->mode == TOK_CALL && a->length == 2 ? a->value.tree[0] : nullptr;
    if (fe && fe->mode == TOK_NAME && fe->value.Char[0] == 'l' &&
        std::strcmp(fe->value.Char, "length") == 0 && direct_length(a, table, x, &value, ev)) {
        if (!value) return true;
    } else if (element_shape(a) && element_number(a, table, x, ev)) {
        return true;
    } else {
        x->mode = 0;
        value = operand_value(a, table, name, slot, ev, x);
        if (!value && x->mode) return true;
    }
    if (value && spare && a->mode == TOK_CALL && plain_scalar(value, ev) &&
        fresh_temporary(value, ev)) {
        take_number(value, x);
        *spare = value;
        return true;
    }
    if (value && read_scalar(a, value, x, ev)) return true;
    *v = value;
    return false;
}

// The result in the spare temporary when it has the result's mode (the
// header and block a new scalar would take); else the temporary released
// as any operand's.
[[gnu::always_inline]] inline void settle_spare(direct_value *out, s_object *spare, bool done,
                                                evaluator_record *ev) {
    if (done && spare->mode == out->mode) {
        if (out->mode == S_MODE_DOUBLE)
            spare->value.Double[0] = out->value.d;
        else
            spare->value.Long[0] = out->value.i;
        out->object = spare;
        return;
    }
    try_to_free(spare, 1, ev->cur_frame, ev);
}

// operand_number_slow out of line, for the statement road (direct_op),
// whose operands are mostly locals: its code stays small.
[[gnu::noinline]] bool operand_number_apart(s_object *a, name_table *table, direct_value::scalar *x,
                                            const char **name, long *slot, s_object **v,
                                            s_object **spare, evaluator_record *ev) {
    return operand_number_slow(a, table, x, name, slot, v, spare, ev);
}

// Evaluates an operand: true with its number in *x when its value is a
// plain scalar (the value itself is not kept), else false with the value in
// *v, null when the quick road must evaluate the operand itself.  The
// common operands are read inline: a plain scalar constant, and a plain
// scalar bound in the current frame to a name no constant has; for a value
// (as_value: operands that are calls, as in recursions), the others too.
template <bool as_value>
[[gnu::always_inline]] inline bool operand_number(s_object *a, name_table *table,
                                                  direct_value::scalar *x, const char **name,
                                                  long *slot, s_object **v,
                                                  evaluator_record *ev,
                                                  s_object **spare = nullptr) {
    *name = nullptr;
    *v = nullptr;
    if (bound_number<true>(a, table, ev->cur_frame_obj, x, name, slot, ev)) return true;
    if constexpr (as_value) return operand_number_slow(a, table, x, name, slot, v, spare, ev);
    return operand_number_apart(a, table, x, name, slot, v, spare, ev);
}

// The call computed from values at hand, as direct_body_value describes:
// true with the result in *r, and in *name_slot (when given) the slot of
// the first operand when it is a name of the current frame, else 0.  With
// within (a body's road), the current frame lies within the capacity of
// Frames, and the arguments are forced inline.
template <bool within = false, bool unbound = false>
[[gnu::always_inline]] inline bool op_at_hand(s_object *call, direct_value::scalar *r,
                                              evaluator_record *ev, long *name_slot = nullptr,
                                              unbound_read *reads = nullptr) {
    if (call->length != 3 || !road_open(ev)) return false;
    s_object *fe = call->value.tree[0], *a = call->value.tree[1], *b = call->value.tree[2];
    if (!fe || fe->mode != TOK_NAME || !plain_operand(a) || !plain_operand(b)) return false;
    long f = ev->cur_frame;
    name_table *table = !within ? frame_names(f, ev) : ev->f_tables ? ev->f_tables[f] : nullptr;
    s_object *function = nullptr, *body = nullptr;
    int code = operator_code(fe, table, &function, &body, ev);
    if (code < OP_POWER || code > OP_GE) return false;
    direct_value::scalar x, y;
    const char *name;
    long slot = 0;
    // Nothing is evaluated on the way: the road stays open.
    if (!bound_number<true, true, within, unbound>(a, table, ev->cur_frame_obj, &x, &name, &slot, ev,
                                                   reads))
        return false;
    if (name_slot) *name_slot = a->mode == TOK_NAME ? slot : 0;
    if (!bound_number<true, true, within, unbound>(b, table, ev->cur_frame_obj, &y, &name, &slot, ev,
                                                   reads ? reads + 1 : nullptr))
        return false;
    r->mode = promoted_op_mode(code, &x, &y);
    return r->mode && scalar_op_quick(code, x.mode, &r->value, &x.value, &y.value);
}

// One operand of && or || as the routine reads it: the operand evaluated
// in the current frame (as its argument would be, in the caller's frame),
// then 1, 0 or the NA word.  False, with the value in *value, when the value
// is not one plain logical or number: the routine's frame reports it.
// The routine's frame would take the temporaries the operand and its
// reading made with it: without the frame, they go once read.
bool condition_operand(s_object *a, int32_t *out, s_object **value, evaluator_record *ev) {
    s_object *v = a->mode == S_MODE_LGL && a->length == 1 ? a : Eval(a, ev->cur_frame, ev);
    *value = v;
    if (!v || v == S_void || v->mode == S_MODE_MISSING) return false;
    long f = ev->cur_frame;
    if (v->mode == S_MODE_LGL && v->length == 1) {
        *out = v->value.Long[0];
    } else {
        if (!plain_scalar(v, ev)) return false;
        s_object *l = coerced_scalar_copy(v, S_MODE_LGL, ev);
        if (!l || l->mode != S_MODE_LGL || l->length != 1) return false;
        int32_t w = l->value.Long[0];
        *out = static_cast<uint32_t>(w) == na_pattern ? static_cast<int32_t>(na_pattern) : w;
        if (l != v && !l->frame) try_to_free(l, 1, f, ev);
    }
    if (a->mode != TOK_NAME && is_code(a) && !v->frame) try_to_free(v, 1, f, ev);
    return true;
}

// a && b and a || b without the routine's frame: the operands in order, the
// second only when the first leaves the answer open.  An operand the
// routine must report on is handed to it as the value of its argument (the
// arguments before it too), in the frame the general road would open for
// the call, so nothing is evaluated twice and the report is the same.
bool logical_pair(s_object *call, bool is_and, s_object *function, direct_value *out,
                  evaluator_record *ev) {
    out->object = nullptr;
    out->names[0] = out->names[1] = nullptr;
    out->slots[0] = out->slots[1] = 0;
    out->mode = S_MODE_LGL;
    int32_t x = 0, y = 0;
    s_object *vx = nullptr, *vy = nullptr;
    long given = 0;
    if (condition_operand(call->value.tree[1], &x, &vx, ev)) {
        if (is_and ? x == 0 : x == 1) {
            out->value.i = x;
            return true;
        }
        if (condition_operand(call->value.tree[2], &y, &vy, ev)) {
            if (is_and ? y == 0 : y == 1)
                out->value.i = y;
            else if (x != 0 && x != 1)
                out->value.i = static_cast<int32_t>(na_pattern);
            else if (y != 0 && y != 1)
                out->value.i = static_cast<int32_t>(na_pattern);
            else
                out->value.i = is_and ? 1 : 0;
            return true;
        }
        given = 2;
    } else {
        given = 1;
    }
    // The first operand's value is gone once read: it is given as the
    // logical value the routine reads from it.
    s_object *arguments = alcvec(S_MODE_LIST, given, ev);
    if (given == 2) {
        s_object *first = alcvec(S_MODE_LGL, 1, ev);
        first->value.Long[0] = x;
        arguments->value.tree[0] = first;
        arguments->value.tree[1] = vy;
    } else {
        arguments->value.tree[0] = vx;
    }
    out->object = call_method(call, function, arguments, 0, ev);
    return true;
}

}  // namespace

s_object *bound_value(s_object *name, name_table *table, long *slot, evaluator_record *ev) {
    return local_value(name, table, slot, ev);
}

namespace {

// direct_op; for a value (as_value), a fresh scalar the second operand's
// call made may hold the result in out->object: nothing is evaluated
// between.
template <bool as_value>
bool direct_op_at(s_object *call, direct_value *out, evaluator_record *ev) {
    if (call->length != 3) return false;
    s_object *fe = call->value.tree[0], *a = call->value.tree[1], *b = call->value.tree[2];
    if (!fe || fe->mode != TOK_NAME || !plain_operand(a) || !plain_operand(b) || !road_open(ev))
        return false;
    long f = ev->cur_frame;
    name_table *table = frame_names(f, ev);
    // The operator first: a user's operator may never evaluate its operands.
    s_object *function = nullptr, *body = nullptr;
    int code = operator_code(fe, table, &function, &body, ev);
    if (code == AND_CODE || code == OR_CODE) return logical_pair(call, code == AND_CODE, function, out, ev);
    if (code < OP_POWER || code > OP_GE) return false;
    out->object = nullptr;
    // The operands in order, each once; what is evaluated goes to the
    // quick road as a value when the numbers cannot be computed here.
    s_object *given[2] = {nullptr, nullptr};
    long n_given = 0;
    direct_value::scalar x, y;
    s_object *va, *vb;
    if (operand_number<as_value>(a, table, &x, &out->names[0], &out->slots[0], &va, ev)) {
        // The first operand's evaluation may have made the table or, with
        // new local names, a larger one (a local read from its slot was not
        // evaluated).
        if (!table || (!out->names[0] && is_code(a))) table = frame_names(f, ev);
        s_object *spare = nullptr;
        bool scalar_b = operand_number<as_value>(b, table, &y, &out->names[1], &out->slots[1], &vb,
                                                 ev, as_value ? &spare : nullptr);
        if (scalar_b) {
            if (long mode = promoted_op_mode(code, &x, &y)) {
                out->mode = mode;
                if (scalar_op_quick(code, x.mode, &out->value, &x.value, &y.value)) {
                    if (spare) settle_spare(out, spare, true, ev);
                    return true;
                }
                na_generated() = 0;
                inf_generated() = 0;
                scalar_op_run(code, x.mode, &out->value, &x.value, &y.value, ev);
                bool done = !na_generated() && !inf_generated();
                if (spare) settle_spare(out, spare, done, ev);
                if (done) return true;
            } else if (spare) {
                settle_spare(out, spare, false, ev);
            }
        }
        // The numbers taken stand for the values read (which may be gone).
        given[0] = scalar_vector(x, ev);
        given[1] = scalar_b ? scalar_vector(y, ev) : vb;
        n_given = given[1] ? 2 : 1;
    } else if (va) {
        given[0] = va;
        n_given = 1;
    }
    // Other operands, or a warning to give: the quick road of the operator
    // the look-up found, with the operands evaluated so far as values.
    out->object = eval_internal_call(call, function, body, fe->value.Char, ev, given, n_given);
    if (!out->object && !n_given) out->object = eval_call(call, ev);
    if (!out->object) out->object = blt_in_NULL;
    return true;
}

}  // namespace

bool direct_op(s_object *call, direct_value *out, evaluator_record *ev) {
    return direct_op_at<false>(call, out, ev);
}

namespace {

// The number of a result computed here.
[[gnu::always_inline]] inline direct_value::scalar number_of(const direct_value &v) {
    direct_value::scalar x;
    x.mode = v.mode;
    if (v.mode == S_MODE_DOUBLE)
        x.value.d = v.value.d;
    else
        x.value.i = v.value.i;
    return x;
}

}  // namespace

s_object *direct_op_vector(const direct_value &v, evaluator_record *ev) {
    return scalar_vector(number_of(v), ev);
}

namespace {

bool direct_op_number_of(s_object *call, direct_value::scalar *number, s_object **object,
                         evaluator_record *ev) {
    if (call->length == 2) {
        // Only calls by the name length or by a sign of one letter come
        // here: other one-argument calls are not to pay for the look-up.
        s_object *fe = call->value.tree[0];
        if (!fe || fe->mode != TOK_NAME) return false;
        if (unary_sign_name(fe))
            return direct_one(call, frame_names(ev->cur_frame, ev), number, object, true, ev);
        if (fe->value.Char[0] != 'l' ||
            std::strcmp(fe->value.Char, "length") != 0 || !road_open(ev))
            return false;
        return direct_length(call, frame_names(ev->cur_frame, ev), number, object, ev);
    }
    direct_value v;
    if (!direct_op_at<true>(call, &v, ev)) return false;
    *object = v.object;
    if (!v.object) *number = number_of(v);
    return true;
}

}  // namespace

bool direct_op_number(s_object *call, direct_value::scalar *number, s_object **object,
                      evaluator_record *ev) {
    if (!direct_op_number_of(call, number, object, ev)) return false;
    // A built-in operator's value is shown whatever its operands were: an
    // operand's call may have left its own value invisible.
    ev->visible = 1;
    return true;
}

s_object *direct_op_value(s_object *call, evaluator_record *ev) {
    direct_value::scalar n;
    s_object *object;
    if (!direct_op_number(call, &n, &object, ev)) return nullptr;
    return object ? object : scalar_vector(n, ev);
}

int direct_op_truth(s_object *call, s_object **value, evaluator_record *ev) {
    direct_value v;
    *value = nullptr;
    // Values at hand first; any other outcome is the general road's, which
    // finds the arguments forced so far bound.
    direct_value::scalar r;
    if (op_at_hand(call, &r, ev) && r.mode == S_MODE_LGL &&
        static_cast<uint32_t>(r.value.i) != na_pattern)
        return r.value.i != 0;
    if (!direct_op(call, &v, ev)) return -1;
    if (!v.object && v.mode == S_MODE_LGL && static_cast<uint32_t>(v.value.i) != na_pattern)
        return v.value.i != 0;
    *value = v.object ? v.object : direct_op_vector(v, ev);
    return -1;
}

s_object *bind_direct_argument(s_object *e, s_object *name, long slot, evaluator_record *ev) {
    direct_value::scalar made;
    return bind_argument_in_road<false>(e, name, slot, &made, ev);
}

bool direct_body_number(s_object *call, direct_value::scalar *r, evaluator_record *ev) {
    return op_at_hand<true>(call, r, ev);
}

bool number_at_hand(s_object *e, name_table *table, s_object *known_name, s_object *known_value,
                    direct_value::scalar *x, evaluator_record *ev) {
    if (!road_open(ev)) return false;
    hand_frame h{table, ev->cur_frame_obj, known_name ? known_name->value.Char : nullptr, known_value};
    return number_at_hand_in(e, h, x, 0, ev);
}

bool direct_call_body_number(s_object *call, direct_value::scalar *r, evaluator_record *ev) {
    return op_at_hand<true, true>(call, r, ev);
}

s_object *direct_scalar(const direct_value::scalar &x, evaluator_record *ev) {
    return scalar_vector(x, ev);
}

long scalar_position(const direct_value::scalar &x) {
    return number_position(x.mode, x.value.i, x.mode == S_MODE_DOUBLE ? x.value.d : 0.0);
}

namespace {
s_object *direct_body_value(s_object *call, evaluator_record *ev) {
    direct_value::scalar r;
    return op_at_hand(call, &r, ev) ? scalar_vector(r, ev) : nullptr;
}
}  // namespace

namespace {

// An operand that is code other than a name.
[[gnu::always_inline]] inline bool code_operand(const s_object *a) {
    return a && a->mode != TOK_NAME && is_code(a);
}

}  // namespace

namespace {

// direct_if_body; with call_body, direct_call_if_body (*number: the value
// as a number, mode 0 when there is none).
template <bool call_body>
[[gnu::always_inline]] inline s_object *if_body_at_hand(s_object *x, s_object **branch,
                                                        direct_value::scalar *number,
                                                        unbound_read *reads, evaluator_record *ev) {
    *branch = x;
    if (x->length < 2 || x->length > 3) return nullptr;
    s_object *cond = x->value.tree[0];
    direct_value::scalar r;
    long cond_slot;
    if (!cond || cond->mode != TOK_CALL || !op_at_hand<true, call_body>(cond, &r, ev, &cond_slot, reads) ||
        r.mode != S_MODE_LGL || static_cast<uint32_t>(r.value.i) == na_pattern)
        return nullptr;
    s_object *b = r.value.i ? x->value.tree[1] : x->length > 2 ? x->value.tree[2] : nullptr;
    if (!b) return blt_in_NULL;
    if (b->mode == TOK_NAME) {
        // A local with a value, as eval_name reads it first; the
        // condition's first operand, when it is that name, has given its
        // slot (nothing since has added names).
        long slot = 0;
        if (static_cast<signed char>(b->value.Char[0]) > 'Z') {
            s_object *v;
            if (cond_slot && b->value.Char == cond->value.tree[1]->value.Char) {
                slot = cond_slot;
                if (call_body && reads[0].slot == slot) {
                    // Read unbound by the condition: the value is its number.
                    copy_number(number, reads[0].number);
                    return nullptr;
                }
                v = slot_value(ev->cur_frame_obj, slot);
            } else {
                v = local_value(b, frame_names(ev->cur_frame, ev), &slot, ev);
            }
            if (v) {
                ev->last_slot = slot;
                return v;
            }
        }
    } else if (b->mode == TOK_CALL) {
        // Only an operator on names and constants can be at hand (the
        // operator is not looked up twice for a call of calls).
        if (b->length == 3 && !code_operand(b->value.tree[1]) && !code_operand(b->value.tree[2])) {
            if constexpr (call_body) {
                if (op_at_hand<true, true>(b, number, ev)) return nullptr;
                number->mode = 0;
            } else if (s_object *v = direct_body_value(b, ev)) {
                return v;
            }
        }
    } else if (!is_code(b)) {
        if (!mode_is_atomic(b->mode)) return nullptr;
        return b;
    } else {
        return nullptr;
    }
    *branch = b;
    return nullptr;
}

}  // namespace

s_object *direct_if_body(s_object *x, s_object **branch, evaluator_record *ev) {
    return if_body_at_hand<false>(x, branch, nullptr, nullptr, ev);
}

s_object *direct_call_if_body(s_object *x, s_object **branch, direct_value::scalar *number,
                              evaluator_record *ev) {
    number->mode = 0;
    unbound_read reads[2];
    s_object *v = if_body_at_hand<true>(x, branch, number, reads, ev);
    if (!v && !number->mode) {
        // The general road evaluates the branch, or the whole if, in the
        // frame: the arguments the condition read are bound first, as it
        // would have bound them.
        if (reads[0].slot) bind_unbound_read(reads[0], ev);
        if (reads[1].slot && reads[1].slot != reads[0].slot) bind_unbound_read(reads[1], ev);
    }
    return v;
}

s_object *direct_store_in_place(s_object *name, const direct_value &v, evaluator_record *ev) {
    long f = ev->cur_frame;
    s_object *fo = ev->cur_frame_obj;
    const char *text = name->value.Char;
    // Frame 1 assigns permanently; names with a dot may be special; the
    // first slot of a replacement frame is the caller's object.
    if (f < 2 || !fo || text[0] == '.' || fo->Class == s_replace_class()) return nullptr;
    // The slot of an operand of that name was looked up already.
    long slot;
    if (text == v.names[0])
        slot = v.slots[0];
    else if (text == v.names[1])
        slot = v.slots[1];
    else if (name_table *table = frame_names(f, ev))
        slot = name_lookup(name, table, nullptr);
    else
        return nullptr;
    if (slot < 1 || slot > fo->length) return nullptr;
    s_object *old = fo->value.tree[slot - 1];
    if (!old || old == unset_variable() || old->mode != v.mode || old->length != 1 ||
        old->frame != fo || old->map || old->Type != S_TYPE_REFERENCE || !old->value.Ptr ||
        !old->Class || !plain_scalar(old, ev))
        return nullptr;
    // The frame's binding is the only one counted, and the block is the
    // frame's own: no other frame, list, promise or database can reach it.
    S_arena *a = storage_arena_of(old->value.Ptr);
    if (!a || a->Type != ARENA_TYPE || a->refCount != 1 || a->frame != f) return nullptr;
    if (v.mode == S_MODE_DOUBLE)
        old->value.Double[0] = v.value.d;
    else
        old->value.Long[0] = v.value.i;
    return old;
}

// ---- calls whose body is had without opening their frame ----

namespace {

constexpr long FRAMELESS_FORMALS = 4;  // more formals: the frame's road
// The levels of Eval between a call and a call its if's branch makes, on
// the frame's road: the branch's, the operator's, the operand's.
constexpr long LEVELS_PER_CALL = 3;
// How many calls below the call made in the current frame are computed
// whole; a deeper one leaves its caller to the frame's road.
constexpr int FRAMELESS_NESTING = 8;
// Native stack the frames' road may take for those calls, left free.
constexpr uintptr_t FRAMELESS_STACK_ROOM = 256 * 1024;

// The frame the call would open, as the body's road sees it: formal i's
// slot holds the argument's value once read (state 1), or cannot be read
// without the frame (state -1).  The arguments are read in the caller's
// frame: the current one, or (parent) the frame of a call not opened either
// whose body's operator makes this call.
struct frameless_view {
    s_object *function;
    s_object *const *args;  // the call's arguments, all present and unnamed
    long na, nf;
    const char *names[FRAMELESS_FORMALS];  // the formals' names
    const frameless_view *parent;  // null: the caller is the current frame
    long depth;                    // eval_depth where the frame's road makes the call
    signed char state[FRAMELESS_FORMALS];
    bool constant[FRAMELESS_FORMALS];  // bound at the frame's opening (no read to bind)
    s_object *held[FRAMELESS_FORMALS];  // the value read; null for a number computed
    direct_value::scalar number[FRAMELESS_FORMALS];
};

// The formal of that (interned) name: its index; -1 when there is none;
// -2 when the frame's table would not tell for sure (a formal whose text is
// the same at another address).
[[gnu::always_inline]] inline long formal_index(const frameless_view &v, const char *text) {
    for (long i = 0; i < v.nf; i++) {
        const char *name = v.names[i];
        if (name == text) return i;
        if (name[0] == text[0] && std::strcmp(name, text) == 0) return -2;
    }
    return -1;
}

bool number_in_view(const frameless_view &v, s_object *a, direct_value::scalar *x, evaluator_record *ev);

// The number formal i gets, read as the frame's road reads it
// (argument_number_at_hand, or the constant bound at the opening).
bool formal_number(frameless_view &v, long i, direct_value::scalar *x, evaluator_record *ev) {
    if (v.state[i] > 0) {
        copy_number(x, v.number[i]);
        return true;
    }
    if (v.state[i] < 0) return false;
    v.state[i] = -1;
    s_object *held = nullptr;
    bool constant = false;
    if (i < v.na) {
        s_object *a = v.args[i];
        if (s_object *c = constant_of(a, ev)) {
            held = c;
            constant = true;
        } else if (v.parent) {
            if (!number_in_view(*v.parent, a, x, ev)) return false;
        } else if (a->mode == TOK_NAME) {
            held = held_in_frame(a, ev->cur_frame, ev);
            if (!held) return false;
        } else {
            // An operator on the caller's scalars, at the level of the
            // caller's Eval it stands for.
            if (a->mode != TOK_CALL || !eval_level(ev)) return false;
            bool done = op_number_in_frame<true>(a, ev->cur_frame, x, ev);
            ev->eval_depth--;
            if (!done) return false;
        }
    } else {
        held = v.function->value.tree[i];  // the default; missing: no plain scalar
    }
    if (held) {
        if (!plain_scalar(held, ev)) return false;
        take_number(held, x);
    }
    v.state[i] = 1;
    v.constant[i] = constant;
    v.held[i] = held;
    copy_number(&v.number[i], *x);
    return true;
}

// An operand of an operator of the body: a plain scalar constant, or a
// formal read (its index in *formal, else -1).
[[gnu::always_inline]] inline bool frameless_operand(frameless_view &v, s_object *a, direct_value::scalar *x,
                                                     long *formal, evaluator_record *ev) {
    *formal = -1;
    if (a->mode != TOK_NAME) {
        if (!plain_scalar(a, ev)) return false;
        take_number(a, x);
        return true;
    }
    const char *text = a->value.Char;
    if (static_cast<signed char>(text[0]) <= 'Z') return false;
    long i = formal_index(v, text);
    if (i < 0) return false;
    *formal = i;
    return formal_number(v, i, x, ev);
}

// An operator call of the body on operands at hand, as op_at_hand computes
// it in the frame; the formals its operands read in formals[2].
bool frameless_op(frameless_view &v, s_object *call, direct_value::scalar *r, long *formals,
                  evaluator_record *ev) {
    if (call->mode != TOK_CALL || call->length != 3) return false;
    s_object *fe = call->value.tree[0], *a = call->value.tree[1], *b = call->value.tree[2];
    if (!fe || fe->mode != TOK_NAME || !plain_operand(a) || !plain_operand(b)) return false;
    // The frame's own names (its formals) come first in the look-up.
    if (formal_index(v, fe->value.Char) != -1) return false;
    s_object *function = nullptr, *body = nullptr;
    int code = cached_operator_code(fe, operator_entry(fe->value.Char, ev), &function, &body, ev);
    if (code < OP_POWER || code > OP_GE) return false;
    direct_value::scalar x, y;
    if (!frameless_operand(v, a, &x, &formals[0], ev) || !frameless_operand(v, b, &y, &formals[1], ev))
        return false;
    r->mode = promoted_op_mode(code, &x, &y);
    return r->mode && scalar_op_quick(code, x.mode, &r->value, &x.value, &y.value);
}

// The call x of function, made where v's depth says, can skip its frame
// (frameless_body has found that nothing could see it): its arguments are
// as the positional shortcut takes them for a function of plain formals,
// the frame's road would stay within the nesting limit, and its count of
// the call would leave the call as it was.  Fills v but for its parent.
[[gnu::always_inline]] inline bool call_shape(frameless_view &v, s_object *function, s_object *x,
                                              evaluator_record *ev) {
    long limit = ev->options ? ev->options->expressions : option_default::expressions;
    if (v.depth + 1 > limit || function->mode != TOK_FUNCTION) return false;
    long nf = formal_count(function), na = x->length - 1;
    if (nf > FRAMELESS_FORMALS || na > nf) return false;
    s_object *const *args = x->value.tree + 1;
    // A name the constants are tried for, or a ".." name, is never read
    // here (formal_number): such a call takes the frame's road, so it is
    // sent there before anything else is done.
    for (long i = 0; i < na; i++)
        if (!args[i] || has_arg_name(args[i]) || args[i]->mode == TOK_MISSING ||
            (args[i]->mode == TOK_NAME && !frame_held_text(args[i]->value.Char)))
            return false;
    for (long i = 0; i < nf; i++) {
        const s_object *formal = function->value.tree[i];
        // Names with a dot or a capital may be special or constant.
        if (!formal || !formal->name || static_cast<signed char>(formal->name[0]) <= 'Z') return false;
        for (long j = 0; j < i; j++)
            if (v.names[j][0] == formal->name[0] && std::strcmp(v.names[j], formal->name) == 0) return false;
        v.names[i] = formal->name;
    }
    if (x->frame != cons_frame) {
        S_arena *a = quick_counted_arena<false, true>(x, ev);
        if (!a || !x->frame || a->refCount == 0) return false;
    }
    v.function = function;
    v.args = args;
    v.na = na;
    v.nf = nf;
    // One store of the whole array: a loop of nf byte stores becomes a
    // string store, which the reads of formal_number then wait for.
    std::memset(v.state, 0, sizeof v.state);
    return true;
}

template <bool top, int below>
frameless_outcome frameless_eval(frameless_view &v, s_object *body, frameless_call *out, evaluator_record *ev);

bool number_in_view(const frameless_view &v, s_object *a, direct_value::scalar *x, evaluator_record *ev) {
    frameless_view &in = const_cast<frameless_view &>(v);  // its reads are kept in it
    long formals[2];
    if (a->mode == TOK_CALL) return frameless_op(in, a, x, formals, ev);
    return frameless_operand(in, a, x, formals, ev);
}

// A call by name made by the body's operator in the frame of view v,
// computed whole without its frame: no formal of v has the name, the
// function cache answers for it, and the function's body is had from
// values at hand with no call below it.
template <int below>
[[gnu::noinline]] bool nested_call_number(frameless_view &v, s_object *c, direct_value::scalar *x,
                                          evaluator_record *ev) {
    if (c->mode != TOK_CALL || c->length < 1 || direct_op_shape(c)) return false;
    s_object *fe = c->value.tree[0];
    if (!is_name_object(fe) || formal_index(v, fe->value.Char) != -1) return false;
    s_object *body = nullptr;
    s_object *function = cached_function(fe, &body, ev);
    if (!function || !body || (body->mode != TOK_CALL && body->mode != TOK_IF)) return false;
    frameless_view child;
    child.parent = &v;
    child.depth = v.depth + LEVELS_PER_CALL;
    if (!call_shape(child, function, c, ev)) return false;
    frameless_call inner;
    if (frameless_eval<false, below - 1>(child, body, &inner, ev) != FRAMELESS_VALUE) return false;
    *x = inner.number;
    return true;
}

// An operand of the branch's operator: at hand, or a call computed whole.
template <int below>
[[gnu::always_inline]] inline bool branch_operand(frameless_view &v, s_object *a, direct_value::scalar *x,
                                                  evaluator_record *ev) {
    long formal;
    if (a->mode == TOK_CALL) return nested_call_number<below>(v, a, x, ev);
    return frameless_operand(v, a, x, &formal, ev);
}

// The name a call by name is made with, else null.
[[gnu::always_inline]] inline const char *called_name(const s_object *a) {
    return a->mode == TOK_CALL && a->length >= 1 && is_name_object(a->value.tree[0]) ? a->value.tree[0]->value.Char
                                                                                      : nullptr;
}

// The second operand c, and not the first a, calls the function v
// computes: a recursion, which may go deeper than this road reaches.  Two
// calls of one name (fib's) are left in their order without a look-up.
[[gnu::always_inline]] inline bool recursion_second(const frameless_view &v, s_object *a, s_object *c,
                                                    evaluator_record *ev) {
    const char *name = called_name(c);
    if (!name || name == called_name(a)) return false;
    s_object *body = nullptr;
    return cached_function(c->value.tree[0], &body, ev) == v.function;
}

// The if's branch b, an operator call some operand of which is a call:
// its number when each such call is computed whole (nested_call_number).
template <int below>
[[gnu::noinline]] bool nested_branch(frameless_view &v, s_object *b, direct_value::scalar *r,
                                     evaluator_record *ev) {
    // As frameless_op, with branch_operand for the operands (kept apart:
    // the body's road is the common one and stays inline).
    if (b->length != 3) return false;
    s_object *fe = b->value.tree[0], *a = b->value.tree[1], *c = b->value.tree[2];
    if (!fe || fe->mode != TOK_NAME || !plain_operand(a) || !plain_operand(c) ||
        formal_index(v, fe->value.Char) != -1)
        return false;
    s_object *function = nullptr, *body = nullptr;
    int code = cached_operator_code(fe, operator_entry(fe->value.Char, ev), &function, &body, ev);
    if (code < OP_POWER || code > OP_GE) return false;
    direct_value::scalar x, y;
    // A recursion in the second operand only is tried first: when it goes
    // too deep, that is found before the first has been computed for
    // nothing.  The operands are numbers had without side effects, so the
    // order is not seen.
    if (recursion_second(v, a, c, ev)) {
        if (!branch_operand<below>(v, c, &y, ev) || !branch_operand<below>(v, a, &x, ev)) return false;
    } else if (!branch_operand<below>(v, a, &x, ev) || !branch_operand<below>(v, c, &y, ev)) {
        return false;
    }
    r->mode = promoted_op_mode(code, &x, &y);
    return r->mode && scalar_op_quick(code, x.mode, &r->value, &x.value, &y.value);
}

// The body of v's call, as frameless_body tells; with top, the call made in
// the current frame (below it, only a value is had).
template <bool top, int below>
[[gnu::always_inline]] inline frameless_outcome frameless_eval(frameless_view &v, s_object *body,
                                                               frameless_call *out, evaluator_record *ev) {
    long formals[2];
    if (body->mode == TOK_CALL) {
        if (!frameless_op(v, body, &out->number, formals, ev)) return FRAMELESS_NONE;
        out->fresh = true;
        return FRAMELESS_VALUE;
    }
    if (body->length < 2 || body->length > 3) return FRAMELESS_NONE;
    direct_value::scalar r;
    s_object *cond = body->value.tree[0];
    if (!cond || !frameless_op(v, cond, &r, formals, ev) || r.mode != S_MODE_LGL ||
        static_cast<uint32_t>(r.value.i) == na_pattern)
        return FRAMELESS_NONE;
    s_object *b = r.value.i ? body->value.tree[1] : body->length > 2 ? body->value.tree[2] : nullptr;
    if (!b) return FRAMELESS_NONE;
    long branch_formals[2];
    if (b->mode == TOK_NAME) {
        long i = static_cast<signed char>(b->value.Char[0]) > 'Z' ? formal_index(v, b->value.Char) : -1;
        if (i >= 0 && formal_number(v, i, &out->number, ev)) {
            // Read unbound by the condition, the frame's road makes it a
            // new scalar; bound at the opening, it hands back the binding.
            out->fresh = formals[0] == i && !v.constant[i];
            return FRAMELESS_VALUE;
        }
    } else if (b->mode == TOK_CALL) {
        if (b->length == 3 && !code_operand(b->value.tree[1]) && !code_operand(b->value.tree[2])) {
            if (frameless_op(v, b, &out->number, branch_formals, ev)) {
                out->fresh = true;
                return FRAMELESS_VALUE;
            }
        } else if constexpr (below > 0) {
            if (nested_branch<below>(v, b, &out->number, ev)) {
                out->fresh = true;
                return FRAMELESS_VALUE;
            }
        }
    } else if (!is_code(b) && plain_scalar(b, ev)) {
        take_number(b, &out->number);
        out->fresh = false;
        return FRAMELESS_VALUE;
    }
    if (!top) return FRAMELESS_NONE;
    // The branch runs in the frame, which finds bound what the condition
    // read, as the frame's road of the if binds it.
    out->branch = b;
    for (int k = 0; k < 2; k++) {
        long i = formals[k];
        bool read = i >= 0 && !v.constant[i] && !(k == 1 && i == formals[0]);
        out->slots[k] = read ? i + 1 : 0;
        if (read) {
            out->held[k] = v.held[i];
            out->read[k] = v.number[i];
        }
    }
    return FRAMELESS_BRANCH;
}

}  // namespace

frameless_outcome frameless_body(s_object *function, s_object *body, s_object *x, frameless_call *out,
                                 evaluator_record *ev) {
    if (!body || (body->mode != TOK_CALL && body->mode != TOK_IF)) return FRAMELESS_NONE;
    // Nothing may see the frame: no checks or storage trace, no signal
    // pending, no restart mark at its number, no matched names waiting.
    if (!road_open(ev) || !ev->running || S_process.pending_signal || ev->pending_matched_names ||
        ev->no_positional_shortcut)
        return FRAMELESS_NONE;
    long count = ev->Frames->length;
    if (count < 1 || ev->restart_frame > count || native_stack_exhausted_in_errors()) return FRAMELESS_NONE;
    // The frames' road takes more of the native stack for the calls below
    // than this one does: near the stack's end, it decides.
    auto at = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (at < native_stack_low + FRAMELESS_STACK_ROOM) return FRAMELESS_NONE;
    frameless_view v;
    v.parent = nullptr;
    v.depth = ev->eval_depth;
    if (!call_shape(v, function, x, ev)) return FRAMELESS_NONE;
    return frameless_eval<true, FRAMELESS_NESTING>(v, body, out, ev);
}

void bind_frameless_reads(const frameless_call &c, evaluator_record *ev) {
    for (int k = 0; k < 2; k++) {
        if (!c.slots[k]) continue;
        unbound_read read;
        read.slot = c.slots[k];
        read.held = c.held[k];
        read.number = c.read[k];
        bind_unbound_read(read, ev);
    }
}
