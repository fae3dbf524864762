// The two interpolation entries.  Mode 1 triangulates new data points and
// chooses their neighbours; mode 2 reuses them for new output points;
// mode 3 reuses the located output points too, for new values.  All that a
// later mode needs lives in iwk, which the caller hands back: positions
// 1..6 hold ncp, ndp, the output counts, nt and nl; 16.. the triangles;
// 6 ndp + 1.. the section lists (or the grid counts); 24 ndp + 1.. the
// border; 27 ndp + 1.. the neighbours; max(31, 27 + ncp) ndp + 1.. the
// located output points.  Positions 7..10 carry a check of the data (and
// output) points an array was made for, so that a stale or foreign iwk is
// refused instead of read as indices.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/bivariate_interp.h"
#include "stats/classic/classic_state.h"

KELB_ARG_SIGNATURES(classic_interp_entry_signatures) = {
    {"idbvip_", "md:int[1] ncp:int ndp:int xd:real[ndp] yd:real[ndp] zd:real[ndp] nip:int xi:real[nip] "
                "yi:real[nip] zi:real[nip] iwk:int[(31+ncp)*ndp+nip] wk:real[8*ndp]"},
    {"idsfft_", "md:int[1] ncp:int ndp:int xd:real[ndp] yd:real[ndp] zd:real[ndp] nxi:int nyi:int xi:real[nxi] "
                "yi:real[nyi] zi:real[nxi*nyi] iwk:int[(31+ncp)*ndp+nxi*nyi] wk:real[8*ndp] naout:lgl[1]"},
};

