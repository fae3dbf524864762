// Display lists: recording the current device's page, the dump, the replay
// on the same device, and the copy of another device's list with its
// parameters rescaled to fit this device's page.
#include "graphics/engine/display_list.h"

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "graphics/engine/device.h"
#include "graphics/engine/graphics_state.h"
#include "io/io.h"

namespace {

using namespace bgrp_word;

// A null result is what switches recording off: there is no current device, or its list was
// dropped by S_inhibit_displaylist.
display_list_head *current_list() {
    device_record *r = current_device();
    return r ? r->dev_display_list : nullptr;
}

// Words that compare unequal as reals; unordered pairs count as equal.
bool differs(float a, float b) { return a < b || a > b; }

// Appends a DIFFPAR entry of the words of now that differ from base, and
// (when apply) writes them into base.  Returns whether one was appended.
bool append_differences(display_list_head *h, float *base, const float *now, bool apply) {
    display_list_entry e;
    e.type = DISPLAY_DIFFPAR;
    for (int i = 0; i < count; i++)
        if (differs(base[i], now[i])) {
            // Pairs hold a 1-based word number and the new value, so a change of word 4 (0-based)
            // to 2.5 is stored as 5, 2.5 with n = 2.
            e.a.push_back(static_cast<float>(i + 1));
            e.a.push_back(now[i]);
        }
    // Unchanged parameters add no entry, so repeated calls between primitives do not lengthen the
    // list.
    if (e.a.empty()) return false;
    e.n = static_cast<int32_t>(e.a.size());
    // Bringing base up to date keeps the next comparison from recording the same changes again.
    if (apply)
        for (size_t k = 0; k < e.a.size(); k += 2) base[static_cast<int>(e.a[k]) - 1] = e.a[k + 1];
    h->entries.push_back(std::move(e));
    return true;
}

// The reverse of append_differences. Word numbers outside 1 to count are skipped, so they cannot
// write beyond the block.
void apply_pairs(float *block, const std::vector<float> &pairs) {
    for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
        int index = static_cast<int>(pairs[k]);
        if (index >= 1 && index <= count) block[index - 1] = pairs[k + 1];
    }
}

// Copies the coordinates, so the caller may reuse its arrays. A negative count gives an entry with
// no points.
display_list_entry xy_entry(display_type type, const float *x, const float *y, int32_t n) {
    display_list_entry e;
    e.type = type;
    e.n = n > 0 ? n : 0;
    e.a.assign(x, x + e.n);
    e.b.assign(y, y + e.n);
    return e;
}

void record(display_list_entry &&e) {
    if (display_list_head *h = current_list()) h->entries.push_back(std::move(e));
}

void zinitz_on(display_list_head *h, const float *block, long n) {
    // A wrong length is reported but still recorded, after being clamped to 0..count. With a short
    // block the remaining words of recorded keep their old values.
    if (n != count) S_newio_fprintf(S_newio_stdout, "*** n should be %ld ***\n", static_cast<long>(count));
    if (n < 0) n = 0;
    if (n > count) n = count;
    display_list_entry e;
    e.type = DISPLAY_INITPAR;
    e.n = static_cast<int32_t>(n);
    e.a.assign(block, block + n);
    std::memcpy(h->recorded, block, sizeof(float) * static_cast<size_t>(n));
    h->entries.push_back(std::move(e));
}

// Adds a second parameter entry that moves the page just recorded onto the destination. Since
// recorded itself stays in source terms, the next rescaling starts from source values and does not
// scale twice.
void rescale_after_record(display_list_head *h) {
    float L[count];
    disp_rescaled_block(h->recorded, h->source, h->destination, L);
    float base[count];
    std::memcpy(base, h->recorded, sizeof base);
    // The recorded block keeps following the source.
    append_differences(h, base, L, false);
}

// Indexed by display_type, so the order must follow the enum's values, with index 0 for no type.
const char *const type_names[] = {"null",           "DISPLAY_LINES",   "DISPLAY_POLYGON",
                                  "DISPLAY_POINTS", "DISPLAY_SEGMENTS", "DISPLAY_TEXT",
                                  "DISPLAY_DIFFPAR", "DISPLAY_INITPAR", "DISPLAY_BRUSH",
                                  "DISPLAY_SPIN",   "DISPLAY_IMAGE"};

}  // namespace

display_list_head *disp_alloc_head() { return new display_list_head; }

void disp_free_head(display_list_head *head) { delete head; }

// The primitive recorders below do not save parameters themselves. This has to run before them, or
// a replay would draw with the words of an earlier state.
void disp_saveam() {
    if (display_list_head *h = current_list()) append_differences(h, h->recorded, bgrp(), true);
}

