// The spectrum code: the mixed-radix transform with its factor record, the
// split-cosine-bell tapers, convolution smoothing with Daniell kernels, the
// smoothed periodogram with cross-spectra and coherency, and the unpacking of
// a packed multivariate spectrum.  Every routine takes its arguments by
// reference and indexes its arrays from 1, as S hands them over.
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/periodogram.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

// The factor record of one transform length: m factors in transform order
// (the kt square factors, the square-free middle, the squares again
// reversed).  The transform rewrites it, so refactor before each transform.
struct fft_factors {
    int32_t m = 0;
    int32_t kt = 0;
    int32_t nfac[11] = {};
};

// Factors n into f; 0 when n can be transformed, else the fault's code
// (1 too many factors, 2 a prime above 23, 3 square-free part above 209).
int32_t fft_factor(int32_t n, fft_factors &f);

// True when n can be transformed; nlo and nhi the nearest lengths below
// and above that can (n itself when it can).
bool fft_acceptable(int32_t n, int32_t *nlo, int32_t *nhi);

extern "C" {
S_EXPORT void fftfac_(const int32_t *n, int32_t *m, int32_t *kt, int32_t *nfac, int32_t *ierr);
S_EXPORT void fftmix8_(double *a, double *b, const int32_t *ntot, const int32_t *n, const int32_t *nspan,
                       const int32_t *isn, const int32_t *m, int32_t *kt, int32_t *nfac);
S_EXPORT int32_t fftchk_(const int32_t *n, int32_t *nlo, int32_t *nhi);

S_EXPORT void spectaper8_(double *x, const int32_t *n, const int32_t *ldx, const double *p);
S_EXPORT void taper8_(double *x, const int32_t *n, const double *p, double *u1, double *u2, double *u4);

S_EXPORT void cvm8_(const double *x, const double *w, const int32_t *n, const int32_t *m, const int32_t *type,
                    const int32_t *iend, double *y);
S_EXPORT void daniell8_(const int32_t *spans, const int32_t *nspans, double *kernel, const int32_t *m, double *w,
                        double *work);
S_EXPORT void moddan8_(double *x, double *copy, const int32_t *n, const int32_t *m, const double *s);
S_EXPORT double extend8_(const double *x, const int32_t *k, const int32_t *n, const double *s);

S_EXPORT void fillw8_(double *x, const double *value, const int32_t *n);
S_EXPORT void movew8_(const double *x, double *y, const int32_t *n);
S_EXPORT void pgram8_(const double *x, const int32_t *ldx, const int32_t *n, const int32_t *nfft,
                      const int32_t *nser, const double *kernel, const int32_t *nkernel, const double *taper,
                      double *spec, const double *dt, double *re, double *im, double *freq, double *work,
                      double *df, double *bandwidth, int32_t *ierr);

S_EXPORT void spcout8_(const double *spec3, const int32_t *nfreq, const int32_t *nser, double *spec, double *coh,
                       double *phase, double *integ);
S_EXPORT void phscont8_(double *ph, const int32_t *n);
S_EXPORT double dfloor_(const double *x);
}
