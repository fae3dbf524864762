// Projection pursuit regression, 0-based here: x(k, j) is x[k + p*j],
// r(i, j) is r[i + q*j], the term arrays a(k, l), b(i, l), f(j, l), t(j, l)
// are column-major with one column per term, sc(j, c) is sc[j + n*(c-1)]
// for the scratch columns named from 1.  Index columns hold j + 1.1 as
// floats and travel through the sort as 32-bit words.
#include "stats/smooth/ppreg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/smooth/smooth_state.h"
#include "stats/smooth/supsmu.h"

// The projection pursuit entries and steps S may call on its own arrays:
// the fits trust the lengths nsmod, nsp and ndp they are given.
KELB_ARG_SIGNATURES(smooth_ppreg_step_signatures) = {
    {"smartr_", "m:int mu:int p:int q:int n:int w:real[n] x:real[p*n] y:real[q*n] ww:real[q] "
                "smod:real[nsmod] nsmod:int sp:real[nsp] nsp:int dp:dbl[ndp] ndp:int "
                "allalpha:real[m*dima*m] dima:int allbeta:real[m*dimb*m] dimb:int esq:real[m] "
                "esqrsp:real[q*m]"},
    {"ppregr_", "m:int mu:int p:int q:int n:int w:real[n] x:real[p*n] y:real[q*n] ww:real[q] "
                "smod:real[nsmod] nsmod:int sp:real[nsp] nsp:int dp:dbl[ndp] ndp:int "
                "allalpha:real[m*dima*m] dima:int allbeta:real[m*dimb*m] dimb:int esq:real[m] "
                "esqrsp:real[q*m] optlevel:int[1] span:real[1] bass:real[1] ierr:int[1]"},
    {"smartc_", "m:int mu:int p:int q:int n:int w:real[n] x:real[p*n] y:real[n] pri:real[1] "
                "cst:real[1] smod:real[nsmod] nsmod:int sp:real[nsp] nsp:int dp:dbl[ndp] ndp:int "
                "optlevel:int[1] span:real[1] bass:real[1] ierr:int[1]"},
    {"oneone_", "start:int[1] p:int n:int w:real[n] sw:real[1] y:real[n] x:real[p*n] a:real[p] "
                "f:real[n] t:real[n] crit:real[1] sc:real[15*n] g:real[3*p] dp:dbl[p*(p+1)/2+6*p]"},
    {"ppder_", "n:int x:real[n] s:real[n] w:real[n] width:real[1] d:real[n] sc:real[3*n]"},
    {"pool_", "n:int x:real[n] y:real[n] w:real[n] width:real[1]"},
    {"ppconjg_", "p:int g:dbl[p*(p+1)/2] c:dbl[p] x:dbl[p] tol:dbl[1] maxpasses:int[1] work:dbl[4*p]"},
    {"ppdir_", "p:int n:int w:real[n] sw:real[1] r:real[n] x:real[p*n] d:real[n] e:real[p] "
               "dp:dbl[p*(p+1)/2+6*p]"},
    {"newb_", "lm:int q:int ww:real[q] b:real[q*lm]"},
    {"fsort_", "lm:int n:int f:real[n*lm] t:real[n*lm] scratch:real[2*n]"},
    {"chkmem_", "given1:int[1] need1:int[1] given2:int[1] need2:int[1] given3:int[1] need3:int[1] "
                "flag:int[1]"},
    {"onetrm_", "start:int[1] p:int q:int n:int w:real[n] sw:real[1] x:real[p*n] r:real[q*n] "
                "ww:real[q] a:real[p] b:real[q] f:real[n] t:real[n] crit:real[1] sc:real[15*n] "
                "g:real[3*p] dp:dbl[p*(p+1)/2+6*p]"},
};

