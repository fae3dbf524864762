// Writing stored objects: the image of one object (version 3, 4-byte longs,
// little-endian) through a buffered writer with back-patched value offsets,
// its file in a directory database (a temporary, flushed, the old version
// backed up by a link, then a rename over the name), direct objects whose
// atomic values stay mapped onto the written file, and the .Internal
// routines that assign into a chosen database.
//
// The rename is the only step that changes what the name holds, so a crash
// or an error at any point leaves the old or the new version, never a mix.
// In a task's commit a small image may instead be handed to the commit in
// memory, which writes it past its commit point from its journal's copy
// (see durable.h).
#include "db/store_format.h"
#include "db/db_state.h"
#include "db/object_reader.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "storage/storage.h"
#include "classes/classes.h"
#include "core/core.h"
#include "db/commit.h"
#include "db/dbread.h"
#include "db/dbtable.h"
#include "db/durable.h"
#include "db/filenames.h"
#include "db/frame_names.h"
#include "db/search.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"

namespace {

constexpr size_t WRITER_BUFFER = 1 << 16;
constexpr unsigned char SESSION_HEADER[DATA_HEADER_SIZE] = {0, 'S', ' ', 'V', '4', '-', 'M', 3};

}  // namespace

// A direct object whose values were mapped onto the file being written.
struct direct_part {
    s_mmap *map;
};

// The image being written, made by its caller for one image: a buffer in
// front of the descriptor; bytes before `base` are in the file, offsets are
// file offsets.  Without a descriptor (fd -1) the whole image stays in the
// buffer while it fits in `in_memory` bytes; past that the writer opens its
// file (open_file) and goes on there.  The outermost writer borrows the
// buffer kept from the last image, so that a commit of many small objects
// allocates it once.
struct image_writer {
    image_writer(int fd, S_newio_stream *stream, long base, const char *name, const char *map_path);
    ~image_writer();
    image_writer(const image_writer &) = delete;
    image_writer &operator=(const image_writer &) = delete;

    int fd;                             // file written, or -1
    S_newio_stream *stream;             // stream over fd (maps of direct parts use it)
    long base;                          // file offset of buf[0]
    std::vector<unsigned char> buf;     // bytes not yet written
    const char *name;                   // object name, for messages
    const char *map_path;               // the file maps of direct parts name
    std::vector<direct_part> directs;   // maps made on this file
    size_t in_memory = 0;               // fd -1: the most bytes kept in buf
    std::function<int()> open_file;     // fd -1: opens the file (raises on failure)
    image_writer *outer;                // the writer this one nests in
    bool spare;                         // buf is the kept buffer
    long pos() const { return base + static_cast<long>(buf.size()); }
};

image_writer::image_writer(int fd, S_newio_stream *stream, long base, const char *name, const char *map_path)
    : fd(fd), stream(stream), base(base), name(name), map_path(map_path), outer(db_st().writer),
      spare(!db_st().spare_in_use) {
    if (spare) {
        db_st().spare_in_use = true;
        buf.swap(db_st().spare_buffer);
        buf.clear();
        if (buf.capacity() == 0) buf.reserve(4096);
    }
    db_st().writer = this;
}

image_writer::~image_writer() {
    db_st().writer = outer;
    if (spare) {
        buf.clear();
        buf.swap(db_st().spare_buffer);
        db_st().spare_in_use = false;
    }
}

