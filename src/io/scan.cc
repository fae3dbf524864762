// scan(): reading records of fields from a connection into the vectors of
// a template, the field readers (numbers, special values, character fields
// with quotes and escapes), counting fields per line, and the number and
// fixed-column services built on them.
//
// Every reader works on the line scanner of line_input.h: its buffer holds
// the current line followed by a newline and a zero, and `scan` is the next
// character to read.
#include "io/scan.h"

#include "io/io_state.h"
#include "storage/storage.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "io/io_hooks.h"
#include "io/session_log.h"
#include "io/connections.h"
#include "io/line_input.h"
#include "io/streams.h"
#include "io/text_quoting.h"
#include "storage/storage_types.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

line_scanner &S() { return *scanner_state(); }

bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n'; }

// Number classes of the first character of a field.
enum { CLASS_OTHER, CLASS_SIGN, CLASS_NUMBER };
int number_class(unsigned char c) {
    if (c == '+' || c == '-') return CLASS_SIGN;
    if (c == '.' || std::isdigit(c)) return CLASS_NUMBER;
    return CLASS_OTHER;
}

// Cuts a text at an offset for a scope (the byte is restored after).
struct cut_text {
    char *at = nullptr;
    char saved = 0;
    void cut(char *p) {
        at = p;
        saved = *p;
        *p = '\0';
    }
    void restore() {
        if (at) *at = saved;
        at = nullptr;
    }
    ~cut_text() { restore(); }
};

// Reads the next line with the scan position on its first non-blank
// character; -1 at the end of input.
int next_line(evaluator_record *ev) {
    int c = scan_next_line(0, ev);
    if (c < 0) return -1;
    S().scan--;
    return c;
}

// The next character of the field, reading further lines; EOF at the end.
int scan_getc(evaluator_record *ev) {
    line_scanner &g = S();
    int c = static_cast<unsigned char>(*g.scan);
    if (c == 0) {
        int first = scan_next_line(1, ev);
        return first < 0 ? EOF : first;  // the scan position is already past it
    }
    g.scan++;
    return c;
}

void set_target_na(void *target, long mode, evaluator_record *ev) { set_na(target, static_cast<int>(mode), ev); }

// "word" followed by white space or the end.
bool word_at(const char *p, const char *word) {
    size_t n = std::strlen(word);
    return std::strncmp(p, word, n) == 0 && (p[n] == '\0' || is_white(static_cast<unsigned char>(p[n])));
}

// One conversion that must use the whole text ("%ld%1s" and friends).
bool convert_number(const char *text, void *target, long mode) {
    char *end = nullptr;
    errno = 0;
    switch (mode) {
    case S_MODE_INT: {
        long v = std::strtol(text, &end, 10);
        if (end == text || *end) return false;
        // Scanned as a long, stored only when it fits the 32-bit element.
        if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
        *static_cast<int32_t *>(target) = static_cast<int32_t>(v);
        return true;
    }
    case S_MODE_REAL: {
        float v = std::strtof(text, &end);
        if (end == text || *end) return false;
        *static_cast<float *>(target) = v;
        return true;
    }
    case S_MODE_DOUBLE: {
        double v = std::strtod(text, &end);
        if (end == text || *end) return false;
        *static_cast<double *>(target) = v;
        return true;
    }
    default: return false;
    }
}

const char *mode_name(long mode, evaluator_record *ev) { return token_name(mode, ev); }

// A complex field: real part, optionally a signed imaginary part and "i".
bool convert_complex(const char *text, s_complex *z) {
    char *end = nullptr;
    double re = std::strtod(text, &end);
    if (end == text) return false;
    const char *p = end;
    while (is_white(static_cast<unsigned char>(*p))) p++;
    if (!*p) {
        z->re = re;
        return true;
    }
    if (*end != '+' && *end != '-') return false;
    char *end2 = nullptr;
    double im = std::strtod(end, &end2);
    if (end2 == end || *end2 != 'i') return false;
    for (p = end2 + 1; *p; p++)
        if (!is_white(static_cast<unsigned char>(*p))) return false;
    z->re = re;
    z->im = im;
    return true;
}

// The field vectors of a template.
struct template_fields {
    s_object *what = nullptr;    // the template (or its data part)
    std::vector<s_object **> slots;  // where each field vector sits
};

// Grows a field vector by one element at its end.
void grow(s_object **slot, evaluator_record *ev) {
    s_object *f = *slot;
    if (f->mode == S_MODE_NULL) return;
    if (f->nalloc > f->length && f->value.Ptr) {
        f->length++;
        return;
    }
    append_data(f, f->length, 1, nullptr, ev);
}

struct reset_fields {
    ~reset_fields() { reset_scan_field_modes(); }
};

struct scanner_push {
    evaluator_record *ev;
    explicit scanner_push(evaluator_record *e) : ev(e) { push_buf_stack(ev); }
    ~scanner_push() { pop_buf_stack(ev); }
};

s_object *arg(s_object *arglist, long i) {
    return arglist && i < arglist->length ? arglist->value.tree[i] : nullptr;
}

bool present(const s_object *x) { return x && x != S_void && x->mode != TOK_MISSING && x->length > 0; }

int separator_of(s_object *x, evaluator_record *ev) {
    if (!present(x)) return 0;
    s_object *c = coevec(x, S_MODE_CHAR, 0, 63, ev);
    const char *s = c && c->length > 0 ? c->value.String[0] : nullptr;
    return s ? static_cast<unsigned char>(s[0]) : 0;
}

bool flag_of(s_object *x, evaluator_record *ev) {
    return present(x) && logical_value(x, nullptr, ev) == 1;
}

// The connection a scan opened is closed on every path.  It is found again
// from a copy of its record: an error clean-up may have closed (and freed)
// the live entry first.
struct scan_connection {
    s_connection record;
    int opened_here;
    evaluator_record *ev;
    bool armed = true;
    void close() {
        armed = false;
        if (!opened_here) {
            line_scanner &g = S();
            if (g.stream && !is_clip_stream(g.stream)) S_newio_clearerr(g.stream);
            return;
        }
        if (s_connection *live = lookup_connection(&record, ev)) close_connection(live, ev);
    }
    ~scan_connection() {
        if (!armed || !opened_here) return;
        try {
            if (s_connection *live = lookup_connection(&record, ev)) close_connection(live, ev);
        } catch (...) {  // the error in flight is the one reported
        }
    }
};

}  // namespace

// ---- field readers -------------------------------------------------------------

long scan_field_end(const char *text, int separator) {
    const char *p = text;
    if (separator == 0) {
        while (is_white(static_cast<unsigned char>(*p))) p++;
        for (; *p; p++)
            if (is_white(static_cast<unsigned char>(*p))) return static_cast<long>(p - text);
        return -1;
    }
    for (; *p; p++)
        if (static_cast<unsigned char>(*p) == separator) return static_cast<long>(p - text);
    return -1;
}

