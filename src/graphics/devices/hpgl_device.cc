// The HP-GL device: a pen plotter driven in the HP-GL language on a file or
// the engine's standard output (a plotter in the terminal line).  It draws
// with pen moves, pen-down moves and labelled characters only; points,
// lines, polygons, segments and text come from the generic operations.
// Pen, line type, direction and character size are sent only when they
// change, so the private words mirror the plotter's state.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/core.h"
#include "graphics/devices/file_output.h"
#include "graphics/devices/plot_output.h"
#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"
#include "io/io.h"

// Opens a pen plotter as the current graphics device and turns the engine's moves, lines and
// characters into plotter commands. The operations find their record through current_hpgl, gather
// text in a local commands object and send it before returning. A seek must come before drawing,
// because it is the step that switches the plotter on and picks pen and line type. Flushing lifts
// the pen and switches the plotter off again, so the next seek starts from a known state. Closing
// puts the pen away and finishes the output.
KELB_ARG_SIGNATURES(devices_hpgl_signatures) = {
    {"hpgl", "width:real[1] height:real[1] ask:int[1] advance:int[1] pens:int[1] velocity:int[1] "
             "rotate:int[1] file:chr[1] escapes:int[1]"},
};

namespace {

using namespace bgrp_word;

// Private words of an HP-GL record.
constexpr int hp_pen = 1, hp_on = 2, hp_cex = 3, hp_dir = 4, hp_width = 5, hp_height = 6, hp_lty = 7,
              hp_pen_up = 8, hp_advance = 9, hp_pen_mode = 10, hp_rotate = 11, hp_stream = 12, hp_escapes = 13;
// One more than the highest word used, 13, since word 0 has no name here. current_hpgl also
// compares this count, so a new private word needs it raised.
constexpr long private_count = 14;
constexpr float device_code = -997;
constexpr char esc = 27;

const device_template &hpgl_template();

// The current device when it is an HP-GL device with its output open.
device_record *current_hpgl(plot_output **out) {
    device_record *r = current_device();
    // The address of the template identifies the device type, and the private count is checked
    // before the words are indexed as HP-GL state.
    if (!r || r->from != &hpgl_template() || r->dev_private_count != private_count) return nullptr;
    *out = plot_output_of(r->dev_private[hp_stream]);
    return *out ? r : nullptr;
}

// One operation's commands, written whole when it ends.
struct commands {
    device_record &dev;
    plot_output *out;
    std::string text;

