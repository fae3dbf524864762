// The PostScript device: its private words, the page and state-operator
// discipline every operation goes through, and the bursts of output with
// their broken-pipe guard.  The device (postscript_device.cc) and its
// drawing operations (postscript_drawing.cc) share this contract.
//
// Private words of a PostScript device record (floats, by number):
//   0        handle of its output in devices_st().ps_outputs (0: none)
//   1-200    word k: bgrp() word k-1 as the state operators last sent it
//   201      1 when the output goes to a command
//   202      pages begun
//   203      1 while no page is open
//   204      1 once the broken-pipe warning was given on this page
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/postscript_device.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <S.h>

#include <cstdint>
#include <string>

#include "graphics/devices/file_output.h"

struct S_newio_stream;
struct device_record;
struct device_template;

namespace ps {

constexpr long private_count = 205;
constexpr int ps_stream = 0, ps_last_par = 1, ps_to_command = 201, ps_pages = 202, ps_page_closed = 203,
              ps_warned = 204;
constexpr float device_code = -998;  // bgrp() word 29 of a PostScript device

const device_template &postscript_template();

// The drawing operations (postscript_drawing.cc), as the record's slots.
void points(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void lines(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void polygon(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void text(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
          evaluator_record *ev);
void segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
              evaluator_record *ev);
void hook(const int32_t *code, float *values, int32_t *n, float *results,
          int32_t *n_results, evaluator_record *ev);
void image(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
           const int32_t *nz, const float *zmin, const float *zmax, const float *blank,
           evaluator_record *ev);

// The current device when it is a PostScript device whose output is open.
device_record *current_open();
S_newio_stream *stream_of(const device_record &r);

// One burst of output on an open device: text collected in out and written
// to the stream when the burst ends (or grows large), the broken-pipe
// guard around it when the output is a command.  finish() writes what is
// left, gives the handler back and warns once per page if the command
// stopped reading; a burst left by an error only gives the handler back.
class burst {
public:
    explicit burst(device_record &r);
    void finish(evaluator_record *ev);
    // Writes what is left and gives the handler back, without a warning:
    // true when the command stopped reading during the burst.
    bool end();
    // Writes out what is collected so far (large outputs keep little in hand).
    void spill();
    void put(const char *text) { out.append(text); maybe_spill(); }
    void put(char c) { out.push_back(c); }
    void put_int(long v);
    void put_g(double v);  // as "%g" in the C locale

    std::string out;
    device_record &dev;

private:
    void maybe_spill() {
        if (out.size() >= spill_size) spill();
    }
    static constexpr size_t spill_size = 1 << 16;
    pipe_guard guard_;
};

// Starts a page when none is open (its comment, "A" and all the state
// operators) or else sends the state operators whose words changed.
void page_start(burst &b);

// Raster coordinates of user coordinates, as the drivers round them.
int32_t raster_x(float x);
int32_t raster_y(float y);


}  // namespace ps
