// Backfitting of additive models with smoothing-spline terms.  The
// parametric columns (each smooth term's own variable among them) carry the
// constant and the linear trends; each term's smooth is the nonlinear part
// of a cubic smoothing spline on the distinct values of its variable, so
// the smooths hold no constant and no linear trend.
#include "stats/smooth/backfitting.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "stats/smooth/local_scoring.h"
#include "stats/smooth/loess_terms.h"
#include "stats/smooth/smoothing_spline.h"

// Fits a weighted additive model by alternating a least-squares fit on the columns of x with one
// smooth per term until the smooths settle. The entries bakfit_ and baklo_ cut up the caller's
// work space and repeat whole fits through run_passes while S asks for more; backf1_ and baklo0_
// check the indices, build the terms' smoother and hand it to backfit::run, which owns the sweeps.
// Spline terms go through splsm_, loess terms through loess_term_smooth. The decomposition is kept
// in the caller's arrays and is made again only when the shared rank is 0.
KELB_ARG_SIGNATURES(smooth_backfitting_signatures) = {
    {"pack", "n:int ndist:int match:int[n] values:dbl[n] sums:dbl[ndist+1]"},
    {"unpack", "n:int ndist:int match:int[n] values:dbl[ndist+1] out:dbl[n]"},
    {"suff", "n:int ndist:int match:int[n] x:dbl[n] y:dbl[n] w:dbl[n] xs:dbl[ndist+1] ys:dbl[ndist+1] "
             "ws:dbl[ndist+1] work:any"},
    {"wmean", "n:int y:dbl[n] w:dbl[n]"},
    {"dwrss", "n:int y:dbl[n] eta:dbl[n] w:dbl[n]"},
    {"splsm", "x:dbl[n] y:dbl[n] w:dbl[n] n:int match:int[n] ndist:int spar:dbl[1] df:dbl[1] smooth:dbl[n] "
              "mean:dbl[1] var:dbl[n] work:dbl[25*ndist+49] info:int[1]"},
    {"splsm1", "x:dbl[n] y:dbl[n] w:dbl[n] n:int match:int[n] ndist:int spar:dbl[1] df:dbl[1] "
               "mean:dbl[1] xs:dbl[ndist+1] ys:dbl[ndist+1] ws:dbl[ndist+1] sz:dbl[ndist+1] "
               "lev:dbl[ndist+1] work:dbl[20*ndist+44] info:int[1]"},
    {"splsm2", "n:int match:int[n] ndist:int xs:dbl[ndist] ws:dbl[ndist] sz:dbl[ndist+1] "
               "lev:dbl[ndist] df:dbl[1] smooth:dbl[n] var:dbl[ndist]"},
    {"backf1", "x:dbl[n*p] n:int p:int z:dbl[n] w:dbl[n] q:int which:int[q] spar:dbl[q] df:dbl[q] "
               "match:int[n*q] nef:int[q] pfit:dbl[n] smooths:dbl[n*q] eta:dbl[n] beta:dbl[p] "
               "var:dbl[n*q] ivar:int[1] tol:dbl[1] iter:int[1] maxit:int[1] qr:dbl[n*p] qraux:dbl[p] "
               "rank:int[1] qpivot:int[p] partial:dbl[n] old:dbl[n] root:dbl[n] unroot:dbl[n] "
               "shared:dbl[25*n+2*p+49]"},
    {"baklo0", "x:dbl[n*p] n:int p:int q:int z:dbl[n] w:dbl[n] first:int[q] d:int[q] nvar:int[q] "
               "degree:int[q] ndist:int[q] liv:int[q] lv:int[q] nvmax:int[q] span:dbl[q] tol:dbl[1] "
               "match:int[n*q] pfit:dbl[n] smooths:dbl[n*q] eta:dbl[n] beta:dbl[p] var:dbl[n*q] "
               "df:dbl[q] maxit:int[1] iter:int[1] qr:dbl[n*p] qraux:dbl[p] rank:int[1] qpivot:int[p] "
               "iv:int[liv@1:1] v:dbl[lv@1:1] partial:dbl[n] old:dbl[n] root:dbl[n] unroot:dbl[n] "
               "shared:dbl[2*p]"},
    {"bakfit", "callback:lgl[1] x:dbl[ctl@1*ctl@2] ctl:int[7] z:dbl[ctl@1] w:dbl[ctl@1] which:int[ctl@3] "
               "spar:dbl[ctl@3] df:dbl[ctl@3] match:int[ctl@1*ctl@3] nef:int[ctl@3] pfit:dbl[ctl@1] "
               "smooths:dbl[ctl@1*ctl@3] eta:dbl[ctl@1] beta:dbl[ctl@2] var:dbl[ctl@1*ctl@3] tol:dbl[1] "
               "qr:dbl[ctl@1*ctl@2] qraux:dbl[ctl@2] qpivot:int[ctl@2] work:dbl[ctl@3+29*ctl@1+2*ctl@2+49]"},
    // ctl = (n, p, q, iterations out, maximum iterations, rank in/out,
    // lengths of the integer and double loess pools); the per-term table
    // is 8 blocks of q integers, the spans q + 1 doubles (the tolerance last).
    {"baklo", "callback:lgl[1] x:dbl[ctl@1*ctl@2] z:dbl[ctl@1] w:dbl[ctl@1] ctl:int[8] table:int[8*ctl@3] "
              "spans:dbl[ctl@3+1] match:int[ctl@1*ctl@3] pfit:dbl[ctl@1] smooths:dbl[ctl@1*ctl@3] "
              "eta:dbl[ctl@1] beta:dbl[ctl@2] var:dbl[ctl@1*ctl@3] df:dbl[ctl@3] qr:dbl[ctl@1*ctl@2] "
              "qraux:dbl[ctl@2] qpivot:int[ctl@2] iv:int[ctl@7] v:dbl[ctl@8] work:dbl[4*ctl@1+2*ctl@2]"},
};

