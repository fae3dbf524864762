// The open hashing that name tables and index tables share: the probe by
// size/2 steps from a start slot, the size of a new table, growth and the
// rebuild that drops deleted slots.  A table type has the fields entries,
// size, count, load, frame and deleted; its entry type is told apart by the
// two predicates of Slots:
//   static bool empty(const Entry &);    // never used
//   static bool deleted(const Entry &);  // used once, free again
// Invariant kept by the callers of rebuild_if_needed: (count + 1) * load <=
// size after each entry, and deleted <= size / 4.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/open_hash.h is private to src/storage/: include storage/storage.h"
#endif

#include "core/core.h"
#include "storage/names.h"

#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace open_hash {

// Largest slot count of a table: doubling it must stay a 32-bit count.
inline constexpr int32_t MAX_SLOTS = INT32_MAX / 2;
inline constexpr int32_t MIN_SLOTS = 17;

// The entry's value when match(entry) holds for an entry on the probe path
// from start; 0 when the path reaches an empty slot or comes round.  *slot
// (when given) becomes the matching slot, or the first deleted slot on the
// path, or the empty slot that ended it.  On a full cycle *slot is left
// alone, or set to the first deleted slot when full_gives_deleted.
template <class Slots, class Table, class Match>
long probe(Table *table, int32_t start, int32_t *slot, bool full_gives_deleted, Match match) {
    int32_t size = table->size;
    int32_t step = size / 2;
    int32_t s = start;
    int32_t first_deleted = -1;
    do {
        auto &e = table->entries[s];
        if (Slots::empty(e)) {
            if (slot) *slot = first_deleted >= 0 ? first_deleted : s;
            return 0;
        }
        if (Slots::deleted(e)) {
            if (first_deleted < 0) first_deleted = s;
        } else if (match(e)) {
            if (slot) *slot = s;
            return e.value;
        }
        s += step;  // s and step are below size: one subtraction wraps it
        if (s >= size) s -= size;
    } while (s != start);
    if (slot && full_gives_deleted) *slot = first_deleted;
    return 0;
}

// Slots of a new table for n entries at the load factor: n < 0 exactly -n,
// n = 0 the least size, else the prime at or above n * load * 1.2 but at
// least min_slots.
inline int32_t initial_size(long n, double load, int32_t min_slots, evaluator_record *ev) {
    if (n < 0) {
        if (n < -static_cast<long>(MAX_SLOTS)) s_error(ev, "Unable to obtain requested dynamic memory");
        return static_cast<int32_t>(-n);
    }
    if (n == 0) return MIN_SLOTS;
    double want = static_cast<double>(n) * load * 1.2;
    if (want > MAX_SLOTS) s_error(ev, "Unable to obtain requested dynamic memory");
    int32_t size = static_cast<int32_t>(want);
    if (size < min_slots) return min_slots;
    nprime(&size);
    return size;
}

// The size after growth: the prime at or above twice the size.
inline int32_t grown_size(int32_t size, evaluator_record *ev) {
    if (size <= 0) return MIN_SLOTS;
    if (size > MAX_SLOTS) s_error(ev, "Unable to obtain requested dynamic memory");
    int32_t n = 2 * size;
    nprime(&n);
    return n;
}

// Sets a table's slot count, with the remainder's magic of a table that
// keeps one (name tables).
template <class Table>
inline void set_size(Table &table, int32_t size) {
    table.size = size;
    if constexpr (requires { table.size_magic; }) table.size_magic = remainder_magic(size);
}

// A new empty table in storage frame `frame` (-2: the long-lived heap).
template <class Table>
Table *alloc(long n, double load, int32_t min_slots, long frame, evaluator_record *ev) {
    if (load < 1.0) load = 1.5;
    int32_t size = initial_size(n, load, min_slots, ev);
    auto *table = static_cast<Table *>(table_storage(frame, 1, sizeof(Table), ev));
    using Entry = std::remove_pointer_t<decltype(table->entries)>;
    table->entries = static_cast<Entry *>(
        table_storage(frame, static_cast<size_t>(size), sizeof(Entry), ev));
    set_size(*table, size);
    table->count = 0;
    table->load = load;
    table->frame = frame;
    table->deleted = 0;
    return table;
}

// Re-enters every live entry into new_size slots; free_slot(next, entry)
// gives the slot of the entry in the new table, or -1.  A size that is not
// prime may lack a full probe cycle: then a grown prime size is taken.
template <class Slots, class Table, class FreeSlot>
void rebuild(Table *table, int32_t new_size, FreeSlot free_slot, evaluator_record *ev) {
    auto *old = table->entries;
    using Entry = std::remove_pointer_t<decltype(old)>;
    int32_t old_size = table->size;
    for (;;) {
        auto *fresh = static_cast<Entry *>(
            table_storage(table->frame, static_cast<size_t>(new_size), sizeof(Entry), ev));
        Table next = *table;
        next.entries = fresh;
        set_size(next, new_size);
        next.count = 0;
        next.deleted = 0;
        bool placed = true;
        for (int32_t i = 0; old && i < old_size && placed; i++) {
            if (Slots::empty(old[i]) || Slots::deleted(old[i])) continue;
            int32_t slot = free_slot(next, old[i]);
            if (slot < 0) {
                placed = false;
                break;
            }
            fresh[slot] = old[i];
            next.count++;
        }
        if (placed) {
            // count is the number of live entries: a rebuild keeps every one.
            assert(next.count == table->count);
            *table = next;
            break;
        }
        free_table_storage(fresh, table->frame, static_cast<size_t>(new_size) * sizeof(Entry), ev);
        new_size = grown_size(new_size, ev);
    }
    free_table_storage(old, table->frame, static_cast<size_t>(old_size) * sizeof(Entry), ev);
}

// Rebuilds a table that is too full (grown) or holds too many deleted slots
// (same size); 1 when it did.
template <class Slots, class Table, class FreeSlot>
int rebuild_if_needed(Table *table, FreeSlot free_slot, evaluator_record *ev) {
    int32_t new_size;
    if ((table->count + 1) * table->load > table->size)
        new_size = grown_size(table->size, ev);
    else if (table->deleted > table->size / 4)
        new_size = table->size;
    else
        return 0;
    rebuild<Slots>(table, new_size, free_slot, ev);
    assert(table->deleted == 0 && table->count < table->size);
    return 1;
}

}  // namespace open_hash
