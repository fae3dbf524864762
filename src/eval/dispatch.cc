// Method dispatch glue.  Old-style methods: UseMethod and NextMethod (the
// routine S_method, run without a frame of its own), the opening of a
// method's frame and the calling of a method with a given call.  Signature
// dispatch: select_method and the .Call entries through which the classes
// layer reaches frames.  .Call: the evaluator's branch, the COPY= and
// CLASSES= handling and tracing, and S_do_dotCall.
#include "eval/dispatch.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "eval/old_dispatch.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/argvalues.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_state.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/exprnames.h"
#include "eval/internal_symbol.h"
#include "eval/replace.h"
#include "ffi/ffi.h"
#include "io/io.h"
#include "storage/storage.h"

namespace {

s_object *dispatch_object(evaluator_record *ev);
s_object *open_method_frame(s_object *object, const char *generic, s_object *classes,
                            s_object *call, evaluator_record *ev);
s_object *dispatch_old_style(s_object *object, const char *generic, s_object *call,
                             evaluator_record *ev);
s_object *dot_call(entry_point *record, void *routine, const char *name, s_object **arguments,
                   long count, int copy_classes, evaluator_record *ev);

}  // namespace

namespace {

s_object *local_name(const char *text, evaluator_record *ev) { return make_name(text, ev); }

// The value of a local of the current frame (lazy ones evaluated), or null.
s_object *local_value(const char *text, evaluator_record *ev) {
    return find_local(local_name(text, ev), nullptr, ev);
}

// The element is the text of the name make_name gives, so no separate string is allocated here.
// Null text becomes the empty string, and callers such as use_method can pass on a null from
// first_string directly.
s_object *one_string(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = make_name(text ? text : "", ev)->value.Char;
    return v;
}

// Null stands for three cases alike: no object, an object that is not a character vector, and an
// empty vector. Callers test that one null where they need a text.
const char *first_string(s_object *x) {
    return x && x->mode == S_MODE_CHAR && x->length > 0 ? x->value.String[0] : nullptr;
}

// A function holds its formals first and its body last, so a function of two formals has its body
// at element 2. A body wrapped with its comments is a TOK_COMMENT_EXPR node, whose element 1 is
// the expression to run.
s_object *method_body(s_object *method) {
    s_object *b = element_at(method, method->length - 1);
    if (b && b->mode == TOK_COMMENT_EXPR && b->length > 1) b = b->value.tree[1];
    return b;
}

// Evaluates a method's body in the current frame; a return() value wins.
s_object *run_body(s_object *method, evaluator_record *ev) {
    // The frame number is taken before the body runs, because the pending return is looked up by
    // frame afterwards.
    long f = ev->cur_frame;
    s_object *body = method_body(method);
    // A body that is a constant is not code and is its own value, so Eval is skipped for it.
    s_object *v = is_code(body) ? Eval(body, f, ev) : body;
    // Setting the frame's return value back to S_void consumes the return. It matters because
    // old-style dispatch can run a method in the generic's own frame, which outlives this call.
    if (return_pending(f, ev)) {
        v = return_value_of(f, ev);
        set_return_value(f, S_void, ev);
    }
    return v;
}

// Gives the 0-based position of "..." among the formals, or -1 when there is none. A formal
// without a name is passed over.
long dots_index(s_object *function) {
    for (long i = 0; i < formal_count(function); i++) {
        const char *n = function->value.tree[i]->name;
        if (n && std::strcmp(n, "...") == 0) return i;
    }
    return -1;
}

// The call of NextMethod: the frame's call with its arguments named after
// the formals they matched (exact names, then positions), extras as ..i.
s_object *next_method_call(s_object *function, s_object *call, const char *generic,
                           evaluator_record *ev) {
    // For a function with formals (x, ..., drop) called as f(a, b, drop = F), the name pass ties
    // drop to formal 3, the positional pass ties a to formal 1, and b is left over. The result is
    // generic(x, ..1, drop = drop).
    long nf = formal_count(function);
    long na = call->length - 1;
    long dots = dots_index(function);
    // Unnamed arguments may fill just the formals before "..."; those after it can be reached by
    // name alone. Without "..." every formal is open to them.
    long positional = dots >= 0 ? dots : nf;
    // Holds the 1-based number of the formal matched by each argument. The trailing parentheses
    // zero the array, and 0 means not matched.
    std::unique_ptr<long[]> arg_formal(new long[static_cast<size_t>(na > 0 ? na : 1)]());
    std::unique_ptr<bool[]> taken(new bool[static_cast<size_t>(nf > 0 ? nf : 1)]());
    for (long j = 0; j < na; j++) {
        s_object *a = call->value.tree[j + 1];
        // Named arguments are settled in a pass of their own, before positions are counted. In
        // f(b, x = a) with formals (x, y), x must already be taken when b is placed, so that b
        // goes to y.
        if (!has_arg_name(a)) continue;
        for (long k = 0; k < nf; k++) {
            const char *fn = function->value.tree[k]->name;
            if (k != dots && !taken[k] && fn && std::strcmp(fn, a->name) == 0) {
                taken[k] = true;
                arg_formal[j] = k + 1;
                break;
            }
        }
    }
    long next = 0;
    for (long j = 0; j < na; j++) {
        // A named argument that matched no formal is not placed by position. It stays at 0 and
        // goes to "..." or to the error below.
        if (arg_formal[j] || has_arg_name(call->value.tree[j + 1])) continue;
        while (next < positional && taken[next]) next++;
        if (next >= positional) break;
        taken[next] = true;
        // The increment does two things: it stores the formal's number counted from 1, and moves
        // next past the formal just taken.
        arg_formal[j] = ++next;
    }
    s_object *out = alcvec(TOK_CALL, call->length, ev);
    out->value.tree[0] = name_object(generic, ev);
    long dot = 0;
    for (long j = 0; j < na; j++) {
        s_object *a = call->value.tree[j + 1];
        s_object *el;
        if (arg_formal[j]) {
            // The new call carries the name of the formal, not the expression the user wrote, so
            // the next method reads what this frame holds for it. The element is tagged only when
            // the user tagged the argument; otherwise its tag is the empty name's text.
            el = name_object(function->value.tree[arg_formal[j] - 1]->name, ev);
            el->name = has_arg_name(a) ? a->name : Empty_name->value.Char;
        } else if (dots >= 0) {
            // Leftover arguments are numbered from 1 in call order, whether tagged or not, and
            // keep their tags. The numbers have to agree with the ..i locals that make_dot_locals
            // creates from the same "...".
            el = name_object(dot_name(++dot, ev)->value.Char, ev);
            el->name = has_arg_name(a) ? a->name : Empty_name->value.Char;
        } else if (has_arg_name(a)) {
            s_error(ev, "argument %s= not matched", a->name);
        } else {
            s_error(ev, "argument number %ld in call not matched in NextMethod", j + 1);
        }
        out->value.tree[j + 1] = el;
    }
    return out;
}

// Puts the further arguments of a NextMethod call into the new call.
s_object *add_next_arguments(s_object *out, s_object *call, long first, evaluator_record *ev) {
    // Unnamed extras go in from position 1, and the position moves on after each one so that their
    // order is kept. NextMethod("g", 5, k = 1) on a call g(x, y) gives g(5, x, y) and then g(5, x,
    // y, k = 1).
    long insert_at = 1;
    for (long i = first; i < call->length; i++) {
        s_object *a = call->value.tree[i];
        if (has_arg_name(a)) {
            bool replaced = false;
            // A tagged extra takes the place of the argument with the same tag, which overrides
            // that argument for the next method. The search starts at 1 because element 0 is the
            // function.
            for (long k = 1; k < out->length && !replaced; k++) {
                s_object *e = out->value.tree[k];
                if (has_arg_name(e) && std::strcmp(e->name, a->name) == 0) {
                    out->value.tree[k] = a;
                    replaced = true;
                }
            }
            if (!replaced) append_data(out, out->length, 1, &a, ev);
        } else {
            // A call of length 3 becomes one of length 4: with insert_at 1 the new slots 0, 2 and
            // 3 take the old elements 0, 1 and 2. The index j moves only when an old element is
            // copied, so it trails k by one after the insertion.
            s_object *grown = alcvec(out->mode, out->length + 1, ev);
            for (long k = 0, j = 0; k < grown->length; k++)
                grown->value.tree[k] = k == insert_at ? a : out->value.tree[j++];
            out = grown;
            insert_at++;
        }
    }
    return out;
}

// Serves UseMethod in the generic's frame, which S_method has made current. It finds the generic's
// name and the object, lets dispatch_old_style choose a method and its frame, then runs the body
// there and closes that frame if it is a new one.
s_object *use_method(s_object *call, evaluator_record *ev) {
    long f = ev->cur_frame;
    long nargs = call->length - 1;
    s_object *generic = nullptr;
    if (nargs >= 1) {
        s_object *a = call->value.tree[1];
        generic = is_code(a) ? Eval(a, f, ev) : a;
        // When the first argument does not evaluate to a string, the name is taken from the
        // argument as written: the text of a name, or what string_value makes of the expression.
        if (!generic || generic->mode != S_MODE_CHAR || generic->length < 1) {
            generic = one_string(is_name_object(a) ? a->value.Char : string_value(a, ev), ev);
            set_precious(generic, ev->cur_frame_obj, ev);
        }
    }
    s_object *object;
    s_object *method_call = nullptr;
    if (nargs < 2) {
        object = dispatch_object(ev);
    } else {
        // With an object given, a fresh call is built for the method from the arguments after the
        // generic's name. UseMethod("g", x, y) has nargs 3 and yields a call of length 3: the
        // function of the frame's own call, then x and y.
        object = Eval(call->value.tree[2], f, ev);
        s_object *own = frame_call_entry(f, ev);
        method_call = alcvec(TOK_CALL, nargs, ev);
        method_call->value.tree[0] = element_at(own, 0) ? own->value.tree[0] : name_object("", ev);
        for (long i = 2; i <= nargs; i++) method_call->value.tree[i - 1] = call->value.tree[i];
    }
    const char *generic_text = generic ? generic->value.String[0] : nullptr;
    s_object *method = dispatch_old_style(object, generic_text, method_call, ev);
    // A null method means there was no object to dispatch on, and dispatch_old_style has already
    // warned. An object for which no method exists ends in an error there and does not reach this
    // line.
    if (!method) return blt_in_NULL;
    // Comparing frame numbers tells whether the method got a frame of its own or took over the
    // generic's. A frame taken over belongs to the generic's call and must not be popped here.
    long mf = ev->cur_frame;
    bool opened = mf != f;
    // When UseMethod named no generic, the name is read from the .Generic local of the frame that
    // is now current, and is then bound in the method's frame like a given one.
    if (!generic) generic = one_string(first_string(local_value(".Generic", ev)), ev);
    set_in_frame(mf, generic, local_name(".Generic", ev), ev);
    // The names left by the dispatch are used and cleared before the body runs, so that code in
    // the body does not find them still set.
    if (ev->method_name) ev->fun_names[mf] = ev->method_name;
    ev->method_name = nullptr;
    ev->quick_name = nullptr;
    // The matched names wait in the evaluator record until the number of the method's frame is
    // known. They are filed under that frame here and the pending field is emptied.
    if (ev->pending_matched_names) {
        set_frame_list_entry(ev->matched_names, mf, ev->pending_matched_names);
        ev->pending_matched_names = nullptr;
    }
    trace_frame(mf, 0, "UseMethod");
    trace_frame(mf, 1, ev->fun_names[mf]);
    s_object *v = run_body(method, ev);
    trace_frame(mf, 0, ev->fun_names[mf]);
    trace_frame(mf, 1, "UseMethod");
    // pop_frame takes no frame number, so the method's frame has to be current again before the
    // pop.
    if (ev->cur_frame != mf) set_frame(mf, ev);
    if (opened) v = pop_frame(v, ev);
    return v;
}

// Serves NextMethod from the frame of the running method. It makes sure .Generic and .Method are
// known, rebuilds the frame's call in terms of its formals, adds the further arguments and calls
// the method that get_next_method finds.
s_object *next_method(s_object *call, evaluator_record *ev) {
    long f = ev->cur_frame;
    long nargs = call->length - 1;
    s_object *generic_name = local_name(".Generic", ev);
    if (nargs >= 1) {
        s_object *a = call->value.tree[1];
        s_object *g = coevec(is_code(a) ? Eval(a, f, ev) : a, S_MODE_CHAR, 0, 1, ev);
        s_object *current = local_value(".Generic", ev);
        const char *text = first_string(g);
        // A generic named in the call replaces .Generic only when its text differs from the
        // present one, or when there is none yet.
        if (text && !(first_string(current) && std::strcmp(first_string(current), text) == 0))
            set_in_frame(f, one_string(text, ev), generic_name, ev);
    }
    const char *generic = first_string(local_value(".Generic", ev));
    if (!generic) s_error(ev, "generic function not specified");
    // A method called directly, without dispatch, has no .Method local. The name it was called by
    // stands in, which gives the search for the next method a starting point.
    if (!local_value(".Method", ev))
        set_in_frame(f, one_string(cur_fun_name(f, 0, ev), ev), local_name(".Method", ev), ev);
    s_object *own = frame_call_entry(f, ev);
    if (!own || own->mode != TOK_CALL) s_error(ev, "NextMethod() called outside function");
    s_object *function = frame_function(f, ev);
    s_object *object = nullptr;
    // Without a .Class local no dispatch has recorded the classes, so the object itself is needed
    // and is read from the function's first formal. That formal must have a real name: "..." or an
    // empty name does not designate one object. With .Class present, object stays null.
    if (!local_value(".Class", ev)) {
        if (!function || function->mode != TOK_FUNCTION)
            s_error(ev, "can't identify generic function calling NextMethod()");
        s_object *first = element_at(function, 0);
        if (formal_count(function) < 1 || !first->name || !*first->name ||
            std::strcmp(first->name, "...") == 0)
            s_error(ev, "Invalid function for NextMethod:\n\tneed a valid first argument");
        object = find_local(local_name(first->name, ev), nullptr, ev);
        int kind = 0;
        s_object *dots = find_local(blt_in_Dots, &kind, ev);
        // next_method_call refers to leftover arguments as ..1, ..2 and so on. Those names must
        // exist as locals of this frame before the new call is evaluated.
        if (dots) make_dot_locals(dots, ev);
    }
    if (!function || function->mode != TOK_FUNCTION)
        s_error(ev, "can't identify generic function calling NextMethod()");
    s_object *out = next_method_call(function, own, generic, ev);
    // The generic's name is argument 1 of NextMethod, so the further arguments start at element 2.
    if (nargs >= 2) out = add_next_arguments(out, call, 2, ev);
    set_precious(out, ev->cur_frame_obj, ev);
    s_object *method = get_next_method(generic, object, own, out, ev);
    if (!method) s_error(ev, "no next method or default");
    // No evaluated arguments are handed over. The method's frame is filled by matching the rebuilt
    // call alone.
    return call_method(out, method, nullptr, 0, ev);
}

}  // namespace

