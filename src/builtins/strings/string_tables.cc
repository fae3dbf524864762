// This file implements the string and levels tables of "string" objects:
// open addressing with a stored hash per string entry, probing from
// hash mod slots in steps of slots / 2, growth to the prime above twice the
// slots at half load.  Tables and texts may come from stored objects, so
// each header word, key and offset is checked before it is used.
#include "builtins/strings/string_tables.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "classes/classes.h"
#include "core/core.h"
#include "storage/storage.h"

namespace {

// Word positions in the header that both kinds of table share. W_STRING0 is word 8, which only the
// string table's header has; in a levels table word 8 is already the key of the first slot.
enum : long { W_HEADER, W_SLOTS, W_COUNT, W_LOAD_NUM, W_LOAD_DEN, W_DELETED, W_WIDTH, W_EXTRA, W_STRING0 };

int32_t *words(s_object *t) { return t->value.Long; }

// The table's frame for an allocation: its own storage frame.
long frame_of(const s_object *t, evaluator_record *ev) { return get_storage_frame(t, ev); }

// The load limit of the header passed with one more entry.
bool over_load(const int32_t *w, long slots, const char *kind, evaluator_record *ev) {
    // A zero denominator would divide by zero below, and a negative or zero numerator or a
    // negative count would keep the limit from ever being reached.
    if (w[W_LOAD_DEN] <= 0 || w[W_LOAD_NUM] <= 0 || w[W_COUNT] < 0)
        s_error(ev, "Badly formed %s table: bad load words", kind);
    // Counts the entries already held, in long long because the product of two 32-bit words can
    // overflow. With 17 slots and load words 8 and 4, 8 entries give 16 and stay, 9 give 18 and
    // the table grows.
    return static_cast<long long>(w[W_COUNT]) * w[W_LOAD_NUM] / w[W_LOAD_DEN] > slots;
}

int32_t next_size(long slots, evaluator_record *ev) {
    // The bound keeps twice the slots within int32_t: 2 * 0x3fffffff is 0x7ffffffe.
    if (slots > 0x3fffffffL) s_error(ev, "string table too large to grow");
    // Tables under 8 slots count as 8, so even one without slots grows to a usable size; 17 slots
    // ask nprime for a size from 34.
    int32_t n = static_cast<int32_t>(2 * (slots < 8 ? 8 : slots));
    nprime(&n);
    return n;
}

// The number of slots of a table vector with a header of `header` words.
long slot_count(const s_object *t, long header, const char *kind, evaluator_record *ev) {
    // Comes before the subtraction is used, so the result can't be negative. The slot count is
    // taken from the vector's real length, not from W_SLOTS, so a wrong header word can't lead a
    // probe past the end. A string table of 43 words has (43 - 9) / 2 = 17 slots.
    if (t->length < header) s_error(ev, "Badly formed string table: too short");
    if ((t->length - header) % 2 != 0)
        s_error(ev, "Badly formed %s table: not an exact number of entries ", kind);
    return (t->length - header) / 2;
}

// Replaces the table's values with a fresh cleared block of `length` words
// in the table's own storage frame (the header keeps its identity).
int32_t *fresh_values(s_object *table, long length, evaluator_record *ev) {
    // The new block must live as long as the table header that points to it, whatever frame is
    // current in the caller.
    scoped_alloc_frame in(frame_of(table, ev), ev);
    give_values_block(table, ev);
    // The old length is an argument here, so table->length is updated only after the call.
    void *fresh = S_realloc_values(table->value.Ptr, length, S_MODE_INT, table->length, ev);
    // Zero is the empty key, so clearing makes every slot free. It also wipes the header words,
    // which the callers copy back from their saved vector.
    std::memset(fresh, 0, static_cast<size_t>(length) * sizeof(int32_t));
    table->value.Ptr = fresh;
    table->nalloc = static_cast<int32_t>(length);
    table->length = static_cast<int32_t>(length);
    return table->value.Long;
}

// The format must hold exactly one %s, which receives the class name.
void require_integer(s_object *t, const char *format, evaluator_record *ev) {
    if (t->mode != S_MODE_INT) s_error(ev, format, class_name_of(t));
}

// The text buffer checked for reading strings out of it: raw data whose
// last byte ends a string, so no string runs past the end.
void check_text(s_object *text, evaluator_record *ev) {
    if (text->mode != S_MODE_RAW)
        s_error(ev, "expected a \"raw\" object as text buffer, not \"%s\"", class_name_of(text));
    // An empty text passes, having no string that could run on.
    if (text->length > 0 && text->value.Raw[text->length - 1] != 0)
        s_error(ev, "corrupt string text: the last string has no terminating NUL");
}

}  // namespace

