// Centred cross-product sums under the missing-value codes, present-pair
// counts, inner products and Mahalanobis distances.  Every sum over rows is
// taken in blocks of 256 rows, each block summed from zero and then added to
// the total, so that long columns keep their digits.
#include "stats/robust/covariance.h"

#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi_types.h"

KELB_ARG_SIGNATURES(robust_covariance_signatures) = {
    {"S_SweepMeans", "n:int p:int x:dbl[n*p]"},
    {"S_SweepMeans_NA", "n:int p:int x:dbl[n*p] counts:int[p]"},
    {"S_PairwiseNotmissing1_NA", "n:int p:int x:dbl[n*p] counts:int[p] pairs:int[p*p]"},
    {"S_PairwiseNotmissing2_NA",
     "n:int p:int x:dbl[n*p] q:int y:dbl[n*q] countx:int[p] county:int[q] pairs:int[p*q]"},
    {"S_Var1_NA", "n:int p:int x:dbl[n*p] nacode:int[1] counts:int[p] pairs:int[p*p] result:dbl[p*p]"},
    {"S_Var2_NA",
     "n:int p:int x:dbl[n*p] q:int y:dbl[n*q] nacode:int[1] countx:int[p] county:int[q] "
     "pairs:int[p*q] result:dbl[p*q]"},
    {"S_cov_inner_prod", "x:dbl[n*p] n:int p:int result:dbl[p*p]"},
    {"mahala_", "x:dbl[n*p] center:dbl[p] ainv:dbl[p*p] n:int p:int skip:lgl[n] z:dbl[p] d:dbl[n]"},
};

namespace {

constexpr long BLOCK = 256;

bool missing(double v) { return kernel_na_code_double(&v) != NA_CODE_NONE; }
bool is_na(double v) { return kernel_na_code_double(&v) == NA_CODE_NA; }

// Sum of term(k) over rows 0..n-1 in blocks.  The block count is n/256 + 1,
// so a multiple of 256 ends with an empty block that adds zero.
template <typename Term>
double block_sum(long n, Term term) {
    double total = 0;
    for (long start = 0; start <= n; start += BLOCK) {
        const long end = start + BLOCK < n ? start + BLOCK : n;
        double s = 0;
        for (long k = start; k < end; k++) s += term(k);
        total += s;
    }
    return total;
}

// Centres one column on the mean of its present values (missing ones
// become +0.0) and returns the count of present values.  A block is summed
// again without its missing values only when its plain sum is missing.
int32_t sweep_column_na(long n, double *col) {
    long count = n;
    double total = 0;
    for (long start = 0; start <= n; start += BLOCK) {
        const long end = start + BLOCK < n ? start + BLOCK : n;
        double s = 0;
        for (long k = start; k < end; k++) s += col[k];
        if (missing(s)) {
            s = 0;
            for (long k = start; k < end; k++) {
                if (missing(col[k])) count--;
                else s += col[k];
            }
        }
        total += s;
    }
    const double mean = count != 0 ? total / static_cast<double>(count) : 0;
    if (count == n) {
        for (long k = 0; k < n; k++) col[k] -= mean;
    } else {
        for (long k = 0; k < n; k++) col[k] = missing(col[k]) ? 0.0 : col[k] - mean;
    }
    return static_cast<int32_t>(count);
}

// The rows where each column has a missing value, ascending: a pair's
// count is n less the rows missing in either, found by merging two lists
// (columns with few missing values are the common case).
std::vector<std::vector<long>> missing_rows(long n, long p, const double *x) {
    std::vector<std::vector<long>> rows(static_cast<size_t>(p));
    for (long j = 0; j < p; j++)
        for (long k = 0; k < n; k++)
            if (missing(x[k + j * n])) rows[static_cast<size_t>(j)].push_back(k);
    return rows;
}

int32_t present_pairs(long n, const std::vector<long> &a, const std::vector<long> &b) {
    long both = 0;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] < b[j]) i++;
        else if (b[j] < a[i]) j++;
        else both++, i++, j++;
    }
    return static_cast<int32_t>(n - static_cast<long>(a.size()) - static_cast<long>(b.size()) + both);
}

