// The PostScript device itself: opening (the fit into the page region, the
// header and the prolog with the fixed controlling parameters), pages begun
// when something is drawn, the state operators sent when their words
// change, eject, interrupt, flush and close with the trailer.
#include "graphics/devices/postscript_device.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "builtins/builtins.h"
#include "core/core.h"
#include "graphics/devices/devices_state.h"
#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"
#include "io/io.h"

KELB_ARG_SIGNATURES(devices_postscript_signatures) = {
    {"postscript", "file:chr[1] command:int[1] landscape:int[1] width:real[1] height:real[1] "
                   "region:real[4] rasters:int[1] pointsize:real[1] font:int[1] fonts:chr[nfonts] "
                   "nfonts:int grey:int[1] colors:real[ncolors*(3-2*grey)] ncolors:int "
                   "preamble:chr[npreamble] npreamble:int"},
    {"postscript_pages", "file:chr[1] command:int[1] landscape:int[1] width:real[1] height:real[1] "
                         "region:real[4] rasters:int[1] pointsize:real[1] font:int[1] fonts:chr[nfonts] "
                         "nfonts:int grey:int[1] colors:real[ncolors*(3-2*grey)] ncolors:int "
                         "preamble:chr[npreamble] npreamble:int"},
    {"PS_raw", "lines:chr[n] n:int"},
};

namespace ps {

using namespace bgrp_word;

namespace {

// A write to the file failed: the S error naming it, once; the rest of the
// output is dropped (a command's broken pipe is the burst's warning).
void write_failed(ps_output &o, int error) {
    if (o.failed || !o.to_file) return;
    o.failed = true;
    s_error(o.ev, "postscript: cannot write the file \"%s\": %s", o.path.c_str(),
            std::strerror(error ? error : EIO));
}

// The state operators: first bgrp() word, number of words, name.
struct state_op {
    int first, count;
    const char *name;
};
constexpr state_op ps_state_ops[] = {
    {lty, 1, "St"}, {lwd, 1, "Sw"}, {col, 1, "Sc"}, {srt, 1, "Sr"}, {pch, 1, "Sp"}, {cex_abs, 1, "Sx"},
    {plt, 4, "So"}, {fig, 4, "Sg"}, {crt, 1, "Sh"}, {xpd, 1, "Sd"}, {font, 1, "Sf"},
};

// The header line of a file; a file of other than one page is no EPS file,
// so close writes the plain claim over it, padded to the same length.
constexpr char eps_claim[] = "%!PS-Adobe-2.0 EPSF-2.0\n";
constexpr char plain_claim[] = "%!PS-Adobe-2.0         \n";
static_assert(sizeof eps_claim == sizeof plain_claim);

ps_output *output_of(const device_record &r) {
    auto &outs = devices_st().ps_outputs;
    long h = r.dev_private_count == private_count ? static_cast<long>(r.dev_private[ps_stream]) : 0;
    return h >= 1 && h <= static_cast<long>(outs.size()) ? &outs[static_cast<size_t>(h - 1)] : nullptr;
}

bool is_postscript(const device_record *r) {
    return r && r->from == &postscript_template() && r->dev_private_count == private_count;
}

// The character expansions a reader can scale a font by: 0 (or a size
// that underflows) stops it in stringwidth with an undefined result, so a
// size outside is written as the nearest inside, with a warning.
constexpr float least_cex = 1e-4f, most_cex = 1e4f;

void write_state(burst &b, bool all) {
    const float *w = bgrp();
    float *last = b.dev.dev_private + ps_last_par;
    for (const state_op &op : ps_state_ops) {
        bool changed = all;
        for (int k = 0; k < op.count && !changed; k++) changed = last[op.first + k] != w[op.first + k];
        if (!changed) continue;
        for (int k = 0; k < op.count; k++) {
            float v = w[op.first + k];
            if (op.first == cex_abs && !(v >= least_cex && v <= most_cex)) {
                const float drawn = v > most_cex ? most_cex : least_cex;
                if (all || last[op.first] != v)  // once a page, and at each change
                    s_warning(output_of(b.dev)->ev,
                              "postscript: a character size (cex) of %g cannot be drawn; %g is used",
                              static_cast<double>(v), static_cast<double>(drawn));
                v = drawn;
            }
            last[op.first + k] = w[op.first + k];
            b.put_g(v);
            b.put(' ');
        }
        b.put(op.name);
        b.put('\n');
    }
}

// ---- one file per page ----

// The number items of a page-file pattern: "%d", or with a width "%3d" or
// "%03d"; "%%" stands for one "%".  The count of items, or -1 for a "%"
// that starts neither.
int page_items(const std::string &pattern) {
    int items = 0;
    for (size_t i = 0; i < pattern.size(); i++) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            i++;
            continue;
        }
        size_t k = i + 1;
        while (k < pattern.size() && k < i + 3 && std::isdigit(static_cast<unsigned char>(pattern[k]))) k++;
        if (k >= pattern.size() || pattern[k] != 'd') return -1;
        items++;
        i = k;
    }
    return items;
}

