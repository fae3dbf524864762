// do_summary: the data arguments are reduced to a work list of non-empty
// data parts and a common mode, then folded into a one- or two-element
// result.  A missing value in any part makes the whole result missing.
//
// The missing-value test is folded into the reduction where the data is
// already in the result mode (a NaN sum or product is looked at again),
// so the common case reads each part once.
#include "builtins/summaries/summary.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "builtins/arithmetic/na.h"
#include "builtins/arithmetic/ops.h"
#include "builtins/summaries/pairwise_sum.h"
#include "classes/classes.h"
#include "core/core.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

constexpr int32_t kNaInt = static_cast<int32_t>(S_NA_WORD);

bool absent(const s_object *x) { return !x || x == S_void || x->mode == S_MODE_MISSING; }

inline bool is_nan(float x) { return x != x; }
inline bool is_nan(double x) { return x != x; }

// The running state of one summary.  Integer sums are kept in 64 bits and
// checked once at the end: an overflowing sum is NA, not a wrapped value.
template <typename T>
struct fold {
    bool started = false;  // max, min, range: a first element was seen
    bool missing = false;  // a missing element was seen: the result is NA
    T lo{}, hi{};          // min / max (range: both)
    T acc{};               // real sum or product
    int64_t isum = 0;      // integer sum
};

// max, min, range over one part; false when the part holds a missing value.
template <typename T>
bool fold_extremes(int code, const T *v, long n, fold<T> &f) {
    for (long i = 0; i < n; i++) {
        T x = v[i];
        if constexpr (std::is_same_v<T, int32_t>) {
            if (x == kNaInt) return false;
        } else {
            if (is_nan(x)) return false;
        }
        if (!f.started) {
            f.lo = f.hi = x;
            f.started = true;
            continue;
        }
        if (code != SUMMARY_MAX && x < f.lo) f.lo = x;
        if (code != SUMMARY_MIN && x > f.hi) f.hi = x;
    }
    return true;
}

bool fold_int_sum(const int32_t *v, long n, fold<int32_t> &f) {
    int64_t s = 0;
    for (long i = 0; i < n; i++) {
        if (v[i] == kNaInt) return false;
        s += v[i];  // n < 2^31 terms of at most 2^31 each: no 64-bit overflow
    }
    return !__builtin_add_overflow(f.isum, s, &f.isum);
}

// A sum or product that turned into a NaN is looked at again: only a
// missing element makes the result NA (Inf - Inf stays NaN).
template <typename T>
bool part_has_missing(const T *v, long n) {
    for (long i = 0; i < n; i++)
        if (is_nan(v[i])) return true;
    return false;
}

// Doubles are summed by pairs (pairwise_sum.h), each part on its own and
// then added to the running sum; singles round at every step.
template <typename T>
bool fold_real_sum(const T *v, long n, fold<T> &f) {
    T s = f.acc;
    if constexpr (std::is_same_v<T, double>) {
        s = s + pairwise::sum(v, n);
    } else {
        for (long i = 0; i < n; i++) s = s + v[i];
    }
    if (is_nan(s) && !is_nan(f.acc) && part_has_missing(v, n)) return false;
    f.acc = s;
    return true;
}

bool fold_product(const double *v, long n, fold<double> &f) {
    double p = f.acc;
    for (long i = 0; i < n; i++) p *= v[i];
    if (is_nan(p) && !is_nan(f.acc) && part_has_missing(v, n)) return false;
    f.acc = p;
    return true;
}

bool cx_missing(const s_complex &z) { return z.re != z.re || z.im != z.im; }

}  // namespace

