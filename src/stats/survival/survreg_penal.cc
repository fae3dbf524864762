// S_survreg4 and S_survreg5.  The information is in block form: a
// diagonal for the frailty terms and nvar2 dense rows (covariates, then
// log scales) of nvar3 = nfrail + nvar2 columns, each filled up to its own
// diagonal; the outer products of the scores in the same form stand in
// for it when it is not positive definite.  A converged fit reports the
// rank of its information, halvings or not; a fit out of iterations (or
// given up after the second outer-product step) returns its last accepted
// point with its rank + 1000 (and, with 500 terms or more, 2 nvar3 more,
// so that such a flag is always above nvar3).  A status outside 0..3, a
// stratum or group out of range or an unknown distribution is refused:
// flag -2.
#include "stats/survival/survreg_penal.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "storage/storage.h"
#include "io/io.h"
#include "stats/survival/cholesky.h"
#include "stats/survival/survival_state.h"
#include "stats/survival/rnewton.h"
#include "stats/survival/survival_callbacks.h"
#include "stats/survival/survreg_dist.h"

// Both entries take the same arguments, so they share one text. The work length is three vectors
// of nfrail+nvar+nstrat plus one dense block, and beta keeps one log scale even when nstrat is 0,
// since the fixed scale is read from there.
#define SURVREG45_SIGNATURE                                                                                        \
    "maxiter:int[1] n:int nvar:int y:dbl[n*ny] ny:int x:dbl[n*nvar] wt:dbl[n] offset:dbl[n] "                     \
    "beta:dbl[nfrail+nvar+max(nstrat,1)] nstrat:int strata:int[n] "                                                    \
    "work:dbl[3*(nfrail+nvar+nstrat)+(nvar+nstrat)*(nfrail+nvar+nstrat)] "                                        \
    "hmat:dbl[(nvar+nstrat)*(nfrail+nvar+nstrat)] imat:dbl[(nvar+nstrat)*(nfrail+nvar+nstrat)] loglik:dbl[1] "     \
    "flag:int[1] eps:dbl[1] toler:dbl[1] dist:int trace:int ptype:int pdiag:int nfrail:int fgrp:int[n] "           \
    "fdiag:dbl[nfrail+nvar+nstrat]"

KELB_ARG_SIGNATURES(survival_survreg_penal_signatures) = {
    {"S_survreg4", SURVREG45_SIGNATURE},
    {"S_survreg5", SURVREG45_SIGNATURE},
};

namespace {

// Negated, this is the log-likelihood of a degenerate row. It is hugely negative but finite, so a
// trial point with such a row compares as worse and is halved back, without an infinity entering
// the sum.
constexpr double flt_max_g = 3.4028234663852886e38;

// The problem and its working arrays, for the most part pointers into the caller's arguments.
// Coefficients are ordered frailties, covariates, log scales. With nfrail = 3, nvar = 2 and nstrat
// = 1, nvar2 is 3 and nvar3 is 6; dense row r has its diagonal in column nfrail + r, so the scale
// row 2 ends at column 5.
struct penal_problem {
    int32_t n, nvar, nstrat, nvar2, nfrail, nvar3, ptype, pdiag;
    const double *wt, *offset, *time, *time2, *status;
    const int32_t *strata, *fgrp;
    double **x, **imat, **jj;
    double *u, *fdiag, *jdiag;
    double fixed_sigma;
    survreg_rows rows;
    // Buffers the penalty callbacks fill. The sparse and the dense penalty use them in turn, so
    // the values of the first must be added in before the second is called.
    std::vector<double> pen1, pen2;
    std::vector<int32_t> flags;
    int32_t trace;  // print level: 0 nothing, 1 the iterations, 2 matrices, 4 every observation
    bool user;

