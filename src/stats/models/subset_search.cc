// Stepwise and all-subsets regression on a square-root-free triangular
// factorisation: the factorisation built row by row by weighted planar
// rotations, read (tolerances, nested residual sums of squares) and
// reordered (moving a variable, the gains of adding and losses of
// dropping one); the record of the best subsets of every size; and the
// exhaustive, forward, backward and Efroymson searches over it.
//
// Every routine takes its arguments by reference and addresses its arrays
// from 1, as .Fortran hands them; the views below hide the offset.  A
// routine checks its counts first and, on a nonzero code, does nothing.
#include "stats/models/subset_search.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Solves least squares through a triangular factorisation with unit diagonal, row scales D and
// projections P, and searches subsets by reordering it instead of refitting. swclear_ and
// swinclud_ accumulate the data; swtolset_ and swss_ derive the tolerances and RSS(k), the
// residual sum with the variables in positions 1 to k. A search asks swadd1_ or swdrop1_ which
// variable to add or drop, moves it with swvmove_, which keeps posvar, tolerances and RSS in step,
// and offers subsets to swreport_. swinitr_ has to run first, because reports are compared with
// its bounds.
constexpr double empty_slot = 1e35;

// 1-based views of the arrays.
struct vec {
    double *p;
    double &operator()(long i) const { return p[i - 1]; }
};
struct ivec {
    int32_t *p;
    int32_t &operator()(long i) const { return p[i - 1]; }
};
// The strict upper triangle stored row by row: row i holds columns i+1 .. np.
struct tri_view {
    double *p;
    long np;
    // With np = 4, the elements (1,2), (1,3), (1,4), (2,3), (2,4) and (3,4) lie at offsets 0 to 5.
    // i has to be below j.
    double &operator()(long i, long j) const { return p[(i - 1) * (2 * np - i) / 2 + j - i - 1]; }
};
// BESTRSS(k, j) with leading dimension IR; BESTSET(k(k-1)/2 + i, j) with IL.
struct record_view {
    double *rss;
    long ir;
    int32_t *set;
    long il;
    double &value(long k, long j) const { return rss[(j - 1) * ir + k - 1]; }
    int32_t &member(long k, long i, long j) const { return set[(j - 1) * il + k * (k - 1) / 2 + i - 1]; }
};

bool short_triangle(long np, long ntri) { return ntri < np * (np - 1) / 2; }

// The codes of swadd1_ and swdrop1_ for a range of positions.
int32_t range_code(long np, long ntri, long first, long last) {
    // The codes add up as separate bits: first = 5 and last = 3 with np = 4 give 1 + 2 = 3.
    int32_t c = 0;
    if (first > np) c += 1;
    if (last < first) c += 2;
    if (first < 1) c += 4;
    if (last > np) c += 8;
    if (short_triangle(np, ntri)) c += 16;
    return c;
}

// The codes shared by the four searches.
int32_t search_code(long np, long ntri, long first, long last, bool short_work, long maxsize, long nkeep,
                    long ir, long il) {
    int32_t c = 0;
    if (first >= np) c += 1;
    if (last <= 1) c += 2;
    if (first < 1) c += 4;
    if (last > np) c += 8;
    if (short_triangle(np, ntri)) c += 16;
    if (short_work) c += 32;
    if (nkeep > 0 && ir < maxsize) c += 64;
    if (nkeep > 0 && il < maxsize * (maxsize + 1) / 2) c += 128;
    return c;
}

// The record and its sizes, as the searches pass them on.
struct best_record {
    double *bound;
    int32_t *maxsize;
    double *bestrss;
    int32_t *ir;
    int32_t *nkeep;
    int32_t *bestset;
    int32_t *il;
};

void report(int32_t k, double ssq, int32_t *posvar, const best_record &r) {
    int32_t kk = k;
    swreport_(&kk, &ssq, r.bound, r.maxsize, r.bestrss, r.ir, r.nkeep, r.bestset, r.il, posvar);
}

