// The stem-and-leaf display.  A value v becomes the integer iv = s v
// (rounded, s = 10^(power+1)); its last digit is the leaf, the rest the
// stem.  Negative values are shifted down one stem so that they sit on the
// stems -0, -1, ... with a minus sign.
#include "stats/classic/stem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

#include "ffi/ffi.h"
#include "stats/classic/classic_state.h"

namespace {

// Columns in the text of a stem line; put drops whatever falls outside 1 to this.
constexpr long line_capacity = 134;

void print_line(int32_t unit) { prtfil_(&unit); }

void empty_line(int32_t unit) {
    line_buffer_clear();
    print_line(unit);
}

void free_integer(int32_t i) { enci00_(&i, &not_given_marker); }

void free_real(float v) { encr00_(&v, &not_given_marker, &not_given_marker, &not_given_marker); }

// The values x[from..to) listed after a five-character label, in one format,
// on as many lines as the width needs.
void list_values(const float *x, int32_t from, int32_t to, const char *label, int32_t width,
                 int32_t unit) {
    const int32_t count = to - from;
    int32_t w = 0, d = 0, e = 0;
    // One format is found for the whole range, so the values line up across the lines.
    rdtfmt_(x + from, &count, &w, &d, &e);
    empty_line(unit);
    line_append(label);
    for (int32_t i = from; i < to; i++) {
        // Each value takes w columns and the blank before it. With width 110 and w = 6, a line
        // filled to 103 still takes a value, while one filled to 104 is printed and a new one
        // begun.
        if (w + line_buffer().fill_count >= width) {
            print_line(unit);
            line_append(label);
        }
        line_buffer().fill_count++;
        encr00_(&x[i], &w, &d, &e);
    }
    print_line(unit);
}

// One stem line being filled: its text (columns from 1), the values and
// leaves it holds.
struct stem_line {
    char text[line_capacity + 1];
    long start = 0;   // the first iv of the line (see the header)
    int32_t leaves = 0;
    int32_t values = 0;
    // Kept across lines, since start_stem_line does not reset it; an empty stem still has the
    // index from which its depth is computed.
    int32_t last = 0;  // index (from 1) of the last value placed so far

    void put(long column, char c) {
        if (column >= 1 && column <= line_capacity) text[column - 1] = c;
    }
};

struct stem_layout {
    // lo and hi are the first and last values shown, counted from 1. k is the number of iv values
    // per line, sw the columns before the leaves and room the columns for them.
    int32_t n, lo, hi, k, sw, room, unit;
    bool twodig, depth;
};

void print_stem_line(const stem_line &line, const stem_layout &at, bool final) {
    line_buffer_clear();
    if (at.depth) {
        const int32_t half = at.n / 2, e = line.last;
        // Depth counts from the nearer end: up to the middle it is the index of the line's last
        // value, beyond it the values from this line's first one to the top. For n = 10, a line
        // holding values 8 to 10 has depth 3.
        int32_t depth = e <= half ? e : line.values + at.n - e;
        // A line that reaches past the middle from both sides has no useful depth and gets blanks:
        // for n = 10, values 5 to 7 would give 6, more than half.
        bool blank = e > half && depth > half;
        if (final) {
            // The bottom line shows its depth in any case, with the values above the fence
            // included: n = 20, hi = 18 and 3 values give 5.
            depth = line.values + at.n - at.hi;
            blank = false;
        }
        const int32_t five = 5;
        if (blank)
            line_buffer().fill_count += 5;
        else
            enci00_(&depth, &five);
        enci00_(&line.values, &five);
    }
    const int32_t shown = at.sw + line.leaves, no = 0;
    encs00_(line.text, &shown, &no, static_cast<size_t>(shown));
    print_line(at.unit);
}

void start_stem_line(stem_line &line, const stem_layout &at) {
    // The text must be blank before the colon and label are placed, because put writes single
    // columns only.
    std::memset(line.text, ' ', sizeof line.text);
    line.leaves = line.values = 0;
    line.put(at.sw - 1, ':');
    const long s = line.start;
    // For negative lines -10 to -1 gives 0 and -20 to -11 gives 1 after the sign is dropped. The
    // minus is then written from s, not from label, as a label of 0 could not carry it.
    long label = s >= 0 ? s / 10 : (s - 9) / 10 + 1;
    long column = at.sw - 3;
    label = std::labs(label);
    do {
        line.put(column--, static_cast<char>('0' + label % 10));
        label /= 10;
    } while (label > 0);
    if (s < 0) line.put(column, '-');
}

void add_leaf(stem_line &line, const stem_layout &at, char digit, char second) {
    auto grow = [&] {
        // leaves stops at room, while values goes on counting, so the printed count is right even
        // for a line that is cut.
        if (line.leaves < at.room) line.leaves++;
    };
    grow();
    line.values++;
    if (at.twodig) {
        // Two-digit leaves are parted by commas, as in 12,34, so each value after the first takes
        // three columns.
        if (line.values > 1) {
            line.put(at.sw + line.leaves, ',');
            grow();
        }
        line.put(at.sw + line.leaves, digit);
        grow();
        line.put(at.sw + line.leaves, second);
    } else {
        line.put(at.sw + line.leaves, digit);
    }
    // A line that has used all its room ends in x, which replaces whatever stood in the last
    // column.
    if (line.leaves == at.room) line.put(at.sw + at.room, 'x');
}

}  // namespace

