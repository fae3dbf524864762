// The recording device: a page of width x height inches at 300 rasters per
// inch whose operations each log one line, "name arg=value ...", with the
// coordinates in full.
#include "graphics/plots/recording_device.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/device_start.h"
#include "graphics/plots/generic_ops.h"
#include "graphics/plots/plots_state.h"
#include "io/io.h"

// Builds four device tables at compile time from one set of logging lambdas and opens a device on
// one of them. An operation formats its arguments and hands the line to log_line, which prints it,
// keeps it in recorder_log or drops it by the echo number in private word 0 of the current device.
// Echo number 3 selects the counting tables, whose seeks and line-tos add to the sink counters in
// plots_st(). Brush, and read-pen in the full table, take their replies from the script loaded by
// S_recorder_answers, so the script has to be there before the request.
KELB_ARG_SIGNATURES(grz_recorder_signatures) = {
    {"S_recorder_answers", "path:chr[1]"},
};

namespace {

using namespace bgrp_word;

// The echo mode of the current device (private word 0).
int echo_mode() {
    // With no current device, or one without private words, the answer is 0 and lines go to
    // recorder_log().
    device_record *r = current_device();
    return r && r->dev_private_count > 0 ? static_cast<int>(r->dev_private[0]) : 0;
}

// Echo 0 keeps the bare line, 1 prints it with a "[rec] " prefix and a newline, 2 and above drop
// it. The caller has already formatted the line by then, which is why the longer operations ask
// quiet() first.
void log_line(const std::string &line) {
    int echo = echo_mode();
    if (echo >= 2) return;
    if (echo == 1) {
        S_newio_fputs(("[rec] " + line + "\n").c_str(), S_newio_stdout);
        return;
    }
    recorder_log().push_back(line);
}

// Asked before building text that grows with the number of points, so that a dropped line costs no
// formatting.
bool quiet() { return echo_mode() >= 2; }

// The words after the verb of the first scripted answer with that verb,
// taken out of the script; false when there is none.
bool scripted(const char *verb, std::vector<std::string> &words) {
    // A reference, so that the erase below takes the answer out of the state itself and not out of
    // a copy.
    auto &answers = plots_st().recorder_answers;
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        std::istringstream in(*it);
        std::string first;
        in >> first;
        // Answers with another verb stay where they are, so the two kinds may be mixed in the file
        // and each is used in file order. With "chosen 1 3" before "pen 0", a pen request takes
        // the second line and leaves the first.
        if (first != verb) continue;
        words.clear();
        for (std::string w; in >> w;) words.push_back(w);
        // The erase invalidates the iterator, so the loop has to end here.
        answers.erase(it);
        return true;
    }
    return false;
}

// Labels as brush and spin hand them: string indices whose differences are
// the offsets of the strings from the first one's text.
std::string labels(const void *positions, const void *first, int32_t n) {
    // Positions 7, 9, 14 place the strings 0, 2 and 7 bytes after first; only the differences
    // count. Each string must end in a null byte, and nothing is read when n is 0.
    const auto *at = static_cast<const int32_t *>(positions);
    std::string s;
    for (int32_t i = 0; i < n; i++)
        s += std::string(i ? "," : "") + '"' + (static_cast<const char *>(first) + (at[i] - at[0])) + '"';
    return s;
}

// Echo mode 3 counts pen moves and the rasters drawn instead of logging
// them (benchmarks); its devices are opened from the counting variants of
// the templates, so no move asks for the echo mode.
void count_move(int32_t ix, int32_t iy, bool draw) {
    // Length is the sum of the x and y distances, not the straight line: from (10, 20) a line to
    // (13, 16) adds 3 + 4 = 7.
    plots_state &s = plots_st();
    s.sink_moves++;
    // A seek counts as a move but adds no length. The differences are taken in long long because
    // two int32 positions can lie further apart than an int32 holds.
    if (draw)
        s.sink_length += static_cast<uint64_t>(std::llabs(static_cast<long long>(ix) - s.sink_pen[0]) +
                                               std::llabs(static_cast<long long>(iy) - s.sink_pen[1]));
    // The pen is updated after the distance is taken, and for seeks too, so the next line-to
    // measures from the right place.
    s.sink_pen[0] = ix, s.sink_pen[1] = iy;
}

