// Complex vector routines: each receives pointers to copies of its
// arguments' data and writes its results in place.  A missing element is
// one with a NaN in either part.
#include "builtins/arithmetic/complex.h"

#include <cmath>
#include <cstddef>

#include "builtins/arithmetic/na.h"

namespace {

inline bool missing(const s_complex &z) { return z.re != z.re || z.im != z.im; }

// Puts f of each complete element in out. A missing one becomes NA whichever kind of NaN it holds.
// The global S_evaluator is used because these routines receive no evaluator argument.
template <typename F>
void parts(const s_complex *z, int32_t n, double *out, F f) {
    for (int32_t i = 0; i < n; i++) {
        if (missing(z[i]))
            set_na3(out + i, S_MODE_DOUBLE, NA_CODE_NA, S_evaluator);
        else
            out[i] = f(z[i]);
    }
}

// Column-major index of element (i, j) of a matrix of `rows` rows.
inline size_t at(long i, long j, long rows) {
    // With 3 rows, element (1, 2) is at 1 + 2 * 3 = 7.
    return static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(rows);
}

}  // namespace

extern "C" {

S_EXPORT void cx_re(s_complex *z, int32_t *n, double *out) {
    parts(z, *n, out, [](const s_complex &v) { return v.re; });
}

S_EXPORT void cx_im(s_complex *z, int32_t *n, double *out) {
    parts(z, *n, out, [](const s_complex &v) { return v.im; });
}

S_EXPORT void cx_mod(s_complex *z, int32_t *n, double *out) {
    for (int32_t i = 0; i < *n; i++) {
        if (missing(z[i])) {
            // Unlike parts, this passes on the code that test_na finds, so a NaN is not turned
            // into NA.
            int code = test_na(z + i, S_MODE_COMPLEX, S_evaluator);
            set_na3(out + i, S_MODE_DOUBLE, code, S_evaluator);
        } else {
            out[i] = std::hypot(z[i].re, z[i].im);
        }
    }
}

S_EXPORT void cx_arg(s_complex *z, int32_t *n, double *out) {
    parts(z, *n, out, [](const s_complex &v) {
        // Zero is handled apart because atan2 gives pi or -pi when the real part is a negative
        // zero. Adding 0.0 turns an imaginary -0 into +0, so negative reals get pi rather than
        // -pi.
        return v.re == 0 && v.im == 0 ? 0.0 : std::atan2(v.im + 0.0, v.re);
    });
}

S_EXPORT void cx_conj(s_complex *z, int32_t *n) {
    for (int32_t i = 0; i < *n; i++)
        if (!missing(z[i])) z[i].im = -z[i].im;
}

S_EXPORT void cx_mat_mul(s_complex *a, s_complex *b, s_complex *c, int32_t *nra, int32_t *ncb,
                         int32_t *nca) {
    const long rows = *nra, cols = *ncb, inner = *nca;
    for (long i = 0; i < rows; i++) {
        for (long j = 0; j < cols; j++) {
            // With an inner dimension of 0 the element becomes 0. c must not overlap a or b, which
            // are still read after the first element is stored.
            s_complex sum = {0, 0};
            bool complete = true;
            for (long k = 0; k < inner; k++) {
                const s_complex &x = a[at(i, k, rows)], &y = b[at(k, j, inner)];
                if (missing(x) || missing(y)) {
                    complete = false;
                    break;
                }
                // Both parts are computed before sum is replaced. A term (1+2i)(3+4i) adds -5+10i.
                sum = {sum.re + (x.re * y.re - x.im * y.im), sum.im + (x.re * y.im + x.im * y.re)};
            }
            if (complete) c[at(i, j, rows)] = sum;
        }
    }
}

S_EXPORT void cx_mean_sweep(s_complex *z, int32_t *nrow, int32_t *ncol) {
    const long rows = *nrow, cols = *ncol;
    for (long j = 0; j < cols; j++) {
        s_complex *col = z + at(0, j, rows);
        s_complex mean = {0, 0};
        bool na = false;
        for (long i = 0; i < rows; i++) {
            if (missing(col[i])) {
                na = true;
                break;
            }
            mean = {mean.re + col[i].re, mean.im + col[i].im};
        }
        // The mean has to be complete before any element changes, since the second pass overwrites
        // the column. A column of 1 and 3 has mean 2 and becomes -1 and 1.
        if (!na && !missing(mean)) {
            mean.re /= static_cast<double>(rows);
            mean.im /= static_cast<double>(rows);
        }
        // A sum that became a NaN (+Inf and -Inf in one part) is missing too.
        na = na || missing(mean);
        for (long i = 0; i < rows; i++) {
            if (na)
                set_na3(col + i, S_MODE_COMPLEX, NA_CODE_NA, S_evaluator);
            else
                col[i] = {col[i].re - mean.re, col[i].im - mean.im};
        }
    }
}

}  // extern "C"