int scan_special_field(const char *text, void *target, long mode, evaluator_record *ev) {
    const char *p = text;
    while (is_blank(static_cast<unsigned char>(*p))) p++;
    if (!*p || *p == '\n' || word_at(p, "NA")) {
        set_target_na(target, mode, ev);
        return 1;
    }
    if (word_at(p, "NaN")) {
        set_na3(target, static_cast<int>(mode), NA_CODE_NAN, ev);
        return 1;
    }
    if (word_at(p, "Inf")) {
        set_inf(target, static_cast<int>(mode), INF_REAL, ev);
        return 1;
    }
    return 0;
}

int scan_signed_field(const char *text, void *target, long mode, evaluator_record *ev) {
    const char *p = text;
    while (is_blank(static_cast<unsigned char>(*p))) p++;
    if (!*p || *p == '\n') {
        set_target_na(target, mode, ev);
        return 1;
    }
    if ((*p == '+' || *p == '-') && word_at(p + 1, "Inf")) {
        set_inf(target, static_cast<int>(mode), *p == '-' ? INF_REAL_NEG : INF_REAL, ev);
        return 1;
    }
    return 0;
}

int scan_decimal_field(const char *text, int32_t *target) {
    const char *p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); p++) {
        long digit = *p - '0';
        if (value >= 214748365 || 2147483647 - 10 * value < digit) return 0;
        value = 10 * value + digit;
    }
    // Only white space (the line end) may follow the digits.
    for (; *p; p++)
        if (!is_white(static_cast<unsigned char>(*p))) return 0;
    *target = static_cast<int32_t>(negative ? -value : value);
    return 1;
}

int scan_number_field(char *text, void *target, const int *separator, const long *mode,
                      evaluator_record *ev) {
    cut_text at_end, trailing;
    if (separator) {
        long off = scan_field_end(text, *separator);
        if (off >= 0) at_end.cut(text + off);
    }
    char *p = text;
    while (is_blank(static_cast<unsigned char>(*p))) p++;
    char *q = p + std::strlen(p);
    while (q > p && std::isspace(static_cast<unsigned char>(q[-1]))) q--;
    if (*q) trailing.cut(q);
    switch (number_class(static_cast<unsigned char>(*p))) {
    case CLASS_OTHER: return scan_special_field(p, target, *mode, ev);
    case CLASS_SIGN:
        if (scan_signed_field(p, target, *mode, ev)) return 1;
        return convert_number(p, target, *mode);
    default: return convert_number(p, target, *mode);
    }
}

int scan_integer_field(char *text, int32_t *target, const int *separator, evaluator_record *ev) {
    cut_text at_end;
    if (separator) {
        long off = scan_field_end(text, *separator);
        if (off >= 0) at_end.cut(text + off);
    }
    char *p = text;
    while (is_blank(static_cast<unsigned char>(*p))) p++;
    switch (number_class(static_cast<unsigned char>(*p))) {
    case CLASS_OTHER: return scan_special_field(p, target, S_MODE_INT, ev);
    case CLASS_SIGN:
        // A signed field is an infinity, else a signed decimal number.
        if (scan_signed_field(p, target, S_MODE_INT, ev)) return 1;
        return scan_decimal_field(p, target);
    default: return scan_decimal_field(p, target);
    }
}

int scan_complex_na(const char *text, s_complex *target, evaluator_record *ev) {
    const char *p = text;
    while (is_blank(static_cast<unsigned char>(*p))) p++;
    int sep = S().separator;
    if ((sep && static_cast<unsigned char>(*p) == sep) || !*p || *p == '\n' || word_at(p, "NA")) {
        set_na(target, S_MODE_COMPLEX, ev);
        return 1;
    }
    return 0;
}

void scan_skip_field() {
    line_scanner &g = S();
    char *p = g.scan;
    if (!p || !*p) return;
    if (g.separator == 0) {
        while (is_blank(static_cast<unsigned char>(*p))) p++;
        while (*p && !is_white(static_cast<unsigned char>(*p))) p++;
        while (is_blank(static_cast<unsigned char>(*p))) p++;
    } else {
        while (*p && *p != '\n' && static_cast<unsigned char>(*p) != g.separator) p++;
        if (static_cast<unsigned char>(*p) == g.separator) p++;
    }
    g.scan = p;
}

char *scan_string_field(evaluator_record *ev) {
    line_scanner &g = S();
    int sep = g.separator;
    bool strip = g.strip_active && g.strip && g.strip_field >= 0 && g.strip_field < g.n_strip &&
                 g.strip[g.strip_field] && sep;
    if (strip)
        while (is_blank(static_cast<unsigned char>(*g.scan))) g.scan++;
    int quote = 0;
    if (sep == 0) {
        for (;;) {
            int c = static_cast<unsigned char>(*g.scan);
            if (c == 0) {
                if (next_line(ev) < 0) return nullptr;
                continue;
            }
            if (!is_white(c)) break;
            g.scan++;
        }
        if (*g.scan == '"' || *g.scan == '\'') quote = static_cast<unsigned char>(*g.scan++);
    }
    std::string buf;
    for (;;) {
        int c = scan_getc(ev);
        if (c == EOF) {
            if (buf.empty() && !quote) return nullptr;
            s_error(ev, "End of file in character field in input");
        }
        if (quote ? c == quote : (sep ? c == sep : is_blank(c))) break;
        if (c == '\n') {
            if (quote) s_error(ev, "New line in string not allowed");
            g.scan--;
            break;
        }
        if (c >= 0x80) {
            char pair[3] = {static_cast<char>(c), *g.scan, '\0'};
            if (*g.scan && multibyte_char_length(pair) == 2) {
                buf += pair[0];
                buf += *g.scan++;
                continue;
            }
        }
        if (c == '\\') {
            int d = static_cast<unsigned char>(*g.scan);
            if (d == 0 || d == '\n') {
                buf += '\\';
                continue;
            }
            g.scan++;
            switch (d) {
            case 'b': buf += '\b'; break;
            case 'n': buf += '\n'; break;
            case 'r': buf += '\r'; break;
            case 't': buf += '\t'; break;
            default:
                if (d >= '0' && d <= '7') {
                    int v = d - '0';
                    for (int k = 1; k < 3 && *g.scan >= '0' && *g.scan <= '7'; k++) v = v * 8 + (*g.scan++ - '0');
                    if ((v & 0xff) == 0) s_warning(ev, "Internal '\\0' in string input--may act as end of string");
                    buf += static_cast<char>(v);
                } else {
                    buf += static_cast<char>(d);
                }
            }
            continue;
        }
        buf += static_cast<char>(c);
    }
    if (quote && sep == 0) {
        char *p = g.scan;
        while (is_blank(static_cast<unsigned char>(*p))) p++;
        // Step back onto the last blank skipped, so that the next field
        // starts at white space (never onto the closing quote).
        if (*p != '\n' && p > g.scan) p--;
        g.scan = p;
    }
    if (strip)
        while (!buf.empty() && std::isspace(static_cast<unsigned char>(buf.back()))) buf.pop_back();
    return c_s_cpy(buf.c_str(), ev);
}

