// S_coxfit4_a, _b and _c, S_agfit4_*, and their family 5 over rows in any
// order (laid out once as the sorted fits take them).  The state between the calls is one record in
// the folder's state; _b or _c without it is an S error, and a new _a
// replaces a fit left behind by an error.  The sparse block's information
// is a vector and its cross terms m columns of the p dense rows, factored
// by the block Cholesky: no (m + p)^2 matrix is made.
#include "stats/survival/coxpen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "stats/survival/cholesky.h"
#include "stats/survival/cox_newton.h"
#include "stats/survival/survival_callbacks.h"
#include "stats/survival/survival_state.h"

KELB_ARG_SIGNATURES(survival_coxpen_signatures) = {
    {"S_coxfit4_a",
     "n:int p:int y:dbl[2*n] x:dbl[n*p] offset:dbl[n] weights:dbl[n] strata:int[n] means:dbl[p] beta:dbl[p] "
     "u:dbl[p] loglik:dbl[1] method:int pkind:int pfull:int m:int group:int[n]"},
    {"S_coxfit4_b",
     "maxiter:int[1] n:int p:int beta:dbl[p] u:dbl[m+p] hmat:dbl[(m+p)*p] hinv:dbl[(m+p)*p] loglik:dbl[1] "
     "flag:int[1] eps:dbl[1] toler:dbl[1] method:int m:int frail:dbl[m] fdiag:dbl[m+p]"},
    {"S_coxfit4_c", "n:int p:int method:int expect:dbl[n]"},
    {"S_agfit4_a",
     "n:int p:int y:dbl[3*n] x:dbl[n*p] offset:dbl[n] weights:dbl[n] strata:int[n] means:dbl[p] beta:dbl[p] "
     "unused:any loglik:dbl[1] method:int pkind:int pfull:int m:int group:int[n]"},
    {"S_agfit4_b",
     "maxiter:int[1] n:int p:int beta:dbl[p] u:dbl[m+p] hmat:dbl[(m+p)*p] hinv:dbl[(m+p)*p] loglik:dbl[1] "
     "flag:int[1] eps:dbl[1] toler:dbl[1] method:int m:int frail:dbl[m] fdiag:dbl[m+p]"},
    {"S_agfit4_c", "n:int p:int method:int expect:dbl[n]"},
    // family 5: the cumulative stratum sizes have no count of their own, so
    // they come padded to n values (the last ones repeating n)
    {"S_coxfit5_a",
     "n:int p:int y:dbl[2*n] x:dbl[n*p] offset:dbl[n] weights:dbl[n] strata:int[n] order:int[n] means:dbl[p] "
     "beta:dbl[p] u:dbl[p] loglik:dbl[1] method:int pkind:int pfull:int m:int group:int[n]"},
    {"S_coxfit5_b",
     "maxiter:int[1] n:int p:int strata:int[n] beta:dbl[p] u:dbl[m+p] hmat:dbl[(m+p)*p] hinv:dbl[(m+p)*p] "
     "loglik:dbl[1] flag:int[1] eps:dbl[1] toler:dbl[1] method:int m:int frail:dbl[m] fdiag:dbl[m+p]"},
    {"S_coxfit5_c", "n:int p:int strata:int[n] method:int expect:dbl[n]"},
    {"S_agfit5_a",
     "n:int p:int y:dbl[3*n] x:dbl[n*p] offset:dbl[n] weights:dbl[n] strata:int[n] sorts:int[2*n] means:dbl[p] "
     "beta:dbl[p] unused:any loglik:dbl[1] method:int pkind:int pfull:int m:int group:int[n]"},
    {"S_agfit5_b",
     "maxiter:int[1] n:int p:int strata:int[n] beta:dbl[p] u:dbl[m+p] hmat:dbl[(m+p)*p] hinv:dbl[(m+p)*p] "
     "loglik:dbl[1] flag:int[1] eps:dbl[1] toler:dbl[1] method:int m:int frail:dbl[m] fdiag:dbl[m+p]"},
    {"S_agfit5_c", "n:int p:int strata:int[n] method:int expect:dbl[n]"},
};


void release_penalised_cox() {
    for (auto *&fit : survival_st().penalised) {
        delete fit;
        fit = nullptr;
    }
}

