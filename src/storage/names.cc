// Interned names and name tables: the name chunks and the global name table,
// charmash, prime sizes, and lookup, entry, removal, growth and iteration of
// name_table.
//
// Interned name objects live in chunks of header-sized slots taken from the
// long-lived heap: one slot for the header, then the text (with its zero) in
// the following slots.  A name's nalloc holds its hash, its value its text.

#include "storage/names.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/alloc.h"
#include "storage/open_hash.h"
#include "storage/storage_state.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Marks deleted slots; never a real name (its value is null), never written.
const s_object unhashed_marker = {};

}  // namespace

// Ascending primes closed by a 0 that ends the scan in best_length. The last real entry, index
// 149, is 911 and caps the scratch buffer there, so a new prime means changing both the array size
// and that index.
const int32_t name_table_primes[151] = {
    17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,  67,  71,  73,  79,  83,  89,
    97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173, 179, 181,
    191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251, 257, 263, 269, 271, 277, 281,
    283, 293, 307, 311, 313, 317, 331, 337, 347, 349, 353, 359, 367, 373, 379, 383, 389, 397,
    401, 409, 419, 421, 431, 433, 439, 443, 449, 457, 461, 463, 467, 479, 487, 491, 499, 503,
    509, 521, 523, 541, 547, 557, 563, 569, 571, 577, 587, 593, 599, 601, 607, 613, 617, 619,
    631, 641, 643, 647, 653, 659, 661, 673, 677, 683, 691, 701, 709, 719, 727, 733, 739, 743,
    751, 757, 761, 769, 773, 787, 797, 809, 811, 821, 823, 827, 829, 839, 853, 857, 859, 863,
    877, 881, 883, 887, 907, 911, 0};

name_table *global_name_table() { return storage_st().names.global_table; }

s_object *get_unhashedMarker() { return const_cast<s_object *>(&unhashed_marker); }

// ---- the hash and the primes ------------------------------------------------

int32_t charmash(const char *text) {
    // Each byte is xored in at a moving shift. For "ab": 97 << 0 gives 97, then 98 << 7 is 12544,
    // and 97 ^ 12544 = 12641.
    uint32_t h = 0;
    unsigned s = 0;
    // A null text hashes to 0, the same as "".
    if (!text) return 0;
    for (const char *p = text; *p; p++) {
        // The byte as a signed char: bytes above 127 are negative and their
        // sign bits reach the high end of the word.
        uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        h ^= c << s;
        // The sign bit is cleared after each byte, except that 0x80000000 is its own negation. The
        // result is therefore never -1, which lets text_lookup use -1 for "not computed yet".
        if (h & 0x80000000u) h = 0u - h;  // two's complement negation in 32 bits
        s += 7;
        // Keeps the whole byte inside the word: the shifts run 0, 7, 14, 21, then 28 + 8 = 36
        // wraps to 4, followed by 11, 18 and 1.
        if (s + 8 > 32) s = (s + 8) % 32;
    }
    return static_cast<int32_t>(h);
}

