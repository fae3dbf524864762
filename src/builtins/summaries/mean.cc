// Mean, trimmed mean and median: sums in double arithmetic over the values
// that are not missing, order statistics from the partial ordering, and the
// removal of missing values.
//
// Missing means the NA word for logical and integer, NA or any NaN for
// single and double, and NA or NaN in either part for complex.
#include "builtins/summaries/mean.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "builtins/arithmetic/na.h"
#include "builtins/summaries/pairwise_sum.h"
#include "builtins/summaries/sort.h"
#include "core/core.h"
#include "storage/storage.h"

namespace {

inline bool missing_word(int32_t w) { return w == static_cast<int32_t>(S_NA_WORD); }

bool missing_at(const s_object *v, long i) {
    switch (v->mode) {
    case S_MODE_LGL:
    case S_MODE_INT: return missing_word(v->value.Long[i]);
    case S_MODE_REAL: return std::isnan(v->value.Float[i]);
    case S_MODE_DOUBLE: return std::isnan(v->value.Double[i]);
    case S_MODE_COMPLEX: return std::isnan(v->value.Complex[i].re) || std::isnan(v->value.Complex[i].im);
    default: return false;
    }
}

bool has_missing_modes(long mode) {
    return mode == S_MODE_LGL || mode == S_MODE_INT || mode == S_MODE_REAL ||
           mode == S_MODE_DOUBLE || mode == S_MODE_COMPLEX;
}

s_object *na_result(long mode, evaluator_record *ev) {
    s_object *r = alcvec(mode, 1, ev);
    set_na3(r->value.Ptr, static_cast<int>(mode), NA_CODE_NA, ev);
    return r;
}

// The value at element i as a double (logical, integer, single, double).
inline double value_at(const s_object *v, long i) {
    switch (v->mode) {
    case S_MODE_REAL: return static_cast<double>(v->value.Float[i]);
    case S_MODE_DOUBLE: return v->value.Double[i];
    default: return static_cast<double>(v->value.Long[i]);
    }
}

// The sum and the count of the values kept; true when a missing value makes
// the mean NA.  The mode is fixed outside the loops.  Integers add up exactly
// in 64 bits (2^31 words of at most 2^31 each), rounded once at the end.
// Doubles add by pairs (pairwise_sum.h), singles in element order; the
// missing test is a second pass only when the sum is NaN (a missing value
// makes it NaN, and a NaN from Inf - Inf stays NaN).
bool sum_ints(const int32_t *v, long n, int na_rm, double *sum_out, long *count_out) {
    // Every word is added and the NA words counted, with no test in the
    // loop (it vectorises); the NA words' share comes off afterwards.
    int64_t sum = 0;
    long missing = 0;
    for (long i = 0; i < n; i++) {
        sum += v[i];
        missing += missing_word(v[i]);
    }
    if (missing && !na_rm) return true;
    sum -= static_cast<int64_t>(missing) * static_cast<int32_t>(S_NA_WORD);
    *sum_out = static_cast<double>(sum);
    *count_out = n - missing;
    return false;
}

template <typename T>
bool sum_reals(const T *v, long n, int na_rm, double *sum_out, long *count_out) {
    double sum = 0;
    if (na_rm) {
        long count = 0;
        for (long i = 0; i < n; i++) count += !std::isnan(v[i]);
        if constexpr (std::is_same_v<T, double>) {
            // A left-out value adds 0, which leaves every sum as it was.
            sum = pairwise::sum(v, n, [](double x) { return std::isnan(x) ? 0.0 : x; });
        } else {
            for (long i = 0; i < n; i++) sum += std::isnan(v[i]) ? 0.0 : static_cast<double>(v[i]);
        }
        *sum_out = sum;
        *count_out = count;
        return false;
    }
    if constexpr (std::is_same_v<T, double>) sum = pairwise::sum(v, n);
    else
        for (long i = 0; i < n; i++) sum += static_cast<double>(v[i]);
    if (std::isnan(sum))
        for (long i = 0; i < n; i++)
            if (std::isnan(v[i])) return true;
    *sum_out = sum;
    *count_out = n;
    return false;
}

// trim is exactly the double 0.5 (compared word for word).
bool is_exact_half(double trim) {
    const double half = 0.5;
    return std::memcmp(&trim, &half, sizeof trim) == 0;
}

s_object *plain_mean(s_object *x, int na_rm, s_object *first_arg, evaluator_record *ev) {
    long n = x->length;
    if (x->mode == S_MODE_COMPLEX) {
        s_object *result = alcvec(S_MODE_COMPLEX, 1, ev);
        double re = 0, im = 0;
        long count = 0;
        for (long i = 0; i < n; i++) {
            if (missing_at(x, i)) {
                if (!na_rm) return na_result(S_MODE_COMPLEX, ev);
                continue;
            }
            re += x->value.Complex[i].re;
            im += x->value.Complex[i].im;
            count++;
        }
        result->value.Complex[0].re = re / static_cast<double>(count);
        result->value.Complex[0].im = im / static_cast<double>(count);
        return result;
    }
    if (x->mode != S_MODE_LGL && x->mode != S_MODE_INT && x->mode != S_MODE_REAL &&
        x->mode != S_MODE_DOUBLE) {
        s_warning(ev, "mean of data of class \"%s\" undefined, returning NA",
                  class_name_of(first_arg));
        return na_result(S_MODE_DOUBLE, ev);
    }
    double sum = 0;
    long count = 0;
    bool missing;
    switch (x->mode) {
    case S_MODE_REAL: missing = sum_reals(x->value.Float, n, na_rm, &sum, &count); break;
    case S_MODE_DOUBLE: missing = sum_reals(x->value.Double, n, na_rm, &sum, &count); break;
    default: missing = sum_ints(x->value.Long, n, na_rm, &sum, &count); break;
    }
    if (missing) return na_result(S_MODE_DOUBLE, ev);
    s_object *result = alcvec(S_MODE_DOUBLE, 1, ev);
    result->value.Double[0] = sum / static_cast<double>(count);  // 0/0: NaN
    return result;
}

s_object *trimmed_mean(s_object *x, double trim, int na_rm, evaluator_record *ev) {
    if (x->mode == S_MODE_COMPLEX) s_error(ev, "trimmed mean not allowed for complex data");
    x = coevec(x, S_MODE_DOUBLE, 0, 63, ev);
    if (na_rm) x = do_na_out(x, ev);
    long n = x->length;
    if (n == 0 || (!na_rm && s_has_nas(x, ev))) return na_result(S_MODE_DOUBLE, ev);
    long lo, hi;
    if (trim < 0.5) {
        lo = static_cast<long>(std::trunc(trim * static_cast<double>(n)));
        hi = n - lo - 1;
    } else if (is_exact_half(trim)) {
        if (n % 2) {
            lo = hi = (n - 1) / 2;
        } else {
            lo = n / 2 - 1;
            hi = n / 2;
        }
    } else {
        s_error(ev, "trim>0.5");
    }
    if (hi < lo) s_error(ev, "internal error: out of order p=%ld,%ld", lo, hi);
    int32_t positions[2] = {static_cast<int32_t>(lo), static_cast<int32_t>(hi)};
    int32_t *order = static_cast<int32_t *>(S_alloc(n, sizeof(int32_t), ev));
    order_values(x->value.Double, S_MODE_DOUBLE, n, positions, lo == hi ? 1 : 2, order, ev);
    double sum = 0;
    for (long k = lo; k <= hi; k++) sum += x->value.Double[order[k]];
    s_object *result = alcvec(S_MODE_DOUBLE, 1, ev);
    result->value.Double[0] = sum / static_cast<double>(hi - lo + 1);
    return result;
}

}  // namespace

