// ARIMA entries: the model description multiplied out into the AR, MA and
// differencing polynomials, the records handed to the likelihood, filter and
// simulation bodies, and the coefficient transformation part by part.
#include "stats/timeseries/arima_entry.h"

#include <algorithm>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "storage/storage.h"
#include "stats/timeseries/arima.h"
#include "stats/timeseries/arima_utils.h"

// The coefficient vector holds p + q values for each component (p, d, q)
// of the orders.
KELB_ARG_SIGNATURES(ts_arima_signatures) = {
    {"S_arimalik",
     "x:dbl[n] n:int xreg:dbl[n*nreg] nreg:int orders:int[3*ncomp] ncomp:int periods:int[ncomp] "
     "coef:dbl[orders@1:3+orders@3:3] method:int[1] missing:dbl[1] want_resid:int[1] m2loglik:dbl[1] beta:dbl[nreg] "
     "resid:dbl[n] sigma2:dbl[1] n_used:int[1] n_cond:int[1] qr_flag:int[1]"},
    {"S_arimaflt",
     "x:dbl[n] n:int orders:int[3*ncomp] ncomp:int periods:int[ncomp] coef:dbl[orders@1:3+orders@3:3] missing:dbl[1] "
     "m2loglik:dbl[1] sigma2:dbl[1] n_used:int[1] n_cond:int[1] pred:dbl[n] pred_var:dbl[n] "
     "filt:dbl[n] filt_var:dbl[n]"},
    {"S_arimasim",
     "start:dbl[n_start] n_start:int innov:dbl[n] n:int orders:int[3*ncomp] ncomp:int "
     "periods:int[ncomp] coef:dbl[orders@1:3+orders@3:3] out:dbl[n]"},
    {"S_arima_trans",
     "orders:int[3*ncomp] ncomp:int unused:any flags:int[2*ncomp] in:dbl[orders@1:3+orders@3:3] out:dbl[orders@1:3+orders@3:3] result:int[1]"},
};

namespace {

// Orders non-negative and periods at least 1, before any polynomial is
// sized from them.
void check_components(const int32_t *orders, int32_t ncomp, const int32_t *periods) {
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < ncomp; i++) {
        for (int32_t k = 0; k < 3; k++)
            if (orders[3 * i + k] < 0)
                s_error(ev, "order %ld of component %ld is negative", static_cast<long>(k + 1),
                        static_cast<long>(i + 1));
        // A period of 0 would put each lag at index 0, on top of the polynomial's constant term 1.
        if (periods[i] < 1)
            s_error(ev, "the period of component %ld must be at least 1",
                    static_cast<long>(i + 1));
        // The arithmetic is done in long so that large orders cannot wrap before the test. Orders
        // (2, 1, 1) with period 12 span (2 + 1) * 12 = 36 lags. The cap also keeps s * k + 1 in
        // bld_arima_poly within 32 bits.
        const long span = (static_cast<long>(std::max(orders[3 * i], orders[3 * i + 2])) +
                           orders[3 * i + 1]) * periods[i];
        if (span > 100000000L)
            s_error(ev, "component %ld spans too many lags", static_cast<long>(i + 1));
    }
}

// The constant polynomial 1, the neutral start for a product of factors; a model without an AR, MA
// or differencing part keeps it, with length 1.
double *one() {
    double *p = arima_zeroed(1);
    p[0] = 1;
    return p;
}

void init_arimamod(const int32_t *orders, int32_t ncomp, const int32_t *periods, double **scratch,
                   double **ar, double **ma, double **diff) {
    long size = 0;
    // One scratch vector serves all factors, so it is sized for the longest. The extra period
    // leaves room for 1 - B^s when both p and q are 0: orders (0, 1, 0) with period 12 need
    // indices 0 to 12, and (0 + 1) * 12 + 1 = 13.
    for (int32_t i = 0; i < ncomp; i++)
        size = std::max(size, (static_cast<long>(std::max(orders[3 * i], orders[3 * i + 2])) + 1) *
                                      periods[i] + 1);
    *scratch = arima_zeroed(size);
    (*scratch)[0] = 1;
    *ar = one();
    *ma = one();
    *diff = one();
}

