// The outputs of the plotter-like devices (HP-GL, pic, the character
// printer): opening a file, a command or the engine's standard output as a
// handle in devices_st().plot_outputs, and writing one operation's text
// whole, under the broken-pipe guard when the output is a command.
#pragma once

#include <string>

#include "devices/devices_state.h"
#include "graphics/device.h"

struct evaluator_record;

// The operations these devices take from the generic ones: points, lines,
// polygons, segments, text a character at a time, reading the pen and
// asking for a position at the console.  A driver overrides what it has.
device_ops generic_pen_ops();

// Opens name for writing ("w"; a command when to_command) with the
// interrupt signal ignored meanwhile; an empty name with allow_stdout is
// the engine's standard output.  Returns the handle, or 0 when it cannot be
// opened.
long plot_output_open(const char *name, bool to_command, bool allow_stdout);
// The output of the handle, or null (0, out of range or closed).
plot_output *plot_output_of(float handle);
// Closes the stream (unless it is standard output) and frees the entry.
void plot_output_close(plot_output &out);

// Writes text to the output; with flush, flushes it afterwards.  When the
// output is a command that stopped reading, the stream is closed and
// broken_message raised as an S error after the write (a handler never
// raises).  A closed output takes nothing.
void plot_output_write(plot_output *out, const std::string &text, bool flush, const char *broken_message,
                       evaluator_record *ev);