// A match number outside 1..ndist + 1 would index past the sums.
void check_match_numbers(long n, long ndist, const int32_t *match) {
    // The numbers are one-based, and ndist + 1 is allowed because it stands for an observation
    // left out. With ndist 3, the numbers 1 to 4 pass and 0 or 5 stop the call before anything is
    // indexed.
    evaluator_record *ev = S_evaluator;
    if (ndist < 1 || ndist > n) s_error(ev, "%ld distinct values for %ld observations", ndist, n);
    for (long i = 0; i < n; i++)
        if (match[i] < 1 || match[i] > ndist + 1)
            s_error(ev, "match number %ld of observation %ld is outside 1..%ld", static_cast<long>(match[i]),
                    i + 1, ndist + 1);
}

extern "C" {

// Clears ndist + 1 slots, not ndist, so sums needs that much room. With ndist 2, match (1, 2, 1,
// 3) and values (5, 7, 1, 9) the sums are (6, 7, 9), the 9 coming from a left-out observation.
void pack_(const int32_t *n, const int32_t *ndist, const int32_t *match, const double *values, double *sums) {
    check_match_numbers(*n, *ndist, match);
    std::fill(sums, sums + *ndist + 1, 0.0);
    for (long i = 0; i < *n; i++) sums[match[i] - 1] += values[i];
}

void unpack_(const int32_t *n, const int32_t *ndist, const int32_t *match, double *values, double *out) {
    check_match_numbers(*n, *ndist, match);
    // Left-out observations read slot ndist + 1, so zeroing it gives them 0 in out. This writes
    // into the caller's values, which must therefore have the extra slot whenever ndist < n.
    if (*ndist < *n) values[*ndist] = 0;
    for (long i = 0; i < *n; i++) out[i] = values[match[i] - 1];
}

void suff_(const int32_t *n, const int32_t *ndist, const int32_t *match, const double *x, const double *y,
           const double *w, double *xs, double *ys, double *ws, double *) {
    check_match_numbers(*n, *ndist, match);
    const long nd = *ndist;
    std::fill(xs, xs + nd + 1, 0.0);
    std::fill(ys, ys + nd + 1, 0.0);
    std::fill(ws, ws + nd + 1, 0.0);
    for (long i = 0; i < *n; i++) {
        const long k = match[i] - 1;
        // Overwritten, not summed: observations sharing a match number are taken to share their x,
        // and the last one stands. A number that no observation carries leaves its abscissa at 0.
        xs[k] = x[i];
        ys[k] += w[i] * y[i];
        ws[k] += w[i];
    }
    // Turns the weighted sums into means, with a guard against division by zero. Responses 2 and 6
    // with weights 1 and 3 give 20 / 4 = 5 at summed weight 4.
    for (long k = 0; k <= nd; k++) ys[k] = ws[k] > 0 ? ys[k] / ws[k] : 0;
}

double wmean_(const int32_t *n, const double *y, const double *w) {
    double sw = 0, swy = 0;
    for (long i = 0; i < *n; i++) sw += w[i], swy += w[i] * y[i];
    return sw > 0 ? swy / sw : 0;
}

// Besides residuals, the sweeps use it on the old and new values of a smooth, where it gives the
// weighted mean square change.
double dwrss_(const int32_t *n, const double *y, const double *eta, const double *w) {
    double sw = 0, s = 0;
    for (long i = 0; i < *n; i++) {
        const double e = y[i] - eta[i];
        sw += w[i], s += w[i] * e * e;
    }
    return sw > 0 ? s / sw : 0;
}

// Runs before splsm2_ and leaves in xs, ws, sz and lev what that stage needs. The match numbers
// must follow increasing x, since the first and last distinct values are taken as the ends of the
// range.
void splsm1_(const double *x, const double *y, const double *w, const int32_t *n,
             const int32_t *match, const int32_t *ndist, double *spar, double *df, double *mean,
             double *xs, double *ys, double *ws, double *sz, double *lev, double *work,
             int32_t *info) {
    const long nd = *ndist;
    if (nd < 4) s_error(S_evaluator, "a smooth term needs at least 4 distinct values, not %ld", nd);
    double *knots = work;
    suff_(n, ndist, match, x, y, w, xs, ys, ws, nullptr);
    // Mapping to [0, 1] makes the fit independent of the units of x. Values 10, 12, 15 and 20
    // become 0, 0.2, 0.5 and 1. Slot ndist + 1 is not mapped and takes no part in the fit.
    const double lo = xs[0], range = xs[nd - 1] - xs[0];
    for (long k = 0; k < nd; k++) xs[k] = (xs[k] - lo) / range;
    int32_t count;
    sknotl_(xs, ndist, knots, &count);
    // A cubic B-spline basis has four fewer coefficients than knots, and m sizes every array
    // carved out below.
    const int32_t m = count - 4;
    // With every distinct value a knot, count is nd + 6 and m is nd + 2. The knots take nd + 6
    // doubles, and the coefficients, band, abd, p1ip and p2ip take 1, 9, 4, 4 and 1 times m, which
    // adds up to the 20 nd + 44 of the work space. The last array has only m because its leading
    // dimension ldnk is 1.
    double *coef = knots + nd + 6, *band = coef + m;
    double *abd = band + 9 * m, *p1ip = abd + 4 * m, *p2ip = p1ip + 4 * m;
    // A given penalty is used as it is, with the leverages computed (the df
    // criterion at offset 0); none searches by df matching or by CV.
    const int32_t given = *spar != 0 ? 1 : 0, icrit = given || *df != 0 ? 3 : 2;
    // The df of a term leaves out the constant, while the criterion counts the whole trace of the
    // smoother, hence the + 1: a target of 4 searches for a trace of 5. The lower search bound
    // lies above 0, so a penalty found by the search can't be mistaken for the 0 that asks for
    // one.
    const double dofoff = given ? 0 : *df + 1, penalt = 1, lspar = 1e-10, uspar = 1.5, tol = 1e-3;
    const int32_t ld4 = 4, ldnk = 1;
    // Zero makes sbart_ build its Gram and penalty bands on this call; they depend on the weights
    // and knots and are not carried over from an earlier one.
    int32_t isetup = 0;
    double crit = 0, ratio = 0;
    sbart_(&penalt, &dofoff, xs, ys, ws, ndist, knots, &m, coef, sz, lev, &crit, &icrit, spar, &given, &lspar, &uspar,
           &tol, &isetup, band, band + m, band + 2 * m, band + 3 * m, band + 4 * m, band + 5 * m, band + 6 * m,
           band + 7 * m, band + 8 * m, abd, p1ip, p2ip, &ld4, &ldnk, info, &ratio);
    *mean = wmean_(n, y, w);
}

// Must run exactly once after each splsm1_, because it squares ws and takes the line off sz in
// place; a second run on the same arrays would work from wrong weights.
void splsm2_(const int32_t *n, const int32_t *match, const int32_t *ndist, const double *xs,
             double *ws, double *sz, const double *lev, double *df, double *smooth, double *var) {
    const long nd = *ndist;
    double W = 0, xbar = 0, mf = 0;
    for (long k = 0; k < nd; k++) {
        if (ws[k] > 0) ws[k] *= ws[k];  // back from the root weights of the fit
        W += ws[k], xbar += ws[k] * xs[k], mf += ws[k] * sz[k];
    }
    // c and v become the weighted covariance of the fit with x and the weighted variance of x, so
    // c / v is the slope of the fit's line. The fit need not be centred for c, as the weighted
    // deviations d sum to zero.
    double c = 0, v = 0;
    if (W > 0) {
        xbar /= W, mf /= W;
        for (long k = 0; k < nd; k++) {
            const double d = xs[k] - xbar;
            c += ws[k] * d * sz[k], v += ws[k] * d * d;
        }
        c /= W, v /= W;
    }
    double dof = 0;
    for (long k = 0; k < nd; k++) {
        // The leverage over the weight is the variance factor of the whole spline; the other two
        // parts are those of the constant and the slope of the weighted line, which the parametric
        // columns carry. Distinct values without weight get 0.
        var[k] = ws[k] > 0 ? lev[k] / ws[k] - 1 / W - (xs[k] - xbar) * (xs[k] - xbar) / (W * v) : 0;
        // Each of the two line parts sums to 1 under the weights, so dof ends as the trace less 2
        // and adding 1 restores the slope. A trace of 5 gives dof 3 and a df of 4, matching the
        // offset used by the search in splsm1_.
        dof += ws[k] * var[k];
        sz[k] = sz[k] - mf - (xs[k] - xbar) * c / v;
    }
    *df = dof + 1;
    // sz has ndist + 1 slots, and unpack_ uses the last one to give left-out observations a smooth
    // of 0.
    unpack_(n, ndist, match, sz, smooth);
}

// Five arrays of nd + 1 and the 20 nd + 44 doubles of the first stage make up the 25 nd + 49 of
// work. When the fit fails, smooth, var and df stay as they were, but mean is set all the same.
void splsm_(const double *x, const double *y, const double *w, const int32_t *n, const int32_t *match,
            const int32_t *ndist, double *spar, double *df, double *smooth, double *mean, double *var, double *work,
            int32_t *info) {
    const long nd = *ndist;
    double *xs = work, *ys = xs + nd + 1, *ws = ys + nd + 1, *sz = ws + nd + 1, *lev = sz + nd + 1;
    splsm1_(x, y, w, n, match, ndist, spar, df, mean, xs, ys, ws, sz, lev, lev + nd + 1, info);
    if (*info == 0) splsm2_(n, match, ndist, xs, ws, sz, lev, df, smooth, var);
}

}  // extern "C"