namespace {

double ag_penalised_pass(penalised_cox_fit &f, const double *beta, const double *frail, double *u, double **J,
                         double *D, double method);

// The families: right-censored sorted (0) and ordered (2), counting
// process sorted (1) and ordered (3).
const char *const setup_entry[4] = {"S_coxfit4_a", "S_agfit4_a", "S_coxfit5_a", "S_agfit5_a"};

penalised_cox_fit &held_fit(const char *entry, int family, evaluator_record *ev) {
    penalised_cox_fit *fit = survival_st().penalised[family];
    if (!fit) s_error(ev, "%s: the penalised Cox fit has not been set up (%s)", entry,
                         setup_entry[family]);
    return *fit;
}

// One pass at the coefficients: the log partial likelihood, the score u
// (sparse terms first), the sparse diagonal D and the dense rows J (each
// filled up to its own diagonal).  A sparse term's sums over the event
// times are taken lazily: between two changes of its risk-set sums they
// are those sums times running totals over the event times (of ew/d,
// ew/d^2 and ew z_k/d), so each is brought up to date only when one of
// its rows enters the risk set, at a stratum's end and at the end; the
// Efron corrections of the groups with events at the time are added as
// they come.  A pass is O(n p^2 + m p), not O(events m).
double cox_penalised_pass(penalised_cox_fit &f, const double *beta, const double *frail, double *u, double **J,
                          double *D, double method) {
    const int32_t n = f.n, p = f.p, m = f.m, nt = m + p;
    for (int32_t i = 0; i < nt; i++) u[i] = 0;
    for (int32_t i = 0; i < m; i++) D[i] = 0;
    for (int32_t k = 0; k < p; k++)
        for (int32_t j = 0; j < nt; j++) J[k][j] = 0;
    // running totals and each group's snapshot of them
    double c1 = 0, c2 = 0;
    std::vector<double> c3(p, 0.0);
    std::vector<double> s1(m, 0.0), s2(m, 0.0), s3(static_cast<size_t>(m) * p, 0.0);
    std::vector<int32_t> tied;  // groups with events at the current time
    std::vector<char> in_tie(m, 0);
    auto bring_up = [&](int32_t g) {
        const double a = f.a[g], d1 = c1 - s1[g];
        u[g] -= a * d1;
        D[g] += a * d1 - a * a * (c2 - s2[g]);
        double *s3g = s3.data() + static_cast<int64_t>(g) * p;
        for (int32_t k = 0; k < p; k++) {
            J[k][g] += f.row(f.xx, k)[g] * d1 - a * (c3[k] - s3g[k]);
            s3g[k] = c3[k];
        }
        s1[g] = c1;
        s2[g] = c2;
    };
    auto bring_all_up = [&] {
        for (int32_t g = 0; g < m; g++) bring_up(g);
    };
    double Lnew = 0, rsum = 0, e = 0;
    for (int32_t i = n - 1; i >= 0; i--) {
        if (f.strata[i] == 1) {
            bring_all_up();
            rsum = e = 0;
            std::fill(f.a.begin(), f.a.end(), 0.0);
            std::fill(f.ae.begin(), f.ae.end(), 0.0);
            std::fill(f.xx.begin(), f.xx.end(), 0.0);
            std::fill(f.xxe.begin(), f.xxe.end(), 0.0);
        }
        const int32_t g = m > 0 ? f.group[i] - 1 : 0;
        if (m > 0) bring_up(g);
        double eta = f.offset[i] + (m > 0 ? frail[g] : 0);
        for (int32_t k = 0; k < p; k++) eta += beta[k] * f.xv(k, i);
        f.score[i] = std::exp(eta);
        const double w = f.weights[i], r = f.score[i] * w;
        rsum += r;
        if (m > 0) f.a[g] += r;
        for (int32_t k = 0; k < p; k++) {
            const double xk = f.xv(k, i);
            double *xxk = f.row(f.xx, k);
            f.a[m + k] += r * xk;
            if (m > 0) xxk[g] += r * xk;
            for (int32_t l = 0; l <= k; l++) xxk[m + l] += r * xk * f.xv(l, i);
        }
        if (f.status[i] == 1) {
            e += r;
            Lnew += eta * w;
            if (m > 0) {
                u[g] += w;
                f.ae[g] += r;
                if (!in_tie[g]) {
                    in_tie[g] = 1;
                    tied.push_back(g);
                }
            }
            for (int32_t k = 0; k < p; k++) {
                const double xk = f.xv(k, i);
                double *xxek = f.row(f.xxe, k);
                u[m + k] += w * xk;
                f.ae[m + k] += r * xk;
                if (m > 0) xxek[g] += r * xk;
                for (int32_t l = 0; l <= k; l++) xxek[m + l] += r * xk * f.xv(l, i);
            }
        }
        const double nev = f.nev[i];
        if (nev > 0) {
            const double ew = f.evw[i];
            for (int32_t j = 0; j < nev; j++) {
                const double t = j * method / nev, d = rsum - t * e;
                Lnew -= ew * std::log(d);
                c1 += ew / d;
                c2 += ew / (d * d);
                for (int32_t k = 0; k < p; k++) {
                    const int32_t q = m + k;
                    const double z = (f.a[q] - t * f.ae[q]) / d;
                    f.zbar[q] = z;
                    u[q] -= z * ew;
                    c3[k] += ew * z / d;
                    const double *xxk = f.row(f.xx, k), *xxek = f.row(f.xxe, k);
                    for (int32_t l = m; l <= q; l++) J[k][l] += ((xxk[l] - t * xxek[l]) / d - z * f.zbar[l]) * ew;
                }
                if (t == 0) continue;
                // the Efron parts of the groups with events here
                for (int32_t gt : tied) {
                    const double a = f.a[gt], ae = f.ae[gt];
                    u[gt] += t * ae / d * ew;
                    D[gt] += (-t * ae / d + 2 * t * a * ae / (d * d) - t * t * ae * ae / (d * d)) * ew;
                    for (int32_t k = 0; k < p; k++)
                        J[k][gt] += (-t * f.row(f.xxe, k)[gt] / d + t * ae * f.zbar[m + k] / d) * ew;
                }
            }
            // only what the events touched is cleared: the groups of this
            // time and the dense terms
            e = 0;
            for (int32_t gt : tied) {
                in_tie[gt] = 0;
                f.ae[gt] = 0;
                for (int32_t k = 0; k < p; k++) f.row(f.xxe, k)[gt] = 0;
            }
            tied.clear();
            for (int32_t k = 0; k < p; k++) {
                f.ae[m + k] = 0;
                for (int32_t l = 0; l < p; l++) f.row(f.xxe, k)[m + l] = 0;
            }
        }
    }
    bring_all_up();
    return Lnew;
}

}  // namespace

