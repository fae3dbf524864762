// The loess engine: the work-array layout and order state, the numbered
// errors, the local fit by QR and SVD, the k-d tree with its vertex fits,
// the Hermite interpolation with the two-dimensional edge blending, and
// the exact and approximate statistics and robustness weights.
#include "stats/smooth/loess.h"
#include "stats/smooth/loess_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/core.h"
#include "core/evaluator.h"
#include "numerical/linpack/linpack.h"

namespace {

// Start value for the minimum and maximum scans: a minimum starts at big and a maximum at -big, so
// the first finite value read replaces both.
constexpr double big = std::numeric_limits<double>::max();

// A code with no entry gives a null pointer, which ehg182_ tests before it falls back to a message
// with the bare number.
const char *loess_message(int code) {
    switch (code) {
    case 100: return "wrong version number in lowesd.  Probably typo in caller.";
    case 101: return "d>dMAX in ehg131.  Need to recompile with increased dimensions.";
    case 102: return "liv too small.   (Discovered by lowesd)";
    case 103: return "lv too small.    (Discovered by lowesd)";
    case 104: return "span too small.  fewer data values than degrees of freedom.";
    case 105: return "k>d2MAX in ehg136.  Need to recompile with increased dimensions.";
    case 106: return "lwork too small";
    case 107: return "invalid value for kernel";
    case 108: return "invalid value for ideg";
    case 109: return "lowstt only applies when kernel=1.";
    case 110: return "not enough extra workspace for robustness calculation";
    case 120: return "zero-width neighborhood. make span bigger";
    case 121: return "all data on boundary of neighborhood. make span bigger";
    case 122: return "extrapolation not allowed";
    case 123: return "ihat=1 (diag L) in l2fit only makes sense if z=x (eval=data).";
    case 171: return "lowesd must be called first.";
    case 172: return "lowesf must not come between lowesb and lowese, lowesr, or lowesl.";
    case 173: return "lowesb must come before lowese, lowesr, or lowesl.";
    case 174: return "lowesb need not be called twice.";
    case 175: return "need setLf=.true. for lowesl.";
    case 180: return "nv>nvmax in cpvert.";
    case 181: return "nt>20 in eval.";
    case 182: return "svddc failed in l2fit.";
    case 183: return "didnt find edge in vleaf.";
    case 184: return "zero-width cell found in vleaf.";
    case 185: return "trouble descending to leaf in vleaf.";
    case 186: return "insufficient workspace for lowesf.";
    case 187: return "insufficient stack space";
    case 188: return "lv too small for computing explicit L";
    case 191: return "computed trace L was negative; something is wrong!";
    case 192: return "computed delta was negative; something is wrong!";
    case 193: return "workspace in loread appears to be corrupted";
    case 194: return "trouble in l2fit/l2tr";
    case 195: return "only constant, linear, or quadratic local models allowed";
    case 196: return "degree must be at least 1 for vertex influence matrix";
    case 999: return "not yet implemented";
    default: return nullptr;
    }
}

// Callers place no cleanup or return after a failed check, so they rely on control never coming
// back from here.
[[noreturn]] void fail(int code) {
    const int32_t c = code;
    ehg182_(&c);
}

void warn_values(const char *text, const double *x, int count) {
    const int32_t cnt = count, one = 1;
    ehg184_(text, x, &cnt, &one, 0);
}

// floor of x as an integer, the largest integer for anything above it.
int32_t ifloor(double x) { return ifloor_(&x); }

// Partial selection through the index array: afterwards p[pi[k]] is the
// k-th smallest of p over pi[il..ir], smaller ones before it, larger after.
// Indices 1-based; p(o) = p[(o-1)*nk].
void select_impl(int il, int ir, int k, int nk, const double *p, int32_t *pi) {
    // Maps a 1-based position in the index array to its value. Only pi is rearranged; p stays
    // untouched, and the stride nk lets one row of a column-major matrix be searched.
    auto P = [&](int pos) { return p[static_cast<long>(pi[pos - 1] - 1) * nk]; };
    auto swap = [&](int a, int b) { std::swap(pi[a - 1], pi[b - 1]); };
    int l = il, r = ir;
    while (l < r) {
        // The pivot is the value now at position k. With values 5 2 9 1 and k = 2 the pivot is 2,
        // one pass leaves the order 1 2 9 5, and the loop ends because position 2 is settled.
        const double t = P(k);
        int i = l, j = r;
        swap(l, k);
        // After this and the first swap in the loop below, position l holds a value not above t
        // and position r one not below t. These two ends stop the inner scans, which therefore
        // have no bounds test.
        if (t < P(r)) swap(l, r);
        while (i < j) {
            swap(i, j);
            i++;
            j--;
            while (P(i) < t) i++;
            while (t < P(j)) j--;
        }
        // The pivot sits at one of the two ends; this moves it to position j, its final rank.
        // Without it the narrowing below would discard a side on a false boundary.
        if (P(l) == t) {
            swap(l, j);
        } else {
            j++;
            swap(r, j);
        }
        // Keep the side that contains k. When j equals k both lines act, l passes r and the loop
        // ends.
        if (j <= k) l = j + 1;
        if (k <= j) r = j - 1;
    }
}

// h is the fraction of the interval, 0 at g0 and 1 at g1. The slopes are per unit of the
// predictor, so they are multiplied by width. At h = 0.5 the result is (g0 + g1) / 2 + (s0 - s1) *
// width / 8.
double hermite_impl(double h, double g0, double g1, double s0, double s1, double width) {
    const double phi0 = (1 - h) * (1 - h) * (1 + 2 * h), phi1 = h * h * (3 - 2 * h);
    const double psi0 = h * (1 - h) * (1 - h), psi1 = h * h * (h - 1);
    return phi0 * g0 + phi1 * g1 + (psi0 * s0 + psi1 * s1) * width;
}
// The Hermite curve with both end slopes taken as zero. It carries slopes from vertex to vertex,
// because a vertex record holds no second derivatives to steer them with.
double blend(double h, double g0, double g1) {
    return (1 - h) * (1 - h) * (1 + 2 * h) * g0 + h * h * (3 - 2 * h) * g1;
}

}  // namespace

double loess_engine::hermite(double h, double g0, double g1, double s0, double s1,
                             double width) {
    return hermite_impl(h, g0, g1, s0, s1, width);
}

void loess_engine::select(int il, int ir, int k, int nk, const double *p, int32_t *pi) {
    select_impl(il, ir, k, nk, p, pi);
}

using loess_engine::hermite;
using loess_engine::select;

