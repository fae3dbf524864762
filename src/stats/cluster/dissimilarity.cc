// Dissimilarities of the cluster analyses: the meet index, daisy's mixed
// and numeric dissimilarities, the numeric family behind the cluster drivers
// and the double-precision distance kernels behind ddistca.
#include "stats/cluster/dissimilarity.h"

#include <algorithm>
#include <cmath>

#include "ffi/ffi.h"
#include "stats/cluster/interrupts.h"

namespace cluster {

// Computes the dissimilarity of two objects at a time and stores the pairs of a data set in one
// packed vector. numeric_pair and mixed_pair recognise missing values by code and fill the meet
// layout, or the column-wise one in dysta3_; the ddis kernels take NaN as missing and are run over
// the rows of a matrix by ddistan_. Both families use -1 for a pair with nothing to compare: the
// first leaves it in the vector, the second has it replaced in ddistan_. meetcols_ carries a
// filled vector from one layout to the other.
double largest_dissimilarity(const double *d, int64_t count) {
    double s = 0;
    for (int64_t i = 0; i < count; i++) s = std::max(s, d[i]);
    return s;
}

}  // namespace cluster

namespace {

// A flag that is not negative means the variable has no missing code, and misval is then not read.
// The match is exact.
bool coded_missing(const int32_t *misflag, const double *misval, int64_t v, double value) {
    return misflag[v] < 0 && value == misval[v];
}

// The numeric dissimilarity of objects l and k (value(obj, v) reads the
// data, objects from 1, variables from 0); -1 when no variable is present
// in both.  A pair with missing variables is put on the scale of p.
template <typename Value>
double numeric_pair(Value value, int64_t l, int64_t k, int64_t p, bool euclid,
                    const int32_t *misflag, const double *misval) {
    double sum = 0;
    int64_t count = 0;
    for (int64_t v = 0; v < p; v++) {
        double a = value(l, v), b = value(k, v);
        if (coded_missing(misflag, misval, v, a) || coded_missing(misflag, misval, v, b)) continue;
        count++;
        double t = a - b;
        sum += euclid ? t * t : std::fabs(t);
    }
    if (count == 0) return -1;
    // With p = 4 and differences 1, 2, 2 on the three variables present, the sum of squares 9
    // becomes 9 * 4 / 3 = 12 and the result sqrt(12), about 3.46. Scaling has to come before the
    // root.
    double scaled = count == p ? sum : sum * static_cast<double>(p) / static_cast<double>(count);
    return euclid ? std::sqrt(scaled) : scaled;
}

// Fills the meet layout over m objects; halt is set when some pair has no
// common variable.
template <typename Value>
void numeric_meet(Value value, int64_t m, int64_t p, double *diss, bool euclid,
                  const int32_t *misflag, const double *misval, int32_t *halt) {
    diss[0] = 0;
    // The running index agrees with meet_offset: (2,1) goes to 1, (3,1) to 2, (3,2) to 3.
    int64_t at = 1;
    for (int64_t l = 2; l <= m; l++) {
        cluster_check_interrupt();
        for (int64_t k = 1; k < l; k++) {
            double d = numeric_pair(value, l, k, p, euclid, misflag, misval);
            // halt is set but not cleared here, so the caller starts it at 0. The loop goes on
            // after a failure and leaves -1 in diss for that pair.
            if (d < 0) *halt = 1;
            diss[at++] = d;
        }
    }
}

// Reads a matrix stored variable by variable: with n = 5, object 2 and v = 1 give x[6].
struct by_columns {
    const double *x;
    int64_t n;
    double operator()(int64_t obj, int64_t v) const { return x[v * n + obj - 1]; }
};

// Mixed-kind dissimilarity of objects l and k in Gower's manner.
double mixed_pair(const by_columns &x, int64_t l, int64_t k, int64_t p, const char *vartype,
                  const int32_t *misflag, const double *misval) {
    double dsum = 0, wsum = 0;
    for (int64_t v = 0; v < p; v++) {
        double a = x(l, v), b = x(k, v);
        char kind = vartype[v];
        if (kind == 'A' || kind == 'S') {
            // A binary value other than 0 or 1 counts as missing; the missing codes are not
            // consulted for these two kinds.
            if ((a != 0 && a != 1) || (b != 0 && b != 1)) continue;
            // Two zeros add no weight for kind A but count as agreement for kind S.
            if (b == 1 || kind == 'S' || a == 1) wsum += 1;
            if (a != b) dsum += 1;
        } else {
            if (coded_missing(misflag, misval, v, a) || coded_missing(misflag, misval, v, b)) continue;
            wsum += 1;
            // Other kinds add the plain difference, not divided by a range, so a term stays within
            // 0..1 just when the data were scaled beforehand.
            dsum += kind == 'N' ? (a != b ? 1 : 0) : std::fabs(a - b);
        }
    }
    // Weights are whole numbers, so the test asks for at least one usable variable. An A pair 1/0,
    // an equal N pair and a difference of 0.5 give 1.5 / 3 = 0.5.
    return wsum > 0.5 ? dsum / wsum : -1;
}

// The kernels' walk: f(x, y) over the positions where neither is NA/NaN.
template <typename F>
int64_t present_pairs(const double *x, const int32_t *incx, const double *y, const int32_t *incy,
                      const int32_t *m, F f) {
    int64_t c = 0;
    for (int64_t i = 0; i < *m; i++) {
        double a = x[i * *incx], b = y[i * *incy];
        if (std::isnan(a) || std::isnan(b)) continue;
        c++;
        f(a, b);
    }
    return c;
}

// Sum S of the present terms rescaled to m positions; -1 when none.
double rescaled(double s, int64_t c, int64_t m) {
    // The complete case is tested first, so m = 0 gives s and not -1.
    if (c == m) return s;
    if (c == 0) return -1;
    return static_cast<double>(m) * s / static_cast<double>(c);
}

}  // namespace

