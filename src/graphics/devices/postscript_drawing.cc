// The PostScript device's drawing: lines with a break every 501 segments,
// polygons, points as characters or drawn marks, segments, escaped text with
// the next character position, images as 4-bit hexadecimal samples, the
// console hook, and raw PostScript from S (PS_raw).
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/core.h"
#include "graphics/devices/postscript_device.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"
#include "io/io.h"
#include "language/language.h"

namespace ps {

using namespace bgrp_word;

namespace {

void put_point(burst &b, float x, float y, const char *op) {
    b.put_int(raster_x(x));
    b.put(' ');
    b.put_int(raster_y(y));
    b.put(op);
}

// B, the first point with M, the others with L, and the ending; every
// 501st L of a line is followed by C (break_lines) so the prolog can keep
// paths short.
void path(const float *x, const float *y, int32_t n, bool break_lines, const char *ending,
          evaluator_record *ev) {
    device_record *r = current_open();
    if (!r || n < 1) return;  // no point: nothing to draw
    burst b(*r);
    page_start(b);
    b.put("B\n");
    put_point(b, x[0], y[0], " M\n");
    int run = 0;
    for (int32_t i = 1; i < n; i++) {
        put_point(b, x[i], y[i], " L\n");
        if (break_lines && ++run > 500) {
            b.put("C\n");
            run = 0;
        }
    }
    b.put(ending);
    b.finish(ev);
}

constexpr char hex_digits[] = "0123456789abcdef";

}  // namespace

void lines(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    path(x, y, *n, true, "E\n", ev);
}

void polygon(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    path(x, y, *n, false, "F\n", ev);
}

void points(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    device_record *r = current_open();
    if (!r || *n < 1) return;
    const int32_t mark = bgrp_int(pch);
    if (mark < 32) {
        // Strokes and fills, which come back through lines and polygon.
        dmarkz_(x, y, n, &mark);
        return;
    }
    burst b(*r);
    page_start(b);
    for (int32_t i = 0; i < *n; i++) put_point(b, x[i], y[i], " P\n");
    b.finish(ev);
}

void segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
              evaluator_record *ev) {
    device_record *r = current_open();
    if (!r || *n < 1) return;
    burst b(*r);
    page_start(b);
    for (int32_t i = 0; i < *n; i++) {
        put_point(b, x0[i], y0[i], " ");
        put_point(b, x1[i], y1[i], " S\n");
    }
    b.finish(ev);
}

void text(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
          evaluator_record *ev) {
    float *w = bgrp();
    device_record *r = current_open();
    if (!r || !(w[cex_abs] > 0)) return;  // no expansion: silently dropped
    const int32_t len = *n > 0 ? *n : 0;
    burst b(*r);
    page_start(b);
    b.put('(');
    append_ps_string(b.out, s, static_cast<size_t>(len));
    b.put(") ");
    put_point(b, *x, *y, " ");
    b.put_g(*adj);
    b.put(" T\n");
    b.finish(ev);
    // The next character position: (1 - adj) n characters along the baseline.
    float dx, dy, step, ux, uy;
    int32_t rotated;
    zcposz_(&dx, &dy, &step, &ux, &uy, &rotated);
    const float t = *adj * static_cast<float>(len) * step - step / 2;
    w[ncp] = *x - t * ux + static_cast<float>(len) * dx - dx / 2;
    w[ncp + 1] = *y - t * uy + static_cast<float>(len) * dy - dy / 2;
}

