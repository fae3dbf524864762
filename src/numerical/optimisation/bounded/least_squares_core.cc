// The NL2SOL iteration with simple bounds: the Gauss-Newton and augmented
// models of dg7lit_, with an active set rebuilt at every gradient (kept as
// a column permutation of R, free parameters first), steps restricted to
// the box and every point handed to the caller projected into it.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

// Works by reverse communication: it returns with status 1 to get the function value at x or 2 to
// get the gradient there, and the next call resumes from IV_STATUS, IV_MODE and IV_CNVCOD. Locals
// are lost at each return, so whatever must last lives in iv and v. With IV_GNH positive the
// Gauss-Newton matrix is stored in natural order; otherwise it is R'R in the order of PERM.
extern "C" void dg7itb_(const double *b, const double *d, double *g, int32_t *iv_,
                        const int32_t *liv, const int32_t *lv, const int32_t *p_,
                        const int32_t *nsec, double *v_, double *x, double *y) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t p = *p_;
    const int32_t pp = p * (p + 1) / 2;
    const int32_t reg = 1, minus1 = -1;
    const double unit = 1.0, minus = -1.0;
    int32_t sm = 0, request = 0;
    // The accessors look up their offsets at each use, because the offsets are not set until the
    // layout step further down.
    auto L = [&] { return v.at(iv(IV_LMAT)); };
    auto S = [&] { return v.at(iv(IV_S)); };
    auto X0 = [&] { return v.at(iv(IV_X0)); };
    auto SAVED = [&] { return v.at(iv(IV_X0)) + p; };
    auto STEP = [&] { return v.at(iv(IV_STEP)); };
    // T shares its storage with the scaled step inside dg7qsb_, so its contents last only until
    // the next step is computed.
    auto T = [&] { return v.at(iv(IV_STEP)) + p; };
    auto GPERM = [&] { return v.at(iv(IV_DG)); };
    auto DPERM = [&] { return v.at(iv(IV_DG)) + p; };
    auto W = [&] { return v.at(iv(IV_W)); };
    // A negative IV_H marks the model Hessian as out of date while still locating its storage,
    // hence the absolute value.
    auto H = [&] { return v.at(std::abs(iv(IV_H))); };
    auto R = [&] { return v.at(iv(IV_RMAT)); };
    auto QTR = [&] { return v.at(iv(IV_QTR)); };
    // TPERM has two uses: from a gradient request to the active-set pass it is the inverse of the
    // last PERM, and afterwards it is the working order of the model Hessian.
    auto TPERM = [&] { return iv.at(iv(IV_IVFREE)); };
    auto SHUFFLE = [&] { return iv.at(iv(IV_IVFREE)) + p; };
    auto ORIGIN = [&] { return iv.at(iv(IV_IVFREE)) + 2 * p; };
    auto PERM = [&] { return iv.at(iv(IV_IPIVOT)); };
    auto fixed = [&](int32_t j) { return b[2 * (j - 1)] >= b[2 * (j - 1) + 1]; };
    auto stale = [&] { iv(IV_H) = -std::abs(iv(IV_H)); };
    // Clearing IV_TOOBIG here lets the caller report a failure at the new point without an old
    // flag being mistaken for it.
    auto project = [&] {
        bounded::project(b, p, x);
        iv(IV_TOOBIG) = 0;
    };
    // out = A s in natural order, A = R'R with R in the order of perm.
    auto times_a = [&](double *out, const double *s) {
        if (iv(IV_GNH) > 0) {
            ds7lvm_(p_, out, v.at(iv(IV_GNH)), s);
            return;
        }
        // s is permuted, multiplied by R and then by R', and permuted back; SHUFFLE is overwritten
        // with the inverse order on the way.
        std::copy(s, s + p, out);
        dv7ipr_(p_, PERM(), out);
        dl7tvm_(p_, out, R(), out);
        dl7vml_(p_, out, R(), out);
        i7pnvr_(p_, SHUFFLE(), PERM());
        dv7ipr_(p_, SHUFFLE(), out);
    };

    switch (iv(IV_STATUS)) {
    case 1:
        // IV_MODE tells what the function value was for: zero a trial step, positive a Hessian
        // difference, negative the starting point, where a failed evaluation cannot be recovered.
        if (iv(IV_MODE) == 0) goto assess;
        if (iv(IV_MODE) > 0) {
            iv(IV_RESTOR) = 0;
            goto difference;
        }
        if (iv(IV_TOOBIG) != 0) {
            iv(IV_STATUS) = 63;
            return;
        }
        goto request_gradient;
    case 2:
        if (iv(IV_TOOBIG) != 0) {
            iv(IV_STATUS) = 65;
            return;
        }
        // Factors and the difference Hessian belong to the previous gradient, so they are marked
        // unusable before anything can reuse them.
        iv(IV_KALM) = -1;
        iv(IV_KAGQT) = -1;
        iv(IV_FDH) = 0;
        if (iv(IV_MODE) > 0) {
            iv(IV_RESTOR) = 0;
            goto difference;
        }
        if (iv(IV_GNH) <= 0 && iv(IV_RMAT) <= 0) {
            iv(IV_STATUS) = 1400;
            return;
        }
        goto active_set;
    default:
        break;
    }
    if (iv(IV_STATUS) == 12 || iv(IV_STATUS) == 13) {
        // These sums must match the layout below: three packed triangles plus 11p + 7 doubles, and
        // 4p integers. For p = 2 that is 9 + 22 + 7 = 38 doubles and 8 integers.
        iv(IV_IVNEED) += 4 * p;
        iv(IV_VNEED) += p * (3 * p + 25) / 2 + 7;
    }
    dparck_(&reg, d, iv_, liv, lv, p_, v_);
    switch (port::resume_at(iv, v)) {
    case port::resume::stop: return;
    case port::resume::assess: goto assess;
    case port::resume::limit: goto evaluation_limit;
    case port::resume::iterate: goto new_iteration;
    case port::resume::check_limit: goto iteration_limit;
    case port::resume::start: goto initialise;
    case port::resume::lay_out: break;
    }
    iv(IV_S) = iv(IV_LMAT) + pp;
    iv(IV_X0) = iv(IV_S) + pp;
    iv(IV_STEP) = iv(IV_X0) + 2 * p;
    iv(IV_DG) = iv(IV_STEP) + 3 * p;
    iv(IV_W) = iv(IV_DG) + 2 * p;
    iv(IV_H) = iv(IV_W) + 4 * p + 7;
    iv(IV_NEXTV) = iv(IV_H) + pp;
    iv(IV_IPIVOT) = iv(IV_IVFREE) + 3 * p;
    iv(IV_NEXTIV) = iv(IV_IPIVOT) + p;
    if (iv(IV_STATUS) == 13) {
        iv(IV_STATUS) = 14;
        return;
    }

