// Rectangular and hexagonal binning.  The hexagon lattice is two
// interleaved square lattices in scaled coordinates: unshifted centres at
// integer (sx, sy) in the even rows, centres shifted by (0.5, 0.5) in the
// odd rows, jinc cells per row; all arithmetic is in 32-bit floats.
#include "stats/robust/binning.h"

#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi_types.h"

// Counts points in rectangles or hexagon cells, then smooths or erodes the hexagon counts, in
// arrays the caller supplies. sshexbin_ and sshexcel_ number cells through the same lattice code,
// so equal sizes, shapes, ranges and column counts give equal numbers. sshexbin_ packs its
// occupied cells to the front of the arrays in ascending order, and sshexsmo_ and ssherode_ take
// cells and counts in that packed form. ssherode_ relies on the ascending order when it packs its
// own result.
KELB_ARG_SIGNATURES(robust_binning_signatures) = {
    {"hist2d_", "x:real[n] y:real[n] n:int xb:real[nx] nx:int yb:real[ny] ny:int density:lgl[1] "
                "counts:real[(nx-1)*(ny-1)]"},
    {"sshexbin_", "x:real[n] y:real[n] cell:int[n] cnt:int[bnd*bnd@2] xcm:real[bnd*bnd@2] ycm:real[bnd*bnd@2] "
                  "size:real[1] shape:real[1] rx:real[2] ry:real[2] bnd:int[2] n:int"},
    {"sshexcel_", "x:real[n] y:real[n] cell:int[n] size:real[1] shape:real[1] rx:real[2] ry:real[2] bnd:int[2] n:int"},
    {"ssherode_", "cell:int[n]{1:bnd*bnd@2} cnt:int[n] n:int bnd:int[2] erode:int[bnd*bnd@2] wcnt:int[bnd*bnd@2] "
                  "list:int[bnd*bnd@2] nfree:int[bnd*bnd@2] nbor:int[6*bnd*bnd@2] occ:int[bnd*bnd@2+1]"},
    // The first n cells (checked by the routine) are places in the lattice.
    {"sshexsmo_", "cell:int[lmax] cnt:int[lmax] n:int[1]{0:lmax} lmax:int sm:int[lmax] jinc:int[1]{1:lmax} "
                  "wts:int[3]"},
};

namespace {

// The scaling of points to the lattice.
struct lattice {
    float xmin, ymin, c1, c2;
    int32_t jinc;
    // Both ranges must have a width other than zero, since c1 and c2 divide by them. columns is
    // the cell count of one row, bnd[1] in the callers.
    lattice(const float *size, const float *shape, const float *rx, const float *ry, int32_t columns)
        : xmin(rx[0]), ymin(ry[0]), c1(*size / (rx[1] - rx[0])),
          c2(*size * *shape / (1.7320508f * (ry[1] - ry[0]))), jinc(columns) {}

