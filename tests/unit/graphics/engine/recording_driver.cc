// The engine tests' recording driver and page: what a driver's open
// routine and the library's defaults put in the parameter block, reduced to
// the words the engine reads.
#include "recording_driver.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/engine/graphics_state.h"
#include "layer_fixture.h"

namespace engine_test {

namespace {

using namespace bgrp_word;

// Private word 0: 1 when the device logs nothing.
bool silent() {
    device_record *r = current_device();
    // The count is tested before the word is read, so a device that keeps no private words counts
    // as logging, and so does having no current device.
    return r && r->dev_private_count > 0 && r->dev_private[0] != 0;
}

void log_line(const std::string &line) {
    // The flag is that of whichever device is current at the time of the call, not of the one a
    // line may be about.
    if (!silent()) graphics_st().recorder_log.push_back(line);
}

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string values(const char *label, const float *v, int32_t n) {
    std::string s = std::string(" ") + label + "=";
    for (int32_t i = 0; i < n; i++) s += (i ? "," : "") + num(v[i]);
    return s;
}

// A call of points: its count, the colour and the points as device rasters
// (the block's mapping of user coordinates), rounded as drivers round them.
void xy_line(const char *name, const float *x, const float *y, const int32_t *n) {
    const float *w = bgrp();
    // Adding a half and truncating takes 382.5 to 383. On the 11 inch wide page that lay_out
    // makes, user x 0 falls on raster 330 and x 1 on 330 + 2805 = 3135.
    auto raster = [](float v) { return std::to_string(static_cast<long>(std::trunc(v + 0.5f))); };
    std::string line = std::string(name) + " n=" + std::to_string(*n) + " col=" + num(w[col]) + " rasters=";
    for (int32_t i = 0; i < *n; i++)
        line += (i ? " " : "") + raster(w[x_offset] + w[x_scale] * x[i]) + "," + raster(w[y_offset] + w[y_scale] * y[i]);
    log_line(line);
}

constexpr device_template make_driver() {
    device_template t;
    t.name = "recorder";
    // One private word per device: open_recording writes it and silent() reads it.
    t.private_count = 1;
    device_ops &o = t.ops;
    o.dev_close = [](evaluator_record *) { log_line("close " + std::to_string(current_device()->dev_number)); };
    o.dev_flush = [](evaluator_record *) { log_line("flush"); };
    o.dev_signalled = [](evaluator_record *) { log_line("signalled"); };
    o.dev_points = [](const float *x, const float *y, const int32_t *n, evaluator_record *) {
        xy_line("points", x, y, n);
    };
    o.dev_lines = [](const float *x, const float *y, const int32_t *n, evaluator_record *) {
        xy_line("lines", x, y, n);
    };
    o.dev_polygon = [](const float *x, const float *y, const int32_t *n, evaluator_record *) {
        xy_line("polygon", x, y, n);
    };
    o.dev_text = [](const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                    evaluator_record *) {
        // The string is taken by its count, not by a terminator. A count below zero is cut to
        // zero, since a negative value cast to size_t would ask for an enormous length.
        log_line("text x=" + num(*x) + " y=" + num(*y) + " string=\"" +
                 std::string(s, static_cast<size_t>(*n > 0 ? *n : 0)) + "\" n=" + std::to_string(*n) +
                 " adj=" + num(*adj));
    };
    o.dev_segments = [](const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                        evaluator_record *) {
        log_line("segments n=" + std::to_string(*n) + values("x0", x0, *n) + values("y0", y0, *n) +
                 values("x1", x1, *n) + values("y1", y1, *n));
    };
    o.dev_eject = [](evaluator_record *) { log_line("eject"); };
    o.dev_image = [](const float *, const float *, const float *, const int32_t *nx, const int32_t *ny,
                     const int32_t *nz, const float *, const float *, const float *, evaluator_record *ev) {
        log_line("image nx=" + std::to_string(*nx) + " ny=" + std::to_string(*ny) + " nz=" + std::to_string(*nz));
        // z may hold one value per grid point or one per cell between them: a 3 by 4 grid takes 12
        // or 2 * 3 = 6. The line is logged before this test, so a refused image still shows in the
        // log.
        const long cells = static_cast<long>(*nx - 1) * (*ny - 1);
        if (*nz != static_cast<long>(*nx) * *ny && *nz != cells)
            s_error(ev, "Image of %d cells does not fill a %d by %d grid", static_cast<int>(*nz),
                    static_cast<int>(*nx), static_cast<int>(*ny));
    };
    o.dev_activate = [](const int32_t *on, const int32_t *number, evaluator_record *) {
        log_line("activate on=" + std::to_string(*on) + " number=" + std::to_string(*number));
    };
    return t;
}

constexpr device_template driver = make_driver();

void set4(float *w, int at, float a, float b, float c, float d) {
    w[at] = a, w[at + 1] = b, w[at + 2] = c, w[at + 3] = d;
}

// A page of width x height inches (the block zero on entry): the device
// words a driver sets, then the library's half as its defaults leave a
// fresh page, a figure filling the page and a plot region inside margins,
// user coordinates 0 to 1 mapped onto it.
void lay_out(float *w, float width, float height) {
    w[char_scaling] = 1;
    w[cell_w] = 455.0f / 12.0f;
    w[cell_h] = 70;
    // Whole rasters at 300 to the inch: 11 x 8.5 inches gives 3300 x 2550. dev_x1 and dev_y1 are
    // not written here and keep the zero of the cleared block.
    w[dev_x2] = std::round(width * 300);
    w[dev_y2] = std::round(height * 300);
    w[raster_x] = 1.0f / 300;
    w[raster_y] = 1.0f / 300;
    w[text_rotation] = 1;
    w[din] = width, w[din + 1] = height;
    set4(w, fig, 0, 1, 0, 1);
    set4(w, omd, 0, 1, 0, 1);
    set4(w, plt, 0.1f, 0.95f, 0.15f, 0.9f);
    set4(w, usr, 0, 1, 0, 1);
    // Needs the device limits and plt set above. On 11 x 8.5 inches x_offset is 0.1 * 3300 = 330
    // and x_scale 0.85 * 3300 = 2805; in y they are 382.5 and 1912.5. The clip limits are then 330
    // to 3135 and 382.5 to 2295.
    const float dx = w[dev_x2] - w[dev_x1], dy = w[dev_y2] - w[dev_y1];
    w[x_offset] = w[dev_x1] + w[plt] * dx, w[x_scale] = (w[plt + 1] - w[plt]) * dx;
    w[y_offset] = w[dev_y1] + w[plt + 2] * dy, w[y_scale] = (w[plt + 3] - w[plt + 2]) * dy;
    set4(w, clip, w[x_offset], w[x_offset] + w[x_scale], w[y_offset], w[y_offset] + w[y_scale]);
    w[cex_abs] = 1, w[base_cex] = 1, w[mex] = 1;
    w[lwd] = 1, w[lty] = 1, w[pch] = 79, w[col] = 1, w[font] = 1, w[adj] = 0.5f;
}

}  // namespace

void start_device_table(evaluator_record *ev) {
    device_table_init(ev);
    float *w = bgrp();
    std::memset(w, 0, sizeof(float) * count);
    lay_out(w, 11, 8.5f);
    w[dev] = 0;
}

const device_template &recording_driver() { return driver; }

int open_recording(float width, float height, bool quiet, evaluator_record *ev) {
    device_record *before = current_device();
    // The number to go back to if opening fails, 1 when no device was current. It has to be read
    // before set_device changes the current device.
    const long previous = before ? before->dev_number : 1;
    device_record *r = new_device(&driver, 0, ev);
    try {
        set_device(r->dev_number, ev);
        float *w = bgrp();
        std::memset(w, 0, sizeof(float) * count);
        // Set before the first log_line, so that a quiet device leaves no "open" line either.
        r->dev_private[0] = quiet ? 1 : 0;
        // !(width > 0) refuses NaN together with zero and negative sizes, because comparing NaN
        // gives false; isfinite refuses infinity. The device is already current here, so the error
        // has to pass through the handler below.
        if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
            s_error(ev, "The recording device needs a page of positive width and height");
        lay_out(w, width, height);
        w[dev] = -1;
        w[used] = 1;
        log_line("open " + std::to_string(r->dev_number) + " " + num(width) + " x " + num(height));
    } catch (...) {
        // Undoes new_device and set_device before the error goes on to the caller, naming the
        // device to return to.
        remove_device(r, previous, ev);
        throw;
    }
    return r->dev_number;
}

}  // namespace engine_test
