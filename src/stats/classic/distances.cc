// Distance matrices.  A pair of values is used only when neither is
// missing; the sums over the pairs used are rescaled to all p variables, and
// a pair of rows with nothing to compare gets NA.  Running sums are single
// precision, as the stored layout's readers expect.
#include "stats/classic/distances.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "core/evaluator.h"
#include "core/signals.h"

#include "ffi/index_memory.h"
#include "ffi/missing_values.h"
#include "ffi/old_s.h"
#include "stats/classic/classic_state.h"
#include "stats/classic/command_args.h"

namespace {

constexpr int32_t single_mode = 3;

// NA is a NaN pattern, and any other NaN counts as missing too.
bool is_missing(const float *v) { return std::isnan(*v); }

// Calls f(a, b) for every pair of values of the two rows that are both
// present; returns how many there were.
template <typename F>
long each_pair(const float *x, int32_t incx, const float *y, int32_t incy, int32_t p, F f) {
    long k = 0;
    for (long m = 0; m < p; m++) {
        const float *a = x + m * incx, *b = y + m * incy;
        if (is_missing(a) || is_missing(b)) continue;
        f(*a, *b);
        k++;
    }
    return k;
}

// S over k of the p pairs, rescaled to all p (k > 0).
double rescaled(float s, long k, int32_t p) { return k == p ? s : static_cast<double>(p) * s / k; }

// The four metrics, kept inside this file so that the loop over pairs of
// rows compiles them in; the exported routines are these.
struct euclidean {
    static float of(const float *x, int32_t incx, const float *y, int32_t incy, int32_t p) {
        float s = 0;
        const long k = each_pair(x, incx, y, incy, p, [&](float a, float b) { s += (a - b) * (a - b); });
        if (k == 0) return p > 0 ? -1 : 0;
        return static_cast<float>(std::sqrt(rescaled(s, k, p)));
    }
};

struct maximum {
    static float of(const float *x, int32_t incx, const float *y, int32_t incy, int32_t p) {
        float most = 0;
        const long k = each_pair(x, incx, y, incy, p, [&](float a, float b) { most = std::max(most, std::fabs(a - b)); });
        return k == 0 ? -1 : most;
    }
};

struct manhattan {
    static float of(const float *x, int32_t incx, const float *y, int32_t incy, int32_t p) {
        float s = 0;
        const long k = each_pair(x, incx, y, incy, p, [&](float a, float b) { s += std::fabs(a - b); });
        if (k == 0) return p > 0 ? -1 : 0;
        return static_cast<float>(rescaled(s, k, p));
    }
};

struct binary {
    static float of(const float *x, int32_t incx, const float *y, int32_t incy, int32_t p) {
        float both = 0, either = 0;
        each_pair(x, incx, y, incy, p, [&](float a, float b) {
            both += std::min(a, b);
            either += std::max(a, b);
        });
        return either > 0 ? static_cast<float>(1 - static_cast<double>(both) / either) : -1;
    }
};

}  // namespace

float diseuc_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    return euclidean::of(x, *incx, y, *incy, *p);
}

float dismax_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    return maximum::of(x, *incx, y, *incy, *p);
}

float disman_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    return manhattan::of(x, *incx, y, *incy, *p);
}

float disbin_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    return binary::of(x, *incx, y, *incy, *p);
}

namespace {

// The distances between rows laid out one after another (row i at
// rows + i p), metric called directly so that it is compiled into the
// loop: the same values as over the columns, without a stride of n
// between the elements of a row.
template <typename Metric>
void distances_of_rows(const float *rows, long n, const int32_t *p, float *d) {
    const long width = *p;
    // Rows with no missing value; four of them in a row after row i have
    // their Euclidean distances to it summed side by side, each sum in the
    // order of the variables as alone.
    std::vector<char> whole(static_cast<size_t>(n), 1);
    for (long i = 0; i < n; i++)
        for (long m = 0; m < width; m++)
            if (is_missing(&rows[i * width + m])) whole[static_cast<size_t>(i)] = 0;
    long at = 0;
    for (long i = 0; i < n - 1; i++) {
        check_signals(S_evaluator);
        const float *x = rows + i * width;
        long j = i + 1;
        if (std::is_same_v<Metric, euclidean> && width > 0 && whole[static_cast<size_t>(i)]) {
            for (; j + 3 < n; j += 4) {
                if (!(whole[static_cast<size_t>(j)] && whole[static_cast<size_t>(j + 1)] &&
                      whole[static_cast<size_t>(j + 2)] && whole[static_cast<size_t>(j + 3)]))
                    break;
                const float *y = rows + j * width;
                float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                for (long m = 0; m < width; m++) {
                    const float a = x[m];
                    const float e0 = a - y[m], e1 = a - y[width + m], e2 = a - y[2 * width + m],
                                e3 = a - y[3 * width + m];
                    s0 += e0 * e0;
                    s1 += e1 * e1;
                    s2 += e2 * e2;
                    s3 += e3 * e3;
                }
                d[at++] = static_cast<float>(std::sqrt(static_cast<double>(s0)));
                d[at++] = static_cast<float>(std::sqrt(static_cast<double>(s1)));
                d[at++] = static_cast<float>(std::sqrt(static_cast<double>(s2)));
                d[at++] = static_cast<float>(std::sqrt(static_cast<double>(s3)));
            }
        }
        for (; j < n; j++) {
            const float v = Metric::of(x, 1, rows + j * width, 1, *p);
            if (v < 0)
                setna2_(&d[at], &single_mode);
            else
                d[at] = v;
            at++;
        }
    }
}

}  // namespace

