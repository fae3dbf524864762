// The symbolic dump format: escaped text lines, number lines in the "C"
// conventions, the writer and the reader of one object (Version 4 and the
// older Version 3), the .named_I wrapper and the shared module state.
//
// The reader treats every dump as outside input: lengths are checked
// against options("object.size"), values blocks grow with the lines really
// read (a declared length reserves nothing by itself), nesting is bounded,
// and every malformed line raises a read error naming the line.
#include "language/dump.h"

#include "storage/storage.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "io/io.h"
#include "language/builders.h"
#include "language/language_state.h"
#include "language/quoting.h"
#include "language/language.h"
#include "storage/storage_types.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Writes an object as text lines and builds an object back from such lines. Writer and reader
// recurse in step: a class line (in the older format the name of a nested element), the mode, the
// length, then the values. Both use one shared dump state, whose depth decides whether the older
// format has a name line and whose line count goes into read errors. In the newer format element
// names travel in a wrapper list that the writer adds and the reader takes off. The output stream
// or the input source must be set in that state before a call.
void dump_put_values(s_object *object, int old, evaluator_record *ev);
void dump_put_long(const int32_t *value, evaluator_record *ev);
void dump_put_single(const float *value, evaluator_record *ev);
void dump_put_double(const double *value, evaluator_record *ev);
void dump_put_complex(const s_complex *value, evaluator_record *ev);
s_object *dump_named_wrap(s_object *object, evaluator_record *ev);
void dump_get_values(s_object *object, int old, evaluator_record *ev);
void dump_get_long(int32_t *value, evaluator_record *ev);
void dump_get_single(float *value, evaluator_record *ev);
void dump_get_double(double *value, evaluator_record *ev);
void dump_get_complex(s_complex *value, evaluator_record *ev);
[[noreturn]] void dump_read_error(const char *verb, const char *kind, const char *what,
                                  evaluator_record *ev);
// Reads a number as "%lf" does in the "C" locale: leading white space, a
// sign, digits, point, exponent, inf and nan.  *end (when given) is the
// first byte after it.  False when no number converts.
bool c_parse_double(const char *text, double *out, const char **end);

// The dump or restore under way.
dump_state &dumping() { return language_st().dump; }

// Nesting bound of the reader when options("object.depth") is 0.
constexpr long FIXED_READ_DEPTH = 2000;

// Elements a values block is first made for; it doubles as lines arrive.
constexpr long FIRST_VALUES_BLOCK = 1024;

const char *const NAMED_CLASS = ".named_I";

// ---- output -------------------------------------------------------------------

void put_text(const std::string &text, evaluator_record *ev) {
    S_newio_stream *out = dumping().out;
    // The stream is looked up for each piece of text, so a missing one raises an error before
    // anything of that piece is written.
    if (!out) s_error(ev, "internal error: the connection for a call to data_put must be open for writing");
    if (ok_puts(text.c_str(), out, ev) < 0) io_err("formatted output", out, ev);
}

std::string number_text(double v, const char *format) {
    // The buffer holds the longest text: format_precision returns at most 40, so a sign, 40
    // digits, a point and an exponent such as e-308 take 47 characters.
    char buf[64];
    c_format_g(v, format_precision(format), buf, sizeof buf);
    return buf;
}

// "N", "M", "I", "J" or empty for a finite value.
const char *special_code(double v, int na_code) {
    // The missing-value code is tested first, so that a missing number and an ordinary NaN keep
    // separate letters. Callers take the empty string as the sign to write digits.
    if (na_code == NA_CODE_NA) return "N";
    if (na_code == NA_CODE_NAN) return "M";
    if (std::isinf(v)) return v > 0 ? "I" : "J";
    return "";
}

bool recursive_dump_mode(long mode) { return mode_is_recursive(mode); }

class_record *named_class(evaluator_record *ev) { return make_s_class(NAMED_CLASS, 0, ev); }

const char *object_class_name(s_object *x, evaluator_record *ev) {
    // An object without a named class still needs a class line, so the class belonging to its mode
    // is tried next and the mode's own name last.
    if (x->Class && x->Class->name) return x->Class->name;
    class_record *cl = token_class(x->mode, ev);
    return cl && cl->name ? cl->name : token_name(x->mode, ev);
}

// ---- input --------------------------------------------------------------------

// The next line without its newline (carriage returns removed), or null.
char *next_line(evaluator_record *ev) {
    // simple_get_line hands back one shared buffer that the next read overwrites, so a caller must
    // parse or copy the text before it asks for another line.
    char *line = dumping().connection ? s_get_line(ev) : simple_get_line(dumping().in, ev);
    if (!line) return nullptr;
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') line[n - 1] = '\0';
    return line;
}