namespace {

[[noreturn]] void write_error(const char *name, const char *item, evaluator_record *ev) {
    s_error(ev, "Can't write object %s (%s)\n\tMaybe out of file space?", name ? name : "<unknown>", item);
}

[[noreturn]] void write_error(image_writer &w, const char *item, evaluator_record *ev) {
    write_error(w.name, item, ev);
}

// The same outside an image: the name is the innermost writer's, if any.
[[noreturn]] void write_error(const char *item, evaluator_record *ev) {
    image_writer *w = db_st().writer;
    write_error(w ? w->name : nullptr, item, ev);
}

[[noreturn]] void too_deep(const char *name, evaluator_record *ev) {
    s_error(ev, "Object \"%s\" can't be stored: its components are nested more than %d deep",
            name ? name : "<unknown>", DB_MAX_READ_DEPTH);
}

[[noreturn]] void too_large(image_writer &w, const char *item, evaluator_record *ev) {
    s_error(ev, "Can't write object %s (%s): the image would pass %ld bytes",
            w.name ? w.name : "<unknown>", item, static_cast<long>(INT32_MAX));
}

void flush_writer(image_writer &w, const char *item, evaluator_record *ev) {
    if (w.buf.empty() || w.fd < 0) return;
    if (!durable_pwrite_all(w.fd, w.buf.data(), w.buf.size(), w.base))
        write_error(w, item, ev);
    w.base += static_cast<long>(w.buf.size());
    w.buf.clear();
}

void put_bytes(image_writer &w, const void *bytes, size_t n, const char *item, evaluator_record *ev) {
    const auto *p = static_cast<const unsigned char *>(bytes);
    if (w.fd < 0) {
        if (w.buf.size() + n <= w.in_memory) {
            w.buf.insert(w.buf.end(), p, p + n);
            return;
        }
        // Too large to be kept: the file from here on.
        w.fd = w.open_file();
    }
    if (n >= WRITER_BUFFER) {
        flush_writer(w, item, ev);
        if (!durable_pwrite_all(w.fd, p, n, w.base)) write_error(w, item, ev);
        w.base += static_cast<long>(n);
        return;
    }
    if (w.buf.size() + n > WRITER_BUFFER) flush_writer(w, item, ev);
    w.buf.insert(w.buf.end(), p, p + n);
}

// A 32-bit word, little-endian.
void put_word(image_writer &w, uint32_t word, const char *item, evaluator_record *ev) {
    unsigned char b[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                          static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    put_bytes(w, b, 4, item, ev);
}

// A count or offset word: refused when it does not fit the format.
void put_count(image_writer &w, long n, const char *item, evaluator_record *ev) {
    if (n < 0 || n > INT32_MAX) too_large(w, item, ev);
    put_word(w, static_cast<uint32_t>(n), item, ev);
}

void pad_writer(image_writer &w, long k, const char *item, evaluator_record *ev) {
    static const unsigned char zeros[16] = {0};
    long r = w.pos() % k;
    if (r) put_bytes(w, zeros, static_cast<size_t>(k - r), item, ev);
}

// Elements of `size` bytes, converted to little-endian on other hosts.
void put_elements(image_writer &w, const void *values, long n, size_t size, const char *item,
                  evaluator_record *ev) {
    if (n <= 0) return;
    if constexpr (std::endian::native == std::endian::little) {
        put_bytes(w, values, static_cast<size_t>(n) * size, item, ev);
    } else {
        const auto *p = static_cast<const unsigned char *>(values);
        size_t unit = size == 16 ? 8 : size;
        std::vector<unsigned char> tmp(unit);
        for (size_t i = 0; i < static_cast<size_t>(n) * size / unit; i++) {
            for (size_t b = 0; b < unit; b++) tmp[b] = p[i * unit + unit - 1 - b];
            put_bytes(w, tmp.data(), unit, item, ev);
        }
    }
}

// Overwrites bytes already written (or still buffered) at a file offset.
void patch_bytes(image_writer &w, long offset, const void *bytes, size_t n, const char *item,
                 evaluator_record *ev) {
    if (offset >= w.base) {
        std::memcpy(w.buf.data() + (offset - w.base), bytes, n);
        return;
    }
    flush_writer(w, item, ev);
    if (!durable_pwrite_all(w.fd, bytes, n, offset)) write_error(w, item, ev);
}

bool mappable_mode(long mode) {
    return mode == S_MODE_LGL || mode == S_MODE_INT || mode == S_MODE_REAL ||
           mode == S_MODE_DOUBLE || mode == S_MODE_COMPLEX || mode == 8;
}

bool is_direct(const s_object *object) {
    return object && mappable_mode(object->mode) && !object->value.Ptr && object->length > 0;
}

bool has_direct_parts(const s_object *object, int depth = 0) {
    if (!object || depth > DB_MAX_READ_DEPTH) return false;
    if (is_direct(object)) return true;
    if (!mode_is_recursive(object->mode) || !object->value.tree) return false;
    for (long i = 0; i < object->length; i++)
        if (has_direct_parts(object->value.tree[i], depth + 1)) return true;
    return false;
}

const char *class_name_for_file(const s_object *object, evaluator_record *ev) {
    if (object->Class && object->Class->name) return object->Class->name;
    class_record *cl = token_class(object->mode, ev);
    return cl && cl->name ? cl->name : "";
}

// The values of a direct object are the file's bytes from now on.
long write_direct(image_writer &w, s_object *object, evaluator_record *ev) {
    long size = mode_size(object->mode == 8 ? S_MODE_DOUBLE : object->mode);
    if (size <= 0) size = 8;
    pad_writer(w, size, "data values", ev);
    long start = w.pos();
    long bytes = static_cast<long>(object->length) * size;
    flush_writer(w, "growing file map", ev);
    // Grow the file to the end of the region (one zero byte at its last position).
    static const unsigned char zero = 0;
    if (!durable_pwrite_all(w.fd, &zero, 1, start + bytes - 1)) write_error(w, "growing file map", ev);
    if (!w.stream) s_error(ev, "System error: null file for writing");
    db_save_map_settings(3, S_MAP_SHARED, nullptr, nullptr, 0, 0);
    long page = S_page_size();
    long map_start = start - start % page;
    s_mmap *map = alloc_mmap(static_cast<size_t>(bytes + (start - map_start)), 3, S_MAP_SHARED,
                             w.stream, S_newio_fileno(w.stream), map_start, w.map_path, ev);
    object->value.Ptr = map->address + (start - map_start);
    object->map = map;
    object->nalloc = object->length;
    w.directs.push_back({map});
    w.base = start + bytes;
    return start;
}

long write_values(image_writer &w, s_object *object, int depth, evaluator_record *ev);

long write_recursive(image_writer &w, s_object *object, int depth, evaluator_record *ev) {
    long n = object->length;
    long pos = w.pos();
    if (n <= 0) return pos;
    if (!mode_is_recursive(object->mode))
        s_error(ev, "Why are we trying to write the elements of mode \"%s\"?",
                token_name(object->mode, ev));
    if (!object->value.tree) s_error(ev, "null children ptr in put_values");
    // The object is level depth + 1 of the image, its components the next.
    if (depth + 2 > DB_MAX_READ_DEPTH) too_deep(w.name, ev);
    s_object **tree = object->value.tree;
    for (long i = 0; i < n; i++)
        if (!tree[i]) s_error(ev, "null children ptr in put_values");

    long total = 0;
    for (long i = 0; i < n; i++) {
        total += static_cast<long>(std::strlen(class_name_for_file(tree[i], ev))) + 1;
        if (total > INT32_MAX) too_large(w, "lengths", ev);
    }
    put_count(w, total, "lengths", ev);
    for (long i = 0; i < n; i++) {
        const char *cn = class_name_for_file(tree[i], ev);
        put_bytes(w, cn, std::strlen(cn) + 1, "component classes", ev);
    }
    class_record *cl = object->Class;
    if (cl && !cl->is_virtual && class_has_slots(cl)) {
        put_word(w, 0, "lengths", ev);
    } else {
        total = 0;
        for (long i = 0; i < n; i++) {
            const char *nm = tree[i]->name ? tree[i]->name : "";
            total += static_cast<long>(std::strlen(nm)) + 1;
            if (total > INT32_MAX) too_large(w, "lengths", ev);
        }
        put_count(w, total, "lengths", ev);
        for (long i = 0; i < n; i++) {
            const char *nm = tree[i]->name ? tree[i]->name : "";
            put_bytes(w, nm, std::strlen(nm) + 1, "component names", ev);
        }
    }
    if (s_check_on(ev)) rec_check(object, "writing out S object", ev);
    for (long i = 0; i < n; i++) put_word(w, static_cast<uint32_t>(tree[i]->mode), "modes & lengths", ev);
    for (long i = 0; i < n; i++)
        put_word(w, static_cast<uint32_t>(tree[i]->length), "modes & lengths", ev);
    long offsets_at = w.pos();
    std::vector<unsigned char> reserved(static_cast<size_t>(n) * 4, 0);
    put_bytes(w, reserved.data(), reserved.size(), "value ptrs", ev);
    std::vector<uint32_t> offsets(static_cast<size_t>(n));
    for (long i = 0; i < n; i++) {
        long at = write_values(w, tree[i], depth + 1, ev);
        if (at > INT32_MAX) too_large(w, "value ptrs", ev);
        offsets[static_cast<size_t>(i)] = static_cast<uint32_t>(at);
    }
    std::vector<unsigned char> packed(static_cast<size_t>(n) * 4);
    for (size_t i = 0; i < offsets.size(); i++)
        for (int b = 0; b < 4; b++) packed[i * 4 + b] = static_cast<unsigned char>(offsets[i] >> (8 * b));
    patch_bytes(w, offsets_at, packed.data(), packed.size(), "value ptrs", ev);
    return pos;
}

long write_values(image_writer &w, s_object *object, int depth, evaluator_record *ev) {
    if (s_check_on(ev)) Sanity(object, "put_values vector", ev);
    long n = object->length;
    if (is_direct(object)) return write_direct(w, object, ev);
    switch (object->mode) {
    case S_MODE_NAME: {
        const char *text = object->value.Char ? object->value.Char : "";
        long len = static_cast<long>(std::strlen(text));
        long pos = w.pos();
        put_count(w, len + 1, "lengths", ev);
        put_bytes(w, text, static_cast<size_t>(len) + 1, "name data", ev);
        return pos;
    }
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_REAL:
        pad_writer(w, 4, "data values", ev);
        break;
    case S_MODE_DOUBLE:
        pad_writer(w, 8, "data values", ev);
        break;
    case S_MODE_COMPLEX:
        pad_writer(w, 16, "data values", ev);
        break;
    case S_MODE_RAW:
        break;
    case S_MODE_CHAR: {
        long pos = w.pos();
        long total = 0;
        std::string missing;  // the positions of the missing strings
        for (long i = 0; i < n; i++) {
            const char *s = object->value.String[i];
            if (s == na_string) {
                if (!missing.empty()) missing += ' ';
                missing += std::to_string(i + 1);
                s = nullptr;
            }
            total += static_cast<long>(s ? std::strlen(s) : 0) + 1;
            if (total > INT32_MAX) too_large(w, "lengths", ev);
        }
        if (!missing.empty()) {
            total += static_cast<long>(sizeof DB_MISSING_STRINGS_MARK + missing.size() + 1);
            if (total > INT32_MAX) too_large(w, "lengths", ev);
        }
        put_count(w, total, "lengths", ev);
        for (long i = 0; i < n; i++) {
            const char *s = object->value.String[i];
            if (!s || s == na_string) s = "";
            put_bytes(w, s, std::strlen(s) + 1, "char. data", ev);
        }
        if (!missing.empty()) {
            put_bytes(w, DB_MISSING_STRINGS_MARK, sizeof DB_MISSING_STRINGS_MARK, "char. data", ev);
            put_bytes(w, missing.c_str(), missing.size() + 1, "char. data", ev);
        }
        return pos;
    }
    default:
        if (mode_is_recursive(object->mode) || n > 0) return write_recursive(w, object, depth, ev);
        return w.pos();
    }
    long pos = w.pos();
    if (n > 0) {
        if (!object->value.Ptr) s_error(ev, "null children ptr in put_values");
        long size = object->mode == S_MODE_RAW ? 1 : mode_size(object->mode);
        put_elements(w, object->value.Ptr, n, static_cast<size_t>(object->mode == S_MODE_COMPLEX ? 16 : size),
                     "data values", ev);
    }
    return pos;
}

// Writes one whole image at the writer's position.
void write_image(image_writer &w, s_object *object, evaluator_record *ev) {
    put_bytes(w, SESSION_HEADER, DATA_HEADER_SIZE, "data_header", ev);
    const char *cn = class_name_for_file(object, ev);
    long len = static_cast<long>(std::strlen(cn)) + 1;
    put_count(w, len, "class length", ev);
    put_bytes(w, cn, static_cast<size_t>(len), "class", ev);
    pad_writer(w, 4, "mode", ev);
    put_word(w, static_cast<uint32_t>(object->mode), "mode", ev);
    put_count(w, object->length, "length", ev);
    write_values(w, object, 0, ev);
}

// The restore step of the mapping settings, on every way out of a write.
struct settings_restore {
    evaluator_record *ev;
    bool active;
    ~settings_restore() {
        if (active) db_restore_map_settings(ev);
    }
};

// Writes the object into an open file at offset base; returns the end.
long write_image_to(int fd, S_newio_stream *stream, long base, s_object *object, const char *map_path,
                    evaluator_record *ev, std::vector<direct_part> *directs) {
    image_writer w(fd, stream, base, db_object_name(), map_path);
    write_image(w, object, ev);
    flush_writer(w, "flushing data", ev);
    if (directs) *directs = w.directs;
    return w.pos();
}

// Writes the object's image into *image when it fits in `room` bytes;
// otherwise into the file open_file opens, as write_image_to.  Returns the
// descriptor written, or -1 when the image is in memory.
int write_image_kept(s_object *object, size_t room, std::function<int()> open_file, std::string *image,
                     evaluator_record *ev) {
    image_writer w(-1, nullptr, 0, db_object_name(), nullptr);
    w.in_memory = room;
    w.open_file = std::move(open_file);
    write_image(w, object, ev);
    if (w.fd >= 0) {
        flush_writer(w, "flushing data", ev);
        return w.fd;
    }
    image->assign(w.buf.begin(), w.buf.end());
    return -1;
}

const char *errno_text(int err) {
    const char *t = err ? std::strerror(err) : nullptr;
    return t ? t : "<unknown errno>";
}

// The temporary of put_in_dir: removed on the way out unless it was
// renamed into place or holds the only copy of the data.
struct temp_file {
    std::string path;
    int fd = -1;
    S_newio_stream *stream = nullptr;
    bool keep = false;  // renamed, or left for the user
    bool stream_owned_by_maps = false;
    evaluator_record *ev;
    explicit temp_file(evaluator_record *e) : ev(e) {}
    ~temp_file() {
        if (stream && !stream_owned_by_maps) {
            try {
                ok_close(stream, 1, ev);
            } catch (...) {
            }
        } else if (!stream && fd >= 0) {
            durable_close(fd);
        }
        if (!keep && !path.empty()) QvUnlink(path.c_str());
    }
    temp_file(const temp_file &) = delete;
    temp_file &operator=(const temp_file &) = delete;
};

}  // namespace

// ---- images ----------------------------------------------------------------------

void check_storable_depth(const char *name, const s_object *object, evaluator_record *ev) {
    if (!object || !mode_is_recursive(object->mode)) return;
    // Depth first without recursion; a component that holds its container
    // shows as too deep instead of looping.
    std::vector<std::pair<const s_object *, long>> pending{{object, 1}};
    while (!pending.empty()) {
        auto [x, level] = pending.back();
        pending.pop_back();
        if (!x->value.tree || x->length <= 0) continue;
        if (level + 1 > DB_MAX_READ_DEPTH) too_deep(name, ev);
        for (long i = 0; i < x->length; i++) {
            const s_object *c = x->value.tree[i];
            if (c && mode_is_recursive(c->mode) && c->length > 0) pending.push_back({c, level + 1});
        }
    }
}

long put_values(s_object *object, evaluator_record *ev) {
    image_writer *w = db_st().writer;
    if (!w) s_error(ev, "System error: null file for writing");
    return write_values(*w, object, 0, ev);
}

void put_object_header(s_object *object, const char *path, evaluator_record *ev) {
    bool direct = has_direct_parts(object);
    settings_restore restore{ev, direct};
    if (direct) db_save_map_settings(-1, -1, nullptr, "w+", 0, 0);
    if (std::strcmp(path, DB_DUMMY_PATH) == 0) {
        object_reader *current = current_reader();
        S_newio_stream *stream = current ? current->stream : nullptr;
        if (!stream) s_error(ev, "System error: null file for writing");
        // The stream's own buffer goes to the file before the descriptor is used.
        long start = S_newio_ftell(stream);
        if (start < 0 || S_newio_fseek(stream, start, SEEK_SET) != 0) write_error("data_header", ev);
        long end = write_image_to(S_newio_fileno(stream), stream, start, object, current->path, ev, nullptr);
        if (S_newio_fseek(stream, end, SEEK_SET) != 0) write_error("flushing data", ev);
        return;
    }
    // The image goes to a temporary beside the file, which takes the
    // file's name only when it is whole and on the disk.
    const char *name = db_object_name() ? db_object_name() : "";
    std::string dir = durable_dirname(path), temp;
    int fd = durable_create_temp(dir, durable_temp_prefix(), &temp);
    if (fd < 0) s_error(ev, "Can't create file for assigning \"%s\" (\"%s\")", name, path);
    S_newio_stream *stream = S_newio_fdopen(fd, "w+b");
    if (!stream) {
        durable_close(fd);
        QvUnlink(temp.c_str());
        s_error(ev, "Can't create file for assigning \"%s\" (\"%s\")", name, path);
    }
    set_open_file(stream);
    std::vector<direct_part> directs;
    try {
        write_image_to(fd, stream, 0, object, make_name(temp.c_str(), ev)->value.Char, ev, &directs);
        if (!durable_sync(fd) || !durable_rename(temp, path)) write_error("flushing data", ev);
    } catch (...) {
        // The close can raise too: a guard's destructor could not let it out.
        QvUnlink(temp.c_str());
        if (directs.empty()) ok_close(stream, 1, ev);
        throw;
    }
    durable_sync_dir(dir);
    // Maps of direct parts keep the stream; they close it when released.
    if (directs.empty()) {
        ok_close(stream, 1, ev);
    } else {
        char *final_name = make_name(path, ev)->value.Char;
        for (direct_part &d : directs) d.map->path = final_name;
    }
}

const char *db_temp_name() {
    static std::string name;
    if (name.empty()) name = durable_temp_prefix() + "0";
    return name.c_str();
}

// ---- backups ---------------------------------------------------------------------------

namespace {

// The backup of the regular file at path (see S_backup_datafile).
int backup_regular_file(const char *name, db_record *record, const char *directory, const char *path,
                        evaluator_record *ev) {
    int fs_type = record ? record->fs_type : FS_UNKNOWN;
    std::string chosen;
    durable_rename_group *group = durable_rename_group::open_here();
    for (const char *backup : {"__init", "__prev"}) {
        std::string dir = std::string(directory) + "/" + backup;
        if (!(group ? group->is_directory_once(dir) : is_directory_path(dir.c_str()))) continue;
        if (std::strcmp(backup, "__init") == 0) {
            const char *file = true_file_name_x(name, -1, dir.c_str(), fs_type, TFN_LOOKUP, ev);
            if (file && *file && path_exists((dir + "/" + file).c_str())) continue;
        }
        chosen = dir;
        break;
    }
    if (chosen.empty()) return 0;
    const char *file = true_file_name_x(name, -1, chosen.c_str(), fs_type, TFN_CREATE, ev);
    if (!file || !*file) return 0;
    std::string target = chosen + "/" + file;
    errno = 0;
    if (durable_backup(path, target)) return 1;
    // The file at path is left as it was; the caller goes on without a backup.
    int err = errno;
    const char *text = err ? std::strerror(err) : nullptr;
    s_warning(ev, "Could not keep the previous version of \"%s\" in \"%s\" (errno=%d: %s)", name, chosen.c_str(),
              err, text ? text : "<Unrecognized errno>");
    return 0;
}

}  // namespace

int S_backup_datafile(const char *, const char *name, db_record *record, const char *directory,
                      const char *path, evaluator_record *ev) {
    struct stat st;
    if (QvStat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return backup_regular_file(name, record, directory, path, ev);
}

// ---- objects in directories -------------------------------------------------------------

namespace {

// The database's name table says the object is in its file, not read yet.
// A copy the table held until now (the meta data a task stored, kept in
// memory until its commit wrote it) goes at the end of the task, as one
// replaced by an assignment does.
void enter_placeholder(const char *name, long db_index, evaluator_record *ev) {
    db_record *record = db_at(db_index);
    if (db_index >= 0 && record && record->table) {
        s_object *interned = make_name(name, ev);
        auto *held = reinterpret_cast<s_object *>(name_lookup(interned, record->table, nullptr));
        if (held && !is_placeholder(held) && record->kind != DB_OBJECT) s_unhashed_add(held);
        scoped_alloc_frame in_db(record->frame, ev);
        name_enter(interned, record->table, -1, reinterpret_cast<long>(db_placeholder()), ev);
    }
}

}  // namespace

void put_in_dir(const char *name, const char *directory, s_object *object, long db_index,
                evaluator_record *ev) {
    db_object_name() = name;
    scoped_alloc_frame in_frame1(1, ev);
    const std::string dir(directory);
    dir_lock lock(dir);
    const char *file = true_file_name(name, db_index, TFN_CREATE, ev);
    if (!file || !*file) s_error(ev, "invalid file name for database path");
    std::string final_path;
    final_path.reserve(dir.size() + 1 + std::strlen(file));
    final_path.append(dir).append("/").append(file);
    // One look at the file it replaces serves the permission check and the
    // backup; in a commit, only at a name its directory holds.
    struct stat present;
    durable_rename_group *group = durable_rename_group::open_here();
    bool exists = false;
    if (group && group->may_exist(dir, file)) {
        // In a commit one call tells most files: one there that may be
        // written, or none (a commit asks this of every object).
        if (QvAccess(final_path.c_str(), 2) == 0) {
            exists = true;
            present.st_mode = S_IFREG;
        } else if (errno != ENOENT) {
            exists = QvStat(final_path.c_str(), &present) == 0;
            if (exists) s_error(ev, "Assignment error: \"%s\" exists without write permission", file);
        }
    } else if (!group) {
        exists = QvStat(final_path.c_str(), &present) == 0;
        if (exists && QvAccess(final_path.c_str(), 2) != 0)
            s_error(ev, "Assignment error: \"%s\" exists without write permission", file);
    }

    temp_file temp(ev);
    auto open_temp = [&] {
        temp.fd = durable_create_temp(dir, durable_temp_prefix(), &temp.path);
        if (temp.fd < 0)
            s_error(ev, "Can't create file for assigning \"%s\" (\"%s\")", name,
                    (std::string(directory) + "/" + db_temp_name()).c_str());
        return temp.fd;
    };
    bool direct = has_direct_parts(object);
    // A commit may take a small image in memory: no temporary, and the file
    // is written once, past the commit point.
    size_t room = group && !direct ? group->image_room(dir) : 0;
    if (room > 0) {
        std::string image;
        if (write_image_kept(object, room, open_temp, &image, ev) < 0) {
            removeAllMap(final_path.c_str());
            db_record *record = db_at(db_index);
            if (exists && S_ISREG(present.st_mode) && record && record->kind == DB_DIRECTORY)
                backup_regular_file(name, record, directory, final_path.c_str(), ev);
            group->take_image(final_path, std::move(image), exists);
            enter_placeholder(name, db_index, ev);
            return;
        }
    } else {
        open_temp();
    }
    if (direct) {
        // Only the maps of direct parts need a stream over the file.
        temp.stream = S_newio_fdopen(temp.fd, "w+b");
        if (!temp.stream)
            s_error(ev, "Can't create file for assigning \"%s\" (\"%s\")", name, temp.path.c_str());
        set_open_file(temp.stream);
    }
    settings_restore restore{ev, direct};
    if (direct) db_save_map_settings(-1, -1, nullptr, "w+", 0, 0);
    std::vector<direct_part> directs;
    if (room == 0) {
        const char *maps_file = direct ? make_name(temp.path.c_str(), ev)->value.Char : nullptr;
        write_image_to(temp.fd, temp.stream, 0, object, maps_file, ev, &directs);
    }
    temp.stream_owned_by_maps = !directs.empty();
    if (temp.stream) {
        if (!durable_sync(temp.fd)) write_error("flushing data", ev);
    } else {
        int fd = temp.fd;
        temp.fd = -1;
        if (!durable_sync_close_temp(fd, temp.path)) write_error("flushing data", ev);
    }

    removeAllMap(final_path.c_str());
    db_record *record = db_at(db_index);
    if (exists && S_ISREG(present.st_mode) && record && record->kind == DB_DIRECTORY)
        backup_regular_file(name, record, directory, final_path.c_str(), ev);
    if (!durable_rename(temp.path, final_path)) {
        int err = errno;
        temp.keep = true;
        s_error(ev,
                "Could not commit assignment of \"%s\" - Data is on file \"%s\" (rename->%d, "
                "errno=%d, strerror=%s)",
                name, temp.path.c_str(), -1, err, errno_text(err));
    }
    temp.keep = true;
    durable_sync_dir(dir);
    if (!directs.empty()) {
        char *final_name = make_name(final_path.c_str(), ev)->value.Char;
        for (direct_part &d : directs) d.map->path = final_name;
    }
    enter_placeholder(name, db_index, ev);
}

// ---- modification times ---------------------------------------------------------------

long file_mod_time(const char *name, long db_index, evaluator_record *ev) {
    db_record *record = db_at(db_index);
    if (!record || record->kind != DB_DIRECTORY || std::strcmp(name, ".Random.seed") == 0) return 0;
    const char *file = true_file_name(name, db_index, TFN_LOOKUP, ev);
    if (!file || !*file) return -1;
    std::string path = std::string(record->path) + "/" + file;
    struct stat st;
    if (QvStat(path.c_str(), &st) != 0) return -1;
    return static_cast<long>(st.st_mtime);
}

long S_file_mod_time(const char *name, long where, long meta, long *result) {
    evaluator_record *ev = S_evaluator;
    if (where < 1 || where > ev->n_search)
        s_error(ev, "'where' must be between 1 and %ld; got %ld", ev->n_search, where);
    long db;
    if (meta == 0)
        db = search_regular_db(where - 1, ev);
    else if (meta == 1)
        db = search_meta_db(where - 1, ev);
    else
        s_error(ev, "Invalid code for meta-data: %ld", meta);
    long t = file_mod_time(name, db, ev);
    if (result) *result = t;
    return t;
}

// ---- assignment entries --------------------------------------------------------------------

void put_data(const char *name, long position, s_object *object, evaluator_record *ev) {
    if (position < 0 || position > ev->n_search)
        s_error(ev, "index (%ld) for database should be betweeen 1 and %ld", position, ev->n_search);
    ensure_db_table(ev);
    long db = position ? search_regular_db(position - 1, ev) : ev->session_db;
    db_put_data(name, db, object, ev);
}

s_object *S_put(s_object *call, s_object *args, evaluator_record *ev) {
    long nargs = args ? args->length : 0;
    s_object **a = nargs ? args->value.tree : nullptr;
    const char *name = nargs >= 1 ? string_value(a[0], ev) : nullptr;
    if (!name || !*name) s_error_call(call, ev, "Empty object name");
    long purpose = 6;
    if (nargs >= 4) {
        long p = long_value(a[3], call, ev);
        if (p >= 9) s_error(ev, "internal code for database purpose (%ld) invalid, > %d", p, 8);
        if (p >= 0) purpose = p;
    }
    s_object *value = nargs >= 2 ? a[1] : blt_in_NULL;
    long index = ev->internal_index;
    if (index == 0) {
        db_list_lock lock(ev);
        long db = database_position(nargs >= 3 ? a[2] : blt_in_NULL, 0, static_cast<int>(purpose), ev);
        if (db < 0) {
            if (purpose == 1)
                s_error(ev, "no meta-data for this database; run `S CHAPTER' if there should have been");
            if (purpose == 2) s_error(ev, "invalidate database for where argument");
            s_error(ev, "invalid database for where argument");
        }
        db_put_data(name, db - 1, value, ev);
        s_object *interned = make_name(name, ev);
        if (ev->perm_assign_table && name_lookup(interned, ev->perm_assign_table, nullptr)) {
            s_object *pending = pending_assignment(interned, ev);
            name_unhash(interned, ev->perm_assign_table, ev);
            if (pending != removal_marker()) S_remove_from_frame(1, interned, ev);
        }
    } else if (index == 1) {
        upcalls().assign(make_name(name, ev), value, nullptr, 1, ev);
    } else {
        s_error(ev, "Invalid index (%ld) in .Internal to S_put", index);
    }
    return S_void;
}

s_object *db_write_default(s_object *call, s_object *args, evaluator_record *ev) {
    long nargs = args ? args->length : 0;
    if (nargs < 3) s_error(ev, "Only %ld arguments, needed three", nargs);
    s_object **a = args->value.tree;
    s_object *database = coevec(a[0], S_MODE_ANY, 0, 63, ev);
    const char *name = string_value(a[1], ev);
    s_object *object = a[2];
    if (!mode_is_recursive(database->mode)) {
        const char *path = string_value(database, ev);
        db_list_lock lock(ev);
        ensure_db_table(ev);
        long slot = db_slot_count();
        if (slot >= db_table_capacity() - 1) alloc_db_table(db_table_capacity() + 1, ev);
        db_record *record = db_at(slot);
        if (!record) s_error(ev, "internal error: no free database record");
        std::memset(record, 0, sizeof *record);
        record->kind = DB_DIRECTORY;
        record->path = make_name(path, ev)->value.Char;
        record->name = record->path;
        record->attached = database;
        record->frame = ev->alloc_frame;
        record->status = DB_READWRITE;
        record->dictionary = 1;
        record->fs_type = file_system_type(nullptr, record, ev);
        struct scratch_release {
            long slot;
            ~scratch_release() {
                if (db_record *r = db_at(slot)) r->kind = DB_UNUSED;
            }
        } release{slot};
        put_in_dir(name, path, object, slot, ev);
        return S_void;
    }
    // A list database: database$name <- object, evaluated.
    s_object *dollar = alc2(TOK_DOLLAR, database, alc_name(name, ev), ev);
    s_object *assignment = do_assign(TOK_ASSIGN, dollar, object, ev);
    (void)call;
    return upcalls().eval(assignment, ev);
}

s_object *get_direct(const char *name, s_object *where, evaluator_record *ev) {
    long db = DB_SEARCH_LIST;
    if (where && where->length > 0) db = database_position(where, 0, 0, ev) - 1;
    db_save_map_settings(3, S_MAP_SHARED, "r+", nullptr, 1, 0);
    settings_restore restore{ev, true};
    return read_data(name, 0, 1, 1, db, 0, nullptr, ev, 1);
}
