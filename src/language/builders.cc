// Parse-tree builders: the nodes of the grammar's productions, the special
// forms of calls to functions named with a leading "." (.Internal, .Call,
// .S), signed-constant and complex folding, braced blocks with comments and
// free-standing else lines, and the general element routines append_el and
// delete_el.
//
// A builder at work sets the parser's error context; an error that unwinds
// it is then reported once more as a "Parsing problem" naming that context.
// A builder's own fault goes through parse_fault (the context is cleared
// first, so it is reported only once).
#include "language/builders.h"

#include "storage/storage.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "language/replace_expr.h"
#include "language/deparse.h"
#include "language/language_state.h"
#include "language/lexer.h"
#include "language/parse_state.h"
#include "language/language.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Builds and rewrites parse-tree nodes, in which the meaning of an operand depends on its slot in
// value.tree. do_fcall puts the function in slot 0 and passes dotted names to special_call_form,
// which can lead on to internal_form, make_c_call or version2_to_Internal. add_statement collects
// the statements of a block, and do_lbrace then joins each free-standing else to the if before it.
// Builders share the parse state's error context, managed by builder_context, and the .S template
// cached in the language state. Nodes are often changed in place but may also be replaced, so
// callers go on with the returned pointer.
s_object *special_call_form(s_object *call, const char *function, evaluator_record *ev);
s_object *internal_flag_arg(s_object *x, evaluator_record *ev);
// The forms of calls to functions whose names start with ".".
s_object *internal_index_arg(s_object *x, evaluator_record *ev);
// Attaches the else node at block[index + 1] to the open if of block[index].
void attach_else(s_object *block, long index, s_object *else_node, evaluator_record *ev);
// 1 when an open if along the right edge of node took the else's expression.
int find_if_for_else(s_object *node, s_object *else_node, evaluator_record *ev);
// The clean-up run when an error unwinds a builder: reports the builder's
// context as a "Parsing problem".
void parse_error_handler(evaluator_record *ev);

// ---- the builders' error context -------------------------------------------

class builder_context {
  public:
    // The previous context is saved because builders nest: version2_to_Internal can run inside
    // do_fcall, and do_fcall's context must be back in place once the inner builder ends normally.
    builder_context(const char *text, s_object *involved, evaluator_record *ev)
        : ps_(current_parse_state()), ev_(ev), saved_(ps_->context), saved_object_(ps_->context_object),
          exceptions_(std::uncaught_exceptions()) {
        ps_->context = text;
        ps_->context_object = involved;
    }
    ~builder_context() {
        // The count is compared with the one taken at construction, so a builder that runs while
        // an older exception is already unwinding isn't mistaken for a failing one.
        if (std::uncaught_exceptions() > exceptions_) {
            // An error is unwinding this builder; report its context once.
            if (ps_->context) {
                // An exception that left this destructor during unwinding would end the program,
                // so anything thrown while reporting is dropped here.
                try {
                    parse_error_handler(ev_);
                } catch (...) {
                }
            }
            // Cleared, not restored: outer builders unwound by the same error then find no context
            // and stay silent, so only the innermost one reports.
            ps_->context = nullptr;
            ps_->context_object = nullptr;
            return;
        }
        ps_->context = saved_;
        ps_->context_object = saved_object_;
    }
    builder_context(const builder_context &) = delete;
    builder_context &operator=(const builder_context &) = delete;

  private:
    parse_state *ps_;
    evaluator_record *ev_;
    const char *saved_;
    s_object *saved_object_;
    int exceptions_;
};

bool check_on(evaluator_record *ev) { return ev && ev->options && ev->options->check; }

bool has_tag(const s_object *x) { return x && x->name && *x->name; }

const char *builder_class_name(const s_object *x) {
    return x && x->Class && x->Class->name ? x->Class->name : "";
}

bool is_name(const s_object *x) { return x && x->mode == TOK_NAME; }
// x must not be null; callers test it with is_name first. A node without text reads as an empty
// string.
const char *name_text(const s_object *x) { return x->value.Char ? x->value.Char : ""; }

// A fresh header copied from value, tagged with name.
s_object *tagged(s_object *value, const char *name, evaluator_record *ev) {
    s_object *h = New_vector(ev);
    // The work is done on a new header because value may be a shared constant such as blt_in_NULL,
    // which must not receive a tag. The name is set after the copy, so the copy can't overwrite
    // it.
    copy_header(h, value);
    h->name = make_name(name, ev)->value.Char;
    return h;
}

// Changes x itself, and sets mode and class together so that the two don't disagree.
s_object *with_mode(s_object *x, long mode, evaluator_record *ev) {
    x->mode = static_cast<int32_t>(mode);
    x->Class = token_class(mode, ev);
    return x;
}

