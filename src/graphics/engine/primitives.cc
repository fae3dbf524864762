// The device-independent primitives in both modes, the guarded device calls
// and the interrupt hook, the new-page prompt, the start of a device on
// first drawing, and the hand-over of whole axes to devices that draw them.
#include "graphics/engine/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/engine/display_list.h"
#include "graphics/engine/graphics_state.h"
#include "graphics/engine/pictures.h"
#include "io/io.h"
#include "storage/storage.h"

namespace {

using namespace bgrp_word;

graphics_state &st() { return graphics_st(); }
const device_ops &ops() { return current_device()->ops; }

// Sets the device-call flag around a guarded operation.  An error raised
// inside leaves it set on purpose: the stop of the task hands it to
// gr_signalled, which lets the device end its page.
template <typename F>
void guarded(bool present, F call) {
    evaluator_record *ev = S_evaluator;
    require_operation(present, ev);
    st().in_device_call = 1;
    call(ev);
    st().in_device_call = 0;
}

// Closes a picture step that an error leaves open, so that the next
// primitive does not find it still open.
struct step_scope {
    evaluator_record *ev;
    explicit step_scope(evaluator_record *e) : ev(e) { picture_begin_step(ev); }
    void end(s_object *call) {
        picture_end_step(call, ev);
        ev = nullptr;
    }
    ~step_scope() {
        if (ev) picture_end_step(nullptr, ev);
    }
    step_scope(const step_scope &) = delete;
    step_scope &operator=(const step_scope &) = delete;
};

void record_xy(const char *name, const float *x, const float *y, const int32_t *n) {
    evaluator_record *ev = S_evaluator;
    step_scope step(ev);
    step.end(make_picture_call(name, 2, x, y, *n, ev));
}

s_object *real1(float v, evaluator_record *ev) { return named_reals("", &v, 1, ev); }

s_object *int1(int32_t v, evaluator_record *ev) {
    s_object *o = alcvec(S_MODE_INT, 1, ev);
    o->value.Long[0] = v;
    return o;
}

std::string hidden_text(const char *s, size_t len) {
    if (!s) return {};
    size_t n = 0;
    while (n < len && s[n]) n++;
    return std::string(s, n);
}

}  // namespace