std::string num(float v) {
    // Six significant digits are kept: 1234567 is logged as 1.23457e+06. Sign and exponent
    // included, the text stays well inside the 32 bytes.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string values(const char *label, const float *v, int32_t n) {
    // The leading space lets callers chain several lists on one line; an n of 0 leaves the label
    // with nothing after the equals sign.
    std::string s = std::string(" ") + label + "=";
    for (int32_t i = 0; i < n; i++) s += (i ? "," : "") + num(v[i]);
    return s;
}

// The points as device rasters, rounded as the drivers round them.
std::string rasters(const float *x, const float *y, int32_t n) {
    const float *w = bgrp();
    std::string s = " rasters=";
    for (int32_t i = 0; i < n; i++) {
        // Adding a half and cutting towards zero takes 2.5 to 3, but -2.7 to -2, so negative
        // rasters do not round to the nearest.
        auto r = [](float v) { return std::to_string(static_cast<long>(std::trunc(v + 0.5f))); };
        // User coordinates become rasters through the offsets and scales in the parameter block at
        // the time of the call, so the same points log differently once those change.
        s += (i ? " " : "") + r(w[x_offset] + w[x_scale] * x[i]) + "," + r(w[y_offset] + w[y_scale] * y[i]);
    }
    return s;
}

void xy_line(const char *name, const float *x, const float *y, const int32_t *n) {
    // Returns before the four lists are built, since they are the costly part for long vectors.
    if (quiet()) return;
    log_line(std::string(name) + " n=" + std::to_string(*n) + " col=" + num(bgrp()[col]) + values("x", x, *n) +
             values("y", y, *n) + rasters(x, y, *n));
}

