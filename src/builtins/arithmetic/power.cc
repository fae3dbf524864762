// Power and remainder kernels: math_pow (real powers, with small whole
// exponents by square-and-multiply so that 2^10 is exact), cx_pow (complex
// powers, whole exponents by repeated multiplication) and int_mod.
#include "builtins/arithmetic/power.h"

#include <cmath>
#include <limits>
#include <cstdint>

#include "builtins/arithmetic/na.h"

double math_pow(double x, double y, int32_t *flag) {
    *flag = 0;
    if (y == 0) return 1;
    if (x == 0) return y > 0 ? 0.0 : 1 / x;  // an infinity carrying the zero's sign
    if (std::floor(y) == y) {               // whole, or an infinity
        if (std::fabs(y) < 8) {
            int n = static_cast<int>(std::floor(y));
            if (n < 0) {
                n = -n;
                x = 1 / x;
            }
            double r = 1;
            while (n >= 1) {
                if (n & 1) r *= x;
                n >>= 1;
                x *= x;
            }
            return r;
        }
        if (y < 0) {
            double r = std::pow(x, -y);
            // pow underflowed: the true power overflows.  Its sign is that of
            // the base raised to the exponent's parity (every double beyond
            // 2^53 is even).
            if (r == 0 && x < 0) {
                bool odd = std::fabs(y) < 9007199254740992.0 && std::fmod(y, 2.0) != 0;
                return odd ? -std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::infinity();
            }
            return 1 / r;
        }
        double r = std::pow(x, y);
        if (x < -1 && std::isinf(y)) *flag = 2;
        return r;
    }
    if (x < 0) {
        *flag = 2;
        return 0;
    }
    return std::pow(x, y);
}

void cx_pow(s_complex *result, const s_complex *base, const s_complex *exponent,
            evaluator_record *ev) {
    const double a = base->re, b = base->im;
    const double c = exponent->re, d = exponent->im;
    const double r = std::hypot(a, b);
    const double theta = (a == 0 && b == 0) ? 0.0 : std::atan2(b + 0.0, a);

    if (d == 0 && std::floor(c) == c && std::fabs(c) <= 8) {
        // A zero base to a negative power is NA here as for every other
        // negative exponent (its reciprocal would divide by zero).
        if (c < 0 && r == 0) {
            set_na3(result, S_MODE_COMPLEX, NA_CODE_NA, ev);
            na_generated() = 1;
            return;
        }
        int k = static_cast<int>(std::fabs(std::floor(c)));
        double p = 1, q = 0;
        for (int i = 0; i < k; i++) {
            double re = p * a - q * b;
            q = q * a + p * b;
            p = re;
        }
        if (c < 0) {
            double re = p == 0 ? 0.0 : 1 / (p + q * (q / p));
            double im = q == 0 ? 0.0 : -1 / (q + p * (p / q));
            p = re;
            q = im;
        }
        result->re = p;
        result->im = q;
        return;
    }
    if (r <= 0) {
        if (c < 0) {
            set_na3(result, S_MODE_COMPLEX, NA_CODE_NA, ev);
            na_generated() = 1;
            return;
        }
        result->re = c > 0 ? 0.0 : 1.0;
        result->im = 0;
        return;
    }
    const double L = std::log(r);
    const double m = std::exp(c * L - d * theta);
    const double phi = c * theta + d * L;
    result->re = m * std::cos(phi);
    result->im = m * std::sin(phi);
}

int32_t int_mod(int32_t x, int32_t y) {
    if (y == 0) return x;
    // In 64 bits, so that the most negative integer has a magnitude.
    const int64_t ax = x < 0 ? -static_cast<int64_t>(x) : x;
    const int64_t ay = y < 0 ? -static_cast<int64_t>(y) : y;
    const int64_t r = ax % ay;
    int64_t m;
    if (x < 0 && y > 0)
        m = r == 0 ? 0 : y - r;
    else if (x < 0)
        m = -r;
    else if (y < 0)
        m = r == 0 ? 0 : r + y;
    else
        m = r;
    return static_cast<int32_t>(m);
}