// Cells between nx x breaks and ny y breaks, the value of column i, row j
// at z[i + j (nx - 1)]; levels 1 (zmin) to 15 (zmax) as hexadecimal digits,
// 0 for a blank cell, which the inverted transfer prints white.
void image(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
           const int32_t *nz, const float *zmin_in, const float *zmax_in, const float *blank,
           evaluator_record *ev) {
    device_record *r = current_open();
    if (!r) return;
    const long NX = *nx - 1L, NY = *ny - 1L;
    // Fewer than two breaks, or fewer values than cells: nothing to draw.
    if (NX < 1 || NY < 1 || *nz < NX * NY) return;
    burst b(*r);
    page_start(b);
    float lo = std::fmin(*zmin_in, *zmax_in), hi = std::fmax(*zmin_in, *zmax_in);
    if (lo == hi) {
        lo -= 0.5f;
        hi += 0.5f;
    }
    const float k = 14 / (hi - lo);
    const int32_t X0 = raster_x(x[0]), X1 = raster_x(x[NX]), Y0 = raster_y(y[0]), Y1 = raster_y(y[NY]);
    const long row_digits = NX + (NX % 2);  // a row fills whole bytes
    b.put("gsave\n/picstr ");
    b.put_int((NX + 1) / 2);
    b.put(" string def % begin image stuff\n");
    b.put_int(X0);
    b.put(' ');
    b.put_int(Y1);
    b.put(" translate\n");
    b.put_int(X1 - X0);
    b.put(' ');
    b.put_int(Y1 - Y0);
    b.put(" scale\n{ 1 exch sub } currenttransfer concatprocs settransfer\n");
    b.put_int(NX);
    b.put(' ');
    b.put_int(NY);
    b.put(" 4 [ ");
    b.put_int(NX);
    b.put(" 0 0 ");
    b.put_int(NY);
    b.put(" 0 ");
    b.put_int(NY);
    b.put(" ]\n{ currentfile picstr readhexstring pop }\n%%BeginBinary: ");
    b.put_int(6 + NY * (row_digits + 1));  // "image\n" and the lines of digits
    b.put("\nimage\n");
    for (long j = 0; j < NY; j++) {
        for (long i = 0; i < NX; i++) {
            const float v = z[i + j * NX];
            int level = 0;
            if (v != *blank && !std::isnan(v)) {
                const float at = (v - lo) * k + 1.0f;
                level = at >= 15 ? 15 : at >= 1 ? static_cast<int>(at) : 1;  // outside the range: its end
            }
            b.put(hex_digits[level]);
        }
        if (NX % 2) b.put('0');
        b.put('\n');
        if (b.out.size() >= (1 << 16)) b.spill();
    }
    b.put("%%EndBinary\ngrestore % end image stuff\n");
    b.finish(ev);
}

// A console dialogue: the values shown on the error stream, a number
// asked for each result (a line without one keeps the result).
void hook(const int32_t *code, float *values, int32_t *n, float *results,
          int32_t *n_results, evaluator_record *) {
    S_newio_fprintf(S_newio_stderr, "type=%ld\n", static_cast<long>(*code));
    for (int32_t i = 0; i < *n; i++) S_newio_fprintf(S_newio_stderr, "%g ", static_cast<double>(values[i]));
    S_newio_fprintf(S_newio_stderr, "\n");
    for (int32_t i = 0; i < *n_results; i++) {
        S_newio_fprintf(S_newio_stderr, "%d: ", static_cast<int>(i));
        S_newio_fflush(S_newio_stderr);
        char line[258];
        if (!S_newio_fgets(line, 257, S_newio_stdin)) continue;
        char *end = nullptr;
        float v = strtof_l(line, &end, c_numeric_locale());
        if (end != line) results[i] = v;
    }
}

}  // namespace ps

// Raw PostScript into the current page; the current device must be a
// PostScript device.
extern "C" S_EXPORT void PS_raw(char **lines, int32_t *n) {
    evaluator_record *ev = S_evaluator;
    device_record *r = current_device();
    if (!r || r->from != &ps::postscript_template())
        s_error(ev, "The current device is not a PostScript device");
    r = ps::current_open();
    if (!r) s_error(ev, "The PostScript device has no output open");
    ps::burst b(*r);
    ps::page_start(b);
    for (int32_t i = 0; i < *n; i++) {
        b.put(lines[i] ? lines[i] : "");
        b.put('\n');
    }
    b.finish(ev);
}