// The file of page n: the pattern's item takes the number; a pattern
// without one takes it, three digits, before the extension of its last
// part (plot.ps: plot001.ps).
std::string page_file_name(const std::string &pattern, long page) {
    std::string out;
    bool placed = false;
    for (size_t i = 0; i < pattern.size(); i++) {
        if (pattern[i] != '%') {
            out.push_back(pattern[i]);
            continue;
        }
        if (pattern[i + 1] == '%') {
            out.push_back('%');
            i++;
            continue;
        }
        size_t k = i + 1;
        const bool zeros = pattern[k] == '0';
        int width = 0;
        while (pattern[k] != 'd') width = width * 10 + (pattern[k++] - '0');
        std::string digits = std::to_string(page);
        if (static_cast<int>(digits.size()) < width)
            digits.insert(0, static_cast<size_t>(width) - digits.size(), zeros ? '0' : ' ');
        out += digits;
        placed = true;
        i = k;
    }
    if (!placed) {
        char number[24];
        std::snprintf(number, sizeof number, "%03ld", page);
        const size_t slash = out.find_last_of('/');
        const size_t dot = out.find_last_of('.');
        const bool ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
        out.insert(ext ? dot : out.size(), number);
    }
    return out;
}

// The page files of a device whose pages go one to a file: between pages
// the device writes to a scratch stream that nothing reads.
bool page_files(const ps_output &o) { return !o.page_pattern.empty(); }

// Starts the file of page n: the header and prolog, then the page.
void begin_page_file(burst &b, long page) {
    ps_output *o = output_of(b.dev);
    b.spill();
    const std::string name = page_file_name(o->page_pattern, page);
    auto file = std::make_shared<replacing_file>();
    const int fd = file->begin(name);
    S_newio_stream *s = fd >= 0 ? S_newio_fdopen(fd, "w") : nullptr;
    if (!s) {
        const int error = errno;
        if (fd >= 0) file->abandon();
        s_error(o->ev, "postscript: cannot open the file \"%s\" for page %ld: %s", name.c_str(), page,
                std::strerror(error ? error : EIO));
    }
    file->release_fd();
    S_newio_set_flush_cr_flag(s, 0);
    S_newio_fclose(o->stream);
    o->stream = s;
    o->page_file = std::move(file);
    o->path = name;
    o->failed = false;  // a page file is written whole or not at all, on its own
    b.put(o->prolog.c_str());
}

// Ends the file of the page just closed: its trailer, and the file takes
// its name; the scratch stream takes its place until the next page.
void end_page_file(burst &b) {
    ps_output *o = output_of(b.dev);
    if (!o || !o->page_file) return;
    b.put("\n%%Trailer\nW\n%%Pages: 1\n");
    if (std::getenv("S_PS2_FORMAT")) b.put('\004');
    b.spill();
    S_newio_stream *s = o->stream;
    std::shared_ptr<replacing_file> file = std::move(o->page_file);
    o->stream = S_newio_tmpfile();
    errno = 0;
    const bool written = (s->flags & S_NEWIO_ERR) == 0 && !o->failed;
    const bool closed = S_newio_fclose(s) == 0;
    const bool named = written && closed && file->commit();
    const int error = errno;
    if (!named) file->abandon();
    if (!o->stream) {  // no scratch stream: the device has no output now
        devices_st().open_files--;
        b.dev.dev_private[ps_stream] = 0;
    }
    if (!named) {
        o->failed = false;
        write_failed(*o, error);
    }
}

// ---- operations of the record (the device being served is current) ----