extern "C" {

// The first call has to leave the function when a text exists, since the generic error follows it
// without an else.
void ehg182_(const int32_t *code) {
    evaluator_record *ev = S_evaluator;
    const char *msg = loess_message(*code);
    if (msg) s_error(ev, "%s", msg);
    s_error(ev, "Assert failed; error code %d\n", static_cast<int>(*code));
}

// A space and the longest 32-bit integer take 12 characters, so a list that stops at 3980 leaves
// room for the newline. The unnamed last argument is ignored; text is read up to its terminating
// null.
void ehg183_(const char *text, const int32_t *i, const int32_t *count, const int32_t *stride,
             long) {
    char buf[4000];
    int len = std::snprintf(buf, sizeof buf, "%s", text);
    for (int j = 0; j < *count && len < 3980; j++)
        len += std::snprintf(buf + len, sizeof buf - len, " %d", static_cast<int>(i[j * *stride]));
    std::snprintf(buf + len, sizeof buf - len, "\n");
    s_warning(S_evaluator, "%s", buf);
}

// The counterpart of ehg183_ for doubles, printed to five significant digits, so 0.123456 appears
// as 0.12346. Lists are cut off earlier here because a number can be longer.
void ehg184_(const char *text, const double *x, const int32_t *count, const int32_t *stride,
             long) {
    char buf[4000];
    int len = std::snprintf(buf, sizeof buf, "%s", text);
    for (int j = 0; j < *count && len < 3960; j++)
        len += std::snprintf(buf + len, sizeof buf - len, " %.5g", x[j * *stride]);
    std::snprintf(buf + len, sizeof buf - len, "\n");
    s_warning(S_evaluator, "%s", buf);
}

// Checks the sizes, lays out iv and v and puts iv[27] into state 171, which lowesb_ and lowesf_
// accept. Offsets are stored 1-based, so users write iv + iv[6] - 1. The sizes are tested before
// anything is written at a computed offset.
void lowesd_(const int32_t *version, int32_t *iv, const int32_t *liv, const int32_t *lv, double *v,
             const int32_t *d_, const int32_t *n_, const double *f, const int32_t *ideg,
             const int32_t *nvmax_, const int32_t *setLf) {
    if (*version != 106) fail(100);
    const long d = *d_, n = *n_, nvmax = *nvmax_;
    const bool lf = (*setLf & 1) != 0;
    iv[27] = 171;
    iv[1] = static_cast<int32_t>(d);
    iv[2] = static_cast<int32_t>(n);
    // The number of corners of a cell, 2 to the power d. Shifting a 32-bit one by 32 or more is
    // undefined, hence the guard.
    iv[3] = d < 32 ? (1 << d) : 0;
    const long ncorner = iv[3];
    // Written as a negation so that a NaN span fails as well as zero or a negative one.
    if (!(*f > 0)) fail(120);
    // The neighbourhood size, capped at n. With n = 100 a span of 0.75 gives 75, while 1.5 gives
    // 100; the span itself is kept in v[0], where local_fit's radius can still depend on how far
    // it exceeds 1.
    long nf = std::min<long>(n, ifloor(static_cast<double>(n) * *f));
    iv[18] = static_cast<int32_t>(nf);
    iv[19] = 1;
    // Coefficients in a full local model: for d = 2 this is 1, 3 or 6 for degree 0, 1 or 2.
    const long k = *ideg == 0 ? 1 : *ideg == 1 ? d + 1 : (d + 1) * (d + 2) / 2;
    iv[28] = static_cast<int32_t>(k);
    iv[31] = *ideg;
    iv[20] = 1;
    iv[13] = iv[16] = static_cast<int32_t>(nvmax);
    iv[29] = 0;
    if (*ideg < 0 || *ideg > 2) fail(195);
    iv[32] = static_cast<int32_t>(d);
    for (int i = 40; i < 49; i++) iv[i] = *ideg;
    // Offsets in 64 bits: a product that overflows 32 bits is too small a liv.
    long s7 = 50, s8 = 50 + nvmax, s9 = s8 + ncorner * nvmax, s10 = s9 + nvmax, s22 = s10 + nvmax;
    // Without stored influence s27 equals s25, and lowesb_ later recognises the setting by
    // comparing the two offsets. For d = 2, nvmax = 200, n = 100 and lf false, s9 is 1050, s22 is
    // 1450, s25 and s27 are 1750, and liv must be at least 1849.
    long s23 = s22 + n, s25 = s23 + nvmax, s27 = lf ? s25 + nf * nvmax : s25;
    if (s27 + n - 1 > *liv) fail(102);
    // The narrowing casts come after the comparison with liv, itself a 32-bit number, so offsets
    // that got this far fit.
    iv[6] = int32_t(s7), iv[7] = int32_t(s8), iv[8] = int32_t(s9), iv[9] = int32_t(s10);
    iv[21] = int32_t(s22), iv[22] = int32_t(s23), iv[24] = int32_t(s25), iv[26] = int32_t(s27);
    // Starts the observation index as the identity, 1 to n. Selection only swaps entries, so it
    // has to begin as a permutation.
    for (long i = 0; i < n; i++) iv[s22 - 1 + i] = static_cast<int32_t>(i + 1);
    long s11 = 50, s13 = 50 + d * nvmax, s12 = s13 + (d + 1) * nvmax, s15 = s12 + nvmax;
    long s16 = s15 + n, s18 = s16 + nf, s24 = s18 + k * nf, s34 = s24 + (d + 1) * nvmax;
    // As with the integer offsets, s26 equals s34 when no influence is stored; lowesl_ and lowesr_
    // refuse to run on that equality. With the sizes above, nf = 75 and k = 6, s34 and s26 are
    // 2475 and lv must be at least 2549.
    long s26 = lf ? s34 + (d + 1) * nvmax * nf : s34;
    if (s26 + nf - 1 > *lv) fail(103);
    iv[10] = int32_t(s11), iv[12] = int32_t(s13), iv[11] = int32_t(s12), iv[14] = int32_t(s15);
    iv[15] = int32_t(s16), iv[17] = int32_t(s18), iv[23] = int32_t(s24), iv[33] = int32_t(s34);
    iv[25] = int32_t(s26);
    v[0] = *f;
    v[1] = 0.05;
    v[2] = 0;
    v[3] = 1;
}

}  // extern "C"

// ---------------------------------------------------------------------------
// The local fit at a point.

