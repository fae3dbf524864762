// Contours and perspective plots against plain C++ peers in the same run.
// S_contour of a 1000 x 1000 grid at 20 levels, joined and drawn, next to a
// marching-squares pass over the same grid and levels that only counts its
// segments: within 3x.  persp_ of a 400 x 400 surface next to a loop that
// projects the same grid and rasterises the same edges against floating
// horizons: within 3x.  Each row checks its result against its peer's
// (segment count and length; visible raster points) and reports the
// process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"

namespace {

using namespace bgrp_word;

constexpr int grid = 1000, levels = 20, surface_n = 400;
constexpr int32_t pic_w = 2000, pic_h = 1500;

double peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss);
}

// What the device was handed: polyline segments and their length, the
// visible raster points of the segments persp_ draws.
struct tally {
    uint64_t segments = 0, points = 0;
    double length = 0;
} seen;

void count_lines(const float *x, const float *y, const int32_t *n, evaluator_record *) {
    for (int32_t i = 1; i < *n; i++) {
        seen.segments++;
        seen.length += std::hypot(static_cast<double>(x[i]) - x[i - 1], static_cast<double>(y[i]) - y[i - 1]);
    }
}

void count_segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                    evaluator_record *) {
    for (int32_t k = 0; k < *n; k++) {
        seen.segments++;
        seen.points += static_cast<uint64_t>(std::max(std::fabs(x1[k] - x0[k]), std::fabs(y1[k] - y0[k]))) + 1;
    }
}

void ready() {
    static bool started = false;
    if (started) return;
    evaluator_record *ev = kelb_bench::start_engine();
    ev->options->show = 1;
    device_init(ev);
    const float w = 11, h = 8.5f;
    const int32_t counting = 3;
    S_recorder(&w, &h, &counting);
    S_inhibit_displaylist();
    current_device()->ops.dev_lines = count_lines;
    current_device()->ops.dev_segments = count_segments;
    bgrp()[err] = -1;
    started = true;
}

// A smooth surface with hills, a valley and saddles over [0, 1]^2.
double field(double x, double y) { return std::sin(6 * x) * std::cos(5 * y) + 0.8 * x * y; }

struct contour_data {
    std::vector<float> x, y, z, lev;
    contour_data() {
        for (int k = 0; k < grid; k++) x.push_back(static_cast<float>(k / (grid - 1.0)));
        y = x;
        for (int j = 0; j < grid; j++)
            for (int i = 0; i < grid; i++) z.push_back(static_cast<float>(field(x[i], y[j])));
        const auto [lo, hi] = std::minmax_element(z.begin(), z.end());
        for (int l = 1; l <= levels; l++) lev.push_back(*lo + (*hi - *lo) * static_cast<float>(l) / (levels + 1));
    }
};
const contour_data &contours() {
    static const contour_data d;
    return d;
}

// ---- marching squares: crossings where exactly one end is at or above the level ----

tally marching_squares(const contour_data &d) {
    tally t;
    const int n = grid;
    for (float Lf : d.lev) {
        const double L = Lf;
        for (int i = 0; i + 1 < n; i++)
            for (int j = 0; j + 1 < n; j++) {
                const double z[4] = {d.z[i + j * n], d.z[i + 1 + j * n], d.z[i + 1 + (j + 1) * n], d.z[i + (j + 1) * n]};
                const int code = (z[0] >= L) | (z[1] >= L) << 1 | (z[2] >= L) << 2 | (z[3] >= L) << 3;
                if (code == 0 || code == 15) continue;
                const double px[4] = {d.x[i], d.x[i + 1], d.x[i + 1], d.x[i]};
                const double py[4] = {d.y[j], d.y[j], d.y[j + 1], d.y[j + 1]};
                double cx[4], cy[4];
                int m = 0;
                for (int k = 0; k < 4; k++) {
                    const int b = (k + 1) % 4;
                    if ((z[k] >= L) == (z[b] >= L)) continue;
                    const double f = (L - z[k]) / (z[b] - z[k]);
                    cx[m] = px[k] + f * (px[b] - px[k]), cy[m] = py[k] + f * (py[b] - py[k]), m++;
                }
                auto add = [&](int a, int b) {
                    t.segments++;
                    t.length += std::hypot(static_cast<double>(static_cast<float>(cx[b])) - static_cast<float>(cx[a]),
                                           static_cast<double>(static_cast<float>(cy[b])) - static_cast<float>(cy[a]));
                };
                if (m == 2) {
                    add(0, 1);
                } else if (m == 4) {
                    const bool across = z[0] * z[2] - z[1] * z[3] <= (z[0] + z[2] - z[1] - z[3]) * L;
                    if (across) add(0, 3), add(1, 2);
                    else add(0, 1), add(2, 3);
                }
            }
    }
    return t;
}