namespace {

void check_groups(const char *entry, int32_t n, int32_t m, const int32_t *group, evaluator_record *ev) {
    if (m > 0)
        for (int32_t i = 0; i < n; i++)
            if (group[i] < 1 || group[i] > m)
                s_error(ev, "%s: frailty group %d of observation %d is outside 1..%d", entry, group[i],
                        i + 1, m);
}

// The state both set-ups make: copies, work, the groups checked and the
// covariates centred (their unweighted means into means).
penalised_cox_fit &new_fit(int family, const char *entry, int32_t n, int32_t p, int32_t mm, int32_t pkind,
                           int32_t pfull, const double *covar, const double *offset, const double *weights,
                           const int32_t *strata, const int32_t *group, double *means, evaluator_record *ev) {
    survival_refuse_nested(ev);
    const int32_t m = mm > 0 ? mm : 0;
    if (n < 1) s_error(ev, "%s: no observations", entry);
    check_groups(entry, n, m, group, ev);
    release_penalised_cox();
    auto *fit = new penalised_cox_fit;
    survival_st().penalised[family] = fit;
    fit->n = n;
    fit->p = p;
    fit->m = m;
    fit->pkind = pkind;
    fit->pfull = pfull;
    if (fit->dense_penalty() && cox_callback_length(2) != p)
        s_error(ev, "%s: the dense penalty is registered for %d coefficients, the fit has %d", entry,
                cox_callback_length(2), p);
    if (fit->sparse_penalty() && cox_callback_length(1) != m)
        s_error(ev, "%s: the sparse penalty is registered for %d coefficients, the fit has %d", entry,
                cox_callback_length(1), m);
    const int64_t mp_ = m + p;
    fit->x.assign(covar, covar + static_cast<int64_t>(n) * p);
    fit->offset.assign(offset, offset + n);
    fit->weights.assign(weights, weights + n);
    fit->strata.assign(strata, strata + n);
    fit->strata[n - 1] = 1;
    if (m > 0) fit->group.assign(group, group + n);
    fit->score.assign(n, 1);
    for (auto *v : {&fit->a, &fit->ae, &fit->prev, &fit->zbar}) v->assign(mp_, 0);
    fit->xx.assign(p * mp_, 0);
    fit->xxe.assign(p * mp_, 0);
    const int32_t l = p > m ? p : m;
    fit->first.assign(l > 0 ? l : 1, 0);
    fit->second.assign(fit->pfull && p * p > m ? p * p : (l > 0 ? l : 1), 0);
    fit->flags.assign(fit->pkind >= 2 && p > 2 ? p : 2, 0);
    for (int32_t k = 0; k < p; k++) {
        double s = 0;
        for (int32_t i = 0; i < n; i++) s += fit->xv(k, i);
        means[k] = s / n;
        for (int32_t i = 0; i < n; i++) fit->x[static_cast<int64_t>(k) * n + i] -= means[k];
    }
    return *fit;
}

}  // namespace

namespace {

// The set-up of the right-censored fit over data sorted by ascending time
// within contiguous strata (strata: 1 on each stratum's last row).
penalised_cox_fit &cox_setup(int family, const char *entry, int32_t n, int32_t p, const double *y,
                             const double *covar, const double *offset, const double *weights,
                             const int32_t *strata, double *means, double *beta, double *u, double *loglik,
                             const int32_t *methodp, int32_t pkind, int32_t pfull, int32_t m,
                             const int32_t *group, evaluator_record *ev) {
    penalised_cox_fit *fit =
        &new_fit(family, entry, n, p, m, pkind, pfull, covar, offset, weights, strata, group, means, ev);
    fit->time.assign(y, y + n);
    fit->status.resize(n);
    for (int32_t i = 0; i < n; i++) fit->status[i] = static_cast<int32_t>(y[n + i]);
    fit->nev.assign(n, 0);
    fit->evw.assign(n, 0);
    // strata as they came: a tie never runs across a stratum end
    cox_tie_runs(n, fit->time.data(), fit->status.data(), weights, strata, fit->nev.data(), fit->evw.data());

    // the start: log-likelihood and score of the dense terms
    const double method = *methodp;
    double L = 0, rsum = 0, e = 0;
    std::vector<double> a(p), ae(p);
    for (int32_t k = 0; k < p; k++) u[k] = 0;
    for (int32_t i = n - 1; i >= 0; i--) {
        if (fit->strata[i] == 1) {
            rsum = e = 0;
            for (int32_t k = 0; k < p; k++) a[k] = ae[k] = 0;
        }
        double eta = offset[i];
        for (int32_t k = 0; k < p; k++) eta += beta[k] * fit->xv(k, i);
        const double r = std::exp(eta) * weights[i];
        rsum += r;
        for (int32_t k = 0; k < p; k++) a[k] += r * fit->xv(k, i);
        if (fit->status[i] == 1) {
            e += r;
            L += weights[i] * eta;
            for (int32_t k = 0; k < p; k++) {
                u[k] += weights[i] * fit->xv(k, i);
                ae[k] += r * fit->xv(k, i);
            }
        }
        const double nev = fit->nev[i];
        if (nev > 0) {
            const double w = fit->evw[i];
            for (int32_t j = 0; j < nev; j++) {
                const double t = j * method / nev, d = rsum - t * e;
                L -= w * std::log(d);
                for (int32_t k = 0; k < p; k++) u[k] -= w * (a[k] - t * ae[k]) / d;
            }
            e = 0;
            for (int32_t k = 0; k < p; k++) ae[k] = 0;
        }
    }
    if (fit->dense_penalty()) {
        fit->dense_callback(beta);
        L += fit->penalty;
    }
    *loglik = L;
    return *fit;
}

}  // namespace

