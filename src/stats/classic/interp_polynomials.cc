// The interpolating pieces: Akima's quintic in a triangle (matching values
// and first and second derivatives at the vertices, smooth across edges),
// its extension over a strip beyond a border segment, the second-order
// Taylor polynomial at a corner, and the plane of a triangle.  The quintic
// is written in coordinates u, v of the triangle (or strip); the last
// piece's coefficients are kept with its region code.
#include <cmath>
#include <string>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/bivariate_interp.h"
#include "stats/classic/classic_state.h"

KELB_ARG_SIGNATURES(classic_interp_polynomial_signatures) = {
    // Vertices and segment ends index the points (five derivatives each in
    // pdd), a segment's third value its triangle; iti is checked by the
    // routine, which knows which numbers name a piece.
    {"idptip_", "xd:real[1] yd:real[len(xd)] zd:real[len(xd)] nt:int ipt:int[3*nt]{1:len(xd)} nl:int "
                "ipl:int[3*nl]{1:len(xd),1:len(xd),1:nt} pdd:real[5*len(xd)] iti:int[1] xii:real[1] yii:real[1] "
                "zii:real[1] naout:lgl[1]"},
    {"idplin_", "xd:real[1] yd:real[len(xd)] zd:real[len(xd)] nt:int ipt:int[3*nt]{1:len(xd)} nl:int "
                "ipl:int[3*nl]{1:len(xd),1:len(xd),1:nt} iti:int[1] xii:real[1] yii:real[1] zii:real[1]"},
};