// ---- old-style methods -----------------------------------------------------------------

extern "C" S_EXPORT s_object *S_method(s_object *call, s_object *arglist, evaluator_record *ev) {
    // On the ordinary road the wrapper has a frame: the generic's is its parent.
    bool quick = arglist == blt_in_empty() || (ev->quick_name && ev->quick_frame == ev->cur_frame);
    // A wrapper with its own frame stands between the generic and this routine. Stepping to its
    // parent lets use_method and next_method treat cur_frame as the generic's or method's frame;
    // the wrapper's frame is made current again before returning.
    long here = ev->cur_frame;
    if (!quick) set_frame(frame_parent(here, ev), ev);
    s_object *v;
    // One routine serves two internal functions, told apart by their index: 0 is UseMethod and 1
    // is NextMethod.
    switch (ev->internal_index) {
        case 0: v = use_method(call, ev); break;
        case 1: v = next_method(call, ev); break;
        default: s_error(ev, "undefined case (%ld)", ev->internal_index);
    }
    if (!quick) set_frame(here, ev);
    // Marks ev->visible as already decided by the method that ran. In eval_dot_call the same flag
    // keeps the visibility from being reset to 1.
    ev->visibility_given = 1;
    return v;
}

namespace {
s_object *dispatch_object(evaluator_record *ev) {
    long f = ev->cur_frame;
    s_object *generic = frame_function(f, ev);
    if (generic && generic->mode == S_MODE_STRUCTURE) generic = coevec(generic, S_MODE_ANY, 0, 0, ev);
    if (!generic || generic->length < 1 || generic->mode != TOK_FUNCTION) {
        const char *name = first_string(local_value(".Generic", ev));
        if (!name) s_error(ev, "No generic function specified");
        generic = find_function(make_name(name, ev), nullptr, nullptr, nullptr, ev);
        if (!generic || formal_count(generic) < 1)
            s_error(ev, "Can't find generic function \"%s\"", name);
    }
    if (generic->mode != TOK_FUNCTION || formal_count(generic) < 1)
        s_error(ev, "invalid generic function for old-style methods");
    // Slot 0 of the frame belongs to the first formal. A value already bound there is used as it
    // is, so the argument is not evaluated twice; an unset or TOK_UNKNOWN slot is filled by
    // evaluating the formal's name in the frame.
    s_object *fo = ev->cur_frame_obj;
    if (frame_arg_slots(f, ev) < 1) s_error(ev, "version 3 method with no arguments to UseMethod");
    s_object *first = element_at(fo, 0);
    if (first && first != unset_variable() && first->mode != TOK_UNKNOWN) return first;
    return Eval(name_object(generic->value.tree[0]->name, ev), f, ev);
}
}  // namespace

