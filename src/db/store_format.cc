// The current database file and its stack of nested opens, the stream modes
// and mapping settings of database files, and the default long width.
//
// Invariant: every push of the file stack is undone by exactly one pop; the
// stack entry keeps the whole record of the outer file, so its map, offset,
// byte order and long size come back with it.
#include "db/store_format.h"
#include "db/db_state.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/durable.h"
#include "core/errors.h"
#include "io/connections.h"
#include "io/streams.h"
#include "storage/alloc.h"
#include "storage/mmap.h"
#include "storage/names.h"

db_file_record db_file = {-3, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0,
                          0,  0,       0,       0,       0,       -1, 0, 0};
const char *db_file_path = nullptr;

namespace {

std::vector<db_file_stack_entry> &file_stack() { return db_st().file_stack; }

const db_file_record empty_record = {-3, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0,
                                     0,  0,       0,       0,       0,       -1, 0, 0};



}  // namespace

// ---- the stack -----------------------------------------------------------------

void push_file_stack(evaluator_record *) {
    file_stack().push_back({db_file, db_file_path});
    long index = db_file.db_index;
    const char *name = db_file.name;
    db_file = empty_record;
    // The object being read and its database stay known to nested reads.
    db_file.db_index = index;
    db_file.name = name;
    db_file_path = nullptr;
}

void pop_file_stack(evaluator_record *) {
    auto &stack = file_stack();
    if (stack.empty()) {
        db_file.stream = nullptr;
        db_file.map = nullptr;
        db_file_path = nullptr;
        return;
    }
    db_file = stack.back().saved;
    db_file_path = stack.back().path;
    stack.pop_back();
}

S_newio_stream *open_db_file(const char *path, const char *mode, evaluator_record *ev) {
    if (!path) return nullptr;
    close_released_streams(ev);
    S_newio_stream *stream = S_newio_fopen(path, mode);
    if (!stream) return nullptr;
    set_open_file(stream);
    // Binary data: no flushing at line ends.
    S_newio_set_flush_cr_flag(stream, 0);
    push_file_stack(ev);
    db_file.stream = stream;
    db_file.map = nullptr;
    db_file.offset = 0;
    db_file.position = 0;
    int fd = S_newio_fileno(stream);
    db_file.file_size = fd >= 0 ? durable_file_size(fd) : -1;
    db_file_path = make_name(path, ev)->value.Char;
    S_newio_clearerr(stream);
    return stream;
}

void close_db_file(evaluator_record *ev) {
    s_mmap *map = db_file.map;
    S_newio_stream *stream = db_file.stream;
    // Values used in place keep their map, and the map keeps the stream.
    bool keep = map && (db_file.keep_map || db_file.in_place);
    db_file.map = nullptr;
    db_file.stream = nullptr;
    if (map && !keep) {
        bool closes_stream = map->stream == stream;
        no_longer_need_map(map, ev);
        S_ok_free(map, ev);
        close_released_streams(ev);
        if (closes_stream) stream = nullptr;
    }
    if (stream && !keep) ok_close(stream, 1, ev);
    pop_file_stack(ev);
}

db_file_guard::~db_file_guard() {
    if (!active) return;
    try {
        close_db_file(ev);
    } catch (...) {
        // A second error while unwinding from the first is dropped.
    }
}

void db_file_use_map(s_mmap *map, long file_offset, evaluator_record *) {
    db_file.map = map;
    db_file.stream = map ? map->stream : nullptr;
    db_file.offset = map ? file_offset - map->offset : 0;
    db_file.file_size = map ? map->offset + static_cast<long>(map->length) : -1;
    db_file_path = map ? map->path : nullptr;
}

long db_file_tell() {
    if (db_file.map) return db_file.map->offset + db_file.offset;
    return db_file.position;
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
    file_stack().clear();
    db_file = empty_record;
    db_file_path = nullptr;
    db_st().default_long_size = 0;
    db_st().saved = {false, 0, 0, nullptr, nullptr, false, 0};
    db_st().read_mode = "rb";
    db_st().write_mode = "wb";
}