void scan_field_error(long mode, evaluator_record *ev) {
    line_scanner &g = S();
    std::string rest = g.scan ? g.scan : "";
    if (rest.size() < 16) {
        if (!rest.empty() && rest.back() == '\n') rest.pop_back();
    } else {
        rest = rest.substr(0, 12) + "...";
    }
    s_error(ev, "line %ld: can't interpret field as %s data: field contains %s", g.line_count,
            mode_name(mode, ev), do_unlex(rest.c_str(), ev));
}

int s_scan_number(const char *text, s_object *target, evaluator_record *ev) {
    std::string copy = text ? text : "";
    if (target->mode == S_MODE_INT && scan_integer_field(copy.data(), target->value.Long, nullptr, ev))
        return 1;
    if (target->mode != S_MODE_DOUBLE) {
        s_object *d = coevec(target, S_MODE_DOUBLE, 0, 1, ev);
        char *tag = target->name;
        *target = *d;
        target->name = tag;
    }
    long mode = target->mode;
    copy = text ? text : "";
    if (!scan_number_field(copy.data(), target->value.Double, nullptr, &mode, ev))
        s_error(ev, "internal error: expected an integer/numeric field, got \"%s\"", text ? text : "");
    return 1;
}

// ---- entry points -------------------------------------------------------------------

namespace {

s_object *count_fields(s_object *arglist, evaluator_record *ev) {
    line_scanner &g = S();
    g.separator = separator_of(arg(arglist, 1), ev);
    g.multi_line = g.flush = g.terminal = g.blank_ends = 0;
    std::vector<int32_t> counts;
    int sep = g.separator;
    if (next_line(ev) >= 0) {
        int32_t count = 0;
        for (;;) {
            if (sep == 0)
                while (is_blank(static_cast<unsigned char>(*g.scan))) g.scan++;
            int c = static_cast<unsigned char>(*g.scan);
            if (c == '\n' || c == 0) {
                if (sep && c == '\n' && g.scan > g.buffer && static_cast<unsigned char>(g.scan[-1]) == sep)
                    count++;  // the empty field after a final separator
                counts.push_back(count);
                count = 0;
                if (next_line(ev) < 0) break;
                continue;
            }
            if (scan_string_field(ev))
                count++;
            else
                break;
        }
    }
    s_object *result = alcvec(S_MODE_INT, static_cast<long>(counts.size()), ev);
    for (size_t i = 0; i < counts.size(); i++) result->value.Long[i] = counts[i];
    return result;
}

// The source named in the log line of a scan.
std::string scan_source(s_connection *con) {
    if (!con || !con->description || !*con->description) return "<unknown input source>";
    if (con_is_class(con, "file")) {
        char *real = realpath(con->description, nullptr);
        if (real) {
            std::string s = real;
            std::free(real);
            return s;
        }
    }
    return con->description;
}

}  // namespace

