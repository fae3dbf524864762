// Location of points among the triangles and the regions beyond the hull:
// a strip beyond each border segment, a wedge at each corner.  idlctn_
// locates one point at a time through a 3 x 3 section table built on the
// first call of a pass (the entry points clear the pass); idgrid_ sorts all
// points of a grid by region.
#include <algorithm>

#include "ffi/ffi_types.h"
#include "stats/classic/bivariate_interp.h"
#include "stats/classic/classic_state.h"

// Finds the region that holds a point from the signs of cross and dot products, taking triangles
// and border as counterclockwise and each border segment as starting where the one before it ends.
// idlctn_ tries the region that answered last, then the triangles listed for the point's section,
// then the border segments in turn, and stores its answer in classic_state. The section table is
// split between that state and the caller's iwk and wk, so both arrays must stay unchanged during
// a pass. idgrid_ keeps no state and walks the grid region by region.
KELB_ARG_SIGNATURES(classic_interp_location_signatures) = {
    // The triangles' vertices and the border segments' two end points
    // index the points; a segment's third value is its triangle.
    {"idlctn_", "ndp:int xd:real[ndp] yd:real[ndp] nt:int ipt:int[3*nt]{1:ndp} nl:int "
                "ipl:int[3*nl]{1:ndp,1:ndp,1:nt} xii:real[1] yii:real[1] iti:int[1] iwk:int[18*ndp] wk:real[4*nt]"},
    {"idgrid_", "xd:real[1] yd:real[len(xd)] nt:int ipt:int[3*nt]{1:len(xd)} nl:int "
                "ipl:int[3*nl]{1:len(xd),1:len(xd),1:nt} nxi:int nyi:int xi:real[nxi] yi:real[nyi] "
                "ngp:int[2*(nt+2*nl)] igp:int[nxi*nyi]"},
};