namespace {

// The smoother of the terms of one backfit: smooth() takes term j's partial
// residual to its new smooth f at sweep iter (1 on the first) and returns
// the mean that the parametric fit absorbs; finish() runs after the sweeps.
struct term_smoother {
    virtual ~term_smoother() = default;
    // On entry f still holds the previous smooth and old is a copy of it, so an implementation
    // that can't fit may leave or restore f. The returned mean must not also be part of f, or it
    // would be counted twice.
    virtual double smooth(long j, long iter, const double *partial, double *f, const double *old) = 0;
    virtual void finish() {}
};

// One backfit: the fields name the caller's arrays (column-major, n rows).
// The sweeps are the same for every kind of term; the terms' smoother is
// handed in.
struct backfit {
    const double *x;
    long n, p, q;
    const double *z, *w;
    double *pfit, *smooths, *eta, *beta;
    double tol;
    long maxit;
    double *qr, *qraux;
    int32_t *rank, *qpivot;
    // The shared area serves weighted_qr before the sweeps and then each spline fit in turn, so
    // nothing in it survives from one use to the next.
    double *partial, *old, *root, *unroot, *shared;

    long run(term_smoother &terms);
};

// During the sweeps eta holds only the sum of the smooths and pfit the parametric part; the two
// are joined in eta after the last sweep. The smooths passed in are the starting point, so a
// repeated call goes on from the earlier fit.
long backfit::run(term_smoother &terms) {
    // Without smooth terms a single least-squares fit is already the answer, whatever limit the
    // caller gave.
    if (q == 0) maxit = 1;
    const int32_t ni = static_cast<int32_t>(n);
    if (*rank == 0) {
        weighted_qr(x, n, p, w, root, unroot, qr, qraux, qpivot, rank, shared);
    } else {
        // A nonzero rank means that qr, qraux and qpivot already hold the decomposition for these
        // same x and w; only the root weights must be formed again. The reciprocal is 0 where the
        // weight is not positive, which avoids a division by zero.
        for (long i = 0; i < n; i++) {
            root[i] = w[i] > 0 ? std::sqrt(w[i]) : 0;
            unroot[i] = w[i] > 0 ? 1 / root[i] : 0;
        }
    }
    std::vector<double> b(std::max<long>(p, 1), 0.0), fitted(n), effects(n), unused(n);
    for (long i = 0; i < n; i++) {
        eta[i] = 0;
        for (long j = 0; j < q; j++) eta[i] += smooths[i + j * n];
    }
    long iter = 0;
    // Starts at 1 so that the loop is entered for any tolerance below 1.
    double change = 1;
    while (change > tol && iter < maxit) {
        iter++;
        double delta = 0;
        // The decomposition is that of the rows scaled by the root weights, so the response left
        // by the smooths is scaled the same way.
        for (long i = 0; i < n; i++) partial[i] = (z[i] - eta[i]) * root[i];
        // This dqrsl_ job code asks for the coefficients and the fitted values. The effects are
        // formed on the way and need their own array, while the outputs not asked for share one.
        const int job = 101;
        int status = 0;
        dqrsl_(qr, &ni, &ni, rank, qraux, partial, unused.data(), effects.data(), b.data(), unused.data(), fitted.data(), &job,
               &status);
        // Undoes the scaling. Rows without weight come out as 0 here and get their real parametric
        // fit after the sweeps.
        for (long i = 0; i < n; i++) pfit[i] = fitted[i] * unroot[i];
        for (long j = 0; j < q; j++) {
            double *f = smooths + j * n;
            std::copy(f, f + n, old);
            // Takes off everything but the term's own smooth. With z 10, pfit 6 and eta 3, of
            // which f is 1, the term is given 10 - 6 - 3 + 1 = 2.
            for (long i = 0; i < n; i++) partial[i] = z[i] - pfit[i] - eta[i] + f[i];
            const double mean = terms.smooth(j, iter, partial, f, old);
            // Both updates happen before the next term is smoothed, so each term sees the newest
            // state of the others and a residual from which this mean is already gone.
            for (long i = 0; i < n; i++) eta[i] += f[i] - old[i], pfit[i] += mean;
            delta += dwrss_(&ni, old, f, w);
        }
        // The change relative to the size of the smooths, both as weighted
        // means: dwrss_ divides by the total weight, so the sum of squares
        // of eta must too, or the test loosens as the data grow.
        double ss = 0, sw = 0;
        // A summed change of 0.0004 against a mean square of 4 gives sqrt(0.0001) = 0.01. When eta
        // is zero throughout, the change is set to 0, which avoids the division and ends the loop.
        for (long i = 0; i < n; i++) ss += w[i] * eta[i] * eta[i], sw += w[i];
        change = ss > 0 ? std::sqrt(delta / (ss / sw)) : 0;
    }
    std::fill(beta, beta + p, 0.0);
    // The coefficients come in pivoted order. With qpivot (2, 1, 3) and rank 2, b[0] goes to
    // column 2, b[1] to column 1, and column 3 keeps the 0 of a column found dependent.
    for (long k = 0; k < *rank; k++) beta[qpivot[k] - 1] = b[k];
    for (long i = 0; i < n; i++) {
        // These rows took no part in the fit, so their parametric value is predicted from their
        // row of x and the coefficients.
        if (w[i] <= 0) {
            double s = 0;
            for (long j = 0; j < p; j++) s += x[i + j * n] * beta[j];
            pfit[i] = s;
        }
        eta[i] = pfit[i];
        for (long j = 0; j < q; j++) eta[i] += smooths[i + j * n];
    }
    terms.finish();
    return iter;
}

// Smoothing-spline terms: each smooths its variable's column of X.
struct spline_terms : term_smoother {
    const double *x;
    long n;
    const double *w;
    const int32_t *which, *match, *nef;
    double *spar, *df, *var, *shared;
    // Variance factors per distinct value, one vector a term, of n + 1 so that even ndist = n
    // leaves room for the left-out slot.
    std::vector<std::vector<double>> vdist;