namespace {

constexpr int32_t real_mode = 3;

// The piece's layout in the state record: p(i, j) at 6 i + j, then the
// frame.
enum { frame_x = 36, frame_y, frame_ap, frame_bp, frame_cp, frame_dp, frame_kind };

struct derivatives {
    float z, u, v, uu, uv, vv;
};

// Value and derivatives of point k along axes given by a, b, c, d.
derivatives transformed(const float *zd, const float *pd, long k, float a, float b, float c, float d) {
    const float *q = pd + 5 * (k - 1);
    const float zx = q[0], zy = q[1], zxx = q[2], zxy = q[3], zyy = q[4];
    return {zd[k - 1],
            a * zx + c * zy,
            b * zx + d * zy,
            a * a * zxx + 2 * a * c * zxy + c * c * zyy,
            a * b * zxx + (a * d + b * c) * zxy + c * d * zyy,
            b * b * zxx + 2 * b * d * zxy + d * d * zyy};
}

// The cubic, quartic and quintic terms along one axis.
void quintic_fit(float *p3, float *p4, float *p5, float z2, float w2, float ww2, float p0, float p1, float p2,
                 float ww1) {
    const float h1 = z2 - p0 - p1 - p2, h2 = w2 - p1 - ww1, h3 = ww2 - ww1;
    *p3 = 10 * h1 - 4 * h2 + 0.5f * h3;
    *p4 = -15 * h1 + 7 * h2 - h3;
    *p5 = 6 * h1 - 3 * h2 + 0.5f * h3;
}

// The terms of degree up to two: the first point's value and derivatives.
void start_piece(float *P, const derivatives &d1) {
    auto p = [&](int i, int j) -> float & { return P[6 * i + j]; };
    for (int i = 0; i < 36; i++) P[i] = 0;
    p(0, 0) = d1.z;
    p(1, 0) = d1.u;
    p(0, 1) = d1.v;
    p(2, 0) = 0.5f * d1.uu;
    p(1, 1) = d1.uv;
    p(0, 2) = 0.5f * d1.vv;
}

void triangle_piece(float *P, const float *xd, const float *yd, const float *zd, const int32_t *v, const float *pd) {
    auto p = [&](int i, int j) -> float & { return P[6 * i + j]; };
    const float x1 = xd[v[0] - 1], y1 = yd[v[0] - 1];
    const float a = xd[v[1] - 1] - x1, b = xd[v[2] - 1] - x1, c = yd[v[1] - 1] - y1, d = yd[v[2] - 1] - y1;
    const float dlt = a * d - b * c;
    P[frame_x] = x1;
    P[frame_y] = y1;
    P[frame_ap] = d / dlt;
    P[frame_bp] = -b / dlt;
    P[frame_cp] = -c / dlt;
    P[frame_dp] = a / dlt;
    const derivatives d1 = transformed(zd, pd, v[0], a, b, c, d), d2 = transformed(zd, pd, v[1], a, b, c, d),
                      d3 = transformed(zd, pd, v[2], a, b, c, d);
    start_piece(P, d1);
    quintic_fit(&p(3, 0), &p(4, 0), &p(5, 0), d2.z, d2.u, d2.uu, p(0, 0), p(1, 0), p(2, 0), d1.uu);
    quintic_fit(&p(0, 3), &p(0, 4), &p(0, 5), d3.z, d3.v, d3.vv, p(0, 0), p(0, 1), p(0, 2), d1.vv);
    const float lu = std::sqrt(a * a + c * c), lv = std::sqrt(b * b + d * d);
    const float thxu = std::atan2(c, a), thuv = std::atan2(d, b) - thxu, csuv = std::cos(thuv);
    p(4, 1) = 5 * lv * csuv / lu * p(5, 0);
    p(1, 4) = 5 * lu * csuv / lv * p(0, 5);
    float h1 = d2.v - p(0, 1) - p(1, 1) - p(4, 1), h2 = d2.uv - p(1, 1) - 4 * p(4, 1);
    p(2, 1) = 3 * h1 - h2;
    p(3, 1) = -2 * h1 + h2;
    h1 = d3.u - p(1, 0) - p(1, 1) - p(1, 4);
    h2 = d3.uv - p(1, 1) - 4 * p(1, 4);
    p(1, 2) = 3 * h1 - h2;
    p(1, 3) = -2 * h1 + h2;
    const float thus = std::atan2(d - c, b - a) - thxu, thsv = thuv - thus;
    const float aa = std::sin(thsv) / lu, bb = -std::cos(thsv) / lu, cc = std::sin(thus) / lv,
                dd = std::cos(thus) / lv;
    const float ac = aa * cc, ad = aa * dd, bc = bb * cc;
    const float g1 = aa * ac * (3 * bc + 2 * ad), g2 = cc * ac * (3 * ad + 2 * bc);
    h1 = -aa * aa * aa * (5 * aa * bb * p(5, 0) + (4 * bc + ad) * p(4, 1)) -
         cc * cc * cc * (5 * cc * dd * p(0, 5) + (4 * ad + bc) * p(1, 4));
    h2 = 0.5f * d2.vv - p(0, 2) - p(1, 2);
    const float h3 = 0.5f * d3.uu - p(2, 0) - p(2, 1);
    p(2, 2) = (g1 * h2 + g2 * h3 - h1) / (g1 + g2);
    p(3, 2) = h2 - p(2, 2);
    p(2, 3) = h3 - p(2, 2);
    P[frame_kind] = 0;
}

void strip_piece(float *P, const float *xd, const float *yd, const float *zd, const int32_t *s, const float *pd) {
    auto p = [&](int i, int j) -> float & { return P[6 * i + j]; };
    const float x1 = xd[s[0] - 1], y1 = yd[s[0] - 1];
    const float a = yd[s[1] - 1] - y1, b = xd[s[1] - 1] - x1, c = -b, d = a;
    const float dlt = a * d - b * c;
    P[frame_x] = x1;
    P[frame_y] = y1;
    P[frame_ap] = d / dlt;
    P[frame_bp] = -b / dlt;
    P[frame_cp] = -P[frame_bp];
    P[frame_dp] = P[frame_ap];
    const derivatives d1 = transformed(zd, pd, s[0], a, b, c, d), d2 = transformed(zd, pd, s[1], a, b, c, d);
    start_piece(P, d1);
    quintic_fit(&p(0, 3), &p(0, 4), &p(0, 5), d2.z, d2.v, d2.vv, p(0, 0), p(0, 1), p(0, 2), d1.vv);
    const float h1 = d2.u - p(1, 0) - p(1, 1), h2 = d2.uv - p(1, 1);
    p(1, 2) = 3 * h1 - h2;
    p(1, 3) = -2 * h1 + h2;
    p(2, 1) = 0;
    p(2, 3) = d1.uu - d2.uu;
    p(2, 2) = -1.5f * p(2, 3);
    P[frame_kind] = 1;
}

// The corner's value and derivatives, for its Taylor polynomial.
void corner_piece(float *P, const float *xd, const float *yd, const float *zd, long k, const float *pd) {
    const float *q = pd + 5 * (k - 1);
    P[0] = zd[k - 1];
    for (int i = 0; i < 5; i++) P[1 + i] = q[i];
    P[frame_x] = xd[k - 1];
    P[frame_y] = yd[k - 1];
    P[frame_kind] = 2;
}

float evaluate(const float *P, float x, float y) {
    auto p = [&](int i, int j) { return P[6 * i + j]; };
    const float dx = x - P[frame_x], dy = y - P[frame_y];
    if (P[frame_kind] == 2) {
        const float z = P[0], zx = P[1], zy = P[2], zxx = P[3], zxy = P[4], zyy = P[5];
        return (0.5f * zxx * dx + (zx + zxy * dy)) * dx + ((0.5f * zyy * dy + zy) * dy + z);
    }
    const float u = P[frame_ap] * dx + P[frame_bp] * dy, v = P[frame_cp] * dx + P[frame_dp] * dy;
    const float q0 = p(0, 0) + v * (p(0, 1) + v * (p(0, 2) + v * (p(0, 3) + v * (p(0, 4) + v * p(0, 5)))));
    if (P[frame_kind] == 1) {
        const float q1 = p(1, 0) + v * (p(1, 1) + v * (p(1, 2) + v * p(1, 3)));
        const float q2 = p(2, 0) + v * (p(2, 1) + v * (p(2, 2) + v * p(2, 3)));
        return q0 + u * (q1 + u * q2);
    }
    const float q1 = p(1, 0) + v * (p(1, 1) + v * (p(1, 2) + v * (p(1, 3) + v * p(1, 4))));
    const float q2 = p(2, 0) + v * (p(2, 1) + v * (p(2, 2) + v * p(2, 3)));
    const float q3 = p(3, 0) + v * (p(3, 1) + v * p(3, 2));
    const float q4 = p(4, 0) + v * p(4, 1);
    return q0 + u * (q1 + u * (q2 + u * (q3 + u * (q4 + u * p(5, 0)))));
}

}  // namespace

