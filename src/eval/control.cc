// Control flow in the evaluator: braces, if, repeat, while, for and the
// jump forms break, next and return.  Jumps are words of the current frame
// (break_flags, next_flags, return_values) that every block and loop tests
// after each step; they never reach past the function they were evaluated
// in.  Long loops compact their frame's storage.
#include <cstdio>
#include <cstring>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/argvalues.h"
#include "eval/assign.h"
#include "eval/direct_ops.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/eval_state.h"
#include "eval/replace.h"
#include "io/io.h"
#include "storage/storage.h"

namespace {

bool jump_pending(long f, evaluator_record *ev, bool with_next) {
    return return_pending(f, ev) || break_flag(f, ev) || (with_next && next_flag(f, ev));
}

// The jump words of a loop's frame, read after each step.  A frame within
// the capacity of the per-frame lists (which never shrinks) is read without
// the range tests.
struct loop_words {
    long f;
    bool within;
    loop_words(long frame, const evaluator_record *ev)
        : f(frame), within(ev->Frames && frame >= 1 && frame <= ev->Frames->nalloc) {}
    // A return is pending or the loop was broken.
    bool left(evaluator_record *ev) const {
        if (!within) return return_pending(f, ev) || break_flag(f, ev);
        s_object *r = frame_entry_within(ev->return_values, f);
        return (r && r != S_void) || frame_int_within(ev->break_flags, f);
    }
    void clear_next(evaluator_record *ev) const {
        if (within)
            set_frame_int_within(ev->next_flags, f, 0);
        else
            set_next_flag(f, 0, ev);
    }
};

S_newio_stream *out_stream(evaluator_record *ev) {
    if (ev->stdout_stream) return ev->stdout_stream;
    S_newio_initialize();
    return S_newio_stdout;
}

// ---- compaction of long loops -----------------------------------------------------

struct loop_compaction {
    bool on = false;
    alloc_ptr_mark mark{};
    alloc_ptr_threshold threshold{};
    long lower = 0, upper = 0, iterations = 0;

    explicit loop_compaction(evaluator_record *ev) {
        long compact = ev->options ? ev->options->compact : 0;
        if (compact <= 0) return;
        // The first call sets the mark, in an arena it ensures, unless
        // compaction is disabled: then the loop's steps need not ask.
        alloc_ptr(&mark, nullptr, nullptr, nullptr, ev);
        on = mark.first != nullptr;
        threshold.limit = compact;
        lower = compact / 100;
        upper = compact * 100;
    }

