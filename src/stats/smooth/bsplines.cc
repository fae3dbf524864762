// B-splines by de Boor's recurrences.  The by-reference routines index from
// 1 (pointers are shifted by one so that t[1] is t(1)) and keep the interval
// search position and bsplvb_'s order and differences in the folder's state
// record between calls; the .C routines count from 0 and walk a cursor
// forward along ascending points.
#include "stats/smooth/bsplines.h"

#include <algorithm>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "stats/smooth/smooth_state.h"

// Evaluates B-splines and splines in two separate ways. The by-reference routines build on each
// other: bvalus_ calls bvalue_, which finds its interval with interv_, and bsplvd_ gets
// derivatives from bsplvb_ calls that continue one another through the shared state. spline_value
// and spline_basis use none of that state: each call makes its own spline_work, whose cursor only
// moves forward, so their points must ascend.
KELB_ARG_SIGNATURES(smooth_bspline_signatures) = {
    {"bvalus", "count:int knots:dbl[n+4] c:dbl[n] n:int x:dbl[count] s:dbl[count] d:int"},
    {"spline_value", "knots:dbl[ncoeff+order] coeff:dbl[ncoeff] ncoeff:int order:int x:dbl[nx] nx:int "
                     "deriv:int y:dbl[nx]"},
    {"spline_basis", "knots:dbl[nknots] nknots:int order:int x:dbl[nx] derivs:int[nx] nx:int "
                     "basis:dbl[nx*order] offsets:int[nx]"},
};

namespace {

constexpr int32_t most_order = 20;  // bsplvb_'s kept differences

}  // namespace