// x must be sorted ascending and lo must not exceed hi: the line only moves upward, and the label
// width is taken from the two end values.
void stemw_(const float *x, const int32_t *n, const int32_t *unit, const int32_t *lo,
            const int32_t *hi, const int32_t *power, const int32_t *k, const int32_t *width,
            const int32_t *twodig, const int32_t *depth) {
    if (*n < 0) rtl_abort("Error: stemw: n less than zero");
    if (*n == 0) {
        rtl_line(2, "Warning: stemw: no action taken", 31);
        return;
    }
    const bool two = *twodig & 1;
    const float s = static_cast<float>(std::pow(10.0, *power + 1));
    const float biggest = std::max(std::fabs(x[*lo - 1]), std::fabs(x[*hi - 1]));
    stem_layout at;
    at.n = *n;
    at.lo = *lo;
    at.hi = *hi;
    at.k = *k;
    // With power 0 and a largest magnitude of 123, log10(1230) gives 3 and sw is 9: the label ends
    // in column 6, the colon is in 8 and the leaves start in 10.
    at.sw = static_cast<int32_t>(std::log10(std::max(1.0f, s * biggest))) + 6;
    at.twodig = two;
    at.depth = *depth & 1;
    at.room = *width - at.sw - (at.depth ? 10 : 0);
    at.unit = *unit;
    stem_line line;
    for (int32_t i = *lo; i <= *hi; i++) {
        const float v = x[i - 1];
        const float t = s * v + (two ? 0.0499f : 0.499f);
        // Of the 11, 10 moves a negative value down a stem and 1 turns the rounding term from
        // 0.499 to -0.501, as truncation goes toward zero. With power 0, -1.2 becomes -22.501, so
        // iv is -22: stem -1, leaf 2.
        const float u = v >= 0 ? t : t - (two ? 10.1f : 11.0f);
        const long iv = static_cast<long>(u);
        const bool negative = v < 0;
        // One line too low on purpose: the loop below then runs at least once for the first value
        // and so sets up the text.
        if (i == *lo) line.start = (iv / 10) * 10 - at.k;
        // A line holds iv from start to start + k - 1, or 9 lower for negative values. Stems
        // without values are printed on the way up, except those before the first value.
        while (line.start + at.k - (negative ? 9 : 0) <= iv) {
            if (i != *lo) print_stem_line(line, at, false);
            line.start += at.k;
            start_stem_line(line, at);
        }
        // An exact zero shows as z, which sets it apart from a value that merely rounds to 0.
        const char digit = v == 0 ? 'z' : static_cast<char>('0' + std::labs(iv % 10));
        const char second =
            v == 0 ? 'z' : static_cast<char>('0' + std::labs(static_cast<long>(10 * u) % 10));
        add_leaf(line, at, digit, second);
        line.last = i;
    }
    print_stem_line(line, at, true);
}

