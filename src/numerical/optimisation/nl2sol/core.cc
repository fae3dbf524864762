// The NL2SOL iteration, free (dg7lit_) and in a box (dg7itb_, in bounded/):
// a Gauss-Newton model (Levenberg-Marquardt steps on R and Q'r) and an
// augmented model (J'J plus a secant approximation S of the second-order
// term, trust-region steps), switching to whichever predicted the actual
// reduction better.  Free, at convergence it prepares the factor the
// covariance is computed from.  In the box an active set is rebuilt at
// every gradient (kept as a column permutation of R, free parameters
// first), the steps are restricted to the box, every point handed to the
// caller is projected into it, and no covariance factor is formed.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/bounded/bounded.h"
#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/assess.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port::positions;

namespace nl2sol {

next after_assessment(int32_t *iv_, double *v_, const int32_t *p_, double *y, const double *s,
                      const double *step) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t c = iv(IV_IRC), nine = 9;
    if (iv(IV_SWITCH) != 0) {
        // A step taken back: its saved figures return to v(1..9).
        iv(IV_H) = -std::abs(iv(IV_H));
        iv(IV_MODEL0) += 2;
        dv7cpy_(&nine, v.at(V_DGNORM), v.at(iv(IV_VSAVE)));
    }
    if (c <= 4) {
        // Switch models when the other one would have predicted the
        // actual reduction much better.
        const double e = v(V_PREDUC) - v(V_FDIF);
        ds7lvm_(p_, y, s, step);
        double h = 0.5 * dd7tpr_(p_, step, y);
        if (iv(IV_MODEL) == 1) h = -h;
        if (std::fabs(e) > std::fabs(e + h) * v(V_FUZZ)) {
            iv(IV_MODEL) = 3 - iv(IV_MODEL);
            if (c >= 3) return next::accept;
            iv(IV_H) = -std::abs(iv(IV_H));
            iv(IV_MODEL0) += 2;
            dv7cpy_(&nine, v.at(iv(IV_VSAVE)), v.at(V_DGNORM));
            return next::limit;
        }
        if (c >= 2) return next::accept;
    }
    if (c <= 5) {
        v(V_RADIUS) = v(V_RADFAC) * v(V_DSTNRM);
        return next::limit;
    }
    if (c == 6) {
        v(V_RADIUS) = v(V_LMAXS);
        return next::step;
    }
    if (c == 13) {
        iv(IV_STATUS) = 64;
        return next::stop;
    }
    if (c == 14) return next::secant;
    iv(IV_CNVCOD) = c - 4;
    if (v(V_F) < v(V_F0) && iv(IV_XIRC) != 14) {
        iv(IV_XIRC) = 14;
        return next::accept;
    }
    return next::covariance;
}

void start_iteration(int32_t *iv_, double *v_, const int32_t *p_, const double *d, double *step,
                     double *x0, const double *x) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const int32_t one = 1;
    const int32_t k = iv(IV_NITER);
    iv(IV_NITER) = k + 1;
    if (k != 0) {
        dv7vmp_(p_, step, step, d, &one);
        const double t = v(V_RADFAC) * dv2nrm_(p_, step);
        if (v(V_RADFAC) < 1 || t > v(V_RADIUS)) v(V_RADIUS) = t;
    }
    v(V_F0) = v(V_F);
    iv(IV_IRC) = 4;
    iv(IV_H) = -std::abs(iv(IV_H));  // the augmented Hessian goes stale
    iv(IV_MODEL0) = iv(IV_MODEL);
    dv7cpy_(p_, x0, x);
}

}  // namespace nl2sol

