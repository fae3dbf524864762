// Printing of atomic vectors and matrices: the number format of a set of
// values (numstat), one number (prnum), element widths and texts, vectors
// with index labels in pages, and matrices in column blocks.
//
// Numbers here are for people: they follow options("digits") and the
// current locale, except that the exponent always has three digits.
#include "io/print.h"

#include "io/io_state.h"
#include "storage/storage.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "io/io_hooks.h"
#include "io/streams.h"
#include "io/text_quoting.h"
#include "storage/storage_types.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Without an evaluator or its options the count is 7. A set value is held within 1 to 22, the
// range numstat clamps to as well.
int digits_option(evaluator_record *ev) {
    int d = ev && ev->options ? ev->options->digits : 7;
    return std::clamp(d, 1, 22);
}

S_newio_stream *output_stream(evaluator_record *ev) {
    return ev && ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
}

bool is_nan_double(double v) { return std::isnan(v); }

// The printable test of printed text: the standard classes while
// use_isprint is on, else 32 to 126.
bool printable_for_print(unsigned char c) {
    if (use_isprint_in_deparse()) return byte_is_printable(c);
    return c >= 32 && c <= 126;
}

// A double as "%.*e" with a three-digit exponent (glibc writes two).
std::string scientific(double x, int precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision, x);
    std::string s(buf);
    size_t e = s.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= s.size()) return s;
    size_t digits = e + 2;  // after the sign
    size_t n = s.size() - digits;
    // Zeros go in between the exponent's sign and its digits: "1.5e+07" becomes "1.5e+007", while
    // "1e+100" already has three and stays. numstat relies on this length when it sets expdig to
    // 3.
    if (n < 3) s.insert(digits, 3 - n, '0');
    return s;
}

// The escaped text of a character value (as the deparser escapes strings).
std::string escaped(const char *s) { return escape_text(s, true, printable_for_print); }

// Pads on the left, so text is right-aligned. Text of length w or more comes back whole: w is a
// least width, not a limit.
std::string padded(const std::string &text, int w) {
    if (static_cast<int>(text.size()) >= w) return text;
    return std::string(static_cast<size_t>(w) - text.size(), ' ') + text;
}

std::string number_string(double x, int w, const numsize *rec) {
    char buf[400];
    prnum(x, w, rec, buf, sizeof buf);
    return buf;
}

std::string string_field(int w, const char *text, bool printing) {
    io_state &st = io_st();
    // The missing value is told by its address, not its letters, so a string that merely reads NA
    // is quoted and escaped while na_string itself is written bare.
    bool na = text == na_string;
    int q = st.print_quote && !na && printing ? 2 : 0;
    long n = unlex_len(text);
    // With w 8, quotes on and a text of length 3, q is 2 and pad is 3. A w too small for the text
    // grows to n + q, so nothing is cut.
    long field = std::max<long>(w, n + q);
    long pad = field - n - q;
    std::string out;
    if (st.print_right && pad > 0) out.append(static_cast<size_t>(pad), ' ');
    if (q) out += '"';
    out += na ? std::string(text) : escaped(text);
    if (q) out += '"';
    if (!st.print_right && pad > 0) out.append(static_cast<size_t>(pad), ' ');
    return out;
}