// The lambdas capture nothing, which lets them become plain function pointers in a constant table.
// Whatever they need beyond their arguments has to come from current_device(), bgrp() or
// plots_st().
constexpr device_template make_template() {
    device_template t;
    t.name = "recorder";
    // Both words are needed: dev_eject adds to word 1 without looking at the count.
    t.private_count = 2;  // word 0: echo mode, word 1: pages begun
    device_ops &o = t.ops;
    // The number is read from the current device, so the closing device must still be current when
    // this runs.
    o.dev_close = [](evaluator_record *) { log_line("close " + std::to_string(current_device()->dev_number)); };
    o.dev_flush = [](evaluator_record *) { log_line("flush"); };
    o.dev_signalled = [](evaluator_record *) { log_line("signalled"); };
    o.dev_points = [](const float *x, const float *y, const int32_t *n, evaluator_record *) {
        // Covers the pch line as well, which is formatted here and not in xy_line.
        if (quiet()) return;
        xy_line("points", x, y, n);
        log_line("  pch=" + num(bgrp()[pch]));
    };
    o.dev_lines = [](const float *x, const float *y, const int32_t *n, evaluator_record *) {
        xy_line("lines", x, y, n);
    };
    o.dev_polygon = [](const float *x, const float *y, const int32_t *n, evaluator_record *) {
        xy_line("polygon", x, y, n);
    };
    o.dev_text = [](const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                evaluator_record *) {
        // The string is taken by count and needs no terminator. A negative count gives an empty
        // string, while n= still shows the number as passed.
        log_line("text x=" + num(*x) + " y=" + num(*y) + " string=\"" +
                 std::string(s, static_cast<size_t>(*n > 0 ? *n : 0)) + "\" n=" + std::to_string(*n) +
                 " adj=" + num(*adj));
    };
    o.dev_segments = [](const float *x0, const float *y0, const float *x1, const float *y1,
                    const int32_t *n, evaluator_record *) {
        if (quiet()) return;
        log_line("segments n=" + std::to_string(*n) + values("x0", x0, *n) + values("y0", y0, *n) +
                 values("x1", x1, *n) + values("y1", y1, *n));
    };
    o.dev_eject = [](evaluator_record *) {
        // The page is counted before logging and apart from it, so word 1 advances even when echo
        // drops the line.
        current_device()->dev_private[1] += 1;
        log_line("eject");
    };
    // Answers "pen COUNT x1 y1 x2 y2 ...": COUNT is what it reports, the
    // points given (no more than the maximum, one for a maximum of 0) are
    // what it writes.
    o.dev_read_pen = [](float *x, float *y, int32_t *n_read, const int32_t *n_max, evaluator_record *) {
        *n_read = 0;
        log_line("read_pen n_max=" + std::to_string(*n_max));
        std::vector<std::string> a;
        // Without a matching answer, or with a bare "pen", the count stays 0 and x and y are not
        // touched.
        if (!scripted("pen", a) || a.empty()) return;
        *n_read = std::atoi(a[0].c_str());
        const size_t room = static_cast<size_t>(*n_max > 0 ? *n_max : 1);
        // Point k sits in words 2k+1 and 2k+2, and both must exist. "pen 5 10 20 30" reports 5,
        // writes (10, 20) and ignores the 30, which has no partner; the count reported is not tied
        // to the points written.
        for (size_t k = 0; k < room && 2 * k + 2 < a.size(); k++) {
            x[k] = std::strtof(a[2 * k + 1].c_str(), nullptr);
            y[k] = std::strtof(a[2 * k + 2].c_str(), nullptr);
        }
    };
    // Answers "chosen COUNT case ...": the count as it is, the cases given
    // (no more than there are rows).
    o.dev_brush = [](void *const *a, evaluator_record *) {
        // The arguments come as untyped pointers, so the slot numbers and casts are the contract
        // with the caller: 0 to 2 data and its shape, 3 and 4 flags, 5 to 8 the label pairs, 10
        // and 11 the results.
        const int32_t rows = *static_cast<const int32_t *>(a[1]), columns = *static_cast<const int32_t *>(a[2]);
        log_line("brush nrow=" + std::to_string(rows) + " ncol=" + std::to_string(columns) +
                 values("data", static_cast<const float *>(a[0]), rows * columns) +
                 " hist=" + std::to_string(*static_cast<const int32_t *>(a[3])) +
                 " spin=" + std::to_string(*static_cast<const int32_t *>(a[4])) +
                 " collab=" + labels(a[5], a[6], columns) + " rowlab=" + labels(a[7], a[8], rows) +
                 " cex=" + num(bgrp()[cex_abs] / bgrp()[base_cex]) + " err=" + num(bgrp()[err]));
        auto *chosen = static_cast<int32_t *>(a[10]);
        auto *count = static_cast<int32_t *>(a[11]);
        std::vector<std::string> w;
        // With no scripted answer, chosen and count keep what the caller put there.
        if (!scripted("chosen", w) || w.empty()) return;
        *count = std::atoi(w[0].c_str());
        // Word 0 is the count, so case k lands in slot k-1. With ten rows, "chosen 2 4 9" sets the
        // count to 2 and the first two slots to 4 and 9.
        for (size_t k = 1; k < w.size() && k <= static_cast<size_t>(rows); k++)
            chosen[k - 1] = std::atoi(w[k].c_str());
    };
    // The slots differ from those of brush: column labels are in 3 and 4, the type string in 5 and
    // one highlight flag per row in 6.
    o.dev_spin = [](void *const *a, evaluator_record *) {
        const int32_t rows = *static_cast<const int32_t *>(a[1]), columns = *static_cast<const int32_t *>(a[2]);
        std::string flags;
        for (int32_t i = 0; i < rows; i++)
            flags += (i ? "," : "") + std::to_string(static_cast<const int32_t *>(a[6])[i]);
        log_line("spin nrow=" + std::to_string(rows) + " ncol=" + std::to_string(columns) +
                 values("x", static_cast<const float *>(a[0]), rows * columns) +
                 " collab=" + labels(a[3], a[4], columns) + " type=\"" + static_cast<const char *>(a[5]) +
                 "\" highlight=" + flags + " cex=" + num(bgrp()[cex_abs] / bgrp()[base_cex]) +
                 " err=" + num(bgrp()[err]));
    };
    o.dev_hook = [](const int32_t *code, float *v, int32_t *n, float *results,
                int32_t *n_results, evaluator_record *) {
        log_line("hook code=" + std::to_string(*code) + values("values", v, *n) +
                 " n_results=" + std::to_string(*n_results));
        // Answers the sum of the values in every result asked for.
        float sum = 0;
        // Values 1, 2, 3 with two results asked for give 6 and 6; with no values the results are
        // 0. The number of results is left as the caller set it.
        for (int32_t i = 0; i < *n; i++) sum += v[i];
        for (int32_t i = 0; i < *n_results; i++) results[i] = sum;
    };
    o.dev_seek = [](const int32_t *ix, const int32_t *iy, evaluator_record *) {
        log_line("seek " + std::to_string(*ix) + " " + std::to_string(*iy));
    };
    o.dev_line_to = [](const int32_t *ix, const int32_t *iy, evaluator_record *) {
        log_line("line_to " + std::to_string(*ix) + " " + std::to_string(*iy));
    };
    o.dev_put_char = [](const char *c, const float *rot, evaluator_record *) {
        // The character is appended as a string, so it must be followed by a null byte.
        log_line(std::string("put_char ") + c + " rotation=" + num(*rot));
    };
    // Answers position 0, 0 and status -1 whatever was drawn before; the counting variants' pen is
    // not consulted.
    o.dev_query_xy = [](int32_t *ix, int32_t *iy, int32_t *status, evaluator_record *) {
        *ix = *iy = 0;
        *status = -1;
        log_line("query_xy");
    };
    o.dev_image = [](const float *, const float *, const float *, const int32_t *nx, const int32_t *ny,
                 const int32_t *nz, const float *zmin, const float *zmax, const float *blank,
                 evaluator_record *ev) {
        // Logged before the size check, so a refused image still leaves its line.
        log_line("image nx=" + std::to_string(*nx) + " ny=" + std::to_string(*ny) + " nz=" +
                 std::to_string(*nz) + " zmin=" + num(*zmin) + " zmax=" + num(*zmax) + " blank=" +
                 num(*blank));
        // The values may belong to the grid points or to the cells between them: a 4 by 3 grid
        // takes 12 or 6 values, and another count is an error.
        long cells = static_cast<long>(*nx - 1) * (*ny - 1);
        if (*nz != static_cast<long>(*nx) * *ny && *nz != cells)
            s_error(ev, "Image of %d cells does not fill a %d by %d grid", static_cast<int>(*nz),
                    static_cast<int>(*nx), static_cast<int>(*ny));
    };
    o.dev_save = [](const char *p, const int32_t *len, evaluator_record *) {
        // The text runs to its null byte; the length is only reported and does not cut it.
        log_line("save \"" + std::string(p) + "\" length=" + std::to_string(*len));
    };
    o.dev_refresh = [](evaluator_record *) { log_line("refresh"); };
    o.dev_set_mode = [](const char *mode, evaluator_record *) { log_line(std::string("set_mode ") + mode); };
    o.dev_activate = [](const int32_t *on, const int32_t *number, evaluator_record *) {
        log_line("activate on=" + std::to_string(*on) + " number=" + std::to_string(*number));
    };
    return t;
}