namespace {

// The data of one fit, shared by its stages.
struct pp_fit {
    // m is the largest number of terms and the leading dimension of allalpha and allbeta; the
    // number of terms in use is passed to the steps separately.
    long p, q, n, m;
    const float *w, *x, *ww;
    // Sum of w. The criteria and weighted means of the steps are divided by it.
    float sw;
    float *r, *sc, *bt, *g;  // residuals, scratch columns, trial loadings, direction scratch
    double *dp;
    float *a, *b, *f, *t;    // the model's term arrays
    // Per model size lm: allalpha(l, k, lm) and allbeta(l, i, lm) take the directions and
    // loadings, esq(lm) the criterion. dima and dimb are the middle dimensions the caller
    // declared.
    float *allalpha, *allbeta, *esq;
    long dima, dimb;
    // ridge_term and what it calls work in the columns up to 12, one_term keeps its combined
    // response in 13, and backfit its trial ridge values and projections in 14 and 15. The calls
    // nest, so a step that took a column of its caller would destroy live data.
    float *col(int c) const { return sc + n * (c - 1); }
};

// A fit record over the caller's arrays; what a step does not use is null.
pp_fit over(long m, long p, long q, long n, const float *w, float sw, const float *x, float *r,
            const float *ww, float *a, float *b, float *f, float *t, float *sc, float *bt,
            float *g, double *dp, float *allalpha, long dima, float *allbeta, long dimb,
            float *esq) {
    return pp_fit{p, q, n, m, w, x, ww, sw, r, sc, bt, g, dp, a, b, f, t, allalpha, allbeta, esq,
                  dima, dimb};
}

// Row 4 is stored as 5.1, truncates to 5 and comes back as 4. The fraction keeps the truncation
// away from the edge of a whole number, and a float can tell row numbers apart up to 2^24.
float index_value(long j) { return float(j) + 1.1f; }
long index_of(float v) { return long(v) - 1; }
int32_t *words(float *v) { return reinterpret_cast<int32_t *>(v); }

void sort_with_index(float *v, float *index, long n) {
    // ppsort_ takes the first and last position counted from 1, both included. It carries the
    // index along as opaque words, so words() changes only the pointer type, not the stored bits.
    const int32_t one = 1, last = static_cast<int32_t>(n);
    ppsort_(v, words(index), &one, &last);
}

// Divides v(0..p) by its length (a zero vector becomes the first axis).
void normalise(float *v, long p) {
    double s = 0;
    for (long k = 0; k < p; k++) s += double(v[k]) * v[k];
    // The negated test sends a NaN length the same way as a zero one, so the caller goes on with a
    // usable unit vector. A vector (3, 4) has length 5 and becomes (0.6, 0.8).
    if (!(s > 0)) {
        std::fill(v, v + p, 0.0f);
        v[0] = 1;
        return;
    }
    const float inv = float(1 / std::sqrt(s));
    for (long k = 0; k < p; k++) v[k] *= inv;
}

// Element (i, k) of a packed symmetric matrix.
double packed(const double *G, long i, long k) {
    // Only the upper triangle is stored, column by column, so the indices are swapped to make the
    // first the smaller. Element (2, 0) is read as (0, 2), at 2 * 3 / 2 + 0 = 3.
    if (i > k) std::swap(i, k);
    return G[k * (k + 1) / 2 + i];
}

// Solves G x = c for a packed symmetric G, starting from x = 0. Each pass computes the residual
// afresh and takes at most p conjugate steps, so a further pass restarts from the x reached and
// sheds accumulated rounding. With p = 1, G = 2, c = 6 the residual is -6, h = 36, t = 72, alpha =
// 0.5 and x = 3.
void conjugate_gradients(long p, const double *G, const double *c, double *x, double tol,
                         int32_t maxpasses, double *work) {
    // w1 is the residual G x - c, w2 the search direction, w3 the product G w2 and w4 the x at the
    // start of the pass.
    double *w1 = work, *w2 = work + p, *w3 = work + 2 * p, *w4 = work + 3 * p;
    std::fill(x, x + p, 0.0);
    std::fill(w2, w2 + p, 0.0);
    for (int32_t pass = 1;; pass++) {
        double h = 0, beta = 0;
        for (long i = 0; i < p; i++) {
            w4[i] = x[i];
            double gx = 0;
            for (long k = 0; k < p; k++) gx += packed(G, i, k) * x[k];
            w1[i] = gx - c[i];
            h += w1[i] * w1[i];
        }
        // The residual is exactly zero, as it is at once for c = 0. Going on would give a zero
        // direction and a zero t.
        if (h <= 0) return;
        for (long step = 0; step < p; step++) {
            // beta is 0 on the first step of a pass, so the direction starts as the plain negative
            // residual, whatever w2 still holds from the pass before.
            for (long i = 0; i < p; i++) w2[i] = beta * w2[i] - w1[i];
            double t = 0;
            for (long i = 0; i < p; i++) {
                double s = 0;
                for (long k = 0; k < p; k++) s += packed(G, i, k) * w2[k];
                w3[i] = s;
                // Aborts when the decimal exponents of the two factors add up to more than 36.
                // Zero factors are kept out because the logarithm of zero is infinite and cannot
                // be converted to long.
                if (w2[i] != 0 && s != 0 &&
                    long(std::log10(std::fabs(w2[i]))) + long(std::log10(std::fabs(s))) > 36)
                    rtl_abort("overflow--try different values for maxterm and/or minterm");
                t += s * w2[i];
            }
            // The direction has no curvature in G, and alpha below divides by t. The user is told
            // and a tiny divisor takes its place.
            if (t == 0) {
                rtl_line(2, "check that the number of model parameters makes", -1);
                rtl_line(2, "  sense for your data", -1);
                t = 1.0e-34;
            }
            const double alpha = h / t;
            double s = 0;
            for (long i = 0; i < p; i++) {
                x[i] += alpha * w2[i];
                // The residual follows x by the same step along w3, which spares another product
                // with G.
                w1[i] += alpha * w3[i];
                s += w1[i] * w1[i];
            }
            if (s <= 0) break;
            beta = s / h;
            h = s;
        }
        // The largest move of a coordinate over the whole pass decides, not the residual.
        double change = 0;
        for (long i = 0; i < p; i++) change = std::max(change, std::fabs(x[i] - w4[i]));
        if (pass >= maxpasses || change < tol) return;
    }
}

// The direction increment e from residuals r and derivatives d.
void direction(long p, long n, const float *w, float sw, const float *r, const float *x,
               const float *d, float *e, double *dp) {
    // A Gauss-Newton step: near the present direction the fit changes by d(j) x(k, j) when
    // coordinate k moves, so the increment is the weighted regression of r on these products,
    // centred at their means. G receives their covariances and c their covariances with r.
    const pplimits &lim = smooth_st().pplim;
    // e serves as storage for the means until the system is solved. G and c both read it, so the
    // solution goes to z and is copied over e only at the end.
    for (long k = 0; k < p; k++) {
        double s = 0;
        for (long j = 0; j < n; j++) s += double(w[j]) * d[j] * x[k + p * j];
        e[k] = float(s / sw);
    }
    const long m1 = p * (p + 1) / 2;
    // dp is cut into G with p (p + 1) / 2 doubles, c and z with p each, and 4 p for the solver,
    // which is the p (p + 1) / 2 + 6 p that pp_regression asks for. For p = 3 that is 6 + 18 = 24.
    double *G = dp, *c = dp + m1, *z = dp + m1 + p, *work = dp + m1 + 2 * p;
    for (long k = 0; k < p; k++) {
        double s = 0;
        for (long j = 0; j < n; j++) s += double(w[j]) * r[j] * (double(d[j]) * x[k + p * j] - e[k]);
        c[k] = s / sw;
        // Only i <= k is filled; packed() mirrors the rest.
        for (long i = 0; i <= k; i++) {
            double v = 0;
            for (long j = 0; j < n; j++)
                v += double(w[j]) * (double(d[j]) * x[i + p * j] - e[i]) * (double(d[j]) * x[k + p * j] - e[k]);
            G[k * (k + 1) / 2 + i] = v / sw;
        }
    }
    conjugate_gradients(p, G, c, z, lim.cgtol, lim.cgmaxit, work);
    for (long k = 0; k < p; k++) e[k] = float(z[k]);
}

// End of the block of equal values of v starting at j.
long block_end(const float *v, long j, long n) {
    while (j + 1 < n && v[j + 1] == v[j]) j++;
    return j;
}

void merge(float *x, float *y, float *w, long bb, long eb) {
    const float pw = w[bb] + w[eb];
    const float px = (x[bb] * w[bb] + x[eb] * w[eb]) / pw, py = (y[bb] * w[bb] + y[eb] * w[eb]) / pw;
    for (long i = bb; i <= eb; i++) {
        x[i] = px;
        y[i] = py;
        w[i] = pw;
    }
}

// Joins neighbouring blocks of an ascending x until the gaps left are at least width, replacing x
// and y by weighted means. For x = 0, 1, 1.5 with unit weights and width 2, the first block waits
// because 0.5 is less than 1; then 1 and 1.5 join to 1.25, and looking back joins 0 as well,
// giving 0.833 with weight 3.
void pool(long n, float *x, float *y, float *w, float width) {
    for (long eb = -1; eb < n - 1;) {
        long bb = eb + 1;
        eb = block_end(x, bb, n);
        if (eb < n - 1 && x[eb + 1] - x[eb] < width) {
            const long br = eb + 1, er = block_end(x, br, n);
            // The next block lies closer to its own right neighbour, so it pairs there first. The
            // present block is not lost: the backward loop below reaches it from the right.
            if (er < n - 1 && x[er + 1] - x[er] < x[eb + 1] - x[eb]) continue;
            eb = er;
            merge(x, y, w, bb, eb);
        }
        // A merge moves the block's mean and can bring it within width of what precedes it, so the
        // look back repeats until the gap is large enough or the start is reached.
        while (bb > 0 && x[bb] - x[bb - 1] < width) {
            long bl = bb - 1;
            while (bl > 0 && x[bl - 1] == x[bb - 1]) bl--;
            bb = bl;
            merge(x, y, w, bb, eb);
        }
    }
}

// Slopes of the smooth s over ascending x, one value for each pooled block: inner blocks use the
// difference between their two neighbours, the end blocks a one-sided one. Blocks at 0, 1, 3 with
// values 0, 2, 4 give slopes 2, 4 / 3 and 1.
void derivative(long n, const float *x, const float *s, const float *w, float width, float *d,
                float *sc) {
    std::fill(d, d + n, 0.0f);
    // All x equal: the zeros just written are the answer, and the spread and slopes need not be
    // formed.
    if (x[n - 1] <= x[0]) return;
    const float scale = quarter_spread(x, n);
    float *px = sc, *ps = sc + n, *pw = sc + 2 * n;
    // pool overwrites its arguments, and the caller still needs x, s and w, so it works on copies
    // in the three columns of sc.
    std::copy(x, x + n, px);
    std::copy(s, s + n, ps);
    std::copy(w, w + n, pw);
    pool(n, px, ps, pw, width * scale * 2);
    // Called only with starts of different blocks; these differ in px, so the divisor is not zero.
    auto slope = [&](long lo, long hi) { return (ps[hi] - ps[lo]) / (px[hi] - px[lo]); };
    long bl = 0, el = block_end(px, 0, n);
    if (el == n - 1) return;  // one group: no slope
    long bc = el + 1, ec = block_end(px, bc, n);
    std::fill(d + bl, d + el + 1, slope(bl, bc));
    // With just two blocks the single slope between them serves both.
    if (ec == n - 1) {
        std::fill(d + bc, d + ec + 1, slope(bl, bc));
        return;
    }
    for (;;) {
        const long br = ec + 1, er = block_end(px, br, n);
        std::fill(d + bc, d + ec + 1, slope(bl, br));
        if (er == n - 1) {
            std::fill(d + br, d + er + 1, slope(bc, br));
            return;
        }
        // The window of three blocks moves right by one; the old right block becomes the centre.
        bl = bc;
        el = ec;
        bc = br;
        ec = er;
    }
}

// Fits one ridge function of the projection a'x to the single response y. It alternates a smooth
// of y over the sorted projections with a direction step from that smooth's derivative, and
// accepts a step only if the criterion falls. f and t come back in observation order, f centred
// and scaled.
void ridge_term(int32_t start, long p, long n, const float *w, float sw, const float *y,
                const float *x, float *a, float *f, float *t, float *crit, float *sc, float *g,
                double *dp) {
    const ppsettings &set = smooth_st().pp;
    const pplimits &lim = smooth_st().pplim;
    const float sml = 1 / set.bigval;
    auto col = [&](int c) { return sc + n * (c - 1); };
    float *g1 = g, *g2 = g + p;
    // Without a starting direction, unit derivatives are used: direction() then solves the linear
    // regression of y on x. A positive start means that a already holds a direction to refine.
    if (start <= 0) {
        if (p <= 1) {
            a[0] = 1;
        } else {
            std::fill(col(2), col(2) + n, 1.0f);
            direction(p, n, w, sw, y, x, col(2), a, dp);
        }
    }
    // With a zero step the first trial is a itself.
    std::fill(g1, g1 + p, 0.0f);
    normalise(a, p);
    *crit = set.bigval;
    float cut = 1;
    const int32_t count = static_cast<int32_t>(n), plain = 1;
    for (int32_t iter = 1;; iter++) {
        const float old = *crit;
        float s;
        for (;;) {
            // The trial is built in g2, so a stays at the last accepted direction until the
            // criterion has improved.
            for (long k = 0; k < p; k++) g2[k] = a[k] + g1[k];
            normalise(g2, p);
            for (long j = 0; j < n; j++) {
                col(1)[j] = index_value(j);
                double v = 0;
                for (long k = 0; k < p; k++) v += double(g2[k]) * x[k + p * j];
                col(11)[j] = float(v);
            }
            sort_with_index(col(11), col(1), n);
            // Response and weight follow the sorted projections through the index column. Weights
            // are raised to at least 1 / bigval, so the smoother is given none that is zero.
            for (long j = 0; j < n; j++) {
                const long o = index_of(col(1)[j]);
                col(2)[j] = y[o];
                col(3)[j] = std::max(w[o], sml);
            }
            ppsupsmu_(&count, col(11), col(2), col(3), &plain, &set.span, &set.bass, col(12), col(4));
            double ss = 0;
            for (long j = 0; j < n; j++)
                ss += double(col(3)[j]) * (col(2)[j] - col(12)[j]) * (col(2)[j] - col(12)[j]);
            s = float(ss / sw);
            if (s < old) break;
            // cut halves each time but multiplies a step that is already shortened, so the step
            // shrinks to 1/2, 1/8, 1/64 of its length. Once cut is below mincut the search ends,
            // with a, f and t as last accepted; a mincut of 1 therefore allows no shortening at
            // all.
            cut *= 0.5f;
            if (cut < lim.mincut) goto finish;
            for (long k = 0; k < p; k++) g1[k] *= cut;
        }
        *crit = s;
        cut = 1;
        std::copy(g2, g2 + p, a);
        // Sorted position j belongs to observation o, so ridge values and projections are put back
        // in the caller's order.
        for (long j = 0; j < n; j++) {
            const long o = index_of(col(1)[j]);
            t[o] = col(11)[j];
            f[o] = col(12)[j];
        }
        // s <= 0 is tested first: past it s is positive and below old, so the division by old is
        // sound. With one predictor there is no direction to improve.
        if (s <= 0 || (old - s) / old < lim.reltol || iter > lim.dirmaxit || p <= 1) break;
        derivative(n, col(11), col(12), col(3), lim.derwidth, col(4), col(5));
        // This must follow the call above, which uses columns 5 to 7 as its scratch. Columns 5 and
        // 6 now take the residuals and the slopes, both in observation order as direction() needs
        // them.
        for (long j = 0; j < n; j++) col(5)[j] = y[j] - f[j];
        for (long j = 0; j < n; j++) col(6)[index_of(col(1)[j])] = col(4)[j];
        direction(p, n, w, sw, col(5), x, col(6), g1, dp);
    }
finish:
    // f leaves with weighted mean 0 and weighted mean square 1. one_term relies on this when it
    // takes the plain mean product of residual and f as the loading. A constant f is left at zero.
    double sm = 0;
    for (long j = 0; j < n; j++) sm += double(w[j]) * f[j];
    const float mean = float(sm / sw);
    double v = 0;
    for (long j = 0; j < n; j++) {
        f[j] -= mean;
        v += double(w[j]) * f[j] * f[j];
    }
    if (v > 0) {
        const float inv = float(1 / std::sqrt(v / sw));
        for (long j = 0; j < n; j++) f[j] *= inv;
    }
}

// One term for all responses: alternates the ridge fit to the combined
// response and the loadings.
void one_term(const pp_fit &z, int32_t start, float *a, float *b, float *f, float *t, float *crit) {
    // z.r is only read here; taking the fitted term off the residuals is the caller's task through
    // add_term.
    const ppsettings &set = smooth_st().pp;
    const pplimits &lim = smooth_st().pplim;
    const long p = z.p, q = z.q, n = z.n;
    float *combined = z.col(13);
    *crit = set.bigval;
    for (int32_t iter = 1;; iter++) {
        const float old = *crit;
        // For fixed loadings the best single response to smooth is the sum of the residuals, each
        // weighted by ww(i) b(i).
        for (long j = 0; j < n; j++) {
            double s = 0;
            for (long i = 0; i < q; i++) s += double(z.ww[i]) * b[i] * z.r[i + q * j];
            combined[j] = float(s);
        }
        float asr;
        // With start 0 only the first pass looks for a direction from scratch; from the second on
        // iter - 1 is at least 1 and the ridge fit continues from the a it left.
        ridge_term(std::max(start, iter - 1), p, n, z.w, z.sw, combined, z.x, a, f, t, &asr, z.sc,
                   z.g, z.dp);
        for (long i = 0; i < q; i++) {
            double s = 0;
            for (long j = 0; j < n; j++) s += double(z.w[j]) * z.r[i + q * j] * f[j];
            // Least squares loading; no divisor but sw is needed because f has mean square 1.
            b[i] = float(s / z.sw);
        }
        double c = 0;
        for (long i = 0; i < q; i++) {
            double s = 0;
            for (long j = 0; j < n; j++) {
                const double e = double(z.r[i + q * j]) - double(b[i]) * f[j];
                s += z.w[j] * e * e;
            }
            c += z.ww[i] * s;
        }
        *crit = float(c / z.sw);
        // With one response the loading only scales the term, so there is nothing to alternate
        // with.
        if (q == 1) return;
        if (iter > lim.sweepmaxit || *crit <= 0 || (old - *crit) / old < lim.reltol) return;
    }
}

// r -= sign·b(·, l) f(·, l).
void add_term(const pp_fit &z, long l, float sign) {
    // A sign of 1 puts the term's contribution back into the residuals, -1 takes it out.
    for (long j = 0; j < z.n; j++)
        for (long i = 0; i < z.q; i++) z.r[i + z.q * j] += sign * z.b[i + z.q * l] * z.f[j + z.n * l];
}

// Starting loadings for term lm, chosen to differ from those of the earlier terms. b must hold lm
// columns with the first lm - 1 filled.
void new_loadings(const pp_fit &z, long lm) {  // lm from 1
    const ppsettings &set = smooth_st().pp;
    const long q = z.q;
    float *b = z.b, *bl = z.b + q * (lm - 1);
    if (q == 1) {
        bl[0] = 1;
        return;
    }
    if (lm == 1) {
        for (long i = 0; i < q; i++) bl[i] = float(i + 1);
        return;
    }
    float total = 0;
    for (long i = 0; i < q; i++) {
        float s = 0;
        for (long l = 0; l < lm - 1; l++) s += std::fabs(b[i + q * l]);
        bl[i] = s;
        total += s;
    }
    // Responses that the earlier terms loaded little start high: absolute sums 3 and 1 with unit
    // weights have total 4 and give 1 and 3.
    for (long i = 0; i < q; i++) bl[i] = z.ww[i] * (total - bl[i]);
    // Goes over at most the last q - 1 earlier terms: for q = 3 and lm = 5 these are terms 3 and
    // 4. A column of zeros is skipped, since its length is a divisor.
    for (long l = std::max(1L, lm - q + 1); l <= lm - 1; l++) {
        const float *prev = b + q * (l - 1);
        double s = 0, u = 0;
        for (long i = 0; i < q; i++) {
            s += double(z.ww[i]) * bl[i] * prev[i];
            u += double(z.ww[i]) * prev[i] * prev[i];
        }
        if (!(u > 0)) continue;
        const float c = float(s / std::sqrt(u));
        for (long i = 0; i < q; i++) bl[i] -= c * prev[i];
    }
    // Loadings that came out all equal, zeros included, are replaced by 1..q, the start of the
    // first term.
    bool flat = true;
    for (long i = 1; i < q; i++) flat = flat && std::fabs(bl[i - 1] - bl[i]) <= 1 / set.bigval;
    if (flat)
        for (long i = 0; i < q; i++) bl[i] = float(i + 1);
}

// Refits the lm terms one after another, each to the residuals of the others, until a sweep gains
// less than reltol. Needs r with all lm terms taken off and *crit as the matching criterion. At
// level 0 it returns at once and records nothing for this size.
void backfit(const pp_fit &z, long lm, int32_t level, float *crit) {
    if (level <= 0) return;
    pplimits &lim = smooth_st().pplim;
    const int32_t dirmaxit = lim.dirmaxit;
    const float mincut = lim.mincut;
    // The limits live in shared state and are put back after the sweeps. Level 1 gives dirmaxit 0,
    // so a term is smoothed once along its present direction; level 2 allows one direction step;
    // mincut 1 rules out shortened steps in both. Level 3 keeps the full limits.
    if (level < 3) {
        lim.mincut = 1;
        lim.dirmaxit = level - 1;
    }
    const long p = z.p, q = z.q, n = z.n;
    float *g3 = z.g + 2 * p, *tf = z.col(14), *tt = z.col(15);
    float old;
    int32_t sweep = 0;
    do {
        sweep++;
        old = *crit;
        for (long l = 0; l < lm; l++) {
            // The refit runs on copies, because one_term overwrites its arguments and the old term
            // must survive a refit that brings no gain.
            std::copy(z.b + q * l, z.b + q * (l + 1), z.bt);
            std::copy(z.a + p * l, z.a + p * (l + 1), g3);
            add_term(z, l, 1);
            float trial;
            one_term(z, 1, g3, z.bt, tf, tt, &trial);
            // A refit is kept only if it beats old, the criterion at the start of the sweep.
            if (trial < old) {
                *crit = trial;
                std::copy(z.bt, z.bt + q, z.b + q * l);
                std::copy(g3, g3 + p, z.a + p * l);
                std::copy(tf, tf + n, z.f + n * l);
                std::copy(tt, tt + n, z.t + n * l);
            } else {
                *crit = old;
            }
            // Takes off whichever version of the term is now stored, so that r again matches the
            // model before the next term is treated.
            add_term(z, l, -1);
        }
    } while (sweep <= lim.sweepmaxit && *crit > 0 && (old - *crit) / old >= lim.reltol);
    lim.dirmaxit = dirmaxit;
    lim.mincut = mincut;
    // The slot of this model size is overwritten when the same size is fitted again, so the last
    // backfit of a size is the one that remains.
    z.esq[lm - 1] = *crit;
    for (long l = 0; l < lm; l++) {
        for (long k = 0; k < p; k++) z.allalpha[l + z.m * (k + z.dima * (lm - 1))] = z.a[k + p * l];
        for (long i = 0; i < q; i++) z.allbeta[l + z.m * (i + z.dimb * (lm - 1))] = z.b[i + q * l];
    }
}

// Adds terms one at a time to the residuals, which must enter as the standardised responses, and
// returns how many it kept, at least one for m >= 1.
long forward(const pp_fit &z, float *crit) {
    const ppsettings &set = smooth_st().pp;
    const pplimits &lim = smooth_st().pplim;
    *crit = set.bigval;
    long lm = 0;
    for (long k = 0; k < z.m; k++) {
        const float old = *crit;
        lm++;
        // The loadings must exist before one_term, which forms its combined response from them.
        new_loadings(z, lm);
        const long l = lm - 1;
        one_term(z, 0, z.a + z.p * l, z.b + z.q * l, z.f + z.n * l, z.t + z.n * l, crit);
        add_term(z, l, -1);
        if (lm == 1) continue;
        if (set.optlevel > 0) {
            // At the largest size the light backfit is left out: fit_core follows with one at the
            // full level.
            if (lm == z.m) return lm;
            backfit(z, lm, 1, crit);
        }
        // Too small a gain ends the growth, but the term that brought it stays in the model.
        if (*crit <= 0 || (old - *crit) / old < lim.reltol) return lm;
    }
    return lm;
}

// Checks the arguments; 0 or the code of the one refused.  The response
// weights of a classification (kind 1) are the fit's own and not checked.
int32_t check(int32_t kind, long m, long mu, long p, long q, long n, const float *w,
              const float *ww) {
    const ppsettings &set = smooth_st().pp;
    if (m < 1) return PP_MAXTERM;
    if (mu < 1 || mu > m) return PP_MINTERM;
    if (p < 1) return PP_PREDICTORS;
    if (q < 1) return PP_RESPONSES;
    if (n < 1) return PP_OBSERVATIONS;
    // Besides its statistical sense this bound keeps fit_core's per-term lists within scratch
    // columns of n floats.
    if (m > n) return PP_TERMS;
    if (set.span < 0) return PP_SPAN;
    if (set.bass < 0 || set.bass > 10) return PP_BASS;
    if (set.optlevel < 0 || set.optlevel > 3) return PP_OPTLEVEL;
    double s = 0;
    if (kind == 0) {
        for (long i = 0; i < q; i++) {
            if (ww[i] < 0) return PP_RESPONSE_WEIGHTS;
            s += ww[i];
        }
        if (!(s > 0)) return PP_RESPONSE_WEIGHTS;
    }
    s = 0;
    // A NaN weight passes the sign test but makes the sum NaN, which the negated test after the
    // loop refuses.
    for (long j = 0; j < n; j++) {
        if (w[j] < 0) return PP_WEIGHTS;
        s += w[j];
    }
    if (!(s > 0)) return PP_WEIGHTS;
    return 0;
}

// Each term becomes a table: projections ascending, ridge values beside;
// scratch holds 2n floats.
void tables(long lm, long n, float *f, float *t, float *scratch) {
    // Sorting t in place loses the observation order, so f is rearranged from a copy through the
    // index. yhat_ depends on the ascending t for its search.
    float *index = scratch, *copy = scratch + n;
    for (long l = 0; l < lm; l++) {
        float *fl = f + n * l, *tl = t + n * l;
        for (long j = 0; j < n; j++) {
            index[j] = index_value(j);
            copy[j] = fl[j];
        }
        sort_with_index(tl, index, n);
        for (long j = 0; j < n; j++) fl[j] = copy[index_of(index[j])];
    }
}

bool workspace_short(long nsmod, long need_smod, long nsp, long need_sp, long ndp, long need_dp) {
    return nsmod < need_smod || nsp < need_sp || ndp < need_dp;
}

} // namespace

