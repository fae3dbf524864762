// Singular value decomposition x = U diag(s) V' (the LINPACK dsvdc), with an
// element of the bidiagonal matrix negligible when it is below the machine
// precision times the size of its neighbours.
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linear_algebra/scalars.h"

extern "C" {

void dsvdcs_(double *x, const int *ldx, const int *n, const int *p, double *s, double *e,
             double *u, const int *ldu, double *v, const int *ldv, double *work, const int *job,
             int *info) {
    const double one = 1.0;
    linpack::dsvdc_relative(x, *ldx, *n, *p, s, e, u, *ldu, v, *ldv, work, *job, info,
                            epslon_(&one));
}

void dsvdc1_(double *x, const int *dims, const int *job, double *work, double *e, double *s,
             double *u, double *v, int *info) {
    dsvdcs_(x, &dims[0], &dims[0], &dims[1], s, e, u, &dims[0], v, &dims[1], work, job, info);
}

}  // extern "C"
