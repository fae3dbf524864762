// The .Fortran entry of stepwise and all-subsets regression: swallocate_
// cuts the caller's two work arrays into the factorisation, its companions,
// the best-subset record, the search work and the step record, and
// swstart_ builds the factorisation from the data, runs the search asked
// for and writes the result rows.  The declared signature holds the work
// and output arrays to this layout, so nothing here trusts their lengths.
//
// Error codes are the failing routine's code plus its stage offset: 1000
// clear, 2000 include, 3000/6000 tolerances, 4000/7000 residual sums,
// 5000/8000 record (with/without intercept), 9000 exhaustive, 10000
// forward, 11000 backward, 12000 stepwise.
#include "stats/models/subset_search.h"

#include <cmath>
#include <cstdint>

extern "C" {

// Takes a regression search from raw rows to result rows. swallocate_ slices rwork and iwork and
// passes the pieces to swstart_, which accumulates the rows, derives tolerances and nested
// residual sums and seeds the best-subset record, stopping at the first nonzero code. The chosen
// search leaves its answer in that record (method 1) or in step triples (methods 2 to 4). The
// closing code turns either into rows of which, size and rss, with fstat for steps.
void swallocate_(double *data, double *weights, int32_t *n, int32_t *m, int32_t *size_max, int32_t *nkeep,
                 int32_t *intercept, double *eps, double *fin, double *fout, int32_t *method, int32_t *forced,
                 double *rwork, int32_t *iwork, double *rss, int32_t *which, int32_t *size, double *fstat,
                 int32_t *ier) {
    const long m1 = *m + 1, m2 = *m + 2, T = m1 * m2 / 2;
    // With m = 3 and nkeep = 2, T is 10 and rwork is cut at 0, 10, 15, 20, 25, 30, 35, 40, 50 and
    // 75. step then uses T + 3(m + 1) = 22 doubles, which makes 97 in all.
    double *tri = rwork, *d = tri + T, *proj = d + m2, *xrow = proj + m2, *r = xrow + m2, *tol = r + m2,
           *bound = tol + m2, *bestrss = bound + m2, *wk = bestrss + *nkeep * m2, *step = wk + T + 3 * m2;
    int32_t *bestset = iwork, *iwk = bestset + T * *nkeep, *posvar = iwk + 3 * m1;
    swstart_(data, weights, n, m, size_max, nkeep, intercept, eps, fin, fout, method, forced, tri, d, proj, xrow,
             r, tol, bound, bestrss, wk, step, bestset, iwk, posvar, rss, which, size, fstat, ier);
}

void swstart_(double *data, double *weights, int32_t *n, int32_t *m, int32_t *size_max, int32_t *nkeep,
              int32_t *intercept, double *eps, double *fin, double *fout, int32_t *method, int32_t *forced,
              double *tri, double *d, double *proj, double *xrow, double *rss, double *tol, double *bound,
              double *bestrss, double *wk, double *step, int32_t *bestset, int32_t *iwk, int32_t *posvar,
              double *out_rss, int32_t *which, int32_t *out_size, double *fstat, int32_t *ier) {
    *ier = 0;
    const bool icpt = (*intercept & 1) != 0;
    const long mv = *m, m1 = mv + 1, m2 = mv + 2, T = m1 * m2 / 2;
    int32_t np = static_cast<int32_t>(icpt ? m1 : mv), ntri = static_cast<int32_t>(static_cast<long>(np) * (np - 1) / 2);
    // Positions before first hold the intercept and the forced variables, which the searches leave
    // in place. The forced variables are therefore the leading columns of the data.
    int32_t first = static_cast<int32_t>((icpt ? 1 : 0) + *forced + 1), last = np;
    // Inside the searches a size counts the intercept, so size_max = 3 becomes 4 with one; the
    // result rows take it off again.
    int32_t maxsize = *size_max + (icpt ? 1 : 0), ir = maxsize;
    int32_t il = static_cast<int32_t>(static_cast<long>(maxsize) * (maxsize + 1) / 2);
    // Without an intercept the position arrays start at their second element.
    const long shift = icpt ? 0 : 1;
    double *D = d + shift, *P = proj + shift, *X = xrow + shift, *R = rss + shift, *TOL = tol + shift;
    int32_t *V = posvar + shift;
    double sse = 0;
    int32_t code = 0;

    swclear_(&np, &ntri, D, tri, P, &sse, &code);
    if (code) {
        *ier = 1000 + code;
        return;
    }
    // Each row is m predictors followed by the response. X is refilled every time because
    // swinclud_ overwrites it.
    for (long i = 0; i < *n; i++) {
        const double *col = data + i * m1;
        long k = 0;
        if (icpt) X[k++] = 1;
        for (long j = 0; j < mv; j++) X[k++] = col[j];
        double w = weights[i], y = col[mv];
        swinclud_(&np, &ntri, &w, X, &y, D, tri, P, &sse, &code);
        if (code) {
            *ier = 2000 + code;
            return;
        }
    }
    // Variable 0 is the intercept; predictors are numbered from 1 with or without it.
    for (long k = 0; k < np; k++) V[k] = static_cast<int32_t>(icpt ? k : k + 1);
    swtolset_(&np, &ntri, D, tri, eps, TOL, wk, &code);
    if (code) {
        *ier = (icpt ? 3000 : 6000) + code;
        return;
    }
    swss_(&np, D, P, &sse, R, &code);
    if (code) {
        *ier = (icpt ? 4000 : 7000) + code;
        return;
    }
    swinitr_(&np, &maxsize, nkeep, bound, bestrss, &ir, bestset, &il, V, R, &code, nullptr);
    if (code) {
        *ier = (icpt ? 5000 : 8000) + code;
        return;
    }

    int32_t nobs = *n, lstep = static_cast<int32_t>(T + 3 * m1), liwk = static_cast<int32_t>(3 * m1);
    int32_t lwk = static_cast<int32_t>(T + 3 * m2), found = 0;
    switch (*method) {
    case 1:
        swxhaust_(&np, &ntri, D, tri, P, &first, &last, V, TOL, R, bound, &maxsize, bestrss, &ir, nkeep, bestset,
                  &il, wk, &lwk, iwk, &liwk, &code);
        if (code) *ier = 9000 + code;
        break;
    case 2:
        swforwrd_(&np, &ntri, D, tri, P, &first, &last, &found, &nobs, V, eps, TOL, R, bound, &maxsize, bestrss,
                  &ir, nkeep, bestset, &il, wk, step, &lstep, &code);
        if (code) *ier = 10000 + code;
        break;
    case 3:
        swbakwrd_(&np, &ntri, D, tri, P, &first, &last, &found, &nobs, V, eps, TOL, R, bound, &maxsize, bestrss,
                  &ir, nkeep, bestset, &il, wk, step, &lstep, &code);
        if (code) *ier = 11000 + code;
        break;
    case 4:
        swefroym_(&np, &ntri, D, tri, P, &first, &last, fin, fout, &found, &nobs, V, TOL, eps, R, bound, &maxsize,
                  bestrss, &ir, nkeep, bestset, &il, wk, step, &lstep, &code);
        if (code) *ier = 12000 + code;
        break;
    // An unknown method returns with a zero code and no result rows.
    default: return;
    }
    if (*ier) return;

    if (*method == 1) {
        // Sorting puts the intercept (0) and the forced variables, which have the lowest numbers,
        // ahead of position first. The loop from first below then meets only the variables that
        // the search chose.
        swlsort_(bestset, &il, nkeep, &maxsize);
        long row = 0;
        for (long s = first; s <= maxsize; s++)
            for (long j = 1; j <= *nkeep; j++) {
                const double value = bestrss[(j - 1) * ir + s - 1];
                if (value >= 1e35) continue;
                out_rss[row] = value;
                out_size[row] = static_cast<int32_t>(icpt ? s - 1 : s);
                int32_t *inc = which + row * mv;
                for (long v = 1; v <= *forced; v++) inc[v - 1] = 1;
                // Lists of size s start after s(s - 1)/2 entries, so size 3 begins at offset 3.
                const int32_t *list = bestset + (j - 1) * il + s * (s - 1) / 2;
                for (long q = first; q <= s; q++)
                    if (list[q - 1] >= 1 && list[q - 1] <= mv) inc[list[q - 1] - 1] = 1;
                row++;
            }
        return;
    }
    const int32_t start = *method == 3 ? 1 : 0;
    int32_t *indicator = iwk;  // the exhaustive search's integer work, free here (3(m + 1) values)
    for (long v = 0; v < mv; v++) indicator[v] = start;
    for (long t = 0; t < 2 * mv && t < lstep / 3; t++) {
        const double entry = step[3 * t];
        const long v = std::lround(std::fabs(entry));
        // The searches write only the steps they take, so the triple after the last step has to be
        // zero on entry for the loop to end there.
        if (v == 0) break;
        if (v > mv) break;
        indicator[v - 1] = entry < 0 ? 0 : 1;
        out_size[t] = static_cast<int32_t>(entry < 0 ? -v : v);
        // Each row is the whole model after step t, not just the change: with m = 3, adding 2 and
        // then 3 gives 0 1 0 and 0 1 1.
        for (long k = 0; k < mv; k++) which[t * mv + k] = indicator[k];
        out_rss[t] = step[3 * t + 1];
        fstat[t] = step[3 * t + 2];
    }
}

}  // extern "C"
