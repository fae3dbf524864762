// The evaluator's own .Internal routines: S_dummy, which serves the S
// functions that reach into frames and evaluation (missing, Recall,
// on.exit, eval, Quote, nargs, restart, stop, warning, &&, ||, substitute,
// frame moves ...) by the .Internal index, S_switch, and the behaviour
// switches S code sets through .C entries.
//
// S_dummy always runs in the frame of its S wrapper (the wrapper frame);
// the frame that called the wrapper is the caller frame.
#include <cstring>
#include <string>
#include <vector>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/argvalues.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_state.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/replace.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

namespace {

int copy_autoprint = 0;

// ---- the wrapper's arguments ----

struct wrapper {
    evaluator_record *ev;
    long frame;         // the wrapper frame
    long caller;        // its parent
    s_object *function; // the wrapper's definition (null when none)
    s_object *f_args;   // the wrapper's argument expressions
    s_object *arglist;  // the evaluated arguments of the .Internal call

    // The frame's words are read once, on entry. Later set_frame calls move ev->cur_frame, but
    // frame, caller, function and f_args go on describing the wrapper. A parent below 1 is taken
    // as frame 1, so caller can be used as a frame number without a test. A definition that is not
    // TOK_FUNCTION, or an f_args that is no list, is recorded as null, the one case the accessors
    // have to handle.
    wrapper(s_object *args, evaluator_record *e) : ev(e), arglist(args) {
        frame = ev->cur_frame;
        caller = frame_parent(frame, ev);
        if (caller < 1) caller = 1;
        function = frame_function(frame, ev);
        if (function && function->mode != TOK_FUNCTION) function = nullptr;
        f_args = frame_f_args(frame, ev);
        if (f_args && f_args->mode != S_MODE_LIST) f_args = nullptr;
    }

    long formals() const { return function ? formal_count(function) : 0; }

    // The argument expression of formal k as the caller wrote it.
    s_object *expression(long k) const { return element_at(f_args, k); }

    // Formal k was supplied in the wrapper's call.
    bool given(long k) const {
        s_object *e = expression(k);
        // Both a null entry (k out of range, or no f_args at all) and the missing-argument marker
        // mean "not supplied". The marker is one shared object, compared by address.
        return e && e != missing_arg();
    }

    bool has_default(long k) const {
        // Element k of the definition is the default expression of formal k. S_void or a
        // TOK_MISSING object in that place stands for a formal without a default.
        s_object *d = element_at(function, k);
        return d && d != S_void && d->mode != TOK_MISSING;
    }

    // The value of argument k: the wrapper's formal (evaluated lazily, once),
    // or the evaluated .Internal argument; null when not supplied.
    s_object *value(long k) const {
        if (function && k < formals()) {
            // With neither an expression nor a default there is nothing to evaluate, so null is
            // given before find_local is asked. Callers use this null as their test for an absent
            // argument.
            if (!given(k) && !has_default(k)) return nullptr;
            // Formal k is slot k of the wrapper frame (as its expression is
            // entry k of f_args): a value bound there is read in place.
            if (ev->cur_frame == frame && k < frame_arg_slots(frame, ev)) {
                // cur_frame_obj belongs to the current frame, so the direct read is allowed only
                // while the wrapper frame is current. A slot that is unset or of mode TOK_UNKNOWN
                // holds no finished value and is left to find_local.
                s_object *fo = ev->cur_frame_obj;
                s_object *v = fo && k < fo->length ? fo->value.tree[k] : nullptr;
                if (v && v != unset_variable() && v->mode != TOK_UNKNOWN) return v;
            }
            // find_local is given no frame number: it works on the current frame. Formals must
            // therefore be read while the wrapper frame is current, before a routine switches to
            // the caller with set_frame.
            return find_local(make_name(function->value.tree[k]->name, ev), nullptr, ev);
        }
        s_object *a = element_at(arglist, k);
        return is_real_value(a) ? a : nullptr;
    }