initialise:
    port::start_counts(iv, v);  // iv(IV_MODEL) is set below
    iv(IV_COVMAT) = 0;
    iv(IV_NFCOV) = 0;
    iv(IV_NGCOV) = 0;
    iv(IV_LSNFREE) = p;
    iv(IV_STGLIM) = 2;
    v(V_STPPAR) = 0;
    // A step may exceed the radius by the factor 1 + V_PHMXFC, so this division limits the first
    // one to about V_LMAX0.
    v(V_RADIUS) = v(V_LMAX0) / (v(V_PHMXFC) + 1);
    for (int32_t k = 1; k <= p; ++k) {
        PERM()[k - 1] = k;
        // Crossed bounds are rejected, whereas equal bounds are legal and fix the parameter.
        if (b[2 * (k - 1)] > b[2 * (k - 1) + 1]) {
            iv(IV_STATUS) = 82;
            return;
        }
    }
    iv(IV_MODEL) = iv(IV_INITS) <= 1 ? 1 : 2;
    // With IV_INITS of 1 or 2 the contents of S are kept as the caller supplied them; above 2 the
    // zeros are replaced later by a difference Hessian.
    if (iv(IV_INITS) == 0 || iv(IV_INITS) > 2) std::fill(S(), S() + pp, 0.0);
    iv(IV_STATUS) = 1;
    project();
    return;

