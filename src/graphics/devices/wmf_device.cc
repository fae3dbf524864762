// The metafile device's open routine, file names, page start, eject and
// close.  Device units are thousandths of an inch from the lower left
// corner; every colour number the maps and the background hold is checked
// at open, so the drawing code never looks outside the colour table.
#include "graphics/devices/wmf_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "builtins/builtins.h"
#include "core/core.h"
#include "graphics/devices/wmf_drawing.h"
#include "graphics/devices/wmf_writer.h"
#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"

using namespace bgrp_word;

// Opens a metafile device, keeps its state in the device record, and begins, finishes and closes
// its pages. S_wmf checks the arguments and fills the state and the graphics words, but creates no
// file. The first drawing operation finds wmf_file null and calls wmf_start_page, which picks a
// name and opens the metafile. Eject finishes that file and sets wmf_file back to null, so the
// next drawing operation begins a new page. Close ejects first and then frees the state.
KELB_ARG_SIGNATURES(devices_wmf_signatures) = {
    {"S_wmf",
     "file:chr[1] width:dbl[1] height:dbl[1] unused4:any unused5:any pointsize:dbl[1] fonts:chr[nfonts] "
     "nfonts:int unused9:any colours:int[3*ncolours] ncolours:int text:int[ntext] ntext:int "
     "fill:int[nfill] nfill:int line:int[nline] nline:int image:int[nimage] nimage:int background:int[1] "
     "fill_background:int[1] width_unit:int[1] height_factor:dbl[1]"},
};

namespace {

// The search for a free file name gives up at this number. The error text in wmf_start_page spells
// the same number out, so the two must change together.
constexpr long max_sequence = 10000000;
constexpr int private_words = 258;

// Used when S_wmf gets no colours. S_wmf sets the count to 7 by hand, so it must match the number
// of rows here.
const int32_t default_colours[7][3] = {{0, 0, 0},       {200, 200, 200}, {100, 100, 100}, {240, 240, 240},
                                       {110, 110, 110}, {40, 40, 40},    {160, 160, 160}};
const char *const default_font_names[8] = {"Arial",  "Times New Roman", "Courier New", "Tahoma",
                                           "Modern", "MS Sans Serif",   "Script",      "Symbol"};

// The state's address lives in the record's first two private words.
static_assert(sizeof(wmf_device *) <= 2 * sizeof(float));

// Copies the pointer's bytes out of the private words. It does not check which kind of device the
// record belongs to; wmf_current does that first. The result is null once close_op has cleared the
// address.
wmf_device *state_of(device_record *r) {
    if (!r || r->dev_private_count < 2) return nullptr;
    wmf_device *d = nullptr;
    std::memcpy(&d, r->dev_private, sizeof d);
    return d;
}
void set_state(device_record &r, wmf_device *d) { std::memcpy(r.dev_private, &d, sizeof d); }

// Does nothing when no page is open, so a second eject in a row writes no empty file. The restore
// pairs with the wmf_save_dc in wmf_start_page.
void eject_op(evaluator_record *) {
    wmf_device *d = wmf_current();
    if (!d || !d->wmf_file) return;
    wmf_restore_dc(d->wmf_file, -1);
    wmf_handle *h = d->wmf_file;
    d->wmf_file = nullptr;  // a warning raised as an error must not find it again
    wmf_close(h);
}

// The order matters: eject_op finds the state through the record, so it must run before the
// address is cleared, and the address is cleared before the delete so that the record never points
// at freed memory.
void close_op(evaluator_record *ev) {
    device_record *r = current_device();
    wmf_device *d = state_of(r);
    if (!d) return;
    eject_op(ev);
    set_state(*r, nullptr);
    delete d;
}

constexpr device_template make_template() {
    device_template t;
    t.name = "wmf";
    t.private_count = private_words;
    device_ops &o = t.ops;
    o.dev_close = close_op;
    // Flushing has nothing to write, because draw_lines empties the polyline buffer before it
    // returns.
    o.dev_flush = [](evaluator_record *) {};
    o.dev_points = wmf_points_op;
    o.dev_lines = wmf_lines_op;
    o.dev_polygon = wmf_polygon_op;
    o.dev_text = wmf_text_op;
    o.dev_segments = wmf_segments_op;
    o.dev_eject = eject_op;
    o.dev_image = wmf_image_op;
    return t;
}

// The address of this object marks a record as a metafile device: wmf_current compares the
// record's from pointer with it.
constexpr device_template wmf_template = make_template();

// A map of colour numbers: the given ones, or 1 .. n colours when none.
std::vector<int32_t> colour_map(const int32_t *given, int32_t count, int32_t ncolours, const char *name,
                                evaluator_record *ev) {
    std::vector<int32_t> map;
    if (count < 0) s_error(ev, "The count of %s is negative", name);
    // Since S_wmf turns a colour count of 0 into 7, a map always ends up with at least one entry,
    // which the image code relies on when it picks one. With 7 colours the default map is 1 to 7.
    if (count == 0) {
        for (int32_t k = 1; k <= ncolours; k++) map.push_back(k);
        return map;
    }
    for (int32_t k = 0; k < count; k++) {
        if (given[k] < 1 || given[k] > ncolours)
            s_error(ev, "Colour number %d in %s[%d] is not between 1 and %d", static_cast<int>(given[k]),
                    name, static_cast<int>(k + 1), static_cast<int>(ncolours));
        map.push_back(given[k]);
    }
    return map;
}

}  // namespace