    double smooth(long j, long, const double *partial, double *f, const double *old) override {
        const int32_t ni = static_cast<int32_t>(n);
        // Cleared on every sweep, so the factors that remain belong to the last one; a term whose
        // last fit failed keeps zeros.
        vdist[j].assign(n + 1, 0.0);
        double mean = 0;
        int32_t info = 0;
        splsm_(x + (which[j] - 1) * n, partial, w, &ni, match + j * n, &nef[j], &spar[j], &df[j], f, &mean,
               vdist[j].data(), shared, &info);
        if (info != 0) {
            // The term keeps the smooth it had; the fit goes on.
            std::copy(old, old + n, f);
            s_warning(S_evaluator, "the smoothing spline of term %ld could not be fitted (band factorisation "
                                   "failed at minor %ld): it keeps its previous smooth",
                      j + 1, static_cast<long>(info));
        }
        return mean;
    }
    void finish() override {
        const int32_t ni = static_cast<int32_t>(n);
        for (size_t j = 0; j < vdist.size(); j++) {
            // Empty when no sweep was made, in which case the caller's var column is left alone.
            if (vdist[j].empty()) continue;
            const int32_t nd = nef[j];
            unpack_(&ni, &nd, match + j * n, vdist[j].data(), var + j * n);
        }
    }
};

// Loess terms: set up on the first sweep of every backfit (the weights may
// have changed), refitted on the stored tree afterwards.  The degrees of
// freedom and variance factors are those of the set-up.
struct loess_terms : term_smoother {
    std::vector<loess_term> terms;
    const double *w;
    double *df, *var;
    // Room for the constant and the nvar coefficients of a term, cleared before each smooth and
    // not read here afterwards.
    std::vector<double> coef;

