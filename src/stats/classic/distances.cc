// Distance matrices.  A pair of values is used only when neither is
// missing; the sums over the pairs used are rescaled to all p variables, and
// a pair of rows with nothing to compare gets NA.  Running sums are single
// precision, as the stored layout's readers expect.
#include "stats/classic/distances.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

float diseuc_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    float s = 0;
    const long k = each_pair(x, *incx, y, *incy, *p, [&](float a, float b) { s += (a - b) * (a - b); });
    if (k == 0) return *p > 0 ? -1 : 0;
    return static_cast<float>(std::sqrt(rescaled(s, k, *p)));
}

float dismax_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    float most = 0;
    const long k = each_pair(x, *incx, y, *incy, *p, [&](float a, float b) { most = std::max(most, std::fabs(a - b)); });
    return k == 0 ? -1 : most;
}

float disman_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    float s = 0;
    const long k = each_pair(x, *incx, y, *incy, *p, [&](float a, float b) { s += std::fabs(a - b); });
    if (k == 0) return *p > 0 ? -1 : 0;
    return static_cast<float>(rescaled(s, k, *p));
}

float disbin_(const float *x, const int32_t *incx, const float *y, const int32_t *incy, const int32_t *p) {
    float both = 0, either = 0;
    each_pair(x, *incx, y, *incy, *p, [&](float a, float b) {
        both += std::min(a, b);
        either += std::max(a, b);
    });
    return either > 0 ? static_cast<float>(1 - static_cast<double>(both) / either) : -1;
}

void distan_(const float *x, const int32_t *n, const int32_t *p, float *d, distance_metric metric) {
    long at = 0;
    for (long i = 0; i < *n - 1; i++)
        for (long j = i + 1; j < *n; j++) {
            const float v = metric(x + i, n, x + j, n, p);
            if (v < 0)
                setna2_(&d[at], &single_mode);
            else
                d[at] = v;
            at++;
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