// The text of element i formatted to width w.
std::string element_text(s_object *x, long i, int w, numsize *rec, bool printing,
                         evaluator_record *ev) {
    // For numbers, element_width must have run over the whole set first: the notation and decimals
    // used here are what it left in rec. Its fixed widths for missing and infinite values match
    // the texts below, so change the two switches together.
    switch (x->mode) {
    case S_MODE_LGL: {
        int32_t v = x->value.Long[i];
        return padded(static_cast<uint32_t>(v) == na_pattern ? "NA" : v ? "T" : "F", w);
    }
    case S_MODE_INT: {
        int32_t v = x->value.Long[i];
        if (static_cast<uint32_t>(v) == na_pattern) return padded("NA", w);
        return padded(std::to_string(static_cast<long>(v)), w);
    }
    case S_MODE_REAL:
    case S_MODE_DOUBLE: {
        double v = x->mode == S_MODE_REAL ? static_cast<double>(x->value.Float[i]) : x->value.Double[i];
        if (is_nan_double(v)) return padded("NA", w);
        if (std::isinf(v)) return padded(v > 0 ? "Inf" : "-Inf", w);
        return number_string(v, w, &rec[0]);
    }
    case S_MODE_COMPLEX: {
        s_complex z = x->value.Complex[i];
        if (std::isnan(z.re) || std::isnan(z.im)) return padded("NA", w);
        if (std::isinf(z.re) || std::isinf(z.im)) return padded("Inf", w);
        // For finite values w is not used; each part is padded to the width in its own record.
        // With widths 3 and 4, the parts 1.5 and 2 can come out as "1.5+ 2.0i", the padding
        // falling after the sign.
        std::string s = number_string(z.re, rec[0].width, &rec[0]);
        s += z.im < 0 ? '-' : '+';
        s += number_string(std::fabs(z.im), rec[1].width, &rec[1]);
        return s + "i";
    }
    case S_MODE_CHAR:
        return string_field(w, x->value.String[i] ? x->value.String[i] : "", printing);
    case S_MODE_RAW: {
        // A byte prints as its two hexadecimal digits.
        static const char hex[] = "0123456789abcdef";
        unsigned char b = x->value.Raw[i];
        return padded(std::string{hex[b >> 4], hex[b & 15]}, w);
    }
    default: (void)ev; return "";
    }
}

void check_interrupt(evaluator_record *ev) { check_signals(ev); }

std::string index_label(long i) { return "[" + std::to_string(i) + "] "; }

// Lines of k elements from s to end (exclusive), labels right-aligned to lw.
void print_lines(s_object *x, long s, long end, long k, int w, long lw, numsize *rec,
                 S_newio_stream *out, evaluator_record *ev) {
    for (long j = s; j < end; j++) {
        // pos counts from s, so each page starts on a fresh line, while the label is made from j
        // and shows the index in the whole vector.
        long pos = (j - s) % k;
        if (pos == 0)
            S_newio_fprintf(out, "%*s", static_cast<int>(lw), index_label(j + 1).c_str());
        check_interrupt(ev);
        // The null buffer makes format_element write to output_stream(ev), so out must be that
        // same stream for labels and elements to stay together.
        format_element(x, j, w, rec, nullptr, ev);
        S_newio_fputs(pos == k - 1 || j == end - 1 ? "\n" : " ", out);
    }
}

// The data and dimensions of a matrix.
void matrix_parts(s_object *x, s_object **data, s_object **dim, evaluator_record *ev) {
    // An object of a class with slots whose second component is named ".Dim" is taken apart by
    // position, without a lookup by name.
    if (x->Class && class_has_slots(x->Class) && mode_is_recursive(x->mode) && x->length >= 2 &&
        x->value.tree[1] && x->value.tree[1]->name && std::strcmp(x->value.tree[1]->name, ".Dim") == 0) {
        *data = x->value.tree[0];
        *dim = x->value.tree[1];
        return;
    }
    s_object *d = xact_comp(x, ".Data", ev);
    *data = d && d != blt_in_NULL ? d : x;
    *dim = get_dim(x);
}

}  // namespace

// ---- number formats ------------------------------------------------------------

void zero_numsize(numsize *records, int count) {
    // numstat accumulates these five with max, so a new set of numbers must start from 0. It
    // computes fmt and width anew on each call, so they need no clearing.
    for (int i = 0; i < count; i++) {
        records[i].neg = records[i].sig = records[i].left = records[i].right = records[i].expdig = 0;
    }
}