    double smooth(long j, long iter, const double *partial, double *f, const double *) override {
        const loess_term &t = terms[j];
        coef.assign(t.nvar + 1, 0.0);
        // The second argument is 1 on the first sweep and 2 on all later ones, so sweep 5 passes 2
        // and refits on what the first sweep set up. The returned mean is 0, so pfit changes only
        // through the least-squares step.
        loess_term_smooth(t, static_cast<int>(std::min<long>(iter, 2)), partial, w, &df[j], f, var + j * t.n,
                          coef.data());
        return 0;
    }
};

// Rank 0 is valid and asks for a new decomposition; a rank above p would run past the pivots and
// coefficients.
void check_rank(long rank, long p, const char *who, evaluator_record *ev) {
    if (rank < 0 || rank > p) s_error(ev, "%s: rank %ld for %ld columns", who, rank, p);
}

// The number of smooth terms is not checked, as a model with none is a plain weighted regression.
void check_sizes(long n, long p, const char *who, evaluator_record *ev) {
    if (n < 1 || p < 1)
        s_error(ev, "%s needs observations and parametric columns (n %ld, p %ld)", who, n, p);
}

// With the callback off there is exactly one pass. With it on, there is no limit here: S ends the
// loop by leaving the low bit of flag clear, which is also its value before the call.
void run_passes(const int32_t *callback, long n, double *w, double *z, double *eta, int32_t *rank,
                const std::function<void(long)> &backfit_once) {
    callback_scope scope(*callback != 0);
    const int32_t ni = static_cast<int32_t>(n);
    for (long pass = 0;; pass++) {
        backfit_once(pass);
        if (!*callback) break;
        int32_t flag = 0;
        // z and w are handed over along with eta, so the next pass works from whatever they hold
        // on return.
        vexalnscall_(&ni, &flag, w, z, eta);
        if (!(flag & 1)) break;
        *rank = 0;  // new weights: the decomposition is made again
    }
}

}  // namespace

