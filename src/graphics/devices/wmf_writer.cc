// The placeable metafile writer: headers, records and the emulated object
// table.  Every record is built whole in memory (size, function, then its
// parameter words in file order) and written in one burst.
#include "graphics/devices/wmf_writer.h"
#include "graphics/devices/file_output.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "io/io.h"

namespace {

// Both the header writer and the checksum use this value, and each stores its low word first:
// 0xCDD7, then 0x9AC6.
constexpr uint32_t placeable_key = 0x9AC6CDD7u;
// Limits text lengths as well as point counts, since both are stored in one signed 16-bit word.
constexpr long max_points = 32767;

// A record being composed: 16-bit words after the size and function.
struct record {
    // words[0] is the function number. The size is not held here; emit puts it in front once the
    // record is complete.
    std::vector<uint16_t> words;
    explicit record(uint16_t function) { words.push_back(function); }
    // Keeps the low 16 bits, so a negative value is stored in two's complement: -1 becomes 0xFFFF.
    // Returning the record lets calls be chained in file order.
    record &w(int v) {
        words.push_back(static_cast<uint16_t>(v));
        return *this;
    }
    record &colour(uint32_t c) {
        // The low word holds red and green, the next one blue with its high byte cleared: 0x332211
        // gives 0x2211, then 0x0033.
        return w(static_cast<int>(c & 0xFFFF)).w(static_cast<int>((c >> 16) & 0xFF));
    }
    // Characters two to a word, the first in the low byte, padded with
    // zero words to `words` words.
    record &packed(const char *s, long n, long n_words) {
        // The caller chooses n_words, and with it the padding. "abc" in two words gives 0x6261 and
        // 0x0063; s is read only up to n, so it needs no NUL.
        for (long k = 0; k < n_words; k++) {
            unsigned lo = 2 * k < n ? static_cast<unsigned char>(s[2 * k]) : 0;
            unsigned hi = 2 * k + 1 < n ? static_cast<unsigned char>(s[2 * k + 1]) : 0;
            w(static_cast<int>(lo | hi << 8));
        }
        return *this;
    }
};

void put16(std::vector<uint8_t> &b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t> &b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, static_cast<uint16_t>(v >> 16));
}

// The first failure of a file: an error naming the file and the cause,
// held back while the file is being closed so that the stream is closed
// (its temporary removed, the old file kept) first.  The file stays open
// until the eject, which writes nothing more to it.
void fault(wmf_handle *h, int error) {
    // Only the first failure is reported. The flag is set before s_error is called, so the later
    // close finds it and writes nothing more.
    if (h->failed) return;
    h->failed = true;
    // With no errno to go by, the cause falls back to the one the stream recorded, then to a plain
    // I/O error.
    if (!error) error = h->stream && h->stream->write_error ? h->stream->write_error : EIO;
    std::string message = "wmf.graph: cannot write the file \"" + h->path + "\": " + std::strerror(error);
    if (h->closing)
        h->deferred = message;
    else
        s_error(h->ev, "%s", message.c_str());
}

bool write_bytes(wmf_handle *h, const std::vector<uint8_t> &b) {
    // Cleared first so that a stale errno from earlier work is not reported as the cause of this
    // write.
    errno = 0;
    if (S_newio_fwrite(b.data(), 1, b.size(), h->stream) == b.size()) return true;
    fault(h, errno);
    return false;
}

void emit(wmf_handle *h, const record &r) {
    if (h->failed) return;
    // Sizes count 16-bit words and include the size field itself: a function with one parameter
    // makes 4 words, 8 bytes. A polyline of 32767 points makes 65538 words, more than 16 bits
    // could hold.
    const uint32_t size = static_cast<uint32_t>(r.words.size() + 2);  // the 32-bit size word pair
    h->file_words += size;
    if (size > h->max_record) h->max_record = size;
    std::vector<uint8_t> b;
    b.reserve(2 * size);
    put32(b, size);
    for (uint16_t v : r.words) put16(b, v);
    write_bytes(h, b);
}

// The length is the same 22 bytes whatever the values, so wmf_close can write it again over the
// first copy. The first twenty bytes must stay in step with the words summed in
// wmf_placeable_checksum.
std::vector<uint8_t> placeable_bytes(const wmf_handle *h) {
    std::vector<uint8_t> b;
    put32(b, placeable_key);
    put16(b, 0);  // handle
    put16(b, 0);  // left
    put16(b, 0);  // top
    put16(b, h->right);
    put16(b, h->bottom);
    put16(b, 1000);  // units per inch
    put32(b, 0);     // reserved
    put16(b, wmf_placeable_checksum(h->right, h->bottom));
    return b;
}

