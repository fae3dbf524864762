// The loop of lapply and sapply: an expression evaluated in the caller's
// frame with a name bound to each element of a list or of a plain vector in
// turn, its values kept as a list or, for sapply, as a vector while every
// value is a plain scalar of one mode.
#include <S.h>

#include <exception>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "eval/direct_ops.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"
#include "storage/storage.h"

namespace {

// The elements are walked in place: a plain logical, integer or double
// vector hands out its numbers (no list of one-element vectors is made).
bool walks_numbers(const s_object *x, evaluator_record *ev) {
    return x->mode != S_MODE_LIST && plain_scalar_mode(x->mode) && x->value.Ptr && plain_class_of(x, ev);
}

direct_value::scalar number_at(const s_object *x, long i) {
    direct_value::scalar r{};
    r.mode = x->mode;
    if (x->mode == S_MODE_DOUBLE)
        r.value.d = x->value.Double[i];
    else
        r.value.i = x->value.Long[i];
    return r;
}

void store_number(s_object *into, long i, const direct_value::scalar &x) {
    if (into->mode == S_MODE_DOUBLE)
        into->value.Double[i] = x.value.d;
    else
        into->value.Long[i] = x.value.i;
}

struct list_walk {
    s_object *expression;
    s_object *variable;  // interned name bound to each element
    long frame;          // the caller's frame, where the expression is evaluated
    evaluator_record *ev;
    s_object *frame_object;
    // Counts the walk holds while it runs: the list walked, the values kept.
    // An error has freed the frames (and what they held) before it unwinds
    // through here, so the counts are given back only on a normal end.
    std::vector<std::pair<s_object *, int>> held;
    int unwinding = std::uncaught_exceptions();
    s_object *bound = nullptr;  // the header of the variable's slot, while it holds a number of its own

    ~list_walk() {
        if (std::uncaught_exceptions() > unwinding) return;
        for (auto &h : held) decr_ref_count(h.first, h.second, nullptr, ev);
    }
    s_object *hold(s_object *x, int level) {
        incr_ref_count(x, level, frame_object, ev);
        held.emplace_back(x, level);
        return x;
    }

    // The variable takes the number: written into its own one-element block
    // when nothing else has counted it since (the function may have kept the
    // value it was given), else bound to a new vector.
    void bind_number(const direct_value::scalar &x) {
        s_object *fo = ev->cur_frame_obj;
        if (bound && fo == frame_object && bound->frame == fo && bound->mode == x.mode && bound->length == 1 &&
            !bound->map && bound->value.Ptr && !s_check_on(ev)) {
            S_arena *a = storage_arena_of(bound->value.Ptr);
            name_table *table = frame_names(frame, ev);
            long slot = table ? name_lookup(variable, table, nullptr) : 0;
            if (a && a->Type == ARENA_TYPE && a->refCount == 1 && a->frame == frame && slot >= 1 &&
                slot <= fo->length && fo->value.tree[slot - 1] == bound) {
                store_number(bound, 0, x);
                return;
            }
        }
        bound = set_in_frame(frame, direct_scalar(x, ev), variable, ev);
    }
    void bind_element(s_object *x) {
        bound = nullptr;
        set_in_frame(frame, x, variable, ev);
    }

