// The single-precision SVD.  The reflections are kept in x (columns below
// the diagonal, rows right of the superdiagonal) with their norms in w1 and
// w2; the bidiagonal is diagonalised in d and w3 while U and V collect the
// rotations, and the reflections are applied to them last.  Not LINPACK's
// ssvdc_: its absolute tolerance, shift and late back-transformation give
// other results, so the two stay apart.
#include "stats/classic/svd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/classic.h"

// d is declared with p values: enough for either shape (S callers of a wide
// matrix give a few values more than the routine writes).
KELB_ARG_SIGNATURES(classic_svd_signatures) = {
    {"svd_", "x:real[n*p] n:int p:int u:real[n*nu] nu:int d:real[p] v:real[p*nv] nv:int"},
    {"svd2_", "x:real[n*p] n:int p:int u:real[n*nu] nu:int d:real[p] v:real[p*nv] nv:int w1:real[n] w2:real[n] "
              "w3:real[n]"},
};

namespace {

constexpr float zero_norm = 9.8607613e-32f;  // 2^-103: a squared norm below it is a zero column or row
constexpr float precision = 1.2e-7f;
// Sweeps allowed for one singular value before the iteration is given up.
constexpr int most_sweeps = 30;

float sign_of(float x) { return x < 0 ? -1.0f : 1.0f; }

float hypot_scaled(float a, float b) {
    float m = std::max(std::fabs(a), std::fabs(b));
    if (m == 0) return 0;
    float small = std::min(std::fabs(a), std::fabs(b)) / m;
    return m * std::sqrt(1 + small * small);
}

// Columns a and b (1-based) of a matrix of leading dimension ld, rows 1..rows:
// (y, z) becomes (c y + s z, c z - s y).
void rotate(float *m, long ld, long rows, long a, long b, float c, float s) {
    float *ya = m + (a - 1) * ld, *zb = m + (b - 1) * ld;
    for (long i = 0; i < rows; i++) {
        float y = ya[i], z = zb[i];
        ya[i] = c * y + s * z;
        zb[i] = c * z - s * y;
    }
}

void check_shape(int32_t n, int32_t p, int32_t nu, int32_t nv) {
    int32_t k = std::min(n, p);
    if (n < 1 || p < 1) rtl_abort("Error: svd: the matrix has no rows or no columns");
    if ((nu != 0 && (nu < k || nu > n)) || (nv != 0 && (nv < k || nv > p)))
        rtl_abort("Error: svd: the numbers of singular vectors wanted must be 0 or lie between min(n, p) and the "
                  "matrix's dimension");
}

}  // namespace