// A call that prints as an operator: an open if at its right edge may take
// an else.
bool is_operator_call(s_object *call) {
    // The function takes slot 0, so a call needs length 2 to have an operand. The length goes to
    // op_action along with the name, since one name can be a unary or a binary operator.
    if (!call || call->mode != TOK_CALL || call->length < 2) return false;
    s_object *f = call->value.tree[0];
    return is_name(f) && op_action(name_text(f), call->length) != 0;
}

// The NA-safe negation of one element.
void negate_double(double *d) {
    uint32_t w[2];
    std::memcpy(w, d, sizeof w);
    // NA is a bit pattern filling both words. Changing the sign would alter one of its bits and
    // the value would no longer be recognized as missing.
    if (w[0] == na_pattern && w[1] == na_pattern) return;
    *d = -*d;
}

}  // namespace

// Raises a builder's own error with a printf-style message. Callers count on it not returning:
// internal_flag_arg, for example, reads its converted value right after the null test that leads
// here.
void parse_fault(evaluator_record *ev, const char *format, ...) {
    char small[512];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    std::string text;
    if (n >= 0 && static_cast<size_t>(n) >= sizeof small) {
        text.resize(static_cast<size_t>(n) + 1);
        // The argument list was used up by the first vsnprintf, so it has to be started again for
        // the second. The string is one byte longer during the call, for the terminator, and is
        // cut back afterwards.
        va_start(ap, format);
        std::vsnprintf(text.data(), text.size(), format, ap);
        va_end(ap);
        text.resize(static_cast<size_t>(n));
    } else {
        text = n >= 0 ? small : format;
    }
    parse_state *ps = current_parse_state();
    // Must come before the error is raised; otherwise the builder_context being unwound would
    // report the same fault a second time.
    ps->context = nullptr;
    ps->context_object = nullptr;
    set_error_buf(text.c_str(), ev);
    Syyerror(ev->error_buf, ev);
    s_error_text(ev->error_buf, ev);
}

namespace {

void parse_error_handler(evaluator_record *ev) {
    parse_state *ps = current_parse_state();
    const char *context = ps->context ? ps->context : "";
    s_object *involved = ps->context_object;
    // Both fields are copied and cleared before any reporting, so an error raised by the report
    // itself finds no context left to report.
    ps->context = nullptr;
    ps->context_object = nullptr;
    set_error_buf(context, ev);
    Syyerror(ev->error_buf, ev);
    s_report("Parsing problem", ev->error_buf, involved, "stop", ev->stdout_stream, ev);
}

}  // namespace

// ---- simple nodes ------------------------------------------------------------

s_object *alc1(long mode, s_object *e1, evaluator_record *ev) {
    s_object *x = alcvec(mode, 1, ev);
    x->value.tree[0] = e1;
    return x;
}

s_object *alc2(long mode, s_object *e1, s_object *e2, evaluator_record *ev) {
    // The component checks run only when the check option is on; without it the children are
    // stored as given.
    if (check_on(ev)) {
        Sanity(e1, "first component to alc2", ev);
        Sanity(e2, "second component to alc2", ev);
    }
    s_object *x = alcvec(mode, 2, ev);
    x->value.tree[0] = e1;
    x->value.tree[1] = e2;
    return x;
}

s_object *alc3(long mode, s_object *e1, s_object *e2, s_object *e3, evaluator_record *ev) {
    if (check_on(ev)) {
        Sanity(e1, "first component to alc3", ev);
        Sanity(e2, "second component to alc3", ev);
        Sanity(e3, "third component to alc3", ev);
    }
    s_object *x = alcvec(mode, 3, ev);
    x->value.tree[0] = e1;
    x->value.tree[1] = e2;
    x->value.tree[2] = e3;
    return x;
}

s_object *alcf(const char *function, s_object *arg, evaluator_record *ev) {
    // A null function or argument takes no slot: alcf("-", x) gives a call of length 2, while a
    // null function leaves the argument in slot 0.
    long n = (function ? 1 : 0) + (arg ? 1 : 0);
    s_object *x = alcvec(TOK_CALL, n, ev);
    long i = 0;
    if (function) x->value.tree[i++] = alc_name(function, ev);
    if (arg) x->value.tree[i] = arg;
    return x;
}

s_object *alcchar(const char *text, evaluator_record *ev) {
    s_object *x = alcvec(S_MODE_CHAR, 1, ev);
    x->value.String[0] = c_s_cpy(text, ev);
    // Permanent in the allocation frame, so evaluation never changes it in place.
    s_object *fo = get_frame_pointer(ev->alloc_frame, ev);
    // Without a usable allocation frame, the string is tied to the constants' frame instead.
    if (!fo || fo == blt_in_NULL) fo = cons_frame;
    set_perm_ref(x, fo, ev);
    return x;
}

// ---- assignments, return, calls ----------------------------------------------

