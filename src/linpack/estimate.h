// The steps that the LINPACK condition estimates share: the working vector
// z brought to unit 1-norm, the rescaling that keeps an entry from
// outgrowing its pivot, and the choice of the next element of e in the
// first solve.  One template serves real and double complex elements.
#pragma once

#include "linpack/blas_calls.h"

namespace linpack {

// Scales z (n elements) to a sum of magnitudes 1; returns the factor.
template <typename T>
typename real_of<T>::type normalise(int n, T *z) {
    using R = typename real_of<T>::type;
    R s = R(1) / R(asum(n, z));
    scal_real(n, s, z);
    return s;
}

// When |x| exceeds limit, scales z by limit / |x| and returns that factor;
// otherwise returns 1 and leaves z alone.
template <typename T, typename R>
R shrink(int n, T *z, T x, R limit) {
    if (!(mag(x) > limit)) return 1;
    R s = limit / mag(x);
    scal_real(n, s, z);
    return s;
}

// The element ek of e at k, for a solve whose pivot has magnitude limit:
// ek keeps its magnitude and takes the direction of -z(k) (of z(k) with
// along), and z and ek are rescaled when |ek - z(k)| would exceed the pivot.
template <typename T, typename R>
void next_ek(int n, T *z, int k, T &ek, R limit) {
    T zk = z[k - 1];
    if (mag(zk) != 0) ek = mag(ek) * quot(-zk, T(mag(zk)));
    ek = shrink(n, z, ek - zk, limit) * ek;
}

}  // namespace linpack