// Records the subsets of positions 1 .. k for k = from .. to.
void report_sizes(long from, long to, int32_t *posvar, double *rss, const best_record &r) {
    for (long k = from; k <= to; k++) report(static_cast<int32_t>(k), rss[k - 1], posvar, r);
}

void move(int32_t *np, int32_t *ntri, int32_t *posvar, double *d, double *tri, double *proj, double *rss,
          long from, long to, double *tol) {
    int32_t f = static_cast<int32_t>(from), t = static_cast<int32_t>(to), ier = 0;
    swvmove_(np, ntri, posvar, d, tri, proj, rss, &f, &t, tol, &ier);
}

// The residual sum of squares before position p enters: RSS(p - 1), or
// for the first position the fit on nothing, RSS(1) + SS(1).
double base_rss(long p, const double *rss, const double *ss) {
    return p > 1 ? rss[p - 2] : rss[0] + ss[0];
}

void add_step(double *step, long t, double variable, double rss, double f) {
    // t counts from 1, so step 1 fills entries 0 to 2. A negative variable stands for a removal.
    step[3 * t - 3] = variable;
    step[3 * t - 2] = rss;
    step[3 * t - 1] = f;
}

}  // namespace

extern "C" {

// ---- the factorisation ----------------------------------------------------------

void swclear_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, double *sse, int32_t *ier) {
    *ier = (*np < 1 ? 1 : 0) + (short_triangle(*np, *ntri) ? 2 : 0);
    if (*ier) return;
    std::fill(d, d + *np, 0.0);
    std::fill(proj, proj + *np, 0.0);
    std::fill(tri, tri + *ntri, 0.0);
    *sse = 0;
}

// Rotates one weighted row into the triangle, destroying xrow; what is left of the response goes
// into sse. For a single variable with x = 1, responses 5 and 3 at weight 1 give D = 2, P = 4 and
// sse = 2, the mean and the squares about it.
void swinclud_(int32_t *np, int32_t *ntri, double *weight, double *xrow, double *y, double *d, double *tri,
               double *proj, double *sse, int32_t *ier) {
    *ier = (*np < 1 ? 1 : 0) + (short_triangle(*np, *ntri) ? 2 : 0);
    if (*ier) return;
    const long n = *np;
    vec x{xrow}, D{d}, P{proj};
    tri_view T{tri, n};
    double w = *weight, yv = *y;
    for (long i = 1; i <= n; i++) {
        // At weight 0 the row is used up and leaves no residual. This happens once it meets a row
        // with D(i) = 0: c is then 0 and the new row moves in whole.
        if (w == 0) return;
        const double xi = x(i);
        if (xi == 0) continue;
        const double di = D(i), dp = di + w * xi * xi, c = di / dp, s = w * xi / dp;
        w = c * w;
        D(i) = dp;
        for (long k = i + 1; k <= n; k++) {
            const double xk = x(k);
            x(k) = xk - xi * T(i, k);
            T(i, k) = c * T(i, k) + s * xk;
        }
        const double yk = yv;
        yv = yv - xi * P(i);
        P(i) = c * P(i) + s * yk;
    }
    *sse += w * yv * yv;
}

void swtolset_(int32_t *np, int32_t *ntri, double *d, double *tri, double *eps, double *tol, double *work,
               int32_t *ier) {
    *ier = (*np < 1 ? 1 : 0) + (short_triangle(*np, *ntri) ? 2 : 0);
    if (*ier) return;
    const long n = *np;
    vec D{d}, W{work}, TOL{tol};
    tri_view T{tri, n};
    for (long i = 1; i <= n; i++) W(i) = std::sqrt(D(i));
    for (long j = 1; j <= n; j++) {
        // TOL(j) is eps times the size of column j. With D = (4, 9) and T(1, 2) = -2, TOL(2) = eps
        // * (3 + 2 * 2) = 7 eps.
        double sum = W(j);
        for (long i = 1; i < j; i++) sum += std::fabs(T(i, j)) * W(i);
        TOL(j) = *eps * sum;
    }
}

