// Separable nonlinear least squares by variable projection, by reverse
// communication: at every alpha the linear columns are factored by the
// pivoted QR, the linear parameters solved for, and the NL2SOL driver
// iterates on alpha alone over the residuals projected past the rank.  At
// the end the covariance and diagnostics of all p + l parameters.  With
// simple bounds on alpha the bounded driver iterates, with no covariance.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"
#include "numerical/optimisation/separable/separable.h"

using namespace port::positions;

namespace {

// Room for the covariance phase: the n-by-q Jacobian, the triangles H and
// W, and two vectors of q for the estimates and the diagnostics' rows.
long covariance_room(long n, long q) { return q * (n + q + 3); }

// Both drivers; b is null without bounds.
void separable(double *a, double *alpha, const double *b, double *c, const double *da,
               const int32_t *index, int32_t *iv_, const int32_t *l_, const int32_t *ncol_,
               const int32_t *lda_, const int32_t *liv, const int32_t *lv, const int32_t *n_,
               const int32_t *nder_, const int32_t *p_, double *v_, const double *y) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t l = *l_, n = *n_, p = *p_, ncol = *ncol_, lda = *lda_;
    const int32_t q = p + l, qq = q * (q + 1) / 2, regression = 1, no = 0;
    // These look up their positions on each use, because iv holds no valid positions until the
    // storage block below has run.
    auto D = [&] { return v.at(iv(IV_D)); };
    auto DIAG = [&] { return v.at(iv(IV_RDIAG)); };
    auto RA = [&] { return v.at(iv(IV_QRR)); };
    auto SAVEDC = [&] { return v.at(iv(IV_LINSAV)); };
    auto J = [&] { return v.at(iv(IV_J)); };
    auto R = [&] { return v.at(iv(IV_RESID)); };
    auto H = [&] { return v.at(iv(IV_J)) + static_cast<long>(n) * q; };
    auto PERM = [&] { return iv.at(iv(IV_QRPIV)); };
    auto col = [&](double *m, int32_t j) { return m + static_cast<long>(j - 1) * lda; };
    auto clear_j = [&] { std::fill(J(), J() + static_cast<long>(n) * p, 0.0); };
    auto large_area = [&] { return iv(IV_RESID) - iv(IV_J) >= covariance_room(n, q); };
    // Both are declared before the first goto because C++ forbids jumping over an initialised
    // local into its scope; the later sections use braces for the same reason. The initial cut of
    // l stands when the factorisation finds full rank.
    int32_t cut = l, m = 0;
    // The nonlinear driver over rows rows of jac and r.
    auto nonlinear = [&](double *d, double *jac, int32_t *rows, int32_t *first, int32_t *last,
                         double *r, double *rdiag) {
        if (b)
            drn2gb_(b, d, jac, iv_, liv, lv, rows, n_, first, last, p_, r, rdiag, v_, alpha);
        else
            drn2g_(d, jac, iv_, liv, lv, rows, n_, first, last, p_, r, rdiag, v_, alpha);
    };

    if (iv(IV_STATUS) == 0) divset_(&regression, iv_, liv, lv, v_);
    const int32_t e = iv(IV_STATUS);
    // The dimensions are checked only on entries that start or restart. The replies 1, 2 and -2 to
    // a pending request pass by.
    if (e > 2 && (p <= 0 || l < 0 || n <= l || lda < n)) {
        iv(IV_STATUS) = 66;
        return;
    }
    if (e >= 12 && e != 14) {
        if (e == 12) iv(IV_STATUS) = 13;
        if (iv(IV_STATUS) > 16) {
            iv(IV_STATUS) = 66;
            return;
        }
        // Room for the full Jacobian over all q parameters is reserved only without bounds and
        // when both requests ask for it; otherwise n by p is enough. The choice must be made now,
        // since large_area later judges by the distance between J and the residuals.
        const long jlen = !b && iv(IV_COVREQ) != 0 && iv(IV_RDREQ) > 0 ? covariance_room(n, q)
                                                          : static_cast<long>(n) * p;
        if (iv(IV_STATUS) == 13) {
            iv(IV_IVNEED) += l;
            // The terms match the blocks laid out below: scale p, diagonal and residuals n each,
            // the Jacobian area, the packed triangle and the saved linear parameters.
            iv(IV_VNEED) += p + 2 * n + jlen + l * (l + 1) / 2 + l;
        }
        iv(IV_IVFREE) = std::max(iv(IV_IVFREE), 111);
        int32_t rows = n, first = 1, last = n;
        nonlinear(v_, v_, &rows, &first, &last, v_, v_);
        if (iv(IV_STATUS) != 14) return;
        iv(IV_D) = iv(IV_NEXTV);
        iv(IV_RDIAG) = iv(IV_D) + p;
        iv(IV_QRR) = iv(IV_RDIAG) + n;
        iv(IV_LINSAV) = iv(IV_QRR) + l * (l + 1) / 2;
        iv(IV_J) = iv(IV_LINSAV) + l;
        iv(IV_RESID) = iv(IV_J) + jlen;
        iv(IV_NEXTV) = iv(IV_RESID) + n;
        iv(IV_QRPIV) = iv(IV_NEXTIV);
        iv(IV_NEXTIV) += l;
        // Zero stands for full rank; otherwise the entry holds the rank plus one.
        iv(IV_QRRANK) = 0;
        if (e == 13) return;
    }
    if (e > 2) {
        // The requests are set aside because the nonlinear driver knows only the p projected
        // parameters; the stop section puts them back and runs the covariance over all q. A
        // bounded run leaves them alone.
        if (l > 0 && !b) {
            iv(IV_COVREQ0) = iv(IV_COVREQ);
            if (std::abs(iv(IV_COVREQ)) >= 3) iv(IV_COVREQ) = 0;
            iv(IV_RDREQ0) = iv(IV_RDREQ);
            if (iv(IV_RDREQ) > 0) iv(IV_RDREQ) = -1;
        }
        goto driver;
    }

