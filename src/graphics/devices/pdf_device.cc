// The PDF device's open routine, its three outputs (file, command, memory)
// with the broken-pipe guard, and the bytes of the document: header, Info
// and Catalog, one page object, content stream and indirect length per
// page, the page tree, the resources with the used fonts, the encoding, the
// cross-reference table and the trailer.  The document is written strictly
// front to back, so a command or memory can take it as well as a file.
#include "graphics/devices/pdf_device.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <random>

#include "builtins/builtins.h"
#include "core/core.h"
#include "db/db.h"
#include "graphics/devices/devices_state.h"
#include "graphics/devices/pdf_fonts.h"
#include "ffi/ffi_types.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"
#include "io/io.h"
#include "storage/storage.h"

// Opens a PDF document as the current graphics device and writes its objects in order to a file, a
// command or a buffer in memory. Each device record owns one document, held in the session's map
// from opening to closing. Pages begin when something is drawn and end on eject, signal or close;
// closing then adds the objects that depend on the whole document. Because nothing is rewritten,
// object numbers are promised before their objects exist, and byte offsets are counted as text
// goes out.
KELB_ARG_SIGNATURES(devices_pdf_signatures) = {
    {"S_pdf",
     "file:chr[1] how:int[1] width:dbl[1] height:dbl[1] region:dbl[4] paper:dbl[2] pointsize:dbl[1] "
     "font:int[1] grey:int colours:dbl[ncolours*(3-2*grey)] ncolours:int text:int[ntext] ntext:int "
     "fill:int[nfill] nfill:int line:int[nline] nline:int image:int[nimage] nimage:int background:int[1]"},
};

using namespace bgrp_word;

// Creates the session on first use and returns the same one afterwards, so its documents and
// used-font flags are shared by the PDF devices of that state.
pdf_session &pdf_st() {
    devices_state &s = devices_st();
    if (!s.pdf) s.pdf = std::make_shared<pdf_session>();
    return *s.pdf;
}

pdf_document *pdf_current() {
    device_record *r = current_device();
    // Looks at the session pointer directly instead of calling pdf_st, so merely asking for the
    // current document does not create a session.
    if (!r || !S_engine->devices || !S_engine->devices->pdf) return nullptr;
    auto &docs = S_engine->devices->pdf->documents;
    auto it = docs.find(r);
    return it == docs.end() ? nullptr : it->second.get();
}

pdf_document::~pdf_document() {
    // Reached with a stream still set when opening or closing was cut short; pdf_close clears the
    // pointer before closing, so the stream is not closed twice.
    if (pdf_stream) close_whole_file(pdf_stream, false);  // a document never finished
}

// ---- output ----

void pdf_write(pdf_document &d, const std::string &text, bool content) {
    // Memory output grows a buffer, while file and command output share one stream. In both cases
    // the size is added to one of two counters: page content to pdf_stream_length, the rest to
    // pdf_offset. Text sent with the wrong content flag would spoil the cross-reference offsets.
    if (d.pdf_how == 2) {
        try {
            d.pdf_buffer.append(text);
        } catch (const std::bad_alloc &) {
            s_error(d.ev, "Out of memory in pdf.graph");
        }
    } else if (d.pdf_stream && !d.failed) {
        // Cleared first so that an old error code is not reported as the cause of this failure.
        errno = 0;
        const bool ok = S_newio_fwrite(text.data(), 1, text.size(), d.pdf_stream) == text.size() &&
                        (d.pdf_stream->flags & S_NEWIO_ERR) == 0;
        // Only a file raises an error here. A failing command is left to the broken-pipe guard,
        // which warns instead.
        if (!ok && d.pdf_how == 0) pdf_write_failed(d, errno);
    }
    (content ? d.pdf_stream_length : d.pdf_offset) += static_cast<int64_t>(text.size());
}

void pdf_write_failed(pdf_document &d, int error) {
    if (d.failed) return;
    // Set before the error is raised, so later writes and a second report of the same failure are
    // skipped while the document is being taken down.
    d.failed = true;
    s_error(d.ev, "pdf.graph: cannot write the file \"%s\": %s", d.path.c_str(),
            std::strerror(error ? error : EIO));
}

