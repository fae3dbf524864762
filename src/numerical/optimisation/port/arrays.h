// 1-based views of the PORT arrays, so that the routines read as their
// positions are numbered: iv(29), v(16), x(i).
#pragma once

#include <cstdint>

namespace port {

template <typename T>
struct one_based {
    T *a;
    T &operator()(long k) const { return a[k - 1]; }
    T *at(long k) const { return a + (k - 1); }  // address of element k
};
using ivec = one_based<int32_t>;
using dvec = one_based<double>;
using cdvec = one_based<const double>;
using civec = one_based<const int32_t>;

// Position of element (i, j), j <= i, of a packed lower triangle.
inline long packed(long i, long j) { return i * (i - 1) / 2 + j; }

}  // namespace port