namespace {

// v(P1, P2) and s(Pa, Pb) at P0.
float side(float x1, float y1, float x2, float y2, float x0, float y0) {
    // Positive when P0 lies to the left of the line from P1 to P2, zero on it. P1 = (0, 0), P2 =
    // (1, 0), P0 = (0, 1) give 0 * -1 - (-1) * 1 = 1.
    return (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
}
float along(float xa, float ya, float xb, float yb, float x0, float y0) {
    // Negative when P0 projects behind Pa, seen towards Pb. Callers use only the sign, so the
    // length is not divided out.
    return (xb - xa) * (x0 - xa) + (yb - ya) * (y0 - ya);
}

}  // namespace

void idlctn_(const int32_t *ndp, const float *xd, const float *yd, const int32_t *nt_, const int32_t *ipt,
             const int32_t *nl_, const int32_t *ipl, const float *xii, const float *yii, int32_t *iti, int32_t *iwk,
             float *wk) {
    classic_state &st = classic_st();
    const long nt = *nt_, nl = *nl_, ntl = nt + nl;
    const float x0 = *xii, y0 = *yii;
    auto X = [&](long i) { return xd[i - 1]; };
    auto Y = [&](long i) { return yd[i - 1]; };
    auto in_triangle = [&](long t) {
        const int32_t *v = ipt + 3 * (t - 1);
        // Zero counts as inside, so a point on a shared edge fits both triangles and the one
        // tested first wins.
        return side(X(v[0]), Y(v[0]), X(v[1]), Y(v[1]), x0, y0) >= 0 &&
               side(X(v[1]), Y(v[1]), X(v[2]), Y(v[2]), x0, y0) >= 0 &&
               side(X(v[2]), Y(v[2]), X(v[0]), Y(v[0]), x0, y0) >= 0;
    };
    auto seg = [&](long k) { return ipl + 3 * (k - 1); };
    float *bounds = st.locate_bounds;
    int32_t *counts = st.locate_counts;
    long answer = 0;
    if (!st.locate_prepared) {
        st.locate_prepared = 1;
        float xmn = X(1), xmx = X(1), ymn = Y(1), ymx = Y(1);
        for (long i = 2; i <= *ndp; i++) {
            xmn = std::min(xmn, X(i));
            xmx = std::max(xmx, X(i));
            ymn = std::min(ymn, Y(i));
            ymx = std::max(ymx, Y(i));
        }
        // The thirds of the data's range split each axis: x from 0 to 9 gives bounds 3 and 6.
        bounds[0] = (xmn + xmn + xmx) / 3;
        bounds[1] = (xmn + xmx + xmx) / 3;
        bounds[2] = (ymn + ymn + ymx) / 3;
        bounds[3] = (ymn + ymx + ymx) / 3;
        std::fill(counts, counts + 9, 0);
        for (long t = 1; t <= nt; t++) {
            const int32_t *v = ipt + 3 * (t - 1);
            const float tx[3] = {X(v[0]), X(v[1]), X(v[2])}, ty[3] = {Y(v[0]), Y(v[1]), Y(v[2])};
            const float txn = *std::min_element(tx, tx + 3), txx = *std::max_element(tx, tx + 3);
            const float tyn = *std::min_element(ty, ty + 3), tyx = *std::max_element(ty, ty + 3);
            // A triangle is entered in each section its box touches. With bounds 3 and 6, a box
            // from x = 2 to 4 falls in columns 0 and 1.
            const bool rows[3] = {tyn <= bounds[2], tyx >= bounds[2] && tyn <= bounds[3], tyx >= bounds[3]};
            const bool cols[3] = {txn <= bounds[0], txx >= bounds[0] && txn <= bounds[1], txx >= bounds[1]};
            for (int r = 0; r < 3; r++)
                for (int c = 0; c < 3; c++)
                    if (rows[r] && cols[c]) {
                        const int s = 3 * r + c;
                        // The nine lists are interleaved: entry k of section s sits at 9 * k + s,
                        // so the 18 * ndp cells give each section room for 2 * ndp triangles, more
                        // than a triangulation of ndp points has.
                        iwk[9 * counts[s] + s] = static_cast<int32_t>(t);
                        counts[s]++;
                    }
            float *box = wk + 4 * (t - 1);
            box[0] = txn;
            box[1] = txx;
            box[2] = tyn;
            box[3] = tyx;
        }
    } else {
        const long prev = st.locate_previous;
        if (prev >= 1 && prev <= nt) {
            if (in_triangle(prev)) answer = prev;
        } else if (prev > ntl) {
            // Undoes the code il1 * ntl + il2. With nt = 4 and nl = 4, code 18 gives 2 and 2, the
            // strip of segment 2; code 33 gives 4 and 1, the wedge between the last segment and
            // the first.
            const long il1 = prev / ntl, il2 = prev - il1 * ntl;
            if (il1 >= 1 && il1 <= nl && il2 >= 1 && il2 <= nl) {
                const int32_t *s1 = seg(il1);
                const float x1 = X(s1[0]), y1 = Y(s1[0]), x2 = X(s1[1]), y2 = Y(s1[1]);
                if (il2 == il1) {
                    if (along(x2, y2, x1, y1, x0, y0) >= 0 && along(x1, y1, x2, y2, x0, y0) >= 0 &&
                        side(x1, y1, x2, y2, x0, y0) <= 0)
                        answer = prev;
                } else {
                    const int32_t *s2 = seg(il2);
                    // Both products start from the corner the two segments share; the wedge holds
                    // the points that project beyond it on both.
                    if (along(x2, y2, x1, y1, x0, y0) <= 0 && along(x2, y2, X(s2[1]), Y(s2[1]), x0, y0) <= 0)
                        answer = prev;
                }
            }
        }
    }
    if (answer == 0) {
        // A point on a bound goes to the upper section, whose list also has the triangles that
        // touch the bound from below.
        const int s = (x0 >= bounds[0]) + (x0 >= bounds[1]) + 3 * ((y0 >= bounds[2]) + (y0 >= bounds[3]));
        // The table of an earlier call, whose triangles need not be these.
        for (long k = 0; k < counts[s] && answer == 0 && 9 * k + s < 18L * *ndp; k++) {
            const long t = iwk[9 * k + s];
            if (t < 1 || t > nt) continue;
            const float *box = wk + 4 * (t - 1);
            if (x0 < box[0] || x0 > box[1] || y0 < box[2] || y0 > box[3]) continue;
            if (in_triangle(t)) answer = t;
        }
    }
    for (long il1 = 1; il1 <= nl && answer == 0; il1++) {
        const int32_t *s1 = seg(il1);
        const float x1 = X(s1[0]), y1 = Y(s1[0]), x2 = X(s1[1]), y2 = Y(s1[1]);
        if (along(x1, y1, x2, y2, x0, y0) < 0) continue;
        if (along(x2, y2, x1, y1, x0, y0) >= 0) {
            if (side(x1, y1, x2, y2, x0, y0) <= 0) answer = il1 * ntl + il1;
            // The point projects onto the segment itself, so it is in this strip or on the inner
            // side and the wedge at the far end is not tried.
            continue;
        }
        const long il2 = il1 % nl + 1;
        const int32_t *s2 = seg(il2);
        if (along(x2, y2, X(s2[1]), Y(s2[1]), x0, y0) <= 0) answer = il1 * ntl + il2;
    }
    // A point that every test turned down, such as one with a NaN coordinate, is reported as
    // triangle 1.
    if (answer == 0) answer = 1;
    *iti = static_cast<int32_t>(answer);
    st.locate_previous = static_cast<int32_t>(answer);
}

void idgrid_(const float *xd, const float *yd, const int32_t *nt_, const int32_t *ipt, const int32_t *nl_,
             const int32_t *ipl, const int32_t *nxi_, const int32_t *nyi_, const float *xi, const float *yi,
             int32_t *ngp, int32_t *igp) {
    // After the triangles, strips and wedges alternate: with nt = 4, region 5 is the strip of
    // segment 1, 6 the wedge at its end, 7 the strip of segment 2. These numbers are not the codes
    // idlctn_ returns.
    const long nt = *nt_, nl = *nl_, nxi = *nxi_, nyi = *nyi_, regions = nt + 2 * nl;
    auto X = [&](long i) { return xd[i - 1]; };
    auto Y = [&](long i) { return yd[i - 1]; };
    // Taking the range from the two ends serves ascending and descending grids alike, but needs at
    // least one value on each axis.
    const float ximn = std::min(xi[0], xi[nxi - 1]), ximx = std::max(xi[0], xi[nxi - 1]);
    const float yimn = std::min(yi[0], yi[nyi - 1]), yimx = std::max(yi[0], yi[nyi - 1]);
    long front = 0, back = nxi * nyi;  // igp[0 .. front) inside points, igp[back ..) boundary points
    for (long r = 1; r <= regions; r++) {
        float xmn, xmx, ymn, ymx;
        int kind;  // 0 triangle, 1 strip, 2 wedge
        float ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0;
        if (r <= nt) {
            kind = 0;
            const int32_t *v = ipt + 3 * (r - 1);
            ax = X(v[0]), ay = Y(v[0]), bx = X(v[1]), by = Y(v[1]), cx = X(v[2]), cy = Y(v[2]);
            xmn = std::min({ax, bx, cx});
            xmx = std::max({ax, bx, cx});
            ymn = std::min({ay, by, cy});
            ymx = std::max({ay, by, cy});
        } else {
            const long il = (r - nt + 1) / 2;
            const int32_t *s1 = ipl + 3 * (il - 1);
            ax = X(s1[0]), ay = Y(s1[0]), bx = X(s1[1]), by = Y(s1[1]);
            xmn = ximn, xmx = ximx, ymn = yimn, ymx = yimx;
            if ((r - nt) % 2 == 1) {
                kind = 1;
                // The outside is to the right of a segment, so the strip of one running upwards
                // reaches towards larger x and can be cut at its smaller x. For a bottom edge from
                // (0, 0) to (4, 0) both y tests hold, x is kept to 0..4 and ymx becomes 0.
                if (by >= ay) xmn = std::min(ax, bx);
                if (by <= ay) xmx = std::max(ax, bx);
                if (bx <= ax) ymn = std::min(ay, by);
                if (bx >= ax) ymx = std::max(ay, by);
            } else {
                kind = 2;
                const int32_t *s2 = ipl + 3 * (il % nl);
                cx = X(s2[1]), cy = Y(s2[1]);
                // A side can be cut at the corner when both segments run the same way along the
                // other axis; otherwise the grid's limit stands.
                if (cy >= by && by >= ay) xmn = bx;
                if (cy <= by && by <= ay) xmx = bx;
                if (cx <= bx && bx <= ax) ymn = by;
                if (cx >= bx && bx >= ax) ymx = by;
            }
        }
        long first = 0, last = -1;
        for (long ix = 1; ix <= nxi; ix++) {
            const bool in = xmn <= xi[ix - 1] && xi[ix - 1] <= xmx;
            if (in && first == 0) first = ix;
            if (!in && first != 0) {
                last = ix - 1;
                break;
            }
        }
        if (first == 0) {
            ngp[r - 1] = 0;
            ngp[2 * regions - r] = 0;
            continue;
        }
        // The run of columns was still open at the end of the grid.
        if (last < 0) last = nxi;
        long inside = 0, boundary = 0;
        for (long iy = 1; iy <= nyi; iy++) {
            const float gy = yi[iy - 1];
            if (gy < ymn || gy > ymx) continue;
            for (long ix = first; ix <= last; ix++) {
                const float gx = xi[ix - 1];
                float t1, t2, t3;
                bool in, on;
                if (kind == 0) {
                    t1 = side(ax, ay, bx, by, gx, gy);
                    t2 = side(bx, by, cx, cy, gx, gy);
                    t3 = side(cx, cy, ax, ay, gx, gy);
                    in = t1 >= 0 && t2 >= 0 && t3 >= 0;
                    on = t1 == 0 || t2 == 0 || t3 == 0;
                } else if (kind == 1) {
                    t1 = side(ax, ay, bx, by, gx, gy);
                    t2 = along(ax, ay, bx, by, gx, gy);
                    t3 = along(bx, by, ax, ay, gx, gy);
                    in = t1 <= 0 && t2 >= 0 && t3 >= 0;
                    on = t1 == 0 || t2 == 0 || t3 == 0;
                } else {
                    t1 = along(bx, by, ax, ay, gx, gy);
                    t2 = along(bx, by, cx, cy, gx, gy);
                    in = t1 <= 0 && t2 <= 0;
                    on = t1 == 0 || t2 == 0;
                }
                if (!in) continue;
                // Points are numbered from 1 along x first: nxi = 5, iy = 3, ix = 2 gives 12.
                const int32_t izi = static_cast<int32_t>(nxi * (iy - 1) + ix);
                if (front >= back) continue;  // grid values out of order list a point twice
                if (!on) {
                    igp[front++] = izi;
                    inside++;
                    continue;
                }
                bool listed = false;
                // Neighbouring regions share edges, so a boundary point can turn up again; the
                // first region to list it keeps it.
                for (long k = back; k < nxi * nyi && !listed; k++) listed = igp[k] == izi;
                if (listed) continue;
                igp[--back] = izi;
                boundary++;
            }
        }
        ngp[r - 1] = static_cast<int32_t>(inside);
        // Boundary counts run backwards like their points in igp, so reading both arrays forwards
        // meets the last region first. With 10 regions, region 1 uses ngp[0] and ngp[19], region
        // 10 uses ngp[9] and ngp[10].
        ngp[2 * regions - r] = static_cast<int32_t>(boundary);
    }
}
