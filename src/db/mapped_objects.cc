// Vectors stored in a database and left mapped onto their stored values:
// the S entries direct_vector and get_s_data.  The maps themselves are
// storage's (storage/mmap.h); this layer writes the object and maps it.
#include "db/mapped_objects.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "db/search.h"
#include "db/store_format.h"
#include "io/io.h"
#include "storage/storage.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

// A null evaluator, or one without its own error stream, falls back to S_newio_stderr, so callers
// need not test ev first.
S_newio_stream *message_stream(evaluator_record *ev) {
    return ev && ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
}

void print_line(const char *text, evaluator_record *ev) {
    S_newio_stream *out = message_stream(ev);
    print_message(text, 0, out, ev);
    S_newio_fputs("\n", out);
}

// A header stored under name in the database at position where, which the
// database layer writes and leaves mapped onto the stored values.
s_object *mapped_db_object(const char *name, long mode, long length, long where,
                           evaluator_record *ev) {
    // Character mode is refused here even where it counts as atomic. The refusal is a printed
    // message and a null result, not an error, so both callers test the object before touching its
    // map.
    if (!mode_is_atomic(mode) || mode == S_MODE_CHAR) {
        std::string text = "Only non-pointer modes can be mmaped, not \"";
        text += token_name(mode, ev);
        text += "\"";
        print_line(text.c_str(), ev);
        return nullptr;
    }
    // Allocated with length 0, so no room is asked for values; the real length is then set by hand
    // and the value pointer cleared before put_data. The casts to int32_t rely on the callers
    // having checked length against INT32_MAX.
    s_object *object = alcvec(mode, 0, ev);
    object->nalloc = static_cast<int32_t>(length);
    object->length = static_cast<int32_t>(length);
    object->value.Ptr = nullptr;
    put_data(name, where, object, ev);
    set_precious(object, ev->cur_frame_obj, ev);
    return object;
}

}  // namespace

s_object *direct_vector(s_object *file, s_object *length, s_object *data, s_object *share,
                        s_object *where) {
    evaluator_record *ev = S_evaluator;
    long n = long_value(length, nullptr, ev);
    if (n < 0 || n > INT32_MAX) s_error(ev, "Invalid length (%ld)", n);
    long mode = data->mode;
    if (!mode_is_atomic(mode))
        s_error(ev, "Only atomic modes can be mapped to memory, not \"%s\"", token_name(mode, ev));
    int element_size = mode_size(mode);
    long position = search_position(where, 0, ev);
    if (position < 1) s_error(ev, "invalid database for memory mapped object");
    size_t bytes = 0;
    if (!map_byte_count(n, element_size, &bytes)) s_error(ev, "Invalid length (%ld)", n);
    const char *name = string_value(file, ev);

    s_object *object;
    // The threshold is compared with the size in bytes, not with the element count.
    bool mapped = static_cast<long>(bytes) >= s_switches.map_threshold;
    if (mapped) {
        object = mapped_db_object(name, mode, n, position, ev);
        if (!object) return object;
        // The map is moved only when share is true and it belongs to a frame other than the
        // current allocation frame.
        if (logical_value(share, nullptr, ev) && object->map &&
            object->map->frame != ev->alloc_frame)
            record_map(object->map, MAP_MOVE, ev);
    } else {
        s_warning(ev, "Object will not be memory mapped (%ld bytes, less than %ld)",
                  static_cast<long>(bytes), s_switches.map_threshold);
        // This vector gets its full length now and is stored after the fill, while a mapped one is
        // stored first and filled through its value pointer.
        object = alcvec(mode, n, ev);
    }

    // The data's bytes repeated: copy once, then double the filled prefix.
    size_t source = 0;
    map_byte_count(data->length, element_size, &source);
    auto *to = static_cast<char *>(object->value.Ptr);
    // With empty data or a zero length nothing is copied, which also keeps the loop from running
    // with a step of 0.
    if (to && bytes && source && data->value.Ptr) {
        size_t filled = source < bytes ? source : bytes;
        std::memcpy(to, data->value.Ptr, filled);
        while (filled < bytes) {
            // The step never exceeds the filled prefix, so source and target cannot overlap. With
            // 3 source bytes and 10 wanted, filled goes 3, 6, 10, the last step being cut to 4.
            size_t step = filled < bytes - filled ? filled : bytes - filled;
            std::memcpy(to + filled, to, step);
            filled += step;
        }
    }
    if (!mapped) put_data(name, 1, object, ev);
    return object;
}

s_object *get_s_data(const char *name, const char *mode_name, long length, long where,
                     long frame, evaluator_record *ev) {
    long mode = mode_lookup(mode_name, ev);
    if (mode == TOK_UNKNOWN) {
        std::string text = "Mode \"";
        text += mode_name;
        text += "\" unknown";
        print_line(text.c_str(), ev);
        return nullptr;
    }
    if (length < 0 || length > INT32_MAX) s_error(ev, "Invalid length (%ld)", length);
    // The header is allocated in the caller's frame; a map recorded under a different frame is
    // moved below to match.
    scoped_alloc_frame in(frame, ev);
    s_object *object = mapped_db_object(name, mode, length, where, ev);
    if (object && object->map && object->map->frame != frame) record_map(object->map, MAP_MOVE, ev);
    return object;
}