active_set: {
    // Parameters held at a bound move behind the free ones, R and Q'r
    // following them; w(1..p) keeps the old gradient for the secant update.
    int32_t *perm = PERM();
    const int32_t *previous = TPERM();  // inverse of the previous pass's perm
    const int32_t m = iv(IV_LSNFREE), with_qtr = iv(IV_QTR) > 0 ? -1 : 0;
    int32_t nfree = p;
    // Going downwards is what makes the shifts correct: an entry moved to position nfree only
    // displaces entries already examined. With p = 4 and parameter 2 held, 1 2 3 4 becomes 1 3 4 2
    // and nfree is 3.
    for (int32_t k = p; k >= 1; --k) {
        const int32_t j = perm[k - 1];
        const double lo = b[2 * (j - 1)], hi = b[2 * (j - 1) + 1], xj = x[j - 1], gj = g[j - 1];
        // A parameter is held if its bounds coincide, or if it sits at a bound and descent along
        // -g would push it outside.
        if (lo >= hi || (gj > 0 && xj <= lo) || (gj < 0 && xj >= hi)) {
            if (k < nfree) {
                i7shft_(&nfree, &k, perm);
                if (iv(IV_RMAT) > 0) dq7rsh_(&k, &nfree, &with_qtr, QTR(), R(), W() + p);
            }
            --nfree;
        } else if (previous[j - 1] > m) {
            iv(IV_CNVCOD) = 0;  // freed since the last pass: a held-back stop is withdrawn
        }
    }
    iv(IV_LSNFREE) = nfree;
    // The norm covers only the free part of the scaled gradient and is zero when nothing is free,
    // so a large gradient against a bound does not hide convergence.
    v(V_DGNORM) = 0;
    if (nfree > 0) {
        dv7vmp_(p_, GPERM(), g, d, &minus1);
        dv7ipr_(p_, perm, GPERM());
        v(V_DGNORM) = dv2nrm_(&nfree, GPERM());
    }
    if (iv(IV_CNVCOD) != 0) goto covariance;
    if (iv(IV_MODE) == 0) goto secant;
    v(V_F0) = v(V_F);
    iv(IV_MODE) = 0;
    if (iv(IV_INITS) <= 2) {
        iv(IV_STATUS) = 2;
        goto iteration_limit;
    }
    // An IV_INITS above 2 starts S from a difference Hessian. IV_COVREQ is borrowed for that pass,
    // with the caller's value parked in IV_XIRC, and code 70 marks the pass so that its end can be
    // recognised below.
    iv(IV_XIRC) = iv(IV_COVREQ);
    iv(IV_COVREQ) = iv(IV_INITS) >= 4 ? 1 : -1;
    iv(IV_CNVCOD) = 70;
    goto difference;
}

assess:
    v(V_RELDX) = drldst_(p_, d, x, X0());
    da7sst_(iv_, liv, lv, v_);
    switch (iv(IV_RESTOR)) {
    case 0: break;
    case 1: dv7cpy_(p_, x, X0()); break;
    case 2: dv7cpy_(p_, SAVED(), STEP()); break;
    // The saved step is brought back and x rebuilt from it, so V_RELDX has to be computed again.
    case 3:
        dv7cpy_(p_, STEP(), SAVED());
        dv2axy_(p_, x, &unit, STEP(), X0());
        v(V_RELDX) = drldst_(p_, d, x, X0());
        break;
    default: dv7cpy_(p_, x, X0()); break;
    }
    dv2axy_(p_, STEP(), &minus, X0(), x);  // the step to the projected point
    // Read before after_assessment, because the accept branch needs to know which model produced
    // this step.
    sm = iv(IV_MODEL);
    switch (nl2sol::after_assessment(iv_, v_, p_, y, S(), STEP())) {
    case nl2sol::next::accept: goto accept;
    case nl2sol::next::limit: goto evaluation_limit;
    case nl2sol::next::step: goto step;
    case nl2sol::next::stop: return;
    case nl2sol::next::secant: goto secant;
    case nl2sol::next::covariance: goto covariance;
    }

evaluation_limit:
    // Evaluations spent on covariance do not use up the allowance: with IV_MXFCAL = 200 and
    // IV_NFCOV = 10 the limit is reached at 210.
    if (iv(IV_NFCALL) < iv(IV_NFCOV) + iv(IV_MXFCAL)) goto step;
    iv(IV_STATUS) = 9;
    // Without progress since V_F0 the run stops at once; otherwise code 9 is held in IV_CNVCOD
    // until the gradient at the better point has been obtained.
    if (v(V_F) >= v(V_F0)) return;
    iv(IV_CNVCOD) = 9;
    goto new_gradient;

