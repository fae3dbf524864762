// The triangulation of scattered points: points are added nearest first
// to the closest pair, each joined to the part of the hull it sees, and
// diagonals are exchanged by the max-min angle rule until none improves.
// The border is kept as a counter-clockwise chain of segments (start,
// end, triangle).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/bivariate_interp.h"

// Builds the triangulation in idtang_, which inserts one point at a time and repairs the diagonals
// around it before taking the next. Triangles are written through edge_index, which keeps a map
// from edges to triangles in step with ipt; idxchg_ decides each exchange from the coordinates
// alone. The border chain in ipl tells which triangle lies behind each outer edge, so an exchange
// that touches the border must correct it as well. Point, triangle and segment numbers all start
// at 1.
KELB_ARG_SIGNATURES(classic_triangulation_signatures) = {
    {"idtang_", "ndp:int xd:real[ndp] yd:real[ndp] nt:int[1] ipt:int[6*ndp-15] nl:int[1] ipl:int[6*ndp] "
                "iwl:int[18*ndp] iwp:int[ndp] wk:real[ndp]"},
    {"idxchg_", "x:real[1] y:real[len(x)] i1:int[1]{1:len(x)} i2:int[1]{1:len(x)} i3:int[1]{1:len(x)} "
                "i4:int[1]{1:len(x)}"},
};

namespace {

// A relative tolerance: it multiplies squared distances, and cross products are compared with the
// result.
constexpr float ratio = 1.0e-6f;

// Only comparisons are made with it, so the root is not needed.
float squared_distance(const float *x, const float *y, long i, long j) {
    float dx = x[j - 1] - x[i - 1], dy = y[j - 1] - y[i - 1];
    return dx * dx + dy * dy;
}

// The vertex of triangle t that is neither a nor b.
int32_t third_vertex(const int32_t *tri, int32_t a, int32_t b) {
    for (int k = 0; k < 3; k++)
        if (tri[k] != a && tri[k] != b) return tri[k];
    return tri[2];
}

// The triangles holding each edge, so that the exchange passes find the
// two triangles of an edge (the last two in triangle order) without a scan.
class edge_index {
  public:
    // Keeps the caller's array without owning it; the array must outlive the index.
    explicit edge_index(int32_t *ipt) : ipt_(ipt) {}
    // Triangle t gets the vertices (a, b, c).
    void set(long t, int32_t a, int32_t b, int32_t c) {
        int32_t *v = ipt_ + 3 * (t - 1);
        // The old edges have to be taken out before the vertices are overwritten. Above indexed_
        // the array holds no triangle yet, so there is nothing to remove.
        if (t <= indexed_) change(t, v, false);
        v[0] = a;
        v[1] = b;
        v[2] = c;
        change(t, v, true);
        indexed_ = std::max(indexed_, t);
    }
    // The two largest triangle numbers holding edge a-b (t1 > t2; 0 when
    // there are fewer).
    void pair(int32_t a, int32_t b, long *t1, long *t2) const {
        *t1 = *t2 = 0;
        auto it = edges_.find(key(a, b));
        if (it == edges_.end()) return;
        for (int k = 0; k < it->second.n; k++) {
            long t = it->second.t[k];
            if (t > *t1) {
                *t2 = *t1;
                *t1 = t;
            } else if (t > *t2) {
                *t2 = t;
            }
        }
    }

  private:
    // More than two places are needed because an exchange rewrites its triangles one after the
    // other: in between, an outer side can belong to both of them and to the neighbour.
    struct holders {
        int32_t t[4];
        int n = 0;
    };
    // The smaller number goes into the high half, so 7-3 and 3-7 give the same key.
    static uint64_t key(int32_t a, int32_t b) {
        if (a > b) std::swap(a, b);
        return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
    }
    void change(long t, const int32_t *v, bool add) {
        for (int k = 0; k < 3; k++) {
            holders &h = edges_[key(v[k], v[(k + 1) % 3])];
            if (add) {
                if (h.n < 4) h.t[h.n++] = static_cast<int32_t>(t);
                continue;
            }
            for (int i = 0; i < h.n; i++)
                if (h.t[i] == t) {
                    // The last holder fills the gap, which loses the order; pair therefore
                    // compares the numbers.
                    h.t[i] = h.t[--h.n];
                    break;
                }
        }
    }
    int32_t *ipt_;
    long indexed_ = 0;
    std::unordered_map<uint64_t, holders> edges_;
};

}  // namespace

