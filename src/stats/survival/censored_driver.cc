// The censored-data regression driver: the start shift (the first
// coefficient stands for beta1 + q sigma while fitting, q the standard
// quantile at half the failure proportion), the design check and scaling,
// the fit, the deviance columns, and the covariance brought back to the
// unscaled parameters.  ivec(11) ierfit: 0 ended normally, 1-3 the
// minimiser's warnings, 4 a value to be logged is not positive, 6 a
// singular design, 7 no convergence of the decomposition; ivec(12) the
// covariance's error word.  Sizes that disagree and codes outside the
// library's are refused with an S error before any work.
#include "stats/survival/censored_driver.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/core.h"
#include "ffi/ffi.h"
#include "ffi/ffi_types.h"
#include "stats/survival/censored_covariance.h"
#include "stats/survival/censored_families.h"
#include "stats/survival/censored_fit.h"
#include "stats/survival/censored_layout.h"
#include "stats/survival/censored_likelihood.h"
#include "stats/survival/survival_state.h"
#include "storage/storage.h"

// The label's length is passed twice, through nchar and as the trailing by-value argument.
extern "C" int realpr_(const char *label, const int *nchar, const float *x, const int *n, size_t length);
extern "C" int intpr_(const char *label, const int *nchar, const int32_t *x, const int *n, size_t length);
extern "C" int dblepr_(const char *label, const int *nchar, const double *x, const int *n, size_t length);

// Extents may depend on other arguments: ivec@3 counts from 1 and is ivec[2] in the code, the
// number of response columns. The scratch sizes must stay in step with the blocks cut in mlboth_
// and the counts printed by trace_arguments.
KELB_ARG_SIGNATURES(survival_censored_driver_signatures) = {
    {"mlesss_",
     "ivec:int[12] rvec:real[3] nrow:int nparm:int x:real[nrow*(nparm-1)] y:real[nrow*ivec@3] "
     "cewtgm:real[3*nrow] ty:real[nrow*ivec@4] tcodes:real[nrow] lfix:lgl[nparm] e:real[nparm] "
     "dscrat:dbl[nparm*(nrow+nparm+12)+4*nparm*nparm+6] iscrat:int[7+2*nparm] theta:real[nparm] "
     "fsder:real[nparm] vcv:real[nparm*nparm] r:real[nparm*nparm] res:real[nrow*ivec@3] fvdev:real[4*nrow]"},
    {"mllike_",
     "ivec:int[12] rvec:real[3] nrow:int nparm:int x0:real[nrow*(nparm-1)] x:real[nrow*(nparm-1)] "
     "y0:real[nrow*ivec@3] y:real[nrow*ivec@3] cewtgm:real[3*nrow] ty0:real[nrow*ivec@4] ty:real[nrow*ivec@4] "
     "tcodes:real[nrow] lfix:lgl[nparm] e:real[nparm] dscrat:dbl[nparm*(nrow+nparm+12)+4*nparm*nparm+6] "
     "iscrat:int[7+2*nparm] thetas:real[nparm*ntheta] ntheta:int fsder:real[nparm] vcv:real[nparm*nparm] "
     "r:real[nparm*nparm] res:real[nrow*ivec@3] fvdev:real[4*nrow]"},
};

