// Convex hulls by angle sorting about an interior centre and deletion of
// concave points from a circular doubly linked list, and the peeling of a
// point set into hull layers.  Positions of the list are those of the
// angle-sorted order; ord maps a position to its point.
#include "stats/robust/hull.h"

#include <cmath>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

// Finds the convex hull of planar points and peels a set into nested layers. dchull_ takes the
// centroid of a non-collinear triple as centre, sorts the points by angle about it, links them in
// a ring and drops those that dinside_ places inside the line between their neighbours. dchpeel_
// calls it on the points still left, records the hull as a layer and compacts x and y in place, so
// the caller's coordinates are lost.
KELB_ARG_SIGNATURES(robust_hull_signatures) = {
    {"dchpeel_",
     "x:dbl[n] y:dbl[n] n:int maxlayer:int[1] layer:int[n] pts:int[n] counts:int[n] nlayer:int[1] idx:int[n] "
     "ang:dbl[n] ord:int[n] next:int[n] hull:int[n] eps:dbl[1]"},
    {"dchull_",
     "x:dbl[n] y:dbl[n] n:int ang:dbl[n] ord:int[n] next:int[n] hull:int[n] strict:lgl[1] eps:dbl[1] nh:int[1] "
     "ier:int[1]"},
};

namespace {

constexpr double AT_CENTRE = 100.0;  // the angle of a point at the centre: after every real angle

// A triple that is not collinear, one-based, or false.
bool find_triple(const double *x, const double *y, int32_t n, int32_t *t) {
    for (int32_t i = 1; i <= n - 2; i++)
        for (int32_t j = i + 1; j <= n - 1; j++) {
            const double dx1 = x[j - 1] - x[i - 1], dy1 = y[j - 1] - y[i - 1];
            if (dx1 == 0 && dy1 == 0) continue;
            for (int32_t k = j + 1; k <= n; k++) {
                const double dx2 = x[k - 1] - x[i - 1], dy2 = y[k - 1] - y[i - 1];
                if ((dx2 == 0 && dy2 == 0) || (dx1 == 0 && dx2 == 0)) continue;
                // Slopes are compared exactly. Two vertical differences were skipped above, so one
                // vertical difference alone already means a proper triple and needs no division.
                // (0,0), (1,1), (2,3) give slopes 1 and 1.5 and qualify.
                if (dx1 * dx2 == 0 || dy1 / dx1 != dy2 / dx2) {
                    t[0] = i, t[1] = j, t[2] = k;
                    return true;
                }
            }
        }
    return false;
}

}  // namespace