// Four sums of a(k) * b_m(k) in blocks at once: each has its own
// accumulator, summed in the order block_sum takes, so the values are
// those of four block_sum calls; the four chains run side by side.
void block_products4(long n, const double *a, const double *const b[4], double out[4]) {
    double total[4] = {0, 0, 0, 0};
    for (long start = 0; start <= n; start += BLOCK) {
        const long end = start + BLOCK < n ? start + BLOCK : n;
        double s[4] = {0, 0, 0, 0};
        for (long k = start; k < end; k++) {
            const double v = a[k];
            s[0] += v * b[0][k];
            s[1] += v * b[1][k];
            s[2] += v * b[2][k];
            s[3] += v * b[3][k];
        }
        for (int m = 0; m < 4; m++) total[m] += s[m];
    }
    for (int m = 0; m < 4; m++) out[m] = total[m];
}

// result[i] = the block sum of a_i * b for the first a_cols columns of a,
// four at a time.
void products_against(long n, const double *a, long a_cols, const double *b, double *result) {
    long i = 0;
    for (; i + 4 <= a_cols; i += 4) {
        const double *cols[4] = {a + i * n, a + (i + 1) * n, a + (i + 2) * n, a + (i + 3) * n};
        double out[4];
        block_products4(n, b, cols, out);
        for (int m = 0; m < 4; m++) result[i + m] = out[m];
    }
    for (; i < a_cols; i++) {
        const double *c = a + i * n;
        result[i] = block_sum(n, [&](long k) { return c[k] * b[k]; });
    }
}

bool holds_na(long n, const double *col) {
    for (long k = 0; k < n; k++)
        if (is_na(col[k])) return true;
    return false;
}

void set_missing(double *v, bool na, evaluator_record *ev) { set_na3(v, S_MODE_DOUBLE, na ? 1 : 2, ev); }

// One side (x or y) of a cross-product: its centring under the code, the
// counts, and the columns that held an NA as passed (code 2 needs them
// after the centring has overwritten the values).
struct side {
    long n, p;
    double *x;
    int32_t *counts;
    std::vector<char> had_na;

    long centre(int32_t code) {
        if (code == NA_TREAT_NONE) {
            sweep_means();
            return 0;
        }
        if (code == NA_TREAT_INCLUDE) {
            had_na.assign(static_cast<size_t>(p), 0);
            for (long j = 0; j < p; j++) had_na[static_cast<size_t>(j)] = holds_na(n, x + j * n);
        }
        long missing_total = 0;
        for (long j = 0; j < p; j++) {
            counts[j] = sweep_column_na(n, x + j * n);
            missing_total += n - counts[j];
        }
        return missing_total;
    }
    void sweep_means() {
        for (long j = 0; j < p; j++) {
            double *col = x + j * n;
            const double mean = block_sum(n, [&](long k) { return col[k]; }) / static_cast<double>(n);
            for (long k = 0; k < n; k++) col[k] -= mean;
        }
    }
    // The sums of the centred columns, each stored into x[j] once it is
    // taken: column j starts at j*n >= j, so no column is overwritten
    // before its own sum.
    std::vector<double> column_sums() {
        std::vector<double> s(static_cast<size_t>(p));
        for (long j = 0; j < p; j++) {
            const double *col = x + j * n;
            s[static_cast<size_t>(j)] = block_sum(n, [&](long k) { return col[k]; });
            x[j] = s[static_cast<size_t>(j)];
        }
        return s;
    }
};

[[noreturn]] void bad_nacode(int32_t code, evaluator_record *ev) {
    s_error(ev, "Value of nacode %ld is not one of legal values (0, 1, 2, 3)", static_cast<long>(code));
}

[[noreturn]] void missing_under_fail(long total, evaluator_record *ev) {
    s_error(ev,
            "There are %ld missing value(s) in x and/or y passed to cor or var with "
            "na.method=\"fail\".  See the help file for other options for handling missing values.",
            total);
}

enum line_kind { ROW = 1, COLUMN = 2, BOTH = 3 };