    // After an iteration that goes on.  The reference quantity for the
    // adaptation is the threshold itself.
    void step(s_object *keep, evaluator_record *ev) {
        if (!on) return;
        if (ev->cur_frame == ev->quick_frame ||
            alloc_ptr(&mark, keep, nullptr, &threshold, ev) == 0) {
            iterations++;
            return;
        }
        if (iterations != 0 && threshold.found > 10 * threshold.limit) {
            threshold.limit /= 10;
            if (threshold.limit <= lower) threshold.limit = lower + 1;
        } else if (threshold.found < 2 * threshold.limit) {
            threshold.limit *= 10;
            if (threshold.limit > upper) threshold.limit = upper;
        }
        iterations = 0;
    }
};

s_object *call_of(const char *function, s_object *a1, s_object *a2, evaluator_record *ev) {
    s_object *elements[3] = {name_object(function, ev), a1, a2};
    return new_node(TOK_CALL, a2 ? 3 : 2, elements, ev);
}

// The alternative for loop: an assignment per iteration.
s_object *eval_for_by_assignment(s_object *x, evaluator_record *ev) {
    long f = ev->cur_frame;
    s_object *var = x->value.tree[0];
    const char *text = var->name ? var->name : "";
    s_object *name = make_name(text, ev);
    S_newio_stream *out = out_stream(ev);
    const int use_new_for = eval_st().use_new_for;
    if ((use_new_for & 0x64) && find_local(name, nullptr, ev))
        S_newio_fprintf(out,
                        "   Backward compatibility warning: for loop overwriting \"%s\" in frame %ld\n",
                        text, f);
    s_object *seq = x->value.tree[1];
    if (is_code(seq)) seq = Eval(seq, f, ev);
    if (use_new_for & 4) seq = coevec(seq, S_MODE_ANY, 0, 0, ev);
    const char *first_class = seq->Class && seq->Class->name ? seq->Class->name : "";
    bool int_class = !(use_new_for & 32) && std::strcmp(first_class, "integer") == 0;
    long n;
    if (!int_class && !(use_new_for & 4)) {
        s_object *arg = seq;
        if ((is_code(seq) && seq->mode != TOK_EXPRESSION) || seq->mode == TOK_MISSING)
            arg = call_of("Quote", seq, nullptr, ev);
        n = long_value(Eval(call_of("length", arg, nullptr, ev), f, ev), x, ev);
    } else {
        n = seq->length;
    }
    s_object *method = nullptr;
    if (!int_class && !(use_new_for & 16)) {
        s_object *classes = alcvec(S_MODE_CHAR, 1, ev);
        classes->value.String[0] = make_name(first_class, ev)->value.Char;
        s_object *op = alcvec(S_MODE_CHAR, 1, ev);
        op->value.String[0] = make_name("[[", ev)->value.Char;
        method = Eval(call_of("selectMethod", op, classes, ev), f, ev);
    }
    if (use_new_for & 2) {
        S_newio_fprintf(out, "Using new FOR code, name=%s, #iterations=%ld\n", text, n);
    }
    s_object *idx = alcvec(S_MODE_INT, 1, ev);
    s_object *value;
    if (int_class) {
        value = idx;
    } else {
        value = call_of("[[", seq, idx, ev);
        if (is_real_value(method) && method->mode != S_MODE_NULL) value->value.tree[0] = method;
    }
    s_object *target = name_object(text, ev);
    s_object *elements[2] = {target, value};
    s_object *assignment = new_node(TOK_ASSIGN, 2, elements, ev);
    incr_ref_count(assignment, 1, ev->cur_frame_obj, ev);
    for (long i = 1; i <= n; i++) {
        if (!int_class) {
            idx->value.Long[0] = static_cast<int32_t>(i);
        } else if (get_ref_count(idx, ev) == 2) {
            idx->value.Long[0] = seq->value.Long[i - 1];
        } else {
            decr_ref_count(idx, 0, nullptr, ev);
            idx = alcvec(S_MODE_INT, 1, ev);
            idx->value.Long[0] = seq->value.Long[i - 1];
            incr_ref_count(idx, 0, ev->cur_frame_obj, ev);
            assignment->value.tree[1] = idx;
        }
        if (use_new_for & 2) {
            S_newio_fprintf(out, "  i=%ld (out of %ld)\n", i, n);
            S_newio_fflush(out);
        }
        s_object *r = Eval(assignment, f, ev);
        (void)r;
        s_object *v = Eval(x->value.tree[2], f, ev);
        try_to_free(v, 1, f, ev);
        set_next_flag(f, 0, ev);
        if (return_pending(f, ev) || break_flag(f, ev)) break;
    }
    decr_ref_count(assignment, 1, nullptr, ev);
    set_break_flag(f, 0, ev);
    return S_void;
}

// Releases a statement's value when it is a temporary (a bound value is
// left alone, as try_to_free would).
void release_value(s_object *v, long f, evaluator_record *ev) {
    if (v && !v->frame) try_to_free(v, 1, f, ev);
}

// One statement of a block, a loop's body or a branch: an assignment the
// direct road of the operators serves is made without an Eval of its own
// (the Eval's safe point for signals is kept); a name, a call or a constant
// is evaluated within the Eval the block is part of.
s_object *eval_statement(s_object *x, long f, evaluator_record *ev) {
    if (x && (x->mode == TOK_ASSIGN || x->mode == TOK_EQ_ASSIGN)) {
        eval_check_signals(ev);
        if (s_object *v = direct_assign(x, ev)) {
            assigned_visibility(ev);
            return v;
        }
    } else if (x && (x->mode == TOK_NAME || x->mode == TOK_CALL || mode_is_atomic(x->mode)) &&
               f == ev->cur_frame) {
        return eval_here(x, ev);
    }
    return Eval(x, f, ev);
}

// A statement whose value the caller drops: a call's value may go with
// the call's frame (null); the statements of braces are dropped in turn.
s_object *dropped_statement(s_object *x, long f, evaluator_record *ev) {
    if (x && (x->mode == TOK_CALL || x->mode == TOK_LBRACE) && f == ev->cur_frame)
        return eval_here_dropped(x, ev);
    // A replacement in a loop leaves no header of its value behind.
    if (x && (x->mode == TOK_ASSIGN || x->mode == TOK_EQ_ASSIGN) && f == ev->cur_frame &&
        x->length >= 2 && x->value.tree[0] && x->value.tree[0]->mode == TOK_CALL) {
        eval_check_signals(ev);
        if (element_assignment_shape(x))
            if (s_object *v = assign_one_element(x, ev, true)) return v;
        return eval_assign(x, ev, true);
    }
    return eval_statement(x, f, ev);
}

void copy_element(s_object *var, s_object *seq, long i, evaluator_record *ev) {
    switch (seq->mode) {
        case S_MODE_LGL:
        case S_MODE_INT: var->value.Long[0] = seq->value.Long[i]; break;
        case S_MODE_REAL: var->value.Float[0] = seq->value.Float[i]; break;
        case S_MODE_DOUBLE: var->value.Double[0] = seq->value.Double[i]; break;
        case S_MODE_COMPLEX: var->value.Complex[0] = seq->value.Complex[i]; break;
        case S_MODE_RAW: var->value.Raw[0] = seq->value.Raw[i]; break;
        case S_MODE_CHAR:
            var->value.String[0] = seq->value.String[i];
            // The strings must stay while the variable points at them.
            if (S_is_env_removable_char()) S_set_arena_why(seq, WHY_ATOMIC, ev);
            break;
        default: break;
    }
}

}  // namespace

