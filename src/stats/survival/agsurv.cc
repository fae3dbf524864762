// S_agsurv1 and S_agsurv2: the fit rows come by stratum, ascending stop time, events
// before censored rows at a tie.  Each curve walks the death times in
// order; risk is taken relative to the curve's own risk score, so the
// hazard sums are the new subject's.  Every curve has one point per death
// time.  The strata argument, which returns the stratum count and the
// cumulative points at each stratum end, has n + 1 elements, so that n
// one-row strata still fit.  S_agsurv1 follows one subject along a path
// of (start, stop] rows, each with its covariates and stratum: the
// hazard, its variance and the coefficients' share run on from row to
// row, and the path's own clock adds up the rows' lengths.
#include "stats/survival/agsurv.h"

#include <cmath>
#include <vector>

#include "ffi/ffi_types.h"
#include "stats/survival/cholesky.h"

KELB_ARG_SIGNATURES(survival_agsurv_signatures) = {
    {"S_agsurv1",
     "n:int p:int y:dbl[3*n] score:dbl[n] strata:int[n] surv:dbl[n*h] varh:dbl[n*h] method:int[1] x:dbl[n*p] "
     "work:dbl[3*p] varcov:dbl[p*p] points:dbl[3*n*h] h:int pathy:dbl[2*h] pathx:dbl[h*p] pathrisk:dbl[h] "
     "pathstrata:int[h]"},
    {"S_agsurv2",
     "n:int p:int y:dbl[3*n] score:dbl[n] strata:int[n+1] wt:dbl[n] surv:dbl[n*ncurve] varh:dbl[n*ncurve] "
     "x:dbl[n*p] varcov:dbl[p*p] method:int[2] work:dbl[3*p] ncurve:int newx:dbl[ncurve*p] newrisk:dbl[ncurve]"},
    {"S_agsurv3",
     "N:int p:int K:int T:int se:int score:dbl[n] limit:dbl[N] cohort:dbl[N+N*p] beta:dbl[p] varcov:dbl[p*p] "
     "means:dbl[p] n:int y:dbl[3*n] x:dbl[n*p] surv:dbl[T*K] varh:dbl[T*K] used:dbl[T*K] method:int"},
};

namespace {

// The Kalbfleisch-Prentice factor of a tied set: alpha with
// sum r_k w_k / (1 - alpha^r_k) = denom, by 35 halvings from 1/2.
double kp_factor(const double *r, const double *w, int32_t m, double denom) {
    double alpha = 0.5, step = 0.25;
    for (int32_t it = 0; it < 35; it++) {
        double sum = 0;
        for (int32_t k = 0; k < m; k++) sum += r[k] * w[k] / (1 - std::pow(alpha, r[k]));
        alpha += sum >= denom ? -step : step;
        step /= 2;
    }
    return alpha;
}

}  // namespace

