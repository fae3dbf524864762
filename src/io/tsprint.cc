// The two time-series printers.  Both lay the values out in blocks of
// columns that fit the page width; a frequency below 1 is printed as one
// column per row, so no layout step divides by zero.  A block or a row
// that holds no value of the series is left out, and a block's header
// stops at the last column that holds one.
#include "io/tsprint.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "core/core.h"
#include "io/print.h"
#include "io/streams.h"

namespace {

// Prints a regular series as a table by mapping each cell to an element index: column plus period
// times frequency, less the offset of the first value. Both printers first run widest, which gives
// the cell width and fills the number records passed on to format_element, and then
// columns_per_line divides the page. The outer loop goes over blocks of columns and the inner one
// over rows, with row_span telling which rows and columns hold values. prts derives the offset
// from the start time, while S_print_rts takes it from the caller and builds row labels with
// decimals.
const char *const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The width includes a minus sign: -12 needs 3. Zero is handled first because its logarithm is not
// finite.
int ndig(long v) {
    if (v == 0) return 1;
    int d = static_cast<int>(std::floor(std::log10(std::fabs(static_cast<double>(v))))) + 1;
    return v < 0 ? d + 1 : d;
}

// Counts the integer part only. A fraction can give 0 or less (0.05 gives -1), so the caller
// raises the result to at least 1.
int ndig_double(double v) {
    if (v == 0) return 1;
    int d = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
    return v < 0 ? d + 1 : d;
}

double round_half(double x) { return std::floor(x + 0.5); }

// Widest element of x (the printer's number records are filled on the way).
int widest(s_object *x, long n, numsize *rec, evaluator_record *ev) {
    int w = 0;
    for (long i = 0; i < n; i++) w = std::max(w, element_width(x, i, rec, ev));
    return w;
}

// Columns per line: a block of whole periods for low frequencies, at most
// one period otherwise; never below 1.
long columns_per_line(long cols, long n, long f) {
    // f must be at least 1, as it divides below. With f = 3, room for 10 columns and a longer
    // series, 9 are used, which is three whole periods. With f = 12 and room for 8, the result
    // stays 8 and the other 4 columns go to a second block.
    if (cols < 1) cols = 1;
    if (f < 4) {
        if (cols < n) cols = std::max(1L, (cols / f) * f);
    } else if (cols >= f) {
        cols = f;
    }
    return cols;
}

// The cells a row prints in a block of room columns whose first cell is
// element first (negative before the start): up to its last value, 0 when
// it holds none.
long row_span(long first, long room, long n) {
    // Blank cells before the start are counted too: first = -3, room = 4, n = 10 gives last = 1
    // and a span of 4. At the other end, first = 8 gives 10 - 8 = 2.
    long last = std::min(n, first + room);
    return last <= 0 || first >= n ? 0 : last - first;
}

void put_element(S_newio_stream *out, s_object *x, long idx, int cw, numsize *rec,
                 evaluator_record *ev) {
    check_signals(ev);
    S_newio_fputs(" ", out);
    if (idx < 0) {
        S_newio_fprintf(out, "%*s", cw, "");
        return;
    }
    // The extra 512 bytes leave room for an element whose text is longer than the cell width.
    std::vector<char> text(static_cast<size_t>(cw) + 512);
    format_element(x, idx, cw, rec, text.data(), ev);
    S_newio_fputs(text.data(), out);
}

S_newio_stream *current_output(evaluator_record *ev) {
    return ev && ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
}

}  // namespace

