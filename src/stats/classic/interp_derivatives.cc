// Partial derivatives for the quintic pieces: each data point's ncp
// nearest neighbours (never all on one line with it), and first then second
// derivatives from the normals of the planes through the point and pairs of
// its neighbours, weighted by their triangles' areas.
#include <cmath>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/bivariate_interp.h"

// Estimates slopes and curvatures at scattered points from nearby points alone. idcldp_ writes ncp
// point numbers, counted from 1, for each point into ipc, and idpdrv_ reads them to fill five
// values per point in pd: zx, zy, zxx, zxy and zyy. The neighbours depend only on the x and y
// positions, so ipc can be reused when only the z values change. idcldp_ must run first, since the
// divisions in idpdrv_ rely on each point having two neighbours in different directions.
KELB_ARG_SIGNATURES(classic_interp_derivative_signatures) = {
    {"idcldp_", "ndp:int xd:real[ndp] yd:real[ndp] ncp:int ipc:int[ncp*ndp]"},
    {"idpdrv_", "ndp:int xd:real[ndp] yd:real[ndp] zd:real[ndp] ncp:int ipc:int[ncp*ndp] pd:real[5*ndp]"},
};

namespace {

constexpr int most_neighbours = 25;

}  // namespace

void idcldp_(const int32_t *ndp_, const float *xd, const float *yd, const int32_t *ncp_, int32_t *ipc) {
    const long ndp = *ndp_, ncp = *ncp_;
    // There must be at least ncp other points to choose from, and the fixed local arrays cap ncp.
    if (ndp <= ncp || ncp > most_neighbours || ndp < 2 || ncp < 1) rtl_abort("Error: interp: Bad input values");
    int32_t slot[most_neighbours];
    float dist[most_neighbours];
    for (long i = 1; i <= ndp; i++) {
        const float xi = xd[i - 1], yi = yd[i - 1];
        // Squared distances suffice, as they are only compared with one another.
        auto d_of = [&](long j) {
            const float dx = xd[j - 1] - xi, dy = yd[j - 1] - yi;
            return dx * dx + dy * dy;
        };
        auto farthest = [&]() {
            long f = 0;
            float m = 0;
            for (long k = 0; k < ncp; k++)
                if (dist[k] > m) {
                    m = dist[k];
                    f = k;
                }
            return f;
        };
        long filled = 0, j = 1;
        // The first ncp other points fill the slots whatever their distance; j then carries on
        // into the replacement scan below.
        for (; j <= ndp && filled < ncp; j++) {
            if (j == i) continue;
            slot[filled] = static_cast<int32_t>(j);
            dist[filled++] = d_of(j);
        }
        long far = farthest();
        for (; j <= ndp; j++) {
            if (j == i) continue;
            const float d = d_of(j);
            // The strict comparison keeps the earlier point on a tie. The farthest slot is
            // searched again after each replacement, so far stays right for the collinearity
            // repair too.
            if (d < dist[far]) {
                slot[far] = static_cast<int32_t>(j);
                dist[far] = d;
                far = farthest();
            }
        }
        const float dx1 = xd[slot[0] - 1] - xi, dy1 = yd[slot[0] - 1] - yi;
        // The cross product with the direction to the first neighbour is zero exactly when point k
        // lies on that line, as far as single precision can tell.
        auto off_line = [&](long k) { return dx1 * (yd[k - 1] - yi) - dy1 * (xd[k - 1] - xi) != 0; };
        bool spread = false;
        for (long k = 1; k < ncp && !spread; k++) spread = off_line(slot[k]);
        // Neighbours on a single line define no plane, so the farthest gives way to the nearest
        // point off the line. With ncp = 2, the point (0,0) and others at (1,0), (2,0) and (0,3),
        // the first two are chosen at squared distances 1 and 4; then (0,3), at 9, replaces (2,0).
        if (!spread) {
            long best = 0;
            float best_d = 0;
            for (long k = 1; k <= ndp; k++) {
                if (k == i) continue;
                bool in_slot = false;
                for (long s = 0; s < ncp; s++) in_slot |= slot[s] == k;
                if (in_slot || !off_line(k)) continue;
                const float d = d_of(k);
                if (best == 0 || d < best_d) {
                    best = k;
                    best_d = d;
                }
            }
            if (best == 0) rtl_abort("Error: interp: All colinear data points");
            slot[far] = static_cast<int32_t>(best);
            dist[far] = best_d;
        }
        // The slots are stored in no particular order of distance.
        for (long k = 0; k < ncp; k++) ipc[(i - 1) * ncp + k] = slot[k];
    }
}

