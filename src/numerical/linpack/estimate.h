// The steps that the LINPACK condition estimates share: the working vector
// z brought to unit 1-norm, the rescaling that keeps an entry from
// outgrowing its pivot, and the choice of the next element of e in the
// first solve.  One template serves real and double complex elements.
#pragma once
#ifndef KELB_IN_NUMERICAL_LINPACK
#error "numerical/linpack/estimate.h is private to src/numerical/linpack/: include numerical/linpack/linpack.h"
#endif

#include <utility>

#include "numerical/linpack/linpack.h"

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

// The middle stages of the estimate for the factors of P L U with pivots
// ipvt: L' y = w, then L v = y, each followed by normalising z.  The
// multipliers of step k are the count(k) elements from multipliers(k).
// Returns the scale that v gathered.
template <typename T, typename Count, typename Multipliers>
typename real_of<T>::type lower_solves(int n, T *z, const int *ipvt, Count count,
                                       Multipliers multipliers) {
    using R = typename real_of<T>::type;
    for (int k = n; k >= 1; k--) {
        if (k < n) z[k - 1] += dot(count(k), multipliers(k), &z[k]);
        shrink(n, z, z[k - 1], R(1));
        int l = ipvt[k - 1];
        std::swap(z[l - 1], z[k - 1]);
    }
    normalise(n, z);
    R ynorm = 1;
    for (int k = 1; k <= n; k++) {
        int l = ipvt[k - 1];
        T t = z[l - 1];
        z[l - 1] = z[k - 1];
        z[k - 1] = t;
        if (k < n) axpy(count(k), t, multipliers(k), &z[k]);
        ynorm = shrink(n, z, z[k - 1], R(1)) * ynorm;
    }
    return normalise(n, z) * ynorm;
}

}  // namespace linpack