namespace {
s_object *dispatch_old_style(s_object *object, const char *generic, s_object *call,
                             evaluator_record *ev) {
    if (!object) {
        eval_warning(ev, "UseMethod() called with no arguments to generic");
        return nullptr;
    }
    // An object with just the plain class of its mode has no old-style classes to try. The null
    // becomes an empty character vector in open_method_frame before find_method is called.
    s_object *classes = has_plain_class(object, ev) ? nullptr : old_is_classes(object->Class, ev);
    // The name is sought in three places in order: the text given, the .Generic local, and the
    // function of the call built by use_method.
    if (!generic) {
        generic = first_string(local_value(".Generic", ev));
        if (!generic && call) generic = string_value(element_at(call, 0), ev);
    }
    s_object *method = open_method_frame(object, generic, classes, call, ev);
    if (!method) s_error(ev, "No specific or default method found");
    return method;
}
}  // namespace

namespace {
// Finds the method and gives it a frame in one of three ways: a new frame for an explicit call, a
// new frame matched again from the generic's call when the formals differ in number, or the
// generic's own frame when they do not. The frame left current tells use_method which it was.
s_object *open_method_frame(s_object *object, const char *generic, s_object *classes, s_object *call,
                            evaluator_record *ev) {
    (void)object;
    int group = 0;
    s_object *method = nullptr;
    name_table *formals = nullptr;
    if (!classes) classes = alcvec(S_MODE_CHAR, 0, ev);
    // The class vector goes in by address, so find_method can replace it. What it leaves there is
    // what set_for_method receives for the method chosen.
    const char *method_name = find_method(generic, nullptr, &classes, &group, &method, &formals, ev);
    if (!method_name || !method) return nullptr;
    long f = ev->cur_frame;
    s_object *generic_def = frame_function(f, ev);
    if (!generic_def || generic_def->mode != TOK_FUNCTION) {
        generic_def = find_function(make_name(generic, ev), nullptr, nullptr, nullptr, ev);
        if (!generic_def) s_error(ev, "No generic function \"%s\"", generic);
    }
    long mf = f;
    if (call) {
        mf = match_call_args(method, call, 1, nullptr, ev);
    } else if (formal_count(method) != formal_count(generic_def)) {
        // A method may have a different number of formals only if "..." is the generic's last
        // formal. For a generic (x, ...), dots is 1 and equals 2 - 1, so the method is accepted;
        // for (x, ..., drop) 1 is not 2 and the call stops.
        long dots = dots_index(generic_def);
        if (dots != formal_count(generic_def) - 1 || dots < 0)
            s_error(ev,
                    "formal arguments for old-style method (for \"%s\") must agree with generic "
                    "except for trailing \"...\"",
                    method_name);
        // The generic's frame object and parent are read before match_call_args, which makes the
        // method's new frame current.
        s_object *generic_fo = ev->cur_frame_obj;
        long grandparent = frame_parent(f, ev);
        mf = match_call_args(method, frame_call_entry(f, ev), 1, nullptr, ev);
        // The arguments were written in the code that called the generic. Giving the method's
        // frame that same parent makes lazy arguments evaluate there and not in the generic's
        // frame.
        set_frame_parent(mf, grandparent, ev);
        s_object *fo = ev->cur_frame_obj;
        // Values the generic has already evaluated are carried over, so that an argument with side
        // effects runs once. With a generic (x, ...) and a method (x, digits, ...), dots is 1 and
        // just slot 0, x, is taken.
        for (long i = 0; i < dots && i < fo->length && i < generic_fo->length; i++) {
            s_object *v = generic_fo->value.tree[i];
            if (v != unset_variable() && v->mode != TOK_UNKNOWN)
                fo->value.tree[i] = slot_reference(v, fo, ev);
        }
    } else {
        // With equal numbers of formals the arguments stay in their slots, and the frame only
        // changes its name table. This relies on the formals standing in the same order, since
        // slots go by position.
        set_frame_names(f, formals ? formals : frame_names(f, ev), ev);
    }
    // use_method reads this field once the frame's .Generic is set, and then clears it.
    ev->method_name = const_cast<char *>(method_name);
    ev->fun_names[mf] = const_cast<char *>(method_name);
    set_frame_function(mf, method, ev);
    set_for_method(1, classes, method_name, generic, group ? "" : nullptr, ev);
    return method;
}
}  // namespace