void disp_zinitz(const float *block, long n) {
    if (display_list_head *h = current_list()) zinitz_on(h, block, n);
}

void disp_zpntsz(const float *x, const float *y, const int32_t *n) {
    if (current_list()) record(xy_entry(DISPLAY_POINTS, x, y, *n));
}
void disp_zlinsz(const float *x, const float *y, const int32_t *n) {
    if (current_list()) record(xy_entry(DISPLAY_LINES, x, y, *n));
}
void disp_zpolyz(const float *x, const float *y, const int32_t *n) {
    if (current_list()) record(xy_entry(DISPLAY_POLYGON, x, y, *n));
}

void disp_zsegsz(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n) {
    if (!current_list()) return;
    display_list_entry e = xy_entry(DISPLAY_SEGMENTS, x0, y0, *n);
    // Uses the count that xy_entry has already clamped, so all four arrays have the same length.
    e.c.assign(x1, x1 + e.n);
    e.d.assign(y1, y1 + e.n);
    record(std::move(e));
}

void disp_ztextz(const float *x, const float *y, const char *s, const int32_t *n, const float *adj) {
    if (!current_list()) return;
    display_list_entry e;
    e.type = DISPLAY_TEXT;
    e.n = *n > 0 ? *n : 0;
    // Takes exactly n characters, so s needs no terminating NUL.
    e.text.assign(s, static_cast<size_t>(e.n));
    e.x = *x;
    e.y = *y;
    e.adj = *adj;
    record(std::move(e));
}

void disp_zimagz(const float *x, const float *y, const float *z, const int32_t *nx,
                 const int32_t *ny, const int32_t *nz, const float *zmin, const float *zmax,
                 const float *blank) {
    if (!current_list()) return;
    display_list_entry e;
    e.type = DISPLAY_IMAGE;
    e.nx = *nx > 0 ? *nx : 0;
    e.ny = *ny > 0 ? *ny : 0;
    e.nz = *nz > 0 ? *nz : 0;
    // The three lengths are independent: z is copied by nz and not by the product of nx and ny.
    e.a.assign(x, x + e.nx);
    e.b.assign(y, y + e.ny);
    e.c.assign(z, z + e.nz);
    e.zmin = *zmin;
    e.zmax = *zmax;
    e.blank = *blank;
    record(std::move(e));
}

void disp_zejecz() {
    if (display_list_head *h = current_list()) {
        // A new page makes the old entries useless for a replay, and the full block that follows
        // lets the list stand without them.
        h->entries.clear();
        zinitz_on(h, bgrp(), count);
    }
}

void disp_zwrapz() {}