void eject(evaluator_record *ev) {
    device_record *r = current_open();
    if (!r) return;
    if (r->dev_private[ps_page_closed] == 0) {
        burst b(*r);
        r->dev_private[ps_warned] = 0;
        b.put("Z\n");
        r->dev_private[ps_page_closed] = 1;
        end_page_file(b);
        b.finish(ev);
    }
    r->dev_private[ps_page_closed] = 1;
}

void signalled(evaluator_record *ev) {
    device_record *r = current_open();
    if (!r) return;
    burst b(*r);
    b.put(" X\n");
    r->dev_private[ps_page_closed] = 1;
    end_page_file(b);
    b.spill();
    if (S_newio_stream *s = stream_of(*r)) S_newio_fflush(s);
    b.finish(ev);
}

void flush(evaluator_record *ev) {
    device_record *r = current_open();
    if (!r) return;
    burst b(*r);
    S_newio_fflush(stream_of(*r));
    b.finish(ev);
}

void close(evaluator_record *ev) {
    device_record *r = current_device();
    ps_output *out = r ? output_of(*r) : nullptr;
    if (!out || !out->stream) return;
    eject(ev);
    out = output_of(*r);
    if (!out || !out->stream) return;
    if (page_files(*out)) {
        // Every page has its file; the scratch stream goes.
        S_newio_fclose(out->stream);
        out->stream = nullptr;
        r->dev_private[ps_stream] = 0;
        devices_st().open_files--;
        return;
    }
    burst b(*r);
    b.put("\n%%Trailer\nW\n%%Pages: ");
    long pages = static_cast<long>(r->dev_private[ps_pages]);
    b.put_int(pages);
    b.put('\n');
    if (std::getenv("S_PS2_FORMAT")) b.put('\004');
    b.spill();
    S_newio_stream *s = out->stream;
    if (out->to_file && pages != 1 && S_newio_fseek(s, 0, SEEK_SET) == 0)
        S_newio_fwrite(plain_claim, 1, sizeof plain_claim - 1, s);
    out->stream = nullptr;
    r->dev_private[ps_stream] = 0;
    devices_st().open_files--;
    errno = 0;
    const bool written = (s->flags & S_NEWIO_ERR) == 0 && !out->failed;
    const bool closed = close_whole_file(s, !out->failed) == 0;  // a command is waited for
    const int error = errno;
    bool broken = b.end();
    if (out->to_file && !(written && closed)) write_failed(*out, error);
    if (broken && r->dev_private[ps_warned] == 0) {
        r->dev_private[ps_warned] = 1;
        s_warning(ev, "Could not send all PostScript output to that command");
    }
}

void read_pen(float *x, float *y, int32_t *n_read, const int32_t *n_max, evaluator_record *) {
    int32_t nmax = *n_max;
    brdpnz_(x, y, n_read, &nmax);
}

void query_xy(int32_t *ix, int32_t *iy, int32_t *status, evaluator_record *) { bquxyz_(ix, iy, status); }

// ---- opening ----

struct fitted {
    float width, height, region[4];
};

// The plot of width x height inches (0 or less: as large as allowed) fitted
// into 0.99 of the region (points) and centred in it.
fitted fit(float width, float height, const float region[4], bool landscape) {
    fitted f{width * 72, height * 72, {region[0], region[1], region[2], region[3]}};
    const float room_w = 0.99f * (region[2] - region[0]), room_h = 0.99f * (region[3] - region[1]);
    float &across = landscape ? f.height : f.width;
    float &up = landscape ? f.width : f.height;
    if (across <= 0 || across > room_w) across = room_w;
    if (up <= 0 || up > room_h) up = room_h;
    float *b = f.region;
    b[0] = b[0] + (b[2] - b[0] - across) / 2;
    b[1] = b[1] + (b[3] - b[1] - up) / 2;
    b[2] = b[0] + across;
    b[3] = b[1] + up;
    f.width /= 72;
    f.height /= 72;
    return f;
}

// The user's name in the header: escaped as a string body, so no name can
// end the comment line or forge another.
std::string comment_safe(const char *text) {
    std::string out;
    if (text) append_ps_string(out, text, std::strlen(text));
    return out;
}

