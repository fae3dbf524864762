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
#include "survival/agsurv.h"

#include <cmath>

#include "ffi/arg_signatures.h"
#include "survival/cholesky.h"

KELB_ARG_SIGNATURES(survival_agsurv_signatures) = {
    {"S_agsurv1",
     "n:int p:int y:dbl[3*n] score:dbl[n] strata:int[n] surv:dbl[n*h] varh:dbl[n*h] method:int[1] x:dbl[n*p] "
     "work:dbl[3*p] varcov:dbl[p*p] points:dbl[3*n*h] h:int pathy:dbl[2*h] pathx:dbl[h*p] pathrisk:dbl[h] "
     "pathstrata:int[h]"},
    {"S_agsurv2",
     "n:int p:int y:dbl[3*n] score:dbl[n] strata:int[n+1] wt:dbl[n] surv:dbl[n*ncurve] varh:dbl[n*ncurve] "
     "x:dbl[n*p] varcov:dbl[p*p] method:int[2] work:dbl[3*p] ncurve:int newx:dbl[ncurve*p] newrisk:dbl[ncurve]"},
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
    const int32_t n = *np, p = *pp, nc = *ncurve, sform = method[0], vform = method[1];
    const double *start = y, *stop = y + n, *event = y + 2 * n;
    double **x = S_dmatrix(covar, n, p), **V = S_dmatrix(varcov, p, p), **z = S_dmatrix(newx, nc, p);
    double *d = work, *a = work + p, *a2 = work + 2 * p;
    auto *marks = static_cast<int32_t *>(S_alloc(n > 0 ? n : 1, sizeof(int32_t), S_evaluator));
    auto *kr = static_cast<double *>(S_alloc(n > 0 ? 2 * n : 1, sizeof(double), S_evaluator));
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
                const bool ev = stop[k] == t && event[k] == 1;
                if (ev) {
                    deaths += wt[k];
                    e += r;
                }
                for (int32_t q = 0; q < p; q++) {
                    const double dx = r * (x[q][k] - z[q][c]);
                    a[q] += dx;
                    if (ev) a2[q] += dx;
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
                const bool ev = stop[k] == t && event[k] == 1;
                if (ev) {
                    deaths++;
                    e += r;
                }
                for (int32_t q = 0; q < p; q++) {
                    const double dx = r * (x[q][k] - z[q][j]);
                    a[q] += dx;
                    if (ev) a2[q] += dx;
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