// ---- allocation ---------------------------------------------------------------------

namespace {

s_object *s_table_alloc(long n, double factor, long frame, int width, int extra,
                        evaluator_record *ev) {
    // Written as a negated test so that NaN takes the default as well as 0 and other values below
    // 1.
    if (!(factor >= 1)) factor = 1.5;
    int32_t slots = 17;
    if (n >= 17) {
        // Leaves room over the expected entries: n = 100 with factor 1.5 wants 180 slots before
        // nprime adjusts it. The check against 1e9 comes first because converting a larger double
        // to int32_t could overflow.
        double want = static_cast<double>(n) * factor * 1.2;
        if (want > 1e9) s_error(ev, "string table too large (%ld entries)", n);
        slots = static_cast<int32_t>(want);
        nprime(&slots);
    }
    long header = 8 + extra;
    s_object *t;
    {
        scoped_alloc_frame in(frame, ev);
        t = alcvec(S_MODE_INT, header + static_cast<long>(slots) * width, ev);
    }
    int32_t *w = words(t);
    w[W_HEADER] = static_cast<int32_t>(header);
    w[W_SLOTS] = slots;
    // The default factor 1.5 gives 4 * 1.5 + 2 = 8, which over the denominator 4 means growth at
    // half load; factor 1 gives 6, a limit of two thirds.
    w[W_LOAD_NUM] = static_cast<int32_t>(4 * factor + 2);
    w[W_LOAD_DEN] = 4;
    w[W_WIDTH] = width;
    w[W_EXTRA] = extra;
    t->Class = make_s_class("indexLookup", 1, ev);
    return t;
}

}  // namespace

s_object *string_table_alloc(long n, double factor, long frame, evaluator_record *ev) {
    return s_table_alloc(n, factor, frame, 2, 1, ev);
}

s_object *levels_table_alloc(long n, double factor, long frame, evaluator_record *ev) {
    return s_table_alloc(n, factor, frame, 2, 0, ev);
}

// ---- text buffers -------------------------------------------------------------------

long append_to_text(s_object *text, const char *s, evaluator_record *ev) {
    // The old length is the 0-based start of the new string, hence at + 1 as its offset. Appending
    // "ab" to a text of 6 bytes adds 3 bytes and returns 7.
    long at = text->length;
    long n = static_cast<long>(std::strlen(s)) + 1;
    append_data(text, at, n, s, ev);
    return at + 1;
}

// ---- string tables ------------------------------------------------------------------

long char_string_lookup(const char *s, int32_t *hash_io, s_object *table, s_object *text,
                        int32_t *slot_out, evaluator_record *ev) {
    table = coevec(table, S_MODE_INT, 0, 0, ev);
    // Returns before slot_out or hash_io is touched, so the caller's slot keeps the value it had.
    if (table->length == 0) return 0;
    long slots = slot_count(table, STRING_TABLE_HEADER, "string", ev);
    check_text(text, ev);
    int32_t hash = hash_io && *hash_io >= 0 ? *hash_io : charmash(s);
    if (hash_io) *hash_io = hash;
    if (slots == 0) {
        if (slot_out) *slot_out = -1;
        return 0;
    }
    const int32_t *e = words(table) + STRING_TABLE_HEADER;
    // Unsigned arithmetic keeps the start within 0 to slots - 1 whatever the sign of the hash.
    long start = static_cast<long>(static_cast<uint32_t>(hash) % static_cast<uint32_t>(slots));
    // With a prime number of slots this step reaches every slot before it returns to the start:
    // for 17 slots the step is 8, and a start at 3 goes on to 11, 2, 10, 1.
    long step = slots / 2;
    long deleted = -1;
    long i = start;
    do {
        int32_t key = e[2 * i];
        // An empty slot ends the chain, so s is absent. The first deleted slot passed on the way
        // is offered instead, which reuses it and keeps later chains short.
        if (key == 0) {
            if (slot_out) *slot_out = static_cast<int32_t>(deleted >= 0 ? deleted : i);
            return 0;
        }
        // A deleted slot doesn't end the search, since s may have been entered further along the
        // chain while this slot was in use.
        if (key == TABLE_DELETED) {
            if (deleted < 0) deleted = i;
        } else if (e[2 * i + 1] == hash) {
            // Equal hashes don't prove equal strings, so the text is compared too. The key must
            // lie in 1 to text->length before it is followed; with the closing NUL found by
            // check_text, the comparison then stays inside the buffer.
            if (key < 1 || key > text->length)
                s_error(ev, "Badly formed string table: offset %ld outside a text of %ld bytes",
                        static_cast<long>(key), static_cast<long>(text->length));
            if (name_eq(text_at(text, key), s, ev)) {
                if (slot_out) *slot_out = static_cast<int32_t>(i);
                return key;
            }
        }
        i = (i + step) % slots;
    } while (i != start);
    // The probe came back to its start without an empty slot, so only a deleted one can still take
    // the string.
    if (deleted < 0) s_error(ev, "string-table full");
    if (slot_out) *slot_out = static_cast<int32_t>(deleted);
    return 0;
}

