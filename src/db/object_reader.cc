// The reader of one object file, the innermost reader the fixed-signature
// routines work on, and the one report of a damaged object file.
//
// Invariant: the innermost reader is the one made last that is still in
// scope; a reader that goes takes itself out of the chain, so the reader it
// nested in is untouched and innermost again.
#include "db/object_reader.h"
#include "db/db_state.h"
#include "db/store_format.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "core/core.h"
#include "db/durable.h"
#include "io/io.h"
#include "storage/storage.h"

// ---- the reader ------------------------------------------------------------------

object_reader::object_reader(const char *name, evaluator_record *ev)
    : ev(ev), name(name ? name : db_object_name()), outer(db_st().reader) {
    probe = outer && outer->probe;
    db_st().reader = this;
}

object_reader::~object_reader() {
    try {
        close();
    } catch (...) {
        // A second error while unwinding from the first is dropped.
    }
    for (object_reader **link = &db_st().reader; *link; link = &(*link)->outer)
        if (*link == this) {
            *link = outer;
            break;
        }
}

bool object_reader::open(const char *file, const char *mode) {
    if (!file) return false;
    close_released_streams(ev);
    S_newio_stream *opened = S_newio_fopen(file, mode);
    if (!opened) return false;
    set_open_file(opened);
    // Binary data: no flushing at line ends.
    S_newio_set_flush_cr_flag(opened, 0);
    stream = opened;
    owns_stream = true;
    map = nullptr;
    offset = position = 0;
    version = swap = long_size = depth = read_errno = 0;
    keep_map = in_place = false;
    int fd = S_newio_fileno(opened);
    file_size = fd >= 0 ? durable_file_size(fd) : -1;
    path = make_name(file, ev)->value.Char;
    S_newio_clearerr(opened);
    return true;
}

void object_reader::close() {
    s_mmap *m = map;
    S_newio_stream *s = owns_stream ? stream : nullptr;
    // Values used in place keep their map, and the map keeps the stream.
    bool keep = m && (keep_map || in_place);
    map = nullptr;
    stream = nullptr;
    owns_stream = false;
    if (m && !keep) {
        bool closes_stream = m->stream == s;
        no_longer_need_map(m, ev);
        S_ok_free(m, ev);
        close_released_streams(ev);
        if (closes_stream) s = nullptr;
    }
    if (s && !keep) ok_close(s, 1, ev);
}

void object_reader::use_map(s_mmap *m, long file_offset) {
    map = m;
    stream = m ? m->stream : nullptr;
    owns_stream = false;
    offset = m ? file_offset - m->offset : 0;
    file_size = m ? m->offset + static_cast<long>(m->length) : -1;
    path = m ? m->path : nullptr;
}

void object_reader::use_stream(S_newio_stream *s, const char *file) {
    stream = s;
    owns_stream = false;
    path = file ? make_name(file, ev)->value.Char : nullptr;
}

long object_reader::tell() const {
    if (map) return map->offset + offset;
    return position;
}

object_reader *current_reader() { return db_st().reader; }

const char *&db_object_name() { return db_st().object_name; }

const char *&db_header_error() { return db_st().header_error; }

// ---- the innermost reader for callers outside the folder -------------------------

S_newio_stream *open_db_file(const char *path, const char *mode, evaluator_record *ev) {
    auto in = std::make_unique<object_reader>(nullptr, ev);
    if (!in->open(path, mode)) {
        int err = errno;
        in.reset();
        errno = err;
        return nullptr;
    }
    return in.release()->stream;
}

void close_db_file(evaluator_record *) {
    // The innermost reader is the one open_db_file made: callers outside
    // the folder open and close in pairs around their reads and writes.
    std::unique_ptr<object_reader> in(db_st().reader);
    if (in) in->close();
}

// ---- damaged object files ----------------------------------------------------------

namespace {

std::string format_text(const char *format, ...) S_PRINTF(1, 2);
std::string format_text(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    return text;
}

}  // namespace

std::string damaged_object_text(const object_reader &in, object_damage damage, const char *what) {
    const char *path = in.path ? in.path : "<unknown file>";
    // The object's name where there is one, else the file's.
    const char *object = in.name ? in.name : (in.path ? in.path : "<unknown>");
    switch (damage) {
    case object_damage::header:
        return format_text("%s: %s", what, path);
    case object_damage::short_read:
        if (in.read_errno)
            return format_text("Error in reading: \"%s\" (object or file %s): %s", what, object,
                               std::strerror(in.read_errno));
        return format_text("Error in reading: \"%s\" (object or file %s)", what, object);
    case object_damage::too_deep:
        return format_text("Not an S object: components nested more than %d deep (object or file %s)",
                           DB_MAX_READ_DEPTH, in.name ? in.name : "<unknown>");
    case object_damage::byte_order:
        return format_text("Cannot attach database because file \"%s\" has wrong byte order", path);
    case object_damage::mapped_longs:
        return format_text("cannot memory map file %s: wrong size integers",
                           in.map && in.map->path ? in.map->path : "<unknown file>");
    }
    return "damaged object file";
}

void damaged_object_file(const object_reader &in, object_damage damage, const char *what,
                         evaluator_record *ev) {
    std::string text = damaged_object_text(in, damage, what);
    if (in.probe) throw image_refused{text};
    s_error_text(text.c_str(), ev);
}
