// Argument matching: the actual arguments of a call put into the slots of
// a new frame by exact name, unique partial name, position and "..." (the
// positional shortcut is in matching.h, taken where the frame is opened);
// constant arguments stored at once, the others kept as lazy expressions.  Also the "..." expansion of calls and the ..i
// locals it creates.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/core.h"
#include "db/db.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/matching.h"
#include "storage/storage.h"

namespace {

constexpr long PREPARED_DOT_NAMES = 16;
constexpr long FIRST_SCRATCH = 200;
// Indexed by the number in the name itself, so element 0 stays null and the array has one element
// more than PREPARED_DOT_NAMES. Filled on first use by dot_name.
s_object *dot_names[PREPARED_DOT_NAMES + 1];

// The scratch links of matching: formal -> argument (1-based, 0 none) for
// nf formals, then argument -> formal for na arguments.
int32_t *match_links(long nf, long na, evaluator_record *ev) {
    size_t need = static_cast<size_t>(nf) + static_cast<size_t>(na);
    size_t capacity = ev->match_scratch_size;
    // The block belongs to ev and is used again by the next matching, so the links are good only
    // until then. It doubles, or goes straight to the need when that is larger: with 200 entries
    // and a need of 450, doubling gives 400 and the size becomes 450.
    if (need > capacity || !ev->match_scratch) {
        size_t grown = capacity ? 2 * capacity : FIRST_SCRATCH;
        if (grown < need) grown = need;
        void *p = std::realloc(ev->match_scratch, grown * sizeof(int32_t));
        // The old pointer and size in ev are replaced only after this test, so a failed realloc
        // leaves them describing the block that still exists.
        if (!p) s_error(ev, "Unable to obtain requested dynamic memory");
        ev->match_scratch = p;
        ev->match_scratch_size = grown;
    }
    auto *links = static_cast<int32_t *>(ev->match_scratch);
    // Links of the previous matching are still in the block, and 0 has to mean "none" for both
    // halves before any pass runs.
    std::memset(links, 0, need * sizeof(int32_t));
    return links;
}

// Never returns null, so the partial name loop can hand the result to strncmp directly.
const char *formal_name(s_object *function, long i) {
    s_object *formal = element_at(function, i);
    return formal && formal->name ? formal->name : "";
}

}  // namespace

// ---- constants, ..i names ------------------------------------------------------------

s_object *constant_value(s_object *x, evaluator_record *ev) { return constant_of(x, ev); }

// The number i of a ..i name, or 0 for anything else: "..12" gives 12, while ".." and "..." give
// 0, as does "..1a".
long dot_number(const char *text) {
    if (!text || text[0] != '.' || text[1] != '.' || !text[2]) return 0;
    long n = 0;
    for (const char *p = text + 2; *p; p++) {
        if (*p < '0' || *p > '9') return 0;
        // Tested before multiplying, so n is at most 100000000 here and the next value at most
        // 1000000009, which fits even a 32-bit long. One more digit after that gives 0.
        if (n > 100000000) return 0;
        n = n * 10 + (*p - '0');
    }
    return n;
}

void dot_namesCleanup() {
    // Interned names: they go with the name chunks.
    for (s_object *&name : dot_names) name = nullptr;
}

s_object *dot_name(long i, evaluator_record *ev) {
    // The range test comes first because it also guards the index; numbers above 16 go through
    // make_name on every call.
    if (i >= 1 && i <= PREPARED_DOT_NAMES && dot_names[i]) return dot_names[i];
    char text[32];
    std::snprintf(text, sizeof text, "..%ld", i);
    s_object *name = make_name(text, ev);
    if (i >= 1 && i <= PREPARED_DOT_NAMES) dot_names[i] = name;
    return name;
}

// ---- matching ------------------------------------------------------------------------

