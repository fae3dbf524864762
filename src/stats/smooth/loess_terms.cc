// Loess terms of additive models: the term is fitted on the distinct points
// of its loess variables (mean responses, summed weights), and the weighted
// projection on its constant, loess variables and further columns is taken
// off, so that the parametric part of the model carries them.
#include "stats/smooth/loess_terms.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "stats/smooth/backfitting.h"
#include "stats/smooth/loess.h"

KELB_ARG_SIGNATURES(smooth_loess_terms_signatures) = {
    {"lo0", "x:dbl[n*nvar] y:dbl[n] w:dbl[n] n:int d:int nvar:int nvmax:int span:dbl[1] degree:int "
            "match:int[n] ndist:int df:dbl[1] smooth:dbl[n] var:dbl[n] coef:dbl[nvar+1] iv:int[liv] liv:int "
            "lv:int v:dbl[lv] work:dbl[ndist*(d+nvar+8)+4*nvar+8]"},
    {"lo1", "x:dbl[n*nvar] y:dbl[n] w:dbl[n] n:int d:int nvar:int nvmax:int span:dbl[1] degree:int "
            "match:int[n] ndist:int setup:int[1] df:dbl[1] smooth:dbl[n] var:dbl[n] coef:dbl[nvar+1] "
            "points:dbl[ndist*d] wsum:dbl[ndist+1] root:dbl[ndist] unroot:dbl[ndist] "
            "design:dbl[ndist*(nvar+1)] rank:int[1] pivot:int[nvar+1] qraux:dbl[nvar+1] iv:int[liv] "
            "liv:int lv:int v:dbl[lv] work:dbl[4*ndist+2*nvar+6]"},
    {"lo2", "x:dbl[n*nvar] y:dbl[n] w:dbl[n] n:int d:int nvar:int nvmax:int span:dbl[1] degree:int "
            "match:int[n] ndist:int setup:int[1] df:dbl[1] smooth:dbl[n] var:dbl[n] coef:dbl[nvar+1] "
            "points:dbl[ndist*d] wsum:dbl[ndist+1] root:dbl[ndist] unroot:dbl[ndist] "
            "design:dbl[ndist*(nvar+1)] rank:int[1] pivot:int[nvar+1] qraux:dbl[nvar+1] iv:int[liv] "
            "liv:int lv:int v:dbl[lv] diag:dbl[ndist+1] fit:dbl[ndist+1] means:dbl[ndist+1] "
            "scratch:dbl[ndist+2*nvar+3]"},
};

void loess_term_check(const loess_term &t, long term, evaluator_record *ev) {
    if (t.d < 1 || t.d > 8) s_error(ev, "loess term %ld has %d variables: 1 to 8 are allowed", term, t.d);
    if (t.nvar < t.d) s_error(ev, "loess term %ld has %d columns for %d variables", term, t.nvar, t.d);
    if (t.degree < 0 || t.degree > 2) s_error(ev, "loess term %ld has degree %d: 0, 1 or 2", term, t.degree);
    if (!(t.span > 0) || !std::isfinite(t.span)) s_error(ev, "loess term %ld has span %g", term, t.span);
    if (t.nvmax < (1 << t.d)) s_error(ev, "loess term %ld has room for %ld vertices", term, long(t.nvmax));
    check_match_numbers(t.n, t.ndist, t.match);
}

void loess_term_smooth(const loess_term &t, int setup, const double *y, const double *w, double *df,
                       double *smooth, double *var, double *coef) {
    const int32_t n = static_cast<int32_t>(t.n), nd = static_cast<int32_t>(t.ndist), flag = setup;
    lo1_(t.x, y, w, &n, &t.d, &t.nvar, &t.nvmax, &t.span, &t.degree, t.match, &nd, &flag, df, smooth,
         var, coef, t.points, t.wsum, t.root, t.unroot, t.design, t.rank, t.pivot, t.qraux, t.iv,
         &t.liv, &t.lv, t.v, t.scratch);
}

extern "C" void lo1_(const double *x, const double *y, const double *w, const int32_t *n,
                     const int32_t *d, const int32_t *nvar, const int32_t *nvmax, const double *span,
                     const int32_t *degree, const int32_t *match, const int32_t *ndist,
                     const int32_t *setup, double *df, double *smooth, double *var, double *coef,
                     double *points, double *wsum, double *root, double *unroot, double *design,
                     int32_t *rank, int32_t *pivot, double *qraux, int32_t *iv, const int32_t *liv,
                     const int32_t *lv, double *v, double *work) {
    const long nd = *ndist;
    double *diag = work, *fit = diag + nd + 1, *means = fit + nd + 1;
    lo2_(x, y, w, n, d, nvar, nvmax, span, degree, match, ndist, setup, df, smooth, var, coef,
         points, wsum, root, unroot, design, rank, pivot, qraux, iv, liv, lv, v, diag, fit, means,
         means + nd + 1);
}