extern "C" void backf1_(const double *x, const int32_t *n_, const int32_t *p_, const double *z,
                        const double *w, const int32_t *q_, const int32_t *which, double *spar,
                        double *df, const int32_t *match, const int32_t *nef, double *pfit,
                        double *smooths, double *eta, double *beta, double *var, const int32_t *,
                        const double *tol, int32_t *iter, const int32_t *maxit, double *qr,
                        double *qraux, int32_t *rank, int32_t *qpivot, double *partial, double *old,
                        double *root, double *unroot, double *shared) {
    evaluator_record *ev = S_evaluator;
    const long n = *n_, p = *p_, q = *q_;
    check_sizes(n, p, "bakfit", ev);
    // All columns and match numbers are checked before the first sweep, since the sweeps use them
    // as indices and a late error would leave the outputs half updated.
    for (long j = 0; j < q; j++) {
        if (which[j] < 1 || which[j] > p)
            s_error(ev, "the column %ld of smooth term %ld is not among the %ld columns",
                    static_cast<long>(which[j]), j + 1, p);
        check_match_numbers(n, nef[j], match + j * n);
    }
    check_rank(*rank, p, "bakfit", ev);
    backfit bf{x, n, p, q, z, w, pfit, smooths, eta, beta, *tol, *maxit,
               qr, qraux, rank, qpivot, partial, old, root, unroot, shared};
    spline_terms terms;
    terms.x = x, terms.n = n, terms.w = w, terms.which = which, terms.match = match, terms.nef = nef;
    terms.spar = spar, terms.df = df, terms.var = var, terms.shared = shared;
    terms.vdist.resize(q);
    *iter = static_cast<int32_t>(bf.run(terms));
}

