// The graphics library's generic operations and hatching against plain
// C++ peers in the same run.  A 10^6-point polyline through blinsz_ (map,
// clip, seek, line-to) onto the low-level recording device counting its
// pen moves, next to a loop that maps and clips the same points with
// Cohen-Sutherland: within 2x.  hatch_ of a 1000-vertex star at 0.01-inch
// spacing, next to an even-odd scanline fill of the same polygon: within
// 3x.  The display list is off for both.  Each row checks its counts against its peer's and reports the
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

constexpr int points = 1000000;
constexpr int star_vertices = 1000;

double peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss);
}

void ready() {
    static bool started = false;
    if (started) return;
    evaluator_record *ev = kelb_bench::start_engine();
    ev->options->show = 1;
    device_init(ev);
    const float w = 11, h = 8.5f;
    const int32_t counting = 3;
    S_recorder_low(&w, &h, &counting);
    S_inhibit_displaylist();  // the rows time the drawing, not the page's record
    bgrp()[err] = -1;         // the out-of-bounds reports are silent
    started = true;
}

// A wandering curve over the unit square and a little beyond it, so that
// about one segment in ten is clipped.
struct curve {
    std::vector<float> x, y;
    curve() : x(points), y(points) {
        for (int i = 0; i < points; i++) {
            const double t = i * 0.001;
            x[static_cast<size_t>(i)] = static_cast<float>(0.5 + 0.55 * std::sin(t * 1.3) * std::cos(t * 0.07));
            y[static_cast<size_t>(i)] = static_cast<float>(0.5 + 0.52 * std::cos(t * 0.9));
        }
    }
};
const curve &the_curve() {
    static const curve c;
    return c;
}

struct counts {
    uint64_t moves = 0, length = 0;
};

counts sink_counts() {
    counts c;
    recorder_sink_counts(&c.moves, &c.length);
    return c;
}

void reset_sink() { recorder_reset_sink(); }

// ---- the plain peer of blinsz_: map, Cohen-Sutherland, seek and line-to ----

struct plain_pen {
    counts c;
    int32_t px = 0, py = 0;
    void move(int32_t x, int32_t y, bool draw) {
        c.moves++;
        if (draw) c.length += static_cast<uint64_t>(std::llabs(static_cast<long long>(x) - px) + std::llabs(static_cast<long long>(y) - py));
        px = x, py = y;
    }
};

int32_t raster(float v) { return static_cast<int32_t>(std::trunc(v + 0.5f)); }

int outcode(float x, float y, const float *r) {
    return (x < r[0]) | (x > r[1]) << 1 | (y < r[2]) << 2 | (y > r[3]) << 3;
}

bool cohen_sutherland(float &x0, float &y0, float &x1, float &y1, const float *r) {
    int a = outcode(x0, y0, r), b = outcode(x1, y1, r);
    for (;;) {
        if (!(a | b)) return true;
        if (a & b) return false;
        const int o = a ? a : b;
        float x, y;
        if (o & 8) x = x0 + (x1 - x0) * (r[3] - y0) / (y1 - y0), y = r[3];
        else if (o & 4) x = x0 + (x1 - x0) * (r[2] - y0) / (y1 - y0), y = r[2];
        else if (o & 2) y = y0 + (y1 - y0) * (r[1] - x0) / (x1 - x0), x = r[1];
        else y = y0 + (y1 - y0) * (r[0] - x0) / (x1 - x0), x = r[0];
        if (o == a) x0 = x, y0 = y, a = outcode(x0, y0, r);
        else x1 = x, y1 = y, b = outcode(x1, y1, r);
    }
}

counts plain_polyline(const float *x, const float *y, int n) {
    const float *w = bgrp();
    const float r[4] = {w[clip], w[clip + 1], w[clip + 2], w[clip + 3]};
    plain_pen pen;
    float px = w[x_scale] * x[0] + w[x_offset], py = w[y_scale] * y[0] + w[y_offset];
    bool away = true;
    for (int i = 1; i < n; i++) {
        const float X = w[x_scale] * x[i] + w[x_offset], Y = w[y_scale] * y[i] + w[y_offset];
        float a = px, b = py, c = X, d = Y;
        const bool inside = outcode(a, b, r) == 0 && outcode(c, d, r) == 0;
        px = X, py = Y;
        if (!cohen_sutherland(a, b, c, d, r)) {
            away = true;
            continue;
        }
        if (!inside || away) pen.move(raster(a), raster(b), false);
        pen.move(raster(c), raster(d), true);
        away = false;
    }
    return pen.c;
}