    // " flag=..., Increment: ..." after a solve; "Imat after inverse" and
    // the factor's rows after one.
    void show_step(int32_t rank, bool first) const {
        if (trace > 1 || (first && trace > 0)) {
            S_newio_stream *out = survival_trace_stream();
            S_newio_fprintf(out, " flag=%ld, Increment:", static_cast<long>(rank));
            for (int32_t a = 0; a < nvar3; a++) S_newio_fprintf(out, " %f", u[a]);
            S_newio_fputs("\n", out);
        }
        if (trace > 2) show_rows("Imat after inverse\n", imat);
    }
    void show_rows(const char *head, double **m) const {
        S_newio_stream *out = survival_trace_stream();
        S_newio_fputs(head, out);
        for (int32_t r = 0; r < nvar2; r++) {
            for (int32_t c = 0; c < nvar3; c++) S_newio_fprintf(out, "  %f", m[r][c]);
            S_newio_fputs("\n", out);
        }
    }

    // k counts strata from 0. The scales are fitted as logs, so any step keeps sigma from going
    // negative; without strata the scale does not move.
    double sigma_of(const double *b, int32_t k) const {
        return nstrat == 0 ? fixed_sigma : std::exp(b[nfrail + nvar + k]);
    }
    // Group codes count from 1. With nfrail = 3, a row of group 2 takes b[1], and the first
    // covariate's coefficient is b[3].
    double eta_of(const double *b, int32_t i) const {
        double eta = offset[i] + (nfrail > 0 ? b[fgrp[i] - 1] : 0);
        for (int32_t j = 0; j < nvar; j++) eta += b[nfrail + j] * x[j][i];
        return eta;
    }
    bool sparse_penalty() const { return ptype == 1 || ptype == 3; }
    bool dense_penalty() const { return ptype == 2 || ptype == 3; }

