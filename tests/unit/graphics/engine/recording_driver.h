// A recording driver for the device engine's tests, standing in for the
// drivers and the page defaults of the layers above the engine: the device
// table started with the null device's page, and a page of width x height
// inches at 300 rasters per inch whose operations each log one line,
// "name arg=value ...", in the graphics state's recorder log.
#pragma once

struct device_template;
struct evaluator_record;

namespace engine_test {

// The table with the null device (11 x 8.5 inches) current, laid out as
// the library would lay out a fresh page.
void start_device_table(evaluator_record *ev);

// The recording driver's template: close, flush, signalled, points, lines,
// polygon, text, segments, eject, image (refusing a z that does not fill
// its grid) and activate.
const device_template &recording_driver();

// Opens a recording device of w x h inches, made current and laid out
// (silent: nothing logged); its number.  A page of no size is refused
// and leaves the device current before current.
int open_recording(float w, float h, bool silent, evaluator_record *ev);

}  // namespace engine_test