void S_coxfit4_a(const int32_t *np, const int32_t *pp, const double *y, const double *covar, const double *offset,
                 const double *weights, const int32_t *strata, double *means, double *beta, double *u,
                 double *loglik, const int32_t *methodp, const int32_t *pkindp, const int32_t *pfullp,
                 const int32_t *mp, const int32_t *group) {
    evaluator_record *ev = S_evaluator;
    cox_setup(0, "S_coxfit4_a", *np, *pp, y, covar, offset, weights, strata, means, beta, u, loglik, methodp,
              *pkindp, *pfullp, *mp, group, ev);
}

namespace {

// The Newton-Raphson of both penalised fits over their pass, pass(beta,
// frail, u, J, D) -> the log partial likelihood with u, J and D filled:
// the penalties, the block factorisation, the step or its halving, and the
// finish that leaves L (hmat), L^-1 (hinv) and the inverted pivots (fdiag).
// A converged fit reports its rank, halvings or not; a fit out of
// iterations 1000, or above every rank when there are 1000 terms or more.
template <class Pass>
void penalised_newton(penalised_cox_fit &f, Pass pass, int32_t *maxiter, double *beta, double *u, double *hmat,
                      double *hinv, double *loglik, int32_t *flag, double eps, double toler, double *frail,
                      double *D) {
    const int32_t p = f.p, m = f.m, nt = m + p;
    double **J = p > 0 ? S_dmatrix(hinv, nt, p) : nullptr;
    double **F = p > 0 ? S_dmatrix(hmat, nt, p) : nullptr;
    for (int32_t i = 0; i < m; i++) f.prev[i] = frail[i];
    for (int32_t k = 0; k < p; k++) f.prev[m + k] = beta[k];
    double Lnew = 0;
    auto finish = [&] {
        for (int32_t k = 0; k < p; k++) std::memcpy(F[k], J[k], sizeof(double) * nt);
        S_chinv3(J, nt, m, D);
        for (int32_t k = 0; k < p; k++) {
            D[m + k] = J[k][m + k];
            J[k][m + k] = F[k][m + k] = 1;
            for (int32_t j = m + k + 1; j < nt; j++) J[k][j] = F[k][j] = 0;
        }
    };
    for (int32_t iter = 0; iter <= *maxiter; iter++) {
        Lnew = pass(beta, frail, u, J, D);
        if (f.sparse_penalty()) {
            S_cox_callback(1, frail, f.first.data(), f.second.data(), m, &f.penalty, f.flags.data(), 1);
            if (f.flags[0] == 1) {
                for (int32_t i = 0; i < m; i++) {
                    u[i] = 0;
                    D[i] = 1;
                }
                for (int32_t k = 0; k < p; k++)
                    for (int32_t i = 0; i < m; i++) J[k][i] = 0;
            } else {
                for (int32_t i = 0; i < m; i++) {
                    u[i] += f.first[i];
                    D[i] += f.second[i];
                }
                Lnew += f.penalty;
            }
        }
        if (f.dense_penalty()) {
            f.dense_callback(beta);
            Lnew += f.penalty;
            for (int32_t i = 0; i < p; i++) u[m + i] += f.first[i];
            if (f.pfull == 0) {
                for (int32_t i = 0; i < p; i++) J[i][m + i] += f.second[i];
            } else {
                // the full second derivative: the lower triangle is what the pass keeps
                for (int32_t i = 0; i < p; i++)
                    for (int32_t j = 0; j <= i; j++) J[i][m + j] += f.second[i * p + j];
            }
            const int32_t nf = static_cast<int32_t>(f.flags.size()) < p ? static_cast<int32_t>(f.flags.size()) : p;
            for (int32_t i = 0; i < nf; i++)
                if (f.flags[i] == 1) {
                    u[m + i] = 0;
                    for (int32_t j = 0; j < i; j++) J[i][m + j] = 0;
                    J[i][m + i] = 1;
                }
        }
        *flag = S_cholesky3(J, nt, m, D, toler);
        if (std::fabs(1 - *loglik / Lnew) <= eps) {
            *loglik = Lnew;
            finish();
            *maxiter = iter;
            return;
        }
        if (iter == *maxiter) break;
        if (iter >= 1 && Lnew < *loglik) {
            for (int32_t k = 0; k < p; k++) beta[k] = (f.prev[m + k] + beta[k]) / 2;
            for (int32_t i = 0; i < m; i++) frail[i] = (f.prev[i] + frail[i]) / 2;
        } else {
            *loglik = Lnew;
            S_chsolve3(J, nt, m, D, u);
            for (int32_t k = 0; k < p; k++) {
                f.prev[m + k] = beta[k];
                beta[k] += u[m + k];
            }
            for (int32_t i = 0; i < m; i++) {
                f.prev[i] = frail[i];
                frail[i] += u[i];
            }
        }
    }
    *loglik = Lnew;
    finish();
    *flag = nt < 1000 ? 1000 : 1000 + nt;
}

// The _b entries: the held fit of the family iterated over its pass.
using penalised_pass = double (*)(penalised_cox_fit &, const double *, const double *, double *, double **,
                                  double *, double);
void penalised_iterate(const char *entry, int family, penalised_pass pass, int32_t *maxiter, double *beta,
                       double *u, double *hmat, double *hinv, double *loglik, int32_t *flag, const double *eps,
                       const double *toler, const int32_t *methodp, double *frail, double *fdiag,
                       evaluator_record *ev) {
    survival_refuse_nested(ev);
    penalised_cox_fit &f = held_fit(entry, family, ev);
    const double method = *methodp;
    penalised_newton(
        f,
        [&](const double *b, const double *fr, double *uu, double **J, double *D) {
            return pass(f, b, fr, uu, J, D, method);
        },
        maxiter, beta, u, hmat, hinv, loglik, flag, *eps, *toler, frail, fdiag);
}

}  // namespace

