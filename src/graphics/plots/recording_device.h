// The recording device: a driver whose every operation writes one line
// naming the call and its arguments, so that the device table, the
// primitives, the display lists and the layout can be watched before any
// real driver exists.  S code opens it with recorder() (the .C routine
// S_recorder); the lines go to the standard output, or are kept in the
// graphics state for unit tests.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/recording_device.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

#include <cstdint>

#include "graphics/plots/plots.h"

struct device_template;

const device_template &recording_template();