extern "C" {

S_EXPORT void s_set_fix_integer_scan(int *value) {
    if (!value) return;
    int old = io_st().fix_integer_scan;
    if (*value >= 0) io_st().fix_integer_scan = *value ? 1 : 0;
    *value = old;
}

S_EXPORT s_object *scan_count_fields(s_object *call, s_object *arglist, evaluator_record *ev) {
    (void)call;
    return count_fields(arglist, ev);
}

S_EXPORT s_object *S_scan(s_object *call, s_object *arglist, evaluator_record *ev) {
    (void)call;
    long index = ev->internal_index;
    scanner_push keep_scanner(ev);
    int opened_here = 0;
    s_connection *con = con_setup_input(arg(arglist, 0), &opened_here, ev);
    scan_connection source{*con, opened_here, ev};
    reset_scan_field_modes();
    reset_fields reset;
    line_scanner &g = S();
    g.terminal = (ev->interactive || gui_interactive_override() > 0) && ev->stdin_connection &&
                 g.stream == ev->stdin_connection->read_stream;
    g.line_count = 0;
    g.item_count = 1;
    if (index & 2) {
        s_object *skip_arg = index == 3 ? arg(arglist, 2) : arg(arglist, 9);
        long skip = present(skip_arg) ? long_value(skip_arg, nullptr, ev) : 0;
        if (skip > 0 && !scan_skip_lines(skip, ev)) s_error(ev, "Could not skip %ld lines in file", skip);
    }
    if (index & 1) {
        s_object *counts = count_fields(arglist, ev);
        source.close();
        return counts;
    }
    long n = present(arg(arglist, 2)) ? long_value(arg(arglist, 2), nullptr, ev) : -1;
    if (n < 0 || static_cast<uint32_t>(n) == na_pattern) n = 2147483647L;
    int sep = separator_of(arg(arglist, 3), ev);
    bool multi = flag_of(arg(arglist, 4), ev);
    bool flush = flag_of(arg(arglist, 5), ev);
    bool append = flag_of(arg(arglist, 6), ev);
    s_object *widths = arglist->length >= 8 ? arg(arglist, 7) : nullptr;
    s_object *strip = arglist->length >= 9 ? arg(arglist, 8) : nullptr;
    bool keep_integer = index == 2 && arglist->length >= 11 && flag_of(arg(arglist, 10), ev);
    g.separator = sep;
    g.multi_line = multi;
    g.flush = flush;
    g.blank_ends = g.terminal && !multi;

    s_object *what = arg(arglist, 1);
    if (!what) what = blt_in_NULL;
    if (what->frame) what = copy_data(what, nullptr, ev);
    s_object *result = what;
    if (what->mode == S_MODE_STRUCTURE) {
        s_object *data = xact_comp(what, ".Data", ev);
        if (data && data != blt_in_NULL && mode_is_atomic(data->mode)) {
            for (long i = 0; i < what->length; i++)
                if (what->value.tree[i] == data) {
                    what = data;
                    break;
                }
            result = what;
        }
    }
    std::vector<s_object **> fields;
    s_object *single = what;
    if (mode_is_atomic(what->mode))
        fields.push_back(&single);
    else if (mode_is_recursive(what->mode))
        for (long i = 0; i < what->length; i++) fields.push_back(&what->value.tree[i]);
    else
        s_error(ev, "can't read in data to an object of class \"%s\"", class_name_of(what));
    long nf = static_cast<long>(fields.size());
    for (s_object **f : fields) {
        if (!*f) *f = blt_in_NULL;
        if ((*f)->frame) *f = copy_data(*f, nullptr, ev);
        if (!append && (*f)->mode != S_MODE_NULL) (*f)->length = 0;
    }

    std::vector<long> width_values;
    if (widths && widths->length > 0 && widths->mode != S_MODE_NULL) {
        if (widths->length != nf) s_error(ev, "scan 'widths' argument must be same length as 'what' argument");
        s_object *w = coevec(widths, S_MODE_INT, 0, 63, ev);
        for (long i = 0; i < w->length; i++) {
            if (static_cast<uint32_t>(w->value.Long[i]) == na_pattern) s_error(ev, "scan 'widths' values must not be NA");
            if (w->value.Long[i] < 1) s_error(ev, "scan 'widths' values must all be > 0");
            width_values.push_back(w->value.Long[i]);
        }
        // The widths are rewritten as separators; without one they could only end the line.
        if (!sep) s_error(ev, "scan 'widths' argument needs a 'sep' character");
        set_scan_widths(width_values.data(), nf, sep);
    }
    std::vector<int> strip_flags;
    if (strip && strip->length > 0 && strip->mode != S_MODE_NULL) {
        s_object *st = coevec(strip, S_MODE_INT, 0, 63, ev);
        if (st->length == 1) {
            strip_flags.assign(static_cast<size_t>(nf), st->value.Long[0] != 0);
        } else if (st->length == nf) {
            for (long i = 0; i < nf; i++) {
                if (static_cast<uint32_t>(st->value.Long[i]) == na_pattern)
                    s_error(ev, "scan 'strip.white' values must not be NA");
                strip_flags.push_back(st->value.Long[i] != 0);
            }
        } else {
            s_error(ev, "scan 'strip.white' argument must be length 1 or same length as 'what' argument");
        }
        g.strip_active = 1;
        g.strip = strip_flags.data();
        g.n_strip = nf;
        g.strip_field = 0;
    }
    for (s_object **f : fields) {
        if ((*f)->mode == S_MODE_LGL) s_error(ev, "\"logical\" not allowed");
        if ((*f)->mode == S_MODE_INT && !keep_integer) {
            char *tag = (*f)->name;
            *f = coevec(*f, S_MODE_DOUBLE, 0, 0, ev);
            (*f)->name = tag;
        }
    }

    bool done = nf == 0;
    while (n >= 1 && !done) {
        for (long f = 0; f < nf; f++) {
            for (;;) {
                if (sep == 0)
                    while (is_blank(static_cast<unsigned char>(*g.scan))) g.scan++;
                int c = static_cast<unsigned char>(*g.scan);
                if (c != 0 && c != '\n') break;
                if (sep && !multi && c == '\n' && g.scan > g.buffer &&
                    static_cast<unsigned char>(g.scan[-1]) == sep) {
                    g.scan[-1] = static_cast<char>(sep + 1);  // an empty last field, seen once
                    break;
                }
                if (f > 0 && !multi)
                    s_error(ev, "Expected %ld fields on line %d, found %ld", nf, static_cast<int>(g.line_count), f);
                if (next_line(ev) < 0) {
                    done = true;
                    break;
                }
            }
            if (done) break;
            s_object **slot = fields[static_cast<size_t>(f)];
            s_object *field = *slot;
            long mode = field->mode;
            grow(slot, ev);
            field = *slot;
            long last = field->length - 1;
            switch (mode) {
            case S_MODE_NULL: scan_skip_field(); break;
            case S_MODE_INT: {
                int ok = io_st().fix_integer_scan ? scan_number_field(g.scan, &field->value.Long[last], &sep, &mode, ev)
                                          : scan_integer_field(g.scan, &field->value.Long[last], &sep, ev);
                if (!ok) scan_field_error(mode, ev);
                scan_skip_field();
                break;
            }
            case S_MODE_REAL:
            case S_MODE_DOUBLE: {
                void *target = mode == S_MODE_REAL ? static_cast<void *>(&field->value.Float[last])
                                                   : static_cast<void *>(&field->value.Double[last]);
                if (!scan_number_field(g.scan, target, &sep, &mode, ev)) scan_field_error(mode, ev);
                scan_skip_field();
                break;
            }
            case S_MODE_CHAR: {
                g.strip_field = f % nf;
                char *text = scan_string_field(ev);
                if (!text) {
                    field->length--;
                    done = true;
                    break;
                }
                field->value.String[last] = text;
                break;
            }
            case S_MODE_COMPLEX: {
                s_complex *z = &field->value.Complex[last];
                z->im = 0;
                if (!scan_complex_na(g.scan, z, ev)) {
                    cut_text at_end;
                    long off = scan_field_end(g.scan, sep);
                    if (off >= 0) at_end.cut(g.scan + off);
                    if (!convert_complex(g.scan, z)) {
                        at_end.restore();
                        scan_field_error(mode, ev);
                    }
                }
                scan_skip_field();
                break;
            }
            default: s_error(ev, "Invalid mode (%s) in field for scan()", mode_name(mode, ev));
            }
            if (done) break;
            n--;
            if (mode != S_MODE_NULL) g.item_count++;
        }
        if (flush && !done) {
            g.scan += std::strlen(g.scan);
            g.width_field = g.width_column = 0;
        }
    }
    if (!flush && g.scan && *g.scan && *g.scan != '\n' && g.connection) {
        std::string rest = g.scan;
        if (!rest.empty() && rest.back() == '\n') rest.pop_back();
        push_back_text(rest.c_str(), g.connection, 1, 1, ev);
        g.scan += std::strlen(g.scan);
    }
    if (n < 0 && n != 2147483647L) s_warning(ev, "Read %ld extra items to fill all fields", -n);
    const char *logfile = std::getenv("S_LOGFILE");
    if (logfile && *logfile) {
        std::string source = scan_source(g.connection);
        char text[64];
        std::snprintf(text, sizeof text, "Scanned %ld lines from ", g.line_count - 1);
        S_write_log_line("Read", (text + source).c_str());
    }
    source.close();
    if (mode_is_atomic(what->mode)) return single;
    return result;
}

S_EXPORT void numeric_field(char **strings, int32_t *n, double *values, int32_t *ok) {
    evaluator_record *ev = S_evaluator;
    *ok = 1;
    long mode = S_MODE_DOUBLE;
    for (int32_t i = 0; i < *n; i++) {
        std::string copy = strings[i] ? strings[i] : "";
        if (!scan_number_field(copy.data(), &values[i], nullptr, &mode, ev)) {
            *ok = 0;
            return;
        }
    }
}

S_EXPORT void S_numeric_field_na(char **strings, int32_t *n, double *values, int32_t *ok,
                                 char **na_strings, int32_t *n_na) {
    evaluator_record *ev = S_evaluator;
    *ok = 1;
    long mode = S_MODE_DOUBLE;
    for (int32_t i = 0; i < *n; i++) {
        const char *s = strings[i] ? strings[i] : "";
        bool is_na = false;
        for (int32_t k = 0; k < *n_na && !is_na; k++) is_na = na_strings[k] && std::strcmp(s, na_strings[k]) == 0;
        if (is_na) {
            set_na(&values[i], S_MODE_DOUBLE, ev);
            continue;
        }
        std::string copy = s;
        if (!scan_number_field(copy.data(), &values[i], nullptr, &mode, ev)) {
            *ok = 0;
            return;
        }
    }
}

S_EXPORT s_object *s_make_fields(s_object *starts, s_object *in, s_object *out, s_object *separator,
                                 s_object *strip) {
    evaluator_record *ev = S_evaluator;
    s_connection in_rec{}, out_rec{};
    as_s_connection(&in_rec, in, ev);
    as_s_connection(&out_rec, out, ev);
    s_connection *input = lookup_connection(&in_rec, ev);
    if (!input || !is_open_con(input, CON_READ, 0, ev))
        s_error(ev, "Input connection must be opened before calling C code");
    s_connection *output = lookup_connection(&out_rec, ev);
    if (!output || !is_open_con(output, CON_WRITE, 0, ev) || !output->write_stream)
        s_error(ev, "Output connection must be opened before calling C code");
    s_object *st = coevec(starts, S_MODE_INT, 0, 0, ev);
    std::vector<long> s;
    for (long i = 0; i < st->length; i++) {
        long v = st->value.Long[i];
        if (static_cast<uint32_t>(v) == na_pattern || v < 1) s_error(ev, "invalid field start %ld", v);
        s.push_back(v);
    }
    s_object *sepc = present(separator) ? coevec(separator, S_MODE_CHAR, 0, 0, ev) : nullptr;
    std::string sep = sepc && sepc->length > 0 && sepc->value.String[0] ? sepc->value.String[0] : "";
    bool do_strip = flag_of(strip, ev);
    S_newio_stream *w = output->write_stream;
    long m = static_cast<long>(s.size());
    char *line;
    while (m > 0 && (line = con_get_line(input, 0, ev)) != nullptr) {
        std::string text = line;
        long L = static_cast<long>(text.size());  // with its newline
        auto field = [&](long k) {
            long from = s[static_cast<size_t>(k)];
            long to = k + 1 < m ? s[static_cast<size_t>(k + 1)] - 1 : L - 1;
            to = std::min(to, L - 1);
            std::string piece;
            for (long c = from; c <= to; c++) {
                char ch = text[static_cast<size_t>(c - 1)];
                if (ch == '\n') break;
                piece += ch;
            }
            if (do_strip) {
                size_t a = piece.find_first_not_of(' ');
                piece = a == std::string::npos ? "" : piece.substr(a);
                while (!piece.empty() && piece.back() == ' ') piece.pop_back();
            }
            return piece;
        };
        ok_puts(field(0).c_str(), w, ev);
        for (long k = 1; k < m && s[static_cast<size_t>(k)] < L; k++) {
            ok_puts(sep.c_str(), w, ev);
            std::string piece = field(k);
            ok_puts(piece.empty() ? " " : piece.c_str(), w, ev);
        }
        ok_puts("\n", w, ev);
    }
    ok_flush(w, ev);
    return out;
}


}  // extern "C"

