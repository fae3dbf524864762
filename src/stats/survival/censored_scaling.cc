// The scaled design of the censored-data fit: the free columns of x are
// replaced by the left singular vectors U of their decomposition
// X_f = U W V', so that x beta = xnew gam with gam = D T' beta, D the
// singular values and T the right vectors on the free positions (1 and
// the identity elsewhere, the scale included).  The decomposition
// (svdstr_) is the engine's LINPACK one, its singular values descending.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "numerical/linpack/linpack.h"
#include "stats/survival/censored_fit.h"
#include "stats/survival/censored_layout.h"

void svdstr_(const int32_t *nrowp, const int32_t *ncolp, const int32_t *nparmp, const int32_t *lfix,
             const float *xold, double *w, double *u, double *v, int32_t *ierr, double *rv1) {
    const int32_t nrow = *nrowp, ncol = *ncolp, np = *nparmp;
    const size_t n = static_cast<size_t>(nrow);
    *ierr = 0;
    std::vector<int32_t> free_cols;
    for (int32_t j = 0; j < ncol && j < np - 1; j++)
        if (!censored_true(lfix[j])) free_cols.push_back(j);
    const int32_t nf = static_cast<int32_t>(free_cols.size());
    if (nf == 0) return;
    // With a row for each free column at least (the usual case), U goes
    // straight into u; otherwise through a copy, the trailing values and
    // vectors 0.
    const bool direct = nrow >= nf;
    std::vector<double> a(n * nf), s(std::min(nrow + 1, nf)), uu(direct ? 0 : n * std::min(nrow, nf)),
        vv(static_cast<size_t>(nf) * nf), wk(n);
    for (int32_t k = 0; k < nf; k++)
        for (int32_t i = 0; i < nrow; i++) a[k * n + i] = xold[free_cols[k] * n + i];
    const int job = 21, ld = nrow, nfi = nf;
    int info = 0;
    dsvdc_(a.data(), &ld, &ld, &nfi, s.data(), rv1, direct ? u : uu.data(), &ld, vv.data(), &nfi, wk.data(), &job,
           &info);
    *ierr = info;
    const int32_t nu = std::min(nrow, nf);
    for (int32_t k = 0; k < nf; k++) {
        w[k] = k < nu ? s[k] : 0;
        if (!direct)
            for (int32_t i = 0; i < nrow; i++) u[k * n + i] = k < nu ? uu[k * n + i] : 0;
        for (int32_t r = 0; r < nf; r++) v[static_cast<size_t>(k) * np + r] = vv[static_cast<size_t>(k) * nf + r];
    }
}

void svdfix_(const int32_t *lfix, const int32_t *nrowp, const int32_t *nterp, const int32_t *nparmp, const float *xold,
             double *xnew, double *dvec, double *tmat, double *svmin, int32_t *ierr, double *work2, double *work,
             bool ltrans, const int32_t *kprint) {
    const int32_t nrow = *nrowp, nter = *nterp, np = *nparmp;
    const size_t n = static_cast<size_t>(nrow), pp = static_cast<size_t>(np) * np;
    // The traces go to the library's print routines, which print nothing.
    auto show = [&](const char *stage) {
        const std::string with = std::string(" xnew matrix ") + stage + " fixed columns$";
        prmess_(with.c_str());
        prmatd_(xnew, nrowp, nterp);
        prmess_((std::string(" diag elements ") + stage + " fixed columns$").c_str());
        prvecd_(dvec, nparmp);
        prmess_((std::string(" tmat matrix ") + stage + " fixed columns$").c_str());
        prmatd_(tmat, nparmp, nparmp);
    };
    *svmin = 1e20;
    if (*kprint >= 2) {
        prmess_(" xold matrix$");
        prmats_(xold, nrowp, nterp);
    }
    std::fill(tmat, tmat + pp, 0.0);
    std::fill(xnew, xnew + n * nter, 0.0);
    std::fill(dvec, dvec + np, 0.0);
    auto is_free = [&](int32_t j) { return j < np - 1 && !censored_true(lfix[j]); };
    if (!ltrans) {
        for (size_t k = 0; k < n * nter; k++) xnew[k] = xold[k];
        for (int32_t j = 0; j < np; j++) {
            dvec[j] = 1;
            tmat[static_cast<size_t>(j) * np + j] = 1;
        }
        if (*kprint >= 2) show("with");
        return;
    }
    svdstr_(nrowp, nterp, nparmp, lfix, xold, dvec, xnew, tmat, ierr, work);
    if (*kprint >= 3) show("without");
    // The columns of U move to the places of the free columns; the fixed
    // columns keep their data.
    for (int32_t i = 0; i < nrow; i++) {
        for (int32_t j = 0; j < nter; j++) work[j] = xnew[j * n + i];
        for (int32_t j = 0, k = 0; j < nter; j++) xnew[j * n + i] = is_free(j) ? work[k++] : xold[j * n + i];
    }
    std::copy(dvec, dvec + np, work);
    for (int32_t j = 0, k = 0; j < np; j++) {
        if (is_free(j)) {
            dvec[j] = work[k];
            *svmin = std::min(std::fabs(*svmin), work[k]);
            k++;
        } else {
            dvec[j] = 1;
        }
    }
    std::copy(tmat, tmat + pp, work2);
    for (int32_t j = 0, r = 0; j < np; j++) {
        const bool fj = is_free(j);
        for (int32_t i = 0, c = 0; i < np; i++) {
            double &t = tmat[static_cast<size_t>(i) * np + j];
            if (fj) {
                t = is_free(i) ? work2[static_cast<size_t>(c++) * np + r] : 0;
            } else {
                t = i == j ? 1 : 0;
            }
        }
        if (fj) r++;
    }
    if (*kprint >= 2) show("with");
}
