// The metafile device's drawing operations: pens, brushes and fonts made
// only when the parameters change, clipped segments joined into polylines
// of at most five points, plotting symbols from strokes and polygons, text
// and image cells.  Each operation starts a page when no file is open.
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/wmf_drawing.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <cstdint>

struct evaluator_record;
struct wmf_device;

// Opens the next page's file (wmf_device.cc).
void wmf_start_page(wmf_device &d, evaluator_record *ev);

// Selections from the current parameters; incremental ones write nothing
// when nothing changed.  adj < 0 gives left alignment.
void wmf_set_pen(wmf_device &d, bool incremental);
void wmf_set_brush(wmf_device &d, bool incremental);
void wmf_set_font(wmf_device &d, bool incremental, double adj);

// Clips a segment in rasters to the clip limits: 0 drawn unchanged, above
// 0 drawn clipped (the count of edges cut), -1 nothing to draw.
int wmf_clip_segment(double &x0, double &y0, double &x1, double &y1);

// The device slots.
void wmf_points_op(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void wmf_lines_op(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void wmf_polygon_op(const float *x, const float *y, const int32_t *n, evaluator_record *ev);
void wmf_text_op(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                 evaluator_record *ev);
void wmf_segments_op(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                     evaluator_record *ev);
void wmf_image_op(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
                  const int32_t *nz, const float *zlo, const float *zhi, const float *blank,
                  evaluator_record *ev);