// Row i and/or column i of an r-by-c result made missing.
void mark_line(double *result, long r, long c, long i, int lines, bool na, evaluator_record *ev) {
    if (lines & ROW)
        for (long j = 0; j < c; j++) set_missing(result + i + j * r, na, ev);
    if (lines & COLUMN)
        for (long k = 0; k < r; k++) set_missing(result + k + i * r, na, ev);
}

// The code-2 and code-3 marks one side puts on its lines of the result.
void mark_side(const side &s, int32_t code, double *result, long r, long c, int lines, evaluator_record *ev) {
    if (code == NA_TREAT_INCLUDE) {
        for (long i = 0; i < s.p; i++)
            if (s.counts[i] < s.n) mark_line(result, r, c, i, lines, false, ev);
        for (long i = 0; i < s.p; i++)
            if (s.had_na[static_cast<size_t>(i)]) mark_line(result, r, c, i, lines, true, ev);
    } else if (code == NA_TREAT_AVAILABLE) {
        for (long i = 0; i < s.p; i++)
            if (s.counts[i] == 0) mark_line(result, r, c, i, lines, true, ev);
    }
}

}  // namespace

extern "C" {

void S_SweepMeans(const int32_t *n, const int32_t *p, double *x) {
    side{*n, *p, x, nullptr, {}}.sweep_means();
}

void S_SweepMeans_NA(const int32_t *n, const int32_t *p, double *x, int32_t *counts) {
    for (long j = 0; j < *p; j++) counts[j] = sweep_column_na(*n, x + j * static_cast<long>(*n));
}

void S_PairwiseNotmissing1_NA(const int32_t *n_, const int32_t *p_, const double *x, int32_t *counts,
                              int32_t *pairs) {
    const long n = *n_, p = *p_;
    const std::vector<std::vector<long>> rows = missing_rows(n, p, x);
    for (long j = 0; j < p; j++) {
        counts[j] = static_cast<int32_t>(n - static_cast<long>(rows[static_cast<size_t>(j)].size()));
        pairs[j + j * p] = counts[j];
    }
    for (long i = 0; i + 1 < p; i++) {
        check_signals(S_evaluator);
        if (counts[i] == n) {
            for (long j = i + 1; j < p; j++) pairs[i + j * p] = counts[j];
        } else {
            // An earlier column missing in exactly the same rows has the
            // counts already.
            long same = -1;
            for (long k = 0; k < i && same < 0; k++)
                if (counts[k] == counts[i] && pairs[k + i * p] == counts[i]) same = k;
            for (long j = i + 1; j < p; j++) {
                if (same >= 0) pairs[i + j * p] = pairs[same + j * p];
                else if (counts[j] == n) pairs[i + j * p] = counts[i];
                else pairs[i + j * p] = present_pairs(n, rows[static_cast<size_t>(i)], rows[static_cast<size_t>(j)]);
            }
        }
        for (long j = i + 1; j < p; j++) pairs[j + i * p] = pairs[i + j * p];
    }
}

void S_PairwiseNotmissing2_NA(const int32_t *n_, const int32_t *p_, const double *x, const int32_t *q_,
                              const double *y, int32_t *countx, int32_t *county, int32_t *pairs) {
    const long n = *n_, p = *p_, q = *q_;
    const std::vector<std::vector<long>> rx = missing_rows(n, p, x), ry = missing_rows(n, q, y);
    for (long i = 0; i < p; i++) countx[i] = static_cast<int32_t>(n - static_cast<long>(rx[static_cast<size_t>(i)].size()));
    for (long j = 0; j < q; j++) county[j] = static_cast<int32_t>(n - static_cast<long>(ry[static_cast<size_t>(j)].size()));
    for (long i = 0; i < p; i++) {
        check_signals(S_evaluator);
        for (long j = 0; j < q; j++) {
            if (countx[i] == n) pairs[i + j * p] = county[j];
            else if (county[j] == n) pairs[i + j * p] = countx[i];
            else pairs[i + j * p] = present_pairs(n, rx[static_cast<size_t>(i)], ry[static_cast<size_t>(j)]);
        }
    }
}

void S_Var1_NA(const int32_t *n_, const int32_t *p_, double *x, int32_t *nacode, int32_t *counts,
               int32_t *pairs, double *result) {
    evaluator_record *ev = S_evaluator;
    const long n = *n_, p = *p_;
    int32_t code = *nacode;
    if (code < NA_TREAT_NONE || code > NA_TREAT_AVAILABLE) bad_nacode(code, ev);
    if (code == NA_TREAT_AVAILABLE) S_PairwiseNotmissing1_NA(n_, p_, x, counts, pairs);
    side s{n, p, x, counts, {}};
    const long total = s.centre(code);
    if (code != NA_TREAT_NONE && total == 0) *nacode = code = NA_TREAT_NONE;
    if (code == NA_TREAT_FAIL) missing_under_fail(total, ev);
    // A column's products are O(n p) work: the interrupt is tested per column.
    for (long j = 0; j < p; j++) {
        check_signals(ev);
        products_against(n, x, j + 1, x + j * n, result + j * p);
    }
    if (n > 0) {
        const std::vector<double> sums = s.column_sums();
        for (long j = 0; j < p; j++)
            for (long i = 0; i <= j; i++)
                result[i + j * p] -= (sums[static_cast<size_t>(i)] / static_cast<double>(n)) * sums[static_cast<size_t>(j)];
    }
    mark_side(s, code, result, p, p, BOTH, ev);
    for (long j = 0; j < p; j++)
        for (long i = 0; i < j; i++) result[j + i * p] = result[i + j * p];
}

void S_Var2_NA(const int32_t *n_, const int32_t *p_, double *x, const int32_t *q_, double *y, int32_t *nacode,
               int32_t *countx, int32_t *county, int32_t *pairs, double *result) {
    evaluator_record *ev = S_evaluator;
    const long n = *n_, p = *p_, q = *q_;
    int32_t code = *nacode;
    if (code < NA_TREAT_NONE || code > NA_TREAT_AVAILABLE) bad_nacode(code, ev);
    if (code == NA_TREAT_AVAILABLE) S_PairwiseNotmissing2_NA(n_, p_, x, q_, y, countx, county, pairs);
    side sx{n, p, x, countx, {}}, sy{n, q, y, county, {}};
    const long total = sx.centre(code) + sy.centre(code);
    if (code != NA_TREAT_NONE && total == 0) *nacode = code = NA_TREAT_NONE;
    if (code == NA_TREAT_FAIL) missing_under_fail(total, ev);
    for (long j = 0; j < q; j++) {
        check_signals(ev);
        products_against(n, x, p, y + j * n, result + j * p);
    }
    if (n > 0) {
        const std::vector<double> su = sx.column_sums(), sv = sy.column_sums();
        for (long j = 0; j < q; j++)
            for (long i = 0; i < p; i++)
                result[i + j * p] -= (su[static_cast<size_t>(i)] / static_cast<double>(n)) * sv[static_cast<size_t>(j)];
    }
    mark_side(sx, code, result, p, q, ROW, ev);
    mark_side(sy, code, result, p, q, COLUMN, ev);
}

void S_cov_inner_prod(const double *x, const int32_t *n_, const int32_t *p_, double *result) {
    const long n = *n_, p = *p_;
    for (long i = 0; i < p; i++) {
        check_signals(S_evaluator);
        for (long j = 0; j <= i; j++) {
            const double *a = x + i * n, *b = x + j * n;
            double s = 0;
            for (long k = 0; k < n; k++) s += a[k] * b[k];
            result[i + j * p] = result[j + i * p] = s;
        }
    }
}

void mahala_(const double *x, const double *center, const double *ainv, const int32_t *n_, const int32_t *p_,
             const int32_t *skip, double *z, double *d) {
    const long n = *n_, p = *p_;
    for (long i = 0; i < n; i++) {
        if (skip[i] & 1) continue;
        double acc = 0;
        for (long j = 0; j < p; j++) {
            z[j] = x[i + j * n] - center[j];
            for (long l = 0; l < j; l++) acc += ainv[j + l * p] * 2 * z[j] * z[l];
            acc += ainv[j + j * p] * z[j] * z[j];
        }
        d[i] = acc;
    }
}

}  // extern "C"