// Eighteen bytes, the 9 words that file_words starts from; the placeable header is not counted in
// it. Totals are still at their starting values when wmf_open writes this, and final when
// wmf_close does.
std::vector<uint8_t> header_bytes(const wmf_handle *h) {
    std::vector<uint8_t> b;
    put16(b, 1);       // type: on disk
    put16(b, 9);       // header words
    put16(b, 0x0300);  // version
    put32(b, h->file_words);
    put16(b, h->n_objects);
    put32(b, h->max_record);
    put16(b, 0);  // parameters
    return b;
}

// Thins a path to at most max_points points: repeated points dropped, then
// an even selection that keeps the first and the last.
std::vector<int16_t> fit_points(const int16_t *xy, long n) {
    std::vector<int16_t> out(xy, xy + 2 * n);
    if (n <= max_points) return out;
    std::vector<int16_t> kept;
    kept.reserve(out.size());
    for (long i = 0; i < n; i++)
        if (i == 0 || i == n - 1 || xy[2 * i] != kept[kept.size() - 2] || xy[2 * i + 1] != kept.back()) {
            // The test for the first point comes first because kept is still empty then. The last
            // point is kept even when it repeats its neighbour, so the path's end survives.
            kept.push_back(xy[2 * i]);
            kept.push_back(xy[2 * i + 1]);
        }
    long m = static_cast<long>(kept.size() / 2);
    if (m <= max_points) return kept;
    out.clear();
    for (long k = 0; k < max_points; k++) {
        // Spreads the picks evenly, with k = 0 giving point 0 and the last k giving point m - 1.
        // For m = 65533 the step is 65532 / 32766 = 2, so every second point is taken. The product
        // is formed in long double so that it cannot overflow a long.
        long i = static_cast<long>((static_cast<long double>(k) * (m - 1)) / (max_points - 1));
        out.push_back(kept[2 * i]);
        out.push_back(kept[2 * i + 1]);
    }
    return out;
}

void path_record(wmf_handle *h, uint16_t function, const int16_t *xy, long n) {
    if (n < 1) return;
    std::vector<int16_t> p = fit_points(xy, n);
    record r(function);
    // The count comes from the thinned path, not from n, and so fits its word and matches the
    // points that follow.
    r.w(static_cast<int>(p.size() / 2));
    for (int16_t v : p) r.w(v);
    emit(h, r);
}

void simple(wmf_handle *h, uint16_t function, std::initializer_list<int> file_order) {
    record r(function);
    for (int v : file_order) r.w(v);
    emit(h, r);
}

// The index a player gives the object: its own when already assigned here,
// else the lowest free slot.
int assign_index(wmf_handle *h, wmf_object *o) {
    if (o->owner) {
        if (o->owner != h)
            s_warning(h->ev, "!!! object already assigned to an HDC, shouldn't do it again");
        else if (o->index >= 0)
            return o->index;
        else
            s_warning(h->ev, "!!! object previously assigned to HDC but hObjectID not set");
    }
    // A player gives each created object the lowest free slot, so the search here must do the same
    // for the indexes to agree. With 0, 1 and 2 taken and 1 released, the next object gets 1.
    int slot = 0;
    while (slot < 256 && h->objects[slot]) slot++;
    if (slot == 256) {
        s_warning(h->ev, "!!! Out of space in hdc's object_info.handle table");
        return -1;
    }
    o->owner = h;
    o->index = slot;
    h->objects[slot] = o;
    // A high-water mark: releasing an object does not lower it, because the header must state the
    // most slots needed at once.
    if (h->n_objects < slot + 1) h->n_objects = static_cast<uint16_t>(slot + 1);
    return slot;
}

}  // namespace

int16_t wmf_clamp16(double v) {
    // NaN would pass both range tests below, and converting it to an integer is undefined.
    // Fractions are dropped towards zero: -2.7 gives -2, while 40000 gives 32767.
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v < -32768.0) return -32768;
    if (v > 32767.0) return 32767;
    return static_cast<int16_t>(v);
}

uint16_t wmf_placeable_checksum(uint16_t right, uint16_t bottom) {
    const uint16_t words[10] = {static_cast<uint16_t>(placeable_key & 0xFFFF),
                                static_cast<uint16_t>(placeable_key >> 16),
                                0,
                                0,
                                0,
                                right,
                                bottom,
                                1000,
                                0,
                                0};
    // With right and bottom both 0 the sum is 0xCDD7 ^ 0x9AC6 ^ 0x03E8 = 0x54F9. Equal extents
    // cancel out and give the same result.
    uint16_t sum = 0;
    for (uint16_t v : words) sum ^= v;
    return sum;
}