namespace loess_engine {

// Fits at q and returns the number of columns used. s receives nout + 1 numbers: the value, then
// slopes, because the columns are centred at q and the first coefficients are the fit itself. psi
// must enter as a permutation of 1 to n and leaves with the nf nearest first. b, w and sc keep the
// factorisation that the response functions below read, so they must be called before the next
// fit.
int local_fit(const double *q, const fit_data &dat, int32_t *psi, const double *rw, double *dist,
              double *eta, double *b, double *w, int32_t *kcols, int nout, double *s,
              double *rcond, int32_t *nsing, fit_scratch &sc) {
    const long n = dat.n;
    const int d = dat.d, nf = dat.nf, dd = dat.dd;
    // By columns, two observations at a time where the machine pairs
    // doubles (the same roundings as one at a time).
    for (int j = 0; j < dd; j++) {
        // Only the first dd predictors enter the distance, though the model below uses all d. dist
        // holds squared distances for all n observations.
        const double *xj = dat.x + j * n, qj = q[j];
        long i = 0;
#if defined(__SSE2__)
        const __m128d vq = _mm_set1_pd(qj);
        for (; i + 1 < n; i += 2) {
            const __m128d g = _mm_sub_pd(_mm_loadu_pd(xj + i), vq), g2 = _mm_mul_pd(g, g);
            _mm_storeu_pd(dist + i, j == 0 ? g2 : _mm_add_pd(_mm_loadu_pd(dist + i), g2));
        }
#endif
        for (; i < n; i++) dist[i] = (j == 0 ? 0 : dist[i]) + (xj[i] - qj) * (xj[i] - qj);
    }
    // psi may be in whatever order the previous fit left it, so it needs no reset between points.
    select(1, static_cast<int>(n), nf, 1, dist, psi);
    // The squared radius, taken from the nf-th nearest observation. A span above 1 stretches it: f
    // = 2 doubles the squared radius. It is zero when the nf nearest all coincide with q in the dd
    // distances, and the tricube division would then fail.
    const double rho = dist[psi[nf - 1] - 1] * std::max(1.0, dat.f);
    if (rho <= 0) fail(120);
    // The kernel's branch is outside the loops, which then run without a
    // test per neighbour: these loops are most of a direct fit's time.
    if (dat.kernel == 2) {
        // w is the square root of the weight because it multiplies the rows of the least squares
        // problem, where it gets squared. A neighbour exactly at the radius gets zero, as it does
        // with the tricube.
        for (int i = 0; i < nf; i++) {
            const long o = psi[i] - 1;
            w[i] = dist[o] < rho ? std::sqrt(rw[o]) : 0;
        }
    } else {
        // Tricube weights, two neighbours at a time where the machine has
        // the paired square root: the two roots per neighbour are the cost.
        // Both arguments are never negative (dist <= rho, rw >= 0).
        int i = 0;
#if defined(__SSE2__)
        const __m128d vrho = _mm_set1_pd(rho), one = _mm_set1_pd(1.0);
        for (; i + 1 < nf; i += 2) {
            const long o0 = psi[i] - 1, o1 = psi[i + 1] - 1;
            // _mm_set_pd takes the high lane first, so o1 is written before o0 and the pair is
            // stored back in the order of psi.
            const __m128d u = _mm_sqrt_pd(_mm_div_pd(_mm_set_pd(dist[o1], dist[o0]), vrho));
            const __m128d c = _mm_sub_pd(one, _mm_mul_pd(_mm_mul_pd(u, u), u));
            const __m128d r = _mm_mul_pd(_mm_set_pd(rw[o1], rw[o0]), _mm_mul_pd(_mm_mul_pd(c, c), c));
            _mm_storeu_pd(w + i, _mm_sqrt_pd(r));
        }
#endif
        for (; i < nf; i++) {
            const long o = psi[i] - 1;
            // At a quarter of the squared radius u is 0.5, c is 0.875, the tricube weight is about
            // 0.670 and w about 0.818 when rw is 1.
            const double u = std::sqrt(dist[o] / rho), c = 1 - u * u * u;
            w[i] = std::sqrt(rw[o] * c * c * c);
        }
    }
    // Every weight can vanish when the neighbours lie on the boundary or have zero rw. The point
    // and squared radius are printed before the error, because the message alone does not locate
    // the fit.
    bool any = false;
    for (int i = 0; i < nf && !any; i++) any = w[i] != 0;
    if (!any) {
        warn_values("at ", q, dd);
        warn_values("radius ", &rho, 1);
        fail(121);
    }
    // Columns: intercept, linear terms, then per predictor its square and
    // its cross-products with the later ones.
    int col = 0;
    // Appends one column of nf weighted rows to b, stored column by column. term receives the
    // 0-based observation number, and the order of the calls fixes the order of the coefficients.
    auto column = [&](auto term) {
        for (int i = 0; i < nf; i++) b[col * nf + i] = w[i] * term(psi[i] - 1);
        col++;
    };
    column([](long) { return 1.0; });
    if (dat.degree >= 1)
        for (int j = 0; j < d; j++)
            if (dat.caps[j] >= 1) column([&](long o) { return dat.x[j * n + o] - q[j]; });
    // A cap of 0 drops a predictor, a cap of 1 drops only its square. For d = 2 and caps 2 and 1
    // the columns are 1, x1, x2, x1 squared and x1 x2, so kcols falls from 6 to 5 for this fit and
    // those after it.
    if (dat.degree == 2) {
        for (int j = 0; j < d; j++) {
            if (dat.caps[j] < 1) continue;
            if (dat.caps[j] >= 2)
                column([&](long o) {
                    const double t = dat.x[j * n + o] - q[j];
                    return t * t;
                });
            for (int i = j + 1; i < d; i++)
                if (dat.caps[i] >= 1)
                    column([&](long o) { return (dat.x[j * n + o] - q[j]) * (dat.x[i * n + o] - q[i]); });
        }
        *kcols = col;
    }
    const int k = std::min<int>(*kcols, col);
    sc.k = k;
    for (int i = 0; i < nf; i++) eta[i] = w[i] * dat.y[psi[i] - 1];
    for (int j = 0; j < k; j++) {
        // Columns are brought to unit length so that the singular value cut-off compares like with
        // like whatever the predictors' units. An all-zero column keeps the factor 1, which avoids
        // dividing by zero here and when V is rescaled.
        double *bj = b + j * nf;
        // The plain sum of squares, unless it over- or underflows: then
        // the scaled norm of the BLAS.
        double part[4] = {0, 0, 0, 0};
        int i = 0;
        for (; i + 3 < nf; i += 4)
            for (int t = 0; t < 4; t++) part[t] += bj[i + t] * bj[i + t];
        for (; i < nf; i++) part[0] += bj[i] * bj[i];
        const double ss = (part[0] + part[1]) + (part[2] + part[3]);
        const double nrm = ss > 1e-290 && ss < 1e290 ? std::sqrt(ss) : linpack::nrm2(nf, bj);
        sc.colnorm[j] = nrm > 0 ? nrm : 1;
        if (nrm > 0) {
            const double inv = 1 / nrm;
            for (int i = 0; i < nf; i++) bj[i] *= inv;
        }
    }
    // Job 0 asks LINPACK for no pivoting, so jpvt is not used and the columns of R keep the order
    // of the model terms.
    int job = 0, info = 0, jpvt = 0;
    dqrdc_(b, &nf, &nf, &k, sc.qraux, &jpvt, sc.work, &job);
    // Job 1000 asks only for the transpose of Q times the vector, formed in place: eta now holds
    // Qᵀ times the weighted responses.
    job = 1000;
    dqrsl_(b, &nf, &nf, &k, sc.qraux, eta, sc.work, eta, sc.work, sc.work, sc.work, &job, &info);
    // Only the upper triangle is copied, since below the diagonal b holds the Householder vectors.
    // The arrays have leading dimension 15, which is why direct_fits and vertex_fits reject more
    // than 15 columns.
    double R[225];
    std::fill(R, R + 225, 0.0);
    for (int j = 0; j < k; j++)
        for (int i = 0; i <= j; i++) R[j * 15 + i] = b[j * nf + i];
    const int ld = 15;
    job = 21;
    double e[15], work[15];
    dsvdc_(R, &ld, &k, &k, sc.sigma, e, sc.U, &ld, sc.V, &ld, work, &job, &info);
    if (info != 0) fail(182);
    // Singular values at or below 100 machine epsilons times the largest count as zero. nsing
    // counts the fits where this happens to the smallest one, and rcond keeps the worst ratio over
    // the fits made with the same variable.
    sc.tol = 100 * std::numeric_limits<double>::epsilon() * sc.sigma[0];
    *rcond = std::min(*rcond, sc.sigma[k - 1] / sc.sigma[0]);
    if (sc.sigma[k - 1] <= sc.tol) ++*nsing;
    // Undoes the unit-length scaling by dividing row j of V by the norm of column j. The later
    // products with V then give coefficients in the predictors' own units, for the response
    // functions too.
    for (int j = 0; j < k; j++)
        for (int i = 0; i < k; i++) sc.V[i * 15 + j] /= sc.colnorm[j];
    // Directions with a negligible singular value contribute nothing, so a rank-deficient
    // neighbourhood gives the minimum-norm solution in the scaled columns instead of dividing by
    // nearly zero.
    for (int j = 0; j < k; j++) sc.gamma[j] = sc.sigma[j] > sc.tol ? sc.ut_times(j, eta) / sc.sigma[j] : 0;
    // Requested slopes that the model does not have are set to zero: a constant fit with nout = d
    // yields its value and d zeros.
    for (int j = 0; j <= nout; j++) s[j] = j < k ? sc.v_times(j, sc.gamma) : 0;
    return k;
}

// gamma = Σ⁺ Uᵀ Qᵀ e_i w(i): the coefficients' weights on observation i of
// the neighbourhood, from the fit's factorisation.
void unit_response(int i, int nf, double *b, const double *w, double *eta, fit_scratch &sc) {
    // eta is reused as the unit vector, so the transformed responses that local_fit left there are
    // lost; s has already been computed from them.
    std::fill(eta, eta + nf, 0.0);
    eta[i] = w[i];
    int job = 1000, info = 0, k = sc.k;
    dqrsl_(b, &nf, &nf, &k, sc.qraux, eta, sc.work, eta, sc.work, sc.work, sc.work, &job, &info);
    for (int j = 0; j < sc.k; j++) sc.gamma[j] = sc.sigma[j] > sc.tol ? sc.ut_times(j, eta) / sc.sigma[j] : 0;
}

// The first k columns of the fit's Q, one after another, into q: row i of
// them is the part of Qᵀ e_i that unit_response needs, so that the operator
// diagonal costs O(k) a point instead of a pass over the neighbourhood.
void thin_q(int nf, double *b, double *eta, fit_scratch &sc, std::vector<double> &q) {
    const int k = sc.k;
    q.resize(static_cast<size_t>(nf) * k);
    // Job 10000 applies Q itself. Applied to the j-th unit vector it gives column j, written over
    // the input in eta and then copied out.
    for (int j = 0; j < k; j++) {
        std::fill(eta, eta + nf, 0.0);
        eta[j] = 1;
        int job = 10000, info = 0, kk = k;
        dqrsl_(b, &nf, &nf, &kk, sc.qraux, eta, eta, sc.work, sc.work, sc.work, sc.work, &job, &info);
        std::copy(eta, eta + nf, q.begin() + static_cast<long>(j) * nf);
    }
}

// unit_response from the columns thin_q gave.
void unit_response_from(int i, int nf, const double *w, const std::vector<double> &q,
                        fit_scratch &sc) {
    double e[15];
    // Row i of the thin Q, times the weight, is the same vector that the full transformation gives
    // in its first k entries, and gamma needs no more than those.
    for (int j = 0; j < sc.k; j++) e[j] = w[i] * q[static_cast<long>(j) * nf + i];
    for (int j = 0; j < sc.k; j++) sc.gamma[j] = sc.sigma[j] > sc.tol ? sc.ut_times(j, e) / sc.sigma[j] : 0;
}

// Column j of Q U Σ⁺ times w: the operator weights of the neighbours on
// the coefficients through singular direction j, into eta.
void operator_column(int j, int nf, double *b, const double *w, double *eta, fit_scratch &sc) {
    // The k entries of the singular vector are padded with zeros to length nf, so that Q can carry
    // them back to the neighbourhood's rows.
    std::fill(eta, eta + nf, 0.0);
    for (int i = 0; i < sc.k; i++) eta[i] = sc.U[j * 15 + i];
    int job = 10000, info = 0, k = sc.k;
    dqrsl_(b, &nf, &nf, &k, sc.qraux, eta, eta, sc.work, sc.work, sc.work, sc.work, &job, &info);
    // A neglected direction gives a column of zeros, in step with the cut-off used for gamma, so
    // the operator reproduces the fit that local_fit made.
    const double scale = sc.sigma[j] > sc.tol ? 1 / sc.sigma[j] : 0;
    for (int i = 0; i < nf; i++) eta[i] *= scale * w[i];
}

// Fits at each row of z without the tree. s takes nout + 1 numbers per point. With ihat 1, L
// receives the operator's diagonal and z must be the data; with ihat 2 it receives the whole m by
// n operator, stored by columns; other values leave it alone.
void direct_fits(const double *z, long ldz, long m, int nout, const fit_data &dat, int32_t *psi,
                 const double *rw, work_slices &ws, double *L, int ihat, double *s, double *rcond,
                 int32_t *nsing) {
    const long n = dat.n;
    const int nf = dat.nf;
    // At least one neighbour more than coefficients is required: a quadratic in two predictors has
    // 6 columns and needs nf of 7 or more.
    if (*ws.k > nf - 1) fail(104);
    if (*ws.k > 15) fail(105);
    for (long i = 0; i < n; i++) psi[i] = static_cast<int32_t>(i + 1);
    fit_scratch sc;
    double q[8];
    for (long l = 0; l < m; l++) {
        check_signals(S_evaluator);  // each fit is a pass over the neighbourhood
        for (int j = 0; j < dat.d; j++) q[j] = z[j * ldz + l];
        local_fit(q, dat, psi, rw, ws.dist, ws.eta, ws.b, ws.w, ws.k, nout, s + (nout + 1) * l,
                  rcond, nsing, sc);
        if (ihat == 1) {
            // Finds observation l in its own neighbourhood. The last place belongs to the nf-th
            // nearest, which defines the radius, so the search stops before it.
            int i = 0;
            while (i < nf - 1 && psi[i] != l + 1) i++;
            if (i >= nf - 1) fail(123);
            unit_response(i, nf, ws.b, ws.w, ws.eta, sc);
            L[l] = sc.v_times(0, sc.gamma);
        } else if (ihat == 2) {
            // The whole row is cleared first, because the sums below touch only the nf neighbours
            // and the other observations must have weight zero.
            for (long o = 0; o < n; o++) L[o * m + l] = 0;
            for (int j = 0; j < sc.k; j++) {
                operator_column(j, nf, ws.b, ws.w, ws.eta, sc);
                // The first row of V belongs to the intercept, hence to the fitted value. Summing
                // over the singular directions gives each neighbour's weight on it.
                const double v1j = sc.V[j * 15];
                for (int i = 0; i < nf; i++) L[static_cast<long>(psi[i] - 1) * m + l] += v1j * ws.eta[i];
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The k-d tree.

void tree::box(const double *x, long n) {
    for (int k = 0; k < d; k++) {
        double alpha = big, beta = -big;
        for (long i = 0; i < n; i++) {
            alpha = std::min(alpha, x[k * n + i]);
            beta = std::max(beta, x[k * n + i]);
        }
        // The margin is 0.5 percent of the range: data from 0 to 10 give a box from -0.05 to
        // 10.05. The second term keeps it positive for a constant predictor, since interpolate
        // divides by the cell width.
        const double mu = 0.005 * std::max(beta - alpha, 1e-10 * std::max(std::fabs(alpha), std::fabs(beta)) + 1e-30);
        vx[k * nvmax] = alpha - mu;
        vx[k * nvmax + ncorner - 1] = beta + mu;
    }
    fill_corners();
}

// Bit k of the corner number less one tells whether the corner is at the upper end of dimension k.
// For d = 2, corner 2 is high in the first predictor only and corner 3 in the second only. The
// tree and the interpolation both depend on this order.
void tree::fill_corners() {
    for (int i = 2; i < ncorner; i++) {
        int j = i - 1;
        for (int k = 0; k < d; k++) {
            vx[k * nvmax + i - 1] = vx[k * nvmax + ((j % 2) ? ncorner - 1 : 0)];
            j /= 2;
        }
    }
}

// The child numbers must already stand in lo and hi, because the children's corner lists are found
// through them. For d = 2, k = 1 the pairs of corners are 0 and 1, 2 and 3; for k = 2 they are 0
// and 2, 1 and 3.
void tree::cut(int p, int k, double t, int32_t *vcell) {
    cut_corners(p, k, t, 1 << (k - 1), 1 << (d - k), corner(p), corner(lo[p - 1]), corner(hi[p - 1]),
                vcell);
}

void tree::cut_corners(int p, int k, double t, int r, int s, const int32_t *f, int32_t *lo_c,
                       int32_t *hi_c, int32_t *vcell) {
    // Only vertices that existed before this cut are searched. The new ones lie on different edges
    // of the same cell and cannot coincide.
    const int nv0 = nv;
    double cand[8];
    for (int i = 1; i <= r; i++)
        for (int j = 1; j <= s; j++) {
            const int lower = i - 1 + (j - 1) * 2 * r, upper = lower + r;
            const int src = f[lower];
            for (int c = 0; c < d; c++) cand[c] = vx[c * nvmax + src - 1];
            cand[k - 1] = t;
            int found = 0;
            for (int m = 1; m <= nv0 && !found; m++) {
                // Exact comparison is enough because coordinates are copied from earlier vertices
                // or the cut value, not recomputed. Neighbouring cells thus share one vertex
                // number, and one fit, at a common corner.
                int c = 0;
                while (c < d && vx[c * nvmax + m - 1] == cand[c]) c++;
                if (c == d) found = m;
            }
            if (!found) {
                // vx holds nvmax rows per predictor, so one vertex more would run into the next
                // column.
                if (nv + 1 > nvmax) {
                    if (from_summary) s_error(S_evaluator, "corrupt loess object");
                    fail(180);
                }
                found = ++nv;
                for (int c = 0; c < d; c++) vx[c * nvmax + found - 1] = cand[c];
                if (vcell) vcell[found - 1] = p;
            }
            // The lower child keeps the parent's lower corner and takes the cut vertex as its
            // upper one; the upper child does the reverse.
            lo_c[lower] = f[lower];
            lo_c[upper] = found;
            hi_c[lower] = found;
            hi_c[upper] = f[upper];
        }
}

// Extent of the observations at positions l to u of pi, both included, in each of the first dd
// predictors.
void ranges(int l, int u, int dd, const double *x, const int32_t *pi, long n, double *range) {
    for (int j = 0; j < dd; j++) {
        double a0 = big, b0 = -big;
        for (int i = l; i <= u; i++) {
            const double xv = x[j * n + pi[i - 1] - 1];
            a0 = std::min(a0, xv);
            b0 = std::max(b0, xv);
        }
        range[j] = b0 - a0;
    }
}

// Works through the cells in order of number while appending children at the end, so the loop
// reaches them later. lo and hi have two meanings: for a leaf the first and last position in pi,
// for a cut cell the numbers of its children. a tells them apart.
void tree::split(int first, int last, const double *x, long n, int32_t *pi, int leaf_size,
                 double diam_limit, int dd, int32_t *vcell) {
    lo[0] = first;
    hi[0] = last;
    double range[8];
    for (int p = 1; p <= nc; p++) {
        const int l = lo[p - 1], u = hi[p - 1];
        const int32_t *cp = corner(p);
        double diam = 0;
        for (int j = 0; j < dd; j++) {
            const double t = vx[j * nvmax + cp[ncorner - 1] - 1] - vx[j * nvmax + cp[0] - 1];
            diam += t * t;
        }
        diam = std::sqrt(diam);
        // Beside small size and small diameter, a cell stays a leaf when there is no room for two
        // more cells or for the ncorner / 2 vertices a cut can add. With d = 2 that means two free
        // vertices, so running out of space coarsens the tree instead of raising error 180.
        bool leaf = u - l + 1 <= leaf_size || diam <= diam_limit || cell_capacity < nc + 2 ||
                    double(nvmax) < nv + ncorner / 2.0;
        int k = 0;
        double t = 0;
        int m = 0;
        if (!leaf) {
            ranges(l, u, dd, x, pi, n, range);
            k = linpack::amax(dd, range);
            // Cuts at the median of the predictor with the widest spread, then steps back over
            // equal neighbours. If the positions hold 1 3 3 3 5, m moves from 3 to 2: the lower
            // child gets 1 3, the upper 3 3 5, and t is 3. m never falls below l, so the lower
            // child is not empty.
            m = (l + u) / 2;
            select(l, u, m, 1, x + (k - 1) * n, pi);
            while (m > l && x[(k - 1) * n + pi[m - 2] - 1] == x[(k - 1) * n + pi[m - 1] - 1]) m--;
            t = x[(k - 1) * n + pi[m - 1] - 1];
            // A cut on the cell's own face would make a child of zero width, which the
            // interpolation could not divide by.
            leaf = t == vx[(k - 1) * nvmax + cp[0] - 1] || t == vx[(k - 1) * nvmax + cp[ncorner - 1] - 1];
        }
        if (leaf) {
            a[p - 1] = 0;
            continue;
        }
        // l and u were read out beforehand because lo and hi of this cell now change meaning. The
        // children's ranges and numbers must be in place before cut runs.
        a[p - 1] = k;
        xi[p - 1] = t;
        lo[p - 1] = nc + 1;
        hi[p - 1] = nc + 2;
        lo[nc] = l;
        hi[nc] = m;
        lo[nc + 1] = m + 1;
        hi[nc + 1] = u;
        nc += 2;
        cut(p, k, t, vcell);
    }
}

// Replays the stored cuts in the order split made them, so cells and vertices get the same numbers
// and the saved vertex values still match. It needs a, xi and the two box corners; differing
// counts at the end raise error 193.
void tree::rebuild(int nc_saved, int nv_saved) {
    fill_corners();
    int mc = 1;
    nv = ncorner;
    for (int j = 0; j < ncorner; j++) c[j] = j + 1;
    for (int p = 1; p <= nc_saved; p++) {
        if (a[p - 1] == 0) continue;
        if (mc + 2 > cell_capacity) fail(193);
        lo[p - 1] = mc + 1;
        hi[p - 1] = mc + 2;
        mc += 2;
        cut(p, a[p - 1], xi[p - 1], nullptr);
    }
    if (mc != nc_saved || nv != nv_saved) fail(193);
    nc = mc;
}

// Lists every leaf that touches z, where a point on a cut belongs to both sides: the lower child
// is followed and the upper one stacked. leaf must have room for 256 numbers, and at most 20 cells
// can wait.
int tree::leaves_at(const double *z, int32_t *leaf) const {
    int stack[20], top = 0, count = 0, p = 1;
    for (;;) {
        if (a[p - 1] == 0) {
            if (count == 256) fail(185);
            leaf[count++] = p;
            if (top == 0) return count;
            p = stack[--top];
            continue;
        }
        const int k = a[p - 1];
        if (z[k - 1] == xi[p - 1]) {
            if (top == 20) fail(187);
            stack[top++] = hi[p - 1];
            p = lo[p - 1];
        } else {
            p = z[k - 1] > xi[p - 1] ? hi[p - 1] : lo[p - 1];
        }
    }
}

// Goes from cell p to a single leaf; a point exactly on a cut goes to the upper side, as in
// interpolate.
int tree::descend(int p, const double *z) const {
    while (a[p - 1] != 0) p = xi[p - 1] <= z[a[p - 1] - 1] ? hi[p - 1] : lo[p - 1];
    return p;
}

// vval holds d + 1 numbers per vertex, the value and then the slopes. The result is linear in
// vval, which vertex_fits and operator_rows rely on when they pass the response to one observation
// in place of a fit.
double tree::interpolate(const double *z, const double *vval) const {
    // The path from the root holds at most 19 cells: reaching a 20th,
    // leaf or not, is error 181.
    int path[20], nt = 0, j = 1;
    path[nt++] = j;
    while (a[j - 1] != 0) {
        if (nt + 1 >= 20) fail(181);
        j = xi[j - 1] <= z[a[j - 1] - 1] ? hi[j - 1] : lo[j - 1];
        path[nt++] = j;
    }
    const int D = d + 1;
    const int32_t *cj = corner(j);
    // A copy of the corner records, because the reduction below overwrites them.
    std::vector<double> g(static_cast<size_t>(D) * ncorner);
    for (int i = 0; i < ncorner; i++)
        for (int c = 0; c < D; c++) g[i * D + c] = vval[(cj[i] - 1) * D + c];
    const int ll = cj[0], ur = cj[ncorner - 1];
    double lower[8], upper[8];
    for (int i = 0; i < d; i++) {
        lower[i] = vx[i * nvmax + ll - 1];
        upper[i] = vx[i * nvmax + ur - 1];
    }
    int lg = ncorner;
    // Each pass removes one dimension, from the last to the first, by joining corners t and t +
    // lg, which differ only in dimension i. For d = 2 four records become two and then one. Slopes
    // in the dimensions still to come are blended along; the one in dimension i is used up.
    for (int i = d; i >= 1; i--) {
        const double width = upper[i - 1] - lower[i - 1];
        const double h = (z[i - 1] - lower[i - 1]) / width;
        // A point may lie outside the cell by a thousandth of its width, which covers rounding at
        // the box; beyond that evaluation stops.
        if (h < -0.001 || h > 1.001) {
            warn_values("eval ", z, d);
            warn_values(h < -0.001 ? "lowerlimit " : "upperlimit ", h < -0.001 ? lower : upper, d);
            fail(122);
        }
        lg /= 2;
        for (int t = 0; t < lg; t++) {
            double *g0 = &g[t * D], *g1 = &g[(t + lg) * D];
            g0[0] = hermite(h, g0[0], g1[0], g0[i], g1[i], width);
            for (int c = 1; c < i; c++) g0[c] = blend(h, g0[c], g1[c]);
        }
    }
    const double s = g[0];
    if (d != 2) return s;
    // Edge blending: each edge curve uses the finer vertices of the
    // neighbouring leaf across it, so the surface meets that leaf's.
    const double x0 = lower[0], x1 = upper[0], y0 = lower[1], y1 = upper[1];
    auto rec = [&](int vertex) { return vval + (vertex - 1) * D; };
    auto coord = [&](int vertex, int dim) { return vx[dim * nvmax + vertex - 1]; };
    struct edge {
        double g, dd;
    };
    // dim: the dimension across the edge (1-based); at: its position; high:
    // the neighbour lies above; e0/e1 the end corners; n0/n1 the neighbour's.
    auto edge_curve = [&](int dim, double at, bool high, int e0, int e1, int n0, int n1) {
        const int along = dim == 2 ? 1 : 2;  // the dimension the edge runs in
        // Starts from the leaf's own corners. They remain when no ancestor was cut along this
        // edge, that is, on the outer boundary.
        double t0 = coord(e0, along - 1), t1 = coord(e1, along - 1);
        const double *g0 = rec(e0), *g1 = rec(e1);
        // Goes up from the parent to the nearest cell whose cut forms this edge, then down its
        // other side to the leaf facing z.
        for (int i = nt - 2; i >= 0; i--) {
            const int p = path[i];
            if (a[p - 1] == dim && xi[p - 1] == at) {
                const int m = descend(high ? hi[p - 1] : lo[p - 1], z);
                const int32_t *cm = corner(m);
                // The neighbour's corner is used only where it shortens the interval. If this edge
                // runs from 0 to 4, the neighbour covers 2 to 4 and z is at 3, then t0 becomes 2
                // and h is 0.5.
                if (coord(cm[n0], along - 1) > t0) {
                    t0 = coord(cm[n0], along - 1);
                    g0 = rec(cm[n0]);
                }
                if (coord(cm[n1], along - 1) < t1) {
                    t1 = coord(cm[n1], along - 1);
                    g1 = rec(cm[n1]);
                }
                break;
            }
        }
        const double h = (z[along - 1] - t0) / (t1 - t0);
        // The value along the edge uses the slopes in its direction; dd is the slope across it,
        // needed to join opposite edges.
        return edge{hermite(h, g0[0], g1[0], g0[along], g1[along], t1 - t0), blend(h, g0[dim], g1[dim])};
    };
    // The north edge joins this leaf's corners 2 and 3 and meets corners 0 and 1 of the leaf
    // above; the other three follow the same pattern.
    const edge N = edge_curve(2, y1, true, cj[2], cj[3], 0, 1);
    const edge S = edge_curve(2, y0, false, cj[0], cj[1], 2, 3);
    const edge E = edge_curve(1, x1, true, cj[1], cj[3], 0, 2);
    const edge W = edge_curve(1, x0, false, cj[0], cj[2], 1, 3);
    const double s_ew = hermite((z[0] - x0) / (x1 - x0), W.g, E.g, W.dd, E.dd, x1 - x0);
    const double s_ns = hermite((z[1] - y0) / (y1 - y0), S.g, N.g, S.dd, N.dd, y1 - y0);
    // Each of the two joins contains the plain surface once, so one copy is taken off. Where no
    // neighbour is finer, both equal s up to rounding and the result is s again.
    return s_ew + s_ns - s;
}

// ---------------------------------------------------------------------------
// The vertex fits.

void vertex_fits(tree &tr, const fit_data &dat, int32_t *pi, int32_t *psi, const double *rw,
                 bool trace, double *diagonal, work_slices &ws, double *vertex_fit,
                 double *rcond, int32_t *nsing, int32_t *nbr, double *infl, bool setLf) {
    const long n = dat.n;
    const int nf = dat.nf, d = dat.d, D = d + 1;
    if (*ws.k > nf - 1) fail(104);
    if (*ws.k > 15) fail(105);
    std::vector<int32_t> phi, leaves;
    std::vector<double> qcols;
    if (trace) {
        std::fill(diagonal, diagonal + n, 0.0);
        // While the diagonal is built, vertex_work is zero except at the vertex and observation in
        // hand, so it must start out cleared.
        std::fill(ws.vertex_work, ws.vertex_work + static_cast<long>(D) * tr.nv, 0.0);
        phi.assign(static_cast<size_t>(n), 0);
        leaves.resize(256);
    }
    for (long i = 0; i < n; i++) psi[i] = static_cast<int32_t>(i + 1);
    fit_scratch sc;
    double q[8];
    for (int l = 1; l <= tr.nv; l++) {
        check_signals(S_evaluator);
        for (int j = 0; j < d; j++) q[j] = tr.vx[j * tr.nvmax + l - 1];
        local_fit(q, dat, psi, rw, ws.dist, ws.eta, ws.b, ws.w, ws.k, d, vertex_fit + (l - 1) * D,
                  rcond, nsing, sc);
        if (trace) {
            std::fill(phi.begin(), phi.end(), 0);
            // The inverse of psi: an observation's place in this neighbourhood counted from 1,
            // with 0 for those outside.
            for (int i = 0; i < nf; i++) phi[psi[i] - 1] = i + 1;
            thin_q(nf, ws.b, ws.eta, sc, qcols);
            // Only observations in leaves touching this vertex can have it in their interpolation.
            // That includes a leaf with the vertex in the middle of an edge, which the edge
            // blending reads.
            const int nleaf = tr.leaves_at(q, leaves.data());
            double *vw = ws.vertex_work + (l - 1) * D;
            for (int e = 0; e < nleaf; e++) {
                const int p = leaves[e];
                // For a leaf, lo and hi are positions in pi, so this runs over the observations
                // inside it.
                for (int t = tr.lo[p - 1]; t <= tr.hi[p - 1]; t++) {
                    const int o = pi[t - 1];
                    const int i = phi[o - 1];
                    if (i == 0) continue;
                    if (psi[i - 1] != o) fail(194);
                    unit_response_from(i - 1, nf, ws.w, qcols, sc);
                    for (int c = 0; c < D; c++) vw[c] = c < sc.k ? sc.v_times(c, sc.gamma) : 0;
                    double xo[8];
                    for (int j = 0; j < d; j++) xo[j] = dat.x[j * n + o - 1];
                    // Interpolates the response to a unit change of this observation at this one
                    // vertex. By linearity the sum over the vertices is the observation's weight
                    // on its own fitted value.
                    diagonal[o - 1] += tr.interpolate(xo, ws.vertex_work);
                    std::fill(vw, vw + D, 0.0);
                }
            }
        }
        if (setLf) {
            // A constant model has no slopes to record, so stored influence needs at least d + 1
            // columns.
            if (sc.k < d + 1) fail(196);
            for (int i = 0; i < nf; i++) nbr[(l - 1) + static_cast<long>(tr.nvmax) * i] = psi[i];
            double *vi = infl + static_cast<long>(D) * (l - 1);
            const long stride = static_cast<long>(D) * tr.nvmax;
            // Cleared before the sum over singular directions, since infl may hold earlier
            // contents. Its order is coefficient, vertex, neighbour.
            for (int i = 0; i < nf; i++) std::fill(vi + stride * i, vi + stride * i + D, 0.0);
            for (int j = 0; j < sc.k; j++) {
                operator_column(j, nf, ws.b, ws.w, ws.eta, sc);
                for (int c = 0; c < D; c++) {
                    const double vcj = sc.V[j * 15 + c];
                    for (int i = 0; i < nf; i++) vi[stride * i + c] += vcj * ws.eta[i];
                }
            }
        }
    }
}

// Fills the m by n operator one column at a time. For observation j, each vertex gets its stored
// weights on j, or zeros when j is not a neighbour, and interpolating those gives j's weight at
// each point of z.
void operator_rows(const tree &tr, long m, const double *z, double *L, long n, int nf,
                   double *vertex_work, const double *infl, int32_t *nbr) {
    const int d = tr.d, D = d + 1;
    const long stride = static_cast<long>(D) * tr.nvmax;
    double zr[8];
    for (long j = 1; j <= n; j++) {
        std::fill(vertex_work, vertex_work + static_cast<long>(D) * tr.nv, 0.0);
        for (int i = 1; i <= tr.nv; i++) {
            for (int p = nf; p >= 1; p--)
                if (nbr[(i - 1) + static_cast<long>(tr.nvmax) * (p - 1)] == j) {
                    std::copy(infl + stride * (p - 1) + D * (i - 1), infl + stride * (p - 1) + D * i,
                              vertex_work + D * (i - 1));
                    break;
                }
        }
        for (long r = 0; r < m; r++) {
            for (int c = 0; c < d; c++) zr[c] = z[c * m + r];
            L[(j - 1) * m + r] = tr.interpolate(zr, vertex_work);
        }
    }
}

// Vertex values for a new response as weighted sums, with no local fits. The stored weights belong
// to the x and weights of the earlier build, so only y may differ.
void refit(const double *y, const tree &tr, int nf, double *vertex_fit, const double *infl,
           const int32_t *nbr) {
    const int D = tr.d + 1;
    const long stride = static_cast<long>(D) * tr.nvmax;
    std::fill(vertex_fit, vertex_fit + static_cast<long>(D) * tr.nv, 0.0);
    for (int i = 1; i <= tr.nv; i++)
        for (int p = 1; p <= nf; p++) {
            const double yv = y[nbr[(i - 1) + static_cast<long>(tr.nvmax) * (p - 1)] - 1];
            for (int c = 0; c < D; c++) vertex_fit[D * (i - 1) + c] += yv * infl[stride * (p - 1) + D * (i - 1) + c];
        }
}

}  // namespace loess_engine

// ---------------------------------------------------------------------------
// The entry operations.

using namespace loess_engine;

namespace {

// The arrays of the tree point into iv and v, so writes go through to them and both must outlive
// it. The counts are copies: growth in nc or nv does not reach iv by itself.
tree tree_of(int32_t *iv, double *v) {
    tree tr;
    tr.d = iv[1];
    tr.ncorner = iv[3];
    tr.nc = iv[4];
    tr.nv = iv[5];
    tr.nvmax = iv[13];
    tr.cell_capacity = iv[16];
    tr.a = iv + iv[6] - 1;
    tr.c = iv + iv[7] - 1;
    tr.hi = iv + iv[8] - 1;
    tr.lo = iv + iv[9] - 1;
    tr.vx = v + iv[10] - 1;
    tr.xi = v + iv[11] - 1;
    return tr;
}

// State 173 means a tree with vertex fits is ready. State 172 gets its own message, since lowesf_
// was called in between.
void check_built(const int32_t *iv) {
    if (iv[27] == 172) fail(172);
    if (iv[27] != 173) fail(173);
}

}  // namespace

namespace loess_engine {
tree saved_tree(int32_t *iv, double *v) { return tree_of(iv, v); }
}

extern "C" {

// Moves state 171 or 172 to 173 and refuses a second build in a row. The state changes only after
// ehg131_ has returned, so a failed build does not pass for a finished one.
void lowesb_(const double *x, const double *y, const double *w, double *diagl, const int32_t *infl,
             int32_t *iv, const int32_t *, const int32_t *, double *v) {
    if (iv[27] == 173) fail(174);
    if (iv[27] != 171 && iv[27] != 172) fail(171);
    double trl = (*infl & 1) != 0 ? 1.0 : 0.0;
    const int32_t setLf = iv[26] != iv[24] ? 1 : 0;
    // The start value 0.05 in v[1] gives 7 for 150 observations, as 7.5 is rounded down.
    const int32_t ntol = ifloor(iv[2] * v[1]);
    ehg131_(x, y, w, &trl, diagl, &iv[19], &iv[28], &iv[2], &iv[1], &iv[4], &iv[16], &iv[3], &iv[5],
            &iv[13], &iv[18], &v[0], iv + iv[6] - 1, iv + iv[7] - 1, iv + iv[8] - 1, iv + iv[9] - 1,
            iv + iv[21] - 1, iv + iv[26] - 1, v + iv[10] - 1, iv + iv[22] - 1, v + iv[12] - 1,
            v + iv[11] - 1, v + iv[14] - 1, v + iv[15] - 1, v + iv[17] - 1, &ntol, &v[2],
            v + iv[25] - 1, v + iv[23] - 1, &v[3], &iv[29], &iv[32], &iv[31], iv + 40,
            iv + iv[24] - 1, v + iv[33] - 1, &setLf);
    iv[27] = 173;
}

// Leaves the state at 173, so it can be called repeatedly after one build.
void lowese_(int32_t *iv, const int32_t *, const int32_t *, double *v, const int32_t *m,
             const double *z, double *s) {
    check_built(iv);
    ehg133_(&iv[2], &iv[1], &iv[3], &iv[13], &iv[4], &iv[16], iv + iv[6] - 1, iv + iv[7] - 1,
            iv + iv[8] - 1, iv + iv[9] - 1, v + iv[10] - 1, v + iv[12] - 1, v + iv[11] - 1, m, z, s);
}

// Fits directly at the points of z. It sets state 172, after which lowese_, lowesl_ and lowesr_
// fail until lowesb_ has run again.
void lowesf_(const double *x, const double *y, const double *w, int32_t *iv, const int32_t *,
             const int32_t *, double *v, const int32_t *m, const double *z, double *L,
             const int32_t *ihat, double *s) {
    if (iv[27] < 171 || iv[27] > 174) fail(171);
    if (iv[13] < iv[18]) fail(186);
    iv[27] = 172;
    // The diagonal pairs point l with observation l, which needs as many points as observations.
    if (*ihat == 1 && *m != iv[2]) fail(123);
    const int32_t nout = 0;
    ehg136_(z, m, m, &iv[2], &iv[1], &iv[18], &v[0], x, iv + iv[21] - 1, y, w, &iv[19], &iv[28],
            v + iv[14] - 1, v + iv[15] - 1, v + iv[17] - 1, &nout, L, ihat, v + iv[25] - 1, &v[3],
            &iv[29], &iv[32], &iv[31], iv + 40, s);
}

void lowesl_(int32_t *iv, const int32_t *, const int32_t *, double *v, const int32_t *m,
             const double *z, double *L) {
    check_built(iv);
    // Equal offsets mean lowesd_ was called without setLf and reserved no influence weights.
    if (iv[25] == iv[33]) fail(175);
    ehg191_(m, z, L, &iv[1], &iv[2], &iv[18], &iv[5], &iv[16], &iv[3], iv + iv[6] - 1,
            v + iv[11] - 1, iv + iv[9] - 1, iv + iv[8] - 1, iv + iv[7] - 1, v + iv[10] - 1, &iv[13],
            v + iv[23] - 1, v + iv[33] - 1, iv + iv[24] - 1);
}

// Replaces the vertex values that lowese_ reads, so a later lowese_ evaluates the surface for the
// new y.
void lowesr_(const double *y, int32_t *iv, const int32_t *, const int32_t *, double *v) {
    check_built(iv);
    if (iv[25] == iv[33]) fail(175);
    ehg192_(y, &iv[1], &iv[2], &iv[18], &iv[5], &iv[13], v + iv[12] - 1, v + iv[33] - 1,
            iv + iv[24] - 1);
}

// ---------------------------------------------------------------------------
// Statistics.

void lowesc_(const int32_t *n_, double *L, double *LL, double *trl, double *delta1,
             double *delta2) {
    const long n = *n_;
    // The identity is subtracted in place and added back below, before the trace is summed; L
    // returns to the caller unchanged up to rounding.
    for (long i = 0; i < n; i++) L[i * n + i] -= 1;
    const int ni = static_cast<int>(n);
    for (long i = 0; i < n; i++)
        for (long j = 0; j <= i; j++) LL[j * n + i] = ddot_(&ni, L + i, &ni, L + j, &ni);
    for (long i = 0; i < n; i++)
        for (long j = i + 1; j < n; j++) LL[j * n + i] = LL[i * n + j];
    for (long i = 0; i < n; i++) L[i * n + i] += 1;
    double t = 0, d1 = 0, d2 = 0;
    for (long i = 0; i < n; i++) t += L[i * n + i];
    for (long i = 0; i < n; i++) d1 += LL[i * n + i];
    // Row i of LL times its column i is the i-th diagonal entry of LL squared, so the full product
    // is never formed.
    for (long i = 0; i < n; i++) d2 += ddot_(&ni, LL + i, &ni, LL + i * n, &linpack::one);
    *trl = t;
    *delta1 = d1;
    *delta2 = d2;
}

}  // extern "C"

namespace loess_engine {

// The correction curve: the cubic Hermite curve through the knots.
double correction(double z) {
    static const double knot[10] = {-0.005, 0.1204, 0.2017, 0.2815, 0.3705,
                                    0.4536, 0.5591, 0.7132, 0.8751, 1.005};
    static const double val[10] = {-0.090572, 0.095807, 0.026152, -0.031926, -0.053718,
                                   -0.06417,  -0.058387, -0.020636, 0.040172, -0.010856};
    static const double slope[10] = {4.4844, -0.7978, -0.7286, -0.4457, -0.3495,
                                     0.032813, 0.1611, 0.335, -0.041032, -0.7736};
    // Finds the interval holding z; the limit of 8 keeps i + 1 inside the tables. For z = 0.3, i
    // is 3 and the fraction is 0.0185 / 0.089, about 0.21.
    int i = 0;
    while (i < 8 && knot[i + 1] <= z) i++;
    const double w = knot[i + 1] - knot[i];
    return hermite((z - knot[i]) / w, val[i], val[i + 1], slope[i], slope[i + 1], w);
}

// Approximates the two deltas from the trace, for n observations, k coefficients and degree 1 or
// 2, without forming the operator.
void approx_one_degree(double trl, long n, int deg, int k, int d, double *dk, double *d1,
                       double *d2) {
    static const double c[48] = {
        0.297162,  0.380266,  0.5886043, 0.4263766, 0.3346498, 0.6271053, 0.5241198, 0.3484836,
        0.6687687, 0.6338795, 0.4076457, 0.7207693, 0.1611761, 0.3091323, 0.4401023, 0.2939609,
        0.3580278, 0.5555741, 0.397239,  0.4171278, 0.6293196, 0.4675173, 0.469907,  0.6674802,
        0.2848308, 0.2254512, 0.2914126, 0.5393624, 0.251723,  0.389897,  0.7603231, 0.2969113,
        0.474013,  0.9664956, 0.3629838, 0.5348889, 0.207567,  0.2822574, 0.2369957, 0.3911566,
        0.2981154, 0.3623232, 0.5508869, 0.3501989, 0.4371032, 0.7002667, 0.4291632, 0.493037};
    *dk = deg == 0 ? 1 : deg == 1 ? d + 1 : (d + 1) * (d + 2) / 2.0;
    const double rk = std::sqrt(double(k) / n);
    // Places the trace on a scale from 0, where it equals n, to 1, where it equals k.
    double z = (std::sqrt(double(k) / trl) - rk) / (1 - rk);
    // The negated test also turns a NaN into 0, as arises from 0 / 0 when k, n and trl are all
    // equal.
    if (!(z >= 0)) z = 0;
    if (z > 1) z = 1;
    const double c4 = std::exp(correction(z));
    // The table runs by constant, then predictors up to 4, then degree, then delta. For d = 2 and
    // degree 2, i is 16, so c[15] to c[17] serve the first delta and c[39] to c[41] the second.
    const int i = 1 + 3 * (std::min(d, 4) - 1) + 12 * (deg - 1);
    for (int which = 0; which < 2; which++) {
        const int base = i + 24 * which;
        double cm[3];
        for (int m = 0; m < 3; m++) {
            const double e = c[base + m - 1];
            // Beyond four predictors the constants continue the straight line through those for
            // three and four: for d = 6 the last difference is added twice.
            cm[m] = d <= 4 ? e : e + (d - 4) * (e - c[base + m - 4]);
        }
        const double val = n - trl * std::exp(cm[0] * std::pow(z, cm[1]) * std::pow(1 - z, cm[2]) * c4);
        *(which ? d2 : d1) = val;
    }
}

// Grows from the coefficient count dk as the span falls below g1. For degree 1, d = 2 and f = 0.5,
// g1 is 0.985 and the result about 5.91; from f = g1 upward it stays at dk.
double approx_trace_one(int deg, int d, double f) {
    // The rounding to single precision is part of the result, so keeping g1 in double would change
    // the trace slightly.
    const float g1 = static_cast<float>((-0.08125 * d + 0.13) * d + 1.05);
    const double dk = deg == 1 ? d + 1 : deg == 2 ? (d + 1) * (d + 2) / 2.0 : 0;
    return dk * (1 + std::max(0.0, (g1 - f) / f));
}

}  // namespace loess_engine

extern "C" {

void lowesa_(const double *trl, const int32_t *n, const int32_t *d, const int32_t *tau,
             const int32_t *, double *delta1, double *delta2) {
    double dka, d1a, d2a, dkb, d1b, d2b;
    const int32_t one = 1, two = 2;
    ehg141_(trl, n, &one, tau, d, nullptr, &dka, &d1a, &d2a);
    ehg141_(trl, n, &two, tau, d, nullptr, &dkb, &d1b, &d2b);
    // tau may lie between the counts of the linear and the quadratic model when some squares are
    // dropped. If dka is 3 and dkb is 6, tau = 5 gives alpha = 2/3, two thirds of the way to the
    // quadratic figure.
    const double alpha = (*tau - dka) / (dkb - dka);
    *delta1 = (1 - alpha) * d1a + alpha * d1b;
    *delta2 = (1 - alpha) * d2a + alpha * d2b;
}

// The same interpolation by tau as in lowesa_, applied to the approximate trace.
void ehg196_(const int32_t *tau, const int32_t *d, const double *f, double *trl) {
    const int32_t one = 1, two = 2;
    double dka, dkb, trla, trlb;
    ehg197_(&one, tau, d, f, &dka, &trla);
    ehg197_(&two, tau, d, f, &dkb, &trlb);
    const double alpha = (*tau - dka) / (dkb - dka);
    *trl = (1 - alpha) * trla + alpha * trlb;
}

// Bisquare weights from the residuals. rw holds the absolute residuals until the scale is known
// and is then overwritten element by element.
void lowesw_(const double *res, const int32_t *n_, double *rw, int32_t *pi) {
    const int n = *n_;
    for (int i = 0; i < n; i++) {
        rw[i] = std::fabs(res[i]);
        pi[i] = i + 1;
    }
    const int nh = n / 2 + 1;
    double scale;
    select(1, n, nh, 1, rw, pi);
    // True for even n, where the median averages two values: with n = 4, nh is 3 and the second
    // selection finds the largest of the lower two. Both branches set scale to six times the
    // median.
    if (n - nh + 1 < nh) {
        select(1, nh - 1, nh - 1, 1, rw, pi);
        scale = 3 * (rw[pi[nh - 1] - 1] + rw[pi[nh - 2] - 1]);
    } else {
        scale = 6 * rw[pi[nh - 1] - 1];
    }
    // With practically zero residuals the division by scale is meaningless, so all observations
    // keep full weight.
    if (scale < std::numeric_limits<double>::min()) {
        std::fill(rw, rw + n, 1.0);
        return;
    }
    for (int i = 0; i < n; i++) {
        const double r = rw[i];
        // Residuals close to the scale get exactly 0 and tiny ones exactly 1. In between, a scale
        // of 6 and a residual of 3 give t = 0.75 and a weight of 0.5625.
        if (r > 0.999 * scale) {
            rw[i] = 0;
        } else if (r > 0.001 * scale) {
            const double t = 1 - (r / scale) * (r / scale);
            rw[i] = t * t;
        } else {
            rw[i] = 1;
        }
    }
}

// Builds pseudovalues: the fit plus rescaled, robustly weighted residuals. yt first serves as
// scratch space for the absolute residuals, scaled by the root of the prior weights, whose median
// is mad.
void lowesp_(const int32_t *n_, const double *y, const double *yhat, const double *pw,
             const double *rwt, int32_t *pi, double *yt) {
    const int n = *n_;
    for (int i = 0; i < n; i++) {
        yt[i] = std::fabs(y[i] - yhat[i]) * std::sqrt(pw[i]);
        pi[i] = i + 1;
    }
    const int m = n / 2 + 1;
    select(1, n, m, 1, yt, pi);
    double mad;
    if (n - m + 1 < m) {
        select(1, m - 1, m - 1, 1, yt, pi);
        mad = (yt[pi[m - 2] - 1] + yt[pi[m - 1] - 1]) / 2;
    } else {
        mad = yt[pi[m - 1] - 1];
    }
    // A fifth of the squared cut-off, because the derivative of the bisquare function is (1 -
    // u²)(1 - 5u²). With bisquare rwt its root supplies the first factor and the next loop the
    // second. mad = 1 gives c = 7.2.
    double c = (6 * mad) * (6 * mad) / 5;
    for (int i = 0; i < n; i++) {
        const double r = y[i] - yhat[i];
        yt[i] = (1 - r * r * pw[i] / c) * std::sqrt(rwt[i]);
    }
    double sum = 0;
    // Summed from the last element down; another order could round differently.
    for (int i = n - 1; i >= 0; i--) sum += yt[i];
    // c changes its meaning here to the reciprocal of the mean derivative, which scales the
    // weighted residuals.
    c = n / sum;
    for (int i = 0; i < n; i++) yt[i] = yhat[i] + c * rwt[i] * (y[i] - yhat[i]);
}

}  // extern "C"
