// Axis scales: the tick step (Lewart's SCALE1 thresholds), tick limits as
// multiples of the step, logarithmic and time-series limits, the common
// interval of several panels and the style letters.  The single and double
// precision forms share one template; the single ones round every step to
// float as the axis routines expect.  Whole parts are taken with trunc on
// the floating value and checked against the integer range before a count
// is made of them, so no limit is ever truncated outside it.
#include "graphics/plots/scales.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/device.h"

// Chooses axis ticks in layers: tick_step picks 1, 2, 5 or 10 times a power of ten, tick_limits
// moves the ends to multiples of that step, and ticks runs both. The plain entry points only
// unpack pointers for these templates. ztintz_ and mintvz_ first work out a range or count of
// their own and then call them, while zlintz_ places its limits on decades without them. Bad input
// is reported through refuse, after which the routine returns. zstylz_ stands apart and only
// settles which style letter applies.
KELB_ARG_SIGNATURES(grz_scale_signatures) = {
    {"zdistz_", "xmin:real[1] xmax:real[1] n:int[1] dist:real[1]"},
    {"zulimz_", "xmin:real[1] xmax:real[1] dist:real[1] lo:real[1] hi:real[1] nint:int[1]"},
    {"zuintz_", "xmin:real[1] xmax:real[1] n:int[1] dist:real[1]"},
    {"zdistz8_", "xmin:dbl[1] xmax:dbl[1] n:int[1] dist:dbl[1]"},
    {"zulimz8_", "xmin:dbl[1] xmax:dbl[1] dist:dbl[1] lo:dbl[1] hi:dbl[1] nint:int[1]"},
    {"zuintz8_", "xmin:dbl[1] xmax:dbl[1] n:int[1] dist:dbl[1]"},
    {"zlintz_", "xmin:real[1] xmax:real[1] n:int[1] ndec:int[1] code:int[1]"},
    {"ztintz_", "xmin:real[1] xmax:real[1] n:int[1] freq:real[1]"},
    {"mintvz_", "a:real[m] b:real[m] m:int k:int[1] lo:real[m] hi:real[m] dist:real[1] nint:int[1]"},
};