    // With a definition this counts the formals, supplied or not. A test such as count() >= 3 only
    // says that formal 2 exists; given(2), or a null from value(2), tells whether it has something
    // to offer.
    long count() const { return function ? formals() : (arglist ? arglist->length : 0); }
};

// A null or empty object and a null first string all give "", so callers need no test of their
// own. Only the first element of a character vector counts; other modes are turned into text by
// string_value.
const char *first_string_of(s_object *x, evaluator_record *ev) {
    if (!x || x->length == 0) return "";
    if (x->mode == S_MODE_CHAR) return x->value.String[0] ? x->value.String[0] : "";
    return string_value(x, ev);
}

s_object *integer_value(long v, evaluator_record *ev) {
    s_object *r = alcvec(S_MODE_INT, 1, ev);
    r->value.Long[0] = static_cast<int32_t>(v);
    return r;
}

long frames(evaluator_record *ev) { return frames_in_use(ev); }

// The name an argument of missing() or free() stands for.
s_object *name_argument(s_object *e, evaluator_record *ev) {
    // For a character vector the first element is the name. The class test comes before the plain
    // mode test so that an object of the name class with another mode ends in an error, instead of
    // having its value read as text.
    if (e->mode == S_MODE_CHAR && e->length >= 1) return make_name(e->value.String[0], ev);
    if (e->Class == s_name_class()) {
        if (e->mode != TOK_NAME) s_error(ev, "internal error: invalid cast to name");
        return make_name(e->value.Char, ev);
    }
    if (e->mode == TOK_NAME) return make_name(e->value.Char, ev);
    s_error(ev, "Wanted a name as argument, not \"%s\"", class_name_of(e));
}

// The "..." list of a frame (its f_args entry), or null when the frame has none.
s_object *dots_list_of(long f, evaluator_record *ev) {
    // Slots are numbered from 1 and lists from 0, so slot 3 is element 2. A "..." among the
    // argument slots is read from f_args, one beyond them from the frame object. An empty entry is
    // given as missing_arg(), which leaves null to mean only that the frame has no "..." name.
    name_table *names = frame_names(f, ev);
    long k = names ? name_lookup(blt_in_Dots, names, nullptr) : 0;
    if (k < 1) return nullptr;
    s_object *list = k <= frame_arg_slots(f, ev) ? element_at(frame_f_args(f, ev), k - 1)
                                                  : element_at(frame_object_of(f, ev), k - 1);
    return list ? list : missing_arg();
}

// Serves index 14 (supplied false) and index 17 (supplied true). The argument is taken as an
// expression and never evaluated, because the name itself is wanted: it is looked up in the name
// table of the caller, whose f_args entry then tells whether an argument was given there.
s_object *missing_or_supplied(bool supplied, wrapper &w, evaluator_record *ev) {
    if (!w.f_args || w.f_args->length < 1)
        s_error(ev, "Using the internal code from missing() out of context");
    s_object *e = w.expression(0);
    if (e == missing_arg()) s_error(ev, "No argument to missing()");
    s_object *name = name_argument(e, ev);
    name_table *names = frame_names(w.caller, ev);
    if (!names) s_error(ev, "missing() only meaningful for a function frame");
    long k = name_lookup(name, names, nullptr);
    if (k >= 1 && k <= frame_arg_slots(w.caller, ev)) {
        // The test looks at the caller's argument expression and not at the variable's value, so a
        // formal that was not supplied counts as missing even when it has a default or has been
        // assigned since.
        bool is_missing = element_at(frame_f_args(w.caller, ev), k - 1) == missing_arg();
        return (supplied ? !is_missing : is_missing) ? blt_in_TRUE : blt_in_FALSE;
    }
    s_object *dots = dots_list_of(w.caller, ev);
    long n = dot_number(name->value.Char);
    if (!supplied) {
        // dot_number gives N for a name ..N and 0 for other names. Element 0 of the list is not an
        // argument, so ..2 is element 2. With two arguments the list has length 3, and ..3 is
        // missing because 3 < 3 fails.
        if (n > 0 && dots) {
            bool real_list = dots->mode == TOK_LPAREN;
            s_object *el = real_list && n < dots->length ? dots->value.tree[n] : nullptr;
            return !el || el == missing_arg() ? blt_in_TRUE : blt_in_FALSE;
        }
        s_error(ev, "not an argument name: \"%s\"", name->value.Char);
    }
    // A name that is no formal of the caller may still be the name of an argument passed through
    // "...". The names are compared exactly, from element 1 on; without a match the answer is
    // FALSE, where the missing form reports an error.
    if (dots && dots->mode == TOK_LPAREN) {
        for (long i = 1; i < dots->length; i++) {
            s_object *el = dots->value.tree[i];
            if (el && el->name && std::strcmp(el->name, name->value.Char) == 0) return blt_in_TRUE;
        }
    }
    return blt_in_FALSE;
}

// on.exit(expression, add, frame, evaluate): the arguments are those of the
// inner call, evaluated in the wrapper frame; a name of one of the
// wrapper's formals stands for that formal (absent when the caller did not
// supply it and it has no default), and the expression is the wrapper's
// argument expression as the caller wrote it.  Adding applies when the
// frame has an exit expression and add is true or the inner call has fewer
// than two arguments: through the library's wrapper on.exit(e) replaces,
// on.exit(e, add = T) adds, on.exit(add = T) takes back the last addition
// and on.exit() removes the exit expression.
s_object *on_exit(s_object *inner, wrapper &w, evaluator_record *ev) {
    // Element 0 of the inner call is the function, so on a call of length 3 given is 2 and
    // argument k is element k + 1. Arguments left empty (TOK_MISSING) are treated as absent by
    // at().
    long given = inner && mode_is_recursive(inner->mode) ? inner->length - 1 : 0;
    auto at = [&](long k) -> s_object * {
        s_object *a = k < given ? inner->value.tree[k + 1] : nullptr;
        return a && a->mode != TOK_MISSING ? a : nullptr;
    };
    // The wrapper's formal that argument k names, or -1.
    auto formal_of = [&](long k) -> long {
        s_object *a = at(k);
        if (!a || !is_name_object(a)) return -1;
        for (long j = 0; j < w.formals(); j++) {
            const char *name = w.function->value.tree[j]->name;
            if (name && std::strcmp(a->value.Char, name) == 0) return j;
        }
        return -1;
    };
    // A name of a formal is read through the wrapper, other code is evaluated in the wrapper
    // frame, and a constant stands for itself. Null means that the argument is absent.
    auto value = [&](long k) -> s_object * {
        long j = formal_of(k);
        if (j >= 0) return w.value(j);
        s_object *a = at(k);
        return a && is_code(a) ? Eval(a, w.frame, ev) : a;
    };
    long target = w.caller;
    if (s_object *where = value(2)) target = long_value(where, inner, ev);
    long n = frames(ev);
    if (target < 1 || target > n)
        s_error(ev, "can't set an exit action in frame %ld; must have 1 <= frame <= %ld", target, n);
    s_object *old = frame_list_entry(ev->on_exit, target);
    bool has_old = is_real_value(old) && old->mode != S_MODE_NULL;
    bool adding = false;
    if (has_old) {
        // The add argument is looked at only when the frame already has an exit expression. The
        // comparison with 1 means that an NA replaces the old expression and does not add to it.
        s_object *add = given >= 2 ? value(1) : nullptr;
        adding = given < 2 || (add && logical_value(add, inner, ev) == 1);
    }
    s_object *expr = nullptr;
    long j = formal_of(0);
    // A formal that was not supplied leaves expr null, and a null expr is what leads to the two
    // removing branches below.
    if (j >= 0) expr = w.given(j) ? w.expression(j) : nullptr;
    else expr = at(0);
    if (expr) {
        s_object *evaluate = value(3);
        // With evaluate true the argument is run now and its value becomes the exit expression, so
        // code that computes an expression can be given in place of the expression itself.
        if (evaluate && logical_value(evaluate, inner, ev) == 1) expr = value(0);
    }
    if (expr) {
        s_object *entry;
        {
            // The entry has to last until the target frame ends, while the wrapper frame is gone
            // as soon as on.exit returns. The copy and the nodes around it are therefore allocated
            // in the target frame, or in frame 1 when the switch is off.
            scoped_alloc_frame in_target(eval_st().on_stop_use_cur_frame ? target : 1, ev);
            unbounded_copies code(ev);  // the frame's own copy of code, as eval's
            expr = copy_data(expr, nullptr, ev);
            // A TOK_LBRACE entry is read further down as a pair built by adding. The user's own
            // braces are put inside a "(" node, so that taking back an addition does not mistake
            // the first statement of the block for an older exit expression.
            if (expr->mode == TOK_LBRACE) {
                s_object *elements[2] = {name_object("(", ev), expr};
                expr = new_node(TOK_LPAREN, 2, elements, ev);
            }
            if (adding) {
                // The old entry stays whole as the first element. Adding e2 to e1 gives {e1; e2},
                // and adding e3 gives {{e1; e2}; e3}. Taking back the last addition is then just a
                // step to element 0, which gives {e1; e2} again.
                s_object *elements[2] = {old, expr};
                entry = new_node(TOK_LBRACE, 2, elements, ev);
            } else {
                entry = expr;
            }
        }
        set_frame_list_entry(ev->on_exit, target, entry);
    } else if (adding && old->mode == TOK_LBRACE && old->length >= 1) {
        set_frame_list_entry(ev->on_exit, target, old->value.tree[0]);
    } else {
        set_frame_list_entry(ev->on_exit, target, S_void);
    }
    return S_void;
}

s_object *frame_from_data(s_object *inner, wrapper &w, evaluator_record *ev) {
    long here = ev->cur_frame;
    // The wrapper's arguments are its locals: taken before the caller is current.
    s_object *data = w.value(0);
    s_object *share = w.count() >= 2 ? w.value(1) : nullptr;
    s_object *call = w.count() >= 3 ? w.value(2) : nullptr;
    set_frame(w.caller, ev);
    if (!data) data = blt_in_empty();
    long mode = mode_is_atomic(data->mode) ? data->mode : Data_mode(data, ev);
    // Lists, structures and language objects with elements can supply a frame's variables; leaf
    // language such as a name cannot. Missing data counts as an empty list, which opens a frame
    // without variables.
    bool ok = mode == S_MODE_LIST || mode == S_MODE_STRUCTURE ||
              (is_language_mode(mode) && !is_leaf_language_mode(mode));
    if (!ok) s_error(ev, "can't make a frame from mode \"%s\"", token_name(mode, ev));
    if (data->mode == S_MODE_STRUCTURE) data = ASlist(data);
    long f;
    if (!call || call->length == 0 || call->mode == S_MODE_NULL) {
        // With share true the list goes straight to new_frame. The argument slots are set to 0 so
        // that no element of the data is taken for a matched argument, and the caller is made
        // current again.
        if (share && logical_value(share, inner, ev)) {
            f = new_frame(data, nullptr, nullptr, ev);
            set_frame_arg_slots(f, 0, ev);
            set_frame(w.caller, ev);
        } else {
            f = make_frame(data, ev);
        }
    } else {
        // The call is an argument of the wrapper and goes with its frame; the
        // new frame records it (and its function, when that is given in the
        // call) and its promises point into it, so it is copied into the
        // caller's storage, which lasts as long as the new frame.
        {
            scoped_alloc_frame in_caller(w.caller, ev);
            call = copy_data(call, nullptr, ev);
            incr_ref_count(call, 1, frame_object_of(w.caller, ev), ev);
        }
        s_object *fe = element_at(call, 0);
        s_object *function;
        // A name is looked up as a function from the caller's frame, which is current here.
        // Anything else in the function place must itself be a function definition.
        if (is_name_object(fe)) {
            function = find_function(fe, nullptr, nullptr, nullptr, ev);
            if (!function) s_error(ev, "Couldn't find a function definition for \"%s\"", fe->value.Char);
        } else {
            function = function_and_body(fe, nullptr, nullptr, nullptr, ev);
            if (!function) s_error(ev, "Invalid object supplied as function");
        }
        f = match_call_args(function, call, 0, nullptr, ev);
        set_frame_function(f, function, ev);
        // The data is assigned after the arguments are matched, so an element named like a formal
        // sets that formal's variable. Assignment goes by name, hence an element without a name is
        // an error in this branch.
        for (long i = 0; i < data->length; i++) {
            s_object *el = data->value.tree[i];
            if (!has_arg_name(el)) s_error(ev, "no names for the elements of the new frame");
            set_in_frame(f, el, make_name(el->name, ev), ev);
        }
        set_frame(w.caller, ev);
    }
    set_frame(here, ev);
    // The new frame stays open and the S code gets its number. The wrapper frame is made current
    // again first, since this routine has to end in the frame it started in.
    return integer_value(f, ev);
}

s_object *give_frame_away(wrapper &w, evaluator_record *ev) {
    long f = long_value(w.value(0), nullptr, ev);
    if (f < 1 || f > frames(ev) || frame_parent(f, ev) != w.caller)
        s_error(ev, "invalid frame to give away (%ld): must be a child of the caller (%ld)", f, w.caller);
    long to = frame_parent(w.caller, ev);
    // Without a second argument the frame goes to the caller's own parent, one level further out
    // than where it is now.
    if (w.count() >= 2 && w.given(1)) to = long_value(w.value(1), nullptr, ev);
    bool ancestor = false;
    // Climbs from the caller through its parents looking for the target. With parents 5, 3, 1 and
    // caller 5, the targets 3 and 1 are accepted, while 4 and 5 itself are refused. The climb ends
    // when a parent is not a lower number than its child, so it cannot go round in circles.
    for (long g = w.caller; g >= 1;) {
        long p = frame_parent(g, ev);
        if (p == to) {
            ancestor = true;
            break;
        }
        if (p >= g || p < 1) break;
        g = p;
    }
    if (!ancestor) s_error(ev, "invalid to=%ld, must be an ancestor of caller's frame", to);
    set_frame_parent(f, to, ev);
    s_object *fo = frame_object_of(f, ev);
    {
        // The caller may end before the frame's new parent does, so each bound value is moved from
        // frame f's storage into the ancestor's. The slot takes the returned object, since a move
        // may give a different one. Unset slots have nothing to move.
        scoped_alloc_frame in_ancestor(to, ev);
        for (long i = 0; i < fo->length; i++) {
            s_object *el = fo->value.tree[i];
            if (!el || el == unset_variable()) continue;
            fo->value.tree[i] = cleanup_value2(move_value2(el, f, to, ev), ev);
        }
    }
    return integer_value(to, ev);
}

// Takes the wrapper's own call, puts the caller's function in place of its first element and
// evaluates that in the caller. Recall(n - 1) inside a function thus calls the same function with
// the caller's n. The definition is inserted, not its name, so it works for a function that has no
// name or whose name now means something else.
s_object *recall(wrapper &w, evaluator_record *ev) {
    long here = ev->cur_frame;
    s_object *own = frame_call_entry(w.frame, ev);
    set_frame(w.caller, ev);
    s_object *copy;
    {
        scoped_alloc_frame in_wrapper(here, ev);
        // Element 0 is overwritten below, so the work is done on a copy and the call recorded for
        // the wrapper frame keeps its own function.
        copy = copy_data(own, nullptr, ev);
    }
    if (copy->mode != TOK_CALL)
        s_error(ev, "Recall from a class \"%s\" frame, not a function call", class_name_of(copy));
    s_object *function = frame_function(w.caller, ev);
    if (!function || function->mode != TOK_FUNCTION) s_error(ev, "Recall not from a function definition");
    copy->value.tree[0] = function;
    s_object *v = Eval(copy, w.caller, ev);
    set_frame(here, ev);
    return v;
}

s_object *eval_op(s_object *, wrapper &w, evaluator_record *ev) {
    s_object *expr = w.value(0);
    if (!expr) expr = blt_in_NULL;
    s_object *local = w.count() >= 2 ? w.value(1) : nullptr;
    if (!local) local = blt_in_TRUE;
    // A structure with a class of its own is reduced to something the code below understands: a
    // list becomes the variables of a new frame, a vector class gives its data, which is then read
    // as a logical or a frame number.
    if (local->Class && !has_plain_class(local, ev) && local->mode == S_MODE_STRUCTURE) {
        if (class_extends(local->Class, s_list_class(), ev)) local = ASlist(local);
        else if (class_extends(local->Class, s_vector_class(), ev)) local = x_data_slot(local, nullptr, ev);
        // A list with attributes (a data frame): its components.
        else if (s_object *data = x_data_slot(local, nullptr, ev); data && data->mode == S_MODE_LIST)
            local = data;
        else s_error(ev, "No eval method for local an object of class \"%s\"", class_name_of(local));
    }
    if (expr->mode == TOK_EXPRESSION) {
        if (expr->length == 1) {
            expr = expr->value.tree[0];
        } else if (expr->length >= 2) {
            // An expression vector of several elements runs as a block, so the value is that of
            // its last element. The mode is changed on a new header, which leaves the user's
            // expression vector an expression; a vector of one element is simply unwrapped.
            s_object *block = header_copy(expr, ev);
            block->mode = TOK_LBRACE;
            block->Class = token_class(TOK_LBRACE, ev);
            expr = block;
        } else {
            return expr;
        }
    }
    // Something that is not code is its own value, whatever frame was asked for, so local is not
    // even checked.
    if (!is_code(expr)) return expr;

    if (local->mode == S_MODE_LIST) {
        long parent = w.caller;
        long parent_frame_made = 0;
        s_object *p = w.count() >= 3 ? w.value(2) : nullptr;
        // The parent may itself be given as a list, which is made into a frame too. It is opened
        // before the frame of local and so must be popped after it. A number must name a frame
        // that is open now.
        if (p && p->mode == S_MODE_LIST) {
            parent_frame_made = make_frame(p, ev);
            parent = parent_frame_made;
        } else if (p && p->length > 0) {
            parent = long_value(p, nullptr, ev);
            if (parent < 1 || parent > frames(ev)) s_error(ev, "Invalid parent frame number");
        }
        long here = ev->cur_frame;
        long f = make_frame(local, ev);
        set_frame_parent(f, parent, ev);
        set_frame(f, ev);
        s_object *v = Eval(expr, f, ev);
        // A return() in the evaluated code leaves its value pending on frame f. It is taken here
        // and the word is reset, so return(v) ends the eval with the value v.
        if (return_pending(f, ev)) {
            v = return_value_of(f, ev);
            set_return_value(f, S_void, ev);
        }
        // The value passes through pop_frame, whose result replaces v: the old pointer may lie in
        // the storage of the frame that is ending. The same holds for the second pop below.
        v = pop_frame(v, ev);
        if (parent_frame_made) {
            set_frame(parent_frame_made, ev);
            v = pop_frame(v, ev);
        }
        set_frame(here, ev);
        return v;
    }
    long f;
    // TRUE stands for the caller's frame and FALSE for frame 1. Numbers are frame numbers, where 0
    // is also taken as frame 1 and negative ones name a database frame.
    if (local->mode == S_MODE_LGL && local->length >= 1)
        f = logical_value(local, nullptr, ev) ? w.caller : 1;
    else
        f = long_value(local, nullptr, ev);
    if (f == 0) f = 1;
    if (f < 0) {
        // A database frame: evaluated in a frame of references, changes written back.
        long here = ev->cur_frame;
        s_object *objects = frame_object(f, 0, ev);
        long nf = new_frame(objects, nullptr, nullptr, ev);
        s_object *v = Eval(expr, nf, ev);
        s_object *fo = ev->cur_frame_obj;
        name_table *names = frame_names(nf, ev);
        int32_t pos = -1;
        s_object *name = nullptr;
        long slot = 0;
        // Writes the changes back by comparing each name of the temporary frame with the database
        // frame. A name that is now unset is removed there if it existed; one whose data still has
        // the same address counts as unchanged and is skipped; the rest are stored. This has to
        // happen before pop_frame ends the temporary frame.
        while (names && name_table_walk(names, &pos, &name, &slot, ev)) {
            s_object *now = element_at(fo, slot - 1);
            s_object *before = frame_lookup(name, f, ev);
            if (!now || now == unset_variable()) {
                if (before) S_remove_from_frame(f, name, ev);
                continue;
            }
            if (before && before->value.Ptr == now->value.Ptr) continue;
            // An object that may not be kept in frame f as it stands is copied first. Frame -1 is
            // written to session_meta_db, every other negative frame to session_db.
            s_object *store = ok_frame(now, f, ev) ? now : copy_data(now, nullptr, ev);
            db_put_data(name->value.Char, f == -1 ? ev->session_meta_db : ev->session_db, store, ev);
        }
        v = pop_frame(v, ev);
        set_frame(here, ev);
        return v;
    }
    if (f > frames(ev)) s_error(ev, "Invalid \"local\" argument to eval()");
    // A frame with a lower number outlives the wrapper, and the code run there can leave parts of
    // itself behind, such as a function it defines. The copy in that frame's storage keeps those
    // parts valid after the wrapper frame has gone.
    if (f < w.frame) {
        // The evaluator's own copy of the code it runs there, which the
        // depth option (a bound on copies of the user's data) leaves alone.
        scoped_alloc_frame older(f, ev);
        unbounded_copies code(ev);
        expr = copy_data(expr, nullptr, ev);
    }
    return Eval_in_frame(expr, f, ev);
}

s_object *free_op(wrapper &w, evaluator_record *ev) {
    long here = ev->cur_frame;
    s_object *e = w.expression(0);
    set_frame(w.caller, ev);
    // A name or a string is used as written. Any other expression is evaluated in the caller and
    // must give the name, so the name can be computed.
    if (e && e->mode != TOK_NAME && e->mode != S_MODE_CHAR) e = Eval(e, w.caller, ev);
    s_object *name = name_argument(e, ev);
    name_table *names = frame_names(w.caller, ev);
    long slot = names ? name_lookup(name, names, nullptr) : 0;
    s_object *fo = ev->cur_frame_obj;
    if (slot < 1 || slot > fo->length)
        s_error(ev, "\"%s\" is not an object in the frame of the call to free()", name->value.Char);
    s_object *v = fo->value.tree[slot - 1];
    // An unset argument slot can belong to an argument that nobody has used yet, so find_local is
    // asked for its value. Beyond the argument slots no such value can exist and the variable is
    // simply not assigned.
    if (v == unset_variable()) {
        if (slot > frame_arg_slots(w.caller, ev))
            s_error(ev, "Local object \"%s\" is not currently assigned", name->value.Char);
        v = find_local(name, nullptr, ev);
    }
    // The slot is emptied before the count held for it is dropped, and the value itself is handed
    // back as the result.
    fo->value.tree[slot - 1] = unset_variable();
    decr_ref_count(v, recursive_level(v), nullptr, ev);
    set_frame(here, ev);
    return v;
}

// The frame number in argument k when one is supplied and not empty. Otherwise it is the caller,
// except while quick_name is set for the current frame, when the current frame itself is meant.
long attribute_frame(wrapper &w, long k, evaluator_record *ev) {
    s_object *v = w.count() > k && w.given(k) ? w.value(k) : nullptr;
    if (v && v->length > 0) return long_value(v, nullptr, ev);
    return ev->quick_name && ev->quick_frame == ev->cur_frame ? ev->cur_frame : w.caller;
}

s_object *call_generic_again(s_object *, wrapper &w, evaluator_record *ev) {
    long here = ev->cur_frame;
    set_frame(w.caller, ev);
    // The local variable .Generic decides the name when it holds a string; without it the name of
    // the caller's function is used.
    s_object *g = find_local(make_name(".Generic", ev), nullptr, ev);
    std::string generic = g && g->mode == S_MODE_CHAR && g->length > 0 ? g->value.String[0]
                                                                        : cur_fun_name(w.caller, 0, ev);
    s_object *own = frame_call_entry(w.frame, ev);
    s_object *call;
    if (own && own->length > 1) {
        // Arguments written in the wrapper's call are passed on unchanged behind the generic's
        // name. The new node shares them, and the recorded call keeps its own first element.
        call = alcvec(TOK_CALL, own->length, ev);
        for (long i = 1; i < own->length; i++) call->value.tree[i] = own->value.tree[i];
        call->value.tree[0] = name_object(generic.c_str(), ev);
    } else {
        s_object *function = frame_function(w.caller, ev);
        s_object *callers = frame_call_entry(w.caller, ev);
        if (!function || function->mode != TOK_FUNCTION || !callers || callers->mode != TOK_CALL)
            s_error(ev, "can't identify generic function calling NextMethod()");
        // With no arguments given, the caller's formals are passed on by name: from a method with
        // formals x and n the call is generic(x = x, n = n). It is evaluated in the caller, so
        // each name gives the value the method holds now.
        call = alcvec(TOK_CALL, formal_count(function) + 1, ev);
        call->value.tree[0] = name_object(generic.c_str(), ev);
        for (long k = 0; k < formal_count(function); k++) {
            s_object *n = name_object(function->value.tree[k]->name, ev);
            n->name = function->value.tree[k]->name;
            call->value.tree[k + 1] = n;
        }
    }
    s_object *v = Eval(call, w.caller, ev);
    set_frame(here, ev);
    return v;
}

// The argument is read from the recorded call, which still carries the argument's name. Quote(b)
// gives b, while Quote(a = b) gives the expression a = b, built from the name and the argument.
// The name is blanked on a new header because the argument belongs to the recorded call.
s_object *quote_op(wrapper &w, evaluator_record *ev) {
    s_object *own = frame_call_entry(w.frame, ev);
    long n = own && mode_is_recursive(own->mode) ? own->length - 1 : 0;
    if (n != 1) s_error(ev, "need exactly one argument to Quote, got %ld", n);
    s_object *a = own->value.tree[1];
    if (!has_arg_name(a)) return a;
    s_object *b = header_copy(a, ev);
    b->name = Empty_name->value.Char;
    s_object *elements[2] = {name_object(a->name, ev), b};
    return new_node(TOK_EQ_ASSIGN, 2, elements, ev);
}

s_object *string_lengths(wrapper &w, evaluator_record *ev) {
    s_object *x = w.value(0);
    if (!x) return S_void;
    s_object *chars = coevec(x, S_MODE_CHAR, 0, 1, ev);
    s_object *lengths = alcvec(S_MODE_INT, chars->length, ev);
    for (long i = 0; i < chars->length; i++) {
        const char *s = chars->value.String[i];
        lengths->value.Long[i] = static_cast<int32_t>(s ? std::strlen(written_text(s)) : 0);
    }
    // A structure keeps its other slots: the lengths replace only its data in a copy. x_data_slot
    // reports the position counted from 1, so position 2 is element 1; with no position reported
    // the first element is replaced.
    if (x->mode != S_MODE_STRUCTURE) return lengths;
    s_object *copy = copy_lev(x, 0, nullptr, ev);
    int32_t p = 0;
    x_data_slot(copy, &p, ev);
    lengths->name = make_name(".Data", ev)->value.Char;
    if (p > 0) copy->value.tree[p - 1] = lengths;
    else if (copy->length > 0) copy->value.tree[0] = lengths;
    return copy;
}

s_object *restart_op(wrapper &w, evaluator_record *ev) {
    bool on = w.count() >= 1 && w.value(0) && logical_value(w.value(0), nullptr, ev);
    bool clear = w.count() >= 2 && w.value(1) && logical_value(w.value(1), nullptr, ev);
    if (eval_st().fix_bug28203 && w.count() >= 3) {
        bool skip = w.value(2) && logical_value(w.value(2), nullptr, ev);
        restart_clear = on && skip;
    }
    // While an error is being handled, a restart is accepted only with clear and at the first
    // level of nesting; the level then goes back to 0 and the caller becomes the restart frame.
    // Other requests to turn it on get a warning, and turning it off changes nothing. Outside an
    // error, on sets the caller and off sets 0.
    if (error_nesting() > 0) {
        if (clear && on && error_nesting() == 1) {
            error_nesting() = 0;
            ev->restart_frame = w.caller;
        } else if (on) {
            eval_warning(ev, "restart ignored after error (unless clear=T)");
        }
    } else {
        ev->restart_frame = on ? w.caller : 0;
    }
    return integer_value(ev->restart_frame, ev);
}

s_object *frame_attribute(wrapper &w, evaluator_record *ev) {
    long f = attribute_frame(w, 1, ev);
    long n = frames(ev);
    if (f < 1 || f > n) s_error(ev, "frame number (%ld) must be between 1 and %ld", f, n);
    s_object *x = frame_with_attrs(f, ev);
    if (x->mode != S_MODE_STRUCTURE) return blt_in_NULL;
    s_object *a = S_attribute(x, w.value(0), S_void);
    // The attribute may still belong to the frame, so its element name is blanked on a new header
    // and not on the object itself.
    if (a && has_arg_name(a)) {
        a = header_copy(a, ev);
        a->name = Empty_name->value.Char;
    }
    return a;
}

s_object *frame_attributes(wrapper &w, evaluator_record *ev) {
    long f = attribute_frame(w, 0, ev);
    long n = frames(ev);
    if (f < 1 || f > n) s_error(ev, "Invalid frame, %ld, for attributes: should be between 1 and %ld", f, n);
    long here = ev->cur_frame;
    set_frame(f, ev);
    s_object *attrs = find_local(make_name(".Frame.attrs", ev), nullptr, ev);
    set_frame(here, ev);
    if (!attrs) return blt_in_NULL;
    // The names component is put into a copy, so asking for the attributes does not change the
    // .Frame.attrs variable of the frame.
    s_object *copy = copy_data(attrs, nullptr, ev);
    s_object *which = alcvec(S_MODE_CHAR, 1, ev);
    which->value.String[0] = make_name("names", ev)->value.Char;
    return set_dollar(copy, which, frame_object(f, 1, ev), ev);
}

}  // namespace

