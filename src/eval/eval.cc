// Eval: the entry and exit protocol, the per-frame restart points, the
// nesting limits (the expressions option and the native stack), the
// dispatch on the mode of the object, name lookup, the simple forms and
// the steps of a function call: the call finds its function (by name or by
// evaluating the function expression), lets a generic dispatch, takes the
// quick .Internal road when the body is an .Internal form, and otherwise
// matches its arguments into a new frame, evaluates the body there and
// pops the frame.  The steps sit beside Eval so that the body's Eval is
// inlined into them.  The other branches live in control.cc, calls.cc,
// internal.cc, assign_eval.cc and dispatch.cc.
#include "eval/eval.h"

#include <cstdint>
#include <cstring>

#include "eval/old_dispatch.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/assign.h"
#include "eval/direct_ops.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace {

// Eval of a function's body whose value the caller drops: a body the direct
// road computes from values at hand leaves its value unmade (null).
s_object *eval_dropped(s_object *x, long frame_number, evaluator_record *ev);
// eval_call for a caller that wants a plain scalar value as a number: when
// the function's value would be a plain scalar, handed back with no return
// pending, no on.exit expression to run and the checks and the trace off,
// the frame is popped with no value to move and null is returned with the
// number in *number (number->mode set); otherwise the call's value, as
// eval_call gives it, with number->mode 0.
s_object *eval_call_number(s_object *x, direct_value::scalar *number, evaluator_record *ev);

// The deparsed lines the consistency checks show of an overwritten constant.
s_object *deparsed_lines(s_object *object, evaluator_record *ev) { return deparse(object, nullptr, ev); }

}  // namespace

// The restart point of a frame: owned by the Eval that first entered the
// frame, which alone catches restarts aimed at it, and only while it runs.
struct restart_point {
    long eval_depth;  // eval_depth when the point was set
    long frame;       // the frame it belongs to
};

namespace {

long eval_returns = 0;  // Eval returns, for the periodic time line

S_newio_stream *error_stream(evaluator_record *ev) {
    if (ev->stderr_stream) return ev->stderr_stream;
    S_newio_initialize();
    return S_newio_stderr;
}

void print_now(const char *text, evaluator_record *ev) {
    S_newio_stream *err = error_stream(ev);
    print_message(text, 0, err, ev);
    S_newio_fputs("\n", err);
    S_newio_fflush(err);
}

// The nesting error: the report is printed at once, frames beyond those the
// error handler needs are dropped, then the task unwinds without a message.
[[noreturn]] void nesting_error(const char *text, evaluator_record *ev) {
    print_now(text, ev);
    long n = frames_in_use(ev);
    long keep = n;
    if (n > 60) {
        keep = n / 3;
        if (keep > 30) keep = 30;
    }
    char line[128];
    if (keep < n && ev->options && ev->options->error) {
        std::snprintf(line, sizeof line, "\tonly %ld of %ld frames dumped", keep, n);
        print_now(line, ev);
    }
    ev->eval_depth = keep;
    for (long f = n; f >= keep && f >= 1; f--) {
        if (frame_active(f, ev)) set_frame(f, ev);
        if (f == keep) break;
        if (f == ev->restart_frame) {
            ev->restart_frame = 0;
            restart_clear = 0;
            std::snprintf(line, sizeof line, "restart in frame %ld ignored", f);
            print_now(line, ev);
        }
        frame_exit(f, ev);
        clear_frame_entries(f, ev);
        if (ev->Frames) ev->Frames->length = static_cast<int32_t>(f - 1);
    }
    Recover(nullptr, nullptr, ev);
}

}  // namespace

// ---- names --------------------------------------------------------------------------

namespace {

// The binding of an argument just forced, x's slot of the current frame f:
// straight into the slot where set_in_frame's common road would bind it,
// without its second look-up of the name.  A ..N is no special name.
s_object *bind_forced(long f, long slot, s_object *value, s_object *x, evaluator_record *ev) {
    const char *text = x->value.Char;
    bool special = text[0] == '.' && !(text[1] == '.' && dot_number(text) > 0);
    s_object *fo = ev->cur_frame_obj;
    if (!special && value != missing_arg() && fo == frame_object_of(f, ev) && binds_in_place(f, fo, slot, ev))
        return bind_slot(fo, slot, value, nullptr, ev);
    return set_in_frame(f, value, x, ev);
}

}  // namespace

