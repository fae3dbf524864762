// Sums, means, centred sums of squares and variances of the rows or the
// columns of a matrix, with and without removal of missing values, for
// double and integer data; sums of rows by group; the transpose index.
// Double sums run in blocks of 256 with a fresh accumulator per block.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/core.h"
#include "numerical/linear_algebra/linear_algebra.h"

namespace {

// Reduces a matrix stored by columns to one number per row or column. The exported summaries
// describe the first line by pointer, length and stride and pass the step to the next line's
// start; the helpers then loop over the lines. When missing values are not removed, a double sum
// that is not a number sends its line to check, which picks the missing value to store. Centred
// sums need the mean first, so they pass over the data twice. S_rowsum and S_transpose stand
// apart: the first overwrites its arguments, the second fills an index from the extents alone.
constexpr long BLOCK = 256;

// n values, stride apart.
struct line {
    const double *x;
    // In a 3 by 2 matrix a column has n 3 and stride 1, and the next one starts 3 further on; a
    // row has n 2 and stride 3, and the next one starts 1 further on.
    long n, stride;
    double operator[](long i) const { return x[i * stride]; }
};

// Relies on IEEE comparison, where only a NaN differs from itself; compiler options that assume
// finite arithmetic may fold this to false.
bool is_nan(double v) { return v != v; }

bool is_na_int(int v) { return static_cast<uint32_t>(v) == na_pattern; }

// Short blocks keep each addend near its accumulator in size, which limits rounding error on long
// lines. checked_sum and sum_skipping use the same block bounds, so a line without NaN gets the
// same sum from all three; keep them in step.
double blocked_sum(const line &v) {
    double sum = 0;
    for (long start = 0; start < v.n; start += BLOCK) {
        double block = 0;
        long end = std::min(start + BLOCK, v.n);
        for (long i = start; i < end; i++) block += v[i];
        sum += block;
    }
    return sum;
}

// The blocked sum, or false at the first block whose total is not a number.
bool checked_sum(const line &v, double *out) {
    double sum = 0;
    for (long start = 0; start < v.n; start += BLOCK) {
        double block = 0;
        long end = std::min(start + BLOCK, v.n);
        for (long i = start; i < end; i++) block += v[i];
        // A NaN carries through the additions, so one test per block is enough. Inf and -Inf in
        // the same block also end here, although no value is missing.
        if (is_nan(block)) return false;
        sum += block;
    }
    *out = sum;
    return true;
}

// The sum over the values that are numbers, and their count.
double sum_skipping(const line &v, long *count) {
    double sum = 0;
    long m = v.n;
    for (long start = 0; start < v.n; start += BLOCK) {
        double block = 0;
        long end = std::min(start + BLOCK, v.n);
        for (long i = start; i < end; i++) {
            double d = v[i];
            if (is_nan(d)) m--;
            else block += d;
        }
        sum += block;
    }
    *count = m;
    return sum;
}

// NA when the line holds one, else the not-a-number value.
void check(const line &v, double *result) {
    bool na = false;
    for (long i = 0; i < v.n && !na; i++) {
        double d = v[i];
        na = kernel_na_code_double(&d) == NA_CODE_NA;
    }
    // A missing value is stored whatever the line holds, so the helpers call this only after
    // checked_sum has failed.
    set_na3(result, S_MODE_DOUBLE, na ? 1 : 2, S_evaluator);
}

// Centred sum of squares about mean over m values, skipping not-a-numbers
// when asked, scaled as the divisor flag says.
double centred(const line &v, double mean, long m, bool skip, int divisor) {
    double s1 = 0, s2 = 0;
    for (long start = 0; start < v.n; start += BLOCK) {
        double b1 = 0, b2 = 0;
        long end = std::min(start + BLOCK, v.n);
        for (long i = start; i < end; i++) {
            double x = v[i];
            if (skip && is_nan(x)) continue;
            double d = x - mean;
            b1 += d;
            b2 += d * d;
        }
        s1 += b1;
        s2 += b2;
    }
    double dm = static_cast<double>(m);
    // With an exact mean s1 would be 0; the second term takes out the error of a rounded one. For
    // 1, 2, 4 about 2 instead of 7/3, s1 = 1 and s2 = 5, and 5 - 1/3 = 4.667 is the true sum of
    // squares.
    double ss = s2 - s1 * s1 / dm;
    if (divisor == 0) return ss;
    // A single value with divisor 1 gives 0/0, hence NaN; with no values left, ss is NaN already.
    return divisor == 1 ? ss / (dm - 1) : ss / dm;
}

void sums(long lines, const line &first, long step, double *result, bool mean) {
    for (long j = 0; j < lines; j++) {
        line v{first.x + j * step, first.n, first.stride};
        double s = blocked_sum(v);
        result[j] = mean ? s / static_cast<double>(v.n) : s;
    }
}

void sums_na(long lines, const line &first, long step, double *result, bool mean, bool narm) {
    for (long j = 0; j < lines; j++) {
        line v{first.x + j * step, first.n, first.stride};
        if (narm) {
            long m;
            double s = sum_skipping(v, &m);
            // When every value was removed the sum is 0 and the mean 0/0, a NaN.
            result[j] = mean ? s / static_cast<double>(m) : s;
        } else {
            double s;
            if (!checked_sum(v, &s)) check(v, &result[j]);
            else result[j] = mean ? s / static_cast<double>(v.n) : s;
        }
    }
}

void squares(long lines, const line &first, long step, double *result, int divisor) {
    for (long j = 0; j < lines; j++) {
        line v{first.x + j * step, first.n, first.stride};
        double mean = blocked_sum(v) / static_cast<double>(v.n);
        result[j] = centred(v, mean, v.n, false, divisor);
    }
}

void squares_na(long lines, const line &first, long step, double *result, int divisor,
                bool narm) {
    for (long j = 0; j < lines; j++) {
        line v{first.x + j * step, first.n, first.stride};
        long m = v.n;
        double t;
        if (narm) {
            t = sum_skipping(v, &m);
        } else if (!checked_sum(v, &t)) {
            check(v, &result[j]);
            continue;
        }
        double mean = t / static_cast<double>(m);
        // m is below n only if sum_skipping dropped something; otherwise the test on each value is
        // spared.
        result[j] = centred(v, mean, m, narm && m < v.n, divisor);
    }
}

void long_sums(long lines, const int *x, long n, long stride, long step, int *result,
               bool na_check, bool narm) {
    for (long j = 0; j < lines; j++) {
        const int *v = x + j * step;
        uint32_t sum = 0;  // wraps in two's complement
        bool na = false;
        for (long i = 0; i < n; i++) {
            int d = v[i * stride];
            // Without na_check the NA pattern is added like any other integer, so those entry
            // points need data free of it.
            if (na_check && is_na_int(d)) {
                if (narm) continue;
                na = true;
                break;
            }
            // Unsigned because signed overflow is undefined: 2147483647 + 1 comes back as
            // -2147483648, with no warning.
            sum += static_cast<uint32_t>(d);
        }
        if (na) set_na3(&result[j], S_MODE_INT, 1, S_evaluator);
        else result[j] = static_cast<int>(sum);
    }
}

}  // namespace

