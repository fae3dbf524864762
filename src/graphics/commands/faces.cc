// The faces command: one cartoon face per row of a matrix, up to 15
// variables driving 15 features (size and shape of the face, nose, mouth,
// eyes, pupils, eyebrows), each face in its own figure page after page with
// its label under it and a running head on each page.  faces_ lays out the
// pages, faceec_ finds the common extent and face_ draws one face.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

// Turns each matrix row into fifteen shape numbers and draws a face from them with polylines.
// zfaces_ decodes and checks the S call, then passes plain arrays to faces_, which finds column
// ranges, assigns columns to features and lays out the figures. Both the sizing pass in faceec_
// and the drawing in face_ go through values_of and face_size, so the extent reserved agrees with
// what is drawn. The graphics block behind bgrp() is shared state: faces_ changes its limits for
// the run, and zscalz_ follows each such change.
KELB_ARG_SIGNATURES(commands_face_signatures) = {
    {"faces_", "x:real[n*p] n:int p:int which:int[nwhich] nwhich:int labels:int[n] head:int[1] max:int[1] "
               "nrow:int[1] ncol:int[1] fill:lgl[1] scale:lgl[1] byrow:lgl[1]"},
};

namespace {

using namespace bgrp_word;

// By index: 0 size, 1 shape, 2 nose length, 3 to 5 mouth height, curve and width, 6 to 11 eye
// height, spacing, slant, flatness, width and pupil shift, 12 to 14 eyebrow height, slant and
// width. face_ relies on this order.
constexpr int features = 15;
// Low and high end of each feature's range.
constexpr float feature_range[features][2] = {
    {0.6f, 1.4f}, {-1, 1},     {0.1f, 0.7f}, {0.2f, 0.9f}, {-1, 1},      {0.1f, 1.0f},  {0.0f, 0.8f}, {0.3f, 0.7f},
    {-1, 1},      {0.0f, 2.5f}, {0.1f, 0.55f}, {-0.5f, 0.5f}, {0.2f, 0.8f}, {-1, 1}, {0.1f, 0.6f}};

bool missing(const float *v) {
    const int32_t single = OLD_S_REAL;
    return nnatst_(v, &single) != 0;
}

// The feature values F and present flags P of one face from its row.
struct face_values {
    // Set even where P is false, because other parts are placed from it: the mouth and eyes need
    // the nose length whether or not a nose is drawn.
    float F[features];
    bool P[features];
};

// assign holds column numbers from 1, with 0 for a feature without a column; ranges holds a low
// and high pair per column. Only an unassigned feature depends on fill.
face_values values_of(const float *row, int32_t p, const int32_t *assign, const float *ranges, bool fill) {
    face_values f{};
    for (int k = 0; k < features; k++) {
        const float lo = feature_range[k][0], hi = feature_range[k][1];
        const int32_t v = assign[k];
        f.F[k] = (lo + hi) / 2;
        f.P[k] = true;
        if (v == 0) {
            f.P[k] = fill;
            continue;
        }
        // With the default assignment and p = 4, features 4 to 14 ask for columns 5 to 15 and land
        // here.
        if (v > p) continue;  // no such column: always present, at the middle
        const float x = row[v - 1], clo = ranges[2 * (v - 1)], chi = ranges[2 * (v - 1) + 1];
        if (missing(&x)) {
            f.P[k] = false;
            continue;
        }
        // Linear map without clamping: for feature 0, a column running from 10 to 20 and x = 15
        // give 0.6 + 5 * 0.8 / 10 = 1.0. A constant column keeps the middle, which also avoids
        // dividing by zero.
        if (clo != chi) f.F[k] = lo + (x - clo) * (hi - lo) / (chi - clo);
    }
    return f;
}

// Half-height and half-width of the face outline from features 1 and 2.
void face_size(const face_values &f, float &H, float &W) {
    // e is width over height: shape 1 gives 2, 0 gives 1 and -1 gives 1/2. Since W = H * e and H *
    // H * e = F[0], the product H * W equals the size feature whatever the shape.
    float e = std::fabs(f.F[1]) + 1;
    if (f.F[1] < 0) e = 1 / e;
    H = std::sqrt(f.F[0] / e);
    W = H * e;
}

void draw(const std::vector<float> &x, const std::vector<float> &y) {
    const int32_t n = static_cast<int32_t>(x.size());
    linesz_(x.data(), y.data(), &n);
}

// The largest half-width and half-height over all faces, 5% wider.
void faceec_(const float *x, int32_t n, int32_t p, const float *ranges, const int32_t *assign, float &xmax,
             float &ymax) {
    xmax = ymax = 0;
    std::vector<float> row(static_cast<size_t>(p));
    for (int32_t i = 0; i < n; i++) {
        for (int32_t j = 0; j < p; j++) row[j] = x[static_cast<long>(j) * n + i];
        face_values f = values_of(row.data(), p, assign, ranges, true);
        // A missing size or shape counts at the middle of its range, so a face without an outline
        // still has its other parts allowed for.
        for (int k = 0; k < 2; k++)
            if (!f.P[k]) f.F[k] = (feature_range[k][0] + feature_range[k][1]) / 2;
        float H, W;
        face_size(f, H, W);
        xmax = std::max(xmax, W), ymax = std::max(ymax, H);
    }
    xmax *= 1.05f, ymax *= 1.05f;
}

// One face centred at the origin.
void face_(const float *row, int32_t p, const int32_t *assign, const float *ranges, bool fill) {
    const face_values fv = values_of(row, p, assign, ranges, fill);
    const float *F = fv.F;
    const bool *P = fv.P;
    const float two_pi = 6.2832f;
    float H, W;
    face_size(fv, H, W);
    std::vector<float> cx(20), cy(20), hx(8), hy(8);
    // Twenty points span 19 steps, so the last falls back on the first and closes the curve;
    // linesz_ is given no separate closing segment. The pupil does the same with 8 points.
    for (int k = 0; k < 20; k++) cx[k] = std::cos(two_pi * k / 19), cy[k] = std::sin(two_pi * k / 19);
    for (int k = 0; k < 8; k++) hx[k] = std::cos(two_pi * k / 7), hy[k] = std::sin(two_pi * k / 7);
    if (P[0] && P[1]) {
        std::vector<float> ox(20), oy(20);
        for (int k = 0; k < 20; k++) ox[k] = W * cx[k], oy[k] = H * cy[k];
        draw(ox, oy);
    }
    const float N = H * F[2] / 2;
    if (P[2]) draw({0, 0}, {N, -N});
    // A part is drawn only when all its features are present, so one missing value among these
    // three removes the whole mouth.
    if (P[3] && P[4] && P[5]) {
        // The mouth lies between the chin at -H and the nose's lower end at -N: H = 1, N = 0.2 and
        // F[3] = 0.5 give ym = -0.6.
        const float m = W * F[5] / 2, ym = -H + (H - N) * F[3];
        std::vector<float> mx(10), my(10);
        for (int i = 1; i <= 10; i++) {
            // t goes from -1 to 1 in nine steps of 2/9. A positive F[4] lifts the ends of the
            // parabola into a smile, a negative one drops them.
            const float t = static_cast<float>(i - 1) * 0.22222222f - 1;
            mx[i - 1] = m * t, my[i - 1] = ym + m * F[4] * t * t;
        }
        draw(mx, my);
    }
    const float a = W * F[10] / 2;
    float c = std::fabs(F[9]) + 1;
    if (F[9] < 0) c = 1 / c;
    const float b = a / c, ye = N + (H - N) * F[6], xe = W * F[7];
    // A slant of 1 or -1 is an eighth of a turn, 45 degrees.
    const float theta = F[8] * 3.1415925f * 0.25f, ct = std::cos(theta), st = std::sin(theta);
    std::vector<float> ex(20), ey(20), px(8), py(8);
    for (int k = 0; k < 20; k++) {
        const float u = a * cx[k], v = b * cy[k];
        ex[k] = u * ct - v * st, ey[k] = u * st + v * ct;
    }
    for (int k = 0; k < 8; k++) {
        // The pupil is shifted along the eye's own axis before the rotation, so it stays on that
        // axis when the eye slants. Its radius of 0.02 does not grow with the face.
        const float u = -a * F[11] + 0.02f * hx[k], v = 0.02f * hy[k];
        px[k] = u * ct - v * st, py[k] = u * st + v * ct;
    }
    // yb is measured from the eye's centre, between the eye's top and the top of the face: H = 1,
    // ye = 0.5, b = 0.1 and F[12] = 0.5 give 0.3.
    const float g = W * F[14] / 2, yb = b + (H - ye - b) * F[12], phi = F[13] * 3.1415925f * 0.25f;
    const std::vector<float> bx = {-g * std::cos(phi), g * std::cos(phi)};
    const std::vector<float> by = {yb - g * std::sin(phi), yb + g * std::sin(phi)};
    const bool eye = P[6] && P[7] && P[8] && P[9] && P[10] && P[11], brow = P[12] && P[13] && P[14];
    for (const float side : {1.0f, -1.0f}) {
        auto placed = [&](const std::vector<float> &x, const std::vector<float> &y, std::vector<float> &X,
                          std::vector<float> &Y) {
            X.resize(x.size()), Y.resize(y.size());
            // Multiplying by side after adding xe mirrors the whole shape, so slants and pupil
            // shifts are symmetric about the nose.
            for (size_t k = 0; k < x.size(); k++) X[k] = side * (xe + x[k]), Y[k] = ye + y[k];
        };
        std::vector<float> X, Y;
        if (eye) {
            placed(ex, ey, X, Y);
            draw(X, Y);
            placed(px, py, X, Y);
            draw(X, Y);
        }
        if (brow) {
            placed(bx, by, X, Y);
            draw(X, Y);
        }
    }
}

}  // namespace

