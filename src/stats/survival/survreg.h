// Parametric survival regression with a built-in error distribution,
// reached through .C: the fit by Newton-Raphson over the location-scale
// log-likelihood (S_survreg), the fit with case weights and a scale per
// stratum (S_survreg2), and the per-observation terms at a given linear
// predictor and scale (S_survreg_g).
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/survreg.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_survreg(int32_t *maxiter, const int32_t *n, const int32_t *nvar, const double *y,
                                   const int32_t *ny, double *covar, const double *offset, double *beta,
                                   const int32_t *nparm, double *parms, double *u, double *imat, double *loglik,
                                   int32_t *flag, const double *eps, double *deriv, const int32_t *dist);
// S_survreg on S objects, for the S function: resp (n by 2 or 3), x (n by
// nvar), offset, beta and parms (values then flags) as S_survreg takes
// them, and the iteration limit, tolerance and distribution; its scratch is
// its own, and nothing is copied that it only reads.  The value: the list
// of iter, beta, parms, imat, loglik and flag as S_survreg leaves them.
extern "C" S_EXPORT s_object *S_survreg_fit(s_object *resp, s_object *x, s_object *offset, s_object *beta,
                                            s_object *parms, s_object *maxiter, s_object *eps, s_object *dist);
extern "C" S_EXPORT void S_survreg_g(const int32_t *n, const double *y, const int32_t *ny, const double *eta,
                                     const double *parms, double *deriv, const int32_t *ncol, const int32_t *dist);
extern "C" S_EXPORT void S_survreg2(int32_t *maxiter, const int32_t *n, const int32_t *nvar, const double *y,
                                    const int32_t *ny, double *covar, const double *wt, const double *offset,
                                    double *beta, const int32_t *nstrat, const int32_t *strata, double *work,
                                    double *imat, double *loglik, int32_t *flag, const double *eps,
                                    const double *toler, const int32_t *dist, const int32_t *trace);
// S_survreg2 over the user distribution registered with S_init_survcall
// (the distribution code is not read).
extern "C" S_EXPORT void S_survreg3(int32_t *maxiter, const int32_t *n, const int32_t *nvar, const double *y,
                                    const int32_t *ny, double *covar, const double *wt, const double *offset,
                                    double *beta, const int32_t *nstrat, const int32_t *strata, double *work,
                                    double *imat, double *loglik, int32_t *flag, const double *eps,
                                    const double *toler, const int32_t *dist, const int32_t *trace);