namespace {

// Opens the frame of method for call; arguments (already evaluated) fill
// the slots still unset, dots passes the rest as ..i.  Gives the frame.
long open_called_method(s_object *call, s_object *method, s_object *arguments, int dots,
                        evaluator_record *ev) {
    // Matching the call comes first, so slots it filled are left alone and the evaluated arguments
    // serve only those still unset.
    long f = match_call_args(method, call, 1, nullptr, ev);
    s_object *fo = ev->cur_frame_obj;
    if (arguments && arguments != blt_in_empty()) {
        long nf = formal_count(method);
        long next = 0;
        for (long k = 0; k < nf && next < arguments->length; k++) {
            const char *formal = method->value.tree[k]->name;
            if (dots && formal && std::strcmp(formal, "...") == 0) {
                // For x[i] with generic formals (x, ..., drop), arguments holds x, i and drop. At
                // "..." next is 1 and rest is 2, but the call's "..." entry has length 2, its head
                // and i, so rest becomes 1: i is passed as ..1 and drop is left to the method's
                // default.
                long rest = arguments->length - next;
                // The call's "..." holds the arguments it stands for; the
                // slots after them are defaults of the generic's later
                // formals (x[i] for "[" with its drop), which the method's
                // own defaults replace.
                s_object *entry = element_at(frame_f_args(f, ev), k);
                if (entry && entry != missing_arg() && entry->mode == TOK_LPAREN) {
                    if (entry->length - 1 > rest)
                        s_error(ev, "internal glitch: ... not right in old method call");
                    rest = entry->length - 1;
                }
                s_object *list = alcvec(TOK_LPAREN, rest + 1, ev);
                list->value.tree[0] = S_void;
                for (long i = 0; i < rest; i++) list->value.tree[i + 1] = arguments->value.tree[next + i];
                make_dot_locals(list, ev);
                // Ends the loop at "...", so formals after it receive nothing from the list and
                // keep what matching or their defaults give them.
                next = arguments->length;
                continue;
            }
            if (k < fo->length && fo->value.tree[k] == unset_variable())
                fo->value.tree[k] = slot_reference(arguments->value.tree[next], fo, ev);
            // The count moves on even when the slot was already bound, because argument n belongs
            // to formal n. Advancing only on a store would shift later arguments into the wrong
            // formals.
            next++;
        }
    }
    return f;
}

}  // namespace

// Opens the method's frame, records the function in it, runs the body and pops the frame with the
// body's value as the result. The caller must expect allocation to happen in other frames
// meanwhile, as call_class_method_n does.
s_object *call_method(s_object *call, s_object *method, s_object *arguments, int dots,
                      evaluator_record *ev) {
    long f = open_called_method(call, method, arguments, dots, ev);
    set_for_method(1, nullptr, nullptr, nullptr, nullptr, ev);
    set_frame_function(f, method, ev);
    return pop_frame(run_body(method, ev), ev);
}

// ---- signature dispatch ---------------------------------------------------------------------

namespace {

// Keeps the last generic found as a one-entry cache. The key is the address of the name's text,
// compared by pointer, so name has to be an interned name such as make_name returns. A failed
// look-up leaves the cache untouched.
methods_generic *generic_of(s_object *name, evaluator_record *ev) {
    methods_generic *g;
    if (ev->cached_generic_name && name->value.Char == ev->cached_generic_name && ev->cached_generic)
        g = reinterpret_cast<methods_generic *>(ev->cached_generic);
    else
        g = get_generic(name, ev);
    if (g) {
        // The table outlives every frame: its name tables are long-lived.
        if (!g->formals && g->function) {
            scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
            g->formals = function_name_table(g->function, 0, ev);
        }
        // The cache field has an object pointer's type but holds a methods_generic. It may be used
        // only after the reverse cast above.
        ev->cached_generic = reinterpret_cast<s_object *>(g);
        ev->cached_generic_name = name->value.Char;
    }
    return g;
}

// The name table of a selected method body: the generic's, extended by the
// names the body assigns; built once and kept in the table.
name_table *method_formals(methods_generic *g, long position, s_object *body, name_table *formals) {
    if (formals) return formals;
    formals = method_name_table(g->formals, body);
    // A null from method_name_table means the generic's own table serves the body as well. It is
    // then stored for this position like a table of its own.
    if (!formals) formals = g->formals;
    set_method_formals(g, position, formals);
    return formals;
}

// A method's table can name more variables than the generic's frame has slots, so the slots are
// lengthened to match. The frame object used is the current one; f must therefore be the current
// frame.
void apply_formals(long f, name_table *formals, evaluator_record *ev) {
    if (!formals) return;
    set_frame_names(f, formals, ev);
    lengthen_slots(ev->cur_frame_obj, formals->count, ev);
}

// A method of the class system (a test, coerce or replace method) called
// with its n arguments unnamed, in the current frame.
s_object *call_class_method_n(s_object *method, s_object *const *objects, long n, evaluator_record *ev) {
    if (!method || method->mode != TOK_FUNCTION) s_error(ev, "a class method must be a function");
    // The caller's allocation frame is in force again once the method's
    // frame is gone.
    scoped_alloc_frame keep(ev->alloc_frame, ev);
    long here = ev->cur_frame;
    // The call holds nothing but the function itself, so matching binds no argument. The objects
    // reach the formals through the list, which open_called_method lays into the unset slots by
    // position.
    s_object *call = alcvec(TOK_CALL, 1, ev);
    call->value.tree[0] = method;
    s_object *arguments = alcvec(S_MODE_LIST, n, ev);
    // An unbound argument (a constant of the calling code, a temporary of
    // the class system) is given to the method as a value of its own: the
    // method's frame counts references to what it binds.
    for (long i = 0; i < n; i++)
        arguments->value.tree[i] = objects[i]->frame ? objects[i] : copy_data(objects[i], nullptr, ev);
    // The .Internal call that reached the class system (class<-, say) is
    // still in progress once the method is done: its warnings and errors
    // name the user's call, whatever the method's own .Internal calls left.
    s_object *quick_name = ev->quick_name, *quick_call = ev->quick_call;
    long quick_frame = ev->quick_frame, quick_arg_frame = ev->quick_arg_frame;
    long internal_index = ev->internal_index;
    s_object *v = call_method(call, method, arguments, 0, ev);
    ev->quick_name = quick_name;
    ev->quick_call = quick_call;
    ev->quick_frame = quick_frame;
    ev->quick_arg_frame = quick_arg_frame;
    ev->internal_index = internal_index;
    // Noted before the frame is put back, because the test at the end compares the storage the
    // value was left in with the storage the caller allocates in.
    long returned_to = ev->cur_frame;
    if (ev->cur_frame != here) set_frame(here, ev);
    // The copy in the return statement is made before keep is destroyed, so the caller's
    // allocation frame must be restored by hand first. If the caller was allocating in frame 0 and
    // the method returned to frame 5, the value is copied into frame 0.
    set_alloc(keep.previous, ev);
    // The value is left in the storage of the frame the method returned to.
    // A caller allocating elsewhere (in long-lived storage while it reads a
    // class definition, say) may keep it beyond that frame: it gets a copy
    // made in its own storage, as does a value bound to a frame.
    return v && (v->frame || keep.previous != returned_to) ? copy_data(v, nullptr, ev) : v;
}

s_object *call_class_method(s_object *method, s_object *object, evaluator_record *ev) {
    return call_class_method_n(method, &object, 1, ev);
}

s_object *call_class_replace(s_object *method, s_object *object, s_object *value, evaluator_record *ev) {
    s_object *objects[2] = {object, value};
    return call_class_method_n(method, objects, 2, ev);
}

// A test passes only when its value reads as exactly 1. A null or empty result, like every other
// logical value, counts as a failure and not as an error.
int call_class_test(s_object *test, s_object *object, evaluator_record *ev) {
    s_object *v = call_class_method(test, object, ev);
    return v && v->length > 0 && logical_value(v, nullptr, ev) == 1;
}

}  // namespace