// Kept apart from the positional shortcut (match_call_args), so that the
// shortcut's road carries none of its locals.
void match_by_names(s_object *function, s_object *call, int keep_names, long f,
                                      s_object *fo, s_object *fargs, evaluator_record *ev) {
    name_table *names = ev->f_tables[f];
    long nf = formal_count(function);
    long na = call && call->length > 0 ? call->length - 1 : 0;
    s_object **args = call && call->value.tree ? call->value.tree + 1 : nullptr;
    // An entry of formal_arg is 0 while the formal is free, -1 for "..." and otherwise the
    // argument's number. Take formals (x, value, ...) and the call f(1, val=2, 3): val= completes
    // to value, 1 takes x by position, and 3 finds no formal left before "...", so it becomes ..1.
    int32_t *formal_arg = match_links(nf, na, ev);
    int32_t *arg_formal = formal_arg + nf;
    s_object *matched = nullptr;
    if (keep_names) {
        matched = alcvec(S_MODE_CHAR, na, ev);
        for (long j = 0; j < na; j++) matched->value.String[j] = Empty_name->value.Char;
    }

    long dots = names ? name_lookup(blt_in_Dots, names, nullptr) : 0;
    // The table can also name locals of the frame; a "..." in a slot beyond the formals is such a
    // local and takes no part in matching.
    if (dots > nf) dots = 0;
    ev->dots_position = dots > 0 ? dots - 1 : -1;
    long positional = dots > 0 ? dots - 1 : nf;  // formals before "..."
    if (dots > 0) formal_arg[dots - 1] = -1;     // taken: never matched by name or position

    // Exact names.
    bool unmatched_named = false;
    for (long j = 0; j < na; j++) {
        check_signals_every(j, ev);
        if (!has_arg_name(args[j])) continue;
        long k = name_lookup(make_name(args[j]->name, ev), names, nullptr);
        // An argument whose name is that of a local, or "..." itself, counts as unmatched here
        // too, since neither is a formal it may fill.
        if (k < 1 || k > nf || formal_arg[k - 1] < 0) {
            unmatched_named = true;
            continue;
        }
        // A later argument of the same name takes the formal over; the
        // earlier one counts as matched and is dropped.
        formal_arg[k - 1] = static_cast<int32_t>(j + 1);
        arg_formal[j] = static_cast<int32_t>(k);
        if (matched) matched->value.String[j] = element_at(function, k - 1)->name;
    }
    // Unique partial names among the positional candidates.
    if (unmatched_named) {
        // Runs after all exact names are placed, so an abbreviation can't take a formal that
        // another argument names in full. Formals after "..." are not looked at and can be reached
        // by their exact name only.
        for (long j = 0; j < na; j++) {
            if (arg_formal[j] || !has_arg_name(args[j])) continue;
            const char *prefix = args[j]->name;
            size_t len = std::strlen(prefix);
            long found = 0, candidates = 0;
            for (long k = 0; k < positional; k++) {
                if (formal_arg[k]) continue;
                if (std::strncmp(formal_name(function, k), prefix, len) == 0) {
                    candidates++;
                    found = k + 1;
                }
            }
            // An ambiguous prefix is left for "..." or the report at the end. Order counts, since
            // taken formals are no candidates: with formals value and verbose, (val=1, v=2)
            // matches both, but in (v=2, val=1) v= still has two candidates when its turn comes
            // and stays unmatched.
            if (candidates != 1) continue;
            formal_arg[found - 1] = static_cast<int32_t>(j + 1);
            arg_formal[j] = static_cast<int32_t>(found);
            const char *full = formal_name(function, found - 1);
            if (matched) matched->value.String[j] = element_at(function, found - 1)->name;
            s_object *fe = call->value.tree[0];
            // This changes the argument inside the call itself, so whoever reads the call later
            // sees the full name. The conditions limit that to calls whose function is given by
            // name and for which get_storage_frame answers below zero.
            if (ev->options && ev->options->completions && fe && fe->Class == s_name_class() &&
                get_storage_frame(call, ev) < 0)
                args[j]->name = make_name(full, ev)->value.Char;
        }
    }
    // Positions.
    long next = 0;
    for (long j = 0; j < na; j++) {
        // A named argument that matched nothing is never bound by position; it can only go to
        // "..." or be reported.
        if (arg_formal[j] || has_arg_name(args[j])) continue;
        while (next < positional && formal_arg[next]) next++;
        if (next >= positional) break;
        formal_arg[next] = static_cast<int32_t>(j + 1);
        arg_formal[j] = static_cast<int32_t>(next + 1);
        if (matched) matched->value.String[j] = element_at(function, next)->name;
        next++;
    }
    // "...": every argument left, in call order.
    s_object *dots_list = nullptr;
    if (dots > 0) {
        long rest = 0;
        for (long j = 0; j < na; j++)
            if (!arg_formal[j]) rest++;
        // The list is made even when no argument is left. Element 0 is a filler, so ..i sits at
        // index i, and the TOK_LPAREN mode tells dots_of_frame and make_dot_locals to skip it.
        dots_list = alcvec(TOK_LPAREN, rest + 1, ev);
        dots_list->value.tree[0] = S_void;
        long k = 1;
        for (long j = 0; j < na; j++) {
            check_signals_every(j, ev);
            if (arg_formal[j]) continue;
            s_object *a = args[j];
            // Both forms of an omitted argument become the one missing_arg() object, because
            // make_dot_locals recognises it by comparing pointers.
            dots_list->value.tree[k] = (a == S_void || a->mode == TOK_MISSING) ? missing_arg() : a;
            if (matched) matched->value.String[j] = dot_name(k, ev)->value.Char;
            // Marks the argument as matched, so with a "..." formal nothing remains for the report
            // below.
            arg_formal[j] = static_cast<int32_t>(dots);
            k++;
        }
    }

    if (matched) set_frame_list_entry(ev->matched_names, f, matched);
    for (long k = 0; k < nf; k++) {
        if (dots > 0 && k == dots - 1) {
            fargs->value.tree[k] = dots_list;
            continue;
        }
        // A formal without an argument is not touched: its element of fargs stays as the caller of
        // this function set it up.
        if (formal_arg[k] > 0) store_argument(k, args[formal_arg[k] - 1], fargs, fo, ev);
    }

    // Every unmatched argument is reported; the last one is raised.
    long last = -1;
    // The last unmatched argument is found first, so that the warnings for the earlier ones are
    // out before Recover raises the error.
    for (long j = 0; j < na; j++)
        if (!arg_formal[j]) last = j;
    if (last >= 0) {
        char text[300];
        for (long j = 0; j <= last; j++) {
            if (arg_formal[j]) continue;
            if (has_arg_name(args[j]))
                std::snprintf(text, sizeof text, "argument %.200s= not matched", args[j]->name);
            else
                std::snprintf(text, sizeof text, "argument number %ld in call not matched", j + 1);
            if (j < last) Warning(text, call, ev);
            else Recover(set_error_buf(text, ev), call, ev);
        }
    }
}