// ---- tables of text (read.table) ----

namespace {

// How the lines of a table split: the separator character (0 for runs of
// blanks), the characters that open (and close) a quoted field, and those
// that end a field's plain text (the separator or blanks, a newline, the
// end of the text).
struct line_syntax {
    int sep = 0;
    bool quote[256] = {};
    bool stop[256] = {};
};

// The fields of one table line.  A field is a view of the line itself, or
// of one of the owned texts when quotes or escapes made it differ from the
// line; both stay valid until the next line is split into the same record.
struct table_fields {
    std::vector<std::string_view> views;
    std::vector<std::string> owned;                  // kept between lines for their room
    std::vector<std::pair<size_t, size_t>> owners;   // field, owned text

    size_t size() const { return views.size(); }
    std::string_view operator[](size_t k) const { return views[k]; }
};

// Splits a line into its fields: at the separator character, or with an
// empty separator at runs of blanks and tabs (which then also lead and
// trail).  A field that starts with a character of the quote set runs to
// the same character again, separators and blanks included; the quotes
// are dropped, and in it a backslash takes the next character as it is.
// Quote characters later in a field are part of it (as in don't).
void split_table_line(const char *p, const line_syntax &syntax, table_fields &out) {
    const int sep = syntax.sep;
    const bool *stop = syntax.stop;
    std::vector<std::string_view> &views = out.views;
    views.clear();
    out.owners.clear();
    bool open = false;        // whether a field is open (the last view)
    std::string *own = nullptr;  // its owned text, when it has one
    bool blanks_only = true;  // whether the field so far is blanks and tabs only
    for (;; p++) {
        int c = static_cast<unsigned char>(*p);
        if (stop[c]) {
            bool end = c == 0 || c == '\n';
            if (sep && !open) views.emplace_back(p, 0);
            open = false;
            own = nullptr;
            blanks_only = true;
            if (end) break;
            continue;
        }
        if (!open) {
            views.emplace_back(p, 0);
            open = true;
        }
        if (blanks_only && syntax.quote[c]) {
            // To the matching quote, or to the end of the line; blanks
            // before the quote are not part of the field.
            if (!own) {
                size_t k = out.owners.size();
                if (k == out.owned.size()) out.owned.emplace_back();
                out.owners.emplace_back(views.size() - 1, k);
                own = &out.owned[k];
            }
            own->clear();
            for (p++; *p && static_cast<unsigned char>(*p) != c; p++) {
                if (*p == '\\' && p[1]) p++;
                *own += *p;
                blanks_only = blanks_only && (*p == ' ' || *p == '\t');
            }
            if (!*p) p--;
            continue;
        }
        // This character, and when it is not a blank no quote can start
        // the field any more: the rest of it at once.
        const char *q = p + 1;
        blanks_only = blanks_only && (c == ' ' || c == '\t');
        if (!blanks_only)
            while (!stop[static_cast<unsigned char>(*q)]) q++;
        if (own)
            own->append(p, static_cast<size_t>(q - p));
        else  // the line's characters run on unbroken
            views.back() = std::string_view(views.back().data(), views.back().size() + static_cast<size_t>(q - p));
        p = q - 1;
    }
    for (const auto &[field, text] : out.owners) views[field] = out.owned[text];
}

// A field that is a plain decimal number, [+-]digits[.digits][(e|E)[+-]digits],
// converted as strtod converts it (both round correctly); false for any
// other text, and for a number beyond the range of doubles, which the
// general conversion then reads.  At most 15 digits scaled by at most 22
// powers of ten are one exact multiplication or division of two exact
// doubles, which rounds correctly as it is.
bool plain_decimal(std::string_view f, double *value) {
    const char *p = f.data(), *end = p + f.size(), *q = p;
    uint64_t mantissa = 0;
    int digit_count = 0;
    auto digits = [&]() {
        const char *from = q;
        for (; q < end && *q >= '0' && *q <= '9'; q++, digit_count++)
            mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
        return q > from;
    };
    bool negative = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-')) q++;
    if (!digits()) return false;
    int scale = 0;  // the power of ten the mantissa is multiplied by
    if (q < end && *q == '.') {
        q++;
        int before = digit_count;
        if (!digits()) return false;
        scale = before - digit_count;
    }
    if (q < end && (*q == 'e' || *q == 'E')) {
        q++;
        bool down = q < end && *q == '-';
        if (q < end && (*q == '+' || *q == '-')) q++;
        const char *from = q;
        int exponent = 0;
        for (; q < end && *q >= '0' && *q <= '9'; q++)
            if (exponent < 10000) exponent = exponent * 10 + (*q - '0');
        if (q == from) return false;
        scale += down ? -exponent : exponent;
    }
    if (q != end) return false;
    if (digit_count <= 15 && scale >= -22 && scale <= 22) {
        static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        double m = static_cast<double>(mantissa);
        double v = scale >= 0 ? m * powers[scale] : m / powers[-scale];
        *value = negative ? -v : v;
        return true;
    }
    std::from_chars_result r = std::from_chars(*p == '+' ? p + 1 : p, end, *value);
    return r.ec == std::errc() && r.ptr == end;
}

line_syntax line_syntax_of(s_object *separator, s_object *quotes, evaluator_record *ev) {
    line_syntax syntax;
    syntax.sep = separator_of(separator, ev);
    s_object *q = coevec(quotes, S_MODE_CHAR, 0, 63, ev);
    if (q->length > 0 && q->value.String[0] != na_string && q->value.String[0])
        for (const char *c = q->value.String[0]; *c; c++) syntax.quote[static_cast<unsigned char>(*c)] = true;
    syntax.stop[0] = syntax.stop[static_cast<unsigned char>('\n')] = true;
    if (syntax.sep) syntax.stop[syntax.sep] = true;
    else syntax.stop[static_cast<unsigned char>(' ')] = syntax.stop[static_cast<unsigned char>('\t')] = true;
    return syntax;
}

const char *line_text(const char *s) { return s == na_string ? "" : s; }

bool blank_line(const char *p) {
    for (; *p && *p != '\n'; p++)
        if (!is_blank(static_cast<unsigned char>(*p))) return false;
    return true;
}

// The field as an S string.
char *field_text(std::string_view f, evaluator_record *ev) {
    char *out = static_cast<char *>(S_alloc(static_cast<long>(f.size() + 1), 1, ev));
    if (!f.empty()) std::memcpy(out, f.data(), f.size());
    out[f.size()] = '\0';
    return out;
}

// The fields as a character vector.
s_object *field_texts(const table_fields &fields, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(fields.size()), ev);
    for (size_t k = 0; k < fields.size(); k++) v->value.String[k] = field_text(fields[k], ev);
    return v;
}