// Hands the class system its way up into the evaluator. Each entry fixes the number of arguments
// that call_class_method_n takes as a count: one for a test or a coerce method, two for a replace
// method.
void install_method_services(s_upcalls &s) {
    s.class_test = call_class_test;
    s.class_method = call_class_method;
    s.class_replace = call_class_replace;
}

// Chooses the body for a call of a signature generic and leaves its frame ready to evaluate it.
// *opened says on entry whether the frame is already there and current, and on return whether
// there is one. A null result can still leave a new frame open, so a caller that passed 0 must
// check *opened and pop.
s_object *select_method(s_object *name, s_object *call, int *opened, evaluator_record *ev) {
    methods_generic *g = generic_of(name, ev);
    if (!g) return nullptr;
    // Opening is put off until a frame is needed and happens at most once. The default road below
    // calls it again without matching the arguments a second time.
    auto open = [&]() {
        if (*opened) return;
        long f = match_call_args(g->function, call, 0, g->formals, ev);
        set_frame_function(f, g->function, ev);
        *opened = 1;
    };
    s_object *generic_name = make_name(".Generic", ev), *signature_name = make_name(".Signature", ev);
    if (g->n_signature > 0) {
        open();
        long f = ev->cur_frame;
        s_object *fo = ev->cur_frame_obj;
        // Signatures of up to four arguments use the arrays on the stack. Longer ones use the
        // heap, released by the unique_ptrs on return or on an exception.
        constexpr int32_t FIXED = 4;
        class_record *fixed_classes[FIXED];
        s_object *fixed_values[FIXED];
        std::unique_ptr<class_record *[]> more_classes;
        std::unique_ptr<s_object *[]> more_values;
        class_record **classes = fixed_classes;
        s_object **values = fixed_values;
        if (g->n_signature > FIXED) {
            more_classes.reset(new class_record *[static_cast<size_t>(g->n_signature)]);
            more_values.reset(new s_object *[static_cast<size_t>(g->n_signature)]);
            classes = more_classes.get();
            values = more_values.get();
        }
        for (int32_t i = 0; i < g->n_signature; i++) {
            // Signature positions count from 1, while frame slots and argument entries count from
            // 0, hence the p - 1 below.
            long p = g->signature_positions[i];
            if (p < 1) s_error(ev, "internal error: signature referred to arg %d", static_cast<int>(p));
            s_object *fargs = frame_f_args(f, ev);
            s_object *v;
            if (!fargs || p > fargs->length) {
                v = missing_arg();
            } else if (fo->value.tree[p - 1] != unset_variable()) {
                v = fo->value.tree[p - 1];
            } else if (fargs->value.tree[p - 1] == missing_arg()) {
                v = missing_arg();
            } else {
                // The argument's expression belongs to the caller, so it is evaluated in the
                // parent frame. Its value goes into the slot at once, so the method body does not
                // evaluate it again, and v is then read back from the slot to be the object the
                // frame holds.
                v = Eval(fargs->value.tree[p - 1], frame_parent(f, ev), ev);
                fo->value.tree[p - 1] = slot_reference(v, fo, ev);
                v = fo->value.tree[p - 1];
            }
            values[i] = v;
            // An absent argument takes part in the selection under the missing class, so a method
            // can be defined for it.
            classes[i] = v == missing_arg() || v->mode == S_MODE_MISSING ? s_missing_class() : v->Class;
        }
        // The values go in with the classes because the selection may coerce them to fit an
        // inherited method. Those it changed are bound again under their formal's name, so that
        // the body sees the coerced object.
        method_selection sel = locate_method_signature(classes, g->n_signature, values, g, ev);
        for (int32_t i = 0; i < g->n_signature; i++)
            if (sel.was_coerced(i) && static_cast<size_t>(i) < g->arg_names.size())
                set_in_frame(f, values[i], g->arg_names[static_cast<size_t>(i)], ev);
        name_table *formals = nullptr;
        s_object *body = method_at(sel.table, sel.position, &formals, ev);
        if (body) {
            apply_formals(f, method_formals(sel.table, sel.position, body, formals), ev);
            set_in_frame(f, g->name_vector, generic_name, ev);
            if (sel.signature) set_in_frame(f, sel.signature, signature_name, ev);
            return body;
        }
    }
    // Reached when the generic has no signature or no method body was found for the classes. The
    // default's name table is kept at position 1 of the generic's own table.
    name_table *formals = nullptr;
    s_object *body = find_default_method(g, &formals, ev);
    if (!body) return nullptr;
    open();
    apply_formals(ev->cur_frame, method_formals(g, 1, body, formals), ev);
    return body;
}