extern "C" void lo2_(const double *x, const double *y, const double *w, const int32_t *n_,
                     const int32_t *d_, const int32_t *nvar, const int32_t *nvmax,
                     const double *span, const int32_t *degree, const int32_t *match,
                     const int32_t *ndist, const int32_t *setup_, double *df, double *smooth,
                     double *var, double *coef, double *points, double *wsum, double *root,
                     double *unroot, double *design, int32_t *rank, int32_t *pivot, double *qraux,
                     int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, double *diag,
                     double *fit, double *means, double *scratch) {
    evaluator_record *ev = S_evaluator;
    loess_term t;
    t.x = x, t.n = *n_, t.d = *d_, t.nvar = *nvar, t.degree = *degree, t.nvmax = *nvmax;
    t.span = *span, t.match = match, t.ndist = *ndist;
    t.points = points, t.wsum = wsum, t.root = root, t.unroot = unroot, t.design = design;
    t.rank = rank, t.pivot = pivot, t.qraux = qraux, t.iv = iv, t.liv = *liv, t.lv = *lv, t.v = v;
    loess_term_check(t, 1, ev);
    const int setup = *setup_;
    const long n = t.n, nd = t.ndist;
    const int32_t ni = static_cast<int32_t>(n), ndi = static_cast<int32_t>(nd), d = t.d;
    const int32_t ncol = t.nvar + 1;
    double *tmp = scratch, *b = tmp + nd + 1;
    std::vector<double> wy(n);
    if (setup <= 1) {
        pack_(&ni, &ndi, t.match, w, t.wsum);
        for (long k = 0; k < nd; k++) {
            // A point without weight stays in the loess fit with a tiny one.
            t.root[k] = t.wsum[k] > 0 ? std::sqrt(t.wsum[k]) : 1e-5;
            t.unroot[k] = t.wsum[k] > 0 ? 1 / t.root[k] : 1e5;
        }
        for (long i = 0; i < n; i++) {
            const long k = t.match[i] - 1;
            if (k >= nd) continue;
            for (int j = 0; j < d; j++) t.points[k + j * nd] = t.x[i + j * n];
            for (int j = d; j < t.nvar; j++) t.design[k + (j + 1) * nd] = t.x[i + j * n];
        }
        for (long k = 0; k < nd; k++) {
            t.design[k] = t.root[k];
            for (int j = 0; j < d; j++) t.design[k + (j + 1) * nd] = t.points[k + j * nd] * t.root[k];
            for (int j = d; j < t.nvar; j++) t.design[k + (j + 1) * nd] *= t.root[k];
        }
        for (int j = 0; j < ncol; j++) t.pivot[j] = j + 1;
        const double qtol = 1e-7;
        dqrdca_(t.design, &ndi, &ndi, &ncol, t.qraux, t.pivot, b, t.rank, &qtol);
        const int32_t version = 106, lf = setup == 1 ? 1 : 0, deg = t.degree;
        lowesd_(&version, t.iv, &t.liv, &t.lv, t.v, &d, &ndi, &t.span, &deg, &t.nvmax, &lf);
        t.v[1] = t.span / 5;
    }
    for (long i = 0; i < n; i++) wy[i] = w[i] * y[i];
    pack_(&ni, &ndi, t.match, wy.data(), means);
    for (long k = 0; k < nd; k++) means[k] *= t.unroot[k] * t.unroot[k];
    if (setup <= 1) {
        const int32_t infl = 1;
        lowesb_(t.points, means, t.wsum, diag, &infl, t.iv, &t.liv, &t.lv, t.v);
    } else {
        lowesr_(means, t.iv, &t.liv, &t.lv, t.v);
    }
    lowese_(t.iv, &t.liv, &t.lv, t.v, &ndi, t.points, fit);
    // The weighted residual of the fit from the term's design.
    for (long k = 0; k < nd; k++) fit[k] *= t.root[k];
    const int job = 110;
    int status = 0;
    dqrsl_(t.design, &ndi, &ndi, t.rank, t.qraux, fit, nullptr, tmp, b, means, nullptr, &job, &status);
    for (long k = 0; k < nd; k++) means[k] *= t.unroot[k];
    unpack_(&ni, &ndi, t.match, means, smooth);
    std::fill(coef, coef + ncol, 0.0);
    for (long k = 0; k < *t.rank; k++) coef[t.pivot[k] - 1] = b[k];
    if (setup > 1) return;
    // The operator's diagonal less that of the projection: only the first
    // rank columns of the orthogonal factor span a rank-deficient design.
    for (long j = 0; j < *t.rank; j++) {
        std::fill(tmp, tmp + nd, 0.0);
        tmp[j] = 1;
        const int qjob = 10000;
        dqrsl_(t.design, &ndi, &ndi, t.rank, t.qraux, tmp, means, nullptr, nullptr, nullptr, nullptr, &qjob,
               &status);
        for (long k = 0; k < nd; k++) diag[k] -= means[k] * means[k];
    }
    double dof = 0;
    for (long k = 0; k < nd; k++) {
        diag[k] = t.wsum[k] > 0 ? diag[k] / t.wsum[k] : 0;
        dof += diag[k] * t.wsum[k];
    }
    *df = dof;
    unpack_(&ni, &ndi, t.match, diag, var);
}

extern "C" void lo0_(const double *x, const double *y, const double *w, const int32_t *n, const int32_t *d,
                     const int32_t *nvar, const int32_t *nvmax, const double *span, const int32_t *degree,
                     const int32_t *match, const int32_t *ndist, double *df, double *smooth, double *var,
                     double *coef, int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, double *work) {
    evaluator_record *ev = S_evaluator;
    loess_term t;
    t.x = x, t.n = *n, t.d = *d, t.nvar = *nvar, t.degree = *degree, t.nvmax = *nvmax, t.span = *span;
    t.match = match, t.ndist = *ndist;
    loess_term_check(t, 1, ev);
    const long nd = t.ndist;
    std::vector<int32_t> ints(t.nvar + 2);
    t.points = work, t.wsum = t.points + nd * t.d, t.root = t.wsum + nd + 1, t.unroot = t.root + nd;
    t.design = t.unroot + nd, t.qraux = t.design + nd * (t.nvar + 1), t.scratch = t.qraux + t.nvar + 1;
    t.rank = ints.data(), t.pivot = t.rank + 1;
    t.iv = iv, t.liv = *liv, t.lv = *lv, t.v = v;
    loess_term_smooth(t, 0, y, w, df, smooth, var, coef);
}