extern "C" S_EXPORT s_object *S_dummy(s_object *call, s_object *arglist, evaluator_record *ev) {
    wrapper w(arglist, ev);
    // The index may be stored with either sign; only its size selects the routine.
    long index = ev->internal_index < 0 ? -ev->internal_index : ev->internal_index;
    switch (index) {
        case 6: {
            s_object *a = w.value(0);
            if (a && a->mode == TOK_EXPRESSION && a->length > 0) a = a->value.tree[0];
            return replace_expression(a, ev);
        }
        case 7: return restart_op(w, ev);
        case 10: {
            s_object *m = w.value(0);
            Warning(m ? first_string_of(m, ev) : "", nullptr, ev);
            return S_void;
        }
        case 11: {
            s_object *m = w.value(0);
            // A stop without a message empties the buffer first, so that the text of an earlier
            // error is not reported again, and then unwinds by the exception with code 1000.
            if (!m || m->length == 0) {
                error_buffers_init(ev);
                ev->message_buf[0] = '\0';
                do_stop(1000, ev);
                throw s_restart_exception{0, 1000};
            }
            Recover(set_error_buf(first_string_of(m, ev), ev), nullptr, ev);
        }
        case 13: return string_lengths(w, ev);
        case 14: return missing_or_supplied(false, w, ev);
        // The arguments of the wrapper's call, without the function, become the elements of an
        // expression vector. They are neither evaluated nor copied.
        case 15: {
            s_object *own = frame_call_entry(w.frame, ev);
            long n = own && mode_is_recursive(own->mode) ? own->length - 1 : 0;
            s_object *e = alcvec(TOK_EXPRESSION, n, ev);
            for (long i = 0; i < n; i++) e->value.tree[i] = own->value.tree[i + 1];
            return e;
        }
        // Counts the arguments in the caller's recorded call, not the formals of its function: for
        // f(1, 2) the call has three elements and the answer is 2.
        case 16: {
            if (w.caller < 1) s_error(ev, "nargs() not in a function call");
            s_object *c = frame_call_entry(w.caller, ev);
            long n = c && c->mode == TOK_CALL ? c->length - 1 : 0;
            return integer_value(n, ev);
        }
        case 17: return missing_or_supplied(true, w, ev);
        case 18: {
            s_object *expr = w.expression(0);
            if (!expr || expr == missing_arg()) expr = blt_in_NULL;
            long here = ev->cur_frame;
            if (w.count() >= 3 && is_real_value(w.expression(2))) {
                s_object *flag = w.expression(2);
                // The flag is read as written in the call and is not evaluated, so only a logical
                // constant that is true has an effect. The expression is then replaced by its
                // value in the caller before anything is substituted.
                if (flag->mode == S_MODE_LGL && flag->length > 0 && flag->value.Long[0] == 1 &&
                    is_code(expr))
                    expr = Eval(expr, w.caller, ev);
            }
            // The second argument says where the names are looked up: in a list by element name,
            // or in a frame by number, where 0 gives the expression back untouched. Without it the
            // caller's frame is used.
            if (w.given(1)) {
                s_object *where = w.expression(1);
                if (is_code(where)) where = Eval(where, w.caller, ev);
                if (where->mode == S_MODE_STRUCTURE && where->Class &&
                    class_extends(where->Class, s_list_class(), ev))
                    where = ASlist(where);
                if (where->mode == S_MODE_LIST) {
                    s_object *result = substitute_expr(expr, where, 0, list_name_table(where, ev), ev);
                    set_frame(here, ev);
                    return result;
                }
                long f = long_value(where, nullptr, ev);
                if (f == 0) return expr;
                if (f < 1 || f > frames(ev)) s_error(ev, "Invalid frame number: %ld", f);
                return substitute_expr(expr, nullptr, f, frame_names(f, ev), ev);
            }
            return substitute_expr(expr, nullptr, w.caller, frame_names(w.caller, ev), ev);
        }
        case 20: return on_exit(call, w, ev);
        case 21: return frame_from_data(call, w, ev);
        case 22: return give_frame_away(w, ev);
        case 23:
        case 26: {
            s_object *v = index == 23 ? recall(w, ev) : eval_op(call, w, ev);
            // The evaluated code has already set ev->visible, and this flag marks that setting as
            // the one that counts. For eval it is also saved in eval_visible, which index 40 reads
            // later.
            ev->visibility_given = 1;
            if (index == 26) ev->eval_visible = ev->visible;
            return v;
        }
        case 27:
        case 28: {
            bool is_and = index == 27;
            s_object *x = element_at(call, 1), *y = element_at(call, 2);
            // The second operand is evaluated only when the first does not settle the result.
            // Values other than 0 and 1 stand for NA, and they are tested last: NA && FALSE is
            // FALSE and NA || TRUE is TRUE, while NA && TRUE is NA.
            int32_t a = condition_value(x, call, ev);
            if (is_and && a == 0) return blt_in_FALSE;
            if (!is_and && a == 1) return blt_in_TRUE;
            int32_t b = condition_value(y, call, ev);
            if (is_and && b == 0) return blt_in_FALSE;
            if (!is_and && b == 1) return blt_in_TRUE;
            if (a != 0 && a != 1) return blt_in_NA;
            if (b != 0 && b != 1) return blt_in_NA;
            return is_and ? blt_in_TRUE : blt_in_FALSE;
        }
        case 29: return free_op(w, ev);
        case 30: return frame_attribute(w, ev);
        case 32: return frame_attributes(w, ev);
        case 33: {
            if (s_object *code = w.value(0)) stop_code = long_value(code, nullptr, ev);
            ev->quit_flag = 1;
            s_object *q = alcvec(TOK_QUIT, 0, ev);
            return q;
        }
        case 34: {
            long n = long_value(w.value(0), nullptr, ev);
            if (n < 1 || n > frames(ev)) s_error(ev, "%ld is not a valid frame number", n);
            long here = ev->cur_frame;
            set_frame(n, ev);
            pop_frame(blt_in_NULL, ev);
            // The frame that was current may have gone with frame n, so it is made current again
            // only if it is still active.
            if (frame_active(here, ev)) set_frame(here, ev);
            return blt_in_NULL;
        }
        case 35: return call_generic_again(call, w, ev);
        case 36: return quote_op(w, ev);
        case 39: {
            // invisible(x): x, not shown when it reaches the top level.
            s_object *x = w.count() >= 1 ? w.value(0) : nullptr;
            // Set after x has been evaluated, because evaluating x can change ev->visible itself.
            ev->visible = 0;
            ev->visibility_given = 1;
            return x ? x : blt_in_NULL;
        }
        // Whether the top level would show the value the last eval() gave.
        case 40: return ev->eval_visible ? blt_in_TRUE : blt_in_FALSE;
        case 37: {
            // The top level's value is shown unless what runs next says not.
            set_in_frame(1, blt_in_TRUE, make_name(".Auto.print", ev), ev);
            return S_void;
        }
        // Whether the value of a top-level expression is shown: the two
        // arguments as evaluated where the form stands (no wrapper).
        case 38: return S_ShouldAutoPrint(element_at(w.arglist, 0), element_at(w.arglist, 1));
        case 41: {
            // show(x) as the top level shows a value, through the generic
            // show whatever the user calls show; x is the form's argument
            // expression, evaluated where the form stands.
            s_object *x = element_at(call, 1);
            if (!x) s_error_call(call, ev, "show.value() needs the value to show");
            s_object *elements[2] = {make_name("show", ev), x};
            return eval_generic_call(new_node(TOK_CALL, 2, elements, ev), ev);
        }
        default: break;
    }
    s_error_call(call, ev, "index (%ld) for S_dummy unknown", index);
}