void stems_(float *x, const int32_t *n, const int32_t *unit, const int32_t *nl,
            const int32_t *width, const int32_t *k, const float *dens, const int32_t *same,
            const int32_t *twodig, const int32_t *nohead, const int32_t *dp, const float *fence,
            const int32_t *intg, const int32_t *depth) {
    if (*n < 0) rtl_abort("Error: stems: n less than zero");
    if (*n == 0) {
        rtl_line(2, "Warning: stems: no action taken", 31);
        return;
    }
    const int32_t nn = *n, out = *unit;
    // Sorts the caller's array in place; the quartiles, the fences and stemw_ all rely on the
    // order.
    sort_(x, n);
    const int32_t line_width = *width >= 1 && *width <= 110 ? *width : 110;
    auto at = [&](long i) { return x[i - 1]; };  // from 1
    const int32_t m = (nn + 1) / 2, j = nn / 4;
    const float median = (at(m) + at(nn + 1 - m)) / 2;
    const bool whole_quarters = nn % 4 == 0;
    // Positions of the outer values that enter the quartiles: n = 8 gives 2 and 7, n = 10 gives 3
    // and 8.
    int32_t lower = whole_quarters ? j : j + 1, upper = whole_quarters ? nn - j + 1 : nn - j;
    float q1 = whole_quarters ? (at(j) + at(j + 1)) / 2 : at(j + 1);
    float q3 = whole_quarters ? (at(nn - j) + at(nn - j + 1)) / 2 : at(nn - j);
    if (!(*nohead & 1)) {
        empty_line(out);
        line_append("N =");
        free_integer(nn);
        line_append("   Median =");
        free_real(median);
        print_line(out);
        line_append("Quartiles =");
        free_real(q1);
        line_append(",");
        free_real(q3);
        print_line(out);
    }
    if (q1 == q3) {
        // Tied quartiles: count the values outside the tie and take the
        // quartiles of those.
        if (lower < 1) lower = 1;
        while (lower > 1 && at(lower - 1) == q1) lower--;
        while (upper < nn && at(upper + 1) == q3) upper++;
        // The count includes one tied value at each end. If values 4 to 10 of 12 are tied, outside
        // is 7 and jj is 2, so the fences use values 2 and 11. The header has already printed the
        // tied quartiles.
        const int32_t outside = lower + nn - upper + 1, jj = outside / 4 + 1;
        q1 = at(jj);
        q3 = at(nn - jj + 1);
    }
    const float f = (q3 - q1) * *fence;
    int32_t lo = 1, hi = nn;
    while (lo < nn && at(lo) < q1 - f) lo++;
    while (hi > 1 && at(hi) > q3 + f) hi--;

    auto &st = classic_st();
    int32_t power = st.stem_power, lines = st.stem_k;
    // With same set, the scale saved by an earlier call is used again, and dp, nl and k have no
    // effect; without a saved scale it is worked out as usual.
    if (!((*same & 1) && st.stem_k >= 1)) {
        if (*dp >= -15 && *dp <= 15) {
            power = *dp;
        } else {
            double r = at(hi) - at(lo);
            if (r <= 0) r = 10;
            double target = *nl > 0 ? *nl : std::max(std::min(nn - 2, 30), 10);
            const double t = std::log10(target / r);
            // Rounds down: a target of 30 lines over a range of 200 gives log10(0.15) = -0.82 and
            // so power -1, with stems counting tens.
            power = static_cast<int32_t>(t < 0 ? t - 1 : t);
            if ((*intg & 1) && power > 0) power = 0;
        }
        lines = *k;
        if (lines != 2 && lines != 5 && lines != 10) {
            const double dens_used = *dens * ((*twodig & 1) ? 3 : 1);
            const double spread =
                std::trunc(std::pow(10.0, power) * (static_cast<double>(at(hi)) - at(lo))) + 1;
            const double v = nn * dens_used / (spread * spread);
            // v weighs the sample size against the square of the number of stems. For 100 values,
            // dens 1 and 4 stems it is 6.25, so each stem is split into two lines of five digits.
            lines = v <= 3 ? 10 : v <= 20 ? 5 : 2;
            if ((*intg & 1) && power == 0 && *k == 0) lines = 10;
        }
        st.stem_power = power;
        st.stem_k = lines;
    }

    empty_line(out);
    if (power == 0) {
        line_append("Decimal point is at the colon");
    } else {
        const int32_t places = std::abs(power);
        line_append("Decimal point is");
        free_integer(places);
        line_append(places == 1 ? " place to the " : " places to the ");
        line_append(power < 0 ? "right" : "left");
        line_append(" of the colon");
    }
    print_line(out);
    if (lo > 1) list_values(x, 0, lo - 1, "Low: ", line_width, out);
    empty_line(out);
    stemw_(x, n, unit, &lo, &hi, &power, &lines, &line_width, twodig, depth);
    if (hi < nn) list_values(x, hi, nn, "High:", line_width, out);
    empty_line(out);
}