std::string wmf_page_name(const std::string &file_template, long n) {
    const size_t at = file_template.find('#');
    if (at == std::string::npos) {
        if (n == 1) return file_template;
        const size_t slash = file_template.rfind('/');
        const size_t base = slash == std::string::npos ? 0 : slash + 1;
        return file_template.substr(0, base) + std::to_string(n) + file_template.substr(base);
    }
    // The run stops at 20 so that the number fits in digits; further "#" characters stay in the
    // name as they are.
    size_t run = 0;
    while (at + run < file_template.size() && file_template[at + run] == '#' && run < 20) run++;
    char digits[32];
    // The precision is a minimum number of digits, so a number is padded but never cut: "p##.wmf"
    // gives "p07.wmf" for 7 and "p123.wmf" for 123.
    std::snprintf(digits, sizeof digits, "%.*ld", static_cast<int>(run), n);
    return file_template.substr(0, at) + digits + file_template.substr(at + run);
}

wmf_device *wmf_current() {
    device_record *r = current_device();
    return r && r->from == &wmf_template ? state_of(r) : nullptr;
}

void wmf_start_page(wmf_device &d, evaluator_record *ev) {
    // The sequence goes up by one per page even when the search below skips ahead. If g01.wmf and
    // g02.wmf exist, page 1 of "g##.wmf" becomes g03.wmf, and page 2 searches again from 2 and
    // lands on g04.wmf.
    d.wmf_sequence++;
    long n = d.wmf_sequence;
    std::string name = wmf_page_name(d.wmf_template, n);
    const bool unnumbered = d.wmf_template.find('#') == std::string::npos;
    // The first page of a template without "#" takes the name as given, whether or not such a file
    // exists. Later pages look for an unused name.
    if (!(unnumbered && n == 1)) {
        while (is_file(name.c_str())) {
            if (++n >= max_sequence)
                s_error(ev,
                        "All files of form %s for %ld<=number<10000000 are in use, please remove files or "
                        "choose another template.  You may have to restart wmf.graph().",
                        d.wmf_template.c_str(), d.wmf_sequence);
            name = wmf_page_name(d.wmf_template, n);
        }
    }
    d.wmf_file = wmf_open(name.c_str(), ev);
    if (!d.wmf_file) s_error(ev, "Cannot open %s for WMF output", name.c_str());

    const float *w = bgrp();
    const int16_t right = wmf_clamp16(w[dev_x2]), top = wmf_clamp16(w[dev_y2]);
    // A negative height with the origin at the top turns the y axis upward. For a 5 inch page the
    // extent is -5000 and the origin 5000, so y = 5000 is the upper edge and y = 0 the lower.
    wmf_window_extent(d.wmf_file, right, static_cast<int16_t>(-top));
    wmf_window_origin(d.wmf_file, 0, top);
    wmf_save_dc(d.wmf_file);
    wmf_mapping_mode(d.wmf_file, 8);     // anisotropic
    wmf_background_mode(d.wmf_file, 1);  // transparent
    // The remembered selections may still describe the previous page, while the new metafile has
    // nothing selected, so these three calls pass false to write everything anew.
    wmf_set_pen(d, false);
    wmf_set_font(d, false, -1);
    wmf_set_brush(d, false);
    // With col at 0 the brush, and the outline pen that comes with it, take the background colour.
    const float saved_col = bgrp()[col];
    bgrp()[col] = 0;
    wmf_set_brush(d, true);
    if (d.wmf_fill_background) wmf_rectangle(d.wmf_file, 0, 0, right, top);
    bgrp()[col] = saved_col;
}