bool blank(const char *s) {
    while (*s == ' ' || *s == '\t') s++;
    return *s == '\0';
}

long read_depth_limit(evaluator_record *ev) {
    // An option of 0 or less, or no evaluator options at all, gives the fixed bound, so the reader
    // has a finite depth in each case.
    long limit = ev && ev->options ? ev->options->object_depth : 0;
    return limit > 0 ? limit : FIXED_READ_DEPTH;
}

// Bytes the values of a vector of the mode take per element.
long element_bytes(long mode) {
    // Elements of a recursive mode are pointers to objects. A result of 0 marks a mode without a
    // value size, for which check_length skips the size limit.
    if (mode_is_recursive(mode)) return static_cast<long>(sizeof(s_object *));
    long size = mode_size(mode);
    return size > 0 ? size : 0;
}

void check_length(long mode, long length, const char *mode_text, evaluator_record *ev) {
    char text[48];
    std::snprintf(text, sizeof text, "%ld", length);
    if (length < 0) dump_read_error("read", "invalid length for", text, ev);
    long per = element_bytes(mode);
    long limit = s_object_size(ev);
    // Dividing the limit avoids the overflow that length * per could give. With a limit of 1000
    // bytes and 8-byte elements, 125 elements pass and 126 are refused.
    if (per > 0 && length > limit / per) dump_read_error("read", "too long object for", text, ev);
    // Modes without values carry no elements, except the name.
    if (mode == S_MODE_NULL && length != 0) dump_read_error("read", "invalid length for", text, ev);
    (void)mode_text;
}

// Room for `needed` elements in the values block of x, which grows by
// doubling up to the declared length: memory follows the input read.
void reserve_values(s_object *x, long declared, long needed, evaluator_record *ev) {
    // Growth starting from 1024 places for a declared length of 5000 goes to 2048, then 4096, then
    // 5000, since the last doubling to 8192 is capped. The caller must keep needed at or below
    // declared, or the cap would leave the block too small.
    if (needed <= x->nalloc) return;
    long grown = 2 * static_cast<long>(x->nalloc);
    if (grown < needed) grown = needed;
    if (grown > declared) grown = declared;
    give_values_block(x, ev);
    x->value.Ptr = S_realloc_values(x->value.Ptr, grown, x->mode, x->length, ev);
    x->nalloc = static_cast<int32_t>(grown);
}

// Parses a number line for the readers: false with *empty when the line is blank.
bool parse_long_line(const char *line, long *out, bool *empty) {
    *empty = blank(line);
    // The blank case is reported apart from a malformed one, so that the caller can choose between
    // its "end of file" and "bad field" messages.
    if (*empty) return false;
    const char *p = line;
    while (*p == ' ' || *p == '\t') p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // At least one digit must follow the optional sign. Text after the digits is not looked at, so
    // "12 x" reads as 12.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    unsigned long long v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); p++) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Stopping just past 2^40 keeps the accumulator far from overflow however many digits the
        // line has; the exact 32-bit range is checked after the sign is applied.
        if (v > 1ull << 40) return false;
    }
    long long s = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    if (s < INT32_MIN || s > INT32_MAX) return false;
    *out = static_cast<long>(s);
    return true;
}

bool parse_float(const char *text, float *out, const char **end) {
    const char *p = text;
    while (*p == ' ' || *p == '\t') p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // from_chars takes a minus sign itself, so without this test "--5" would pass as a number.
    if (*p == '+' || *p == '-') return false;
    float v = 0;
    auto r = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
    if (r.ptr == p) return false;
    // from_chars leaves v unchanged when the value is out of range, so "1e39" would come back as
    // 0. It is read again as a double and narrowed; p already stands after the sign, which is
    // applied below.
    if (r.ec == std::errc::result_out_of_range) {
        double d;
        if (!c_parse_double(p, &d, nullptr)) return false;
        v = static_cast<float>(d);
    }
    *out = negative ? -v : v;
    if (end) *end = r.ptr;
    return true;
}

void set_double_special(double *p, char code, evaluator_record *ev) {
    switch (code) {
    case 'N': set_na(p, S_MODE_DOUBLE, ev); break;
    case 'M': *p = std::numeric_limits<double>::quiet_NaN(); break;
    case 'I': *p = std::numeric_limits<double>::infinity(); break;
    default: *p = -std::numeric_limits<double>::infinity(); break;
    }
}

bool is_code_line(const char *line) {
    // The test of the first character must come first: strchr also finds the terminating zero, so
    // an empty line would otherwise count as a code. "N" is a code and "NA" is not.
    return line[0] && !line[1] && std::strchr("NMIJ", line[0]);
}

}  // namespace