extern "C" {

void S_colSums(const int *nrow, const int *ncol, const double *x, double *result,
               const int *mean) {
    sums(*ncol, line{x, *nrow, 1}, *nrow, result, *mean != 0);
}

void S_colSums_NA(const int *nrow, const int *ncol, const double *x, double *result,
                  const int *mean, const int *narm) {
    sums_na(*ncol, line{x, *nrow, 1}, *nrow, result, *mean != 0, *narm != 0);
}

void S_colSums_long(const int *nrow, const int *ncol, const int *x, int *result) {
    long_sums(*ncol, x, *nrow, 1, *nrow, result, false, false);
}

void S_colSums_long_NA(const int *nrow, const int *ncol, const int *x, int *result,
                       const int *narm) {
    long_sums(*ncol, x, *nrow, 1, *nrow, result, true, *narm != 0);
}

// divisor 0 gives the plain sum of squares, 1 divides by the count less one, and any other value
// by the count.
void S_colSS(const int *nrow, const int *ncol, const double *x, double *result,
             const int *divisor) {
    squares(*ncol, line{x, *nrow, 1}, *nrow, result, *divisor);
}

void S_colSS_NA(const int *nrow, const int *ncol, const double *x, double *result,
                const int *divisor, const int *narm) {
    squares_na(*ncol, line{x, *nrow, 1}, *nrow, result, *divisor, *narm != 0);
}

void S_rowSums(const int *nrow, const int *ncol, const double *x, double *result,
               const int *mean) {
    sums(*nrow, line{x, *ncol, *nrow}, 1, result, *mean != 0);
}

void S_rowSums_NA(const int *nrow, const int *ncol, const double *x, double *result,
                  const int *mean, const int *narm) {
    sums_na(*nrow, line{x, *ncol, *nrow}, 1, result, *mean != 0, *narm != 0);
}

void S_rowSums_long(const int *nrow, const int *ncol, const int *x, int *result) {
    long_sums(*nrow, x, *ncol, *nrow, 1, result, false, false);
}

void S_rowSums_long_NA(const int *nrow, const int *ncol, const int *x, int *result,
                       const int *narm) {
    long_sums(*nrow, x, *ncol, *nrow, 1, result, true, *narm != 0);
}

void S_rowSS(const int *nrow, const int *ncol, const double *x, double *result,
             const int *divisor) {
    squares(*nrow, line{x, *ncol, *nrow}, 1, result, *divisor);
}

void S_rowSS_NA(const int *nrow, const int *ncol, const double *x, double *result,
                const int *divisor, const int *narm) {
    squares_na(*nrow, line{x, *ncol, *nrow}, 1, result, *divisor, *narm != 0);
}

void S_col_CHECK(const int *n, const double *column, double *result) {
    check(line{column, *n, 1}, result);
}

// row points at the row's own first element, not at the start of the matrix.
void S_row_CHECK(const int *nrow, const int *ncol, const double *row, double *result) {
    check(line{row, *ncol, *nrow}, result);
}

// Rows whose code is not a number belong to no group and are left out.
void S_rowsum(int *dims, const double *marker, double *x, double *group) {
    const long nrow = dims[0], ncol = dims[1];
    // Ends up below every group code, so it can mark finished rows: codes 2, -1, -3 move it from
    // -1 to -2 and then to -4.
    double sentinel = -1;
    for (long i = 0; i < nrow; i++)
        if (group[i] <= sentinel) sentinel = group[i] - 1;
    const double mark = *marker;
    long g = 0;
    for (long i = 0; i < nrow; i++) {
        // Written as a negated test so that a NaN code, for which every comparison is false, is
        // skipped along with the finished rows.
        if (!(group[i] > sentinel)) continue;
        const double code = group[i];
        for (long j = 0; j < ncol; j++) {
            double sum = 0;
            bool marked = false;
            for (long k = i; k < nrow; k++) {
                if (group[k] != code) continue;
                double v = x[k + j * nrow];
                // One such value turns the group's sum into the marker, in this column only.
                if (v == mark || is_nan(v) || is_nan(mark)) marked = true;
                else sum += v;
            }
            // Writing in place works because g never exceeds i and rows before i are not read
            // again; row i itself is overwritten only after its column has been summed. Codes 2,
            // 1, 2 with values 10, 20, 30 leave 40 and 20 in the first two rows, in order of first
            // appearance.
            x[g + j * nrow] = marked ? mark : sum;
        }
        for (long k = i; k < nrow; k++)
            if (group[k] == code) group[k] = sentinel;
        g++;
    }
    // Only the row count shrinks: the sums of column j still start at j times the old nrow, and
    // the caller's group codes are gone.
    dims[0] = static_cast<int>(g);
}

// The indices count from 1 and run along the rows: for 2 rows and 3 columns they are 1, 3, 5, 2,
// 4, 6. index needs room for nrow times ncol entries.
void S_transpose(int *index, const int *nrow, const int *ncol) {
    long k = 0;
    for (long i = 1; i <= *nrow; i++)
        for (long j = 0; j < *ncol; j++) index[k++] = static_cast<int>(i + j * *nrow);
}

}  // extern "C"