extern "C" S_EXPORT void faces_(const float *x, const int32_t *n, const int32_t *p, const int32_t *which,
                                const int32_t *nwhich, const int32_t *labels, const int32_t *head,
                                const int32_t *max, int32_t *nrow, int32_t *ncol, const int32_t *fill,
                                const int32_t *scale, const int32_t *byrow) {
    if (*n < 1 || *p < 1) return;
    std::vector<float> ranges(2 * static_cast<size_t>(*p));
    for (int32_t j = 0; j < *p; j++) {
        if (logical_true(scale)) {
            narang_(x + static_cast<long>(j) * *n, n, &ranges[2 * j], &ranges[2 * j + 1]);
        } else {
            ranges[2 * j] = 0, ranges[2 * j + 1] = 1;
        }
    }
    for (int32_t k = 0; k < *nwhich; k++)
        if (which[k] < 0 || which[k] > *p) rtl_abort("Error: Selected variables must be in range 0 to NCOL(x)");
    int32_t assign[features] = {};
    // Without which, feature k takes column k + 1. With which = {3, 1}, the first two features
    // take columns 3 and 1, the others get 0 and follow fill; entries past the fifteenth are
    // ignored.
    for (int k = 0; k < features; k++) assign[k] = *nwhich == 0 ? k + 1 : k < *nwhich ? which[k] : 0;
    float xmax, ymax;
    faceec_(x, *n, *p, ranges.data(), assign, xmax, ymax);
    float *w = bgrp();
    const bool widened = w[xpd] > 0.5f;
    w[xpd] = 1;
    zscalz_();
    w = bgrp();
    w[usr] = -xmax, w[usr + 1] = xmax, w[usr + 2] = -ymax, w[usr + 3] = ymax;
    zscalz_();
    const float aspect = xmax / ymax;
    setmf_(n, &aspect, max, nrow, ncol, byrow);
    // At least 1, since the loop divides by it.
    const int32_t per_page = std::max(*nrow * *ncol, 1);
    const bool pages = per_page < *n;
    const std::string title = string_label(*head);
    std::vector<float> row(static_cast<size_t>(*p));
    const int32_t side1 = 1;
    const float below = 0.5f, centre = 0;
    for (int32_t i = 0; i < *n; i++) {
        beginz_();
        if (i % per_page == 0) {
            // Page numbers are passed only when the faces need several pages: with 6 per page, i =
            // 6 starts page 2.
            const int32_t page = pages ? i / per_page + 1 : 0;
            runhd_(title.c_str(), &page, title.size());
        }
        // Each figure gets the same limits, so face sizes can be compared across figures.
        w = bgrp();
        w[usr] = -xmax, w[usr + 1] = xmax, w[usr + 2] = -ymax, w[usr + 3] = ymax;
        zscalz_();
        for (int32_t j = 0; j < *p; j++) row[j] = x[static_cast<long>(j) * *n + i];
        face_(row.data(), *p, assign, ranges.data(), logical_true(fill));
        const std::string s = string_label(labels[i]);
        gtextz_(&side1, &below, &centre, s.c_str(), s.size());
    }
    rsetmf_();
    bgrp()[xpd] = widened ? 1.0f : 0.0f;
    zscalz_();
}