void S_coxfit4_b(int32_t *maxiter, const int32_t *, const int32_t *, double *beta, double *u, double *hmat,
                 double *hinv, double *loglik, int32_t *flag, const double *eps, const double *toler,
                 const int32_t *methodp, const int32_t *, double *frail, double *fdiag) {
    evaluator_record *ev = S_evaluator;
    penalised_iterate("S_coxfit4_b", 0, cox_penalised_pass, maxiter, beta, u, hmat, hinv, loglik, flag, eps, toler,
                      methodp, frail, fdiag, ev);
}

namespace {

// The expected events of the right-censored fit, in its own row order.
void cox_expected(penalised_cox_fit &f, int32_t method, double *expect) {
    const int32_t n = f.n;
    double sum = 0;
    for (int32_t i = n - 1; i >= 0; i--) {
        if (f.strata[i] == 1) sum = 0;
        sum += f.score[i] * f.weights[i];
        expect[i] = sum;
    }
    double H = 0;
    for (int32_t i = 0; i < n; i++) {
        const double nev = f.nev[i];
        if (nev <= 0) {
            expect[i] = H * f.score[i];
        } else {
            const double rsum = expect[i];
            double erisk = 0, deaths = 0;
            int32_t last = i;
            for (int32_t j = i; j < n && f.time[j] == f.time[i]; j++) {
                erisk += f.status[j] * f.score[j] * f.weights[j];
                deaths += f.status[j] * f.weights[j];
                last = j;
                if (f.strata[j] == 1) break;
            }
            double He;
            if (nev < 2 || method == 0) {
                H += deaths / rsum;
                He = H;
            } else {
                He = H;
                deaths /= nev;
                for (int32_t j = 0; j < nev; j++) {
                    const double frac = j / nev, d = rsum - erisk * frac;
                    H += deaths / d;
                    He += (1 - frac) * deaths / d;
                }
            }
            for (int32_t j = i; j <= last; j++) expect[j] = (f.status[j] == 0 ? H : He) * f.score[j];
            i = last;
        }
        if (f.strata[i] == 1) H = 0;
    }
}

}  // namespace

void S_coxfit4_c(const int32_t *, const int32_t *, const int32_t *methodp, double *expect) {
    evaluator_record *ev = S_evaluator;
    cox_expected(held_fit("S_coxfit4_c", 0, ev), *methodp, expect);
    release_penalised_cox();
}

namespace {

// One pass of the (start, stop] fit: for each death time the risk set is
// summed afresh (rows from the death to the stratum's end whose start is
// before it), and only the groups met in it are touched, so a death costs
// its risk set, not the number of groups.
double ag_penalised_pass(penalised_cox_fit &f, const double *beta, const double *frail, double *u, double **J,
                         double *D, double method) {
    const int32_t n = f.n, p = f.p, m = f.m, nt = m + p;
    for (int32_t i = 0; i < nt; i++) u[i] = 0;
    for (int32_t i = 0; i < m; i++) D[i] = 0;
    for (int32_t k = 0; k < p; k++)
        for (int32_t j = 0; j < nt; j++) J[k][j] = 0;
    std::vector<double> eta(n);
    for (int32_t i = 0; i < n; i++) {
        double e = f.offset[i] + (m > 0 ? frail[f.group[i] - 1] : 0);
        for (int32_t k = 0; k < p; k++) e += beta[k] * f.xv(k, i);
        eta[i] = e;
        f.score[i] = std::exp(e);
    }
    std::vector<int32_t> met;
    std::vector<char> is_met(m, 0);
    double L = 0;
    for (int32_t person = 0; person < n;) {
        if (f.status[person] == 0) {
            person++;
            continue;
        }
        const double time = f.time[person];
        for (int32_t q = 0; q < p; q++) {
            f.a[m + q] = f.ae[m + q] = 0;
            for (int32_t l = 0; l < p; l++) f.row(f.xx, q)[m + l] = f.row(f.xxe, q)[m + l] = 0;
        }
        double denom = 0, e = 0, deaths = 0, wtotal = 0;
        const int32_t last = f.end[person];
        for (int32_t k = person; k <= last; k++) {
            if (!(f.start[k] < time)) continue;
            const double w = f.weights[k], r = f.score[k] * w;
            const bool dies = f.time[k] == time && f.status[k] == 1;
            denom += r;
            const int32_t g = m > 0 ? f.group[k] - 1 : 0;
            if (m > 0) {
                if (!is_met[g]) {
                    is_met[g] = 1;
                    met.push_back(g);
                }
                f.a[g] += r;
            }
            for (int32_t q = 0; q < p; q++) {
                const double xq = f.xv(q, k);
                double *cq = f.row(f.xx, q);
                f.a[m + q] += r * xq;
                if (m > 0) cq[g] += r * xq;
                for (int32_t l = 0; l <= q; l++) cq[m + l] += r * xq * f.xv(l, k);
            }
            if (!dies) continue;
            deaths += 1;
            e += r;
            wtotal += w;
            if (m > 0) {
                u[g] += w;
                f.ae[g] += r;
            }
            for (int32_t q = 0; q < p; q++) {
                const double xq = f.xv(q, k);
                double *c2 = f.row(f.xxe, q);
                u[m + q] += w * xq;
                f.ae[m + q] += r * xq;
                if (m > 0) c2[g] += r * xq;
                for (int32_t l = 0; l <= q; l++) c2[m + l] += r * xq * f.xv(l, k);
            }
        }
        const double wtave = wtotal / deaths;
        int32_t j = 0;
        for (int32_t k = person; k <= last && f.time[k] == time; k++) {
            person++;
            if (f.status[k] != 1) continue;
            const double t = j++ * method / deaths, d = denom - t * e;
            L += f.weights[k] * eta[k] - wtave * std::log(d);
            for (int32_t g : met) {
                const double z = (f.a[g] - t * f.ae[g]) / d;
                f.zbar[g] = z;
                u[g] -= wtave * z;
                D[g] += wtave * (1 - z) * z;
            }
            for (int32_t q = 0; q < p; q++) {
                const int32_t mq = m + q;
                const double z = (f.a[mq] - t * f.ae[mq]) / d;
                f.zbar[mq] = z;
                u[mq] -= wtave * z;
                const double *cq = f.row(f.xx, q), *c2 = f.row(f.xxe, q);
                for (int32_t g : met) J[q][g] += wtave * ((cq[g] - t * c2[g]) / d - z * f.zbar[g]);
                for (int32_t l = m; l <= mq; l++) J[q][l] += wtave * ((cq[l] - t * c2[l]) / d - z * f.zbar[l]);
            }
        }
        for (int32_t g : met) {
            is_met[g] = 0;
            f.a[g] = f.ae[g] = 0;
            for (int32_t q = 0; q < p; q++) f.row(f.xx, q)[g] = f.row(f.xxe, q)[g] = 0;
        }
        met.clear();
    }
    return L;
}

}  // namespace