namespace {

[[noreturn]] void refuse(const char *what) {
    char line[160];
    // Text that does not fit in the 160 characters is cut off, not written past the end.
    std::snprintf(line, sizeof line, "Error: mlesss: %s", what);
    rtl_abort(line);
}

// Runs before any scratch block is cut, because the sizes in ivec drive the pointer arithmetic
// that follows. The positions are ivec[1] coefficients, ivec[2] response columns, ivec[3]
// truncation columns and ivec[4] the distribution.
void check_arguments(const int32_t *ivec, int32_t nrow, int32_t nparm, const float *cewtgm, const float *tcodes) {
    if (nrow < 1 || nparm < 1 || ivec[1] != nparm - 1) refuse("nter must be nparm - 1, with at least one row");
    if (ivec[2] != 1 && ivec[2] != 2) refuse("the response must have 1 or 2 columns");
    if (ivec[3] != 0 && ivec[3] != 2) refuse("the truncation bounds must have 0 or 2 columns");
    if (ivec[4] < 1 || ivec[4] > 6) refuse("distribution code must be 1 to 6");
    for (int32_t i = 0; i < nrow; i++) {
        const int32_t c = censored_code(cewtgm[i]);
        if (c < 0 || c > 4) refuse("observation codes must be 0 to 4");
        // Code 4 reads a second response value, which lies nrow elements after the first.
        if (c == 4 && ivec[2] != 2) refuse("an interval-censored row needs two response columns");
        if (ivec[3] > 0) {
            const int32_t t = censored_code(tcodes[i]);
            // Unlike an observation, a truncated row may not carry code 0; tcodes is looked at
            // only when there are truncation columns.
            if (t < 1 || t > 4) refuse("truncation codes must be 1 to 4");
        }
    }
}

// The trace of print level 2: each argument's label, then its values.
struct trace_printer {
    const char *prefix;
    void label(const char *text, std::string &whole) const { whole = std::string(prefix) + text; }
    void reals(const char *text, const float *x, size_t n) const {
        std::string w;
        label(text, w);
        // The printing routines take their counts by address, so both need a named int that
        // outlives the call.
        const int nc = static_cast<int>(w.size()), count = static_cast<int>(n);
        realpr_(w.c_str(), &nc, x, &count, w.size());
    }
    void ints(const char *text, const int32_t *x, size_t n) const {
        std::string w;
        label(text, w);
        const int nc = static_cast<int>(w.size()), count = static_cast<int>(n);
        intpr_(w.c_str(), &nc, x, &count, w.size());
    }
    void dbls(const char *text, const double *x, size_t n) const {
        std::string w;
        label(text, w);
        const int nc = static_cast<int>(w.size()), count = static_cast<int>(n);
        dblepr_(w.c_str(), &nc, x, &count, w.size());
    }
};

// Prints the state before and after a fit. The two error words come as separate arguments, so the
// call before the fit shows what the caller had left in ivec.
void trace_arguments(const char *prefix, const int32_t *ivec, const float *rvec, int32_t nrow, int32_t np,
                     const float *x, const float *y, const float *cewtgm, const float *ty, const float *tcodes,
                     const int32_t *lfix, const float *e, const double *dscrat, const int32_t *iscrat,
                     const float *theta, const float *fsder, const float *vcv, const float *r, const float *res,
                     const float *fvdev, int32_t ierfit, int32_t iervcv) {
    const trace_printer t{prefix}, plain{""};
    const size_t n = static_cast<size_t>(nrow), p = static_cast<size_t>(np);
    const int32_t nter = ivec[1], ny = ivec[2], nty = ivec[3], lcheck = 0;
    t.reals("x =$", x, n * nter);
    t.reals("y =$", y, n * ny);
    t.reals("cewtgm(1):codes =$", cewtgm, n);
    t.reals("cewtgm(nrow+1):weights =$", cewtgm + n, n);
    t.ints("ivec =$", ivec, 12);
    t.ints("nrow =$", &nrow, 1);
    t.ints("nter =$", &ivec[1], 1);
    t.ints("ny =$", &ivec[2], 1);
    t.ints("nty =$", &ivec[3], 1);
    // Without truncation nrow values of ty are still printed, so ty needs at least that many even
    // when it is unused.
    t.reals("ty =$", ty, n * (nty > 0 ? nty : 1));
    t.reals("tcodes =$", tcodes, n);
    t.ints(" kdist =$", &ivec[4], 1);
    t.ints("nparm =$", &np, 1);
    t.reals("cewtgm(2*nrow+1):gamthr =$", cewtgm + 2 * n, n);
    t.ints("lfix =$", lfix, p);
    t.ints("lcheck =$", &lcheck, 1);
    t.ints("nparm =$", &np, 1);
    t.ints("int =$", &ivec[7], 1);
    t.reals("escale =$", &rvec[1], 1);
    t.reals("e =$", e, p);
    t.ints("maxit =$", &ivec[8], 1);
    t.ints("kprint =$", &ivec[9], 1);
    // The whole scratch array is printed, with the same size formula as in the argument
    // signatures.
    t.dbls("dscrat =$", dscrat, p * (n + p + 12) + 4 * p * p + 6);
    t.ints("iscrat =$", iscrat, 7 + 2 * p);
    t.reals("xlike =$", &rvec[2], 1);
    t.reals("fvdev(nrow+1):devian =$", fvdev + n, n);
    t.reals("theta =$", theta, p);
    t.reals("fsder =$", fsder, p);
    t.reals("vcv =$", vcv, p * p);
    t.reals("r =$", r, p * p);
    t.reals("res =$", res, n * ny);
    plain.reals("fvdev(1):fv =$", fvdev, n);
    t.ints("ierfit =$", &ierfit, 1);
    t.ints("iervcv =$", &iervcv, 1);
}

// The driver proper, over the blocks of dscrat as separate arrays.
void mlbot1_(const float *x, float *y, float *codes, const float *weights, const int32_t *nrowp,
             const int32_t *nterp, const int32_t *nyp, const int32_t *ntyp, float *ty, float *tcodes,
             const int32_t *kdistp, const float *gamthr, const int32_t *lfix, const int32_t *lcheck,
             const int32_t *nparmp, const int32_t *intercept, const float *escale, float *e, const int32_t *maxit,
             const int32_t *kprintp, double *xnew, double *work, double *dvec, double *tmat, double *beta,
             double *gam, double *deriv, double *vbeta, double *vgam, double *rest, int32_t *iscrat, float *xlike,
             float *devian, float *theta, float *fsder, float *vcv, float *r, float *res, float *fv,
             int32_t *ierfit, int32_t *iervcv) {
    const int32_t nrow = *nrowp, nter = *nterp, ny = *nyp, nty = *ntyp, kdist = *kdistp, np = *nparmp;
    const int32_t kprint = *kprintp;
    const size_t n = static_cast<size_t>(nrow), pp = static_cast<size_t>(np) * np;
    // NaN marks the log-likelihood as not computed; the early returns below leave it so in both
    // precisions.
    rest[0] = std::numeric_limits<double>::quiet_NaN();
    *xlike = std::numeric_limits<float>::quiet_NaN();
    double q = 0;
    // The shift needs an intercept that is free to move. With the first coefficient fixed or no
    // intercept, q stays 0 and the shifts below change nothing.
    if (!censored_true(lfix[0]) && *intercept != 0) {
        const double p = 0.5 * fpfail_(codes, weights, &nrow);
        q = quant_(&p, &kdist);
    }
    *ierfit = 0;
    *iervcv = 0;
    double svmin = 1e20;
    int32_t svd_error = 0;
    // Yields the scaled design xnew, with dvec and tmat, which comgam_, combet_ and vcvbet_ use to
    // pass between the caller's parameters and the fitted ones.
    svdfix_(lfix, &nrow, &nter, &np, x, xnew, dvec, tmat, &svmin, &svd_error, vgam, work, true, &kprint);
    if (svd_error > 0) {
        *ierfit = 7;
        return;
    }
    // A smallest singular value this close to zero means that some columns are nearly combinations
    // of others, so the fit is not started.
    if (svmin < 1e-8) {
        *ierfit = 6;
        return;
    }
    // A check-only call ends here, with the design judged and theta untouched.
    if (censored_true(*lcheck)) return;
    // Works on a double copy, so theta keeps the start values until the end. With q = -1, scale 2
    // and first coefficient 5, the fit starts from 3.
    for (int32_t j = 0; j < np; j++) beta[j] = theta[j];
    beta[0] += q * beta[np - 1];
    comgam_(beta, dvec, tmat, &np, gam);
    // Double copies of the data before the fit logs them, for the final
    // log-likelihood: single precision's log t would cost it 1e-7.
    std::vector<double> yd(y, y + n * ny), tyd(ty, ty + n * nty);
    std::vector<float> cd(codes, codes + n), tcd(tcodes, tcodes + (nty > 0 ? n : 0));
    // Applied to the copies before mlfit_ runs, since mlfit_ rewrites y, ty and the codes.
    censored_transform_double(yd.data(), tyd.data(), cd.data(), tcd.data(), weights, &nrow, &ny, &nty, gamthr, kdist);
    mlfit_(xnew, y, codes, weights, &nty, ty, tcodes, &nrow, &nter, &ny, dvec, tmat, beta, &kdist, gamthr, &kprint,
           xlike, gam, lfix, &np, &q, res, fv, escale, e, maxit, rest, ierfit);
    // From a response only partly logged nothing further means anything.
    if (*ierfit == 4) {
        rest[0] = std::numeric_limits<double>::quiet_NaN();
        *xlike = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    // The log-likelihood in double precision, beside the single one.
    survival_st().censored_soft = false;
    std::vector<double> at(gam, gam + np);
    // The likelihood routine takes the log of the scale in the last place while gam holds the
    // scale itself, so a copy is changed and gam stays usable below.
    at[np - 1] = std::log(at[np - 1]);
    // The sign is turned because flike_double returns the negative log-likelihood.
    rest[0] = -flike_double(yd.data(), xnew, cd.data(), weights, &nty, tyd.data(), tcd.data(), &nrow, &nter, &ny,
                            &kdist, at.data(), &np, &q);
    // The deviance columns are taken while gam is still in shifted form and q still has its value;
    // the two must agree.
    gtdev_(y, xnew, codes, weights, &nty, ty, tcodes, &nrow, &nter, &ny, dvec, tmat, beta, &kdist, gam, &np, &q,
           devian);
    // Undoes the shift before the covariance: back to the caller's scale, q sigma taken off the
    // first coefficient, q set to 0, then gam formed again. Otherwise the variances would describe
    // beta1 + q sigma. With the numbers above, a fitted 3 and scale 2 give back 5.
    combet_(gam, dvec, tmat, &np, beta);
    beta[0] -= q * beta[np - 1];
    q = 0;
    comgam_(beta, dvec, tmat, &np, gam);
    // The size is what varcov_ cuts up: np for the copy, np*np for the information and (np +
    // 1)*(np + 1) for the inverse.
    std::vector<double> vwork(static_cast<size_t>(np) + pp + static_cast<size_t>(np + 1) * (np + 1));
    varcov_(xnew, y, codes, weights, &nty, ty, tcodes, &nrow, &nter, &ny, &kdist, gam, deriv, lfix, &np, &q, vgam,
            vwork.data(), iscrat, iervcv, &kprint);
    // Words 0 to 3 mean an inverse of full rank, so poor conditioning or a gradient that is not
    // small still lets the results out. From 4 on, theta, fsder, vcv and r keep what they held,
    // though beta in the scratch array has the unshifted estimate.
    if (*iervcv < 4) {
        combet_(gam, dvec, tmat, &np, beta);
        vcvbet_(vgam, dvec, tmat, &np, vbeta);
        for (int32_t j = 0; j < np; j++) {
            fsder[j] = static_cast<float>(deriv[j]);
            theta[j] = static_cast<float>(beta[j]);
        }
        for (size_t k = 0; k < pp; k++) vcv[k] = static_cast<float>(vbeta[k]);
        // Correlations come from the covariance already rounded to single precision, so r agrees
        // with the vcv that the caller sees.
        corr_(vcv, r, &np);
    }
}

// Cuts dscrat into its blocks for the driver.
void mlboth_(const float *x, float *y, float *codes, const float *weights, const int32_t *nrow, const int32_t *nter,
             const int32_t *ny, const int32_t *nty, float *ty, float *tcodes, const int32_t *kdist,
             const float *gamthr, const int32_t *lfix, const int32_t *lcheck, const int32_t *nparm,
             const int32_t *intercept, const float *escale, float *e, const int32_t *maxit, const int32_t *kprint,
             double *dscrat, int32_t *iscrat, float *xlike, float *devian, float *theta, float *fsder, float *vcv,
             float *r, float *res, float *fv, int32_t *ierfit, int32_t *iervcv) {
    // The blocks follow one another and rest takes what remains. For 10 rows and 3 parameters,
    // xnew has 20 doubles, beta starts at offset 35, vbeta at 44 and rest at 62, out of 117 in
    // all. The order is part of the interface, since dscrat goes back to callers.
    const size_t np = static_cast<size_t>(*nparm), pp = np * np;
    double *xnew = dscrat, *work = xnew + static_cast<size_t>(*nrow) * *nter, *dvec = work + np, *tmat = dvec + np;
    double *beta = tmat + pp, *gam = beta + np, *deriv = gam + np, *vbeta = deriv + np, *vgam = vbeta + pp;
    double *rest = vgam + pp;
    mlbot1_(x, y, codes, weights, nrow, nter, ny, nty, ty, tcodes, kdist, gamthr, lfix, lcheck, nparm, intercept,
            escale, e, maxit, kprint, xnew, work, dvec, tmat, beta, gam, deriv, vbeta, vgam, rest, iscrat, xlike,
            devian, theta, fsder, vcv, r, res, fv, ierfit, iervcv);
}

}  // namespace

namespace {

// mlesss_, with newton set for censorReg's fit: Newton-Raphson from the
// start, the minimiser only when it fails.
void censored_mlesss(int32_t *ivec, float *rvec, const int32_t *nrowp, const int32_t *nparmp, const float *x,
                     float *y, float *cewtgm, float *ty, float *tcodes, const int32_t *lfix, float *e, double *dscrat,
                     int32_t *iscrat, float *theta, float *fsder, float *vcv, float *r, float *res, float *fvdev,
                     bool newton) {
    const int32_t nrow = *nrowp, np = *nparmp;
    // An argument error ends the call here, before the shared state is changed.
    check_arguments(ivec, nrow, np, cewtgm, tcodes);
    survival_state &st = survival_st();
    // Clears what an earlier fit may have left in the shared state, which the routines below
    // consult instead of taking these settings as arguments.
    st.censored_error = 0;
    st.censored_soft = false;
    st.censored_kprint = ivec[9];
    st.censored_newton = newton;
    const int32_t kprint = ivec[9], lcheck = 0;
    const size_t n = static_cast<size_t>(nrow);
    if (kprint >= 2)
        trace_arguments("", ivec, rvec, nrow, np, x, y, cewtgm, ty, tcodes, lfix, e, dscrat, iscrat, theta, fsder,
                        vcv, r, res, fvdev, ivec[10], ivec[11]);
    int32_t ierfit = 0, iervcv = 0;
    float xlike = std::numeric_limits<float>::quiet_NaN();
    // cewtgm holds three columns of nrow values: codes, weights and gamthr. The fitted values go
    // to the first column of fvdev and the deviance to the second.
    mlboth_(x, y, cewtgm, cewtgm + n, nrowp, &ivec[1], &ivec[2], &ivec[3], ty, tcodes, &ivec[4], cewtgm + 2 * n, lfix,
            &lcheck, nparmp, &ivec[7], &rvec[1], e, &ivec[8], &ivec[9], dscrat, iscrat, &xlike, fvdev + n, theta,
            fsder, vcv, r, res, fvdev, &ierfit, &iervcv);
    // Written back even when the fit stopped early, so the error words are to be read before the
    // log-likelihood, which may be NaN.
    rvec[2] = xlike;
    ivec[10] = ierfit;
    ivec[11] = iervcv;
    // The flag is lowered again so that other code sharing this state does not find Newton's
    // method selected.
    st.censored_newton = false;
    if (kprint >= 2)
        trace_arguments("after: ", ivec, rvec, nrow, np, x, y, cewtgm, ty, tcodes, lfix, e, dscrat, iscrat, theta,
                        fsder, vcv, r, res, fvdev, ierfit, iervcv);
}

}  // namespace

void mlesss_(int32_t *ivec, float *rvec, const int32_t *nrowp, const int32_t *nparmp, const float *x, float *y,
             float *cewtgm, float *ty, float *tcodes, const int32_t *lfix, float *e, double *dscrat, int32_t *iscrat,
             float *theta, float *fsder, float *vcv, float *r, float *res, float *fvdev) {
    censored_mlesss(ivec, rvec, nrowp, nparmp, x, y, cewtgm, ty, tcodes, lfix, e, dscrat, iscrat, theta, fsder, vcv,
                    r, res, fvdev, false);
}

// Replaces the first entry of each column of thetas by the log-likelihood at that column's
// parameters.
void mllike_(int32_t *ivec, float *rvec, const int32_t *nrow, const int32_t *nparm, const float *x0, float *x,
             const float *y0, float *y, float *cewtgm, const float *ty0, float *ty, float *tcodes, int32_t *lfix,
             float *e, double *dscrat, int32_t *iscrat, float *thetas, const int32_t *ntheta, float *fsder, float *vcv,
             float *r, float *res, float *fvdev) {
    const int32_t np = *nparm;
    // With all parameters marked fixed, mlesss_ evaluates at the given values and does not search.
    // The caller's lfix is overwritten and not restored.
    for (int32_t j = 0; j < np; j++) lfix[j] = -1;
    const size_t n = static_cast<size_t>(*nrow);
    // The codes are rewritten by a fit: each parameter vector starts from the caller's.
    const std::vector<float> codes0(cewtgm, cewtgm + 3 * n), tcodes0(tcodes, tcodes + n);
    for (int32_t j = 0; j < *ntheta; j++) {
        // The working copies are refilled for each vector because a run logs the response and
        // bounds in place; without this the second vector would see data already logged.
        const size_t nx = n * static_cast<size_t>(ivec[1]), ny = n * static_cast<size_t>(ivec[2]);
        for (size_t k = 0; k < nx; k++) x[k] = x0[k];
        for (size_t k = 0; k < ny; k++) y[k] = y0[k];
        if (ivec[3] > 0)
            for (size_t k = 0; k < n * static_cast<size_t>(ivec[3]); k++) ty[k] = ty0[k];
        for (size_t k = 0; k < 3 * n; k++) cewtgm[k] = codes0[k];
        for (size_t k = 0; k < n; k++) tcodes[k] = tcodes0[k];
        float *col = thetas + static_cast<size_t>(j) * np;
        mlesss_(ivec, rvec, nrow, nparm, x, y, cewtgm, ty, tcodes, lfix, e, dscrat, iscrat, col, fsder, vcv, r, res,
                fvdev);
        // With nothing free the covariance word is at least 4, so theta is not written back and
        // the other entries of the column stay as given. The first must be replaced after the
        // call, which reads it as a parameter.
        col[0] = rvec[2];
    }
}

namespace {

// Data of mode mode (converted only when they are not), copied when the
// routine writes into them and they are bound (.Call has already copied
// a bound argument: its copy is the routine's own).
s_object *data_of(s_object *x, long mode, bool written, evaluator_record *ev) {
    s_object *data = nullptr;
    s_object *object = coeves(x, mode, 0, 0, &data, ev);
    // Both objects are tested because the data may sit inside a bound object without having a
    // frame of its own.
    return written && (data->frame || object->frame) ? copy_data(data, nullptr, ev) : data;
}

}  // namespace

s_object *S_censored_fit(s_object *ivec, s_object *rvec, s_object *x, s_object *y, s_object *cewtgm, s_object *ty,
                         s_object *tcodes, s_object *lfix, s_object *e, s_object *theta) {
    evaluator_record *ev = S_evaluator;
    // Arguments the fit writes into are asked for as written, so the caller's bound values stay
    // unchanged; x and lfix are only read.
    s_object *iv = data_of(ivec, S_MODE_INT, true, ev), *rv = data_of(rvec, S_MODE_REAL, true, ev);
    s_object *xd = data_of(x, S_MODE_REAL, false, ev), *yd = data_of(y, S_MODE_REAL, true, ev);
    s_object *cw = data_of(cewtgm, S_MODE_REAL, true, ev), *tyd = data_of(ty, S_MODE_REAL, true, ev);
    s_object *tc = data_of(tcodes, S_MODE_REAL, true, ev), *lf = data_of(lfix, S_MODE_LGL, false, ev);
    s_object *ed = data_of(e, S_MODE_REAL, true, ev), *th = data_of(theta, S_MODE_REAL, true, ev);
    // The division rounds down, so the test below multiplies back: a length of 10 gives nrow = 3,
    // and 9 differs from 10.
    const int32_t nrow = static_cast<int32_t>(cw->length / 3), nparm = static_cast<int32_t>(th->length);
    // The length of ivec is tested first because a later term reads its third element. At least
    // two parameters are required, one coefficient and the scale.
    if (iv->length != 12 || rv->length != 3 || nrow < 1 || cw->length != 3L * nrow || nparm < 2 ||
        xd->length != static_cast<long>(nrow) * (nparm - 1) || lf->length != nparm || ed->length != nparm ||
        tc->length != nrow || yd->length != static_cast<long>(nrow) * iv->value.Long[2] ||
        tyd->length < nrow)
        s_error(ev, "the extents of the data and parameters do not agree in .Call('S_censored_fit')");
    const long np = nparm, n = nrow;
    // The size repeats the formula of the argument signatures, which the blocks of mlboth_ must
    // fit into.
    s_object *dscrat = alcvec(S_MODE_DOUBLE, np * (n + np + 12) + 4 * np * np + 6, ev);
    s_object *iscrat = alcvec(S_MODE_INT, 7 + 2 * np, ev);
    s_object *fsder = alcvec(S_MODE_REAL, np, ev), *vcv = alcvec(S_MODE_REAL, np * np, ev),
             *r = alcvec(S_MODE_REAL, np * np, ev);
    s_object *res = alcvec(S_MODE_REAL, n * iv->value.Long[2], ev), *fvdev = alcvec(S_MODE_REAL, 4 * n, ev);
    // The last argument selects Newton-Raphson first, the one difference from what mlesss_ passes.
    censored_mlesss(iv->value.Long, rv->value.Float, &nrow, &nparm, xd->value.Float, yd->value.Float,
                    cw->value.Float, tyd->value.Float, tc->value.Float, lf->value.Long, ed->value.Float,
                    dscrat->value.Double, iscrat->value.Long, th->value.Float, fsder->value.Float, vcv->value.Float,
                    r->value.Float, res->value.Float, fvdev->value.Float, true);
    // theta, vcv and rvec are not returned. The double precision estimates, covariance and
    // log-likelihood are in dscrat, at the offsets of beta, vbeta and rest, and the error words
    // are in ivec.
    s_object *parts[] = {iv, dscrat, fsder, res, fvdev};
    const char *names[] = {"ivec", "dscrat", "fsder", "res", "fvdev"};
    s_object *value = alcvec(S_MODE_LIST, 5, ev);
    for (int k = 0; k < 5; k++) {
        // The list holds the vectors themselves, not copies, and each carries its own name.
        value->value.tree[k] = parts[k];
        parts[k]->name = interned_text(names[k], ev);
    }
    return value;
}
