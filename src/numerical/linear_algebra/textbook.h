// Scalar operations of the complex twins of the linear routines, in the
// plain forms they use: the quotient by the textbook formula and the
// modulus as a square root of squares, both without scaling, with the
// real versions beside them so that one template serves both.
#pragma once
#ifndef KELB_IN_NUMERICAL_LINEAR_ALGEBRA
#error "numerical/linear_algebra/textbook.h is private to src/numerical/linear_algebra/: include numerical/linear_algebra/linear_algebra.h"
#endif

#include <cmath>
#include <complex>

namespace numlib {

inline double textbook_quot(double p, double q) { return p / q; }
inline std::complex<double> textbook_quot(std::complex<double> p, std::complex<double> q) {
    const double a = p.real(), b = p.imag(), c = q.real(), d = q.imag(), r = c * c + d * d;
    return {(a * c + b * d) / r, (b * c - a * d) / r};
}

inline double plain_modulus(double x) { return std::fabs(x); }
inline double plain_modulus(std::complex<double> x) {
    return std::sqrt(x.real() * x.real() + x.imag() * x.imag());
}

}  // namespace numlib