s_object *eval_name(s_object *x, evaluator_record *ev) {
    const char *text = x->value.Char;
    if (static_cast<signed char>(text[0]) <= 'Z') {
        if (s_object *c = cons_object(text, ev)) return c;
    }
    long f = ev->cur_frame;
    // The common answer first: a local with a value, as find_local gives it.
    if (static_cast<signed char>(text[0]) > 'Z') {
        long slot = 0;
        if (s_object *v = bound_value(x, frame_names(f, ev), &slot, ev)) {
            ev->last_slot = slot;
            return v;
        }
    }
    int kind = 0;
    s_object *v = find_local(x, &kind, ev);
    if (text[0] == '.' && text[1] == '.') {
        if (!v && dot_number(text) > 0) {
            int dots_kind = 0;
            s_object *dots = find_local(blt_in_Dots, &dots_kind, ev);
            if (dots) {
                // Kind 0: a local "..."; else the formal's unevaluated list.
                make_dot_locals(dots, ev);
                v = find_local(x, &kind, ev);
            }
            if (!v) s_error(ev, "bad use of \"...\": \"%s\" not found", text);
        } else if (v && std::strcmp(text, "...") == 0) {
            s_error(ev, "\"...\" may only be used as an argument in a call");
        }
    }
    if (v) {
        if (kind == 0) return v;
        long slot = ev->last_slot;
        if (kind == 1) {
            // An operator on the caller's scalars is computed here, without
            // entering the caller's frame; the rest is argument_value's.
            if (s_object *bound = bind_direct_argument(v, x, slot, ev)) return bound;
            s_object *value = argument_value(v, frame_parent(f, ev), ev);
            // Read before the binding, which binds value itself when it
            // counts it.
            bool unbound = !value->frame;
            s_object *stored = bind_forced(f, slot, value, x, ev);
            if (stored != value && unbound) {
                scoped_alloc_frame in_frame(frame_parent(f, ev), ev);
                free_header(value, ev);
            }
            return stored;
        }
        // find_local has marked the slot as being evaluated.
        s_object *value = eval_lazily(v, f, ev);
        return set_in_frame(f, value, x, ev);
    }
    if (s_object *found = find_data(x, 1, 0, ev)) return found;
    if (methods_generic *g = get_generic(x, ev))
        if (g->function) return g->function;
    s_error(ev, "Object \"%s\" not found", text);
}