// The distinct texts of a factor column in the order they are first met,
// each with its code (its position in that order, from 1), found through
// an open-addressing hash table whose slots hold a code and its hash.
class level_table {
public:
    int32_t code_of(std::string_view s) {
        if (2 * (texts_.size() + 1) > slots_.size()) grow();
        uint32_t h = hash(s);
        size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            uint64_t slot = slots_[i];
            if (slot == 0) {
                texts_.push_back(keep(s));
                slots_[i] = (uint64_t{h} << 32) | texts_.size();
                return static_cast<int32_t>(texts_.size());
            }
            int32_t k = static_cast<int32_t>(slot & 0xffffffffu);
            if (slot >> 32 == h && text(static_cast<size_t>(k - 1)) == s) return k;
        }
    }
    size_t size() const { return texts_.size(); }
    std::string_view text(size_t k) const { return texts_[k]; }

    // The codes less one in the order sort() gives the texts: by the
    // collation of the locale, texts that collate alike in the order they
    // were met.  No text can be added after.
    std::vector<int32_t> sorted() {
        std::vector<uint64_t>().swap(slots_);
        std::vector<int32_t> order(texts_.size());
        const char *collation = std::setlocale(LC_COLLATE, nullptr);
        if (collation && (std::strcmp(collation, "C") == 0 || std::strcmp(collation, "POSIX") == 0)) {
            byte_order(order);
            return order;
        }
        for (size_t k = 0; k < order.size(); k++) order[k] = static_cast<int32_t>(k);
        std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
            return std::strcoll(texts_[static_cast<size_t>(a)], texts_[static_cast<size_t>(b)]) < 0;
        });
        return order;
    }

private:
    static uint32_t hash(std::string_view s) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return static_cast<uint32_t>(h ^ (h >> 32));
    }
    void grow() {
        std::vector<uint64_t> slots(std::max<size_t>(64, 2 * slots_.size()), 0);
        size_t mask = slots.size() - 1;
        for (uint64_t slot : slots_) {
            if (!slot) continue;
            size_t i = (slot >> 32) & mask;
            while (slots[i]) i = (i + 1) & mask;
            slots[i] = slot;
        }
        slots_.swap(slots);
    }
    // Byte order (the C locale's, where no two distinct texts collate
    // alike): a radix sort of the texts' first eight bytes, then the
    // texts that share them by the rest.
    void byte_order(std::vector<int32_t> &order) const {
        struct keyed {
            uint64_t key;  // the first eight bytes, the first highest, 0 beyond the text
            int32_t code;
        };
        std::vector<keyed> keys(order.size()), moved(order.size());
        for (size_t k = 0; k < keys.size(); k++) {
            std::string_view t = text(k);
            uint64_t key = 0;
            for (size_t b = 0; b < 8; b++)
                key = key << 8 | (b < t.size() ? static_cast<unsigned char>(t[b]) : 0u);
            keys[k] = {key, static_cast<int32_t>(k)};
        }
        for (int shift = 0; shift < 64; shift += 8) {
            size_t count[257] = {};
            for (const keyed &x : keys) count[((x.key >> shift) & 0xff) + 1]++;
            if (count[((keys.empty() ? 0 : keys[0].key >> shift) & 0xff) + 1] == keys.size()) continue;
            for (size_t b = 1; b < 257; b++) count[b] += count[b - 1];
            for (const keyed &x : keys) moved[count[(x.key >> shift) & 0xff]++] = x;
            keys.swap(moved);
        }
        for (size_t from = 0; from < keys.size();) {
            size_t to = from + 1;
            while (to < keys.size() && keys[to].key == keys[from].key) to++;
            if (to - from > 1)
                std::sort(keys.begin() + static_cast<long>(from), keys.begin() + static_cast<long>(to),
                          [this](const keyed &a, const keyed &b) {
                              return text(static_cast<size_t>(a.code)) < text(static_cast<size_t>(b.code));
                          });
            from = to;
        }
        for (size_t k = 0; k < keys.size(); k++) order[k] = keys[k].code;
    }
    // A copy of the text, ended by a 0, in the blocks that hold them:
    // blocks are never moved, so no copy moves while the table grows.
    const char *keep(std::string_view s) {
        if (s.size() + 1 > room_) {
            room_ = std::max<size_t>(s.size() + 1, 1 << 20);
            blocks_.emplace_back(new char[room_]);
            next_ = blocks_.back().get();
        }
        char *copy = next_;
        if (!s.empty()) std::memcpy(copy, s.data(), s.size());
        copy[s.size()] = '\0';
        next_ += s.size() + 1;
        room_ -= s.size() + 1;
        return copy;
    }
    std::vector<std::unique_ptr<char[]>> blocks_;
    char *next_ = nullptr;
    size_t room_ = 0;
    std::vector<const char *> texts_;  // by code less one
    std::vector<uint64_t> slots_;      // 0 free, else the hash above the code
};

