// Real-number formatting and the element encoder, in place in the output
// line with integer digit generation and single-precision arithmetic.
#include "ffi/real_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ffi/encoders.h"
#include "ffi/index_memory.h"
#include "ffi/missing_values.h"
#include "ffi/string_utils_f.h"

namespace {

// Turns storage elements into text appended to the shared output line, whose fill count is the
// write position for all the encoders. encv00_ handles missing and infinite values, then passes
// finite reals to encr00_. That takes the caller's format or asks rdtfmt_ for one, and goes on to
// ence00_ or encf00_. rdtfmt_ rests on zrrepz_, which counts the digits a value needs from the
// mantissa and exponent of zpowrz_.
const float powers_of_ten[10] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};

// Half a unit in the d-th decimal.
float half_unit(int32_t d) { return static_cast<float>(0.5 * std::pow(10.0, -static_cast<double>(d))); }

// A reference, because enci01_ is given the address of the count.
int32_t &fill() { return line_buffer().fill_count; }

void set_fill(long position) { fill() = static_cast<int32_t>(std::clamp(position, 0L, long{line_buffer_size})); }

void put_char(char c) {
    char text[2] = {c, '\0'};
    line_append(text);
}

// A text right-justified in w (not given: one blank before it; narrower
// than the text: the text's own width).
void right_justified(const char *text, int32_t w) {
    long length = static_cast<long>(std::strlen(text));
    long width = w == not_given_marker ? length + 1 : std::max<long>(w, 0);
    for (long k = length; k < width; k++) put_char(' ');
    line_append(text);
}

}  // namespace

