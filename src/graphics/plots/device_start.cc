// The start of the device layer and the one road by which drivers open a
// device.
#include "graphics/plots/device_start.h"

#include <cstring>

#include "core/core.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/layout.h"

using namespace bgrp_word;

void device_init(evaluator_record *ev) {
    device_table_init(ev);
    // An error or an interrupt lets the current device end the operation it cut short.
    add_unwind_action(gr_signalled, ev);
    float *w = bgrp();
    std::memset(w, 0, sizeof(float) * device_words);
    w[char_scaling] = 1;
    w[cell_w] = 455.0f / 12.0f;
    w[cell_h] = 70;
    w[dev_x2] = 3300;
    w[dev_y2] = 2550;
    w[raster_x] = 1.0f / 300;
    w[raster_y] = 1.0f / 300;
    w[dev] = 0;
    w[text_rotation] = 1;
    defltz_();
}

device_record *open_device(const device_template &tmpl,
                           const std::function<void(device_record &, float *)> &set_up,
                           evaluator_record *ev) {
    device_record *before = current_device();
    long previous = before ? before->dev_number : 1;
    device_record *r = new_device(&tmpl, 0, ev);
    try {
        set_device(r->dev_number, ev);
        std::memset(bgrp(), 0, sizeof(float) * device_words);
        set_up(*r, bgrp());
        defltz_();
        bgrp()[used] = 1.0f;
    } catch (...) {
        remove_device(r, previous, ev);
        throw;
    }
    return r;
}