void write_prolog(burst &b, bool landscape, const fitted &f, int32_t rasters, float pointsize,
                  char **fonts, int32_t nfonts, bool grey, const float *colors, int32_t ncolors,
                  char **preamble, int32_t npreamble, bool to_file) {
    b.put(to_file ? eps_claim : "%!PS-Adobe-2.0\n");
    b.put("%%Title: S graphics\n%%Creator: ");
    b.out += comment_safe(whoami());
    b.put("\n%%CreationDate: ");
    std::time_t now = std::time(nullptr);
    char when[64];
    b.put(ctime_r(&now, when) ? when : "\n");
    b.put("%%Pages: (atend)\n%%BoundingBox: ");
    const double box[4] = {std::floor(f.region[0]), std::floor(f.region[1]), std::ceil(f.region[2]),
                           std::ceil(f.region[3])};
    for (int k = 0; k < 4; k++) {
        b.put_g(box[k]);
        b.put(k < 3 ? ' ' : '\n');
    }
    // Viewers and converters turn a landscape page upright by this comment.
    b.put(landscape ? "%%Orientation: Landscape\n" : "%%Orientation: Portrait\n");
    b.put("%%EndComments\n");
    for (int32_t i = 0; i < npreamble; i++) {
        b.put(preamble[i] ? preamble[i] : "");
        b.put('\n');
    }
    b.put("/concatprocs\n\t{ /proc2 exch cvlit def\n\t/proc1 exch cvlit def\n"
          "\t/newproc proc1 length proc2 length add array def\n\tnewproc 0 proc1 putinterval\n"
          "\tnewproc proc1 length proc2 putinterval\n\tnewproc cvx\n\t} def\n");
    b.put("\n% fixed controlling parameters\n/Landscape ");
    b.put(landscape ? "true" : "false");
    b.put(" def\n/Region [");
    for (int k = 0; k < 4; k++) {
        b.put_g(f.region[k]);
        if (k < 3) b.put(' ');
    }
    b.put("] def\n/RastersPerInch ");
    b.put_int(rasters);
    b.put(" def\n/PointSize ");
    b.put_g(pointsize);
    b.put(" def\n/Fonts [\n");
    for (int32_t i = 0; i < nfonts; i++) {
        b.put("\t/");
        b.put(fonts[i] ? fonts[i] : "");
        b.put('\n');
    }
    b.put("] def\n/Colors [\n");
    for (int32_t i = 0; i < ncolors; i++) {
        b.put('\t');
        if (grey) {
            b.put_g(colors[i]);
        } else {
            b.put('[');
            for (int k = 0; k < 3; k++) {
                b.put_g(colors[i + k * ncolors]);
                if (k < 2) b.put(' ');
            }
            b.put(']');
        }
        b.put('\n');
    }
    b.put("] def\n\n% all initialization action here\nI\n\n%%EndProlog\n\n");
}

// A name that stays one PostScript name after "/": letters, digits and
// the few punctuation marks font names use.
bool font_name_ok(const char *name) {
    if (!name || !*name) return false;
    for (const char *p = name; *p; p++)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && !std::strchr("._+-", *p)) return false;
    return true;
}

// A free entry of the output table, as a handle.
long new_handle(S_newio_stream *s, bool to_file, evaluator_record *ev) {
    auto &outs = devices_st().ps_outputs;
    size_t k = 0;
    while (k < outs.size() && outs[k].stream) k++;
    if (k == outs.size()) outs.emplace_back();
    outs[k] = ps_output{};
    outs[k].ev = ev;
    outs[k].stream = s;
    outs[k].to_file = to_file;
    devices_st().open_files++;
    return static_cast<long>(k) + 1;
}

constexpr device_template make_template() {
    device_template t;
    t.name = "postscript";
    t.symbol_font = 13;  // Symbol in the default font list; annotation asks for font 8
    t.private_count = private_count;
    device_ops &o = t.ops;
    o.dev_close = close;
    o.dev_flush = flush;
    o.dev_signalled = signalled;
    o.dev_eject = eject;
    o.dev_read_pen = read_pen;
    o.dev_query_xy = query_xy;
    o.dev_points = points;
    o.dev_lines = lines;
    o.dev_polygon = polygon;
    o.dev_text = text;
    o.dev_segments = segments;
    o.dev_hook = hook;
    o.dev_image = image;
    return t;
}

}  // namespace

// ---- the shared discipline ----