// ---- "..." --------------------------------------------------------------------------

namespace {

// The elements "..." stands for in the current frame, and whether it is a formal.
struct dots_content {
    // Points into the list, or at a single object held by dots_of_frame; nothing here is owned.
    s_object **items = nullptr;  // first element
    long count = 0;
    bool formal = false;
    s_object *list = nullptr;    // the list itself, when it is one
};

dots_content dots_of_frame(s_object *call, evaluator_record *ev) {
    long f = ev->cur_frame;
    name_table *names = frame_names(f, ev);
    if (!names)
        s_error(ev, "internal error: trying to expand \"...\" in a non-function frame");
    long k = name_lookup(blt_in_Dots, names, nullptr);
    if (k < 1) s_error_call(call, ev, "\"...\" used in a context where it doesn't exist");
    dots_content d;
    // Formals occupy the first slots of the frame. For them the unevaluated list is read from the
    // argument list; a "..." beyond them is an ordinary local and its value is read from the frame
    // object.
    d.formal = k <= frame_arg_slots(f, ev);
    s_object *content;
    if (d.formal) {
        content = element_at(frame_f_args(f, ev), k - 1);
        // Argument list and function have their formals at the same positions, so k - 1 also finds
        // what the function definition holds for "...".
        if (content == missing_arg()) content = element_at(frame_function(f, ev), k - 1);
    } else {
        content = element_at(ev->cur_frame_obj, k - 1);
        if (content == unset_variable()) content = nullptr;
    }
    // With a count of 0, "..." simply disappears from the expanded call.
    if (!is_real_value(content)) return d;
    if (d.formal && content->mode == TOK_LPAREN) {
        d.list = content;
        d.items = content->value.tree + 1;
        d.count = content->length - 1;
    } else if (!d.formal && is_recursive_object(content)) {
        d.list = content;
        d.items = content->value.tree;
        d.count = content->length;
    } else {
        // The items pointer must outlive this function, so the lone object needs static storage.
        // The next lone object on the same thread replaces it, so the result has to be used before
        // then.
        static thread_local s_object *single;
        single = content;
        d.items = &single;
        d.count = 1;
    }
    return d;
}

}  // namespace