std::string pdf_escape(const char *s, size_t n) {
    std::string out;
    out.reserve(n + 8);
    for (size_t i = 0; i < n; i++) {
        auto b = static_cast<unsigned char>(s[i]);
        // Bytes outside printable ASCII become three octal digits, so byte 233 is written as \351.
        // Parentheses and the backslash would end or alter a PDF string and get a backslash
        // instead.
        if (b < 32 || b >= 127) {
            c_format(out, "\\%03o", b);
        } else {
            if (b == '(' || b == ')' || b == '\\') out += '\\';
            out += static_cast<char>(b);
        }
    }
    return out;
}

void pdf_burst_end(pdf_document &d, bool broken, evaluator_record *ev) {
    // Gives one warning until pdf_page_end clears the flag, so a dead command does not warn for
    // each operation on a page. The wording depends on the stream: pdf_close has already cleared
    // it when the break shows up at closing.
    if (!broken || d.pdf_warned) return;
    d.pdf_warned = true;
    s_warning(ev, "%s",
              d.pdf_stream ? "Cannot send PDF output to this command, you should shut down this graphics device"
                       : "Could not send all PDF output to that command");
}

namespace {

// ---- objects ----

// Records the offset of the next object and returns its number.
int32_t begin_object(pdf_document &d) {
    // Object n has its offset in slot n - 1, because the last number is used as the index before
    // it is raised. Call this just before writing the object, while pdf_offset still points at its
    // first byte.
    auto k = static_cast<size_t>(d.pdf_last_object);
    if (k >= d.pdf_offsets.size()) d.pdf_offsets.resize(k + 1, 0);
    d.pdf_offsets[k] = d.pdf_offset;
    return ++d.pdf_last_object;
}

void write_head(pdf_document &d, evaluator_record *ev) {
    // The second line is a comment with bytes above 127, which marks the file as binary for
    // programs that transfer it. The size less one leaves out the terminating null.
    static const char header[] = "%PDF-1.2\n%\xE2\xE3\xCF\xD3\r\n";
    pdf_write(d, std::string(header, sizeof header - 1), false);

    // The date in PDF's own syntax, with the zone as +HH'mm' (or -).
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The offset from UTC becomes minutes, and the sign is split off before dividing. For example,
    // -12600 seconds gives -210 minutes, written as -03'30'.
    long zone = local.tm_gmtoff / 60;
    char sign = zone < 0 ? '-' : '+';
    zone = zone < 0 ? -zone : zone;
    char *user = nullptr;
    S_whoami(&user);
    std::string who = user ? user : "";
    std::string info;
    begin_object(d);
    c_format(info,
             "1 0 obj\n<<\n/CreationDate (D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld')\n/Producer (S graphics for %s)\n"
             ">>\nendobj\n",
             local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign,
             zone / 60, zone % 60, pdf_escape(who.data(), who.size()).c_str());
    pdf_write(d, info, false);
    begin_object(d);
    pdf_write(d, "2 0 obj\n<<\n/Type /Catalog\n/Pages 3 0 R\n>>\nendobj\n", false);
    // Numbers 3, 4 and 5 are reserved for the page tree, the resources and the encoding, which
    // write_tail fills in. Pages refer to 3 and 4 before they are written, and the first page
    // becomes object 6.
    d.pdf_last_object = 5;
    (void)ev;
}

// A file identifier of its own for every document: 16 bytes drawn from the
// clock, an address and the system's random source.
std::string fresh_id() {
    std::random_device rd;
    std::seed_seq seq{static_cast<unsigned>(rd()), static_cast<unsigned>(rd()),
                      static_cast<unsigned>(std::time(nullptr)), static_cast<unsigned>(std::clock()),
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(&rd))};
    std::mt19937_64 gen(seq);
    std::string hex;
    // Two 64-bit draws of 16 hexadecimal digits each make the 32 digits of the identifier.
    for (int i = 0; i < 2; i++) c_format(hex, "%016llx", static_cast<unsigned long long>(gen()));
    return hex;
}