extern "C" {

void interv_(const double *xt, const int32_t *lxt, const double *x, int32_t *left, int32_t *mflag) {
    const double *s = xt - 1;
    const long L = *lxt;
    const double v = *x;
    int32_t &kept = smooth_st().bspline.interval;
    // The kept position is only a starting guess, so a change of knot table costs time and not
    // correctness; a guess at or past the end is pulled back below.
    long lo = std::max<long>(kept, 1), hi = lo + 1;
    const auto found = [&](long l, int32_t flag) {
        kept = static_cast<int32_t>(lo);
        *left = static_cast<int32_t>(l);
        *mflag = flag;
    };
    if (L < 1) return found(1, -1);
    if (hi >= L) {
        if (v >= s[L]) return found(L, 1);
        if (L <= 1) return found(1, -1);
        lo = L - 1;
        hi = L;
    }
    if (v >= s[hi]) {
        bool bracketed = false;
        // Doubling steps move the bracket up: from lo 3, hi 4 it becomes 4..5, then 5..7, then
        // 7..11, until x lies below s[hi] or hi reaches L.
        for (long stride = 1;; stride *= 2) {
            lo = hi;
            hi = lo + stride;
            if (hi >= L) break;
            if (v < s[hi]) {
                bracketed = true;
                break;
            }
        }
        if (!bracketed) {
            if (v >= s[L]) return found(L, 1);
            hi = L;
        }
    } else if (v >= s[lo]) {
        return found(lo, 0);
    } else {
        bool bracketed = false;
        for (long stride = 1;; stride *= 2) {
            hi = lo;
            lo = hi - stride;
            if (lo <= 1) break;
            if (v >= s[lo]) {
                bracketed = true;
                break;
            }
        }
        if (!bracketed) {
            lo = 1;
            if (v < s[1]) return found(1, -1);
        }
    }
    // Here s[lo] <= x < s[hi]. Halving keeps that and ends at hi = lo + 1, so among repeated knots
    // the last one is chosen and the interval has positive width.
    for (long mid = (lo + hi) / 2; mid != lo; mid = (lo + hi) / 2) (v < s[mid] ? hi : lo) = mid;
    found(lo, 0);
}

void bsplvb_(const double *t, const int32_t *jhigh, const int32_t *index, const double *x, const int32_t *left,
             double *biatx) {
    bspline_record &st = smooth_st().bspline;
    const double *T = t - 1;
    double *v = biatx - 1, *dr = st.dr - 1, *dl = st.dl - 1;
    int32_t &j = st.order;
    const long l = *left;
    // Any mode but 2 starts again at order 1. Mode 2 goes on from the kept order and differences,
    // so x, left and the values in biatx must be those of the call before.
    if (*index != 2) {
        j = 1;
        v[1] = 1;
        if (j >= *jhigh) return;
    }
    // The differences hold 20 orders: the order never rises past that.
    do {
        if (j >= most_order) return;
        dr[j] = T[l + j] - *x;
        dl[j] = *x - T[l + 1 - j];
        double saved = 0;
        for (long i = 1; i <= j; i++) {
            // Each old value is split between two neighbours of the next order: with knots 0 and 1
            // around x = 0.25, the 1 of order 1 becomes 0.75 and 0.25. The divisor is a knot span
            // containing t(l)..t(l+1), so it is nonzero when that interval is not empty.
            const double term = v[i] / (dr[i] + dl[j + 1 - i]);
            v[i] = saved + dr[i] * term;
            saved = dl[j + 1 - i] * term;
        }
        v[j + 1] = saved;
        j++;
    } while (j < *jhigh);
}

void bsplvd_(const double *t, const int32_t *k, const double *x, const int32_t *left, double *a, double *dbiatx,
             const int32_t *nderiv) {
    const long K = *k;
    const double *T = t - 1;
    const auto A = [&](long i, long j) -> double & { return a[(i - 1) + (j - 1) * K]; };
    const auto D = [&](long i, long g) -> double & { return dbiatx[(i - 1) + (g - 1) * K]; };
    const long h = std::max<long>(std::min<long>(*nderiv, K), 1);
    const int32_t first = static_cast<int32_t>(K + 1 - h), fresh = 1, more = 2;
    bsplvb_(t, &first, &fresh, x, left, dbiatx);
    if (h == 1) return;
    for (long g = h; g >= 2; g--) {
        // Column g keeps the values of order K + 1 - g, moved down so that a row means the same
        // B-spline in each column, before the raise overwrites column 1. For K = 4, h = 3: order 2
        // goes to column 3, order 3 to column 2, and order 4 ends in column 1.
        for (long j = g; j <= K; j++) D(j, g) = D(j - g + 1, 1);
        const int32_t order = static_cast<int32_t>(K + 2 - g);
        bsplvb_(t, &order, &more, x, left, dbiatx);
    }
    for (long i = 1; i <= K; i++) {
        // Clearing starts one row above the diagonal because the differencing below reads A(i - 1,
        // i).
        for (long j = std::max<long>(i - 1, 1); j <= K; j++) A(j, i) = 0;
        A(i, i) = 1;
    }
    for (long g = 2; g <= h; g++) {
        const long e = K + 1 - g;
        // Rows go from K down so that A(i - 1, j) still holds the previous derivative's
        // coefficients when row i uses it.
        for (long n = 0, i = K, u = *left; n < e; n++, i--, u--) {
            const double factor = static_cast<double>(e) / (T[u + e] - T[u]);
            for (long j = 1; j <= i; j++) A(i, j) = (A(i, j) - A(i - 1, j)) * factor;
        }
        for (long i = 1; i <= K; i++) {
            double sum = 0;
            // The sum for row i reads D(j, g) only from row i on, so D(i, g) can be overwritten in
            // place as i rises.
            for (long j = std::max(i, g); j <= K; j++) sum += A(j, i) * D(j, g);
            D(i, g) = sum;
        }
    }
}

double bvalue_(const double *t, const double *bcoef, const int32_t *n, const int32_t *k, const double *x,
               const int32_t *jderiv) {
    const long N = *n, K = *k, d = *jderiv;
    const double *T = t - 1, *c = bcoef - 1;
    if (d >= K || K < 1) return 0;
    long i;
    // At the last knot interv_ reports flag 1, which would make the value 0. When the last K knots
    // coincide, x there is given to interval N, so the spline keeps its limit from the left.
    if (*x == T[N + 1] && T[N + 1] == T[N + K]) {
        i = N;
    } else {
        const int32_t L = static_cast<int32_t>(N + K);
        int32_t l, flag;
        interv_(t, &L, x, &l, &flag);
        if (flag != 0) return 0;
        i = l;
    }
    if (K <= 1) return c[i];
    // 1-based work of k entries: the reduced coefficients, left and right
    // differences (sized by the order, so no order limit applies here).
    std::vector<double> aj(K + 1, 0.0), dl(K + 1, 0.0), dr(K + 1, 0.0);
    const long km1 = K - 1;
    long jcmin = 1, jcmax = K;
    if (i - K >= 0) {
        for (long j = 1; j <= km1; j++) dl[j] = *x - T[i + 1 - j];
    } else {
        // Near the left end some coefficients do not exist: they count as 0, and the last real
        // difference fills the rest. For K = 4, i = 2, only aj[3] and aj[4] are loaded, and dl[3]
        // repeats dl[2].
        jcmin = 1 - (i - K);
        for (long j = 1; j <= i; j++) dl[j] = *x - T[i + 1 - j];
        for (long j = i; j <= km1; j++) aj[K - j] = 0, dl[j] = dl[i];
    }
    if (N - i >= 0) {
        for (long j = 1; j <= km1; j++) dr[j] = T[i + j] - *x;
    } else {
        jcmax = K + N - i;
        for (long j = 1; j <= jcmax; j++) dr[j] = T[i + j] - *x;
        for (long j = jcmax; j <= km1; j++) aj[j + 1] = 0, dr[j] = dr[jcmax];
    }
    for (long jc = jcmin; jc <= jcmax; jc++) aj[jc] = c[i - K + jc];
    for (long j = 1; j <= d; j++) {
        // Each differencing pass leaves one coefficient fewer, and the blending loop after it goes
        // on down to one. For K = 4, d = 2: 3 and then 2 values by differences, then 1 by
        // blending.
        const long e = K - j;
        for (long u = 1; u <= e; u++)
            aj[u] = ((aj[u + 1] - aj[u]) / (dl[e + 1 - u] + dr[u])) * static_cast<double>(e);
    }
    for (long j = d + 1; j <= km1; j++) {
        const long e = K - j;
        for (long u = 1; u <= e; u++)
            aj[u] = (aj[u + 1] * dl[e + 1 - u] + aj[u] * dr[u]) / (dl[e + 1 - u] + dr[u]);
    }
    return aj[1];
}

void bvalus_(const int32_t *count, const double *knots, const double *c, const int32_t *n, const double *x,
             double *s, const int32_t *d) {
    const int32_t cubic = 4;
    for (long i = 0; i < *count; i++) s[i] = bvalue_(knots, c, n, &cubic, x + i, d);
}

}  // extern "C"

