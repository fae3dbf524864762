// The generalized Cholesky decomposition, solve and inverse of the survival
// fits, full and block-diagonal.  Nothing allocates but S_dmatrix; a
// diagonal element that is not a number is a singular (zero) pivot: the
// comparisons below are written so that NaN falls on the singular side.
// Not the R'R kernel of numerical/linpack: L D L' needs no square root and
// keeps going past singular pivots, counting the rank.
#include "stats/survival/cholesky.h"

#include "S.h"

// Factors symmetric matrices held as row pointers, then solves with the factor or turns it into a
// generalized inverse, overwriting the same storage at each stage. The factor leaves unit L below
// the diagonal and D on it; a solve or an inversion must follow the factoring, and a solve must
// come before the inversion, which destroys the factor. A zero on the diagonal is the signal by
// which the later stages recognise a singular term. The block routines follow the same path but
// keep the leading diagonal in a vector, with column i + sparse holding the diagonal of dense row
// i.
double **S_dmatrix(double *data, int32_t row_length, int32_t row_count) {
    auto **rows = static_cast<double **>(S_alloc(row_count > 0 ? row_count : 1, sizeof(double *), S_evaluator));
    for (int64_t i = 0; i < row_count; i++) rows[i] = data + i * static_cast<int64_t>(row_length);
    return rows;
}

void mirror_upper(double **m, int32_t n) {
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = i + 1; j < n; j++) m[j][i] = m[i][j];
}

namespace {

// Is the pivot usable?  NaN is not.
inline bool usable(double pivot, double eps) { return pivot >= eps; }

// Counts a refused pivot: clearly negative ones make the matrix indefinite.
inline void refuse(double pivot, double eps, int32_t &sign) {
    // The margin of 8 eps lets rounding pass: with eps 1e-7, a pivot of -5e-7 is only singular,
    // while -1e-6 turns the sign for good.
    if (pivot < -8 * eps) sign = -1;
}

// Eliminates below the accepted pivot of row i among rows i+1..k-1, whose
// elements for these terms start at column off.
void eliminate(double **m, int32_t i, int32_t k, int32_t off, double pivot) {
    const int32_t p = i + off;
    // Column p of the rows below j must still be undivided when row j uses it, so each row is
    // scaled only on its own turn. For rows (4 2) and (2 5), t is 0.5 and the second pivot becomes
    // 5 - 0.25 * 4 = 4.
    for (int32_t j = i + 1; j < k; j++) {
        const double t = m[j][p] / pivot;
        m[j][p] = t;
        m[j][j + off] -= t * t * pivot;
        for (int32_t l = j + 1; l < k; l++) m[l][j + off] -= t * m[l][p];
    }
}

}  // namespace

int32_t S_cholesky2(double **m, int32_t n, double toler) {
    double eps = 0;
    for (int32_t i = 0; i < n; i++) {
        if (m[i][i] > eps) eps = m[i][i];
        // The factor is built in the lower triangle, so the upper one and its input values survive
        // until S_chinv2 writes there.
        for (int32_t j = i + 1; j < n; j++) m[j][i] = m[i][j];
    }
    eps *= toler;
    int32_t rank = 0, sign = 1;
    for (int32_t i = 0; i < n; i++) {
        const double pivot = m[i][i];
        if (!usable(pivot, eps)) {
            m[i][i] = 0;
            refuse(pivot, eps, sign);
            continue;
        }
        rank++;
        eliminate(m, i, n, 0, pivot);
    }
    return rank * sign;
}

// Forward substitution with L, then division by D and back substitution with L' in one loop. With
// the factor L21 = 0.5, D = (4, 4) and y = (8, 8), the first pass gives (8, 4) and the second
// (1.5, 1).
void S_chsolve2(double **m, int32_t n, double *y) {
    for (int32_t i = 0; i < n; i++) {
        double t = y[i];
        for (int32_t j = 0; j < i; j++) t -= y[j] * m[i][j];
        y[i] = t;
    }
    for (int32_t i = n - 1; i >= 0; i--) {
        if (m[i][i] == 0 || m[i][i] != m[i][i]) {
            y[i] = 0;
            continue;
        }
        double t = y[i] / m[i][i];
        for (int32_t j = i + 1; j < n; j++) t -= y[j] * m[j][i];
        y[i] = t;
    }
}

void S_chinv2(double **m, int32_t n) {
    // This loop replaces D by its reciprocal and L by its inverse F, still in the lower triangle;
    // the next one forms F' D^-1 F in the upper.
    for (int32_t i = 0; i < n; i++) {
        if (!(m[i][i] > 0)) continue;
        m[i][i] = 1 / m[i][i];
        for (int32_t j = i + 1; j < n; j++) {
            m[j][i] = -m[j][i];
            for (int32_t l = 0; l < i; l++) m[j][l] += m[j][i] * m[i][l];
        }
    }
    for (int32_t i = 0; i < n; i++) {
        if (m[i][i] == 0 || m[i][i] != m[i][i]) {
            for (int32_t j = 0; j < i; j++) m[j][i] = 0;
            for (int32_t j = i; j < n; j++) m[i][j] = 0;
            continue;
        }
        for (int32_t j = i + 1; j < n; j++) {
            // Row j's diagonal is still 1/D here because rows are finished in ascending order.
            // With F21 = -0.5 and both reciprocals 0.25, t is -0.125 and the first diagonal
            // element becomes 0.25 + 0.0625 = 0.3125.
            const double t = m[j][i] * m[j][j];
            m[i][j] = t;
            for (int32_t l = i; l < j; l++) m[i][l] += t * m[j][l];
        }
    }
}

