// The helpers of the double complex suites: golden vectors (interleaved
// real and imaginary parts) to complex vectors and back, and the upper
// triangle of a matrix, zeroed below or packed by columns.
#pragma once

#include <complex>
#include <vector>

#include "linpack_fixture.h"

namespace linpack_test {

using zvec = std::vector<std::complex<double>>;
using dvec = std::vector<double>;

inline zvec unpack(const dvec &v) {
    zvec z(v.size() / 2);
    for (size_t i = 0; i < z.size(); i++) z[i] = {v[2 * i], v[2 * i + 1]};
    return z;
}

inline dvec pack(const zvec &z) {
    dvec v;
    for (auto x : z) v.push_back(x.real()), v.push_back(x.imag());
    return v;
}

// The upper triangle of an n by n matrix, interleaved, zeros below.
inline dvec upper(const zvec &a, int n) {
    zvec u(a.size());
    for (int j = 0; j < n; j++)
        for (int i = 0; i <= j; i++) u[i + j * n] = a[i + j * n];
    return pack(u);
}

inline zvec packed(const zvec &a, int n) {
    zvec ap;
    for (int j = 0; j < n; j++)
        for (int i = 0; i <= j; i++) ap.push_back(a[i + j * n]);
    return ap;
}

}  // namespace linpack_test
