// The evaluator tests' support: task context, evaluation of S text, value
// text, and the test-only .Internal routines with their S wrappers.
#include "eval_support.h"

#include <cstdio>
#include <vector>

#include "builtins/builtins.h"
#include "core/core.h"
#include "db/db.h"
#include "storage/storage.h"
#include "storage/storage_types.h"
#include "classes/classes.h"
#include "eval/argvalues.h"
#include "eval/eval_internal.h"

namespace eval_test {

namespace {

// The %g format keeps six significant digits and drops trailing zeros, so 120.0 becomes "120". A
// whole double and an integer of the same value therefore read alike in the expected texts.
std::string number_text(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// Gives null for a null list or an index at or past the end, which lets a routine test for an
// absent argument. The lower end is not checked, so i must be 0 or more.
s_object *arg(s_object *arglist, long i) {
    return arglist && i < arglist->length ? arglist->value.tree[i] : nullptr;
}

double as_double(s_object *x, evaluator_record *ev) { return double_value(x, ev); }

// Logicals count as numbers here, so arithmetic on TRUE is accepted, while character values, lists
// and NULL are not.
bool is_number_mode(long m) { return m == S_MODE_LGL || m == S_MODE_INT || m == S_MODE_DOUBLE; }

// Builds the one-element character vector "names" with which the routines below select that
// attribute in S_attribute.
s_object *names_text(evaluator_record *ev) {
    s_object *which = alcvec(S_MODE_CHAR, 1, ev);
    which->value.String[0] = make_name("names", ev)->value.Char;
    return which;
}

// list(...)
s_object *routine_list_impl(s_object *, s_object *arglist, evaluator_record *ev) {
    // The elements are what copy_data returns, and the tag is then set from the argument, so
    // list(a = 1) shows as list(a=1).
    long n = arglist->length;
    s_object *out = alcvec(S_MODE_LIST, n, ev);
    for (long i = 0; i < n; i++) {
        s_object *h = copy_data(arglist->value.tree[i], nullptr, ev);
        h->name = arglist->value.tree[i]->name;
        out->value.tree[i] = h;
    }
    return out;
}

// c(...) of atomic values: integer, double or character; names from tags.
s_object *routine_c(s_object *, s_object *arglist, evaluator_record *ev) {
    // The first pass settles the result's mode, its length and whether it has names, because the
    // vectors are allocated once. The widest mode is found by comparing mode numbers, which relies
    // on them rising from logical through integer and double to character.
    long mode = S_MODE_LGL, n = 0;
    bool named = false;
    for (long i = 0; i < arglist->length; i++) {
        s_object *a = arglist->value.tree[i];
        if (a->mode == S_MODE_NULL) continue;
        if (a->mode > mode) mode = a->mode;
        n += a->length;
        named = named || (a->name && *a->name);
    }
    // With no elements at all, as for c(), the result is the shared NULL object and not a vector
    // of length 0. The switch test for a value of length 0 depends on this.
    if (n == 0) return blt_in_NULL;
    s_object *out = alcvec(mode, n, ev);
    s_object *names = named ? alcvec(S_MODE_CHAR, n, ev) : nullptr;
    long k = 0;
    // The second pass coerces the arguments to the common mode and lays them end to end. For
    // c(c(1, 2), 3) k is 0 and 1 during the first argument and 2 during the second, while j starts
    // again at 0.
    for (long i = 0; i < arglist->length; i++) {
        s_object *a = coevec(arglist->value.tree[i], mode, 0, 1, ev);
        for (long j = 0; j < a->length; j++, k++) {
            if (mode == S_MODE_CHAR) out->value.String[k] = a->value.String[j];
            else if (mode == S_MODE_DOUBLE) out->value.Double[k] = a->value.Double[j];
            else out->value.Long[k] = a->value.Long[j];
            // The elements of an argument share its tag unchanged, with no number added: c(a =
            // c(1, 2), 3) gets the names "a", "a" and "".
            if (names) {
                const char *t = arglist->value.tree[i]->name;
                names->value.String[k] = make_name(t ? t : "", ev)->value.Char;
            }
        }
    }
    if (names) S_attribute(out, names_text(ev), names);
    return out;
}

// Arithmetic and comparison by internal_index: 1 + 2 - 3 * 4 == 5 < 6 >.
s_object *routine_arith(s_object *call, s_object *arglist, evaluator_record *ev) {
    // The operator is chosen by the index given in library_text: 1 is +, 2 is -, 3 is *, 4 is ==,
    // 5 is < and 6 is >. The result has one element whatever the lengths of the operands.
    s_object *a = arg(arglist, 0), *b = arg(arglist, 1);
    long op = ev->internal_index;
    // A missing second operand means the unary form: index 2 negates, and the other indexes pass
    // the value through as a double. This must come before the mode check, which reads b->mode and
    // would refuse a missing argument.
    if (!b || b->mode == TOK_MISSING) {
        s_object *r = alcvec(S_MODE_DOUBLE, 1, ev);
        r->value.Double[0] = op == 2 ? -as_double(a, ev) : as_double(a, ev);
        return r;
    }
    if (!is_number_mode(a->mode) || !is_number_mode(b->mode))
        s_error_call(call, ev, "Non-numeric argument to arithmetic");
    double x = as_double(a, ev), y = as_double(b, ev);
    if (op >= 4) {
        s_object *r = alcvec(S_MODE_LGL, 1, ev);
        r->value.Long[0] = op == 4 ? x == y : op == 5 ? x < y : x > y;
        return r;
    }
    // The result is an integer when neither operand is a double. The value is worked out in double
    // and then narrowed, so an integer result has to fit in 32 bits.
    bool integer = a->mode != S_MODE_DOUBLE && b->mode != S_MODE_DOUBLE;
    double v = op == 1 ? x + y : op == 2 ? x - y : x * y;
    s_object *r = alcvec(integer ? S_MODE_INT : S_MODE_DOUBLE, 1, ev);
    if (integer) r->value.Long[0] = static_cast<int32_t>(v);
    else r->value.Double[0] = v;
    return r;
}

// a:b of integers.
s_object *routine_colon(s_object *, s_object *arglist, evaluator_record *ev) {
    long from = long_value(arg(arglist, 0), nullptr, ev), to = long_value(arg(arglist, 1), nullptr, ev);
    // Both ends are included and the sequence may run downwards: 1:3 has 3 - 1 + 1 = 3 elements,
    // 3:1 has as many and gives 3, 2, 1, and 2:2 has one.
    long n = to >= from ? to - from + 1 : from - to + 1;
    s_object *r = alcvec(S_MODE_INT, n, ev);
    for (long i = 0; i < n; i++) r->value.Long[i] = static_cast<int32_t>(to >= from ? from + i : from - i);
    return r;
}

// S_void in the place of a value makes this a read of the attribute, where routine_replace passes
// the value to set.
s_object *routine_names(s_object *, s_object *arglist, evaluator_record *ev) {
    return S_attribute(arg(arglist, 0), names_text(ev), S_void);
}

// x[i] of an atomic vector, i a single index.
s_object *routine_extract(s_object *, s_object *arglist, evaluator_record *ev) {
    s_object *x = arg(arglist, 0);
    long i = long_value(arg(arglist, 1), nullptr, ev);
    // From here on length, mode and element size are those of data, the vector coevec gives for
    // any mode, and not those of x.
    s_object *data = coevec(x, S_MODE_ANY, 0, 0, ev);
    // Indexes count from 1. Zero, a negative index or one past the end gives NULL and no error.
    if (i < 1 || i > data->length) return blt_in_NULL;
    s_object *r = alcvec(data->mode, 1, ev);
    // Copying mode_size bytes serves all atomic modes with one statement. For i = 2 the source
    // starts one element in. In a character vector it is the pointer that is copied, not the text
    // behind it.
    std::memcpy(r->value.Ptr, static_cast<char *>(data->value.Ptr) + (i - 1) * mode_size(data->mode),
                static_cast<size_t>(mode_size(data->mode)));
    return r;
}

// The built-in replacements the tests need: [<- (1) and names<- (8).
s_object *routine_replace(s_object *, s_object *arglist, evaluator_record *ev) {
    s_object *x = arg(arglist, 0);
    // The new value is the last argument in both forms, after x and i for [<- and after x alone
    // for names<-. Its header is copied so that clearing the tag on the next line does not alter
    // the caller's object.
    s_object *value = header_copy(arg(arglist, arglist->length - 1), ev);
    value->name = Empty_name->value.Char;
    // The change is made on a copy, so x keeps its old value and the caller must use the result.
    s_object *copy = copy_data(x, nullptr, ev);
    if (ev->internal_index == 8) {
        S_attribute(copy, names_text(ev), value);
        return copy;
    }
    long i = long_value(arg(arglist, 1), nullptr, ev);
    // The element is written through data, so the routine relies on coevec handing back the
    // storage of copy itself when no mode is asked for.
    s_object *data = coevec(copy, S_MODE_ANY, 0, 0, ev);
    // The value is coerced to the vector's mode and never the other way round, so assigning a
    // double into an integer vector does not widen the vector.
    s_object *v = coevec(value, data->mode, 0, 1, ev);
    // An index outside 1 to the length leaves the copy unchanged: the vector does not grow and no
    // error is raised.
    if (i >= 1 && i <= data->length)
        std::memcpy(static_cast<char *>(data->value.Ptr) + (i - 1) * mode_size(data->mode), v->value.Ptr,
                    static_cast<size_t>(mode_size(data->mode)));
    return copy;
}

// note(text): records the text, returns 1.
s_object *routine_note(s_object *, s_object *arglist, evaluator_record *ev) {
    // Texts are appended without a separator, so note("a") followed by note("b") leaves "ab". The
    // returned 1 lets tests use a note inside a condition, as in note("y") == 1.
    notes() += string_value(arg(arglist, 0), ev);
    s_object *r = alcvec(S_MODE_DOUBLE, 1, ev);
    r->value.Double[0] = 1;
    return r;
}

// The current call and frame seen by a routine: "quick <name>" or "frame <n>".
s_object *routine_where(s_object *, s_object *, evaluator_record *ev) {
    // A quick_name alone is not enough: it counts for this call only while quick_frame is also the
    // current frame. Otherwise the number of the current frame is reported.
    std::string text = ev->quick_name && ev->quick_frame == ev->cur_frame
                           ? std::string("quick ") + ev->quick_name->value.Char
                           : "frame " + std::to_string(ev->cur_frame);
    s_object *r = alcvec(S_MODE_CHAR, 1, ev);
    r->value.String[0] = make_name(text.c_str(), ev)->value.Char;
    return r;
}

// The class is set on a copy, so the argument keeps its own. The library has no wrapper for this
// routine, so S text has to name it in the .Internal form.
s_object *routine_setclass(s_object *, s_object *arglist, evaluator_record *ev) {
    s_object *copy = copy_data(arg(arglist, 0), nullptr, ev);
    set_class(copy, arg(arglist, 1), ev);
    return copy;
}

// Set to zero once for each test in SetUp and not by open_task, so counting goes on across several
// run() calls of one test.
long counter = 0;
s_object *routine_count(s_object *, s_object *, evaluator_record *ev) {
    s_object *r = alcvec(S_MODE_DOUBLE, 1, ev);
    r->value.Double[0] = static_cast<double>(++counter);
    return r;
}

// headers(): the headers in use in the storage of the caller's frame.
s_object *routine_headers(s_object *, s_object *, evaluator_record *ev) {
    // Called by the quick road, the routine runs in its caller's frame.
    bool quick = ev->quick_name && ev->quick_frame == ev->cur_frame;
    // Without the quick road the call has a frame of its own, and the frame of interest is that
    // one's parent.
    long caller = quick ? ev->cur_frame : frame_parent(ev->cur_frame, ev);
    long live = 0;
    // The buckets are linked from the newest to the oldest. One with 10 headers used and 3 freed
    // adds 7. The sum is taken before the result is allocated, so the result's own header is not
    // in it.
    for (header_bucket *b = *frame_bucket_head(caller, ev); b; b = b->older) live += b->n_used - b->n_freed;
    s_object *r = alcvec(S_MODE_DOUBLE, 1, ev);
    r->value.Double[0] = static_cast<double>(live);
    return r;
}

// Hands back the argument object itself without copying it, unlike list() and c(), which build new
// objects.
s_object *routine_identity(s_object *, s_object *arglist, evaluator_record *) {
    return arg(arglist, 0);
}

// .Call routines.
s_object *call_first(s_object *a, s_object *) { return a; }
s_object *call_second(s_object *, s_object *b) { return b; }

// A template because the routines differ in signature. The cast to void * loses the type, so
// whoever calls the routine must use the signature that goes with its name.
template <typename F>
void reg(const char *name, F *f) {
    s_register_routine(name, reinterpret_cast<void *>(f));
}

}  // namespace

// Gives other test files a routine with external linkage, the implementation being local to this
// one. The registration tests enter it under a name of their own.
s_object *routine_list(s_object *call, s_object *arglist, evaluator_record *ev) {
    return routine_list_impl(call, arglist, ev);
}

// The names here must match the strings in library_text. A wrapper whose routine is not registered
// is still defined without complaint and fails when it is called.
void register_routines() {
    reg("S_dummy", &S_dummy);
    reg("S_switch", &S_switch);
    reg("S_method", &S_method);
    reg("S_debug", &S_debug);
    reg("S_frame_attr", &S_frame_attr);
    reg("S_assign", &S_assign);
    reg("S_amatch", &S_amatch);
    reg("S_substitute", &S_substitute);
    // The name S_replace is bound to the test's own routine, so a look-up by that name finds just
    // the two replacements written above.
    reg("S_replace", &routine_replace);
    reg("test_list", &routine_list_impl);
    reg("test_c", &routine_c);
    reg("test_arith", &routine_arith);
    reg("test_colon", &routine_colon);
    reg("test_names", &routine_names);
    reg("test_extract", &routine_extract);
    reg("test_note", &routine_note);
    reg("test_where", &routine_where);
    reg("test_identity", &routine_identity);
    reg("test_setclass", &routine_setclass);
    reg("test_count", &routine_count);
    reg("test_headers", &routine_headers);
    reg("test_call_first", &call_first);
    reg("test_call_second", &call_second);
}

// In each .Internal form the string names the routine, T or F says whether the arguments are
// evaluated beforehand, and the last number arrives as ev->internal_index. F is needed where the
// routine decides itself what to evaluate: switch must leave the arms not chosen alone, and && may
// skip its right side.
const char *const library_text = R"S(
list <- function(...) .Internal(list(...), "test_list", T, 0)
c <- function(...) .Internal(c(...), "test_c", T, 0)
"+" <- function(e1, e2) .Internal(e1 + e2, "test_arith", T, 1)
"-" <- function(e1, e2) .Internal(e1 - e2, "test_arith", T, 2)
"*" <- function(e1, e2) .Internal(e1 * e2, "test_arith", T, 3)
"==" <- function(e1, e2) .Internal(e1 == e2, "test_arith", T, 4)
"<" <- function(e1, e2) .Internal(e1 < e2, "test_arith", T, 5)
">" <- function(e1, e2) .Internal(e1 > e2, "test_arith", T, 6)
":" <- function(from, to) .Internal(from:to, "test_colon", T, 0)
names <- function(x) .Internal(names(x), "test_names", T, 0)
"[" <- function(x, i) .Internal(x[i], "test_extract", T, 0)
note <- function(text) .Internal(note(text), "test_note", T, 0)
where <- function() .Internal(where(), "test_where", T, 0)
identity <- function(x) .Internal(identity(x), "test_identity", T, 0)
headers <- function() .Internal(headers(), "test_headers", T, 0)
missing <- function(x) .Internal(missing(x), "S_dummy", F, 14)
supplied <- function(x) .Internal(supplied(x), "S_dummy", F, 17)
quote <- function(x) .Internal(Quote(x), "S_dummy", F, 36)
Quote <- function(...) .Internal(Quote(...), "S_dummy", F, 36)
nargs <- function() .Internal(nargs(), "S_dummy", F, 16)
substitute <- function(expr, frame) .Internal(substitute(expr, frame), "S_dummy", F, 18)
on.exit <- function(expr, add = F, frame, evaluate = F) .Internal(on.exit(expr, add, frame, evaluate), "S_dummy", F, 20)
eval <- function(expr, local = T, parent) .Internal(eval(expr, local, parent), "S_dummy", F, 26)
Recall <- function(...) .Internal(Recall(...), "S_dummy", F, 23)
"&&" <- function(x, y) .Internal(x && y, "S_dummy", F, 27)
"||" <- function(x, y) .Internal(x || y, "S_dummy", F, 28)
stop <- function(message) .Internal(stop(message), "S_dummy", F, 11)
warning <- function(message) .Internal(warning(message), "S_dummy", F, 10)
expression <- function(...) .Internal(expression(...), "S_dummy", F, 15)
restart <- function(on = T, clear = F, skip = F) .Internal(restart(on, clear, skip), "S_dummy", F, 7)
switch <- function(EXPR, ...) .Internal(switch(EXPR, ...), "S_switch", F, 0)
UseMethod <- function(generic, object) .Internal(UseMethod(generic, object), "S_method", F, 0)
NextMethod <- function(generic, object, ...) .Internal(NextMethod(generic, object, ...), "S_method", F, 1)
sys.call <- function(...) .Internal(sys.call(...), "S_debug", T, 5)
sys.parent <- function(...) .Internal(sys.parent(...), "S_debug", T, 8)
sys.nframe <- function() .Internal(sys.nframe(), "S_debug", T, 9)
sys.function <- function(...) .Internal(sys.function(...), "S_debug", T, 11)
sys.on.exit <- function() .Internal(sys.on.exit(), "S_debug", T, 2)
error.level <- function(...) .Internal(error.level(...), "S_debug", T, 3)
frame.attr <- function(which, frame) .Internal(frame.attr(which, frame), "S_dummy", F, 30)
count <- function() .Internal(count(), "test_count", T, 0)
free <- function(x) .Internal(free(x), "S_dummy", F, 29)
assign <- function(...) .Internal(assign(...), "S_assign", T, 0)
match.report <- function(fun, call, expand = F) .Internal(match.report(fun, call, expand), "S_amatch", T, 0)
match.call.report <- function(fun, call, expand = F) .Internal(match.report(fun, call, expand), "S_amatch", T, 1)
)S";

// Recursive, with the tag written before the value at every level, so a list holding 1 tagged a
// and an untagged "b" gives list(a=1, "b").
std::string show(s_object *x) {
    if (!x) return "<null>";
    std::string tag = x->name && *x->name ? std::string(x->name) + "=" : "";
    auto elements = [&](const char *open) {
        std::string s = tag + open;
        for (long i = 0; i < x->length; i++) s += (i ? ", " : "") + show(x->value.tree[i]);
        return s + ")";
    };
    switch (x->mode) {
        case S_MODE_NULL: return tag + "NULL";
        case S_MODE_LGL:
        case S_MODE_INT:
        case S_MODE_DOUBLE:
        case S_MODE_CHAR: {
            s_object *names = nullptr;
            std::string s = tag;
            // A single element stands bare; other lengths are wrapped, so an empty vector shows as
            // c().
            if (x->length != 1) s += "c(";
            for (long i = 0; i < x->length; i++) {
                if (i) s += ", ";
                if (x->mode == S_MODE_CHAR) {
                    // A null string pointer is shown like an empty string, and quotes inside a
                    // string are not escaped.
                    s += std::string("\"") + (x->value.String[i] ? x->value.String[i] : "") + "\"";
                } else if (x->mode == S_MODE_DOUBLE) {
                    s += number_text(x->value.Double[i]);
                } else if (static_cast<uint32_t>(x->value.Long[i]) == S_NA_WORD) {
                    // Reached for logicals and integers alone, doubles having been written above.
                    // The NA word must be tested before the value is read, or a logical NA would
                    // show as TRUE.
                    s += "NA";
                } else if (x->mode == S_MODE_LGL) {
                    s += x->value.Long[i] ? "TRUE" : "FALSE";
                } else {
                    s += std::to_string(x->value.Long[i]);
                }
            }
            (void)names;
            if (x->length != 1) s += ")";
            return s;
        }
        case S_MODE_LIST: return elements("list(");
        case S_MODE_STRUCTURE: return elements("structure(");
        // Backquotes keep the name x apart from the string "x" in expected texts.
        case TOK_NAME: return tag + "`" + x->value.Char + "`";
        case TOK_MISSING: return tag + "<missing>";
        case TOK_QUIT: return tag + "<quit>";
        default: break;
    }
    // Calls are written with the function first, so a + b becomes (`+` `a` `b`).
    if (x->mode == TOK_CALL) {
        std::string s = tag + "(";
        for (long i = 0; i < x->length; i++) s += (i ? " " : "") + show(x->value.tree[i]);
        return s + ")";
    }
    // The remaining modes show their token name, followed by their elements if the mode is
    // recursive: Quote(a = b) gives [= `a` `b`]. The global evaluator record is used because show
    // takes none.
    std::string s = tag + "[" + token_name(x->mode, S_evaluator);
    if (mode_is_recursive(x->mode))
        for (long i = 0; i < x->length; i++) s += " " + show(x->value.tree[i]);
    return s + "]";
}

namespace {
// The hook is a static function that receives only the stream, so it finds its object through this
// pointer. There is one pointer, so captures must not overlap.
captured_stream *active_capture = nullptr;
}

captured_stream::captured_stream(evaluator_record *ev, bool error_stream) : ev_(ev), error_(error_stream) {
    // The stream needs a stdio file beneath it, but the text is collected by the hook, so the file
    // can be the null device.
    sink_ = std::fopen("/dev/null", "w");
    stream_ = S_newio_open_from_stdio(sink_, hook, nullptr, nullptr);
    // A reference to the chosen field, so that the assignment below redirects the evaluator itself
    // while saved_ keeps the stream to put back.
    S_newio_stream *&slot = error_ ? ev_->stderr_stream : ev_->stdout_stream;
    saved_ = slot;
    slot = stream_;
    active_capture = this;
}

captured_stream::~captured_stream() {
    // The old stream is put back before ours is closed, so the evaluator does not hold a closed
    // stream. The pointer is cleared first too, so nothing written during the close is collected.
    S_newio_stream *&slot = error_ ? ev_->stderr_stream : ev_->stdout_stream;
    slot = saved_;
    active_capture = nullptr;
    S_newio_fclose(stream_);
}

std::string captured_stream::text() {
    // Bytes still in the stream's buffer have not passed the hook yet. The text is not cleared, so
    // a second call returns the earlier output as well.
    S_newio_fflush(stream_);
    return text_;
}

long captured_stream::hook(S_newio_stream *s, const char *bytes, long n) {
    // Bytes of another stream are not collected, yet the full count is returned in all cases, so
    // the stream takes them as written.
    if (active_capture && active_capture->stream_ == s && bytes) active_capture->text_.append(bytes, static_cast<size_t>(n));
    return n;
}

void EvalTest::SetUp() {
    EvalLayerTest::SetUp();
    register_routines();
    ev->session_db = -1;
    ev->session_meta_db = 0;
    notes().clear();
    counter = 0;
    open_task();
    // open_task catches an error in the library text itself, leaving no frame and the message in
    // last_error, so the failure is reported here.
    ASSERT_TRUE(frames_in_use(ev) >= 1) << last_error;
}

void EvalTest::TearDown() {
    close_task();
    clear_warnings(ev);
    EvalLayerTest::TearDown();
}

void EvalTest::open_task() {
    // Resets what an error or a quick call may have left in the record, since a task can be opened
    // straight after an unwinding.
    ev->running = 1;
    ev->eval_depth = 0;
    ev->restart_frame = 0;
    ev->quick_name = nullptr;
    ev->quick_frame = 0;
    ev->quick_call = nullptr;
    error_nesting() = 0;
    stop_code = 0;
    // Both the current frame and the list length go back to 0, so that the frame made next is
    // frame 1.
    ev->cur_frame = 0;
    if (ev->Frames) ev->Frames->length = 0;
    new_frame(blt_in_empty(), S_void, nullptr, ev);
    init_assign(ev);
    // The library is defined anew in each task's frame 1: the tests do not
    // depend on the databases.
    try {
        s_object *e = parse_text(library_text, ev);
        for (long i = 0; i < e->length; i++) eval(e->value.tree[i], ev);
    } catch (const s_restart_exception &) {
        last_error = ev->last_message ? ev->last_message : "";
        ev->cur_frame = 0;
        if (ev->Frames) ev->Frames->length = 0;
    }
}

void EvalTest::close_task() {
    ev->running = 0;
    // Assignments still pending are dropped, so they do not carry over into the next task.
    if (ev->perm_assign_table) name_table_clear(ev->perm_assign_table);
    // Storage in the constants' frame is released here, so a pointer into it must not be kept
    // across close_task. That is why the error action is reset next.
    clear_alloc(CONSTANT_FRAME, ev);
    eval_st().error_action_call = nullptr;  // kept in the constants
    ev->cur_frame = 0;
    set_alloc(1, ev);
}

s_object *EvalTest::value_of(const std::string &text) {
    last_error.clear();
    try {
        // An open task is reused, so a later text sees what earlier ones assigned. A new one is
        // opened only when no frame is left.
        if (ev->cur_frame < 1 || frames_in_use(ev) < 1) open_task();
        s_object *e = parse_text(text, ev);
        // A text without statements gives S_void, not null, which is kept for errors.
        s_object *v = S_void;
        for (long i = 0; i < e->length; i++) v = eval(e->value.tree[i], ev);
        return v;
    } catch (const s_restart_exception &) {
        // The message is copied before open_task runs, because that evaluates the library and
        // works on the same record.
        last_error = ev->last_message ? ev->last_message : "";
        // The error unwound the task: a new one for what follows.
        open_task();
        return nullptr;
    }
}

std::string EvalTest::run(const std::string &text) {
    // Each text is a task of its own, as a typed line is.
    close_task();
    // Definitions of an earlier run() are gone after this, while notes() and the counter go on.
    // Tests that need several texts in one task use value_of.
    open_task();
    s_object *v = value_of(text);
    if (!v) return "ERROR: " + last_error;
    return show(v);
}

}  // namespace eval_test
