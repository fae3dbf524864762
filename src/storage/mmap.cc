// Memory-mapped and direct objects: the map parameters, the per-frame map
// tables (address -> s_mmap), the per-file lists of mapped regions, and the
// creation, copying, counting, moving and release of maps.
//
// Every live map is entered in the map table of its frame under its address;
// every map of a file is also on the chain of its descriptor, so that closing
// the file can undo all its maps and dropping the last map can close it.

#include "storage/mmap.h"

#include "core/core.h"
#include "platform/platform.h"
#include "storage/alloc.h"
#include "storage/check.h"
#include "storage/storage_state.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>


// One mapped region of a file, on the chain of its descriptor.
struct file_map {
    S_newio_stream *stream;  // stream of the file
    long frame;              // frame of the map when registered
    char *address;           // start of the region
    size_t length;           // bytes mapped
    file_map *next;          // next region of the same descriptor
};

// Stops the build if the default read type in storage_switch_record differs from S_MAP_PRIVATE,
// the value mem_init also assigns.
static_assert(storage_switch_record{}.map_read_type == S_MAP_PRIVATE);

namespace {

// Indexed by the MAP_ operation number, so the order must follow that enum: MAP_MOVE is 4 and
// picks "move map".
const char *const map_operation_names[] = {"add map", "drop map", "use map", "copy map",
                                           "move map"};

// The type word may carry other flags above its low three bits, so comparisons with S_MAP_SHARED
// or S_MAP_PRIVATE go through this mask.
inline int map_type(const s_mmap *map) { return map->type & 7; }
inline bool is_direct(const s_mmap *map) { return map->stream == nullptr; }
// The address as a number is the table key; a map whose region changes address therefore needs a
// new entry.
inline long map_key(const void *address) { return reinterpret_cast<long>(address); }
// Distance of a value pointer from the map start; computed on addresses since
// the pointer need not lie inside the map.
inline long map_offset(const void *value, const s_mmap *map) {
    // Negative when the value lies below the map start; callers test for that before they use the
    // result as an index into the region.
    return static_cast<long>(reinterpret_cast<uintptr_t>(value) -
                             reinterpret_cast<uintptr_t>(map->address));
}

// The map table of a frame, made (17 slots, in that frame) when asked.
index_table *map_table(long frame, bool make, evaluator_record *ev) {
    // With make false the result can be null, meaning that the frame has no map table yet.
    index_table *table = get_frame_map(frame, ev);
    if (!table && make) {
        table = index_table_alloc(0, 1.5, frame, ev);
        set_frame_map(frame, table, ev);
    }
    return table;
}

// Adds the map under its address in the table of map->frame. An address may be entered once per
// frame: a second entry raises an error instead of replacing the record. The slot that the failed
// lookup reports is handed to index_enter.
void enter_map(s_mmap *map, evaluator_record *ev) {
    index_table *table = map_table(map->frame, true, ev);
    int32_t slot = -1;
    if (index_lookup(map_key(map->address), table, &slot))
        s_error(ev,
                "a new memory map made at location 0x%lx  when the same location was never "
                "unmapped from frame %ld",
                static_cast<unsigned long>(map_key(map->address)), static_cast<long>(map->frame));
    index_enter(map_key(map->address), table, slot, reinterpret_cast<long>(map), ev);
}

// Looks in the table of map->frame, so the frame field must still name the table the map was
// entered in. A missing entry gives a warning and leaves the tables as they are.
void drop_map_entry(s_mmap *map, evaluator_record *ev) {
    index_table *table = map_table(map->frame, false, ev);
    if (!index_lookup(map_key(map->address), table, nullptr)) {
        s_warning(ev, "trying to unmap a map at %lx that was not in the map table",
                  static_cast<unsigned long>(map_key(map->address)));
        return;
    }
    index_unhash(map_key(map->address), table, ev);
}

// Makes fd a valid index of the chain table. The size starts at 50 and doubles until it exceeds
// fd: for fd 120 it goes 50, 100, 200. A descriptor already covered returns at once.
void grow_file_maps(int fd, evaluator_record *ev) {
    auto &st = storage_st();
    if (fd < st.file_map_count) return;
    int size = st.file_map_count ? st.file_map_count : 50;
    while (size <= fd) {
        // Doubling a larger size would overflow int.
        if (size > INT_MAX / 2) s_error(ev, "Invalid memory map file (fd == %d)", fd);
        size *= 2;
    }
    // Zeroed memory gives the new descriptors empty chains. The old table stays in place until
    // this allocation has succeeded.
    auto *grown = static_cast<file_map **>(S_ok_calloc(static_cast<size_t>(size),
                                                       sizeof(file_map *), ev));
    if (st.file_maps) {
        std::memcpy(grown, st.file_maps, static_cast<size_t>(st.file_map_count) * sizeof(file_map *));
        S_ok_free(st.file_maps, ev);
    }
    st.file_maps = grown;
    st.file_map_count = size;
}

// Puts a file map on its descriptor's chain (direct maps have none).
void register_map(s_mmap *map, evaluator_record *ev) {
    auto &st = storage_st();
    if (is_direct(map)) return;
    // Raises an error unless the map is already in its frame's table, so a map has to be recorded
    // with MAP_ADD before it is registered.
    record_map(map, MAP_USE, ev);
    int fd = map->descriptor;
    if (fd < 0) s_error(ev, "Invalid memory map file (fd == %d)", fd);
    grow_file_maps(fd, ev);
    for (file_map *f = st.file_maps[fd]; f; f = f->next) {
        // One descriptor's chain belongs to one stream; a different stream here means the
        // descriptor was reused while old regions were still chained.
        if (f->stream != map->stream)
            s_error(ev, "Internal botch: inconsistent memory map files (fd==%d)", fd);
        // Registering the same region again changes nothing, which lets s_need_map and
        // incr_map_ref call this for maps that alloc_mmap has already registered.
        if (f->address == map->address) return;
    }
    auto *f = static_cast<file_map *>(S_ok_malloc(sizeof(file_map), ev));
    *f = {map->stream, map->frame, map->address, map->length, st.file_maps[fd]};
    // New regions go to the front of the chain.
    st.file_maps[fd] = f;
}

// A failed unmapping is only a warning, so that the callers can go on to remove their records of
// the region.
void unmap_or_warn(void *address, size_t length, evaluator_record *ev) {
    if (s_unmap_region(address, length) != 0)
        s_warning(ev, "unable to unmap memory map (%s)", std::strerror(errno));
}

// The maps of a table, copied out first: releasing them edits the table.
std::vector<s_mmap *> maps_of(index_table *table) {
    std::vector<s_mmap *> maps;
    if (!table || !table->entries) return maps;
    for (int32_t i = 0; i < table->size; i++) {
        const index_entry &e = table->entries[i];
        // Key 0 marks an empty slot and INDEX_DELETED_KEY a removed one; neither holds a map
        // pointer.
        if (e.key != 0 && e.key != INDEX_DELETED_KEY)
            maps.push_back(reinterpret_cast<s_mmap *>(e.value));
    }
    return maps;
}

// An integer word, NA when the value does not fit 32 bits.
int32_t int_word(long w) {
    // The word that stands for NA is excluded too, although it fits 32 bits, so that no real value
    // turns into NA by accident of its bits.
    return w >= INT32_MIN && w <= INT32_MAX && w != static_cast<int32_t>(S_NA_WORD)
               ? static_cast<int32_t>(w)
               : static_cast<int32_t>(S_NA_WORD);
}

// A text of the current frame.
char *frame_text(const char *text, evaluator_record *ev) {
    size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(S_alloc(static_cast<long>(n), 1, ev));
    std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

// Division is used for the overflow test because the product itself could wrap. An element size of
// 0 skips the division and gives 0 bytes; on failure *bytes is left unset.
bool map_byte_count(long count, int element_size, size_t *bytes) {
    if (count < 0 || element_size < 0) return false;
    if (element_size && static_cast<unsigned long>(count) > SIZE_MAX / element_size) return false;
    *bytes = static_cast<size_t>(count) * static_cast<size_t>(element_size);
    return true;
}

// ---- native mapping under engine names ------------------------------------------

void *s_map_region(void *address, size_t length, int32_t protection, int32_t flags,
                   int descriptor, long offset) {
    // Sets errno itself, since callers report a null result through strerror(errno).
    if (descriptor < 0) {
        errno = EBADF;
        return nullptr;
    }
    // Only the sharing mode is taken from the flags, never a fixed place.
    return QvMapFile(address, length, protection, (flags & 7) == S_MAP_SHARED, descriptor, offset);
}

int s_unmap_region(void *address, size_t length) { return QvUnmapPages(address, length); }

// ---- parameters ---------------------------------------------------------------------

void mem_init() {
    // Sets all map parameters back to their defaults, including a threshold changed earlier
    // through S_mmap_ctl.
    auto &st = storage_st();
    s_switches.map_threshold = 2147483647L;
    s_switches.map_protection = QV_PAGES_READ | QV_PAGES_WRITE;
    s_switches.map_read_type = S_MAP_PRIVATE;
    st.map_granularity = QvPageSize();
}

long S_page_size(void) {
    auto &st = storage_st();
    // A granularity of 0 means mem_init has not run yet, so the first request for the page size
    // triggers it.
    if (!st.map_granularity) mem_init();
    return st.map_granularity;
}

void S_mmap_ctl(int32_t *threshold, int32_t *flag) {
    // Below 1 nothing is read or written through threshold, so the caller does not get the old
    // value either.
    if (*flag < 1) return;
    long old = s_switches.map_threshold;
    // A negative threshold with *flag >= 1 is a pure query: the setting stays and the current
    // value is returned.
    if (*threshold >= 0) s_switches.map_threshold = *threshold;
    *threshold = static_cast<int32_t>(old);
}

void pop_brk(void) {}

// ---- map tables -------------------------------------------------------------------

void record_map(s_mmap *map, int operation, evaluator_record *ev) {
    // The trace needs options(check) and a map longer than the threshold. The operation indexes
    // the name table here, before the switch, so it must be one of the five MAP_ values.
    if (ev->options && ev->options->check && static_cast<long>(map->length) > s_switches.map_threshold)
        s_diagnostic(ev, "record_map: ptr=%lx, frame=%d, \"%s\"\n",
                     static_cast<unsigned long>(map_key(map->address)),
                     static_cast<int>(map->frame), map_operation_names[operation]);
    long key = map_key(map->address);
    switch (operation) {
    case MAP_ADD:
        enter_map(map, ev);
        break;
    case MAP_DROP:
        drop_map_entry(map, ev);
        break;
    case MAP_USE:
        // MAP_USE and MAP_COPY change nothing; they verify that the map is still recorded in its
        // frame and raise an error otherwise.
        if (!index_lookup(key, map_table(map->frame, false, ev), nullptr))
            s_error(ev, "trying to use a map at %lx that was not in the map table",
                    static_cast<unsigned long>(key));
        break;
    case MAP_COPY:
        if (!index_lookup(key, map_table(map->frame, false, ev), nullptr))
            s_error(ev, "trying to copy a map at %lx that was not in the map table",
                    static_cast<unsigned long>(key));
        break;
    case MAP_MOVE:
        // The entry has to go before map->frame changes, because the frame selects the table that
        // is searched.
        drop_map_entry(map, ev);
        // A map moves only toward lower frame numbers. With the map in frame 5 and alloc_frame 2
        // it goes to table 2; with the two reversed it is entered again in its own table.
        if (ev->alloc_frame < map->frame) map->frame = ev->alloc_frame;
        enter_map(map, ev);
        break;
    default:
        break;
    }
}

// ---- making and copying maps -----------------------------------------------------------

s_mmap *alloc_mmap(size_t length, int32_t protection, int32_t type, S_newio_stream *stream,
                   int descriptor, long offset, const char *path, evaluator_record *ev) {
    auto &st = storage_st();
    int32_t kind;
    if ((type & 7) == S_MAP_PRIVATE)
        kind = S_MAP_KIND_PRIVATE;
    else if ((type & 7) == S_MAP_SHARED)
        kind = S_MAP_KIND_SHARED;
    else
        s_error(ev, "unknown memory map type %d", type);

    char *address;
    const char *shown_path = path;
    if (stream) {
        void *p = s_map_region(nullptr, length, protection, type, descriptor, offset);
        if (!p)
            s_error(ev, "mmap failed (%s) for %s", std::strerror(errno),
                    path ? path : "unspecified path");
        address = static_cast<char *>(p);
    } else {
        // For a direct map the path argument is the data address, not text, so it must not be read
        // as a string; a fixed label takes its place.
        address = const_cast<char *>(path);
        shown_path = "<direct memory map>";
    }

    // Declared outside the try block so that the handler can tell whether the record was allocated
    // and has to be freed.
    s_mmap *map = nullptr;
    try {
        map = static_cast<s_mmap *>(S_ok_calloc(1, sizeof(s_mmap), ev));
        map->stream = stream;
        map->descriptor = stream ? descriptor : -1;
        map->address = address;
        map->length = length;
        map->offset = offset;
        map->protection = protection;
        map->type = type;
        map->kind = kind;
        // The path is interned text that the record does not own, which is why releasing a map
        // frees the record alone.
        map->path = make_name(shown_path ? shown_path : "<unknown path>", ev)->value.Char;
        map->pid = static_cast<long>(QvGetpid());
        map->frame = ev->alloc_frame;
        // A new map starts as a temporary with no references; incr_map_ref counts the objects that
        // come to hold it.
        map->refCount = 0;
        map->serial = ++st.map_serial;
        map->notify = nullptr;
        record_map(map, MAP_ADD, ev);
    } catch (...) {
        // Nothing may stay mapped or allocated for a map that was not made.
        if (stream) s_unmap_region(address, length);
        if (map) S_ok_free(map, ev);
        throw;
    }
    // Comes after MAP_ADD because register_map checks the map table first. For a direct map this
    // returns without doing anything.
    register_map(map, ev);
    return map;
}

s_mmap *copy_mmap(s_mmap *map, void *value, void **new_value, long count, int element_size,
                  evaluator_record *ev) {
    // Null sends the caller to ordinary storage. That covers unmapped and direct objects, and maps
    // that are themselves copies, so copies are not chained from copies.
    if (!map || map->kind == S_MAP_KIND_COPY || is_direct(map)) return nullptr;
    // The pid stored by alloc_mmap shows whether this process made the mapping; a record inherited
    // from another process is refused.
    if (map->pid != static_cast<long>(QvGetpid()))
        s_error(ev, "Stale memory map of \"%s\" (not from current process)", map->path);
    record_map(map, MAP_COPY, ev);
    long offset = map_offset(value, map);
    // A copy of a shared object uses the same map and the same value pointer, so both objects see
    // the same bytes. No new record is made.
    if (map_type(map) == S_MAP_SHARED && offset >= 0) {
        *new_value = value;
        return map;
    }
    size_t bytes = 0;
    // The whole range must lie inside the map. The last test is written as offset <= length -
    // bytes, after bytes <= length is known, so that neither side can wrap.
    if (element_size > 0 && offset >= 0 && map_byte_count(count, element_size, &bytes) &&
        bytes <= map->length && static_cast<size_t>(offset) <= map->length - bytes) {
        if (offset % element_size != 0)
            s_error(ev, "The asserted memory-mapped value pointer is not properly aligned");
        // File offsets must be multiples of the granularity, so the new map starts r bytes early.
        // With a granularity of 4096, a map at file offset 8192 and a value 5000 bytes in, r is
        // 904: the copy maps from 12288 and its values start 904 bytes after the new address.
        long r = offset % S_page_size();
        s_mmap *copy = alloc_mmap(bytes + static_cast<size_t>(r), map->protection, map->type,
                                  map->stream, map->descriptor, map->offset + offset - r, map->path, ev);
        // alloc_mmap derives the kind from the type, so the copy mark is set afterwards; it is
        // what the first test of this function looks for.
        copy->kind = S_MAP_KIND_COPY;
        *new_value = copy->address + r;
        return copy;
    }
    s_warning(ev, "a mapped object points outside the mapped pages: map ignored");
    return nullptr;
}

s_object *s_need_map(s_object *object) {
    if (!object || !object->map) return blt_in_FALSE;
    // Raises an error if the map has left its frame's table; a region already on the chain is left
    // alone.
    register_map(object->map, S_evaluator);
    return blt_in_TRUE;
}

// ---- counting and moving --------------------------------------------------------------

void incr_map_ref(s_object *object, s_object *frame_object, evaluator_record *ev) {
    if (!object->map) s_error(ev, "internal botch, incrementing a map reference for an unmapped object");
    if (!object->frame) object->frame = frame_object;
    s_mmap *map = object->map;
    // A negative count marks a permanent map, which is not counted.
    if (map->refCount >= 0) {
        bool first = map->refCount == 0;
        map->refCount++;
        if (first) register_map(map, ev);
    }
}

int decr_map_ref(s_object *object, int release, int amount, evaluator_record *ev) {
    s_mmap *map = object->map;
    // Unmapped objects and permanent maps are left untouched and report 0.
    if (!map || map->refCount < 0) return 0;
    if (map->refCount > 0) {
        if (map->refCount < amount)
            s_error(ev,
                    "request to decrement map's references by %d when there were only %d current "
                    "references",
                    amount, map->refCount);
        map->refCount -= amount;
    }
    // A count of 0 stays 0: a temporary is released, never made permanent.
    if (map->refCount == 0 && release && !frame_is_marked(map->frame)) {
        no_longer_need_map(map, ev);
        object->map = nullptr;
        S_ok_free(map, ev);
        return 1;
    }
    return 0;
}

void move_mapped_data(s_object *object, evaluator_record *ev) {
    s_mmap *map = object->map;
    if (!map) s_error(ev, "internal botch: no map");
    if (map_type(map) != S_MAP_SHARED && map_type(map) != S_MAP_PRIVATE)
        s_error(ev, "Badly formed memory map type (%d): should be either private (%d) or shared (%d)",
                map->type, S_MAP_PRIVATE, S_MAP_SHARED);
    // Nothing happens when the map already lives in the allocation frame or a lower one.
    if (map->frame > ev->alloc_frame) {
        record_map(map, MAP_MOVE, ev);
        map->frame = ev->alloc_frame;
    }
}

// ---- releasing maps ---------------------------------------------------------------

void no_longer_need_map(s_mmap *map, evaluator_record *ev) {
    auto &st = storage_st();
    if (is_direct(map)) {
        // Direct memory belongs to compiled code, so it is not unmapped; the hook is how its owner
        // learns that the values are no longer used.
        record_map(map, MAP_DROP, ev);
        if (map->notify) map->notify(map->serial);
        return;
    }
    int fd = map->descriptor;
    if (fd < 0 || fd >= st.file_map_count) s_error(ev, "Invalid memory map file (fd == %d)", fd);
    // link points at the pointer that leads to the current region, so unlinking works the same for
    // the first region and for later ones.
    file_map **link = &st.file_maps[fd];
    for (; *link; link = &(*link)->next) {
        if ((*link)->stream != map->stream)
            s_error(ev, "internal error: invalid file for memory map (file descriptor %d)", fd);
        if ((*link)->address == map->address) break;
    }
    // The region may be off the chain already, for instance after close_file_maps; then it is
    // neither unmapped nor dropped a second time, and only the hook below runs.
    if (*link) {
        file_map *found = *link;
        *link = found->next;
        S_ok_free(found, ev);
        unmap_or_warn(map->address, map->length, ev);
        record_map(map, MAP_DROP, ev);
        // An empty chain means the file lost its last map. The stream is queued here and not
        // closed.
        if (!st.file_maps[fd]) st.released_streams.push_back(map->stream);
    }
    if (map->notify) map->notify(map->serial);
}

std::vector<S_newio_stream *> &released_map_streams() { return storage_st().released_streams; }

void close_file_maps(int descriptor, evaluator_record *ev) {
    auto &st = storage_st();
    if (descriptor < 0 || descriptor >= st.file_map_count) return;
    file_map *chain = st.file_maps[descriptor];
    // The chain is detached first, so the descriptor shows no regions while they are being
    // released.
    st.file_maps[descriptor] = nullptr;
    while (chain) {
        file_map *next = chain->next;
        unmap_or_warn(chain->address, chain->length, ev);
        // The frame number kept on the chain is used to reach a table only if it is unmarked and
        // within the range of existing frames.
        if (!frame_is_marked(chain->frame) && chain->frame >= -negative_frame_capacity() &&
            chain->frame < ev->n_storage_frames) {
            if (index_table *table = get_frame_map(chain->frame, ev))
                index_unhash(map_key(chain->address), table, ev);
        }
        // Frees the chain entry, not the s_mmap record, which objects may still point to; their
        // later release finds an empty chain.
        S_ok_free(chain, ev);
        chain = next;
    }
}

void free_local_maps(index_table *table, long frame, evaluator_record *ev) {
    // Releases every map of the frame whatever its reference count, hooks included. The caller
    // must be done with the objects that use them.
    for (s_mmap *map : maps_of(table)) {
        if (map->frame == frame) {
            no_longer_need_map(map, ev);
            S_ok_free(map, ev);
        } else {
            s_warning(ev, "internal error: map in table for frame %ld belongs to frame %ld", frame,
                      static_cast<long>(map->frame));
        }
    }
}

void removeAllMap(const char *path) {
    evaluator_record *ev = S_evaluator;
    if (!path || !ev) return;
    // The slot is read directly, so frames without a map table are skipped and none is made for
    // them. The s_mmap records are not freed here, because objects may still refer to them.
    auto release_in = [&](long frame) {
        void **slot = frame_map_slot(frame, ev);
        if (!slot || !*slot) return;
        for (s_mmap *map : maps_of(static_cast<index_table *>(*slot)))
            if (map->stream && map->path && std::strcmp(map->path, path) == 0)
                no_longer_need_map(map, ev);
    };
    // Goes through the ordinary frames from the highest down to 0, then the negative ones from -1
    // downward.
    for (long frame = ev->n_storage_frames - 1; frame >= 0; frame--) release_in(frame);
    for (long frame = -1; frame >= -negative_frame_capacity(); frame--) release_in(frame);
}

void set_map_notify(s_object *object, s_map_hook hook, evaluator_record *ev) {
    if (!object->map) s_error(ev, "can't set nofication on an unmapped object");
    // Replaces any earlier hook; null removes it.
    object->map->notify = hook;
}

void need_mapCleanup(evaluator_record *ev) {
    auto &st = storage_st();
    // Frees the chain entries and the table holding them. The regions are not unmapped and no
    // hooks run.
    for (int fd = 0; fd < st.file_map_count; fd++) {
        for (file_map *f = st.file_maps[fd]; f;) {
            // Read before the entry is freed, since the entry holds the link.
            file_map *next = f->next;
            S_ok_free(f, ev);
            f = next;
        }
    }
    if (st.file_maps) S_ok_free(st.file_maps, ev);
    st.file_maps = nullptr;
    st.file_map_count = 0;
}

// ---- direct and database-mapped objects ------------------------------------------------

s_object *s_direct_map(void *data, int32_t mode, long length, s_map_hook hook,
                       evaluator_record *ev) {
    if (!mode_is_atomic(mode))
        s_error(ev, "Only atomic modes can be mapped to memory, not \"%s\"", token_name(mode, ev));
    // A negative length is rejected by map_byte_count, and one above INT32_MAX would not fit the
    // object's 32-bit length fields.
    size_t bytes = 0;
    if (length > INT32_MAX || !map_byte_count(length, mode_size(mode), &bytes))
        s_error(ev, "Invalid length (%ld)", length);
    // Created with length 0 so that no storage is set aside for values; the pointer and both
    // lengths are then set to the caller's memory.
    s_object *object = alcvec(mode, 0, ev);
    s_mmap *map = alloc_mmap(bytes, s_switches.map_protection, S_MAP_PRIVATE, nullptr, -1, 0,
                             static_cast<const char *>(data), ev);
    object->map = map;
    object->value.Ptr = data;
    object->nalloc = static_cast<int32_t>(length);
    object->length = static_cast<int32_t>(length);
    // Set last: if an earlier step raises an error, the hook has not been installed and is not
    // called.
    map->notify = hook;
    return object;
}

s_object *unshare_direct_vector(s_object *object) {
    evaluator_record *ev = S_evaluator;
    s_mmap *map = object->map;
    if (!map || map_type(map) != S_MAP_SHARED || is_direct(map))
        s_error(ev, "object is not a shared mmapped object");
    // Maps the same file region a second time with the configured read type. Under the default,
    // S_MAP_PRIVATE, writes to the new vector stay out of the file and out of the shared object.
    s_mmap *fresh = alloc_mmap(map->length, map->protection, s_switches.map_read_type, map->stream,
                               map->descriptor, map->offset, map->path, ev);
    s_object *copy = header_to_overwrite(ev);
    copy_header(copy, object);
    // The copied frame belongs to the old object; cleared, it can be filled in by incr_map_ref
    // when the new object is stored.
    copy->frame = nullptr;
    copy->map = fresh;
    // The values keep their distance from the region start, which is not 0 when other stored data
    // precedes them.
    copy->value.Ptr = fresh->address + map_offset(object->value.Ptr, map);
    return copy;
}

int set_length_mapped(s_object *object, long length, evaluator_record *ev) {
    auto &st = storage_st();
    if (length < 0 || length > INT32_MAX)
        s_error(ev, "Invalid length specified to set_length_mapped: %ld", length);
    s_mmap *map = object->map;
    if (!map) s_error(ev, "can't use set_length_mapped: not a mapped object");
    bool shared = map_type(map) == S_MAP_SHARED && !is_direct(map);
    if (length > object->length) {
        // Private and direct maps cannot grow in place; 0 tells the caller to use other storage.
        // Shrinking and an equal length pass for any map.
        if (!shared) return 0;
        size_t added = 0;
        if (!map_byte_count(length - object->length, mode_size(object->mode), &added) ||
            added > SIZE_MAX - map->length)
            s_error(ev, "Invalid length specified to set_length_mapped: %ld", length);
        void *p = s_map_region(map->address, map->length + added, map->protection, map->type,
                               map->descriptor, map->offset);
        if (!p)
            s_error(ev, "Attempt to create a new memory map for \"%s\" failed: %s", map->path,
                    std::strerror(errno));
        // The new record carries the old one's frame, stream, type, path and
        // hook; it is registered before the old map goes, so that the file
        // stays open (the old map may be the file's last one).
        auto *fresh = static_cast<s_mmap *>(S_ok_malloc(sizeof(s_mmap), ev));
        *fresh = *map;
        // The old address was only a hint to the mapping call, so the region may now lie elsewhere
        // and the value pointer has to be rebased below.
        fresh->address = static_cast<char *>(p);
        fresh->length = map->length + added;
        fresh->serial = ++st.map_serial;
        // A permanent map stays permanent and a temporary stays temporary. A counted one starts
        // again at 1 for this object; other holders keep their references to the old map.
        fresh->refCount = map->refCount < 0 ? -1 : (map->refCount > 0 ? 1 : 0);
        fresh->notify = nullptr;
        try {
            record_map(fresh, MAP_ADD, ev);
        } catch (...) {
            s_unmap_region(p, fresh->length);
            S_ok_free(fresh, ev);
            throw;
        }
        register_map(fresh, ev);
        // Taken before decr_map_ref, which may free the old record and clear object->map.
        long distance = map_offset(object->value.Ptr, map);
        if (map->refCount >= 0) decr_map_ref(object, 1, 1, ev);
        object->map = fresh;
        object->value.Ptr = fresh->address + distance;
        // The allocated length only grows; a shrunk object keeps its old nalloc.
        if (object->nalloc < length) object->nalloc = static_cast<int32_t>(length);
    }
    object->length = static_cast<int32_t>(length);
    // The local pointer may refer to the record freed above, so it is read again from the object.
    map = object->map;
    if (shared) {
        // The stored object's length word lies just before its first element.
        long at = map_offset(object->value.Ptr, map) - static_cast<long>(sizeof(int32_t));
        // Values at the very start of the region have no room for a length word: offset 0 gives -4
        // and nothing is written, while offset 64 puts the word at byte 60.
        if (at >= 0) {
            char *word = map->address + at;
            int32_t n = static_cast<int32_t>(length);
            // Writes through the shared mapping, so the length in the file follows the object's,
            // when it shrinks as well.
            std::memcpy(word, &n, sizeof n);
        }
    }
    return 1;
}

// ---- S entries for inspection ---------------------------------------------------------

s_object *s_c_mmap(s_object *object) {
    evaluator_record *ev = S_evaluator;
    // The result is a list of two vectors, the path and six integer words; both are empty for an
    // unmapped object.
    s_object *result = alcvec(S_MODE_LIST, 2, ev);
    s_mmap *map = object ? object->map : nullptr;
    s_object *path = alcvec(S_MODE_CHAR, map ? 1 : 0, ev);
    s_object *words = alcvec(S_MODE_INT, map ? 6 : 0, ev);
    if (map) {
        path->value.String[0] = map->path;
        int32_t *w = words->value.Long;
        // Addresses usually exceed 32 bits and then show as NA.
        w[0] = int_word(map_key(map->address));
        w[1] = int_word(static_cast<long>(map->length));
        w[2] = int_word(map->offset);
        w[3] = map->protection;
        w[4] = map->type;
        w[5] = int_word(map->pid);
    }
    result->value.tree[0] = path;
    result->value.tree[1] = words;
    return result;
}

s_object *s_dump_map(s_object *all) {
    evaluator_record *ev = S_evaluator;
    bool every = logical_value(all, nullptr, ev) != 0;
    long capacity = 200, n = 0;
    s_object *result = alcvec(S_MODE_CHAR, capacity, ev);
    // Each text is copied because the formatting buffer below is reused for the next field.
    auto add = [&](const char *text) { result->value.String[n++] = frame_text(text, ev); };
    auto dump_frame = [&](long frame) {
        void **slot = frame_map_slot(frame, ev);
        if (!slot || !*slot) return;
        for (s_mmap *map : maps_of(static_cast<index_table *>(*slot))) {
            // One map takes seven strings, so room for all seven is ensured before the first. With
            // capacity 200, 28 maps fill 196 entries and the 29th doubles the vector to 400.
            if (capacity - n < 7) {
                long grown = 2 * capacity;
                s_object *bigger = alcvec(S_MODE_CHAR, grown, ev);
                std::memcpy(bigger->value.String, result->value.String,
                            static_cast<size_t>(n) * sizeof(char *));
                result = bigger;
                capacity = grown;
            }
            char text[64];
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(map->length));
            add(text);
            std::snprintf(text, sizeof text, "%ld", map->serial);
            add(text);
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(map->frame));
            add(text);
            std::snprintf(text, sizeof text, "%ld", map->offset);
            add(text);
            std::snprintf(text, sizeof text, "0x%lx",
                          static_cast<unsigned long>(map_key(map->address)));
            add(text);
            if (is_direct(map)) {
                add("direct");
                add("<Memory map>");
            } else {
                add(map->kind == S_MAP_KIND_SHARED  ? "shared"
                    : map->kind == S_MAP_KIND_COPY ? "copy"
                                                    : "private");
                // The interned path is stored without a copy, unlike the formatted texts.
                result->value.String[n++] = map->path;
            }
        }
    };
    // Frame 0 and the negative frames are left out here and listed only on request.
    for (long frame = ev->n_storage_frames - 1; frame >= 1; frame--) dump_frame(frame);
    if (every) {
        dump_frame(0);
        for (long frame = -1; frame >= -negative_frame_capacity(); frame--) dump_frame(frame);
    }
    // Trims the length to the strings written; the spare capacity stays allocated but is not part
    // of the result.
    result->length = static_cast<int32_t>(n);
    return result;
}