void idptip_(const float *xd, const float *yd, const float *zd, const int32_t *nt_, const int32_t *ipt,
             const int32_t *nl_, const int32_t *ipl, const float *pdd, const int32_t *iti, const float *xii,
             const float *yii, float *zii, const int32_t *naout) {
    classic_state &st = classic_st();
    const long nt = *nt_, nl = *nl_, ntl = nt + nl, code = *iti;
    if (code > ntl && (*naout & 1)) {
        setna2_(zii, &real_mode);
        return;
    }
    // A triangle 1..nt, or beyond the hull il1 * (nt + nl) + il2 for two
    // border segments (as the location routine numbers them).
    const long il1 = code / ntl, il2 = code - il1 * ntl;
    if (code < 1 || (code > nt && (code <= ntl || il1 > nl || il2 < 1 || il2 > nl)))
        rtl_abort(("Error: interp: no triangle or border piece is numbered " + std::to_string(code)).c_str());
    if (code != st.piece_code) {
        if (code <= nt) {
            triangle_piece(st.piece, xd, yd, zd, ipt + 3 * (code - 1), pdd);
        } else {
            if (il2 == il1) strip_piece(st.piece, xd, yd, zd, ipl + 3 * (il1 - 1), pdd);
            else corner_piece(st.piece, xd, yd, zd, ipl[3 * (il2 - 1)], pdd);
        }
        st.piece_code = static_cast<int32_t>(code);
    }
    *zii = evaluate(st.piece, *xii, *yii);
}

void idplin_(const float *xd, const float *yd, const float *zd, const int32_t *nt_, const int32_t *ipt,
             const int32_t *nl_, const int32_t *, const int32_t *iti, const float *xii, const float *yii,
             float *zii) {
    if (*iti > *nt_ + *nl_) {
        setna2_(zii, &real_mode);
        return;
    }
    if (*iti < 1 || *iti > *nt_)
        rtl_abort(("Error: interp: no triangle is numbered " + std::to_string(*iti)).c_str());
    const int32_t *v = ipt + 3 * (*iti - 1);
    const float x1 = xd[v[0] - 1], y1 = yd[v[0] - 1], z1 = zd[v[0] - 1];
    const float x21 = xd[v[1] - 1] - x1, x31 = xd[v[2] - 1] - x1, y21 = yd[v[1] - 1] - y1, y31 = yd[v[2] - 1] - y1;
    const float det = x21 * y31 - y21 * x31;
    const float dx = *xii - x1, dy = *yii - y1;
    const float s = (y31 * dx - x31 * dy) / det, t = (x21 * dy - y21 * dx) / det;
    *zii = ((zd[v[1] - 1] - z1) * s + z1) + (zd[v[2] - 1] - z1) * t;
}