namespace {

// The old-style argument form of restored dumps.
s_object *eval_old_argument(s_object *x, evaluator_record *ev) {
    long f = ev->cur_frame;
    if (s_check_on(ev))
        eval_warning(ev, "Old-style internal form of argument \"%s\", maybe from data.restore()",
                  x->name ? x->name : "");
    s_object *a = element_at(x, 0);
    s_object *value;
    if (a && a->mode == TOK_MISSING) {
        s_object *b = element_at(x, 1);
        if (!b || b->mode == TOK_MISSING) {
            const char *n = a->name && *a->name ? a->name : (b && b->name ? b->name : "");
            s_error_call(frame_call_entry(f, ev), ev, "Argument \"%s\" is missing, with no default", n);
        }
        value = is_code(b) ? Eval(b, f, ev) : b;
    } else {
        long p = frame_parent(f, ev);
        value = is_code(a) ? Eval(a, p, ev) : a;
        if (return_pending(p, ev)) set_return_value(f, S_void, ev);
    }
    return set_in_frame(f, value, make_name(x->name ? x->name : "", ev), ev);
}

// dispatch_mode for the forms other than a name and a call of a function.
[[gnu::noinline]] s_object *dispatch_other(s_object *x, evaluator_record *ev) {
    // Objects restored or built short must not be read past their end;
    // .Internal and eval.frame forms report their own shapes.
    if (x->length < MOST_RUNNABLE_LENGTH && x->length < runnable_length(x->mode) &&
        x->mode != TOK_INTERNAL && x->mode != TOK_EVAL_FRAME)
        s_error(ev, "Object of mode \"%s\" has %ld elements; it needs at least %ld to be evaluated",
                token_name(x->mode, ev), static_cast<long>(x->length), runnable_length(x->mode));
    switch (x->mode) {
        case TOK_LPAREN: {
            if (x->length > 2)
                s_error_call(x, ev, "Not supposed to use mode \"(\" in Version 4");
            if (x->length < 2) return S_void;
            if (!is_code(x->value.tree[1])) return x->value.tree[1];
            s_object *v = Eval(x->value.tree[1], ev->cur_frame, ev);
            ev->visible = 1;  // (invisible(x)) shows x
            return v;
        }
        case TOK_LBRACE: return eval_braces(x, ev);
        case TOK_EQ_ASSIGN:
        case TOK_ASSIGN: {
            s_object *v = eval_assign(x, ev);
            assigned_visibility(ev);
            return v;
        }
        case TOK_SUPER_ASSIGN: {
            s_object *v = eval_super_assign(x, ev);
            assigned_visibility(ev);
            return v;
        }
        case TOK_REPEAT: return eval_repeat(x, ev);
        case TOK_IF: return eval_if(x, ev);
        case TOK_BREAK: return eval_break(x, ev);
        case TOK_NEXT: return eval_next(x, ev);
        case TOK_WHILE: return eval_while(x, ev);
        case TOK_FOR: return eval_for(x, ev);
        case TOK_RETURN: return eval_return(x, ev);
        case TOK_DOT_CALL: return eval_dot_call(x, ev);
        case TOK_ARGUMENT: return eval_old_argument(x, ev);
        case TOK_END_OF_FILE: return S_void;
        case TOK_EXPRESSION: return x;
        case TOK_CALL:
            if (s_object *v = direct_op_value(x, ev)) return v;
            return eval_call(x, ev);
        case TOK_QUESTION: return eval_question(x, ev);
        case TOK_DOTS_CALL: return eval_dots_call(x, ev);
        case TOK_EVAL_FRAME: return eval_frame_form(x, ev);
        case TOK_QUIT: return x;
        case TOK_COMMENT_EXPR: {
            s_object *e = element_at(x, 1);
            return e ? Eval(e, ev->cur_frame, ev) : S_void;
        }
        case TOK_INTERNAL: return eval_internal_form(x, ev);
        default: break;
    }
    if (is_code(x)) s_error(ev, "Incompatible old-style object, mode %s", token_name(x->mode, ev));
    return x;
}

// With dropped, a call's value may go with its frame (null returned) and
// the last statement of braces is dropped as the others are; with
// number, a call's plain scalar value may be given as a number (null
// returned, number->mode set).  The common forms inline, in the caller's
// frame.
[[gnu::always_inline]] inline s_object *dispatch_mode(s_object *x, evaluator_record *ev,
                                                      bool dropped = false,
                                                      direct_value::scalar *number = nullptr) {
    if (x->mode == TOK_NAME) return eval_name(x, ev);
    // The most common form first: a call (one without even a function is
    // reported by dispatch_other).
    if (x->mode == TOK_CALL && x->length >= 1) {
        if (number) {
            s_object *v;
            if (direct_op_shape(x) && direct_op_number(x, number, &v, ev)) return v;
            return eval_call_number(x, number, ev);
        }
        if (direct_op_shape(x)) {
            if (s_object *v = direct_op_value(x, ev)) return v;
        } else if (element_shape(x)) {
            if (s_object *v = direct_element_value(x, ev)) return v;
        }
        return eval_call(x, ev, dropped);
    }
    if (dropped && x->mode == TOK_LBRACE) return eval_braces(x, ev, true);
    return dispatch_other(x, ev);
}

// Steps 6 to the end of Eval, with the entry frame given; with as_number,
// the value may be given as a number (dispatch_mode).
template <bool as_number = false>
[[gnu::always_inline]] inline s_object *in_frame_steps(s_object *x, long entry,
                                                       evaluator_record *ev,
                                                       direct_value::scalar *number = nullptr) {
    ev->cur_frame_obj = frame_object_of(ev->cur_frame, ev);
    long depth = ev->eval_depth++;
    long limit = ev->options ? ev->options->expressions : option_default::expressions;
    if (depth > limit) {
        char text[96];
        std::snprintf(text, sizeof text, "Error: Expressions nested beyond limit (%ld)", limit);
        nesting_error(text, ev);
    }
    if (native_stack_exhausted_in_errors()) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "Error: Expressions nested too deeply for the evaluator's stack (depth %ld)",
                      depth);
        nesting_error(text, ev);
    }
    s_object *value = dispatch_mode(x, ev, false, as_number ? number : nullptr);
    if (s_check_on(ev)) {
        // The checks see the value as the general road makes it.
        if (as_number && !value) {
            value = direct_scalar(*number, ev);
            number->mode = 0;
        }
        Sanity(value, "result of Eval", ev);
        s_object *fo = frame_object_of(ev->cur_frame, ev);
        if (ev->cur_frame_obj != fo) {
            Sanity(ev->cur_frame_obj, "Local data for eval", ev);
            Sanity(fo, "Local frame pointer", ev);
        }
        check_globals(deparsed_lines, ev);
    }
    if (ev->cur_frame != entry) {
        long left = ev->cur_frame;
        set_frame(entry, ev);
        if (left > entry && value) value = move_data(value, left, ev);
    }
    ev->eval_depth--;
    if (S_newio_stream *trace = trace_stream()) {
        (void)trace;
        if (eval_returns++ % 20 == 0) log_eval_time();
    }
    return value;
}