// Points 3 and 4 are the ends of the present diagonal, 1 and 2 the vertices facing it. Returns 1
// when the diagonal 1-2 would be better.
int32_t idxchg_(const float *x, const float *y, const int32_t *i1, const int32_t *i2, const int32_t *i3,
                const int32_t *i4) {
    const float x1 = x[*i1 - 1], y1 = y[*i1 - 1], x2 = x[*i2 - 1], y2 = y[*i2 - 1];
    const float x3 = x[*i3 - 1], y3 = y[*i3 - 1], x4 = x[*i4 - 1], y4 = y[*i4 - 1];
    const float u3 = (y2 - y3) * (x1 - x3) - (x2 - x3) * (y1 - y3);
    const float u4 = (y1 - y4) * (x2 - x4) - (x1 - x4) * (y2 - y4);
    if (u3 * u4 <= 0) return 0;
    const float u1 = (y3 - y1) * (x4 - x1) - (x3 - x1) * (y4 - y1);
    const float u2 = (y4 - y2) * (x3 - x2) - (x4 - x2) * (y3 - y2);
    auto sq = [](float dx, float dy) { return dx * dx + dy * dy; };
    const float a1 = sq(x1 - x3, y1 - y3), b1 = sq(x4 - x1, y4 - y1), c1 = sq(x3 - x4, y3 - y4);
    const float a2 = sq(x2 - x4, y2 - y4), b2 = sq(x3 - x2, y3 - y2), c3 = sq(x2 - x1, y2 - y1);
    // Each value is the squared sine of the smaller of the angles at the two ends of the diagonal.
    // For 1 = (0, 1), 2 = (0, -1), 3 = (-2, 0) and 4 = (2, 0), s1 and s2 are 0.2 while s3 and s4
    // are 0.8, so the diagonal changes.
    const float s1 = u1 * u1 / (c1 * std::max(a1, b1)), s2 = u2 * u2 / (c1 * std::max(a2, b2));
    const float s3 = u3 * u3 / (c3 * std::max(b2, a1)), s4 = u4 * u4 / (c3 * std::max(b1, a2));
    // A tie, as in a square, keeps the present diagonal; otherwise it could be exchanged back and
    // forth.
    return std::min(s1, s2) < std::min(s3, s4) ? 1 : 0;
}