// Multiplies 1 - c1 B^s - ... - ck B^(ks) into the polynomial.
void bld_arima_poly(int32_t s, int32_t k, double *scratch, const double *c, double **poly,
                    int32_t *len) {
    // The factor has degree s * k and so m coefficients, and the product gains m - 1. Multiplying
    // 1 - 0.3 B (length 2) by 1 - 0.5 B^12 (m = 13) gives length 14.
    const int32_t m = s * k + 1;
    // Clears what the previous factor left behind. It starts at 1 because scratch[0] is set to 1
    // once, in init_arimamod, and has to stay so.
    for (int32_t i = 1; i < m; i++) scratch[i] = 0;
    for (int32_t j = 1; j <= k; j++) scratch[j * s] = -c[j - 1];
    *poly = m2poly(*poly, *len, scratch, m);
    *len += m - 1;
}

// Fills the three records the context points to, and its method.
void arima_bld(arima *a, double *x, int32_t n, double *xreg, int32_t nreg, const int32_t *orders,
               int32_t ncomp, const int32_t *periods, const double *coef, int32_t method,
               double missing) {
    // The context must already point to its three records; this call fills the first, and it stops
    // on bad orders or periods before the others are touched.
    arimamod_bld(a->mod, orders, ncomp, periods, coef);
    a->reg->ncol = nreg;
    a->reg->nrow = n;
    a->reg->X = nreg > 0 ? xreg : nullptr;
    a->series->x = x;
    a->series->n = n;
    a->series->missing = missing;
    a->method = method;
}

// The third argument is not read.
int32_t arima_trans(const int32_t *orders, int32_t ncomp, const void *, const int32_t *flags,
                    const double *in, double *out) {
    int32_t result = 0;
    // A single offset walks both vectors, since input and output share one layout: the p values
    // and then the q values of each component. Orders (2, 1, 1) and (1, 0, 1) put the parts at 0,
    // 2, 3 and 4; the differencing order takes up no coefficients.
    long pos = 0;
    for (int32_t i = 0; i < ncomp; i++) {
        const int32_t parts[2] = {orders[3 * i], orders[3 * i + 2]};
        for (int32_t side = 0; side < 2; side++) {
            // Each component has two flags, AR first and then MA; a value other than -1 or 1
            // copies the part unchanged.
            const int32_t k = parts[side], flag = flags[2 * i + side];
            if (k <= 0) continue;
            if (flag == -1) {
                int32_t ier = 0;
                trpc_(&k, in + pos, out + pos, &ier);
                // One failing part marks the whole result, but the remaining parts are still
                // processed.
                if (ier) result = 1;
            } else if (flag == 1) {
                std::vector<double> work(static_cast<size_t>(k));  // sized from the part
                untrpc_(&k, in + pos, out + pos, work.data());
            } else {
                std::copy(in + pos, in + pos + k, out + pos);
            }
            pos += k;
        }
    }
    return result;
}

}  // namespace

void arimamod_bld(arimamod *mod, const int32_t *orders, int32_t ncomp, const int32_t *periods,
                  const double *coef) {
    // Has to come first, as the sizes and loop bounds below are taken from the orders and periods.
    check_components(orders, ncomp, periods);
    double *scratch = nullptr, *ar = nullptr, *ma = nullptr, *diff = nullptr;
    init_arimamod(orders, ncomp, periods, &scratch, &ar, &ma, &diff);
    int32_t n_ar = 1, n_ma = 1, n_diff = 1;
    // The differencing factor 1 - B^s is built like an AR factor of order 1 whose coefficient is
    // 1.
    static const double unit = 1.0;
    for (int32_t i = 0; i < ncomp; i++) {
        const int32_t p = orders[3 * i], d = orders[3 * i + 1], q = orders[3 * i + 2], s = periods[i];
        if (p > 0) {
            // Components multiply rather than add: AR coefficients 0.5 at period 1 and 0.4 at
            // period 12 give 1 - 0.5 B - 0.4 B^12 + 0.2 B^13, so n_ar is 14. Moving coef on by p,
            // then by q, fixes the order in which callers lay out the coefficients.
            bld_arima_poly(s, p, scratch, coef, &ar, &n_ar);
            coef += p;
        }
        if (q > 0) {
            bld_arima_poly(s, q, scratch, coef, &ma, &n_ma);
            coef += q;
        }
        // Applied d times, so d = 2 at period 1 gives 1 - 2 B + B^2 and n_diff = 3.
        for (int32_t j = 0; j < d; j++) bld_arima_poly(s, 1, scratch, &unit, &diff, &n_diff);
    }
    *mod = arimamod{ar, n_ar, ma, n_ma, diff, n_diff};
}

