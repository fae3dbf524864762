// The PDF device: a plot written as a PDF 1.2 document, one page per
// plotted page, the standard Type 1 fonts named (never embedded), images
// inline.  The output goes to a file, a command's standard input or memory
// (the whole document assigned to an S object when the device closes).
// This header is the contract between the PDF files: the open document's
// record and the pieces the drawing and image operations share.
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/pdf_device.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <S.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct device_record;
struct evaluator_record;
struct S_newio_stream;

// One open document.  Invariants: exactly one output is live (pdf_stream
// for a file or command, pdf_buffer otherwise) until close erases the
// record; pdf_offset is the byte offset of the next piece written outside a
// page's content, pdf_stream_length the bytes of the open page's content;
// entry k of pdf_offsets is the offset of object k + 1.
struct pdf_document {
    evaluator_record *ev = nullptr;        // the engine the document is written for (its messages)
    S_newio_stream *pdf_stream = nullptr;  // file or command output; null in memory mode
    int pdf_how = 0;                       // 0 file, 1 command, 2 memory
    std::string pdf_object_name;           // memory mode: the S name the text is assigned to
    std::string path;                  // file mode: the file, for the messages
    bool failed = false;               // file mode: a write failed; reported once, the rest dropped
    std::string pdf_buffer;                // memory mode: the document so far
    bool pdf_warned = false;               // the broken-pipe warning given on this page
    int32_t pdf_pages = 0;                 // pages begun
    bool pdf_page_closed = true;           // no page's content stream open
    std::vector<int64_t> pdf_offsets;      // byte offset of each object begun
    std::vector<int32_t> pdf_kids;         // object number of each page
    int32_t pdf_last_object = 0;           // number of the last object begun
    int64_t pdf_offset = 0;                // bytes written outside the open page's content
    int64_t pdf_stream_length = 0;         // bytes of the open page's content
    float last_lty = 0, last_lwd = 0, last_font = 0;  // as last written
    int pdf_mode = 0;                      // kind of the last state update
    bool pdf_in_text = false;              // between BT and ET
    int pdf_render = 0, pdf_last_render = 0;   // text render mode asked for / last written
    double pdf_last_colour = -1, pdf_colour = 1;  // colour index (0 < c < 1: a blend)
    bool pdf_rgb = true;                   // colours are RGB triples, else grey levels
    int32_t pdf_ncolours = 0;
    std::vector<double> pdf_colours;       // 3 (RGB) or 1 (grey) per colour, each 0..1
    std::vector<int32_t> pdf_image_map, pdf_text_map, pdf_fill_map, pdf_line_map;  // 1-based colour rows
    int32_t pdf_background = 1;            // 1-based colour row
    double pdf_region[4] = {0, 0, 0, 0};   // plot region in points: left, bottom, right, top
    bool pdf_clipping = false;             // a clip group is open
    float pdf_clip[4] = {-1, -1, -1, -1};  // its limits (bgrp words 31-34)
    double pdf_paper[2] = {0, 0};          // inches

    ~pdf_document();
};

// What all PDF devices of the engine share: the open documents by record
// and the used-font marks, which belong to the whole session.
struct pdf_session {
    std::map<const device_record *, std::unique_ptr<pdf_document>> documents;
    std::array<bool, 35> used_fonts{};
};

pdf_session &pdf_st();
// The document of the current device, or null (a device not PDF, or closed).
pdf_document *pdf_current();

// ---- output (pdf_device.cc) ----

// Appends text to the document; content says whether it is page content
// (counted in pdf_stream_length) or not (counted in pdf_offset).
void pdf_write(pdf_document &d, const std::string &text, bool content = true);
// A write to the document's file failed: the S error naming the file, once.
void pdf_write_failed(pdf_document &d, int error);
// The text as a PDF string's bytes: control and high bytes in octal,
// parentheses and backslash escaped.
std::string pdf_escape(const char *s, size_t n);
// Runs one burst of output inside the broken-pipe guard, with the warning
// after it (at most one per page).
template <class F> void pdf_burst(pdf_document &d, evaluator_record *ev, F &&body);
void pdf_burst_end(pdf_document &d, bool broken, evaluator_record *ev);
// Starts a page (background, first clip group); the caller makes the full
// state update.
void pdf_page_start(pdf_document &d);
// Ends the open page, if any.
void pdf_page_end(pdf_document &d);

// ---- graphics state (pdf_drawing.cc) ----

// Kinds of state update: the colour map each primitive draws through.
enum pdf_kind { kind_state = 0, kind_fill = 2, kind_line = 4, kind_text = 8, kind_cells = 16 };

void pdf_begin(pdf_document &d, int kind);
void pdf_set_state(pdf_document &d, int kind, bool incremental);
void pdf_clip_open(pdf_document &d);
void pdf_clip_close(pdf_document &d);
// Writes the colour of row index (or the blend) as fill and stroke colour.
void pdf_write_colour(pdf_document &d, double index);
// The non-negative remainder of a by b.
long pdf_mod(long a, long b);

// The drawing slots.
void pdf_points(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void pdf_lines(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void pdf_polygon(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void pdf_text(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
              evaluator_record *ev);
void pdf_segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                  evaluator_record *ev);
// Text width and height in points at size s in the current font.
void pdf_text_size(const char *s, size_t n, double size, double *width, double *height);

// ---- images (pdf_images.cc) ----

void pdf_image(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
               const int32_t *nz, const float *zlo, const float *zhi, const float *missing,
               evaluator_record *ev);
// The ASCII85 form of bytes, lines broken after 65 characters, with "~>\n".
std::string pdf_ascii85(const std::vector<uint8_t> &bytes);

extern "C" {
S_EXPORT void S_pdf(char **file, int32_t *how, double *width, double *height, double *region, double *paper,
                    double *pointsize, int32_t *font, int32_t *grey, double *colours, int32_t *ncolours,
                    int32_t *text_colours, int32_t *ntext, int32_t *fill_colours, int32_t *nfill,
                    int32_t *line_colours, int32_t *nline, int32_t *image_colours, int32_t *nimage,
                    int32_t *background);
}

// ---- template definitions ----

#include "graphics/devices/file_output.h"

template <class F> void pdf_burst(pdf_document &d, evaluator_record *ev, F &&body) {
    pipe_guard guard(d.pdf_how == 1);
    body();
    pdf_burst_end(d, guard.finish(), ev);
}