s_object *do_assign(long mode, s_object *target, s_object *value, evaluator_record *ev) {
    builder_context ctx("(assignment)", target, ev);
    // A quoted target means the name it spells, so "x" <- 1 builds the same node as x <- 1.
    if (target && target->mode == S_MODE_CHAR && target->length > 0)
        target = alc_name(target->value.String[0], ev);
    // Built-in constants can't be assigned to. The = form is let through because inside a call it
    // is no assignment: do_fcall turns f(T = 1) into an argument tagged T.
    if (is_name(target) && mode != TOK_EQ_ASSIGN && cons_object(name_text(target), ev))
        parse_fault(ev, "The name \"%s\" is reserved -- assignments to it are not allowed",
                    name_text(target));
    return alc2(mode, target, value, ev);
}

s_object *do_return(s_object *args, evaluator_record *ev) {
    args = clean_list(args, ev);
    with_mode(args, TOK_RETURN, ev);
    // With two or more values, a plain name without a tag is tagged with itself, so return(a, b)
    // gives elements named a and b. A single value is left untagged. The tag shares the name's
    // text and isn't a copy.
    if (args->length >= 2)
        for (long i = 0; i < args->length; i++) {
            s_object *a = args->value.tree[i];
            if (is_name(a) && !has_tag(a)) a->name = a->value.Char;
        }
    return args;
}

// Turns an argument list into a call. args must not be null, and it is changed on the way: name =
// value nodes become tagged values before the function is inserted in front.
s_object *do_fcall(s_object *args, s_object *function, evaluator_record *ev) {
    builder_context ctx("(function call)", function, ev);
    if (function && function->mode == S_MODE_CHAR && function->length > 0)
        function = alc_name(function->value.String[0], ev);
    bool dots = false;
    for (long i = 0; i < args->length; i++) {
        s_object *a = args->value.tree[i];
        // An argument a = 1 arrives as an assignment node with the name in slot 0 and the value in
        // slot 1. It is replaced by the value tagged a; a is updated as well, so the test for ...
        // below also sees the value in x = ....
        if (a && a->mode == TOK_EQ_ASSIGN && a->length >= 2 && is_name(a->value.tree[0]))
            args->value.tree[i] = a = tagged(a->value.tree[1], name_text(a->value.tree[0]), ev);
        if (is_name(a) && std::strcmp(name_text(a), "...") == 0) dots = true;
    }
    // From here on the arguments begin at slot 1, which is the layout special_call_form and the
    // routines behind it expect.
    s_object *call = append_el(args, 0, function, ev);
    if (is_name(function) && name_text(function)[0] == '.')
        call = special_call_form(call, name_text(function), ev);
    // The wrapper goes on last, so it encloses the rewritten node and not the plain call.
    if (dots) call = alc1(TOK_DOTS_CALL, call, ev);
    return call;
}

s_object *do_op_list(const char *op, s_object *first, s_object *args, evaluator_record *ev) {
    // first becomes the leading argument here, and do_fcall then puts the operator before it, so
    // the order is operator, first, then the rest.
    args = append_el(args, 0, first, ev);
    return do_fcall(args, alc_name(op, ev), ev);
}

s_object *clean_list(s_object *args, evaluator_record *ev) {
    if (check_on(ev)) Sanity(args, "argument list in clean_list", ev);
    if (args && args->length == 1) {
        s_object *a = args->value.tree[0];
        // An empty argument list is held as one missing argument, and setting the length to 0
        // makes it really empty. A tagged missing argument stays, as does a list with two or more.
        if (a && a->mode == TOK_MISSING && !has_tag(a)) args->length = 0;
    }
    return args;
}

// ---- special call forms ----------------------------------------------------------