// Defaults are written back through the pointers: a zero ncolours or pointsize, and a
// height_factor not above 0, are replaced by the values actually used.
void S_wmf(char **file, double *width, double *height, void *, void *, double *pointsize, char **fonts,
           int32_t *nfonts, void *, int32_t *colours, int32_t *ncolours, int32_t *text_colours,
           int32_t *ntext, int32_t *fill_colours, int32_t *nfill, int32_t *line_colours, int32_t *nline,
           int32_t *image_colours, int32_t *nimage, int32_t *background, int32_t *fill_background,
           int32_t *width_unit, double *height_factor) {
    evaluator_record *ev = S_evaluator;
    open_device(
        wmf_template,
        [&](device_record &r, float *w) {
            // Everything is checked before the state is made: a failed open
            // takes the record back without calling close.
            for (double *size : {width, height})
                if (!(*size > 0) || *size * 1000 > 32767)
                    s_error(ev, "The %s of a metafile must be above 0 and at most 32.767 inches, not %g",
                            size == width ? "width" : "height", *size);
            // Zero passes because it asks for the default size computed below. NaN needs its own
            // test, since comparing it with 0 is false.
            if (*pointsize < 0 || std::isnan(*pointsize)) s_error(ev, "Illegal pointsize %g", *pointsize);
            if (*nfonts < 0) s_error(ev, "The count of fonts is negative");
            if (*ncolours < 0) s_error(ev, "The count of colours is negative");
            auto d = std::make_unique<wmf_device>();
            if (*ncolours == 0) {
                *ncolours = 7;
                for (const auto &rgb : default_colours) d->wmf_colours.insert(d->wmf_colours.end(), rgb, rgb + 3);
            } else {
                d->wmf_colours.assign(colours, colours + 3 * static_cast<long>(*ncolours));
                for (long k = 0; k < 3L * *ncolours; k++)
                    if (colours[k] < 0 || colours[k] > 255)
                        s_error(ev, "Colour %ld has a component %d outside 0 to 255", k / 3 + 1,
                                static_cast<int>(colours[k]));
            }
            // Must be set before the maps are built, because their entries are checked against it.
            d->wmf_ncolours = *ncolours;
            d->wmf_image_map = colour_map(image_colours, *nimage, d->wmf_ncolours, "image.colors", ev);
            d->wmf_text_map = colour_map(text_colours, *ntext, d->wmf_ncolours, "text.colors", ev);
            d->wmf_fill_map = colour_map(fill_colours, *nfill, d->wmf_ncolours, "polygon.colors", ev);
            d->wmf_line_map = colour_map(line_colours, *nline, d->wmf_ncolours, "line.colors", ev);
            if (*background < 1 || *background > d->wmf_ncolours)
                s_error(ev, "Colour number %d in background is not between 1 and %d",
                        static_cast<int>(*background), static_cast<int>(d->wmf_ncolours));
            if (*nfonts == 0)
                for (const char *f : default_font_names) d->wmf_font_names.emplace_back(f);
            else
                for (int32_t k = 0; k < *nfonts; k++) d->wmf_font_names.emplace_back(fonts[k] ? fonts[k] : "");
            for (std::string &f : d->wmf_font_names)
                if (f.size() > 31) f.resize(31);
            d->wmf_width_unit = *width_unit > 0 ? *width_unit : 15;
            d->wmf_background = *background;
            d->wmf_fill_background = *fill_background != 0;
            d->wmf_template = *file ? *file : "";
            if (d->wmf_template.empty()) s_error(ev, "The file name of a metafile is empty");

            // The default grows with the page: a height of 7 inches gives 7 * 0.75 + 5.75 = 11
            // points.
            if (*pointsize == 0) *pointsize = std::max(*height * 0.75 + 5.75, 5.0);
            if (!(*height_factor > 0)) *height_factor = 0.8;
            const double p = *pointsize;
            // Points become rasters at 72 points and 1000 rasters to the inch. A 12 point size
            // gives a cell about 108 wide and, with a factor of 0.8, 133 high.
            w[cell_w] = static_cast<float>(p / 72 * 1000 * 0.65);
            w[cell_h] = static_cast<float>(p / 72 * 1000 * *height_factor);
            w[dev_x1] = 0;
            // Rounding to float before truncating lets a product just under a whole number, such
            // as 2299.9999999999995, count as 2300.
            w[dev_x2] = std::trunc(static_cast<float>(1000 * *width));
            w[dev_y1] = 0;
            w[dev_y2] = std::trunc(static_cast<float>(1000 * *height));
            d->wmf_extent[2] = w[dev_x2];
            d->wmf_extent[3] = w[dev_y2];
            w[char_xoff] = w[char_yoff] = 0.5f;
            w[raster_x] = w[raster_y] = 1.0f / 1000;
            w[dev] = -985;
            w[text_rotation] = 1;
            w[char_scaling] = 1;
            // Ownership passes to the record as the last step; from here on close_op frees the
            // state.
            set_state(r, d.release());
        },
        ev);
}