device_record *current_open() {
    device_record *r = current_device();
    if (!is_postscript(r)) return nullptr;
    ps_output *out = output_of(*r);
    return out && out->stream ? r : nullptr;
}

S_newio_stream *stream_of(const device_record &r) {
    ps_output *out = output_of(r);
    return out ? out->stream : nullptr;
}

burst::burst(device_record &r) : dev(r), guard_(r.dev_private[ps_to_command] != 0) {}

void burst::put_int(long v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void burst::put_g(double v) { ::put_g(out, v); }

void burst::spill() {
    S_newio_stream *s = stream_of(dev);
    ps_output *o = output_of(dev);
    if (s && o && !out.empty() && !o->failed) {
        errno = 0;
        if (S_newio_fwrite(out.data(), 1, out.size(), s) != out.size() || (s->flags & S_NEWIO_ERR)) {
            out.clear();
            write_failed(*o, errno);
        }
    }
    out.clear();
}

bool burst::end() {
    spill();
    // A command sees each burst whole, so a break shows inside its guard.
    if (dev.dev_private[ps_to_command] != 0)
        if (S_newio_stream *s = stream_of(dev)) S_newio_fflush(s);
    return guard_.finish();
}

void burst::finish(evaluator_record *ev) {
    bool broken = end();
    if (broken && dev.dev_private[ps_warned] == 0 && stream_of(dev)) {
        dev.dev_private[ps_warned] = 1;
        s_warning(ev, "Cannot send PostScript output to this command, you should shut down this "
                      "graphics device");
    }
}

void page_start(burst &b) {
    float *p = b.dev.dev_private;
    if (p[ps_page_closed] != 0) {
        p[ps_pages] += 1;
        long page = static_cast<long>(p[ps_pages]);
        ps_output *o = output_of(b.dev);
        const bool own_file = o && page_files(*o);
        if (own_file) begin_page_file(b, page);
        // A page of its own file is that file's first and only page.
        const long number = own_file ? 1 : page;
        b.put("\n%%Page: ");
        b.put_int(number);
        b.put(' ');
        b.put_int(number);
        b.put("\nA\n");
        write_state(b, true);
        p[ps_page_closed] = 0;
    } else {
        write_state(b, false);
    }
}

int32_t raster_x(float x) {
    const float *w = bgrp();
    return static_cast<int32_t>(std::trunc(w[x_scale] * x + w[x_offset] + 0.5f));
}

int32_t raster_y(float y) {
    const float *w = bgrp();
    return static_cast<int32_t>(std::trunc(w[y_scale] * y + w[y_offset] + 0.5f));
}


const device_template &postscript_template() {
    static constexpr device_template t = make_template();
    return t;
}

}  // namespace ps

using namespace bgrp_word;

