// Coefficient covariances of MM regression (see mm_covariance.h).
#include "stats/robust/mm_covariance.h"

#include <cmath>
#include <limits>
#include <utility>

#include "ffi/ffi_types.h"
#include "stats/robust/mm_losses.h"

// Builds coefficient covariances as packed lower triangles, along two routes. s_ktasmm_ starts
// from the data: it forms X'X, then factors, inverts and multiplies back through s_mchlmm_,
// s_minvmm_ and s_mtt1mm_. s_kiasmm_ starts from an upper triangular factor already in xt, and
// s_kfasmm_ then carries such a covariance through the stored reflections and column interchanges.
// s_kffamm_ derives a scalar factor from the residuals by way of s_facsmm_. Scale factors that are
// not positive mean no scaling.
KELB_ARG_SIGNATURES(robust_mm_covariance_signatures) = {
    {"s_ktasmm_",
     "x:dbl[mdx*np] n:int np:int mdx:int{n:mdx} ncov:int tau:dbl[1] "
     "f:dbl[1] a:dbl[np*(np+1)/2] "
     "cov:dbl[np*(np+1)/2] info:int[1]"},
    {"s_kiasmm_",
     "xt:dbl[mdx*np] k:int{0:np} np:int mdx:int{k:mdx} ncov:int fu:dbl[1] "
     "fb:dbl[1] cov:dbl[np*(np+1)/2]"},
    {"s_kfasmm_",
     "xt:dbl[mdx*np] cov:dbl[np*(np+1)/2] k:int{0:np} np:int mdx:int{k:mdx} "
     "ncov:int f:dbl[1] work:dbl[np] "
     "sg:dbl[np] ip:int[np]{1:np}"},
    {"s_kffamm_", "rs:dbl[n] n:int np:int sigma:dbl[1] fh:dbl[1] ipsi:int[1] c:dbl[1]"},
    {"s_mchlmm_", "a:dbl[n*(n+1)/2] n:int nn:any info:int[1]"},
    {"s_minvmm_", "a:dbl[n*(n+1)/2] n:int nn:any tau:dbl[1] info:int[1]"},
    {"s_mtt1mm_", "a:dbl[n*(n+1)/2] b:dbl[n*(n+1)/2] n:int nn:any"},
    {"s_exchmm_", "s:dbl[np*(np+1)/2] np:int ncov:any i:int[1] j:int[1]"},
    {"s_vsvmm_",
     "lpivot:int[1]{1:m} l1:int[1] m:int u:dbl[max(1,(m-1)*iue+1)] iue:int[1] up:dbl[1] "
     "s:dbl[m*(m+1)/2] ncov:any "
     "work:dbl[m]"},
    {"s_facsmm_",
     "rs:dbl[n] n:int np:int sigma:dbl[1] tl:dbl[1] kappa:dbl[1] "
     "v:dbl[1] ipsi:int[1] c:dbl[1]"},
};

namespace {

// Position (zero-based) of (i, j), one-based, in the packed lower triangle.
int64_t packed(int64_t i, int64_t j) {
    // The matrix is symmetric, so either order of the indices finds the same entry: (3, 2) and (2,
    // 3) both give 3 + 2 - 1 = 4.
    if (j > i) std::swap(i, j);
    return i * (i - 1) / 2 + j - 1;
}

void scale(double *cov, int64_t ncov, double f) {
    for (int64_t l = 0; l < ncov; l++) cov[l] *= f;
}

}  // namespace