// Dispatches on arguments already evaluated, without matching the generic's call first. Null means
// no specific method applies; no frame has been opened by then, so the caller can go on as if
// nothing had been tried.
s_object *call_signature_method(const char *name, s_object *call, s_object *arguments,
                                evaluator_record *ev) {
    methods_generic *g = generic_of(make_name(name, ev), ev);
    if (!g || g->n_signature < 1 || !g->function || !arguments) return nullptr;
    const long n = g->n_signature;
    std::unique_ptr<class_record *[]> classes(new class_record *[static_cast<size_t>(n)]);
    std::unique_ptr<s_object *[]> values(new s_object *[static_cast<size_t>(n)]);
    for (long i = 0; i < n; i++) {
        long p = g->signature_positions[i];
        s_object *v = p >= 1 && p <= arguments->length ? arguments->value.tree[p - 1] : missing_arg();
        values[i] = v;
        classes[i] = v == missing_arg() || v->mode == S_MODE_MISSING ? s_missing_class() : v->Class;
    }
    method_selection sel = locate_method_signature(classes.get(), n, values.get(), g, ev);
    // Position 1 belongs to the default, as in select_method, so only a position from 2 on is a
    // method of its own.
    if (sel.position <= 1) return nullptr;
    name_table *formals = nullptr;
    s_object *body = method_at(sel.table, sel.position, &formals, ev);
    if (!body) return nullptr;
    s_object *method = method_function(g, body, ev);
    // The caller's list is not written to. It is copied when the first coerced value has to be put
    // in, and later ones go into the same copy; without coercion the list is passed on as it came.
    s_object *given = arguments;
    for (long i = 0; i < n; i++) {
        long p = g->signature_positions[i];
        if (!sel.was_coerced(i) || p < 1 || p > arguments->length) continue;
        if (given == arguments) {
            given = alcvec(S_MODE_LIST, arguments->length, ev);
            for (long k = 0; k < arguments->length; k++) given->value.tree[k] = arguments->value.tree[k];
        }
        given->value.tree[p - 1] = values[i];
    }
    // With dots 0 a "..." formal gets no special treatment and takes one argument like the others,
    // so the list must already be laid out by formal.
    long f = open_called_method(call, method, given, 0, ev);
    set_in_frame(f, g->name_vector, make_name(".Generic", ev), ev);
    if (sel.signature) set_in_frame(f, sel.signature, make_name(".Signature", ev), ev);
    set_frame_function(f, method, ev);
    return pop_frame(run_body(method, ev), ev);
}

namespace {

// The generic named by `name` and the class records of a signature, its
// trailing "ANY" classes dropped.
struct method_query {
    // Not null once construction is done, since the constructor raises an error for a name that is
    // no generic.
    methods_generic *generic;
    long count;
    std::unique_ptr<class_record *[]> records;
    method_query(s_object *name, s_object *classes, evaluator_record *ev) {
        s_object *n = make_name(string_value(name, ev), ev);
        generic = generic_of(n, ev);
        if (!generic) s_error(ev, "Can't evaluate method for \"%s\", not defined as generic", n->value.Char);
        s_object *cv = coevec(classes, S_MODE_CHAR, 0, 1, ev);
        // Only classes at the end are dropped: ("numeric", "ANY", "ANY") counts 1, while ("ANY",
        // "numeric") keeps both. An all-"ANY" signature counts 0, and records still gets one
        // element so that its pointer is valid.
        count = cv->length;
        while (count > 0 && std::strcmp(cv->value.String[count - 1], "ANY") == 0) count--;
        records.reset(new class_record *[static_cast<size_t>(count > 0 ? count : 1)]);
        for (long i = 0; i < count; i++) records[i] = make_class_and_rep(cv->value.String[i], ev);
    }
};

}  // namespace

extern "C" {

// Runs the method for a frame whose arguments are already matched. When the .Call stands in
// standardGeneric, the generic's frame is that function's parent, so it is made current for the
// selection and the evaluation, and the starting frame is restored afterwards.
S_EXPORT s_object *S_c_use_method(s_object *name) {
    evaluator_record *ev = S_evaluator;
    s_object *n = is_name_object(name) ? name : make_name(string_value(name, ev), ev);
    long here = ev->cur_frame;
    const char *fname = cur_fun_name(here, 0, ev);
    if (fname && std::strcmp(fname, "standardGeneric") == 0) set_frame(frame_parent(here, ev), ev);
    // A frame is declared open already, so select_method matches nothing and never reads the call.
    // S_void can therefore stand in its place.
    int opened = 1;
    s_object *body = select_method(n, S_void, &opened, ev);
    if (!body) s_error(ev, "No method found for \"%s\"", n->value.Char);
    s_object *v = Eval(body, ev->cur_frame, ev);
    set_frame(here, ev);
    ev->visibility_given = 1;
    return v;
}

// Looks the method up without calling it, and gives the NULL object when the signature has none.
// S_c_eval_method_sig relies on that answer to tell a miss from a definition.
S_EXPORT s_object *S_c_select_method(s_object *name, s_object *classes, s_object *inherited) {
    evaluator_record *ev = S_evaluator;
    method_query q(name, classes, ev);
    s_object *def = method_def_signature(q.records.get(), q.count, nullptr, q.generic,
                                         logical_value(inherited, nullptr, ev), ev);
    return def ? def : blt_in_NULL;
}

S_EXPORT s_object *S_c_select_method_sig(s_object *name, s_object *classes) {
    evaluator_record *ev = S_evaluator;
    method_query q(name, classes, ev);
    return method_sig_signature(q.records.get(), q.count, nullptr, q.generic, ev);
}

S_EXPORT s_object *S_c_eval_method_sig(s_object *name, s_object *classes, s_object *arguments,
                                       s_object *call) {
    evaluator_record *ev = S_evaluator;
    // Taken before new_frame changes the current frame. The new frame hangs from the caller of the
    // running function, so unevaluated arguments are looked up where that caller wrote them.
    long parent = frame_parent(ev->cur_frame, ev);
    long f = new_frame(arguments, call, nullptr, ev);
    set_frame_parent(f, parent, ev);
    s_object *method = S_c_select_method(name, classes, blt_in_TRUE);
    s_object *body = nullptr;
    if (method && method != blt_in_NULL && method->mode != S_MODE_NULL)
        function_and_body(method, &body, nullptr, nullptr, ev);
    // When the proposed signature has no method, the ordinary selection on the actual arguments
    // decides. The frame just made already holds them, hence opened is 1.
    if (!body) {
        int opened = 1;
        body = select_method(make_name(string_value(name, ev), ev), call, &opened, ev);
    }
    if (!body) s_error(ev, "Unable to select the proposed method for \"%s\"", string_value(name, ev));
    s_object *v = Eval(body, f, ev);
    if (return_pending(f, ev)) {
        v = return_value_of(f, ev);
        set_return_value(f, S_void, ev);
    }
    return pop_frame(v, ev);
}

// Runs the method for its effects alone: the value goes through pop_frame and is dropped, and the
// result is S_void.
S_EXPORT s_object *S_c_frame_method(s_object *name, s_object *arguments, s_object *call) {
    evaluator_record *ev = S_evaluator;
    new_frame(arguments, call, nullptr, ev);
    pop_frame(S_c_use_method(name), ev);
    return S_void;
}

S_EXPORT s_object *s_find_this_method(s_object *frame, s_object *want_method, s_object *deflt) {
    evaluator_record *ev = S_evaluator;
    long here = ev->cur_frame;
    long f = long_value(frame, nullptr, ev);
    set_frame(f, ev);
    const char *fname = cur_fun_name(f, 0, ev);
    if (!fname || !*fname)
        s_error(ev, "no function name defined in the .Call to \"s_find_this_method\"");
    s_object *call = frame_call_entry(f, ev);
    // The function's name and call are read while frame f is current. Then its parent is made
    // current, so that a frame opened by select_method for the same call hangs from the original
    // caller.
    set_frame(frame_parent(f, ev), ev);
    int opened = 0;
    s_object *body = select_method(make_name(fname, ev), call, &opened, ev);
    s_object *result;
    if (!logical_value(want_method, nullptr, ev)) {
        // The signature is a local of the frame select_method opened, so it must be read before
        // that frame is popped. An empty character vector answers when there is no frame or no
        // signature in it.
        s_object *sig = opened ? local_value(".Signature", ev) : nullptr;
        result = sig ? sig : alcvec(S_MODE_CHAR, 0, ev);
    } else {
        result = body ? body : deflt;
    }
    if (opened) result = pop_frame(result, ev);
    set_frame(here, ev);
    return result;
}

S_EXPORT s_object *S_c_eval_in_frame(s_object *expression, s_object *arguments) {
    evaluator_record *ev = S_evaluator;
    s_object *e = expression;
    if (!e || !mode_is_recursive(e->mode))
        s_error(ev, "object of class \"%s\" can't be coerced to expression", class_name_of(expression));
    // The two elements have different roles: element 0 is the expression to evaluate and element 1
    // is the call recorded for the new frame.
    if (e->length != 2)
        s_error(ev, "The expression in S_c_eval_in_frame has length %ld, should be 2",
                static_cast<long>(e->length));
    long f = new_frame(arguments, e->value.tree[1], nullptr, ev);
    s_object *v = eval(e->value.tree[0], ev);
    (void)f;
    return pop_frame(v, ev);
}

// Opens a frame merely to have the call matched, without running a body. The result lists the
// frame object, the matched argument expressions and the definition. The expressions are copied
// because they belong to the frame that is about to go.
S_EXPORT s_object *S_c_fun_args(s_object *function, s_object *call) {
    evaluator_record *ev = S_evaluator;
    name_table *formals = nullptr;
    s_object *def = function_and_body(function, nullptr, nullptr, &formals, ev);
    if (!def) s_error(ev, "Invalid object supplied as function");
    long f = match_call_args(def, call, 0, formals, ev);
    s_object *elements[3] = {ev->cur_frame_obj, copy_data(frame_f_args(f, ev), nullptr, ev), def};
    s_object *result = new_node(S_MODE_LIST, 3, elements, ev);
    return pop_frame(result, ev);
}

S_EXPORT s_object *S_do_dotCall(s_object *call) {
    evaluator_record *ev = S_evaluator;
    if (!call || !mode_is_recursive(call->mode))
        s_error(ev, "Invalid form for an explicit call to .Call");
    // The same elements are put under a TOK_DOT_CALL head, which is the form eval_dot_call reads:
    // the routine at 0 and its arguments after it. Evaluation in the parent frame lets their names
    // be found where the call was written.
    s_object *node = alcvec(TOK_DOT_CALL, call->length, ev);
    for (long i = 0; i < call->length; i++) node->value.tree[i] = call->value.tree[i];
    s_object *v = Eval(node, frame_parent(ev->cur_frame, ev), ev);
    return pop_frame(v, ev);
}

}  // extern "C"