void write_tail(pdf_document &d) {
    int32_t last = d.pdf_last_object;
    // Steps back so that the next three calls of begin_object fill the reserved numbers 3, 4 and
    // 5; the true last number is restored before the fonts are written.
    d.pdf_last_object = 2;
    std::string out;
    begin_object(d);
    out = "3 0 obj\n<<\n/Type /Pages\n/Kids [\n";
    for (int32_t k = 0; k < d.pdf_pages; k++) c_format(out, "       %d 0 R\n", d.pdf_kids[static_cast<size_t>(k)]);
    // The paper size is in inches and PDF counts 72 units to the inch, so 8.5 becomes 612. Placed
    // on the page tree, the box is inherited by the pages.
    c_format(out, "      ]\n/Count %d\n/MediaBox [0 0 %f %f]\n>>\nendobj\n", d.pdf_pages, d.pdf_paper[0] * 72,
             d.pdf_paper[1] * 72);
    pdf_write(d, out, false);

    // These flags belong to the session, not to this document.
    const auto &used = pdf_st().used_fonts;
    begin_object(d);
    out = "4 0 obj\n<<\n/ProcSet [/PDF /Text /ImageB /ImageC]\n/Font <<\n";
    // Font objects are numbered here before they exist. The loop below must visit the same fonts
    // in the same order: with 8 as the last object and fonts 1 and 13 used, they become objects 9
    // and 10.
    int32_t next = last;
    for (int f = 0; f < 35; f++)
        if (used[static_cast<size_t>(f)]) c_format(out, "/F%d %d 0 R\n", f + 1, ++next);
    out += ">>\n>>\nendobj\n";
    pdf_write(d, out, false);

    begin_object(d);
    pdf_write(d,
              "5 0 obj\n<<\n/Type /Encoding\n/BaseEncoding /WinAnsiEncoding\n/Differences [\n"
              "   24 /breve /caron /circumflex /dotaccent /hungarumlaut /ogonek /ring\n"
              "   /tilde 128 /bullet /dagger /daggerdbl /ellipsis /emdash /endash\n"
              "   /florin /fraction /guilsinglleft /guilsinglright /minus /perthousand\n"
              "   /quotedblbase /quotedblleft /quotedblright /quoteleft /quoteright\n"
              "   /quotesinglbase /trademark /fi /fl /Lslash /OE /Scaron /Ydieresis\n"
              "   /Zcaron /dotlessi /lslash 157 /scaron /zcaron\n"
              "]\n>>\nendobj\n",
              false);

    d.pdf_last_object = last;
    for (int f = 0; f < 35; f++) {
        if (!used[static_cast<size_t>(f)]) continue;
        const pdf_font &font = pdf_font_info(f + 1);
        int32_t n = begin_object(d);
        out.clear();
        c_format(out, "%d 0 obj\n<<\n/Type /Font\n/Subtype /Type1\n/Name /F%d\n/BaseFont /%s\n%s>>\nendobj\n", n,
                 f + 1, font.name, font.encoded ? "/Encoding 5 0 R\n" : "");
        pdf_write(d, out, false);
    }

    // The table and the trailer count nothing: they are the last pieces.
    out.clear();
    // The count includes the free entry for object 0. Each entry must be exactly 20 bytes, which
    // is why a space stands before the newline.
    c_format(out, "xref\n0 %d\n0000000000 65535 f \n", d.pdf_last_object + 1);
    for (int32_t k = 0; k < d.pdf_last_object; k++)
        c_format(out, "%010lld 00000 n \n", static_cast<long long>(d.pdf_offsets[static_cast<size_t>(k)]));
    std::string id = fresh_id();
    // The two halves of the ID are equal because the document is new and has had no later update.
    // The startxref value is the offset before the table was written, which is where the table
    // begins.
    c_format(out, "trailer\n<<\n/Size %d\n/Info 1 0 R\n/Root 2 0 R\n/ID [<%s><%s>]\n>>\nstartxref\n%lld\n%%%%EOF\n",
             d.pdf_last_object + 1, id.c_str(), id.c_str(), static_cast<long long>(d.pdf_offset));
    int64_t keep = d.pdf_offset;
    pdf_write(d, out, false);
    d.pdf_offset = keep;
}

}  // namespace

// ---- pages ----