// in_frame_steps out of line, for the statements and bodies of the general
// road; a call giving a number takes the steps inline.
template <bool as_number = false>
s_object *eval_in_frame(s_object *x, long entry, evaluator_record *ev,
                        direct_value::scalar *number = nullptr) {
    return in_frame_steps<as_number>(x, entry, ev, number);
}

}  // namespace

namespace {

[[gnu::always_inline]] inline s_object *eval_here_as(s_object *x, bool dropped, evaluator_record *ev,
                                                     direct_value::scalar *number = nullptr) {
    long f = ev->cur_frame;
    if (number) number->mode = 0;
    if (!here_step_open(f, ev)) return Eval(x, f, ev);
    eval_check_signals(ev);
    ev->cur_frame_obj = frame_entry_within(ev->Frames, f);
    return here_step_close(dispatch_mode(x, ev, dropped, number), f, ev);
}

}  // namespace

s_object *eval_here(s_object *x, evaluator_record *ev) { return eval_here_as(x, false, ev); }

s_object *eval_here_dropped(s_object *x, evaluator_record *ev) { return eval_here_as(x, true, ev); }

s_object *eval_here_number(s_object *x, direct_value::scalar *number, evaluator_record *ev) {
    return eval_here_as(x, false, ev, number);
}

namespace {

// Forgets the restart point when its Eval ends, however it ends.
struct restart_owner {
    evaluator_record *ev;
    long frame;
    restart_point *point;
    ~restart_owner() {
        if (ev->restart_points && frame <= ev->Frames->nalloc && ev->restart_points[frame] == point)
            ev->restart_points[frame] = nullptr;
    }
};

}  // namespace

// ---- Eval ---------------------------------------------------------------------------