extern "C" {

S_EXPORT s_object *do_na_out(s_object *object, evaluator_record *ev) {
    s_object *data = nullptr;
    s_object *whole = coeves(object, S_MODE_ANY, 0, 0, &data, ev);
    if (!data || !has_missing_modes(data->mode)) return whole;
    long n = data->length, kept = 0;
    for (long i = 0; i < n; i++)
        if (!missing_at(data, i)) kept++;
    if (kept == n) return whole;
    if (object->frame || data->frame) data = copy_data(data, nullptr, ev);
    size_t width = static_cast<size_t>(mode_size(data->mode));
    char *base = static_cast<char *>(data->value.Ptr);
    long k = 0;
    for (long i = 0; i < n; i++)
        if (!missing_at(data, i)) {
            if (k != i) std::memmove(base + static_cast<size_t>(k) * width,
                                     base + static_cast<size_t>(i) * width, width);
            k++;
        }
    data->length = static_cast<int32_t>(kept);
    return data;
}

S_EXPORT s_object *S_mean(s_object *call, s_object *args, evaluator_record *ev) {
    if (args->length < 3) s_error(ev, "Not enough arguments to .Internal");
    s_object *first = args->value.tree[0];
    s_object *x = coevec(first, S_MODE_ANY, 0, 63, ev);
    double trim = double_value(args->value.tree[1], ev);
    int na_rm = logical_value(args->value.tree[2], call, ev);
    if (!(trim > 0)) return plain_mean(x, na_rm, first, ev);  // NaN trim included
    return trimmed_mean(x, trim, na_rm, ev);
}

S_EXPORT s_object *S_median(s_object *call, s_object *args, evaluator_record *ev) {
    if (args->length < 2) s_error(ev, "Not enough arguments to .Internal");
    s_object *x = coevec(args->value.tree[0], S_MODE_ANY, 1, 63, ev);
    int na_rm = logical_value(args->value.tree[1], call, ev);
    long result_mode = x->mode == S_MODE_REAL ? S_MODE_REAL : S_MODE_DOUBLE;
    if (na_rm) x = do_na_out(x, ev);
    long n = x->length;
    if (n == 0 || (!na_rm && s_has_nas(x, ev))) return na_result(result_mode, ev);
    if (x->mode != S_MODE_LGL && x->mode != S_MODE_INT && x->mode != S_MODE_REAL &&
        x->mode != S_MODE_DOUBLE)
        s_error_call(call, ev, "median not defined for mode \"%s\"", token_name(x->mode, ev));
    int32_t positions[2];
    long npos;
    if (n % 2) {
        positions[0] = static_cast<int32_t>((n - 1) / 2);
        npos = 1;
    } else {
        positions[0] = static_cast<int32_t>(n / 2 - 1);
        positions[1] = static_cast<int32_t>(n / 2);
        npos = 2;
    }
    int32_t *order = static_cast<int32_t *>(S_alloc(n, sizeof(int32_t), ev));
    order_values(x->value.Ptr, x->mode, n, positions, npos, order, ev);
    double value = value_at(x, order[positions[0]]);
    if (npos == 2) value = (value + value_at(x, order[positions[1]])) / 2.0;
    s_object *result = alcvec(result_mode, 1, ev);
    if (result_mode == S_MODE_REAL)
        result->value.Float[0] = static_cast<float>(value);
    else
        result->value.Double[0] = value;
    return result;
}

}  // extern "C"
