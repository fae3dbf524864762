// The determinant as det(1) * 10^det(2) with 1 <= |det(1)| < 10 or
// det(1) = 0, built one factor at a time by the LINPACK determinant
// routines.
#pragma once

#include <cmath>
#include <limits>

namespace linpack {

// Starts det at (1, 0).
template <typename T>
void det_start(T *det) {
    det[0] = 1;
    det[1] = 0;
}

// Multiplies det(1) by factor and brings it back to [1, 10).  Returns false
// when det(1) is now 0 or not finite, and the product should stop: a zero
// keeps the power reached so far; an infinite or NaN product gives a NaN
// det(1) instead of scaling for ever.
template <typename T>
bool det_multiply(T *det, T factor) {
    det[0] = factor * det[0];
    if (det[0] == 0) return false;
    if (!std::isfinite(det[0])) {
        det[0] = std::numeric_limits<T>::quiet_NaN();
        return false;
    }
    const T ten = 10;
    while (std::fabs(det[0]) < 1) det[0] = ten * det[0], det[1] = det[1] - 1;
    while (std::fabs(det[0]) >= ten) det[0] = det[0] / ten, det[1] = det[1] + 1;
    return true;
}

}  // namespace linpack
