// The front end's graph window as a device: every operation is one numbered
// client message (600-626) whose argument words are the addresses of the
// engine's data, so that the front end reads coordinates and strings in
// place and writes its answers and a status word straight back.  The
// parameter words that changed go first, in message 600.  Answers that
// count values are checked against the room the engine gave.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"
#include "io/io.h"

KELB_ARG_SIGNATURES(devices_frontend_window_signatures) = {
    {"S_zarn_device", "a:any b:any c:any"},
};

namespace {

constexpr long private_count = 202;
constexpr int words = 200;      // /bgrp/ mirrored in private words 1-200
constexpr int fe_number = 0;    // private word: the device number
constexpr int fe_sent_par = 1;  // the first of the mirrored words
constexpr int fe_status = 201;

enum : int32_t {
    msg_changes = 600, msg_open = 601, msg_close = 602, msg_points = 605, msg_lines = 606, msg_polygon = 607,
    msg_text = 608, msg_segments = 609, msg_eject = 610, msg_read_pen = 611, msg_hook = 613, msg_image = 619,
    msg_brush = 622, msg_spin = 623, msg_axis = 626
};

const device_template &window_template();

// The private state of the current device when it is a front-end window.
float *window_state() {
    device_record *r = current_device();
    return r && r->from == &window_template() ? r->dev_private : nullptr;
}

int32_t *status_of(float *state) { return reinterpret_cast<int32_t *>(state + fe_status); }

intptr_t word(const void *p) { return reinterpret_cast<intptr_t>(p); }

// Sends code with the private state first and the status word last.
template <class... A> void send(int32_t code, float *state, const A *...args) {
    intptr_t w[] = {word(state), word(args)..., word(status_of(state))};
    S_SendClientMessage(code, static_cast<int32_t>(sizeof w / sizeof w[0]), w);
}

void check(float *state, evaluator_record *ev) {
    const int32_t status = *status_of(state);
    if (status != 0) s_error(ev, "Plotting interrupted or error (status=%ld)", static_cast<long>(status));
}

// The parameter words changed since the front end last saw them (a NaN
// counts as equal), in one 600 message.
void changes(float *state, evaluator_record *ev) {
    const float *w = bgrp();
    float *sent = state + fe_sent_par;
    int32_t numbers[words];
    float values[words];
    int32_t n = 0;
    for (int k = 0; k < words; k++) {
        if (std::memcmp(&w[k], &sent[k], 4) == 0 || (std::isnan(w[k]) && std::isnan(sent[k]))) continue;
        numbers[n] = k + 1;
        values[n++] = w[k];
        sent[k] = w[k];
    }
    if (n == 0) return;
    send(msg_changes, state, numbers, values, &n);
    check(state, ev);
}

// The usual operation: changes, the message, the status check.
template <class... A> void operation(evaluator_record *ev, int32_t code, const A *...args) {
    float *state = window_state();
    if (!state) return;
    changes(state, ev);
    send(code, state, args...);
    check(state, ev);
}

void window_close(evaluator_record *ev) { operation<>(ev, msg_close); }
void window_eject(evaluator_record *ev) { operation<>(ev, msg_eject); }
void window_points(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    operation(ev, msg_points, x, y, n);
}
void window_lines(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    operation(ev, msg_lines, x, y, n);
}
void window_polygon(const float *x, const float *y, const int32_t *n, evaluator_record *ev) {
    operation(ev, msg_polygon, x, y, n);
}
void window_text(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                 evaluator_record *ev) {
    operation(ev, msg_text, x, y, s, n, adj);
}
void window_segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                     evaluator_record *ev) {
    operation(ev, msg_segments, x0, y0, x1, y1, n);
}

void window_read_pen(float *x, float *y, int32_t *n_read, const int32_t *n_max, evaluator_record *ev) {
    *n_read = 0;
    operation(ev, msg_read_pen, x, y, n_read, n_max);
    const int32_t room = *n_max > 0 ? *n_max : 1;
    if (*n_read < 0 || *n_read > room) {
        const long said = *n_read;
        *n_read = 0;
        s_error(ev, "The front end read %ld points from the pen, more than the %ld asked for", said,
                static_cast<long>(room));
    }
}

