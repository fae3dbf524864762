// The placeable Windows metafile device: one metafile per page, created by
// the page's first drawing operation from a numbered file-name template and
// finished by eject.  S code opens it with wmf.graph (the .C routine S_wmf).
//
// A device's state (wmf_device) is owned by its device record: the record's
// first private words hold its address from a successful open until close.
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/wmf_device.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <S.h>

#include <cstdint>
#include <string>
#include <vector>

struct wmf_handle;

struct wmf_device {
    wmf_handle *wmf_file = nullptr;         // the open page's metafile; null between pages
    std::string wmf_template;          // the name template, "#" runs for the number
    long wmf_sequence = 0;                  // number of the last page begun
    int32_t wmf_ncolours = 0;
    std::vector<int32_t> wmf_colours;       // red, green, blue (0-255) per colour
    // colour numbers (1-based rows) per kind of primitive
    std::vector<int32_t> wmf_image_map, wmf_text_map, wmf_fill_map, wmf_line_map;
    int32_t wmf_background = 1;             // colour number for col 0
    bool wmf_fill_background = false;       // paint the background at each page start
    // what is selected into the page, -10000 when nothing
    int32_t wmf_image_colour = -10000;      // row of the last image cell brush and pen
    int32_t wmf_text_colour = -10000;       // row last set as text colour
    int32_t wmf_brush_colour = -10000;      // row of the selected brush
    int32_t wmf_pen_colour = -10000;        // row of the selected pen
    int32_t wmf_pen_lty = -10000, wmf_pen_lwd = -10000;
    int32_t wmf_width_unit = 15;            // pen width in rasters for lwd 1
    int32_t wmf_font_srt = -10000, wmf_font_height = -10000, wmf_font = -10000;
    double wmf_text_adj = -10000.0;
    std::vector<std::string> wmf_font_names;  // face names, at most 31 characters each
    double wmf_extent[4] = {};              // left, bottom, right, top in rasters
    int16_t wmf_points[10] = {};            // polyline buffer: up to 5 (x, y) points
    int wmf_npoints = 0;
};

// The file name of page number n of a template: the first run of "#" holds
// the number zero-padded to the run's length (at most 20 digits); a
// template without "#" is itself for number 1 and otherwise gets the number
// in front of its base name ("out/graph.wmf" -> "out/2graph.wmf").
std::string wmf_page_name(const std::string &file_template, long n);

// The state of the current device when it is a metafile device, else null.
wmf_device *wmf_current();

extern "C" S_EXPORT void S_wmf(char **file, double *width, double *height, void *, void *, double *pointsize,
                               char **fonts, int32_t *nfonts, void *, int32_t *colours, int32_t *ncolours,
                               int32_t *text_colours, int32_t *ntext, int32_t *fill_colours, int32_t *nfill,
                               int32_t *line_colours, int32_t *nline, int32_t *image_colours,
                               int32_t *nimage, int32_t *background, int32_t *fill_background,
                               int32_t *width_unit, double *height_factor);
