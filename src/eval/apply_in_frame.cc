// This file implements the routines that evaluate an S expression once for
// each part of an object, in a frame of the caller's: the quick apply over
// a list's elements (S_qapply) and the walk of a recursive object that
// applies the expression to the nodes of given classes (s_tree_apply).
#include "eval/apply_in_frame.h"

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "eval/eval_frames.h"
#include "storage/storage.h"

// ---- the counts a loop holds while it rebinds names ----------------------------------

namespace {

// Both loops below bind values in a frame and rebind the same names as they
// go; a rebinding drops a count, which would free an object nothing else
// counts.  So a loop holds a count on what it walks and on what it makes
// while it runs, and gives them back at the end without freeing.  An error
// has freed the evaluation frames on its way, and what was held in them
// with it: the counts are given back only when the loop ends normally.
struct held_counts {
    long frame;  // the evaluation frame the values are bound in
    evaluator_record *ev;
    std::vector<std::pair<s_object *, int>> held;
    int unwinding = std::uncaught_exceptions();

    held_counts(long frame, evaluator_record *ev) : frame(frame), ev(ev) {}
    ~held_counts() {
        if (std::uncaught_exceptions() > unwinding) return;
        for (auto &h : held) decr_ref_count(h.first, h.second, nullptr, ev);
    }
    held_counts(const held_counts &) = delete;
    held_counts &operator=(const held_counts &) = delete;
    s_object *hold(s_object *x, int level = 1) {
        incr_ref_count(x, level, get_frame_pointer(frame, ev), ev);
        held.emplace_back(x, level);
        return x;
    }
};

}  // namespace

// ---- quick apply ---------------------------------------------------------------------

s_object *S_qapply(s_object *list, s_object *expression, s_object *name, s_object *frame) {
    evaluator_record *ev = S_evaluator;
    long f = long_value(frame, nullptr, ev);
    if (f < 1 || f > ev->cur_frame)
        s_error(ev, "invalid frame (%ld) for S_qapply: not between 1 and %ld", f, ev->cur_frame);
    s_object *variable = make_name(string_value(name, ev), ev);
    s_object *x = s_protect_object(ASlist(list), ev);
    if (!mode_is_recursive(x->mode)) s_error(ev, "S_qapply needs a list");
    long n = class_has_slots(x->Class) ? Data_length(x, ev) : x->length;
    if (n > x->length) n = x->length;
    held_counts counts(f, ev);
    counts.hold(x);
    for (long i = 0; i < n; i++) {
        set_in_frame(f, x->value.tree[i], variable, ev);
        s_object *v = Eval_in_frame(expression, f, ev);
        // A value bound in the frame (the name itself) goes with the next binding.
        if (v->frame) v = copy_data(v, nullptr, ev);
        s_set_element(x, i, counts.hold(v), ev);
    }
    return x;
}

// ---- tree apply --------------------------------------------------------------------------

namespace {

// The walk's counts are its own: the lists it fills are set directly, not
// through the checked setter that warns of a shared list.
struct tree_walk {
    s_object *expression;
    s_object *variable;        // interned name the node is assigned to
    class_record **classes;
    long n_classes;
    s_object *default_value;
    held_counts counts;        // in the evaluation frame of the walk
    evaluator_record *ev;

    s_object *hold(s_object *x, int level) { return counts.hold(x, level); }

    // The node converted to the first listed class it is, or null.
    s_object *matching(s_object *node) {
        for (long k = 0; k < n_classes; k++)
            if (classes[k]->number > 0 && isObjectIndex(node, classes[k]->number, node->Class, ev)) {
                s_object *as = as_class(node, classes[k], 0, ev);
                return as ? as : node;
            }
        return nullptr;
    }
    s_object *value_at(s_object *node) {
        set_in_frame(counts.frame, node, variable, ev);
        s_object *v = Eval_in_frame(expression, counts.frame, ev);
        // A value bound in the frame (the variable itself, say) goes when the
        // walk binds the next node: keep a copy of its own.
        if (v->frame) v = copy_data(v, nullptr, ev);
        return hold(v, 1);
    }
    void keep(const char *format, long depth, s_object *value) {
        char label[32];
        std::snprintf(label, sizeof label, format, depth);
        set_in_frame(counts.frame, value, make_name(label, ev), ev);
    }
    // The elements walked: those of the node, or of a structure's data part.
    static s_object *elements_of(s_object *node, evaluator_record *ev) {
        return node->mode == S_MODE_STRUCTURE ? x_data_slot(node, nullptr, ev) : node;
    }

    s_object *collect(s_object *node, long depth) {
        s_object *as = matching(node);
        if (!s_check_data(node, 1, ev)) return as ? value_at(as) : default_value;
        s_object *items = elements_of(node, ev);
        long n = items->length;
        s_object *list = hold(alcvec(S_MODE_LIST, n + 1, ev), 0);
        keep(".t%ld", depth, node);
        keep(".v%ld", depth, list);
        for (long i = 0; i < n; i++) set_element(list, i, collect(items->value.tree[i], depth + 1), 1, ev);
        set_element(list, n, as ? value_at(as) : default_value, 1, ev);
        return list;
    }

    s_object *replace(s_object *node, long depth) {
        if (s_check_data(node, 1, ev)) {
            s_object *copy = hold(copy_lev(node, 0, nullptr, ev), 0);
            s_object *items = copy;
            if (copy->mode == S_MODE_STRUCTURE) {
                int32_t position = 0;
                x_data_slot(copy, &position, ev);
                long p = position > 0 ? position - 1 : 0;
                items = hold(copy_lev(copy->value.tree[p], 0, nullptr, ev), 0);
                copy->value.tree[p] = items;
            }
            keep(".t%ld", depth, copy);
            for (long i = 0; i < items->length; i++)
                set_element(items, i, replace(items->value.tree[i], depth + 1), 1, ev);
            node = copy;
        }
        s_object *as = matching(node);
        return as ? value_at(as) : node;
    }
};

}  // namespace

extern "C" S_EXPORT s_object *s_tree_apply(s_object *tree, s_object *expression,
                                           s_object *classes, s_object *name, s_object *replace,
                                           s_object *default_value) {
    evaluator_record *ev = S_evaluator;
    const char *variable = string_value(name, ev);
    int replacing = logical_value(replace, nullptr, ev);
    s_object *names = coevec(classes, S_MODE_CHAR, 0, 63, ev);
    if (names->length < 1) s_error(ev, "Needed some classes");
    long n_classes = names->length;
    class_record **records = static_cast<class_record **>(S_alloc(n_classes, sizeof(class_record *), ev));
    for (long k = 0; k < n_classes; k++) records[k] = make_class_and_rep(names->value.String[k], ev);
    tree_walk walk{s_protect_object(expression, ev), make_name(variable, ev), records, n_classes, default_value,
                   held_counts(ev->cur_frame, ev), ev};
    walk.hold(tree, 1);
    return replacing ? walk.replace(tree, 1) : walk.collect(tree, 1);
}