void distan_(const float *x, const int32_t *n, const int32_t *p, float *d, distance_metric metric) {
    if (*n <= 1) return;
    if (metric == diseuc_ || metric == dismax_ || metric == disman_ || metric == disbin_) {
        const long rows = *n, width = std::max<int32_t>(*p, 0);
        std::vector<float> by_rows(static_cast<size_t>(rows * width));
        for (long m = 0; m < width; m++)
            for (long i = 0; i < rows; i++) by_rows[static_cast<size_t>(i * width + m)] = x[i + m * rows];
        if (metric == diseuc_) distances_of_rows<euclidean>(by_rows.data(), rows, p, d);
        else if (metric == dismax_) distances_of_rows<maximum>(by_rows.data(), rows, p, d);
        else if (metric == disman_) distances_of_rows<manhattan>(by_rows.data(), rows, p, d);
        else distances_of_rows<binary>(by_rows.data(), rows, p, d);
        return;
    }
    long at = 0;
    for (long i = 0; i < *n - 1; i++) {
        check_signals(S_evaluator);
        for (long j = i + 1; j < *n; j++) {
            const float v = metric(x + i, n, x + j, n, p);
            if (v < 0)
                setna2_(&d[at], &single_mode);
            else
                d[at] = v;
            at++;
        }
    }
}

int32_t zdist_(int32_t *argdir) {
    command_call call;
    if (!call.open(argdir, classic_st().dist_name, {"x", "metric"})) return 3;
    int32_t x = call.find(0);
    if (x == 0) return call.fail("missing argument x ");
    int32_t data = 0, dim = 0;
    const int32_t single = OLD_S_REAL, allow = 1;
    coemas_(&x, &data, &dim, &single, &allow);
    int32_t metric = call.find(1);
    const int32_t metric_name = metric ? first_string(&metric) : old_s_string("euclidean");
    if (int32_t bad = call.check_leftovers()) return bad;
    const int32_t n = integer_values(dim)[0], p = integer_values(dim)[1];
    const int32_t length = static_cast<int32_t>(static_cast<long>(n) * (n - 1) / 2);
    const int32_t zero = 0, one = 1, integer = OLD_S_INTEGER;
    int32_t d = alcvesr_(&single, &length, nullptr, &zero);
    int32_t size = alcvesi_(&integer, &one, &n, &one);
    static constexpr distance_metric metrics[] = {diseuc_, dismax_, disman_, disbin_};
    const int32_t kind = match_name(metric_name, {"euclidean", "maximum", "manhattan", "binary"});
    if (kind < 1) return call.fail("Invalid metric");
    float *values = single_values(data);
    if (kind == 4) {
        // Presence and absence: every non-zero value counts as 1.
        const long all = static_cast<long>(n) * p;
        for (long k = 0; k < all; k++)
            if (is_missing(&values[k]))
                setna2_(&values[k], &single_mode);
            else
                values[k] = values[k] != 0 ? 1.0f : 0.0f;
    }
    distan_(values, &n, &p, single_values(d), metrics[kind - 1]);
    const int32_t two = 2;
    int32_t result = alcdir_(&two, &call.name, &zero), count = 0;
    const int32_t size_name = old_s_string("Size"), data_name = old_s_string("Data");
    zzrtrn_(&result, &count, &size, &size_name);
    zzrtrn_(&result, &count, &d, &data_name);
    item_address(result)[DIR_COUNT] = count;
    return result;
}