// ---- braces and if ------------------------------------------------------------------

s_object *eval_braces(s_object *x, evaluator_record *ev, bool dropped) {
    long f = ev->cur_frame;
    s_object *result = S_void;
    for (long i = 0; i < x->length; i++) {
        bool last = i + 1 == x->length;
        if (last) ev->visible = 1;
        s_object *v = last && !dropped ? eval_statement(x->value.tree[i], f, ev)
                           : dropped_statement(x->value.tree[i], f, ev);
        if (jump_pending(f, ev, true)) {
            if (v != S_void) try_to_free(v, 1, f, ev);
            return S_void;
        }
        if (!last) release_value(v, f, ev);
        else result = v;
    }
    return result;
}

s_object *eval_if(s_object *x, evaluator_record *ev) {
    long f = ev->cur_frame;
    s_object *cond = x->value.tree[0];
    s_object *c = nullptr;
    int truth = cond && cond->mode == TOK_CALL ? direct_op_truth(cond, &c, ev) : -1;
    bool test;
    if (truth >= 0) {
        test = !return_pending(f, ev) && truth;
    } else {
        if (!c) c = eval_here(cond, ev);
        test = !return_pending(f, ev) && logical_value(c, x, ev);
        try_to_free(c, recursive_level(c), f, ev);
    }
    ev->visible = 1;
    if (test) return eval_statement(x->value.tree[1], f, ev);
    if (!return_pending(f, ev) && x->length > 2) return eval_statement(x->value.tree[2], f, ev);
    return blt_in_NULL;
}

// ---- loops --------------------------------------------------------------------------

s_object *eval_repeat(s_object *x, evaluator_record *ev) {
    long f = ev->cur_frame;
    loop_compaction compaction(ev);
    loop_words words(f, ev);
    for (;;) {
        release_value(dropped_statement(x->value.tree[0], f, ev), f, ev);
        if (words.left(ev)) break;
        words.clear_next(ev);
        compaction.step(nullptr, ev);
    }
    set_break_flag(f, 0, ev);
    return S_void;
}

s_object *eval_while(s_object *x, evaluator_record *ev) {
    long f = ev->cur_frame;
    loop_compaction compaction(ev);
    s_object *cond = x->value.tree[0];
    bool direct = cond && cond->mode == TOK_CALL;
    const int &use_new_while = eval_st().use_new_while;  // read each step: the body may set it
    loop_words words(f, ev);
    for (;;) {
        // A condition the direct road serves makes no value to count.
        s_object *c = nullptr;
        int truth = direct ? direct_op_truth(cond, &c, ev) : -1;
        if (truth < 0) {
            if (!c) c = f == ev->cur_frame ? eval_here(cond, ev) : Eval(cond, f, ev);
            if (return_pending(f, ev) || !logical_value(c, x, ev)) break;
        } else if (!truth || return_pending(f, ev)) {
            break;
        }
        if (use_new_while != 0 && use_new_while != 1)
            s_error(ev, "Bad value (%ld) for use_new_while", static_cast<long>(use_new_while));
        int level = 0;
        if (c) {
            level = recursive_level(c);
            incr_ref_count(c, level, ev->cur_frame_obj, ev);
            if (use_new_while == 1) decr_ref_count(c, level, ev->cur_frame_obj, ev);
        }
        release_value(dropped_statement(x->value.tree[1], f, ev), f, ev);
        if (c && use_new_while == 0) decr_ref_count(c, level, ev->cur_frame_obj, ev);
        if (words.left(ev)) break;
        words.clear_next(ev);
        compaction.step(nullptr, ev);
    }
    set_break_flag(f, 0, ev);
    return S_void;
}