namespace {

// The core of a fit on checked arguments: responses y (q, n) for kind 0,
// class labels y(n) as 1..q for kind 1; writes the means yb, the scale ys,
// the terms and their count *terms.  0, or PP_CONSTANT when every response
// is constant (the terms and their count are then not written).
int32_t fit_core(int32_t kind, long m, long mu, long p, long q, long n, const float *w,
                 const float *x, const float *y, const float *ww, float *yb, float *ys, float *a,
                 float *b, float *f, float *t, float *crit, float *r, float *sc, float *bt,
                 float *g, double *dp, float *allalpha, long dima, float *allbeta, long dimb,
                 float *esq, float *esqrsp, float *terms) {
    // Labels are turned into indicators on the fly, so kind 1 needs no q by n array: label 2 reads
    // as 1 for i = 1 and 0 elsewhere.
    auto response = [&](long i, long j) {
        if (kind == 0) return y[i + q * j];
        return long(y[j] + 0.1f) - 1 == i ? 1.0f : 0.0f;
    };
    pp_fit z = over(m, p, q, n, w, 0, x, r, ww, a, b, f, t, sc, bt, g, dp, allalpha, dima, allbeta,
                    dimb, esq);
    double sw = 0;
    for (long j = 0; j < n; j++) sw += w[j];
    z.sw = float(sw);
    double yss = 0;
    for (long i = 0; i < q; i++) {
        double s = 0;
        for (long j = 0; j < n; j++) s += double(w[j]) * response(i, j);
        yb[i] = float(s / sw);
        double v = 0;
        for (long j = 0; j < n; j++) v += double(w[j]) * (response(i, j) - yb[i]) * (response(i, j) - yb[i]);
        yss += ww[i] * v;
    }
    yss /= sw;
    if (!(yss > 0)) return PP_CONSTANT;
    *ys = float(std::sqrt(yss));
    // After this scaling the weighted mean square of the residuals is 1, so criteria read as the
    // share of variance left unexplained.
    for (long j = 0; j < n; j++)
        for (long i = 0; i < q; i++) r[i + q * j] = (response(i, j) - yb[i]) / *ys;
    const int32_t level = smooth_st().pp.optlevel;
    long lm = forward(z, crit);
    if (level > 0) backfit(z, lm, level, crit);
    // From the size forward reached down to mu: rank the terms, record the errors, drop the
    // weakest, refit. If growth stopped at or below mu, the loop runs once and drops nothing.
    for (;;) {
        float *term = z.col(1), *importance = z.col(2);
        for (long l = 0; l < lm; l++) {
            term[l] = index_value(l);
            double s = 0;
            for (long i = 0; i < q; i++) s += double(ww[i]) * std::fabs(b[i + q * l]);
            // Negated so that the ascending sort puts the weakest term last.
            importance[l] = float(-s);
        }
        sort_with_index(importance, term, lm);
        // Residuals are rebuilt from the responses, which removes the rounding left by the many
        // additions and subtractions of terms. esqrsp is the unexplained share of each response's
        // own variance, or 0 for a constant response.
        for (long i = 0; i < q; i++) {
            double sy = 0, sr = 0;
            for (long j = 0; j < n; j++) {
                const double d = response(i, j) - yb[i];
                sy += w[j] * d * d;
                float v = float(d) / *ys;
                for (long l = 0; l < lm; l++) v -= b[i + q * l] * f[j + n * l];
                r[i + q * j] = v;
                sr += double(w[j]) * v * v;
            }
            esqrsp[i + q * (lm - 1)] = sy > 0 ? float(sr * *ys * *ys / sy) : 0.0f;
        }
        if (lm <= mu) break;
        const long l = index_of(term[lm - 1]);
        // The dropped term goes back into the residuals, and the criterion without it becomes the
        // value the backfit has to beat.
        double c = 0;
        for (long j = 0; j < n; j++)
            for (long i = 0; i < q; i++) {
                float &v = r[i + q * j];
                v += b[i + q * l] * f[j + n * l];
                c += double(w[j]) * ww[i] * v * v;
            }
        *crit = float(c / sw);
        // The last term moves into the gap, because the steps expect the terms in columns 0 to lm
        // - 1.
        if (l < lm - 1) {
            const long e = lm - 1;
            std::copy(a + p * e, a + p * (e + 1), a + p * l);
            std::copy(b + q * e, b + q * (e + 1), b + q * l);
            std::copy(f + n * e, f + n * (e + 1), f + n * l);
            std::copy(t + n * e, t + n * (e + 1), t + n * l);
        }
        lm--;
        backfit(z, lm, level, crit);
    }
    // The first 2n floats of the work vector (the residuals and the index
    // column) are free again.
    tables(lm, n, f, t, r);
    *terms = float(lm);
    return 0;
}

// Each fit starts from these values since the limits are shared state that other calls may have
// left different.
void write_limits() { smooth_st().pplim = {20, 20, 0.005f, 0.1f, 0.02f, 0.001f, 1}; }

}  // namespace