void make_dot_locals(s_object *dots, evaluator_record *ev) {
    long f = ev->cur_frame;
    if (!dots || !is_recursive_object(dots)) {
        if (s_check_on(ev) && dots && is_real_value(dots)) {
            eval_warning(ev, "the \"...\" object should be a list but has mode \"%s\"",
                      token_name(dots->mode, ev));
            set_in_frame(f, dots, dot_name(1, ev), ev);
        }
        return;
    }
    if (s_check_on(ev) && dots->mode != TOK_LPAREN)
        eval_warning(ev, "The \"...\" object has been evaluated somehow");
    // Index of ..1 in the list: the unevaluated form starts with a filler element, an evaluated
    // list does not.
    long first = dots->mode == TOK_LPAREN ? 1 : 0;
    long n = dots->length - first;
    name_table *names = frame_names(f, ev);
    if (!names) names = make_frame_table(f, ev);
    scoped_alloc_frame here(f, ev);
    s_object *fo = ev->cur_frame_obj;
    // Every ..i's slot first, so that the frame grows once; then the slots
    // still to fill, so that the argument list grows once too.
    constexpr long AT_HAND = 16;
    // Holds the slot of each ..i at first; the second loop turns it into 0 for those that need no
    // entry in the argument list.
    long at_hand[AT_HAND];
    std::unique_ptr<long[]> more;
    long *slots = at_hand;
    if (n > AT_HAND) {
        more = std::make_unique<long[]>(static_cast<size_t>(n));
        slots = more.get();
    }
    long top = 0;
    for (long i = 1; i <= n; i++) {
        s_object *name = dot_name(i, ev);
        int32_t probe = -1;
        long slot = name_lookup(name, names, &probe);
        if (slot < 1) {
            // New names go behind those the table has. With two names in it and "..." standing for
            // (5, a+b), ..1 gets slot 3 and ..2 slot 4; then 5 is stored in the frame object at
            // once, while a+b goes to slot 4 of the argument list.
            slot = names->count + 1;
            name_enter(name, names, probe, slot, ev);
        }
        slots[i - 1] = slot;
        if (slot > top) top = slot;
    }
    lengthen_slots(fo, top, ev);
    long listed = 0;  // the highest slot whose expression the argument list keeps
    for (long i = 1; i <= n; i++) {
        long slot = slots[i - 1];
        slots[i - 1] = 0;
        // A ..i evaluated before keeps its value: each argument once.
        if (fo->value.tree[slot - 1] != unset_variable()) continue;
        s_object *e = dots->value.tree[first + i - 1];
        // A missing argument is not tried as a constant; it goes to the argument list like an
        // unevaluated expression, and its frame slot stays unset.
        if (s_object *c = e == missing_arg() ? nullptr : constant_value(e, ev)) {
            fo->value.tree[slot - 1] = slot_reference(c, fo, ev);
            continue;
        }
        slots[i - 1] = slot;
        if (slot > listed) listed = slot;
    }
    // Everything was constant or already had a value, so the argument list need not exist or grow.
    if (!listed) return;
    s_object *fargs = frame_f_args(f, ev);
    if (!fargs || fargs->mode != S_MODE_LIST) {
        fargs = alcvec(S_MODE_LIST, 0, ev);
        set_frame_f_args(f, fargs, ev);
    }
    if (fargs->length < listed) {
        long old = fargs->length;
        // A pooled list is lengthened by its own function, and the pointer must be taken from the
        // result. Otherwise the new elements are filled with missing_arg(), since slots of
        // constants and other locals in between get no expression.
        if (is_pooled_f_args(f, fargs, ev)) {
            fargs = lengthen_pooled_f_args(f, listed, ev);
        } else {
            append_data(fargs, old, listed - old, nullptr, ev);
            for (long j = old; j < listed; j++) fargs->value.tree[j] = missing_arg();
        }
    }
    for (long i = 1; i <= n; i++)
        if (long slot = slots[i - 1]) fargs->value.tree[slot - 1] = dots->value.tree[first + i - 1];
}

