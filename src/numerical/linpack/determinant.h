// The determinant as det(1) * 10^det(2) with 1 <= |det(1)| < 10 or
// det(1) = 0, built one factor at a time by the LINPACK determinant
// routines.  For double complex elements |.| is |Re| + |Im| and det(2)
// holds the power in its real part.
#pragma once
#ifndef KELB_IN_NUMERICAL_LINPACK
#error "numerical/linpack/determinant.h is private to src/numerical/linpack/: include numerical/linpack/linpack.h"
#endif

#include <cmath>
#include <limits>

#include "numerical/linpack/linpack.h"

namespace linpack {

// Starts det at (1, 0).
template <typename T>
void det_start(T *det) {
    det[0] = 1;
    det[1] = 0;
}

// NaN in every part of the element.
template <typename T>
T not_a_number() {
    return std::numeric_limits<T>::quiet_NaN();
}
template <>
inline complex16 not_a_number<complex16>() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};
}

// Multiplies det(1) by factor and brings it back to [1, 10).  Returns false
// when det(1) is now 0 or not finite, and the product should stop: a zero
// keeps the power reached so far; an infinite or NaN product gives a NaN
// det(1) instead of scaling for ever.
template <typename T>
bool det_multiply(T *det, T factor) {
    using R = typename real_of<T>::type;
    det[0] = factor * det[0];
    if (mag(det[0]) == 0) return false;
    if (!std::isfinite(mag(det[0]))) {
        det[0] = not_a_number<T>();
        return false;
    }
    const R ten = 10;
    while (mag(det[0]) < 1) det[0] = ten * det[0], det[1] = det[1] - R(1);
    while (mag(det[0]) >= ten) det[0] = det[0] / ten, det[1] = det[1] + R(1);
    return true;
}

}  // namespace linpack
