// The file devices' state: what the PostScript, PDF and metafile drivers keep
// from one call to the next for the engine, reached through devices_st().
// Every field carries its initial value; drop_devices_state gives the record
// back (the next use makes it anew).  A device's own page state lives in its
// device record, not here.
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/devices_state.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/evaluator.h"
#include "graphics/devices/devices.h"
#include "platform/platform_types.h"

struct S_newio_stream;
struct evaluator_record;
struct pdf_session;  // graphics/devices/pdf_device.h
struct device_record;

// The output of one PostScript device; the device's private word 0 holds
// its handle, the index here plus 1 (0: no output).
struct ps_output {
    evaluator_record *ev = nullptr;    // the engine the output is written for (its messages)
    S_newio_stream *stream = nullptr;  // null once closed; an entry with none is free
    bool to_file = false;              // a file, whose first line may be mended at close
    std::string path;                  // the file asked for, for the messages ("" for a command)
    bool failed = false;               // a write failed: reported once, later output dropped
    // One file per page: the name pattern of the page files (empty: every
    // page in one file), the header and prolog each of them starts with,
    // and the page being written, which takes its name when the page ends.
    std::string page_pattern;
    std::string prolog;
    std::shared_ptr<replacing_file> page_file;
};

// The output of one HP-GL, pic or printer device; the device keeps the
// handle, the index here plus 1, in one of its private words.
struct plot_output {
    S_newio_stream *stream = nullptr;  // null once closed; an entry with none is free
    bool to_command = false;           // writes go to a command's standard input
    bool to_stdout = false;            // the engine's standard output, never closed here
    std::string device;                // the driver's name, for the messages
    std::string path;                  // the file written ("" for a command or standard output)
    bool failed = false;               // a write to the file failed: reported once, later output dropped
    double point_size = 0;             // pic: the base point size of this device
    std::vector<char> cells;           // printer: the page, width x height, row 0 first
};

// The outside program of one graphics pipe device: its process (0 when it
// could not be started: the device is inert) and the two pipe ends.
struct graphics_pipe_link {
    evaluator_record *ev = nullptr;    // the engine the program draws for (its messages)
    long gp_pid = 0;
    int gp_in = -1;                    // reads the program's standard output
    S_newio_stream *gp_out = nullptr;  // writes its standard input
    bool gp_died = false;              // found dead once; reported once
    bool gp_closing = false;           // the device is being closed
};

// A colour range text as color_spec last parsed it: per field (colour
// numbers, hue, lightness, saturation) from, to and step, then the walk.
struct colour_range {
    double from[4] = {0, 0, 0, 0}, to[4] = {0, 0, 0, 0}, step[4] = {0, 0, 0, 0};
    double direction = 1;
    long steps = -1;  // n: entries from .. from + n steps; -1 before any parse
    double increment[3] = {0, 0, 0};  // hue, lightness, saturation per step
};

struct devices_state {
    int32_t open_files = 0;            // file devices opened by this engine and not yet closed
    std::vector<ps_output> ps_outputs; // PostScript outputs by handle - 1
    std::shared_ptr<pdf_session> pdf;  // the open PDF documents and the used-font marks
    std::vector<plot_output> plot_outputs;  // HP-GL, pic and printer outputs by handle - 1
    colour_range colours;              // the last successful color_spec
    int32_t image_start_color = 32;    // first and last image colours, stored with the offset added
    int32_t image_last_color = 55;
    int32_t image_color_offset = 200;
    // An image file opened for rescaling, closed when its frame is left.
    S_newio_stream *image_file = nullptr;
    int32_t image_dims[4] = {0, 0, 0, 0};
    std::vector<unsigned char> image_rows[2];  // two rows of the first dimension's length
    // The graphics pipe devices' programs by device record (a list: links
    // stay where they are while others come and go).
    std::list<std::pair<const device_record *, graphics_pipe_link>> pipes;
    // The open output files written whole: each stream's temporary, which
    // takes the file's name when the stream is closed after a whole write.
    std::map<S_newio_stream *, std::unique_ptr<replacing_file>> whole_files;
};

KELB_STATE_ACCESSOR(devices_state, devices, devices_st)