void swss_(int32_t *np, double *d, double *proj, double *sse, double *rss, int32_t *ier) {
    *ier = *np < 1 ? 1 : 0;
    if (*ier) return;
    vec D{d}, P{proj}, R{rss};
    // Works backwards from the full model, adding what each variable explains. With np = 2, sse =
    // 2, D(2) = 4 and P(2) = 3, R(1) = 2 + 36 = 38.
    R(*np) = *sse;
    for (long i = *np - 1; i >= 1; i--) R(i) = R(i + 1) + D(i + 1) * P(i + 1) * P(i + 1);
}

// Moves one variable by exchanging neighbours, so the variables it passes shift by one place and
// keep their order. Moving 2 to 4 exchanges at m = 2, 3; moving 4 to 2 exchanges at m = 3, 2.
void swvmove_(int32_t *np, int32_t *ntri, int32_t *posvar, double *d, double *tri, double *proj, double *rss,
              int32_t *from, int32_t *to, double *tol, int32_t *ier) {
    const long n = *np;
    *ier = (n < 1 ? 1 : 0) + (short_triangle(n, *ntri) ? 2 : 0) + (*from < 1 || *from > n ? 4 : 0) +
           (*to < 1 || *to > n ? 8 : 0);
    if (*ier || *from == *to) return;
    vec D{d}, P{proj}, R{rss}, TOL{tol};
    ivec V{posvar};
    tri_view T{tri, n};
    auto exchange = [&](long m) {
        const double d1 = D(m), d2 = D(m + 1);
        if (d1 != 0 || d2 != 0) {
            double X = T(m, m + 1);
            // A coupling below the tolerance counts as zero, so that rounding noise is neither
            // divided by nor rotated in.
            if (std::fabs(X) * std::sqrt(d1) < TOL(m + 1)) X = 0;
            if (d1 == 0 || X == 0) {
                D(m) = d2;
                D(m + 1) = d1;
                T(m, m + 1) = 0;
                for (long k = m + 2; k <= n; k++) std::swap(T(m, k), T(m + 1, k));
                std::swap(P(m), P(m + 1));
            } else if (d2 == 0) {
                // The second row is empty, so rescaling is enough: d1 = 4 and X = 2 give D(m) = 16
                // and T(m, m + 1) = 0.5. P(m) halves, which leaves D P^2 unchanged.
                D(m) = d1 * X * X;
                T(m, m + 1) = 1 / X;
                for (long k = m + 2; k <= n; k++) T(m, k) /= X;
                P(m) /= X;
            } else {
                // The general rotation: d1 = d2 = X = 1 gives D = (2, 0.5) and T(m, m + 1) = 0.5.
                // The product of the two scales stays 1.
                const double dp = d2 + d1 * X * X, c = d2 / dp, s = X * d1 / dp;
                D(m) = dp;
                D(m + 1) = d1 * c;
                T(m, m + 1) = s;
                for (long k = m + 2; k <= n; k++) {
                    // y saves the old T(m, k), which row m + 1 still needs after row m is
                    // overwritten.
                    const double y = T(m, k);
                    T(m, k) = c * T(m + 1, k) + s * y;
                    T(m + 1, k) = y - X * T(m + 1, k);
                }
                const double y = P(m);
                P(m) = c * P(m + 1) + s * y;
                P(m + 1) = y - X * P(m + 1);
            }
        }
        for (long i = 1; i < m; i++) std::swap(T(i, m), T(i, m + 1));
        std::swap(V(m), V(m + 1));
        std::swap(TOL(m), TOL(m + 1));
        // Only RSS(m) changes, because the first m - 1 and the first m + 1 positions hold the same
        // sets as before.
        R(m) = R(m + 1) + D(m + 1) * P(m + 1) * P(m + 1);
    };
    if (*from < *to)
        for (long m = *from; m < *to; m++) exchange(m);
    else
        for (long m = *from - 1; m >= *to; m--) exchange(m);
}