    // Does nothing when the plotter is already on, so operations can call it freely. The on flag
    // is kept even with escapes off, when no bytes are sent.
    void plotter_on() {
        float *p = dev.dev_private;
        if (p[hp_on] != 0) return;
        if (p[hp_escapes] != 0) text += "\x1b.Y";
        p[hp_on] = 1;
    }
    // Pen up, the plotter switched off, and everything so far sent.
    void flush(evaluator_record *ev) {
        // The order matters: the pen is lifted while the plotter still listens, and the switch-off
        // sequence comes last in the text.
        float *p = dev.dev_private;
        if (p[hp_pen_up] == 0) {
            text += "PU;";
            p[hp_pen_up] = 1;
        }
        if (p[hp_on] != 0) {
            if (p[hp_escapes] != 0) text += "\x1b.Z";
            p[hp_on] = 0;
        }
        send(true, ev);
    }
    // Clears the text after writing, so one commands object can send several times, as the
    // digitizer loop does.
    void send(bool flush_stream, evaluator_record *ev) {
        plot_output_write(out, text, flush_stream, "HP-GL device: error on writing to the plotter", ev);
        text.clear();
    }
};

// A line typed at the console ends a wait for the user; so does the end of input.
void wait_for_line() {
    int ch;
    // Reads at least one character and discards the whole line, so leftovers do not answer the
    // next prompt.
    do ch = S_newio_getc(S_newio_stdin);
    while (ch != '\n' && ch != EOF);
}

void prompt_and_wait(const char *prompt) {
    S_newio_fprintf(S_newio_stderr, "%s", prompt);
    S_newio_fflush(S_newio_stderr);
    wait_for_line();
}

void flush(evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_hpgl(&out);
    if (!r) return;
    commands c{*r, out, {}};
    c.flush(ev);
}

// Settles pen and line type before the move, so the strokes that follow need only coordinates.
void seek(const int32_t *ix, const int32_t *iy, evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_hpgl(&out);
    if (!r) return;
    float *p = r->dev_private;
    const float *w = bgrp();
    commands c{*r, out, {}};
    const long colour = static_cast<long>(w[col]);
    if (p[hp_pen_mode] > 0 && colour != static_cast<long>(p[hp_pen])) {
        // Colours wrap round 24 pens: 24 gives pen 24 and 25 gives (25 - 1) % 24 + 1 = 1. The
        // colour rather than the pen is remembered, so going from 1 to 25 selects pen 1 again.
        const long pen = (colour - 1) % 24 + 1;
        if (p[hp_pen_mode] == 1) {
            // Pending commands go out, the pen lifts and the plotter switches off before the user
            // is asked to change the pen by hand. The flush is why plotter_on is called again
            // below.
            c.flush(ev);
            char prompt[48];
            std::snprintf(prompt, sizeof prompt, "Load pen %ld\a ", pen);
            prompt_and_wait(prompt);
        } else {
            c.plotter_on();
            c_format(c.text, "SP%ld;", pen);
        }
        p[hp_pen] = static_cast<float>(colour);
    }
    c.plotter_on();
    const long t = static_cast<long>(w[lty]);
    if (t != static_cast<long>(p[hp_lty])) {
        // Line type 1 is solid, which is LT without parameters.
        if (t == 1) {
            c.text += "LT;";
        } else {
            // Types from 2 up run through six patterns, and each further round takes a longer
            // repeat. Type 2 gives LT1,1 and type 8 gives LT1,2; type 5 gives pattern 4 and length
            // 1, raised to LT4,3.
            long pattern = (t - 2) % 6 + 1, length = (t - 2) / 6 + 1;
            if (pattern > 3) length += 2;
            c_format(c.text, "LT%ld,%ld;", pattern, length);
        }
        p[hp_lty] = static_cast<float>(t);
    }
    // PU goes first so that the PA which follows moves without drawing.
    c_format(c.text, "PU;PA%ld,%ld;", static_cast<long>(*ix), static_cast<long>(*iy));
    p[hp_pen_up] = 1;
    c.send(false, ev);
}

// Lowers the pen only for the first stroke after a move, so a chain of lines is drawn without
// lifting. It never switches the plotter on and relies on an earlier seek for that.
void line_to(const int32_t *ix, const int32_t *iy, evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_hpgl(&out);
    if (!r) return;
    commands c{*r, out, {}};
    if (r->dev_private[hp_pen_up] != 0) {
        c.text += "PD;";
        r->dev_private[hp_pen_up] = 0;
    }
    c_format(c.text, "PA%ld,%ld;", static_cast<long>(*ix), static_cast<long>(*iy));
    c.send(false, ev);
}

void put_char(const char *ch, const float *rotation, evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_hpgl(&out);
    if (!r) return;
    float *p = r->dev_private;
    const float *w = bgrp();
    commands c{*r, out, {}};
    const float a = *rotation;
    // The stored direction starts at 0, so upright text sends no DI. The angle is in degrees and
    // becomes a run and a rise scaled to 127: 90 gives DI0,127.
    if (a != p[hp_dir]) {
        const double rad = a * M_PI / 180;
        c_format(c.text, "DI%d,%d;", static_cast<int>(std::trunc(127 * std::cos(rad) + 0.5)),
                 static_cast<int>(std::trunc(127 * std::sin(rad) + 0.5)));
        p[hp_dir] = a;
    }
    const float cex = w[cex_abs];
    if (cex != p[hp_cex]) {
        // SI takes centimetres, and a plotter unit is 0.0025 cm. With the cell of 114 by 216 and a
        // cex of 1, the character is 114 * 2/3 * 0.0025 = 0.19 wide and 216 * 0.5 * 0.0025 = 0.27
        // high.
        c_format(c.text, "SI%f,%f;", w[cell_w] * cex * 2.0 / 3.0 * 0.0025, w[cell_h] * cex * 0.5 * 0.0025);
        p[hp_cex] = cex;
    }
    // A zero is drawn as the letter O; the label ends at byte 3.
    c.text += "LB";
    c.text += *ch == '0' ? 'O' : *ch;
    c.text += '\x03';
    c.send(false, ev);
}

void eject(evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_hpgl(&out);
    if (!r) return;
    float *p = r->dev_private;
    commands c{*r, out, {}};
    // Automatic paper feed takes precedence over asking: the user is prompted only when advance is
    // zero and ask is set.
    if (p[hp_advance] != 0) {
        c.plotter_on();
        // A plot up to 8 inches wide, 8 included, advances half a page; a wider one advances a
        // full page.
        c.text += p[hp_width] <= 8 ? "AH;" : "AF;";
        c.flush(ev);
    } else if (bgrp()[ask] != 0) {
        prompt_and_wait("GO? ");
    }
}

void close(evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_hpgl(&out);
    if (!r) return;
    commands c{*r, out, {}};
    c.plotter_on();
    c.text += "SP0;";
    c.flush(ev);
    // The handle is dropped from the record before the output is finished, so the record does not
    // keep a handle to a finished output. Zero is also what a failed open returns.
    r->dev_private[hp_stream] = 0;
    plot_output_finish(*out, ev);
}

// The digitizer: only a plotter in the terminal line can answer; its
// answers are read from the session's input, which that line feeds.
void query_xy(int32_t *ix, int32_t *iy, int32_t *status, evaluator_record *ev) {
    plot_output *out;
    device_record *r = current_hpgl(&out);
    if (!r || !out->to_stdout) {
        bquxyz_(ix, iy, status);
        return;
    }
    commands c{*r, out, {}};
    c.plotter_on();
    // DP puts the plotter in digitizing mode; the loop then polls its status with OS until a point
    // is ready.
    c.text += "DP;";
    c.send(true, ev);
    char line[101];
    bool scanned = false;
    for (int i = 1;; i++) {
        if (i > 1) {
            // The first poll goes out at once and later waits grow slowly: 2 seconds before the
            // second, 3 before the fifth, 4 before the tenth.
            const int32_t seconds = i * 2 / 10 + 2;
            xsleep_(&seconds);
        }
        c.text = "OS;";
        c.send(true, ev);
        int st;
        if (!S_newio_fgets(line, sizeof line, S_newio_stdin) || std::sscanf(line, "%d", &st) != 1) break;
        scanned = true;
        // The bit of value 4 in the status says that a digitized point is available for OD to
        // fetch.
        if (st & 4) break;
    }
    long x, y, pen;
    if (scanned) {
        c.text = "OD;";
        c.send(true, ev);
        if (S_newio_fgets(line, sizeof line, S_newio_stdin) &&
            std::sscanf(line, "%ld,%ld,%ld", &x, &y, &pen) == 3) {
            *ix = static_cast<int32_t>(x);
            *iy = static_cast<int32_t>(y);
            *status = static_cast<int32_t>(pen);
            return;
        }
    }
    *status = -1;
    // Without a usable answer the coordinates are left untouched, the status is -1 and DC ends
    // digitizing mode.
    c.text = "DC;";
    c.send(true, ev);
}

void signalled(evaluator_record *) {}

// Starts from the generic pen operations and replaces those that need HP-GL commands, so the rest
// reduce to seek, line_to and put_char.
constexpr device_template make_template() {
    device_template t;
    t.name = "hpgl";
    t.private_count = private_count;
    t.ops = generic_pen_ops();
    device_ops &o = t.ops;
    o.dev_close = close;
    o.dev_flush = flush;
    o.dev_signalled = signalled;
    o.dev_eject = eject;
    o.dev_seek = seek;
    o.dev_put_char = put_char;
    o.dev_line_to = line_to;
    o.dev_query_xy = query_xy;
    return t;
}

const device_template &hpgl_template() {
    // A single static object keeps the address constant, which current_hpgl depends on.
    static constexpr device_template t = make_template();
    return t;
}

}  // namespace