void idpdrv_(const int32_t *ndp_, const float *xd, const float *yd, const float *zd, const int32_t *ncp_,
             const int32_t *ipc, float *pd) {
    const long ndp = *ndp_, ncp = *ncp_;
    if (ncp < 2 || ndp <= ncp) rtl_abort("Error: interp: Bad input values");
    for (long i = 1; i <= ndp; i++) {
        const float x0 = xd[i - 1], y0 = yd[i - 1], z0 = zd[i - 1];
        const int32_t *nb = ipc + (i - 1) * ncp;
        float nmx = 0, nmy = 0, nmz = 0;
        for (long k1 = 0; k1 < ncp - 1; k1++) {
            const long a = nb[k1];
            const float dx1 = xd[a - 1] - x0, dy1 = yd[a - 1] - y0, dz1 = zd[a - 1] - z0;
            for (long k2 = k1 + 1; k2 < ncp; k2++) {
                const long b = nb[k2];
                const float dx2 = xd[b - 1] - x0, dy2 = yd[b - 1] - y0;
                // This is the z component of the cross product, twice the signed area of the
                // triangle seen from above. Zero means the pair gives no usable plane.
                float dnmz = dx1 * dy2 - dy1 * dx2;
                if (dnmz == 0) continue;
                const float dz2 = zd[b - 1] - z0;
                float dnmx = dy1 * dz2 - dz1 * dy2, dnmy = dz1 * dx2 - dx1 * dz2;
                // Normals are turned to point upward; otherwise pairs taken in opposite order
                // would cancel in the sum.
                if (dnmz < 0) {
                    dnmx = -dnmx;
                    dnmy = -dnmy;
                    dnmz = -dnmz;
                }
                // The normals are summed without scaling to unit length, which is what gives
                // larger triangles more weight.
                nmx += dnmx;
                nmy += dnmy;
                nmz += dnmz;
            }
        }
        // A plane with normal (nx, ny, nz) has slopes -nx/nz and -ny/nz. For z = 2x + 3y with
        // neighbours one unit along each axis, the normal is (-2, -3, 1), giving slopes 2 and 3.
        pd[5 * (i - 1)] = -nmx / nmz;
        pd[5 * (i - 1) + 1] = -nmy / nmz;
    }
    // A separate loop is needed because each point reads the first derivatives of its neighbours,
    // which must all be finished.
    for (long i = 1; i <= ndp; i++) {
        const float x0 = xd[i - 1], y0 = yd[i - 1], zx0 = pd[5 * (i - 1)], zy0 = pd[5 * (i - 1) + 1];
        const int32_t *nb = ipc + (i - 1) * ncp;
        float nmxx = 0, nmxy = 0, nmyx = 0, nmyy = 0, nmz = 0;
        for (long k1 = 0; k1 < ncp - 1; k1++) {
            const long a = nb[k1];
            const float dx1 = xd[a - 1] - x0, dy1 = yd[a - 1] - y0;
            // The same plane fitting is now done twice, with zx and then zy in the place of z.
            const float dzx1 = pd[5 * (a - 1)] - zx0, dzy1 = pd[5 * (a - 1) + 1] - zy0;
            for (long k2 = k1 + 1; k2 < ncp; k2++) {
                const long b = nb[k2];
                const float dx2 = xd[b - 1] - x0, dy2 = yd[b - 1] - y0;
                float dnmz = dx1 * dy2 - dy1 * dx2;
                if (dnmz == 0) continue;
                const float dzx2 = pd[5 * (b - 1)] - zx0, dzy2 = pd[5 * (b - 1) + 1] - zy0;
                float dnmxx = dy1 * dzx2 - dzx1 * dy2, dnmxy = dzx1 * dx2 - dx1 * dzx2;
                float dnmyx = dy1 * dzy2 - dzy1 * dy2, dnmyy = dzy1 * dx2 - dx1 * dzy2;
                if (dnmz < 0) {
                    dnmxx = -dnmxx;
                    dnmxy = -dnmxy;
                    dnmyx = -dnmyx;
                    dnmyy = -dnmyy;
                    dnmz = -dnmz;
                }
                nmxx += dnmxx;
                nmxy += dnmxy;
                nmyx += dnmyx;
                nmyy += dnmyy;
                nmz += dnmz;
            }
        }
        pd[5 * (i - 1) + 2] = -nmxx / nmz;
        // The y slope of zx and the x slope of zy both estimate the mixed derivative, so they are
        // averaged: 2 and 4 give 3.
        pd[5 * (i - 1) + 3] = -(nmxy + nmyx) / (2 * nmz);
        pd[5 * (i - 1) + 4] = -nmyy / nmz;
    }
}
