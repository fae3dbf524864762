// The readers of object files, the stream modes and mapping settings of
// database files, and the default long width.
//
// Invariant: the innermost reader is the one made last that is still in
// scope; a reader that goes takes itself out of the chain, so the reader it
// nested in is untouched and innermost again.
#include "db/store_format.h"
#include "db/db_state.h"
#include "db/object_reader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "db/durable.h"
#include "core/errors.h"
#include "io/connections.h"
#include "io/streams.h"
#include "storage/alloc.h"
#include "storage/mmap.h"
#include "storage/names.h"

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

// ---- modes and mapping settings ------------------------------------------------------

const char *db_read_mode() { return db_st().read_mode; }

void db_save_map_settings(int32_t protection, int32_t type, const char *new_read,
                          const char *new_write, int set_threshold, long threshold) {
    if (!db_st().saved.present) {
        db_st().saved = {true,       s_switches.map_protection, s_switches.map_read_type, db_st().read_mode,
                 db_st().write_mode, false,            s_switches.map_threshold};
    }
    if (protection >= 0) s_switches.map_protection = protection;
    if (type >= 0) s_switches.map_read_type = type;
    if (new_read) db_st().read_mode = new_read;
    if (new_write) db_st().write_mode = new_write;
    if (set_threshold) {
        if (!db_st().saved.threshold_saved) {
            db_st().saved.threshold_saved = true;
            db_st().saved.threshold = s_switches.map_threshold;
        }
        s_switches.map_threshold = threshold;
    }
}

void db_restore_map_settings(evaluator_record *) {
    if (!db_st().saved.present) return;
    s_switches.map_protection = db_st().saved.protection;
    s_switches.map_read_type = db_st().saved.type;
    db_st().read_mode = db_st().saved.read_mode;
    db_st().write_mode = db_st().saved.write_mode;
    if (db_st().saved.threshold_saved) s_switches.map_threshold = db_st().saved.threshold;
    db_st().saved = {false, 0, 0, nullptr, nullptr, false, 0};
}

// ---- the default long width -----------------------------------------------------------

long s_default_sizeofLongInFile(int32_t *size) {
    evaluator_record *ev = S_evaluator;
    if (db_st().default_long_size == 0) {
        db_st().default_long_size = 4;
        if (const char *text = std::getenv("S_SIZEOFLONGINFILE")) {
            char *end = nullptr;
            long n = std::strtol(text, &end, 10);
            if (end != text && (n == 4 || n == 8) && *end == '\0')
                db_st().default_long_size = n;
            else if (ev)
                s_warning(ev, "S_SIZEOFLONGINFILE is not 4 or 8, ignored");
        }
    }
    if (size) {
        int32_t wanted = *size;
        *size = static_cast<int32_t>(db_st().default_long_size);
        if (wanted == 4 || wanted == 8)
            db_st().default_long_size = wanted;
        else if (ev)
            s_warning(ev, "must be 4 or 8 bytes/long");
    }
    return db_st().default_long_size;
}

void store_format_init() { s_default_sizeofLongInFile(nullptr); }

void store_formatCleanup() {
    db_st().reader = nullptr;
    db_st().object_name = nullptr;
    db_st().header_error = nullptr;
    db_st().default_long_size = 0;
    db_st().saved = {false, 0, 0, nullptr, nullptr, false, 0};
    db_st().read_mode = "rb";
    db_st().write_mode = "wb";
}