namespace {

// The lengths follow the strings as separate arguments. Callers return straight afterwards and do
// not count on zerrpz_ to stop the program.
void refuse(const char *name, const char *message) {
    zerrpz_(name, message, std::strlen(name), std::strlen(message));
}

template <typename T> T power_of_ten(int32_t p);
// The power is taken in double and rounded once to float, which keeps single precision steps as
// close as a float can be.
template <> float power_of_ten<float>(int32_t p) { return pow10_single(p); }
template <> double power_of_ten<double>(int32_t p) { return std::pow(10.0, p); }

// The geometric means of neighbouring steps: sqrt(2), sqrt(10), sqrt(50).
template <typename T> struct step_bounds;
template <> struct step_bounds<float> {
    static constexpr float b1 = 1.414214f, b2 = 3.162278f, b3 = 7.071068f;
};
template <> struct step_bounds<double> {
    static constexpr double b1 = 1.4142135623730951, b2 = 3.1622776601683795, b3 = 7.0710678118654755;
};

template <typename T> bool finite(T a, T b) { return std::isfinite(a) && std::isfinite(b); }

template <typename T> bool tick_step(T xmin, T xmax, int32_t n, T &dist, const char *name) {
    if (!finite(xmin, xmax)) {
        refuse(name, "Axis limits not finite");
        return false;
    }
    // A count of zero or less would break the division below, so it is treated as one interval.
    if (n < 1) n = 1;
    T lo = std::fmin(xmin, xmax), hi = std::fmax(xmin, xmax);
    // Equal limits would give a step of zero. They are widened by a quarter of their size, at
    // least 0.01: 8 to 8 becomes 6 to 10, and 0 to 0 becomes -0.01 to 0.01.
    if (lo == hi) {
        T d = std::fmax(T(0.25) * std::fabs(lo), T(0.01));
        lo -= d, hi += d;
        n = 1;
    }
    T a = (hi - lo) / static_cast<T>(n);
    // Two finite limits can still differ by more than T holds, as -3e38 and 3e38 do in float, and
    // a tiny range can divide down to zero.
    if (!(a > 0) || !std::isfinite(a)) {
        refuse(name, "Axis range too wide");
        return false;
    }
    T l = std::log10(a);
    int32_t p = static_cast<int32_t>(std::trunc(l));
    // trunc goes towards zero, so exponents below 1 need one less: 0.03 has logarithm -1.52,
    // giving p = -2 and b = 3. An exact 0.01 may give p = -3 and b = 10, which ends in the same
    // step.
    if (a < 1) p -= 1;
    T b = a / power_of_ten<T>(p);
    // For 0 to 97 in 5 intervals, a is 19.4, p is 1 and b is 1.94, so the step is 2 and dist
    // becomes 20.
    T step = b < step_bounds<T>::b1 ? T(1) : b < step_bounds<T>::b2 ? T(2) : b < step_bounds<T>::b3 ? T(5) : T(10);
    dist = step * power_of_ten<T>(p);
    return true;
}

// Floor of xmin / d and ceiling of xmax / d by the exact whole-number
// tests; in exchanged order these give the inner ticks.
template <typename T> bool tick_limits(T xmin, T xmax, T d, T &lo, T &hi, int32_t &nint, const char *name) {
    T f1 = xmin / d, f2 = xmax / d;
    constexpr T limit = T(2147483647.0);
    // The upper quotient gets a tighter bound because 1 is added to it below. The negated tests
    // also catch NaN, and a zero step ends here since it makes a quotient infinite or NaN.
    if (!finite(f1, f2) || !(std::fabs(f1) < limit) || !(std::fabs(f2) < limit - 1)) {
        refuse(name, "Axis limits not finite");
        return false;
    }
    T m1 = std::trunc(f1);
    // Makes a floor out of trunc: -2.5 goes to -2 and then -3. A whole -3 is first taken to -4,
    // and the next test brings it back.
    if (f1 < 0) m1 -= 1;
    if ((m1 + 1) - f1 == 0) m1 += 1;
    // Ceiling by the same means: 2.5 gives 3, while a whole 2 gives 3 and is set back to 2 by the
    // last test.
    T m2 = std::trunc(f2 + 1);
    if (f2 < -1) m2 -= 1;
    if (f2 + 1 - m2 == 0) m2 -= 1;
    T l = m1 * d, h = m2 * d;
    // The product m1 * d can round to just inside the data; falling back to xmin and xmax keeps
    // the data within the limits.
    lo = l > xmin ? xmin : l;
    hi = h < xmax ? xmax : h;
    // Limits in exchanged order make m2 smaller than m1: 97 and 3 with step 20 give 80 and 20,
    // three intervals inside the range.
    T count = std::fabs(m2 - m1);
    // Each multiple fits an integer, but their distance can be up to twice as large.
    if (!(count < limit)) {
        refuse(name, "Too many intervals");
        return false;
    }
    nint = static_cast<int32_t>(count);
    return true;
}

template <typename T> bool ticks(T &xmin, T &xmax, int32_t &n, T &dist, const char *name) {
    // Works on locals, so a refusal at either stage leaves the caller's limits and count alone. On
    // success n changes from the number wanted to the number obtained.
    T d = 0, lo = 0, hi = 0;
    int32_t nint = 0;
    if (!tick_step(xmin, xmax, n, d, name) || !tick_limits(xmin, xmax, d, lo, hi, nint, name)) return false;
    dist = d, xmin = lo, xmax = hi, n = nint;
    return true;
}

// 'd' is left out because zstylz_ settles it before asking here.
bool is_style_letter(char c) { return c == ' ' || c == 's' || c == 'i' || c == 'e' || c == 'r'; }

int32_t style_code(char c) {
    switch (c) {
    case 's': return 1;
    case 'i': return 2;
    case 'r': return 7;
    default: return 3;  // 'e' and blank
    }
}

}  // namespace

float pow10_single(int32_t p) { return static_cast<float>(std::pow(10.0, p)); }

