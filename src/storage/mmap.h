// Memory-mapped and direct objects.
//
// Owns the s_mmap record, the map parameters, the per-frame map tables and
// per-file lists of mapped regions, and the creation, copying, moving and
// release of maps, with the S entries that expose them.
#pragma once

#include "storage/tables.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct S_newio_stream;

// Release hook of a map, called with its serial when the map is dropped.
typedef void (*s_map_hook)(long serial);

// Map types (the low three bits of type) and kinds.
enum {
    S_MAP_SHARED = 1,   // changes reach the file
    S_MAP_PRIVATE = 2,  // copy on write
    S_MAP_KIND_PRIVATE = 0,
    S_MAP_KIND_SHARED = 1,
    S_MAP_KIND_COPY = 2,  // made by copy_mmap
};

// Record operations of record_map.
enum { MAP_ADD = 0, MAP_DROP = 1, MAP_USE = 2, MAP_COPY = 3, MAP_MOVE = 4 };

// The values of a mapped or direct object.  A direct map has a null stream
// and its address is memory owned by compiled code.  The frame is lowered by
// the move offset while a move marks the map (frames below -200002).
struct s_mmap {
    S_newio_stream *stream;  // stream of the mapped file; null for a direct map
    int32_t descriptor;      // the stream's file descriptor; -1 for a direct map
    char *address;           // first byte of the region
    size_t length;           // bytes mapped
    long offset;             // file offset of the region
    int32_t protection;      // protection flags of the mapping
    int32_t type;            // low three bits: S_MAP_SHARED or S_MAP_PRIVATE
    int32_t kind;            // S_MAP_KIND_*
    char *path;              // interned path, "<direct memory map>" or "<unknown path>"
    long pid;                // process that made the map
    int32_t frame;           // storage frame owning the map (32 bits, as an arena's)
    int32_t refCount;        // reference count of the values; -1 permanent
    long serial;             // from a counter increased per map
    s_map_hook notify;       // release hook, or null
};

// Map parameters (mem_init): s_switches.map_threshold, map_protection and
// map_read_type (storage/switches.h).

extern "C" {
// When *flag >= 1 a nonnegative *threshold becomes the map threshold; the
// old threshold comes back through threshold.
S_EXPORT void S_mmap_ctl(int32_t *threshold, int32_t *flag);
// Wraps memory owned by compiled code as a vector of an atomic mode.
S_EXPORT s_object *s_direct_map(void *data, int32_t mode, long length, s_map_hook hook,
                                evaluator_record *ev);
// S entries.
S_EXPORT s_object *s_need_map(s_object *object);
S_EXPORT s_object *unshare_direct_vector(s_object *object);
S_EXPORT s_object *s_c_mmap(s_object *object);
S_EXPORT s_object *s_dump_map(s_object *all);
S_EXPORT void pop_brk(void);
// The allocation granularity of the platform (map offsets are multiples of it).
S_EXPORT long S_page_size(void);
}

void mem_init();

// count elements of element_size bytes in *bytes; false when negative or
// beyond size_t.
bool map_byte_count(long count, int element_size, size_t *bytes);

// Maps length bytes of the stream's file, open on descriptor, at offset.
// For a direct map the stream is null and path carries the memory address.
s_mmap *alloc_mmap(size_t length, int32_t protection, int32_t type, S_newio_stream *stream,
                   int descriptor, long offset, const char *path, evaluator_record *ev);
// The map for a copy of count elements starting at value, or null when the
// copy must take ordinary storage; *new_value gets the copy's value pointer.
s_mmap *copy_mmap(s_mmap *map, void *value, void **new_value, long count, int element_size,
                  evaluator_record *ev);
void record_map(s_mmap *map, int operation, evaluator_record *ev);
void incr_map_ref(s_object *object, s_object *frame_object, evaluator_record *ev);
// 1 when the map was released (object's map cleared), else 0.
int decr_map_ref(s_object *object, int release, int amount, evaluator_record *ev);
void move_mapped_data(s_object *object, evaluator_record *ev);
// Unmaps a map's region and drops its records.  When the last map of a
// file goes, its stream is entered in released_map_streams for the I/O
// layer to close.
void no_longer_need_map(s_mmap *map, evaluator_record *ev);
// The streams whose file lost its last map, oldest first.  Storage does not
// close streams (they are the I/O layer's): it keeps them here, and the I/O
// layer closes them at points of its own (close_released_streams in
// io/connections.h), unless the descriptor is held elsewhere.
std::vector<S_newio_stream *> &released_map_streams();
void close_file_maps(int descriptor, evaluator_record *ev);
void free_local_maps(index_table *table, long frame, evaluator_record *ev);
void removeAllMap(const char *path);
void set_map_notify(s_object *object, s_map_hook hook, evaluator_record *ev);
// 1 when done, 0 for a private map that would have to grow.
int set_length_mapped(s_object *object, long length, evaluator_record *ev);

// The engine's mapping calls over the native ones: the mapped address, or
// null on failure (errno set); s_unmap_region gives 0 or -1 (errno set).
void *s_map_region(void *address, size_t length, int32_t protection, int32_t flags,
                   int descriptor, long offset);
int s_unmap_region(void *address, size_t length);

void need_mapCleanup(evaluator_record *ev);