    // The expression's value; with number given, a plain scalar comes as its
    // number (null returned, number->mode set).
    s_object *value(direct_value::scalar *number) {
        s_object *x = expression;
        if (number && frame == ev->cur_frame && x->mode == TOK_CALL) {
            s_object *v = direct_op_shape(x) ? eval_here_number(x, number, ev) : eval_here_call_number(x, number, ev);
            if (v || number->mode) return v;
        }
        if (number) number->mode = 0;
        return Eval_in_frame(x, frame, ev);
    }
    // A value the list keeps: its own (a value bound in the frame, the
    // variable itself say, goes when the walk binds the next element).
    s_object *kept(s_object *v) {
        if (v->frame) v = copy_data(v, nullptr, ev);
        return hold(v, 1);
    }
};

// The list of the numbers collected so far, and room for the rest.
s_object *as_list(const s_object *numbers, long count, long n, list_walk &walk, evaluator_record *ev) {
    s_object *list = walk.hold(alcvec(S_MODE_LIST, n, ev), 0);
    for (long i = 0; i < count; i++) list->value.tree[i] = walk.hold(direct_scalar(number_at(numbers, i), ev), 1);
    return list;
}

s_object *apply_over(s_object *x, s_object *expression, s_object *name, bool simplify, evaluator_record *ev) {
    bool numbers = walks_numbers(x, ev);
    if (!numbers && x->mode != S_MODE_LIST) s_error(ev, "s_list_apply needs a list");
    list_walk walk{};
    walk.ev = ev;
    walk.frame = ev->cur_frame;
    walk.frame_object = frame_object_of(walk.frame, ev);
    walk.expression = s_protect_object(expression, ev);
    walk.variable = make_name(string_value(name, ev), ev);
    walk.hold(x, numbers ? 0 : 1);
    long n = x->length;
    // FUN(.x, ...): the ... of this frame cannot change while the walk runs,
    // so the call is expanded once, not for every element.
    if (n > 0 && expression->mode == TOK_DOTS_CALL && expression->length >= 1)
        walk.expression = walk.hold(expand_dots(element_at(expression, 0), ev), 0);
    s_object *collected = nullptr;  // the values as numbers, while each is one of collected's mode
    s_object *list = nullptr;
    if (!simplify || n == 0) list = walk.hold(alcvec(S_MODE_LIST, n, ev), 0);
    for (long i = 0; i < n; i++) {
        if (numbers)
            walk.bind_number(number_at(x, i));
        else
            walk.bind_element(x->value.tree[i]);
        direct_value::scalar number{};
        s_object *v = walk.value(list ? nullptr : &number);
        if (!list) {
            if (v && plain_scalar_number(v, &number, ev)) {
                try_to_free(v, 0, walk.frame, ev);
                v = nullptr;
            }
            if (!v && !collected) collected = walk.hold(alcvec(number.mode, n, ev), 0);
            if (!v && number.mode == collected->mode) {
                store_number(collected, i, number);
                continue;
            }
            // A value of another kind: the rest is kept as a list.
            list = as_list(collected, i, n, walk, ev);
            if (!v) v = direct_scalar(number, ev);
        }
        s_object *kept = walk.kept(v);
        list->value.tree[i] = kept;
        if (list->frame) incr_ref_count(kept, mode_is_recursive(kept->mode) ? 1 : 0, list->frame, ev);
    }
    return list ? list : collected;
}

}  // namespace

extern "C" {

// .Call: a list of the expression's values with name bound to each element
// of the list in turn, in the caller's frame (the loop of lapply).
S_EXPORT s_object *s_list_apply(s_object *list, s_object *expression, s_object *name) {
    return apply_over(list, expression, name, false, S_evaluator);
}

// .Call: as s_list_apply over a list or a plain vector; with simplify, the
// values as a vector when every one is a plain logical, integer or double
// scalar of one mode (what unlist would make of their list), else the list.
S_EXPORT s_object *s_apply_values(s_object *x, s_object *expression, s_object *name, s_object *simplify) {
    evaluator_record *ev = S_evaluator;
    return apply_over(x, expression, name, logical_value(simplify, nullptr, ev) == 1, ev);
}

// .Call: whether s_apply_values walks x as it is (a list or a plain vector
// of the class of its mode) rather than as.list(x).
S_EXPORT s_object *s_apply_walks(s_object *x) {
    evaluator_record *ev = S_evaluator;
    bool plain = x->mode == S_MODE_LIST ? plain_class_of(x, ev) : walks_numbers(x, ev);
    return plain ? blt_in_TRUE : blt_in_FALSE;
}

}  // extern "C"