extern "C" {

void zdistz_(const float *xmin, const float *xmax, const int32_t *n, float *dist) {
    tick_step(*xmin, *xmax, *n, *dist, "zdistz");
}

void zulimz_(const float *xmin, const float *xmax, const float *dist, float *lo, float *hi, int32_t *nint) {
    tick_limits(*xmin, *xmax, *dist, *lo, *hi, *nint, "zulimz");
}

void zuintz_(float *xmin, float *xmax, int32_t *n, float *dist) { ticks(*xmin, *xmax, *n, *dist, "zuintz"); }

// The double precision forms report errors under the names of the single precision ones.
void zdistz8_(const double *xmin, const double *xmax, const int32_t *n, double *dist) {
    tick_step(*xmin, *xmax, *n, *dist, "zdistz");
}

void zulimz8_(const double *xmin, const double *xmax, const double *dist, double *lo, double *hi, int32_t *nint) {
    tick_limits(*xmin, *xmax, *dist, *lo, *hi, *nint, "zulimz");
}

void zuintz8_(double *xmin, double *xmax, int32_t *n, double *dist) { ticks(*xmin, *xmax, *n, *dist, "zuintz"); }

void zlintz_(float *xmin, float *xmax, const int32_t *n, int32_t *ndec, int32_t *code) {
    if (!finite(*xmin, *xmax)) return refuse("zlintz", "Axis limits not finite");
    if (!(*xmin > 0) || !(*xmax > 0)) return refuse("zlintz", "Logarithmic limits not positive");
    float m1, m2;
    int32_t e1, e2;
    zpowrz_(xmin, &m1, &e1);
    zpowrz_(xmax, &m2, &e2);
    int32_t decades = std::abs(e2 - e1) + 1;
    float s = *xmax - *xmin >= 0 ? 1.0f : -1.0f;
    float r = static_cast<float>(decades - 1) + 0.1f * ((m2 - m1) * s - 1.0f);
    float wanted = 1.5f * static_cast<float>(*n);
    // c is the number of ticks per decade. Limits 2 and 500 with n = 5 give r = 2.2 and wanted =
    // 7.5; 19.8 is too many and 4.4 is not, so c is 2, with ticks at 1 and 5.
    int32_t c = 9.0f * r < wanted ? 9 : 2.0f * r < wanted ? 2 : 1;
    float P = pow10_single(e1), Q = pow10_single(e2);
    // Starts at the decade below xmin and moves up to the highest permitted tick that does not
    // pass it.
    float lower = P;
    if (c == 2 && 5.0f * P <= *xmin) lower = 5.0f * P;
    if (c == 9)
        for (int32_t j = 2; j <= 9 && static_cast<float>(j) * P <= *xmin; j++) lower = static_cast<float>(j) * P;
    float upper = c == 1 ? Q : c == 2 ? 5.0f * Q : 9.0f * Q;
    if (c == 9)
        for (int32_t j = 2; j <= 9; j++)
            if (static_cast<float>(j) * Q >= *xmax) {
                upper = static_cast<float>(j) * Q;
                break;
            }
    // Happens when the last tick of the decade falls short: with c = 1 and xmax = 500, Q is 100,
    // so the axis runs to 1000 and spans one more decade.
    if (upper < *xmax) {
        upper = 10.0f * Q;
        if (s > 0) decades += 1;
    }
    if ((upper - lower) * s < 0) upper = lower;
    *xmin = lower, *xmax = upper, *ndec = decades, *code = c;
}

void ztintz_(float *xmin, float *xmax, int32_t *n, const float *freq) {
    const float lo = *xmin, hi = *xmax, f = *freq;
    if (!finite(lo, hi) || !std::isfinite(f)) return refuse("ztintz", "Axis limits not finite");
    if (!(f > 0)) return refuse("ztintz", "Frequency not positive");
    // Adding 0.99 counts a started unit as whole, so a span of 2.5 becomes 3.
    float span = std::trunc(std::fabs(hi - lo) + 0.99f);
    float wanted = static_cast<float>(*n);
    float l = 0, h = 0, dist = 0;
    int32_t nint = 0;
    // A short series gets steps counted in periods. For 1980 to 1982 with f = 12 and n = 5, k is
    // 5, the step is 3 periods and the limits stay put with 8 intervals.
    if (f > 1 && span < wanted) {
        float q = std::trunc((hi - lo) * f / wanted + 0.5f);
        float k = q >= 1 ? q : 1;
        const float candidates[4] = {12, 6, f <= 4 ? 4.0f : 3.0f, 2};
        float step = 1;
        for (float c : candidates)
            if (k >= c) {
                step = c;
                break;
            }
        if (!tick_limits(lo * f, hi * f, step, l, h, nint, "ztintz")) return;
        *xmin = l / f, *xmax = h / f, *n = nint;
        return;
    }
    // span stays below 4 n (n an int32) where it becomes a count.
    int64_t units = static_cast<int64_t>(std::fmin(span, 9.0e18f));
    // Aims at one interval per unit for short spans, one per ten units up to 20 n, and n beyond.
    // With n = 5, a span of 30 asks for 3 intervals and gets a step of 10.
    int64_t m = span > 20 * wanted ? *n : span > 4 * wanted ? (units + 9) / 10 : units;
    if (m > std::numeric_limits<int32_t>::max()) m = std::numeric_limits<int32_t>::max();
    if (!tick_step(lo, hi, static_cast<int32_t>(m), dist, "ztintz")) return;
    // Ticks closer together than one period would fall between observations.
    if (dist < 1 / f) dist = 1 / f;
    if (!tick_limits(lo, hi, dist, l, h, nint, "ztintz")) return;
    *xmin = l, *xmax = h, *n = nint;
}

void mintvz_(const float *a, const float *b, const int32_t *m, const int32_t *k, float *lo, float *hi, float *dist,
             int32_t *nint) {
    if (*k < 1) return refuse("mintvz", "Number of intervals not positive");
    for (int32_t i = 0; i < *m; i++)
        if (!finite(a[i], b[i])) return refuse("mintvz", "Axis limits not finite");
    float H = 0;
    for (int32_t i = 0; i < *m; i++) H = std::fmax(H, std::fabs(a[i] - b[i]) / 2);
    // The count is halved, rounding up, because ticks are laid out from each panel's centre to one
    // side and then mirrored; k = 5 gives 3.
    int32_t k2 = (*k + 1) / 2;
    float d = H / static_cast<float>(k2), dm;
    int32_t de;
    zpowrz_(&d, &dm, &de);
    const float unit = pow10_single(de);
    // The rounded centres go to lo until the common half-length is known.
    for (int32_t i = 0; i < *m; i++) {
        float c = (a[i] + b[i]) / 2, h = std::fabs(a[i] - b[i]) / 2, r = 0;
        // A centre nearer to zero than one step is put at zero; others are rounded to a multiple
        // of unit with their sign kept.
        if (std::fabs(c) >= d) {
            float cm;
            int32_t ce;
            zpowrz_(&c, &cm, &ce);
            float q = std::fabs(cm) * pow10_single(ce - de);
            r = std::copysign(std::trunc(q + 0.5f) * unit, c);
        }
        // Rounding shifts the centre, so the half-length grows by the shift to keep every panel's
        // data covered.
        H = std::fmax(H, std::fabs(r - c) + h);
        lo[i] = r;
    }
    float x0 = 0, x1 = H, step = 0;
    int32_t n = k2;
    if (!ticks(x0, x1, n, step, "mintvz")) return;
    *dist = step;
    *nint = 2 * static_cast<int32_t>(std::trunc(x1 / step + 0.1f));
    // Each panel gets the same half-length x1. Panels 0 to 4 and 10 to 12 with k = 4 become 0 to 4
    // and 9 to 13, with step 1 and 4 intervals.
    for (int32_t i = 0; i < *m; i++) {
        float c = lo[i];
        lo[i] = c - x1, hi[i] = c + x1;
    }
}

void zstylz_(const char *stored, const char *requested, char *result, int32_t *code, size_t stored_len,
             size_t requested_len, size_t result_len) {
    // An empty string or a leading null byte counts as blank.
    const char s = stored_len > 0 && stored[0] ? stored[0] : ' ';
    const char r = requested_len > 0 && requested[0] ? requested[0] : ' ';
    char out;
    int32_t c;
    // The order decides: a requested 'd' gives code 4, and a stored 'd' then overrides other
    // requests with code 6. A blank request falls back on the stored letter, so stored 's' gives
    // 's' and 1.
    if (r == 'd') {
        out = 'd', c = 4;
    } else if (s == 'd') {
        out = 'd', c = 6;
    } else if (!is_style_letter(s)) {
        out = r, c = 5;
    } else if (r == ' ') {
        out = s, c = style_code(s);
    } else if (is_style_letter(r)) {
        out = r, c = style_code(r);
    } else {
        out = r, c = 4;
    }
    // With no room for the letter, the code is still set.
    if (result_len > 0) result[0] = out;
    *code = c;
}

}  // extern "C"
