// Rectangular and hexagonal binning.  The hexagon lattice is two
// interleaved square lattices in scaled coordinates: unshifted centres at
// integer (sx, sy) in the even rows, centres shifted by (0.5, 0.5) in the
// odd rows, jinc cells per row; all arithmetic is in 32-bit floats.
#include "robust/binning.h"

#include "ffi/arg_signatures.h"

// Counts points in rectangular cells, or in hexagons numbered from 1 along the rows. sshexbin_ and
// sshexcel_ place points through the same lattice; the first gathers counts and centres of mass
// and packs the occupied cells to the front of its arrays. sshexsmo_ takes such a packed list,
// spreads each count over two rings of neighbours and packs the result again. The caller owns all
// arrays, and those added to must arrive as zeros.
KELB_ARG_SIGNATURES(robust_binning_signatures) = {
    {"hist2d_", "x:real[n] y:real[n] n:int xb:real[nx] nx:int yb:real[ny] ny:int density:lgl[1] "
                "counts:real[(nx-1)*(ny-1)]"},
    {"sshexbin_", "x:real[n] y:real[n] cell:int[n] cnt:int[bnd*bnd@2] xcm:real[bnd*bnd@2] ycm:real[bnd*bnd@2] "
                  "size:real[1] shape:real[1] rx:real[2] ry:real[2] bnd:int[2] n:int"},
    {"sshexcel_", "x:real[n] y:real[n] cell:int[n] size:real[1] shape:real[1] rx:real[2] ry:real[2] bnd:int[2] n:int"},
    {"sshexsmo_", "cell:int[lmax] cnt:int[lmax] n:int[1] lmax:int sm:int[lmax] jinc:int[1] wts:int[3]"},
};

namespace {

// The scaling of points to the lattice.
struct lattice {
    float xmin, ymin, c1, c2;
    int32_t jinc;
    // One unit of sy is sqrt(3) units of sx when shape is 1, hence the factor 3 in the squared
    // distances. With size 30 and rx 0 to 10, c1 is 3 and x = 10 gives sx = 30.
    lattice(const float *size, const float *shape, const float *rx, const float *ry, int32_t columns)
        : xmin(rx[0]), ymin(ry[0]), c1(*size / (rx[1] - rx[0])),
          c2(*size * *shape / (1.7320508f * (ry[1] - ry[0]))), jinc(columns) {}

    // Rounding gives the nearest unshifted centre, truncation the shifted one, and the closer
    // wins. With jinc 10, sx = 2.3 and sy = 1.4, d1 is 0.09 + 0.48 = 0.57, so the shifted cell 20
    // + 2 + 10 + 1 = 33 is taken, not 23.
    int32_t cell_of(float x, float y) const {
        const float sx = c1 * (x - xmin), sy = c2 * (y - ymin);
        const int32_t j1 = static_cast<int32_t>(sx + 0.5f), i1 = static_cast<int32_t>(sy + 0.5f);
        const float d1 = (sx - j1) * (sx - j1) + 3.0f * (sy - i1) * (sy - i1);
        const int32_t first = i1 * 2 * jinc + j1 + 1;
        // Neighbouring centres are 1 apart, so a point within 1/2 of one belongs to it. A
        // hexagon's corners lie at squared distance 1/3, so beyond that the shifted centre wins;
        // only between the two is d2 needed.
        if (d1 < 0.25f) return first;
        const int32_t j2 = static_cast<int32_t>(sx), i2 = static_cast<int32_t>(sy);
        const int32_t shifted = i2 * 2 * jinc + j2 + jinc + 1;
        if (d1 > 0.33333334f) return shifted;
        const float d2 = (sx - j2 - 0.5f) * (sx - j2 - 0.5f) + 3.0f * (sy - i2 - 0.5f) * (sy - i2 - 0.5f);
        return d2 < d1 ? shifted : first;
    }
};

}  // namespace