// Finds the drop in RSS from adding each candidate in first to last after positions 1 to first -
// 1. With D = (1, 1), P = (2, 1), T(1, 2) = 1, first = 1 and last = 2, the gains are 4 and 3 * 3 /
// 2 = 4.5, so jmax is 2.
void swadd1_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first, int32_t *last,
             double *tol, double *ss, double *sxx, double *sxy, double *smax, int32_t *jmax, int32_t *ier) {
    *smax = 0;
    *jmax = 0;
    *ier = range_code(*np, *ntri, *first, *last);
    if (*ier) return;
    vec D{d}, P{proj}, TOL{tol}, SS{ss}, XX{sxx}, XY{sxy};
    tri_view T{tri, *np};
    for (long j = *first; j <= *last; j++) XX(j) = XY(j) = 0;
    for (long r = *first; r <= *last; r++) {
        const double dr = D(r), dy = dr * P(r);
        XX(r) += dr;
        XY(r) += dy;
        for (long j = r + 1; j <= *last; j++) {
            XX(j) += dr * T(r, j) * T(r, j);
            XY(j) += dy * T(r, j);
        }
    }
    for (long j = *first; j <= *last; j++) {
        // A candidate that nearly depends on the variables already in gets a gain of 0 and cannot
        // be picked. jmax stays 0 if no candidate has a positive gain.
        if (std::sqrt(XX(j)) <= TOL(j)) {
            SS(j) = 0;
            continue;
        }
        SS(j) = XY(j) * XY(j) / XX(j);
        if (SS(j) > *smax) {
            *smax = SS(j);
            *jmax = static_cast<int32_t>(j);
        }
    }
}

// Finds the rise in RSS from dropping each variable in first to last out of the model in positions
// 1 to last. It rotates a copy of row j past the later rows, so the factorisation stays as it was.
// With the numbers of the swadd1_ example, dropping position 1 ends with d1 = 0.5 and rhs = 2 - 1
// = 1, a loss of 0.5.
void swdrop1_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first, int32_t *last,
              double *tol, double *ss, double *wk, double *smin, int32_t *jmin, int32_t *ier) {
    *smin = 1e35;
    *jmin = 0;
    *ier = range_code(*np, *ntri, *first, *last);
    if (*ier) return;
    vec D{d}, P{proj}, TOL{tol}, SS{ss}, W{wk};
    tri_view T{tri, *np};
    for (long j = *first; j <= *last; j++) {
        double d1 = D(j);
        // A singular variable costs nothing to drop, so it becomes the choice at once, and only
        // another singular one can replace it.
        if (std::sqrt(d1) < TOL(j)) {
            SS(j) = 0;
            *smin = 0;
            *jmin = static_cast<int32_t>(j);
            continue;
        }
        double rhs = P(j);
        if (j < *last) {
            for (long k = j + 1; k <= *last; k++) W(k) = T(j, k);
            for (long i = j + 1; i <= *last; i++) {
                const double X = W(i), d2 = D(i);
                if (std::fabs(X) * std::sqrt(d1) < TOL(i) || d2 == 0) continue;
                d1 = d1 * d2 / (d2 + d1 * X * X);
                for (long k = i + 1; k <= *last; k++) W(k) -= X * T(i, k);
                rhs -= X * P(i);
            }
        }
        SS(j) = rhs * d1 * rhs;
        if (SS(j) < *smin) {
            *smin = SS(j);
            *jmin = static_cast<int32_t>(j);
        }
    }
}

// ---- the record of the best subsets ------------------------------------------------

void swinitr_(int32_t *np, int32_t *maxsize, int32_t *nkeep, double *bound, double *bestrss, int32_t *ir,
              int32_t *bestset, int32_t *il, int32_t *posvar, double *rss, int32_t *ier, void *) {
    const long ms = *maxsize;
    *ier = (*nkeep < 1 ? 1 : 0) + (ms < 1 ? 2 : 0) + (ms > *np ? 4 : 0) + (*ir < ms ? 8 : 0) +
           (*il < ms * (ms + 1) / 2 ? 16 : 0);
    if (*ier) return;
    record_view b{bestrss, *ir, bestset, *il};
    for (long j = 1; j <= *nkeep; j++)
        for (long k = 1; k <= ms; k++) {
            b.value(k, j) = j == 1 ? rss[k - 1] : empty_slot;
            for (long i = 1; i <= k; i++) b.member(k, i, j) = j == 1 ? posvar[i - 1] : 0;
        }
    // The bound is the worst RSS kept for a size. With nkeep = 1 it is the starting subset's;
    // otherwise it is the empty value until enough reports have come in.
    for (long k = 1; k <= ms; k++) bound[k - 1] = b.value(k, *nkeep);
}