// ---- auto-printing ---------------------------------------------------------------------------

namespace {

// The modes of expressions that are never shown.
bool never_shown_mode(long mode) {
    switch (mode) {
        case TOK_EQ_ASSIGN:
        case TOK_ASSIGN:
        case TOK_REPEAT:
        case TOK_WHILE:
        case TOK_FOR:
        case TOK_MISSING:
        case TOK_QUIT:
        case TOK_SUPER_ASSIGN:
            return true;
        default:
            return false;
    }
}

long mode_or_missing(s_object *x, evaluator_record *ev) {
    if (!x) return S_MODE_MISSING;
    return mode_is_atomic(x->mode) ? x->mode : Data_mode(x, ev);
}

}  // namespace

// Gives 0 for a value that is not shown, 1 when the expression is a bare name and 2 for other
// expressions: x gives 1, x + 1 gives 2 and x <- 1 gives 0. The value is judged as well, so an
// expression that yields a TOK_QUIT object shows nothing.
int shown_kind(long mode, s_object *value, evaluator_record *ev) {
    if (never_shown_mode(mode)) return 0;
    long vmode = mode_or_missing(value, ev);
    if (vmode == TOK_MISSING || vmode == TOK_QUIT) return 0;
    return mode == TOK_NAME ? 1 : 2;
}