extern "C" void bakfit_(const int32_t *callback, const double *x, int32_t *ctl, double *z, double *w,
                        const int32_t *which, double *spar, double *df, const int32_t *match, const int32_t *nef,
                        double *pfit, double *smooths, double *eta, double *beta, double *var, const double *tol,
                        double *qr, double *qraux, int32_t *qpivot, double *work) {
    evaluator_record *ev = S_evaluator;
    const long n = ctl[0], p = ctl[1], q = ctl[2];
    check_sizes(n, p, "bakfit", ev);
    // The q targets come first, then four arrays of n, then the shared area of 25 n + 2 p + 49.
    double *partial = work + q, *old = partial + n, *root = old + n, *unroot = root + n, *shared = unroot + n;
    // Needed because each spline fit overwrites df with the degrees of freedom it reached.
    std::copy(df, df + q, work);  // the targets of this call
    // The 5% is measured against the df reached: for a target of 4, a df of 4.3 is off by 0.3,
    // more than 0.215, and sets the penalty to 0 for a new search, while 4.2 is off by 0.2, within
    // 0.21, and keeps it. A penalty first found by cross-validation has target 0 too and is then
    // held through all passes.
    run_passes(callback, n, w, z, eta, &ctl[6], [&](long pass) {
        // A term whose degrees of freedom drifted by more than 5% from its
        // target under the new weights searches its penalty again; a target
        // of 0 marks a penalty the caller fixed.
        if (pass > 0)
            for (long j = 0; j < q; j++)
                if (work[j] != 0 && std::fabs(work[j] - df[j]) > 0.05 * std::fabs(df[j])) df[j] = work[j], spar[j] = 0;
        backf1_(x, &ctl[0], &ctl[1], z, w, &ctl[2], which, spar, df, match, nef, pfit, smooths, eta,
                beta, var, &ctl[3], tol, &ctl[4], &ctl[5], qr, qraux, &ctl[6], qpivot, partial, old,
                root, unroot, shared);
    });
}