void window_hook(const int32_t *code, float *values, int32_t *n, float *results, int32_t *n_results,
                 evaluator_record *ev) {
    const int32_t room = *n_results;
    operation(ev, msg_hook, code, values, n, results, n_results);
    if (*n_results > room) {
        *n_results = room;
        s_error(ev, "device driver increased m in hook");
    }
}

void window_image(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
                  const int32_t *nz, const float *zmin, const float *zmax, const float *blank, evaluator_record *ev) {
    operation(ev, msg_image, x, y, z, nx, ny, nz, zmin, zmax, blank);
}

// The brush's twelve and the spin's seven argument addresses go on as they
// came; the count of chosen rows that comes back must fit the rows.
void window_brush(void *const *a, evaluator_record *ev) {
    float *state = window_state();
    if (!state) return;
    changes(state, ev);
    intptr_t w[14] = {word(state)};
    for (int k = 0; k < 12; k++) w[k + 1] = word(a[k]);
    w[13] = word(status_of(state));
    S_SendClientMessage(msg_brush, 14, w);
    check(state, ev);
    const int32_t rows = *static_cast<const int32_t *>(a[1]);
    auto *chosen = static_cast<int32_t *>(a[11]);
    if (*chosen < 0 || *chosen > rows) {
        const long said = *chosen;
        *chosen = 0;
        s_error(ev, "The front end chose %ld rows of a brush of %ld", said, static_cast<long>(rows));
    }
}

void window_spin(void *const *a, evaluator_record *ev) {
    float *state = window_state();
    if (!state) return;
    intptr_t w[9] = {word(state)};
    for (int k = 0; k < 7; k++) w[k + 1] = word(a[k]);
    w[8] = word(status_of(state));
    S_SendClientMessage(msg_spin, 9, w);
    check(state, ev);
}

// The axis exchange: status 2 says the front end left the axis to the
// library, 3 (set first for the end-of-axes notice) that nothing is to be
// drawn; any other status says it drew the axis, and is then checked.
void window_axis(const int32_t *side, const float *labline, const float *axline, const float *at,
                 const float *values, char **strings, const int32_t *n, const int32_t *lablen, const int32_t *c,
                 int32_t *result, evaluator_record *ev) {
    float *state = window_state();
    if (!state) return;
    changes(state, ev);
    int32_t *status = status_of(state);
    if (*result != 0) *status = 3;
    send(msg_axis, state, side, labline, axline, at, values, strings, n, lablen, c);
    if (*status == 2) {
        *status = 0;
        *result = 0;
    } else if (*status == 3) {
        *status = 0;
    } else {
        *result = 1;
    }
    check(state, ev);
}

constexpr device_template make_template() {
    device_template t;
    t.name = "frontend";
    t.private_count = private_count;
    device_ops &o = t.ops;
    o.dev_close = window_close;
    o.dev_flush = [](evaluator_record *) {};
    o.dev_signalled = [](evaluator_record *) {};
    o.dev_points = window_points;
    o.dev_lines = window_lines;
    o.dev_polygon = window_polygon;
    o.dev_text = window_text;
    o.dev_segments = window_segments;
    o.dev_eject = window_eject;
    o.dev_read_pen = window_read_pen;
    o.dev_hook = window_hook;
    o.dev_image = window_image;
    o.dev_brush = window_brush;
    o.dev_spin = window_spin;
    o.dev_axis = window_axis;
    return t;
}

const device_template &window_template() {
    static constexpr device_template t = make_template();
    return t;
}

}  // namespace

// The three arguments belong to the front end: they are passed on as they
// came.  The front end fills the device words of the block it is sent.
extern "C" S_EXPORT void S_zarn_device(void *a, void *b, void *c) {
    evaluator_record *ev = S_evaluator;
    if (!io_is_ui_app("v+gui")) s_error(ev, "Can only be run from VEXAL graphical client.");
    open_device(
        window_template(),
        [&](device_record &r, float *w) {
            float *state = r.dev_private;
            *status_of(state) = 0;
            state[fe_number] = static_cast<float>(r.dev_number);
            int32_t count = words;
            intptr_t args[] = {word(state), word(w), word(&count), word(a), word(b), word(c), word(status_of(state))};
            S_SendClientMessage(msg_open, 7, args);
            std::memcpy(state + fe_sent_par, w, words * sizeof(float));
        },
        ev);
}