int32_t pp_regression(long m, long mu, long p, long q, long n, const float *w, const float *x,
                      const float *y, const float *ww, float *smod, long nsmod, float *sp, long nsp,
                      double *dp, long ndp, float *allalpha, long dima, float *allbeta, long dimb,
                      float *esq, float *esqrsp) {
    write_limits();
    if (const int32_t code = check(0, m, mu, p, q, n, w, ww)) return code;
    // sp holds the residuals (q n), 15 scratch columns of n, the trial loadings (q) and the
    // direction scratch (3 p). The model vector needs the five sizes, q means, the scale, the four
    // term arrays and the criterion.
    if (workspace_short(nsmod, m * (p + q + 2 * n) + q + 7, nsp, (q + 15) * n + q + 3 * p, ndp,
                        p * (p + 1) / 2 + 6 * p))
        return PP_WORKSPACE;
    smod[0] = float(m);
    smod[1] = float(p);
    smod[2] = float(q);
    smod[3] = float(n);
    // With m = 2, p = 3, q = 1, n = 10 the means start at 5, the scale is at 6, a at 7, b at 13, f
    // at 15, t at 35 and the criterion at 55, 56 floats in all. yhat_, gtfun_, gtprms_ and gof_
    // repeat these offsets, so a change of layout must reach them too.
    float *a = smod + q + 6, *b = a + p * m, *f = b + q * m, *t = f + n * m;
    return fit_core(0, m, mu, p, q, n, w, x, y, ww, smod + 5, smod + 5 + q, a, b, f, t,
                    t + n * m, sp, sp + q * n, sp + (q + 15) * n, sp + (q + 15) * n + q, dp,
                    allalpha, dima, allbeta, dimb, esq, esqrsp, smod + 4);
}