void S_agsurv2(const int32_t *np, const int32_t *pp, double *y, const double *score, int32_t *strata,
               const double *wt, double *surv, double *varh, double *covar, double *varcov, int32_t *method,
               double *work, const int32_t *ncurve, double *newx, const double *newrisk) {
    evaluator_record *ev = S_evaluator;
    const int32_t n = *np, p = *pp, nc = *ncurve, sform = method[0], vform = method[1];
    const double *start = y, *stop = y + n, *event = y + 2 * n;
    double **x = S_dmatrix(covar, n, p), **V = S_dmatrix(varcov, p, p), **z = S_dmatrix(newx, nc, p);
    double *d = work, *a = work + p, *a2 = work + 2 * p;
    auto *marks = static_cast<int32_t *>(S_alloc(n > 0 ? n : 1, sizeof(int32_t), ev));
    auto *kr = static_cast<double *>(S_alloc(n > 0 ? 2 * n : 1, sizeof(double), ev));
    double *kw = kr + n;
    for (int32_t i = 0; i < n; i++) marks[i] = strata[i] == 1 || i == n - 1;
    // The points of a curve: one per death time.
    int32_t npoints = 0;
    for (int32_t i = 0; i < n;) {
        if (event[i] == 0) {
            i++;
            continue;
        }
        npoints++;
        const double t = stop[i];
        while (i < n && stop[i] == t)
            if (marks[i++]) break;
    }
    method[0] = npoints;
    int32_t nstrat = 0;
    for (int32_t c = 0; c < nc; c++) {
        const double rho = newrisk[c];
        const bool last_curve = c == nc - 1;
        double H = 0, Vh = 0, km = 1;
        for (int32_t q = 0; q < p; q++) d[q] = 0;
        int32_t pt = 0;
        auto passed = [&](int32_t i) {
            if (!marks[i]) return;
            km = 1;
            H = Vh = 0;
            for (int32_t q = 0; q < p; q++) d[q] = 0;
            if (last_curve) strata[++nstrat] = pt;
        };
        int32_t person = 0;
        while (person < n) {
            if (event[person] == 0) {
                passed(person++);
                continue;
            }
            const double t = stop[person];
            int32_t last = person;
            while (!marks[last]) last++;
            double denom = 0, e = 0, deaths = 0;
            int32_t nrisk = 0;
            for (int32_t q = 0; q < p; q++) a[q] = a2[q] = 0;
            for (int32_t k = person; k <= last; k++) {
                if (start[k] >= t) continue;
                nrisk++;
                const double r = wt[k] * score[k] / rho;
                denom += r;
                const bool died = stop[k] == t && event[k] == 1;
                if (died) {
                    deaths += wt[k];
                    e += r;
                }
                for (int32_t q = 0; q < p; q++) {
                    const double dx = r * (x[q][k] - z[q][c]);
                    a[q] += dx;
                    if (died) a2[q] += dx;
                }
            }
            int32_t j = 0, m = 0, kev = person;
            for (int32_t k = person; k <= last && stop[k] == t; k++) {
                if (event[k] != 1) continue;
                const double f = j++ / deaths, w = wt[k];
                H += sform == 3 ? w / (denom - f * e) : w / denom;
                if (vform == 3) {
                    const double qd = denom - f * e;
                    Vh += w / (qd * qd);
                    for (int32_t q = 0; q < p; q++) d[q] += (a[q] - f * a2[q]) * w / (qd * qd);
                } else {
                    if (vform == 2) Vh += w / (denom * denom);
                    for (int32_t q = 0; q < p; q++) d[q] += w * a[q] / (denom * denom);
                }
                kr[m] = score[k] / rho;
                kw[m++] = w;
                kev = k;
            }
            if (vform == 1) Vh += denom <= e ? deaths : deaths / ((denom - e) * denom);
            double sv;
            if (sform == 1) {
                if (deaths == 1 && m == 1)
                    km *= std::pow(1 - wt[kev] * score[kev] / (rho * denom), rho / score[kev]);
                else
                    km *= kp_factor(kr, kw, m, denom);
                sv = km;
            } else {
                sv = std::exp(-H);
            }
            double quad = 0;
            for (int32_t q = 0; q < p; q++)
                for (int32_t l = 0; l < p; l++) quad += d[q] * V[q][l] * d[l];
            const int64_t at = static_cast<int64_t>(c) * npoints + pt;
            surv[at] = sv;
            varh[at] = Vh + quad;
            pt++;
            for (; person <= last && stop[person] == t;) passed(person++);
            // rows before person are read no more: the point goes there
            if (last_curve) {
                y[pt - 1] = t;
                y[n + pt - 1] = nrisk;
                y[2 * n + pt - 1] = deaths;
            }
        }
    }
    strata[0] = nstrat;
}