// Raises *n to the smallest prime not below it, by trial division with odd divisors. 8 becomes 9,
// which 3 divides, then 11. Values up to 3, including zero and negatives, stay as they are.
void nprime(int32_t *n) {
    if (*n <= 3) return;
    int64_t c = *n;
    if (c % 2 == 0) c++;
    for (;; c += 2) {
        // The added 0.5 guards against a root rounded just below a whole number, which would miss
        // the divisor of a square such as 9 = 3 x 3.
        int64_t limit = static_cast<int64_t>(std::sqrt(static_cast<double>(c)) + 0.5);
        bool prime = true;
        for (int64_t d = 3; d <= limit; d += 2) {
            if (c % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime) break;
    }
    // INT32_MAX is prime, so c never passes it for a 32-bit n.
    *n = static_cast<int32_t>(c);
}

// ---- storage of tables ------------------------------------------------------

// Cleared storage for count records of size bytes: the table's frame, or the
// long-lived heap for frame -2.
void *table_storage(long frame, size_t count, size_t size, evaluator_record *ev) {
    // A request for no records still gets room for one.
    if (count == 0) count = 1;
    // Checked by division, because count * size could wrap round before it was compared.
    if (count > SIZE_MAX / size) s_error(ev, "Unable to obtain requested dynamic memory");
    if (frame == CONSTANT_FRAME) return S_ok_calloc(count, size, ev);
    scoped_alloc_frame in(frame, ev);
    return S_alloc(static_cast<long>(count), static_cast<long>(size), ev);
}

// True when a frame block of these bytes got an arena of its own (S_malloc
// gives one above options("scrap") or above a standard arena).
bool has_own_arena(size_t bytes, evaluator_record *ev) {
    // Blocks are rounded up to 16 bytes before the comparison. With the fallback limit of 500, a
    // request of 496 stays 496 and shares an arena, while 497 becomes 512 and counts as having its
    // own.
    size_t rounded = (bytes + 15) & ~static_cast<size_t>(15);
    long scrap = (ev && ev->options) ? ev->options->scrap : 500;
    return rounded > static_cast<size_t>(scrap) || rounded > STANDARD_ARENA_BYTES;
}

// The size alone decides how a frame block is treated, so bytes has to be the size it was
// allocated with. A block without an arena of its own is left where it is, since its arena also
// holds other data.
void free_table_storage(void *block, long frame, size_t bytes, evaluator_record *ev) {
    if (!block) return;
    if (frame == CONSTANT_FRAME)
        S_ok_free(block, ev);
    else if (has_own_arena(bytes, ev))
        free_block(block, ev);
}

namespace {

// Empty and deleted slots of a name table.
struct name_slots {
    // Zero-filled storage is thus a table of empty slots, which name_table_clear relies on.
    static bool empty(const name_entry &e) { return !e.name; }
    // A deleted slot is told by the marker's address. Its contents are never looked at, so it must
    // be tested before anything follows value.Char, which is null in the marker.
    static bool deleted(const name_entry &e) { return e.name == &unhashed_marker; }
};

inline bool live_entry(const name_entry &e) { return e.name && e.name != &unhashed_marker; }

// The probe shared by both lookups; match(entry name) decides a hit.
template <typename Match>
long probe(name_table *table, int32_t hash, int32_t *slot, bool full_gives_minus_one,
           Match match) {
    return open_hash::probe<name_slots>(table, name_slot_of(hash, table), slot,
                                        full_gives_minus_one,
                                        [&](const name_entry &e) { return match(e.name); });
}

// The slot of an entry in a table being rebuilt.
int32_t free_slot(name_table &next, const name_entry &e) {
    // The slot is where the lookup in the new table stopped; it stays -1 when no slot could be
    // reached.
    int32_t slot = -1;
    name_lookup(e.name, &next, &slot);
    return slot;
}

void rebuild(name_table *table, int32_t new_size, evaluator_record *ev) {
    open_hash::rebuild<name_slots>(table, new_size, free_slot, ev);
}

// Rebuilds the table when it is too full or holds too many deleted slots.
int rebuild_check(name_table *table, evaluator_record *ev) {
    // A nonzero result tells name_enter that slots found earlier no longer hold.
    if (!table) s_error(ev, "internal error: null name table pointer");
    return open_hash::rebuild_if_needed<name_slots>(table, free_slot, ev);
}

}  // namespace

// ---- name tables -------------------------------------------------------------

name_table *name_table_alloc(long n, double load, long frame, evaluator_record *ev) {
    return open_hash::alloc<name_table>(n, load, open_hash::MIN_SLOTS, frame, ev);
}

// Finds a name by the address of its text, not by its characters. This works for interned names
// and for headers copied from them, which share one text; an equal text stored elsewhere is not
// found. The hash is taken from nalloc and must be the charmash of the text.
long name_lookup_probe(s_object *name, name_table *table, int32_t *slot) {
    if (!table || !table->entries || table->size <= 0) {
        if (slot) *slot = -1;
        return 0;
    }
    // Without a slot to report, an empty table needs no probe. With one, the probe must still run,
    // because the caller wants the position where the name could be entered.
    if (!slot && table->count == 0) return 0;
    const char *text = name->value.Char;
    return probe(table, name->nalloc, slot, false,
                 [text](const s_object *e) { return e->value.Char == text; });
}

// Finds an entry by its characters, so the text need not be interned. A hash of -1 is computed
// here and written back through the pointer; make_name_p then stores it in the new name without
// hashing twice.
long text_lookup(const char *text, int32_t *hash, name_table *table, int32_t *slot,
                 evaluator_record *) {
    if (!table || !table->entries || table->size <= 0) {
        if (slot) *slot = -1;
        return 0;
    }
    int32_t local = -1;
    if (!hash) hash = &local;
    if (*hash == -1) *hash = charmash(text);
    // Equal addresses settle the match without reading the text; strcmp is needed for text from
    // outside the name chunks.
    return probe(table, *hash, slot, true, [text](const s_object *e) {
        return e->value.Char == text || std::strcmp(e->value.Char, text) == 0;
    });
}

// Enters a name or, if it is already there, replaces its value. The slot comes from an earlier
// lookup in the same table, or is negative to have it looked up here.
void name_enter(s_object *name, name_table *table, int32_t slot, long value,
                evaluator_record *ev) {
    // The check comes before the slot is used, because a rebuild moves entries and makes the
    // caller's slot stale.
    if (rebuild_check(table, ev) || slot < 0) {
        slot = -1;
        name_lookup(name, table, &slot);
        if (slot < 0) {
            // A size without a full probe cycle (exact sizes that are not
            // prime) can leave no reachable slot: grow to a prime size.
            rebuild(table, open_hash::grown_size(table->size, ev), ev);
            name_lookup(name, table, &slot);
        }
    }
    // The message counts positions from 1, so slot 16 is reported as 17.
    if (slot >= table->size || slot < 0)
        s_error(ev, "tried to enter in position %d of table of length %d", slot + 1, table->size);
    name_entry &e = table->entries[slot];
    // A deleted slot is turned back into an empty one first, so that the code below counts it as a
    // new entry: deleted falls by one and count rises by one.
    if (e.name == &unhashed_marker) {
        e.name = nullptr;
        table->deleted--;
    } else if (e.name && e.name->value.Char != name->value.Char) {
        // Two addresses with the same characters would break name_lookup_probe, which compares
        // addresses only, so this stops with an error instead of adding a second entry.
        if (std::strcmp(e.name->value.Char, name->value.Char) == 0)
            s_error(ev, "internal botch: two names both containing \"%s\"", name->value.Char);
        // The slot belongs to another name, which means it came from a different lookup or an
        // outdated table. Overwriting it would lose that entry.
        s_error(ev, "Invalid table entry position (%d); supposed to hold \"%s\", had \"%s\"", slot,
                name->value.Char, e.name->value.Char);
    }
    if (!e.name) {
        // Tables with a frame below 1 store the interned header in place of the caller's. A header
        // made by alc_name shares the text but is a separate object, and the table should not
        // depend on it.
        if (table->frame < 1)
            if (s_object *interned = as_s_name(name->value.Char, ev))
                if (interned->nalloc == name->nalloc) name = interned;  // same slot on rebuilds
        e.name = name;
        table->count++;
    }
    // For a name already present only the value changes; its header and the counts stay.
    e.value = value;
    note_table_change(table);
}

// Returns 0 if the name is not found, otherwise the result of the rebuild check. After a nonzero
// result, slots and walk positions held by the caller are out of date.
int name_unhash(s_object *name, name_table *table, evaluator_record *ev) {
    int32_t slot = -1;
    if (!name_lookup(name, table, &slot) || slot < 0) return 0;
    // The marker, not null, goes into the slot: a null would end the probe early and hide names
    // entered further along the same path.
    table->entries[slot].name = get_unhashedMarker();
    table->entries[slot].value = 0;
    note_table_change(table);
    table->count--;
    table->deleted++;
    return rebuild_check(table, ev);
}

// *pos is the next slot to look at. With live entries in slots 2 and 5, starting from 0, it
// becomes 3, then 6, then -1 at the end; a further call starts over from slot 0.
s_object *name_table_walk(name_table *table, int32_t *pos, s_object **name, long *value,
                          evaluator_record *ev) {
    if (!table || !table->entries) s_error(ev, "Invalid table given to name_table_walk");
    for (int32_t i = *pos > 0 ? *pos : 0; i < table->size; i++) {
        const name_entry &e = table->entries[i];
        if (!live_entry(e)) continue;
        *pos = i + 1;
        *name = e.name;
        *value = e.value;
        return e.name;
    }
    *pos = -1;
    *name = nullptr;
    *value = 0;
    return nullptr;
}

// Unlike name_table_walk, *pos is the slot returned last, so a walk has to start from a negative
// value; starting from 0 would skip slot 0. At the end *pos keeps its last value.
s_object *name_table_next(name_table *table, int32_t *pos) {
    if (!table || !table->entries) return nullptr;
    for (int32_t i = *pos < 0 ? 0 : *pos + 1; i < table->size; i++) {
        if (live_entry(table->entries[i])) {
            *pos = i;
            return table->entries[i].name;
        }
    }
    return nullptr;
}

int32_t name_table_entries(name_table *table) { return table ? table->count : 0; }

// Lists the names either in slot order or, with by_value, at the position given by each value. The
// elements point to the names' own text, which is not copied.
s_object *name_table_strings(name_table *table, int by_value, evaluator_record *ev) {
    if (!table || !table->entries) return alcvec(S_MODE_CHAR, 0, ev);
    int32_t count = table->count;
    s_object *result = alcvec(S_MODE_CHAR, count, ev);
    char **strings = result->value.String;
    int32_t done = 0;
    // Stops once count names are placed, so trailing slots are not scanned and slot order can't
    // write past the result.
    for (int32_t i = 0; i < table->size && done < count; i++) {
        const name_entry &e = table->entries[i];
        if (!live_entry(e)) continue;
        if (by_value) {
            // Values serve as positions from 1: a value of 3 fills strings[2]. They must also be
            // distinct for every element to be filled, which is not checked here.
            if (e.value < 1 || e.value > count)
                s_error(ev, "internal error: expected an index between 1 and %d, got %ld", count,
                        e.value);
            strings[e.value - 1] = e.name->value.Char;
        } else {
            strings[done] = e.name->value.Char;
        }
        done++;
    }
    return result;
}

// The copy is made in the same frame as the table and has its own entry array, but both tables
// point to the same name objects.
name_table *name_table_copy(name_table *table, evaluator_record *ev) {
    if (!table) return nullptr;
    auto *copy = static_cast<name_table *>(table_storage(table->frame, 1, sizeof(name_table), ev));
    *copy = *table;
    // Cleared so that the copy never shares the original's array, even when there is nothing to
    // copy.
    copy->entries = nullptr;
    if (table->entries && table->size > 0) {
        copy->entries = static_cast<name_entry *>(table_storage(
            table->frame, static_cast<size_t>(table->size), sizeof(name_entry), ev));
        // A plain byte copy is enough: the size is the same, so each name keeps its slot, and the
        // deleted markers still agree with the copied counts.
        std::memcpy(copy->entries, table->entries,
                    static_cast<size_t>(table->size) * sizeof(name_entry));
    }
    return copy;
}

// Empties the table but keeps its array and size for reuse. Deleted markers are wiped along with
// the names, hence both counts go to 0.
void name_table_clear(name_table *table) {
    if (!table) return;
    note_table_change(table);
    if (table->entries)
        std::memset(table->entries, 0, static_cast<size_t>(table->size) * sizeof(name_entry));
    table->count = 0;
    table->deleted = 0;
}

// Releases the entry array only; the table record and the names remain. With size 0, later lookups
// report nothing found.
void name_table_free(name_table *table, evaluator_record *ev) {
    if (!table) return;
    note_table_change(table);
    // Must come before size is reset, as the byte count decides how the block is freed.
    free_table_storage(table->entries, table->frame,
                       static_cast<size_t>(table->size) * sizeof(name_entry), ev);
    table->entries = nullptr;
    table->size = 0;
    table->size_magic = 0;
    // Nothing is left to count; a later entry starts a fresh array.
    table->count = 0;
    table->deleted = 0;
}

// Acts only on tables in the long-lived heap; a table in any other frame is left wholly untouched,
// its entries included. The array is released first because its address is kept in the table.
void name_tableDelete(name_table *table, evaluator_record *ev) {
    if (!table || table->frame != CONSTANT_FRAME) return;
    name_table_free(table, ev);
    S_ok_free(table, ev);
}

// ---- tables for fixed key sets -----------------------------------------------

namespace {

// Tries the listed primes up to max in rising order and returns the first that gives every key its
// own slot, or else the one with the fewest collisions. slot_of(i, p) must lie in 0 to p - 1, as
// it indexes the scratch bytes directly.
template <typename SlotOf>
int32_t best_length(int32_t n, int32_t max, int32_t *collisions, evaluator_record *ev,
                    SlotOf slot_of) {
    names_state &nm = storage_st().names;
    // One byte per slot of the largest prime that can be tried. The buffer is kept between calls
    // and only grows.
    int32_t need = max < name_table_primes[149] ? max : name_table_primes[149];
    if (need > nm.collision_capacity) {
        auto *grown = static_cast<unsigned char *>(S_ok_malloc(static_cast<size_t>(need), ev));
        // The old buffer is freed after the new one is obtained, so a failed request leaves the
        // state usable.
        if (nm.collision_scratch) S_ok_free(nm.collision_scratch, ev);
        nm.collision_scratch = grown;
        nm.collision_capacity = need;
    }
    // The result when no prime is tried or none improves: 17, with n reported as the collisions.
    // This can exceed max when max is below 17.
    int32_t best = name_table_primes[0];
    int32_t best_collisions = n;
    for (int k = 0; name_table_primes[k] && name_table_primes[k] <= max; k++) {
        int32_t p = name_table_primes[k];
        // Leaves at least about a third of the slots free: for 20 keys, primes up to 30 are
        // skipped and 31 is the first one tried.
        if (p <= n + n / 2) continue;
        std::memset(nm.collision_scratch, 0, static_cast<size_t>(p));
        int32_t hits = 0;
        for (int32_t i = 0; i < n; i++) {
            int32_t s = slot_of(i, p);
            if (nm.collision_scratch[s])
                hits++;
            else
                nm.collision_scratch[s] = 1;
        }
        if (hits == 0) {
            best = p;
            best_collisions = 0;
            break;
        }
        // The strict comparison keeps the smaller prime on a tie.
        if (hits < best_collisions) {
            best = p;
            best_collisions = hits;
        }
    }
    if (collisions) *collisions = best_collisions;
    return best;
}

}  // namespace

int32_t good_table_length(s_object **names, int32_t n, int32_t max, int32_t *collisions,
                          evaluator_record *ev) {
    return best_length(n, max, collisions, ev, [names](int32_t i, int32_t p) {
        return name_slot_start(names[i]->nalloc, p);
    });
}

int32_t good_index_table_length(const long *keys, int32_t n, int32_t max, int32_t *collisions,
                                evaluator_record *ev) {
    // The keys are taken as unsigned, so that a negative key still gives a slot from 0 to p - 1.
    return best_length(n, max, collisions, ev, [keys](int32_t i, int32_t p) {
        return static_cast<int32_t>(static_cast<unsigned long>(keys[i]) %
                                    static_cast<unsigned long>(p));
    });
}

// Capacity is reset together with the pointer, so the next length search allocates a new buffer.
void good_table_lengthCleanup(evaluator_record *ev) {
    names_state &nm = storage_st().names;
    if (nm.collision_scratch) S_ok_free(nm.collision_scratch, ev);
    nm.collision_scratch = nullptr;
    nm.collision_capacity = 0;
}

// ---- checks and dumps ----------------------------------------------------------

int check_name_table(name_table *table, evaluator_record *ev) {
    if (!table || !table->entries) s_error(ev, "check_name_table: 0 table pointer");
    if (table->size < 0) s_error(ev, "check_name_table: length %d < 0", table->size);
    for (int32_t i = 0; i < table->size; i++) {
        const name_entry &e = table->entries[i];
        if (!live_entry(e)) continue;
        // A null class is accepted, since names made before the class of names existed have none
        // until complete_name_template fills it in.
        if (e.name->Class && e.name->Class != s_name_class())
            s_error(ev, "name structure of entry %d seems to have been clobbered", i);
    }
    return 0;
}

void DNAME_TABLE(name_table *table) {
    evaluator_record *ev = S_evaluator;
    // A table holding only deleted slots also prints as empty, because count covers live entries
    // alone.
    if (!table || !table->entries || table->count == 0) {
        s_diagnostic(ev, "<empty name table>\n");
        return;
    }
    for (int32_t i = 0; i < table->size; i++) {
        const name_entry &e = table->entries[i];
        if (!e.name) continue;
        if (e.name == &unhashed_marker)
            s_diagnostic(ev, "%d: <UNHASHED EARLIER>\n", i);
        else
            s_diagnostic(ev, "%d: \"%s\" (%ld)\n", i, e.name->value.Char, e.value);
    }
}

// ---- interned names --------------------------------------------------------------

namespace {

}  // namespace

// One chunk of name slots; chunks are chained newest first.
struct name_chunk {
    s_object *slots;     // capacity header-sized slots
    long capacity;       // slots in the chunk
    long used;           // slots handed out from the start
    name_chunk *older;   // the chunk made before this one
};

namespace {

constexpr long CHUNK_SLOTS = 8192;
constexpr size_t SLOT_BYTES = sizeof(s_object);


// Slots a name of L bytes (its zero included) takes: the header, then the text.
long name_slots(size_t length) {
    // A text of up to SLOT_BYTES bytes takes one slot after the header, 2 in all; one byte more
    // makes it 3. for_each_name repeats this calculation to find the next header, so a stored text
    // must never change its length.
    return length <= SLOT_BYTES ? 2 : static_cast<long>((length + SLOT_BYTES - 1) / SLOT_BYTES) + 1;
}

template <typename Visit>
void for_each_name(Visit visit) {
    names_state &nm = storage_st().names;
    for (name_chunk *c = nm.current_chunk; c; c = c->older) {
        // Names lie back to back with no index, so each step is worked out from the length of the
        // current text.
        for (long pos = 0; pos < c->used;) {
            s_object *name = c->slots + pos;
            visit(name);
            pos += name_slots(std::strlen(name->value.Char) + 1);
        }
    }
}

// The class of names and cons_frame may not exist when the first names are
// made: fill them into the template, and into the names made before, as
// soon as they do.
void complete_name_template() {
    names_state &nm = storage_st().names;
    bool fix_class = !nm.name_template.Class && s_name_class();
    bool fix_frame = !nm.name_template.frame && cons_frame;
    // make_name_p comes through here for every name, so once both fields are set the walk over all
    // names is skipped.
    if (!fix_class && !fix_frame) return;
    if (fix_class) nm.name_template.Class = s_name_class();
    if (fix_frame) nm.name_template.frame = cons_frame;
    for_each_name([](s_object *name) {
        if (!name->Class) name->Class = storage_st().names.name_template.Class;
        if (!name->frame) name->frame = storage_st().names.name_template.frame;
    });
}

// Makes a new current chunk with at least the given number of slots. What is left of the previous
// chunk is not handed out any more.
void new_chunk(long slots, evaluator_record *ev) {
    names_state &nm = storage_st().names;
    if (static_cast<unsigned long>(slots) > SIZE_MAX / SLOT_BYTES)
        s_error(ev, "Unable to obtain requested dynamic memory");
    auto *chunk = static_cast<name_chunk *>(S_ok_malloc(sizeof(name_chunk), ev));
    void *block;
    try {
        block = S_ok_malloc(static_cast<size_t>(slots) * SLOT_BYTES, ev);
    } catch (...) {
        // The chunk record is not linked in yet, so it has to be released here before the error
        // goes on.
        S_ok_free(chunk, ev);
        throw;
    }
    chunk->slots = static_cast<s_object *>(block);
    chunk->capacity = slots;
    chunk->used = 0;
    chunk->older = nm.current_chunk;
    nm.current_chunk = chunk;
    // The bounds span all chunks together. Other memory may lie between them, so they can only
    // rule an address out quickly; a hit still needs the chunk search.
    auto low = reinterpret_cast<uintptr_t>(block);
    uintptr_t high = low + static_cast<size_t>(slots) * SLOT_BYTES;
    if (!nm.chunk_low || low < nm.chunk_low) nm.chunk_low = low;
    if (high > nm.chunk_high) nm.chunk_high = high;
}

void ensure_global_table(evaluator_record *ev) {
    names_state &nm = storage_st().names;
    // Made on first use and in the long-lived heap, so that it outlives any frame.
    if (!nm.global_table) nm.global_table = name_table_alloc(300, 1.5, CONSTANT_FRAME, ev);
}

}  // namespace

// True for any address in the handed-out part of a chunk, even the middle of a text or a header.
// as_s_name is the strict test for the start of a name's text.
bool is_interned_text(const char *text) {
    names_state &nm = storage_st().names;
    auto p = reinterpret_cast<uintptr_t>(text);
    if (!text || p < nm.chunk_low || p >= nm.chunk_high) return false;
    for (name_chunk *c = nm.current_chunk; c; c = c->older) {
        auto start = reinterpret_cast<uintptr_t>(c->slots);
        if (p < start || p >= start + static_cast<uintptr_t>(c->used) * SLOT_BYTES) continue;
        return true;
    }
    return false;
}

// Gets from a text back to its header without hashing. It returns null unless the address is
// exactly the start of an interned name's text.
s_object *as_s_name(const char *text, evaluator_record *) {
    names_state &nm = storage_st().names;
    auto p = reinterpret_cast<uintptr_t>(text);
    // The first slot of a chunk is a header, so no text can start before the second.
    if (!text || p < nm.chunk_low + SLOT_BYTES || p >= nm.chunk_high) return nullptr;
    // Find the chunk so that only slots handed out are ever read.
    for (name_chunk *c = nm.current_chunk; c; c = c->older) {
        auto start = reinterpret_cast<uintptr_t>(c->slots);
        uintptr_t end = start + static_cast<uintptr_t>(c->used) * SLOT_BYTES;
        if (p < start + SLOT_BYTES || p >= end) continue;
        if ((p - start) % SLOT_BYTES != 0) return nullptr;
        // The header is the slot before the text: a text starting at slot 3 belongs to the header
        // in slot 2.
        s_object *candidate = c->slots + (p - start) / SLOT_BYTES - 1;
        // In a long name, a slot-aligned address may point into the text, and the candidate is
        // then text bytes, not a header. Requiring its value to lead back to this very address
        // rejects that case.
        if (candidate->value.Char == text && candidate->mode == S_MODE_NAME) return candidate;
        return nullptr;
    }
    return nullptr;
}

// Sets up the template for new names once, then on each call puts the empty name's text into the
// given header template. A null template means the shared one.
void init_name_maker(s_object *header_template, evaluator_record *ev) {
    names_state &nm = storage_st().names;
    if (!header_template) header_template = &s_header_making.header_template;
    if (!nm.name_maker_ready) {
        nm.name_template = *header_template;
        nm.name_template.value.Ptr = nullptr;
        nm.name_template.nalloc = 0;
        nm.name_template.mode = S_MODE_NAME;
        nm.name_template.length = 1;
        nm.name_template.Class = s_name_class();
        nm.name_template.frame = cons_frame;
        nm.name_template.Type = S_TYPE_OBJECT;
        nm.name_template.map = nullptr;
        nm.name_maker_ready = true;
        // Empty_name's own name is its text, and so is every new header's.
        nm.name_template.name = nullptr;
        // The ready flag has to be set by now: make_name_p calls this function while it is unset,
        // and the two would call each other without end.
        Empty_name = make_name_p("", -1, ev);
        Empty_name->name = Empty_name->value.Char;
        nm.name_template.name = Empty_name->value.Char;
        for_each_name([](s_object *name) {
            if (!name->name) name->name = storage_st().names.name_template.name;
        });
    }
    complete_name_template();
    header_template->name = Empty_name->value.Char;
}

// Returns the one interned header for a text, making it if needed. The hash is -1 to have it
// computed, or else the charmash of the text; a different number would send the lookup to the
// wrong slots.
s_object *make_name_p(const char *text, int32_t hash, evaluator_record *ev) {
    names_state &nm = storage_st().names;
    if (!text) text = "";
    if (!nm.name_maker_ready) init_name_maker(&s_header_making.header_template, ev);
    complete_name_template();
    ensure_global_table(ev);
    int32_t slot = -1;
    long found = text_lookup(text, &hash, nm.global_table, &slot, ev);
    // The global table stores each header's own address as its value, so a found value is the name
    // itself.
    if (found) return reinterpret_cast<s_object *>(found);

    size_t length = std::strlen(text) + 1;
    long slots = name_slots(length);
    bool long_name = slots > CHUNK_SLOTS;
    // A name never spans two chunks. One needing more than CHUNK_SLOTS slots gets a chunk of that
    // size plus 8192, which leaves normal room for the names after it.
    if (!nm.current_chunk || nm.current_chunk->capacity - nm.current_chunk->used < slots)
        new_chunk(long_name ? slots + CHUNK_SLOTS : CHUNK_SLOTS, ev);

    s_object *name = nm.current_chunk->slots + nm.current_chunk->used;
    *name = nm.name_template;
    name->nalloc = hash;
    // The text starts in the slot right after the header, the layout that as_s_name and
    // for_each_name count on.
    name->value.Char = reinterpret_cast<char *>(name + 1);
    std::memcpy(name->value.Char, text, length);
    // Raised before name_enter, because as_s_name, called from there, recognises only slots
    // already handed out.
    nm.current_chunk->used += slots;
    // The slot of the lookup stays valid: nothing touched the table since.
    name_enter(name, nm.global_table, slot, reinterpret_cast<long>(name), ev);
    if (long_name) s_warning(ev, "Long name (%d chars): sounds bad", static_cast<int>(length));
    return name;
}

// Text that is already interned is answered from its address alone. Anything else goes through the
// hash table, and a null text ends up as the empty name.
s_object *make_name(const char *text, evaluator_record *ev) {
    if (s_object *name = as_s_name(text, ev)) return name;
    return make_name_p(text, -1, ev);
}

// Releases the global table and all the chunks, after which every name header and text obtained
// earlier is dead. Clearing the ready flag makes the next make_name_p set everything up again.
void name_chunk_bufCleanup(evaluator_record *ev) {
    names_state &nm = storage_st().names;
    if (nm.global_table) name_tableDelete(nm.global_table, ev);
    nm.global_table = nullptr;
    while (nm.current_chunk) {
        // Read before the chunk record that holds it is freed.
        name_chunk *older = nm.current_chunk->older;
        S_ok_free(nm.current_chunk->slots, ev);
        S_ok_free(nm.current_chunk, ev);
        nm.current_chunk = older;
    }
    nm.chunk_low = nm.chunk_high = 0;
    Empty_name = nullptr;
    nm.name_template = s_object{};
    nm.name_maker_ready = false;
}

// ---- exported forms ----------------------------------------------------------------

long Name_lookup(s_object *name, name_table *table, int32_t *slot, evaluator_record *) {
    return name_lookup(name, table, slot);
}

void Name_enter(s_object *name, name_table *table, int32_t slot, long value,
                evaluator_record *ev) {
    name_enter(name, table, slot, value, ev);
}

int Name_unhash(s_object *name, name_table *table, evaluator_record *ev) {
    return name_unhash(name, table, ev);
}

// Gives for each element the smallest prime not below it, with values up to 3 unchanged.
s_object *s_next_prime(s_object *values) {
    evaluator_record *ev = S_evaluator;
    s_object *ints = values->mode == S_MODE_INT ? values : coevec(values, S_MODE_INT, 0, 0, ev);
    long n = ints->length;
    // A fresh vector: the argument (bound or not) is never changed.
    s_object *result = alcvec(S_MODE_INT, n, ev);
    for (long i = 0; i < n; i++) {
        int32_t v = ints->value.Long[i];
        // A missing value is passed through as it is.
        if (v != static_cast<int32_t>(S_NA_WORD)) nprime(&v);
        result->value.Long[i] = v;
    }
    return result;
}

// The result holds the charmash of each text, not slots or a number of probes; a null text gives
// 0.
s_object *s_c_probes(s_object *texts) {
    evaluator_record *ev = S_evaluator;
    s_object *chars = texts->mode == S_MODE_CHAR ? texts : coevec(texts, S_MODE_CHAR, 0, 0, ev);
    long n = chars->length;
    s_object *result = alcvec(S_MODE_INT, n, ev);
    for (long i = 0; i < n; i++) result->value.Long[i] = charmash(chars->value.String[i]);
    return result;
}

// ---- partial matching of argument names ------------------------------------------

extern "C" void p_match(char **names, char **table, int32_t *counts, int32_t *result) {
    // The counts are the numbers of names and of table entries. result is not cleared here and has
    // to arrive as zeros, since the second pass skips each name whose result is nonzero.
    int32_t n = counts[0], m = counts[1];
    if (n <= 0 || m <= 0) return;
    std::vector<int32_t> taken(static_cast<size_t>(m), 0);
    // Exact matches are settled for all names before any partial one. With names "a", "ab" and
    // table "ab", "abc", "ab" takes entry 1, which leaves "abc" as the only candidate for "a",
    // giving 2.
    for (int32_t i = 0; i < n; i++) {
        const char *name = names[i];
        if (!name || !*name) continue;
        for (int32_t j = 0; j < m; j++) {
            // A taken entry is passed over, so two equal names match two equal entries in turn.
            if (!taken[j] && table[j] && std::strcmp(table[j], name) == 0) {
                result[i] = j + 1;
                taken[j] = i + 1;
                break;
            }
        }
    }
    for (int32_t i = 0; i < n; i++) {
        const char *name = names[i];
        if (result[i] != 0 || !name || !*name) continue;
        size_t length = std::strlen(name);
        int32_t candidate = -1, found = 0;
        for (int32_t j = 0; j < m; j++) {
            if (!taken[j] && table[j] && std::strncmp(table[j], name, length) == 0) {
                candidate = j;
                found++;
            }
        }
        // Only a single candidate counts; an ambiguous name keeps 0. It is not tried again, even
        // if a later name takes one of its candidates.
        if (found == 1) {
            result[i] = candidate + 1;
            taken[candidate] = i + 1;
        }
    }
}

// Makes a separate header for a name while sharing the interned text, so lookups by text address
// still find it.
s_object *alc_name(const char *text, evaluator_record *ev) {
    s_object *interned = make_name(text ? text : "", ev);
    s_object *x = New_vector(ev);
    *x = *interned;
    // The copy overwrote all that New_vector had set, so the fields that must not come from the
    // interned header are set again here.
    x->frame = nullptr;
    x->name = Empty_name ? Empty_name->value.Char : const_cast<char *>("");
    return x;
}
