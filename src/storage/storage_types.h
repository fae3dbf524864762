// The records of storage that callers name: the arena record in front of
// every piece of frame storage, the header buckets headers come from, the
// mode tables and the two mode tests every storage routine uses.  The face,
// storage/storage.h, includes it and declares the rest.
#pragma once

#include <S.h>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/core.h"

// ---- The object header as the storage layer sees it ------------------------
// The object header as the storage layer sees it: the arena record in front
// of every piece of frame storage, the header buckets headers come from, the
// mode tables and the two mode tests every storage routine uses.

struct evaluator_record;

// ---- record types -------------------------------------------------------

inline constexpr int32_t ARENA_TYPE = 265;
inline constexpr int32_t BUCKET_TYPE = 261;

// Data bytes of a standard arena; small requests are carved from these.
inline constexpr size_t STANDARD_ARENA_BYTES = 4032;
// Headers per bucket.
inline constexpr int BUCKET_SLOTS = 75;

// What an arena holds (its `why` word).
enum arena_why : int32_t {
    WHY_UNSET = 0,      // standard arenas and large S_malloc blocks
    WHY_STANDARD = 1,   // named by reports, never given by the allocator
    WHY_ATOMIC = 2,     // atomic values
    WHY_RECURSIVE = 3,  // element pointers of a recursive object
    WHY_STRINGS = 4,    // packed strings of a character vector
};

// The record in front of every piece of arena storage.  Invariants: data
// starts sizeof(S_arena) bytes after the record, 16-byte aligned; `self` is
// the word 16 bytes before the data, so a values block finds its arena from
// its first element; `frame` below FRAME_MARK_LIMIT means marked by a move.
// A block arena's data is its values block whole: the block starts at
// arena_data and its bytes in use are its size, so only a standard arena
// keeps a count of bytes handed out (at most STANDARD_ARENA_BYTES).  The
// small words share the record's first and last words, so that a small
// values block costs a 48-byte record.
struct alignas(16) S_arena {
    int32_t Type;       // ARENA_TYPE
    int32_t refCount;   // count of the values block; -1 permanent
    S_arena *next;      // newer neighbour in the frame's chain (null for the head)
    S_arena *prev;      // older neighbour
    size_t size;        // data bytes
    S_arena *self;      // points back at this record
    int32_t frame;      // owning storage frame (lowered by the move offset while marked)
    uint16_t carved;    // bytes a standard arena handed out (0 for block arenas; see arena_used)
    int8_t why;         // arena_why
    uint8_t flags;      // ARENA_* bits
};

// Bits of S_arena::flags.
enum : uint8_t {
    ARENA_ZEROED = 1,    // the data was cleared when the arena was made
    ARENA_CARVED = 2,    // a standard arena (pieces, never freed singly)
    ARENA_POOLED = 4,    // lives in the static pool
    ARENA_HOLDS = 8,     // a list block whose count holds one count of each element
    ARENA_FREED = 16,    // a block arena freed singly (its memory goes next)
    ARENA_MARKER = 32,   // a mark of the allocation pointer: holds no data
};
static_assert(sizeof(S_arena) == 48, "a small values block's record is six words");
static_assert(sizeof(S_arena) % 16 == 0, "arena data must stay 16-byte aligned");
static_assert(offsetof(S_arena, self) + 16 == sizeof(S_arena),
              "the self pointer must be the word 16 bytes before the data");
static_assert(STANDARD_ARENA_BYTES <= UINT16_MAX, "a standard arena's bytes handed out fit its count");

// Data bytes handed out: a standard arena's count, a block arena's size,
// none for a marker.
inline size_t arena_used(const S_arena *a) {
    if (a->flags & ARENA_MARKER) return 0;
    return (a->flags & ARENA_CARVED) ? a->carved : a->size;
}

inline char *arena_data(S_arena *a) { return reinterpret_cast<char *>(a) + sizeof(S_arena); }
inline const char *arena_data(const S_arena *a) { return reinterpret_cast<const char *>(a) + sizeof(S_arena); }
// The arena of a values block, read from the word 16 bytes before it.  Only
// for blocks known to have an arena; untrusted pointers go through
// storage_arena_of (alloc.h).
inline S_arena *arena_of(const void *values) {
    return *reinterpret_cast<S_arena *const *>(static_cast<const char *>(values) - 16);
}

struct header_bucket;

// One header slot.  A header's bucket is found from its address (slab
// arithmetic or the region registry), so a slot holds nothing else: a
// small object costs its 72 header bytes and its values block.
struct bucket_slot {
    s_object header;
};
static_assert(sizeof(bucket_slot) == sizeof(s_object), "a header slot is the header alone");

