// The gamma routines of the fractionally differenced ARIMA code: the gamma
// function, its reciprocal and logarithm with the sign, the Stirling
// correction, the range where gamma neither overflows nor underflows, and
// the Chebyshev series beneath them.  Problems are printed (the message,
// then the value) and kept as codes in the record's err_gamma and
// warn_gamma; a routine stops early when err_gamma is set after an inner
// call, whichever call set it.
#include "stats/timeseries/fracdiff_gamma.h"

#include "ffi/ffi_types.h"
#include "numerical/elementary/elementary.h"
#include "stats/timeseries/gamma_series.h"
#include "stats/timeseries/timeseries_state.h"

#include <cmath>
#include <cstring>

extern "C" {
// The last argument is the label's length, which Fortran passes by value after the visible
// arguments.
int dblepr_(const char *label, const int *nchar, const double *x, const int *n, size_t length);
int intpr_(const char *label, const int *nchar, const int32_t *x, const int *n, size_t length);
int realpr_(const char *label, const int *nchar, const float *x, const int *n, size_t length);
}

namespace {

KELB_ARG_SIGNATURES(ts_gamma_signatures) = {
    {"dgamma", "x:dbl[1]"},
    {"dgamr", "x:dbl[1]"},
    {"dlngam", "x:dbl[1]"},
    {"dlgams", "x:dbl[1] dlgam:dbl[1] sgngam:dbl[1]"},
    {"d9lgmc", "x:dbl[1]"},
    {"d9gaml", "xmin:dbl[1] xmax:dbl[1]"},
    {"initds", "os:dbl[nos] nos:int eta:real[1]"},
    {"dcsevl", "x:dbl[1] cs:dbl[n] n:int"},
};

constexpr double sq2pil = 0.9189385332046728, sqpi2l = 0.22579135264472744, pi = 3.141592653589793;
constexpr int32_t gamcs_terms = 42, algmcs_terms = 15;

// sin(pi y) with y reduced by whole periods first, so that pi y carries no
// rounding of the large part of y.
double sin_pi(double y) { return std::sin(pi * (y - 2 * std::nearbyint(y / 2))); }


// The index follows the PORT library: 1 is the smallest positive normal number, 2 the largest
// number, 3 the smallest and 4 the largest relative spacing.
double d1mach(int32_t i) { return d1mach_(&i); }

fracdiff_common &common() { return timeseries_st().fracdiff; }
gamma_constants &constants() { return timeseries_st().gamma; }

// A later code replaces an earlier one, and nothing in the gamma routines resets either field.
void error_code(int32_t code) { common().err_gamma = code; }
void warning_code(int32_t code) { common().warn_gamma = code; }
bool failed() { return common().err_gamma != 0; }

// The message in full, then the value as a one-element vector (none for n 0).
void say(const char *text, double x, int n = 1) {
    const int whole = -1;
    dblepr_(text, &whole, &x, &n, std::strlen(text));
}

void say_count(const char *text, int32_t count) {
    const int whole = -1, one = 1;
    intpr_(text, &whole, &count, &one, std::strlen(text));
}

void say_eta(const char *text, float eta) {
    const int whole = -1, one = 1;
    realpr_(text, &whole, &eta, &one, std::strlen(text));
}

// A value near a negative integer, by the relative test of the routines.
bool near_negative_integer(double x, double scale, double dxrel) {
    // For negative x, trunc(x - 0.5) is the nearest integer: -12.0000000001 gives -12. The
    // distance is taken relative to x and multiplied by scale, which is 1 in dgamma_ and the
    // computed logarithm in dlngam_.
    return std::fabs((x - std::trunc(x - 0.5)) * scale / x) < dxrel;
}

} // namespace