extern "C" void baklo0_(const double *x, const int32_t *n_, const int32_t *p_, const int32_t *q_,
                        const double *z, const double *w, const int32_t *first, const int32_t *d,
                        const int32_t *nvar, const int32_t *degree, const int32_t *ndist,
                        const int32_t *liv, const int32_t *lv, const int32_t *nvmax,
                        const double *span, const double *tol, const int32_t *match, double *pfit,
                        double *smooths, double *eta, double *beta, double *var, double *df,
                        const int32_t *maxit, int32_t *iter, double *qr, double *qraux,
                        int32_t *rank, int32_t *qpivot, int32_t *iv, double *v, double *partial,
                        double *old, double *root, double *unroot, double *shared) {
    evaluator_record *ev = S_evaluator;
    const long n = *n_, p = *p_, q = *q_;
    check_sizes(n, p, "baklo", ev);
    check_rank(*rank, p, "baklo", ev);
    loess_terms terms;
    terms.w = w, terms.df = df, terms.var = var;
    // The terms' loess pools one after the other, and their persistent
    // pieces in storage of this call (every call sets the terms up again).
    long ivused = 0, vused = 0, doubles = 0, ints = 0;
    // The first loop checks the terms and adds up their storage; the second hands out the pieces,
    // which can't be done until the total is known and the vectors are allocated.
    for (long j = 0; j < q; j++) {
        loess_term t;
        t.n = n, t.d = d[j], t.nvar = nvar[j], t.degree = degree[j];
        t.ndist = ndist[j], t.liv = liv[j], t.lv = lv[j], t.nvmax = nvmax[j];
        t.span = span[j], t.match = match + j * n;
        if (first[j] < 1 || t.nvar < 1 || first[j] + t.nvar - 1 > p)
            s_error(ev, "the columns %ld to %ld of loess term %ld are not among the %ld columns",
                    static_cast<long>(first[j]), static_cast<long>(first[j]) + t.nvar - 1, j + 1, p);
        loess_term_check(t, j + 1, ev);
        t.x = x + (first[j] - 1) * n;
        if (t.liv < 1 || t.lv < 1) s_error(ev, "loess term %ld has no loess work space", j + 1);
        // Each term starts where the one before ended: with liv 100 and 150, the second begins at
        // offset 100 and a third would begin at 250.
        t.iv = iv + ivused, t.v = v + vused;
        ivused += t.liv, vused += t.lv;
        doubles += loess_term::persistent_doubles(t.ndist, t.d, t.nvar) + loess_term::scratch_doubles(t.ndist, t.nvar);
        // One integer for the rank and nvar + 1 for the pivots of the constant and the term's
        // columns.
        ints += t.nvar + 2;
        terms.terms.push_back(t);
    }
    std::vector<double> store(doubles);
    std::vector<int32_t> istore(ints);
    double *dp = store.data();
    int32_t *k = istore.data();
    for (loess_term &t : terms.terms) {
        // The pieces laid out here must add up to persistent_doubles, with the scratch area after
        // them; a change of one size needs the same change there, or neighbouring terms would
        // overlap.
        t.points = dp, t.wsum = t.points + t.ndist * t.d, t.root = t.wsum + t.ndist + 1;
        t.unroot = t.root + t.ndist, t.design = t.unroot + t.ndist, t.qraux = t.design + t.ndist * (t.nvar + 1);
        t.scratch = t.qraux + t.nvar + 1;
        dp = t.scratch + loess_term::scratch_doubles(t.ndist, t.nvar);
        t.rank = k, t.pivot = k + 1;
        k += t.nvar + 2;
    }
    backfit bf{x, n, p, q, z, w, pfit, smooths, eta, beta, *tol, *maxit,
               qr, qraux, rank, qpivot, partial, old, root, unroot, shared};
    *iter = static_cast<int32_t>(bf.run(terms));
}

extern "C" void baklo_(const int32_t *callback, const double *x, double *z, double *w, int32_t *ctl,
                       const int32_t *table, const double *spans, const int32_t *match, double *pfit,
                       double *smooths, double *eta, double *beta, double *var, double *df, double *qr,
                       double *qraux, int32_t *qpivot, int32_t *iv, double *v, double *work) {
    evaluator_record *ev = S_evaluator;
    const long n = ctl[0], p = ctl[1], q = ctl[2];
    check_sizes(n, p, "baklo", ev);
    // The pools must hold every term's loess work spaces.
    long ivused = 0, vused = 0;
    // Blocks 6 and 7 of the table hold the integer and double lengths. The totals are compared
    // with the pools before baklo0_ places the terms in them by these same lengths.
    for (long j = 0; j < q; j++) ivused += table[5 * q + j], vused += table[6 * q + j];
    if (ivused > ctl[6] || vused > ctl[7])
        s_error(ev, "baklo: the loess terms need %ld integers and %ld doubles of loess work space, not %ld "
                             "and %ld", ivused, vused, static_cast<long>(ctl[6]), static_cast<long>(ctl[7]));
    double *partial = work, *old = partial + n, *root = old + n, *unroot = root + n, *shared = unroot + n;
    // The pass number is not needed: each backfit starts again at sweep 1, which sets every loess
    // term up under the current weights.
    run_passes(callback, n, w, z, eta, &ctl[5], [&](long) {
        // The table is cut into its eight blocks of q, and the tolerance sits right after the q
        // spans. The iteration limit is ctl[4] and the count returned is ctl[3], passed in that
        // order.
        baklo0_(x, &ctl[0], &ctl[1], &ctl[2], z, w, table, table + q, table + 2 * q, table + 3 * q,
                table + 4 * q, table + 5 * q, table + 6 * q, table + 7 * q, spans, spans + q, match,
                pfit, smooths, eta, beta, var, df, &ctl[4], &ctl[3], qr, qraux, &ctl[5], qpivot, iv,
                v, partial, old, root, unroot, shared);
    });
}