namespace {

// Eval past the direct road of the body, in the frame entered first (f):
// the first Eval there owns its restart point.  branch is x, or the branch
// of an if whose condition was at hand.  With as_number, the value may be
// given as a number (dispatch_mode).
template <bool as_number>
[[gnu::always_inline]] inline s_object *eval_owning_restart(s_object *x, s_object *branch,
                                                            long entry, long f,
                                                            direct_value::scalar *number,
                                                            evaluator_record *ev) {
    restart_point point{ev->eval_depth, f};
    ev->restart_points[f] = &point;
    restart_owner owner{ev, f, &point};
    // When the if's condition was at hand, its branch is evaluated at the
    // level the if's statement would evaluate it, one below the if's; a
    // restart evaluates the whole if again.
    if (branch != x) ev->eval_depth++;
    for (;;) {
        try {
            // An error raised below is recovered from here, the frames still in
            // place; the unwinding the recovery throws may restart this frame.
            s_object *value = recovering([&] {
                return as_number ? in_frame_steps<as_number>(branch, entry, ev, number)
                                 : eval_in_frame<as_number>(branch, entry, ev, number);
            });
            if (branch != x) ev->eval_depth--;
            return value;
        } catch (const s_restart_exception &e) {
            if (e.target_frame != f || !ev->restart_points || f > ev->Frames->nalloc ||
                ev->restart_points[f] != &point)
                throw;
            // restart(): the frame's expression is evaluated again.
            set_frame(f, ev);
            ev->eval_depth = point.eval_depth;
            branch = x;
            poll_monitors(ev);
        }
    }
}

// Eval; with dropped (the caller drops the value), a body the direct road
// computes leaves its value unmade: null.  With as_number, a value the
// direct road computes is given as a number (null, number->mode set).
// With call_body, x is the body of a call whose frame, just opened, is
// popped as soon as x has its value.
template <bool as_number = false, bool call_body = false>
[[gnu::always_inline]] inline s_object *eval_as(s_object *x, long frame_number, bool dropped,
                                                evaluator_record *ev,
                                                direct_value::scalar *number = nullptr) {
    if constexpr (as_number) number->mode = 0;
    if (s_check_on(ev)) {
        Sanity(x, "argument to Eval", ev);
        check_globals(deparsed_lines, ev);
        check_this_arena("Eval top", ev->cur_frame, ev);
    }
    eval_check_signals(ev);
    if (!ev->running) s_error_call(x, ev, "called for an evaluation outside the S evaluator");
    long entry = ev->cur_frame;
    if (frame_number != entry) set_frame(frame_number, ev);
    else if (ev->alloc_frame != ev->cur_frame) set_alloc(ev->cur_frame, ev);

    long f = ev->cur_frame;
    if (!ev->restart_points || f > ev->Frames->nalloc || ev->restart_points[f])
        return eval_in_frame<as_number>(x, entry, ev, number);

    // Timers are polled once per newly entered frame (in a task of their
    // own, which cannot restart this one), and after a restart.
    poll_monitors(ev);
    // A body that is one operator call on values at hand, or one if whose
    // condition and branch are: nothing is evaluated that could restart,
    // fail or change frames, so it needs no restart point, and the level it
    // counts goes no deeper into the native stack (the expressions limit is
    // checked as eval_in_frame checks it).  The road serves frames from 1
    // on, within Frames as tested above.
    long limit = ev->options ? ev->options->expressions : option_default::expressions;
    s_object *branch = x;
    if (f == entry && ev->eval_depth <= limit && f >= 1) {
        if (x->mode == TOK_CALL) {
            ev->cur_frame_obj = frame_entry_within(ev->Frames, f);
            ev->eval_depth++;
            direct_value::scalar r;
            bool done = call_body ? direct_call_body_number(x, &r, ev) : direct_body_number(x, &r, ev);
            ev->eval_depth--;
            if constexpr (as_number) {
                if (done) copy_number(number, r);
            }
            if (done) return dropped || as_number ? nullptr : direct_scalar(r, ev);
        } else if (x->mode == TOK_IF) {
            ev->cur_frame_obj = frame_entry_within(ev->Frames, f);
            ev->eval_depth++;
            direct_value::scalar r;
            s_object *value = call_body ? direct_call_if_body(x, &branch, &r, ev)
                                        : direct_if_body(x, &branch, ev);
            ev->eval_depth--;
            if (value) return value;
            if (call_body && r.mode) {
                if constexpr (as_number) copy_number(number, r);
                return dropped || as_number ? nullptr : direct_scalar(r, ev);
            }
        }
    }
    return eval_owning_restart<as_number>(x, branch, entry, f, number, ev);
}

}  // namespace

s_object *Eval(s_object *x, long frame_number, evaluator_record *ev) {
    return eval_as(x, frame_number, false, ev);
}

namespace {
s_object *eval_dropped(s_object *x, long frame_number, evaluator_record *ev) {
    return eval_as(x, frame_number, true, ev);
}
}  // namespace

// ---- calls of functions by their steps ------------------------------------------