namespace {

// One call's cursor over the knots and its difference tables.
struct spline_work {
    const double *knots;
    long order, r, p;  // p: the knot index whose interval [knots[p-1], knots[p]) is in use
    std::vector<double> dr, dl, a;

    spline_work(const double *k, long ord) : knots(k), order(ord), r(ord - 1), p(ord), dr(ord), dl(ord), a(ord) {}

    // p stays between order and end, so a point outside the boundary knots is evaluated with the
    // first or last polynomial piece.
    void advance(double x, long end) {
        while (p < end && knots[p] <= x) p++;
    }

    void spline_deltas(double x, long e) {
        for (long i = 0; i < e; i++) {
            dr[i] = knots[p + i] - x;
            dl[i] = x - knots[p - 1 - i];
        }
    }

    // Derivative d at x of the piece with coefficients a[0..order-1].
    double spline_piece_value(double x, long d) {
        if (d >= order) return 0;
        long e = r;
        // These passes and the blending below overwrite a, so the caller has to load it again
        // before the next evaluation.
        for (long s = 0; s < d; s++, e--)
            for (long i = 0; i < e; i++)
                a[i] = (a[i + 1] - a[i]) * static_cast<double>(e) / (knots[p - r + s + i + e] - knots[p - r + s + i]);
        spline_deltas(x, e);
        for (long u = e; u >= 1; u--)
            for (long j = 0; j < u; j++)
                a[j] = (a[j] * dr[j] + a[j + 1] * dl[u - 1 - j]) / (dr[j] + dl[u - 1 - j]);
        return a[0];
    }

    void spline_piece_basis(double x, double *b) {
        spline_deltas(x, r);
        b[0] = 1;
        for (long j = 1; j <= r; j++) {
            double saved = 0;
            for (long u = 0; u < j; u++) {
                const double term = b[u] / (dr[u] + dl[j - 1 - u]);
                b[u] = saved + dr[u] * term;
                saved = dl[j - 1 - u] * term;
            }
            b[j] = saved;
        }
    }
};

}  // namespace

extern "C" {

void spline_value(const double *knots, const double *coeff, const int32_t *ncoeff, const int32_t *order,
                  const double *x, const int32_t *nx, const int32_t *deriv, double *y) {
    const long n = *ncoeff, k = *order;
    if (k < 1 || n < k) s_error(S_evaluator, "a spline of order %ld needs at least %ld coefficients", k, k);
    spline_work w(knots, k);
    for (long i = 0; i < *nx; i++) {
        w.advance(x[i], n);
        std::copy(coeff + w.p - k, coeff + w.p, w.a.begin());
        y[i] = w.spline_piece_value(x[i], *deriv);
    }
}

void spline_basis(const double *knots, const int32_t *nknots, const int32_t *order, const double *x,
                  const int32_t *derivs, const int32_t *nx, double *basis, int32_t *offsets) {
    const long nk = *nknots, k = *order;
    if (k < 1 || nk < 2 * k) s_error(S_evaluator, "a basis of order %ld needs at least %ld knots", k, 2 * k);
    spline_work w(knots, k);
    for (long i = 0; i < *nx; i++) {
        // The cursor stops at the last interval: a point at or past the
        // right boundary knot takes the last piece.
        w.advance(x[i], nk - k);
        double *b = basis + i * k;
        if (derivs[i] == 0) {
            w.spline_piece_basis(x[i], b);
        } else {
            // The derivative of basis function j is that of a piece whose only nonzero coefficient
            // is a[j] = 1.
            for (long j = 0; j < k; j++) {
                std::fill(w.a.begin(), w.a.end(), 0.0);
                w.a[j] = 1;
                b[j] = w.spline_piece_value(x[i], derivs[i]);
            }
        }
        // Index from 0 of the first coefficient the row applies to: with k = 4 and p = 6, the row
        // covers coefficients 2 to 5.
        offsets[i] = static_cast<int32_t>(w.p - k);
    }
}

}  // extern "C"
