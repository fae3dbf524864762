// The censored-data regression fit: the response and truncation bounds
// brought to the model's scale (less the threshold, logged for the
// log-scale families), two minimiser passes (coarse with soft limits, then
// fine), restarts from larger scales, then fitted values and standardised
// residuals.  For censorReg's fit Newton-Raphson goes first, the passes
// only when it fails.  The scale is carried as its logarithm while minimising.
#include <cmath>
#include <cstddef>

#include "stats/survival/censored_fit.h"
#include "stats/survival/censored_layout.h"
#include "stats/survival/censored_newton.h"
#include "stats/survival/survival_state.h"

// Brings the responses and truncation bounds to the model's scale in place, fits the parameters in
// gam, then turns the estimates into fitted values and residuals. mlfit_ divides the workspace and
// calls mlfi1_, which runs the whole sequence; the templates serve both its float data and the
// double arrays of censored_transform_double. Even distribution codes work on logarithms and odd
// ones on plain values, and upck_ undoes the logarithm at the end. The transform must run exactly
// once on given data, since it overwrites its input and may rewrite codes.
template <typename T>
void toffst_t(const float *gamthr, T *v, const int32_t *nrow, const int32_t *ncol) {
    // Matrices are stored by column: with 10 rows, row 3 of column 1 (from zero) is v[13]. The
    // threshold comes off every row, whatever its code or weight.
    for (int32_t k = 0; k < *ncol; k++)
        for (int32_t i = 0; i < *nrow; i++) v[static_cast<size_t>(k) * *nrow + i] -= gamthr[i];
}

// Takes logarithms and subtracts gamthr, row by row. Rows with code 0 or no positive weight, and
// truncation rows with code 1, keep their values. On ierr 4 the rows before the failing one are
// already transformed, so v must not be used further.
template <typename T>
void tran_t(T *v, float *codes, const float *weights, const int32_t *nrow, const int32_t *ncol,
            const float *gamthr, bool trunc, bool *conv, int32_t *ierr) {
    const size_t n = static_cast<size_t>(*nrow);
    *ierr = 0;
    for (int32_t i = 0; i < *nrow; i++) {
        // Codes are stored as floats; the small addition keeps one such as 2.9995 from being cut
        // down to 2.
        const int32_t code = static_cast<int32_t>(codes[i] + 0.001f);
        if (code == 0 || weights[i] <= 0 || (trunc && code == 1)) continue;
        for (int32_t k = 0; k < *ncol; k++) {
            T &cell = v[static_cast<size_t>(k) * n + i];
            if (k != 1 && code == 4 && v[i] <= gamthr[i]) {
                // An interval reaching down to the threshold is bounded above
                // only: a left-censored value, or a right truncation, at its
                // upper end.
                *conv = true;
                // Only the stored code changes; the local one stays 4 for the rest of the row.
                // With threshold 0, an interval from 0 to 5 becomes code 3 with log 5 = 1.609 in
                // both columns.
                codes[i] = trunc ? 2.0f : 3.0f;
                v[i] = v[static_cast<size_t>(*ncol - 1) * n + i];
            }
            // Read after the replacement above, because cell refers to v[i] itself when k is 0.
            const T val = cell;
            cell = static_cast<T>(-1e25f);
            // A right-censored value, or a left-truncation bound, at or below 0
            // says nothing on the log scale: -1e25 stands for minus infinity.
            if (val <= 0 && (code == 2 || (trunc && code == 3))) continue;
            // Other codes need a positive value: an exact response of 0, for example, has no
            // logarithm and ends the transform.
            if (val <= 0) {
                *ierr = 4;
                return;
            }
            cell = static_cast<T>(std::log(static_cast<double>(val)) - gamthr[i]);
        }
    }
}

void toffst_(const float *gamthr, float *v, const int32_t *nrow, const int32_t *ncol) {
    toffst_t(gamthr, v, nrow, ncol);
}

void tran_(float *v, float *codes, const float *weights, const int32_t *nrow, const int32_t *ncol,
           const float *gamthr, bool trunc, bool *conv, int32_t *ierr) {
    tran_t(v, codes, weights, nrow, ncol, gamthr, trunc, conv, ierr);
}

// Repeats the transform of mlfi1_ in double precision. An interval starting at the threshold must
// still carry code 4 here: already recoded to 3 with a lower end of 0, it would stop the transform
// at that row.
void censored_transform_double(double *y, double *ty, float *codes, float *tcodes, const float *weights,
                               const int32_t *nrow, const int32_t *ny, const int32_t *nty, const float *gamthr,
                               int32_t kdist) {
    bool conv = false;
    int32_t ierr = 0;
    if (kdist % 2 == 1) {
        toffst_t(gamthr, y, nrow, ny);
        if (*nty > 0) toffst_t(gamthr, ty, nrow, nty);
    } else {
        tran_t(y, codes, weights, nrow, ny, gamthr, false, &conv, &ierr);
        if (*nty > 0) tran_t(ty, tcodes, weights, nrow, nty, gamthr, true, &conv, &ierr);
    }
}

double upck_(const double *x, const int32_t *kdist) {
    double lim;
    if (*kdist == 2 || *kdist == 6)
        lim = 45;
    else if (*kdist == 4)
        lim = 20;
    else
        return *x;
    if (*x > lim) return 1e30;
    if (*x < -lim) return 0;
    return std::exp(*x);
}