namespace {

// Settles the flag of a .Internal while parsing where it can. A usable logical constant is
// returned as it is, the names T, F, TRUE and FALSE become the built-in constants, and other code
// is left for evaluation. The remaining constants are converted, and one that gives no logical
// value or NA is a fault.
s_object *internal_flag_arg(s_object *x, evaluator_record *ev) {
    if (x->length == 0)
        parse_fault(ev, "can't interpret object of length 0 and class \"%s\" as a logical value",
                    builder_class_name(x));
    // A logical NA doesn't pass here; it goes on to the conversion below and is refused by the
    // missing-value test.
    if (x->mode == S_MODE_LGL && static_cast<uint32_t>(x->value.Long[0]) != na_pattern) return x;
    if (is_name(x)) {
        const char *t = name_text(x);
        if (std::strcmp(t, "F") == 0 || std::strcmp(t, "FALSE") == 0) return blt_in_FALSE;
        if (std::strcmp(t, "T") == 0 || std::strcmp(t, "TRUE") == 0) return blt_in_TRUE;
    }
    if (is_code_mode(x->mode)) return x;
    std::string cls = builder_class_name(x);
    s_object *y = coevec(x, S_MODE_LGL, 0, 1, ev);
    if (!y || y->length == 0) parse_fault(ev, "Can't evaluate object of class \"%s\" as a logical", cls.c_str());
    if (static_cast<uint32_t>(y->value.Long[0]) == na_pattern)
        parse_fault(ev, "object of class \"%s\" gives a missing value where logical needed", cls.c_str());
    return y;
}

s_object *internal_index_arg(s_object *x, evaluator_record *ev) {
    if (x->length == 0) parse_fault(ev, "No data to interpret as a number");
    // An integer constant passes unchanged and code is left for evaluation; another constant, such
    // as the double 3, is converted to integer.
    if (x->mode == S_MODE_INT && static_cast<uint32_t>(x->value.Long[0]) != na_pattern) return x;
    if (is_code_mode(x->mode)) return x;
    s_object *y = coevec(x, S_MODE_INT, 0, 1, ev);
    if (!y || y->length == 0 || static_cast<uint32_t>(y->value.Long[0]) == na_pattern)
        parse_fault(ev, "The index (4th argument) in a .Internal must be a number");
    return y;
}

// Rewrites .Internal(expr, routine, flag, index, ...) as a node without the function name, so
// argument i moves from call slot i + 1 to node slot i. The first two arguments are required; the
// flag and the index are checked only when given.
s_object *internal_form(s_object *call, evaluator_record *ev) {
    long nargs = call->length - 1;
    if (nargs < 2) parse_fault(ev, "Second argument (the name of the C routine) missing");
    s_object **arg = call->value.tree + 1;
    s_object *node = alcvec(TOK_INTERNAL, nargs, ev);
    s_object *first = arg[0];
    // An assignment as first argument becomes a call to the replacement function. For dim(x) <- v,
    // the function name dim becomes dim<- and v goes into the last slot of the form.
    if (first && (first->mode == TOK_ASSIGN || first->mode == TOK_EQ_ASSIGN)) {
        s_object *form = s_replace_expression(first, ev);
        if (!form || form->mode != TOK_CALL || form->length < 1)
            parse_fault(ev, "Invalid assignment as first argument to .Internal");
        form->value.tree[form->length - 1] = first->value.tree[1];
        s_object *f = form->value.tree[0];
        // The function may be given as a name or as a string; both supply the text to which <- is
        // added.
        const char *ftext = is_name(f) ? name_text(f)
                            : (f && f->mode == S_MODE_CHAR && f->length > 0) ? f->value.String[0]
                                                                             : "";
        std::string replacement = std::string(ftext) + "<-";
        form->value.tree[0] = alc_name(replacement.c_str(), ev);
        first = form;
    }
    node->value.tree[0] = first;
    // The routine's name is resolved through the upcall table while parsing, so the node holds the
    // upcall's result and not the argument as written.
    node->value.tree[1] = upcalls().internal_symbol(arg[1], 0, ev);
    if (nargs >= 3) node->value.tree[2] = internal_flag_arg(arg[2], ev);
    if (nargs >= 4) node->value.tree[3] = internal_index_arg(arg[3], ev);
    for (long i = 4; i < nargs; i++) node->value.tree[i] = arg[i];
    // Uses the frame of the call that this node replaces.
    set_precious(node, call->frame, ev);
    return node;
}

s_object *version2_template(evaluator_record *ev) {
    // A reference to the cached pointer, so the assignment at the end fills the cache itself.
    s_object *&internal_template = language_st().internal_template;
    if (!internal_template) {
        // The template is used again by later calls, so its parts are allocated in the constants'
        // frame and not in the current one. The scope object limits this to the building of the
        // template.
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        s_object *t = alcf(".Internal", S_void, ev);
        t = append_el(t, -1, alcchar("call_S_Version2", ev), ev);
        set_perm_ref(t, cons_frame, ev);
        // Stored only once the template is complete, so an error while building leaves the cache
        // empty and the next call starts afresh.
        internal_template = t;
    }
    return internal_template;
}

s_object *special_call_form(s_object *call, const char *function, evaluator_record *ev) {
    if (std::strcmp(function, ".Internal") == 0) return internal_form(call, ev);
    if (std::strcmp(function, ".Call") == 0) return make_c_call(call, ev);
    if (std::strcmp(function, ".S") == 0) {
        // Absent arguments are passed on as S_void; version2_to_Internal then refuses a missing
        // first argument and takes the routine's name from the call when the second is missing.
        s_object *first = call->length > 1 ? call->value.tree[1] : S_void;
        s_object *second = call->length > 2 ? call->value.tree[2] : S_void;
        return version2_to_Internal(first, second, ev);
    }
    // Other names that start with a dot are ordinary functions, and their calls stay as they are.
    return call;
}

}  // namespace