extern "C" void prts(s_object **series, int32_t *quote) {
    evaluator_record *ev = S_evaluator;
    set_print_flags(*quote, 0);
    s_object *x = *series;
    s_object *data = nullptr, *tsp = nullptr;
    // An object whose class has no slots is searched for its components by name; otherwise the
    // data and the time parameters are taken by position, as the first two elements.
    if (x && (!x->Class || !class_has_slots(x->Class))) {
        data = xact_comp(x, ".Data", ev);
        tsp = xact_comp(x, ".Tsp", ev);
    } else if (x && (x->mode == S_MODE_LIST || x->mode == S_MODE_STRUCTURE) && x->length >= 2) {
        data = x->value.tree[0];
        tsp = x->value.tree[1];
    }
    if (!data || data == blt_in_NULL || !tsp || tsp == blt_in_NULL)
        s_error(ev, "Improper time series (ts) object");
    if (is_string_object(data, ev)) data = coevec(data, S_MODE_CHAR, 0, 0, ev);
    if (tsp->mode != S_MODE_DOUBLE) tsp = coevec(tsp, S_MODE_DOUBLE, 0, 0, ev);
    if (tsp->length < 3) s_error(ev, "Improper time series (ts) object");
    double start = tsp->value.Double[0], end = tsp->value.Double[1], freq = tsp->value.Double[2];

    long n = data->length;
    long S = static_cast<long>(std::floor(start));
    long E = static_cast<long>(std::floor(end));
    long f = static_cast<long>(std::floor(freq + 0.5));
    if (f < 1) f = 1;  // one column per row
    // The column of the first value, counted from 0: start 1990.25 with f = 4 gives 1, so the
    // first row begins with one blank cell.
    long off = static_cast<long>(round_half((start - std::floor(start)) * f));
    long W, L;
    window_size(&W, &L, ev);
    // A page length below 1 means no paging; with this huge value the header appears once per
    // block.
    if (L < 1) L = 2147483647L;

    numsize rec[2];
    zero_numsize(rec, 2);
    long yw = std::max({1, ndig(S), ndig(E)}) + 1;
    int cw = f == 4 ? 2 : f == 12 ? 3 : ndig(f);
    cw = std::max(cw, widest(data, n, rec, ev));
    long cols = columns_per_line((W - yw) / (cw + 1), n, f);
    long ypl = std::max(1L, cols / f);
    // With several periods on a line only every ypl-th year is a label, so the width is taken
    // again from the last one printed. S = 1990, E = 1999 and ypl = 4 give 1990 + (9 / 4) * 4 =
    // 1998.
    if (ypl > 1) yw = std::max({1, ndig(S), ndig(S + ((E - S) / ypl) * ypl)}) + 1;

    S_newio_stream *out = current_output(ev);
    for (long c0 = 0; c0 < f; c0 += cols) {
        long line = 0;
        // Stops the row at the end of its own periods: with f = 3, cols = 10 and ypl = 3, a row
        // holds 9 cells, and a tenth would repeat the next row's first value.
        long room = std::min(cols, ypl * f - c0);
        long nc = 0;
        // A first pass finds the widest row, so that the header ends where the values do.
        for (long y = S; y <= E; y += ypl) nc = std::max(nc, row_span(c0 + (y - S) * f - off, room, n));
        for (long y = S; y <= E && nc > 0; y += ypl) {
            long first = c0 + (y - S) * f - off;
            if (row_span(first, room, n) == 0) continue;
            long last = std::min(n, first + nc);
            // line counts headers as well as rows, so with L = 20 a header and 19 rows fill a page
            // before the next header.
            if (f > 1 && line % L == 0) {
                S_newio_fprintf(out, "%*s", static_cast<int>(yw), "");
                for (long j = 0; j < nc; j++) {
                    if (f == 4) S_newio_fprintf(out, " %*ldQ", cw - 1, c0 + j + 1);
                    else if (f == 12) S_newio_fprintf(out, " %*s", cw, month_names[(c0 + j) % 12]);
                    else S_newio_fprintf(out, " %*ld", cw, (c0 + j) % f + 1);
                }
                S_newio_fputs("\n", out);
                line++;
            }
            S_newio_fprintf(out, "%*ld:", static_cast<int>(yw - 1), y);
            for (long idx = first; idx < last; idx++) put_element(out, data, idx, cw, rec, ev);
            S_newio_fputs("\n", out);
            line++;
        }
    }
    S_newio_fflush(out);
}