// The low-level variant: seek, line-to, put-char and query of its own, the
// rest through the generic operations (the polygon stays logged whole).
constexpr device_template make_low_template() {
    // Starts from the full table, so an operation not replaced below, such as eject or brush,
    // keeps logging as before.
    device_template t = make_template();
    t.name = "recorder_low";
    device_ops &o = t.ops;
    o.dev_points = [](const float *x, const float *y, const int32_t *n, evaluator_record *) { bpntsz_(x, y, n); };
    o.dev_lines = [](const float *x, const float *y, const int32_t *n, evaluator_record *) { blinsz_(x, y, n); };
    o.dev_segments = [](const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                    evaluator_record *) { bsegsz_(x0, y0, x1, y1, n); };
    o.dev_read_pen = [](float *x, float *y, int32_t *n_read, const int32_t *n_max, evaluator_record *) {
        // brdpnz_ gets the address of a copy, so nothing it does to the maximum can reach the
        // caller's value.
        int32_t nmax = *n_max;
        brdpnz_(x, y, n_read, &nmax);
    };
    o.dev_text = nullptr;
    o.dev_image = nullptr;
    o.dev_hook = nullptr;
    return t;
}

// Echo mode 3: seek and line-to count, flush is silent.
constexpr device_template counting_variant(device_template t) {
    // The template came by value, so the logging tables keep their own entries. Operations not
    // replaced here still call log_line, which drops their lines at echo 3.
    device_ops &o = t.ops;
    o.dev_seek = [](const int32_t *ix, const int32_t *iy, evaluator_record *) { count_move(*ix, *iy, false); };
    o.dev_line_to = [](const int32_t *ix, const int32_t *iy, evaluator_record *) { count_move(*ix, *iy, true); };
    o.dev_flush = [](evaluator_record *) {};
    return t;
}