extern "C" {

// Counts from 1: the pair (3,2) has offset 3 and gives 4, and an object with itself gives 1.
int32_t meet_(const int32_t *l, const int32_t *j) {
    return static_cast<int32_t>(cluster::meet_offset(*l, *j) + 1);
}

void daisy_(const int32_t *n, const int32_t *p, const double *x, const double *misval,
            const int32_t *misflag, const char *datakind, const char *vartype,
            const int32_t *metric, double *diss, size_t, size_t) {
    by_columns value{x, *n};
    if (datakind[0] == '2') {
        // halt stays local, so the caller sees a pair without common variables as -1 in diss.
        int32_t halt = 0;
        numeric_meet(value, *n, *p, diss, *metric == 1, misflag, misval, &halt);
        return;
    }
    diss[0] = 0;
    int64_t at = 1;
    for (int64_t l = 2; l <= *n; l++) {
        cluster_check_interrupt();
        for (int64_t k = 1; k < l; k++) diss[at++] = mixed_pair(value, l, k, *p, vartype, misflag, misval);
    }
}

void dysta_(const int32_t *n, const int32_t *p, const double *x, double *diss, const int32_t *metric,
            const int32_t *misflag, const double *misval, int32_t *halt) {
    numeric_meet(by_columns{x, *n}, *n, *p, diss, *metric == 1, misflag, misval, halt);
}

void dysta4_(const int32_t *n, const int32_t *p, const double *x, double *diss, const int32_t *metric,
             const int32_t *misflag, const double *misval, int32_t *halt) {
    dysta_(n, p, x, diss, metric, misflag, misval, halt);
}

// Leaves no slot for an object with itself: for n = 4 the six values run (1,2), (1,3), (1,4),
// (2,3), (2,4), (3,4), the order column_offset relies on.
void dysta3_(const int32_t *n, const int32_t *p, const double *x, double *diss, const int32_t *metric,
             const int32_t *misflag, const double *misval, int32_t *halt) {
    by_columns value{x, *n};
    int64_t at = 0;
    for (int64_t i = 1; i < *n; i++) {
        cluster_check_interrupt();
        for (int64_t j = i + 1; j <= *n; j++) {
            double d = numeric_pair(value, i, j, *p, *metric == 1, misflag, misval);
            if (d < 0) *halt = 1;
            diss[at++] = d;
        }
    }
}

void dysta2_(const int32_t *m, const int32_t *p, const int32_t *sel, const double *x, const int32_t *,
             double *diss, const int32_t *metric, const int32_t *misflag, const double *misval,
             int32_t *halt) {
    int64_t np = *p;
    // Here x is stored object by object, p values in a row. With p = 3 and object 4 selected,
    // variable 0 is x[9].
    auto value = [&](int64_t pos, int64_t v) { return x[(static_cast<int64_t>(sel[pos - 1]) - 1) * np + v]; };
    numeric_meet(value, *m, np, diss, *metric == 1, misflag, misval, halt);
}

double ddiseuc_(const double *x, const int32_t *incx, const double *y, const int32_t *incy, const int32_t *m) {
    double s = 0;
    int64_t c = present_pairs(x, incx, y, incy, m, [&](double a, double b) { s += (a - b) * (a - b); });
    double r = rescaled(s, c, *m);
    // The -1 must pass around the root, which would turn it into NaN.
    return r < 0 ? r : std::sqrt(r);
}

double ddisman_(const double *x, const int32_t *incx, const double *y, const int32_t *incy, const int32_t *m) {
    double s = 0;
    int64_t c = present_pairs(x, incx, y, incy, m, [&](double a, double b) { s += std::fabs(a - b); });
    return rescaled(s, c, *m);
}

double ddismax_(const double *x, const int32_t *incx, const double *y, const int32_t *incy, const int32_t *m) {
    double s = 0;
    int64_t c = present_pairs(x, incx, y, incy, m, [&](double a, double b) { s = std::max(s, std::fabs(a - b)); });
    // A maximum is not rescaled for missing positions, since unlike a sum it does not grow in
    // proportion to their number.
    return c == 0 ? -1 : s;
}

double ddisbin_(const double *x, const int32_t *incx, const double *y, const int32_t *incy, const int32_t *m) {
    double lo = 0, hi = 0;
    present_pairs(x, incx, y, incy, m, [&](double a, double b) {
        lo += std::min(a, b);
        hi += std::max(a, b);
    });
    // For 0/1 data this is one minus the share of positions with both 1 among those with at least
    // one: 1,1,0,0 against 1,0,1,0 gives 1 - 1/3. Two all-zero vectors give -1.
    return hi > 0 ? 1 - lo / hi : -1;
}

void ddistan_(const double *x, const int32_t *n, const int32_t *p, double *diss, ddist_kernel kernel) {
    static constexpr int32_t double_mode = 4;
    int64_t at = 0;
    for (int64_t i = 0; i + 1 < *n; i++)
        for (int64_t j = i + 1; j < *n; j++) {
            // Row i starts at x + i and continues in steps of n.
            diss[at] = kernel(x + i, n, x + j, n, p);
            if (diss[at] < 0) setna2_(&diss[at], &double_mode);
            at++;
        }
}

void ddistca_(const double *x, const int32_t *n, const int32_t *p, double *diss, const int32_t *method) {
    static constexpr ddist_kernel kernels[] = {ddiseuc_, ddismax_, ddisman_, ddisbin_};
    // The method code is the place in the table, counted from 1, so the order of the kernels is
    // part of the interface. Another code leaves diss as it came.
    if (*method >= 1 && *method <= 4) ddistan_(x, n, p, diss, kernels[*method - 1]);
}

void meetcols_(const int32_t *n, double *meet, double *cols, const int32_t *to) {
    // Tile by tile, so that the rows of one layout and the columns of the
    // other both stay in cache.
    constexpr int64_t tile = 64;
    const int64_t nn = *n;
    const bool into_meet = *to == 1;
    if (into_meet) meet[0] = 0;
    for (int64_t jb = 1; jb < nn; jb += tile)
        for (int64_t ib = jb + 1; ib <= nn; ib += tile)
            for (int64_t j = jb; j < std::min(jb + tile, nn); j++)
                for (int64_t i = std::max(ib, j + 1); i < std::min(ib + tile, nn + 1); i++) {
                    // For n = 4 the pair (4,1) sits at 4 in meet and at 2 in cols. Starting i at
                    // max(ib, j + 1) skips i <= j in the tiles on the diagonal, so a pair is moved
                    // once.
                    double &m = meet[cluster::meet_offset(i, j)], &c = cols[cluster::column_offset(nn, j, i)];
                    if (into_meet) m = c;
                    else c = m;
                }
}

}  // extern "C"