// Builds the .Call node: routine, ordinary arguments in their order, then COPY and CLASSES. For
// .Call("r", a, COPY = k, b) there are 2 others, so the node has 1 + 2 + 2 = 5 slots: r, a, b,
// COPY and a NULL tagged CLASSES.
s_object *make_c_call(s_object *call, evaluator_record *ev) {
    long nargs = call->length - 1;
    if (nargs < 1) parse_fault(ev, "First argument to .Call (the name of the C routine) missing");
    s_object **arg = call->value.tree + 1;
    s_object *copy = nullptr, *classes = nullptr;
    long others = 0;
    // The first argument of each tag is the one moved to the end; a repeated
    // tag stays an ordinary argument.
    for (long i = 1; i < nargs; i++) {
        s_object *a = arg[i];
        if (!copy && has_tag(a) && std::strcmp(a->name, "COPY") == 0)
            copy = a;
        else if (!classes && has_tag(a) && std::strcmp(a->name, "CLASSES") == 0)
            classes = a;
    }
    for (long i = 1; i < nargs; i++)
        if (arg[i] != copy && arg[i] != classes) others++;
    // If one of the two tags is given, both slots are made, so that COPY is next to last and
    // CLASSES last. With neither, no slots are added.
    bool extra = copy || classes;
    s_object *node = alcvec(TOK_DOT_CALL, 1 + others + (extra ? 2 : 0), ev);
    s_object *routine = upcalls().internal_symbol(arg[0], 3, ev);
    set_precious(routine, call->frame, ev);
    node->value.tree[0] = routine;
    long k = 1;
    for (long i = 1; i < nargs; i++)
        if (arg[i] != copy && arg[i] != classes) node->value.tree[k++] = arg[i];
    if (extra) {
        // The filler is a tagged copy of NULL, so the shared NULL object itself gets no name.
        node->value.tree[k++] = copy ? copy : tagged(blt_in_NULL, "COPY", ev);
        node->value.tree[k++] = classes ? classes : tagged(blt_in_NULL, "CLASSES", ev);
    }
    return node;
}

// Turns .S(f(x), routine) into a .Internal call of call_S_Version2 by building f("zroutine", x)
// and placing it in the cached template. The first argument must be a call, possibly wrapped
// because it contains ....
s_object *version2_to_Internal(s_object *first, s_object *second, evaluator_record *ev) {
    builder_context ctx("(Version 2 interface call)", first, ev);
    bool wrapped = first && first->mode == TOK_DOTS_CALL && first->length > 0;
    // The wrapper is taken off so that the call's slots can be read, and a new one is put round
    // the rebuilt call below.
    s_object *inner = wrapped ? first->value.tree[0] : first;
    if (!inner || inner->mode != TOK_CALL || inner->length < 1)
        parse_fault(ev, "invalid call to Version 2 function");
    s_object *fn = inner->value.tree[0];
    std::string routine;
    // The routine's name comes from the second argument's tag if it has one, then from the called
    // function if the second argument is missing, and otherwise from the second argument's string
    // value.
    if (second && has_tag(second)) {
        routine = second->name;
    } else if (!second || second == S_void || second->mode == TOK_MISSING) {
        if (is_name(fn))
            routine = name_text(fn);
        else if (fn && fn->mode == S_MODE_CHAR && fn->length > 0)
            routine = fn->value.String[0];
        else if (const char *s = string_value(fn, ev))
            routine = s;
    } else if (const char *s = string_value(second, ev)) {
        routine = s;
    }
    char entry[8];
    // At most five characters of the name are used, so matrix gives zmatri. With the z and the
    // terminator that is 7 bytes, which fits in entry.
    std::snprintf(entry, sizeof entry, "z%.5s", routine.c_str());
    // One slot more than the inner call, because the entry name goes between the function and its
    // first argument.
    s_object *v2 = alcvec(TOK_CALL, inner->length + 1, ev);
    v2->value.tree[0] = fn;
    v2->value.tree[1] = alcchar(entry, ev);
    for (long i = 1; i < inner->length; i++) v2->value.tree[i + 1] = inner->value.tree[i];
    if (wrapped) v2 = alc1(TOK_DOTS_CALL, v2, ev);
    set_precious(v2, nullptr, ev);
    s_object *t = version2_template(ev);
    // The permanent template keeps no pointer into this frame, however the
    // form is left.
    struct slot_reset {
        s_object *t;
        ~slot_reset() { t->value.tree[1] = S_void; }
    } reset{t};
    // internal_form copies the pointer in this slot to a new node, so the template can be reset as
    // soon as the call returns.
    t->value.tree[1] = v2;
    return special_call_form(t, ".Internal", ev);
}

// ---- constants under prefix operators -----------------------------------------

