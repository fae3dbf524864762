// The character printer device: the page is an array of character cells,
// lines are dots put into blank cells only (Bresenham's rule on integers),
// characters go into cells, and each page is printed top row first with
// trailing blanks dropped, on a file, a command or the engine's standard
// output.  Points, lines, polygons, segments and text come from the generic
// operations.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "graphics/devices/file_output.h"
#include "graphics/devices/plot_output.h"
#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"
#include "io/io.h"

// Drawing changes an array of characters in memory, and output is written only when a whole page
// is printed or the device closes. The opening routine stores the output handle and page size as
// floats in the device record's private words and sizes the array to match; the operations rebuild
// a short-lived view from those words and do nothing if that fails. A seek must come first, since
// it sets both the pen position that lines and characters start from and the dirty mark. Ejecting
// prints a dirty page and blanks the array, while closing prints what is still dirty before
// finishing the output.
KELB_ARG_SIGNATURES(devices_printer_signatures) = {
    {"printer", "width:int[1] height:int[1] file:chr[1] command:int[1]"},
};

namespace {

using namespace bgrp_word;

// Private words of a printer record.
constexpr int prt_width = 0, prt_height = 1, prt_dirty = 2, prt_x = 3, prt_y = 4, prt_to_command = 5, prt_stream = 6;
constexpr long private_count = 8;
constexpr float device_code = -996;
constexpr char broken_message[] = "printer device: error on writing to command";
// A page of more cells than this is refused at open (the words that hold
// positions are single floats, exact only up to 2^24).
constexpr long max_cells = 1L << 24;

const device_template &printer_template();

// A view of the open page that borrows both the record and the output, so it must not outlive
// either. Row 0 is the bottom row and rows lie one after another: on a page 80 wide, cell (2, 1)
// is index 82. cell() does not check its arguments, so test inside() first.
struct page {
    device_record *dev;
    plot_output *out;
    long width, height;

