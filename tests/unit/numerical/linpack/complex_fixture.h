// The helpers of the double complex suites: golden vectors (interleaved
// real and imaginary parts) to complex vectors and back, and the upper
// triangle of a matrix, zeroed below or packed by columns; the estimate
// and solve of the indefinite families, full against packed.
#pragma once

#include <algorithm>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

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

// The estimate and the solve of an indefinite family, full and packed.
struct indefinite_members {
    void (*co)(std::complex<double> *, const int *, const int *, int *, double *,
               std::complex<double> *);
    void (*pco)(std::complex<double> *, const int *, int *, double *, std::complex<double> *);
    void (*sl)(std::complex<double> *, const int *, const int *, const int *,
               std::complex<double> *);
    void (*psl)(std::complex<double> *, const int *, const int *, std::complex<double> *);
};

// The factors, full (the strict lower triangle never touched) and packed,
// the pivots and the solution of A x = b.
struct indefinite_factors {
    zvec a, ap, x;
    std::vector<int> kpvt;
};

// Factors the n by n matrix a both ways with the estimate and solves with
// b: the estimate against the exact reciprocal condition number rcond, the
// solution against solve to rtol, and the packed results equal to the full.
inline indefinite_factors factor_and_solve(const indefinite_members &f, int n, const dvec &a,
                                           const dvec &b, const dvec &solve, double rcond,
                                           double rtol) {
    indefinite_factors r{unpack(a), packed(unpack(a), n), unpack(b), std::vector<int>(n)};
    for (int j = 0; j < n; j++)
        for (int i = j + 1; i < n; i++) r.a[i + j * n] = {-99, 99};
    double got = -1, pgot = -1;
    zvec z(n), pz(n), pb = unpack(b);
    std::vector<int> pkpvt(n);
    f.co(r.a.data(), &n, &n, r.kpvt.data(), &got, z.data());
    EXPECT_GE(got, rcond / 3);
    EXPECT_LE(got, rcond * 10);
    f.pco(r.ap.data(), &n, pkpvt.data(), &pgot, pz.data());
    EXPECT_EQ(r.kpvt, pkpvt);
    EXPECT_EQ(got, pgot);
    EXPECT_EQ(r.ap, packed(r.a, n));
    f.sl(r.a.data(), &n, &n, r.kpvt.data(), r.x.data());
    expect_close(pack(r.x), solve, rtol, "solve");
    f.psl(r.ap.data(), &n, r.kpvt.data(), pb.data());
    EXPECT_EQ(r.x, pb);
    return r;
}

}  // namespace linpack_test