s_object *alcuny(const char *op, s_object *x, evaluator_record *ev) {
    builder_context ctx("(unary operator)", x, ev);
    if (std::strcmp(op, "+") == 0) {
        // Unary plus changes nothing, so the constant itself is returned; unlike with minus, a
        // logical stays logical.
        switch (x->mode) {
            case S_MODE_LGL:
            case S_MODE_INT:
            case S_MODE_REAL:
            case S_MODE_DOUBLE:
            case S_MODE_COMPLEX:
                return x;
            default:
                return alcf(op, x, ev);
        }
    }
    if (std::strcmp(op, "-") == 0) {
        // The built-in constants fold too (-TRUE is -1), through a copy.
        if (is_name(x)) {
            s_object *c = cons_object(name_text(x), ev);
            if (c && c->length == 1 &&
                (c->mode == S_MODE_LGL || c->mode == S_MODE_INT || c->mode == S_MODE_DOUBLE))
                x = copy_lev(c, 0, nullptr, ev);
        }
        switch (x->mode) {
            case S_MODE_LGL:
            case S_MODE_INT:
                for (long i = 0; i < x->length; i++) {
                    int32_t &v = x->value.Long[i];
                    // NA stays NA, and INT32_MIN is left as it is because its negation doesn't fit
                    // in 32 bits.
                    if (static_cast<uint32_t>(v) != na_pattern && v != INT32_MIN) v = -v;
                }
                // A negated logical holds -1, which is no logical value, so mode and class change
                // to integer.
                if (x->mode == S_MODE_LGL) with_mode(x, S_MODE_INT, ev);
                return x;
            case S_MODE_REAL:
                for (long i = 0; i < x->length; i++) {
                    float &f = x->value.Float[i];
                    uint32_t w;
                    std::memcpy(&w, &f, sizeof w);
                    if (w != na_pattern) f = -f;
                }
                return x;
            case S_MODE_DOUBLE:
                for (long i = 0; i < x->length; i++) negate_double(&x->value.Double[i]);
                return x;
            case S_MODE_COMPLEX:
                for (long i = 0; i < x->length; i++) {
                    negate_double(&x->value.Complex[i].re);
                    negate_double(&x->value.Complex[i].im);
                }
                return x;
            default:
                return alcf(op, x, ev);
        }
    }
    return alcf(op, x, ev);
}

s_object *cmpx_op(s_object *a, const char *op, s_object *z, evaluator_record *ev) {
    (void)ev;
    // Folds a + z or a - z into one complex constant, reusing z. Null means that nothing was
    // folded, and z is then still unchanged, as each of these exits comes before the first write.
    if (!a || !z || z->mode != S_MODE_COMPLEX || z->length < 1 || a->length != 1) return nullptr;
    bool minus = std::strcmp(op, "-") == 0;
    s_complex &c = z->value.Complex[0];
    double re;
    double im = 0.0;
    switch (a->mode) {
        case S_MODE_LGL:
        case S_MODE_INT:
            if (static_cast<uint32_t>(a->value.Long[0]) == na_pattern) return nullptr;
            re = a->value.Long[0];
            break;
        case S_MODE_REAL:
            re = a->value.Float[0];
            break;
        case S_MODE_DOUBLE:
            re = a->value.Double[0];
            break;
        case S_MODE_COMPLEX:
            re = a->value.Complex[0].re;
            im = a->value.Complex[0].im;
            break;
        default:
            return nullptr;
    }
    // The sign belongs to z alone, so it is applied before the imaginary part of a is added:
    // (1+2i) - 3i gives 2 + (-3) = -1, that is 1-1i.
    if (minus) negate_double(&c.im);
    // A complex left side keeps its imaginary part: (1+2i) + 3i is 1+5i.
    c.re = re;
    c.im = im + c.im;
    return z;
}

// ---- blocks, statements and comments -------------------------------------------

s_object *join_comments(s_object *first, s_object *second, evaluator_record *ev) {
    // Either side may be null or, for the second, empty; the other is then returned itself and not
    // a copy.
    if (!first) return second;
    if (!second || second->length == 0) return first;
    return append_data(first, first->length, second->length, second->value.String, ev);
}

s_object *add_statement(s_object *list, s_object *comments, s_object *statement,
                        evaluator_record *ev) {
    if (!list) list = alcvec(TOK_LBRACE, 0, ev);
    // A missing statement adds no element to the block, but the list, created if need be, is still
    // returned.
    if (!statement || statement->mode == TOK_MISSING) return list;
    // The comments go in slot 0 and the statement in slot 1; do_lbrace and find_if_for_else look
    // for the statement in slot 1.
    if (comments && comments->length >= 1) statement = alc2(TOK_COMMENT_EXPR, comments, statement, ev);
    return append_el(list, -1, statement, ev);
}

s_object *check_function_body(s_object *body, s_object *comment, evaluator_record *ev) {
    // The tests come before the comment is wrapped round the body, since the wrapper's mode would
    // hide the assignment. They only warn; the body is kept as written.
    if (body && (body->mode == TOK_EQ_ASSIGN || body->mode == TOK_ASSIGN))
        s_warning(ev, "Function body is an assignment\n\t(won't have any effect)\n");
    else if (body && body->mode == TOK_LBRACE && body->length > 0 &&
             body->value.tree[body->length - 1] &&
             body->value.tree[body->length - 1]->mode == TOK_ASSIGN)
        s_warning(ev, "Last expression in function is an assignment\n\t(You probably wanted to return the "
                      "left-hand side)\n");
    if (comment && comment->length > 0) body = alc2(TOK_COMMENT_EXPR, comment, body, ev);
    return body;
}