dump_state *dump_module() { return &language_st().dump; }

dump_precision_scope::dump_precision_scope(bool on) : previous(on ? 1 : 0) {
    // The member holds the requested setting when it is passed here, and the destructor passes the
    // same address again. Restoring the earlier setting relies on set_full_precision exchanging
    // the value in place.
    set_full_precision(&previous);
}
dump_precision_scope::~dump_precision_scope() { set_full_precision(&previous); }

void deparse_initCleanup() {
    // The buffer must be freed before the state is replaced, because the assignment below
    // overwrites the only pointer to it kept here.
    if (dumping().line_buffer) S_ok_free(dumping().line_buffer, nullptr);
    language_st().dump = dump_state{nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, -1, 0, 0, 0, nullptr, nullptr, 0, {}, {}};
}

// ---- number texts -------------------------------------------------------------

int format_precision(const char *format) {
    const char *p = format ? std::strchr(format, '.') : nullptr;
    if (!p) return 15;
    int n = 0;
    // "%.17g" gives 17. The loop ends once n reaches 100, so a long run of digits cannot overflow;
    // a result outside 1 to 40, or a format with no point, falls back to 15.
    for (p++; *p >= '0' && *p <= '9' && n < 100; p++) n = n * 10 + (*p - '0');
    return n >= 1 && n <= 40 ? n : 15;
}

int c_format_g(double v, int precision, char *buf, size_t size) {
    if (size == 0) return 0;
    // One byte is held back for the terminator. When the text does not fit, the buffer becomes an
    // empty string and the result is 0; otherwise the result is the length without the terminator.
    auto r = std::to_chars(buf, buf + size - 1, v, std::chars_format::general, precision);
    if (r.ec != std::errc()) {
        buf[0] = '\0';
        return 0;
    }
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - buf);
}

namespace {

bool c_parse_double(const char *text, double *out, const char **end) {
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') p++;
    bool negative = false;
    // from_chars accepts no leading plus, so the sign is taken off here and put back at the end,
    // which also keeps the sign of a negative zero.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // A second sign is refused here because from_chars would accept a minus and read "+-5" as a
    // number.
    if (*p == '+' || *p == '-') return false;
    double v = 0;
    auto r = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
    if (r.ptr == p) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow zero (as strtod does).
        const char *e = p;
        while (e < r.ptr && *e != 'e' && *e != 'E') e++;
        bool tiny = e < r.ptr && e[1] == '-';
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    *out = negative ? -v : v;
    if (end) *end = r.ptr;
    return true;
}

// The line a missing string is written as.  The writer escapes no letter,
// so no other string gives this line; a reader that does not know it reads
// the letter N.
constexpr char missing_string_line[] = "\\N";

}  // namespace

// ---- writing --------------------------------------------------------------------

void dump_put_line(const char *text, evaluator_record *ev) {
    // The newline is added after the escaping, so it remains a real line end while the text before
    // it is in escaped form.
    std::string out = escape_text(text, false, byte_is_printable);
    out += '\n';
    put_text(out, ev);
}

