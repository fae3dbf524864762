// The level-1 BLAS entries as overloads on the element type, so that one
// template gives a LINPACK routine in single and in double precision.  All
// calls go through the engine's entry points (the dispatch), increment 1.
#pragma once

#include "linpack/blas_entries.h"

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

// Column-major element (i, j), both from 1, of an array with leading
// dimension ld.
template <typename T>
inline T &at(T *a, int ld, int i, int j) {
    return a[(i - 1) + static_cast<long>(j - 1) * ld];
}

}  // namespace linpack