namespace {

int find_if_for_else(s_object *node, s_object *else_node, evaluator_record *ev) {
    // Walks the right edge; each step goes one level down the tree.
    while (node) {
        // Each case goes to the slot that holds the construct's last expression: the value of an
        // assignment, the body of a loop or function, the last operand of an operator. Braces and
        // ordinary calls close off their contents, so they end the search.
        switch (node->mode) {
            case TOK_EQ_ASSIGN:
            case TOK_ASSIGN:
            case TOK_SUPER_ASSIGN:
            case TOK_COMMENT_EXPR:
            case TOK_WHILE:
                if (node->length < 2) return 0;
                node = node->value.tree[1];
                continue;
            case TOK_REPEAT:
                if (node->length < 1) return 0;
                node = node->value.tree[0];
                continue;
            case TOK_FOR:
                if (node->length < 3) return 0;
                node = node->value.tree[2];
                continue;
            case TOK_FUNCTION:
                if (node->length < 1) return 0;
                node = node->value.tree[node->length - 1];
                continue;
            case TOK_CALL:
                if (!is_operator_call(node)) return 0;
                node = node->value.tree[node->length - 1];
                continue;
            case TOK_IF:
                // This if already has its else, so only an open if inside that else can take
                // another: after if (a) b else if (c) d, a further else belongs to the if on c.
                if (node->length >= 3) {
                    node = node->value.tree[2];
                    continue;
                }
                if (node->length == 2) {
                    // The body is searched first, so the else goes to the nearest open if: in if
                    // (a) if (b) c it belongs to b. Only if nothing inside takes it does this if
                    // get it as its third slot.
                    if (find_if_for_else(node->value.tree[1], else_node, ev)) return 1;
                    // The result can be ignored because append_el extends a node of this kind in
                    // place and returns the same pointer.
                    append_el(node, -1, else_node->value.tree[0], ev);
                    return 1;
                }
                return 0;
            default:
                return 0;
        }
    }
    return 0;
}

void attach_else(s_object *block, long index, s_object *else_node, evaluator_record *ev) {
    // The index is -1 when the else is the first element of the block, with nothing before it to
    // attach to.
    if (index < 0) parse_fault(ev, "internal error: asked for element %ld as an \"else\"", index);
    if (!find_if_for_else(block->value.tree[index], else_node, ev))
        parse_fault(ev, "expression %ld is an \"else\" with no preceding \"if\"", index + 2);
}

}  // namespace

// Completes a braced block in place: a leading comment is wrapped round the first statement, and
// each free-standing else is moved into the open if of the statement before it.
s_object *do_lbrace(s_object *comment, s_object *block, evaluator_record *ev) {
    builder_context ctx("(in \"{ ... }\")", block, ev);
    if (comment && comment->length >= 1 && block->length > 0)
        block->value.tree[0] = alc2(TOK_COMMENT_EXPR, comment, block->value.tree[0], ev);
    long i = 0;
    while (i < block->length) {
        s_object *s = block->value.tree[i];
        if (s && s->mode == TOK_ELSE) {
            attach_else(block, i - 1, s, ev);
            // delete_el counts from 1, so i + 1 is the else itself. i does not advance, because
            // the next statement has moved into its slot: in [if, else, d], the second pass at i =
            // 1 looks at d.
            delete_el(block, i + 1, ev);
            continue;
        }
        if (i > 0 && s && s->mode == TOK_COMMENT_EXPR && s->length >= 2 && s->value.tree[1] &&
            s->value.tree[1]->mode == TOK_ELSE) {
            attach_else(block, i - 1, s->value.tree[1], ev);
            // The comment that stood before the else is kept by wrapping it round the whole
            // preceding statement, which now contains the else. The wrapper doesn't hide the if
            // from a later search, which steps through it.
            block->value.tree[i - 1] = alc2(TOK_COMMENT_EXPR, s->value.tree[0], block->value.tree[i - 1], ev);
            delete_el(block, i + 1, ev);
            continue;
        }
        i++;
    }
    return block;
}

// ---- general element routines ----------------------------------------------------