// Folds x into rec and returns the width for all numbers counted since clearing, not for x alone.
// For 0.0012 at 7 digits, "1.200000e-03" gives sig 2, e -2, left 0 and right 4; fixed needs 1 + 1
// + 4 = 6 places, scientific 2 + 1 + 3 + 2 = 8, so fmt is 'f' and the result 6.
int numstat(double x, int digits, numsize *rec) {
    digits = std::clamp(digits, 1, 22);
    // ecvt: digits significant digits and the position of the point, taken
    // from the scientific form in the "C" conventions.
    char buf[64];
    // The precision counts digits after the point, so digits - 1 gives the wanted number of
    // significant digits. to_chars ignores the locale, which the scan for 'e' and the digits below
    // depends on.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(x), std::chars_format::scientific, digits - 1);
    *r.ptr = '\0';
    std::string mantissa;
    const char *p = buf;
    for (; *p && *p != 'e'; p++)
        if (std::isdigit(static_cast<unsigned char>(*p))) mantissa += *p;
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // e is the count of digits before the point in fixed notation: 123.4 is 1.234e+02, so e is 3.
    // Below 1 it is zero or negative.
    int e = exponent + 1;
    int sign = std::signbit(x) && x != 0 ? 1 : 0;
    while (mantissa.size() < static_cast<size_t>(digits)) mantissa += '0';
    size_t kept = mantissa.size();
    while (kept > 1 && mantissa[kept - 1] == '0') kept--;
    if (kept == 1 && mantissa[0] == '0') e = 1;
    int sig = static_cast<int>(kept);
    rec->neg = std::max(rec->neg, sign);
    rec->sig = std::max(rec->sig, sig);
    rec->left = std::max(rec->left, std::max(0, e));
    // sig - e is negative for large round numbers; the maximum with the earlier value, 0 after
    // clearing, keeps the decimals from going below 0.
    rec->right = std::max(rec->right, sig - e);
    rec->expdig = 3;
    int wf = rec->neg + std::max(rec->left, 1) + (rec->right >= 1 ? 1 : 0) + rec->right;
    // Sign, digits, a point from two digits on, the exponent digits, and 2 for the e and its sign.
    // For 1e10 that is 6 against 11 in fixed notation, so 'e' is chosen.
    int we = rec->neg + rec->sig + (rec->sig >= 2 ? 1 : 0) + rec->expdig + 2;
    // A tie goes to fixed. A later number can switch the notation of the whole set, so nothing
    // should be formatted before all of it has been counted.
    rec->fmt = wf <= we ? 'f' : 'e';
    int w = std::min(wf, we);
    // digits is at most 22, so the scientific width is at most 29 and the smaller of the two fits
    // a signed char.
    rec->width = static_cast<signed char>(std::min(w, 127));
    return w;
}