extern "C" S_EXPORT s_object *S_ShouldAutoPrint(s_object *expression, s_object *value) {
    // The arguments carry no evaluator record, so the session's own is taken from S_evaluator.
    evaluator_record *ev = S_evaluator;
    // A logical holds 0, 1 or NA: the show kind (1 or 2) is given as TRUE.
    return shown_kind(mode_or_missing(expression, ev), value, ev) ? blt_in_TRUE : blt_in_FALSE;
}

// ---- switch ----------------------------------------------------------------------------------

extern "C" S_EXPORT s_object *S_switch(s_object *call, s_object *, evaluator_record *ev) {
    long f = ev->cur_frame;
    const char *fname = cur_fun_name(f, 0, ev);
    trace_frame(f, 0, "switch");
    trace_frame(f, 1, fname);
    // Element 0 of the call is the function and element 1 the selector, so a call of length 5 has
    // 3 alternatives and alternative i is element i + 2. They arrive unevaluated, and only the one
    // chosen is run.
    long n = call && call->length > 1 ? call->length - 2 : 0;  // alternatives
    s_object *selector_expr = element_at(call, 1);
    if (!selector_expr) s_error(ev, "Length of switch value is 0");
    s_object *s = is_code(selector_expr) ? Eval(selector_expr, f, ev) : selector_expr;
    if (s->mode == S_MODE_STRUCTURE) s = coevec(s, S_MODE_ANY, 0, 0, ev);
    // A name is exempt from both length tests, since its text is in value.Char and not in a vector
    // of elements.
    if (s->length > 1 && s->mode != TOK_NAME)
        eval_warning(ev, "switch value has %ld elements: only the first used", static_cast<long>(s->length));
    if (s->length == 0 && s->mode != TOK_NAME) s_error(ev, "Length of switch value is 0");
    s_object **alt = call->value.tree + 2;
    auto run = [&](long i) -> s_object * {
        s_object *a = alt[i];
        // Reset before the alternative runs, so that the selector's evaluation has no say and the
        // alternative can still make its own value invisible.
        ev->visible = 1;
        return is_code(a) ? Eval(a, f, ev) : a;
    };
    s_object *result = blt_in_NULL;
    switch (s->mode) {
        case S_MODE_LGL:
        case S_MODE_INT:
        case S_MODE_REAL:
        case S_MODE_DOUBLE:
        case S_MODE_COMPLEX: {
            long k = long_value(s, call, ev);
            // The number counts alternatives from 1: with three of them, 2 runs alt[1], and 4 or
            // -1 gives NULL. For 0 the last alternative is run if its name begins with the letter
            // d.
            if (k >= 1 && k <= n) result = run(k - 1);
            else if (k == 0 && n > 0 && alt[n - 1]->name && alt[n - 1]->name[0] == 'd') result = run(n - 1);
            break;
        }
        case S_MODE_CHAR:
        case TOK_NAME: {
            const char *text = s->mode == TOK_NAME ? s->value.Char : s->value.String[0];
            // An empty selector gives S_void and runs nothing, not even the default; a selector
            // that merely matches nothing falls to the default or gives NULL.
            if (!text || !*text) {
                result = S_void;
                break;
            }
            long deflt = -1, chosen = -1;
            for (long i = 0; i < n && chosen < 0; i++) {
                s_object *a = alt[i];
                if (!has_arg_name(a)) {
                    // The first alternative without a name is the default, wherever it stands
                    // before the match. Later nameless ones are not considered.
                    if (deflt < 0) deflt = i;
                    continue;
                }
                if (std::strcmp(a->name, text) != 0) continue;
                // An alternative left empty shares the next one that has code: in switch(s, a = ,
                // b = 1, 2) the selector "a" runs b's. Names play no part in this forward search,
                // so it can also reach the nameless default. If all that follow are empty, chosen
                // stays -1 and an earlier default is used.
                for (long j = i; j < n; j++)
                    if (alt[j]->mode != TOK_MISSING && alt[j] != S_void) {
                        chosen = j;
                        break;
                    }
                break;
            }
            if (chosen >= 0) result = run(chosen);
            else if (deflt >= 0) result = run(deflt);
            break;
        }
        default:
            s_error(ev, "mode \"%s\" not meaningul as switch value", token_name(s->mode, ev));
    }
    trace_frame(f, 0, fname);
    trace_frame(f, 1, "switch");
    // The alternative's own argument name is no part of the value.
    if (result && has_arg_name(result)) {
        // The result can be an element of the call itself, so the name is blanked on a new header;
        // clearing it in place would change the user's code.
        result = header_copy(result, ev);
        result->name = Empty_name->value.Char;
    }
    ev->visibility_given = 1;
    return result;
}

