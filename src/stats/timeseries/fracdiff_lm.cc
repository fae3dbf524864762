// The Levenberg-Marquardt solver (scaled trust region, caller's Jacobian)
// with its kernels: a Euclidean norm that neither overflows nor underflows,
// Householder QR with column pivoting and norm downdating, the search for
// the Levenberg-Marquardt parameter of a step bound, and the damped
// least-squares solve by Givens rotations.  The residual norm, step bound
// and gradient measure live in the record, capped at its big; the machine
// constants come from the record as well.
#include "stats/timeseries/fracdiff_lm.h"

#include "ffi/ffi_types.h"
#include "stats/timeseries/timeseries_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Fits x by repeated linearisation: lmder1_ asks the callback for residuals and Jacobian, factors
// the Jacobian with qrfac_, and has lmpar_ choose a step within the bound; lmpar_ calls qrsolv_
// for the damping values it tries. The array fjac carries the work throughout: first the Jacobian,
// then reflectors with R above them, then R with qrsolv_'s own factor below the diagonal. Matrices
// are stored by columns, and the column order passes between routines as 1-based indices in ipvt.
// An outer pass takes a fresh Jacobian, while an inner pass retries on the same one.
KELB_ARG_SIGNATURES(ts_least_squares_signatures) = {
    {"enorm", "n:int x:dbl[n]"},
    {"qrfac",
     "m:int n:int a:dbl[lda*n] lda:int pivot:lgl[1] ipvt:int[n] lipvt:int[1] rdiag:dbl[n] acnorm:dbl[n] "
     "wa:dbl[n]"},
    {"lmpar",
     "n:int r:dbl[ldr*n] ldr:int ipvt:int[n] diag:dbl[n] qtb:dbl[n] delta:dbl[1] par:dbl[1] x:dbl[n] "
     "sdiag:dbl[n] wa1:dbl[n] wa2:dbl[n]"},
    {"qrsolv", "n:int r:dbl[ldr*n] ldr:int ipvt:int[n] diag:dbl[n] qtb:dbl[n] x:dbl[n] sdiag:dbl[n] wa:dbl[n]"},
};

fracdiff_common &common() { return timeseries_st().fracdiff; }

double norm(long n, const double *x) {
    const int32_t count = static_cast<int32_t>(n);
    return enorm_(&count, x);
}

} // namespace

