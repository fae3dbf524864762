// Services around the current device's coordinates reached from S code:
// converting between user and device units, drawing a grid of coloured
// cells as polygons, and the colour range kept for images.
#include <cstdint>

#include "core/errors.h"
#include "devices/devices_state.h"
#include "ffi/arg_signatures.h"
#include "graphics/bgrp.h"
#include "graphics/primitives.h"
#include "storage/allocation.h"
#include "storage/coerce.h"

KELB_ARG_SIGNATURES(devices_coordinate_signatures) = {
    {"gr_transform", "x:real[nx] y:real[ny] nx:int ny:int direction:int[1]"},
    {"polygon_matrix", "x:real[nx] nx:int y:real[ny] ny:int colors:real[(nx-1)*(ny-1)]"},
};

using namespace bgrp_word;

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

}  // extern "C"