s_object *append_el(s_object *object, long position, s_object *element, evaluator_record *ev) {
    if (!object || object == S_void || object->mode == TOK_MISSING) object = alcvec(S_MODE_LIST, 0, ev);
    switch (object->mode) {
        case S_MODE_NULL:
        case TOK_BREAK:
        case TOK_SEMICOLON:
        case TOK_NEXT:
        case TOK_SYSTEM_FUNCTION:
            s_error(ev, "Invalid mode to append new data");
        default:
            break;
    }
    if (position < 0) position = object->length;

    if (mode_is_atomic(object->mode)) {
        if (element && mode_is_atomic(element->mode)) {
            s_object *data = element;
            // The element may be bound elsewhere: its values are converted in a copy.
            if (data->mode != object->mode) data = coevec(data, object->mode, 0, 1, ev);
            long where = position < object->length ? position : object->length;
            if (position > object->length) where = position;
            return append_data(object, where, data->length, data->value.Ptr, ev);
        }
        // Atomic data can't hold a node as an element, so the two become a list, with the old
        // object whole as one member. At position 0 the new element comes first, otherwise second.
        s_object *pair = alcvec(S_MODE_LIST, 2, ev);
        pair->value.tree[position == 0 ? 0 : 1] = element;
        pair->value.tree[position == 0 ? 1 : 0] = object;
        if (object->frame) {
            // The list now points to both parts, so each is counted as referenced in the object's
            // frame.
            incr_ref_count(element, 0, object->frame, ev);
            incr_ref_count(object, 0, object->frame, ev);
        }
        return pair;
    }

    long limit = max_length(object->mode);
    long old_length = object->length;
    // A position past the end lengthens the object up to it: length 3 and position 5 give 6, with
    // slots 3 and 4 as a gap.
    long new_length = (position > old_length ? position : old_length) + 1;
    if (new_length > limit)
        s_error(ev, "Cannot append - data would have length greater than %ld", limit);

    // The change is made in place and would show through every other reference, so an object with
    // more than one is refused.
    long refs = get_ref_count(object, ev);
    if (refs >= 2)
        s_error(ev, "internal error: can't add element directly to object of class \"%s\" with multiple (%d) references",
                builder_class_name(object), static_cast<int>(refs));

    s_object *filler = mode_fills_void(object->mode) ? S_void : blt_in_NULL;
    if (new_length > object->nalloc) {
        // The old capacity is added as well, so repeated appends seldom reallocate: growing from 3
        // full slots to 4 allocates 4 + 3 + 4 = 11, cut to the mode's limit if necessary.
        long grown = new_length + object->nalloc + 4;
        if (grown > limit) grown = limit;
        object->value.Ptr = S_realloc_values(object->value.Ptr, grown, object->mode, object->length, ev);
        // The new slots get the filler at once, so the spare capacity holds no undefined pointers.
        for (long i = object->length; i < grown; i++) object->value.tree[i] = filler;
        object->nalloc = static_cast<int32_t>(grown);
    }
    // Slots in a gap before the position hold fresh copies of the filler.
    for (long i = old_length; i < position; i++) {
        s_object *f = New_vector(ev);
        *f = *filler;
        // Set after the structure copy, which brought the filler's own frame along.
        f->frame = object->frame;
        object->value.tree[i] = f;
    }

    if (element && refs == 1 && object->frame) {
        // An element from a newer frame than the object's goes into its frame.
        long object_frame = get_storage_frame(object, ev);
        long element_frame = get_storage_frame(element, ev);
        if (element_frame > object_frame && object_frame >= 0) {
            // The copy must be allocated in the object's frame; made in the newer one, it could go
            // away while the object still points to it.
            scoped_alloc_frame in_frame(object_frame, ev);
            element = copy_data(element, object->frame, ev);
        } else {
            incr_ref_count(element, 0, object->frame, ev);
        }
    }

    s_object **tree = object->value.tree;
    if (position < old_length)
        for (long i = old_length; i > position; i--) tree[i] = tree[i - 1];
    tree[position] = element;
    object->length = static_cast<int32_t>(new_length);
    return object;
}

// Removes the element at position, which counts from 1 here, unlike in append_el. A null object or
// a position outside 1 to length changes nothing. The object is changed in place and returned, so
// do_lbrace can ignore the result.
s_object *delete_el(s_object *object, long position, evaluator_record *ev) {
    if (!object || position < 1 || position > object->length) return object;
    if (mode_is_recursive(object->mode)) {
        del_comp(object, position, ev);
        return object;
    }
    if (!mode_is_atomic(object->mode)) return object;
    size_t size;
    switch (object->mode) {
        case S_MODE_LGL:
        case S_MODE_INT:
        case S_MODE_REAL: size = sizeof(int32_t); break;
        case S_MODE_DOUBLE: size = sizeof(double); break;
        case S_MODE_COMPLEX: size = sizeof(s_complex); break;
        case S_MODE_CHAR: size = sizeof(char *); break;
        default: parse_fault(ev, "Unknown mode for delete_el: \"%s\"", token_name(object->mode, ev));
    }
    char *base = static_cast<char *>(object->value.Ptr);
    size_t at = static_cast<size_t>(position - 1) * size;
    // Bytes after the removed element: deleting position 2 of 3 doubles gives at = 8 and tail = 8.
    // The two ranges can overlap, hence memmove. The allocation isn't reduced, only the length.
    size_t tail = static_cast<size_t>(object->length - position) * size;
    std::memmove(base + at, base + at + size, tail);
    object->length--;
    return object;
}

// Only forgets the pointer and frees nothing; the next .S call finds the cache empty and builds a
// new template.
void parse_buildersCleanup() { language_st().internal_template = nullptr; }