    // The penalised log-likelihood at b; with whichcase 0 also u, imat,
    // fdiag, jj and jdiag (whichcase 1: the log-likelihood alone).  The penalties may re-centre b.
    double sr_penlikpass(double *b, int32_t whichcase) {
        // The sums below add to what is there, so they start from 0. With whichcase 1 the arrays
        // keep what an earlier pass or factoring left, and a pass with 0 must come before the next
        // step or finish.
        const bool derivatives = whichcase == 0;
        if (derivatives) {
            for (int32_t a = 0; a < nvar3; a++) u[a] = 0;
            for (int32_t a = 0; a < nfrail; a++) fdiag[a] = jdiag[a] = 0;
            for (int32_t r = 0; r < nvar2; r++)
                for (int32_t c = 0; c < nvar3; c++) imat[r][c] = jj[r][c] = 0;
        }
        // strata is read only with two or more strata; otherwise every row uses index 0, which is
        // also the right one for a fixed scale.
        auto sigma = [&](int32_t i) { return sigma_of(b, nstrat > 1 ? strata[i] - 1 : 0); };
        auto eta = [&](int32_t i) { return eta_of(b, i); };
        S_newio_stream *tr = survival_trace_stream();
        double loglik = rows.walk(wt, sigma, eta, -flt_max_g, [&](int32_t i, const double *out, double w) {
            if (trace > 3) {
                const double e = eta(i);
                S_newio_fprintf(tr, "person=%d, eta=%f", i, e);
                S_newio_fprintf(tr, " %s=%f g=%f, dg=%f, wt=%f\n", user ? "zz" : "z", (time[i] - e) / sigma(i),
                                out[0], out[1], w);
                S_newio_fflush(tr);
            }
            if (!derivatives) return;
            const int32_t k = nstrat > 1 ? strata[i] - 1 : 0;
            const double ge = out[1], gee = out[2], gs = out[3], gss = out[4], ges = out[5];
            const int32_t f = nfrail > 0 ? fgrp[i] - 1 : -1;
            if (f >= 0) {
                u[f] += ge * w;
                // The information is minus the second derivative, hence the subtraction, while
                // jdiag adds up squared scores. A row belongs to one group, so the frailty block
                // has no off-diagonal terms and a vector holds it.
                fdiag[f] -= gee * w;
                jdiag[f] += ge * ge * w;
            }
            for (int32_t a = 0; a < nvar; a++) {
                const double xa = x[a][i], t = ge * xa * w;
                u[nfrail + a] += t;
                // Columns stop at the row's own diagonal. With nfrail = 3, the second covariate (a
                // = 1) fills columns 3 and 4 here and its group's column below.
                for (int32_t c = 0; c <= a; c++) {
                    imat[a][nfrail + c] -= xa * x[c][i] * gee * w;
                    jj[a][nfrail + c] += t * x[c][i] * ge;
                }
                if (f >= 0) {
                    imat[a][f] -= gee * xa * w;
                    jj[a][f] += t * ge;
                }
            }
            // With a fixed scale there is no scale row to fill. A row lies in one stratum, so two
            // different log scales have no cross term and their entries stay 0.
            if (nstrat > 0) {
                const int32_t p = nvar + k;
                u[nfrail + p] += gs * w;
                for (int32_t c = 0; c < nvar; c++) {
                    imat[p][nfrail + c] -= ges * x[c][i] * w;
                    jj[p][nfrail + c] += gs * x[c][i] * ge * w;
                }
                imat[p][nfrail + p] -= gss * w;
                jj[p][nfrail + p] += gs * gs * w;
                if (f >= 0) {
                    imat[p][f] -= ges * w;
                    jj[p][f] += gs * ge * w;
                }
            }
        });
        if (derivatives && trace > 1) {
            S_newio_fputs(" U (no penalty)", tr);
            for (int32_t a = 0; a < nvar3; a++) S_newio_fprintf(tr, "  %f", u[a]);
            S_newio_fputs("\n", tr);
            S_newio_fflush(tr);
        }
        double penalty = 0;
        if (sparse_penalty()) {
            // Called in the passes without derivatives too, because the penalty is part of the
            // log-likelihood that the halving compares.
            S_cox_callback(1, b, pen1.data(), pen2.data(), nfrail, &penalty, flags.data(), 1);
            if (derivatives) {
                // A flag of 1 takes the frailties out of the step: with a zero score, a unit
                // diagonal and no coupling to the dense rows, their increment is 0 and the other
                // coefficients are solved as if they were absent.
                if (flags[0] == 1) {
                    for (int32_t a = 0; a < nfrail; a++) {
                        u[a] = 0;
                        fdiag[a] = jdiag[a] = 1;
                    }
                    for (int32_t r = 0; r < nvar2; r++)
                        for (int32_t a = 0; a < nfrail; a++) imat[r][a] = jj[r][a] = 0;
                } else {
                    // The signs the callback must follow show here: pen1 is added to the score, so
                    // it is the derivative of the penalty as added to the log-likelihood, and pen2
                    // is added to the information, so it is minus the second derivative.
                    for (int32_t a = 0; a < nfrail; a++) {
                        u[a] += pen1[a];
                        fdiag[a] += pen2[a];
                        jdiag[a] += pen2[a];
                    }
                }
            }
            // A flagged sparse penalty stays out of the value as it stays out of the derivatives.
            if (flags[0] != 1) loglik += penalty;
        }
        if (dense_penalty()) {
            // The dense penalty sees the covariates and the log scales after them, nvar2 values in
            // all. With pdiag nonzero its second derivatives are a full nvar2 by nvar2 matrix,
            // otherwise a diagonal.
            S_cox_callback(2, b + nfrail, pen1.data(), pen2.data(), pdiag ? nvar2 * nvar2 : nvar2, &penalty,
                           flags.data(), static_cast<int32_t>(flags.size()));
            loglik += penalty;
            if (derivatives) {
                for (int32_t r = 0; r < nvar2; r++) {
                    u[nfrail + r] += pen1[r];
                    if (pdiag == 0) {
                        imat[r][nfrail + r] += pen2[r];
                        jj[r][nfrail + r] += pen2[r];
                    } else {
                        // the lower triangle is what the block form keeps
                        for (int32_t c = 0; c <= r; c++) {
                            imat[r][nfrail + c] += pen2[r * nvar2 + c];
                            jj[r][nfrail + c] += pen2[r * nvar2 + c];
                        }
                    }
                }
                // flags has at least two entries, so with nvar2 = 1 it is longer than the block,
                // and the smaller count keeps the loop inside imat.
                const int32_t nf = static_cast<int32_t>(flags.size()) < nvar2 ? static_cast<int32_t>(flags.size())
                                                                                : nvar2;
                for (int32_t r = 0; r < nf; r++)
                    if (flags[r] == 1) {
                        u[nfrail + r] = 0;
                        for (int32_t c = 0; c < r; c++) imat[r][nfrail + c] = 0;
                        imat[r][nfrail + r] = 1;
                    }
            }
        }
        if (derivatives && trace > 0) {
            S_newio_fputs("coef", tr);
            for (int32_t a = 0; a < nvar3; a++) S_newio_fprintf(tr, " %f", b[a]);
            S_newio_fputs("\nU   ", tr);
            for (int32_t a = 0; a < nvar3; a++) S_newio_fprintf(tr, " %f", u[a]);
            S_newio_fputs("\n", tr);
        }
        return loglik;
    }
    // The step into u from imat, or from the outer products when imat is
    // not positive definite; the rank of imat, and whether it was the
    // outer products'.
    int32_t step(double toler, bool *alt) {
        // The factor replaces imat and fdiag in place, and the solve turns u from the score into
        // the increment. A second call needs a fresh pass with derivatives first.
        const int32_t flag = S_cholesky3(imat, nvar3, nfrail, fdiag, toler);
        *alt = flag < 0;
        if (!*alt) {
            S_chsolve3(imat, nvar3, nfrail, fdiag, u);
        } else {
            const int32_t jflag = S_cholesky3(jj, nvar3, nfrail, jdiag, toler);
            if (trace > 0) S_newio_fprintf(survival_trace_stream(), " Alternate step, flag=%d\n", jflag);
            S_chsolve3(jj, nvar3, nfrail, jdiag, u);
        }
        return flag;
    }
    // hmat the factor L and imat L^-1, unit diagonals, the inverted
    // pivots in fdiag; the rank.
    int32_t finish(double toler, double **hmat, bool factor_first) {
        // With factor_first, imat must hold the information as a pass left it; without it, the
        // factor from step. In the latter case the value returned is 0 and is no rank.
        int32_t flag = 0;
        if (factor_first) flag = S_cholesky3(imat, nvar3, nfrail, fdiag, toler);
        // The factor is saved before S_chinv3 overwrites it in imat.
        for (int32_t r = 0; r < nvar2; r++) std::memcpy(hmat[r], imat[r], sizeof(double) * nvar3);
        S_chinv3(imat, nvar3, nfrail, fdiag);
        for (int32_t r = 0; r < nvar2; r++) {
            const int32_t p = nfrail + r;
            // The dense rows carry their pivots on the diagonal. These move to fdiag behind the
            // nfrail frailty pivots, the diagonal becomes the unit one of L, and the part to its
            // right, which the block form does not use, is cleared.
            fdiag[p] = imat[r][p];
            imat[r][p] = hmat[r][p] = 1;
            for (int32_t c = p + 1; c < nvar3; c++) imat[r][c] = hmat[r][c] = 0;
        }
        return flag;
    }
};

bool sound_data(const double *status, const int32_t *strata, const int32_t *fgrp, int32_t n, int32_t nstrat,
                int32_t nfrail) {
    for (int32_t i = 0; i < n; i++) {
        const double s = status[i];
        // A NaN status equals none of the four codes and is refused too. The ranges matter because
        // strata and fgrp index arrays with no further check; each is read only when the fit uses
        // it.
        if (!(s == 0 || s == 1 || s == 2 || s == 3)) return false;
        if (nstrat > 1 && (strata[i] < 1 || strata[i] > nstrat)) return false;
        if (nfrail > 0 && (fgrp[i] < 1 || fgrp[i] > nfrail)) return false;
    }
    return true;
}

// Newton-Raphson with beta as the last accepted point, ll its penalised log-likelihood, newbeta
// the trial point and newlk the value there. Each full pass at newbeta also leaves its score and
// information, so a point that is accepted can be stepped from at once.
void survreg_penal_fit(int32_t *maxiter, const int32_t *np, const int32_t *nvarp, const double *y,
                       const int32_t *nyp, double *covar, const double *wt, const double *offset, double *beta,
                       const int32_t *nstratp, const int32_t *strata, double *work, double *hmat_data,
                       double *imat_data, double *loglik, int32_t *flag, const double *eps, const double *toler,
                       const int32_t *distp, const int32_t *ptypep, const int32_t *pdiagp, const int32_t *nfrailp,
                       const int32_t *fgrp, double *fdiag, int32_t trace, bool user, evaluator_record *ev) {
    const int32_t n = *np, nvar = *nvarp, ny = *nyp, nstrat = *nstratp, nfrail = *nfrailp > 0 ? *nfrailp : 0;
    penal_problem pr{};
    pr.n = n;
    pr.nvar = nvar;
    pr.nstrat = nstrat;
    pr.nvar2 = nvar + nstrat;
    pr.nfrail = nfrail;
    pr.nvar3 = nfrail + pr.nvar2;
    pr.ptype = *ptypep;
    pr.pdiag = *pdiagp;
    pr.wt = wt;
    pr.offset = offset;
    pr.trace = trace;
    pr.user = user;
    pr.time = y;
    // With two columns there is no second time and time2 is the first again. A row of status 3
    // then has z2 = z, an interval of probability 0, and becomes a degenerate row.
    pr.time2 = ny == 3 ? y + n : y;
    // The status is the last column: with n = 100 and ny = 3 it starts at y + 200.
    pr.status = y + static_cast<int64_t>(ny - 1) * n;
    pr.strata = strata;
    pr.fgrp = fgrp;
    pr.rows.n = n;
    pr.rows.time = pr.time;
    pr.rows.time2 = pr.time2;
    pr.rows.status = pr.status;
    pr.rows.dist = user ? nullptr : survreg_distribution(*distp);
    // Tested before the storage is laid out or a callback is run; on refusal, flag and loglik are
    // the only outputs written.
    if ((!user && !pr.rows.dist) || (ny != 2 && ny != 3) || !sound_data(pr.status, strata, fgrp, n, nstrat, nfrail)) {
        *flag = rnewton_unusable;
        *loglik = NAN;
        return;
    }
    survival_refuse_nested(ev);
    const int32_t nvar2 = pr.nvar2, nvar3 = pr.nvar3;
    // The callback's length must agree with the fit, since the buffers below are sized from the
    // fit's own counts.
    if (pr.sparse_penalty() && cox_callback_length(1) != nfrail)
        s_error(ev, "The sparse penalty is registered for %d coefficients, the fit has %d", cox_callback_length(1),
                nfrail);
    if (pr.dense_penalty() && cox_callback_length(2) != nvar2)
        s_error(ev, "The dense penalty is registered for %d coefficients, the fit has %d", cox_callback_length(2),
                nvar2);
    if (user) survreg_user_rows(pr.rows, "S_survreg5", ev);
    // pen1 must hold the longer of the two penalties' first derivatives, and pen2 a full matrix
    // when pdiag asks for one. With nfrail = 5 and nvar2 = 3, pen1 gets 5 values and pen2 gets 9.
    const int32_t l = nfrail > nvar2 ? nfrail : nvar2;
    pr.pen1.assign(l > 0 ? l : 1, 0);
    pr.pen2.assign(pr.pdiag && nvar2 * nvar2 > l ? nvar2 * nvar2 : (l > 0 ? l : 1), 0);
    pr.flags.assign(pr.ptype > 1 && nvar2 > 2 ? nvar2 : 2, 0);
    pr.fixed_sigma = std::exp(beta[nfrail + nvar]);
    pr.x = S_dmatrix(covar, n, nvar);
    // work is cut into u, newbeta, jdiag and then jj. With nvar3 = 6 and nvar2 = 3 they start at
    // 0, 6, 12 and 18 and take 36 values, the length declared in the signature.
    pr.u = work;
    double *newbeta = work + nvar3;
    pr.jdiag = work + 2 * static_cast<int64_t>(nvar3);
    pr.jj = S_dmatrix(work + 3 * static_cast<int64_t>(nvar3), nvar3, nvar2);
    pr.imat = S_dmatrix(imat_data, nvar3, nvar2);
    double **hmat = S_dmatrix(hmat_data, nvar3, nvar2);
    pr.fdiag = fdiag;
    const double tol = *toler;
    S_newio_stream *tr = survival_trace_stream();
    if (trace > 0) {
        S_newio_fprintf(tr, "\n----------Enter survreg4-----------\nnvar=%d, nvar2=%d, nstrat=%d\n", nvar2, nvar3,
                        nstrat);
        if (nstrat == 0) S_newio_fprintf(tr, "  log(scale)=%f\n", beta[nfrail + nvar]);
    }
    double ll = pr.sr_penlikpass(beta, 0);
    if (trace > 0) S_newio_fprintf(tr, "iter=0, loglik=%f\n", ll);
    bool alt = false;
    *flag = pr.step(tol, &alt);
    pr.show_step(*flag, true);
    for (int32_t a = 0; a < nvar3; a++) newbeta[a] = beta[a] + pr.u[a];
    if (*maxiter == 0) {
        // No iterations: the results belong to the starting point and beta takes no step. The step
        // above has factored imat already, so finish must not factor it again.
        pr.finish(tol, hmat, false);
        for (int32_t r = 0; r < nvar2; r++) std::memcpy(hmat[r], pr.imat[r], sizeof(double) * nvar3);
        *loglik = ll;
        return;
    }
    int32_t halving = 0;
    double newlk = pr.sr_penlikpass(newbeta, 0);
    bool given_up = false;
    for (int32_t iter = 1; iter <= *maxiter && !given_up; iter++) {
        if (trace > 0) S_newio_fprintf(tr, "iter=%d, loglik=%f\n\n", iter, newlk);
        // A relative change, tested before the comparison with ll, so a trial that is worse by no
        // more than the tolerance also ends the fit. From ll = -100.001 to newlk = -100 the change
        // is 1e-5. A NaN goes on to the halving.
        if (!std::isnan(newlk) && std::fabs(1 - ll / newlk) <= *eps) {
            *loglik = newlk;
            // The pass at newbeta left its information unfactored in imat, which is why finish is
            // told to factor.
            for (int32_t a = 0; a < nvar3; a++) beta[a] = newbeta[a];
            *flag = pr.finish(tol, hmat, true);
            *maxiter = iter;
            return;
        }
        // Written as a negation so that a NaN log-likelihood counts as worse and is halved as
        // well.
        if (!(newlk >= ll)) {
            // At most five halvings an iteration, each pass for the value alone. halving runs on
            // across iterations until a step is accepted, so the limit on the fall of a log scale
            // applies to the first halving only.
            for (int32_t h = 0; h < 5 && !(newlk >= ll); h++) {
                survreg_halve(newbeta, beta, nvar3, nfrail + nvar, nstrat, ++halving);
                newlk = pr.sr_penlikpass(newbeta, 1);
            }
            if (trace > 0) {
                S_newio_fprintf(tr, "   Step half -- %d steps, newlik=%f\n", halving, newlk);
                S_newio_fflush(tr);
            }
        } else {
            // u and imat are those of newbeta, from the last full pass, so the increment is to be
            // added to the point that has just become beta.
            halving = 0;
            ll = newlk;
            *flag = pr.step(tol, &alt);
            pr.show_step(*flag, false);
            for (int32_t a = 0; a < nvar3; a++) {
                beta[a] = newbeta[a];
                newbeta[a] = beta[a] + pr.u[a];
            }
        }
        // Two iterations of five failed halvings bring the count to 10, when the trial is about
        // 1/1024 of the original step away from beta.
        if (halving > 9 && !(newlk >= ll)) {
            // no progress from the information's step: one step from the
            // outer products, and when that was one already, give up
            for (int32_t a = 0; a < nvar3; a++) newbeta[a] = beta[a];
            // The score and outer products in store belong to a rejected trial, or have been
            // overwritten by a factor, so they are formed again at the accepted point.
            pr.sr_penlikpass(newbeta, 0);
            if (alt) {
                given_up = true;
                break;
            }
            const int32_t jflag = S_cholesky3(pr.jj, nvar3, nfrail, pr.jdiag, tol);
            if (trace > 0) S_newio_fprintf(tr, " Alternate step b, flag=%d loglik=%f\n", jflag, ll);
            S_chsolve3(pr.jj, nvar3, nfrail, pr.jdiag, pr.u);
            for (int32_t a = 0; a < nvar3; a++) newbeta[a] = beta[a] + pr.u[a];
            // The new direction gets its own ten halvings. alt records that it came from the outer
            // products, so that if they fail as well the fit stops.
            halving = 0;
            alt = true;
        }
        // The halving passes gave the value only; this one supplies the derivatives that the next
        // turn needs if the point converges or is accepted.
        newlk = pr.sr_penlikpass(newbeta, 0);
    }
    // out of iterations or given up: the last accepted point
    *loglik = pr.sr_penlikpass(beta, 0);
    // With nvar3 = 600 and a rank of 600, the flag below becomes 600 + 1000 + 1200 = 2800.
    const int32_t rank = pr.finish(tol, hmat, true);
    *flag = rank + 1000 + (nvar3 >= 500 ? 2 * nvar3 : 0);
}

}  // namespace