void BM_GenericPolyline(benchmark::State &state) {
    ready();
    const curve &c = the_curve();
    const int32_t n = points;
    counts got;
    for (auto _ : state) {
        reset_sink();
        blinsz_(c.x.data(), c.y.data(), &n);
        got = sink_counts();
    }
    const counts peer = plain_polyline(c.x.data(), c.y.data(), points);
    // The clipper's edge tolerance may take a segment that only touches
    // the clip edge differently: a few in 10^5, no more.
    auto off = [](uint64_t a, uint64_t b) {
        return std::fabs(static_cast<double>(a) - static_cast<double>(b)) / static_cast<double>(b ? b : 1);
    };
    if (off(got.moves, peer.moves) > 1e-4 || off(got.length, peer.length) > 1e-4) {
        const std::string why = "pen moves " + std::to_string(got.moves) + " and rasters " + std::to_string(got.length) +
                                " differ from the plain loop's " + std::to_string(peer.moves) + " and " +
                                std::to_string(peer.length);
        state.SkipWithError(why.c_str());
    }
    state.counters["moves"] = static_cast<double>(got.moves);
    state.counters["peak_rss_kb"] = peak_kb();
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_GenericPolyline)->Unit(benchmark::kMillisecond);

void BM_PlainClippedPolyline(benchmark::State &state) {
    ready();
    const curve &c = the_curve();
    counts got;
    for (auto _ : state) {
        got = plain_polyline(c.x.data(), c.y.data(), points);
        benchmark::DoNotOptimize(got);
    }
    state.counters["moves"] = static_cast<double>(got.moves);
    state.counters["peak_rss_kb"] = peak_kb();
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_PlainClippedPolyline)->Unit(benchmark::kMillisecond);

// ---- hatching a star against an even-odd scanline fill ----

struct star {
    std::vector<float> x, y;
    star() {
        for (int i = 0; i < star_vertices; i++) {
            const double a = 2 * M_PI * i / star_vertices + 0.0003;
            const double r = i % 2 ? 0.22 : 0.45;
            x.push_back(static_cast<float>(0.5 + r * std::cos(a)));
            y.push_back(static_cast<float>(0.5 + r * std::sin(a)));
        }
    }
};
const star &the_star() {
    static const star s;
    return s;
}

// Spans of horizontal lines 0.01 inch apart across the polygon in plot
// inches, from the bottom of its range up, paired by the even-odd rule.
counts plain_scanlines(const star &s, double &span_inches) {
    const float *w = bgrp();
    const float u[4] = {w[usr], w[usr + 1], w[usr + 2], w[usr + 3]};
    const size_t n = s.x.size();
    std::vector<float> X(n), Y(n), cross;
    for (size_t i = 0; i < n; i++) {
        X[i] = (s.x[i] - u[0]) * w[pin] / (u[1] - u[0]);
        Y[i] = (s.y[i] - u[2]) * w[pin + 1] / (u[3] - u[2]);
    }
    const float ymin = *std::min_element(Y.begin(), Y.end()), ymax = *std::max_element(Y.begin(), Y.end());
    counts c;
    span_inches = 0;
    for (float yl = ymin + 0.005f; yl < ymax; yl += 0.01f) {
        cross.clear();
        for (size_t i = 0; i < n; i++) {
            const size_t j = (i + 1) % n;
            if ((Y[i] > yl) != (Y[j] > yl)) cross.push_back(X[i] + (yl - Y[i]) * (X[j] - X[i]) / (Y[j] - Y[i]));
        }
        std::sort(cross.begin(), cross.end());
        for (size_t k = 0; k + 1 < cross.size(); k += 2) {
            c.moves += 2;
            span_inches += cross[k + 1] - cross[k];
        }
    }
    return c;
}

void BM_HatchStar(benchmark::State &state) {
    ready();
    const star &s = the_star();
    const int32_t n = star_vertices;
    const float spacing = 0.01f, angle = 0;
    counts got;
    for (auto _ : state) {
        reset_sink();
        hatch_(s.x.data(), s.y.data(), &n, &spacing, &angle);
        got = sink_counts();
    }
    double inches = 0;
    const counts peer = plain_scanlines(s, inches);
    const double drawn_inches = static_cast<double>(got.length) * bgrp()[raster_x];
    // Pieces narrower than the hatching's vertex tolerance (spike tips a
    // line grazes) are dropped by hatch_ and kept by the fill: counts agree
    // within 1 %, the inches drawn within 0.1 %.
    const double count_off = std::fabs(static_cast<double>(got.moves) - static_cast<double>(peer.moves)) /
                             static_cast<double>(peer.moves ? peer.moves : 1);
    if (count_off > 0.01 || std::fabs(drawn_inches - inches) > 0.001 * inches) {
        const std::string why = "hatch moves " + std::to_string(got.moves) + " over " + std::to_string(drawn_inches) +
                                " inches differ from the scanline fill's " + std::to_string(peer.moves) + " over " +
                                std::to_string(inches);
        state.SkipWithError(why.c_str());
    }
    state.counters["segments"] = static_cast<double>(got.moves / 2);
    state.counters["peak_rss_kb"] = peak_kb();
}
BENCHMARK(BM_HatchStar)->Unit(benchmark::kMillisecond);

void BM_PlainScanlineFill(benchmark::State &state) {
    ready();
    const star &s = the_star();
    counts got;
    double inches = 0;
    for (auto _ : state) {
        got = plain_scanlines(s, inches);
        benchmark::DoNotOptimize(got);
    }
    state.counters["segments"] = static_cast<double>(got.moves / 2);
    state.counters["peak_rss_kb"] = peak_kb();
}
BENCHMARK(BM_PlainScanlineFill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