namespace {

void dump_put_long(const int32_t *value, evaluator_record *ev) {
    // The missing integer is recognised by its bit pattern, hence the unsigned comparison. Lengths
    // are written by this function as well, and the object reader refuses the letter N in that
    // place.
    if (static_cast<uint32_t>(*value) == na_pattern) {
        put_text("N\n", ev);
        return;
    }
    put_text(std::to_string(static_cast<long>(*value)) + "\n", ev);
}

void dump_put_single(const float *value, evaluator_record *ev) {
    float f = *value;
    const char *code = special_code(static_cast<double>(f), kernel_na_code_single(&f));
    if (*code) {
        put_text(std::string(code) + "\n", ev);
        return;
    }
    put_text(number_text(static_cast<double>(f), Single_format()) + "\n", ev);
}

void dump_put_double(const double *value, evaluator_record *ev) {
    double v = *value;
    const char *code = special_code(v, kernel_na_code_double(&v));
    if (*code) {
        put_text(std::string(code) + "\n", ev);
        return;
    }
    put_text(number_text(v, Double_format()) + "\n", ev);
}

void dump_put_complex(const s_complex *value, evaluator_record *ev) {
    s_complex z = *value;
    // A NaN in either part makes the whole element one letter, and the other part is not kept: 1
    // with an imaginary NaN is written as M and comes back with both parts NaN.
    if (std::isnan(z.re) || std::isnan(z.im)) {
        put_text(test_na(&z, S_MODE_COMPLEX, ev) == NA_CODE_NA ? "N\n" : "M\n", ev);
        return;
    }
    // signbit rather than a comparison with zero keeps a negative zero, so 1 with imaginary part
    // -0 is written as 1-0i.
    char sign = std::signbit(z.im) ? '-' : '+';
    std::string line;
    // Infinite parts are written as letters that carry their own sign: I+2i has an infinite real
    // part, 3Ji has a negative infinite imaginary part, and IJi has both.
    if (std::isinf(z.re)) {
        line = z.re > 0 ? "I" : "J";
        if (std::isinf(z.im))
            line += z.im > 0 ? "Ii" : "Ji";
        else
            line += sign + number_text(std::fabs(z.im), Double_format()) + "i";
    } else if (std::isinf(z.im)) {
        line = number_text(z.re, Double_format()) + (z.im > 0 ? "Ii" : "Ji");
    } else {
        line = number_text(z.re, Complex_format()) + sign + number_text(std::fabs(z.im), Complex_format()) + "i";
    }
    put_text(line + "\n", ev);
}

s_object *dump_named_wrap(s_object *object, evaluator_record *ev) {
    long n = object->length;
    bool named = false;
    for (long i = 0; i < n && !named; i++) {
        s_object *e = object->value.tree[i];
        named = e && e->name && *e->name;
    }
    // With no non-empty element name the object itself is returned, so unnamed data gets no
    // wrapper and no copy.
    if (!named) return object;
    s_object *copy = alcvec(object->mode, n, ev);
    copy->Class = object->Class;
    s_object *names = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        s_object *e = object->value.tree[i];
        if (e && e->name && *e->name) {
            names->value.String[i] = e->name;
            s_object *bare = duplicate_header(e, ev);
            // The name has to be cleared because the writer calls this function again on the inner
            // copy; if a name were left there, it would be wrapped again without end. Clearing it
            // on a duplicated header leaves the caller's element as it was.
            bare->name = Empty_name->value.Char;
            e = bare;
        } else {
            names->value.String[i] = Empty_name->value.Char;
        }
        copy->value.tree[i] = e;
    }
    s_object *wrap = alcvec(S_MODE_LIST, 2, ev);
    wrap->Class = named_class(ev);
    // For a list with elements a=1 and an unnamed 2, the first part holds the bare 1 and 2 and the
    // second holds "a" and "". The two parts must have equal length, which the reader checks.
    wrap->value.tree[0] = copy;
    wrap->value.tree[1] = names;
    return wrap;
}

}  // namespace

void put_old_comment_expr(s_object *object, evaluator_record *ev) {
    if (object->mode != TOK_COMMENT_EXPR)
        s_error(ev, "put_old_comment_expr called with mode=%d", static_cast<int>(object->mode));
    dump_put_line(old_token_name(TOK_OLD_COMMENT_EXPR, ev), ev);
    dump_put_long(&object->length, ev);
    int32_t one = 1;
    // From here an inner node is written in the form of a nested object of the older format: an
    // empty name, its mode and the length 1. The objects from the loop follow it.
    dump_put_line("", ev);
    dump_put_line(old_token_name(TOK_OLD_COMMENT, ev), ev);
    dump_put_long(&one, ev);
    // At most the first two elements are written. dump_put_object has already raised the depth, so
    // each one gets its name line.
    for (long i = 0; i < 2 && i < object->length; i++) {
        s_object *e = object->value.tree[i];
        dump_put_object(e ? e : blt_in_NULL, 1, ev);
    }
}

void dump_put_object(s_object *object, int old, evaluator_record *ev) {
    if (!object) object = blt_in_NULL;
    // The outermost object has no name line in the older format. The reader makes the same depth
    // test, and if the two differed each following line would be taken for the wrong field.
    if (old && dumping().depth > 0) dump_put_line(object->name ? object->name : "", ev);
    if (!old) {
        // The wrapping comes before the class line, since a wrapped object must announce the
        // wrapper's class and not its own; its own class is written with the inner copy.
        if (recursive_dump_mode(object->mode)) object = dump_named_wrap(object, ev);
        dump_put_line(object_class_name(object, ev), ev);
    }
    // The depth goes up after the name test above, so that test sees the level of the enclosing
    // object. The destructor lowers it on the early return for comment expressions too.
    struct depth_step {
        depth_step() { dumping().depth++; }
        ~depth_step() { dumping().depth--; }
    } step;
    if (old && object->mode == TOK_COMMENT_EXPR) {
        put_old_comment_expr(object, ev);
        return;
    }
    dump_put_line(old ? old_token_name(object->mode, ev) : token_name(object->mode, ev), ev);
    dump_put_long(&object->length, ev);
    dump_put_values(object, old, ev);
}