    // What was really asked is restored from iv, since the status shown to the caller may differ:
    // its sign is dropped, and a gradient request can appear as a function request.
    iv(IV_STATUS) = iv(IV_LASTREQ);
    m = iv(IV_MODE);
    if (iv(IV_TOOBIG) != 0) goto driver;
    if (std::abs(e) == 2) goto derivatives;

    // ---- Function values: r, the factorisation, c ----
    {
        double *r = R();
        for (int32_t i = 0; i < n; ++i) r[i] = ncol > l ? y[i] - col(a, l + 1)[i] : y[i];
        // In the covariance phase the linear parameters stay fixed and A is left unfactored, so
        // the residuals are formed directly.
        if (m > 0) {
            for (int32_t j = 1; j <= l; ++j)
                for (int32_t i = 0; i < n; ++i) r[i] -= c[j - 1] * col(a, j)[i];
            if (iv(IV_LASTREQ) > 0) goto driver;
            clear_j();
            iv(IV_STATUS) = 2;
            return;
        }
        int32_t s = 0;
        if (l > 0) {
            const int32_t lr = l * (l + 1) / 2, zero = 0;
            dq7rfh_(&s, PERM(), n_, lda_, &zero, l_, a, RA(), &lr, c);
            const double tau = 100.0 * std::max(l, n) * port::machine_constant(3);
            int32_t k = s != 0 ? s - 1 : l;
            // The leading triangle shrinks until the estimated ratio of its smallest to largest
            // singular value exceeds tau. The diagonal block and c serve only as scratch here.
            while (k > 0) {
                double sigma = dl7svx_(&k, RA(), c, DIAG());
                if (sigma > 0) sigma = dl7svn_(&k, RA(), c, DIAG()) / sigma;
                if (sigma > tau) break;
                --k;
            }
            // Coefficients of the dropped pivoted columns become zero. With l = 4 and rank 2, s is
            // 3 and the last two entries are cleared, still in pivoted order.
            if (k < l) {
                s = k + 1;
                std::fill(c + k, c + l, 0.0);
            }
            iv(IV_QRRANK) = s;
            if (k > 0) {
                const int32_t ierr = 0;
                // The order matters: the residuals are rotated first, the triangle is solved from
                // their leading k entries, and only then is c put back into the caller's column
                // order.
                dq7apl_(lda_, n_, &k, a, r, &ierr);
                dl7itv_(&k, c, RA(), r);
                dv7prm_(l_, PERM(), c);
            }
        }
        // This is the second half of a gradient request that first needed A again at an earlier
        // point: the factors are now fresh, so the derivatives are asked for without going through
        // the nonlinear driver.
        if (iv(IV_STATUS) >= 2) {
            iv(IV_STATUS) = 2;
            return;
        }
        goto driver;
    }

derivatives: {
    const int32_t nder = *nder_;
    if (nder <= 0) {
        iv(IV_STATUS) = 66;
        return;
    }
    const bool cross = !b && std::abs(iv(IV_COVREQ)) < 3 && m > p;
    for (int32_t i = 0; i < nder; ++i) {
        const int32_t k = index[2 * i], j = index[2 * i + 1];
        if (k < 1 || k > p) continue;
        const double t = j <= l ? -c[j - 1] : -1.0;
        const double *dai = da + static_cast<long>(i) * lda;
        double *jk = J() + static_cast<long>(k - 1) * n;
        // Contributions are added up because several columns may depend on one parameter, and
        // group batches arrive one after another. J must therefore be cleared before each new
        // request for derivatives.
        for (int32_t r = 0; r < n; ++r) jk[r] += t * dai[r];
        // These are the mixed second-derivative terms between a linear and a nonlinear parameter,
        // the residuals times the derivative column, gathered only for the full Hessian.
        if (cross && j >= 1 && j <= l)
            H()[port::packed(p + j, k) - 1] -= dd7tpr_(n_, R(), dai);
    }
    if (e == -2) {
        iv(IV_STATUS) = -2;
        return;
    }
    if (l <= 0 || (m > 0 && (b || m <= p))) goto driver;
    if (m > p) goto covariance;
    const int32_t k = iv(IV_QRRANK) > 0 ? iv(IV_QRRANK) - 1 : l;
    if (k > 0) {
        const int32_t ierr = 0;
        // Rotating the Jacobian like the residuals puts the projected part into the rows past the
        // rank, which the nonlinear driver is given.
        for (int32_t j = 0; j < p; ++j)
            dq7apl_(lda_, n_, &k, a, J() + static_cast<long>(j) * n, &ierr);
    }
    std::copy(c, c + l, SAVEDC());
    goto driver;
}

driver: {
    if (m > 0)
        cut = 0;
    else if (iv(IV_QRRANK) != 0)
        cut = iv(IV_QRRANK) - 1;
    // The first cut rows belong to the linear fit. With n = 10 and a stored rank entry of 3, cut
    // is 2 and the driver sees 8 rows, while the leading dimension stays n.
    int32_t rows = n - cut, first = 1, last = rows;
    nonlinear(D(), J() + cut, &rows, &first, &last, R() + cut, DIAG());
    // When the nonlinear driver goes back to an earlier alpha, the linear parameters saved with it
    // must come back too.
    if (l > 0 && (iv(IV_RESTOR) == 1 || iv(IV_RESTOR) == 3)) std::copy(SAVEDC(), SAVEDC() + l, c);
    if (iv(IV_STATUS) == 2) {
        iv(IV_LASTREQ) = 2;
        // If the gradient point is not the latest one evaluated, A holds another point's factors.
        // The caller is asked for function values first, while the recorded request stays 2.
        if (iv(IV_NFGCAL) != iv(IV_NFCALL)) iv(IV_STATUS) = 1;
        clear_j();
        return;
    }
    if (iv(IV_STATUS) < 2) {
        iv(IV_LASTREQ) = iv(IV_STATUS);
        iv(IV_STATUS) = std::abs(iv(IV_STATUS));
        if (iv(IV_RESTOR) == 2 && l > 0) std::copy(c, c + l, SAVEDC());
        return;
    }
    if (l <= 0 || b) goto finish;
    iv(IV_COVREQ) = iv(IV_COVREQ0);
    iv(IV_RDREQ) = iv(IV_RDREQ0);
    // The covariance phase needs the room of the full Jacobian and its two
    // triangles; without it the stop stands with no covariance.
    if (!(iv(IV_STATUS) <= 6 && iv(IV_RDREQ) % 4 != 0 && (std::abs(iv(IV_COVREQ)) >= 3 || iv(IV_FDH) > 0) &&
          iv(IV_REGD) <= 0 && iv(IV_COVMAT) <= 0 && large_area()))
        return;
    // With l positive this is above p, which marks the covariance phase for the other sections.
    // For q = 5, RDREQ = 3 and COVREQ = 1 it is 5 + 1 + 2 = 8.
    iv(IV_MODE) = q + (iv(IV_RDREQ) % 4 >= 2 ? 1 : 0) + (std::abs(iv(IV_COVREQ)) == 1 && iv(IV_RDREQ) % 2 != 0 ? 2 : 0);
    const int32_t pp = p * (p + 1) / 2;
    // The first p rows of the packed triangle come from the nonlinear driver, and the rows for the
    // linear parameters start at zero for later sums.
    std::copy(v.at(iv(IV_LMAT)), v.at(iv(IV_LMAT)) + pp, H());
    std::fill(H() + pp, H() + qq, 0.0);
    iv(IV_NFCOV) += 1;
    iv(IV_NFCALL) += 1;
    iv(IV_NFGCAL) = iv(IV_NFCALL);
    iv(IV_CNVCOD) = iv(IV_STATUS);
    // The negative value leads the next function reply on to a derivative request instead of the
    // nonlinear driver. A has to be evaluated again because the factorisation overwrote it.
    iv(IV_LASTREQ) = -1;
    iv(IV_NGCALL) += 1;
    iv(IV_NGCOV) += 1;
    iv(IV_STATUS) = 1;
    return;
}

covariance: {
    double *jac = J(), *h = H(), *w = H() + qq, *work = w + qq;
    for (int32_t j = 1; j <= l; ++j)
        for (int32_t i = 0; i < n; ++i) jac[static_cast<long>(p + j - 1) * n + i] = -col(a, j)[i];
    const int32_t kept56 = iv(IV_H), kept40 = iv(IV_STEP);
    bool failed = false;
    if (std::abs(iv(IV_COVREQ)) >= 3) {
        // This branch takes two passes, since the accumulation into h consumes the Jacobian. The
        // first adds 4 to the mode and asks for the derivatives again; with q = 5 a mode of 5
        // becomes 9, so the second pass fails this test and takes the 4 off.
        if (iv(IV_MODE) - 4 < q) {
            std::fill(h, h + qq, 0.0);
            dq7rad_(n_, n_, &q, R(), &no, h, jac, R());
            iv(IV_MODE) += 4;
            iv(IV_NGCALL) += 1;
            iv(IV_NGCOV) += 1;
            clear_j();
            iv(IV_STATUS) = 2;
            return;
        }
        iv(IV_MODE) -= 4;
    } else {
        for (int32_t i = p + 1; i <= q; ++i)
            for (int32_t j = 1; j <= i; ++j)
                h[port::packed(i, j) - 1] += dd7tpr_(n_, jac + static_cast<long>(i - 1) * n,
                                                     jac + static_cast<long>(j - 1) * n);
        int32_t irc = 0;
        const int32_t from = p + 1;
        // Only rows p + 1 to q are factored, as the rows before them already came in as a factor.
        dl7srt_(&from, &q, h, h, &irc);
        failed = irc != 0;
    }
    if (!failed) {
        const double smallest = dl7svn_(&q, h, work, work + q);
        const int32_t four = 4;
        failed = smallest <= 0;
        if (!failed) {
            // The ratio estimates the reciprocal condition of the factor; one at or below the
            // machine limit counts as singular.
            v(V_FSAVE) = smallest / dl7svx_(&q, h, work, work + q);
            failed = v(V_FSAVE) <= dr7mdc_(&four);
        }
    }
    if (failed) {
        // Negative entries mark the covariance and diagnostics as unavailable, so the stop section
        // does not start this phase again.
        iv(IV_REGD) = iv(IV_COVMAT) = iv(IV_FDH) = -1;
    } else {
        iv(IV_H) = static_cast<int32_t>(w - v_) + 1;
        iv(IV_FDH) = std::abs(kept56);
        if (iv(IV_MODE) - q >= 2) std::fill(w, w + qq, 0.0);
        // The diagnostics work on rows of q values: point them at room of
        // that size rather than the iteration's p-word step block.
        iv(IV_STEP) = static_cast<int32_t>(work - v_) + 1;
        dn2lrd_(jac, iv_, h, &qq, liv, lv, n_, n_, &q, R(), DIAG(), v_);
        iv(IV_STEP) = kept40;
    }
    dc7vfn_(iv_, h, &qq, liv, lv, n_, &q, v_);
    // The position of the iteration's own block is restored last, since the calls above were
    // pointed at the work triangle.
    iv(IV_H) = kept56;
}

finish:
    if (iv(IV_REGD) == 1) iv(IV_REGD) = iv(IV_RDIAG);
}

}  // namespace

extern "C" void drnsg_(double *a, double *alpha, double *c, const double *da,
                       const int32_t *index, int32_t *iv, const int32_t *l, const int32_t *ncol,
                       const int32_t *lda, const int32_t *liv, const int32_t *lv, const int32_t *n,
                       const int32_t *nder, const int32_t *p, double *v, const double *y) {
    separable(a, alpha, nullptr, c, da, index, iv, l, ncol, lda, liv, lv, n, nder, p, v, y);
}

extern "C" void drnsgb_(double *a, double *alpha, const double *b, double *c, const double *da,
                        const int32_t *index, int32_t *iv, const int32_t *l, const int32_t *ncol,
                        const int32_t *lda, const int32_t *liv, const int32_t *lv,
                        const int32_t *n, const int32_t *nder, const int32_t *p, double *v,
                        const double *y) {
    separable(a, alpha, b, c, da, index, iv, l, ncol, lda, liv, lv, n, nder, p, v, y);
}