wmf_handle *wmf_open(const char *name, evaluator_record *ev) {
    auto *h = new wmf_handle();
    h->ev = ev;
    h->path = name;
    h->stream = open_whole_file(name, true);
    if (!h->stream) {
        s_warning(ev, "Cannot open metafile %s", name);
        delete h;
        return nullptr;
    }
    // A failure here is raised once the file is closed: no handle is left.
    h->closing = true;
    // The offsets are noted as the headers are written, for wmf_close to seek back to. header_pos
    // stays -1 if the first write fails.
    h->placeable_pos = S_newio_ftell(h->stream);
    if (write_bytes(h, placeable_bytes(h))) {
        h->header_pos = S_newio_ftell(h->stream);
        write_bytes(h, header_bytes(h));
    }
    h->closing = false;
    if (h->failed) {
        close_whole_file(h->stream, false);
        // Copied out because the handle, which holds the text, is freed before the error is
        // raised.
        const std::string message = h->deferred;
        delete h;
        s_error(ev, "%s", message.c_str());
    }
    return h;
}

void wmf_close(wmf_handle *h) {
    if (!h) return;
    // From here fault only stores its message, so every step down to freeing the handle still runs
    // after a failure. Objects that a select replaced must be released before this call, since
    // wmf_release writes through their owner.
    h->closing = true;
    // The end record must come before the headers are built, because its 3 words count in
    // file_words.
    simple(h, 0x0000, {});
    // Buffered records reach the file here: a full disc shows first now.
    errno = 0;
    if (!h->failed && S_newio_fflush(h->stream) != 0) fault(h, errno);
    // Both headers again, now with their final values.
    const struct {
        long pos;
        std::vector<uint8_t> bytes;
    } headers[2] = {{h->placeable_pos, placeable_bytes(h)}, {h->header_pos, header_bytes(h)}};
    for (const auto &head : headers) {
        if (h->failed || head.pos < 0) continue;
        errno = 0;
        if (S_newio_fseek(h->stream, head.pos, SEEK_SET) != 0)
            fault(h, errno);
        else
            write_bytes(h, head.bytes);
    }
    errno = 0;
    // Flushed again so that a failure in the rewritten headers is known before the close decides
    // whether the new file replaces the old one.
    if (!h->failed && S_newio_fflush(h->stream) != 0) fault(h, errno);
    const bool failed = h->failed;
    if (close_whole_file(h->stream, !failed) != 0 && !failed) fault(h, errno);
    // Objects still selected belong to the handle and are freed without delete records, as the end
    // record is already written.
    for (wmf_object *&o : h->selected) {
        delete o;
        o = nullptr;
    }
    const std::string deferred = h->deferred;
    evaluator_record *ev = h->ev;
    delete h;
    if (!deferred.empty()) s_error(ev, "%s", deferred.c_str());
}

void wmf_background_mode(wmf_handle *h, int16_t mode) { simple(h, 0x0102, {mode}); }
void wmf_mapping_mode(wmf_handle *h, int16_t mode) { simple(h, 0x0103, {mode}); }
void wmf_save_dc(wmf_handle *h) { simple(h, 0x001E, {}); }
void wmf_restore_dc(wmf_handle *h, int16_t which) { simple(h, 0x0127, {which}); }
// Single coordinates are stored y before x, the reverse of the argument order; the point lists of
// polylines and polygons stay x, y.
void wmf_window_origin(wmf_handle *h, int16_t x, int16_t y) { simple(h, 0x020B, {y, x}); }
void wmf_window_extent(wmf_handle *h, int16_t x, int16_t y) {
    simple(h, 0x020C, {y, x});
    h->extent_x = x, h->extent_y = y;
    // An extent may be negative for a flipped axis, but the placeable header takes its size.
    // Widening to int first lets -32768 become 32768, which fits the unsigned field. The last
    // extent set before the close is the one recorded there.
    h->right = static_cast<uint16_t>(std::abs(static_cast<int>(x)));
    h->bottom = static_cast<uint16_t>(std::abs(static_cast<int>(y)));
}
void wmf_text_align(wmf_handle *h, int16_t align) { simple(h, 0x012E, {align}); }
void wmf_text_colour(wmf_handle *h, uint32_t colour) {
    record r(0x0209);
    emit(h, r.colour(colour));
}
void wmf_polyline(wmf_handle *h, const int16_t *xy, long n) { path_record(h, 0x0325, xy, n); }
void wmf_polygon(wmf_handle *h, const int16_t *xy, long n) { path_record(h, 0x0324, xy, n); }
void wmf_rectangle(wmf_handle *h, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    simple(h, 0x041B, {y0, x0, y1, x1});
}
void wmf_set_pixel(wmf_handle *h, int16_t x, int16_t y, uint32_t colour) {
    record r(0x041F);
    emit(h, r.colour(colour).w(y).w(x));
}
void wmf_text_out(wmf_handle *h, int16_t x, int16_t y, const char *s, long n) {
    if (n < 0) n = 0;
    if (n > max_points) n = max_points;
    record r(0x0521);
    // An odd length is rounded up to a whole word: 5 characters take 3 words, the last byte zero,
    // while the count still says 5.
    r.w(static_cast<int>(n)).packed(s, n, (n + 1) / 2).w(y).w(x);
    emit(h, r);
}