void S_agsurv1(const int32_t *np, const int32_t *pp, const double *y, const double *score, const int32_t *strata,
               double *surv, double *varh, int32_t *method, double *covar, double *work, double *varcov,
               double *points, const int32_t *hp, const double *pathy, double *pathx, const double *pathrisk,
               const int32_t *pathstrata) {
    const int32_t n = *np, p = *pp, h = *hp;
    const bool efron = *method == 1;
    const double *start = y, *stop = y + n, *event = y + 2 * n;
    double **x = S_dmatrix(covar, n, p), **V = S_dmatrix(varcov, p, p), **z = S_dmatrix(pathx, h, p);
    double *d = work, *a = work + p, *a2 = work + 2 * p;
    // every output point is a death time of one path row: at most n·h
    const int64_t cap = static_cast<int64_t>(n) * h;
    double *ptime = points, *prisk = points + cap, *pdead = points + 2 * cap;
    double H = 0, Vh = 0, offset = 0;
    for (int32_t q = 0; q < p; q++) d[q] = 0;
    int64_t npt = 0;
    for (int32_t j = 0; j < h; j++) {
        const double s0 = pathy[j], s1 = pathy[h + j], rho = pathrisk[j];
        int32_t stratum = 1;
        for (int32_t i = 0; i < n;) {
            const double t = stop[i];
            if (event[i] == 0 || !(s0 < t && t <= s1) || stratum != pathstrata[j]) {
                stratum += strata[i++] == 1;
                continue;
            }
            int32_t last = i;
            while (last < n - 1 && strata[last] != 1) last++;
            double denom = 0, e = 0;
            int32_t nrisk = 0, deaths = 0;
            for (int32_t q = 0; q < p; q++) a[q] = a2[q] = 0;
            for (int32_t k = i; k <= last; k++) {
                if (start[k] >= t) continue;
                nrisk++;
                const double r = score[k] / rho;
                denom += r;
                const bool died = stop[k] == t && event[k] == 1;
                if (died) {
                    deaths++;
                    e += r;
                }
                for (int32_t q = 0; q < p; q++) {
                    const double dx = r * (x[q][k] - z[q][j]);
                    a[q] += dx;
                    if (died) a2[q] += dx;
                }
            }
            int32_t m = 0;
            for (; i <= last && stop[i] == t; i++) {
                if (event[i] == 1) {
                    const double f = efron ? static_cast<double>(m++) / deaths : 0;
                    const double qd = denom - f * e;
                    H += 1 / qd;
                    Vh += 1 / (qd * qd);
                    for (int32_t q = 0; q < p; q++) d[q] += (a[q] - f * a2[q]) / (qd * qd);
                }
                stratum += strata[i] == 1;
            }
            double quad = 0;
            for (int32_t q = 0; q < p; q++)
                for (int32_t l = 0; l < p; l++) quad += d[q] * V[q][l] * d[l];
            surv[npt] = std::exp(-H);
            varh[npt] = Vh + quad;
            ptime[npt] = offset + t - s0;
            prisk[npt] = nrisk;
            pdead[npt++] = deaths;
        }
        offset += s1 - s0;
    }
    *method = static_cast<int32_t>(npt);
}