namespace {

void dump_put_values(s_object *object, int old, evaluator_record *ev) {
    long n = object->length;
    switch (object->mode) {
    // A name holds one text and not a row of elements, so a single line is written whatever its
    // length says.
    case TOK_NAME: dump_put_line(object->value.Char ? object->value.Char : "", ev); return;
    case S_MODE_LGL:
    case S_MODE_INT:
        for (long i = 0; i < n; i++) dump_put_long(&object->value.Long[i], ev);
        return;
    case S_MODE_REAL:
        for (long i = 0; i < n; i++) dump_put_single(&object->value.Float[i], ev);
        return;
    case S_MODE_DOUBLE:
        for (long i = 0; i < n; i++) dump_put_double(&object->value.Double[i], ev);
        return;
    case S_MODE_COMPLEX:
        for (long i = 0; i < n; i++) dump_put_complex(&object->value.Complex[i], ev);
        return;
    case S_MODE_CHAR:
        for (long i = 0; i < n; i++) {
            // The missing string is known by its address, not its contents. Its line goes straight
            // to put_text, past the escaping, so that the reader can match it exactly.
            if (object->value.String[i] == na_string)
                put_text(std::string(missing_string_line) + "\n", ev);
            else
                dump_put_line(object->value.String[i], ev);
        }
        return;
    case S_MODE_RAW:
        // Four bytes go into one hexadecimal word, the first byte lowest: 01 02 03 04 becomes
        // 4030201. A last group may be shorter, and the length line tells the reader how many of
        // its bytes count.
        for (long k = 0; k * 4 < n; k++) {
            uint32_t word = 0;
            for (long b = 0; b < 4 && k * 4 + b < n; b++)
                word |= static_cast<uint32_t>(object->value.Raw[k * 4 + b]) << (8 * b);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(word));
            dump_put_line(buf, ev);
        }
        return;
    default: break;
    }
    // An object whose mode has neither plain values nor elements ends after its length line.
    if (n > 0 && recursive_dump_mode(object->mode))
        for (long i = 0; i < n; i++) dump_put_object(object->value.tree[i], old, ev);
}

}  // namespace

// ---- reading --------------------------------------------------------------------

namespace {

void dump_read_error(const char *verb, const char *kind, const char *what, evaluator_record *ev) {
    s_error(ev, "in %sing %s data: %s at line %ld", verb, kind, what, dumping().line);
}

}  // namespace

char *simple_get_line(S_newio_stream *stream, evaluator_record *ev) {
    if (!stream) return nullptr;
    size_t used = 0;
    int c = EOF;
    bool any = false;
    for (;;) {
        c = ok_getc(stream, ev);
        if (c == EOF) break;
        any = true;
        if (c == '\n') break;
        // A carriage return is dropped wherever it stands in the line, so it takes no room in the
        // buffer.
        if (c == '\r') continue;
        // Two places stay free for the newline and the terminator written after the loop. A buffer
        // of size 80 therefore grows to 160 when 78 characters are already stored.
        if (used + 2 >= dumping().line_size) {
            size_t grown = dumping().line_size ? dumping().line_size * 2 : 80;
            if (grown < dumping().line_size) s_error(ev, "Unable to obtain requested dynamic memory");
            dumping().line_buffer = static_cast<char *>(
                dumping().line_buffer ? S_ok_realloc(dumping().line_buffer, grown + 1, ev) : S_ok_malloc(grown + 1, ev));
            dumping().line_size = grown;
        }
        dumping().line_buffer[used++] = static_cast<char>(c);
    }
    // Null means that the stream ended before any character. A last line without a newline is
    // still returned, with one added below.
    if (!any) return nullptr;
    // If the first line read is empty, nothing has been stored and no buffer exists yet, but the
    // two closing bytes still need a place.
    if (!dumping().line_buffer) {
        dumping().line_buffer = static_cast<char *>(S_ok_malloc(81, ev));
        dumping().line_size = 80;
    }
    dumping().line_buffer[used] = '\n';
    dumping().line_buffer[used + 1] = '\0';
    S_newio_stream *echo = echo_target_stream();
    // A line is echoed only if the echo option is on and the stream has the same file number as
    // the evaluator's standard input, so reading a dump from another file prints nothing.
    if (ev->options && ev->options->echo && echo && ev->stdin_stream &&
        S_newio_fileno(stream) == S_newio_fileno(ev->stdin_stream)) {
        const char *prefix = echo_text();
        if (prefix && *prefix) S_newio_fputs(prefix, echo);
        S_newio_fputs(dumping().line_buffer, echo);
    }
    S_dos_string_to_unix(dumping().line_buffer);
    return dumping().line_buffer;
}