// Inserts the subset in positions 1 to k into the list for its size, in rising order of RSS, if it
// beats the bound and is not listed yet.
void swreport_(int32_t *k, double *ssq, double *bound, int32_t *maxsize, double *bestrss, int32_t *ir,
               int32_t *nkeep, int32_t *bestset, int32_t *il, int32_t *posvar) {
    const long size = *k, keep = *nkeep;
    if (size < 1 || size > *maxsize || keep < 1 || *ssq >= bound[size - 1]) return;
    record_view b{bestrss, *ir, bestset, *il};
    long L = 1;
    while (L < keep && *ssq > b.value(size, L)) L++;
    auto same = [&](long j) {
        for (long i = 1; i <= size; i++) {
            bool found = false;
            for (long q = 1; q <= size && !found; q++) found = b.member(size, q, j) == posvar[i - 1];
            if (!found) return false;
        }
        return true;
    };
    // The same subset reached by other moves can differ by rounding, so an RSS this close to a
    // neighbour's leads to a comparison of the members, in any order. With 100 at rank L, 99.995
    // is compared with it and 99.98 is not.
    if (*ssq > 0.9999 * b.value(size, L)) {
        if (same(L) || (L > 1 && same(L - 1))) return;
    } else if (L > 1 && *ssq <= 1.0001 * b.value(size, L - 1)) {
        if (same(L - 1)) return;
    }
    for (long j = keep; j > L; j--) {
        b.value(size, j) = b.value(size, j - 1);
        for (long i = 1; i <= size; i++) b.member(size, i, j) = b.member(size, i, j - 1);
    }
    b.value(size, L) = *ssq;
    for (long i = 1; i <= size; i++) b.member(size, i, L) = posvar[i - 1];
    bound[size - 1] = b.value(size, keep);
}

// Records up to nkeep subsets made of positions 1 to k - 1 plus one candidate, from the gains of
// swadd1_ alone and without moving anything in the factorisation.
void swexadd1_(int32_t *k, double *rss, double *bound, int32_t *maxsize, double *bestrss, int32_t *ir,
               int32_t *nkeep, int32_t *bestset, int32_t *il, int32_t *posvar, double *smax, int32_t *jmax,
               double *ss, double *wk, int32_t *last) {
    const long p = *k;
    // Sizes past the record's have nothing to record (nor a bound to read).
    if (*jmax == 0 || p < 1 || p > *maxsize || *jmax < p || *jmax > *last) return;
    const int32_t keep = posvar[p - 1];
    const double base = base_rss(p, rss, ss);
    // The gains are copied because each one used is zeroed below, while the forward and stepwise
    // searches read ss again through base_rss.
    for (long i = p; i <= *last; i++) wk[i - 1] = ss[i - 1];
    double best = *smax;
    long at = *jmax;
    const best_record r{bound, maxsize, bestrss, ir, nkeep, bestset, il};
    for (long count = 1; count <= *nkeep; count++) {
        const double ssq = base - best;
        // Gains are taken in falling order, so once one misses the bound the rest would too.
        if (ssq >= bound[p - 1]) break;
        posvar[p - 1] = at == p ? keep : posvar[at - 1];
        report(static_cast<int32_t>(p), ssq, posvar, r);
        if (count == *nkeep) break;
        wk[at - 1] = 0;
        best = 0;
        at = 0;
        for (long i = p; i <= *last; i++)
            if (wk[i - 1] > best) {
                best = wk[i - 1];
                at = i;
            }
        if (at == 0) break;
    }
    // posvar has to match the factorisation again before the next move.
    posvar[p - 1] = keep;
}

