// The pic device: each page a ".PS" ... ".PE" picture for troff's picture
// preprocessor, made of moves, lines and quoted strings in inches, with
// point-size requests around wide lines and scaled text, on a file or the
// standard input of a command.  Points, lines, polygons and segments come
// from the generic operations; text has its own, horizontal strings whole
// and any other placed a character at a time.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/core.h"
#include "graphics/devices/file_output.h"
#include "graphics/devices/plot_output.h"
#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"
#include "io/io.h"

// Turns the engine's drawing calls into pic and troff text on one output. Opening checks its
// arguments, stores an output handle in the device record and writes the picture's first lines;
// from then on an operation finds its record and output through current_pic, builds its text in a
// string and hands it to send. Drawing operations clear the page-empty word, which eject reads to
// decide whether a page break is due. Opening saves troff's point size in a register that close
// reads back, so the two texts must stay in step.
KELB_ARG_SIGNATURES(devices_pic_signatures) = {
    {"pic", "file:chr[1] command:int[1] width:int[1] height:int[1] pointsize:int[1]"},
};

namespace {

using namespace bgrp_word;

// Private words of a pic record.
constexpr int pic_to_command = 0, pic_stream = 1, pic_page_empty = 2;
// Must equal the number of private words above: current_pic rejects a record whose count differs.
constexpr long private_count = 3;
constexpr float device_code = -2000;
constexpr char broken_message[] = "pic device: error on writing to command";

// Declared ahead because current_pic compares the template's address, while the template itself
// needs the operations defined further down.
const device_template &pic_template();

// Null when there is no current device, when another driver made it, or when its handle is 0 or
// closed. The template's address serves as the driver's identity. Callers may read *out only after
// a non-null result, since the first return leaves it unset.
device_record *current_pic(plot_output **out) {
    device_record *r = current_device();
    if (!r || r->from != &pic_template() || r->dev_private_count != private_count) return nullptr;
    *out = plot_output_of(r->dev_private[pic_stream]);
    return *out ? r : nullptr;
}

void send(plot_output *out, const std::string &text, evaluator_record *ev, bool flush = false) {
    plot_output_write(out, text, flush, broken_message, ev);
}

// A string as pic reads it between double quotes and troff then prints it:
// a quote would end pic's string, and a backslash would start a troff escape.
void put_quoted(std::string &out, const char *s, size_t n) {
    out += '"';
    // The count is tested before the character, so s needs no terminating null; put_char_text
    // relies on this when it passes the address of a single char. A null before n ends the string
    // early.
    for (size_t i = 0; i < n && s[i]; i++) {
        if (s[i] == '"')
            out += "\\(dq";
        else if (s[i] == '\\')
            out += "\\(rs";
        else
            out += s[i];
    }
    out += '"';
}

// A raster is a thousandth of an inch, so 2500 gives 2.5. The 1000 must agree with the 0.001 set
// for raster_x and raster_y at opening.
void put_inches(std::string &out, double rasters) { put_g(out, rasters / 1000); }

void seek_text(std::string &out, int32_t x, int32_t y) {
    out += "move to ";
    put_inches(out, x);
    out += ',';
    put_inches(out, y);
    out += '\n';
}

void seek(const int32_t *ix, const int32_t *iy, evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_pic(&out);
    if (!r) return;
    // A move alone already counts as drawing, so the next eject ends the page.
    r->dev_private[pic_page_empty] = 0;
    std::string t;
    seek_text(t, *ix, *iy);
    send(out, t, ev);
}

// Gives only the end point: pic starts the line at its current position, the one left by the last
// move or line.
void line_to(const int32_t *ix, const int32_t *iy, evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_pic(&out);
    if (!r) return;
    r->dev_private[pic_page_empty] = 0;
    const float *w = bgrp();
    std::string t;
    const bool sized = w[lwd] != 1.0f;
    if (sized) {
        t += ".ps ";
        // The line's width is set through the point size: lwd 2 on a 10-point device writes ".ps
        // 20".
        put_g(t, w[lwd] * out->point_size);
        t += '\n';
    }
    t += "line";
    // The fraction is cut off, and types 0 and 1 stay solid. Type 4 gives "dashed 0.25" and type
    // -2 gives "dotted 0.5", so a larger number means a finer pattern.
    const long type = static_cast<long>(w[lty]);
    if (type >= 2) {
        t += " dashed ";
        put_g(t, 1.0 / type);
    } else if (type < 0) {
        t += " dotted ";
        put_g(t, -1.0 / type);
    }
    t += " to ";
    put_inches(t, *ix);
    t += ',';
    put_inches(t, *iy);
    t += '\n';
    // A .ps without a number returns troff to the size before the last change, so the width does
    // not carry over into later output.
    if (sized) t += ".ps\n";
    send(out, t, ev);
}

void size_request(std::string &t, const plot_output *out) {
    t += ".ps ";
    // An expansion of 1.5 on a 12-point device asks for 18 points.
    put_g(t, bgrp()[cex_abs] * out->point_size);
    t += '\n';
}

void put_char_text(std::string &t, char ch, const plot_output *out) {
    const bool sized = bgrp()[cex_abs] != 1.0f;
    if (sized) size_request(t, out);
    put_quoted(t, &ch, 1);
    t += '\n';
    if (sized) t += ".ps\n";
}

// Writes no position of its own; the character lands where the last seek moved pic.
void put_char(const char *ch, const float *, evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_pic(&out);
    if (!r) return;
    r->dev_private[pic_page_empty] = 0;
    std::string t;
    put_char_text(t, *ch, out);
    send(out, t, ev);
}

void text(const float *x, const float *y, const char *s, const int32_t *n_chars, const float *adj_arg,
          evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_pic(&out);
    if (!r) return;
    // A negative count is taken as 0, so the cast to size_t below cannot turn it into a huge
    // length.
    const long n = *n_chars < 0 ? 0 : *n_chars;
    const float adjust = *adj_arg;
    r->dev_private[pic_page_empty] = 0;
    float *w = bgrp();
    const float cex = w[cex_abs];
    std::string t;
    if (cex != 1.0f) size_request(t, out);
    float dx, dy, cell, ux, uy;
    int32_t rotated;
    zcposz_(&dx, &dy, &cell, &ux, &uy, &rotated);
    const double step = dx * ux + dy * uy;  // the advance along the string, in user units
    // Distance back from the given point to the centre of the first character. With n 4, adjust
    // 0.5 and step 1 it is 2 - 0.5 = 1.5, so the centres fall at -1.5, -0.5, 0.5 and 1.5 around
    // the point.
    const double start = n * adjust * step - step / 2;
    const double sx = *x - start * ux, sy = *y - start * uy;
    // The position left behind is the far end of the string, half an advance past the last centre:
    // in the example above, -1.5 + 4 - 0.5 = 2.
    w[ncp] = static_cast<float>(sx + n * dx - dx / 2);
    w[ncp + 1] = static_cast<float>(sy + n * dy - dy / 2);
    if (dy == 0 && dx >= 0) {
        put_quoted(t, s, static_cast<size_t>(n));
        // An adjustment of exactly 0.5 adds no keyword, because pic centres a string by default.
        if (adjust < 0.5f)
            t += " ljust with .e";
        else if (adjust > 0.5f)
            t += " rjust with .w";
        t += " at ";
        put_inches(t, std::trunc(w[x_scale] * *x + w[x_offset]));
        t += ',';
        put_inches(t, std::trunc(w[y_scale] * *y + w[y_offset]));
        t += '\n';
    } else {
        const double a = w[crt] * M_PI / 180;
        // With char_xoff at 0.5 this is 0, so only the vertical offset counts. For 10 points and
        // cex 1 that is 120 * 0.24 = 28.8 rasters, which the next two lines turn by the angle crt,
        // given in degrees.
        const double ox = w[cell_w] * cex * (0.5 - w[char_xoff]) * w[raster_x];
        const double oy = w[cell_h] * cex * (0.5 - w[char_yoff]) * w[raster_y];
        const double cx = (std::cos(a) * ox - std::sin(a) * oy) / w[raster_x];
        const double cy = (std::sin(a) * ox + std::cos(a) * oy) / w[raster_y];
        double px = w[x_scale] * sx + w[x_offset] - cx, py = w[y_scale] * sy + w[y_offset] - cy;
        double stepx = w[x_scale] * dx, stepy = w[y_scale] * dy;
        // Text running upward is stacked upright from the top down.
        if (std::fabs(n * w[x_scale] * dx) < 1 && w[y_scale] * dy > 0 && uy != 0) {
            // The division leaves only the sign of uy, so the step is one scaled cell height,
            // downward when uy is positive.
            stepy = -std::fabs(w[cell_h] * cex * uy) / uy;
            // Distance from the given point to the centre of the top character: for n 4 and adjust
            // 0 it is 3.5 times w[cin + 1], and for adjust 1 it is -0.5 times.
            const double t2 = (1 - adjust) * n * w[cin + 1] - w[cin + 1] / 2;
            py = w[y_scale] * (*y + t2 * uy) + w[y_offset] - w[cell_h] * (0.5 - w[char_yoff]) * cex;
        }
        for (long i = 0; i < n && s[i]; i++) {
            // Spaces and characters positioned outside the clip limits write nothing, yet px and
            // py still advance below, so the rest keep their places.
            if (s[i] != ' ' && px >= w[clip] && px <= w[clip + 1] && py >= w[clip + 2] && py <= w[clip + 3]) {
                seek_text(t, static_cast<int32_t>(std::trunc(px)), static_cast<int32_t>(std::trunc(py)));
                put_char_text(t, s[i], out);
            }
            px += stepx;
            py += stepy;
        }
    }
    if (cex != 1.0f) t += ".ps\n";
    send(out, t, ev);
}

void eject(evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_pic(&out);
    if (!r) return;
    const bool empty = r->dev_private[pic_page_empty] != 0;
    // The old value is read first and the flag set before the write, so two ejects in a row give
    // one page break and an error from send still leaves the page marked empty.
    r->dev_private[pic_page_empty] = 1;
    if (!empty) send(out, ".PE\n.bp\n.PS\n", ev);
}

void signalled(evaluator_record *ev) {
    plot_output *out;
    if (!current_pic(&out)) return;
    // The newline ends any line still open, as troff takes a request only at the start of a line.
    send(out, "\n", ev);
    eject(ev);
}

void flush(evaluator_record *ev) {
    plot_output *out;
    // Empty text with the flush flag skips the write and only flushes.
    if (current_pic(&out)) send(out, "", ev, true);
}

void close(evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_pic(&out);
    if (!r) return;
    {
        pipe_guard quiet(out->to_command);  // a command gone at the end is no error
        static constexpr char trailer[] = ".ps \\n(pS\n.PE\n";
        // Written directly and not through send, which would raise an error for a broken pipe. The
        // trailer restores the size saved in register pS.
        S_newio_fwrite(trailer, 1, sizeof trailer - 1, out->stream);
        S_newio_fflush(out->stream);
    }
    // The handle is cleared before the finish, which may raise an error; the record then no longer
    // refers to an entry that is already freed.
    r->dev_private[pic_stream] = 0;
    plot_output_finish(*out, ev);
}

constexpr device_template make_template() {
    device_template t;
    t.name = "pic";
    t.private_count = private_count;
    // The generic operations go in first, so the assignments below replace those that pic does
    // itself, text among them.
    t.ops = generic_pen_ops();
    device_ops &o = t.ops;
    o.dev_close = close;
    o.dev_flush = flush;
    o.dev_signalled = signalled;
    o.dev_text = text;
    o.dev_eject = eject;
    o.dev_seek = seek;
    o.dev_put_char = put_char;
    o.dev_line_to = line_to;
    return t;
}

const device_template &pic_template() {
    static constexpr device_template t = make_template();
    return t;
}

}  // namespace

