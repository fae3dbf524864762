// S_coxdetail: rows by stratum, ascending stop time, events first at a
// tie.  The per-time results overwrite the input vectors in place (index t
// never passes the rows already read).  The output tables hold T_max
// times: a fit with more event times is not written past them, and
// reports -1 in place of T.  Offsets into the tables are 64-bit.
#include "stats/survival/coxdetail.h"

#include "ffi/ffi_types.h"
#include "stats/survival/cholesky.h"

// The risk-set indicators (rmat) may be a single 1, which asks for none:
// with h = |rmat - 1| (taking a non-positive rmat as 0), 2h / (h + 1) is 0
// for rmat = 1 and 1 otherwise, so only then are n * tmax needed.
KELB_ARG_SIGNATURES(survival_coxdetail_signatures) = {
    {"S_coxdetail",
     "n:int p:int tmax:int y:dbl[3*n] x:dbl[n*p] strata:int[n] score:dbl[n] weights:dbl[n] means:dbl[tmax*p] "
     "u:dbl[tmax*p] imat:dbl[p*p*tmax] "
     "rmat:int[n*tmax*(2*max(pos(rmat)-1, 1-pos(rmat))/(max(pos(rmat)-1, 1-pos(rmat))+1))] "
     "dtot:dbl[tmax] work:dbl[2*p*p+3*p]"},
    {"S_coxph_wtest", "p:int m:int var:dbl[p*p] b:dbl[p*m] solve:dbl[p*m] toler:dbl[1]"},
};