namespace {

// The cohort of S_agsurv3 as it walks the death times: each subject's
// risk and running survival, the cohort covariates, and (with variances)
// the cumulative table of each pair of subjects of one curve.
struct cohort_state {
    int32_t N, p, K, T;
    bool se, hazard_average;
    const double *curve, *limit;
    double **z, **V;
    double *risk, *S, *xbar, *xc;  // xc: row i holds i + 1 values
    int64_t *xrow;
    double *surv, *varh, *used;
    double time;
};

// Applies one death time (hazard increment hz and variance increment v,
// xbar the risk-set covariate means) to every curve of the cohort.
void cohort_update(cohort_state &c, int32_t itime, double hz, double v) {
    if (v == 0) {
        // everyone at risk dies: every curve drops to 0 here
        for (int32_t i = 0; i < c.N; i++) c.used[itime + static_cast<int64_t>(c.T) * static_cast<int32_t>(c.curve[i])] += 1;
        for (int32_t g = 0; g < c.K; g++) {
            c.surv[itime + static_cast<int64_t>(c.T) * g] = 0;
            if (c.p > 0) c.varh[itime + static_cast<int64_t>(c.T) * g] = 0;
        }
        return;
    }
    int32_t i = 0;
    for (int32_t g = 0; g < c.K; g++) {
        const int64_t at = itime + static_cast<int64_t>(c.T) * g;
        const int32_t first = i;
        double num = 0, den = 0, W = 0;
        int32_t count = 0;
        for (; i < c.N && c.curve[i] == g; i++) {
            count++;
            if (c.limit[i] < c.time) continue;
            const double e = -hz * c.risk[i];
            if (c.hazard_average) {
                den += 1;
                num += e;
            } else {
                den += c.S[i];
                num += std::exp(e) * c.S[i];
            }
            c.S[i] *= std::exp(e);
            if (!c.se) continue;
            for (int32_t j = first; j <= i; j++) {
                double qf = 0;
                for (int32_t a = 0; a < c.p; a++) {
                    const double da = c.z[a][i] - c.xbar[a];
                    for (int32_t b = 0; b < c.p; b++) qf += da * c.V[a][b] * (c.z[b][j] - c.xbar[b]);
                }
                double &cell = c.xc[c.xrow[i] + (j - first)];
                cell += (1 + qf) * v;
                W += (j == i ? 1 : 2) * c.risk[i] * c.risk[j] * cell * c.S[i] * c.S[j];
            }
        }
        c.used[at] = count;
        if (den > 0) c.surv[at] *= c.hazard_average ? std::exp(num / den) : num / den;
        if (c.se && count > 0) c.varh[at] = W / (static_cast<double>(count) * count);
    }
}

}  // namespace