namespace {
wmf_object *new_object(int type) {
    auto *o = new wmf_object();
    o->type = type;
    return o;
}
}  // namespace

// Needs no handle and writes nothing: the index and the creation record come with wmf_select.
// Until then the caller owns the object.
wmf_object *wmf_new_pen(const wmf_pen &d) {
    wmf_object *o = new_object(wmf_type_pen);
    o->pen = d;
    return o;
}
wmf_object *wmf_new_brush(const wmf_brush &d) {
    wmf_object *o = new_object(wmf_type_brush);
    o->brush = d;
    return o;
}
wmf_object *wmf_new_font(const wmf_font &d) {
    wmf_object *o = new_object(wmf_type_font);
    o->font = d;
    // Guarantees the NUL that strlen relies on when the font is selected, even if the caller
    // filled all 32 bytes.
    o->font.face[sizeof o->font.face - 1] = '\0';
    return o;
}

wmf_object *wmf_select(wmf_handle *h, wmf_object *o) {
    if (!o) return nullptr;
    // Checked before the type is used as an index into selected, which has four entries.
    if (o->type < 0 || o->type > 3) {
        s_warning(h->ev, "Unrecognized hObject->hType (%d)\n", o->type);
        return nullptr;
    }
    wmf_object *before = h->selected[o->type];
    // The replaced object still holds its slot here, so the new one gets another. Pen A in slot 0
    // is followed by B in slot 1; once A is released, the next pen takes 0.
    int index = assign_index(h, o);
    switch (o->type) {
        case wmf_type_pen: {
            const wmf_pen &p = o->pen;
            record r(0x02FA);
            emit(h, r.w(p.style).w(p.width_x).w(p.width_y).colour(p.colour).w(34));
            break;
        }
        case wmf_type_brush: {
            const wmf_brush &b = o->brush;
            record r(0x02FC);
            emit(h, r.w(b.style).colour(b.colour).w(b.hatch));
            break;
        }
        case wmf_type_font: {
            const wmf_font &f = o->font;
            const long n = static_cast<long>(std::strlen(f.face));
            record r(0x02FB);
            r.w(f.height).w(f.width).w(f.escapement).w(f.orientation).w(f.weight);
            // The first field of each pair goes in the low byte, which is written first, so the
            // bytes reach the file in the order of the struct.
            r.w(f.italic | f.underline << 8).w(f.strike_out | f.charset << 8);
            r.w(f.out_precision | f.clip_precision << 8).w(f.quality | f.pitch_family << 8);
            // Leaves at least two zero bytes after the name: 4 characters take 3 words and 5 take
            // 4.
            emit(h, r.packed(f.face, n, (n + 3) / 2));
            break;
        }
        default: break;
    }
    simple(h, 0x012D, {index});
    h->selected[o->type] = o;
    return before;
}

void wmf_release(wmf_object *o) {
    if (!o) return;
    // Read before the delete, as the record and the table still need them. The object must no
    // longer be selected, or wmf_close would free it a second time.
    const int index = o->index;
    wmf_handle *owner = o->owner;
    delete o;
    // An object that was never selected has no slot in a file, so freeing it is enough.
    if (!owner) return;
    if (index < 0) {
        s_warning(owner->ev, "!!! This object never was selected");
        return;
    }
    simple(owner, 0x01F0, {index});
    if (!owner->objects[index]) s_warning(owner->ev, "This object not in object_info.handle table");
    // Frees the slot for assign_index at the same point in the record order where a player frees
    // it.
    owner->objects[index] = nullptr;
}