namespace {

long dots_arguments(s_object *call) {
    long count = 0;
    // Starts behind the function position, as dots_expansion does, so both agree on which elements
    // are replaced. Names are interned, so comparing the Char pointers is enough.
    for (long i = 1; i < call->length; i++)
        if (is_name_object(call->value.tree[i]) && call->value.tree[i]->value.Char == blt_in_Dots->value.Char)
            count++;
    return count;
}

// The call with "..." replaced by the elements of d; with sources, no ..i
// locals are made and sources says what each ..i stands for.
s_object *dots_expansion(s_object *call, const dots_content &d, long dots_args, dots_sources *sources,
                         evaluator_record *ev) {
    // For f(a, ...) with three elements in "..." this is 3 - 1 + 3 = 5.
    long n = call->length - dots_args + dots_args * d.count;
    s_object *out = alcvec(call->mode, n, ev);
    out->Class = call->Class;
    out->name = call->name;
    // Starting as true when there are sources is what keeps make_dot_locals from being called
    // below.
    bool locals_made = sources != nullptr;
    long k = 0;
    for (long i = 0; i < call->length; i++) {
        s_object *a = call->value.tree[i];
        bool is_dots = i > 0 && is_name_object(a) && a->value.Char == blt_in_Dots->value.Char;
        if (!is_dots) {
            if (sources) sources->expr[k] = sources->value[k] = nullptr;
            out->value.tree[k++] = a;
            continue;
        }
        for (long j = 0; j < d.count; j++) {
            s_object *el = d.items[j];
            // Code is replaced by its ..i name, so that an argument used several times is
            // evaluated once; other elements are put into the call as they are.
            if (d.formal && is_code(el)) {
                if (!locals_made) {
                    locals_made = true;
                    name_table *names = frame_names(ev->cur_frame, ev);
                    long last = names ? name_lookup(dot_name(d.count, ev), names, nullptr) : 0;
                    s_object *present = last > 0 ? element_at(ev->cur_frame_obj, last - 1) : nullptr;
                    // If the last ..i already has a value, the locals were made before. Otherwise
                    // making them again does no harm to those evaluated, whose values
                    // make_dot_locals keeps.
                    if (!(present && present != unset_variable())) make_dot_locals(d.list, ev);
                }
                // A header of its own is needed because the next line sets the argument name:
                // b=x+1 as first element becomes b=..1, and the name object shared through
                // dot_name must not carry that b.
                s_object *nm = header_copy(dot_name(j + 1, ev), ev);
                nm->name = el->name;
                if (sources) {
                    sources->expr[k] = el;
                    sources->value[k] = nullptr;
                }
                out->value.tree[k++] = nm;
            } else {
                if (sources) sources->expr[k] = sources->value[k] = nullptr;
                out->value.tree[k++] = el;
            }
        }
    }
    out->length = static_cast<int32_t>(k);
    return out;
}

}  // namespace

// The current frame must know "...", even if the call has no such argument, since dots_of_frame
// raises an error otherwise.
s_object *expand_dots(s_object *call, evaluator_record *ev) {
    if (!call || !is_recursive_object(call)) return call;
    dots_content d = dots_of_frame(call, ev);
    return dots_expansion(call, d, dots_arguments(call), nullptr, ev);
}

// Looking for ..1 is enough, because make_dot_locals enters the names from 1 upwards; it tells
// that the name exists, not that it has a value.
bool dot_locals_made(evaluator_record *ev) {
    name_table *names = frame_names(ev->cur_frame, ev);
    return names && name_lookup(dot_name(1, ev), names, nullptr) > 0;
}

// Expands the call without touching the frame: the ..i names in the result are explained by
// sources instead of by locals. Null means this form does not apply, which includes a frame that
// already has ..1.
s_object *dots_image(s_object *call, dots_sources &sources, evaluator_record *ev) {
    if (!call || !is_recursive_object(call)) return nullptr;
    long dots_args = dots_arguments(call);
    // Tested before dots_of_frame, so a call without "..." gives null here and not an error about
    // the frame.
    if (dots_args != 1) return nullptr;
    dots_content d = dots_of_frame(call, ev);
    if (!d.formal || dot_locals_made(ev)) return nullptr;
    long n = call->length - 1 + d.count;
    if (n > dots_sources::AT_HAND) {
        // One block serves both arrays: for n = 40 it has 80 elements, expr using the first 40 and
        // value the rest. It is owned by sources, which must live as long as the two pointers are
        // used.
        sources.more = std::make_unique<s_object *[]>(2 * static_cast<size_t>(n));
        sources.expr = sources.more.get();
        sources.value = sources.expr + n;
    }
    return dots_expansion(call, d, dots_args, &sources, ev);
}
