// Services around the current device's coordinates reached from S code:
// converting between user and device units, drawing a grid of coloured
// cells as polygons, and the colour range kept for images.
#include <cmath>
#include <cstdint>

#include "core/core.h"
#include "graphics/devices/devices_state.h"
#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

KELB_ARG_SIGNATURES(devices_coordinate_signatures) = {
    {"gr_transform", "x:real[nx] y:real[ny] nx:int ny:int direction:int[1]"},
    {"polygon_matrix", "x:real[nx] nx:int y:real[ny] ny:int colors:real[(nx-1)*(ny-1)]"},
};

using namespace bgrp_word;

namespace {

constexpr int marks_index = 4;

// The point of x, y (recycled to the longer) nearest to (px, py) in device
// units, the first of equal distances; false when none is finite.
bool nearest_mark(const s_object *x, const s_object *y, float px, float py, float out[2], float *distance,
                  long which[2]) {
    const long nx = x->length, ny = y->length, n = nx > ny ? nx : ny;
    if (nx == 0 || ny == 0) return false;
    const float *w = bgrp();
    float best = sPosInf;
    bool found = false;
    for (long i = 0; i < n; i++) {
        const float dx = x->value.Float[i % nx] * w[x_scale] + w[x_offset] - px;
        const float dy = y->value.Float[i % ny] * w[y_scale] + w[y_offset] - py;
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            found = true;
            out[0] = dx + px;
            out[1] = dy + py;
            which[0] = i % nx + 1;
            which[1] = i % ny + 1;
        }
    }
    *distance = best;
    return found;
}

// The exit action of the frame that opened an image file: once only.
void close_image_file(evaluator_record *) {
    devices_state &st = devices_st();
    if (!st.image_file) return;
    S_newio_fclose(st.image_file);
    st.image_file = nullptr;
    for (auto &row : st.image_rows) std::vector<unsigned char>().swap(row);
}

s_object *named(s_object *v, const char *name, evaluator_record *ev) {
    v->name = make_name(name, ev)->value.Char;
    return v;
}

}  // namespace

