// Column deviations.  devw_ works through the orthogonalisation step with
// a basis of one column, so it uses the acceptance parameters in force
// (gs_'s once it has run); the residual norm of each column is dropped.
#include "stats/classic/deviations.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/gram_schmidt.h"
#include "stats/classic/classic.h"

KELB_ARG_SIGNATURES(classic_deviations_signatures) = {
    {"dev_", "x:real[ldx*(p-1)+n] n:int ldx:int p:int out:real[ldx*(p-1)+n] means:real[p]"},
    {"devw_", "x:real[n*p] n:int p:int y:real[n*q] q:int xcoef:real[p] ycoef:real[q] w:real[n]"},
};

void dev_(const float *x, const int32_t *n, const int32_t *ldx, const int32_t *p, float *out, float *means) {
    if (*ldx < *n) rtl_abort("Error: dev: leading dimension below the number of rows");
    const long ld = *ldx;
    for (long j = 0; j < *p; j++) {
        means[j] = mean_(x + j * ld, n);
        for (long i = 0; i < *n; i++) out[i + j * ld] = x[i + j * ld] - means[j];
    }
}

void devw_(float *x, const int32_t *n, const int32_t *p, float *y, const int32_t *q, float *xcoef, float *ycoef,
           const float *w) {
    const int32_t one = 1, no = 0;
    float rho;  // not returned
    for (long j = 0; j < *p; j++) orthog_(n, &one, w, x + j * long(*n), &xcoef[j], &rho, &no, &one);
    for (long j = 0; j < *q; j++) orthog_(n, &one, w, y + j * long(*n), &ycoef[j], &rho, &no, &one);
}
