// The censored-data regression fit below its .Fortran entries: the data
// of one fit as the routines share it, the conjugate-direction minimiser
// (powsss_), the fit with its transformation and restarts (mlfit_), the
// scaled design (svdfix_) and the driver (mlbot1_).
#pragma once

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
// 1 stops at convergence (the only mode the fit uses).
void powsss_(double *x, const float *e, int32_t n, double q, float *f, float escale, int32_t iprint, int32_t icon,
             bool soft, int32_t maxit, const int32_t *lfix, const censored_problem &p, int32_t *ierfit);

void rdesc_(const float *y, const float *w, const int32_t *n, double *mean, double *sd);
void put_(double *full, const double *free, const double *tmpl, const int32_t *lfix, const int32_t *n);

void toffst_(const float *gamthr, float *v, const int32_t *nrow, const int32_t *ncol);
void tran_(float *v, float *codes, const float *weights, const int32_t *nrow, const int32_t *ncol,
           const float *gamthr, bool trunc, bool *conv, int32_t *ierr);
// tran_ or toffst_ as the fit applies them, on double copies of the
// untransformed response and bounds (and copies of their codes).
void censored_transform_double(double *y, double *ty, float *codes, float *tcodes, const float *weights,
                               const int32_t *nrow, const int32_t *ny, const int32_t *nty, const float *gamthr,
                               int32_t kdist);
double upck_(const double *x, const int32_t *kdist);

// gam(nparm) comes in as the start sigma and goes out as the fitted sigma.
void mlfit_(censored_problem &p, const float *gamthr, int32_t kprint, float *xlike, double *gam, const int32_t *lfix,
            int32_t nparm, double q, float *res, float *fv, float escale, float *e, int32_t maxit, int32_t *ierfit);

void svdfix_(const int32_t *lfix, const int32_t *nrow, const int32_t *nter, const int32_t *nparm, const float *xold,
             double *xnew, double *dvec, double *tmat, double *svmin, int32_t *ierr, double *work2, double *work,
             bool ltrans, const int32_t *kprint);