// ---- behaviour switches ------------------------------------------------------------------------

namespace {
// Swaps through the argument, so S code can restore a setting later. With the setting at 1,
// passing 0 sets it to 0 and hands back 1; passing -1 changes nothing and hands back 1.
void switch_entry(int *setting, int *value) {
    int old = *setting;
    if (*value >= 0) *setting = *value;
    *value = old;
}
}  // namespace

extern "C" {
// These entries act on the engine that eval_st() gives at the time of the call, so one engine's
// setting does not touch another's.
S_EXPORT void s_set_use_new_while(int *value) { switch_entry(&eval_st().use_new_while, value); }
S_EXPORT void s_set_use_new_for(int *value) { switch_entry(&eval_st().use_new_for, value); }
S_EXPORT void s_set_fix_bug18805(int *value) { switch_entry(&eval_st().fix_bug18805, value); }
S_EXPORT void s_set_fix_bug28203(int *value) { switch_entry(&eval_st().fix_bug28203, value); }
S_EXPORT void s_set_on_stop_use_cur_frame(int *value) { switch_entry(&eval_st().on_stop_use_cur_frame, value); }
S_EXPORT void S_free_pop_frame_void(int *value) { switch_entry(&eval_st().free_pop_frame_void, value); }
S_EXPORT void set_use_args_table(int *value) { switch_entry(&eval_st().use_args_table, value); }
// Unlike the entries above it stores whatever is passed, negative numbers included, and does not
// hand back the old value.
S_EXPORT void S_set_copy_autoprint(int *value) { copy_autoprint = *value; }
}
