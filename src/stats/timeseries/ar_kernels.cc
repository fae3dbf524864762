// Dense kernels of the autoregression code (det8_, ar_inv8_, cvert16_,
// choles8_, forward8_, ts_post8_, arback8_).  Matrices are column-major
// with indices from 1; a Cholesky factor lives in the lower triangle and
// its strict upper triangle is never read or written.
#include "stats/timeseries/ar_kernels.h"

#include "ffi/ffi_types.h"

#include <cmath>
#include <complex>
#include <cstring>

// Works on the caller's arrays: inverses and solutions replace their input, and only the
// determinant is computed on a copy. The exported entries take their arguments by address, and
// det8_, ar_inv8_ and choles8_ are thin wrappers over functions that take sizes by value. A
// Cholesky factorisation has to come before the three triangular solves, which read the factor
// from the lower triangle and divide by its diagonal, so that diagonal must be nonzero. Running
// ts_post8_ and then arback8_ on the same B multiplies it from the right by the inverse of L L'.
extern "C" int intpr_(const char *label, const int *nchar, const int32_t *x, const int *n, size_t length);

namespace {

KELB_ARG_SIGNATURES(ts_ar_kernel_signatures) = {
    {"det8", "a:dbl[n*n] w:dbl[n*n] n:int[1] det:dbl[1]"},
    {"ar_inv8", "a:dbl[lda*n] n:int[1] lda:int[1] ier:int[1]"},
    {"cvert16", "a:cpx[n*n] n:int[1] ier:int[1]"},
    {"choles8", "a:dbl[lda*n] n:int[1] lda:int[1]"},
    {"forward8", "l:dbl[ld*n] n:int[1] ld:int[1] b:dbl[ld*ncol] ncol:int[1]"},
    {"ts_post8", "l:dbl[ldl*n] n:int[1] ldl:int[1] b:dbl[ldb*n] nrow:int[1] ldb:int[1]"},
    {"arback8", "l:dbl[ldl*n] n:int[1] ldl:int[1] b:dbl[ldb*n] nrow:int[1] ldb:int[1]"},
};

}  // namespace

double ar_determinant(const double *a, double *w, int32_t n) {
    if (n < 2) return a[0];
    std::memcpy(w, a, sizeof(double) * n * n);
    auto W = [&](int32_t i, int32_t j) -> double & { return w[(i - 1) + static_cast<long>(j - 1) * n]; };
    // Step k finishes column k of the unit lower factor, then row k of the upper one, then column
    // k + 1 from the diagonal down, so the next pivot is ready when step k + 1 divides by it. For
    // rows (4, 2) and (2, 3) the multiplier is 0.5, the second pivot 3 - 0.5 * 2 = 2 and the
    // determinant 4 * 2 = 8.
    for (int32_t k = 1; k <= n - 1; ++k) {
        for (int32_t i = k + 1; i <= n; ++i) W(i, k) /= W(k, k);
        if (k > 1)
            for (int32_t j = k + 1; j <= n; ++j) {
                double s = W(k, j);
                for (int32_t l = 1; l <= k - 1; ++l) s -= W(k, l) * W(l, j);
                W(k, j) = s;
            }
        // Must follow the row loop, because it uses W(k, k + 1) in its final form.
        for (int32_t i = k + 1; i <= n; ++i) {
            double s = W(i, k + 1);
            for (int32_t l = 1; l <= k; ++l) s -= W(i, l) * W(l, k + 1);
            W(i, k + 1) = s;
        }
    }
    double det = 1.0;
    // The lower factor's ones are not stored, so the diagonal of w holds just the pivots; with no
    // row exchanges there is no sign to track.
    for (int32_t i = 1; i <= n; ++i) det *= W(i, i);
    return det;
}

bool ar_invert(double *a, int32_t n, int32_t lda) {
    auto A = [&](int32_t i, int32_t j) -> double & { return a[(i - 1) + static_cast<long>(j - 1) * lda]; };
    for (int32_t k = 1; k <= n; ++k) {
        // The test is for an exact zero, and a false return leaves the matrix partly reduced.
        if (A(k, k) == 0.0) return false;
        const double d = 1.0 / A(k, k);
        // Writing 1 here before the row is scaled leaves 1 / pivot in this slot. In the same way,
        // zeroing A(i, k) below before the update leaves -t / pivot, so the inverse grows in the
        // slots that elimination frees.
        A(k, k) = 1.0;
        for (int32_t j = 1; j <= n; ++j) A(k, j) *= d;
        for (int32_t i = 1; i <= n; ++i) {
            if (i == k) continue;
            const double t = A(i, k);
            A(i, k) = 0.0;
            for (int32_t j = 1; j <= n; ++j) A(i, j) -= t * A(k, j);
        }
    }
    return true;
}