namespace nl2sol {

void g7lit(const double *b, const double *d, double *g, int32_t *iv_, const int32_t *liv,
           const int32_t *lv, const int32_t *p_, const int32_t *nsec, double *v_, double *x,
           double *y) {
    port::ivec iv{iv_};
    port::dvec v{v_};
    const bool box = b != nullptr;
    const int32_t p = *p_;
    const int32_t pp = p * (p + 1) / 2;
    const int32_t one = 1, reg = 1, minus1 = -1;
    const double unit = 1.0, minus = -1.0;
    // The order of the secant pieces: all p free, nsec in the box.
    const int32_t *q = box ? nsec : p_;
    int32_t rr = 3, sm = 0, request = 0;
    // The blocks, once laid out.  In the box the saved step is the second
    // half of the x0 block and t (A step, S step) the second third of the
    // step block; free, the gradient tests' t is the saved-step block.
    auto L = [&] { return v.at(iv(IV_LMAT)); };
    auto S = [&] { return v.at(iv(IV_S)); };
    auto X0 = [&] { return v.at(iv(IV_X0)); };
    auto STEP = [&] { return v.at(iv(IV_STEP)); };
    auto SAVED = [&] { return box ? X0() + p : v.at(iv(IV_STLSTG)); };
    auto T = [&] { return box ? STEP() + p : SAVED(); };
    auto DG = [&] { return v.at(iv(IV_DG)); };  // boxed: gperm, in permuted order
    auto DPERM = [&] { return DG() + p; };       // boxed only
    auto W = [&] { return v.at(iv(IV_W)); };
    auto H = [&] { return v.at(std::abs(iv(IV_H))); };
    auto R = [&] { return v.at(iv(IV_RMAT)); };
    auto QTR = [&] { return v.at(iv(IV_QTR)); };
    // Boxed only: the step routines' permutation (between a gradient
    // request and the next active-set pass, the inverse of perm), shuffle,
    // origin, and perm, the column order of R.
    auto TPERM = [&] { return iv.at(iv(IV_IVFREE)); };
    auto SHUFFLE = [&] { return iv.at(iv(IV_IVFREE)) + p; };
    auto ORIGIN = [&] { return iv.at(iv(IV_IVFREE)) + 2 * p; };
    auto PERM = [&] { return iv.at(iv(IV_IPIVOT)); };
    auto fixed = [&](int32_t j) { return b[2 * (j - 1)] >= b[2 * (j - 1) + 1]; };
    auto stale = [&] { iv(IV_H) = -std::abs(iv(IV_H)); };
    // Every point handed to the caller lies in the box.
    auto hand_out = [&] {
        if (!box) return;
        bounded::project(b, p, x);
        iv(IV_TOOBIG) = 0;
    };
    // out = A s, A the Gauss-Newton Hessian, in natural order (in the box
    // R is in the order of perm).
    auto times_a = [&](double *out, const double *s) {
        if (iv(IV_GNH) > 0) {
            ds7lvm_(p_, out, v.at(iv(IV_GNH)), s);
        } else if (!box) {
            dl7tvm_(p_, out, R(), s);
            dl7vml_(p_, out, R(), out);
        } else {
            std::copy(s, s + p, out);
            dv7ipr_(p_, PERM(), out);
            dl7tvm_(p_, out, R(), out);
            dl7vml_(p_, out, R(), out);
            i7pnvr_(p_, SHUFFLE(), PERM());
            dv7ipr_(p_, SHUFFLE(), out);
        }
    };

    switch (iv(IV_STATUS)) {
    case 1:
        if (iv(IV_MODE) == 0) {
            rr = 3;
            goto assess;
        }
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
        // In the box a gradient flagged as not computable stops even while
        // a difference Hessian runs; free, df7hes_ deals with it then.
        if (box && iv(IV_TOOBIG) != 0) {
            iv(IV_STATUS) = 65;
            return;
        }
        iv(IV_KALM) = -1;
        iv(IV_KAGQT) = -1;
        iv(IV_FDH) = 0;
        if (iv(IV_MODE) > 0) {
            iv(IV_RESTOR) = 0;
            goto difference;
        }
        if (iv(IV_TOOBIG) != 0) {
            iv(IV_STATUS) = 65;
            return;
        }
        if (iv(IV_GNH) <= 0 && iv(IV_RMAT) <= 0) {
            iv(IV_STATUS) = 1400;
            return;
        }
        if (box) goto active_set;
        for (int32_t k = 0; k < p; ++k) DG()[k] = g[k] / d[k];
        v(V_DGNORM) = dv2nrm_(p_, DG());
        goto first_gradient;
    default:
        break;
    }
    if (iv(IV_STATUS) == 12 || iv(IV_STATUS) == 13) {
        if (box) {
            iv(IV_IVNEED) += 4 * p;
            iv(IV_VNEED) += p * (3 * p + 25) / 2 + 7;
        } else {
            iv(IV_VNEED) += p * (3 * p + 19) / 2 + 7;
        }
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
    // Storage; in the box x0, the step and D^-1 g have room for the
    // vectors listed with the blocks above, and the integer blocks follow.
    iv(IV_S) = iv(IV_LMAT) + pp;
    iv(IV_X0) = iv(IV_S) + pp;
    if (box) {
        iv(IV_STEP) = iv(IV_X0) + 2 * p;
        iv(IV_DG) = iv(IV_STEP) + 3 * p;
    } else {
        iv(IV_STEP) = iv(IV_X0) + p;
        iv(IV_STLSTG) = iv(IV_STEP) + p;
        iv(IV_DG) = iv(IV_STLSTG) + p;
    }
    iv(IV_W) = iv(IV_DG) + (box ? 2 * p : p);
    iv(IV_H) = iv(IV_W) + 4 * p + 7;
    iv(IV_NEXTV) = iv(IV_H) + pp;
    if (box) {
        iv(IV_IPIVOT) = iv(IV_IVFREE) + 3 * p;
        iv(IV_NEXTIV) = iv(IV_IPIVOT) + p;
    }
    if (iv(IV_STATUS) == 13) {
        iv(IV_STATUS) = 14;
        return;
    }

initialise:
    port::start_counts(iv, v);  // iv(IV_MODEL) is set below
    iv(IV_NGCOV) = 0;
    iv(IV_COVMAT) = 0;
    iv(IV_NFCOV) = 0;
    iv(IV_STGLIM) = 2;
    if (box) {
        iv(IV_LSNFREE) = p;
    } else {
        iv(IV_RESTOR) = 0;
        iv(IV_FDH) = 0;
    }
    v(V_STPPAR) = 0;
    v(V_RADIUS) = v(V_LMAX0) / (v(V_PHMXFC) + 1);
    if (box)
        for (int32_t k = 1; k <= p; ++k) {
            PERM()[k - 1] = k;
            if (b[2 * (k - 1)] > b[2 * (k - 1) + 1]) {
                iv(IV_STATUS) = 82;
                return;
            }
        }
    iv(IV_MODEL) = iv(IV_INITS) <= 1 ? 1 : 2;
    if (iv(IV_INITS) == 0 || iv(IV_INITS) > 2) std::fill(S(), S() + pp, 0.0);
    iv(IV_STATUS) = 1;
    if (!box && iv(IV_IPIVOT) > 0)
        for (int32_t k = 1; k <= p; ++k) iv(iv(IV_IPIVOT) + k - 1) = k;
    hand_out();
    return;

active_set: {
    // Parameters held at a bound move behind the free ones, R and Q'r
    // following them; w(1..p) keeps the old gradient for the secant update.
    int32_t *perm = PERM();
    const int32_t *previous = TPERM();  // inverse of the previous pass's perm
    const int32_t m = iv(IV_LSNFREE), with_qtr = iv(IV_QTR) > 0 ? -1 : 0;
    int32_t nfree = p;
    for (int32_t k = p; k >= 1; --k) {
        const int32_t j = perm[k - 1];
        if (bounded::held(b, j, x, g)) {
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
    v(V_DGNORM) = bounded::free_gradient_norm(p_, nfree, perm, g, d, DG());
}

first_gradient:
    if (iv(IV_CNVCOD) != 0) goto covariance;
    if (iv(IV_MODE) == 0) goto secant;
    if (box) v(V_F0) = v(V_F);
    iv(IV_MODE) = 0;
    if (iv(IV_INITS) <= 2) {
        iv(IV_STATUS) = 2;
        goto iteration_limit;
    }
    iv(IV_XIRC) = iv(IV_COVREQ);
    iv(IV_COVREQ) = iv(IV_INITS) > 3 ? 1 : -1;
    iv(IV_CNVCOD) = 70;
    goto difference;

assess:
    v(V_RELDX) = drldst_(p_, d, x, X0());
    da7sst_(iv_, liv, lv, v_);
    switch (iv(IV_RESTOR)) {
    case 0: break;
    case 2: dv7cpy_(p_, SAVED(), STEP()); break;
    case 3:
        dv7cpy_(p_, STEP(), SAVED());
        dv2axy_(p_, x, &unit, STEP(), X0());
        v(V_RELDX) = drldst_(p_, d, x, X0());
        if (!box) iv(IV_RESTOR) = rr;  // in the box the code stays 3
        break;
    default: dv7cpy_(p_, x, X0()); break;
    }
    if (box) dv2axy_(p_, STEP(), &minus, X0(), x);  // the step to the projected point
    sm = iv(IV_MODEL);
    switch (after_assessment(iv_, v_, p_, y, S(), STEP())) {
    case next::accept: goto accept;
    case next::limit: goto evaluation_limit;
    case next::step: goto step;
    case next::stop: return;
    case next::secant: goto secant;
    case next::covariance: goto covariance;
    }

evaluation_limit:
    if (iv(IV_NFCALL) < iv(IV_NFCOV) + iv(IV_MXFCAL)) goto step;
    iv(IV_STATUS) = 9;
    if (v(V_F) >= v(V_F0)) return;
    iv(IV_CNVCOD) = 9;
    goto new_gradient;

step:
    if (iv(IV_MODEL) != 2 && iv(IV_RMAT) > 0 && iv(IV_QTR) > 0) {
        // The Levenberg-Marquardt step, whose work runs on into H.
        if (box)
            dl7msb_(b, d, g, iv.at(IV_IERR), PERM(), SHUFFLE(), ORIGIN(), iv.at(IV_KALM), L(), lv,
                    p_, iv.at(IV_LSNFACT), iv.at(IV_LSNFREE), QTR(), R(), STEP(), DPERM(), DG(),
                    v_, W(), W() + p, x, X0());
        else
            dl7mst_(d, g, iv.at(IV_IERR), iv.at(iv(IV_IPIVOT)), iv.at(IV_KALM), p_, QTR(), R(),
                    STEP(), v_, W());
        stale();
        iv(IV_KAGQT) = -1;
    } else {
        // The trust-region step on the scaled Hessian A (+ S).
        int32_t nfree = box ? iv(IV_LSNFREE) : p;  // free parameters
        if (iv(IV_H) <= 0) {
            iv(IV_H) = std::abs(iv(IV_H));
            iv(IV_FDH) = 0;
            if (!box) {
                const double t1 = iv(IV_MODEL) == 2 ? 1.0 : 0.0;
                const double *A = iv(IV_GNH) > 0 ? v.at(iv(IV_GNH)) : H();
                if (iv(IV_GNH) <= 0) dl7sqr_(p_, H(), R());
                double *h = H();
                const double *s = S();
                for (int32_t i = 1; i <= p; ++i)
                    for (int32_t k = 1; k <= i; ++k) {
                        long ik = port::packed(i, k) - 1;
                        h[ik] = (A[ik] + t1 * s[ik]) / (d[i - 1] * d[k - 1]);
                    }
                iv(IV_KAGQT) = -1;
            } else if (nfree > 0) {
                // The leading nfree block, in the order of perm.
                i7copy_(p_, TPERM(), PERM());
                double *h = H();
                if (iv(IV_GNH) > 0) {
                    dv7cpy_(&pp, h, v.at(iv(IV_GNH)));
                    ds7ipr_(p_, TPERM(), h);
                } else {
                    dl7sqr_(&nfree, h, R());
                }
                if (iv(IV_MODEL) != 1) {
                    dv7cpy_(&pp, L(), S());
                    ds7ipr_(p_, TPERM(), L());
                    const int32_t free_pp = nfree * (nfree + 1) / 2;
                    dv2axy_(&free_pp, h, &unit, L(), h);
                }
                std::copy(d, d + p, DPERM());
                dv7ipr_(p_, PERM(), DPERM());
                ds7dmp_(&nfree, h, h, DPERM(), &minus1);
                iv(IV_KAGQT) = -1;
            }
        }
        if (box)
            dg7qsb_(b, d, H(), g, TPERM(), SHUFFLE(), ORIGIN(), iv.at(IV_KAGQT), L(), lv, p_,
                    iv.at(IV_LSNFACT), &nfree, STEP(), DPERM(), DG(), v_, W(), x, X0());
        else
            dg7qts_(d, DG(), H(), iv.at(IV_KAGQT), L(), p_, STEP(), v_, W());
        if (iv(IV_KALM) > 0) iv(IV_KALM) = 0;
    }
    if (port::assess_untried_step(iv, v, rr)) goto assess;
    dv2axy_(p_, x, &unit, STEP(), X0());
    iv(IV_NFCALL) += 1;
    iv(IV_STATUS) = 1;
    hand_out();
    return;

accept:
    iv(IV_COVMAT) = 0;
    iv(IV_REGD) = 0;
    if (iv(IV_IRC) == 3) {
        times_a(T(), STEP());
        if (sm != 1) {
            ds7lvm_(q, W(), S(), STEP());
            dv2axy_(q, T(), &unit, W(), T());
        }
    }
new_gradient:
    iv(IV_NGCALL) += 1;
    dv7cpy_(p_, W(), g);

request_gradient:
    iv(IV_STATUS) = 2;
    iv(IV_TOOBIG) = 0;
    if (box) {
        // perm is the identity until the next active-set pass, which
        // compares with its inverse kept here.
        i7pnvr_(p_, TPERM(), PERM());
        for (int32_t k = 1; k <= p; ++k) PERM()[k - 1] = k;
        hand_out();
    }
    return;

secant: {
    double *w = W();
    double *t = T();
    dv2axy_(p_, w, &minus, w, g);  // w = g - w
    if (iv(IV_IRC) == 3) port::gradient_tests(v, p_, d, g, w, t, STEP());
    dv2axy_(q, y, &minus, y, g);  // y = g - y
    ds7lvm_(q, t, S(), STEP());
    double a = std::fabs(dd7tpr_(q, STEP(), t)), c = std::fabs(dd7tpr_(q, STEP(), y));
    v(V_SIZE) = c < a ? c / a : 1.0;
    times_a(w, STEP());
    dv2axy_(q, w, &unit, y, w);
    // In the box the x0 block serves as the update's work vector (x0 is
    // set afresh by the next iteration).
    ds7lup_(S(), v.at(V_COSMIN), nsec, v.at(V_SIZE), STEP(), t, box ? X0() : w, w, v.at(V_WSCALE),
            y);
    iv(IV_STATUS) = 2;
}

iteration_limit:
    if (iv(IV_NITER) >= iv(IV_MXITER)) {
        iv(IV_STATUS) = 10;
        return;
    }

new_iteration:
    start_iteration(iv_, v_, p_, d, STEP(), X0(), x);
    goto evaluation_limit;

covariance:
    if (iv(IV_RDREQ) != 0 && iv(IV_FDH) == 0 && iv(IV_CNVCOD) < 7 && iv(IV_REGD) <= 0 &&
        iv(IV_COVMAT) <= 0) {
        if (std::abs(iv(IV_COVREQ)) < 3) {
            if (iv(IV_RESTOR) == 0) iv(IV_RESTOR) = 2;
            goto difference;
        }
        if (box) {
            // No factor in the box: H = A is left for whoever wants it.
            iv(IV_FDH) = std::abs(iv(IV_H));
            stale();
            if (iv(IV_GNH) > 0)
                dv7cpy_(&pp, H(), v.at(iv(IV_GNH)));
            else
                dl7sqr_(p_, H(), R());
            goto exit;
        }
        stale();
        if (iv(IV_RMAT) > 0) {
            dv7cpy_(&pp, L(), R());
            v(V_FSAVE) = 0;
            goto condition;
        }
        iv(IV_FDH) = std::abs(iv(IV_H));
        dv7cpy_(&pp, H(), v.at(iv(IV_GNH)));
        goto factor;
    }
exit:
    iv(IV_MODE) = 0;
    iv(IV_STATUS) = iv(IV_CNVCOD);
    iv(IV_CNVCOD) = 0;
    return;

difference:
    if (box)
        df7dhb_(b, d, g, &request, iv_, liv, lv, p_, v_, x);
    else
        df7hes_(d, g, &request, iv_, liv, lv, p_, v_, x);
    switch (request) {
    case 2:
        // A gradient at a difference point; in the box perm keeps the
        // order of R, so that J'J below comes back to natural order.
        iv(IV_NGCOV) += 1;
        iv(IV_NGCALL) += 1;
        iv(IV_NFGCAL) = iv(IV_NGCOV) + iv(IV_NFCALL);
        iv(IV_STATUS) = 2;
        hand_out();
        return;
    case 3: goto factor;
    default:
        iv(IV_NFCOV) += 1;
        iv(IV_NFCALL) += 1;
        iv(IV_STATUS) = 1;
        hand_out();
        return;
    }

factor:
    if (iv(IV_FDH) <= 0) goto exit;
    if (iv(IV_CNVCOD) == 70) {
        // The first S: the difference Hessian less J'J (in the box, with
        // the rows and columns of fixed parameters cleared).
        iv(IV_CNVCOD) = 0;
        iv(IV_MODE) = 0;
        iv(IV_NFCOV) = 0;
        iv(IV_NGCOV) = 0;
        iv(IV_COVREQ) = iv(IV_XIRC);
        double *s = S();
        const double *h = v.at(iv(IV_FDH));
        if (box) {
            double *a = L();
            if (iv(IV_GNH) > 0) {
                dv7cpy_(&pp, a, v.at(iv(IV_GNH)));
            } else {
                dl7sqr_(p_, a, R());
                i7pnvr_(p_, SHUFFLE(), PERM());
                ds7ipr_(p_, SHUFFLE(), a);
            }
            for (int32_t i = 0; i < pp; ++i) s[i] = h[i] - a[i];
            for (int32_t i = 1; i <= p; ++i) {
                if (!fixed(i)) continue;
                for (int32_t k = 1; k <= p; ++k)
                    s[port::packed(std::max(i, k), std::min(i, k)) - 1] = 0;
            }
        } else if (iv(IV_GNH) > 0) {
            const double *A = v.at(iv(IV_GNH));
            for (int32_t i = 0; i < pp; ++i) s[i] = h[i] - A[i];
        } else {
            dl7sqr_(p_, s, R());
            for (int32_t i = 0; i < pp; ++i) s[i] = h[i] - s[i];
        }
        iv(IV_STATUS) = 2;
        goto iteration_limit;
    }
    if (box) goto exit;  // the box prepares no covariance factor
    {
        int32_t irc = 0;
        dl7srt_(&one, p_, L(), v.at(iv(IV_FDH)), &irc);
        iv(IV_FDH) = -1;
        v(V_FSAVE) = 0;
        if (irc != 0) goto exit;
    }

condition: {
    iv(IV_FDH) = -1;
    double t = dl7svn_(p_, L(), STEP(), W());
    if (t > 0) {
        double u = dl7svx_(p_, L(), STEP(), W());
        v(V_FSAVE) = t / u;
        const int32_t four = 4;
        iv(IV_FDH) = t / u > dr7mdc_(&four) ? 1 : -1;
    }
    goto exit;
}
}

}  // namespace nl2sol

extern "C" void dg7lit_(double *d, double *g, int32_t *iv, const int32_t *liv,
                        const int32_t *lv, const int32_t *p, const int32_t *nsec, double *v,
                        double *x, double *y) {
    nl2sol::g7lit(nullptr, d, g, iv, liv, lv, p, nsec, v, x, y);
}
