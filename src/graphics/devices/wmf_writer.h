// The placeable Windows metafile writer: one file of the placeable header,
// the standard header, little-endian records and the end record, with both
// headers rewritten at close; and the pens, brushes and fonts that records
// name by index, kept in the same object table a metafile player builds.
//
// Invariants: a slot of the object table names the object that holds its
// index, and that object's owner is this handle; after the first failed
// write or seek nothing more is written or counted (failed stays set).
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/wmf_writer.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <cstdint>
#include <string>

struct S_newio_stream;
struct evaluator_record;

// 16-bit values of records: coordinates and sizes clamped into the signed
// range (never wrapped), NaN taken as 0.
int16_t wmf_clamp16(double v);

struct wmf_pen {
    int16_t style = 0, width_x = 0, width_y = 0;
    uint32_t colour = 0;  // red + 256 green + 65536 blue
};
struct wmf_brush {
    int16_t style = 0;
    uint32_t colour = 0;
    int16_t hatch = 0;
};
struct wmf_font {
    int16_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strike_out = 0, charset = 0;
    uint8_t out_precision = 0, clip_precision = 0, quality = 0, pitch_family = 0;
    char face[32] = {};  // at most 31 characters and a NUL; longer names are cut
};

enum wmf_object_type : int { wmf_type_pen = 0, wmf_type_brush = 1, wmf_type_font = 2, wmf_type_other = 3 };

struct wmf_handle;

struct wmf_object {
    int type = wmf_type_pen;
    int index = -1;              // slot in the owner's table; -1 not assigned
    wmf_handle *owner = nullptr;  // the file it was assigned in
    wmf_pen pen;
    wmf_brush brush;
    wmf_font font;
};

struct wmf_handle {
    S_newio_stream *stream = nullptr;  // binary output
    long placeable_pos = -1;           // offsets of the two headers (-1 not written)
    long header_pos = -1;
    std::string path;                  // the file, as the error of a failed write names it
    bool failed = false;               // a write or seek failed: nothing more is written
    bool closing = false;              // in wmf_close: a failure's error waits in deferred
    std::string deferred;
    // placeable header fields that change
    uint16_t right = 0, bottom = 0;
    // standard header fields that change
    uint32_t file_words = 9;           // 9 + the size of every record written
    uint16_t n_objects = 0;            // highest index used + 1
    uint32_t max_record = 0;           // largest record in words
    int16_t extent_x = 0, extent_y = 0;
    wmf_object *objects[256] = {};
    wmf_object *selected[4] = {};
    evaluator_record *ev = nullptr;    // the engine the file is written for (its messages)
};

// Creates the file and writes both headers; null (after a warning) when it
// cannot be created.  The first write that fails is an S error naming the
// file and the cause; the file then keeps its old contents (or is not made).
wmf_handle *wmf_open(const char *name, evaluator_record *ev);
// Writes the end record, rewrites both headers, closes the file and frees
// the handle and the objects still selected; a failure is raised after.
void wmf_close(wmf_handle *h);

// The placeable header's checksum: the XOR of its first ten 16-bit words.
uint16_t wmf_placeable_checksum(uint16_t right, uint16_t bottom);

// ---- records, parameters in the order of the interface calls ----
void wmf_background_mode(wmf_handle *h, int16_t mode);
void wmf_mapping_mode(wmf_handle *h, int16_t mode);
void wmf_save_dc(wmf_handle *h);
void wmf_restore_dc(wmf_handle *h, int16_t which);
void wmf_window_origin(wmf_handle *h, int16_t x, int16_t y);
void wmf_window_extent(wmf_handle *h, int16_t x, int16_t y);
void wmf_text_align(wmf_handle *h, int16_t align);
void wmf_text_colour(wmf_handle *h, uint32_t colour);
// Polylines and polygons of at most 32767 points (the count is one word);
// longer ones are thinned to fit, keeping their first and last points.
void wmf_polyline(wmf_handle *h, const int16_t *xy, long n);
void wmf_polygon(wmf_handle *h, const int16_t *xy, long n);
void wmf_rectangle(wmf_handle *h, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void wmf_set_pixel(wmf_handle *h, int16_t x, int16_t y, uint32_t colour);
// At most 32767 characters of the text are written.
void wmf_text_out(wmf_handle *h, int16_t x, int16_t y, const char *s, long n);

// ---- emulated objects ----
wmf_object *wmf_new_pen(const wmf_pen &d);
wmf_object *wmf_new_brush(const wmf_brush &d);
wmf_object *wmf_new_font(const wmf_font &d);
// Writes the object's creation record and its select; returns the object
// of the same type selected before (or null), which the caller releases.
wmf_object *wmf_select(wmf_handle *h, wmf_object *o);
// Frees an object a select replaced, writing its delete record.
void wmf_release(wmf_object *o);