// Walks the sorted rows once, and at each distinct event time within a stratum scans forward to
// the stratum's end to sum the risk set, then steps through the tied rows to add each event's
// share of the hazard, score and information. Row i is the first unread row and t the next result
// slot; the forward scan relies on rows before i having left the risk set. Results go back into
// the input vectors, so nothing may read a row below i again.
void S_coxdetail(const int32_t *np, const int32_t *pp, int32_t *tmaxp, double *y, double *covar, int32_t *strata,
                 double *score, double *weights, double *means, double *u, double *imat, int32_t *rmat,
                 double *dtot, double *work) {
    const int32_t n = *np, p = *pp;
    const int64_t tmax = *tmaxp, p2 = static_cast<int64_t>(p) * p;
    double *start = y, *stop = y + n, *event = y + 2 * static_cast<int64_t>(n);
    double **x = S_dmatrix(covar, n, p);
    double **xx = S_dmatrix(work, p, p), **xxe = S_dmatrix(work + p2, p, p);
    double *a = work + 2 * p2, *ae = a + p, *xmean = ae + p;
    // The first element of means brings in the tie method, so it must be read before the tables
    // are cleared below.
    const double method = tmax > 0 && p > 0 ? means[0] : 0;
    const bool keep_risk = rmat[0] != 1;
    for (int32_t k = 0; k < p; k++) {
        double s = 0;
        for (int32_t i = 0; i < n; i++) s += x[k][i];
        xmean[k] = n > 0 ? s / n : 0;
        for (int32_t i = 0; i < n; i++) x[k][i] -= xmean[k];
    }
    for (int64_t k = 0; k < tmax * p; k++) means[k] = u[k] = 0;
    for (int64_t k = 0; k < tmax * p2; k++) imat[k] = 0;
    int64_t t = 0;
    int32_t i = 0;
    for (;;) {
        while (i < n && event[i] != 1) i++;
        if (i >= n) break;
        if (t >= tmax) {
            *tmaxp = -1;
            return;
        }
        const double tau = stop[i];
        double D = 0, e = 0, v = 0, d = 0, W = 0, N = 0;
        for (int32_t k = 0; k < p; k++) {
            a[k] = ae[k] = 0;
            for (int32_t l = 0; l < p; l++) xx[k][l] = xxe[k][l] = 0;
        }
        for (int32_t j = i; j < n; j++) {
            // The interval is open on the left: a row starting exactly at tau is not yet at risk.
            // The sort already guarantees that its stop is not before tau.
            if (start[j] < tau) {
                N += 1;
                if (keep_risk) rmat[j + t * n] = 1;
                const double rho = score[j] * weights[j];
                D += rho;
                const bool ev = stop[j] == tau && event[j] == 1;
                if (ev) {
                    d += 1;
                    W += weights[j];
                    e += rho;
                    v += weights[j];
                }
                for (int32_t k = 0; k < p; k++) {
                    a[k] += rho * x[k][j];
                    if (ev) ae[k] += rho * x[k][j];
                    for (int32_t l = 0; l <= k; l++) {
                        xx[k][l] += rho * x[k][j] * x[l][j];
                        if (ev) xxe[k][l] += rho * x[k][j] * x[l][j];
                    }
                }
            }
            if (strata[j] == 1) break;
        }
        v /= d;
        double h = 0, vh = 0, q = -1;
        while (i < n && stop[i] == tau) {
            if (event[i] == 1) {
                q += 1;
                // Each successive tied event removes a larger share of the events' own risk:
                // method 0 gives Breslow, 1 Efron. With method 1, three tied events, D = 10 and e
                // = 6, the denominators are 10, 8 and 6.
                const double f = q * method / d, D2 = D - f * e;
                h += v / D2;
                vh += v * v / (D2 * D2);
                for (int32_t k = 0; k < p; k++) {
                    const double z = (a[k] - f * ae[k]) / D2;
                    // The d events each add one d-th, which averages z; xmean undoes the centring.
                    means[t + k * tmax] += (z + xmean[k]) / d;
                    u[t + k * tmax] += weights[i] * x[k][i] - v * z;
                    for (int32_t l = 0; l <= k; l++) {
                        // The second factor z already holds one division by D2, so this is the
                        // weighted covariance of covariates k and l, times the mean event weight.
                        // Centring does not change it but limits cancellation.
                        const double c = ((xx[k][l] - f * xxe[k][l]) - (a[l] - f * ae[l]) * z) / D2 * v;
                        imat[k + l * p + t * p2] += c;
                        if (l < k) imat[l + k * p + t * p2] += c;
                    }
                }
            }
            // Read before i moves on, so that an equal time in the next stratum is not merged into
            // this one.
            const bool end = strata[i] == 1;
            i++;
            if (end) break;
        }
        // Every event time uses up at least one row, so t is below i and only rows already read
        // are overwritten. The stored i is the 1-based number of the last row at this time.
        strata[t] = i;
        score[t] = W;
        y[t] = d;
        y[n + t] = N;
        y[2 * static_cast<int64_t>(n) + t] = h;
        weights[t] = vh;
        dtot[t] = D;
        t++;
    }
    *tmaxp = static_cast<int32_t>(t);
}

// Computes b' V^-1 b for each column of b, leaving V^-1 b in solve and the count of positive
// pivots in pp as the degrees of freedom. With p = 1, V = 4 and b = 6, solve is 1.5 and the
// statistic 9.
void S_coxph_wtest(int32_t *pp, const int32_t *mp, double *var, double *b, double *solve, const double *toler) {
    const int32_t p = *pp, m = *mp;
    double **V = S_dmatrix(var, p, p);
    S_cholesky2(V, p, *toler);
    int32_t df = 0;
    for (int32_t k = 0; k < p; k++) df += V[k][k] > 0;
    for (int32_t j = 0; j < m; j++) {
        double *col = solve + static_cast<int64_t>(j) * p;
        const double *bj = b + static_cast<int64_t>(j) * p;
        for (int32_t k = 0; k < p; k++) col[k] = bj[k];
        S_chsolve2(V, p, col);
        double s = 0;
        for (int32_t k = 0; k < p; k++) s += bj[k] * col[k];
        // Statistics are packed at the front of b; slot j lies before column j + 1, so no column
        // still to be read is touched.
        b[j] = s;
    }
    *pp = df;
}
