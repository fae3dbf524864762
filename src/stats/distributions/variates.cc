// Continuous variates from S_runif.  The order in which each generator
// consumes uniform values is part of its definition: the same seed gives
// the same numbers.
#include <cmath>

#include "core/core.h"
#include "core/evaluator.h"
#include "stats/distributions/distributions_state.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/random.h"

namespace {
constexpr double pi = 3.141592653589793;
}

extern "C" {

double S_rnorm(void) {
    // Kinderman and Monahan's ratio of uniforms; the constant is sqrt(8/e).
    for (;;) {
        double u = S_runif();
        double v = S_runif();
        double x = 1.7155277699214135 * (v - 0.5) / u;
        double q = x * x / 4;
        if (q <= 1 - u || q <= -std::log(u)) return x;
    }
}

double S_rgamma(double a) {
    if (std::isinf(a)) return a;
    double whole = std::floor(a);
    double f = a - whole;
    // Compared as a double: a huge shape does not fit a long.
    long n = whole <= 10 ? static_cast<long>(whole) : 11;
    if (f == 0 && n <= 10) {
        double product = 1;
        for (long i = 0; i < n; i++) product *= S_runif();
        return -std::log(product);
    }
    if (f == 0.5 && n <= 5) {
        double z = S_rnorm();
        double product = 1;
        for (long i = 0; i < n; i++) product *= S_runif();
        return z * z / 2 - std::log(product);
    }
    if (a <= 1) {
        // Johnk's method.
        double x, y;
        do {
            x = std::exp(std::log(S_runif()) / a);
            y = std::exp(std::log(S_runif()) / (1 - a));
        } while (x + y > 1);
        return -std::log(S_runif()) * x / (x + y);
    }
    // Best's rejection method XG.
    double b = a - 1, c = 3 * a - 0.75;
    for (;;) {
        double u, w, y, x;
        do {
            u = S_runif();
            w = u * (1 - u);
            y = std::sqrt(c / w) * (u - 0.5);
            x = b + y;
        } while (x < 0);
        double v = S_runif();
        double z = 64 * w * w * w * v * v;
        // log1p: log(x / b) loses the digits of y / b for a huge shape.
        if (z <= 1 - 2 * y * y / x || std::log(z) <= 2 * (b * std::log1p(y / b) - y)) return x;
    }
}

double S_rbeta(double a, double b) {
    double x = S_rgamma(a);
    double y = S_rgamma(b);
    return x / (x + y);
}

double S_rcauchy(void) { return std::tan((S_runif() - 0.5) * pi); }
double S_rchisq(double df) { return 2 * S_rgamma(df / 2); }
double S_rexp(void) { return -std::log(S_runif()); }

// The limits at infinite df: chi-square over its df, or 1.
double S_rf(double m, double n) {
    if (std::isinf(m) && std::isinf(n)) return 1;
    if (std::isinf(n)) return S_rchisq(m) / m;
    if (std::isinf(m)) return n / S_rchisq(n);
    double x = S_rgamma(m / 2);
    double y = S_rgamma(n / 2);
    return (x / m) / (y / n);
}

double S_rlnorm(double mu, double sigma) { return std::exp(mu + sigma * S_rnorm()); }
double S_rlogis(void) { return -std::log(1 / S_runif() - 1); }

double S_rt(double df) {
    if (std::isinf(df)) return S_rnorm();
    double b = S_rbeta(0.5, df / 2);
    double s = S_runif() <= 0.5 ? -1 : 1;
    return s * std::sqrt(b * df / (1 - b));
}

double S_rweibull(double c) { return std::pow(-std::log(S_runif()), 1 / c); }

double norm_rand(evaluator_record *ev) {
    if (!distributions_st().seed_read) s_error(ev, "Attempt to use S_rnorm() before reading seed");
    return S_rnorm();
}

double gamma_rand(double a) {
    if (!distributions_st().seed_read) s_error(S_evaluator, "Attempt to use S_rgamma() before reading seed");
    return S_rgamma(a);
}

}  // extern "C"
