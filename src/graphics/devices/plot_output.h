// The outputs of the plotter-like devices (HP-GL, pic, the character
// printer): opening a file, a command or the engine's standard output as a
// handle in devices_st().plot_outputs, and writing one operation's text
// whole, under the broken-pipe guard when the output is a command.
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/plot_output.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <cstdint>
#include <string>

#include "graphics/devices/devices_state.h"
#include "graphics/engine/device.h"

struct evaluator_record;

// The operations these devices take from the generic ones: points, lines,
// polygons, segments, text a character at a time, reading the pen and
// asking for a position at the console.  A driver overrides what it has.
namespace plot_generic {
void points(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void lines(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void polygon(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
              evaluator_record *ev);
void text(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
          evaluator_record *ev);
void read_pen(float *x, float *y, int32_t *n_read, const int32_t *n_max, evaluator_record *ev);
void query_xy(int32_t *ix, int32_t *iy, int32_t *status, evaluator_record *ev);
}  // namespace plot_generic

constexpr device_ops generic_pen_ops() {
    device_ops o;
    o.dev_points = plot_generic::points;
    o.dev_lines = plot_generic::lines;
    o.dev_polygon = plot_generic::polygon;
    o.dev_segments = plot_generic::segments;
    o.dev_text = plot_generic::text;
    o.dev_read_pen = plot_generic::read_pen;
    o.dev_query_xy = plot_generic::query_xy;
    return o;
}

// Opens name for writing ("w"; a command when to_command) with the
// interrupt signal ignored meanwhile; an empty name with allow_stdout is
// the engine's standard output.  device names the driver in the messages.
// Returns the handle, or 0 when it cannot be opened.
long plot_output_open(const char *name, bool to_command, bool allow_stdout, const char *device);
// The output of the handle, or null (0, out of range or closed).
plot_output *plot_output_of(float handle);
// Closes the stream (unless it is standard output) and frees the entry.
void plot_output_close(plot_output &out);
// The close of a device: as plot_output_close, then an S error naming the
// file when what was written did not all reach it.
void plot_output_finish(plot_output &out, evaluator_record *ev);

// Writes text to the output; with flush, flushes it afterwards.  When the
// output is a command that stopped reading, the stream is closed and
// broken_message raised as an S error after the write (a handler never
// raises).  A write to a file that fails (a full disk, a size limit) is an
// S error naming the file, once; the output is dropped from then on.  A
// closed output takes nothing.
void plot_output_write(plot_output *out, const std::string &text, bool flush, const char *broken_message,
                       evaluator_record *ev);