namespace {

// The set-up of the (start, stop] fit over data sorted by stratum and
// ascending stop, events first at a tie.
penalised_cox_fit &ag_setup(int family, const char *entry, int32_t n, int32_t p, const double *y, const double *covar,
              const double *offset, const double *weights, const int32_t *strata, double *means, double *beta,
              double *loglik, const int32_t *methodp, int32_t pkind, int32_t pfull, int32_t mm,
              const int32_t *group, evaluator_record *ev) {
    penalised_cox_fit &f =
        new_fit(family, entry, n, p, mm, pkind, pfull, covar, offset, weights, strata, group, means, ev);
    f.start.assign(y, y + n);
    f.time.assign(y + n, y + 2 * static_cast<int64_t>(n));
    f.status.resize(n);
    for (int32_t i = 0; i < n; i++) f.status[i] = static_cast<int32_t>(y[2 * static_cast<int64_t>(n) + i]);
    f.end.resize(n);
    for (int32_t i = n - 1, last = n - 1; i >= 0; i--) {
        if (f.strata[i] == 1) last = i;
        f.end[i] = last;
    }
    // the start: the dense terms alone (the groups' effects at 0)
    const int32_t nt = f.m + p;
    std::vector<double> uu(nt), jj(static_cast<size_t>(nt) * (p > 0 ? p : 1)), dd(f.m > 0 ? f.m : 1),
        zero(f.m > 0 ? f.m : 1, 0.0);
    double **J = p > 0 ? S_dmatrix(jj.data(), nt, p) : nullptr;
    double L = ag_penalised_pass(f, beta, zero.data(), uu.data(), J, dd.data(), *methodp);
    if (f.dense_penalty()) {
        f.dense_callback(beta);
        L += f.penalty;
    }
    *loglik = L;
    return f;
}

}  // namespace

void S_agfit4_a(const int32_t *np, const int32_t *pp, const double *y, const double *covar, const double *offset,
                const double *weights, const int32_t *strata, double *means, double *beta, double *,
                double *loglik, const int32_t *methodp, const int32_t *pkindp, const int32_t *pfullp,
                const int32_t *mp, const int32_t *group) {
    evaluator_record *ev = S_evaluator;
    ag_setup(1, "S_agfit4_a", *np, *pp, y, covar, offset, weights, strata, means, beta, loglik, methodp, *pkindp,
             *pfullp, *mp, group, ev);
}

void S_agfit4_b(int32_t *maxiter, const int32_t *, const int32_t *, double *beta, double *u, double *hmat,
                double *hinv, double *loglik, int32_t *flag, const double *eps, const double *toler,
                const int32_t *methodp, const int32_t *, double *frail, double *fdiag) {
    evaluator_record *ev = S_evaluator;
    penalised_iterate("S_agfit4_b", 1, ag_penalised_pass, maxiter, beta, u, hmat, hinv, loglik, flag, eps, toler,
                      methodp, frail, fdiag, ev);
}

namespace {

// Adds the expected events of the (start, stop] fit into expect, in the
// fit's own row order.
void ag_expected(penalised_cox_fit &f, int32_t method, double *expect) {
    const int32_t n = f.n;
    for (int32_t person = 0; person < n;) {
        if (f.status[person] == 0) {
            person++;
            continue;
        }
        const double time = f.time[person];
        const int32_t last = f.end[person];
        double denom = 0, deaths = 0, wtotal = 0, e = 0;
        for (int32_t k = person; k <= last; k++) {
            if (!(f.start[k] < time)) continue;
            const double r = f.score[k] * f.weights[k];
            denom += r;
            if (f.time[k] == time && f.status[k] == 1) {
                deaths += 1;
                wtotal += f.weights[k];
                e += r;
            }
        }
        double h = 0, he = 0;
        for (int32_t j = 0; j < deaths; j++) {
            const double t = (j / deaths) * method, c = (wtotal / deaths) / (denom - t * e);
            h += c;
            he += (1 - t) * c;
        }
        for (int32_t k = person; k <= last; k++) {
            if (f.start[k] < time)
                expect[k] += (f.time[k] == time && f.status[k] == 1 ? he : h) * f.score[k];
        }
        for (int32_t k = person; k <= last && f.time[k] == time; k++) person++;
    }
}

}  // namespace