void disp_rescaled_block(const float *R, const float *S, const float *D, float *L) {
    // Words not recomputed below keep their recorded values.
    std::memcpy(L, R, sizeof(float) * count);
    // These words describe the device itself and come from the destination. The loop depends on
    // the constants from cell_w to text_rotation being contiguous.
    for (int w = cell_w; w <= text_rotation; w++) L[w] = D[w];
    L[din] = D[din];
    L[din + 1] = D[din + 1];
    // Finds the largest rectangle of the source's shape that fits the destination page. An 8 by 4
    // source has r = 0.5; on a 10 by 10 page d = 1, so the width limits it and the result is 10 by
    // 5.
    float r = R[din + 1] / R[din], d = D[din + 1] / D[din];
    float h, w;
    if (d < r) {
        h = D[din + 1];
        w = D[din + 1] / r;
    } else {
        w = D[din];
        h = D[din] * r;
    }
    float dx = D[dev_x2] - D[dev_x1], dy = D[dev_y2] - D[dev_y1];
    // Centres that rectangle in device units. In the 10 by 5 example Y0 lies at 0.25 and Y1 at
    // 0.75 of the device's height, while X0 and X1 are its full width.
    float X0 = (D[din] - w) / (2 * D[din]) * dx + D[dev_x1];
    float X1 = (D[din] + w) / (2 * D[din]) * dx + D[dev_x1];
    float Y0 = (D[din + 1] - h) / (2 * D[din + 1]) * dy + D[dev_y1];
    float Y1 = (D[din + 1] + h) / (2 * D[din + 1]) * dy + D[dev_y1];
    float W = X1 - X0, H = Y1 - Y0;
    // fig is a fraction of the page and plt a fraction of the figure, so the plot's edges are
    // found by applying one inside the other.
    const float *f = R + fig, *p = R + plt, *u = R + usr;
    float fx1 = f[0] * W + X0, fx2 = (f[1] - f[0]) * W + fx1;
    float px1 = p[0] * W * (f[1] - f[0]) + fx1, px2 = W * (f[1] - f[0]) * (p[1] - p[0]) + px1;
    float fy1 = f[2] * H + Y0, fy2 = (f[3] - f[2]) * H + fy1;
    float py1 = p[2] * H * (f[3] - f[2]) + fy1, py2 = H * (f[3] - f[2]) * (p[3] - p[2]) + py1;
    // Device position is user value times scale plus offset. With a plot from 100 to 500 and user
    // limits 2 to 10, the scale is 50 and the offset 0, which puts 2 at 100.
    L[x_scale] = (px2 - px1) / (u[1] - u[0]);
    L[x_offset] = px1 - u[0] * L[x_scale];
    L[y_scale] = (py2 - py1) / (u[3] - u[2]);
    L[y_offset] = py1 - u[2] * L[y_scale];
    // Clip limits go back to user values by the recorded scale and offset, then forward by the new
    // ones, which must therefore be set already.
    L[clip] = (R[clip] - R[x_offset]) / R[x_scale] * L[x_scale] + L[x_offset];
    L[clip + 1] = (R[clip + 1] - R[x_offset]) / R[x_scale] * L[x_scale] + L[x_offset];
    L[clip + 2] = (R[clip + 2] - R[y_offset]) / R[y_scale] * L[y_scale] + L[y_offset];
    L[clip + 3] = (R[clip + 3] - R[y_offset]) / R[y_scale] * L[y_scale] + L[y_offset];
    // The figure is restated as a fraction of the whole destination page, because the fitted
    // rectangle may not fill it: a full-height figure in the example becomes 0.25 to 0.75.
    L[fig] = (fx1 - D[dev_x1]) / dx;
    L[fig + 1] = (fx2 - D[dev_x1]) / dx;
    L[fig + 2] = (fy1 - D[dev_y1]) / dy;
    L[fig + 3] = (fy2 - D[dev_y1]) / dy;
    // Keeps characters at the same share of the page height. A source cell of 20 in 1000 is 0.02;
    // a destination cell of 10 in a fitted height of 250 is 0.04, so the size is halved.
    L[cex_abs] = R[cex_abs] * (S[cell_h] / (S[dev_y2] - S[dev_y1])) / (D[cell_h] / H);
    // A record made before any scaling (zero ranges, an empty page) has
    // nothing to rescale from: such words keep the recorded value.
    for (int i = 0; i < count; i++)
        if (!std::isfinite(L[i])) L[i] = R[i];
}

