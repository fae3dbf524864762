// Gradient, information and covariance of the censored-data regression
// estimates.  H holds the upper triangle of the sigma^2-scaled information
// of all parameters; W the free parameters' part, inverted in place (it
// then holds an unfinished elimination when the rank is short, which the
// error word says).
#include "stats/survival/censored_covariance.h"

#include <cmath>
#include <cstddef>

#include "stats/survival/censored_layout.h"
#include "stats/survival/censored_likelihood.h"
#include "stats/survival/censored_pivot.h"

namespace {
// Column-major offset; the cast comes before the product so that it is not formed in 32 bits.
inline size_t at(int32_t r, int32_t c, int32_t ld) { return static_cast<size_t>(c) * ld + r; }  // 0-based
}  // namespace

void varcov_(const double *xnew, const float *y, const float *codes, const float *weights, const int32_t *nty,
             const float *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
             const int32_t *kdist, const double *gam, double *deriv, const int32_t *lfix, const int32_t *nparm,
             const double *q, double *vgam, double *work, int32_t *iscrat, int32_t *iervcv, const int32_t *kprint) {
    // W gets leading dimension p + 1, so work must hold p + p*p + (p + 1)*(p + 1) doubles, 28 for
    // p = 3, and iscrat 2(p + 1) integers.
    const int32_t p = *nparm, ldw = p + 1;
    const size_t pp = static_cast<size_t>(p) * p;
    varco1_(xnew, y, codes, weights, nty, ty, tcodes, nrow, nter, ny, kdist, gam, deriv, lfix, nparm, q, vgam, work,
            work + p, work + pp + p, iscrat, iscrat + p + 1, &ldw, iervcv, kprint);
}

void varco1_(const double *xnew, const float *y, const float *codes, const float *weights, const int32_t *nty,
             const float *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
             const int32_t *kdist, const double *gam, double *deriv, const int32_t *lfix, const int32_t *nparm,
             const double *q, double *vgam, double *copy, double *H, double *W, int32_t *rowrec, int32_t *colrec,
             const int32_t *ldw, int32_t *iervcv, const int32_t *kprint) {
    const int32_t p = *nparm, nr = *nrow, nt = *nter;
    *iervcv = 0;
    for (int32_t j = 0; j < p; j++) {
        copy[j] = gam[j];
        deriv[j] = 0;
        for (int32_t k = 0; k <= j; k++) H[at(k, j, p)] = 0;
    }
    const double sigma = gam[p - 1];
    // The residuals below are divided by sigma. On this return the gradient is all zero and vgam
    // has not been written, so a caller must look at the error word first.
    if (sigma <= 1e-12) {
        *iervcv = 8;
        return;
    }
    const int32_t two = 2;
    double d[5];
    for (int32_t i = 0; i < nr; i++) {
        const int32_t c = censored_code(codes[i]);
        if (c == 0) continue;
        const int32_t row = i + 1;
        const double mu = dfxmu_(&row, xnew, nrow, nter, copy, nparm, q, &sigma);
        double v = (y[i] - mu) / sigma, z1 = ztran_(&v, kdist), z2 = 0, tz1 = 0, tz2 = 0;
        if (c == 4) {
            // With one response column this offset is zero and the first value would be read
            // again, so code 4 relies on a second column being there.
            v = (y[i + static_cast<size_t>(*ny - 1) * nr] - mu) / sigma;
            z2 = ztran_(&v, kdist);
        }
        int32_t t = 1;
        if (*nty > 0) {
            v = (ty[i] - mu) / sigma;
            tz1 = ztran_(&v, kdist);
            t = censored_code(tcodes[i]);
            if (t == 4) {
                v = (ty[i + static_cast<size_t>(nr)] - mu) / sigma;
                tz2 = ztran_(&v, kdist);
            }
        }
        derivt_(d, &c, &z1, &z2, nty, &t, &tz1, &tz2, kdist, &two);
        const double w = weights[i];
        for (int32_t j = 0; j < p; j++) {
            if (censored_true(lfix[j])) continue;
            // The last parameter is the scale. It has no design column, so its factor is 1 and it
            // takes the scale entries of d: d[1] for the gradient, d[3] for the cross terms with
            // coefficients and d[4] for its own second derivative.
            const bool js = j == p - 1;
            const double aj = js ? 1 : xnew[at(i, j, nr)];
            deriv[j] += w * aj * (js ? d[1] : d[0]);
            for (int32_t k = 0; k <= j; k++) {
                if (censored_true(lfix[k])) continue;
                const bool ks = k == p - 1;
                const double ak = ks ? 1 : xnew[at(i, k, nr)];
                const double h = js && ks ? d[4] : (js || ks ? d[3] : d[2]);
                H[at(k, j, p)] += w * aj * ak * h;
            }
        }
    }
    (void)nt;
    const double s2 = sigma * sigma;
    int32_t m = 0;
    // Packs the free parameters together. With three parameters and the first fixed, H(1,2) lands
    // in W(0,1) and, mirrored, in W(1,0). H itself stays unscaled, since verrck_ judges it in that
    // form.
    for (int32_t j = 0; j < p; j++) {
        if (censored_true(lfix[j])) continue;
        int32_t l = 0;
        for (int32_t k = 0; k <= j; k++) {
            if (censored_true(lfix[k])) continue;
            W[at(l, m, *ldw)] = W[at(m, l, *ldw)] = H[at(k, j, p)] / s2;
            l++;
        }
        deriv[j] /= sigma;
        m++;
    }
    *iervcv = 1;
    // With nothing free the flag set just above stays at 1, vgam is not written, and verrck_ turns
    // the flag into a word of at least 4.
    if (m > 0) {
        *iervcv = 0;
        int32_t rank = 0;
        const double tol = 1e-12;
        dinsss_(W, &m, &tol, &rank, colrec, rowrec, ldw);
        if (rank != m) *iervcv = 1;
        // Spreads the packed inverse back to full size: fj and fk advance on free parameters
        // alone, and the row and column of a fixed one are filled with zeros.
        int32_t fj = 0;
        for (int32_t j = 0; j < p; j++) {
            const bool jf = !censored_true(lfix[j]);
            int32_t fk = 0;
            for (int32_t k = 0; k <= j; k++) {
                const bool kf = !censored_true(lfix[k]);
                vgam[at(k, j, p)] = vgam[at(j, k, p)] = jf && kf ? W[at(fk, fj, *ldw)] : 0;
                if (kf) fk++;
            }
            if (jf) fj++;
        }
    }
    const double tol = 1e-12;
    // This must come after vgam is filled, because verrck_ overwrites the inverse in W, now with
    // leading dimension p.
    verrck_(H, W, deriv, lfix, &tol, nparm, &m, kprint, iervcv);
}