void svd2_(float *x, const int32_t *n_, const int32_t *p_, float *u, const int32_t *nu_, float *d, float *v,
           const int32_t *nv_, float *w1, float *w2, float *w3) {
    const long n = *n_, p = *p_, nu = *nu_, nv = *nv_;
    check_shape(*n_, *p_, *nu_, *nv_);
    if (n < p) rtl_abort("Error: svd2: needs at least as many rows as columns");
    auto X = [&](long i, long j) -> float & { return x[(i - 1) + (j - 1) * n]; };
    auto U = [&](long i, long j) -> float & { return u[(i - 1) + (j - 1) * n]; };
    auto V = [&](long i, long j) -> float & { return v[(i - 1) + (j - 1) * p]; };
    auto W1 = [&](long i) -> float & { return w1[i - 1]; };
    auto W2 = [&](long i) -> float & { return w2[i - 1]; };
    auto W3 = [&](long i) -> float & { return w3[i - 1]; };
    auto D = [&](long i) -> float & { return d[i - 1]; };

    // Bidiagonalisation: a column reflection, then a row reflection, each
    // followed by the sign change that leaves the bidiagonal non-negative.
    for (long k = 1; k <= p; k++) {
        float s = 0;
        for (long i = k; i <= n; i++) s += X(i, k) * X(i, k);
        W1(k) = 0;
        if (s > zero_norm) {
            float sigma = std::sqrt(s), before = X(k, k);
            W1(k) = sigma;
            X(k, k) = (sigma + std::fabs(before)) * sign_of(before);
            float scale = (std::fabs(before) + sigma) * sigma;
            for (long j = k + 1; j <= p; j++) {
                float f = 0;
                for (long i = k; i <= n; i++) f += X(i, k) * X(i, j);
                f /= scale;
                for (long i = k; i <= n; i++) X(i, j) -= f * X(i, k);
            }
            float flip = -sign_of(X(k, k));
            for (long j = k + 1; j <= p; j++) X(k, j) *= flip;
        }
        if (k < p) {
            s = 0;
            for (long j = k + 1; j <= p; j++) s += X(k, j) * X(k, j);
            W2(k + 1) = 0;
            if (s > zero_norm) {
                float tau = std::sqrt(s), before = X(k, k + 1);
                W2(k + 1) = tau;
                X(k, k + 1) = (tau + std::fabs(before)) * sign_of(before);
                float scale = (std::fabs(before) + tau) * tau;
                for (long i = k + 1; i <= n; i++) {
                    float f = 0;
                    for (long j = k + 1; j <= p; j++) f += X(k, j) * X(i, j);
                    f /= scale;
                    for (long j = k + 1; j <= p; j++) X(i, j) -= f * X(k, j);
                }
                float flip = -sign_of(X(k, k + 1));
                for (long i = k + 1; i <= n; i++) X(i, k + 1) *= flip;
            }
        }
    }
    W2(1) = 0;

    float tol = 0;
    for (long i = 1; i <= p; i++) {
        D(i) = W1(i);
        W3(i) = W2(i);
        tol = std::max(tol, D(i) + W3(i));
    }
    tol *= precision;
    for (long j = 1; j <= nu; j++)
        for (long i = 1; i <= n; i++) U(i, j) = i == j ? 1.0f : 0.0f;
    for (long j = 1; j <= nv; j++)
        for (long i = 1; i <= p; i++) V(i, j) = i == j ? 1.0f : 0.0f;

    // Diagonalisation, from the last value up.
    for (long k = p; k >= 1; k--) {
        for (int sweeps = 0;; sweeps++) {
            long l = k;
            bool cancel = false;
            for (; l >= 1; l--) {
                if (std::fabs(W3(l)) <= tol) break;
                if (std::fabs(D(l - 1)) <= tol) {
                    cancel = true;
                    break;
                }
            }
            if (cancel) {
                float c = 0, s = 1;
                for (long i = l; i <= k; i++) {
                    float f = s * W3(i);
                    W3(i) = c * W3(i);
                    if (std::fabs(f) <= tol) break;
                    float g = D(i), h = std::sqrt(f * f + g * g);
                    D(i) = h;
                    c = g / h;
                    s = -f / h;
                    if (nu > 0) rotate(u, n, p, l - 1, i, c, s);
                }
            }
            float z = D(k);
            if (l == k) {
                if (z < 0) {
                    D(k) = -z;
                    for (long i = 1; i <= p && nv > 0; i++) V(i, k) = -V(i, k);
                }
                break;
            }
            if (sweeps == most_sweeps) {
                std::string line = "Error: svd: singular value " + std::to_string(k) + " did not converge in " +
                                   std::to_string(most_sweeps) + " sweeps";
                rtl_abort(line.c_str());
            }
            // The shift from the trailing 2-by-2 block.  The split test
            // leaves d(k - 1), w3(k) and d(l) above the tolerance here.
            float x0 = D(l), y = D(k - 1), g = W3(k - 1), h = W3(k);
            float f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
            g = std::sqrt(f * f + 1);
            f = ((x0 - z) * (x0 + z) + h * (y / (f + g * sign_of(f)) - h)) / x0;
            float c = 1, s = 1;
            for (long i = l + 1; i <= k; i++) {
                g = W3(i);
                y = D(i);
                h = s * g;
                g = c * g;
                z = hypot_scaled(f, h);
                W3(i - 1) = z;
                if (z != 0) {
                    c = f / z;
                    s = h / z;
                } else {
                    c = 1;
                    s = 0;
                }
                f = x0 * c + g * s;
                g = g * c - x0 * s;
                h = y * s;
                y = y * c;
                if (nv > 0) rotate(v, p, p, i - 1, i, c, s);
                z = hypot_scaled(f, h);
                D(i - 1) = z;
                if (z != 0) {
                    c = f / z;
                    s = h / z;
                }
                f = c * g + s * y;
                x0 = c * y - s * g;
                if (nu > 0) rotate(u, n, p, i - 1, i, c, s);
            }
            W3(l) = 0;
            W3(k) = f;
            D(k) = x0;
        }
    }

    // Decreasing order; the first of equal values stays first.
    for (long i = 1; i <= p; i++) {
        long j = i;
        float best = -1;
        for (long m = i; m <= p; m++)
            if (D(m) > best) {
                best = D(m);
                j = m;
            }
        if (j == i) continue;
        std::swap(D(i), D(j));
        for (long r = 1; r <= p && nv > 0; r++) std::swap(V(r, i), V(r, j));
        for (long r = 1; r <= p && nu > 0; r++) std::swap(U(r, i), U(r, j));
    }

    if (nu > 0)
        for (long k = p; k >= 1; k--) {
            if (W1(k) == 0) continue;
            float flip = -sign_of(X(k, k));
            for (long j = 1; j <= nu; j++) U(k, j) *= flip;
            float scale = std::fabs(X(k, k)) * W1(k);
            for (long j = 1; j <= nu; j++) {
                float f = 0;
                for (long i = k; i <= n; i++) f += X(i, k) * U(i, j);
                f /= scale;
                for (long i = k; i <= n; i++) U(i, j) -= f * X(i, k);
            }
        }
    if (nv > 0 && p > 1)
        for (long k = p - 1; k >= 1; k--) {
            if (W2(k + 1) == 0) continue;
            float flip = -sign_of(X(k, k + 1));
            for (long j = 1; j <= nv; j++) V(k + 1, j) *= flip;
            float scale = std::fabs(X(k, k + 1)) * W2(k + 1);
            for (long j = 1; j <= nv; j++) {
                float f = 0;
                for (long i = k + 1; i <= p; i++) f += X(k, i) * V(i, j);
                f /= scale;
                for (long i = k + 1; i <= p; i++) V(i, j) -= f * X(k, i);
            }
        }
}

void svd_(float *x, const int32_t *n, const int32_t *p, float *u, const int32_t *nu, float *d, float *v,
          const int32_t *nv) {
    check_shape(*n, *p, *nu, *nv);
    const long cells = static_cast<long>(*n) * *p;
    for (long i = 0; i < cells; i++)
        if (!std::isfinite(x[i])) rtl_abort("Error: svd: the matrix holds missing, infinite or undefined values");
    int32_t rows = *n, cols = *p;
    const int32_t *left = nu, *right = nv;
    float *uu = u, *vv = v;
    if (rows < cols) {
        // Factor the transpose: its left vectors are the right ones of x.
        int32_t r = rows, c = cols;
        transr_(x, &r, &c);
        std::swap(rows, cols);
        std::swap(left, right);
        std::swap(uu, vv);
    }
    const int32_t real_mode = 3, work = 3 * rows, one = 1;
    float *w = reinterpret_cast<float *>(item_address(jstkgt_(&work, &real_mode)));
    svd2_(x, &rows, &cols, uu, left, d, vv, right, w, w + rows, w + 2 * rows);
    jstkrl_(&one);
}