extern "C" {

void S_dump_displaylist(int32_t *verbose) {
    device_record *r = current_device();
    S_newio_fprintf(S_newio_stdout, "Device %ld\n", static_cast<long>(r ? r->dev_number : 0));
    display_list_head *h = r ? r->dev_display_list : nullptr;
    if (!h) {
        S_newio_fprintf(S_newio_stdout, "No display list for this device\n");
        return;
    }
    S_newio_fprintf(S_newio_stdout, "%d entries in displaylist\n", static_cast<int>(h->entries.size()));
    if (!*verbose) return;
    for (const display_list_entry &e : h->entries) {
        int t = e.type;
        // The range is tested before the type is used as an index.
        S_newio_fputs(t >= 0 && t <= 10 ? type_names[t] : "null", S_newio_stdout);
        if (t == DISPLAY_LINES || t == DISPLAY_POINTS || t == DISPLAY_SEGMENTS)
            S_newio_fprintf(S_newio_stdout, " n=%ld", static_cast<long>(e.n));
        else if (t == DISPLAY_TEXT)
            S_newio_fprintf(S_newio_stdout, " string=%s", e.text.c_str());
        S_newio_fputs("\n", S_newio_stdout);
    }
}

void S_draw_displaylist() {
    evaluator_record *ev = S_evaluator;
    device_record *r = current_device();
    display_list_head *h = r ? r->dev_display_list : nullptr;
    if (!h) {
        S_newio_fprintf(S_newio_stdout, "No display list for this device\n");
        return;
    }
    const device_ops &o = r->ops;
    if (o.dev_eject) o.dev_eject(ev);
    float *block = bgrp();
    float restore_err = 0;
    // The walk reads a snapshot: an operation may record on this very list.
    const std::vector<display_list_entry> entries = h->entries;
    for (const display_list_entry &e : entries) {
        switch (e.type) {
        case DISPLAY_LINES:
            // An operation the device does not supply is skipped, and the replay goes on with the
            // next entry.
            if (o.dev_lines) o.dev_lines(e.a.data(), e.b.data(), &e.n, ev);
            break;
        case DISPLAY_POLYGON:
            if (o.dev_polygon) o.dev_polygon(e.a.data(), e.b.data(), &e.n, ev);
            break;
        case DISPLAY_POINTS:
            if (o.dev_points) o.dev_points(e.a.data(), e.b.data(), &e.n, ev);
            break;
        case DISPLAY_SEGMENTS:
            if (o.dev_segments) o.dev_segments(e.a.data(), e.b.data(), e.c.data(), e.d.data(), &e.n, ev);
            break;
        case DISPLAY_TEXT:
            if (o.dev_text) o.dev_text(&e.x, &e.y, e.text.c_str(), &e.n, &e.adj, ev);
            break;
        case DISPLAY_IMAGE:
            if (o.dev_image)
                o.dev_image(e.a.data(), e.b.data(), e.c.data(), &e.nx, &e.ny, &e.nz, &e.zmin, &e.zmax,
                        &e.blank, ev);
            break;
        case DISPLAY_DIFFPAR:
            for (size_t k = 0; k + 1 < e.a.size(); k += 2) {
                int index = static_cast<int>(e.a[k]);
                if (index < 1 || index > count) continue;
                block[index - 1] = e.a[k + 1];
                if (index == err + 1) {
                    // While the list is replayed err is held at -1, which keeps zerrpz_ quiet. The
                    // recorded value is set aside and written back after the last entry.
                    restore_err = block[err];
                    block[err] = -1.0f;
                }
            }
            break;
        case DISPLAY_INITPAR:
            // zinitz_on limits such an entry to count words, so the copy fits the block.
            std::memcpy(block, e.a.data(), sizeof(float) * e.a.size());
            restore_err = block[err];
            block[err] = -1.0f;
            break;
        default:
            break;
        }
    }
    block[err] = restore_err;
}

void S_init_displaylist() {
    // Adds the full block after any entries already there; unlike disp_zejecz, it does not clear
    // the list.
    if (display_list_head *h = current_list()) zinitz_on(h, bgrp(), count);
}

void S_inhibit_displaylist() {
    device_record *r = current_device();
    if (r && r->dev_display_list) {
        disp_free_head(r->dev_display_list);
        // The pointer must be cleared: current_list reads null as recording off, and free_record
        // will pass it to disp_free_head again.
        r->dev_display_list = nullptr;
    }
}

// Replaces the current device's list with another's, adding rescaled parameters where the pages
// differ. Nothing is drawn until S_draw_displaylist runs.
void S_copy_displaylist(int32_t *from) {
    evaluator_record *ev = S_evaluator;
    device_record *src = get_devicep(*from);
    if (!src) s_error(ev, "Invalid device number");
    display_list_head *h = current_list();
    if (!src->dev_display_list || !h) s_error(ev, "No display list for this device");
    // A snapshot first: copying a device's list onto itself keeps the page.
    const std::vector<display_list_entry> entries = src->dev_display_list->entries;
    // The current device's live words are in bgrp; its dev_par_save is only brought up to date
    // when another device takes over.
    const float *source_block = src == current_device() ? bgrp() : src->dev_par_save;
    std::memcpy(h->source, source_block, sizeof h->source);
    std::memcpy(h->destination, bgrp(), sizeof h->destination);
    // Devices whose raster sizes and page limits agree get the entries without added rescaling.
    h->rescale = 0;
    for (int w : {raster_x, raster_y, dev_x1, dev_x2, dev_y1, dev_y2})
        if (differs(h->source[w], h->destination[w])) h->rescale = 1;
    h->entries.clear();
    for (const display_list_entry &e : entries) {
        switch (e.type) {
        case DISPLAY_LINES:
        case DISPLAY_POLYGON:
        case DISPLAY_POINTS:
        case DISPLAY_SEGMENTS:
        case DISPLAY_TEXT:
        case DISPLAY_IMAGE:
            h->entries.push_back(e);
            break;
        case DISPLAY_DIFFPAR:
            h->entries.push_back(e);
            // The source's change is stored and followed first; the rescaled entry is then added
            // after it, so on replay the destination's values win.
            apply_pairs(h->recorded, e.a);
            if (h->rescale) rescale_after_record(h);
            break;
        case DISPLAY_INITPAR:
            zinitz_on(h, e.a.data(), static_cast<long>(e.a.size()));
            if (h->rescale) rescale_after_record(h);
            break;
        default:
            s_warning(ev, "unrecognized displaylist type, %d", static_cast<int>(e.type));
            break;
        }
    }
    h->rescale = 0;
}

}  // extern "C"