extern "C" S_EXPORT void hpgl(float *width, float *height, int32_t *ask_arg, int32_t *advance, int32_t *pens,
                              int32_t *velocity, int32_t *rotate, char **file, int32_t *escapes) {
    evaluator_record *ev = S_evaluator;
    open_device(
        hpgl_template(),
        [&](device_record &r, float *w) {
            // Written as a negated comparison so that NaN is refused too; the upper limit also
            // stops infinity.
            if (!(*width > 0) || !(*height > 0) || *width > 1e6f || *height > 1e6f)
                s_error(ev, "Illegal plot size %g by %g inches", static_cast<double>(*width),
                        static_cast<double>(*height));
            w[cell_w] = 114;
            w[cell_h] = 216;
            w[dev_x1] = 250;
            w[dev_y1] = 250;
            // There are 1000 units to the inch after a margin of 250, so a width of 10 ends at
            // 10250. The raster sizes of 0.001 below must agree with this scale.
            w[dev_x2] = 1000 * *width + 250;
            w[dev_y2] = 1000 * *height + 250;
            w[char_xoff] = 1.0f / 6;
            w[char_yoff] = 0.25f;
            w[raster_x] = 0.001f;
            w[raster_y] = 0.001f;
            w[dev] = device_code;
            w[text_rotation] = 1;
            w[char_scaling] = 2;
            w[ask] = static_cast<float>(*ask_arg);
            float *p = r.dev_private;
            p[hp_advance] = static_cast<float>(*advance);
            p[hp_pen_mode] = static_cast<float>(*pens);
            p[hp_rotate] = static_cast<float>(*rotate);
            p[hp_escapes] = static_cast<float>(*escapes);
            p[hp_width] = *width;
            p[hp_height] = *height;
            // The -1 values match no real setting, so the first seek or character sends pen, line
            // type and size.
            p[hp_pen] = -1;
            p[hp_on] = 0;
            p[hp_cex] = -1;
            p[hp_dir] = 0;
            p[hp_lty] = -1;
            p[hp_pen_up] = 1;
            const char *name = *file ? *file : "";
            long h = plot_output_open(name, false, true, "hpgl");
            if (!h) s_error(ev, "Cannot open file");
            p[hp_stream] = static_cast<float>(h);
            if (*name) {
                w[ask] = 0;  // nobody is at a file to answer
                // Mode 1 would stop and ask for each pen, so a named output uses mode 2, which
                // writes SP commands instead.
                if (p[hp_pen_mode] == 1) p[hp_pen_mode] = 2;
            }
            commands c{r, plot_output_of(p[hp_stream]), {}};
            // A failure while sending the set-up closes the output before the error goes on to
            // open_device.
            try {
                c.plotter_on();
                if (p[hp_escapes] != 0) c.text += "\x1b.K\x1b.@:\x1b.I200;;17:\x1b.N;19:\x1b.M;;10:";
                // DF restores the plotter's defaults, which makes the stored direction of 0 true;
                // rotation and speed must therefore follow it.
                c_format(c.text, "DF;RO%d;", *rotate ? 90 : 0);
                if (*velocity < 40) c_format(c.text, "VS%ld;", static_cast<long>(*velocity));
                c.flush(ev);
            } catch (...) {
                if (plot_output *o = plot_output_of(p[hp_stream])) plot_output_close(*o);
                throw;
            }
        },
        ev);
}
