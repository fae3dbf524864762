// S_rnewton.  The ridge, once on, stays on for the call: each accepted step
// shrinks tau by 4 and the decomposition doubles it until the matrix is
// positive definite.  A zero diagonal element never gains from the ridge
// (it adds tau times |d|), so tau is bounded and the driver gives up
// instead of looping; information that is not a number is refused at
// once.  After 20 halvings of one step the trial goes back to the current
// coefficients and their likelihood and derivatives are taken afresh, so
// the next step starts from the right score and the right reference.  Out
// of iterations, the result is the last accepted point, so that the
// coefficients, likelihood and information returned belong together.
#include "stats/survival/rnewton.h"

#include <cmath>
#include <cstdio>

#include "io/io.h"
#include "stats/survival/cholesky.h"
#include "stats/survival/survival_state.h"

namespace {

constexpr double chol_toler = 1e-10;
constexpr double tau_bound = 1e15;

struct newton_run {
    int32_t n, p;
    double **imat;
    double *savediag;
    bool trace;

    void save() {
        for (int32_t i = 0; i < p; i++) savediag[i] = imat[i][i];
    }
    // the information as the caller gave it, both triangles
    void restore() {
        for (int32_t i = 0; i < p; i++) imat[i][i] = savediag[i];
        mirror_upper(imat, p);
    }
    bool usable(const double *u) const {
        for (int32_t i = 0; i < p; i++) {
            if (std::isnan(u[i])) return false;
            for (int32_t j = i; j < p; j++)
                if (std::isnan(imat[i][j])) return false;
        }
        return true;
    }
    int32_t decompose() { return S_cholesky2(imat, p, chol_toler); }
    // Ridge decompositions from tau up; false when the bound is passed.
    bool ridge(double &tau, bool tell) {
        for (;;) {
            if (!(tau <= tau_bound)) return false;
            for (int32_t i = 0; i < p; i++) imat[i][i] = savediag[i] + tau * std::fabs(savediag[i]);
            const int32_t rank = decompose();
            tau *= 2;
            if (rank >= p) break;
            if (tell && trace && rank != 0) S_newio_fprintf(survival_trace_stream(), "\tBump tau to %f\n", tau);
        }
        tau /= 2;
        return true;
    }
    void show(const char *head, const double *b) const {
        if (!trace) return;
        S_newio_stream *out = survival_trace_stream();
        S_newio_fputs(head, out);
        for (int32_t i = 0; i < p; i++) S_newio_fprintf(out, "%f ", b[i]);
        S_newio_fputs("\n", out);
        S_newio_fflush(out);
    }
};

}  // namespace

int32_t S_rnewton(int32_t *maxiter, int32_t n, int32_t p, double *beta, double *u, double **imat, double *loglik,
                  double eps, rnewton_value value, rnewton_deriv deriv, double *newbeta, double *savediag,
                  int32_t trace, void *ctx) {
    newton_run run{n, p, imat, savediag, trace > 0};
    char head[128];
    double L;
    value(n, p, beta, &L, ctx);
    loglik[0] = loglik[1] = L;
    std::snprintf(head, sizeof head, "\nCall to rnewton: LL=%f, coef= ", L);
    run.show(head, beta);
    deriv(n, p, beta, u, imat, ctx);
    run.save();
    if (!run.usable(u)) {
        run.restore();
        return rnewton_unusable;
    }
    double tau = 1;
    bool ridge_on = false;
    const int32_t rank = run.decompose();
    if (rank < p) {
        if (*maxiter == 0) {
            run.restore();
            return rank < 0 ? -rank : rank;
        }
        ridge_on = true;
        if (!run.ridge(tau, false)) {
            run.restore();
            return rnewton_unusable;
        }
    }
    S_chsolve2(imat, p, u);
    for (int32_t i = 0; i < p; i++) newbeta[i] = beta[i] + u[i];
    if (*maxiter == 0) {
        run.restore();
        return 0;
    }
    int32_t halvings = 0;
    for (int32_t iter = 1; iter <= *maxiter; iter++) {
        int32_t k = 0;
        value(n, p, newbeta, &L, ctx);
        std::snprintf(head, sizeof head, "Iter %2d: LL=%f, tau=%f, coef= ", iter, L, ridge_on ? tau : 0.0);
        run.show(head, newbeta);
        // a likelihood that is not a number is a loss like any other
        while (!(L + eps > loglik[1])) {
            k++;
            if (halvings > 20) {
                ridge_on = true;
                tau *= 2;
            }
            halvings++;
            if (k > 20) {
                for (int32_t i = 0; i < p; i++) newbeta[i] = beta[i];
                ridge_on = true;
                tau *= 2;
                value(n, p, newbeta, &L, ctx);
                break;
            }
            for (int32_t i = 0; i < p; i++) newbeta[i] = (newbeta[i] + beta[i]) / 2;
            value(n, p, newbeta, &L, ctx);
            std::snprintf(head, sizeof head, "Halving! LL=%f, tau=%f, coef= ", L, ridge_on ? tau : 0.0);
            run.show(head, newbeta);
        }
        if (k <= 20) tau /= 4;
        deriv(n, p, newbeta, u, imat, ctx);
        run.save();
        if (!run.usable(u)) {
            for (int32_t i = 0; i < p; i++) beta[i] = newbeta[i];
            loglik[1] = L;
            run.restore();
            *maxiter = iter;
            return rnewton_unusable;
        }
        if (!ridge_on && run.decompose() < p) ridge_on = true;
        if (ridge_on && !run.ridge(tau, true)) {
            for (int32_t i = 0; i < p; i++) beta[i] = newbeta[i];
            loglik[1] = L;
            run.restore();
            *maxiter = iter;
            return rnewton_unusable;
        }
        if (k == 0 && std::fabs(1 - loglik[1] / L) <= eps) {
            loglik[1] = L;
            run.restore();
            for (int32_t i = 0; i < p; i++) beta[i] = newbeta[i];
            *maxiter = iter;
            return 0;
        }
        loglik[1] = L;
        S_chsolve2(imat, p, u);
        for (int32_t i = 0; i < p; i++) {
            beta[i] = newbeta[i];
            newbeta[i] += u[i];
        }
    }
    // out of iterations: the last accepted point, whose likelihood and
    // information these are (the step from it was never tried)
    loglik[1] = L;
    run.restore();
    return -1;
}