// Aborts on fewer than 4 points, on coincident points and on points that all lie on one line. iwp
// and wk are work space for the insertion order and the distances.
void idtang_(const int32_t *ndp_, const float *xd, const float *yd, int32_t *nt_, int32_t *ipt, int32_t *nl_,
             int32_t *ipl, int32_t *, int32_t *iwp, float *wk) {
    const long ndp = *ndp_;
    if (ndp < 4) rtl_abort("Error: interp: Fewer than 4 data points");
    auto X = [&](long i) { return xd[i - 1]; };
    auto Y = [&](long i) { return yd[i - 1]; };
    auto T = [&](long t) { return ipt + 3 * (t - 1); };
    auto L = [&](long k) { return ipl + 3 * (k - 1); };

    edge_index index(ipt);
    // The closest pair; any coincident pair is an error.
    long p = 1, q = 2;
    float d12 = squared_distance(xd, yd, 1, 2);
    for (long i = 1; i < ndp; i++)
        for (long j = i + 1; j <= ndp; j++) {
            const float d = squared_distance(xd, yd, i, j);
            if (d == 0) rtl_abort("Error: interp: Identical data points");
            if (d < d12) {
                d12 = d;
                p = i;
                q = j;
            }
        }
    // The other points by distance from the pair's midpoint.
    const float xm = (X(p) + X(q)) * 0.5f, ym = (Y(p) + Y(q)) * 0.5f;
    // Places 1 and 2 of iwp and wk are left for the closest pair, which is held in p and q.
    long at = 3;
    for (long i = 1; i <= ndp; i++) {
        if (i == p || i == q) continue;
        iwp[at - 1] = static_cast<int32_t>(i);
        const float dx = X(i) - xm, dy = Y(i) - ym;
        wk[at - 1] = dx * dx + dy * dy;
        at++;
    }
    {
        // Nearest first; points at equal distances keep their numbers' order.
        std::vector<long> by(ndp - 2);
        // Sorts positions, not values, so that one order can be applied to both arrays.
        for (long k = 0; k < ndp - 2; k++) by[k] = k + 3;
        std::stable_sort(by.begin(), by.end(), [&](long a, long b) { return wk[a - 1] < wk[b - 1]; });
        std::vector<int32_t> points(ndp - 2);
        std::vector<float> dists(ndp - 2);
        for (long k = 0; k < ndp - 2; k++) {
            points[k] = iwp[by[k] - 1];
            dists[k] = wk[by[k] - 1];
        }
        std::copy(points.begin(), points.end(), iwp + 2);
        std::copy(dists.begin(), dists.end(), wk + 2);
    }
    // The first point off the line through the pair.
    const float dxpq = X(q) - X(p), dypq = Y(q) - Y(p), tol = d12 * ratio;
    long k = 3;
    for (; k <= ndp; k++) {
        const long r = iwp[k - 1];
        if (std::fabs((Y(r) - Y(p)) * dxpq - (X(r) - X(p)) * dypq) > tol) break;
    }
    if (k > ndp) rtl_abort("Error: interp: All data points collinear");
    // Brings the point found to place 3 and moves the collinear ones before it up by one, in their
    // order.
    if (k > 3) {
        const int32_t r = iwp[k - 1];
        for (long j = k; j > 3; j--) iwp[j - 1] = iwp[j - 2];
        iwp[2] = r;
    }
    {
        const long r = iwp[2];
        // Makes the first triangle counter-clockwise; the border's direction and the tests on it
        // follow from this.
        if ((Y(r) - Y(p)) * dxpq - (X(r) - X(p)) * dypq < 0) std::swap(p, q);
        index.set(1, static_cast<int32_t>(p), static_cast<int32_t>(q), static_cast<int32_t>(r));
        const int32_t border[9] = {static_cast<int32_t>(p), static_cast<int32_t>(q), 1, static_cast<int32_t>(q),
                                   static_cast<int32_t>(r), 1, static_cast<int32_t>(r), static_cast<int32_t>(p), 1};
        std::copy(border, border + 9, ipl);
    }
    long nt = 1, nl = 3;
    // The most that ndp points can give, reached when the hull is a triangle: 3 for 4 points. It
    // is also the number of triangles for which ipt has room.
    const long most_triangles = 2 * ndp - 5;
    std::vector<int32_t> flagged, appended;

    for (long jp = 4; jp <= ndp; jp++) {
        // Since points come in by distance from the midpoint, P does not fall inside the hull
        // built so far.
        const int32_t P = iwp[jp - 1];
        const float x0 = X(P), y0 = Y(P);
        // The part of the border seen from P: segments jn .. jx.
        float dxn = X(L(1)[0]) - x0, dyn = Y(L(1)[0]) - y0, dxx = dxn, dyx = dyn;
        float qn = dxn * dxn + dyn * dyn, qx = qn, an = qn * ratio, ax = an;
        long jn = 1, jx = 1;
        for (long j = 2; j <= nl; j++) {
            const float dx = X(L(j)[0]) - x0, dy = Y(L(j)[0]) - y0, d = dx * dx + dy * dy;
            float ar = dy * dxn - dx * dyn;
            // jn becomes the border vertex furthest clockwise as seen from P, and jx below the one
            // furthest counter-clockwise. When two are in line within the tolerance, the nearer
            // one wins.
            if (ar <= an && (ar < -an || d < qn)) {
                jn = j;
                dxn = dx;
                dyn = dy;
                qn = d;
                an = d * ratio;
            }
            ar = dy * dxx - dx * dyx;
            if (ar >= -ax && (ar > ax || d < qx)) {
                jx = j;
                dxx = dx;
                dyx = dy;
                qx = d;
                ax = d * ratio;
            }
        }
        // Turns the chain so that it begins at jn; the segments facing P are then jx to nl. With
        // nl = 5, jn = 3 and jx = 1, jx goes to 6 and then 4, and the order is 3, 4, 5, 1, 2. The
        // copy briefly needs room behind the chain.
        if (jx < jn) jx += nl;
        if (jn > 1) {
            std::copy(ipl, ipl + 3 * (jn - 1), ipl + 3 * nl);
            std::copy(ipl + 3 * (jn - 1), ipl + 3 * (nl + jn - 1), ipl);
            jx -= jn - 1;
        }
        flagged.clear();
        for (long j = jx; j <= nl; j++) {
            const int32_t a = L(j)[0], b = L(j)[1], t = L(j)[2];
            if (++nt > most_triangles) rtl_abort("Error: interp: cannot triangulate points -- are some points collinear?");
            // The segment runs from a to b with the hull on its left, so b, a, P is
            // counter-clockwise.
            index.set(nt, b, a, P);
            if (j == jx) {
                L(j)[1] = P;
                L(j)[2] = static_cast<int32_t>(nt);
            }
            // Written on the last turn, when the segment that stood in this place has already been
            // read.
            if (j == nl) {
                int32_t *seg = L(jx + 1);
                seg[0] = P;
                seg[1] = L(1)[0];
                seg[2] = static_cast<int32_t>(nt);
            }
            const int32_t c = third_vertex(T(t), a, b);
            // Tries the new triangle against the one behind the segment straight away.
            if (idxchg_(xd, yd, &P, &c, &a, &b) == 1) {
                index.set(t, c, a, P);
                index.set(nt, b, c, P);
                if (j == jx) L(j)[2] = t;
                // The side from b to c has passed from t to the new triangle, and it can be the
                // first segment of the border.
                if (j == nl && L(1)[2] == t) L(1)[2] = static_cast<int32_t>(nt);
                // Edges are stored as pairs of numbers. The two far sides of the old triangle now
                // face P and must be tested again.
                flagged.insert(flagged.end(), {a, c, c, b});
            }
        }
        // The segments before jx stay, and two new ones through P replace the rest.
        nl = jx + 1;
        // Diagonal exchanges until a pass changes nothing.
        for (int pass = 0; pass < 100 && !flagged.empty(); pass++) {
            appended.clear();
            for (size_t e = 0; e < flagged.size(); e += 2) {
                const int32_t a = flagged[e], b = flagged[e + 1];
                long t1, t2;
                index.pair(a, b, &t1, &t2);
                // Either a border edge or one that an earlier exchange has removed.
                if (t2 == 0) continue;
                const int32_t c1 = third_vertex(T(t1), a, b), c2 = third_vertex(T(t2), a, b);
                if (idxchg_(xd, yd, &c1, &c2, &a, &b) != 1) continue;
                index.set(t1, c1, c2, a);
                index.set(t2, c2, c1, b);
                // The four outer sides have new triangles behind them and are tested in the next
                // pass.
                appended.insert(appended.end(), {a, c1, c1, b, b, c2, c2, a});
                // a-c2 has moved from t2 to t1 and b-c1 from t1 to t2; the other two sides keep
                // their triangle.
                for (long s = 1; s <= nl; s++) {
                    int32_t *seg = L(s);
                    if ((seg[0] == a && seg[1] == c2) || (seg[0] == c2 && seg[1] == a)) seg[2] = static_cast<int32_t>(t1);
                    if ((seg[0] == b && seg[1] == c1) || (seg[0] == c1 && seg[1] == b)) seg[2] = static_cast<int32_t>(t2);
                }
            }
            flagged.swap(appended);
        }
    }
    // Exchanges pay no heed to direction, so clockwise triangles are turned here. The edges stay
    // the same, and the index is not used again.
    for (long t = 1; t <= nt; t++) {
        int32_t *v = T(t);
        const float x1 = X(v[0]), y1 = Y(v[0]);
        if ((X(v[1]) - x1) * (Y(v[2]) - y1) - (X(v[2]) - x1) * (Y(v[1]) - y1) < 0) std::swap(v[0], v[1]);
    }
    *nt_ = static_cast<int32_t>(nt);
    *nl_ = static_cast<int32_t>(nl);
}