int string_table_expand(s_object *table, evaluator_record *ev) {
    require_integer(table, "expected integer data for string table, not \"%s\"", ev);
    if (table->length < STRING_TABLE_HEADER) s_error(ev, "string table not initialized");
    long slots = slot_count(table, STRING_TABLE_HEADER, "string", ev);
    if (!over_load(words(table), slots, "string", ev)) return 0;
    int32_t grown = next_size(slots, ev);
    // A copy is needed because fresh_values replaces and clears the block the entries are in.
    std::vector<int32_t> old(table->value.Long, table->value.Long + table->length);
    int32_t *w = fresh_values(table, STRING_TABLE_HEADER + 2L * grown, ev);
    // The count, load words and deleted count carry over; only the number of slots changes.
    std::memcpy(w, old.data(), STRING_TABLE_HEADER * sizeof(int32_t));
    w[W_SLOTS] = grown;
    int32_t *e = w + STRING_TABLE_HEADER;
    long step = grown / 2;
    for (long j = 0; j < slots; j++) {
        int32_t key = old[STRING_TABLE_HEADER + 2 * j];
        // Only empty slots are dropped. Deleted markers move along with the live entries, in step
        // with the W_DELETED word copied above.
        if (key == 0) continue;
        int32_t hash = old[STRING_TABLE_HEADER + 2 * j + 1];
        // The stored hash is enough to place an entry again, so growing needs neither the text nor
        // new hashing.
        long start = static_cast<long>(static_cast<uint32_t>(hash) % static_cast<uint32_t>(grown));
        long i = start;
        while (e[2 * i] != 0) {
            i = (i + step) % grown;
            if (i == start) s_error(ev, "internal error: cycle in table on expanding");
        }
        e[2 * i] = key;
        e[2 * i + 1] = hash;
    }
    return 1;
}

long char_string_enter(s_object *table, s_object *text, const char *s, int32_t hash,
                       int32_t slot, long offset, evaluator_record *ev) {
    if (offset <= 0) offset = append_to_text(text, s, ev);
    require_integer(table, "expected integer data for string table, not \"%s\"", ev);
    // Growth comes first and moves entries, so a slot from an earlier lookup is then void and is
    // looked up again. A caller whose slot is used must also pass the matching hash, because it is
    // stored as given; the lookup fills in a negative one.
    if (string_table_expand(table, ev) || slot < 0) {
        // An equal string already in the table wins: its offset is returned, and neither the entry
        // nor the count changes.
        long found = char_string_lookup(s, &hash, table, text, &slot, ev);
        if (found) return found;
    }
    long slots = slot_count(table, STRING_TABLE_HEADER, "string", ev);
    int32_t *w = words(table);
    // Also catches the -1 that a lookup reports for a table without slots.
    if (slot < 0 || slot >= slots)
        s_error(ev, "trying to enter in position %ld of table length %ld", static_cast<long>(slot),
                static_cast<long>(w[W_SLOTS]));
    int32_t *e = w + STRING_TABLE_HEADER + 2L * slot;
    if (e[0] == TABLE_DELETED) w[W_DELETED]--;
    else if (e[0] != 0) s_error(ev, "internal error: can't enter in occupied spot of string table");
    e[0] = static_cast<int32_t>(offset);
    e[1] = hash;
    w[W_COUNT]++;
    return offset;
}

namespace {

// Sizes for a table over a text of L bytes.
long text_table_size(long L) { return L < 50 ? 25 : L <= 1000 ? L / 4 : 100; }

}  // namespace

s_object *string_table_from_text(s_object *text, evaluator_record *ev) {
    check_text(text, ev);
    // Factor 0 selects the default. The size is only a first guess, such as 25 for a text of 30
    // bytes, and string_table_expand makes room when there are more strings.
    s_object *table = string_table_alloc(text_table_size(text->length), 0, ev->alloc_frame, ev);
    for (long at = 0; at < text->length;) {
        const char *s = text_at(text, at + 1);
        // The positive offset keeps char_string_enter from appending, so the text and its length
        // stay fixed during the walk. A text holding "a" and "bc" enters offsets 1 and 3.
        char_string_enter(table, text, s, -1, -1, at + 1, ev);
        at += static_cast<long>(std::strlen(s)) + 1;
    }
    return table;
}