namespace {

// A value of the call's frame that nothing counts or binds: handed back,
// it would be released at once, so it can go with the frame instead.
bool goes_with_frame(const s_object *v, long frame, evaluator_record *ev) {
    if (!v || v->frame || v->Type == S_TYPE_FREED) return false;
    const S_arena *a = quick_atomic_arena(v, ev);
    return a && a->refCount == 0 && a->frame == frame;
}

// Leaving frame f (with no return pending) can hand back a number instead
// of its value: no on.exit expression can see or change anything, and no
// check or trace looks at the value moved.
[[gnu::always_inline]] inline bool hands_back_number(long f, evaluator_record *ev) {
    if (s_check_on(ev) || trace_stream()) return false;
    s_object *action = frame_entry_within(ev->on_exit, f);
    return !action || action == S_void || action == blt_in_NULL;
}

// eval_call; with as_number, eval_call_number.
template <bool as_number>
[[gnu::always_inline]] inline s_object *call_steps(s_object *x, evaluator_record *ev, bool dropped,
                                                   direct_value::scalar *number) {
    if constexpr (as_number) number->mode = 0;
    s_object *fe = x->value.tree[0];
    s_object *f = nullptr, *body = nullptr, *protected_fn = nullptr;
    int framed = 0;
    const char *name = nullptr;
    if (is_name_object(fe)) {
        name = fe->value.Char;
        s_object *method = nullptr;
        f = find_function(fe, &body, &method, nullptr, ev);
        if (!f) s_error(ev, "Couldn't find a function definition for \"%s\"", name);
        if (!body) body = select_method(fe, x, &framed, ev);
    } else {
        s_object *v = Eval(fe, ev->cur_frame, ev);
        if (!v->frame) {
            incr_ref_count(v, 1, ev->cur_frame_obj, ev);
            protected_fn = v;
        }
        f = function_for_call(v, &body, ev);
        if (!f) s_error(ev, "Invalid object supplied as function");
    }
    if (!body) body = element_at(f, f->length - 1);
    frameless_call fc;
    bool branch_only = false;  // the body's if had its condition: its branch runs in the frame
    if (!framed) {
        if (body && body->mode == TOK_INTERNAL) {
            if (s_object *r = eval_internal_call(x, f, body, name, ev)) {
                if (protected_fn) decr_ref_count(protected_fn, 1, nullptr, ev);
                return r;
            }
        }
        if (name && !eval_st().monitors_waiting) {
            // A body had from values at hand needs no frame (nor does a
            // timer wait to be polled as the frame is entered).  A value the
            // frame's road would hand back as it is (not a new scalar)
            // takes that road.
            frameless_outcome got = frameless_body(f, body, x, &fc, ev);
            if (got == FRAMELESS_VALUE) {
                if constexpr (as_number) {
                    copy_number(number, fc.number);
                    return nullptr;
                }
                if (dropped) return nullptr;
                if (fc.fresh) return direct_scalar(fc.number, ev);
            }
            branch_only = got == FRAMELESS_BRANCH;
        }
        open_call_frame(f, x, name, ev);
        if (branch_only) bind_frameless_reads(fc, ev);
    }
    long cf = ev->cur_frame;  // the frame open_call_frame opened: within the lists
    s_object *v;
    if (branch_only) {
        // Where Eval of the body would go once its road had the condition:
        // the new frame's timers, then the branch under its restart point.
        poll_monitors(ev);
        v = eval_owning_restart<as_number>(body, fc.branch, cf, cf, number, ev);
    } else if constexpr (as_number)
        v = framed ? Eval(body, cf, ev) : eval_as<true, true>(body, cf, false, ev, number);
    else if (framed)
        v = dropped ? eval_dropped(body, cf, ev) : Eval(body, cf, ev);
    else
        v = eval_as<false, true>(body, cf, dropped, ev);
    s_object *returned = frame_entry_within(ev->return_values, cf);
    if (returned && returned != S_void) {
        v = returned;
        set_frame_entry_within(ev->return_values, cf, S_void);
        if constexpr (as_number) number->mode = 0;
    }
    if (protected_fn) decr_ref_count(protected_fn, 1, nullptr, ev);
    if constexpr (as_number) {
        // A plain scalar goes back as its number, the frame with nothing to
        // move; else the value made as the general road makes it.
        bool scalar = v ? !framed && plain_scalar_number(v, number, ev) : true;
        if (scalar && hands_back_number(cf, ev)) {
            pop_frame(nullptr, ev);
            return nullptr;
        }
        if (!v) v = direct_scalar(*number, ev);
        number->mode = 0;
    }
    if (dropped && goes_with_frame(v, cf, ev)) v = nullptr;
    return pop_frame(v, ev);
}

}  // namespace

