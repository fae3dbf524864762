// Variance components at given ratios s_k = sigma_k / sigma: the scaled
// factor R'R = W = I + S Z'Z S, the generalised cross-products A'V^-1 B
// through triangular solves against it (V = I + Z S^2 Z', never formed),
// the fixed effects at given variances, and the analytic derivatives of
// the criterion in the ratios gamma_k = s_k^2.
#include <S.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "stats/models/varcomp_kernels.h"

namespace varcomp {

// A negative m or q skips its check. Where m is given it counts the variances, one for each
// component plus the residual one. The column total matters most: column_ratios() and the loops
// over components index q-sized arrays by it.
void check_components(int ncomp, int m, const int32_t *ncol, long q) {
    evaluator_record *ev = S_evaluator;
    if (ncomp < 1) s_error(ev, "there must be at least one random component");
    if (m >= 0 && m != ncomp + 1)
        s_error(ev, "%d variances for %d components: expected %d", m, ncomp, ncomp + 1);
    long total = 0;
    for (int k = 0; k < ncomp; ++k) {
        if (ncol[k] < 1) s_error(ev, "random component %d has no columns", k + 1);
        total += ncol[k];
    }
    if (q >= 0 && total != q) s_error(ev, "the components have %ld columns, not %ld", total, q);
}

// With n of 0 the result is 0 and neither pointer is read, which lets the callers without fixed
// effects pass null arrays.
double dot(const double *a, const double *b, long n) {
    double s = 0;
    for (long i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

// Repeats each component's ratio over its columns: ncol = {2, 1} with s = {0.5, 2} gives {0.5,
// 0.5, 2}. The column counts must add up to q, or the writes run past the vector.
std::vector<double> column_ratios(int ncomp, const int32_t *ncol, const double *s, int q) {
    std::vector<double> r(q);
    int j = 0;
    for (int k = 0; k < ncomp; ++k)
        for (int c = 0; c < ncol[k]; ++c) r[j++] = s[k];
    return r;
}

// Solves R'b = S a, job 11 being LINPACK's code for a transposed upper triangular system. Since
// V^-1 = I - Z S W^-1 S Z', the dot product of two such solutions, for Z'A and Z'B, is exactly
// what has to be taken off A'B to give A'V^-1 B. A nonzero result is the index of a zero on the
// diagonal of R.
int32_t scaled_solve(const double *a, const std::vector<double> &sj, double *R, int32_t q, double *b) {
    for (int j = 0; j < q; ++j) b[j] = sj[j] * a[j];
    const int job = 11;
    int32_t info = 0;
    dtrsl_(R, &q, &q, b, &job, &info);
    return info;
}

// Expects R, N and u computed at the same ratios s, R by getsmw_() and the others by upxz_(). With
// p = 0 the arrays xtz, beta and N are not read and may be null. On a failed solve it returns
// early, with g filled only for the components already done.
void gradient(int p, int q, int ncomp, const int32_t *ncol, const double *xtz, const double *zty, const double *ztz,
              const double *s, double sig2, const double *beta, double *R, const double *N, const double *u,
              double *work, double *g, double *effects, int32_t *info) {
    const std::vector<double> sj = column_ratios(ncomp, ncol, s, q);
    int j = 0;
    for (int k = 0; k < ncomp; ++k) {
        double sum1 = 0, sum2 = 0;
        for (int c = 0; c < ncol[k]; ++c, ++j) {
            *info = scaled_solve(ztz + long(j) * q, sj, R, q, work);
            if (*info != 0) return;
            // Adds the diagonal entry j of Z'V^-1 Z, so that sum1 ends as the trace of the
            // component's block.
            sum1 += ztz[long(j) * q + j] - dot(work, work, q);
            // Builds entry j of Z'V^-1 (y - X beta): first the part of y, then the part of each
            // fixed effect taken off.
            double e = zty[j] - dot(u, work, q);
            for (int i = 0; i < p; ++i) e -= beta[i] * (xtz[long(j) * p + i] - dot(N + long(i) * q, work, q));
            if (effects) effects[j] = e;
            sum2 += e * e;
        }
        // This is twice the derivative of the criterion in gamma_k, the criterion being nobs
        // log(sigma) + log|W| / 2 + quad / (2 sig2). Code that combines g with Hessian entries has
        // to allow for the factor 2.
        g[k] = sum1 - sum2 / sig2;
    }
}

// Factors W at the ratios s, then forms X'V^-1 X beta, X'V^-1 y and the residual quadratic form at
// beta. It leaves R, N and u ready for gradient() at the same ratios. The quadratic form is
// written only on success.
int32_t generalised_point(int p, int q, int ncomp, const int32_t *ncol, const double *xtx, const double *xty,
                          const double *xtz, double yty, const double *zty, const double *ztz, const double *s,
                          const double *beta, double *R, double *N, double *u, double *xvx, double *xvxb,
                          double *xvy, double *rcond, double *quad) {
    int32_t info = 0;
    double rc = 1;
    // Here u is only scratch space for the condition estimate; upxz_() fills it with its real
    // content afterwards. The caller's rcond is lowered, not replaced, so it must come in
    // initialised and can gather the smallest value over several calls.
    getsmw_(&q, &ncomp, ncol, ztz, s, u, R, &rc, &info);
    *rcond = std::min(*rcond, rc);
    if (info != 0) return info;
    upxz_(&p, &q, &ncomp, ncol, nullptr, nullptr, xtz, zty, s, R, N, u, &info);
    if (info != 0) return info;
    std::vector<double> row(p);
    // This is y'V^-1 y. Adding beta'X'V^-1 X beta and taking off 2 beta'X'V^-1 y gives (y - X
    // beta)'V^-1 (y - X beta) without forming the residuals.
    double qf = yty - dot(u, u, q);
    for (int i = 0; i < p; ++i) {
        for (int j = 0; j < p; ++j) {
            row[j] = xtx[long(j) * p + i] - dot(N + long(i) * q, N + long(j) * q, q);
            // The matrix itself is optional: with a null xvx each row is used for the product with
            // beta and then overwritten.
            if (xvx) xvx[long(j) * p + i] = row[j];
        }
        xvxb[i] = dot(row.data(), beta, p);
        xvy[i] = xty[i] - dot(N + long(i) * q, u, q);
    }
    *quad = qf + dot(beta, xvxb, p) - 2 * dot(beta, xvy, p);
    return 0;
}

}  // namespace varcomp

namespace {

using varcomp::gradient;

using varcomp::column_ratios;
using varcomp::dot;
using varcomp::scaled_solve;

// Gradient, the packed Hessian entries in (gamma, v, beta) the routine
// owns, X'V^-1 Z, Z'V^-1 Z and e = Z'V^-1 r.
void hessian(int p, int q, int ncomp, int nvar, const int32_t *ncol, const double *xtz, const double *zty,
             const double *ztz, const double *s, double sig2, const double *beta, double *R, const double *N,
             const double *u, double *M, double *xvz, double *zvz, double *e, double *g, double *h,
             int32_t *info) {
    // Leaves the (v, v), (beta, v) and (beta, beta) entries of h untouched, since they need no
    // column of Z; coz_() and coxz_() fill them.
    const std::vector<double> sj = column_ratios(ncomp, ncol, s, q);
    // The triangle is stored row by row, so (3, 2) sits at 3 * 2 / 2 + 2 - 1 = 4. The gammas take
    // rows 1 to ncomp, v takes row nvar and the fixed effects follow.
    auto at = [](long a, long b) { return a * (a - 1) / 2 + b - 1; };  // packed (a, b), 1-based
    std::vector<int> first(ncomp + 1, 0);
    // Component k covers the columns first[k] up to but not including first[k + 1]: ncol = {2, 1}
    // gives 0, 2, 3.
    for (int k = 0; k < ncomp; ++k) first[k + 1] = first[k] + ncol[k];
    for (int k = 0; k < ncomp; ++k) {
        double sum1 = 0, sum2 = 0;
        for (int j = first[k]; j < first[k + 1]; ++j) {
            // The solutions for all columns are kept, because column j is combined with each
            // earlier column i below. Columns therefore have to be handled in rising order.
            double *mj = M + long(j) * q;
            *info = scaled_solve(ztz + long(j) * q, sj, R, q, mj);
            if (*info != 0) return;
            zvz[long(j) * q + j] = ztz[long(j) * q + j] - dot(mj, mj, q);
            sum1 += zvz[long(j) * q + j];
            // Only pairs with i < j are computed; writing both triangles lets the later loops read
            // any block of Z'V^-1 Z directly.
            for (int i = 0; i < j; ++i)
                zvz[long(j) * q + i] = zvz[long(i) * q + j] = ztz[long(j) * q + i] - dot(M + long(i) * q, mj, q);
            double t = 0;
            for (int i = 0; i < p; ++i) {
                const double x = xtz[long(j) * p + i] - dot(N + long(i) * q, mj, q);
                xvz[long(j) * p + i] = x;
                t += beta[i] * x;
            }
            e[j] = zty[j] - dot(u, mj, q) - t;
            sum2 += e[j] * e[j];
        }
        g[k] = sum1 - sum2 / sig2;
        // The mixed derivative in v and gamma_k at fixed ratios: differentiating -sum2 / (2 v) in
        // v gives sum2 / (2 v^2). Unlike g, the entries of h carry no factor 2.
        h[at(nvar, k + 1)] = 0.5 * (sum2 / sig2) / sig2;
    }
    // Starts only after the loop above has finished, as it reads e and Z'V^-1 Z across pairs of
    // components.
    for (int k = 0; k < ncomp; ++k)
        for (int l = 0; l <= k; ++l) {
            double quad = 0, frob = 0;
            for (int i = first[k]; i < first[k + 1]; ++i) {
                double row = 0;
                for (int j = first[l]; j < first[l + 1]; ++j) {
                    const double a = zvz[long(j) * q + i];
                    row += a * e[j];
                    frob += a * a;
                }
                quad += e[i] * row;
            }
            // For the block A of Z'V^-1 Z between components k and l, the entry is e_k'A e_l /
            // sig2 minus half the sum of the squares of A.
            h[at(k + 1, l + 1)] = quad / sig2 - 0.5 * frob;
        }
    for (int i = 0; i < p; ++i)
        for (int k = 0; k < ncomp; ++k) {
            double t = 0;
            for (int j = first[k]; j < first[k + 1]; ++j) t += xvz[long(j) * p + i] * e[j];
            // Row i of X'V^-1 Z times e over the component's columns. The sign is positive because
            // the gradient in beta and the derivative of V^-1 both bring a minus.
            h[at(nvar + i + 1, k + 1)] = t / sig2;
        }
}

}  // namespace

// Arguments marked any are pointers whose contents the routines do not read. The packed length of
// h counts the full triangle over the variances and the fixed effects.
KELB_ARG_SIGNATURES(varcomp_factor_signatures) = {
    {"getsmw_", "n:int ncomp:int ncol:int[ncomp] A:dbl[n*n] s:dbl[ncomp] z:dbl[n] W:dbl[n*n] rcond:dbl[1] "
                "info:int[1]"},
    {"upxz_", "p:int q:int ncomp:int ncol:int[ncomp] xtx:any xty:any xtz:dbl[p*q] zty:dbl[q] s:dbl[ncomp] "
              "R:dbl[q*q] N:dbl[q*p] u:dbl[q] info:int[1]"},
    {"hyz_", "flag:int q:int ncomp:int ncol:int[ncomp] yty:dbl[1] zty:dbl[q] ztz:dbl[q*q] s:dbl[ncomp] "
             "R:dbl[q*q] u:dbl[q] M:dbl[q*q] info:int[1]"},
    {"hx_", "flag:int p:int q:int ncomp:int ncol:int[ncomp] xtx:dbl[p*p] xty:dbl[p] xtz:dbl[p*q] s:dbl[ncomp] "
            "R:dbl[q*q] u:dbl[q] M:dbl[q*q] N:dbl[q*p] info:int[1]"},
    {"getalf_", "p:int A:dbl[p*p] b:dbl[p] alpha:dbl[p] info:int[1]"},
    {"detlog_", "n:int a:dbl[n*n]"},
    {"gmlxz_", "p:int q:int ncomp:int ncol:int[ncomp] xtz:dbl[p*q] zty:dbl[q] ztz:dbl[q*q] s:dbl[ncomp] "
               "sig2:dbl[1] beta:dbl[p] R:dbl[q*q] N:dbl[q*p] u:dbl[q] work:dbl[q] g:dbl[ncomp] info:int[1]"},
    {"gradz_", "q:int ncomp:int ncol:int[ncomp] zty:dbl[q] ztz:dbl[q*q] s:dbl[ncomp] sig2:dbl[1] R:dbl[q*q] "
               "u:dbl[q] work:dbl[q] g:dbl[ncomp] info:int[1]"},
    {"hmlxz_", "p:int q:int ncomp:int nvar:int ncol:int[ncomp] xtz:dbl[p*q] zty:dbl[q] ztz:dbl[q*q] "
               "s:dbl[ncomp] sigma:any sig2:dbl[1] beta:dbl[p] R:dbl[q*q] N:dbl[q*p] u:dbl[q] M:dbl[q*q] "
               "xvz:dbl[p*q] zvz:dbl[q*q] e:dbl[q] g:dbl[ncomp] h:dbl[(nvar+p)*(nvar+p+1)/2] info:int[1]"},
    {"hessz_", "q:int ncomp:int nvar:int ncol:int[ncomp] zty:dbl[q] ztz:dbl[q*q] s:dbl[ncomp] sigma:any "
               "sig2:dbl[1] R:dbl[q*q] u:dbl[q] M:dbl[q*q] zvz:dbl[q*q] e:dbl[q] g:dbl[ncomp] "
               "h:dbl[nvar*(nvar+1)/2] info:int[1]"},
};

extern "C" {

// Leaves the triangular factor R in the upper triangle of W. Just that triangle is filled, since
// dpoco_ reads no other part. z is scratch space, and a nonzero info means that W was not positive
// definite.
S_EXPORT void getsmw_(const int32_t *n, const int32_t *ncomp, const int32_t *ncol, const double *A,
                      const double *s, double *z, double *W, double *rcond, int32_t *info) {
    const int q = *n;
    varcomp::check_components(*ncomp, -1, ncol, q);
    const std::vector<double> sj = column_ratios(*ncomp, ncol, s, q);
    for (int j = 0; j < q; ++j) {
        for (int i = 0; i < j; ++i) W[long(j) * q + i] = sj[i] * sj[j] * A[long(j) * q + i];
        // The added 1 is the identity in W = I + S A S. A component with ratio 0 thus leaves plain
        // identity columns, so a zero variance does not make W singular.
        W[long(j) * q + j] = sj[j] * sj[j] * A[long(j) * q + j] + 1;
    }
    int32_t nn = q;
    dpoco_(W, &nn, &nn, rcond, z, info);
}

// Needs the factor from getsmw_() at the same ratios. With p = 0 only u is computed, and xtz and N
// may be null.
S_EXPORT void upxz_(const int32_t *pp, const int32_t *qp, const int32_t *ncomp, const int32_t *ncol, const void *,
                    const void *, const double *xtz, const double *zty, const double *s, double *R, double *N,
                    double *u, int32_t *info) {
    const int p = *pp, q = *qp;
    varcomp::check_components(*ncomp, -1, ncol, q);
    const std::vector<double> sj = column_ratios(*ncomp, ncol, s, q);
    *info = scaled_solve(zty, sj, R, q, u);
    if (*info != 0) return;
    std::vector<double> col(q);
    for (int i = 0; i < p; ++i) {
        // xtz is stored p by q, so a row lies spread over the columns and is gathered before the
        // solve.
        for (int j = 0; j < q; ++j) col[j] = xtz[long(j) * p + i];
        *info = scaled_solve(col.data(), sj, R, q, N + long(i) * q);
        if (*info != 0) return;
    }
}

// Turns the cross-products in place into their V^-1 forms: yty every time the solves succeed, zty
// and ztz only with a nonzero flag. The originals are lost, so a second call needs fresh inputs.
S_EXPORT void hyz_(const int32_t *flag, const int32_t *qp, const int32_t *ncomp, const int32_t *ncol, double *yty,
                   double *zty, double *ztz, const double *s, double *R, double *u, double *M, int32_t *info) {
    const int q = *qp;
    double rcond = 0;
    getsmw_(qp, ncomp, ncol, ztz, s, u, R, &rcond, info);
    if (*info != 0) return;
    const std::vector<double> sj = column_ratios(*ncomp, ncol, s, q);
    *info = scaled_solve(zty, sj, R, q, u);
    if (*info != 0) return;
    *yty -= dot(u, u, q);
    if (*flag == 0) return;
    // All solves come before the updates below, because each one reads its column of the original
    // ztz.
    for (int j = 0; j < q; ++j) {
        *info = scaled_solve(ztz + long(j) * q, sj, R, q, M + long(j) * q);
        if (*info != 0) return;
    }
    for (int i = 0; i < q; ++i) {
        zty[i] -= dot(u, M + long(i) * q, q);
        for (int j = 0; j < q; ++j) ztz[long(i) * q + j] -= dot(M + long(j) * q, M + long(i) * q, q);
    }
}

// The fixed-effect counterpart of hyz_(): R and u must come from it at the same ratios, and so
// must M when flag is nonzero, which hyz_() fills only if its own flag was nonzero.
S_EXPORT void hx_(const int32_t *flag, const int32_t *pp, const int32_t *qp, const int32_t *ncomp,
                  const int32_t *ncol, double *xtx, double *xty, double *xtz, const double *s, double *R,
                  const double *u, const double *M, double *N, int32_t *info) {
    const int p = *pp, q = *qp;
    varcomp::check_components(*ncomp, -1, ncol, q);
    const std::vector<double> sj = column_ratios(*ncomp, ncol, s, q);
    std::vector<double> col(q);
    // N has to be complete before xtz is changed at the end, since the solves read the original
    // rows.
    for (int i = 0; i < p; ++i) {
        for (int j = 0; j < q; ++j) col[j] = xtz[long(j) * p + i];
        *info = scaled_solve(col.data(), sj, R, q, N + long(i) * q);
        if (*info != 0) return;
    }
    for (int i = 0; i < p; ++i) {
        xtx[long(i) * p + i] -= dot(N + long(i) * q, N + long(i) * q, q);
        // One entry of each pair is computed from the upper triangle and stored in both places,
        // which keeps the matrix exactly symmetric.
        for (int j = i + 1; j < p; ++j)
            xtx[long(i) * p + j] = xtx[long(j) * p + i] =
                xtx[long(j) * p + i] - dot(N + long(i) * q, N + long(j) * q, q);
    }
    for (int i = 0; i < p; ++i) xty[i] -= dot(N + long(i) * q, u, q);
    if (*flag == 0) return;
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < q; ++j) xtz[long(j) * p + i] -= dot(N + long(i) * q, M + long(j) * q, q);
}

// Solves A alpha = b through the factor A = R'R and leaves R in the upper triangle of A. On
// failure alpha holds no solution.
S_EXPORT void getalf_(const int32_t *p, double *A, const double *b, double *alpha, int32_t *info) {
    double rcond = 0;
    dpoco_(A, p, p, &rcond, alpha, info);
    if (*info != 0) return;
    // Copied only after the factoring, which uses alpha as scratch space; b must therefore be a
    // separate array.
    for (int i = 0; i < *p; ++i) alpha[i] = b[i];
    const int job11 = 11, job01 = 1;
    // The forward solve with R' comes first, then the back solve with R.
    dtrsl_(A, p, p, alpha, &job11, info);
    if (*info != 0) return;
    dtrsl_(A, p, p, alpha, &job01, info);
}

// For the factor R of W = R'R this is half of log|W|. An empty matrix gives 0.
S_EXPORT double detlog_(const int32_t *n, const double *a) {
    double s = 0;
    for (long i = 0; i < *n; ++i) s += std::log(std::fabs(a[i * *n + i]));
    return s;
}

S_EXPORT void gmlxz_(const int32_t *p, const int32_t *q, const int32_t *ncomp, const int32_t *ncol,
                     const double *xtz, const double *zty, const double *ztz, const double *s, const double *sig2,
                     const double *beta, double *R, const double *N, const double *u, double *work, double *g,
                     int32_t *info) {
    varcomp::check_components(*ncomp, -1, ncol, *q);
    gradient(*p, *q, *ncomp, ncol, xtz, zty, ztz, s, *sig2, beta, R, N, u, work, g, nullptr, info);
}

// The case without fixed effects: p = 0 keeps gradient() from reading the null arrays.
S_EXPORT void gradz_(const int32_t *q, const int32_t *ncomp, const int32_t *ncol, const double *zty,
                     const double *ztz, const double *s, const double *sig2, double *R, const double *u,
                     double *work, double *g, int32_t *info) {
    varcomp::check_components(*ncomp, -1, ncol, *q);
    gradient(0, *q, *ncomp, ncol, nullptr, zty, ztz, s, *sig2, nullptr, R, nullptr, u, work, g, nullptr, info);
}

S_EXPORT void hmlxz_(const int32_t *p, const int32_t *q, const int32_t *ncomp, const int32_t *nvar,
                     const int32_t *ncol, const double *xtz, const double *zty, const double *ztz, const double *s,
                     const void *, const double *sig2, const double *beta, double *R, const double *N,
                     const double *u, double *M, double *xvz, double *zvz, double *e, double *g, double *h,
                     int32_t *info) {
    varcomp::check_components(*ncomp, *nvar, ncol, *q);
    hessian(*p, *q, *ncomp, *nvar, ncol, xtz, zty, ztz, s, *sig2, beta, R, N, u, M, xvz, zvz, e, g, h, info);
}

// With p = 0 the packed h ends at row nvar, and no cross-product with X is read or written.
S_EXPORT void hessz_(const int32_t *q, const int32_t *ncomp, const int32_t *nvar, const int32_t *ncol,
                     const double *zty, const double *ztz, const double *s, const void *, const double *sig2,
                     double *R, const double *u, double *M, double *zvz, double *e, double *g, double *h,
                     int32_t *info) {
    varcomp::check_components(*ncomp, *nvar, ncol, *q);
    hessian(0, *q, *ncomp, *nvar, ncol, nullptr, zty, ztz, s, *sig2, nullptr, R, nullptr, u, M, nullptr, zvz, e, g,
            h, info);
}

}  // extern "C"