// Unlike S_cholesky2, this reads the dense block from its diagonal and lower triangle and copies
// nothing across, so the caller must have filled that half.
int32_t S_cholesky3(double **m, int32_t n, int32_t sparse, double *diag, double toler) {
    const int32_t k = n - sparse;
    double eps = 0;
    for (int32_t i = 0; i < sparse; i++)
        if (diag[i] > eps) eps = diag[i];
    for (int32_t i = 0; i < k; i++)
        if (m[i][i + sparse] > eps) eps = m[i][i + sparse];
    eps *= toler;
    int32_t rank = 0, sign = 1;
    for (int32_t i = 0; i < sparse; i++) {
        const double pivot = diag[i];
        if (!usable(pivot, eps)) {
            for (int32_t j = 0; j < k; j++) m[j][i] = 0;
            refuse(pivot, eps, sign);
            continue;
        }
        rank++;
        // Sparse terms have no elements in common, so a sparse pivot changes only the dense rows.
        for (int32_t j = 0; j < k; j++) {
            const double t = m[j][i] / pivot;
            m[j][i] = t;
            m[j][j + sparse] -= t * t * pivot;
            for (int32_t l = j + 1; l < k; l++) m[l][j + sparse] -= t * m[l][i];
        }
    }
    for (int32_t i = 0; i < k; i++) {
        const int32_t p = i + sparse;
        const double pivot = m[i][p];
        if (!usable(pivot, eps)) {
            for (int32_t j = i; j < k; j++) m[j][p] = 0;
            refuse(pivot, eps, sign);
            continue;
        }
        rank++;
        eliminate(m, i, k, sparse, pivot);
    }
    return rank * sign;
}

void S_chsolve3(double **m, int32_t n, int32_t sparse, const double *diag, double *y) {
    const int32_t k = n - sparse;
    // The sparse part of y needs no forward step, since L is the identity there.
    for (int32_t i = 0; i < k; i++) {
        double t = y[i + sparse];
        for (int32_t j = 0; j < sparse; j++) t -= y[j] * m[i][j];
        for (int32_t j = 0; j < i; j++) t -= y[j + sparse] * m[i][j + sparse];
        y[i + sparse] = t;
    }
    for (int32_t i = k - 1; i >= 0; i--) {
        const double d = m[i][i + sparse];
        if (d == 0 || d != d) {
            y[i + sparse] = 0;
            continue;
        }
        double t = y[i + sparse] / d;
        for (int32_t j = i + 1; j < k; j++) t -= y[j + sparse] * m[j][i + sparse];
        y[i + sparse] = t;
    }
    // Sparse terms come last: each depends on the finished dense solutions and on no other sparse
    // one.
    for (int32_t i = sparse - 1; i >= 0; i--) {
        if (diag[i] == 0 || diag[i] != diag[i]) {
            y[i] = 0;
            continue;
        }
        double t = y[i] / diag[i];
        for (int32_t j = 0; j < k; j++) t -= y[j + sparse] * m[j][i];
        y[i] = t;
    }
}

void S_chinv3(double **m, int32_t n, int32_t sparse, double *diag) {
    const int32_t k = n - sparse;
    for (int32_t i = 0; i < sparse; i++) {
        if (!(diag[i] > 0)) continue;
        diag[i] = 1 / diag[i];
        for (int32_t j = 0; j < k; j++) m[j][i] = -m[j][i];
    }
    for (int32_t i = 0; i < k; i++) {
        const int32_t p = i + sparse;
        if (!(m[i][p] > 0)) continue;
        m[i][p] = 1 / m[i][p];
        for (int32_t j = i + 1; j < k; j++) {
            m[j][p] = -m[j][p];
            // Running l up to p takes in the sparse columns as well as the earlier dense ones, so
            // the whole row of the inverse of L is updated.
            for (int32_t l = 0; l < p; l++) m[j][l] += m[j][p] * m[i][l];
        }
    }
}

void S_chprod3(double **m, int32_t n, int32_t sparse) {
    const int32_t k = n - sparse;
    for (int32_t i = 0; i < k; i++) {
        // Expects the reciprocals and inverted L that S_chinv3 leaves; a zero here clears the
        // term's row and column in the upper dense block.
        const double d = m[i][i + sparse];
        if (d == 0 || d != d) {
            for (int32_t j = 0; j < i; j++) m[j][i + sparse] = 0;
            for (int32_t j = i + sparse; j < n; j++) m[i][j] = 0;
            continue;
        }
        for (int32_t j = i + 1; j < k; j++) {
            const double t = m[j][i + sparse] * m[j][j + sparse];
            m[i][j + sparse] = t;
            for (int32_t l = i; l < j; l++) m[i][l + sparse] += t * m[j][l + sparse];
        }
    }
}