int32_t zfaces_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().faces_name,
                {"x", "which", "labels", "head", "max", "nrow", "ncol", "fill", "scale", "byrow"}))
        return 3;
    const int32_t xe = f.find("x", lookup::partial);
    if (!xe) return f.fail("missing argument x ");
    const matrix_arg X = matrix_of(xe, true);
    int32_t we = f.find("which", lookup::partial);
    if (we) we = coerced(we, OLD_S_INTEGER, false);
    int32_t le = f.find("labels", lookup::partial);
    if (le) le = coerced(le, OLD_S_CHARACTER, false);
    const int32_t he = f.find("head", lookup::partial);
    const int32_t head = he ? item_address(item_address(coerced(he, OLD_S_CHARACTER, false))[3])[0]
                            : f.structure_name(xe);
    const int32_t max = first_integer(f, "max", X.ncol);
    int32_t nrow = first_integer(f, "nrow", 0), ncol = first_integer(f, "ncol", 0);
    const int32_t fill = first_logical(f, "fill", true), scale = first_logical(f, "scale", true), byrow = first_logical(f, "byrow", false);
    // Must follow the last lookup, because a lookup is what marks an argument as taken.
    if (int32_t bad = f.check_leftovers()) return bad;
    if (X.ncol >= 16) return f.fail("At most 15 variables (columns) allowed");
    std::vector<int32_t> labels;
    if (le) {
        // faces_ reads one label per row without a length of its own to check.
        if (entry_length(le) != X.nrow) return f.fail("No. of labels must equal no. of rows");
        const int32_t *p = item_address(item_address(le)[3]);
        labels.assign(p, p + X.nrow);
    } else {
        for (int32_t i = 1; i <= X.nrow; i++) labels.push_back(old_s_string(std::to_string(i).c_str()));
    }
    // No figure on a page would never finish the pages.
    if (max < 1) return f.fail("max must be at least 1");
    const int32_t nwhich = we ? entry_length(we) : 0;
    const int32_t *which = we ? item_address(item_address(we)[3]) : nullptr;
    const int32_t none = 0;
    beginz_();
    // Without which, none only supplies a valid address; nwhich is 0, so it is not read.
    faces_(X.values(), &X.nrow, &X.ncol, which ? which : &none, &nwhich, labels.data(), &head, &max, &nrow, &ncol,
           &fill, &scale, &byrow);
    return f.finish();
}