extern "C" S_EXPORT void pic(char **file, int32_t *command, int32_t *width, int32_t *height,
                             int32_t *pointsize) {
    evaluator_record *ev = S_evaluator;
    open_device(
        pic_template(),
        [&](device_record &r, float *w) {
            // The sizes are checked before anything is opened, so a refused call leaves no file or
            // command behind.
            if (*width <= 0 || *height <= 0)
                s_error(ev, "Illegal picture size %ld by %ld rasters", static_cast<long>(*width),
                        static_cast<long>(*height));
            if (*pointsize <= 0) s_error(ev, "Illegal pointsize %ld", static_cast<long>(*pointsize));
            const bool to_command = *command != 0;
            const char *name = *file ? *file : "";
            // A null or empty name gives handle 0 and so the error below; this device does not
            // fall back to standard output.
            long h = *name ? plot_output_open(name, to_command, false, "pic") : 0;
            if (!h) s_error(ev, "Cannot %s %s for pic output", to_command ? "exec" : "open", name);
            float *p = r.dev_private;
            p[pic_stream] = static_cast<float>(h);
            p[pic_to_command] = to_command ? 1 : 0;
            plot_output *out = plot_output_of(p[pic_stream]);
            const double P = *pointsize;
            // line_to and size_request multiply by this, so it must be set before anything is
            // drawn.
            out->point_size = P;
            // Cell sizes are in rasters: 10 points give a cell 100 wide and 120 high, or 0.1 by
            // 0.12 inch.
            w[cell_w] = static_cast<float>(10 * P);
            w[cell_h] = static_cast<float>(12 * P);
            w[dev_x2] = static_cast<float>(*width);
            w[dev_y2] = static_cast<float>(*height);
            w[char_xoff] = 0.5f;
            w[char_yoff] = 0.26f;
            w[raster_x] = 0.001f;
            w[raster_y] = 0.001f;
            w[dev] = device_code;
            w[text_rotation] = 0;
            w[char_scaling] = 2;
            if (to_command) {
                const int32_t seconds = 3;  // the command starts reading
                xsleep_(&seconds);
            }
            std::string t = ".PS\n.nr pS \\n(.s\n.ps ";
            put_g(t, P);
            t += '\n';
            send(out, t, ev, true);  // a broken pipe has closed the output already
            // Nothing is drawn yet, so an eject straight after opening writes no page break.
            p[pic_page_empty] = 1;
        },
        ev);
}