extern "C" {

// Gives 1 <= |mant| < 10 with x = mant * 10^exp, and 0, 0 for zero. x must be finite.
void zpowrz_(const float *x, float *mant, int32_t *exp) {
    float a = std::fabs(*x);
    if (a == 0.0f) {
        *mant = 0.0f;
        *exp = 0;
        return;
    }
    double l = std::log10(static_cast<double>(a));
    int32_t e = static_cast<int32_t>(l);
    // The cast truncates toward zero, so negative logarithms need one less: 0.05 has l = -1.3, e =
    // -2 and mantissa 5.
    if (l < 0) e -= 1;
    float m;
    if (e >= 0 && e < 10)
        m = a / powers_of_ten[e];
    else if (e < 0 && e > -10)
        m = a * powers_of_ten[-e];
    else
        m = static_cast<float>(static_cast<double>(a) / std::pow(10.0, e));
    // Corrects rounding near powers of ten: 0.01f starts with e = -3 and m = 10, and leaves as 1
    // with e = -2.
    while (m >= 10.0f) {
        m /= 10.0f;
        e++;
    }
    while (m < 1.0f) {
        m *= 10.0f;
        e--;
    }
    *mant = *x < 0 ? -m : m;
    *exp = e;
}

// L is the digits before the point, D the decimals and S the significant digits. 0.25 gives L 0, D
// 2, S 2; 1200 gives L 4, D -2, S 2.
void zrrepz_(const float *x, int32_t *L, int32_t *D, int32_t *S) {
    float a = std::fabs(*x), m;
    int32_t p;
    zpowrz_(&a, &m, &p);
    if (m >= 9.999994f) {
        p += 1;
        m = 1.0f;
    }
    *L = std::max(p + 1, 0);
    int32_t s = 1;
    float step = 1.0f, t = m * 6.0e-7f;
    // Adds digits until m rounded to a multiple of step agrees within about single precision.
    while (std::fabs(m - std::trunc(m / step + 0.5f) * step) > t) {
        step *= 0.1f;
        if (step == 0.0f) break;
        s++;
    }
    *S = s;
    *D = s - p - 1;
}

void rdtfmt_(const float *x, const int32_t *n, int32_t *w, int32_t *d, int32_t *e) {
    int32_t maxL = 0, maxD = 0, maxS = 0;
    int neg = 0, small = 0, big = 0;
    const int32_t single = 3;
    for (int32_t k = 0; k < *n; k++) {
        float v = x[k];
        // The negated comparison also skips NaN, for which a plain > test would be false.
        if (nnatst_(&x[k], &single) || !(std::fabs(v) <= 1.0e38f)) continue;
        int32_t L, D, S;
        zrrepz_(&x[k], &L, &D, &S);
        maxL = std::max(maxL, L);
        maxD = std::max(maxD, D);
        maxS = std::max(maxS, S);
        if (v < 0) neg = 1;
        if (std::fabs(v) < 1.0f) small = 1;
        if (std::fabs(v) >= 1.0e10f || (v != 0 && std::fabs(v) <= 1.0e-10f)) big = 1;
    }
    int32_t width = *w == not_given_marker ? 0 : *w;
    // Fixed width for 0.25 and -12: two integer digits, sign, two decimals and the point make 6,
    // as in -12.00.
    int32_t wf = std::max(maxL, 1) + neg + maxD + 1;
    *d = maxS - 1;
    // Exponential width: digits, with a point if more than one, signs, a second exponent digit if
    // needed, and 2 for the e and first exponent digit.
    int32_t we = (maxS > 1 ? maxS + 1 : maxS) + neg + small + big + 2;
    // When fixed form overflows the requested width and exponential is shorter, 100 forces the
    // exponential branch.
    if (width > 0 && wf > width && wf > we) wf = 100;
    if (wf - neg < 8 || wf <= we) {
        *e = -1;
        if (width <= 0) width = wf;
        // If the width is too small, decimals are given up: 3.14159 needs 7, so width 4 leaves d =
        // 2.
        if (width >= wf) {
            *d = maxD;
        } else {
            *d = std::max(maxD - (wf - width), 0);
            if (*d == 0) width = maxL + neg + 1;
        }
        *w = width;
    } else {
        *e = 1;
        *w = std::max(width, we);
    }
}

void encf00_(const float *x, const int32_t *w, const int32_t *d) {
    line_append("");
    long start = fill();
    int32_t places = *d == not_given_marker ? 0 : *d;
    int32_t width = *w == not_given_marker ? 0 : std::max(*w, 0);
    // Rounding happens here, once; the digits below are then simply truncated. -12.346 with d = 2
    // becomes 12.351 and prints -12.35.
    float y = std::fabs(*x) + half_unit(places);
    // The sign travels separately, since the integer part of -0.25 is 0.
    int32_t negative = *x < 0 ? -1 : 0;
    if (y > 1073741824.0f) {
        // Too large for the integer part: seven digits and a power of ten,
        // in exactly w positions.
        float mant;
        int32_t exp;
        zpowrz_(&y, &mant, &exp);
        // 2e10 has exp 10, so it is written as 2000000e4.
        int32_t e6 = exp - 6;
        int32_t m = static_cast<int32_t>(std::trunc(static_cast<double>(y) / std::pow(10.0, e6)));
        int32_t seven = 7, nd, zero = 0;
        enci01_(&m, &seven, line_buffer().line_text, &fill(), &negative, &nd, line_buffer_size);
        line_append("e");
        enci00_(&e6, &zero);
        set_fill(start + width);
        return;
    }
    int32_t ip = static_cast<int32_t>(std::trunc(y));
    int32_t significant = 0;
    // A positive fraction drops its leading zero when there is no room: 0.25 in width 3 with d = 2
    // prints .25.
    if (!(*x > 0 && ip == 0 && width <= places + 1)) {
        int32_t field = places > 0 ? width - places - 1 : width;
        field = std::max(field, 0);
        enci01_(&ip, &field, line_buffer().line_text, &fill(), &negative, &significant, line_buffer_size);
    }
    if (places <= 0) return;
    long integer_end = fill();
    put_char(static_cast<char>(scurdecpt_()));
    if (*x == 0) {
        put_char('0');
    } else {
        float f = std::fmod(y, 1.0f);
        for (int32_t j = 0; j < places; j++) {
            float t = 10.0f * f;
            int digit = static_cast<int>(std::trunc(t));
            f = std::fmod(t, 1.0f);
            if (significant > 0 || digit != 0) {
                // Stops after seven significant digits, counting those of the integer part; zeros
                // before the first significant digit do not count.
                if (significant + 1 > 7) break;
                significant++;
            }
            put_char(static_cast<char>('0' + std::clamp(digit, 0, 9)));
        }
    }
    // Moves to the full field even if the digits stopped early, so columns stay aligned.
    set_fill(std::max<long>(fill(), integer_end + places + 1));
}

void ence00_(const float *x, const int32_t *w, const int32_t *d, const int32_t *) {
    line_append("");
    int32_t width = *w == not_given_marker ? 0 : std::max(*w, 0);
    int32_t places = *d == not_given_marker ? 0 : *d;
    long end = fill() + width;
    float mant;
    int32_t exp;
    zpowrz_(x, &mant, &exp);
    // With d = 2, 9.996 would round to 10.00, so it becomes 0.9996 with the exponent raised, and
    // prints as 1.00.
    if (std::fabs(mant) + half_unit(places) >= 10.0f) {
        mant /= 10.0f;
        exp += 1;
    }
    int32_t mant_width = width - 4, zero = 0;
    if (*x == 0)
        encf00_(x, &mant_width, &zero);
    else
        encf00_(&mant, &mant_width, &places);
    while (fill() > 0 && line_buffer().line_text[fill() - 1] == ' ') fill()--;
    line_append("e");
    enci00_(&exp, &zero);
    // Only extends the field; longer text is not cut.
    if (fill() < end) set_fill(end);
}

void encr00_(const float *x, const int32_t *w, const int32_t *d, const int32_t *e) {
    line_append("");
    int32_t width = *w, places = *d, form = *e;
    if (width == not_given_marker) {
        set_fill(fill() + 1L);
        width = 0;
    }
    if (form == not_given_marker) {
        // rdtfmt_ sets the decimals too, so a d given without e is replaced.
        int32_t asked = width, one = 1;
        rdtfmt_(x, &one, &width, &places, &form);
        // The chosen width counts a point that is not printed without decimals: 12 gets 3, reduced
        // to 2.
        if (*x != 0 && asked == 0 && form < 0 && places == 0) width -= 1;
    }
    if (form >= 0)
        ence00_(x, &width, &places, &form);
    else
        encf00_(x, &width, &places);
}

void encv00_(const int32_t *mode, const int32_t *index, const int32_t *w, const int32_t *d,
             const int32_t *e) {
    line_append("");
    int32_t *element = item_address(*index);
    if (*mode >= 1 && *mode <= 3 && nnatst_(element, mode)) {
        int32_t width = *w == not_given_marker ? 3 : *w <= 0 ? 2 : *w;
        if (width < 2)
            line_append("N");
        else
            right_justified("NA", width);
        return;
    }
    switch (*mode) {
    case 1: encl00_(element, w); break;
    case 2: enci00_(element, w); break;
    case 3: {
        float x;
        // Storage items are integers, so the float is read by copying its bits.
        std::memcpy(&x, element, sizeof x);
        // Uses the same bound as rdtfmt_, so finite values above 1e38 also print as Inf.
        if (std::fabs(x) <= 1.0e38f)
            encr00_(&x, w, d, e);
        else
            right_justified(x > 0 ? "Inf" : "-Inf", *w);
        break;
    }
    case 5: {
        const char *text = char_address(*element);
        encc00_(text, w, d, e, std::strlen(text) + 1);
        break;
    }
    default: break;
    }
}

}  // extern "C"