void swshell_(int32_t *list, int32_t *n) {
    ivec L{list};
    long gap = *n;
    do {
        // Gaps shrink to a third and are made odd: 10 entries use gaps 3 and 1, and so do 7. The
        // last pass, at gap 1, is a plain insertion sort, which settles the order.
        gap /= 3;
        if (gap % 2 == 0) gap++;
        for (long start = 1; start <= gap; start++)
            for (long i = start + gap; i <= *n; i += gap) {
                const int32_t v = L(i);
                long j = i;
                while (j - gap >= start && L(j - gap) > v) {
                    L(j) = L(j - gap);
                    j -= gap;
                }
                L(j) = v;
            }
    } while (gap > 1);
}

void swlsort_(int32_t *bestset, int32_t *il, int32_t *nkeep, int32_t *maxsize) {
    if (*maxsize <= 1) return;
    record_view b{nullptr, 0, bestset, *il};
    for (long j = 1; j <= *nkeep; j++) {
        if (b.member(2, 1, j) > b.member(2, 2, j)) std::swap(b.member(2, 1, j), b.member(2, 2, j));
        for (int32_t k = 3; k <= *maxsize; k++) {
            int32_t n = k;
            swshell_(&b.member(k, 1, j), &n);
        }
    }
}

// ---- the searches ----------------------------------------------------------------

void swxhaust_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first, int32_t *last,
               int32_t *posvar, double *tol, double *rss, double *bound, int32_t *maxsize, double *bestrss,
               int32_t *ir, int32_t *nkeep, int32_t *bestset, int32_t *il, double *wk, int32_t *lwk,
               int32_t *iwk, int32_t *liwk, int32_t *ier) {
    // Works like an odometer over positions first to maxsize: position p runs through the
    // variables in positions p to I(p), and I(p) falls as they are used up.
    const long ms = *maxsize, f = *first, l = *last;
    *ier = search_code(*np, *ntri, f, l, *liwk < ms || *lwk < 3 * l, ms, *nkeep, *ir, *il);
    if (*ier || *nkeep < 1 || ms < f || ms > l) return;
    const best_record r{bound, maxsize, bestrss, ir, nkeep, bestset, il};
    for (long i = f; i <= ms; i++) {
        if (d[i - 1] <= tol[i - 1]) {
            *ier = -999;
            return;
        }
        report(static_cast<int32_t>(i), rss[i - 1], posvar, r);
    }
    ivec I{iwk};
    for (long i = f; i <= ms; i++) I(i) = static_cast<int32_t>(l);
    double smax;
    int32_t jmax, code;
    long p;
    for (;;) {
        // every variable that may still stand in the last recorded position
        int32_t at = *maxsize, upto = I(ms);
        // The last position is not stepped through. One swadd1_ call gives the gain of each
        // candidate up to I(ms), and swexadd1_ records the best of them.
        swadd1_(np, ntri, d, tri, proj, &at, &upto, tol, wk, wk + l, wk + 2 * l, &smax, &jmax, &code);
        swexadd1_(&at, rss, bound, maxsize, bestrss, ir, nkeep, bestset, il, posvar, &smax, &jmax, wk, wk + l,
                  &upto);
        p = ms - 1;
        for (;;) {
            while (p >= f && I(p) <= p) p--;
            if (p < f) return;
            // The variable at p is finished with, so it goes to position t, and the ranges from p
            // on end at t - 1. With last = 5, maxsize = 3 and p = 2 on the first pass, it moves to
            // 5, sizes 2 and 3 are reported, and I(2) = I(3) = 4.
            const long t = I(p);
            move(np, ntri, posvar, d, tri, proj, rss, p, t, tol);
            report_sizes(p, std::min(t - 1, ms), posvar, rss, r);
            for (long i = p; i <= ms; i++) I(i) = static_cast<int32_t>(t - 1);
            // RSS(t - 1) is the fit on all the variables still available, so no subset of them can
            // do better. Where it exceeds the bound of a size, the search backs up to the position
            // before that size.
            const double ssq = rss[t - 2];
            long over = 0;
            for (long i = p; i <= ms && !over; i++)
                if (ssq > bound[i - 1]) over = i;
            if (over) {
                p = over - 1;
                continue;
            }
            if (ms < I(ms)) break;
            p = ms - 1;
        }
    }
}