extern "C" void S_print_rts(s_object **data, char **labels, int32_t *n_ptr, int32_t *min_width,
                            int32_t *offset, int32_t *max_decimals, int32_t *quote, double *tsp,
                            double *tolerance) {
    evaluator_record *ev = S_evaluator;
    set_print_flags(*quote, 0);
    s_object *x = *data;
    long n = *n_ptr, off = *offset, dmax = *max_decimals;
    double eps = *tolerance, start = tsp[0];
    long f = static_cast<long>(tsp[2]);
    if (f < 1) f = 1;  // one column per row
    // Keeps a count larger than the data from leading to reads past its end.
    if (n > x->length) n = x->length;
    double lab = start + static_cast<double>((n - 1) / f);
    long W, L;
    window_size(&W, &L, ev);
    if (L < 1) L = 2147483647L;
    long yw = std::max(1, ndig_double(lab));

    double t = start - static_cast<double>(off) / f, scale = 1;
    long d = 0;
    // Finds how many decimals the row labels need by shifting the time of the first column until
    // it is within eps of a whole number. 1990.25 becomes 19902.5 and then 199025, so d = 2 and
    // scale = 100.
    while (d < dmax && std::fabs(t - std::floor(t + 0.5)) >= eps) {
        t *= 10;
        scale *= 10;
        d++;
    }
    // When the limit is reached and the shifted value is still below 1, the labels would show only
    // zeros, so decimals are added up to the first significant digit, with 30 as the bound. 0.002
    // with dmax = 2 has reached 0.2 and goes on to d = 3.
    if (d >= dmax)
        while (t > 0 && t < 1 && d < 30) {
            t *= 10;
            scale *= 10;
            d++;
        }
    double base = start - static_cast<double>(off + 1) / f;

    numsize rec[2];
    zero_numsize(rec, 2);
    int cw = std::max(static_cast<int>(*min_width), widest(x, n, rec, ev));
    long cols = columns_per_line((W - (yw + 1 + d)) / (cw + 1), n, f);
    // Positions covered by one row, a whole number of periods; the row loops advance by this.
    long step = std::max(1L, cols / f) * f;
    long label_width = d == 0 ? yw : yw + d + 1;

    S_newio_stream *out = current_output(ev);
    for (long c0 = 0; c0 < f; c0 += cols) {
        long line = 0;
        long room = std::min(cols, step - c0);
        long nc = 0;
        for (long p = 0; p < n + off; p += step) nc = std::max(nc, row_span(c0 + p - off, room, n));
        for (long p = 0; p < n + off && nc > 0; p += step) {
            long first = c0 + p - off;
            if (row_span(first, room, n) == 0) continue;
            long last = std::min(n, first + nc);
            if (f > 1 && line % L == 0) {
                S_newio_fprintf(out, " %*s", static_cast<int>(label_width), "");
                for (long j = 0; j < nc; j++) {
                    const char *label = labels ? labels[c0 + (j % f)] : nullptr;
                    S_newio_fprintf(out, " %*s", cw, label ? label : "");
                }
                S_newio_fputs("\n", out);
                line++;
            }
            // Equals start + (p - off) / f, raised by eps so that a value a rounding error below a
            // whole number isn't floored to the one before. Start 1990.25, off = 1, f = 4 and p =
            // 4 give 1991.
            double v = static_cast<double>(p + 1) / f + base + eps;
            long i = static_cast<long>(std::floor(v));
            if (d == 0) {
                S_newio_fprintf(out, "%*ld:", static_cast<int>(yw), i);
            } else {
                long frac = static_cast<long>(std::floor((v - i) * scale));
                // The fraction is padded with zeros on the left: with d = 2, a fraction of 5
                // prints as 05, not 5.
                S_newio_fprintf(out, "%*ld.%0*ld:", static_cast<int>(yw), i, static_cast<int>(d), frac);
            }
            for (long idx = first; idx < last; idx++) put_element(out, x, idx, cw, rec, ev);
            S_newio_fputs("\n", out);
            line++;
        }
    }
    S_newio_fflush(out);
}