// The codes of a factor column become those of its sorted levels; the
// levels as a character vector.
s_object *sort_levels(level_table &table, s_object *codes, evaluator_record *ev) {
    std::vector<int32_t> order = table.sorted();
    std::vector<int32_t> rank(order.size());
    s_object *levels = alcvec(S_MODE_CHAR, static_cast<long>(order.size()), ev);
    for (size_t p = 0; p < order.size(); p++) {
        rank[static_cast<size_t>(order[p])] = static_cast<int32_t>(p + 1);
        levels->value.String[p] = field_text(table.text(static_cast<size_t>(order[p])), ev);
    }
    for (long r = 0; r < codes->length; r++) {
        int32_t &code = codes->value.Long[r];
        if (code != na_integer) code = rank[static_cast<size_t>(code - 1)];
    }
    return levels;
}

}  // namespace

extern "C" {

// Each line's fields (split_table_line), a character vector per line.
S_EXPORT s_object *s_table_fields(s_object *lines, s_object *separator, s_object *quotes) {
    evaluator_record *ev = S_evaluator;
    s_object *text = coevec(lines, S_MODE_CHAR, 0, 63, ev);
    line_syntax syntax = line_syntax_of(separator, quotes, ev);
    s_object *result = alcvec(S_MODE_LIST, text->length, ev);
    table_fields fields;
    for (long i = 0; i < text->length; i++) {
        split_table_line(line_text(text->value.String[i]), syntax, fields);
        result->value.tree[i] = field_texts(fields, ev);
    }
    return result;
}

// The table in the lines as text columns, blank lines left out:
// list(columns, labels, bad).  With header the first line that is not
// blank gives the labels (else NULL).  The rows must all have as many
// fields as the widest; when one does not, columns is NULL and bad holds
// its position among the lines, its count and the width (else bad is
// empty).  Each line is split twice, to count and to fill, so that no
// vector per line is made.
S_EXPORT s_object *s_table_columns(s_object *lines, s_object *separator, s_object *quotes, s_object *header) {
    evaluator_record *ev = S_evaluator;
    s_object *text = coevec(lines, S_MODE_CHAR, 0, 63, ev);
    line_syntax syntax = line_syntax_of(separator, quotes, ev);
    bool with_header = flag_of(header, ev);
    table_fields fields;
    std::vector<long> rows;  // positions of the data lines
    std::vector<size_t> counts;
    s_object *labels = blt_in_NULL;
    for (long i = 0; i < text->length; i++) {
        const char *p = line_text(text->value.String[i]);
        if (blank_line(p)) continue;
        split_table_line(p, syntax, fields);
        if (with_header && labels == blt_in_NULL) {
            labels = field_texts(fields, ev);
            continue;
        }
        rows.push_back(i);
        counts.push_back(fields.size());
    }
    size_t width = counts.empty() ? static_cast<size_t>(labels->length) : *std::max_element(counts.begin(), counts.end());
    s_object *result = alcvec(S_MODE_LIST, 3, ev);
    result->value.tree[1] = labels;
    s_object *bad = alcvec(S_MODE_INT, 0, ev);
    result->value.tree[2] = bad;
    for (size_t r = 0; r < counts.size(); r++) {
        if (counts[r] == width) continue;
        bad = alcvec(S_MODE_INT, 3, ev);
        bad->value.Long[0] = static_cast<int32_t>(rows[r] + 1);
        bad->value.Long[1] = static_cast<int32_t>(counts[r]);
        bad->value.Long[2] = static_cast<int32_t>(width);
        result->value.tree[0] = blt_in_NULL;
        result->value.tree[2] = bad;
        return result;
    }
    long n = static_cast<long>(rows.size());
    s_object *columns = alcvec(S_MODE_LIST, static_cast<long>(width), ev);
    for (size_t j = 0; j < width; j++) columns->value.tree[j] = alcvec(S_MODE_CHAR, n, ev);
    for (long r = 0; r < n; r++) {
        split_table_line(line_text(text->value.String[rows[static_cast<size_t>(r)]]), syntax, fields);
        for (size_t j = 0; j < width; j++) columns->value.tree[j]->value.String[r] = field_text(fields[j], ev);
    }
    result->value.tree[0] = columns;
    return result;
}

// The texts as numbers, those equal to one of the NA strings as NA; NULL
// when any other text is not a number.
S_EXPORT s_object *s_numeric_column(s_object *texts, s_object *na_strings) {
    evaluator_record *ev = S_evaluator;
    s_object *x = coevec(texts, S_MODE_CHAR, 0, 63, ev);
    s_object *na = coevec(na_strings, S_MODE_CHAR, 0, 63, ev);
    s_object *values = alcvec(S_MODE_DOUBLE, x->length, ev);
    int32_t n = static_cast<int32_t>(x->length), n_na = static_cast<int32_t>(na->length), ok = 0;
    S_numeric_field_na(x->value.String, &n, values->value.Double, &ok, na->value.String, &n_na);
    return ok ? values : blt_in_NULL;
}

// The table in a file or connection, as s_table_columns gives it for the
// file's lines after the first skip, except that a column whose fields are
// all numbers, NA strings or empty comes as numbers (empty fields and NA
// strings as NA), and no text is made for it; the fields of the other
// columns that are NA strings are the missing string.  With factors those
// columns come as the integer codes of their sorted distinct texts
// (missing for NA strings), and a fourth element of the result holds
// their levels (NULL for the other columns); the row names of a header
// one field short stay text as they are.  The lines are kept in one
// buffer; each is split once, and again only for the columns that turned
// to text below it.
S_EXPORT s_object *s_read_table(s_object *file, s_object *separator, s_object *quotes, s_object *header,
                                s_object *skip, s_object *na_strings, s_object *factors) {
    evaluator_record *ev = S_evaluator;
    line_syntax syntax = line_syntax_of(separator, quotes, ev);
    bool with_header = flag_of(header, ev);
    bool as_factors = present(factors) && flag_of(factors, ev);
    long skipped = present(skip) ? long_value(skip, nullptr, ev) : 0;
    s_object *na = coevec(na_strings, S_MODE_CHAR, 0, 63, ev);
    std::vector<std::string> na_texts;
    for (long k = 0; k < na->length; k++)
        if (na->value.String[k] != na_string) na_texts.emplace_back(na->value.String[k]);
    auto is_na_text = [&na_texts](std::string_view f) {
        for (const std::string &t : na_texts)
            if (f == t) return true;
        return false;
    };

    std::string text;  // the lines that are not blank, each ended by a 0
    size_t lines = 0;
    // Each kept line's position among the lines after skip (from 1), kept
    // only from the first blank line on: before, a line's is its count.
    std::vector<int32_t> positions;
    bool counted = true;  // whether no line was blank so far
    {
        scanner_push keep_scanner(ev);
        int opened_here = 0;
        s_connection *con = con_setup_input(file, &opened_here, ev);
        scan_connection source{*con, opened_here, ev};
        // Room for a whole file at once: growing by doubling would need
        // one and a half times its size while it moves.
        s_file_status status{};
        if (con_is_class(con, "file") && con->description && con_stat_path(con->description, &status) == 0 &&
            (status.mode & 0x8000) && status.size > 0)
            text.reserve(static_cast<size_t>(status.size) + 1);
        long line_number = 0;
        for (char *line; (line = s_get_line(ev)) != nullptr;) {
            if (++line_number <= skipped) continue;
            if ((line_number & 0xffff) == 0) check_signals(ev);
            if (blank_line(line)) continue;
            size_t length = std::strcspn(line, "\n");
            int32_t position = static_cast<int32_t>(line_number - std::max(skipped, 0L));
            if (counted && position != static_cast<int32_t>(lines + 1)) {
                counted = false;
                for (size_t k = 0; k < lines; k++) positions.push_back(static_cast<int32_t>(k + 1));
            }
            if (!counted) positions.push_back(position);
            lines++;
            text.append(line, length);
            text.push_back('\0');
        }
        source.close();
    }

    table_fields fields;
    s_object *labels = blt_in_NULL;
    const char *body = text.c_str();  // the first data line; the others follow it
    size_t first = 0;
    if (with_header && lines > 0) {
        split_table_line(body, syntax, fields);
        labels = field_texts(fields, ev);
        body += std::strlen(body) + 1;
        first = 1;
    }
    size_t n = lines - first;
    // A header one field short (as the first row's count tells; rows of
    // other counts are refused below): the first column holds the row
    // names, as text.
    bool row_names = labels != blt_in_NULL && n > 0;
    if (row_names) {
        split_table_line(body, syntax, fields);
        row_names = fields.size() == static_cast<size_t>(labels->length) + 1;
    }

    // The columns as they are found: numbers while every field is one,
    // from the first field that is not its text (or its factor's codes),
    // which the rows before it then get in a second pass.  The numbers
    // of a column that turns to text are left to the frame.
    enum kind : char { number_column, text_column, raw_text_column, factor_column };
    struct column_state {
        kind what = number_column;
        s_object *values = nullptr;  // numbers, text or codes
        level_table levels;
        size_t since = 0;            // the first row it holds
    };
    std::vector<column_state> columns;
    auto become_textual = [&](column_state &c, size_t j, size_t r) {
        c.what = row_names && j == 0 ? raw_text_column : as_factors ? factor_column : text_column;
        c.values = alcvec(c.what == factor_column ? S_MODE_INT : S_MODE_CHAR, static_cast<long>(n), ev);
        c.since = r;
    };
    auto store = [&](column_state &c, size_t r, std::string_view f) {
        switch (c.what) {
        case number_column: break;
        case raw_text_column: c.values->value.String[r] = field_text(f, ev); break;
        case text_column: c.values->value.String[r] = is_na_text(f) ? na_string : field_text(f, ev); break;
        case factor_column: c.values->value.Long[r] = is_na_text(f) ? na_integer : c.levels.code_of(f); break;
        }
    };
    // The rows' counts: the first, the widest, and the first row of
    // another count than the first's with its count.
    size_t first_count = 0, width = 0, other_row = n, other_count = 0;
    long mode = S_MODE_DOUBLE;
    std::string copy;
    const char *line = body;
    for (size_t r = 0; r < n; r++, line += std::strlen(line) + 1) {
        if ((r & 0xffff) == 0xffff) check_signals(ev);
        split_table_line(line, syntax, fields);
        if (r == 0) first_count = fields.size();
        if (fields.size() != first_count && other_row == n) {
            other_row = r;
            other_count = fields.size();
        }
        width = std::max(width, fields.size());
        if (fields.size() > columns.size()) columns.resize(fields.size());
        for (size_t j = 0; j < fields.size(); j++) {
            column_state &c = columns[j];
            std::string_view f = fields[j];
            if (c.what == number_column) {
                if (row_names && j == 0) {
                    become_textual(c, j, r);
                } else {
                    double value;
                    if (f.empty() || is_na_text(f)) {
                        set_na(&value, S_MODE_DOUBLE, ev);
                    } else if (!plain_decimal(f, &value)) {
                        copy.assign(f);
                        if (!scan_number_field(copy.data(), &value, nullptr, &mode, ev)) become_textual(c, j, r);
                    }
                    if (c.what == number_column) {
                        if (!c.values) c.values = alcvec(S_MODE_DOUBLE, static_cast<long>(n), ev);
                        c.values->value.Double[r] = value;
                        continue;
                    }
                }
            }
            store(c, r, f);
        }
    }
    if (n == 0) width = static_cast<size_t>(labels->length);
    columns.resize(width);
    s_object *result = alcvec(S_MODE_LIST, 4, ev);
    result->value.tree[1] = labels;
    result->value.tree[2] = alcvec(S_MODE_INT, 0, ev);
    result->value.tree[3] = blt_in_NULL;
    if (other_row < n) {
        // The first row that is not as wide as the widest.
        size_t r = first_count != width ? 0 : other_row;
        size_t k = first + r;
        s_object *bad = alcvec(S_MODE_INT, 3, ev);
        bad->value.Long[0] = counted ? static_cast<int32_t>(k + 1) : positions[k];
        bad->value.Long[1] = static_cast<int32_t>(r == 0 ? first_count : other_count);
        bad->value.Long[2] = static_cast<int32_t>(width);
        result->value.tree[0] = blt_in_NULL;
        result->value.tree[2] = bad;
        return result;
    }
    std::vector<int32_t>().swap(positions);
    // The rows before a column turned to text.
    size_t late = 0;
    for (const column_state &c : columns) late = std::max(late, c.since);
    line = body;
    for (size_t r = 0; r < late; r++, line += std::strlen(line) + 1) {
        if ((r & 0xffff) == 0xffff) check_signals(ev);
        split_table_line(line, syntax, fields);
        for (size_t j = 0; j < width; j++)
            if (r < columns[j].since) store(columns[j], r, fields[j]);
    }
    std::string().swap(text);
    s_object *values = alcvec(S_MODE_LIST, static_cast<long>(width), ev);
    s_object *levels = alcvec(S_MODE_LIST, static_cast<long>(width), ev);
    for (size_t j = 0; j < width; j++) {
        column_state &c = columns[j];
        levels->value.tree[j] = blt_in_NULL;
        if (!c.values) {
            // A column of no rows is numbers.
            c.values = alcvec(S_MODE_DOUBLE, static_cast<long>(n), ev);
        } else if (c.what == factor_column) {
            levels->value.tree[j] = sort_levels(c.levels, c.values, ev);
            c.levels = level_table();
        }
        values->value.tree[j] = c.values;
    }
    result->value.tree[0] = values;
    result->value.tree[3] = levels;
    return result;
}

}  // extern "C"
