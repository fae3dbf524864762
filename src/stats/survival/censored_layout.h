// What the censored-data regression routines share: the vector helpers,
// the scaled parameterisation (gam = D T' beta), the failure proportion of
// the start shift, an observation's location, the observation codes read
// from reals, and the print routines (which print nothing).
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/censored_layout.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstddef>
#include <cstdint>

// A code held in a real: the integer part of code + 0.01.
inline int32_t censored_code(float v) { return static_cast<int32_t>(v + 0.01f); }
// A logical argument: true when its lowest bit is set.
inline bool censored_true(int32_t v) { return (v & 1) != 0; }

void copyd_(const double *a, double *b, const int32_t *n);
void copydr_(const double *d, float *s, const int32_t *n);
void copyrd_(const float *s, double *d, const int32_t *n);
void filld_(const double *v, double *d, const int32_t *n);
void fillr_(const float *v, float *s, const int32_t *n);
void combet_(const double *gam, const double *dvec, const double *tmat, const int32_t *n, double *beta);
void comgam_(const double *beta, const double *dvec, const double *tmat, const int32_t *n, double *gam);
void vcvgam_(const double *vbeta, const double *dvec, const double *tmat, const int32_t *n, double *vgam);
void vcvbet_(const double *vgam, const double *dvec, const double *tmat, const int32_t *n, double *vbeta);
double fpfail_(const float *codes, const float *weights, const int32_t *nrow);
// Location of observation i (1-based): sum_j xnew(i,j) g(j) - q sigma.
// censored_mu is the same for a 0-based row, inlined into the loops over rows.
inline double censored_mu(size_t i, const double *xnew, int32_t nrow, int32_t nter, const double *g, double q,
                          double sigma) {
    double s = 0;
    for (int32_t j = 0; j < nter; j++) s += xnew[static_cast<size_t>(j) * nrow + i] * g[j];
    return s - q * sigma;
}
double dfxmu_(const int32_t *i, const double *xnew, const int32_t *nrow, const int32_t *nter, const double *g,
              const int32_t *nparm, const double *q, const double *sigma);
float fxmu_(const int32_t *i, const float *x, const int32_t *nrow, const int32_t *nter, const float *theta,
            const int32_t *nparm);

void prvecs_(const float *v, const int32_t *n);
void prvecd_(const double *v, const int32_t *n);
void prmats_(const float *m, const int32_t *nrow, const int32_t *ncol);
void prmatd_(const double *m, const int32_t *nrow, const int32_t *ncol);
void prress_(const float *v, const float *m, const int32_t *n);
void prresd_(const double *v, const double *m, const int32_t *n);
void prmess_(const char *text);
