// The general state-space Kalman filter: alpha_t = A alpha_(t-1) + eta_t,
// y_t = h' alpha_t + eps_t.  The state is r by (nreg + 1): column 0 for the
// series, one per regressor, all sharing P and the gain.  Observations equal
// to the marker are skipped (the state stays predicted).
#include "stats/timeseries/gen_kalman.h"

#include <cmath>

#include "core/core.h"

#include "ffi/ffi_types.h"
#include "stats/timeseries/arima_utils.h"

KELB_ARG_SIGNATURES(ts_gen_kal_signatures) = {
    {"S_gen_kal",
     "r:int A:dbl[r*r] Q:dbl[r*r] h:dbl[r] R:dbl[1] state:dbl[r*(nreg+1)] P:dbl[r*r] n:int "
     "y:dbl[n] nreg:int X:dbl[n*nreg] first:int[1] ld:int innov:dbl[ld*(nreg+1)] missing:dbl[1] "
     "logsum:dbl[1] m:int[1]"},
};

namespace {

// State columns := A times themselves; P := A P A' + Q.  scratch holds
// r*max(r, nreg+1) values for the products.
void gen_kalpr_st(int32_t r, int32_t nreg, const double *A, const double *Q, double *state,
                  double *P, double *scratch) {
    const int32_t cols = nreg + 1;
    dmatmul_(&r, &r, &r, A, &r, &cols, state, &r, scratch);
    vec_vec(scratch, state, r * cols);
    dmatmul_(&r, &r, &r, A, &r, &r, P, &r, scratch);
    dmatout_(&r, &r, &r, scratch, &r, &r, A, &r, P);
    for (long i = 0; i < static_cast<long>(r) * r; i++) P[i] += Q[i];
}

void gen_kalpr_obs(int32_t r, int32_t nreg, const double *h, double R, const double *state,
                   const double *P, double *pred, double *F) {
    for (int32_t j = 0; j <= nreg; j++) {
        double s = 0;
        for (int32_t i = 0; i < r; i++) s += h[i] * state[i + static_cast<long>(j) * r];
        pred[j] = s;
    }
    *F = quad_norm_sym(P, h, r) + R;
}

void gen_kalup(int32_t r, int32_t nreg, const double *h, double R, double *state, double *P,
               const double *e, double sd, double *scratch) {
    (void)R;
    double *k = scratch;
    for (int32_t i = 0; i < r; i++) {
        double s = 0;
        for (int32_t l = 0; l < r; l++) s += P[i + static_cast<long>(l) * r] * h[l];
        k[i] = s / sd;
    }
    for (int32_t i = 0; i < r; i++)
        for (int32_t l = 0; l < r; l++) P[i + static_cast<long>(l) * r] -= k[i] * k[l];
    for (int32_t j = 0; j <= nreg; j++)
        for (int32_t i = 0; i < r; i++) state[i + static_cast<long>(j) * r] += k[i] * e[j];
}

}  // namespace

void gen_kal(int32_t r, const double *A, const double *Q, const double *h, double R, double *state,
             double *P, int32_t n, const double *y, int32_t nreg, const double *X, int32_t first,
             int32_t ld, double *innov, double missing, double *logsum, int32_t *m) {
    // Sized for the product of A with all nreg + 1 state columns, which may
    // be wider than r.
    const long width = r > nreg + 1 ? r : nreg + 1;
    double *scratch = arima_zeroed(r * width + r);
    double *pred = arima_zeroed(nreg + 1), *e = arima_zeroed(nreg + 1);
    double sum = 0;
    int32_t used = 0;
    for (int32_t t = first; t < n; t++) {
        gen_kalpr_st(r, nreg, A, Q, state, P, scratch);
        double F = 0;
        gen_kalpr_obs(r, nreg, h, R, state, P, pred, &F);
        if (y[t] == missing) continue;
        const double sd = std::sqrt(F);
        e[0] = (y[t] - pred[0]) / sd;
        innov[used] = e[0];
        for (int32_t j = 0; j < nreg; j++) {
            e[j + 1] = (X[t + static_cast<long>(j) * n] - pred[j + 1]) / sd;
            innov[used + static_cast<long>(j + 1) * ld] = e[j + 1];
        }
        sum += std::log(F);
        gen_kalup(r, nreg, h, R, state, P, e, sd, scratch);
        used++;
    }
    *logsum = sum;
    *m = used;
}

extern "C" void S_gen_kal(int32_t *r, double *A, double *Q, double *h, double *R, double *state,
                          double *P, int32_t *n, double *y, int32_t *nreg, double *X, int32_t *first,
                          int32_t *ld, double *innov, double *missing, double *logsum, int32_t *m) {
    evaluator_record *ev = S_evaluator;
    if (*first < 0 || *first > *n) s_error(ev, "the first time %ld is outside 0..%ld",
                                           static_cast<long>(*first), static_cast<long>(*n));
    long present = 0;
    for (int32_t t = *first; t < *n; t++)
        if (y[t] != *missing) present++;
    if (*ld < present)
        s_error(ev, "the innovations need %ld rows, not %ld", present, static_cast<long>(*ld));
    gen_kal(*r, A, Q, h, *R, state, P, *n, y, *nreg, X, *first, *ld, innov, *missing, logsum, m);
}