void BM_S_contour(benchmark::State &state) {
    ready();
    const contour_data &d = contours();
    float *w = bgrp();
    w[usr] = -0.1f, w[usr + 1] = 1.1f, w[usr + 2] = -0.1f, w[usr + 3] = 1.1f;
    zscalz_();
    const int32_t n = grid, nl = levels, draw = 1, label = 0, method = 0;
    tally got;
    for (auto _ : state) {
        seen = {};
        S_contour(d.x.data(), d.y.data(), d.z.data(), &n, &n, d.lev.data(), &nl, &draw, &label, &method);
        got = seen;
    }
    const tally peer = marching_squares(d);
    // Joining merges ends within a tenth of a raster, which can shorten a
    // polyline by that much at a few ends: the lengths agree to 1e-3.
    if (got.segments != peer.segments || std::fabs(got.length - peer.length) > 1e-3 * peer.length) {
        const std::string why = "segments " + std::to_string(got.segments) + " of length " + std::to_string(got.length) +
                                " differ from marching squares' " + std::to_string(peer.segments) + " and " +
                                std::to_string(peer.length);
        state.SkipWithError(why.c_str());
    }
    state.counters["segments"] = static_cast<double>(got.segments);
    state.counters["peak_rss_kb"] = peak_kb();
}
BENCHMARK(BM_S_contour)->Unit(benchmark::kMillisecond);

void BM_PlainMarchingSquares(benchmark::State &state) {
    ready();
    const contour_data &d = contours();
    tally got;
    for (auto _ : state) {
        got = marching_squares(d);
        benchmark::DoNotOptimize(got);
    }
    state.counters["segments"] = static_cast<double>(got.segments);
    state.counters["peak_rss_kb"] = peak_kb();
}
BENCHMARK(BM_PlainMarchingSquares)->Unit(benchmark::kMillisecond);

// ---- the perspective plot ----

struct surface_data {
    std::vector<float> z;
    surface_data() {
        for (int j = 0; j < surface_n; j++)
            for (int i = 0; i < surface_n; i++) {
                const double x = -1 + 2.0 * i / (surface_n - 1), y = -1 + 2.0 * j / (surface_n - 1);
                z.push_back(static_cast<float>(0.6 * std::exp(-3 * (x * x + y * y)) + 0.15 * std::sin(5 * x) * y));
            }
    }
};
const surface_data &surface() {
    static const surface_data s;
    return s;
}

// The eye in front of the grid and left of it: one pass from the front row.
constexpr float eye_x = -3, eye_y = -3.5f, eye_z = 2.5f;