// S_agsurv3: the expected survival of cohorts of new subjects from a fit of
// one stratum, one factor per death time (the conditional survival from
// the previous death time) and curve, with the number of subjects of each
// curve (also where everyone at risk dies).  A curve with no subject
// followed at a time keeps the factor 1 there.  The cohort comes grouped by curve;
// a curve number out of order or outside 0..K-1, or more death times than
// the T output rows, leaves every output NaN rather than writing out of
// place.  The pair table of a curve is kept per curve (its subjects'
// pairs only), so its size is the sum over curves of m(m+1)/2.
void S_agsurv3(const int32_t *Np, const int32_t *pp, const int32_t *Kp, const int32_t *Tp, const int32_t *sep,
               const double *score, const double *limit, double *cohort, const double *beta, double *varcov,
               double *means, const int32_t *np, double *y, double *covar, double *surv, double *varh,
               double *used, const int32_t *method) {
    evaluator_record *ev = S_evaluator;
    const int32_t N = *Np, p = *pp, K = *Kp, T = *Tp, n = *np;
    const bool se = *sep == 1;
    const int32_t form = *method % 10;
    const double *start = y, *stop = y + n, *event = y + 2 * n;
    const int64_t cells = static_cast<int64_t>(T) * K;
    for (int64_t q = 0; q < cells; q++) {
        surv[q] = 1;
        varh[q] = 0;
        used[q] = 0;
    }
    // the layout checks: curves grouped ascending in 0..K-1, deaths <= T
    bool sound = true;
    for (int32_t i = 0; i < N; i++) {
        const double g = cohort[i];
        if (!(g >= 0 && g < K && g == std::floor(g)) || (i > 0 && g < cohort[i - 1])) sound = false;
    }
    int32_t ndeath = 0;
    for (int32_t i = 0; i < n;) {
        if (event[i] == 0) {
            i++;
            continue;
        }
        ndeath++;
        const double t = stop[i];
        while (i < n && stop[i] == t) i++;
    }
    if (!sound || ndeath > T) {
        for (int64_t q = 0; q < cells; q++) surv[q] = varh[q] = used[q] = NAN;
        return;
    }
    cohort_state c{};
    c.N = N;
    c.p = p;
    c.K = K;
    c.T = T;
    c.se = se;
    c.hazard_average = (*method / 10) % 10 != 0;
    c.curve = cohort;
    c.limit = limit;
    c.z = S_dmatrix(cohort + N, N, p);
    c.V = S_dmatrix(varcov, p, p);
    c.surv = surv;
    c.varh = varh;
    c.used = used;
    double **x = S_dmatrix(covar, n, p);
    c.risk = static_cast<double *>(S_alloc(2 * static_cast<int64_t>(N) + 1, sizeof(double), ev));
    c.S = c.risk + N;
    for (int32_t i = 0; i < N; i++) c.S[i] = 1;
    if (se)
        for (int32_t a = 0; a < p; a++)
            for (int32_t i = 0; i < n; i++) x[a][i] -= means[a];
    for (int32_t i = 0; i < N; i++) {
        double lp = 0;
        for (int32_t a = 0; a < p; a++) {
            c.z[a][i] -= means[a];
            lp += beta[a] * c.z[a][i];
        }
        c.risk[i] = std::exp(lp);
    }
    double *a = nullptr, *a2 = nullptr;
    c.xbar = means;  // means are no longer needed once everything is centred
    if (se) {
        auto *sums = static_cast<double *>(S_alloc(2 * static_cast<int64_t>(p) + 1, sizeof(double), ev));
        a = sums;
        a2 = sums + p;
        c.xrow = static_cast<int64_t *>(S_alloc(N + 1, sizeof(int64_t), ev));
        // subject i's row of its curve's triangle: i - first + 1 cells
        int64_t total = 0;
        for (int32_t i = 0, first = 0; i < N; i++) {
            if (i > 0 && cohort[i] != cohort[i - 1]) first = i;
            c.xrow[i] = total;
            total += i - first + 1;
        }
        c.xc = static_cast<double *>(S_alloc(total + 1, sizeof(double), ev));
    }
    int32_t itime = 0;
    for (int32_t person = 0; person < n;) {
        if (event[person] == 0) {
            person++;
            continue;
        }
        const double t = stop[person];
        c.time = t;
        double denom = 0, e = 0, deaths = 0;
        int32_t nrisk = 0, kev = person;
        if (se)
            for (int32_t q = 0; q < p; q++) a[q] = a2[q] = 0;
        for (int32_t k = person; k < n; k++) {
            if (start[k] >= t) continue;
            nrisk++;
            denom += score[k];
            const bool died = stop[k] == t && event[k] == 1;
            if (died) {
                deaths++;
                e += score[k];
                kev = k;
            }
            if (se)
                for (int32_t q = 0; q < p; q++) {
                    a[q] += score[k] * x[q][k];
                    if (died) a2[q] += score[k] * x[q][k];
                }
        }
        if (se && form != 3)
            for (int32_t q = 0; q < p; q++) c.xbar[q] = a[q] / denom;
        if (form == 1) {
            double alpha;
            if (deaths == nrisk) {
                alpha = 0;
            } else if (deaths == 1) {
                alpha = std::pow(1 - score[kev] / denom, 1 / score[kev]);
            } else {
                std::vector<double> r, w;
                for (int32_t k = person; k < n && stop[k] == t; k++)
                    if (event[k] == 1) {
                        r.push_back(score[k]);
                        w.push_back(1);
                    }
                alpha = kp_factor(r.data(), w.data(), static_cast<int32_t>(r.size()), denom);
            }
            if (alpha == 0)
                cohort_update(c, itime, 0, 0);
            else
                cohort_update(c, itime, -std::log(alpha), deaths / ((denom - e) * denom));
        } else if (form == 2) {
            cohort_update(c, itime, deaths / denom, deaths / (denom * denom));
        } else {
            for (int32_t j = 0; j < deaths; j++) {
                const double f = j / deaths, q = denom - f * e;
                if (se)
                    for (int32_t l = 0; l < p; l++) c.xbar[l] = (a[l] - f * a2[l]) / q;
                cohort_update(c, itime, 1 / q, 1 / (q * q));
            }
        }
        while (person < n && stop[person] == t) person++;
        // rows before person are read no more: the death time goes there
        y[itime] = t;
        y[n + itime] = nrisk;
        y[2 * n + itime] = deaths;
        itime++;
    }
}