// These constants last as long as the program, so a reference to one, as open_device and
// recording_template use it, never dangles.
constexpr device_template recording = make_template();
constexpr device_template recording_low = make_low_template();
constexpr device_template recording_counting = counting_variant(make_template());
constexpr device_template recording_low_counting = counting_variant(make_low_template());

}  // namespace

const device_template &recording_template() { return recording; }

namespace {

void open_recorder(const device_template &tmpl, const float *width, const float *height, const int32_t *echo,
                   evaluator_record *ev) {
    // The lambda captures by reference and is valid only while this call runs.
    open_device(tmpl,
                [&](device_record &r, float *w) {
                    // Stored ahead of the log_line call at the end, so that the opening line can
                    // obey the echo asked for.
                    r.dev_private[0] = static_cast<float>(*echo);
                    // Written as a negated test so that NaN is refused along with zero and
                    // negative sizes; infinity needs the isfinite tests.
                    if (!(*width > 0) || !(*height > 0) || !std::isfinite(*width) ||
                        !std::isfinite(*height))
                        s_error(ev, "The recording device needs a page of positive width and height");
                    w[char_scaling] = 1;
                    w[cell_w] = 455.0f / 12.0f;
                    w[cell_h] = 70;
                    // The page is held in whole rasters, 8.5 by 11 inches giving 2550 by 3300,
                    // while raster_x and raster_y hold the inverse, inches per raster.
                    w[dev_x2] = std::round(*width * 300);
                    w[dev_y2] = std::round(*height * 300);
                    w[raster_x] = 1.0f / 300;
                    w[raster_y] = 1.0f / 300;
                    w[dev] = -1;
                    w[text_rotation] = 1;
                    log_line("open " + std::to_string(current_device()->dev_number) + " " + num(*width) +
                             " x " + num(*height));
                },
                ev);
}

}  // namespace

extern "C" void S_recorder(const float *width, const float *height, const int32_t *echo) {
    // The table is chosen once, at opening; changing the echo word later would not switch between
    // logging and counting.
    open_recorder(*echo == 3 ? recording_counting : recording, width, height, echo, S_evaluator);
}

extern "C" void S_recorder_low(const float *width, const float *height, const int32_t *echo) {
    open_recorder(*echo == 3 ? recording_low_counting : recording_low, width, height, echo, S_evaluator);
}

// The recording device's answers to read-pen and brush requests, one a line
// of the file ("pen COUNT x y ...", "chosen COUNT case ..."), each used once;
// an empty path drops the answers left.
extern "C" void S_recorder_answers(char **path) {
    auto &answers = plots_st().recorder_answers;
    // Old answers go first, so a path that cannot be read leaves an empty script and not the
    // previous one.
    answers.clear();
    if (!path || !*path || !**path) return;
    std::ifstream in(*path);
    if (!in) s_error(S_evaluator, "Cannot read the recording device's answers from \"%s\"", *path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) answers.push_back(line);
}

// The totals run on over all counting devices until recorder_reset_sink is called.
void recorder_sink_counts(uint64_t *moves, uint64_t *length) {
    const plots_state &s = plots_st();
    *moves = s.sink_moves;
    *length = s.sink_length;
}

void recorder_reset_sink() {
    plots_state &s = plots_st();
    // The pen returns to the origin too, or the first line-to of a new count would be measured
    // from where the last one ended.
    s.sink_moves = 0, s.sink_length = 0, s.sink_pen[0] = s.sink_pen[1] = 0;
}

void recorder_drop_answers() { plots_st().recorder_answers.clear(); }