// Projects the grid as the plot does, then walks the same edges nearest
// first (left edge, front row, then the diagonals) with a Bresenham line
// each, counting the points above the upper or below the lower horizon;
// a line's own points raise the horizons after it.
uint64_t plain_horizons(const std::vector<float> &z) {
    const int n = surface_n;
    const double ex = eye_x, ey = eye_y, ez = eye_z, R2 = ex * ex + ey * ey + ez * ez;
    const double rho = std::hypot(ex, ey), kv = std::sqrt(R2) / rho, ku = 1 / rho, d = 2.0 / (n - 1);
    std::vector<double> u(z.size()), v(z.size());
    double umin = 1e38, umax = -1e38, vmin = 1e38, vmax = -1e38;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            const double X = i * d - 1, Y = j * d - 1, Z = z[i + j * n];
            const double t = R2 / (R2 - (Z * ez + X * ex + Y * ey));
            const size_t k = static_cast<size_t>(i + j * n);
            u[k] = t * ku * (Y * ex - X * ey), v[k] = ((Z - ez) * t + ez) * kv;
            umin = std::min(umin, u[k]), umax = std::max(umax, u[k]), vmin = std::min(vmin, v[k]), vmax = std::max(vmax, v[k]);
        }
    const double s = std::min((pic_w - 20) / (umax - umin), (pic_h - 20) / (vmax - vmin));
    const double ox = (pic_w - s * (umax + umin)) / 2, oy = (pic_h - s * (vmax + vmin)) / 2;
    std::vector<int> iu(z.size()), iv(z.size());
    for (size_t k = 0; k < z.size(); k++) iu[k] = static_cast<int>(s * u[k] + ox), iv[k] = static_cast<int>(s * v[k] + oy);
    std::vector<int> upper(pic_w + 2, 0), lower(pic_w + 2, pic_h), hi(pic_w + 2), lo(pic_w + 2);
    std::vector<int> cols;
    uint64_t visible = 0;
    // The plot's stepping: along the longer axis one raster a step, the
    // other axis stepped by an accumulator; the end point last.
    auto edge = [&](int a, int b) {
        int x = iu[a], y = iv[a];
        const int x2 = iu[b], y2 = iv[b], da = std::abs(x2 - x), db = std::abs(y2 - y);
        const int sx = x2 >= x ? 1 : -1, sy = y2 >= y ? 1 : -1;
        cols.clear();
        auto visit = [&](int px, int py) {
            if (py > upper[px] || py < lower[px]) visible++;
            if (std::find(cols.begin(), cols.end(), px) == cols.end()) cols.push_back(px), hi[px] = upper[px], lo[px] = lower[px];
            hi[px] = std::max(hi[px], py), lo[px] = std::min(lo[px], py);
        };
        int q = 0, p = 0;
        if (da >= db)
            for (; x != x2; x += sx) {
                visit(x, y);
                if (q > p) p += da - q, y += sy, q = 0;
                q += db;
            }
        else
            for (; y != y2; y += sy) {
                visit(x, y);
                if (q > p) p += db - q, x += sx, q = 0;
                q += da;
            }
        visit(x2, y2);
        for (int c : cols) upper[c] = hi[c], lower[c] = lo[c];
    };
    auto at = [&](int i, int j) { return (i - 1) + (j - 1) * n; };
    for (int r = 2; r <= n; r++) edge(at(1, r - 1), at(1, r));
    for (int i = 2; i <= n; i++) edge(at(i - 1, 1), at(i, 1));
    std::vector<int> last(n + 1);
    for (int i = 2; i <= n; i++) last[i] = at(i, 1);
    for (int dg = 1; dg <= 2 * n - 3; dg++)
        for (int c = 1; c <= dg; c++) {
            const int r = 2 + dg - c;
            if (r > n || c + 1 > n) continue;
            const int P = at(c + 1, r);
            edge(P, at(c, r));
            edge(P, last[c + 1]);
            last[c + 1] = P;
        }
    return visible;
}

void BM_persp(benchmark::State &state) {
    ready();
    const surface_data &s = surface();
    const float len = 1, ex = eye_x, ey = eye_y, ez = eye_z;
    const int32_t n = surface_n, width = pic_w, height = pic_h;
    tally got;
    for (auto _ : state) {
        seen = {};
        persp_(s.z.data(), &len, &len, &ex, &ey, &ez, &n, &n, &width, &height);
        got = seen;
    }
    // The engine's count is read back from its segments (a run of k points
    // spans k - 1 rasters along the longer axis), so it may differ by a
    // point where a run ends on a jump of the last step.
    const uint64_t peer = plain_horizons(s.z);
    const double off = std::fabs(static_cast<double>(got.points) - static_cast<double>(peer)) / static_cast<double>(peer);
    if (off > 0.005) {
        const std::string why = "visible points " + std::to_string(got.points) + " differ from the plain loop's " +
                                std::to_string(peer);
        state.SkipWithError(why.c_str());
    }
    state.counters["visible_points"] = static_cast<double>(got.points);
    state.counters["peer_points"] = static_cast<double>(peer);
    state.counters["peak_rss_kb"] = peak_kb();
}
BENCHMARK(BM_persp)->Unit(benchmark::kMillisecond);

void BM_PlainHorizons(benchmark::State &state) {
    ready();
    const surface_data &s = surface();
    uint64_t got = 0;
    for (auto _ : state) {
        got = plain_horizons(s.z);
        benchmark::DoNotOptimize(got);
    }
    state.counters["visible_points"] = static_cast<double>(got);
    state.counters["peak_rss_kb"] = peak_kb();
}
BENCHMARK(BM_PlainHorizons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