void S_agfit4_c(const int32_t *, const int32_t *, const int32_t *methodp, double *expect) {
    evaluator_record *ev = S_evaluator;
    ag_expected(held_fit("S_agfit4_c", 1, ev), *methodp, expect);
    release_penalised_cox();
}

// Family 5: the same fits over rows in any order, with order vectors and
// the cumulative stratum sizes.  The rows are laid out once, in _a, as
// the sorted fits take them, and the sorted fits' passes, Newton loop and
// expected events run over that layout; _c puts the expected events back
// in the caller's row order.
namespace {

// The cumulative stratum sizes come padded to n values: non-decreasing,
// within 1..n, the last one n (a repeated value is an empty stratum).
void check_cumulative_strata(const char *entry, int32_t n, const int32_t *strata, evaluator_record *ev) {
    for (int32_t s = 0, prev = 1; s < n; prev = strata[s], s++)
        if (strata[s] < prev || strata[s] > n)
            s_error(ev, "%s: the cumulative stratum sizes must be non-decreasing within 1..%d (element %d)",
                    entry, n, s + 1);
    if (strata[n - 1] != n)
        s_error(ev, "%s: the last cumulative stratum size must be %d, not %d", entry, n, strata[n - 1]);
}

// The stratum of each row from an order vector, which must list every row
// once; a row's stratum is the one its position falls in.
std::vector<int32_t> strata_of_rows(const char *entry, const char *what, int32_t n, const int32_t *strata,
                                    const int32_t *order, evaluator_record *ev) {
    std::vector<int32_t> stratum(n, -1);
    for (int32_t q = 0, s = 0; q < n; q++) {
        while (q >= strata[s]) s++;
        const int32_t i = order[q];
        if (i < 0 || i >= n || stratum[i] >= 0)
            s_error(ev, "%s: the %s must list each of the %d rows once (0-based), not %d at position %d",
                    entry, what, n, i, q + 1);
        stratum[i] = s;
    }
    return stratum;
}

// The sorted layout: perm[j] is the caller's row at position j, ends[j] 1
// on each stratum's last position.  Within a stratum the rows go by
// ascending time, events first at a tie, whatever the order vector's
// order inside the stratum: it is trusted only for the strata.
struct sorted_layout {
    std::vector<int32_t> perm, ends;
};

sorted_layout lay_out(int32_t n, const std::vector<int32_t> &stratum, const double *time, const double *status) {
    sorted_layout l;
    l.perm.resize(n);
    for (int32_t i = 0; i < n; i++) l.perm[i] = i;
    std::stable_sort(l.perm.begin(), l.perm.end(), [&](int32_t a, int32_t b) {
        if (stratum[a] != stratum[b]) return stratum[a] < stratum[b];
        if (time[a] != time[b]) return time[a] < time[b];
        return (status[a] == 1) > (status[b] == 1);
    });
    l.ends.assign(n, 0);
    for (int32_t j = 0; j < n; j++) l.ends[j] = j == n - 1 || stratum[l.perm[j + 1]] != stratum[l.perm[j]];
    return l;
}

// The caller's per-row data in the layout's order.
struct laid_out_data {
    std::vector<double> y, x, offset, weights;
    std::vector<int32_t> group;
};

laid_out_data permute_rows(const std::vector<int32_t> &perm, int32_t n, int32_t p, int ycols, const double *y,
                           const double *covar, const double *offset, const double *weights, int32_t m,
                           const int32_t *group) {
    laid_out_data d;
    d.y.resize(static_cast<size_t>(ycols) * n);
    d.x.resize(static_cast<size_t>(p) * n);
    d.offset.resize(n);
    d.weights.resize(n);
    d.group.assign(n, 1);
    for (int32_t j = 0; j < n; j++) {
        const int32_t i = perm[j];
        for (int c = 0; c < ycols; c++) d.y[static_cast<int64_t>(c) * n + j] = y[static_cast<int64_t>(c) * n + i];
        for (int32_t k = 0; k < p; k++) d.x[static_cast<int64_t>(k) * n + j] = covar[static_cast<int64_t>(k) * n + i];
        d.offset[j] = offset[i];
        d.weights[j] = weights[i];
        if (m > 0) d.group[j] = group[i];
    }
    return d;
}

// _b and _c of family 5: the strata handed again must be those of _a.
penalised_cox_fit &held_ordered_fit(const char *entry, int family, int32_t n, const int32_t *strata,
                                    evaluator_record *ev) {
    penalised_cox_fit &f = held_fit(entry, family, ev);
    if (n != f.n) s_error(ev, "%s: n is %d, the fit was set up with %d rows", entry, n, f.n);
    if (!std::equal(f.cum_strata.begin(), f.cum_strata.end(), strata))
        s_error(ev, "%s: the cumulative stratum sizes differ from those the fit was set up with", entry);
    return f;
}

// What both set-ups check before laying the rows out.
void check_ordered_input(const char *entry, int32_t n, int32_t m, const int32_t *strata, const int32_t *group,
                         evaluator_record *ev) {
    survival_refuse_nested(ev);
    if (n < 1) s_error(ev, "%s: no observations", entry);
    check_cumulative_strata(entry, n, strata, ev);
    check_groups(entry, n, m, group, ev);
}

void keep_layout(penalised_cox_fit &f, const sorted_layout &l, const int32_t *strata) {
    f.perm = l.perm;
    f.cum_strata.assign(strata, strata + f.n);
}

// The expected events of the sorted fit (fn) put back in the caller's
// row order; the state is released.
using expected_fn = void (*)(penalised_cox_fit &, int32_t, double *);
void ordered_expected(const char *entry, int family, expected_fn fn, int32_t n, const int32_t *strata,
                      int32_t method, double *expect, evaluator_record *ev) {
    penalised_cox_fit &f = held_ordered_fit(entry, family, n, strata, ev);
    std::vector<double> laid(f.n, 0.0);
    fn(f, method, laid.data());
    for (int32_t j = 0; j < f.n; j++) expect[f.perm[j]] = laid[j];
    release_penalised_cox();
}

}  // namespace