    // Tries the nearest unshifted centre and the shifted centre of the unit square holding the
    // point. The weight 3 on the sy terms undoes the factor 1.7320508 in c2, so distances compare
    // as in the unscaled hexagons. With jinc 10, sx 2.3 and sy 1.4, d1 is 0.09 + 0.48 = 0.57, so
    // the shifted centre wins and the cell is 20 + 2 + 10 + 1 = 33.
    int32_t cell_of(float x, float y) const {
        const float sx = c1 * (x - xmin), sy = c2 * (y - ymin);
        const int32_t j1 = static_cast<int32_t>(sx + 0.5f), i1 = static_cast<int32_t>(sy + 0.5f);
        const float d1 = (sx - j1) * (sx - j1) + 3.0f * (sy - i1) * (sy - i1);
        const int32_t first = i1 * 2 * jinc + j1 + 1;
        // Below 1/4 the point is within the hexagon's inner radius and above 1/3 it is beyond the
        // corners, so only the band between needs the second distance. A tie there goes to the
        // unshifted centre.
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
        // Written as a negated test so that a NaN also gets 0. Bins are closed on the left and
        // open on the right: with breaks 0, 1, 2 the value 1 gives 3, the second bin, and 2 gives
        // 0.
        if (!(v >= b[0])) return 0;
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
    // total holds just the points that fell in a bin, so once there is one, density times area
    // sums to one over the grid, whatever was left out.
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
        // cnt, xcm and ycm must arrive as zeros, because the counts and running means build on
        // what they hold.
        cnt[L] += 1;
        xcm[L] += (x[k] - xcm[L]) / static_cast<float>(cnt[L]);
        ycm[L] += (y[k] - ycm[L]) / static_cast<float>(cnt[L]);
    }
    int32_t occupied = 0;
    // Packing in place works because occupied never exceeds L, so no entry is overwritten before
    // it is read. If the last cell is 33 with 10 columns, bnd[0] becomes 32 / 10 + 1 = 4.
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

void sshexcel_(const float *x, const float *y, int32_t *cell, const float *size, const float *shape, const float *rx,
               const float *ry, const int32_t *bnd, const int32_t *n) {
    const lattice lat(size, shape, rx, ry, bnd[1]);
    // No bounds test here: a point outside the lattice still gets a number, where sshexbin_ would
    // skip it.
    for (int32_t k = 0; k < *n; k++) cell[k] = lat.cell_of(x[k], y[k]);
}

void sshexsmo_(int32_t *cell, int32_t *cnt, int32_t *n, const int32_t *lmax, int32_t *sm, const int32_t *jinc_,
               const int32_t *wts) {
    const long J = *jinc_;
    for (int32_t i = 0; i < *n; i++)
        if (cell[i] < 1 || cell[i] > *lmax)
            s_error(S_evaluator, "cell %d of the %d is %d, outside the lattice's 1 to %d", i + 1, *n, cell[i], *lmax);
    // This assigns while the rings below add, so it has to finish for all cells first. Places not
    // listed in cell are not cleared here, so sm must arrive as zeros.
    for (int32_t i = 0; i < *n; i++) sm[cell[i] - 1] = wts[0] * cnt[i];
    // Offsets of the first and second rings, for even and for odd rows.
    const long ring1[2][6] = {{-1, J - 1, J, 1, -J, -J - 1}, {-1, J, J + 1, 1, -J + 1, -J}};
    const long ring2[2][12] = {
        {-2, J - 2, 2 * J - 1, 2 * J, 2 * J + 1, J + 1, 2, -J + 1, -2 * J + 1, -2 * J, -2 * J - 1, -J - 2},
        {-2, J - 1, 2 * J - 1, 2 * J, 2 * J + 1, J + 2, 2, -J + 2, -2 * J + 1, -2 * J, -2 * J - 1, -J - 1}};
    for (int32_t i = 0; i < *n; i++) {
        const long L = cell[i];
        // Odd rows sit half a cell to the right, so their diagonal neighbours are one column
        // further on. With J 10, cell 12 is in an odd row and its first ring is 11, 22, 23, 13, 3
        // and 2.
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
    // Smoothing can reach cells that were empty, so the packed output may outgrow the input n;
    // cell and cnt need room for lmax entries.
    int32_t k = 0;
    for (long L = 1; L <= *lmax; L++)
        if (sm[L - 1] > 0) {
            cell[k] = static_cast<int32_t>(L);
            cnt[k] = sm[L - 1];
            k++;
        }
    *n = k;
}

// Grey-level erosion: each pass takes from every boundary cell d counts
// per free side, d the smallest that erodes some cell; an eroded cell frees
// a side of each occupied neighbour.  Arrays one-based through L - 1.
void ssherode_(const int32_t *cell, const int32_t *cnt, const int32_t *n_, const int32_t *bnd, int32_t *erode,
               int32_t *wcnt, int32_t *list, int32_t *nfree, int32_t *nbor, int32_t *occ) {
    const long nrow = bnd[0], ncol = bnd[1], lmax = nrow * ncol, n = *n_;
    // occ[0] stays 0 for good: neighbour number 0 means no neighbour, and so counts as a free side
    // without a special case.
    for (long L = 0; L <= lmax; L++) occ[L] = 0;
    int32_t maxc = 0;
    for (long i = 0; i < n; i++) {
        wcnt[cell[i] - 1] = cnt[i];
        occ[cell[i]] = 1;
        if (cnt[i] > maxc) maxc = cnt[i];
    }
    for (long L = 1; L <= lmax; L++) {
        const long r = (L - 1) / ncol + 1, c = (L - 1) % ncol + 1;
        int32_t *nb = nbor + 6 * (L - 1);
        // r is one-based, so odd r is an unshifted row, whose diagonals lean left: the first
        // column loses three neighbours and the last only one. Shifted rows are the mirror image,
        // and need no first-row case since row 1 is odd.
        if (r % 2 == 1) {
            const long v[6] = {L + 1, L + ncol - 1, L - ncol - 1, L + ncol, L - 1, L - ncol};
            for (int e = 0; e < 6; e++) nb[e] = static_cast<int32_t>(v[e]);
            if (c == 1) nb[1] = nb[2] = nb[4] = 0;
            else if (c == ncol) nb[0] = 0;
            if (r == 1) nb[2] = nb[5] = 0;
            else if (r == nrow) nb[1] = nb[3] = 0;
        } else {
            const long v[6] = {L + 1, L + ncol, L - ncol, L + ncol + 1, L - 1, L - ncol + 1};
            for (int e = 0; e < 6; e++) nb[e] = static_cast<int32_t>(v[e]);
            if (c == 1) nb[4] = 0;
            else if (c == ncol) nb[0] = nb[3] = nb[5] = 0;
            if (r == nrow) nb[1] = nb[3] = 0;
        }
        for (int e = 0; e < 6; e++)
            if (nb[e] < 0 || nb[e] > lmax) nb[e] = 0;  // a lattice of one row or column
        nfree[L - 1] = 0;
        for (int e = 0; e < 6; e++)
            if (!occ[nb[e]]) nfree[L - 1]++;
    }
    long len = 0;
    for (long i = 0; i < n; i++)
        if (nfree[cell[i] - 1] > 0) list[len++] = cell[i];
    int32_t step = 0;
    std::vector<int32_t> appended;
    while (len > 0) {
        int32_t m = maxc;
        for (long t = 0; t < len; t++) {
            // q + 1 is the smallest d that brings this cell below 1. With 7 counts and 3 free
            // sides q is 2: d = 2 would leave 1, d = 3 leaves -2. The minimum over the list makes
            // each pass erode at least one cell, so the loop ends.
            const int32_t L = list[t], q = (wcnt[L - 1] - 1) / nfree[L - 1];
            if (q < m) m = q;
        }
        const int32_t d = m + 1;
        step += 6;
        appended.clear();
        long kept = 0;
        for (long t = 0; t < len; t++) {
            const int32_t L = list[t];
            // nfree may already include sides freed earlier in this same pass, so the order of
            // list affects the result.
            wcnt[L - 1] -= nfree[L - 1] * d;
            if (wcnt[L - 1] < 1) {
                occ[L] = 0;
                // For a cell whose free sides did not change during the pass the remainder is -5
                // to 0, so pass k gives 6k-5 to 6k and later passes rank higher. The 7-count cell
                // above, eroded in pass 1, gets -2 + 6 = 4.
                erode[L - 1] = wcnt[L - 1] + step;
                for (int e = 0; e < 6; e++) {
                    const int32_t b = nbor[6 * (L - 1) + e];
                    if (!occ[b]) continue;
                    // Zero free sides means the cell was interior and not yet listed. Testing
                    // before the increment adds it once, even if several neighbours erode in this
                    // pass.
                    if (nfree[b - 1] == 0) appended.push_back(b);
                    nfree[b - 1]++;
                }
            } else {
                list[kept++] = L;
            }
        }
        // New boundary cells join after the pass, so they lose nothing until the next one.
        for (int32_t b : appended) list[kept++] = b;
        len = kept;
    }
    // Ascending, distinct cells give cell[i] - 1 >= i, so this forward copy never reads an entry
    // it has already replaced.
    for (long i = 0; i < n; i++) erode[i] = erode[cell[i] - 1];
}

}  // extern "C"
