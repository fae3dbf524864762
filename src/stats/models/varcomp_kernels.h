// The variance-components kernels shared by the MINQUE, likelihood and
// information routines: the component layout check, the scaled factor of
// W = I + S Z'Z S with its generalised solves, and the derivatives.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/varcomp_kernels.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <cstdint>
#include <vector>

namespace varcomp {

// The layout every variance-components routine trusts: ncomp >= 1
// components of at least one column each, q columns in all (q < 0: not
// checked) and m = ncomp + 1 variances (m < 0: not checked); S errors.
void check_components(int ncomp, int m, const int32_t *ncol, long q);

double dot(const double *a, const double *b, long n);

// The ratio of the component owning each of the q columns, in order.
std::vector<double> column_ratios(int ncomp, const int32_t *ncol, const double *s, int q);

// b = R'^-1 (S a), S the diagonal of column ratios sj; the LINPACK code of
// the triangular solve (0, or the index of a zero diagonal of R).
int32_t scaled_solve(const double *a, const std::vector<double> &sj, double *R, int32_t q, double *b);

// The raw gradient (of 2f in gamma_k) with p fixed effects (p = 0:
// none); effects, when given, receives e = Z'V^-1 r.
void gradient(int p, int q, int ncomp, const int32_t *ncol, const double *xtz, const double *zty, const double *ztz,
              const double *s, double sig2, const double *beta, double *R, const double *N, const double *u,
              double *work, double *g, double *effects, int32_t *info);

// The generalised cross-products at ratios s: R (with u as the
// factorisation's work vector), u, N, X'V^-1 X beta (xvxb), X'V^-1 y (xvy)
// and r'V^-1 r (quad), with X'V^-1 X kept in xvx when given (p x p).
// p = 0: no fixed effects.  The smaller condition estimate goes to
// rcond; the LINPACK code of a failed factorisation or solve is returned.
int32_t generalised_point(int p, int q, int ncomp, const int32_t *ncol, const double *xtx, const double *xty,
                          const double *xtz, double yty, const double *zty, const double *ztz, const double *s,
                          const double *beta, double *R, double *N, double *u, double *xvx, double *xvxb,
                          double *xvy, double *rcond, double *quad);

}  // namespace varcomp

extern "C" {
void getsmw_(const int32_t *n, const int32_t *ncomp, const int32_t *ncol, const double *A, const double *s,
             double *z, double *W, double *rcond, int32_t *info);
void upxz_(const int32_t *p, const int32_t *q, const int32_t *ncomp, const int32_t *ncol, const void *,
           const void *, const double *xtz, const double *zty, const double *s, double *R, double *N, double *u,
           int32_t *info);
double detlog_(const int32_t *n, const double *a);
void gmlxz_(const int32_t *p, const int32_t *q, const int32_t *ncomp, const int32_t *ncol, const double *xtz,
            const double *zty, const double *ztz, const double *s, const double *sig2, const double *beta,
            double *R, const double *N, const double *u, double *work, double *g, int32_t *info);
void gradz_(const int32_t *q, const int32_t *ncomp, const int32_t *ncol, const double *zty, const double *ztz,
            const double *s, const double *sig2, double *R, const double *u, double *work, double *g,
            int32_t *info);
void hmlxz_(const int32_t *p, const int32_t *q, const int32_t *ncomp, const int32_t *nvar, const int32_t *ncol,
            const double *xtz, const double *zty, const double *ztz, const double *s, const void *,
            const double *sig2, const double *beta, double *R, const double *N, const double *u, double *M,
            double *xvz, double *zvz, double *e, double *g, double *h, int32_t *info);
void hessz_(const int32_t *q, const int32_t *ncomp, const int32_t *nvar, const int32_t *ncol, const double *zty,
            const double *ztz, const double *s, const void *, const double *sig2, double *R, const double *u,
            double *M, double *zvz, double *e, double *g, double *h, int32_t *info);
}