extern "C" {

// Sorts magnitudes into large, middle and small sums, so that no square leaves the range of a
// double. The large and small sums are kept relative to the largest member met so far. For {3e200,
// 4e200}, s1 goes from 1 to 1 + 0.75 * 0.75 = 1.5625 with x1max 4e200, and the result is 4e200 *
// 1.25 = 5e200. A count of zero or less gives 0.
double enorm_(const int32_t *np, const double *x) {
    const long n = *np;
    if (n <= 0) return 0;
    constexpr double rdwarf = 3.834e-20, rgiant = 1.304e19;
    double s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
    // Dividing by n keeps the sum of up to n middle squares from overflowing, not just one square.
    const double agiant = rgiant / static_cast<double>(n);
    for (long i = 0; i < n; i++) {
        const double a = std::fabs(x[i]);
        if (a > rdwarf && a < agiant) {
            s2 += a * a;
        } else if (a > rdwarf) {
            if (a > x1max) {
                // A new maximum rescales the old sum to the new unit; the leading 1 is the new
                // element itself.
                s1 = 1 + s1 * (x1max / a) * (x1max / a);
                x1max = a;
            } else {
                s1 += (a / x1max) * (a / x1max);
            }
        } else if (a > x3max) {
            s3 = 1 + s3 * (x3max / a) * (x3max / a);
            x3max = a;
        } else if (a != 0) {
            s3 += (a / x3max) * (a / x3max);
        }
    }
    // Dividing s2 by x1max twice avoids forming x1max squared, which could overflow. The small sum
    // is too small to matter here.
    if (s1 != 0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    if (s2 != 0) {
        const double t = s2 >= x3max ? s2 * (1 + (x3max / s2) * (x3max * s3)) : x3max * ((s2 / x3max) + (x3max * s3));
        return std::sqrt(t);
    }
    return x3max * std::sqrt(s3);
}

// On return the upper triangle of a above the diagonal is R, rdiag is R's diagonal, and the lower
// trapezoid including the diagonal holds the Householder vectors. acnorm keeps the norms in the
// original column order, so it must be indexed through ipvt.
void qrfac_(const int32_t *mp, const int32_t *np, double *a, const int32_t *lda, const int32_t *pivot,
            int32_t *ipvt, const int32_t *, double *rdiag, double *acnorm, double *wa) {
    const long m = *mp, n = *np, L = *lda;
    const bool pivoting = (*pivot & 1) != 0;
    const double epsmch = common().eps_max;
    auto A = [&](long i, long j) -> double & { return a[i + j * L]; };
    for (long j = 0; j < n; j++) {
        acnorm[j] = norm(m, a + j * L);
        // rdiag tracks the norm of what remains of a column; wa remembers that norm as last
        // computed in full, to judge how much accuracy updating has cost.
        rdiag[j] = wa[j] = acnorm[j];
        if (pivoting) ipvt[j] = static_cast<int32_t>(j + 1);
    }
    for (long j = 0; j < std::min(m, n); j++) {
        if (pivoting) {
            long kmax = j;
            for (long k = j; k < n; k++)
                if (rdiag[k] > rdiag[kmax]) kmax = k;
            if (kmax != j) {
                for (long i = 0; i < m; i++) std::swap(A(i, j), A(i, kmax));
                // A one-way copy is enough: rdiag[j] is overwritten at the end of this step and
                // wa[j] is not read again.
                rdiag[kmax] = rdiag[j];
                wa[kmax] = wa[j];
                std::swap(ipvt[j], ipvt[kmax]);
            }
        }
        double ajnorm = norm(m - j, &A(j, j));
        if (ajnorm != 0) {
            // Giving the norm the sign of the diagonal makes the scaled diagonal non-negative, so
            // adding 1 cannot cancel. Column (3, 4) has norm 5, becomes (0.6, 0.8), then (1.6,
            // 0.8), and rdiag gets -5.
            if (A(j, j) < 0) ajnorm = -ajnorm;
            for (long i = j; i < m; i++) A(i, j) /= ajnorm;
            A(j, j) += 1;
            for (long k = j + 1; k < n; k++) {
                double s = 0;
                for (long i = j; i < m; i++) s += A(i, j) * A(i, k);
                const double t = s / A(j, j);
                for (long i = j; i < m; i++) A(i, k) -= t * A(i, j);
                if (pivoting && rdiag[k] != 0) {
                    const double q = A(j, k) / rdiag[k];
                    // Removes row j from the partial norm without a new pass: norm 5 with entry 3
                    // gives q = 0.6 and 5 * 0.8 = 4. The max guards against rounding that takes q
                    // past 1.
                    rdiag[k] *= std::sqrt(std::max(0.0, 1 - q * q));
                    // After heavy cancellation the updated norm has few correct digits left, so it
                    // is computed afresh from the remaining rows.
                    if (0.05 * (rdiag[k] / wa[k]) * (rdiag[k] / wa[k]) <= epsmch) {
                        rdiag[k] = norm(m - j - 1, &A(j + 1, k));
                        wa[k] = rdiag[k];
                    }
                }
            }
        }
        // A zero column leaves a zero on the diagonal of a as well, which lmder1_ reads as "no
        // reflector here".
        rdiag[j] = -ajnorm;
    }
}

// Solves R z = qtb together with the extra rows diag * x = 0 in the least-squares sense, with x
// the unpermuted z. The result is a triangular factor S, whose transpose is left in the strict
// lower triangle of r and whose diagonal is in sdiag.
void qrsolv_(const int32_t *np, double *r, const int32_t *ldr, const int32_t *ipvt, const double *diag,
             const double *qtb, double *x, double *sdiag, double *wa) {
    const long n = *np, L = *ldr;
    auto R = [&](long i, long j) -> double & { return r[i + j * L]; };
    for (long j = 0; j < n; j++) {
        // The rotations work on this mirrored copy, so the strict upper triangle stays intact. The
        // diagonal is shared by both, hence its copy in x until it is put back.
        for (long i = j; i < n; i++) R(i, j) = R(j, i);
        x[j] = R(j, j);
        wa[j] = qtb[j];
    }
    for (long j = 0; j < n; j++) {
        const long l = ipvt[j] - 1;
        if (diag[l] != 0) {
            // sdiag from j on is the row of the diagonal matrix being rotated in; the entries
            // before j are already finished diagonals of S.
            for (long k = j; k < n; k++) sdiag[k] = 0;
            sdiag[j] = diag[l];
            double qtbpj = 0;
            for (long k = j; k < n; k++) {
                if (sdiag[k] == 0) continue;
                double sin, cos;
                // Dividing the smaller by the larger keeps the quotient within 1. With R(k, k) = 4
                // and sdiag[k] = 3, tan is 0.75, cos 0.8, sin 0.6, and the new diagonal is 5.
                if (std::fabs(R(k, k)) >= std::fabs(sdiag[k])) {
                    const double tan = sdiag[k] / R(k, k);
                    cos = 0.5 / std::sqrt(0.25 + 0.25 * tan * tan);
                    sin = cos * tan;
                } else {
                    const double cotan = R(k, k) / sdiag[k];
                    sin = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
                    cos = sin * cotan;
                }
                R(k, k) = cos * R(k, k) + sin * sdiag[k];
                const double t = cos * wa[k] + sin * qtbpj;
                qtbpj = -sin * wa[k] + cos * qtbpj;
                wa[k] = t;
                for (long i = k + 1; i < n; i++) {
                    const double u = cos * R(i, k) + sin * sdiag[i];
                    sdiag[i] = -sin * R(i, k) + cos * sdiag[i];
                    R(i, k) = u;
                }
            }
        }
        sdiag[j] = R(j, j);
        // Restoring R's diagonal lets lmpar_ call again with another damping value on the same r.
        R(j, j) = x[j];
    }
    long nsing = n;
    for (long j = 0; j < n; j++) {
        // From the first zero diagonal on, the unknowns are set to 0, which also keeps the back
        // substitution from dividing by zero.
        if (sdiag[j] == 0 && nsing == n) nsing = j;
        if (nsing < n) wa[j] = 0;
    }
    for (long j = nsing - 1; j >= 0; j--) {
        double s = 0;
        for (long i = j + 1; i < nsing; i++) s += R(i, j) * wa[i];
        wa[j] = (wa[j] - s) / sdiag[j];
    }
    for (long j = 0; j < n; j++) x[ipvt[j] - 1] = wa[j];
}

// Finds par so that the scaled length of x is within 10% of delta, or returns par = 0 if the
// undamped step is already short enough. x solves J x = f, so the caller must negate it to get a
// descent step. diag entries must be nonzero and delta positive, as both are divisors.
void lmpar_(const int32_t *np, double *r, const int32_t *ldr, const int32_t *ipvt, const double *diag,
            const double *qtb, const double *deltap, double *par, double *x, double *sdiag, double *wa1,
            double *wa2) {
    const long n = *np, L = *ldr;
    const double delta = *deltap, dwarf = common().fl_min;
    auto R = [&](long i, long j) -> double & { return r[i + j * L]; };
    long nsing = n;
    for (long j = 0; j < n; j++) {
        wa1[j] = qtb[j];
        if (R(j, j) == 0 && nsing == n) nsing = j;
        if (nsing < n) wa1[j] = 0;
    }
    for (long j = nsing - 1; j >= 0; j--) {
        wa1[j] /= R(j, j);
        for (long i = 0; i < j; i++) wa1[i] -= R(i, j) * wa1[j];
    }
    for (long j = 0; j < n; j++) x[ipvt[j] - 1] = wa1[j];
    int iter = 0;
    for (long j = 0; j < n; j++) wa2[j] = diag[j] * x[j];
    double dxnorm = norm(n, wa2), fp = dxnorm - delta;
    // With delta = 2, an undamped step of scaled length up to 2.2 is taken as it is.
    if (fp > 0.1 * delta) {
        double parl = 0;
        // The scaled length falls as par grows, so a Newton step from par = 0 gives a lower bound.
        // It needs a full-rank R; otherwise the bound stays 0.
        if (nsing == n) {
            for (long j = 0; j < n; j++) {
                const long l = ipvt[j] - 1;
                wa1[j] = diag[l] * (wa2[l] / dxnorm);
            }
            for (long j = 0; j < n; j++) {
                double s = 0;
                for (long i = 0; i < j; i++) s += R(i, j) * wa1[i];
                wa1[j] = (wa1[j] - s) / R(j, j);
            }
            const double t = norm(n, wa1);
            parl = ((fp / delta) / t) / t;
        }
        // The scaled gradient length divided by delta is the upper bound for par.
        for (long j = 0; j < n; j++) {
            double s = 0;
            for (long i = 0; i <= j; i++) s += R(i, j) * qtb[i];
            wa1[j] = s / diag[ipvt[j] - 1];
        }
        const double g = norm(n, wa1);
        double paru = g / delta;
        if (paru == 0) paru = dwarf / std::min(delta, 0.1);
        *par = std::min(std::max(*par, parl), paru);
        if (*par == 0) *par = g / dxnorm;
        for (;;) {
            iter++;
            if (*par == 0) *par = std::max(dwarf, 0.001 * paru);
            const double s = std::sqrt(*par);
            for (long j = 0; j < n; j++) wa1[j] = s * diag[j];
            qrsolv_(np, r, ldr, ipvt, wa1, qtb, x, sdiag, wa2);
            for (long j = 0; j < n; j++) wa2[j] = diag[j] * x[j];
            dxnorm = norm(n, wa2);
            const double previous = fp;
            fp = dxnorm - delta;
            // Besides success and the limit of ten passes, this stops when there is no positive
            // lower bound and the length, already too short, is still not growing.
            if (std::fabs(fp) <= 0.1 * delta || (parl == 0 && fp <= previous && previous < 0) || iter == 10) break;
            for (long j = 0; j < n; j++) {
                const long l = ipvt[j] - 1;
                wa1[j] = diag[l] * (wa2[l] / dxnorm);
            }
            // Forward substitution with the transpose of S, read from the lower triangle that
            // qrsolv_ has just filled.
            for (long j = 0; j < n; j++) {
                wa1[j] /= sdiag[j];
                for (long i = j + 1; i < n; i++) wa1[i] -= R(i, j) * wa1[j];
            }
            const double t = norm(n, wa1), parc = ((fp / delta) / t) / t;
            // Too long a step means par was too small, and too short a step means it was too
            // large; the bracket closes accordingly.
            if (fp > 0) parl = std::max(parl, *par);
            if (fp < 0) paru = std::min(paru, *par);
            *par = std::max(parl, *par + parc);
        }
    }
    if (iter == 0) *par = 0;
}

// Codes in info: 0 for bad arguments, 1 to 3 for convergence, 4 for a small gradient measure, 5
// for the evaluation limit, 6 to 8 for tolerances at machine precision, and negative if the
// callback stopped the run. x and fvec change together when a step is accepted, so a rejected
// trial leaves no trace in them.
void lmder1_(lm_callback fcn, const int32_t *mp, const int32_t *np, double *x, double *fvec, double *fjac,
             const int32_t *ldfjac, const double *ftol, const double *xtol, const double *gtol,
             const int32_t *maxfev, double *diag, const int32_t *mode, const double *factor, int32_t *info,
             int32_t *nfev, int32_t *njev, int32_t *ipvt, double *qtf, double *wa1, double *wa2, double *wa3,
             double *wa4, const double *w) {
    fracdiff_common &c = common();
    const long m = *mp, n = *np, L = *ldfjac;
    *info = 0, *nfev = 0, *njev = 0;
    if (n <= 0 || m < n || L < m || *ftol < 0 || *xtol < 0 || *gtol < 0 || *maxfev <= 0 || *factor <= 0) return;
    if (*mode == 2)
        for (long j = 0; j < n; j++)
            if (diag[j] <= 0) return;
    auto J = [&](long i, long j) -> double & { return fjac[i + j * L]; };
    const double epsmch = c.eps_max;
    int32_t iflag = 1;
    auto finish = [&] {
        if (iflag < 0) *info = iflag;
    };
    fcn(x, fvec, fjac, ldfjac, &iflag, w);
    *nfev = 1;
    if (iflag < 0) return finish();
    c.lm_fnorm = std::min(norm(m, fvec), c.big);
    double par = 0;
    long iter = 1;
    const int32_t pivot = 1;
    for (;;) {
        // The callback is told by iflag what to fill: 1 for residuals, 2 for the Jacobian. It
        // stops the solver by setting a negative value.
        iflag = 2;
        fcn(x, fvec, fjac, ldfjac, &iflag, w);
        (*njev)++;
        if (iflag < 0) return finish();
        qrfac_(mp, np, fjac, ldfjac, &pivot, ipvt, np, wa1, wa2, wa3);
        if (iter == 1) {
            if (*mode != 2)
                for (long j = 0; j < n; j++) diag[j] = wa2[j] == 0 ? 1 : wa2[j];
            for (long j = 0; j < n; j++) wa3[j] = diag[j] * x[j];
            // The first bound is a multiple of the scaled length of x; a start at zero would give
            // no room to move, so factor itself is used.
            c.lm_delta = *factor * norm(n, wa3);
            if (c.lm_delta == 0) c.lm_delta = *factor;
        }
        for (long i = 0; i < m; i++) wa4[i] = fvec[i];
        // Applies the reflectors to a copy of the residuals, keeping the first n results in qtf.
        // R's diagonal replaces the reflector's leading element after that reflector has been
        // used, not before.
        for (long j = 0; j < n; j++) {
            if (J(j, j) != 0) {
                double s = 0;
                for (long i = j; i < m; i++) s += J(i, j) * wa4[i];
                const double t = -s / J(j, j);
                for (long i = j; i < m; i++) wa4[i] += J(i, j) * t;
            }
            J(j, j) = wa1[j];
            qtf[j] = wa4[j];
        }
        // The measure is the largest cosine between the residual vector and a Jacobian column. A
        // zero residual leaves it at 0, which passes the gtol test below and so avoids the later
        // divisions by lm_fnorm.
        c.lm_gnorm = 0;
        if (c.lm_fnorm != 0)
            for (long j = 0; j < n; j++) {
                const long l = ipvt[j] - 1;
                if (wa2[l] == 0) continue;
                double s = 0;
                for (long i = 0; i <= j; i++) s += J(i, j) * (qtf[i] / c.lm_fnorm);
                c.lm_gnorm = std::max(c.lm_gnorm, std::fabs(s / wa2[l]));
            }
        if (c.lm_gnorm <= *gtol) {
            *info = 4;
            return finish();
        }
        // Scales may grow but not shrink from one Jacobian to the next; with mode 2 the caller's
        // scales stand.
        if (*mode != 2)
            for (long j = 0; j < n; j++) diag[j] = std::max(diag[j], wa2[j]);
        double ratio;
        do {
            lmpar_(np, fjac, ldfjac, ipvt, diag, qtf, &c.lm_delta, &par, wa1, wa2, wa3, wa4);
            for (long j = 0; j < n; j++) {
                wa1[j] = -wa1[j];
                wa2[j] = x[j] + wa1[j];
                wa3[j] = diag[j] * wa1[j];
            }
            const double pnorm = norm(n, wa3);
            if (iter == 1) c.lm_delta = std::min(c.lm_delta, pnorm);
            iflag = 1;
            // The callback must leave fjac alone when iflag is 1, because R in it is read below
            // and again on a retry.
            fcn(wa2, wa4, fjac, ldfjac, &iflag, w);
            (*nfev)++;
            if (iflag < 0) return finish();
            const double fnorm1 = std::min(norm(m, wa4), c.big);
            // The relative drop in the sum of squares: norms 10 and then 8 give 1 - 0.64 = 0.36. A
            // tenfold or larger rise counts as -1, without squaring a huge quotient.
            const double actred = 0.1 * fnorm1 < c.lm_fnorm ? 1 - (fnorm1 / c.lm_fnorm) * (fnorm1 / c.lm_fnorm) : -1;
            // R times the permuted step has the same length as the Jacobian times the step, so the
            // overwritten Jacobian is not needed.
            for (long j = 0; j < n; j++) {
                wa3[j] = 0;
                const double t = wa1[ipvt[j] - 1];
                for (long i = 0; i <= j; i++) wa3[i] += J(i, j) * t;
            }
            const double temp1 = norm(n, wa3) / c.lm_fnorm, temp2 = std::sqrt(par) * pnorm / c.lm_fnorm;
            const double prered = temp1 * temp1 + 2 * temp2 * temp2, dirder = -(temp1 * temp1 + temp2 * temp2);
            ratio = prered != 0 ? actred / prered : 0;
            // A poor match with the linear model shrinks the bound by a factor from 0.1 to 0.5 and
            // raises par to suit. With actred = -0.5 and dirder = -0.5 the factor is -0.25 /
            // -0.75, about 0.33.
            if (ratio <= 0.25) {
                double temp = actred >= 0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
                if (0.1 * fnorm1 >= c.lm_fnorm || temp < 0.1) temp = 0.1;
                c.lm_delta = temp * std::min(c.lm_delta, 10 * pnorm);
                par /= temp;
            } else if (par == 0 || ratio >= 0.75) {
                // Growth follows the step just taken, not the old bound. For a ratio between 0.25
                // and 0.75 with par nonzero, both values are kept.
                c.lm_delta = 2 * pnorm;
                par /= 2;
            }
            if (ratio >= 0.0001) {
                for (long j = 0; j < n; j++) x[j] = wa2[j];
                for (long i = 0; i < m; i++) fvec[i] = wa4[i];
                c.lm_fnorm = fnorm1;
                iter++;
            }
            // The last condition refuses to call it converged when the actual drop is more than
            // twice the predicted one.
            const bool reduced = std::fabs(actred) <= *ftol && prered <= *ftol && 0.5 * ratio <= 1;
            if (reduced) *info = 1;
            if (c.lm_fnorm <= *ftol) *info = 1;
            if (c.lm_delta <= *xtol) *info = 2;
            // The xtol test has just replaced a 1 by 2, so reduced is needed to recognise that
            // both tests held.
            if (*info == 2 && reduced) *info = 3;
            if (*info != 0) return finish();
            // Later tests override earlier ones, so a precision code wins over the evaluation
            // limit.
            if (*nfev >= *maxfev) *info = 5;
            if (std::fabs(actred) <= epsmch && prered <= epsmch && 0.5 * ratio <= 1) *info = 6;
            if (c.lm_delta <= epsmch) *info = 7;
            if (c.lm_gnorm <= epsmch) *info = 8;
            if (*info != 0) return finish();
        } while (ratio < 0.0001);
    }
}

} // extern "C"