namespace {

void open_postscript(char **file, int32_t *command, int32_t *landscape, float *width, float *height,
                     float *region, int32_t *rasters, float *pointsize, int32_t *font, char **fonts,
                     int32_t *nfonts, int32_t *grey, float *colors, int32_t *ncolors, char **preamble,
                     int32_t *npreamble, bool one_file_per_page, evaluator_record *ev) {
    open_device(
        ps::postscript_template(),
        [&](device_record &r, float *w) {
            if (*pointsize < 0) s_error(ev, "Illegal pointsize %g", static_cast<double>(*pointsize));
            if (*rasters <= 0) s_error(ev, "Illegal raster resolution %ld", static_cast<long>(*rasters));
            if (!(region[0] < region[2]) || !(region[1] < region[3]))
                s_error(ev, "Illegal imageable region: %g %g %g %g", static_cast<double>(region[0]),
                        static_cast<double>(region[1]), static_cast<double>(region[2]),
                        static_cast<double>(region[3]));
            // Colour levels and font names go into the prolog as they are.
            const long levels = *grey ? *ncolors : 3L * *ncolors;
            for (long i = 0; i < levels; i++)
                if (!(colors[i] >= 0 && colors[i] <= 1))
                    s_error(ev, "Illegal colour level %g in entry %ld of the colours",
                            static_cast<double>(colors[i]), i + 1);
            for (int32_t i = 0; i < *nfonts; i++)
                if (!ps::font_name_ok(fonts[i])) s_error(ev, "Illegal font name \"%s\"", fonts[i] ? fonts[i] : "");
            bool to_command = *command != 0;
            if (one_file_per_page) {
                if (to_command) s_error(ev, "postscript: one file per page needs a file name, not a command");
                const int items = ps::page_items(*file);
                if (items < 0 || items > 1)
                    s_error(ev, "postscript: the file name \"%s\" of the page files must hold at most one "
                                "page number (%%d or %%03d), and \"%%%%\" for a %% sign", *file);
            }
            S_newio_stream *s;
            {
                interrupt_ignored quiet;
                s = to_command ? S_newio_popen(*file, "w")
                    : one_file_per_page ? S_newio_tmpfile() : open_whole_file(*file, false);
            }
            if (!s) s_error(ev, "Cannot %s %s for postscript output", to_command ? "exec" : "open", *file);
            S_newio_set_flush_cr_flag(s, 0);
            const long handle = ps::new_handle(s, !to_command, ev);
            {
                ps_output &o = devices_st().ps_outputs[static_cast<size_t>(handle - 1)];
                o.path = to_command ? "" : *file;
                if (one_file_per_page) o.page_pattern = *file;
            }
            r.dev_private[ps::ps_stream] = static_cast<float>(handle);
            r.dev_private[ps::ps_to_command] = to_command ? 1 : 0;
            r.dev_private[ps::ps_warned] = 0;
            try {
                ps::fitted f = ps::fit(*width, *height, region, *landscape != 0);
                *width = f.width, *height = f.height;
                for (int k = 0; k < 4; k++) region[k] = f.region[k];
                if (*pointsize == 0) *pointsize = f.height * 0.75f + 5.75f;
                const float R = static_cast<float>(*rasters), P = *pointsize;
                w[char_scaling] = 1;
                w[cell_w] = P / 72 * R * 0.65f;
                w[cell_h] = P / 72 * R * 1.2f;
                w[dev_x2] = R * f.width;
                w[dev_y2] = R * f.height;
                w[raster_x] = 1 / R;
                w[raster_y] = 1 / R;
                w[dev] = ps::device_code;
                w[text_rotation] = 1;
                ps::burst b(r);
                ps::write_prolog(b, *landscape != 0, f, *rasters, P, fonts, *nfonts, *grey != 0, colors,
                                 *ncolors, preamble, *npreamble, !to_command);
                // The page files start with the prolog; the scratch stream
                // needs none.
                if (one_file_per_page) {
                    devices_st().ps_outputs[static_cast<size_t>(handle - 1)].prolog = b.out;
                    b.out.clear();
                }
                b.finish(ev);
            } catch (...) {
                // The device is taken back: its output with it.
                if (ps_output *out = ps::output_of(r); out && out->stream) {
                    close_whole_file(out->stream, false);
                    out->stream = nullptr;
                    devices_st().open_files--;
                }
                throw;
            }
            r.dev_private[ps::ps_pages] = 0;
            r.dev_private[ps::ps_page_closed] = 1;
        },
        ev);
    // The library's defaults are in place: the font asked for is the first.
    bgrp()[bgrp_word::font] = static_cast<float>(*font);
}

}  // namespace

extern "C" S_EXPORT void postscript(char **file, int32_t *command, int32_t *landscape, float *width,
                                    float *height, float *region, int32_t *rasters, float *pointsize,
                                    int32_t *font, char **fonts, int32_t *nfonts, int32_t *grey,
                                    float *colors, int32_t *ncolors, char **preamble, int32_t *npreamble) {
    open_postscript(file, command, landscape, width, height, region, rasters, pointsize, font, fonts, nfonts,
                    grey, colors, ncolors, preamble, npreamble, false, S_evaluator);
}

// As postscript, with each page in a file of its own: file is the pattern
// of their names (see page_file_name).
extern "C" S_EXPORT void postscript_pages(char **file, int32_t *command, int32_t *landscape, float *width,
                                          float *height, float *region, int32_t *rasters, float *pointsize,
                                          int32_t *font, char **fonts, int32_t *nfonts, int32_t *grey,
                                          float *colors, int32_t *ncolors, char **preamble,
                                          int32_t *npreamble) {
    open_postscript(file, command, landscape, width, height, region, rasters, pointsize, font, fonts, nfonts,
                    grey, colors, ncolors, preamble, npreamble, true, S_evaluator);
}