namespace {

// The sizes a model vector states, checked against its length.
struct model_header {
    long m, p, q, n, terms;
};

// The length is tested for 7 before the five sizes are read, then against the length these sizes
// imply. The 0.1 guards the truncation of sizes stored as floats.
model_header read_header(const float *smod, long nsmod, const char *damaged) {
    auto whole = [](float v) { return long(v + 0.1f); };
    if (nsmod < 7) rtl_abort(damaged);
    const model_header h{whole(smod[0]), whole(smod[1]), whole(smod[2]), whole(smod[3]), whole(smod[4])};
    if (h.m < 1 || h.p < 1 || h.q < 1 || h.n < 1 || h.terms < 0 || h.terms > h.m ||
        nsmod < h.m * (h.p + h.q + 2 * h.n) + h.q + 7)
        rtl_abort(damaged);
    return h;
}

} // namespace

extern "C" {

void smartr_(const int32_t *m, const int32_t *mu, const int32_t *p, const int32_t *q, const int32_t *n,
             const float *w, const float *x, const float *y, const float *ww, float *smod,
             const int32_t *nsmod, float *sp, const int32_t *nsp, double *dp, const int32_t *ndp,
             float *allalpha, const int32_t *dima, float *allbeta, const int32_t *dimb, float *esq,
             float *esqrsp) {
    // No other call's settings: the defaults of the ppreg function.
    smooth_st().pp = {2, 0.0f, 0.0f, 1.0e20f};
    pp_regression(*m, *mu, *p, *q, *n, w, x, y, ww, smod, *nsmod, sp, *nsp, dp, *ndp, allalpha, *dima,
               allbeta, *dimb, esq, esqrsp);
}

void ppregr_(const int32_t *m, const int32_t *mu, const int32_t *p, const int32_t *q, const int32_t *n,
             const float *w, const float *x, const float *y, const float *ww, float *smod,
             const int32_t *nsmod, float *sp, const int32_t *nsp, double *dp, const int32_t *ndp,
             float *allalpha, const int32_t *dima, float *allbeta, const int32_t *dimb, float *esq,
             float *esqrsp, const int32_t *optlevel, const float *span, const float *bass,
             int32_t *ierr) {
    // Must precede the fit: check() and the fitting steps take these settings from the shared
    // state.
    smooth_st().pp = {*optlevel, *span, *bass, 1.0e20f};
    *ierr = pp_regression(*m, *mu, *p, *q, *n, w, x, y, ww, smod, *nsmod, sp, *nsp, dp, *ndp, allalpha,
                       *dima, allbeta, *dimb, esq, esqrsp);
}

// Runs under whatever settings and limits the shared state holds at the call; the same goes for
// the other single steps below that read them.
void oneone_(const int32_t *start, const int32_t *p, const int32_t *n, const float *w, const float *sw,
             const float *y, const float *x, float *a, float *f, float *t, float *crit, float *sc,
             float *g, double *dp) {
    ridge_term(*start, *p, *n, w, *sw, y, x, a, f, t, crit, sc, g, dp);
}

void ppdir_(const int32_t *p, const int32_t *n, const float *w, const float *sw, const float *r,
            const float *x, const float *d, float *e, double *dp) {
    direction(*p, *n, w, *sw, r, x, d, e, dp);
}

void ppconjg_(const int32_t *p, const double *g, const double *c, double *x, const double *tol,
              const int32_t *maxpasses, double *work) {
    conjugate_gradients(*p, g, c, x, *tol, *maxpasses, work);
}

void onetrm_(const int32_t *start, const int32_t *p, const int32_t *q, const int32_t *n,
             const float *w, const float *sw, const float *x, float *r, const float *ww, float *a,
             float *b, float *f, float *t, float *crit, float *sc, float *g, double *dp) {
    // The model arrays stay null because one_term works on the a, b, f and t it is handed, and
    // only backfit and forward use the trial loadings and the records.
    const pp_fit z = over(0, *p, *q, *n, w, *sw, x, r, ww, nullptr, nullptr, nullptr, nullptr, sc,
                          nullptr, g, dp, nullptr, 0, nullptr, 0, nullptr);
    one_term(z, *start, a, b, f, t, crit);
}

void newb_(const int32_t *lm, const int32_t *q, const float *ww, float *b) {
    // new_loadings reads only q, ww and b of the record, so the rest can be empty.
    const pp_fit z = over(0, 0, *q, 0, nullptr, 0, nullptr, nullptr, ww, nullptr, b, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0,
                          nullptr);
    new_loadings(z, *lm);
}

void fulfit_(const int32_t *lm, const int32_t *level, const int32_t *p, const int32_t *q,
             const int32_t *n, const float *w, const float *sw, const float *x, float *r,
             const float *ww, float *a, float *b, float *f, float *t, float *crit, float *sc,
             float *bt, float *g, double *dp, float *allalpha, const int32_t *dima,
             float *allbeta, const int32_t *dimb, const int32_t *m, float *esq) {
    // r must come in with all lm terms already taken off and crit with its criterion, since the
    // first act on each term is to add it back.
    const pp_fit z = over(*m, *p, *q, *n, w, *sw, x, r, ww, a, b, f, t, sc, bt, g, dp, allalpha,
                          *dima, allbeta, *dimb, esq);
    backfit(z, *lm, *level, crit);
}

void subfit_(const int32_t *m, const int32_t *p, const int32_t *q, const int32_t *n,
             const float *w, const float *sw, const float *x, float *r, const float *ww,
             int32_t *lm, float *a, float *b, float *f, float *t, float *crit, float *sc,
             float *bt, float *g, double *dp, float *allalpha, const int32_t *dima,
             float *allbeta, const int32_t *dimb, float *esq) {
    // r enters as the standardised responses and leaves as the residuals of the *lm terms kept.
    const pp_fit z = over(*m, *p, *q, *n, w, *sw, x, r, ww, a, b, f, t, sc, bt, g, dp, allalpha,
                          *dima, allbeta, *dimb, esq);
    *lm = static_cast<int32_t>(forward(z, crit));
}

void fsort_(const int32_t *lm, const int32_t *n, float *f, float *t, float *scratch) {
    tables(*lm, *n, f, t, scratch);
}

void diagr_(const int32_t *kind, const int32_t *m, const int32_t *mu, const int32_t *p,
            const int32_t *q, const int32_t *n, const float *w, const float *ww, int32_t *flag) {
    *flag = check(*kind, *m, *mu, *p, *q, *n, w, ww) != 0 ? 1 : 0;
}

void chkmem_(const int32_t *given1, const int32_t *need1, const int32_t *given2,
             const int32_t *need2, const int32_t *given3, const int32_t *need3, int32_t *flag) {
    *flag = workspace_short(*given1, *need1, *given2, *need2, *given3, *need3) ? 1 : 0;
}

void smart1_(const int32_t *kind, const int32_t *m, const int32_t *mu, const int32_t *p,
             const int32_t *q, const int32_t *n, const float *w, const float *x, const float *y,
             const float *ww, float *yb, float *ys, float *a, float *b, float *f, float *t,
             float *crit, float *r, float *sc, float *bt, float *g, double *dp, const float *,
             const float *, float *terms, float *allalpha, const int32_t *dima, float *allbeta,
             const int32_t *dimb, float *esq, float *esqrsp) {
    fit_core(*kind, *m, *mu, *p, *q, *n, w, x, y, ww, yb, ys, a, b, f, t, crit, r, sc, bt, g, dp,
             allalpha, *dima, allbeta, *dimb, esq, esqrsp, terms);
}

// The library's entry point by name; it has nothing to do.
void smart_() {}

void ppder_(const int32_t *n, const float *x, const float *s, const float *w, const float *width,
            float *d, float *sc) {
    // derivative reads x[n - 1], so an empty input is turned away here.
    if (*n >= 1) derivative(*n, x, s, w, *width, d, sc);
}

void pool_(const int32_t *n, float *x, float *y, float *w, const float *width) {
    pool(*n, x, y, w, *width);
}

// Prediction for one observation x (p) into y (q): each term's ridge value is looked up at the
// projection of x and spread over the responses by its loadings.
void yhat_(const float *x, const float *smod, float *y, const int32_t *nsmod) {
    const model_header h = read_header(smod, *nsmod, "Error: yhat: the model vector is damaged");
    const long p = h.p, q = h.q, n = h.n, m = h.m, mu = h.terms;
    const float *yb = smod + 5, ys = smod[5 + q], *a = smod + q + 6, *b = a + p * m,
                *f = b + q * m, *t = f + n * m;
    std::fill(y, y + q, 0.0f);
    for (long l = 0; l < mu; l++) {
        const float *tl = t + n * l, *fl = f + n * l;
        double sd = 0;
        for (long k = 0; k < p; k++) sd += double(a[k + p * l]) * x[k];
        const float s = float(sd);
        float v;
        // Outside the range of the fitted projections the ridge function is continued as a
        // constant.
        if (s <= tl[0]) {
            v = fl[0];
        } else if (s >= tl[n - 1]) {
            v = fl[n - 1];
        } else {
            long lo = -1, hi = n;  // 0-based: the table lies strictly between
            v = 0;
            bool exact = false;
            // lo and hi start outside the table, but a projection strictly between the end entries
            // pulls both inside. On leaving without a match they are neighbours with tl[lo] < s <
            // tl[hi], so the interpolation does not divide by zero.
            while (hi > lo + 1) {
                const long mid = (lo + hi) / 2;
                if (s == tl[mid]) {
                    v = fl[mid];
                    exact = true;
                    break;
                }
                if (s < tl[mid]) hi = mid;
                else lo = mid;
            }
            // A table t = 0, 1, 3 with f = 0, 2, 4 and s = 2 ends at lo = 1, hi = 2 and gives 2 +
            // 1 * 2 / 2 = 3.
            if (!exact) v = fl[lo] + (s - tl[lo]) * (fl[hi] - fl[lo]) / (tl[hi] - tl[lo]);
        }
        for (long i = 0; i < q; i++) y[i] += b[i + q * l] * v;
    }
    // Undoes the standardisation of fit_core: the terms model (response - yb) / ys.
    for (long i = 0; i < q; i++) y[i] = ys * y[i] + yb[i];
}

float gtfun_(const int32_t *l, const float *smod, float *f, float *t, const int32_t *nsmod) {
    const model_header h = read_header(smod, *nsmod, "Error: gtfun: the model vector is damaged");
    // Terms are counted from 1. A number outside the model returns 0 and leaves f and t untouched.
    if (*l < 1 || *l > h.terms) return 0;
    const float *fl = smod + h.q + 6 + h.m * (h.p + h.q) + h.n * (*l - 1), *tl = fl + h.n * h.m;
    std::copy(fl, fl + h.n, f);
    std::copy(tl, tl + h.n, t);
    return 1;
}

float gtprms_(const int32_t *l, const float *smod, float *a, float *b, const int32_t *nsmod) {
    const model_header h = read_header(smod, *nsmod, "Error: gtprms: the model vector is damaged");
    if (*l < 1 || *l > h.terms) return 0;
    const float *al = smod + h.q + 6 + h.p * (*l - 1), *bl = smod + h.q + 6 + h.p * h.m + h.q * (*l - 1);
    std::copy(al, al + h.p, a);
    std::copy(bl, bl + h.q, b);
    return 1;
}

float gof_(const float *smod, int32_t *lm, const int32_t *nsmod) {
    const model_header h = read_header(smod, *nsmod, "Error: gof: the model vector is damaged");
    *lm = static_cast<int32_t>(h.terms);
    // The last float of the model proper: the criterion of the final size, relative to the
    // standardised responses.
    return smod[h.q + 6 + h.m * (h.p + h.q + 2 * h.n)];
}

void import_(const int32_t *m_, const int32_t *mu_, const int32_t *p_, const int32_t *q_, const int32_t *n_,
             const float *w, const float *sw, const float *x, const float *ww, const float *a,
             const float *b, const float *f, const float *t, float *sc, float *imp, float *grad) {
    const long m = *m_, mu = *mu_, p = *p_, q = *q_, n = *n_;
    (void)m;
    // The limits of a fit, whatever ran before.
    smooth_st().pplim = {20, 20, 0.005f, 0.1f, 0.02f, 0.001f, 1};
    const float sml = 1 / 1.0e20f, derwidth = smooth_st().pplim.derwidth;
    // sc must hold 8 n floats: five columns named here and three more for derivative().
    float *index = sc, *tt = sc + n, *ff = sc + 2 * n, *ws = sc + 3 * n, *d = sc + 4 * n, *work = sc + 5 * n;
    for (long k = 0; k < p; k++) {
        double sx = 0;
        for (long j = 0; j < n; j++) sx += double(w[j]) * x[k + p * j];
        const double xk = sx / *sw;
        double v = 0;
        for (long j = 0; j < n; j++) v += w[j] * (x[k + p * j] - xk) * (x[k + p * j] - xk);
        // grad is reused for every predictor, so it has to be cleared before the terms are summed
        // into it.
        std::fill(grad, grad + q * n, 0.0f);
        for (long l = 0; l < mu; l++) {
            for (long j = 0; j < n; j++) {
                index[j] = index_value(j);
                tt[j] = t[j + n * l];
            }
            sort_with_index(tt, index, n);
            for (long j = 0; j < n; j++) {
                const long o = index_of(index[j]);
                ff[j] = f[o + n * l];
                ws[j] = std::max(w[o], sml);
            }
            derivative(n, tt, ff, ws, derwidth, d, work);
            for (long j = 0; j < n; j++)
                for (long i = 0; i < q; i++) grad[i + q * j] += b[i + q * l] * a[k + p * l] * d[j];
        }
        double s = 0;
        for (long j = 0; j < n; j++) {
            double g = 0;
            for (long i = 0; i < q; i++) g += ww[i] * std::fabs(grad[i + q * j]);
            s += w[j] * g;
        }
        // Negated so that the ascending sort below puts the largest first, with the predictor
        // numbers beside them: sizes 2, 5, 1 come out as -5, -2, -1 with 2.1, 1.1, 3.1.
        imp[k] = float(-std::sqrt(v) * s);
        imp[p + k] = index_value(k);
    }
    sort_with_index(imp, imp + p, p);
}
}