// Writes at most size - 1 characters and a terminator, and returns the count kept, where snprintf
// would return the full length. A size of 0 leaves buf untouched.
int prnum(double x, int w, const numsize *rec, char *buf, size_t size) {
    if (size == 0) return 0;
    std::string s;
    if (std::isinf(x)) {
        s = x > 0 ? "Inf" : "-Inf";
    } else if (std::isnan(x)) {
        s = std::signbit(x) ? "-NaN" : "NaN";
    } else {
        if (x == 0) x = 0;  // a zero of either sign prints as +0
        if (rec->fmt == 'e') {
            s = scientific(x, std::max(rec->sig - 1, 0));
        } else {
            char tmp[400];
            std::snprintf(tmp, sizeof tmp, "%.*f", std::max(rec->right, 0), x);
            s = tmp;
        }
    }
    s = padded(s, w);
    size_t n = std::min(s.size(), size - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

// ---- elements -------------------------------------------------------------------

int element_width(s_object *x, long i, numsize *rec, evaluator_record *ev) {
    // Besides returning a width, this counts each finite number into rec. Missing and infinite
    // values return a fixed width and leave rec alone, so callers take the maximum over all
    // results, not the last one.
    int digits = digits_option(ev);
    switch (x->mode) {
    case S_MODE_LGL: return static_cast<uint32_t>(x->value.Long[i]) == na_pattern ? 2 : 1;
    case S_MODE_INT: {
        int32_t v = x->value.Long[i];
        if (static_cast<uint32_t>(v) == na_pattern) return 2;
        return static_cast<int>(std::to_string(static_cast<long>(v)).size());
    }
    case S_MODE_REAL:
    case S_MODE_DOUBLE: {
        double v = x->mode == S_MODE_REAL ? static_cast<double>(x->value.Float[i]) : x->value.Double[i];
        if (std::isnan(v)) return 2;
        if (std::isinf(v)) return v > 0 ? 3 : 4;
        return numstat(v, digits, &rec[0]);
    }
    case S_MODE_COMPLEX: {
        s_complex z = x->value.Complex[i];
        if (std::isnan(z.re) || std::isnan(z.im)) return 2;
        if (std::isinf(z.re) || std::isinf(z.im)) return 3;
        return numstat(z.re, digits, &rec[0]) + 2 + numstat(std::fabs(z.im), digits, &rec[1]);
    }
    case S_MODE_CHAR: {
        const char *s = x->value.String[i] ? x->value.String[i] : "";
        long n = unlex_len(s) + (io_st().print_quote && s != na_string ? 2 : 0);
        return static_cast<int>(std::min<long>(n, INT_MAX));
    }
    case S_MODE_RAW: return 2;
    default: return 0;
    }
}

void format_element(s_object *x, long i, int w, numsize *rec, char *out, evaluator_record *ev) {
    // A null out means direct printing, and it is also what lets string_field add quotes: text
    // formatted into a buffer gets none.
    std::string text = element_text(x, i, w, rec, out == nullptr, ev);
    if (out) {
        std::memcpy(out, text.c_str(), text.size() + 1);
        return;
    }
    S_newio_fputs(text.c_str(), output_stream(ev));
}

char *format_string(int w, const char *text, char *out, evaluator_record *ev) {
    std::string s = string_field(w, text ? text : "", out == nullptr);
    if (out) {
        std::memcpy(out, s.c_str(), s.size() + 1);
        return out;
    }
    S_newio_fputs(s.c_str(), output_stream(ev));
    return const_cast<char *>(text);
}

// Both results are at least 1, which the callers' line and page arithmetic relies on. When the
// evaluator is not interactive the length is 2147483647, in effect one endless page.
void window_size(long *width, long *length, evaluator_record *ev) {
    long w = io_page_dim(0, "stdout");
    *width = w >= 1 ? w : 80;
    *length = ev && ev->interactive ? io_page_dim(1, "stdout") : 2147483647L;
    if (*length < 1) *length = 2147483647L;
}

void set_print_flags(int quote, int right) {
    io_st().print_quote = quote ? 1 : 0;
    io_st().print_right = right ? 1 : 0;
}

void print_buffersCleanup() {
    io_st().print_quote = io_st().print_right = 0;
}

// ---- matrices ---------------------------------------------------------------------

s_object *offset_view(s_object *x, long k, evaluator_record *ev) {
    // The offset below is made in bytes, so the size must match the mode: element 24 of a double
    // matrix starts 192 bytes in. An unlisted mode passes only if recursive, its elements being
    // pointers.
    size_t size;
    switch (x->mode) {
    case S_MODE_LGL:
    case S_MODE_INT: size = sizeof(int32_t); break;
    case S_MODE_REAL: size = sizeof(float); break;
    case S_MODE_DOUBLE: size = sizeof(double); break;
    case S_MODE_COMPLEX: size = sizeof(s_complex); break;
    case S_MODE_CHAR: size = sizeof(char *); break;
    default:
        if (!mode_is_recursive(x->mode)) s_error(ev, "System error: invalid mode in prmatrix");
        size = sizeof(s_object *);
    }
    s_object *view = duplicate_header(x, ev);
    if (k < 0 || k > x->length) s_error(ev, "System error: invalid mode in prmatrix");
    // The view points into x's own storage and copies no values, so it is good only while x keeps
    // that storage. Its length runs to the end of x, not of a page.
    view->value.Ptr = static_cast<char *>(x->value.Ptr) + static_cast<size_t>(k) * size;
    view->length = static_cast<int32_t>(x->length - k);
    view->nalloc = view->length;
    return view;
}

// Values are stored by columns, so row r of column c is at r + c * stride. stride is the row count
// of the whole matrix and rows that of this page; using rows for both would pick wrong elements
// once a matrix spans pages.
void prmatrix_block(s_object *view, long rows, long columns, long stride, char **row_labels,
                    char **col_labels, long page_width, evaluator_record *ev) {
    S_newio_stream *out = output_stream(ev);
    auto rlab = [&](long r) { return row_labels && row_labels[r] ? row_labels[r] : ""; };
    long first = 0;  // first column of the block
    long rw0 = 0;
    for (long r = 0; r < rows; r++) rw0 = std::max<long>(rw0, static_cast<long>(std::strlen(rlab(r))));
    while (first < columns) {
        auto clab = [&](long c) { return col_labels && col_labels[first + c] ? col_labels[first + c] : ""; };
        long rw = rw0;
        long total = rw + 1;
        std::vector<int> width;
        std::vector<numsize> recs;
        long fit = 0;
        for (long c = 0; first + c < columns; c++) {
            // Each column starts with fresh records, so one can be fixed and the next scientific.
            // Only this page's rows are measured, so a column's width may differ between pages.
            numsize rec[2] = {};
            int w = std::max<int>(1, static_cast<int>(std::strlen(clab(c))));
            for (long r = 0; r < rows; r++) {
                check_interrupt(ev);
                w = std::max(w, element_width(view, r + (first + c) * stride, rec, ev));
            }
            // A column costs its width plus one space. With page_width 80 and row labels of 5,
            // total starts at 6; seven columns of width 9 bring it to 76, the eighth would make 86
            // and opens the next block.
            if (total + w + 1 >= page_width) {
                if (fit == 0) {  // no column fits: the first alone
                    rw = std::min(rw, page_width / 2 - 1);
                    w = static_cast<int>(std::max<long>(page_width - rw - 1, w));
                    width.push_back(w);
                    recs.push_back(rec[0]);
                    recs.push_back(rec[1]);
                    // fit has to reach 1 here: first += fit would otherwise stand still and the
                    // outer loop would not end.
                    fit = 1;
                }
                break;
            }
            total += w + 1;
            width.push_back(w);
            recs.push_back(rec[0]);
            recs.push_back(rec[1]);
            fit++;
        }
        if (first > 0) S_newio_fputs("\n", out);
        S_newio_fprintf(out, "%*s ", static_cast<int>(rw), "");
        for (long c = 0; c < fit; c++) S_newio_fprintf(out, "%*s ", width[static_cast<size_t>(c)], clab(c));
        S_newio_fputs("\n", out);
        for (long r = 0; r < rows; r++) {
            S_newio_fprintf(out, "%*s ", static_cast<int>(rw), rlab(r));
            for (long c = 0; c < fit; c++) {
                check_interrupt(ev);
                format_element(view, r + (first + c) * stride, width[static_cast<size_t>(c)],
                               &recs[static_cast<size_t>(2 * c)], nullptr, ev);
                S_newio_fputs(c == fit - 1 ? "\n" : " ", out);
            }
        }
        first += fit;
    }
}

// ---- entry points -----------------------------------------------------------------

extern "C" {

S_EXPORT s_object *s_pratom(s_object *x, s_object *print, s_object *quote) {
    evaluator_record *ev = S_evaluator;
    io_st().print_quote = quote && quote->length > 0 && logical_value(quote, nullptr, ev) == 1;
    bool printing = !print || print->length == 0 || logical_value(print, nullptr, ev) == 1;
    s_object *data = coevec(x, S_MODE_ANY, 0, 63, ev);
    if (!data || data->length == 0) return x;
    long n = data->length;
    numsize rec[2] = {};
    long W, L;
    window_size(&W, &L, ev);
    if (!printing) {
        int w = 0;
        for (long i = 0; i < n; i++) w = std::max(w, element_width(data, i, rec, ev));
        s_object *result = alcvec(S_MODE_CHAR, n, ev);
        for (long i = 0; i < n; i++) {
            std::string t = element_text(data, i, w, rec, false, ev);
            result->value.String[i] = c_s_cpy(t.c_str(), ev);
        }
        return result;
    }
    S_newio_stream *out = output_stream(ev);
    long s = 0, k = 1, lw = 0;
    int w = 0;
    for (long i = 0; i < n; i++) {
        lw = static_cast<long>(index_label(i + 1).size());
        long room = std::max<long>(W - lw, 1);
        w = static_cast<int>(std::min<long>(room, std::max(w, element_width(data, i, rec, ev))));
        // k elements take k widths and k - 1 spaces, hence the + 1 on both sides. A page width of
        // 80 with labels of 5 leaves room 75, and with w 7 k is 76 / 8 = 9.
        k = std::max<long>((room + 1) / (w + 1), 1);
        if ((i - s + 1) / k >= L) {
            // A wide element can cut k sharply, so more elements may have been counted than L
            // lines hold. Only L * k of them are printed; the rest are measured again.
            long end = std::min(n, s + L * k);
            print_lines(data, s, end, k, w, lw, rec, out, ev);
            s = end;
            zero_numsize(rec, 2);
            w = 0;
            // The loop's i++ then resumes at s, with w and the records cleared so that the next
            // page gets its own format.
            i = s - 1;
        }
    }
    if (s < n) print_lines(data, s, n, k, w, lw, rec, out, ev);
    S_newio_fflush(out);
    io_st().print_right = 0;
    return x;
}

S_EXPORT s_object *s_format(s_object *x, s_object *trim, s_object *nsmall, s_object *width) {
    evaluator_record *ev = S_evaluator;
    io_st().print_quote = 0;
    s_object *data = coevec(x, S_MODE_ANY, 0, 63, ev);
    long n = data ? data->length : 0;
    bool trimmed = trim && trim->length > 0 && logical_value(trim, nullptr, ev) == 1;
    auto count = [ev](s_object *v) -> long {
        if (!v || v->length < 1) return 0;
        int32_t k = coevec(v, S_MODE_INT, 0, 0, ev)->value.Long[0];
        return static_cast<uint32_t>(k) == na_pattern ? 0 : k;
    };
    long decimals = count(nsmall), least = count(width);
    numsize rec[2] = {};
    int w = 0;
    for (long i = 0; i < n; i++) w = std::max(w, element_width(data, i, rec, ev));
    bool real = data && (data->mode == S_MODE_REAL || data->mode == S_MODE_DOUBLE);
    // sig is above 0 only once a finite number has been counted, so a vector of missing values is
    // left alone. For 1.5 and 2 with nsmall 2, right goes from 1 to 2 and w from 3 to 4, giving
    // 1.50 and 2.00.
    if (real && rec[0].fmt == 'f' && rec[0].sig > 0 && decimals > rec[0].right) {
        // Fixed notation was chosen at no more than 29 places, so even with 300 decimals the
        // digits fit the 400-byte buffers of prnum and number_string.
        rec[0].right = static_cast<int>(std::min<long>(decimals, 300));
        int wf = rec[0].neg + std::max(rec[0].left, 1) + 1 + rec[0].right;
        w = std::max(w, wf);
    }
    if (least > w) w = static_cast<int>(std::min<long>(least, 10000));
    s_object *result = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        // A width of 0 makes padded and string_field add nothing, while rec still imposes the
        // common notation and decimals.
        std::string t = element_text(data, i, trimmed ? 0 : w, rec, false, ev);
        result->value.String[i] = c_s_cpy(t.c_str(), ev);
    }
    return result;
}

S_EXPORT void pratom(s_object **x, s_object **result, int32_t *quote) {
    evaluator_record *ev = S_evaluator;
    io_st().print_quote = quote && *quote ? 1 : 0;
    s_object *object = *x;
    if (object->mode == S_MODE_STRUCTURE) {
        object = xact_comp(object, ".Data", ev);
        if (!object || object == blt_in_NULL) return;
    }
    s_object *data = coevec(object, S_MODE_ANY, 0, 63, ev);
    if (!data || data->length == 0) return;
    long n = data->length;
    numsize rec[2] = {};
    s_object *res = result ? *result : nullptr;
    // Strings are stored straight into res, which must be a character vector. The width is taken
    // over all n elements even when res holds fewer, and slots past n keep their content.
    if (res && res->length > 0) {
        int w = 0;
        for (long i = 0; i < n; i++) w = std::max(w, element_width(data, i, rec, ev));
        long m = std::min<long>(n, res->length);
        for (long i = 0; i < m; i++) {
            std::string t = element_text(data, i, w, rec, false, ev);
            res->value.String[i] = c_s_cpy(t.c_str(), ev);
        }
        return;
    }
    long W, L;
    window_size(&W, &L, ev);
    int w = 0;
    // Everything is measured before the first line, so the label width comes from the last index,
    // the longest, and the output is not split into pages.
    long lw = static_cast<long>(index_label(n).size());
    for (long i = 0; i < n; i++) w = std::max(w, element_width(data, i, rec, ev));
    long room = std::max<long>(W - lw, 1);
    w = static_cast<int>(std::min<long>(room, w));
    long k = std::max<long>((room + 1) / (w + 1), 1);
    for (long j = 0; j < n; j++) {
        long pos = j % k;
        if (pos == 0) S_newio_fprintf(S_newio_stdout, "%*s", static_cast<int>(lw), index_label(j + 1).c_str());
        check_interrupt(ev);
        format_element(data, j, w, rec, nullptr, ev);
        S_newio_fflush(output_stream(ev));
        S_newio_fputs(pos == k - 1 || j == n - 1 ? "\n" : " ", S_newio_stdout);
    }
    S_newio_fflush(S_newio_stdout);
}

S_EXPORT void prmatrix(s_object **x, char **row_labels, char **col_labels, int32_t *quote,
                       int32_t *right) {
    evaluator_record *ev = S_evaluator;
    io_st().print_quote = quote && *quote ? 1 : 0;
    io_st().print_right = right && *right ? 1 : 0;
    // The destructor clears print_right on the early returns too, so right alignment does not
    // carry over into the next print.
    struct reset_right {
        ~reset_right() { io_st().print_right = 0; }
    } reset;
    s_object *data = nullptr, *dim = nullptr;
    matrix_parts(*x, &data, &dim, ev);
    if (is_string_object(data, ev)) data = coevec(data, S_MODE_CHAR, 0, 0, ev);
    if (!dim || dim->length < 2) return;
    s_object *d = coevec(dim, S_MODE_INT, 0, 0, ev);
    long nrow = d->value.Long[0], ncol = d->value.Long[1];
    if (static_cast<uint32_t>(nrow) == na_pattern || static_cast<uint32_t>(ncol) == na_pattern) return;
    if (nrow < 1 || ncol < 1) return;
    // Dividing avoids the overflow that nrow * ncol could cause; ncol is at least 1 by now. With
    // 12 values and 3 columns, up to 4 rows pass.
    if (nrow > data->length / ncol) s_error(ev, "System error: invalid mode in prmatrix");
    long W, L;
    window_size(&W, &L, ev);
    // One line of each page goes to the column labels, so pages advance by L - 1 rows, and L must
    // be 2 or more for the loop to end. With L 24, rows 0 to 22 are followed by 23 to 45.
    L = std::max<long>(L, 2);
    for (long r0 = 0; r0 < nrow; r0 += L - 1) {
        s_object *view = offset_view(data, r0, ev);
        prmatrix_block(view, std::min(L - 1, nrow - r0), ncol, nrow, row_labels ? row_labels + r0 : nullptr,
                       col_labels, W, ev);
    }
    S_newio_fflush(output_stream(ev));
}

S_EXPORT s_object *s_prmatrix(s_object *x, s_object *row_labels, s_object *col_labels, s_object *quote,
                              s_object *right) {
    evaluator_record *ev = S_evaluator;
    s_object *data = nullptr, *dim = nullptr;
    matrix_parts(x, &data, &dim, ev);
    // Without two dimensions these stay 0, and prmatrix returns before printing anything.
    long nrow = 0, ncol = 0;
    if (dim && dim->length >= 2) {
        s_object *d = coevec(dim, S_MODE_INT, 0, 0, ev);
        nrow = d->value.Long[0];
        ncol = d->value.Long[1];
    }
    // Labels of the wrong length would be read past their end: not used.
    auto labels = [&](s_object *v, long n) -> char ** {
        if (!v || v->mode != S_MODE_CHAR || v->length != n) return nullptr;
        return v->value.String;
    };
    int32_t q = quote && quote->length > 0 && logical_value(quote, nullptr, ev) == 1;
    int32_t r = right && right->length > 0 && logical_value(right, nullptr, ev) == 1;
    s_object *m = x;
    prmatrix(&m, labels(row_labels, nrow), labels(col_labels, ncol), &q, &r);
    return x;
}

}  // extern "C"