// ---- levels tables ------------------------------------------------------------------

long levels_lookup(long key, s_object *table, int32_t *slot_out, evaluator_record *ev) {
    require_integer(table, "expected integer data for levels table, not \"%s\"", ev);
    if (table->length == 0) return 0;
    long slots = slot_count(table, LEVELS_TABLE_HEADER, "levels", ev);
    if (slots == 0) {
        if (slot_out) *slot_out = -1;
        return 0;
    }
    const int32_t *e = words(table) + LEVELS_TABLE_HEADER;
    // The key serves as its own hash, so an entry needs no hash word and can hold the level
    // instead.
    long start = static_cast<long>(static_cast<uint32_t>(key) % static_cast<uint32_t>(slots));
    long step = slots / 2;
    long i = start;
    do {
        int32_t k = e[2 * i];
        // Unlike the string lookup, this one offers no deleted slot: it passes over them and
        // reports the first empty slot.
        if (k == 0) {
            if (slot_out) *slot_out = static_cast<int32_t>(i);
            return 0;
        }
        if (k == static_cast<int32_t>(key)) {
            if (slot_out) *slot_out = static_cast<int32_t>(i);
            return e[2 * i + 1];
        }
        i = (i + step) % slots;
    } while (i != start);
    // Reached only when no slot is empty and the key is absent; deleted slots don't count as room
    // here.
    s_error(ev, "internal error: table full");
}

namespace {

// Grows a levels table past its load limit; 1 when it grew.
int levels_table_expand(s_object *table, evaluator_record *ev) {
    if (table->length < LEVELS_TABLE_HEADER) s_error(ev, "string table not initialized");
    long slots = slot_count(table, LEVELS_TABLE_HEADER, "levels", ev);
    if (!over_load(words(table), slots, "levels", ev)) return 0;
    int32_t grown = next_size(slots, ev);
    std::vector<int32_t> old(table->value.Long, table->value.Long + table->length);
    int32_t *w = fresh_values(table, LEVELS_TABLE_HEADER + 2L * grown, ev);
    std::memcpy(w, old.data(), LEVELS_TABLE_HEADER * sizeof(int32_t));
    w[W_SLOTS] = grown;
    w[W_DELETED] = 0;
    for (long j = 0; j < slots; j++) {
        int32_t key = old[LEVELS_TABLE_HEADER + 2 * j];
        // Deleted markers are left behind as well as empty slots, which is why W_DELETED was set
        // to 0.
        if (key <= 0) continue;
        int32_t slot = -1;
        // Finds the free slot in the new block, as fresh_values has already set the table's new
        // length, from which the lookup works out its slots.
        levels_lookup(key, table, &slot, ev);
        w[LEVELS_TABLE_HEADER + 2L * slot] = key;
        w[LEVELS_TABLE_HEADER + 2L * slot + 1] = old[LEVELS_TABLE_HEADER + 2 * j + 1];
    }
    return 1;
}

}  // namespace

s_object *levels_enter(s_object *table, int32_t slot, long key, long level, evaluator_record *ev) {
    require_integer(table, "invalid levels table object: expected integer data, not \"%s\"", ev);
    // Must come before any change, because growth and entry both write in place. The result may be
    // a different object, so callers go on with the returned table.
    table = s_protect_object(table, ev);
    // As with strings, growth voids the given slot. The level found is ignored: the key must be
    // new, since a key already present leads to its occupied slot and the error below.
    if (levels_table_expand(table, ev) || slot < 0) levels_lookup(key, table, &slot, ev);
    long slots = slot_count(table, LEVELS_TABLE_HEADER, "levels", ev);
    int32_t *w = words(table);
    if (slot < 0 || slot >= slots)
        s_error(ev, "trying to enter in position %ld of table length %ld", static_cast<long>(slot),
                static_cast<long>(w[W_SLOTS]));
    int32_t *e = w + LEVELS_TABLE_HEADER + 2L * slot;
    if (e[0] == TABLE_DELETED) w[W_DELETED]--;
    else if (e[0] != 0) s_error(ev, "internal error: can't enter in occupied spot of levels table");
    e[0] = static_cast<int32_t>(key);
    e[1] = static_cast<int32_t>(level);
    w[W_COUNT]++;
    return table;
}