step:
    // The Gauss-Newton model with R and Q'r at hand is solved from the triangular factor. The
    // augmented model, or a run without them, needs the explicit Hessian.
    if (iv(IV_MODEL) != 2 && iv(IV_RMAT) > 0 && iv(IV_QTR) > 0) {
        dl7msb_(b, d, g, iv.at(IV_IERR), PERM(), SHUFFLE(), ORIGIN(), iv.at(IV_KALM), L(), lv, p_,
                iv.at(IV_LSNFACT), iv.at(IV_LSNFREE), QTR(), R(), STEP(), DPERM(), GPERM(), v_, W(), W() + p, x,
                X0());
        // dl7msb_ works in the same L as dg7qsb_, so the Hessian and its factor must be rebuilt
        // before the other branch can use them.
        stale();
        iv(IV_KAGQT) = -1;
    } else {
        int32_t nfree = iv(IV_LSNFREE);
        if (iv(IV_H) <= 0) {
            iv(IV_H) = std::abs(iv(IV_H));
            iv(IV_FDH) = 0;
            if (nfree > 0) {
                // dg7qsb_ reorders the permutation it is given, while PERM has to keep matching R,
                // so it works on a copy. If IV_H is still positive, Hessian and copy are both
                // reused as that routine left them.
                i7copy_(p_, TPERM(), PERM());
                double *h = H();
                if (iv(IV_GNH) > 0) {
                    dv7cpy_(&pp, h, v.at(iv(IV_GNH)));
                    ds7ipr_(p_, TPERM(), h);
                } else {
                    dl7sqr_(&nfree, h, R());
                }
                if (iv(IV_MODEL) != 1) {
                    // L is only scratch here, holding S in the working order; the factor it
                    // contained is gone, which is why IV_KAGQT is reset below.
                    dv7cpy_(&pp, L(), S());
                    ds7ipr_(p_, TPERM(), L());
                    // The free variables come first, so their block is the leading part of the
                    // packed triangle: nfree = 2 needs 3 entries.
                    const int32_t q = nfree * (nfree + 1) / 2;
                    dv2axy_(&q, h, &unit, L(), h);
                }
                std::copy(d, d + p, DPERM());
                dv7ipr_(p_, PERM(), DPERM());
                ds7dmp_(&nfree, h, h, DPERM(), &minus1);
                iv(IV_KAGQT) = -1;
            }
        }
        dg7qsb_(b, d, H(), g, TPERM(), SHUFFLE(), ORIGIN(), iv.at(IV_KAGQT), L(), lv, p_, iv.at(IV_LSNFACT),
                &nfree, STEP(), DPERM(), GPERM(), v_, W(), x, X0());
        if (iv(IV_KALM) > 0) iv(IV_KALM) = 0;
    }
    if (int32_t r = 0; port::assess_untried_step(iv, v, r)) goto assess;  // r: unused here
    dv2axy_(p_, x, &unit, STEP(), X0());
    iv(IV_NFCALL) += 1;
    iv(IV_STATUS) = 1;
    project();
    return;

accept:
    iv(IV_COVMAT) = 0;
    iv(IV_REGD) = 0;
    if (iv(IV_IRC) == 3) {
        // The product with the old model must be formed before the new gradient replaces R;
        // gradient_tests reads it from T after the caller returns.
        times_a(T(), STEP());
        if (sm != 1) {
            ds7lvm_(nsec, W(), S(), STEP());
            dv2axy_(nsec, T(), &unit, W(), T());
        }
    }
new_gradient:
    iv(IV_NGCALL) += 1;
    // The caller is about to overwrite g, and the secant update needs the old one.
    dv7cpy_(p_, W(), g);

request_gradient:
    iv(IV_STATUS) = 2;
    // The old order is kept as an inverse so that active_set can tell which parameters were held,
    // then PERM returns to the identity to match a new R in natural column order.
    i7pnvr_(p_, TPERM(), PERM());
    for (int32_t k = 1; k <= p; ++k) PERM()[k - 1] = k;
    project();
    return;

secant: {
    double *w = W();
    double *t = T();
    dv2axy_(p_, w, &minus, w, g);  // w = g - w
    if (iv(IV_IRC) == 3) port::gradient_tests(v, p_, d, g, w, t, STEP());
    dv2axy_(nsec, y, &minus, y, g);  // y = g - y
    ds7lvm_(nsec, t, S(), STEP());
    double c1 = std::fabs(dd7tpr_(nsec, STEP(), t)), c2 = std::fabs(dd7tpr_(nsec, STEP(), y));
    // S is scaled down when it overstates the curvature along the step: c1 = 8 and c2 = 2 give
    // 0.25. The strict comparison also avoids dividing by zero when both are zero.
    v(V_SIZE) = c2 < c1 ? c2 / c1 : 1.0;
    times_a(w, STEP());
    dv2axy_(nsec, w, &unit, y, w);
    // X0 is lent to ds7lup_ as workspace, so the old point must not be read from it after this
    // call.
    ds7lup_(S(), v.at(V_COSMIN), nsec, v.at(V_SIZE), STEP(), t, X0(), w, v.at(V_WSCALE), y);
    iv(IV_STATUS) = 2;
}