// ---- .Call ------------------------------------------------------------------------------------

namespace {

// The number of arguments kept on the stack, not a limit: eval_dot_call and dot_call both turn to
// the heap from the 51st on.
constexpr long FIXED_CALL_ARGUMENTS = 50;

// Flags are recycled over the arguments: with COPY = c(F, T), the third argument has i = 2, and 2
// % 2 = 0 gives F. Without flags the answer is true, so arguments are protected unless told
// otherwise.
bool flag_of(s_object *flags, long i) {
    if (!flags || flags->length < 1 || !flags->value.Long) return true;
    return flags->value.Long[i % flags->length] != 0;
}

// Recycled like the COPY= flags. Null means that no class is asked for.
const char *class_of_flags(s_object *classes, long i) {
    if (!classes || classes->mode != S_MODE_CHAR || classes->length < 1) return nullptr;
    return classes->value.String[i % classes->length];
}

}  // namespace

extern "C" S_EXPORT void s_trace_dot_call(int *value) {
    if (value) {
        // A value of 0 or more becomes the new setting, and a negative one merely asks. In both
        // cases *value returns the setting now in force, so a caller who wants to restore the old
        // one must ask before setting.
        int &setting = eval_st().trace_dot_call;
        if (*value >= 0) setting = *value;
        *value = setting;
    }
}

namespace {

// The routine record of a .Call form's element 0: its own when it is an
// internal symbol, else the record of the routine it names (a string, or
// code giving one, evaluated in frame f).  An internal symbol read without
// its record (a function read from a database) keeps it from now on; the
// record follows dyn.load, dyn.unload and redefinitions itself.
entry_point *dot_call_record(s_object *sym, long f, evaluator_record *ev) {
    if (sym && sym->Class == s_internal_symbol_class()) {
        if (!sym->value.Ptr)
            sym->value.Ptr = s_entry_point_named(internal_routine_text(sym, ev), ENTRY_CALL, ev);
        return static_cast<entry_point *>(sym->value.Ptr);
    }
    // A string names the routine directly. A name or a call is evaluated first, and its value is
    // expected to give the text.
    s_object *x = sym && is_code(sym) ? Eval(sym, f, ev) : sym;
    return s_entry_point_named(internal_routine_text(x, ev), ENTRY_CALL, ev);
}

// A .Call form evaluated where no function's call names the reports (at
// top level) stands as the frame's quick call while it runs, so that its
// errors and warnings name the .Call(...) typed.  The words are restored
// when the form returns; an error leaves them as the unwinding set them.
struct reported_dot_call {
    evaluator_record *ev;
    s_object *name, *call;
    long frame;
    // The number of exceptions in flight when the object was built. The destructor finds a higher
    // number only when it is itself run by an unwinding, even if the .Call was started while
    // another exception was being handled.
    int exceptions;
    bool set = false;
    reported_dot_call(s_object *node, long f, evaluator_record *e)
        : ev(e), name(e->quick_name), call(e->quick_call), frame(e->quick_frame),
          exceptions(std::uncaught_exceptions()) {
        // A frame with a function's name already gives reports something to point to, so the words
        // are left alone and the destructor has nothing to restore.
        const char *named = cur_fun_name(f, 0, ev);
        if (named && *named) return;
        ev->quick_name = make_name(".Call", ev);
        ev->quick_call = node;
        ev->quick_frame = f;
        set = true;
    }
    ~reported_dot_call() {
        if (!set || std::uncaught_exceptions() > exceptions) return;
        ev->quick_name = name;
        ev->quick_call = call;
        ev->quick_frame = frame;
    }
    // A copy would have a destructor of its own and put the saved words back a second time,
    // possibly over newer ones.
    reported_dot_call(const reported_dot_call &) = delete;
    reported_dot_call &operator=(const reported_dot_call &) = delete;
};

}  // namespace

