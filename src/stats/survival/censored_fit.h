// The censored-data regression fit below its .Fortran entries: the data
// of one fit as the routines share it, the conjugate-direction minimiser
// (powsss_), the fit with its transformation and restarts (mlfit_,
// mlfi1_) and the scaled design (svdfix_, svdstr_).
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/censored_fit.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

// One fit's data, on the model's scale once mlfit_ has transformed it.
struct censored_problem {
    const double *xnew;  // nrow x nter scaled design
    float *y;            // nrow x ny response (lower end, upper end)
    float *codes;        // observation codes 0..4
    const float *weights;
    int32_t nty;         // 0, or 2 columns of truncation bounds
    float *ty;           // nrow x nty
    float *tcodes;       // truncation codes 1..4
    int32_t nrow, nter, ny, kdist;
    const double *dvec, *tmat;  // the scaling (gam = D T' beta)
    double *beta;               // written by the traces only
};

// The negative log-likelihood at the full parameter vector (last: log sigma).
double censored_objective(const censored_problem &p, const double *full, int32_t nparm, double q);

// Minimises over the parameters with lfix false; x(n) is log sigma.  icon
// 1 stops at convergence (the mode the fit uses); any other value confirms
// a convergence from a point 10 accuracies away before stopping.
void powsss_(double *x, const float *e, int32_t n, double q, float *f, float escale, int32_t iprint, int32_t icon,
             bool soft, int32_t maxit, const int32_t *lfix, const censored_problem &p, int32_t *ierfit);

void rdesc_(const float *y, const float *w, const int32_t *n, double *mean, double *sd);
void put_(double *full, const double *free, const double *tmpl, const int32_t *lfix, const int32_t *n);

// The iteration hook: beta = the unscaled coefficients at the free
// parameters, the start shift undone.  Prints nothing.
void piter_(const float *f, const double *tmpl, const double *free, double *full, const int32_t *lfix, const int32_t *n,
            const double *q, const double *dvec, const double *tmat, double *beta, const int32_t *nrow,
            const int32_t *nter, const int32_t *iter, const int32_t *nfev);

void toffst_(const float *gamthr, float *v, const int32_t *nrow, const int32_t *ncol);
void tran_(float *v, float *codes, const float *weights, const int32_t *nrow, const int32_t *ncol,
           const float *gamthr, bool trunc, bool *conv, int32_t *ierr);
// tran_ or toffst_ as the fit applies them, on double copies of the
// untransformed response and bounds (and copies of their codes).
void censored_transform_double(double *y, double *ty, float *codes, float *tcodes, const float *weights,
                               const int32_t *nrow, const int32_t *ny, const int32_t *nty, const float *gamthr,
                               int32_t kdist);
double upck_(const double *x, const int32_t *kdist);

// gam(nparm) comes in as the start sigma and goes out as the fitted sigma;
// y and ty come back on the model's scale.  mlfit_ cuts its work vector
// (nparm^2 + 6 nparm doubles) into the blocks that mlfi1_ takes: the free
// parameters, the full vector, the accuracies and the direction store.
void mlfit_(const double *xnew, float *y, float *codes, const float *weights, const int32_t *nty, float *ty,
            float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny, const double *dvec,
            const double *tmat, double *beta, const int32_t *kdist, const float *gamthr, const int32_t *kprint,
            float *xlike, double *gam, const int32_t *lfix, const int32_t *nparm, const double *q, float *res,
            float *fv, const float *escale, float *e, const int32_t *maxit, double *work, int32_t *ierfit);
void mlfi1_(const double *xnew, float *y, float *codes, const float *weights, const int32_t *nty, float *ty,
            float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny, const double *dvec,
            const double *tmat, double *beta, const int32_t *kdist, const float *gamthr, const int32_t *kprint,
            float *xlike, double *gam, const int32_t *lfix, const int32_t *nparm, const double *q, float *res,
            float *fv, const float *escale, float *e, const int32_t *maxit, double *free, double *full,
            double *accuracies, double *store, const int32_t *lstore, int32_t *ierfit);

// The decomposition of the free columns of xold: w(1..nf) the singular
// values, u (nrow x nf) the left and v (leading dimension nparm) the right
// vectors; ierr 0 or the index of a value that did not converge.
void svdstr_(const int32_t *nrow, const int32_t *ncol, const int32_t *nparm, const int32_t *lfix, const float *xold,
             double *w, double *u, double *v, int32_t *ierr, double *rv1);
void svdfix_(const int32_t *lfix, const int32_t *nrow, const int32_t *nter, const int32_t *nparm, const float *xold,
             double *xnew, double *dvec, double *tmat, double *svmin, int32_t *ierr, double *work2, double *work,
             bool ltrans, const int32_t *kprint);
