// Starting the device layer with the null device's page and the library's
// defaults, and opening a driver's device: every driver's open routine goes
// through open_device, so that an open that fails leaves no live device.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/device_start.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <functional>

#include "graphics/plots/plots.h"

struct evaluator_record;
struct device_record;
struct device_template;