// A frame's source of headers.  Slots [0, used) have been handed out; freed
// headers of the bucket are chained through their `value` word.
struct header_bucket {
    int32_t Type;                     // BUCKET_TYPE
    bucket_slot slots[BUCKET_SLOTS];
    s_object *free_list;              // freed headers (Type 305)
    int32_t n_freed;                  // length of free_list
    int32_t n_used;                   // slots handed out from the start, 1..75
    header_bucket *older, *newer;     // neighbours in the frame's chain
    long frame;                       // owning storage frame
    // Older buckets of the chain that have room (a free slot or a freed
    // header), so that a full head finds the next one at once.  Kept in the
    // head bucket only; a bucket is on at most one list.
    header_bucket *with_room;
    header_bucket *next_with_room;    // link of that list
    bool listed;                      // on the with_room list of its head
};

// The inverse of an odd number modulo 2^64: for a slot size odd * 2^shift,
// an offset times the inverse, rotated right by shift, is the slot number
// when the offset is a multiple of the size, and a number beyond every slot
// (above 2^64 / size) otherwise.  Lookups divide so without a division.
constexpr uint64_t odd_inverse(uint64_t odd) {
    uint64_t inverse = odd;  // right to 3 bits; each step doubles them
    for (int i = 0; i < 5; i++) inverse *= 2 - odd * inverse;
    return inverse;
}

// The slot number of a header `at` bytes after a bucket's first slot, or a
// number of BUCKET_SLOTS or more when no slot starts there.
inline uint64_t bucket_slot_number(uint64_t at) {
    constexpr int shift = std::countr_zero(sizeof(bucket_slot));
    constexpr uint64_t odd = sizeof(bucket_slot) >> shift;
    constexpr uint64_t inverse = odd_inverse(odd);
    static_assert(odd * inverse == 1);
    return std::rotr(at * inverse, shift);
}

// ---- frame numbers and markers -----------------------------------------

inline constexpr long SESSION_FRAME = 0;
inline constexpr long SESSION_META_FRAME = -1;
inline constexpr long CONSTANT_FRAME = -2;
// As a target frame: the allocation frame; also the lowest real frame number.
inline constexpr long FRAME_MARK_LIMIT = -200002;
inline constexpr long NO_FRAME_OBJECT = -200004;
inline constexpr long UNKNOWN_FRAME_OBJECT = -200005;

inline bool frame_is_marked(long frame) { return frame < FRAME_MARK_LIMIT; }

// ---- mode tables ---------------------------------------------------------

