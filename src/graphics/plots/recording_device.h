// The recording device: a driver whose every operation writes one line
// naming the call and its arguments, so that the device table, the
// primitives, the display lists and the layout can be watched before any
// real driver exists.  S code opens it with recorder() (the .C routine
// S_recorder); the lines go to the standard output, or are kept in the
// graphics state for unit tests.
#pragma once

#include <S.h>

#include <cstdint>

struct device_template;

// Echo modes: 0 keep the lines, 1 print them, 2 count nothing, 3 count the
// pen moves and their rasters in the library's state (benchmarks).
extern "C" S_EXPORT void S_recorder(const float *width, const float *height, const int32_t *echo);
// The same page whose points, lines and segments go through the generic
// operations down to seek and line-to.
extern "C" S_EXPORT void S_recorder_low(const float *width, const float *height, const int32_t *echo);

// Scripted answers of the read-pen and brush operations, from a file.
extern "C" S_EXPORT void S_recorder_answers(char **path);

const device_template &recording_template();