void pdf_page_start(pdf_document &d) {
    // A call with a page already open does nothing, so a page is started at most once between two
    // ends.
    if (!d.pdf_page_closed) return;
    d.pdf_page_closed = false;
    d.pdf_pages++;
    d.pdf_stream_length = 0;
    int32_t page = begin_object(d);
    if (d.pdf_kids.size() < static_cast<size_t>(d.pdf_pages)) d.pdf_kids.resize(static_cast<size_t>(d.pdf_pages), 0);
    d.pdf_kids[static_cast<size_t>(d.pdf_pages - 1)] = page;
    std::string out;
    // The page names the next two numbers for its content and its length before either is written.
    // The first page is object 6, its content 7 and its length 8.
    c_format(out, "%d 0 obj\n<<\n/Type /Page\n/Parent 3 0 R\n/Resources 4 0 R\n/Contents %d 0 R\n>>\nendobj\n", page,
             page + 1);
    pdf_write(d, out, false);
    begin_object(d);
    out.clear();
    // The length is a reference because it is unknown until the page ends. The line break after
    // the stream keyword is not part of the content, so it is counted in pdf_offset.
    c_format(out, "%d 0 obj\n<<\n/Length %d 0 R\n>>\nstream\r\n", page + 1, page + 2);
    pdf_write(d, out, false);

    // The plot region filled with the background; the colour last written
    // stays as it was, so the next full update writes its own.
    d.pdf_colour = d.pdf_background - 1;
    pdf_write_colour(d, d.pdf_colour);
    out.clear();
    // The re operator takes a corner, a width and a height, so the region's far corner is turned
    // into differences.
    c_format(out, "%.4f %.4f %.4f %.4f re f\n", d.pdf_region[0], d.pdf_region[1], d.pdf_region[2] - d.pdf_region[0],
             d.pdf_region[3] - d.pdf_region[1]);
    pdf_write(d, out);
    // Opened after the background is painted, and paired with pdf_clip_close in pdf_page_end.
    pdf_clip_open(d);
}

void pdf_page_end(pdf_document &d) {
    if (d.pdf_page_closed) return;
    // Allows the broken-pipe warning once more, so a dead command is reported again for a later
    // page.
    d.pdf_warned = false;
    // The state and the clip are settled before the length is taken, so what these calls add to
    // the content is counted.
    pdf_set_state(d, kind_state, true);
    pdf_clip_close(d);
    // While the page was open pdf_offset stood at the start of the content. Adding the length
    // moves it past: 1000 with 250 bytes of content becomes 1250.
    d.pdf_offset += d.pdf_stream_length;
    pdf_write(d, "endstream\nendobj\n", false);
    // This must get the number the stream named as its length, so no other object may be begun
    // between the start and the end of a page.
    int32_t n = begin_object(d);
    std::string out;
    c_format(out, "%d 0 obj\n%lld\nendobj\n", n, static_cast<long long>(d.pdf_stream_length));
    pdf_write(d, out, false);
    d.pdf_page_closed = true;
}

