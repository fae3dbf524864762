// The device-independent primitives in both modes, the guarded device calls
// and the interrupt hook, the new-page prompt, the start of a device on
// first drawing, and the hand-over of whole axes to devices that draw them.
#include "graphics/engine/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/upcalls.h"
#include "ffi/index_memory.h"
#include "graphics/engine/bgrp.h"
#include "graphics/engine/device.h"
#include "graphics/engine/device_hooks.h"
#include "graphics/engine/display_list.h"
#include "graphics/engine/graphics_state.h"
#include "graphics/engine/pictures.h"
#include "io/streams.h"
#include "storage/alloc.h"
#include "storage/names.h"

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
        ops().dev_points(x, y, n, ev);
        disp_saveam();
        disp_zpntsz(x, y, n);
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
    ops().dev_lines(x, y, n, ev);
    disp_saveam();
    disp_zlinsz(x, y, n);
}

void zpolyz_(const float *x, const float *y, const int32_t *n) {
    evaluator_record *ev = S_evaluator;
    if (!drawing_mode(ev)) return record_xy(".Polygon", x, y, n);
    ops().dev_polygon(x, y, n, ev);
    bgrp()[used] = 1.0f;
    disp_saveam();
    disp_zpolyz(x, y, n);
}

void ztextz_(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
             size_t s_len) {
    evaluator_record *ev = S_evaluator;
    if (drawing_mode(ev)) {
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
        ops().dev_segments(x0, y0, x1, y1, n, ev);
        disp_saveam();
        disp_zsegsz(x0, y0, x1, y1, n);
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