s_object *eval_call(s_object *x, evaluator_record *ev, bool dropped) {
    return call_steps<false>(x, ev, dropped, nullptr);
}

s_object *eval_generic_call(s_object *x, evaluator_record *ev) {
    s_object *fe = element_at(x, 0);
    s_object *body = nullptr;
    s_object *f = is_name_object(fe) ? find_generic_function(fe, &body, nullptr, nullptr, ev) : nullptr;
    if (!f) return Eval(x, ev->cur_frame, ev);
    int framed = 0;
    if (!body) body = select_method(fe, x, &framed, ev);
    if (!body) body = element_at(f, f->length - 1);
    if (!framed) open_call_frame(f, x, fe->value.Char, ev);
    long cf = ev->cur_frame;
    s_object *v = Eval(body, cf, ev);
    s_object *returned = frame_entry_within(ev->return_values, cf);
    if (returned && returned != S_void) {
        v = returned;
        set_frame_entry_within(ev->return_values, cf, S_void);
    }
    return pop_frame(v, ev);
}

namespace {
s_object *eval_call_number(s_object *x, direct_value::scalar *number, evaluator_record *ev) {
    return call_steps<true>(x, ev, false, number);
}
}  // namespace

s_object *eval_here_call_number(s_object *x, direct_value::scalar *number, evaluator_record *ev) {
    long f = ev->cur_frame;
    if (!here_step_open(f, ev)) {
        number->mode = 0;
        return Eval(x, f, ev);
    }
    eval_check_signals(ev);
    ev->cur_frame_obj = frame_entry_within(ev->Frames, f);
    return here_step_close(call_steps<true>(x, ev, false, number), f, ev);
}

void log_eval_time() {
    S_newio_stream *trace = trace_stream();
    if (!trace) return;
    double user = 0, system = 0;
    QvProcessSeconds(&user, &system);
    S_newio_fprintf(trace, "#~time %g %g\n", user, system);
}

void trace_frame_line(long frame, int flag, const char *name) {
    if (S_newio_stream *trace = trace_stream())
        S_newio_fprintf(trace, "#~frame %ld %d %s\n", frame, flag, name ? name : "");
}

// ---- object helpers -------------------------------------------------------------------

bool is_real_value(const s_object *x) { return x && x != S_void && x->mode != TOK_MISSING; }

bool is_recursive_object(const s_object *x) { return x && mode_is_recursive(x->mode); }

s_object *header_copy(const s_object *x, evaluator_record *ev) {
    s_object *h = header_to_overwrite(ev);
    copy_header(h, x);
    return h;
}

s_object *slot_reference(s_object *v, s_object *frame_object, evaluator_record *ev) {
    s_object *h = header_copy(v, ev);
    h->Type = S_TYPE_REFERENCE;
    h->name = Empty_name->value.Char;
    incr_ref_count(h, recursive_level(h), frame_object, ev);
    return h;
}

s_object *new_node(long mode, long n, s_object *const *elements, evaluator_record *ev) {
    s_object *node = alcvec(mode, n, ev);
    for (long i = 0; i < n; i++) node->value.tree[i] = elements ? elements[i] : S_void;
    return node;
}

s_object *name_object(const char *text, evaluator_record *ev) {
    s_object *interned = make_name(text, ev);
    s_object *h = header_copy(interned, ev);
    h->name = Empty_name->value.Char;
    h->Type = S_TYPE_OBJECT;
    h->frame = nullptr;
    return h;
}

bool has_plain_class(const s_object *x, evaluator_record *ev) {
    if (!x) return true;
    long mode = x->mode;
    // The data modes' classes come from the token table without a call.
    return !x->Class || x->Class == (static_cast<unsigned long>(mode) < 10 ? mode_class(mode, ev)
                                                                             : token_class(mode, ev));
}

void lengthen_slots(s_object *fo, long n, evaluator_record *ev) {
    lengthen_frame(fo == ev->cur_frame_obj ? ev->cur_frame : 0, fo, n, ev);
}