// The last element of gam is the scale on entry and on normal return, but its logarithm in
// between. y, ty and the codes are overwritten.
void mlfi1_(const double *xnew, float *y, float *codes, const float *weights, const int32_t *nty, float *ty,
            float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny, const double *dvec,
            const double *tmat, double *beta, const int32_t *kdist, const float *gamthr, const int32_t *kprint,
            float *xlike, double *gam, const int32_t *lfix, const int32_t *nparmp, const double *qp, float *res,
            float *fv, const float *escalep, float *e, const int32_t *maxitp, double *, double *, double *, double *,
            const int32_t *, int32_t *ierfit) {
    survival_st().censored_kprint = *kprint;
    *ierfit = 0;
    const int32_t nparm = *nparmp, maxit = *maxitp;
    const double q = *qp;
    const float escale = *escalep;
    censored_problem p{xnew, y, codes, weights, *nty, ty, tcodes, *nrow, *nter, *ny, *kdist, dvec, tmat, beta};
    bool yconv = false, tconv = false;
    if (p.kdist % 2 == 1) {
        toffst_(gamthr, p.y, &p.nrow, &p.ny);
        if (p.nty > 0) toffst_(gamthr, p.ty, &p.nrow, &p.nty);
    } else {
        int32_t e1 = 0, e2 = 0;
        tran_(p.y, p.codes, p.weights, &p.nrow, &p.ny, gamthr, false, &yconv, &e1);
        if (p.nty > 0) tran_(p.ty, p.tcodes, p.weights, &p.nrow, &p.nty, gamthr, true, &tconv, &e2);
        if (e1 == 4 || e2 == 4) *ierfit = 4;
    }
    // Leaves before the scale is logged, so gam is still as the caller gave it.
    if (*ierfit != 0) return;
    double &ls = gam[nparm - 1];
    // A starting scale that is not positive is replaced by 1, whose logarithm is 0.
    ls = ls > 0 ? std::log(ls) : 0;
    if (survival_st().censored_newton && censored_newton(p, gam, lfix, nparm, q, maxit, xlike)) {
        for (int32_t i = 0; i < nparm; i++) e[i] = 1e-7f;
    } else {
        // The coarse pass uses the caller's tolerances in e, which are tightened for the passes
        // after it.
        powsss_(gam, e, nparm, q, xlike, escale, *kprint, 1, true, maxit, lfix, p, ierfit);
        for (int32_t i = 0; i < nparm; i++) e[i] = 1e-7f;
        // Kept so that each restart scales the coarse pass's estimate and not the result of a
        // failed fine pass.
        const double s = ls;
        powsss_(gam, e, nparm, q, xlike, escale, *kprint, 1, false, maxit, lfix, p, ierfit);
        // Adding log(k + 1) multiplies the scale by k + 1: a coarse estimate of 0.5 is retried
        // from 1, 1.5, 2 and 2.5, stopping at the first success. The other parameters continue
        // from where the last pass left them.
        for (int k = 1; k <= 4 && *ierfit != 0; k++) {
            // A scale held fixed by lfix may not be moved, so there is nothing to retry.
            if (censored_true(lfix[nparm - 1])) break;
            ls = s + std::log(k + 1.0);
            powsss_(gam, e, nparm, q, xlike, escale, *kprint, 1, false, maxit, lfix, p, ierfit);
        }
    }
    const double sigma = std::exp(ls);
    ls = sigma;
    // A converted interval stays left-censored at its upper end: the same
    // probability, and the deviance and covariance that follow read it so.
    const size_t n = static_cast<size_t>(p.nrow);
    for (int32_t i = 0; i < p.nrow; i++) {
        // dfxmu_ takes the row counted from 1, as in Fortran.
        const int32_t row = i + 1;
        const double mu = dfxmu_(&row, p.xnew, &p.nrow, &p.nter, gam, &nparm, &q, &sigma);
        fv[i] = static_cast<float>(upck_(&mu, &p.kdist));
        for (int32_t k = 0; k < p.ny; k++) {
            // Standardised on the model's scale, then exponentiated for the even codes: log
            // response 2, mu 1 and sigma 0.5 give z = 2 and a residual of 7.389.
            const double z = (p.y[k * n + i] - mu) / sigma;
            res[k * n + i] = static_cast<float>(upck_(&z, &p.kdist));
        }
    }
}

void mlfit_(const double *xnew, float *y, float *codes, const float *weights, const int32_t *nty, float *ty,
            float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny, const double *dvec,
            const double *tmat, double *beta, const int32_t *kdist, const float *gamthr, const int32_t *kprint,
            float *xlike, double *gam, const int32_t *lfix, const int32_t *nparm, const double *q, float *res,
            float *fv, const float *escale, float *e, const int32_t *maxit, double *work, int32_t *ierfit) {
    const size_t np = static_cast<size_t>(*nparm);
    // The workspace holds three vectors of np and one np by np matrix: 28 doubles for four
    // parameters, with the matrix starting at element 12.
    const int32_t lstore = static_cast<int32_t>((np + 3) * np);
    mlfi1_(xnew, y, codes, weights, nty, ty, tcodes, nrow, nter, ny, dvec, tmat, beta, kdist, gamthr, kprint, xlike,
           gam, lfix, nparm, q, res, fv, escale, e, maxit, work, work + np, work + 2 * np, work + 3 * np, &lstore,
           ierfit);
}
