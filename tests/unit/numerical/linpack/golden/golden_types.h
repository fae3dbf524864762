// The records of the golden tables (generated beside this file).
#pragma once

#include <vector>

struct qr_case {
    const char *name;
    int n, p, rank;
    std::vector<double> x, y, fitted, residuals;
    std::vector<double> coef;      // empty when rank-deficient
    std::vector<double> abs_diag;  // |R(i, i)| of a pivoted QR, i <= rank
    std::vector<int> pivot;        // its column order (empty when rank-deficient)
};

// The same, double complex, interleaved (real part, imaginary part).
struct complex_qr_case {
    const char *name;
    int n, p, rank;
    std::vector<double> x, y, fitted, residuals, coef;
    std::vector<double> abs_diag;
    std::vector<int> pivot;
};

struct triangular_case {
    const char *name;
    int n, upper;
    std::vector<double> t, b;
    std::vector<double> solve, solve_trans;  // T x = b and T' x = b
    std::vector<double> det;                 // mantissa, power of ten
    std::vector<double> inverse;
    std::vector<double> rcond, cond;         // exact 1 / cond1, and cond1
};

// The same, double complex, interleaved (real part, imaginary part); det is
// the mantissa (Re, Im) and the power of ten (Re, Im = 0).
struct complex_triangular_case {
    const char *name;
    int n, upper;
    std::vector<double> t, b;
    std::vector<double> solve, solve_conj;  // T x = b and T^H x = b
    std::vector<double> det;
    std::vector<double> inverse;
    std::vector<double> rcond;              // exact 1 / cond1 (modulus)
};

struct general_case {
    const char *name;
    int n;
    std::vector<double> a, b;
    std::vector<double> solve, solve_trans;  // A x = b and A' x = b
    std::vector<double> det;                 // mantissa, power of ten
    std::vector<double> inverse;
    std::vector<double> rcond, cond;         // exact 1 / cond1, and cond1
};

struct positive_definite_case {
    const char *name;
    int n;
    std::vector<double> a, b;
    std::vector<double> factor;  // upper R with A = R'R (zero below)
    std::vector<double> solve;
    std::vector<double> det;     // mantissa, power of ten
    std::vector<double> inverse;
    std::vector<double> rcond, cond;
};

// A dense matrix that the band, tridiagonal, packed and indefinite tests put
// into their storage; ml and mu are its band widths.
struct family_case {
    const char *name;
    int n, ml, mu, symmetric, posdef;
    std::vector<double> a, b;
    std::vector<double> solve, solve_trans;  // A x = b and A' x = b
    std::vector<double> det;                 // mantissa, power of ten
    std::vector<double> inverse;
    std::vector<double> rcond, cond;         // exact 1 / cond1, and cond1
    std::vector<int> inertia;                // positive, negative, zero (symmetric)
};

struct svd_case {
    const char *name;
    int n, p, rank;
    std::vector<double> x, d;  // the matrix and its singular values
};

struct cholesky_case {
    const char *name;
    int n, rank;
    std::vector<double> a;
};

// A double complex matrix, vectors interleaved (real part, imaginary part).
struct complex_case {
    const char *name;
    int n, posdef, hermitian;
    std::vector<double> a, b;
    std::vector<double> solve, solve_conj;  // A x = b and A^H x = b
    std::vector<double> inverse, factor;    // factor: upper R with A = R^H R
    std::vector<double> det;                // real determinant (Hermitian)
    std::vector<double> rcond;              // exact 1 / cond1
    std::vector<int> inertia;               // positive, negative, zero (Hermitian)
};

// A Hermitian positive definite tridiagonal matrix: the diagonal d and the
// superdiagonal e (e(n) = 0), interleaved, with b and A x = b.
struct complex_tridiagonal_case {
    const char *name;
    int n;
    std::vector<double> d, e, b, solve;
};

// A complex symmetric matrix (A = A', not conjugated), interleaved; det is
// the mantissa (Re, Im) and the power of ten (Re, Im = 0).
struct complex_symmetric_case {
    const char *name;
    int n;
    std::vector<double> a, b, solve, inverse, det;
    std::vector<double> rcond;  // exact 1 / cond1
};

// A double complex matrix (interleaved) and its singular values.
struct complex_svd_case {
    const char *name;
    int n, p;
    std::vector<double> x, d;
};
