// Starting the device layer with the null device's page and the library's
// defaults, and opening a driver's device: every driver's open routine goes
// through open_device, so that an open that fails leaves no live device.
#pragma once

#include <functional>

struct evaluator_record;
struct device_record;
struct device_template;

// The table with the null device (11 x 8.5 inches at 300 rasters per inch)
// current and the library's defaults; called once by the session start-up.
void device_init(evaluator_record *ev);

// A new device from the template, made current; set_up fills the device
// words 0-38 of the block (zero on entry) and the private state, and may
// raise an error, in which case the device is taken back and the one
// current before is current again.  Then the defaults, and new = 1.
device_record *open_device(const device_template &tmpl,
                           const std::function<void(device_record &, float *)> &set_up,
                           evaluator_record *ev);
