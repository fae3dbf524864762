// The graphics engine and devices' state: what the folder keeps from one call to the next
// for the engine, reached through graphics_st().  Every field carries its initial
// value; drop_graphics_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_GRAPHICS_ENGINE
#error "graphics/engine/graphics_state.h is private to src/graphics/engine/: include graphics/engine/engine.h"
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/engine/mathtext/math_layout.h"
#include "graphics/engine/pictures.h"

struct graphics_state {
    float bgrp[bgrp_word::count] = {};          // parameters of the current device
    std::vector<device_record *> device_table;         // entry n-1 is device n; null when closed
    long n_devices_used = 0;                     // numbers ever handed out (0 before start-up)
    long n_devices_allocated = 0;                // reported capacity of the table
    device_record *cur_device = nullptr;         // null before start-up
    device_record deflt_device = null_device_record();  // device 1, the null device
    float null_save[bgrp_word::count] = {};      // the null device's save area
    int in_device_call = 0;                      // 1 while a guarded device operation runs
    int graphics_ask = 0;                        // ask before each new page
    int high_level_axis = 1;                     // offer whole axes to devices that draw them
    s_object *device_change_call = nullptr;      // dev.set(n), made once per session
    bool pending_device_change = false;          // a request is recorded and not yet run
    picture_recorder picture;                    // the picture being built
    std::vector<std::string> recorder_log;       // the recording device's calls, when kept
    math::layout_state math;                     // the annotation typesetter's pen, style and device

    graphics_state() = default;
    graphics_state(const graphics_state &) = delete;
    graphics_state &operator=(const graphics_state &) = delete;
    ~graphics_state();  // frees the open records
};

KELB_STATE_ACCESSOR(graphics_state, graphics, graphics_st)