// Evaluates a .Call form in the current frame: finds the routine, evaluates the arguments in order
// and hands both to dot_call. The report guard is built first, so that errors in the look-up and
// in the arguments name this form too.
s_object *eval_dot_call(s_object *node, evaluator_record *ev) {
    long f = ev->cur_frame;
    reported_dot_call reporting(node, f, ev);
    entry_point *record = dot_call_record(element_at(node, 0), f, ev);
    void *address = entry_address(record, ev);
    const char *name = record->name ? record->name : "";
    if (!address) s_error(ev, "Attempt to invoke internal code \"%s\" not in load table", name);
    long n = node->length - 1;
    s_object *fixed[FIXED_CALL_ARGUMENTS];
    s_object **values = fixed;
    // The heap array is released through the evaluator's own S_ok_free, which pairs with
    // S_ok_calloc. Holding it in a unique_ptr covers the early return below and exceptions as
    // well.
    auto release = [ev](s_object **p) { S_ok_free(p, ev); };
    std::unique_ptr<s_object *[], decltype(release)> heap(nullptr, release);
    if (n > FIXED_CALL_ARGUMENTS) {
        values = static_cast<s_object **>(S_ok_calloc(static_cast<size_t>(n), sizeof(s_object *), ev));
        heap.reset(values);
    }
    for (long i = 0; i < n; i++) {
        s_object *a = node->value.tree[i + 1];
        values[i] = Eval(a, f, ev);
        // An argument that executed return() ends the whole form: later arguments are not
        // evaluated and the routine is not called. The frame's return value is left pending for
        // the code that runs the body.
        if (return_pending(f, ev)) return S_void;
    }
    s_object *last = n > 0 ? node->value.tree[n] : nullptr;
    // Only the last argument's tag is looked at. In .Call("r", x, y, COPY = a, CLASSES = b) there
    // are 4 values; dot_call takes the fourth as classes and the third as copy, and the routine
    // receives 2.
    int classes = last && last->name && std::strcmp(last->name, "CLASSES") == 0;
    ev->visible = 1;
    s_object *result = dot_call(record, address, name, values, n, classes, ev);
    // A routine that settled the visibility itself keeps its choice, and the flag is cleared for
    // the next call. Otherwise the result is visible, whatever evaluation inside the routine left
    // behind.
    if (ev->visibility_given) ev->visibility_given = 0;
    else ev->visible = 1;
    if (s_check_on(ev))
        if (const char *problem = check_object(result, ev))
            s_error(ev, "bad object returned from .Call to \"%s\": %s", name, problem);
    return result;
}

namespace {
s_object *dot_call(entry_point *record, void *routine, const char *name, s_object **arguments,
                   long count, int copy_classes, evaluator_record *ev) {
    s_object *copy = nullptr, *classes = nullptr;
    if (copy_classes) {
        if (count < 2)
            s_error(ev, "Invalid use of \"CLASSES=\" or \"COPY=\" in .Call: too few arguments");
        classes = arguments[count - 1];
        copy = arguments[count - 2];
        // An empty or NULL value for either argument counts as not given, so one can be supplied
        // without the other.
        if (classes && (classes->length == 0 || classes->mode == S_MODE_NULL)) classes = nullptr;
        if (copy && (copy->length == 0 || copy->mode == S_MODE_NULL)) copy = nullptr;
        if (copy) copy = coevec(copy, S_MODE_LGL, 0, 1, ev);
        if (classes) classes = coevec(classes, S_MODE_CHAR, 0, 1, ev);
        count -= 2;
    }
    entry_point *stored = record ? record : s_entry_point_named(name, ENTRY_CALL, ev);
    pending_argument_count pending(stored, ev);
    if (!record) {
        record = s_merge_interface_info(stored, ENTRY_CALL, count, copy, classes, nullptr, ev);
        if (record && record->name) name = record->name;
    }
    // The session's setting and the routine's own are combined bit by bit. A nonzero result prints
    // the opening line; bit 2 adds the COPY= and CLASSES= values, the reference counts and a note
    // for each copy made.
    int trace = eval_st().trace_dot_call | (record ? record->trace : 0);
    S_newio_stream *out = ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
    if (trace && out) {
        S_newio_fprintf(out, "Tracing .Call to \"%s\" with %ld arguments\n", name, count);
        if (trace & 2) {
            if (copy) {
                S_newio_fputs("COPY= argument: ", out);
                for (long i = 0; i < copy->length; i++)
                    S_newio_fputs(copy->value.Long[i] ? " T" : " F", out);
                S_newio_fputs("\n", out);
            } else {
                S_newio_fputs("No COPY= argument given\n", out);
            }
            if (classes) {
                S_newio_fputs("CLASSES= argument: ", out);
                for (long i = 0; i < classes->length; i++)
                    S_newio_fprintf(out, " %s", classes->value.String[i]);
                S_newio_fputs("\n", out);
            } else {
                S_newio_fputs("No CLASSES= argument given\n", out);
            }
            S_newio_fputs("reference counts of arguments=", out);
            for (long i = 0; i < count; i++)
                S_newio_fprintf(out, " %d", static_cast<int>(get_ref_count(arguments[i], ev)));
            S_newio_fputs("\n", out);
        }
    }
    // The routine's declared interface is attached before the call's own COPY= and CLASSES= are
    // merged into it, because the merge works on the record. What counts below is then read from
    // the record and not from the call.
    if (record && !record->has_interface) add_interface_info_to_entry_point(record, ev);
    if (record && (copy || classes))
        record = s_merge_interface_info(record, ENTRY_CALL, count, copy, classes, nullptr, ev);
    s_object *want_copy = record ? record->copy : copy;
    s_object *want_classes = record ? record->classes : classes;
    s_object *fixed[FIXED_CALL_ARGUMENTS];
    std::unique_ptr<s_object *[]> large;
    s_object **args = fixed;
    if (count > FIXED_CALL_ARGUMENTS) {
        large.reset(new s_object *[static_cast<size_t>(count)]);
        args = large.get();
    }
    s_object *fo = ev->cur_frame_obj;
    // In a replacement's frame the first argument is the object being replaced. It goes on as it
    // stands and is not passed through s_header_for_object.
    bool replacement_frame = fo && fo->Class == s_replace_class();
    for (long i = 0; i < count; i++) {
        s_object *a = arguments[i];
        s_object *h = i == 0 && replacement_frame ? a : s_header_for_object(a, nullptr, ev);
        const char *cls = class_of_flags(want_classes, i);
        class_record *target = cls && std::strcmp(cls, "ANY") != 0 ? make_s_class(cls, 1, ev) : nullptr;
        // Three cases in order: an argument needing another class is converted whatever its COPY
        // flag says; one with COPY false is passed as it is, so a write by the routine reaches the
        // caller's object; the rest are protected first.
        if (target && target != h->Class) {
            // Protection comes before the conversion, so as_class works on the protected object
            // and not on one that others may share. If it returns null, the protected object is
            // passed.
            s_object *p = s_protect_object(h, ev);
            if (p != h && (trace & 2) && out) S_newio_fprintf(out, "Argument %ld copied (for conversion to new class)\n", i + 1);
            s_object *converted = as_class(p, target, 0, ev);
            if (converted && converted != p && (trace & 2) && out)
                S_newio_fprintf(out, "Argument %ld copied during conversion to new class\n", i + 1);
            h = converted ? converted : p;
        } else if (want_copy && !flag_of(want_copy, i)) {
            // passed as it is
        } else {
            // s_protect_object may return the same object or a copy. Comparing the two pointers is
            // how the trace knows that a copy was made.
            s_object *p = s_protect_object(h, ev);
            if (p != h && (trace & 2) && out) S_newio_fprintf(out, "Argument %ld copied\n", i + 1);
            h = p;
        }
        args[i] = h;
    }
    // Comes after the loop, since a conversion can still raise an error. The routine counts as
    // called only when its arguments are complete.
    pending.called();
    return do_call(routine, name, args, count, ev);
}
}  // namespace