int has_na(s_object *x, evaluator_record *ev) {
    if (!x || !x->value.Ptr) return 0;
    const long n = x->length;
    switch (x->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        for (long i = 0; i < n; i++)
            if (x->value.Long[i] == kNaInt) return 1;
        return 0;
    case S_MODE_REAL:
        for (long i = 0; i < n; i++)
            if (kernel_na_code_single(x->value.Float + i)) return 1;
        return 0;
    case S_MODE_DOUBLE:
        for (long i = 0; i < n; i++)
            if (kernel_na_code_double(x->value.Double + i)) return 1;
        return 0;
    case S_MODE_COMPLEX:
        for (long i = 0; i < n; i++)
            if (cx_missing(x->value.Complex[i]) && test_na(x->value.Complex + i, S_MODE_COMPLEX, ev))
                return 1;
        return 0;
    default: return 0;
    }
}

extern "C" S_EXPORT s_object *do_summary(s_object *call, s_object *args, evaluator_record *ev) {
    const int code = static_cast<int>(ev->internal_index);
    const long nargs = args ? args->length : 0;
    // The S library always passes the removal flag last.
    int remove = logical_value(nargs > 0 ? args->value.tree[nargs - 1] : blt_in_NULL, call, ev);
    const bool logical_summary = code == SUMMARY_ANY || code == SUMMARY_ALL;
    const bool checking = s_check_on(ev);
    long mode = logical_summary ? S_MODE_LGL : S_MODE_INT;

    std::vector<s_object *> parts;
    for (long i = 0; i + 1 < nargs; i++) {
        s_object *arg = args->value.tree[i];
        if (checking && arg)
            if (const char *f = check_object(arg, ev))
                s_error(ev, "Bad object in argument %ld: %s", i + 1, f);
        s_object *d = absent(arg) ? nullptr : op_data_part(arg, ev);
        if (absent(d)) s_error_call(call, ev, "Bad argument, number %ld", i + 1);
        if (remove && has_na(d, ev)) {
            if (!op_reusable(d, ev)) d = copy_data(d, nullptr, ev);
            d = do_na_rm(d, ev);
        }
        if (d->length < 1) continue;
        parts.push_back(d);
        if (!logical_summary) mode = coerce_to(mode, d->mode, ev);
    }
    if (code == SUMMARY_PROD) mode = mode == S_MODE_COMPLEX ? S_MODE_COMPLEX : S_MODE_DOUBLE;
    if (!mode_is_atomic(mode) || mode == S_MODE_CHAR)
        s_error(ev, "Numeric summary undefined for mode \"%s\"", token_name(mode, ev));
    if (code < SUMMARY_MAX || code > SUMMARY_ALL)
        s_error_call(call, ev, "system error: bad code for summary");
    if (mode == S_MODE_COMPLEX &&
        (code == SUMMARY_MAX || code == SUMMARY_MIN || code == SUMMARY_RANGE))
        s_error_call(call, ev, "not defined for complex data");

    s_object *result = alcvec(S_MODE_LGL, code == SUMMARY_RANGE ? 2 : 1, ev);
    int32_t start = code == SUMMARY_SUM || code == SUMMARY_ANY ? 0
                    : code == SUMMARY_PROD || code == SUMMARY_ALL ? 1
                                                                  : kNaInt;
    for (long i = 0; i < result->length; i++) result->value.Long[i] = start;
    result = coedata(result, mode, 0, 0, ev);

    fold<int32_t> fi;
    fold<float> fs;
    fold<double> fd;
    fs.acc = code == SUMMARY_PROD ? 1.0f : 0.0f;
    fd.acc = code == SUMMARY_PROD ? 1.0 : 0.0;
    s_complex cacc = code == SUMMARY_PROD ? s_complex{1, 0} : s_complex{0, 0};
    int32_t truth = start;  // any, all
    bool missing = false, overflow = false;

    // A converted copy of a part is this call's own: it goes when read.
    struct converted_copy {
        s_object *d = nullptr;
        evaluator_record *ev;
        void release() {
            if (d && !d->frame) try_to_free(d, 0, ev->alloc_frame, ev);
            d = nullptr;
        }
    } copy{nullptr, ev};
    for (s_object *d : parts) {
        copy.release();
        if (d->mode != mode) {
            if (!logical_summary && has_na(d, ev)) {
                missing = true;
                break;
            }
            s_object *converted = coedata(d, mode, 0, op_reusable(d, ev) ? 0 : 1, ev);
            if (converted != d) copy.d = converted;
            d = converted;
        }
        const long n = d->length;
        bool ok = true;
        switch (mode) {
        case S_MODE_LGL:
            for (long i = 0; i < n; i++) {
                int32_t v = d->value.Long[i];
                if (code == SUMMARY_ANY) {
                    if (v == kNaInt) {
                        if (truth == 0) truth = kNaInt;
                    } else if (v != 0) {
                        truth = 1;
                    }
                } else {
                    if (v == kNaInt) {
                        if (truth == 1) truth = kNaInt;
                    } else if (v == 0) {
                        truth = 0;
                    }
                }
            }
            break;
        case S_MODE_INT:
            ok = code == SUMMARY_SUM ? fold_int_sum(d->value.Long, n, fi)
                                     : fold_extremes(code, d->value.Long, n, fi);
            if (!ok && code == SUMMARY_SUM && !has_na(d, ev)) overflow = true;
            break;
        case S_MODE_REAL:
            ok = code == SUMMARY_SUM ? fold_real_sum(d->value.Float, n, fs)
                                     : fold_extremes(code, d->value.Float, n, fs);
            break;
        case S_MODE_DOUBLE:
            ok = code == SUMMARY_SUM    ? fold_real_sum(d->value.Double, n, fd)
                 : code == SUMMARY_PROD ? fold_product(d->value.Double, n, fd)
                                        : fold_extremes(code, d->value.Double, n, fd);
            break;
        default:  // complex sum and product
            for (long i = 0; i < n && ok; i++) {
                s_complex z = d->value.Complex[i];
                if (cx_missing(z) && test_na(&z, S_MODE_COMPLEX, ev)) ok = false;
                else if (code == SUMMARY_SUM)
                    cacc = {cacc.re + z.re, cacc.im + z.im};
                else
                    cacc = {cacc.re * z.re - cacc.im * z.im, cacc.re * z.im + cacc.im * z.re};
            }
            break;
        }
        if (!ok) {
            missing = true;
            break;
        }
    }
    copy.release();

    if (code == SUMMARY_SUM && mode == S_MODE_INT && !missing &&
        (fi.isum < -INT32_MAX || fi.isum > INT32_MAX))
        overflow = true;
    if (overflow) {
        missing = true;
        s_warning_call(call, ev, "NAs generated");
    }

    if (missing) {
        for (long i = 0; i < result->length; i++)
            set_na3(static_cast<char *>(result->value.Ptr) + i * mode_size(mode), static_cast<int>(mode),
                    NA_CODE_NA, ev);
    } else if (!parts.empty()) {
        auto put_extremes = [&](auto &f, auto *out) {
            if (!f.started) return;
            if (code == SUMMARY_MAX) out[0] = f.hi;
            else if (code == SUMMARY_MIN) out[0] = f.lo;
            else {
                out[0] = f.lo;
                out[1] = f.hi;
            }
        };
        switch (mode) {
        case S_MODE_LGL: result->value.Long[0] = truth; break;
        case S_MODE_INT:
            if (code == SUMMARY_SUM)
                result->value.Long[0] = static_cast<int32_t>(fi.isum);
            else
                put_extremes(fi, result->value.Long);
            break;
        case S_MODE_REAL:
            if (code == SUMMARY_SUM)
                result->value.Float[0] = fs.acc;
            else
                put_extremes(fs, result->value.Float);
            break;
        case S_MODE_DOUBLE:
            if (code == SUMMARY_SUM || code == SUMMARY_PROD)
                result->value.Double[0] = fd.acc;
            else
                put_extremes(fd, result->value.Double);
            break;
        default: result->value.Complex[0] = cacc; break;
        }
    }
    if (checking)
        if (const char *f = check_object(result, ev)) s_error(ev, "Bad object in result: %s", f);
    return result;
}
