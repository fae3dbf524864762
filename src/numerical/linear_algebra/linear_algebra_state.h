// The numerical library state: the mutable state of src/numerical/linear_algebra/ that belongs to
// one engine, reached through linear_algebra_st().  Every field carries its initial value;
// drop_linear_algebra_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_NUMERICAL_LINEAR_ALGEBRA
#error "numerical/linear_algebra/linear_algebra_state.h is private to src/numerical/linear_algebra/: include numerical/linear_algebra/linear_algebra.h"
#endif

#include <complex>
#include <vector>

#include "core/evaluator.h"
#include "numerical/linear_algebra/linear_algebra.h"

// The state the stages of the complex polynomial zero finder share; set
// afresh by each driver call.
struct cpoly_search {
    double sr = 0, si = 0;    // the shift s
    double tr = 0, ti = 0;    // the step t = -P(s) / H(s)
    double pvr = 0, pvi = 0;  // P(s)
    double are = 0, mre = 0;  // error bounds of complex addition and multiplication
    double eta = 0, infin = 0;  // relative precision and the "infinite" value
    int nn = 0;               // coefficients of the current polynomial
    double relstp = 0;        // relative size of the last variable-shift step
};

// The tables of a chirp convolution for the prime p and the sign sigma,
// kept for the next transform of the same length: a length's transforms
// often come in runs (fft in a loop, mvfft's columns).
struct fft_chirp_tables {
    long p = 0, m = 0;                      // the prime and the convolution length; 0: none kept
    int sigma = 0;                          // the sign of the exponent
    std::vector<std::complex<double>> c;    // c(0..p)
    std::vector<std::complex<double>> kernel;  // the transform of conj(c), m values
    std::vector<std::complex<double>> roots;   // the roots of unity of order m, sign -1
};

struct linear_algebra_state {
    // ---- cpoly.cc
    cpoly_search cpoly;              // the zero finder's shared state
    double cpoly_work[10][50] = {};  // cpoly_'s work arrays up to degree 49

    // ---- fft.cc
    long fft_direct_limit = 31;  // primes up to this by the direct butterfly (p^2 work per
                                 // group); above it the chirp convolution wins
    fft_chirp_tables fft_chirp;  // the tables of the last transform with one chirp prime
};

KELB_STATE_ACCESSOR(linear_algebra_state, linear_algebra, linear_algebra_st)