void verrck_(double *H, double *W, const double *deriv, const int32_t *lfix, const double *tol, const int32_t *nparm,
             int32_t *mp, const int32_t *, int32_t *ier) {
    const int32_t p = *nparm;
    int32_t m = 0;
    for (int32_t j = 0; j < p; j++) {
        if (censored_true(lfix[j])) continue;
        int32_t l = 0;
        for (int32_t k = 0; k <= j; k++) {
            if (censored_true(lfix[k])) continue;
            W[at(l, m, p)] = W[at(m, l, p)] = H[at(k, j, p)];
            l++;
        }
        m++;
    }
    *mp = m;
    deign_(W, H, &m, tol, nparm);
    // The starting values lie far outside the expected range so that the first eigenvalue replaces
    // both.
    double lmin = 1e20, lmax = -1e20, gmax = 0;
    for (int32_t j = 0; j < m; j++) {
        lmin = std::fmin(lmin, W[at(j, j, p)]);
        lmax = std::fmax(lmax, W[at(j, j, p)]);
    }
    for (int32_t j = 0; j < p; j++)
        if (!censored_true(lfix[j])) gmax = std::fmax(gmax, std::fabs(deriv[j]));
    // With nothing free there is no eigenvalue: only the rank flag stands.
    int32_t c = 0;
    // The first test also keeps log away from zero and negative eigenvalues. The second flags a
    // ratio of e^15 or more, about 3.3 million: 1e4 against 1e-3 gives 16.1 and sets c.
    if (m > 0) c = lmin < 1e-12 || std::log(lmax) - std::log(lmin) >= 15 ? 1 : 0;
    // The gradient tested here has already been divided by sigma. A short rank with poor
    // conditioning and a small gradient makes the word 4 + 2 + 0 = 6.
    const int32_t g = gmax > 0.1 ? 1 : 0;
    *ier = 4 * (*ier > 0 ? 1 : 0) + 2 * c + g;
}

// Variances 4 and 9 with covariance 3 give 3/6 = 0.5. r must not share storage with v, whose
// diagonal is read again for later rows.
void corr_(const float *v, float *r, const int32_t *np) {
    const int32_t n = *np;
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = 0; j <= i; j++) {
            const double vii = v[at(i, i, n)], vjj = v[at(j, j, n)];
            double val;
            if (vii <= 0 || vjj <= 0) {
                // A fixed parameter has variance 0, so its whole row comes out 0, its diagonal
                // entry included.
                val = 0;
            } else if (i == j) {
                val = 1;
            } else {
                const double s = std::sqrt(vii * vjj);
                val = s > 0 ? v[at(i, j, n)] / s : 0;
            }
            r[at(i, j, n)] = r[at(j, i, n)] = static_cast<float>(val);
        }
}