extern "C" {

void s_mchlmm_(double *a, const int32_t *n_, const int32_t *, int32_t *info) {
    const int64_t n = *n_;
    // Cholesky factor L, row by row over the input; each entry uses only finished ones. The packed
    // 4, 2, 5 becomes 2, 1, 2, the last from sqrt(5 - 1).
    for (int64_t i = 1; i <= n; i++) {
        for (int64_t j = 1; j < i; j++) {
            double s = a[packed(i, j)];
            for (int64_t l = 1; l < j; l++) s -= a[packed(i, l)] * a[packed(j, l)];
            a[packed(i, j)] = s / a[packed(j, j)];
        }
        double d = a[packed(i, i)];
        for (int64_t l = 1; l < i; l++) d -= a[packed(i, l)] * a[packed(i, l)];
        // Negated so that a NaN pivot fails too. info is the row that failed, and the rows above
        // it already hold the factor.
        if (!(d > 0)) {
            *info = static_cast<int32_t>(i);
            return;
        }
        a[packed(i, i)] = std::sqrt(d);
    }
    *info = 0;
}

void s_minvmm_(double *a, const int32_t *n_, const int32_t *, const double *tau, int32_t *info) {
    const int64_t n = *n_;
    // All diagonals are tested before anything is changed, so a refusal leaves the factor intact.
    for (int64_t i = 1; i <= n; i++)
        if (!(std::fabs(a[packed(i, i)]) > *tau)) {
            *info = 1;
            return;
        }
    for (int64_t i = 1; i <= n; i++) a[packed(i, i)] = 1 / a[packed(i, i)];
    // Row i of L^-1 below the diagonal, left to right: each entry needs
    // the rows above (already inverted) and row i of L to its right (still
    // the factor).
    for (int64_t i = 2; i <= n; i++)
        for (int64_t j = 1; j < i; j++) {
            double s = 0;
            // For the factor 2, 1, 2 the diagonal is already 0.5, 0.5, so s = 1 * 0.5 and the
            // entry becomes -0.5 * 0.5 = -0.25.
            for (int64_t l = j; l < i; l++) s += a[packed(i, l)] * a[packed(l, j)];
            a[packed(i, j)] = -s * a[packed(i, i)];
        }
    *info = 0;
}

void s_mtt1mm_(const double *a, double *b, const int32_t *n_, const int32_t *) {
    const int64_t n = *n_;
    for (int64_t i = 1; i <= n; i++)
        for (int64_t j = 1; j <= i; j++) {
            double s = 0;
            // Multiplies the transposed inverse factor by itself, giving the inverse of the matrix
            // first factored. The sum starts at l = i because the triangle is zero above. From
            // 0.5, -0.25, 0.5 come 0.3125, -0.125, 0.25, the inverse of 4, 2, 5.
            for (int64_t l = i; l <= n; l++) s += a[packed(l, i)] * a[packed(l, j)];
            b[packed(i, j)] = s;
        }
}

void s_ktasmm_(const double *x, const int32_t *n, const int32_t *np_, const int32_t *mdx, const int32_t *,
               const double *tau, const double *f, double *a, double *cov, int32_t *info) {
    const int64_t np = *np_, ncov = np * (np + 1) / 2, ld = *mdx;
    for (int64_t i = 1; i <= np; i++)
        for (int64_t j = 1; j <= i; j++) {
            double s = 0;
            for (int64_t l = 0; l < *n; l++) s += x[l + (i - 1) * ld] * x[l + (j - 1) * ld];
            cov[packed(i, j)] = s;
        }
    // A failed factor or inverse leaves no partial numbers behind.
    auto refuse = [&](int32_t code) {
        *info = code;
        for (int64_t l = 0; l < ncov; l++) cov[l] = std::numeric_limits<double>::quiet_NaN();
    };
    // cov serves as workspace here: X'X goes in and its factor comes out.
    s_mchlmm_(cov, np_, nullptr, info);
    if (*info != 0) return refuse(*info);
    // The factor moves to a, which is inverted there and returned so, leaving cov free to receive
    // the product.
    for (int64_t l = 0; l < ncov; l++) a[l] = cov[l];
    s_minvmm_(a, np_, nullptr, tau, info);
    if (*info != 0) return refuse(MM_COV_SINGULAR);
    s_mtt1mm_(a, cov, np_, nullptr);
    if (*f > 0) scale(cov, ncov, *f);
}

void s_kiasmm_(double *xt, const int32_t *k_, const int32_t *np_, const int32_t *mdx, const int32_t *, const double *fu,
               const double *fb, double *cov) {
    const int64_t k = *k_, np = *np_, ld = *mdx, ncov = np * (np + 1) / 2;
    auto X = [&](int64_t i, int64_t j) -> double & { return xt[(i - 1) + (j - 1) * ld]; };
    // Keep a copy of R in cov, because the triangle in xt is about to be inverted in place.
    for (int64_t j = 1; j <= k; j++)
        for (int64_t i = 1; i <= j; i++) cov[packed(j, i)] = X(i, j);
    for (int64_t i = 1; i <= k; i++) X(i, i) = 1 / X(i, i);
    // Column j of R^-1 from the top down: each entry needs R's column j
    // below it, not yet overwritten.
    for (int64_t j = 2; j <= k; j++)
        for (int64_t i = 1; i < j; i++) {
            double s = 0;
            for (int64_t l = i; l < j; l++) s += X(i, l) * X(l, j);
            X(i, j) = -s * X(j, j);
        }
    for (int64_t i = 1; i <= k; i++)
        for (int64_t j = i; j <= k; j++) {
            double s = 0;
            // Entry (i, j) of R^-1 times its transpose needs only columns from j on, so going
            // rightwards along a row never reads an entry already replaced.
            for (int64_t l = j; l <= k; l++) s += X(i, l) * X(j, l);
            X(i, j) = s;
        }
    for (int64_t j = 1; j <= k; j++)
        for (int64_t i = 1; i <= j; i++) std::swap(cov[packed(j, i)], X(i, j));
    if (*fu > 0) scale(cov, k * (k + 1) / 2, *fu);
    // With rank k below np the coordinates past k get zero covariances and fb as variance; fu is
    // not applied to them.
    if (k < np) {
        for (int64_t l = k * (k + 1) / 2; l < ncov; l++) cov[l] = 0;
        for (int64_t i = k + 1; i <= np; i++) cov[packed(i, i)] = *fb;
    }
}

void s_exchmm_(double *s, const int32_t *np_, const int32_t *, const int32_t *i_, const int32_t *j_) {
    const int64_t np = *np_, i = *i_, j = *j_;
    if (i == j) return;
    for (int64_t l = 1; l <= np; l++)
        if (l != i && l != j) std::swap(s[packed(i, l)], s[packed(j, l)]);
    std::swap(s[packed(i, i)], s[packed(j, j)]);
}

void s_vsvmm_(const int32_t *lpivot_, const int32_t *l1_, const int32_t *m_, const double *u, const int32_t *iue,
              const double *up, double *s, const int32_t *, double *work) {
    const int64_t lpivot = *lpivot_, l1 = *l1_, m = *m_;
    if (l1 > m) return;
    const double ul = u[(lpivot - 1) * *iue];
    const double b = *up * ul;
    // A genuine reflection has b negative; otherwise it counts as the identity and s stays as it
    // is.
    if (b >= 0) return;
    // Q = I + v v' / b with v(lpivot) = up, v(l1..m) from u, else 0:
    // Q S Q = S + (v w' + w v') / b + (v'w) v v' / b^2 with w = S v.
    auto v = [&](int64_t i) { return i == lpivot ? *up : (i >= l1 ? u[(i - 1) * *iue] : 0.0); };
    double vw = 0;
    for (int64_t i = 1; i <= m; i++) {
        double w = 0;
        for (int64_t l = 1; l <= m; l++)
            if (v(l) != 0) w += s[packed(i, l)] * v(l);
        // All of S v must be stored before s changes, since every product needs the old matrix.
        work[i - 1] = w;
        vw += v(i) * w;
    }
    for (int64_t i = 1; i <= m; i++)
        for (int64_t j = 1; j <= i; j++)
            s[packed(i, j)] += (v(i) * work[j - 1] + work[i - 1] * v(j)) / b + vw * v(i) * v(j) / (b * b);
}

void s_kfasmm_(const double *xt, double *cov, const int32_t *k_, const int32_t *np_, const int32_t *mdx,
               const int32_t *ncov, const double *f, double *work, const double *sg, const int32_t *ip) {
    const int32_t k = *k_, np = *np_;
    if (k < np) {
        const int32_t k1 = k + 1;
        // Reflection j has its vector in row j of xt, columns k + 1 to np, which is why the stride
        // is mdx; its pivot element is in sg(j).
        for (int32_t j = 1; j <= k; j++) s_vsvmm_(&j, &k1, np_, &xt[j - 1], mdx, &sg[j - 1], cov, ncov, work);
    }
    // Interchanges are undone from last to first; in another order, overlapping ones would put
    // variances at the wrong coefficients.
    for (int32_t i = std::min(np, *mdx); i >= 1; i--)
        if (ip[i - 1] != i) s_exchmm_(cov, np_, ncov, &i, &ip[i - 1]);
    if (*f > 0) scale(cov, static_cast<int64_t>(np) * (np + 1) / 2, *f);
}

void s_facsmm_(const double *rs, const int32_t *n_, const int32_t *np_, const double *sigma, const double *tl,
               double *kappa, double *v, const int32_t *ipsi, const double *c) {
    const int64_t n = *n_, np = *np_;
    double s1 = 0, s2 = 0;
    for (int64_t i = 0; i < n; i++) {
        const double u = rs[i] / *sigma;
        const double p = s_psimm_(&u, ipsi, c);
        s1 += s_pspmm_(&u, ipsi, c);
        s2 += p * p;
    }
    const double m = s1 / static_cast<double>(n);
    double s3 = 0;
    // A second pass is needed because the spread of the psi derivative is taken about its mean m,
    // known only after the first.
    for (int64_t i = 0; i < n; i++) {
        const double u = rs[i] / *sigma;
        const double d = s_pspmm_(&u, ipsi, c) - m;
        s3 += d * d;
    }
    const double var = s3 / static_cast<double>(n);
    *v = s2;
    *kappa = 0;
    // With n = 10, np = 2, m = 0.5, var = 0.25 and s2 = 4, kappa = 1 + 0.5 / 2.5 = 1.2 and v = 4 /
    // 0.25 / 8 = 2. If m is not above tl, kappa stays 0 as a signal to the caller.
    if (m > *tl) {
        *kappa = 1 + static_cast<double>(np) * var / (static_cast<double>(n) * m * m);
        *v = s2 / (m * m) / static_cast<double>(n - np);
    }
}

void s_kffamm_(const double *rs, const int32_t *n, const int32_t *np, const double *sigma, double *fh,
               const int32_t *ipsi, const double *c) {
    *fh = 1;
    // As many coefficients as observations would make the divisor n - np zero, so the factor stays
    // 1.
    if (*np == *n) return;
    const double tl = 1e-10;
    double kappa = 0, v = 0;
    s_facsmm_(rs, n, np, sigma, &tl, &kappa, &v, ipsi, c);
    // The values 1.2 and 2 give 1.44 * 2 = 2.88. sigma only standardises the residuals; its square
    // is not part of fh.
    if (kappa != 0) *fh = kappa * kappa * v;
}

}  // extern "C"