// Adds the variable with the largest gain at each step and has no F test for stopping: it ends at
// last, when no candidate has a gain, or on a failed variance check.
void swforwrd_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first, int32_t *last,
               int32_t *size, int32_t *nobs, int32_t *posvar, double *eps, double *tol, double *rss, double *bound,
               int32_t *maxsize, double *bestrss, int32_t *ir, int32_t *nkeep, int32_t *bestset, int32_t *il,
               double *wk, double *step, int32_t *lstep, int32_t *ier) {
    const long f = *first, l = *last;
    *ier = search_code(*np, *ntri, f, l, *lstep < 3 * l, *maxsize, *nkeep, *ir, *il);
    if (*ier) return;
    *size = static_cast<int32_t>(f - 1);
    long steps = 0;
    for (int32_t p = static_cast<int32_t>(f); p <= l; p++) {
        double smax;
        int32_t jmax, code;
        swadd1_(np, ntri, d, tri, proj, &p, last, tol, wk, wk + l, wk + 2 * l, &smax, &jmax, &code);
        if (*nkeep > 0)
            swexadd1_(&p, rss, bound, maxsize, bestrss, ir, nkeep, bestset, il, posvar, &smax, &jmax, wk,
                      wk + l, last);
        if (jmax == 0) return;  // every candidate left is singular
        // smax / s2 is the F value for entry. With R = 100, smax = 60, nobs = 12 and p = 2, s2 =
        // 40 / 10 = 4 and F = 15.
        const double R = base_rss(p, rss, wk), s2 = (R - smax) / (*nobs - p);
        // The test is negated so that a NaN fails it too. A residual variance lost in rounding
        // beside R would make F meaningless.
        if (!(R * *eps <= s2)) {
            *ier = -1;
            return;
        }
        // The step is recorded before the move, which puts another variable at position jmax.
        add_step(step, ++steps, posvar[jmax - 1], R - smax, smax / s2);
        *size = p;
        if (jmax > p) move(np, ntri, posvar, d, tri, proj, rss, jmax, p, tol);
    }
}

void swbakwrd_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first, int32_t *last,
               int32_t *, int32_t *nobs, int32_t *posvar, double *, double *tol, double *rss, double *bound,
               int32_t *maxsize, double *bestrss, int32_t *ir, int32_t *nkeep, int32_t *bestset, int32_t *il,
               double *wk, double *step, int32_t *lstep, int32_t *ier) {
    const long f = *first, l = *last;
    *ier = search_code(*np, *ntri, f, l, *lstep < 3 * l, *maxsize, *nkeep, *ir, *il);
    if (*ier) return;
    const best_record r{bound, maxsize, bestrss, ir, nkeep, bestset, il};
    long steps = 0;
    for (int32_t k = static_cast<int32_t>(l); k >= f; k--) {
        double smin;
        int32_t jmin, code;
        swdrop1_(np, ntri, d, tri, proj, first, &k, tol, wk, wk + l, &smin, &jmin, &code);
        if (jmin == 0) return;
        // The loss is set against the variance of the model before the drop: smin = 8, RSS(k) =
        // 40, nobs = 12 and k = 2 give F = 8 / 4 = 2.
        const double F = smin / (rss[k - 1] / (*nobs - k));
        add_step(step, ++steps, -posvar[jmin - 1], smin + rss[k - 1], F);
        // Moving the dropped variable to k leaves the kept ones in 1 to k - 1. Sizes below jmin
        // hold the same sets as before, so they are not reported again.
        if (jmin < k) {
            move(np, ntri, posvar, d, tri, proj, rss, jmin, k, tol);
            if (*nkeep > 0) report_sizes(jmin, k - 1, posvar, rss, r);
        }
    }
}