s_object *eval_for(s_object *x, evaluator_record *ev) {
    if (eval_st().use_new_for & 1) return eval_for_by_assignment(x, ev);
    long f = ev->cur_frame;
    loop_compaction compaction(ev);
    s_object *var_node = x->value.tree[0];
    const char *text = var_node && var_node->name ? var_node->name : "";
    s_object *name = make_name(text, ev);
    s_object *seq = x->value.tree[1];
    if (is_code(seq)) seq = Eval(seq, f, ev);
    seq = coevec(seq, S_MODE_ANY, 0, 0, ev);
    bool rec = is_recursive_object(seq);
    long n = seq->length;
    if (n == 0) {
        set_break_flag(f, 0, ev);
        return S_void;
    }
    s_object *fo = ev->cur_frame_obj;
    // The sequence is protected for the loop; a list is walked through a
    // private list whose elements are counted.
    s_object *walk = seq;
    if (rec) {
        walk = alcvec(S_MODE_LIST, n, ev);
        for (long i = 0; i < n; i++) {
            walk->value.tree[i] = seq->value.tree[i];
            incr_ref_count(walk->value.tree[i], 1, fo, ev);
        }
    } else {
        incr_ref_count(seq, 0, fo, ev);
    }
    name_table *table = frame_names(f, ev);
    long slot = table ? name_lookup(name, table, nullptr) : 0;
    s_object *var;
    if (rec) {
        var = New_vector(ev);
    } else {
        // The loop's header and the frame's slot share one values block,
        // written in place each step: never a value of the header's own.
        var = alcvec(seq->mode, 1, ev);
        give_values_block(var, ev);
        incr_ref_count(var, 0, fo, ev);
    }
    var->name = name->value.Char;

    s_object *saved = nullptr;
    if (slot >= 1 && slot <= fo->length && fo->value.tree[slot - 1] != unset_variable())
        saved = header_copy(fo->value.tree[slot - 1], ev);
    if (!saved) {
        set_in_frame(f, var, name, ev);
        table = frame_names(f, ev);
        slot = table ? name_lookup(name, table, nullptr) : 0;
        if (slot < 1) s_error(ev, "internal error: can't find index variable \"%s\" in frame", text);
        if (rec && fo->value.tree[slot - 1] == var) var = header_copy(var, ev);
    } else {
        incr_ref_count(var, 1, fo, ev);
        var->Type = S_TYPE_REFERENCE;
        copy_header(fo->value.tree[slot - 1], var);
        fo->value.tree[slot - 1]->name = Empty_name->value.Char;
    }

    void *vb = fo->value.tree[slot - 1]->value.Ptr;
    long refs = 0;
    bool rebound = false, reassigned = false;
    s_object *held = nullptr;  // the list element the slot holds (rec)
    long i = 0;
    loop_words words(f, ev);
    for (; i < n; i++) {
        s_object *s = fo->value.tree[slot - 1];  // read again: the frame object may have grown
        if (s->value.Ptr != vb) {
            // The body assigned to the variable.
            if (!rec) incr_ref_count(var, 0, fo, ev);
            decr_in_frame(s, recursive_level(s), fo, ev);
            rebound = reassigned = true;
            held = nullptr;
            var->Type = S_TYPE_REFERENCE;
            copy_header(s, var);
            s->name = Empty_name->value.Char;
        }
        long now = -1;  // vb's count, read once an iteration
        if (!rec) {
            // Copy on write: the body kept a reference to the variable's value.
            if (i > 0 && refs != 0) now = quick_ref_count(vb);
            if (now > refs) {
                now = -1;
                // The loop's two counts of the kept block go (one lookup of
                // its arena for both when it is an ordinary one).
                if (S_arena *a = quick_counted_arena(var, ev); a && a->refCount > 2) {
                    a->refCount -= 2;
                } else {
                    decr_ref_count(var, 0, nullptr, ev);
                    decr_ref_count(var, 0, nullptr, ev);
                }
                // The body kept the block through headers of its own, so the
                // loop's header (unless it is the slot itself) takes a fresh
                // block in place, as a new scalar of the mode would have it.
                if (var != s && seq->mode != S_MODE_CHAR && !var->map) {
                    var->value.Ptr = S_alloc_values(seq->mode, 4, ev);
                    var->nalloc = 4;
                    var->length = 1;
                    var->frame = nullptr;
                    var->Type = S_TYPE_OBJECT;
                } else {
                    if (var != s) free_header(var, ev);
                    var = alcvec(seq->mode, 1, ev);
                    give_values_block(var, ev);
                    var->name = name->value.Char;
                }
                // The fresh block's two counts of the loop, and the count
                // read at the end of the iteration, known without a lookup.
                if (S_arena *a = quick_counted_arena(var, ev); a && a->refCount == 0) {
                    if (!var->frame) var->frame = fo;
                    a->refCount = 2;
                    now = 2;
                } else {
                    incr_ref_count(var, 0, fo, ev);
                    incr_ref_count(var, 0, fo, ev);
                }
                var->Type = S_TYPE_REFERENCE;
                copy_header(s, var);
                s->name = Empty_name->value.Char;
                vb = var->value.Ptr;
            }
            copy_element(var, seq, i, ev);
            s->value = var->value;
        } else {
            s_object *e = walk->value.tree[i];
            if (held && !rebound) decr_ref_count(held, 1, nullptr, ev);
            incr_ref_count(e, 1, fo, ev);
            held = e;
            copy_header(var, e);
            var->Type = S_TYPE_REFERENCE;
            copy_header(s, var);
            s->name = Empty_name->value.Char;
            rebound = false;
        }
        void *block = s->value.Ptr;
        refs = rec ? 0 : block == vb && now >= 0 ? now : quick_ref_count(block);
        vb = block;
        release_value(dropped_statement(x->value.tree[2], f, ev), f, ev);
        if (words.left(ev)) break;
        compaction.step(walk, ev);
        words.clear_next(ev);
        fo = ev->cur_frame_obj;
    }
    fo = ev->cur_frame_obj;
    if (reassigned && saved) {
        S_newio_stream *out = out_stream(ev);
        S_newio_fprintf(out,
                        "WARNING: reassigned for loop index variable (%s) in body of loop and index "
                        "variable masked previously defined variable\n",
                        text);
        S_newio_fflush(out);
    }
    if (i < n) {
        // Left by break or return: the variable keeps its element.
        s_object *s = fo->value.tree[slot - 1];
        if (s->value.Ptr != vb) {
            held = nullptr;
        } else if (!rec) {
            s->Type = S_TYPE_REFERENCE;
        }
        if (!rec) decr_ref_count(var, 0, nullptr, ev);
    } else {
        if (slot > fo->length)
            s_error(ev, "internal error: can't find index variable \"%s\" in frame", text);
        s_object *s = fo->value.tree[slot - 1];
        bool ours = s->value.Ptr == vb;
        if (ours && rec && held) decr_ref_count(held, 1, nullptr, ev);
        else if (ours && !rec) decr_ref_count(s, 0, fo, ev);
        else if (!ours) decr_in_frame(s, recursive_level(s), fo, ev);
        if (!saved) fo->value.tree[slot - 1] = unset_variable();
        else copy_header(fo->value.tree[slot - 1], saved);
        if (!rec) decr_ref_count(var, 0, fo, ev);
    }
    if (rec) {
        for (long k = 0; k < n; k++) decr_ref_count(walk->value.tree[k], 1, nullptr, ev);
    } else {
        decr_ref_count(seq, 0, nullptr, ev);
    }
    set_break_flag(f, 0, ev);
    return S_void;
}