extern "C" {

// In place: direction 0 user to device units, 1 device to user units.  Each
// value is converted once; the shorter array is not walked again.
S_EXPORT void gr_transform(float *x, float *y, int32_t *nx, int32_t *ny, int32_t *direction) {
    const float *w = bgrp();
    if (*direction == 0) {
        for (int32_t i = 0; i < *nx; i++) x[i] = x[i] * w[x_scale] + w[x_offset];
        for (int32_t i = 0; i < *ny; i++) y[i] = y[i] * w[y_scale] + w[y_offset];
    } else if (*direction == 1) {
        // The mapping used below must be invertible, whatever the picture state holds.
        if (w[x_scale] == 0 || w[y_scale] == 0)
            s_error(S_evaluator, "Invalid (i.e., singular) transformation matrix");
        for (int32_t i = 0; i < *nx; i++) x[i] = (x[i] - w[x_offset]) / w[x_scale];
        for (int32_t i = 0; i < *ny; i++) y[i] = (y[i] - w[y_offset]) / w[y_scale];
    }
}

// The cells between consecutive x and y values, each filled in the next
// colour (y varying fastest); the colour parameter is given back after.
S_EXPORT void polygon_matrix(float *x, int32_t *nx, float *y, int32_t *ny, float *colors) {
    float *w = bgrp();
    const float kept = w[col];
    long k = 0;
    const int32_t four = 4;
    for (int32_t i = 0; i + 1 < *nx; i++)
        for (int32_t j = 0; j + 1 < *ny; j++) {
            w[col] = colors[k++];
            const float px[4] = {x[i], x[i + 1], x[i + 1], x[i]};
            const float py[4] = {y[j], y[j], y[j + 1], y[j + 1]};
            zpolyz_(px, py, &four);
            w = bgrp();  // a device switch in a hook would move the block
        }
    w[col] = kept;
}

// .Internal index 0: the image colour range; index 1: sets it from a
// vector of two numbers and answers them.
S_EXPORT s_object *image_scale(s_object *, s_object *args, evaluator_record *ev) {
    devices_state &st = devices_st();
    const long index = ev->internal_index;
    if (index == 0) {
        s_object *out = alcvec(S_MODE_INT, 2, ev);
        out->value.Long[0] = st.image_start_color - st.image_color_offset;
        out->value.Long[1] = st.image_last_color - st.image_color_offset;
        return out;
    }
    if (index != 1) s_error(ev, "Invalid internal index (%ld)", index);
    s_object *v = args && args->length >= 1 ? coevec(args->value.tree[0], S_MODE_INT, 1, 63, ev) : nullptr;
    if (!v || v->length < 2) s_error(ev, "argument must be a numeric vector of length 2");
    st.image_start_color = v->value.Long[0] + st.image_color_offset;
    st.image_last_color = v->value.Long[1] + st.image_color_offset;
    return v;
}

// Opens an image file for reading, with its four dimensions and two rows
// of buffer; leaving the current frame closes it.  A file still open from
// before is closed first.
S_EXPORT void open_for_rescale(const char *name, const int32_t *dims) {
    evaluator_record *ev = S_evaluator;
    if (dims[0] < 0) s_error(ev, "Illegal image dimensions");
    close_image_file(ev);
    S_newio_stream *s = name ? S_newio_fopen(name, "r") : nullptr;
    if (!s) s_error(ev, "Can't open %s to read image", name ? name : "");
    devices_state &st = devices_st();
    st.image_file = s;
    for (int k = 0; k < 4; k++) st.image_dims[k] = dims[k];
    for (auto &row : st.image_rows) row.assign(static_cast<size_t>(dims[0]), 0);
    add_exit(close_image_file, ev->alloc_frame, ev);
}

// .Internal: the point of the picture's marks nearest to the position
// (x, y in user units), as the list xy, distance (squared, device units)
// and which (its positions in x and y).
S_EXPORT s_object *gr_distance(s_object *, s_object *args, evaluator_record *ev) {
    if (!args || args->length < 2) s_error(ev, "gr_distance needs a picture and a position");
    s_object *picture = args->value.tree[0];
    if (!picture || picture->mode != TOK_GRAPHICS) s_error(ev, "Argument should be a graphics object");
    s_object *where = coevec(args->value.tree[1], S_MODE_REAL, 0, 63, ev);
    if (!where || where->length < 2) s_error(ev, "The position must be two numbers, x and y");
    const float *w = bgrp();
    const float px = where->value.Float[0] * w[x_scale] + w[x_offset];
    const float py = where->value.Float[1] * w[y_scale] + w[y_offset];
    s_object *answer = alcvec(S_MODE_LIST, 0, ev);
    long found = 0;
    for (long i = 0; i < picture->length; i++) {
        s_object *e = picture->value.tree[i];
        if (!e) continue;
        if (e->mode == TOK_GRAPHICS) {
            s_warning(ev, "Subpictures ignored");
            continue;
        }
        if (e->mode != S_MODE_FUN_CALL) continue;
        s_object *head = e->length > 0 ? e->value.tree[0] : nullptr;
        if (!head || head->mode != S_MODE_NAME) s_error_call(e, ev, "Bad function in graphics object");
        const int index = picture_call_index(head->value.Char);
        if (index < 0) {
            s_warning(ev, "Non-graphics function ignored");
            continue;
        }
        if (index >= 5 && index <= 8) s_error(ev, "Not implemented yet");
        if (index != marks_index || e->length < 3) {
            if (found != 1) s_warning_call(e, ev, "Extra graphics information ignored");
            continue;
        }
        s_object *x = coevec(e->value.tree[1], S_MODE_REAL, 0, 63, ev);
        s_object *y = coevec(e->value.tree[2], S_MODE_REAL, 0, 63, ev);
        float xy[2] = {0, 0}, distance = 0;
        long which[2] = {0, 0};
        if (found != 0) s_warning_call(e, ev, "Extra graphics information ignored");
        found++;
        const bool any = x && y && nearest_mark(x, y, px, py, xy, &distance, which);
        if (any && std::isfinite(distance)) {
            s_object *v = alcvec(S_MODE_REAL, 2, ev);
            v->value.Float[0] = xy[0];
            v->value.Float[1] = xy[1];
            append_el(answer, -1, named(v, "xy", ev), ev);
        }
        s_object *d = alcvec(S_MODE_REAL, 1, ev);
        if (any && std::isfinite(distance))
            d->value.Float[0] = distance;
        else
            set_na(d->value.Float, S_MODE_REAL, ev);
        append_el(answer, -1, named(d, "distance", ev), ev);
        if (any && std::isfinite(distance)) {
            const long k = which[0] == which[1] ? 1 : 2;
            s_object *v = alcvec(S_MODE_INT, k, ev);
            v->value.Long[0] = static_cast<int32_t>(which[0]);
            if (k == 2) v->value.Long[1] = static_cast<int32_t>(which[1]);
            append_el(answer, -1, named(v, "which", ev), ev);
        }
    }
    return answer;
}

}  // extern "C"