namespace {

// ---- drawing far outside the page ----
// A device turns user coordinates into whole rasters; a coordinate beyond
// the range of its integers (a line towards 1e30, a slope of 1e12) would
// come out anywhere.  Drawing is therefore cut to a box around the device's
// page, a million rasters and four page sizes wider on every side (some
// drivers map user coordinates beyond their page): what lies inside is passed on
// unchanged, a line leaving the box ends where it crosses the box's edge,
// and the device's own clipping cuts the rest.  Missing and infinite
// coordinates break a line there.

struct far_box {
    double x0, x1, y0, y1;  // in rasters
    double sx, ox, sy, oy;  // raster = o + s * user
    bool usable;
};

far_box drawing_box() {
    const float *w = bgrp();
    far_box b{};
    const double lx = std::fmin(w[dev_x1], w[dev_x2]), hx = std::fmax(w[dev_x1], w[dev_x2]);
    const double ly = std::fmin(w[dev_y1], w[dev_y2]), hy = std::fmax(w[dev_y1], w[dev_y2]);
    const double reach = 1e6 + 4 * std::fmax(hx - lx, hy - ly);
    b.x0 = lx - reach, b.x1 = hx + reach, b.y0 = ly - reach, b.y1 = hy + reach;
    b.sx = w[x_scale], b.ox = w[x_offset], b.sy = w[y_scale], b.oy = w[y_offset];
    b.usable = std::isfinite(b.x0 + b.x1 + b.y0 + b.y1 + b.sx + b.ox + b.sy + b.oy) && b.sx != 0 && b.sy != 0;
    return b;
}

struct raster_point {
    double x, y;
};

raster_point to_raster(const far_box &b, float x, float y) {
    return {b.ox + b.sx * static_cast<double>(x), b.oy + b.sy * static_cast<double>(y)};
}

bool inside(const far_box &b, const raster_point &p) {
    return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1;
}

// True when every point lies inside the box (NaN fails every comparison).
bool all_inside(const far_box &b, const float *x, const float *y, int32_t n) {
    for (int32_t i = 0; i < n; i++)
        if (!inside(b, to_raster(b, x[i], y[i]))) return false;
    return true;
}

// The part of the segment from p to q inside the box (Liang-Barsky); false
// when none of it is.
bool clip_segment(const far_box &b, raster_point &p, raster_point &q) {
    if (!std::isfinite(p.x + p.y + q.x + q.y)) return false;
    double t0 = 0, t1 = 1;
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double pk[4] = {-dx, dx, -dy, dy}, qk[4] = {p.x - b.x0, b.x1 - p.x, p.y - b.y0, b.y1 - p.y};
    for (int k = 0; k < 4; k++) {
        if (pk[k] == 0) {
            if (qk[k] < 0) return false;
            continue;
        }
        const double t = qk[k] / pk[k];
        if (pk[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const raster_point a = p;
    if (t0 > 0) p = {a.x + t0 * dx, a.y + t0 * dy};
    if (t1 < 1) q = {a.x + t1 * dx, a.y + t1 * dy};
    return true;
}

// User coordinates of a raster point: points that were cut come back on
// the box's edge, far outside the page.
struct user_points {
    std::vector<float> x, y;
    void add(const far_box &b, const raster_point &p) {
        x.push_back(static_cast<float>((p.x - b.ox) / b.sx));
        y.push_back(static_cast<float>((p.y - b.oy) / b.sy));
    }
    int32_t size() const { return static_cast<int32_t>(x.size()); }
    void clear() { x.clear(), y.clear(); }
};

// The polygon cut by one edge of the box (Sutherland-Hodgman): keep(p)
// tells the inside, cross(p, q) the crossing of the edge.
template <typename Keep, typename Cross>
std::vector<raster_point> cut_polygon(const std::vector<raster_point> &in, Keep keep, Cross cross) {
    std::vector<raster_point> out;
    for (size_t i = 0; i < in.size(); i++) {
        const raster_point &p = in[i], &q = in[(i + 1) % in.size()];
        const bool kp = keep(p), kq = keep(q);
        if (kp) out.push_back(p);
        if (kp != kq) out.push_back(cross(p, q));
    }
    return out;
}

std::vector<raster_point> clip_polygon(const far_box &b, std::vector<raster_point> v) {
    auto at_x = [](double e) {
        return [e](const raster_point &p, const raster_point &q) {
            const double t = (e - p.x) / (q.x - p.x);
            return raster_point{e, p.y + t * (q.y - p.y)};
        };
    };
    auto at_y = [](double e) {
        return [e](const raster_point &p, const raster_point &q) {
            const double t = (e - p.y) / (q.y - p.y);
            return raster_point{p.x + t * (q.x - p.x), e};
        };
    };
    v = cut_polygon(v, [&](const raster_point &p) { return p.x >= b.x0; }, at_x(b.x0));
    v = cut_polygon(v, [&](const raster_point &p) { return p.x <= b.x1; }, at_x(b.x1));
    v = cut_polygon(v, [&](const raster_point &p) { return p.y >= b.y0; }, at_y(b.y0));
    v = cut_polygon(v, [&](const raster_point &p) { return p.y <= b.y1; }, at_y(b.y1));
    return v;
}

// A device writes the points or the line of one call as one burst, which
// for millions of points takes seconds: such a call reaches the device in
// parts of this many points, with the interrupt test between parts (a
// line's parts share their end points).
constexpr int32_t DEVICE_PART = 1 << 16;

void draw_points(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    if (*n <= DEVICE_PART) {
        ops().dev_points(x, y, n, ev);
    } else {
        for (int32_t at = 0; at < *n; at += DEVICE_PART) {
            check_signals(ev);
            const int32_t k = std::min(DEVICE_PART, *n - at);
            ops().dev_points(x + at, y + at, &k, ev);
        }
    }
    disp_saveam();
    disp_zpntsz(x, y, n);
}

void draw_lines(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    if (*n <= DEVICE_PART) {
        ops().dev_lines(x, y, n, ev);
    } else {
        for (int32_t at = 0; at + 1 < *n; at += DEVICE_PART - 1) {
            check_signals(ev);
            const int32_t k = std::min(DEVICE_PART, *n - at);
            ops().dev_lines(x + at, y + at, &k, ev);
        }
    }
    disp_saveam();
    disp_zlinsz(x, y, n);
}

void draw_polygon(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    ops().dev_polygon(x, y, n, ev);
    bgrp()[used] = 1.0f;
    disp_saveam();
    disp_zpolyz(x, y, n);
}

void draw_segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                   evaluator_record *ev) {
    ops().dev_segments(x0, y0, x1, y1, n, ev);
    disp_saveam();
    disp_zsegsz(x0, y0, x1, y1, n);
}

// The polyline cut to the box, drawn as the pieces that stay inside it.
void draw_lines_within(const far_box &b, const float *x, const float *y, int32_t n, evaluator_record *ev) {
    user_points piece;
    auto flush = [&]() {
        const int32_t k = piece.size();
        if (k >= 2) draw_lines(piece.x.data(), piece.y.data(), &k, ev);
        piece.clear();
    };
    for (int32_t i = 1; i < n; i++) {
        raster_point p = to_raster(b, x[i - 1], y[i - 1]), q = to_raster(b, x[i], y[i]);
        const bool start_cut = !inside(b, p), end_cut = !inside(b, q);
        if (!clip_segment(b, p, q)) {
            flush();
            continue;
        }
        if (start_cut || piece.size() == 0) {
            flush();
            piece.add(b, p);
        }
        piece.add(b, q);
        if (end_cut) flush();
    }
    flush();
}

}  // namespace

bool drawing_mode(evaluator_record *ev) { return !ev->options || ev->options->show != 0; }

void require_operation(bool present, evaluator_record *ev) {
    if (!device_usable() || !present) s_error(ev, "Inactive device or unimplemented device primitive");
}

pen_run::pen_run() : ev_(S_evaluator) {
    const device_ops *o = device_usable() ? &ops() : nullptr;
    require_operation(o && o->dev_seek && o->dev_line_to && o->dev_flush, ev_);
    seek_ = o->dev_seek, line_ = o->dev_line_to, flush_ = o->dev_flush;
    in_call_ = &st().in_device_call;
    *in_call_ = 1;
}

extern "C" {

// ---- drawing primitives ----

void zpntsz_(const float *x, const float *y, const int32_t *n) {
    evaluator_record *ev = S_evaluator;
    if (drawing_mode(ev)) {
        const far_box b = drawing_box();
        if (!b.usable || *n < 1 || all_inside(b, x, y, *n)) return draw_points(x, y, n, ev);
        user_points kept;  // a point far off the page cannot show
        for (int32_t i = 0; i < *n; i++)
            if (inside(b, to_raster(b, x[i], y[i]))) kept.x.push_back(x[i]), kept.y.push_back(y[i]);
        const int32_t k = kept.size();
        if (k > 0) draw_points(kept.x.data(), kept.y.data(), &k, ev);
        return;
    }
    step_scope step(ev);
    s_object *call = make_picture_call(".Marks", 3, x, y, *n, ev);
    call->value.tree[3] = int1(static_cast<int32_t>(bgrp()[pch]), ev);
    step.end(call);
}

void zlinsz_(const float *x, const float *y, const int32_t *n) {
    evaluator_record *ev = S_evaluator;
    if (!drawing_mode(ev)) return record_xy(".Lines", x, y, n);
    const far_box b = drawing_box();
    if (!b.usable || *n < 2 || all_inside(b, x, y, *n)) return draw_lines(x, y, n, ev);
    draw_lines_within(b, x, y, *n, ev);
}

void zpolyz_(const float *x, const float *y, const int32_t *n) {
    evaluator_record *ev = S_evaluator;
    if (!drawing_mode(ev)) return record_xy(".Polygon", x, y, n);
    const far_box b = drawing_box();
    if (!b.usable || *n < 1 || all_inside(b, x, y, *n)) return draw_polygon(x, y, n, ev);
    std::vector<raster_point> v;
    for (int32_t i = 0; i < *n; i++) {
        const raster_point p = to_raster(b, x[i], y[i]);
        if (std::isfinite(p.x + p.y)) v.push_back(p);  // a missing vertex is left out
    }
    user_points cut;
    for (const raster_point &p : clip_polygon(b, v)) cut.add(b, p);
    const int32_t k = cut.size();
    if (k >= 3) draw_polygon(cut.x.data(), cut.y.data(), &k, ev);
}

void ztextz_(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
             size_t s_len) {
    evaluator_record *ev = S_evaluator;
    if (drawing_mode(ev)) {
        // Text anchored far off the page cannot show.
        const far_box b = drawing_box();
        if (b.usable && !inside(b, to_raster(b, *x, *y))) return;
        ops().dev_text(x, y, s, n, adj, ev);
        disp_saveam();
        disp_ztextz(x, y, s, n, adj);
        return;
    }
    step_scope step(ev);
    s_object *call = make_picture_call(".Text", 4, x, y, 1, ev);
    s_object *str = alcvec(S_MODE_CHAR, 1, ev);
    std::string text = hidden_text(s, s_len);
    str->value.String[0] = c_s_cpy(text.c_str(), ev);
    call->value.tree[3] = str;
    call->value.tree[4] = real1(*adj, ev);
    step.end(call);
}

void zsegsz_(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n) {
    evaluator_record *ev = S_evaluator;
    if (drawing_mode(ev)) {
        const far_box b = drawing_box();
        if (!b.usable || *n < 1 || (all_inside(b, x0, y0, *n) && all_inside(b, x1, y1, *n)))
            return draw_segments(x0, y0, x1, y1, n, ev);
        user_points from, to;
        for (int32_t i = 0; i < *n; i++) {
            raster_point p = to_raster(b, x0[i], y0[i]), q = to_raster(b, x1[i], y1[i]);
            if (!clip_segment(b, p, q)) continue;
            from.add(b, p);
            to.add(b, q);
        }
        const int32_t k = from.size();
        if (k > 0) draw_segments(from.x.data(), from.y.data(), to.x.data(), to.y.data(), &k, ev);
        return;
    }
    step_scope step(ev);
    s_object *call = make_picture_call(".Segments", 4, x0, y0, *n, ev);
    call->value.tree[3] = named_reals("", x1, *n > 0 ? *n : 0, ev);
    call->value.tree[4] = named_reals("", y1, *n > 0 ? *n : 0, ev);
    step.end(call);
}

void zimagz_(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
             const int32_t *nz, const float *zmin, const float *zmax, const float *blank) {
    evaluator_record *ev = S_evaluator;
    if (drawing_mode(ev)) {
        guarded(device_usable() && ops().dev_image, [&](evaluator_record *e) {
            ops().dev_image(x, y, z, nx, ny, nz, zmin, zmax, blank, e);
        });
        bgrp()[used] = 1.0f;
        disp_saveam();
        disp_zimagz(x, y, z, nx, ny, nz, zmin, zmax, blank);
        return;
    }
    step_scope step(ev);
    s_object *call = make_picture_call(".Image", 6, x, y, 0, ev);
    call->value.tree[1] = named_reals("", x, *nx > 0 ? *nx : 0, ev);
    call->value.tree[2] = named_reals("", y, *ny > 0 ? *ny : 0, ev);
    call->value.tree[3] = named_reals("", z, *nz > 0 ? *nz : 0, ev);
    call->value.tree[4] = real1(*zmin, ev);
    call->value.tree[5] = real1(*zmax, ev);
    call->value.tree[6] = real1(*blank, ev);
    step.end(call);
}

void zhookz_(const int32_t *code, float *values, int32_t *n, float *results,
             int32_t *n_results) {
    evaluator_record *ev = S_evaluator;
    if (drawing_mode(ev)) {
        require_operation(device_usable() && ops().dev_hook, ev);
        ops().dev_hook(code, values, n, results, n_results, ev);
        return;
    }
    step_scope step(ev);
    s_object *call = make_picture_call(".Hook", 2, values, values, *n, ev);
    call->value.tree[1] = int1(*code, ev);
    call->value.tree[2] = named_reals("", values, *n > 0 ? *n : 0, ev);
    step.end(call);
}

void zejecz_() {
    evaluator_record *ev = S_evaluator;
    if (!drawing_mode(ev)) {
        step_scope step(ev);
        step.end(make_picture_call(".Eject", 0, nullptr, nullptr, 0, ev));
        return;
    }
    if (st().graphics_ask) call_ask(ev);
    ops().dev_eject(ev);
    disp_saveam();
    disp_zejecz();
}

void zwrapz_() {
    evaluator_record *ev = S_evaluator;
    if (!drawing_mode(ev)) {
        picture_drop(ev);
        return;
    }
    ops().dev_close(ev);
    disp_saveam();
    disp_zwrapz();
}

// ---- device-level primitives (both modes) ----

void zseekz_(const int32_t *ix, const int32_t *iy) {
    guarded(device_usable() && ops().dev_seek, [&](evaluator_record *ev) { ops().dev_seek(ix, iy, ev); });
}

void zlinez_(const int32_t *ix, const int32_t *iy) {
    guarded(device_usable() && ops().dev_line_to, [&](evaluator_record *ev) { ops().dev_line_to(ix, iy, ev); });
}

void zptchz_(const char *c, const float *rotation, size_t c_len) {
    std::string one = hidden_text(c, c_len > 1 ? 1 : c_len);
    guarded(device_usable() && ops().dev_put_char,
            [&](evaluator_record *ev) { ops().dev_put_char(one.c_str(), rotation, ev); });
}

void zlengz_(const char *s, float *result, size_t s_len) {
    std::string text = hidden_text(s, s_len);
    guarded(device_usable() && ops().dev_string_length,
            [&](evaluator_record *ev) { ops().dev_string_length(text.c_str(), result, ev); });
}

void zquxyz_(int32_t *ix, int32_t *iy, int32_t *status) {
    guarded(device_usable() && ops().dev_query_xy,
            [&](evaluator_record *ev) { ops().dev_query_xy(ix, iy, status, ev); });
}

void zrdpnz_(float *x, float *y, int32_t *n_read, const int32_t *n_max) {
    guarded(device_usable() && ops().dev_read_pen,
            [&](evaluator_record *ev) { ops().dev_read_pen(x, y, n_read, n_max, ev); });
}

void zflshz_() {
    guarded(device_usable() && ops().dev_flush, [&](evaluator_record *ev) { ops().dev_flush(ev); });
}

// ---- drawing mode only ----

void zsavez_(const char *s, const int32_t *length, size_t s_len) {
    if (!drawing_mode(S_evaluator)) return;
    std::string text = hidden_text(s, s_len);
    guarded(device_usable() && ops().dev_save,
            [&](evaluator_record *ev) { ops().dev_save(text.c_str(), length, ev); });
}

void zrfshz_() {
    if (!drawing_mode(S_evaluator)) return;
    guarded(device_usable() && ops().dev_refresh, [&](evaluator_record *ev) { ops().dev_refresh(ev); });
}

void zsmodz_(const char *mode, size_t mode_len) {
    if (!drawing_mode(S_evaluator)) return;
    std::string text = hidden_text(mode, mode_len);
    guarded(device_usable() && ops().dev_set_mode,
            [&](evaluator_record *ev) { ops().dev_set_mode(text.c_str(), ev); });
}

// ---- control ----

void zinitz_() {
    evaluator_record *ev = S_evaluator;
    if (current_device() == &st().deflt_device) {
        // dev.start(quiet = T): with no device to open, the report below
        // names the command the user called, not dev.start.
        s_object *call = alcvec(S_MODE_FUN_CALL, 2, ev);
        call->value.tree[0] = alc_name("dev.start", ev);
        s_object *quiet = alcvec(S_MODE_LGL, 1, ev);
        quiet->value.Long[0] = 1;
        quiet->name = make_name("quiet", ev)->value.Char;
        call->value.tree[1] = quiet;
        upcalls().eval(call, ev);
    }
    if (current_device() == &st().deflt_device) s_error(ev, "No active graphics device");
}

void zparmz_() {
    if (current_device() == &st().deflt_device) s_error(S_evaluator, "Device not active");
}

void zintrz_() { gr_signalled(S_evaluator); }

void S_set_graphics_ask(int32_t *flag) {
    int32_t previous = st().graphics_ask;
    st().graphics_ask = *flag != 0;
    *flag = previous;
}

int32_t devvaxisz_(const int32_t *side, const float *labline, const float *axline, const float *at,
                   const float *values, const int32_t *strings, const int32_t *n,
                   const int32_t *lablen, const int32_t *c) {
    evaluator_record *ev = S_evaluator;
    int style = std::abs(*c) % 10;
    device_record *r = current_device();
    if (!r || !r->ops.dev_axis || !st().high_level_axis) return 0;
    if (!drawing_mode(ev)) return 0;
    const float *numeric = style == 2 ? values : nullptr;
    std::vector<std::string> texts;
    std::vector<char *> labels;
    if (style >= 3 && strings && *n > 0) {
        // Each label is a NUL-terminated string of the index memory; 512
        // characters at most are taken from it, and never past its end.
        for (int32_t i = 0; i < *n; i++) {
            size_t room = char_bytes_left(strings[i]);
            if (room == 0) s_error(ev, "Axis label %d is outside the index memory", static_cast<int>(i + 1));
            const char *s = char_address(strings[i]);
            texts.emplace_back(s, strnlen(s, std::min<size_t>(512, room)));
        }
        for (std::string &t : texts) labels.push_back(t.data());
    }
    int32_t result = 0;
    r->ops.dev_axis(side, labline, axline, at, numeric, labels.empty() ? nullptr : labels.data(), n,
                lablen, c, &result, ev);
    bgrp()[used] = 1.0f;
    return result;
}

void devvaxiszdone_(const int32_t *side) {
    device_record *r = current_device();
    if (!r || !r->ops.dev_axis) return;
    const float zero = 0;
    const int32_t izero = 0;
    int32_t result = 1;
    r->ops.dev_axis(side, &zero, &zero, nullptr, nullptr, nullptr, &izero, &izero, &izero, &result,
                S_evaluator);
}

int32_t S_do_high_level_axis(int32_t *flag) {
    int32_t previous = st().high_level_axis;
    if (flag) {
        if (*flag == 0 || *flag == 1) st().high_level_axis = *flag;
        *flag = previous;
    }
    return previous;
}

}  // extern "C"

void call_ask(evaluator_record *ev) {
    const char *message = "Hit <return> to see next plot";
    s_object *name = alc_name("graphics.ask", ev);
    s_object *test = alcvec(S_MODE_FUN_CALL, 2, ev);
    test->value.tree[0] = alc_name("exists", ev);
    test->value.tree[1] = alcvec(S_MODE_CHAR, 1, ev);
    test->value.tree[1]->value.String[0] = c_s_cpy("graphics.ask", ev);
    s_object *found = upcalls().eval(test, ev);
    if (found && found->mode == S_MODE_LGL && found->length == 1 && found->value.Long[0] == 1) {
        s_object *call = alcvec(S_MODE_FUN_CALL, 3, ev);
        call->value.tree[0] = name;
        s_object *m = alcvec(S_MODE_CHAR, 1, ev), *w = alcvec(S_MODE_CHAR, 1, ev);
        m->value.String[0] = c_s_cpy(message, ev);
        m->name = make_name("message", ev)->value.Char;
        w->value.String[0] = c_s_cpy("graphics_ask", ev);
        w->name = make_name("which", ev)->value.Char;
        call->value.tree[1] = m;
        call->value.tree[2] = w;
        upcalls().eval(call, ev);
        return;
    }
    S_newio_fputs(message, S_newio_stderr);
    S_newio_fflush(S_newio_stderr);
    int c;
    while ((c = S_newio_getc(S_newio_stdin)) != -1 && c != '\n') {
    }
    if (c == -1) S_newio_clearerr(S_newio_stdin);
}

void gr_signalled(evaluator_record *ev) {
    graphics_state &g = st();
    if (!g.in_device_call) return;
    g.in_device_call = 0;
    // A device without a signalled operation has nothing to end; raising
    // here would raise again from every later stop.
    if (device_usable() && current_device()->ops.dev_signalled) current_device()->ops.dev_signalled(ev);
    std::memcpy(g.picture.picture_state, picture_defaults, sizeof g.picture.picture_state);
    picture_drop(ev);
}