namespace {

char *unescape_line(const char *line, evaluator_record *ev);

}  // namespace

char *dump_get_string(int eof_ok, evaluator_record *ev) {
    // The count goes up before the read, so an error raised for this line names the line itself.
    dumping().line++;
    char *line = next_line(ev);
    if (!line) {
        if (eof_ok) return nullptr;
        dump_read_error("read", "character", "end of file", ev);
    }
    return unescape_line(line, ev);
}

namespace {

// An element of a character vector: a missing string or an escaped text.
char *dump_get_element(evaluator_record *ev) {
    dumping().line++;
    char *line = next_line(ev);
    if (!line) dump_read_error("read", "character", "end of file", ev);
    // The raw line is compared before unescaping, because unescaping would turn the missing-string
    // line into the plain letter N.
    return std::strcmp(line, missing_string_line) == 0 ? na_string : unescape_line(line, ev);
}

char *unescape_line(const char *line, evaluator_record *ev) {
    size_t n = std::strlen(line);
    // No escape becomes longer than its source, so the length of the line plus a terminator is
    // enough. The result is a separate allocation and stays valid when the line buffer is reused.
    char *out = static_cast<char *>(S_alloc(static_cast<long>(n) + 1, 1, ev));
    size_t k = 0;
    for (const char *p = line; *p;) {
        int m = multibyte_char_length(p);
        // A multibyte character is copied whole, so a byte inside it that equals a backslash does
        // not start an escape.
        if (m >= 2) {
            std::memcpy(out + k, p, static_cast<size_t>(m));
            k += static_cast<size_t>(m);
            p += m;
            continue;
        }
        char c = *p++;
        if (c != '\\') {
            out[k++] = c;
            continue;
        }
        c = *p;
        if (!c) break;  // a backslash at the end ends the text
        p++;
        switch (c) {
        case 'b': out[k++] = '\b'; break;
        case 'n': out[k++] = '\n'; break;
        case 'r': out[k++] = '\r'; break;
        case 't': out[k++] = '\t'; break;
        default:
            // An octal escape takes up to three digits: \101 gives 1*64 + 0*8 + 1 = 65, the letter
            // A. The mask keeps one byte of a larger value.
            if (c >= '0' && c <= '7') {
                unsigned v = static_cast<unsigned>(c - '0');
                for (int d = 1; d < 3 && *p >= '0' && *p <= '9'; d++) v = v * 8 + static_cast<unsigned>(*p++ - '0');
                out[k++] = static_cast<char>(v & 0xff);
            } else {
                // An unknown escape gives the character itself, which is how a doubled backslash
                // or an escaped quote comes back.
                out[k++] = c;
            }
        }
    }
    if (k > n) s_error(ev, "internal error in converting string");
    out[k] = '\0';
    return out;
}

void dump_get_long(int32_t *value, evaluator_record *ev) {
    dumping().line++;
    char *line = next_line(ev);
    if (!line) dump_read_error("read", "integer", "end of file", ev);
    if (std::strcmp(line, "N") == 0) {
        *value = static_cast<int32_t>(na_pattern);
        return;
    }
    long v;
    bool empty;
    // A blank line is reported as "end of file", the same words as when no line is left.
    if (!parse_long_line(line, &v, &empty))
        dump_read_error("read", "integer", empty ? "end of file" : "bad field", ev);
    *value = static_cast<int32_t>(v);
}

void dump_get_double(double *value, evaluator_record *ev) {
    dumping().line++;
    char *line = next_line(ev);
    if (!line) dump_read_error("read", "numeric", "end of file", ev);
    if (is_code_line(line)) {
        set_double_special(value, line[0], ev);
        return;
    }
    // The value is written only when the number converts. Text after the number is ignored.
    if (!c_parse_double(line, value, nullptr))
        dump_read_error("read", "double", blank(line) ? "end of file" : "bad field", ev);
}

void dump_get_single(float *value, evaluator_record *ev) {
    dumping().line++;
    char *line = next_line(ev);
    if (!line) dump_read_error("read", "single", "end of file", ev);
    if (is_code_line(line)) {
        switch (line[0]) {
        case 'N': set_na(value, S_MODE_REAL, ev); break;
        case 'M': *value = std::numeric_limits<float>::quiet_NaN(); break;
        case 'I': *value = std::numeric_limits<float>::infinity(); break;
        default: *value = -std::numeric_limits<float>::infinity(); break;
        }
        return;
    }
    // The text is parsed directly as a float, so an in-range value is rounded once and not first
    // to double.
    if (!parse_float(line, value, nullptr))
        dump_read_error("read", "single", blank(line) ? "end of file" : "bad field", ev);
}

void dump_get_complex(s_complex *value, evaluator_record *ev) {
    dumping().line++;
    char *line = next_line(ev);
    if (!line) dump_read_error("read", "complex", "end of file", ev);
    const double inf = std::numeric_limits<double>::infinity();
    s_complex z{0, 0};
    if (std::strcmp(line, "N") == 0) {
        set_na(value, S_MODE_COMPLEX, ev);
        return;
    }
    if (std::strcmp(line, "M") == 0) {
        value->re = value->im = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // Accepts exactly Ii or Ji and changes nothing else, so it can be tried before or after the
    // number parser on the same text.
    auto imaginary_infinity = [&](const char *rest) {
        if ((rest[0] == 'I' || rest[0] == 'J') && rest[1] == 'i' && rest[2] == '\0') {
            z.im = rest[0] == 'I' ? inf : -inf;
            return true;
        }
        return false;
    };
    if (line[0] == 'I' || line[0] == 'J') {
        z.re = line[0] == 'I' ? inf : -inf;
        const char *rest = line + 1;
        if (*rest && !imaginary_infinity(rest) && !c_parse_double(rest, &z.im, nullptr))
            dump_read_error("read", "complex", "bad field", ev);
        *value = z;
        return;
    }
    const char *end = nullptr;
    if (!c_parse_double(line, &z.re, &end))
        dump_read_error("read", "complex", blank(line) ? "end of file" : "bad field", ev);
    // The real part stops where the imaginary sign begins: "3-2i" gives 3, then "-2i" gives -2,
    // and the closing i is not checked. In "3Ji" the number parser fails on "Ji" and the infinity
    // form takes over.
    if (!c_parse_double(end, &z.im, nullptr) && !imaginary_infinity(end))
        dump_read_error("read", "complex", "bad field", ev);
    *value = z;
}

}  // namespace

s_object *dump_get_object(int top, int old, evaluator_record *ev) {
    class_record *cl = nullptr;
    char *element_name = nullptr;
    if (!old) {
        char *class_line = dump_get_string(top, ev);
        // Null is returned only here: the input of a newer-format dump ended where an outermost
        // object could begin. An end at any later point is a read error.
        if (!class_line) return nullptr;
        cl = make_s_class(class_line, 0, ev);
    } else if (dumping().depth > 0) {
        element_name = dump_get_string(0, ev);
    }
    char *mode_text = dump_get_string(0, ev);
    long mode = old ? old_mode_lookup(mode_text, ev) : mode_lookup(mode_text, ev);
    // The unknown token is both the result of a failed lookup and a real mode, so it is accepted
    // only when the line says "unknown".
    if (mode == TOK_UNKNOWN && std::strcmp(mode_text, "unknown") != 0)
        dump_read_error("read", "invalid mode for", mode_text, ev);
    // options("object.depth") may allow more nesting than the native stack
    // holds: the reader recurses once per level.
    if (dumping().depth >= read_depth_limit(ev) || native_stack_exhausted())
        dump_read_error("read", "too deeply nested", mode_text, ev);
    int32_t length;
    dump_get_long(&length, ev);
    // A missing length has to be caught before it is used as a count in the checks below.
    if (static_cast<uint32_t>(length) == na_pattern) dump_read_error("read", "invalid length for", "N", ev);
    check_length(mode, length, mode_text, ev);
    // Some modes need a minimum number of elements, so a shorter declared length is refused before
    // the object is made.
    if (length < runnable_length(mode)) {
        char text[48];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(length));
        dump_read_error("read", "invalid length for", text, ev);
    }
    s_object *x;
    if (mode_is_atomic(mode) || mode_is_recursive(mode)) {
        x = alcvec(mode, length < FIRST_VALUES_BLOCK ? length : FIRST_VALUES_BLOCK, ev);
        // The declared count is handed to dump_get_values through this field, although the block
        // may have room for only 1024 elements at this point.
        x->length = length;
    } else {
        // A mode without values has no elements: a length read for it would
        // only be a count that later loops trust (the stored-object reader
        // keeps 0 too).
        x = New_vector(ev);
        x->mode = static_cast<int32_t>(mode);
        x->length = 0;
    }
    if (old) {
        x->Class = token_class(mode, ev);
        if (element_name && *element_name) x->name = make_name(element_name, ev)->value.Char;
    } else {
        x->Class = cl;
    }
    // The depth is still that of the enclosing level here, so a verbose restore reports the
    // outermost object and none of its elements.
    if (dumping().verbose && dumping().depth == 0) {
        S_newio_stream *err = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
        S_newio_fprintf(err, "\"%s\": %ld values of mode \"%s\"\n",
                        dumping().restoring ? dumping().restoring : "", static_cast<long>(length), mode_text);
        S_newio_fflush(err);
    }
    {
        struct depth_step {
            depth_step() { dumping().depth++; }
            ~depth_step() { dumping().depth--; }
        } step;
        // The values are read one level deeper, which makes the older format expect a name line
        // before each element and counts the nesting against the limit.
        dump_get_values(x, old, ev);
        if (x->Class && x->Class->name && std::strcmp(x->Class->name, NAMED_CLASS) == 0) {
            bool wrapper = mode_is_recursive(x->mode) && x->length >= 2;
            s_object *first = wrapper ? x->value.tree[0] : nullptr;
            s_object *names = wrapper ? x->value.tree[1] : nullptr;
            // The names are indexed by the positions of the first part, so both modes and the
            // equal lengths must hold before the loop.
            if (!first || !mode_is_recursive(first->mode) || !names || names->mode != S_MODE_CHAR ||
                names->length != first->length)
                s_error(ev, "invalid symbolic dump of object with internal names");
            for (long i = 0; i < first->length; i++) {
                const char *nm = names->value.String[i];
                s_object *e = first->value.tree[i];
                if (e && nm && *nm) e->name = make_name(nm, ev)->value.Char;
            }
            // The wrapper is dropped and the inner object returned with its own class. Elements
            // were built by inner calls, so wrappers nested deeper are already gone.
            x = first;
        }
    }
    return x;
}

