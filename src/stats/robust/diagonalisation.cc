// Simultaneous diagonalisation: each sweep rotates every pair of columns of
// B by a 2 by 2 rotation chosen from the pair's congruences of the k
// matrices; at the end every matrix is replaced by B' A B.
#include "stats/robust/diagonalisation.h"

#include <cmath>
#include <vector>

#include "ffi/ffi_types.h"

KELB_ARG_SIGNATURES(robust_diagonalisation_signatures) = {
    {"falg", "A:dbl[p*p*k] n:dbl[k] B:dbl[p*p] eps:dbl[1] eps2:dbl[1] method:int[1] p:int k:int maxit:int[1] "
             "status:int[1]"},
};

namespace {

constexpr double PI = 3.14159265358979323846;

// C = H' M H for the p by p M and p by m H (C m by m, the lower triangle
// computed and mirrored).
void congruence(const double *M, const double *H, long p, long m, double *C) {
    std::vector<double> W(static_cast<size_t>(m * p));
    for (long c = 0; c < p; c++)
        for (long r = 0; r < m; r++) {
            double s = 0;
            for (long t = 0; t < p; t++) s += H[t + r * p] * M[t + c * p];
            W[static_cast<size_t>(r + c * m)] = s;
        }
    for (long r = 0; r < m; r++)
        for (long c = 0; c <= r; c++) {
            double s = 0;
            for (long t = 0; t < p; t++) s += W[static_cast<size_t>(r + t * m)] * H[t + c * p];
            C[r + c * m] = C[c + r * m] = s;
        }
}

struct rotation {
    double c = 1, s = 0;
};

// The Flury-Gautschi fixed point for one pair; false when a 2 by 2 matrix
// is not positive definite (q then keeps what it had).
bool flury_gautschi(const std::vector<double> &T, const double *n, long k, double eps2, rotation &q) {
    double c = 1, s = 0;
    const int iterations = k == 1 ? 1 : 10;
    std::vector<double> w(static_cast<size_t>(k));
    for (int it = 0; it < iterations; it++) {
        const double s_old = s;
        for (long i = 0; i < k; i++) {
            const double *t = &T[static_cast<size_t>(4 * i)];
            const double d1 = c * c * t[0] + 2 * c * s * t[2] + s * s * t[3];
            const double d2 = s * s * t[0] + c * c * t[3] - 2 * c * s * t[1];
            if (d1 <= 0 || d2 <= 0) return false;
            w[static_cast<size_t>(i)] = (d1 - d2) * n[i] / (d1 * d2);
        }
        double m[4] = {0, 0, 0, 0};
        for (long i = 0; i < k; i++)
            for (int e = 0; e < 4; e++) m[e] += w[static_cast<size_t>(i)] * T[static_cast<size_t>(4 * i + e)];
        const double m11 = m[0], m12 = m[2], m22 = m[3];
        // lambda - m11 for the larger eigenvalue lambda, without the
        // cancellation of (m22 - m11)/2 + root when m11 > m22: taken
        // directly, a small m12 is lost in the root and the step stops
        // short of the fixed point.
        const double half = (m22 - m11) / 2, root = std::sqrt(m12 * m12 + half * half);
        const double gap = half >= 0 ? half + root : m12 * m12 / (root - half);
        const double r = std::sqrt(m12 * m12 + gap * gap);
        double col1[2] = {1, 0}, col2[2] = {0, 1};
        if (r >= 1e-10) {
            col1[0] = m12 / r, col1[1] = gap / r;
            col2[0] = -gap / r, col2[1] = m12 / r;
        }
        const double *pick = std::fabs(col2[0]) > std::fabs(col1[0]) ? col2 : col1;
        c = std::fabs(pick[0]);
        s = pick[0] < 0 ? -pick[1] : pick[1];
        q.c = c;
        q.s = s;
        if (std::fabs(s - s_old) < eps2) break;
    }
    return true;
}

rotation least_squares_angle(const std::vector<double> &T, const double *n, long k, double eps2) {
    double a = 0, b = 0;
    for (long i = 0; i < k; i++) {
        const double *t = &T[static_cast<size_t>(4 * i)];
        const double h = (t[3] - t[0]) / 2;
        a += n[i] * (h * h - t[2] * t[2]);
        b += n[i] * h * t[2];
    }
    double theta = 0;
    if (std::fabs(b) >= eps2 && std::fabs(a) >= eps2) {
        theta = std::atan(-2 * b / a) / 4;
        if (b > 0 && a < 0) theta -= PI / 4;
        else if (b < 0 && a < 0) theta += PI / 4;
    } else {
        if (a <= -eps2) theta = -PI / 4;
        if (b >= eps2) theta = -PI / 8;
        if (b <= -eps2) theta = PI / 8;
    }
    return {std::cos(theta), std::sin(theta)};
}

}  // namespace

extern "C" {

void falg(double *A, const double *n, double *B, double *eps, const double *eps2, const int32_t *method,
          const int32_t *p_, const int32_t *k_, int32_t *maxit, int32_t *status) {
    const long p = *p_, k = *k_, pp = p * p;
    *status = FALG_CONVERGED;
    std::vector<double> saved(static_cast<size_t>(pp)), H(static_cast<size_t>(2 * p)), T(static_cast<size_t>(4 * k));
    rotation q;
    double change = 0;
    int32_t count = 0;
    for (;;) {
        saved.assign(B, B + pp);
        for (long j = 0; j + 1 < p; j++)
            for (long l = j + 1; l < p; l++) {
                for (long t = 0; t < p; t++) {
                    H[static_cast<size_t>(t)] = B[t + j * p];
                    H[static_cast<size_t>(t + p)] = B[t + l * p];
                }
                for (long i = 0; i < k; i++) congruence(A + i * pp, H.data(), p, 2, &T[static_cast<size_t>(4 * i)]);
                if (*method != 0) {
                    if (!flury_gautschi(T, n, k, *eps2, q)) *status = FALG_NOT_POSITIVE;
                } else {
                    q = least_squares_angle(T, n, k, *eps2);
                }
                for (long t = 0; t < p; t++) {
                    const double bj = H[static_cast<size_t>(t)], bl = H[static_cast<size_t>(t + p)];
                    B[t + j * p] = q.c * bj + q.s * bl;
                    B[t + l * p] = -q.s * bj + q.c * bl;
                }
            }
        change = 0;
        for (long e = 0; e < pp; e++) change = std::fmax(change, std::fabs(B[e] - saved[static_cast<size_t>(e)]));
        if (change < *eps) break;
        const bool again = count < *maxit && *status == FALG_CONVERGED;
        count++;
        if (!again) break;
    }
    if (change >= *eps && *status == FALG_CONVERGED) *status = FALG_SWEEP_LIMIT;
    std::vector<double> C(static_cast<size_t>(pp));
    for (long i = 0; i < k; i++) {
        congruence(A + i * pp, B, p, p, C.data());
        for (long e = 0; e < pp; e++) A[i * pp + e] = C[static_cast<size_t>(e)];
    }
    *eps = change;
    *maxit = count;
}

}  // extern "C"