// ---- jumps -----------------------------------------------------------------------------

s_object *eval_break(s_object *x, evaluator_record *ev) {
    set_break_flag(ev->cur_frame, 1, ev);
    return x;
}

s_object *eval_next(s_object *x, evaluator_record *ev) {
    set_next_flag(ev->cur_frame, 1, ev);
    return x;
}

s_object *eval_return(s_object *x, evaluator_record *ev) {
    long f = ev->cur_frame;
    s_object *value;
    if (x->length == 0) {
        value = blt_in_NULL;
        if (frame_parent(f, ev) == 1 && f != 1) ev->visible = 0;
    } else if (x->length == 1) {
        ev->visible = 1;
        value = Eval(x->value.tree[0], f, ev);
    } else {
        s_object *call = alcvec(TOK_CALL, x->length + 1, ev);
        call->value.tree[0] = name_object("list", ev);
        for (long i = 0; i < x->length; i++) {
            s_object *a = x->value.tree[i];
            // return(a = 1) holds the argument as an `=` node.
            if (a && a->mode == TOK_EQ_ASSIGN && a->length == 2 && is_name_object(a->value.tree[0])) {
                s_object *v = header_copy(a->value.tree[1], ev);
                v->name = a->value.tree[0]->value.Char;
                a = v;
            }
            call->value.tree[i + 1] = a;
        }
        value = Eval(call, f, ev);
    }
    set_precious(value, ev->cur_frame_obj, ev);
    set_return_value(f, value, ev);
    return S_void;
}