// Alternates one addition, made when F reaches fin, with removals for as long as the smallest F is
// below fout. A fin below fout is refused, since a variable could then go in and out without end.
// eps is rewritten in the caller's variable.
void swefroym_(int32_t *np, int32_t *ntri, double *d, double *tri, double *proj, int32_t *first, int32_t *last,
               double *fin, double *fout, int32_t *size, int32_t *nobs, int32_t *posvar, double *tol, double *eps,
               double *rss, double *bound, int32_t *maxsize, double *bestrss, int32_t *ir, int32_t *nkeep,
               int32_t *bestset, int32_t *il, double *wk, double *step, int32_t *lstep, int32_t *ier) {
    const long f = *first, l = *last;
    *ier = search_code(*np, *ntri, f, l, *lstep < 3 * l, *maxsize, *nkeep, *ir, *il) +
           (*fin <= 0 || *fin < *fout ? 256 : 0) + (*nobs <= *np ? 512 : 0);
    if (*ier) return;
    // A tolerance of 0 or NaN would never grow past the rounding of 1.
    if (!(*eps > 0) || !std::isfinite(*eps)) *eps = DBL_EPSILON;
    *eps /= 2;
    while (1 + *eps == 1) *eps *= 2;
    const best_record r{bound, maxsize, bestrss, ir, nkeep, bestset, il};
    // A variable can enter and leave more than once, so the number of steps can exceed last and
    // needs this limit of its own.
    const long capacity = *lstep / 3;
    long steps = 0;
    long n = f - 1;
    auto record_step = [&](double variable, double value, double F) {
        if (steps >= capacity) return false;
        add_step(step, ++steps, variable, value, F);
        return true;
    };
    for (;;) {
        // addition
        if (n >= l) break;
        int32_t from = static_cast<int32_t>(n + 1), jmax, code;
        double smax;
        swadd1_(np, ntri, d, tri, proj, &from, last, tol, wk, wk + l, wk + 2 * l, &smax, &jmax, &code);
        if (*nkeep > 0)
            swexadd1_(&from, rss, bound, maxsize, bestrss, ir, nkeep, bestset, il, posvar, &smax, &jmax, wk,
                      wk + l, last);
        if (jmax == 0) break;
        const double R = base_rss(n + 1, rss, wk), s2 = (R - smax) / (*nobs - n - 1);
        if (!(R * *eps <= s2)) {
            *ier = -1;
            break;
        }
        const double F = smax / s2;
        if (F < *fin) break;
        n++;
        *size = static_cast<int32_t>(n);
        if (!record_step(posvar[jmax - 1], R - smax, F)) {
            *ier = -2;
            break;
        }
        // The older variables shift down one place, so the model still fills positions 1 to n,
        // with the newest out of reach of the removal scan.
        move(np, ntri, posvar, d, tri, proj, rss, jmax, f, tol);
        if (n <= f) continue;
        // removal: the newest variable, in position first, is no candidate
        bool full = false;
        while (n > f) {
            int32_t from2 = static_cast<int32_t>(f + 1), upto = static_cast<int32_t>(n), jmin;
            double smin;
            swdrop1_(np, ntri, d, tri, proj, &from2, &upto, tol, wk, wk + l, &smin, &jmin, &code);
            if (jmin == 0) break;
            const double Fr = smin / (rss[n - 1] / (*nobs - n));
            if (Fr >= *fout) break;
            if (!record_step(-posvar[jmin - 1], smin + rss[n - 1], Fr)) {
                full = true;
                break;
            }
            // The dropped variable goes to position n, and lowering n then puts it outside the
            // model, where later additions can pick it again.
            move(np, ntri, posvar, d, tri, proj, rss, jmin, n, tol);
            if (*nkeep > 0) report_sizes(jmin, n - 1, posvar, rss, r);
            n--;
            *size = static_cast<int32_t>(n);
        }
        if (full) {
            *ier = -2;
            break;
        }
    }
    *size = static_cast<int32_t>(n);
}

}  // extern "C"