    bool inside(long x, long y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    char &cell(long x, long y) { return out->cells[static_cast<size_t>(y * width + x)]; }
    // A dot only in a blank cell: characters and earlier dots stay.
    void mark(long x, long y) {
        if (inside(x, y) && cell(x, y) == ' ') cell(x, y) = '.';
    }
};

// Fills pg only when the current device came from this template and its output is still there. The
// final size test keeps the indexes computed from the private words within the array.
bool current_page(page &pg) {
    device_record *r = current_device();
    if (!r || r->from != &printer_template() || r->dev_private_count != private_count) return false;
    plot_output *out = plot_output_of(r->dev_private[prt_stream]);
    if (!out) return false;
    pg = {r, out, static_cast<long>(r->dev_private[prt_width]), static_cast<long>(r->dev_private[prt_height])};
    return out->cells.size() == static_cast<size_t>(pg.width * pg.height);
}

// The page as text: a form feed first unless it goes to standard output,
// then the rows from the top, trailing blanks dropped.
void print_page(page &pg, evaluator_record *ev) {
    // Cleared before writing, so a page already printed through the hook is not printed again by
    // eject or close unless a seek follows.
    pg.dev->dev_private[prt_dirty] = 0;
    std::string t;
    // Room for full rows with their newlines and one form feed: 80 by 66 reserves 81 * 66 + 1 =
    // 5347 characters.
    t.reserve(static_cast<size_t>((pg.width + 1) * pg.height + 1));
    if (!pg.out->to_stdout) t += '\f';
    for (long y = pg.height - 1; y >= 0; y--) {
        const char *row = &pg.cell(0, y);
        long len = pg.width;
        while (len > 0 && row[len - 1] == ' ') len--;
        t.append(row, static_cast<size_t>(len));
        t += '\n';
    }
    plot_output_write(pg.out, t, true, broken_message, ev);
}

// Positions outside the page are accepted here; put_char and mark drop what falls outside.
void seek(const int32_t *ix, const int32_t *iy, evaluator_record *) {
    page pg;
    if (!current_page(pg)) return;
    float *p = pg.dev->dev_private;
    p[prt_dirty] = 1;
    p[prt_x] = static_cast<float>(*ix);
    p[prt_y] = static_cast<float>(*iy);
}

// Replaces whatever the cell holds, dots included, and leaves the pen where it was. Only the first
// character of ch is used.
void put_char(const char *ch, const float *, evaluator_record *) {
    page pg;
    if (!current_page(pg)) return;
    const long x = static_cast<long>(pg.dev->dev_private[prt_x]), y = static_cast<long>(pg.dev->dev_private[prt_y]);
    if (pg.inside(x, y)) pg.cell(x, y) = *ch;
}

void draw_line(page &pg, long x0, long y0, long x1, long y1) {
    if (x0 == x1) {
        for (long y = std::min(y0, y1); y <= std::max(y0, y1); y++) pg.mark(x0, y);
        return;
    }
    if (y0 == y1) {
        for (long x = std::min(x0, x1); x <= std::max(x0, x1); x++) pg.mark(x, y0);
        return;
    }
    // Going left to right leaves only the sign of dy and the steeper axis to tell apart. Both
    // coordinates must be swapped together.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const long dx = x1 - x0, dy = y1 - y0;
    long x = x0, y = y0;
    if (dy >= 0 && dx >= dy) {
        // e holds the scaled error, and its sign decides whether y moves with x. From (0, 0) to
        // (4, 2), e runs 0, 4, 0, 4 and the dots fall at (0, 0), (1, 0), (2, 1) and (3, 1).
        long e = 2 * dy - dx;
        for (long i = 0; i < dx; i++) {
            pg.mark(x, y);
            if (e > 0) {
                y++;
                e += 2 * dy - 2 * dx;
            } else {
                e += 2 * dy;
            }
            x++;
        }
    } else if (dy < 0 && dx >= -dy) {
        // The falling mirror of the case above: dy is negative, so the error drifts down and y
        // steps when it goes below zero.
        long e = dx + 2 * dy;
        for (long i = 0; i < dx; i++) {
            pg.mark(x, y);
            if (e < 0) {
                y--;
                e += 2 * dy + 2 * dx;
            } else {
                e += 2 * dy;
            }
            x++;
        }
    } else if (dy >= 0) {
        // Steeper than one to one, so y advances on each pass and x only when the error is
        // positive; stepping along x would leave gaps between rows.
        long e = 2 * dx - dy;
        for (long i = 0; i < dy; i++) {
            pg.mark(x, y);
            if (e > 0) {
                x++;
                e += 2 * dx - 2 * dy;
            } else {
                e += 2 * dx;
            }
            y++;
        }
    } else {
        // Steep and falling: dy is negative, so this equals 2 * dx less the height, and the loop
        // runs -dy times.
        long e = dy + 2 * dx;
        for (long i = 0; i < -dy; i++) {
            pg.mark(x, y);
            if (e > 0) {
                x++;
                e += 2 * dx + 2 * dy;
            } else {
                e += 2 * dx;
            }
            y--;
        }
    }
}

void line_to(const int32_t *ix, const int32_t *iy, evaluator_record *) {
    page pg;
    if (!current_page(pg)) return;
    float *p = pg.dev->dev_private;
    // Draws from the stored position before it is overwritten, so successive calls join into a
    // connected line.
    draw_line(pg, static_cast<long>(p[prt_x]), static_cast<long>(p[prt_y]), *ix, *iy);
    p[prt_x] = static_cast<float>(*ix);
    p[prt_y] = static_cast<float>(*iy);
}

void eject(evaluator_record *ev) {
    page pg;
    if (!current_page(pg)) return;
    if (pg.dev->dev_private[prt_dirty] != 0) print_page(pg, ev);
    // The page is looked up again because printing may have closed a broken output.
    if (current_page(pg)) std::fill(pg.out->cells.begin(), pg.out->cells.end(), ' ');
}

// Prints even a page that is not dirty and keeps its cells, so later drawing adds to the same
// picture. No results are returned.
void hook(const int32_t *, float *, int32_t *, float *, int32_t *n_results, evaluator_record *ev) {
    *n_results = 0;
    page pg;
    if (current_page(pg)) print_page(pg, ev);
}

void signalled(evaluator_record *) {
    page pg;
    if (current_page(pg)) S_newio_fflush(pg.out->stream);
}

// Nothing to do: cells may still change until the page is printed.
void flush(evaluator_record *) {}

void close(evaluator_record *ev) {
    page pg;
    if (!current_page(pg)) return;
    plot_output *out = pg.out;
    if (pg.dev->dev_private[prt_dirty] != 0) print_page(pg, ev);  // may close a broken output
    // Zero is what a failed open returns, so the record no longer names an output; the local
    // pointer carries on from here.
    pg.dev->dev_private[prt_stream] = 0;
    if (!out->stream) return;
    if (!out->to_stdout) {
        // The flush belongs inside this scope, so that the buffered form feed reaches the command
        // while the guard is in place.
        pipe_guard quiet(out->to_command);
        S_newio_fputc('\f', out->stream);
        S_newio_fflush(out->stream);
    }
    plot_output_finish(*out, ev);
}

constexpr device_template make_template() {
    device_template t;
    t.name = "printer";
    t.private_count = private_count;
    // The generic set must be assigned first, since the slots below replace parts of it.
    t.ops = generic_pen_ops();
    device_ops &o = t.ops;
    o.dev_close = close;
    o.dev_flush = flush;
    o.dev_signalled = signalled;
    o.dev_eject = eject;
    o.dev_hook = hook;
    o.dev_seek = seek;
    o.dev_put_char = put_char;
    o.dev_line_to = line_to;
    return t;
}

// The address of this single object identifies the device: current_page compares the record's
// origin with it.
const device_template &printer_template() {
    static constexpr device_template t = make_template();
    return t;
}

}  // namespace

extern "C" S_EXPORT void printer(int32_t *width, int32_t *height, char **file, int32_t *command) {
    evaluator_record *ev = S_evaluator;
    open_device(
        printer_template(),
        [&](device_record &r, float *w) {
            const long cols = *width, rows = *height;
            // Dividing avoids overflow in cols * rows: with 66 rows the widest page accepted is
            // 254200 columns. The test for rows below 1 must come first, or the division could be
            // by zero.
            if (cols < 1 || rows < 1 || cols > max_cells / rows)
                s_error(ev, "Illegal page size %ld by %ld characters", cols, rows);
            const bool to_command = *command != 0;
            const char *name = *file ? *file : "";
            long h = plot_output_open(name, to_command, true, "printer");
            if (!h) s_error(ev, "Cannot %s %s for printer output", to_command ? "exec" : "open", name);
            float *p = r.dev_private;
            p[prt_stream] = static_cast<float>(h);
            p[prt_to_command] = to_command ? 1 : 0;
            p[prt_width] = static_cast<float>(cols);
            p[prt_height] = static_cast<float>(rows);
            p[prt_dirty] = 0;
            plot_output *out = plot_output_of(p[prt_stream]);
            // current_page refuses the page unless the array has exactly this size.
            out->cells.assign(static_cast<size_t>(cols * rows), ' ');
            w[cell_w] = 1;
            w[cell_h] = 1;
            // Cells are one unit square and counted from 0, so 80 columns end at 79.
            w[dev_x2] = static_cast<float>(cols - 1);
            w[dev_y2] = static_cast<float>(rows - 1);
            w[char_xoff] = 0.5f;
            w[char_yoff] = 0.5f;
            w[raster_x] = 0.1f;
            w[raster_y] = 1.0f / 6;
            w[dev] = device_code;
            w[text_rotation] = 0;
            w[char_scaling] = 0;
        },
        ev);
}