namespace {

// ---- the device's operations ----

void pdf_close(evaluator_record *ev) {
    device_record *r = current_device();
    auto &docs = pdf_st().documents;
    auto it = docs.find(r);
    if (it == docs.end()) return;  // already closed
    // The document leaves the map before anything is written. If writing fails, the local pointer
    // still destroys it, and a second close finds nothing to do.
    std::unique_ptr<pdf_document> d = std::move(it->second);
    docs.erase(it);
    // The last page must be ended first: the tail writes the page tree and fixes the object count.
    pdf_burst(*d, ev, [&] {
        pdf_page_end(*d);
        write_tail(*d);
        if (d->pdf_stream) {
            S_newio_stream *s = d->pdf_stream;
            // Cleared before closing so that the destructor does not close it again if an error is
            // raised.
            d->pdf_stream = nullptr;
            errno = 0;
            // Read before the stream is closed, and passed on so that close_whole_file knows
            // whether the output is complete. The document counts as written only if the close
            // succeeds as well.
            const bool ok = (s->flags & S_NEWIO_ERR) == 0;
            if (!(close_whole_file(s, ok) == 0 && ok) && d->pdf_how == 0) pdf_write_failed(*d, errno);
        }
    });
    if (d->pdf_how == 2) {
        scoped_alloc_frame top(1, ev);
        s_object *v = alcvec(S_MODE_CHAR, 1, ev);
        // Copied into the evaluator's storage, because the buffer is destroyed together with the
        // document.
        v->value.String[0] = c_s_cpy(d->pdf_buffer.c_str(), ev);
        // Stored in the working database at once, so that it outlives the
        // task, and bound in frame 1 for the rest of this one (over any
        // value the task assigned earlier, which the commit would store).
        put_data(d->pdf_object_name.c_str(), 1, v, ev);
        set_in_frame(1, v, make_name(d->pdf_object_name.c_str(), ev), ev);
    }
}

void pdf_flush(evaluator_record *ev) {
    pdf_document *d = pdf_current();
    // A document held in memory has no stream, so there is nothing to flush.
    if (!d || !d->pdf_stream) return;
    pdf_burst(*d, ev, [&] { S_newio_fflush(d->pdf_stream); });
}

void pdf_eject(evaluator_record *ev) {
    pdf_document *d = pdf_current();
    if (!d) return;
    // Only ends the page. The next one is begun by pdf_page_start, so ejecting twice in a row adds
    // no blank page.
    pdf_burst(*d, ev, [&] { pdf_page_end(*d); });
}

// An operation cut short: the page covered in white and ended.
void pdf_signalled(evaluator_record *ev) {
    pdf_document *d = pdf_current();
    if (!d) return;
    pdf_burst(*d, ev, [&] {
        if (!d->pdf_page_closed) pdf_write(*d, "1 g 0 0 612 792 re f\n");
        pdf_page_end(*d);
        // Sends the ended page on at once; a document in memory has no stream and skips this.
        if (d->pdf_stream) S_newio_fflush(d->pdf_stream);
    });
}

// Shows the values on the error stream and reads each result from a line
// of the standard input.
void pdf_hook(const int32_t *code, float *values, int32_t *n, float *results, int32_t *n_results,
              evaluator_record *) {
    c_fprintf(S_newio_stderr, "type=%ld\n", static_cast<long>(*code));
    for (int32_t i = 0; i < *n; i++) c_fprintf(S_newio_stderr, "%g ", static_cast<double>(values[i]));
    S_newio_fputs("\n", S_newio_stderr);
    for (int32_t i = 0; i < *n_results; i++) {
        c_fprintf(S_newio_stderr, "%d: ", i);
        S_newio_fflush(S_newio_stderr);
        char line[256];
        // A line that cannot be read or holds no number leaves that result as the caller set it,
        // and the loop goes on to the next.
        if (!S_newio_fgets(line, sizeof line, S_newio_stdin)) continue;
        float v;
        if (std::sscanf(line, "%f", &v) == 1) results[i] = v;
    }
}

constexpr device_template make_template() {
    device_template t;
    t.name = "pdf";
    t.symbol_font = 13;  // mathematical annotation draws Symbol glyphs as font 8
    device_ops &o = t.ops;
    o.dev_close = pdf_close;
    o.dev_flush = pdf_flush;
    o.dev_signalled = pdf_signalled;
    o.dev_points = pdf_points;
    o.dev_lines = pdf_lines;
    o.dev_polygon = pdf_polygon;
    o.dev_text = pdf_text;
    o.dev_segments = pdf_segments;
    o.dev_eject = pdf_eject;
    o.dev_read_pen = [](float *x, float *y, int32_t *n_read, const int32_t *n_max, evaluator_record *) {
        // The count is copied because the operation receives it as constant, and the routine gets
        // a pointer to the copy.
        int32_t nmax = *n_max;
        brdpnz_(x, y, n_read, &nmax);
    };
    o.dev_hook = pdf_hook;
    o.dev_query_xy = [](int32_t *ix, int32_t *iy, int32_t *status, evaluator_record *) { bquxyz_(ix, iy, status); };
    o.dev_image = pdf_image;
    return t;
}

constexpr device_template pdf_template = make_template();

// Seven rows of red, green and blue: black, red, green, blue, yellow, magenta and cyan.
const double default_rgb[7 * 3] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1};
// The grey levels are out of order so that neighbouring colour numbers differ by at least 0.3.
const double default_grey[10] = {0.0, 0.6, 0.3, 0.9, 0.4, 0.7, 0.1, 0.5, 0.8, 0.2};