namespace {

void dump_get_values(s_object *x, int old, evaluator_record *ev) {
    long n = x->length;
    if (x->mode == TOK_NAME) {
        char *text = dump_get_string(0, ev);
        // The assignment below replaces the whole header, so the class and the element name are
        // saved first. The older format keeps the class that alc_name gives.
        class_record *cl = x->Class;
        char *tag = x->name;
        *x = *alc_name(text, ev);
        if (!old && cl) x->Class = cl;
        x->name = tag;
        return;
    }
    if (n == 0 || !(mode_is_atomic(x->mode) || mode_is_recursive(x->mode))) return;
    // The length counts the elements read so far, so a read error leaves a
    // consistent object; the block grows ahead of it.
    x->length = 0;
    for (long i = 0; i < n;) {
        long step = x->mode == S_MODE_RAW ? 4 : 1;  // raw: four bytes a line
        // Room is made before the element is stored, and a short last group asks for no more than
        // n: six raw bytes need 4 places and then 6.
        reserve_values(x, n, i + step < n ? i + step : n, ev);
        switch (x->mode) {
        case S_MODE_LGL:
        case S_MODE_INT: dump_get_long(&x->value.Long[i], ev); break;
        case S_MODE_REAL: dump_get_single(&x->value.Float[i], ev); break;
        case S_MODE_DOUBLE: dump_get_double(&x->value.Double[i], ev); break;
        case S_MODE_COMPLEX: dump_get_complex(&x->value.Complex[i], ev); break;
        case S_MODE_CHAR: x->value.String[i] = dump_get_element(ev); break;
        case S_MODE_RAW: {
            dumping().line++;
            char *line = next_line(ev);
            if (!line) s_error(ev, "Premature end of file trying to restore \"raw\" data");
            const char *p = line;
            while (*p == ' ' || *p == '\t') p++;
            if (!std::isxdigit(static_cast<unsigned char>(*p))) dump_read_error("read", "raw", "bad field", ev);
            unsigned long long word = 0;
            for (; std::isxdigit(static_cast<unsigned char>(*p)); p++) {
                int d = std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10);
                word = word * 16 + static_cast<unsigned>(d);
                // Checking after each digit limits the word to 32 bits and keeps the 64-bit
                // accumulator from overflowing, even with a very long run of digits.
                if (word > 0xffffffffull) dump_read_error("read", "raw", "bad field", ev);
            }
            // The lowest byte comes first, matching the writer: 4030201 gives 01 02 03 04. In the
            // last group, bytes at or beyond n are left out.
            for (long b = 0; b < 4 && i + b < n; b++)
                x->value.Raw[i + b] = static_cast<unsigned char>((word >> (8 * b)) & 0xff);
            break;
        }
        default:
            // The first argument is 0, so input that ends before a promised element is an error
            // and no null is stored in the tree.
            if (mode_is_recursive(x->mode)) x->value.tree[i] = dump_get_object(0, old, ev);
            break;
        }
        i = i + step < n ? i + step : n;
        // The length moves on only after the element or raw group is stored, so it does not count
        // places that are still unread.
        x->length = static_cast<int32_t>(i);
    }
}

}  // namespace