namespace {

constexpr int32_t check_mark = 0x4b4c4250;

[[noreturn]] void bad_input() { rtl_abort("Error: interp: Bad input values"); }

int32_t coordinate_check(const float *x, const float *y, long n) {
    double s = 0;
    for (long i = 0; i < n; i++) s += static_cast<double>(x[i]) * (i % 7 + 1) + static_cast<double>(y[i]) * (i % 5 + 2);
    const float f = static_cast<float>(s);
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

struct layout {
    long ndp, ncp, m;
    int32_t *iwk;
    int32_t *ipt() const { return iwk + 15; }
    int32_t *sections() const { return iwk + 6 * ndp; }
    int32_t *ipl() const { return iwk + 24 * ndp; }
    int32_t *ipc() const { return iwk + 27 * ndp; }
    int32_t *iwp() const { return iwk + 30 * ndp; }
    int32_t *outputs() const { return iwk + m * ndp; }
};

// Steps 1 to 4 of both entries: the checks, the stored counts and (mode 1)
// the triangulation and neighbours.
layout prepare(int32_t md, int32_t ncp, int32_t ndp, const float *xd, const float *yd, int32_t out1, int32_t out2,
               int32_t outputs_check, int32_t *iwk, float *wk) {
    layout l{ndp, ncp, std::max<long>(31, 27L + ncp), iwk};
    if (md == 1) {
        iwk[0] = ncp;
        iwk[1] = ndp;
    } else if (iwk[0] != ncp || iwk[1] != ndp || iwk[6] != check_mark || iwk[7] != coordinate_check(xd, yd, ndp)) {
        bad_input();
    }
    if (md <= 2) {
        iwk[2] = out1;
        iwk[3] = out2;
        iwk[8] = outputs_check;
    } else if (iwk[2] != out1 || iwk[3] != out2 || iwk[8] != outputs_check) {
        bad_input();
    }
    if (md == 1) {
        int32_t nt = 0, nl = 0;
        idtang_(&ndp, xd, yd, &nt, l.ipt(), &nl, l.ipl(), l.sections(), l.iwp(), wk);
        iwk[4] = nt;
        iwk[5] = nl;
        if (ncp != 0) idcldp_(&ndp, xd, yd, &ncp, l.ipc());
        iwk[6] = check_mark;
        iwk[7] = coordinate_check(xd, yd, ndp);
    } else if (iwk[4] < 1 || iwk[4] > 2 * ndp - 5 || iwk[5] < 3 || iwk[5] > ndp) {
        bad_input();
    }
    return l;
}

}  // namespace

void idbvip_(const int32_t *md, const int32_t *ncp, const int32_t *ndp, const float *xd, const float *yd,
             const float *zd, const int32_t *nip, const float *xi, const float *yi, float *zi, int32_t *iwk,
             float *wk) {
    if (*md < 1 || *md > 3 || *ncp < 2 || *ncp >= *ndp || *ndp < 4 || *nip < 1) bad_input();
    const layout l = prepare(*md, *ncp, *ndp, xd, yd, *nip, 0, coordinate_check(xi, yi, *nip), iwk, wk);
    const int32_t nt = iwk[4], nl = iwk[5];
    classic_state &st = classic_st();
    int32_t *codes = l.outputs();
    if (*md <= 2) {
        st.locate_prepared = 0;
        for (long i = 0; i < *nip; i++)
            idlctn_(ndp, xd, yd, &nt, l.ipt(), &nl, l.ipl(), &xi[i], &yi[i], &codes[i], l.sections(), wk);
    }
    idpdrv_(ndp, xd, yd, zd, ncp, l.ipc(), wk);
    st.piece_code = 0;
    const int32_t extrapolate = 0;
    for (long i = 0; i < *nip; i++)
        idptip_(xd, yd, zd, &nt, l.ipt(), &nl, l.ipl(), wk, &codes[i], &xi[i], &yi[i], &zi[i], &extrapolate);
}

void idsfft_(const int32_t *md, const int32_t *ncp, const int32_t *ndp, const float *xd, const float *yd,
             const float *zd, const int32_t *nxi, const int32_t *nyi, const float *xi, const float *yi, float *zi,
             int32_t *iwk, float *wk, const int32_t *naout) {
    if (*md < 1 || *md > 3 || *ncp < 0 || *ncp == 1 || *ncp >= *ndp || *ndp < 4 || *nxi < 1 || *nyi < 1) bad_input();
    const int32_t grid_check = coordinate_check(xi, xi, *nxi) ^ coordinate_check(yi, yi, *nyi);
    const layout l = prepare(*md, *ncp, *ndp, xd, yd, *nxi, *nyi, grid_check, iwk, wk);
    const int32_t nt = iwk[4], nl = iwk[5];
    const long regions = nt + 2L * nl, points = static_cast<long>(*nxi) * *nyi;
    int32_t *ngp = l.sections(), *igp = l.outputs();
    if (*md <= 2) idgrid_(xd, yd, &nt, l.ipt(), &nl, l.ipl(), nxi, nyi, xi, yi, ngp, igp);
    if (*ncp != 0) idpdrv_(ndp, xd, yd, zd, ncp, l.ipc(), wk);
    classic_st().piece_code = 0;
    long front = 0, back = points;
    auto value_at = [&](int32_t code, int32_t izi) {
        if (izi < 1 || izi > points) bad_input();
        const long iy = (izi - 1) / *nxi + 1, ix = izi - *nxi * (iy - 1);
        const float x = xi[ix - 1], y = yi[iy - 1];
        if (*ncp == 0) idplin_(xd, yd, zd, &nt, l.ipt(), &nl, l.ipl(), &code, &x, &y, &zi[izi - 1]);
        else idptip_(xd, yd, zd, &nt, l.ipt(), &nl, l.ipl(), wk, &code, &x, &y, &zi[izi - 1], naout);
    };
    for (long r = 1; r <= regions; r++) {
        int32_t code = static_cast<int32_t>(r);
        if (r > nt) {
            const long il1 = (r - nt + 1) / 2;
            long il2 = (r - nt + 2) / 2;
            if (il2 > nl) il2 = 1;
            code = static_cast<int32_t>(il1 * (nt + nl) + il2);
        }
        const long inside = ngp[r - 1], boundary = ngp[2 * regions - r];
        if (inside < 0 || boundary < 0 || front + inside > back - boundary) bad_input();
        for (long k = 0; k < inside; k++) value_at(code, igp[front + k]);
        front += inside;
        for (long k = back - boundary; k < back; k++) value_at(code, igp[k]);
        back -= boundary;
    }
}