extern "C" {

void hist2d_(const float *x, const float *y, const int32_t *n, const float *xb, const int32_t *nx, const float *yb,
             const int32_t *ny, const int32_t *density, float *counts) {
    const long cx = *nx - 1, cy = *ny - 1;
    for (long c = 0; c < cx * cy; c++) counts[c] = 0;
    float total = 0;
    // The first break index in 2..m above v (one-based), or 0.
    auto bin = [](float v, const float *b, int32_t m) {
        // Written as a negation so that NaN is turned away too.
        if (!(v >= b[0])) return 0;
        // Bins are closed on the left: with breaks 0, 1, 2 the value 1 gives index 3, the second
        // bin, and 2 gives 0.
        for (int32_t i = 2; i <= m; i++)
            if (v < b[i - 1]) return i;
        return 0;
    };
    for (int32_t k = 0; k < *n; k++) {
        const int32_t ix = bin(x[k], xb, *nx), iy = bin(y[k], yb, *ny);
        if (ix == 0 || iy == 0) continue;
        counts[(ix - 2) + (iy - 2) * cx] += 1;
        total += 1;
    }
    // total holds only the points that fell in a bin, so the densities times their areas sum to 1
    // over the grid.
    if (*density & 1)
        for (long j = 0; j < cy; j++)
            for (long i = 0; i < cx; i++) counts[i + j * cx] /= (xb[i + 1] - xb[i]) * (yb[j + 1] - yb[j]) * total;
}

void sshexbin_(const float *x, const float *y, int32_t *cell, int32_t *cnt, float *xcm, float *ycm, const float *size,
               const float *shape, const float *rx, const float *ry, int32_t *bnd, int32_t *n) {
    const lattice lat(size, shape, rx, ry, bnd[1]);
    const long lmax = static_cast<long>(bnd[0]) * bnd[1];
    for (int32_t k = 0; k < *n; k++) {
        const long L = lat.cell_of(x[k], y[k]) - 1;
        if (L < 0 || L >= lmax) continue;  // a point outside the bounds the lattice was made for
        cnt[L] += 1;
        // Running mean, with the count already raised: a mean of 2 after one point and a new x of
        // 4 give 2 + 2/2 = 3.
        xcm[L] += (x[k] - xcm[L]) / static_cast<float>(cnt[L]);
        ycm[L] += (y[k] - ycm[L]) / static_cast<float>(cnt[L]);
    }
    // Packing in place works because occupied never passes L. The last occupied cell then sets the
    // rows in bnd[0]: cell 33 with 10 columns gives 4.
    int32_t occupied = 0;
    for (long L = 0; L < lmax; L++)
        if (cnt[L] > 0) {
            cell[occupied] = static_cast<int32_t>(L + 1);
            cnt[occupied] = cnt[L];
            xcm[occupied] = xcm[L];
            ycm[occupied] = ycm[L];
            occupied++;
        }
    // No points: no cells, and bnd is left as it came.
    if (occupied > 0) bnd[0] = (cell[occupied - 1] - 1) / bnd[1] + 1;
    *n = occupied;
}

// Numbers the points as sshexbin_ does for the same lattice arguments, one per point in their
// order; bnd[0] is not used.
void sshexcel_(const float *x, const float *y, int32_t *cell, const float *size, const float *shape, const float *rx,
               const float *ry, const int32_t *bnd, const int32_t *n) {
    const lattice lat(size, shape, rx, ry, bnd[1]);
    for (int32_t k = 0; k < *n; k++) cell[k] = lat.cell_of(x[k], y[k]);
}

void sshexsmo_(int32_t *cell, int32_t *cnt, int32_t *n, const int32_t *lmax, int32_t *sm, const int32_t *jinc_,
               const int32_t *wts) {
    const long J = *jinc_;
    for (int32_t i = 0; i < *n; i++) sm[cell[i] - 1] = wts[0] * cnt[i];
    // Offsets of the first and second rings, for even and for odd rows.
    const long ring1[2][6] = {{-1, J - 1, J, 1, -J, -J - 1}, {-1, J, J + 1, 1, -J + 1, -J}};
    // Odd rows sit half a cell to the right, so their neighbours above and below are shifted by
    // one column. With J = 10, cell 33 is in an odd row and its first ring is 32, 43, 44, 34, 24,
    // 23.
    const long ring2[2][12] = {
        {-2, J - 2, 2 * J - 1, 2 * J, 2 * J + 1, J + 1, 2, -J + 1, -2 * J + 1, -2 * J, -2 * J - 1, -J - 2},
        {-2, J - 1, 2 * J - 1, 2 * J, 2 * J + 1, J + 2, 2, -J + 2, -2 * J + 1, -2 * J, -2 * J - 1, -J - 1}};
    for (int32_t i = 0; i < *n; i++) {
        const long L = cell[i];
        const int odd = static_cast<int>(((L - 1) / J) % 2);
        for (long d : ring1[odd]) {
            const long at = L + d;
            if (at >= 1 && at <= *lmax) sm[at - 1] += wts[1] * cnt[i];
        }
        for (long d : ring2[odd]) {
            const long at = L + d;
            if (at >= 1 && at <= *lmax) sm[at - 1] += wts[2] * cnt[i];
        }
    }
    // cell and cnt are overwritten only now that both loops have read them. The smoothed list can
    // be longer than the one that came in, and is in increasing cell order.
    int32_t k = 0;
    for (long L = 1; L <= *lmax; L++)
        if (sm[L - 1] > 0) {
            cell[k] = static_cast<int32_t>(L);
            cnt[k] = sm[L - 1];
            k++;
        }
    *n = k;
}

}  // extern "C"