iteration_limit:
    if (iv(IV_NITER) >= iv(IV_MXITER)) {
        iv(IV_STATUS) = 10;
        return;
    }

new_iteration:
    nl2sol::start_iteration(iv_, v_, p_, d, STEP(), X0(), x);
    goto evaluation_limit;

covariance:
    // A covariance Hessian is formed only once, for codes below 7, and only if IV_RDREQ asks for
    // it.
    if (iv(IV_RDREQ) != 0 && iv(IV_FDH) == 0 && iv(IV_CNVCOD) < 7 && iv(IV_REGD) <= 0 && iv(IV_COVMAT) <= 0) {
        if (std::abs(iv(IV_COVREQ)) < 3) {
            if (iv(IV_RESTOR) == 0) iv(IV_RESTOR) = 2;
            goto difference;
        }
        // The Gauss-Newton matrix takes over the storage of the model Hessian; marking that stale
        // stops a later step from using it as the model.
        iv(IV_FDH) = std::abs(iv(IV_H));
        stale();
        if (iv(IV_GNH) > 0)
            dv7cpy_(&pp, H(), v.at(iv(IV_GNH)));
        else
            dl7sqr_(p_, H(), R());
    }
exit:
    iv(IV_MODE) = 0;
    iv(IV_STATUS) = iv(IV_CNVCOD);
    iv(IV_CNVCOD) = 0;
    return;

difference:
    df7dhb_(b, d, g, &request, iv_, liv, lv, p_, v_, x);
    switch (request) {
    case 2:
        // The gradient at a difference point: perm keeps the order of R,
        // so that J'J below is brought back to natural order correctly.
        iv(IV_NGCOV) += 1;
        iv(IV_NGCALL) += 1;
        // The number is offset by IV_NGCOV because IV_NFCALL does not advance for gradient
        // differences.
        iv(IV_NFGCAL) = iv(IV_NFCALL) + iv(IV_NGCOV);
        iv(IV_STATUS) = 2;
        project();
        return;
    case 3: break;
    default:
        iv(IV_NFCOV) += 1;
        iv(IV_NFCALL) += 1;
        iv(IV_STATUS) = 1;
        project();
        return;
    }
    // Only a start-up pass that produced a Hessian continues from here; the other cases finish
    // with the code held in IV_CNVCOD.
    if (iv(IV_CNVCOD) != 70 || iv(IV_FDH) <= 0) goto exit;
    {
        iv(IV_CNVCOD) = 0;
        iv(IV_MODE) = 0;
        // With these counts cleared, the function evaluations of the start-up pass count towards
        // IV_MXFCAL.
        iv(IV_NFCOV) = 0;
        iv(IV_NGCOV) = 0;
        iv(IV_COVREQ) = iv(IV_XIRC);
        double *a = L();
        if (iv(IV_GNH) > 0) {
            dv7cpy_(&pp, a, v.at(iv(IV_GNH)));
        } else {
            dl7sqr_(p_, a, R());
            i7pnvr_(p_, SHUFFLE(), PERM());
            ds7ipr_(p_, SHUFFLE(), a);
        }
        double *s = S();
        const double *h = v.at(iv(IV_FDH));
        // S starts as the part of the difference Hessian that the Gauss-Newton matrix does not
        // explain, so both must be in natural order.
        for (int32_t i = 0; i < pp; ++i) s[i] = h[i] - a[i];
        for (int32_t i = 1; i <= p; ++i) {
            if (!fixed(i)) continue;
            // Rows and columns of fixed parameters are cleared: with p = 3 and parameter 2 fixed,
            // the packed entries 2, 3 and 5 become zero.
            for (int32_t k = 1; k <= p; ++k) s[port::packed(std::max(i, k), std::min(i, k)) - 1] = 0;
        }
        iv(IV_STATUS) = 2;
        goto iteration_limit;
    }
}