void S_coxfit5_a(const int32_t *np, const int32_t *pp, const double *y, const double *covar, const double *offset,
                 const double *weights, const int32_t *strata, const int32_t *order, double *means, double *beta,
                 double *u, double *loglik, const int32_t *methodp, const int32_t *pkindp, const int32_t *pfullp,
                 const int32_t *mp, const int32_t *group) {
    evaluator_record *ev = S_evaluator;
    const char *entry = "S_coxfit5_a";
    const int32_t n = *np, p = *pp, m = *mp > 0 ? *mp : 0;
    check_ordered_input(entry, n, m, strata, group, ev);
    const sorted_layout l = lay_out(n, strata_of_rows(entry, "order vector", n, strata, order, ev), y, y + n);
    const laid_out_data d = permute_rows(l.perm, n, p, 2, y, covar, offset, weights, m, group);
    penalised_cox_fit &f = cox_setup(2, entry, n, p, d.y.data(), d.x.data(), d.offset.data(), d.weights.data(),
                                     l.ends.data(), means, beta, u, loglik, methodp, *pkindp, *pfullp, m,
                                     d.group.data(), ev);
    keep_layout(f, l, strata);
}

void S_coxfit5_b(int32_t *maxiter, const int32_t *np, const int32_t *, const int32_t *strata, double *beta,
                 double *u, double *hmat, double *hinv, double *loglik, int32_t *flag, const double *eps,
                 const double *toler, const int32_t *methodp, const int32_t *, double *frail, double *fdiag) {
    evaluator_record *ev = S_evaluator;
    held_ordered_fit("S_coxfit5_b", 2, *np, strata, ev);
    penalised_iterate("S_coxfit5_b", 2, cox_penalised_pass, maxiter, beta, u, hmat, hinv, loglik, flag, eps, toler,
                      methodp, frail, fdiag, ev);
}

void S_coxfit5_c(const int32_t *np, const int32_t *, const int32_t *strata, const int32_t *methodp,
                 double *expect) {
    evaluator_record *ev = S_evaluator;
    ordered_expected("S_coxfit5_c", 2, cox_expected, *np, strata, *methodp, expect, ev);
}

void S_agfit5_a(const int32_t *np, const int32_t *pp, const double *y, const double *covar, const double *offset,
                const double *weights, const int32_t *strata, const int32_t *sorts, double *means, double *beta,
                double *, double *loglik, const int32_t *methodp, const int32_t *pkindp, const int32_t *pfullp,
                const int32_t *mp, const int32_t *group) {
    evaluator_record *ev = S_evaluator;
    const char *entry = "S_agfit5_a";
    const int32_t n = *np, p = *pp, m = *mp > 0 ? *mp : 0;
    check_ordered_input(entry, n, m, strata, group, ev);
    const std::vector<int32_t> stratum = strata_of_rows(entry, "stop-time order", n, strata, sorts, ev);
    // the start-time order is not walked here, but it must name the same strata
    if (strata_of_rows(entry, "start-time order", n, strata, sorts + n, ev) != stratum)
        s_error(ev, "%s: the start-time order puts rows in other strata than the stop-time order", entry);
    const sorted_layout l = lay_out(n, stratum, y + n, y + 2 * static_cast<int64_t>(n));
    const laid_out_data d = permute_rows(l.perm, n, p, 3, y, covar, offset, weights, m, group);
    penalised_cox_fit &f = ag_setup(3, entry, n, p, d.y.data(), d.x.data(), d.offset.data(), d.weights.data(),
                                    l.ends.data(), means, beta, loglik, methodp, *pkindp, *pfullp, m,
                                    d.group.data(), ev);
    keep_layout(f, l, strata);
}

void S_agfit5_b(int32_t *maxiter, const int32_t *np, const int32_t *, const int32_t *strata, double *beta,
                double *u, double *hmat, double *hinv, double *loglik, int32_t *flag, const double *eps,
                const double *toler, const int32_t *methodp, const int32_t *, double *frail, double *fdiag) {
    evaluator_record *ev = S_evaluator;
    held_ordered_fit("S_agfit5_b", 3, *np, strata, ev);
    penalised_iterate("S_agfit5_b", 3, ag_penalised_pass, maxiter, beta, u, hmat, hinv, loglik, flag, eps, toler,
                      methodp, frail, fdiag, ev);
}

void S_agfit5_c(const int32_t *np, const int32_t *, const int32_t *strata, const int32_t *methodp,
                double *expect) {
    evaluator_record *ev = S_evaluator;
    ordered_expected("S_agfit5_c", 3, ag_expected, *np, strata, *methodp, expect, ev);
}
