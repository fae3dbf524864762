// The ACM robust filter and smoother.  The state is (x_t, ..., x_(t-p+1))
// with the companion transition Phi; saved covariances are packed one time
// per column of length ld >= p(p+1)/2.  Single precision throughout, as the
// robust time-series commands pass their data.
#include "stats/timeseries/acm.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "stats/timeseries/robust_kernels.h"

// The table gives the parameters and array lengths of the four routines, which filter an
// autoregression robustly, read out cleaned values and smooth them. acmflt_ runs forward in time
// and saves the filtered state in xhats and the packed covariances before and after each update in
// mhat and phat. acmfsv_ turns those arrays into values and standard deviations, and acmave_
// combines filter passes in both time directions. acmsmo_ works backward over the same arrays, so
// it needs them and phim as acmflt_ left them.
KELB_ARG_SIGNATURES(ts_acm_signatures) = {
    {"acmflt",
     "y:real[n] n:int phi:real[p] p:int ld:int p0:real[p*p] s2:real[1] v0:real[1] a:real[1] "
     "b:real[1] weight:int[1] m:real[p*p] work:real[p*p] pf:real[p*p] xpred:real[p] xfilt:real[p] "
     "phim:real[p*p] xhats:real[p*n] phat:real[ld*n] mhat:real[ld*n]"},
    {"acmfsv",
     "xhats:real[p*n] p:int n:int phat:real[ld*n] mhat:real[ld*n] ld:int v0:real[1] bottom:int[1] "
     "predsd:int[1] values:real[n] sds:real[n]"},
    {"acmave",
     "y:real[n] n:int phi:real[p] p:int ld:int p0:real[p*p] s2:real[1] v0:real[1] a:real[1] "
     "b:real[1] weight:int[1] m:real[p*p] work:real[p*p] pf:real[p*p] xpred:real[p] xfilt:real[p] "
     "phim:real[p*p] xhats:real[p*n] phat:real[ld*n] mhat:real[ld*n] values:real[n] sds:real[n]"},
    {"acmsmo",
     "phim:real[p*p] p:int xhats:real[p*n] n:int phat:real[ld*n] mhat:real[ld*n] ld:int "
     "sdflag:int[1] rm:real[p*p] za:real[p*p] zb:real[p*p] rminv:real[p*p] pm:real[p*p] "
     "pn:real[p*p] xhatn:real[p] zv:real[p] zw:real[p] xqr:dbl[p*p] pivot:int[p] sum:dbl[p] "
     "alpha:dbl[p] yy:dbl[p] status:int[1] values:real[n] sds:real[n]"},
};

// ---- filter, values, average, smoother --------------------------------------

extern "C" void acmflt_(const float *y, const int32_t *n, const float *phi, const int32_t *p,
                        const int32_t *ld, const float *p0, const float *s2, const float *v0,
                        const float *a, const float *b, const int32_t *weight, float *m, float *work,
                        float *pf, float *xpred, float *xfilt, float *phim, float *xhats, float *phat,
                        float *mhat) {
    const int32_t P = *p;
    const long pp = static_cast<long>(P) * P;
    for (long i = 0; i < pp; i++) phim[i] = 0;
    // Storage is by column, so phi fills row 0 and the ones sit just below the diagonal. For p = 2
    // the rows are (phi1, phi2) and (1, 0): the first predicts, the second shifts the previous
    // value down.
    for (int32_t j = 0; j < P; j++) phim[static_cast<long>(j) * P] = phi[j];
    for (int32_t i = 1; i < P; i++) phim[i + static_cast<long>(i - 1) * P] = 1;
    for (long i = 0; i < pp; i++) pf[i] = p0[i];
    for (int32_t i = 0; i < P; i++) xfilt[i] = 0;
    const int32_t one = 1;
    const int32_t type = 1;
    for (long t = 0; t < *n; t++) {
        axb_(work, phim, pf, &P, &P, &P);
        axbt_(m, work, phim, &P, &P, &P);
        // The innovation variance enters the newest component only, and must be in place before m
        // is packed and before s and the gain read it.
        m[0] += *s2;
        putsym_(m, p, mhat + t * *ld);
        axb_(xpred, phim, xfilt, &P, &P, &one);
        const float s = std::sqrt(m[0] + *v0);
        const float u = (y[t] - xpred[0]) / s;
        const float ps = psi_(&u, a, b, &type);
        const float gain = ps / s;
        // Only the first column of m is used, the covariances with the observed component. If
        // psi(u) were u, the gain would be the residual over s^2, the ordinary Kalman step; a
        // bounded psi limits how far an outlier moves the state.
        apbc_(xfilt, xpred, &gain, m, &P, &one);
        for (int32_t i = 0; i < P; i++) xhats[i + t * P] = xfilt[i];
        float w = 1;
        // A zero residual keeps w = 1, since ps / u would be 0 / 0. When w comes out 0, pf stays
        // equal to m: the observation reduces no uncertainty.
        if (u != 0) w = (*weight % 2 != 0) ? ps / u : psiprm_(&u, a, b, &type);
        const float f = w / (s * s);
        for (int32_t j = 0; j < P; j++)
            for (int32_t i = 0; i < P; i++) pf[i + j * P] = m[i + j * P] - f * m[i] * m[j];
        putsym_(pf, p, phat + t * *ld);
    }
}

namespace {

// The standard deviation of a saved variance: a slightly negative one (from
// rounding) is taken as its magnitude, also where it is saved.
float checked_variance(float *v, const char *what, long where, evaluator_record *ev) {
    // Values down to -0.001 count as rounding: -0.0004 is stored as 0.0004 and gives 0.02, while
    // -0.01 is reported as an error.
    if (*v < -0.001f)
        s_error(ev, "Error: possible code problems---get help (%s %ld: %g)", what, where,
                static_cast<double>(*v));
    if (*v < 0) *v = std::fabs(*v);
    return std::sqrt(*v);
}

}  // namespace