// Entry for the built-in distributions, chosen by the code in dist.
void S_survreg4(int32_t *maxiter, const int32_t *n, const int32_t *nvar, const double *y, const int32_t *ny,
                double *covar, const double *wt, const double *offset, double *beta, const int32_t *nstrat,
                const int32_t *strata, double *work, double *hmat, double *imat, double *loglik, int32_t *flag,
                const double *eps, const double *toler, const int32_t *dist, const int32_t *trace, const int32_t *ptype,
                const int32_t *pdiag, const int32_t *nfrail, const int32_t *fgrp, double *fdiag) {
    evaluator_record *ev = S_evaluator;
    survreg_penal_fit(maxiter, n, nvar, y, ny, covar, wt, offset, beta, nstrat, strata, work, hmat, imat, loglik,
                      flag, eps, toler, dist, ptype, pdiag, nfrail, fgrp, fdiag, *trace, false, ev);
}

// Entry for the registered user distribution: with user true, dist is not read and the values come
// from the callback, once a pass for all the rows together.
void S_survreg5(int32_t *maxiter, const int32_t *n, const int32_t *nvar, const double *y, const int32_t *ny,
                double *covar, const double *wt, const double *offset, double *beta, const int32_t *nstrat,
                const int32_t *strata, double *work, double *hmat, double *imat, double *loglik, int32_t *flag,
                const double *eps, const double *toler, const int32_t *dist, const int32_t *trace, const int32_t *ptype,
                const int32_t *pdiag, const int32_t *nfrail, const int32_t *fgrp, double *fdiag) {
    evaluator_record *ev = S_evaluator;
    survreg_penal_fit(maxiter, n, nvar, y, ny, covar, wt, offset, beta, nstrat, strata, work, hmat, imat, loglik,
                      flag, eps, toler, dist, ptype, pdiag, nfrail, fgrp, fdiag, *trace, true, ev);
}
