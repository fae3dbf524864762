// The scaled design of the censored-data fit: the free columns of x are
// replaced by the left singular vectors U of their decomposition
// X_f = U W V', so that x beta = xnew gam with gam = D T' beta, D the
// singular values and T the right vectors on the free positions (1 and
// the identity elsewhere, the scale included).  The decomposition is the
// engine's LINPACK one.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "numerical/linpack/linpack.h"
#include "stats/survival/censored_fit.h"
#include "stats/survival/censored_layout.h"

void svdfix_(const int32_t *lfix, const int32_t *nrowp, const int32_t *nterp, const int32_t *nparmp, const float *xold,
             double *xnew, double *dvec, double *tmat, double *svmin, int32_t *ierr, double *work2, double *work,
             bool ltrans, const int32_t *) {
    const int32_t nrow = *nrowp, nter = *nterp, np = *nparmp;
    const size_t n = static_cast<size_t>(nrow);
    *svmin = 1e20;
    std::fill(tmat, tmat + static_cast<size_t>(np) * np, 0.0);
    std::fill(dvec, dvec + np, 0.0);
    std::vector<int32_t> free_cols;
    for (int32_t j = 0; j < nter && j < np - 1; j++)
        if (!censored_true(lfix[j])) free_cols.push_back(j);
    const int32_t nf = ltrans ? static_cast<int32_t>(free_cols.size()) : 0;
    for (size_t k = 0; k < n * nter; k++) xnew[k] = xold[k];
    for (int32_t j = 0; j < np; j++) {
        dvec[j] = 1;
        tmat[static_cast<size_t>(j) * np + j] = 1;
    }
    if (!ltrans || nf == 0) {
        if (ltrans) *ierr = 0;
        return;
    }
    std::vector<double> a(n * nf), s(std::min(nrow + 1, nf)), e(nf), u(n * std::min(nrow, nf)), v(
                                                                      static_cast<size_t>(nf) * nf), wk(n);
    for (int32_t k = 0; k < nf; k++)
        for (int32_t i = 0; i < nrow; i++) a[k * n + i] = xold[free_cols[k] * n + i];
    const int job = 21, ld = nrow, nfi = nf;
    int info = 0;
    dsvdc_(a.data(), &ld, &ld, &nfi, s.data(), e.data(), u.data(), &ld, v.data(), &nfi, wk.data(), &job, &info);
    *ierr = info;
    const int32_t nu = std::min(nrow, nf);
    for (int32_t k = 0; k < nf; k++) {
        const double sv = k < static_cast<int32_t>(s.size()) && k < nu ? s[k] : 0;
        const int32_t j = free_cols[k];
        for (int32_t i = 0; i < nrow; i++) xnew[j * n + i] = k < nu ? u[k * n + i] : 0;
        dvec[j] = sv;
        *svmin = std::min(std::fabs(*svmin), sv);
    }
    for (int32_t r = 0; r < nf; r++) {
        for (int32_t c = 0; c < nf; c++)
            tmat[static_cast<size_t>(free_cols[c]) * np + free_cols[r]] = v[static_cast<size_t>(c) * nf + r];
    }
    (void)work2;
    (void)work;
}