extern "C" void acmfsv_(const float *xhats, const int32_t *p, const int32_t *n, float *phat,
                        const float *mhat, const int32_t *ld, const float *v0, const int32_t *bottom,
                        const int32_t *predsd, float *values, float *sds) {
    evaluator_record *ev = S_evaluator;
    const long P = *p, N = *n, L = *ld;
    for (long t = 0; t < N; t++) {
        long k = 0, at = t;  // component (0-based) and time of the estimate
        if (*bottom % 2 != 0) {
            // Waits for the latest state that still contains x_t. With p = 3 and n = 10, t = 4
            // reads component 2 of time 6; near the end, t = 8 reads component 1 of time 9.
            at = std::min(t + P - 1, N - 1);
            k = at - t;
        }
        values[t] = xhats[k + at * P];
        // Indexing by k relies on the packed column holding the p diagonal elements first.
        sds[t] = checked_variance(&phat[k + at * L], "phat", t + 1, ev);
    }
    if (*predsd % 2 != 0)
        for (long t = 0; t < N; t++) {
            float v = mhat[t * L] + *v0;
            sds[t] = checked_variance(&v, "mhat+v0", t + 1, ev);
        }
}

extern "C" void acmave_(float *y, const int32_t *n, const float *phi, const int32_t *p,
                        const int32_t *ld, const float *p0, const float *s2, const float *v0,
                        const float *a, const float *b, const int32_t *weight, float *m, float *work,
                        float *pf, float *xpred, float *xfilt, float *phim, float *xhats, float *phat,
                        float *mhat, float *values, float *sds) {
    const int32_t zero = 0;
    acmflt_(y, n, phi, p, ld, p0, s2, v0, a, b, weight, m, work, pf, xpred, xfilt, phim, xhats, phat, mhat);
    // The forward results must be extracted now, because the second filter pass overwrites xhats,
    // phat and mhat. On return those hold the backward pass, in reversed time.
    acmfsv_(xhats, p, n, phat, mhat, ld, v0, &zero, &zero, values, sds);
    std::reverse(y, y + *n);
    acmflt_(y, n, phi, p, ld, p0, s2, v0, a, b, weight, m, work, pf, xpred, xfilt, phim, xhats, phat, mhat);
    std::reverse(y, y + *n);
    const long N = *n, P = *p, L = *ld;
    for (long t = 0; t < N; t++) {
        const long back = N - 1 - t;
        const float f = std::max(*v0, sds[t] * sds[t]);
        const float g = std::max(*v0, phat[back * L]);
        const float var = 1 / (1 / f + 1 / g);
        // Weights are inverse variances, each floored at v0. Forward 2 with f = 1 and backward 6
        // with g = 3 give var = 0.75 and the value (2 + 2) * 0.75 = 3.
        values[t] = (xhats[back * P] / g + values[t] / f) * var;
        sds[t] = std::sqrt(var);
    }
}

extern "C" void acmsmo_(const float *phim, const int32_t *p, const float *xhats, const int32_t *n,
                        const float *phat, const float *mhat, const int32_t *ld, const int32_t *sdflag,
                        float *rm, float *za, float *zb, float *rminv, float *pm, float *pn,
                        float *xhatn, float *zv, float *zw, double *xqr, int32_t *pivot, double *sum,
                        double *alpha, double *yy, int32_t *status, float *values, float *sds) {
    const int32_t P = *p, one = 1;
    const long N = *n, L = *ld;
    *status = 0;
    if (N < 1) return;
    const bool want_sd = *sdflag % 2 != 0;
    // At the last time the smoothed and filtered estimates coincide, which starts the backward
    // recursion.
    for (int32_t i = 0; i < P; i++) xhatn[i] = xhats[i + (N - 1) * P];
    values[N - 1] = xhatn[0];
    if (want_sd) {
        getsym_(pn, p, phat + (N - 1) * L);
        sds[N - 1] = std::sqrt(std::fabs(pn[0]));
    }
    const float minus = -1, unit = 1;
    for (long t = N - 2; t >= 0; t--) {
        getsym_(rm, p, mhat + (t + 1) * L);
        ihouse_(rm, p, xqr, pivot, sum, alpha, yy, status, rminv);
        // On failure the values after time t are already filled in, while those at t and earlier
        // are left unwritten.
        if (*status != 0) return;
        getsym_(pm, p, phat + t * L);
        axbt_(zb, pm, phim, &P, &P, &P);   // P_t Phi'
        axb_(za, zb, rminv, &P, &P, &P);   // A
        axb_(zv, phim, xhats + t * P, &P, &P, &one);
        apbc_(zw, xhatn, &minus, zv, &P, &one);  // smoothed(t+1) - Phi x_t
        axb_(zv, za, zw, &P, &P, &one);
        apbc_(xhatn, xhats + t * P, &unit, zv, &P, &one);
        values[t] = xhatn[0];
        if (want_sd) {
            // rm must still hold M(t+1) here; the next line reuses it as scratch. The new
            // covariance is P_t + A (pn - M(t+1)) A'.
            apbc_(zb, pn, &minus, rm, &P, &P);   // smoothed cov(t+1) - M(t+1)
            axb_(rm, za, zb, &P, &P, &P);
            axbt_(zb, rm, za, &P, &P, &P);
            apbc_(pn, pm, &unit, zb, &P, &P);
            sds[t] = std::sqrt(std::fabs(pn[0]));
        }
    }
}
