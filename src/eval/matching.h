// The argument matching of a call, as the road that opens a function frame
// (match_call_args, frame_storage.cc) uses it: the positional shortcut and
// the storing of a matched argument inline, the general matching by names
// in matching.cc.  Private to src/eval/.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/matching.h is private to src/eval/: include eval/eval.h"
#endif

#include <S.h>

#include "core/core.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"

struct evaluator_record;

// The value a constant argument expression stands for (a name: the name
// object), null for code, which stays lazy.
[[gnu::always_inline]] inline s_object *constant_of(s_object *x, evaluator_record *ev) {
    if (!x) return nullptr;
    if (x->mode == TOK_NAME) return cons_object(x->value.Char, ev);
    if (is_code(x)) return nullptr;
    return x;
}

// Stores the matched argument a of formal i (0-based) of the open frame
// (object fo, f_args list fargs), a present argument (not null, not
// empty): a constant is bound at once, anything else kept as the lazy
// expression.
[[gnu::always_inline]] inline void store_present_argument(long i, s_object *a, s_object *fargs, s_object *fo,
                                                          evaluator_record *ev) {
    if (s_object *c = constant_of(a, ev)) {
        fargs->value.tree[i] = c;
        fo->value.tree[i] = slot_reference(c, fo, ev);
    } else {
        fargs->value.tree[i] = a;
    }
}

// store_present_argument for any matched argument a: an empty one leaves
// the formal unsupplied.
[[gnu::always_inline]] inline void store_argument(long i, s_object *a, s_object *fargs, s_object *fo,
                                                  evaluator_record *ev) {
    if (!a || a->mode == TOK_MISSING) return;  // f(x, ): the formal stays unsupplied
    store_present_argument(i, a, fargs, fo, ev);
}

inline bool begins_with_dots(const char *text) { return text && text[0] == '.' && text[1] == '.'; }

// Whether the positional shortcut takes the na arguments of a call to a
// function of nf formals: unnamed, none empty, none at or past a "..."
// formal, no more than the formals (so every one is present).  plain: how
// many leading formals are known not to begin with "..", untested here.
[[gnu::always_inline]] inline bool positional_arguments(const s_object *function, s_object *const *args,
                                                        long na, long nf, long plain) {
    if (na > nf) return false;
    bool formals_known = na <= plain;
    for (long i = 0; i < na; i++) {  // formal i < nf lies within the function's elements
        if (has_arg_name(args[i]) || args[i]->mode == TOK_MISSING) return false;
        if (formals_known) continue;
        const s_object *formal = function->value.tree[i];
        if (formal && begins_with_dots(formal->name)) return false;
    }
    return true;
}

// Matching by exact name, unique partial name, position and "..." into the
// open frame f (object fo, f_args list fargs), for the calls the positional
// shortcut does not take.
void match_by_names(s_object *function, s_object *call, int keep_names, long f, s_object *fo, s_object *fargs,
                    evaluator_record *ev);