extern "C" void S_arimalik(double *x, int32_t *n, double *xreg, int32_t *nreg, int32_t *orders,
                           int32_t *ncomp, int32_t *periods, double *coef, int32_t *method,
                           double *missing, int32_t *want_resid, double *m2loglik, double *beta,
                           double *resid, double *sigma2, int32_t *n_used, int32_t *n_cond,
                           int32_t *qr_flag) {
    arimamod mod{};
    arima_series series{};
    arima_reg reg{};
    // The records live on this stack frame, so the context is valid only during the call; the
    // method given here is a placeholder that arima_bld overwrites.
    arima a{&mod, &series, &reg, 0};
    arima_bld(&a, x, *n, xreg, *nreg, orders, *ncomp, periods, coef, *method, *missing);
    arima_lik lik{};
    // n_cond goes in as the requested number of conditioning observations and comes back as the
    // number after adjustment.
    arimalik(&a, &lik, resid, *want_resid, *n_cond, qr_flag);
    *m2loglik = lik.criterion;
    vec_vec(lik.coef, beta, *nreg);
    *sigma2 = lik.sigma2;
    *n_used = lik.n_used;
    *n_cond = lik.start;
}

extern "C" void S_arimaflt(double *x, int32_t *n, int32_t *orders, int32_t *ncomp, int32_t *periods,
                           double *coef, double *missing, double *m2loglik, double *sigma2,
                           int32_t *n_used, int32_t *n_cond, double *pred, double *pred_var,
                           double *filt, double *filt_var) {
    arimamod mod{};
    arima_series series{};
    arima_reg reg{};
    arima a{&mod, &series, &reg, 0};
    // No regressors, and method 1 selects the Kalman filter, the path that can fill the store.
    arima_bld(&a, x, *n, nullptr, 0, orders, *ncomp, periods, coef, 1, *missing);
    arima_lik lik{};
    // The store points straight at the caller's four arrays, so the filter output needs no copying
    // afterwards.
    arima_flt_store store{pred, pred_var, filt, filt_var};
    arimaflt(&a, &lik, &store, *n_cond);
    *m2loglik = lik.criterion;
    *sigma2 = lik.sigma2;
    *n_used = lik.n_used;
    *n_cond = lik.start;
}

extern "C" void S_arimasim(double *start, int32_t *n_start, double *innov, int32_t *n,
                           int32_t *orders, int32_t *ncomp, int32_t *periods, double *coef,
                           double *out) {
    arimamod mod{};
    arimamod_bld(&mod, orders, *ncomp, periods, coef);
    // A length below 2 means no differencing, and start then holds the standard start values, at
    // least r of them. Here n_diff is 1, so the first term is the AR order: with one AR and one MA
    // coefficient, r = max(2 + 1 - 2, 2) = 2. A differenced model takes start-up innovations
    // instead, and their number is not checked here.
    if (mod.n_diff < 2) {
        const int32_t r = std::max(mod.n_ar + mod.n_diff - 2, mod.n_ma);
        if (*n_start < r)
            s_error(S_evaluator, "the model needs %ld start values, not %ld", static_cast<long>(r),
                    static_cast<long>(*n_start));
    }
    arimasim(*n_start, start, *n, innov, &mod, out);
}

extern "C" void S_arima_trans(int32_t *orders, int32_t *ncomp, void *unused, int32_t *flags,
                              double *in, double *out, int32_t *result) {
    // check_components cannot be used, as this entry receives no periods. Only the AR and MA
    // orders are tested, because the transformation does not read the differencing order; if both
    // are negative, the message names the AR one.
    for (int32_t i = 0; i < *ncomp; i++)
        if (orders[3 * i] < 0 || orders[3 * i + 2] < 0)
            s_error(S_evaluator, "order %ld of component %ld is negative",
                    static_cast<long>(orders[3 * i] < 0 ? 1 : 3), static_cast<long>(i + 1));
    *result = arima_trans(orders, *ncomp, unused, flags, in, out);
}