int32_t ar_cholesky(double *a, int32_t n, int32_t lda, double rel_tol) {
    auto A = [&](int32_t i, int32_t j) -> double & { return a[(i - 1) + static_cast<long>(j - 1) * lda]; };
    // A pivot fails when it is not above its floor; !(x > floor) also
    // catches NaN, which the plain test x <= 0 lets through.
    auto fails = [&](double pivot, double diagonal) {
        return rel_tol > 0 ? !(pivot > rel_tol * std::fabs(diagonal)) : !(pivot > 0.0);
    };
    if (n < 1) return 0;
    if (fails(A(1, 1), A(1, 1))) return 1;
    A(1, 1) = std::sqrt(A(1, 1));
    for (int32_t i = 2; i <= n; ++i) {
        // Saved now because the loop below subtracts squares from A(i, i), while the relative
        // floor refers to the value before that.
        const double diagonal = A(i, i);
        for (int32_t j = 1; j <= i - 1; ++j) {
            double s = A(i, j);
            for (int32_t k = 1; k <= j - 1; ++k) s -= A(i, k) * A(j, k);
            // For the lower triangle 4, 2, 3 this gives 2 / 2 = 1, the pivot becomes 3 - 1 = 2,
            // and the factor is 2, 1, sqrt(2).
            A(i, j) = s / A(j, j);
            A(i, i) -= A(i, j) * A(i, j);
        }
        if (fails(A(i, i), diagonal)) return i;
        A(i, i) = std::sqrt(A(i, i));
    }
    return 0;
}

extern "C" {

void det8_(const double *a, double *w, const int32_t *n, double *det) { *det = ar_determinant(a, w, *n); }

void ar_inv8_(double *a, const int32_t *n, const int32_t *lda, int32_t *ier) {
    *ier = ar_invert(a, *n, *lda) ? 0 : 1;
}

void cvert16_(double *a_, const int32_t *n_, int32_t *ier) {
    const int32_t n = *n_;
    auto *a = reinterpret_cast<std::complex<double> *>(a_);
    auto A = [&](int32_t i, int32_t j) -> std::complex<double> & { return a[(i - 1) + static_cast<long>(j - 1) * n]; };
    for (int32_t k = 1; k <= n; ++k) {
        const double re = A(k, k).real(), im = A(k, k).imag(), mod2 = re * re + im * im;
        if (std::sqrt(mod2) == 0.0) {
            *ier = 1;
            return;
        }
        // The reciprocal is the conjugate over the squared modulus: 3 + 4i gives 0.12 - 0.16i.
        const std::complex<double> d(re / mod2, -im / mod2);
        A(k, k) = 1.0;
        for (int32_t j = 1; j <= n; ++j) A(k, j) *= d;
        for (int32_t i = 1; i <= n; ++i) {
            if (i == k) continue;
            const std::complex<double> t = A(i, k);
            A(i, k) = 0.0;
            for (int32_t j = 1; j <= n; ++j) A(i, j) -= t * A(k, j);
        }
    }
}

// The plain entry: reports the failing row and returns, as the old
// callers expect; the fits use ar_cholesky and stop on the status.
void choles8_(double *a, const int32_t *n, const int32_t *lda) {
    int32_t row = ar_cholesky(a, *n, *lda, 0.0);
    if (row == 0) return;
    static const char text[] = "Error in maxent : Matrix not positive definite";
    // The length excludes the terminating null and is passed twice, by address and as the trailing
    // size argument.
    const int length = static_cast<int>(sizeof text - 1), one = 1;
    intpr_(text, &length, &row, &one, sizeof text - 1);
}

void forward8_(const double *l, const int32_t *n_, const int32_t *ld_, double *b, const int32_t *ncol) {
    const int32_t n = *n_;
    const long ld = *ld_;
    for (int32_t c = 0; c < *ncol; ++c) {
        double *bc = b + c * ld;
        for (int32_t i = 1; i <= n; ++i) {
            // Solves L x = b from the top down; the entries of bc above i already hold the
            // solution.
            double s = bc[i - 1];
            for (int32_t k = 1; k <= i - 1; ++k) s -= l[(i - 1) + (k - 1) * ld] * bc[k - 1];
            bc[i - 1] = s / l[(i - 1) + (i - 1) * ld];
        }
    }
}

void ts_post8_(const double *l, const int32_t *n_, const int32_t *ldl_, double *b, const int32_t *nrow,
               const int32_t *ldb_) {
    const int32_t n = *n_;
    const long ldl = *ldl_, ldb = *ldb_;
    for (int32_t r = 0; r < *nrow; ++r)
        for (int32_t j = 1; j <= n; ++j) {
            // Solves X L' = B one row of B at a time, left to right, as column j needs the solved
            // columns before it.
            double s = b[r + (j - 1) * ldb];
            for (int32_t k = 1; k <= j - 1; ++k) s -= l[(j - 1) + (k - 1) * ldl] * b[r + (k - 1) * ldb];
            b[r + (j - 1) * ldb] = s / l[(j - 1) + (j - 1) * ldl];
        }
}

void arback8_(const double *l, const int32_t *n_, const int32_t *ldl_, double *b, const int32_t *nrow,
              const int32_t *ldb_) {
    const int32_t n = *n_;
    const long ldl = *ldl_, ldb = *ldb_;
    for (int32_t r = 0; r < *nrow; ++r)
        for (int32_t j = n; j >= 1; --j) {
            // Solves X L = B, so it runs from the last column back: column j needs the solved
            // columns after it.
            double s = b[r + (j - 1) * ldb];
            for (int32_t k = j + 1; k <= n; ++k) s -= b[r + (k - 1) * ldb] * l[(k - 1) + (j - 1) * ldl];
            b[r + (j - 1) * ldb] = s / l[(j - 1) + (j - 1) * ldl];
        }
}

}  // extern "C"