extern "C" {

// Sums a Chebyshev series by Clenshaw's backward recursion. The first coefficient counts half: for
// two terms the result is cs[0] / 2 + x * cs[1]. Errors return the largest number, so callers test
// the error code and not the value.
double dcsevl_(const double *x, const double *cs, const int32_t *n) {
    if (*n < 1) {
        say_count("dcsevl : number of terms le 0", *n);
        error_code(41);
        return d1mach(2);
    }
    if (*n > 1000) {
        say_count("dcsevl : number of terms gt 1000", *n);
        error_code(42);
        return d1mach(2);
    }
    // The limit of 1.1 leaves room for arguments that rounding has pushed slightly past 1.
    if (*x < -1.1 || *x > 1.1) {
        say("dcsevl : x outside (-1,+1)", *x);
        error_code(43);
        return d1mach(2);
    }
    double b0 = 0, b1 = 0, b2 = 0;
    const double twox = 2 * *x;
    for (int32_t i = *n - 1; i >= 0; i--) {
        b2 = b1;
        b1 = b0;
        b0 = twox * b1 - b2 + cs[i];
    }
    return 0.5 * (b0 - b2);
}

// Returns how many leading coefficients to keep, by adding absolute values from the tail until the
// sum exceeds eta. For 1, 0.1, 0.01, 0.001 and eta 0.005 the sums are 0.001, then 0.011, so 3 are
// kept.
int32_t initds_(const double *os, const int32_t *nos, const float *eta) {
    if (*nos < 1) warning_code(31);
    float err = 0;
    int32_t i = *nos;
    for (; i >= 1; i--) {
        err += std::fabs(static_cast<float>(os[i - 1]));
        if (err > *eta) break;
    }
    // If the sum never exceeds eta the loop ends at 0; one term is kept, so the result is at least
    // 1.
    if (i < 1) i = 1;
    // No term could be dropped, so the series may be too short for the accuracy asked.
    if (i == *nos) {
        say_eta("initds : eta may be too small", *eta);
        warning_code(32);
    }
    return i;
}

// Finds the range of x for which gamma is representable, by Newton steps on the logarithm of
// Stirling's formula. For IEEE doubles the limits are about -170.57 and 171.61. Both are moved
// inwards by 0.01.
void d9gaml_(double *xmin, double *xmax) {
    const double alnsml = std::log(d1mach(1));
    *xmin = -alnsml;
    bool done = false;
    for (int step = 0; step < 10 && !done; step++) {
        // During the iteration xmin holds the positive magnitude; the sign is turned only after
        // convergence.
        const double xold = *xmin, xln = std::log(*xmin);
        *xmin -= *xmin * ((*xmin + 0.5) * xln - *xmin - 0.2258 + alnsml) / (*xmin * xln + 0.5);
        done = std::fabs(*xmin - xold) < 0.005;
    }
    if (!done) {
        say("d9gaml : unable to find xmin", 0, 0);
        error_code(21);
        return;
    }
    *xmin = 0.01 - *xmin;
    const double alnbig = std::log(d1mach(2));
    *xmax = alnbig;
    done = false;
    for (int step = 0; step < 10 && !done; step++) {
        const double xold = *xmax, xln = std::log(*xmax);
        *xmax -= *xmax * ((*xmax - 0.5) * xln - *xmax + 0.9189 - alnbig) / (*xmax * xln - 0.5);
        done = std::fabs(*xmax - xold) < 0.005;
    }
    if (!done) {
        say("d9gaml : unable to find xmax", 0, 0);
        error_code(22);
        return;
    }
    *xmax -= 0.01;
    *xmin = std::fmax(*xmin, 1 - *xmax);
}

// The correction added to Stirling's formula for log gamma, valid from x = 10 upwards.
double d9lgmc_(const double *x) {
    gamma_constants &k = constants();
    // Zero marks constants not yet computed. initds_ never returns less than 1, so this block runs
    // once for each state record.
    if (k.nalgm == 0) {
        const float eta = static_cast<float>(d1mach(3));
        k.nalgm = initds_(algmcs, &algmcs_terms, &eta);
        k.lgmc_xbig = 1 / std::sqrt(d1mach(3));
        // Taking the smaller of two logarithms avoids forming a quotient that could itself
        // overflow.
        k.lgmc_xmax = std::exp(std::fmin(std::log(d1mach(2) / 12), -std::log(12 * d1mach(1))));
    }
    if (*x < 10) {
        say("d9lgmc : x must be ge 10", *x);
        error_code(51);
        return d1mach(2);
    }
    if (*x >= k.lgmc_xmax) {
        say("d9lgmc : x so big d9lgmc underflows", *x);
        warning_code(51);
        return 0;
    }
    double r = 1 / (12 * *x);
    // From lgmc_xbig on, the leading term 1 / (12 x) is accurate enough. Below it the series
    // argument u stays within (-1, 1]: x = 10 gives 1 and x = 20 gives -0.5.
    if (*x < k.lgmc_xbig) {
        const double t = 10 / *x, u = 2 * t * t - 1;
        const double v = dcsevl_(&u, algmcs, &k.nalgm);
        if (!failed()) r = v / *x;
    }
    return r;
}

double dgamma_(const double *xp) {
    gamma_constants &k = constants();
    const double x = *xp;
    if (k.ngam == 0) {
        const float eta = 0.1f * static_cast<float>(d1mach(3));
        k.ngam = initds_(gamcs, &gamcs_terms, &eta);
        d9gaml_(&k.xmin, &k.xmax);
        if (failed()) return 0;
        // Below xsml a reciprocal would overflow; the 0.01 adds a small margin.
        k.xsml = std::exp(std::fmax(std::log(d1mach(1)), -std::log(d1mach(2))) + 0.01);
        k.dxrel = std::sqrt(d1mach(4));
    }
    double y = std::fabs(x);
    if (y <= 10) {
        // Splits x into an integer and a remainder y in [0, 1], takes gamma(1 + y) from the series
        // and then steps to x. For x = 3.5, y is 0.5 and n ends as 2, so gamma(1.5) is multiplied
        // by 1.5 and 2.5.
        double n = std::trunc(x);
        if (x < 0) n -= 1;
        y = x - n;
        n -= 1;
        const double u = 2 * y - 1;
        double g = 0.9375 + dcsevl_(&u, gamcs, &k.ngam);
        if (failed()) return g;
        if (n == 0) return g;
        if (n > 0) {
            for (double i = 1; i <= n; i++) g *= y + i;
            return g;
        }
        // For x = -1.5, y is 0.5 and count is 3, so gamma(1.5) is divided by -1.5, -0.5 and 0.5,
        // giving about 2.363.
        const double count = -n;
        if (x == 0) {
            say("dgamma : x is 0", x);
            error_code(11);
            return g;
        }
        // A negative integer would put a zero among the divisors below: x = -2 gives count 4, and
        // x + 2 is 0.
        if (x < 0 && x + (count - 2) == 0) {
            say("dgamma : x is a negative integer", x);
            error_code(12);
            return g;
        }
        if (x < -0.5 && near_negative_integer(x, 1, k.dxrel)) warning_code(11);
        if (y < k.xsml) {
            say("dgamma : x is too close to 0", x);
            error_code(13);
            return g;
        }
        for (double i = 1; i <= count; i++) g /= x + (i - 1);  // x + 0 first, not (x + 1) - 1
        return g;
    }
    if (x > k.xmax) {
        say("dgamma : x so big gamma overflows", x);
        error_code(14);
        return d1mach(2);
    }
    // Underflow is only a warning with result 0, so callers carry on, whereas overflow above is an
    // error.
    if (x < k.xmin) {
        say("dgamma : x so small gamma underflows", x);
        warning_code(12);
        return 0;
    }
    const double c = d9lgmc_(&y);
    if (failed()) return 0;
    // Stirling's formula at |x|. For negative x the result is turned into gamma(x) below by the
    // reflection -pi / (y sin(pi y) gamma(y)).
    const double g = std::exp((y - 0.5) * std::log(y) - y + sq2pil + c);
    if (x > 0) return g;
    if (near_negative_integer(x, 1, k.dxrel)) {
        say("dgamma : x too near a negative integer", x);
        warning_code(11);
    }
    const double s = sin_pi(y);
    if (s == 0) {
        say("dgamma : x is a negative integer", x);
        error_code(12);
        return g;
    }
    return -pi / (y * s * g);
}

// Gives log |gamma(x)| and the sign of gamma(x). On an error sgngam is left as the caller set it.
void dlgams_(const double *x, double *dlgam, double *sgngam) {
    *dlgam = dlngam_(x);
    if (failed()) return;
    *sgngam = 1;
    if (*x > 0) return;
    // The parity of the integer part decides the sign: -0.5 truncates to 0, even, so gamma is
    // negative; -1.5 truncates to -1, odd, so it is positive.
    const double k = std::trunc(std::fmod(-std::trunc(*x), 2.0) + 0.1);
    if (k == 0) *sgngam = -1;
}

double dgamr_(const double *x) {
    // The reciprocal is 0 at gamma's poles. Testing this first keeps dgamma_ from raising an error
    // there.
    if (*x <= 0 && std::trunc(*x) == *x) return 0;
    if (std::fabs(*x) <= 10) {
        const double g = dgamma_(x);
        if (failed()) return d1mach(2);
        return 1 / g;
    }
    // Larger arguments go through the logarithm because gamma itself may overflow: gamma(172) is
    // about 1.24e309, yet its reciprocal, near 8.1e-310, can still be formed.
    double dlgam, sgngam = 1;
    dlgams_(x, &dlgam, &sgngam);
    if (failed()) return 0;
    return sgngam * std::exp(-dlgam);
}

double dlngam_(const double *xp) {
    gamma_constants &k = constants();
    const double x = *xp;
    if (k.lngam_xmax == 0) {
        // Beyond this bound x log(x) would overflow.
        k.lngam_xmax = d1mach(2) / std::log(d1mach(2));
        k.lngam_dxrel = std::sqrt(d1mach(4));
    }
    double y = std::fabs(x);
    if (y <= 10) {
        const double g = dgamma_(xp);
        if (failed()) return d1mach(2);
        return std::log(std::fabs(g));
    }
    if (y > k.lngam_xmax) {
        say("dlngam : abs(x) so big dlngam overflows", x);
        error_code(61);
        return d1mach(2);
    }
    const double c = d9lgmc_(&y);
    if (failed()) return d1mach(2);
    if (x > 0) return sq2pil + (x - 0.5) * std::log(x) - x + c;
    const double s = std::fabs(sin_pi(y));
    if (s == 0) {
        say("dlngam : x is a negative integer", x);
        error_code(62);
        return d1mach(2);
    }
    // The logarithm of the same reflection dgamma_ uses, so it works where gamma itself would
    // underflow.
    const double r = sqpi2l + (x - 0.5) * std::log(y) - x - std::log(s) - c;
    if (near_negative_integer(x, r, k.lngam_dxrel)) {
        say("dlngam : x too near a negative integer", x);
        warning_code(61);
    }
    return r;
}

} // extern "C"