extern "C" {

void vexaldchulldelete_(const int32_t *k, int32_t *next, int32_t *prev) {
    next[prev[*k - 1] - 1] = next[*k - 1];
    prev[next[*k - 1] - 1] = prev[*k - 1];
}

int32_t dinside_(const double *x, const double *y, const int32_t *a_, const int32_t *b_, const int32_t *c_,
                 const double *x0, const double *y0, const double *eps, const int32_t *strict) {
    const int32_t a = *a_ - 1, b = *b_ - 1, c = *c_ - 1;
    // t is the fraction of the way from b to the centre at which the line through a and c is
    // crossed; when negative, the line lies behind b and b is inside. With centre (0,0), a (-1,1)
    // and c (1,1), b (0,2) gives 0.5 and stays, b (0,0.5) gives -1 and goes.
    const double D = (y[c] - y[a]) * (*x0 - x[b]) - (x[c] - x[a]) * (*y0 - y[b]);
    const double N = (y[c] - y[a]) * (*x0 - x[a]) - (*y0 - y[a]) * (x[c] - x[a]);
    const double t = 1 - N / D;
    if (std::fabs(t) >= *eps) return t < 0 ? -1 : 0;
    // Within eps b counts as lying on the line, and strict alone decides.
    return (*strict & 1) ? 0 : -1;
}

void dchull_(const double *x, const double *y, const int32_t *n_, double *ang, int32_t *ord, int32_t *next,
             int32_t *prev, const int32_t *strict, const double *eps, int32_t *nh, int32_t *ier) {
    const int32_t n = *n_;
    int32_t t[3];
    *ier = -1;
    if (!find_triple(x, y, n, t)) return;
    *ier = 0;
    const double x0 = (x[t[0] - 1] + x[t[1] - 1] + x[t[2] - 1]) / 3, y0 = (y[t[0] - 1] + y[t[1] - 1] + y[t[2] - 1]) / 3;
    for (int32_t i = 0; i < n; i++)
        ang[i] = (x[i] == x0 && y[i] == y0) ? AT_CENTRE : std::atan2(x[i] - x0, y[i] - y0);
    // atan2 was given x first, so angles grow clockwise from the y axis. Points at the centre sort
    // to the end and are left out of the ring.
    sortl8_(ang, n_, ord);
    int32_t m = n;
    while (m > 0 && ang[m - 1] == AT_CENTRE) m--;
    // positions are one-based: A(p) is the angle at position p
    auto A = [&](int32_t p) { return ang[p - 1]; };
    auto dist2 = [&](int32_t p) {
        const double dx = x[ord[p - 1] - 1] - x0, dy = y[ord[p - 1] - 1] - y0;
        return dx * dx + dy * dy;
    };
    for (int32_t p = 1; p <= m; p++) {
        next[p - 1] = p + 1;
        prev[p - 1] = p - 1;
    }
    next[m - 1] = 1;
    prev[0] = m;
    // Of points at one angle only the farthest can be a vertex.
    int32_t cur = 1, count = m;
    // The m steps go once round the ring. At equal distance the current point stays, so of
    // coincident neighbours the earliest position survives, and the strict loop below looks for
    // the others after it.
    for (int32_t step = 0; step < m; step++) {
        const int32_t j = next[cur - 1];
        if (A(j) == A(cur)) {
            if (dist2(j) <= dist2(cur)) {
                vexaldchulldelete_(&j, next, prev);
            } else {
                vexaldchulldelete_(&cur, next, prev);
                cur = j;
            }
            count--;
        } else {
            cur = j;
        }
    }
    // Fixed in advance because count falls inside the loop.
    const int32_t steps = 2 * count;
    for (int32_t step = 0; step < steps; step++) {
        const int32_t b = next[cur - 1], c = next[b - 1];
        const int32_t pa = ord[cur - 1], pb = ord[b - 1], pc = ord[c - 1];
        if (dinside_(x, y, &pa, &pb, &pc, &x0, &y0, eps, strict) & 1) {
            vexaldchulldelete_(&b, next, prev);
            count--;
            // Removing b can turn the point before it concave, so step back and test that one
            // again.
            cur = prev[cur - 1];
        } else {
            cur = b;
        }
    }
    // The vertex list takes the place of prev: the walk reads only next.
    int32_t *hull = prev, written = 0;
    for (int32_t v = 0; v < count; v++) {
        const int32_t here = cur, after = next[cur - 1];
        hull[written++] = ord[here - 1];
        if (*strict & 1)
            for (int32_t q = here + 1; q <= m && A(q) == A(here) && dist2(q) == dist2(here); q++)
                hull[written++] = ord[q - 1];
        cur = after;
    }
    *nh = written;
}

void dchpeel_(double *x, double *y, const int32_t *n, const int32_t *maxlayer, int32_t *layer, int32_t *pts,
              int32_t *counts, int32_t *nlayer, int32_t *idx, double *ang, int32_t *ord, int32_t *next,
              int32_t *hull, const double *eps) {
    for (int32_t i = 0; i < *n; i++) idx[i] = i + 1;
    int32_t nleft = *n, L = 1, pos = 0;
    // Points on a hull edge join the layer of its vertices.
    const int32_t strict = -1;
    while (L <= *maxlayer && nleft > 2) {
        int32_t nh = 0, ier = 0;
        dchull_(x, y, &nleft, ang, ord, next, hull, &strict, eps, &nh, &ier);
        if (ier & 1) break;
        counts[L - 1] = nh;
        for (int32_t h = 0; h < nh; h++) {
            // hull refers to the compacted arrays; idx translates to the caller's numbering, and 0
            // then marks the point for removal.
            const int32_t o = idx[hull[h] - 1];
            pts[pos++] = o;
            layer[o - 1] = L;
            idx[hull[h] - 1] = 0;
        }
        int32_t kept = 0;
        for (int32_t i = 0; i < nleft; i++)
            if (idx[i] != 0) {
                x[kept] = x[i];
                y[kept] = y[i];
                idx[kept] = idx[i];
                kept++;
            }
        if (kept != nleft - nh) rtl_abort("Error: Assertion failure");
        L++;
        nleft -= nh;
    }
    // L is already past the last peeled layer: three corners alone end with nleft = 0 and L = 2,
    // set back to 1. Otherwise the rest forms layer L, which can be maxlayer + 1.
    if (nleft == 0) {
        L--;
    } else {
        counts[L - 1] = nleft;
        for (int32_t i = 0; i < nleft; i++) {
            pts[pos++] = idx[i];
            layer[idx[i] - 1] = L;
        }
    }
    *nlayer = L;
}

}  // extern "C"