// 1 for the modes whose objects own a values block (0..21).
inline constexpr int32_t S_vector_modes[22] = {0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
// Nonzero for the atomic modes (0..20).
inline constexpr int32_t S_atomic_types[21] = {1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

inline bool is_language_mode(long mode) { return mode >= TOK_FIRST && mode <= TOK_LAST; }

// The objects of the mode have a counted values block.
inline bool mode_has_block(long mode) {
    if (mode >= 0 && mode <= 20) return S_vector_modes[mode] == 1;
    if (mode == S_MODE_STRUCTURE) return true;
    return is_language_mode(mode) && !(token_info(mode) & TOKEN_IS_LEAF);
}

// The values block holds pointers to element headers.  The data modes
// (0..21) are answered by one bit test, the language modes by their flags.
[[gnu::always_inline]] inline bool mode_is_recursive(long mode) {
    constexpr unsigned long recursive_data_modes = (1ul << S_MODE_LIST) | (1ul << S_MODE_STRUCTURE);
    static_assert(S_MODE_STRUCTURE < TOK_FIRST);
    if (static_cast<unsigned long>(mode) <= S_MODE_STRUCTURE) return (recursive_data_modes >> mode) & 1;
    return is_language_mode(mode) && !(token_info(mode) & TOKEN_IS_LEAF);
}

// x is absent: null, S_void or of mode missing.
inline bool is_absent(const s_object *x) { return !x || x == S_void || x->mode == S_MODE_MISSING; }
// x is a NULL value: absent or of mode NULL.
inline bool is_null_value(const s_object *x) { return is_absent(x) || x->mode == S_MODE_NULL; }
// x is recursive: list, structure or a non-leaf language mode.
inline bool is_recursive(const s_object *x) { return x && mode_is_recursive(x->mode); }

inline bool mode_is_atomic(long mode) { return mode >= 0 && mode <= 20 && S_atomic_types[mode]; }

// New elements of a recursive object of the mode are S_void (not NULL).
inline bool mode_fills_void(long mode) { return (token_info(mode) & TOKEN_IS_CODE) != 0; }

// The object has values in a counted block (or a map).
inline bool has_counted_values(const s_object *obj) {
    return obj && obj->value.Ptr && mode_has_block(obj->mode);
}

// Element size in bytes of a mode (0 for modes without elements).
int mode_size(long mode);

// ---- values held in the header's own slot --------------------------------
//
// A vector of one element of four bytes (logical, integer, single) may hold
// its value in its own header instead of a values block: in the padding
// word behind `nalloc`, with `value` pointing there, so that compiled code
// reads and writes x->value.Long[0] as ever.  Such a vector has no arena:
// the count of its value lives in the padding word behind `length`, and
// the word behind `Type` holds the mark of a move in progress (0, or its
// storage frame lowered by the move offset, as an arena's frame is
// marked).  Its storage frame is the frame of its header's bucket, and its
// `nalloc` is 1: growing it gives it a values block.
//
// Only its own header ever points at such a value.  A header copied from
// it takes a copy of the value, its count and its mark (copy_header), so
// that freeing, reusing or moving one header never strands another, and
// an element list holding it is all it costs: 72 bytes and a pointer.

inline constexpr size_t SLOT_VALUE_OFFSET = offsetof(s_object, nalloc) + sizeof(int32_t);
inline constexpr size_t SLOT_COUNT_OFFSET = offsetof(s_object, length) + sizeof(int32_t);
inline constexpr size_t SLOT_MARK_OFFSET = offsetof(s_object, Type) + sizeof(int32_t);
static_assert(offsetof(s_object, Class) == SLOT_VALUE_OFFSET + 4 && offsetof(s_object, map) == SLOT_COUNT_OFFSET + 4 &&
                  offsetof(s_object, name) == SLOT_MARK_OFFSET + 4,
              "the slot's value, count and mark words are the header's padding");

// The modes whose one element fits the slot: logical, integer and single.
inline bool slot_value_mode(long mode) {
    return mode == S_MODE_LGL || mode == S_MODE_INT || mode == S_MODE_REAL;
}
inline void *slot_value_address(const s_object *x) {
    return const_cast<char *>(reinterpret_cast<const char *>(x)) + SLOT_VALUE_OFFSET;
}
// x holds its value in its own slot.
[[gnu::always_inline]] inline bool has_slot_value(const s_object *x) {
    return x->value.Ptr == slot_value_address(x);
}
inline int32_t &slot_count(s_object *x) {
    return *reinterpret_cast<int32_t *>(reinterpret_cast<char *>(x) + SLOT_COUNT_OFFSET);
}
inline int32_t slot_count(const s_object *x) {
    return *reinterpret_cast<const int32_t *>(reinterpret_cast<const char *>(x) + SLOT_COUNT_OFFSET);
}
inline int32_t &slot_mark(s_object *x) {
    return *reinterpret_cast<int32_t *>(reinterpret_cast<char *>(x) + SLOT_MARK_OFFSET);
}
inline int32_t slot_mark(const s_object *x) {
    return *reinterpret_cast<const int32_t *>(reinterpret_cast<const char *>(x) + SLOT_MARK_OFFSET);
}
// The three slot words of `from` written into `to` (the padding is not
// copied by an assignment of the header), `to` pointing at its own value.
inline void copy_slot_words(s_object *to, const s_object *from) {
    to->value.Ptr = slot_value_address(to);
    std::memcpy(slot_value_address(to), slot_value_address(from), sizeof(int32_t));
    slot_count(to) = slot_count(from);
    slot_mark(to) = slot_mark(from);
}
// *to = *from, for every header copy: a value held in `from`'s slot is
// copied into `to`'s.
[[gnu::always_inline]] inline void copy_header(s_object *to, const s_object *from) {
    *to = *from;
    if (has_slot_value(from)) copy_slot_words(to, from);
}
// a and b hold their values in their own slots, the same bytes: what one
// shared block is to two headers of ordinary vectors.
inline bool same_slot_values(const s_object *a, const s_object *b) {
    return has_slot_value(a) && has_slot_value(b) &&
           std::memcmp(slot_value_address(a), slot_value_address(b), sizeof(int32_t)) == 0;
}
// Makes x (a fresh header with mode, class and name set) hold one element
// in its own slot, the value cleared and counted by nothing.
inline void start_slot_value(s_object *x) {
    x->value.Ptr = slot_value_address(x);
    std::memset(slot_value_address(x), 0, sizeof(int32_t));
    slot_count(x) = 0;
    slot_mark(x) = 0;
    x->nalloc = 1;
    x->length = 1;
}