// A colour map: the numbers given, or 1..n colours when none; every entry
// must name a row of the table.
std::vector<int32_t> colour_map(const char *what, const int32_t *given, int32_t count, int32_t ncolours,
                                evaluator_record *ev) {
    std::vector<int32_t> map;
    if (count < 0) s_error(ev, "Bad count (%d) of %s colours for S_pdf", count, what);
    // With no entries given, the map is the identity: 7 colours yield 1 to 7.
    if (count == 0) {
        for (int32_t k = 1; k <= ncolours; k++) map.push_back(k);
        return map;
    }
    for (int32_t k = 0; k < count; k++) {
        if (given[k] < 1 || given[k] > ncolours)
            s_error(ev, "Bad %s colour %d (entry %d): colour numbers run from 1 to %d", what, given[k], k + 1,
                    ncolours);
        map.push_back(given[k]);
    }
    return map;
}

}  // namespace

// Checks the arguments, builds the document in a local pointer and hands it to the session only
// once its head is written, so a refusal on the way destroys it. Fitted sizes, region, point size
// and colour count are stored back through the arguments.
extern "C" void S_pdf(char **file, int32_t *how, double *width, double *height, double *region, double *paper,
                      double *pointsize, int32_t *font, int32_t *grey, double *colours, int32_t *ncolours,
                      int32_t *text_colours, int32_t *ntext, int32_t *fill_colours, int32_t *nfill,
                      int32_t *line_colours, int32_t *nline, int32_t *image_colours, int32_t *nimage,
                      int32_t *background) {
    evaluator_record *ev = S_evaluator;
    open_device(
        pdf_template,
        [&](device_record &r, float *w) {
            // Zero is allowed and asks for a size derived from the plot height further down.
            if (*pointsize < 0 || !std::isfinite(*pointsize)) s_error(ev, "Illegal pointsize %g", *pointsize);
            // The negated comparisons also refuse NaN, which a plain reversed test would let
            // through.
            if (!(region[0] < region[2]) || !(region[1] < region[3]))
                s_error(ev, "Illegal imageable region: %g %g %g %g", region[0], region[1], region[2], region[3]);
            if (*how < 0 || *how > 2) s_error(ev, "Bad value (%ld) for how argument to S_pdf", static_cast<long>(*how));
            if (!(paper[0] > 0) || !(paper[1] > 0) || !std::isfinite(paper[0]) || !std::isfinite(paper[1]))
                s_error(ev, "Illegal paper size: %g %g", paper[0], paper[1]);

            if (*grey != 0 && *grey != 1) s_error(ev, "Bad value (%ld) for grey argument to S_pdf", static_cast<long>(*grey));
            auto d = std::make_unique<pdf_document>();
            d->ev = ev;
            d->pdf_how = *how;
            d->pdf_rgb = *grey == 0;

            // The colours first: nothing is opened for a table that will be refused.
            int32_t per = d->pdf_rgb ? 3 : 1;
            if (*ncolours < 0) s_error(ev, "Bad number of colours (%d) for S_pdf", *ncolours);
            if (*ncolours == 0) {
                *ncolours = d->pdf_rgb ? 7 : 10;
                const double *table = d->pdf_rgb ? default_rgb : default_grey;
                d->pdf_colours.assign(table, table + *ncolours * per);
            } else {
                // The product is taken in size_t, so a large colour count does not overflow a
                // 32-bit integer.
                d->pdf_colours.assign(colours, colours + static_cast<size_t>(*ncolours) * static_cast<size_t>(per));
                // The negated range test refuses NaN as well. The message counts colours from 1:
                // in an RGB table, index 7 is in colour 7 / 3 + 1 = 3.
                for (size_t k = 0; k < d->pdf_colours.size(); k++)
                    if (!(d->pdf_colours[k] >= 0 && d->pdf_colours[k] <= 1))
                        s_error(ev, "Bad colour value %g (colour %d): colour components run from 0 to 1",
                                d->pdf_colours[k], static_cast<int>(k / static_cast<size_t>(per)) + 1);
            }
            d->pdf_ncolours = *ncolours;
            d->pdf_image_map = colour_map("image", image_colours, *nimage, d->pdf_ncolours, ev);
            d->pdf_text_map = colour_map("text", text_colours, *ntext, d->pdf_ncolours, ev);
            d->pdf_fill_map = colour_map("fill", fill_colours, *nfill, d->pdf_ncolours, ev);
            d->pdf_line_map = colour_map("line", line_colours, *nline, d->pdf_ncolours, ev);
            if (*background < 1 || *background > d->pdf_ncolours)
                s_error(ev, "Bad background colour %d: colour numbers run from 1 to %d", *background, d->pdf_ncolours);
            d->pdf_background = *background;

            const char *name = file[0] ? file[0] : "";
            // A document in memory needs a name now, since pdf_close stores the finished text
            // under it.
            if (d->pdf_how == 2) {
                if (!*name) s_error(ev, "No name for the PDF document's object");
                d->pdf_object_name = name;
            } else {
                interrupt_ignored no_interrupt;
                // A how of 0 opens a file and 1 starts a command that reads the document from a
                // pipe.
                d->pdf_stream = d->pdf_how == 0 ? open_whole_file(name, true) : S_newio_popen(name, "w");
                d->path = name;
                if (!d->pdf_stream) s_error(ev, "Cannot %s %s for PDF output", d->pdf_how == 1 ? "exec" : "open", name);
            }

            // The plot fitted into the region, inside the paper.
            if (region[0] < 0) region[0] = 0;
            if (region[2] > paper[0]) region[2] = paper[0];
            if (region[1] < 0) region[1] = 0;
            if (region[3] > paper[1]) region[3] = paper[1];
            // A width of zero or less, or one too large for the region, means the full width of
            // the region; the height is treated likewise.
            if (*width <= 0 || *width > region[2] - region[0]) *width = region[2] - region[0];
            if (*height <= 0 || *height > region[3] - region[1]) *height = region[3] - region[1];
            // Centres the plot. A region from 0.5 to 8 with a width of 5 starts at 0.5 + (7.5 - 5)
            // / 2 = 1.75 and ends at 6.75. The right and top edges must be set afterwards, since
            // these sums use the old ones.
            region[0] += (region[2] - region[0] - *width) / 2;
            region[1] += (region[3] - region[1] - *height) / 2;
            region[2] = region[0] + *width;
            region[3] = region[1] + *height;
            d->pdf_paper[0] = paper[0];
            d->pdf_paper[1] = paper[1];
            for (int k = 0; k < 4; k++) d->pdf_region[k] = region[k] * 72;

            // Uses the fitted height, so it must follow the steps above: 7 inches gives 7 * 0.75 +
            // 5.75 = 11 points.
            if (*pointsize == 0) *pointsize = std::max(5.0, *height * 0.75 + 5.75);
            double p = *pointsize;
            // The character cell follows the point size: 11 points make a cell 7.15 wide and 12.1
            // high, in the same 1/72 inch units as the region.
            w[bgrp_word::cell_w] = static_cast<float>(p * 0.65);
            w[bgrp_word::cell_h] = static_cast<float>(p * 1.1);
            w[dev_x1] = static_cast<float>(d->pdf_region[0]);
            w[dev_x2] = static_cast<float>(d->pdf_region[2]);
            w[dev_y1] = static_cast<float>(d->pdf_region[1]);
            w[dev_y2] = static_cast<float>(d->pdf_region[3]);
            w[char_xoff] = 0.5f;
            w[char_yoff] = 0.5f;
            w[raster_x] = 1.0f / 72;
            w[raster_y] = 1.0f / 72;
            w[dev] = -984;
            w[text_rotation] = 1;
            w[char_scaling] = 1;

            pdf_burst(*d, ev, [&] { write_head(*d, ev); });
            // Until this line pdf_current cannot find the document. The key is the address of the
            // device record, the same one pdf_close looks up.
            pdf_st().documents[&r] = std::move(d);
        },
        ev);
    // The library's defaults are set by open_device; the font is ours.
    bgrp()[bgrp_word::font] = static_cast<float>(*font);
}
