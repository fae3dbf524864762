// The level-1 BLAS entries as overloads on the element type, so that one
// template gives a LINPACK routine in single and in double precision.  All
// calls go through the engine's entry points (the dispatch), increment 1.
#pragma once

#include <cmath>
#include <complex>

#include "numerical/linpack/blas_entries.h"

namespace linpack {

inline const int one = 1;

inline double nrm2(int n, double *x) { return dnrm2_(&n, x, &one); }
inline float nrm2(int n, float *x) { return snrm2_(&n, x, &one); }
inline double dot(int n, double *x, double *y) { return ddot_(&n, x, &one, y, &one); }
inline float dot(int n, float *x, float *y) { return sdot_(&n, x, &one, y, &one); }
inline void scal(int n, double a, double *x) { dscal_(&n, &a, x, &one); }
inline void scal(int n, float a, float *x) { sscal_(&n, &a, x, &one); }
inline void axpy(int n, double a, double *x, double *y) { daxpy_(&n, &a, x, &one, y, &one); }
inline void axpy(int n, float a, float *x, float *y) { saxpy_(&n, &a, x, &one, y, &one); }
inline void swap(int n, double *x, double *y) { dswap_(&n, x, &one, y, &one); }
inline void swap(int n, float *x, float *y) { sswap_(&n, x, &one, y, &one); }
inline void copy(int n, double *x, double *y) { dcopy_(&n, x, &one, y, &one); }
inline void copy(int n, float *x, float *y) { scopy_(&n, x, &one, y, &one); }
inline double asum(int n, double *x) { return dasum_(&n, x, &one); }
inline float asum(int n, float *x) { return sasum_(&n, x, &one); }
inline int amax(int n, double *x) { return idamax_(&n, x, &one); }
inline int amax(int n, float *x) { return isamax_(&n, x, &one); }
inline void rotg(double *a, double *b, double *c, double *s) { drotg_(a, b, c, s); }
inline void rotg(float *a, float *b, float *c, float *s) { srotg_(a, b, c, s); }
inline void rot(int n, double *x, double *y, double c, double s) {
    drot_(&n, x, &one, y, &one, &c, &s);
}
inline void rot(int n, float *x, float *y, float c, float s) {
    srot_(&n, x, &one, y, &one, &c, &s);
}

// The double complex entries under the same names: dot conjugates its
// first vector (zdotc_), asum sums |Re| + |Im| (dzasum_), scal_real scales
// by a real factor (zdscal_).
using complex16 = blas_complex16;
inline int amax(int n, complex16 *x) { return izamax_(&n, x, &one); }
inline double asum(int n, complex16 *x) { return dzasum_(&n, x, &one); }
inline complex16 dot(int n, complex16 *x, complex16 *y) { return zdotc_(&n, x, &one, y, &one); }
// The unconjugated product (zdotu_); for real elements the dot product.
inline double dotu(int n, double *x, double *y) { return dot(n, x, y); }
inline float dotu(int n, float *x, float *y) { return dot(n, x, y); }
inline complex16 dotu(int n, complex16 *x, complex16 *y) { return zdotu_(&n, x, &one, y, &one); }
inline void rot(int n, complex16 *x, complex16 *y, double c, double s) {
    zdrot_(&n, x, &one, y, &one, &c, &s);
}
inline void scal(int n, complex16 a, complex16 *x) { zscal_(&n, &a, x, &one); }
inline void axpy(int n, complex16 a, complex16 *x, complex16 *y) {
    zaxpy_(&n, &a, x, &one, y, &one);
}
inline void swap(int n, complex16 *x, complex16 *y) { zswap_(&n, x, &one, y, &one); }
inline void copy(int n, complex16 *x, complex16 *y) { zcopy_(&n, x, &one, y, &one); }
inline double nrm2(int n, complex16 *x) { return dznrm2_(&n, x, &one); }
inline void rotg(complex16 *a, complex16 *b, double *c, complex16 *s) { zrotg_(a, b, c, s); }
inline void scal_real(int n, double a, double *x) { dscal_(&n, &a, x, &one); }
inline void scal_real(int n, float a, float *x) { sscal_(&n, &a, x, &one); }
inline void scal_real(int n, double a, complex16 *x) { zdscal_(&n, &a, x, &one); }

// The scalar operations that let one template serve real and double
// complex elements: the magnitude (|x|, or |Re x| + |Im x|), the conjugate,
// the real part, and the quotient.  A complex quotient p / q is
// (p conj(q)) (1 / |q|^2) in extended precision, so that no quotient of
// finite operands overflows or underflows on the way.
inline double mag(double x) { return std::fabs(x); }
inline float mag(float x) { return std::fabs(x); }
inline double mag(complex16 x) { return std::fabs(x.real()) + std::fabs(x.imag()); }
inline double conj(double x) { return x; }
inline float conj(float x) { return x; }
inline complex16 conj(complex16 x) { return std::conj(x); }
inline double re(double x) { return x; }
inline float re(float x) { return x; }
inline double re(complex16 x) { return x.real(); }
inline double modulus(double x) { return std::fabs(x); }
inline float modulus(float x) { return std::fabs(x); }
inline double modulus(complex16 x) { return std::abs(x); }
inline void clear_imag(double &) {}
inline void clear_imag(float &) {}
inline void clear_imag(complex16 &x) { x = x.real(); }
inline bool has_imag(double) { return false; }
inline bool has_imag(float) { return false; }
inline bool has_imag(complex16 x) { return x.imag() != 0; }
inline double quot(double p, double q) { return p / q; }
inline float quot(float p, float q) { return p / q; }
inline complex16 quot(complex16 p, complex16 q) {
    long double a = p.real(), b = p.imag(), c = q.real(), d = q.imag();
    long double r = 1.0L / (c * c + d * d);
    return {static_cast<double>((a * c + b * d) * r), static_cast<double>((b * c - a * d) * r)};
}
inline complex16 quot(complex16 p, double q) { return p / q; }

// The real type of an element type.
template <typename T>
struct real_of {
    using type = T;
};
template <>
struct real_of<complex16> {
    using type = double;
};

// Column-major element (i, j), both from 1, of an array with leading
// dimension ld.
template <typename T>
inline T &at(T *a, int ld, int i, int j) {
    return a[(i - 1) + static_cast<long>(j - 1) * ld];
}

}  // namespace linpack
