// The censored-data regression library's shared helpers: copies and fills,
// the change between the unscaled parameters beta and the scaled gam with
// their covariances, the failure proportion and the location of a row.
#include "stats/survival/censored_layout.h"

#include <cstddef>

namespace {
// Column-major offset from zero-based row and column: at(2, 1, 10) is 1 * 10 + 2 = 12. The column
// is widened before the multiplication, so a large matrix does not overflow 32 bits.
inline size_t at(int32_t r, int32_t c, int32_t ld) { return static_cast<size_t>(c) * ld + r; }
}  // namespace

void copyd_(const double *a, double *b, const int32_t *n) {
    for (int32_t i = 0; i < *n; i++) b[i] = a[i];
}
void copydr_(const double *d, float *s, const int32_t *n) {
    for (int32_t i = 0; i < *n; i++) s[i] = static_cast<float>(d[i]);
}
void copyrd_(const float *s, double *d, const int32_t *n) {
    for (int32_t i = 0; i < *n; i++) d[i] = s[i];
}
void filld_(const double *v, double *d, const int32_t *n) {
    for (int32_t i = 0; i < *n; i++) d[i] = *v;
}
void fillr_(const float *v, float *s, const int32_t *n) {
    for (int32_t i = 0; i < *n; i++) s[i] = *v;
}

// beta = T D^-1 gam. This undoes comgam_ only while the columns of tmat are orthonormal, and no
// dvec entry may be zero. Every gam(j) is read again for each i, so beta must not share storage
// with gam.
void combet_(const double *gam, const double *dvec, const double *tmat, const int32_t *n, double *beta) {
    for (int32_t i = 0; i < *n; i++) {
        double s = 0;
        for (int32_t j = 0; j < *n; j++) s += tmat[at(i, j, *n)] * gam[j] / dvec[j];
        beta[i] = s;
    }
}

void comgam_(const double *beta, const double *dvec, const double *tmat, const int32_t *n, double *gam) {
    for (int32_t i = 0; i < *n; i++) {
        double s = 0;
        for (int32_t k = 0; k < *n; k++) s += tmat[at(k, i, *n)] * beta[k];
        gam[i] = dvec[i] * s;
    }
}

// V(gam) = D T' V(beta) T D, summed element by element. All of vbeta is read for each output
// element, so vgam needs storage of its own.
void vcvgam_(const double *vbeta, const double *dvec, const double *tmat, const int32_t *n, double *vgam) {
    const int32_t m = *n;
    for (int32_t a = 0; a < m; a++)
        for (int32_t b = 0; b < m; b++) {
            double s = 0;
            for (int32_t k = 0; k < m; k++)
                for (int32_t l = 0; l < m; l++) s += tmat[at(k, a, m)] * vbeta[at(k, l, m)] * tmat[at(l, b, m)];
            vgam[at(a, b, m)] = dvec[a] * dvec[b] * s;
        }
}

// The reverse of vcvgam_, T D^-1 V(gam) D^-1 T'. The scales divide inside the sum because they
// belong to the summed indices k and l, not to the output's.
void vcvbet_(const double *vgam, const double *dvec, const double *tmat, const int32_t *n, double *vbeta) {
    const int32_t m = *n;
    for (int32_t a = 0; a < m; a++)
        for (int32_t b = 0; b < m; b++) {
            double s = 0;
            for (int32_t k = 0; k < m; k++)
                for (int32_t l = 0; l < m; l++)
                    s += tmat[at(a, k, m)] * vgam[at(k, l, m)] * tmat[at(b, l, m)] / (dvec[k] * dvec[l]);
            vbeta[at(a, b, m)] = s;
        }
}

// Weighted share of rows with a positive code other than 2 (right-censored). Code 0 rows still
// count in the total: codes 1, 2, 4, 0 with unit weights give 2/4 = 0.5. A total weight of zero or
// less gives 1 instead of a division by zero.
double fpfail_(const float *codes, const float *weights, const int32_t *nrow) {
    double total = 0, failed = 0;
    for (int32_t i = 0; i < *nrow; i++) {
        total += weights[i];
        const int32_t c = censored_code(codes[i]);
        if (c > 0 && c != 2) failed += weights[i];
    }
    return total > 0 ? failed / total : 1.0;
}

double dfxmu_(const int32_t *i, const double *xnew, const int32_t *nrow, const int32_t *nter, const double *g,
              const int32_t *, const double *q, const double *sigma) {
    return censored_mu(static_cast<size_t>(*i - 1), xnew, *nrow, *nter, g, *q, *sigma);
}

// Row i is 1-based. The sum is kept in single precision and has no q sigma shift, unlike dfxmu_.
float fxmu_(const int32_t *i, const float *x, const int32_t *nrow, const int32_t *nter, const float *theta,
            const int32_t *) {
    float s = 0;
    for (int32_t j = 0; j < *nter; j++) s += x[at(*i - 1, j, *nrow)] * theta[j];
    return s;
}

// The library's traces are silent at every level.
void prvecs_(const float *, const int32_t *) {}
void prvecd_(const double *, const int32_t *) {}
void prmats_(const float *, const int32_t *, const int32_t *) {}
void prmatd_(const double *, const int32_t *, const int32_t *) {}
void prress_(const float *v, const float *m, const int32_t *n) {
    prvecs_(v, n);
    prmats_(m, n, n);
}
void prresd_(const double *v, const double *m, const int32_t *n) {
    prvecd_(v, n);
    prmatd_(m, n, n);
}
void prmess_(const char *) {}
