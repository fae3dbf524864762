// This file implements the levels of "string" objects (levels tables built
// by code, set, read back and turned into integer codes), factors turned
// into "string" objects, matching strings against a "string" object with
// or without adding them, and subsets, which may compact the text.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "builtins/structure/attributes.h"
#include "builtins/strings/string_class.h"
#include "builtins/summaries/sort.h"
#include "builtins/strings/string_tables.h"
#include "builtins/structure/structure.h"
#include "builtins/structure/tsp.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

constexpr int32_t NA_OFFSET = static_cast<int32_t>(S_NA_WORD);
// Indexes of words in the header of a table. In a levels table the W_COUNT word is also the upper
// bound that for_each_level sets on a level.
constexpr long W_SLOTS = 1, W_COUNT = 2;

// A set of pointers taken at one moment. Code that replaces a slot of the object must also update
// the matching member here, or it goes on working with the old vector.
struct parts {
    s_object *offsets, *text, *table, *levels;
};

// Nothing is checked here; this is enough for code that only passes the slots on or compares
// offsets. Code that follows offsets into the text uses checked_slots.
parts slots_of(s_object *object) {
    parts p{};
    get_string_slots(object, &p.offsets, &p.text, &p.table, &p.levels);
    return p;
}

// The slots of a "string" object whose offsets will be read into its text.
parts checked_slots(s_object *object, evaluator_record *ev) {
    parts p = slots_of(object);
    check_string_object(p.offsets, p.text, ev);
    return p;
}

// The levels table's entries: key (text offset) and level, checked.
template <typename F>
void for_each_level(s_object *table, s_object *text, F visit, evaluator_record *ev) {
    table = coevec(table, S_MODE_INT, 0, 0, ev);
    if (!levels_table_present(table)) return;
    long k = table->value.Long[W_COUNT];
    // After the header the table holds pairs of words, key then level, so the number of pairs is
    // half of the remaining length.
    long slots = (table->length - LEVELS_TABLE_HEADER) / 2;
    const int32_t *e = table->value.Long + LEVELS_TABLE_HEADER;
    for (long i = 0; i < slots; i++) {
        long key = e[2 * i], level = e[2 * i + 1];
        // Empty and deleted pairs are skipped. The rest arrive in table order, not in level order,
        // so a visitor has to place its results by the level it is given.
        if (key == 0 || key == TABLE_DELETED) continue;
        if (key < 1 || key > text->length)
            s_error(ev, "internal error: bad offset in levels_table (%ld), not between 1 and %ld", key,
                    static_cast<long>(text->length));
        // Visitors write to element level - 1 of a vector of k elements, so a level outside 1 to k
        // must stop here.
        if (level < 1 || level > k)
            s_error(ev, "internal error: bad level in levels_table (%ld), not between 1 and %ld", level, k);
        visit(key, level);
    }
}

s_object *mark_levels(s_object *table, evaluator_record *ev) {
    table->Class = make_s_class("levelsLookup", 1, ev);
    return table;
}

// A starting size guessed from the bytes of text: 40 bytes give 25, 400 give 100, 1000 give 250,
// and anything longer gives 100.
long text_table_size(long L) { return L < 50 ? 25 : L <= 1000 ? L / 4 : 100; }

// Gives each distinct offset a level at its first appearance. For offsets 5, 1, 5, 3 the
// consecutive form numbers 5, 1 and 3 as 1, 2 and 3; the other form uses the position of the first
// appearance, so 3 gets level 4. Offsets are compared, not texts, so two copies of a string in the
// text count as two.
s_object *levels_from_offsets(s_object *offsets, bool consecutive, evaluator_record *ev) {
    if (offsets->mode != S_MODE_INT)
        s_error(ev, "expected an \"integer\" object as offsets, not \"%s\"", class_name_of(offsets));
    long n = offsets->length;
    s_object *table = levels_table_alloc(std::min(n, 1000L), 0, ev->alloc_frame, ev);
    long counter = 1;
    for (long i = 0; i < n; i++) {
        int32_t slot = -1;
        long key = offsets->value.Long[i];
        // levels_enter returns the table to use from then on, so its result must replace the
        // pointer.
        if (!levels_lookup(key, table, &slot, ev)) table = levels_enter(table, slot, key, counter++, ev);
        else if (!consecutive) counter++;
    }
    return mark_levels(table, ev);
}

// Numbers the strings in the order in which the text stores them, whether or not an offset refers
// to them: "b", NUL, "a", NUL gives key 1 level 1 and key 3 level 2.
s_object *levels_from_text(s_object *text, evaluator_record *ev) {
    if (text->mode != S_MODE_RAW)
        s_error(ev, "expected a \"raw\" object as text buffer, not \"%s\"", class_name_of(text));
    s_object *table = levels_table_alloc(text_table_size(text->length), 0, ev->alloc_frame, ev);
    long level = 1;
    for (long at = 0; at < text->length; level++) {
        // Each pass starts at a higher offset, so no key can repeat and no lookup is needed before
        // the entry; -1 says that no slot is known.
        table = levels_enter(table, -1, at + 1, level, ev);
        const void *end = std::memchr(text->value.Raw + at, 0, static_cast<size_t>(text->length - at));
        // The next string starts just after the NUL. If none is left, the position jumps to the
        // end of the text, which ends the loop.
        at = end ? static_cast<const unsigned char *>(end) - text->value.Raw + 1 : text->length;
    }
    return mark_levels(table, ev);
}

// Levels from level strings; strings the text lacks are appended to it (and
// entered in the object's string table, so that later lookups find the
// level's copy).  The object is one the caller owns.
s_object *levels_from_character(s_object *object, s_object *levels, evaluator_record *ev) {
    s_object *chars = is_string_object(levels, ev) ? string_to_character(levels, ev)
                                                   : coevec(levels, S_MODE_CHAR, 0, 0, ev);
    parts p = checked_slots(object, ev);
    bool own_table = string_table_present(p.table);
    // An object without a string table gets a temporary one built from its text. It serves the
    // lookups of this call and is not stored in the object.
    s_object *lookup = own_table ? p.table : string_table_from_text(p.text, ev);
    bool text_protected = false;
    long n = chars->length;
    s_object *table = levels_table_alloc(n, 0, ev->alloc_frame, ev);
    for (long i = 0; i < n; i++) {
        const char *s = chars->value.String[i];
        int32_t hash = -1, slot = -1;
        long offset = char_string_lookup(s, &hash, lookup, p.text, &slot, ev);
        if (!offset) {
            // Text and table are protected at the first string that has to be added, and only
            // once. When the text already holds all the level strings, the object's slots are left
            // as they were.
            if (!text_protected) {
                p.text = s_protect_object(p.text, ev);
                // Lookup and p.table must remain the same vector here, since the entries made
                // below go through lookup and have to show up in the object's table.
                if (own_table) lookup = p.table = s_protect_object(p.table, ev);
                // The result is not used, so the object passed in must already be a "string"
                // object that is protected; set_string_levels and s_maybe_levels_index see to
                // that.
                set_string_slots(object, nullptr, p.text, own_table ? p.table : nullptr, nullptr, ev);
                text_protected = true;
            }
            // The offset 0 says that the string has no place in the text yet, so entering it also
            // appends it and returns the new offset.
            offset = char_string_enter(lookup, p.text, s, hash, slot, 0, ev);
        }
        table = levels_enter(table, -1, offset, i + 1, ev);
    }
    return mark_levels(table, ev);
}

// Codes 1 to 3 number what the object already holds: its offsets by first appearance, its text in
// stored order, or its offsets by position. Code 0 hands back the value, which set_string_levels
// has set to the empty default, so the levels are dropped.
s_object *make_levels_table(s_object *object, s_object *value, long code, evaluator_record *ev) {
    parts p = slots_of(object);
    switch (code) {
    case 0: return value;
    case 1: return levels_from_offsets(p.offsets, true, ev);
    case 2: return levels_from_text(p.text, ev);
    case 3: return levels_from_offsets(p.offsets, false, ev);
    case 4:
    case 5: return levels_from_character(object, value, ev);
    default:
        s_error(ev, "invalid replacement for levels: should be character, string or integer code from 0 to %d", 1);
    }
}

// The class is tested before the value so that a number 1 is not taken for TRUE: the number is a
// level code, while TRUE asks for standard levels.
bool is_logical_true(s_object *x, evaluator_record *ev) {
    return x->Class && object_is_class(x, s_logical_class(), ev) && x->length >= 1 &&
           logical_value(x, nullptr, ev) == 1;
}

// One key per string: equal strings get the offset of the first of them
// met in offset order (through a fresh string table, so any stored table
// or repeated text is read the same way).  *lookup gets that table.
std::vector<int32_t> canonical_keys(const parts &p, s_object **lookup, evaluator_record *ev) {
    long n = p.offsets->length;
    s_object *table = string_table_alloc(std::min(n, 100000L), 0, ev->alloc_frame, ev);
    std::vector<int32_t> keys(static_cast<size_t>(n));
    const int32_t *o = p.offsets->value.Long;
    for (long i = 0; i < n; i++) {
        if (o[i] == NA_OFFSET) {
            keys[i] = NA_OFFSET;
            continue;
        }
        const char *s = text_at(p.text, o[i]);
        int32_t hash = -1, slot = -1;
        long found = char_string_lookup(s, &hash, table, p.text, &slot, ev);
        // Passing o[i] records a string that is already in the text, so nothing is appended. With
        // "a", "b", "a" stored at 1, 3 and 5, the offsets 5, 3, 1 give the keys 5, 3, 5.
        keys[i] = static_cast<int32_t>(found ? found : char_string_enter(table, p.text, s, hash, slot, o[i], ev));
    }
    if (lookup) *lookup = table;
    return keys;
}

// The strings of x as texts (null for a missing one).
std::vector<const char *> texts_of(s_object *x, evaluator_record *ev) {
    // The pointers lead into the data of x and are not copies, so they hold only as long as that
    // text is neither moved nor changed.
    std::vector<const char *> texts;
    if (is_string_object(x, ev)) {
        parts q = checked_slots(x, ev);
        texts.reserve(static_cast<size_t>(q.offsets->length));
        for (long i = 0; i < q.offsets->length; i++) {
            int32_t o = q.offsets->value.Long[i];
            texts.push_back(o == NA_OFFSET ? nullptr : text_at(q.text, o));
        }
        return texts;
    }
    s_object *chars = coevec(x, S_MODE_CHAR, 0, 0, ev);
    texts.reserve(static_cast<size_t>(chars->length));
    for (long i = 0; i < chars->length; i++)
        texts.push_back(chars->value.String[i] == na_string ? nullptr : chars->value.String[i]);
    return texts;
}

// The levels a "string" object gets when asked for levels it has none of,
// and what standardLevels gives: its distinct strings without NA, in the
// order sort() gives a character vector.
s_object *standard_levels(s_object *object, evaluator_record *ev) {
    std::vector<const char *> distinct;
    // The views look at the characters of the object itself, so the set finds equal strings
    // wherever they are stored without copying them.
    std::unordered_set<std::string_view> seen;
    for (const char *t : texts_of(object, ev))
        if (t && seen.insert(t).second) distinct.push_back(t);
    long n = static_cast<long>(distinct.size());
    s_object *values = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) values->value.String[i] = c_s_cpy(distinct[static_cast<size_t>(i)], ev);
    std::vector<int32_t> order(static_cast<size_t>(n));
    // The order comes back as zero-based positions: for "b", "a", "c" it is 1, 0, 2, and the loop
    // below then picks "a", "b", "c".
    order_values(values->value.Ptr, S_MODE_CHAR, n, nullptr, -1, order.data(), ev);
    s_object *sorted = alcvec(S_MODE_CHAR, n, ev);
    for (long k = 0; k < n; k++) sorted->value.String[k] = values->value.String[order[static_cast<size_t>(k)]];
    return sorted;
}

}  // namespace

// ---- levels -------------------------------------------------------------------------

s_object *set_string_levels(s_object *object, s_object *levels, evaluator_record *ev) {
    // Converted and protected first, because adding level strings can change the object's text and
    // string table in place.
    object = s_protect_object(any_to_string(object, ev), ev);
    parts p = slots_of(object);
    // TRUE means standard levels only while the object has none. If it has some, TRUE goes on to
    // the branch below that reads a number.
    if (p.levels->length == 0 && is_logical_true(levels, ev)) levels = standard_levels(object, ev);
    long code;
    s_object *value = levels;
    class_record *string_cl = string_class_record(ev);
    // The class is tested before the mode, so a "string" object given as levels takes part as
    // strings and is never read as a number.
    if (levels->Class && object_is_class(levels, string_cl, ev)) code = 5;
    else if (levels->mode == S_MODE_CHAR) code = 4;
    else {
        // Levels of length zero, such as NULL, count as code 0 and so remove the levels.
        code = levels->length >= 1 ? long_value(levels, nullptr, ev) : 0;
        value = default_levels_table(ev);
    }
    s_object *table = make_levels_table(object, value, code, ev);
    return set_string_slots(object, nullptr, nullptr, nullptr, table, ev);
}

s_object *get_string_levels(s_object *object, evaluator_record *ev) {
    parts p = checked_slots(object, ev);
    s_object *table = p.levels;
    bool absent = !levels_table_present(table);
    // A table that counts no levels although the object has strings is treated like an absent one,
    // and the levels are then read from the text.
    if (absent || (table->value.Long[W_COUNT] == 0 && p.offsets->length > 0))
        table = levels_from_text(p.text, ev);
    long k = table->value.Long[W_COUNT];
    s_object *offsets = alcvec(S_MODE_INT, k, ev);
    // Any level number without an entry in the table remains NA instead of holding an arbitrary
    // offset.
    std::fill(offsets->value.Long, offsets->value.Long + k, NA_OFFSET);
    for_each_level(table, p.text, [&](long key, long level) {
        offsets->value.Long[level - 1] = static_cast<int32_t>(key);
    }, ev);
    // The result is itself a "string" object, one string per level, that uses the same text and
    // tables; no string is copied.
    return new_string_object(offsets, p.text, p.table, table, ev);
}

s_object *levels_to_character(s_object *table, s_object *text, evaluator_record *ev) {
    table = coevec(table, S_MODE_INT, 0, 0, ev);
    long k = levels_table_present(table) ? table->value.Long[W_COUNT] : 0;
    s_object *result = alcvec(S_MODE_CHAR, k, ev);
    for_each_level(table, text, [&](long key, long level) {
        result->value.String[level - 1] = c_s_cpy(text_at(text, key), ev);
    }, ev);
    return result;
}

s_object *s_maybe_levels_index(s_object *x, int with_levels, int required, evaluator_record *ev) {
    if (!is_string_object(x, ev)) {
        s_object *lev = get_levels(x);
        // A factor already carries its codes, so they are returned directly, and with_levels plays
        // no part on this path.
        if (lev && lev != blt_in_NULL && lev->length >= 1) {
            s_object *data = x->mode == S_MODE_STRUCTURE ? x_data_slot(x, nullptr, ev) : x;
            if (data->Class == s_integer_class()) return data;
            s_object *codes = as_class(data, s_integer_class(), 0, ev);
            return codes ? codes : coevec(data, S_MODE_INT, 0, 0, ev);
        }
    }
    s_object *s = any_to_string(x, ev);
    parts p = checked_slots(s, ev);
    s_object *table = p.levels;
    // The length is tested first because the empty default table has no count word to read.
    long k = table->length >= 3 ? coevec(table, S_MODE_INT, 0, 0, ev)->value.Long[W_COUNT] : 0;
    if (k == 0) {
        if (!required) return nullptr;
        s = s_protect_object(s, ev);
        // The table made here serves this call only and is not stored as the object's levels.
        table = levels_from_character(s, standard_levels(s, ev), ev);
        // Building the levels may have replaced the text and the string table of the object, so
        // the slots are fetched again.
        p = slots_of(s);
    }
    long n = p.offsets->length, missing = 0;
    s_object *result = alcvec(S_MODE_INT, n, ev);
    for (long i = 0; i < n; i++) {
        int32_t o = p.offsets->value.Long[i];
        long level = o == NA_OFFSET ? 0 : levels_lookup(o, table, nullptr, ev);
        // Only a string whose offset has no level counts towards the warning; a string that is NA
        // simply stays NA.
        if (!level && o != NA_OFFSET) missing++;
        result->value.Long[i] = level ? static_cast<int32_t>(level) : NA_OFFSET;
    }
    if (missing) s_warning(ev, "generated NA's (%ld) in forming levels indices", missing);
    if (with_levels) set_levels(result, levels_to_character(table, p.text, ev), ev);
    return result;
}

s_object *s_levels_index(s_object *x, s_object *with_levels) {
    evaluator_record *ev = S_evaluator;
    return s_maybe_levels_index(x, logical_value(with_levels, nullptr, ev) == 1, 1, ev);
}

s_object *s_standard_levels(s_object *x) {
    evaluator_record *ev = S_evaluator;
    return standard_levels(any_to_string(x, ev), ev);
}

s_object *s_factor_to_string(s_object *x) {
    evaluator_record *ev = S_evaluator;
    if (is_string_object(x, ev)) return any_to_string(x, ev);
    s_object *lev = get_levels(x);
    if (!lev || lev == blt_in_NULL || lev->length == 0)
        s_error(ev, "this doesn't look like a factor: no levels attribute");
    s_object *data = x->mode == S_MODE_STRUCTURE ? x_data_slot(x, nullptr, ev) : x;
    s_object *codes = coevec(data, S_MODE_INT, 0, 0, ev);
    if (!codes || codes->mode != S_MODE_INT) s_error(ev, "this doesn't look like a factor: can't get integer indices");
    // The object made from the levels becomes the result: its text already holds each string
    // needed, and only its offsets and levels table are replaced at the end.
    s_object *levels = s_protect_object(any_to_string(lev, ev), ev);
    parts p = checked_slots(levels, ev);
    // This reads the offsets of the levels themselves, before they give way to those of the
    // elements, so level i keeps the number i when the offsets differ.
    s_object *table = levels_from_offsets(p.offsets, true, ev);
    // The codes are overwritten in the loop below, so it works on a copy and the factor stays as
    // it was.
    codes = copy_lev(codes, 0, nullptr, ev);
    long k = p.offsets->length;
    for (long i = 0; i < codes->length; i++) {
        int32_t c = codes->value.Long[i];
        if (c == NA_OFFSET) continue;
        if (c < 1 || c > k)
            s_error(ev, "invalid index value in factor: index %ld at position %ld", static_cast<long>(c), i + 1);
        // Each code is exchanged for the offset of its level: with "lo" at 1 and "hi" at 4, the
        // codes 2, 1, NA become 4, 1, NA. The range test above keeps the index inside the offsets.
        codes->value.Long[i] = p.offsets->value.Long[c - 1];
    }
    codes->Class = s_integer_class();
    return set_string_slots(levels, codes, nullptr, nullptr, table, ev);
}

// ---- matching -----------------------------------------------------------------------

s_object *match_against_string(s_object *x, s_object *table, int32_t nomatch, bool by_position,
                               evaluator_record *ev) {
    parts p = checked_slots(any_to_string(table, ev), ev);
    s_object *lookup = nullptr, *levels = nullptr;
    if (by_position || !levels_table_present(p.levels)) {
        // Positions of the first of equal strings, read through fresh keys.
        std::vector<int32_t> keys = canonical_keys(p, &lookup, ev);
        // Here a levels table serves as a map from key to position. Only the first position of a
        // key is entered, so with a table of "b", "a", "b" a lookup of "b" gives 1.
        levels = levels_table_alloc(static_cast<long>(keys.size()), 0, ev->alloc_frame, ev);
        for (size_t i = 0; i < keys.size(); i++) {
            int32_t slot = -1;
            if (keys[i] != NA_OFFSET && !levels_lookup(keys[i], levels, &slot, ev))
                levels = levels_enter(levels, slot, keys[i], static_cast<long>(i + 1), ev);
        }
    } else {
        // Level keys are offsets into this text, so the string lookup has to return offsets into
        // the same text.
        lookup = string_table_present(p.table) ? p.table : string_table_from_text(p.text, ev);
        levels = p.levels;
    }
    std::vector<const char *> texts = texts_of(x, ev);
    s_object *result = alcvec(S_MODE_INT, static_cast<long>(texts.size()), ev);
    for (size_t i = 0; i < texts.size(); i++) {
        long offset = char_string_lookup(texts[i] ? texts[i] : na_string, nullptr, lookup, p.text, nullptr, ev);
        // A match takes two steps, from string to offset and from offset to level or position. If
        // either finds nothing, the result is nomatch.
        long level = offset ? levels_lookup(offset, levels, nullptr, ev) : 0;
        result->value.Long[i] = level ? static_cast<int32_t>(level) : nomatch;
    }
    return result;
}

namespace {

// The length must be exactly 1. NA is accepted and comes through as the integer NA word.
int32_t nomatch_value(s_object *nomatch, evaluator_record *ev) {
    s_object *v = coevec(nomatch, S_MODE_INT, 0, 0, ev);
    if (!v || v->mode != S_MODE_INT || v->length != 1)
        s_error(ev, "the nomatch argument should be a single number, or NA");
    return v->value.Long[0];
}

}  // namespace

s_object *s_match_char_string(s_object *x, s_object *table, s_object *nomatch, s_object *) {
    evaluator_record *ev = S_evaluator;
    return match_against_string(x, table, nomatch_value(nomatch, ev), false, ev);
}

s_object *s_match_string_positions(s_object *x, s_object *table, s_object *nomatch) {
    evaluator_record *ev = S_evaluator;
    return match_against_string(x, table, nomatch_value(nomatch, ev), true, ev);
}

// Two elements have the same key exactly when their strings are equal, whatever the stored
// offsets: copies of "a" at 1 and 5 both give 1 when the first comes first, and NA stays NA.
s_object *s_string_keys(s_object *object) {
    evaluator_record *ev = S_evaluator;
    parts p = checked_slots(any_to_string(object, ev), ev);
    std::vector<int32_t> keys = canonical_keys(p, nullptr, ev);
    s_object *result = alcvec(S_MODE_INT, static_cast<long>(keys.size()), ev);
    std::copy(keys.begin(), keys.end(), result->value.Long);
    return result;
}

s_object *s_match_strings(s_object *object, s_object *x, int add, evaluator_record *ev) {
    parts p = checked_slots(object, ev);
    bool has_table = string_table_present(p.table), has_levels = levels_table_present(p.levels);
    // Additions reach the caller through the object itself, while the return value holds only
    // offsets. With add, the object must therefore be one that the caller owns.
    if (add) {
        p.offsets = s_protect_object(p.offsets, ev);
        set_string_slots(object, p.offsets, nullptr, nullptr, nullptr, ev);
    }
    if (!has_table && !add)
        s_error(ev, "need to add a string table in the string object before lookups make sense, no way to match the strings");
    if (is_string_object(x, ev)) {
        parts q = slots_of(x);
        // When both objects use the same text, the offsets of x are already the answer, once
        // checked against it. Returning here also means that the texts read below do not point
        // into the object's text, which may grow.
        if (q.text == p.text || (q.text->value.Ptr == p.text->value.Ptr && q.text->length == p.text->length)) {
            check_string_object(q.offsets, p.text, ev);
            return q.offsets;
        }
    }
    std::vector<const char *> texts = texts_of(x, ev);
    s_object *result = alcvec(S_MODE_INT, static_cast<long>(texts.size()), ev);
    bool protected_text = false, protected_levels = false;
    for (size_t i = 0; i < texts.size(); i++) {
        const char *s = texts[i];
        long offset = 0;
        if (!s) {
            offset = 0;
        } else if (!has_table) {
            if (!protected_text) {
                p.text = s_protect_object(p.text, ev);
                set_string_slots(object, nullptr, p.text, nullptr, nullptr, ev);
                protected_text = true;
            }
            // Without a string table there is nothing to search, so each string is appended, and
            // "a" given twice is stored twice.
            offset = append_to_text(p.text, s, ev);
        } else {
            int32_t hash = -1, slot = -1;
            offset = char_string_lookup(s, &hash, p.table, p.text, &slot, ev);
            if (!offset && add) {
                if (!protected_text) {
                    // The text and its string table change together, so both are protected and
                    // stored back before the first entry is made.
                    p.text = s_protect_object(p.text, ev);
                    p.table = s_protect_object(p.table, ev);
                    set_string_slots(object, nullptr, p.text, p.table, nullptr, ev);
                    protected_text = true;
                }
                offset = char_string_enter(p.table, p.text, s, hash, slot, 0, ev);
            }
            // This applies to strings found in the text as well as to new ones, since a string can
            // be stored without having a level.
            if (offset && add && has_levels && !levels_lookup(offset, p.levels, nullptr, ev)) {
                // A new level for a string the levels do not hold yet.
                if (!protected_levels) {
                    p.levels = s_protect_object(p.levels, ev);
                    set_string_slots(object, nullptr, nullptr, nullptr, p.levels, ev);
                    protected_levels = true;
                }
                // The new level follows the last one: with a count of 3 it becomes level 4, and
                // existing codes keep their meaning.
                s_object *grown = levels_enter(p.levels, -1, offset, p.levels->value.Long[W_COUNT] + 1, ev);
                if (grown != p.levels) set_string_slots(object, nullptr, nullptr, nullptr, p.levels = grown, ev);
            }
        }
        // Offset 0 stands for a missing string or, without add, for one that the object does not
        // hold; both come back as NA.
        result->value.Long[i] = offset ? static_cast<int32_t>(offset) : NA_OFFSET;
    }
    return result;
}

// ---- subsets ------------------------------------------------------------------------

namespace {

// Rewrites the offsets into a new text holding only their strings, when the
// text is much larger than the subset needs.
void compact_string_text(s_object *offsets, s_object **text_io, s_object **table_io, evaluator_record *ev) {
    s_object *table = *table_io;
    long n = offsets->length;
    if (!string_table_present(table)) return;
    table = coevec(table, S_MODE_INT, 0, 0, ev);
    // Copying has to be worth it: the table needs at least 100 slots and ten times as many strings
    // as the subset has elements. A subset of 20 is compacted from 200 strings on and keeps the
    // old text at 150.
    if (table->value.Long[W_SLOTS] < 100 || table->value.Long[W_COUNT] < 10 * n) return;
    s_object *old_text = *text_io;
    s_object *text = alcvec(S_MODE_RAW, std::max(std::min(n, 100L), 1L), ev);
    text->length = 0;
    s_object *fresh = string_table_alloc(std::min(n, 100L), 0, ev->alloc_frame, ev);
    int32_t *o = offsets->value.Long;
    for (long i = 0; i < n; i++) {
        if (o[i] == NA_OFFSET) continue;
        // The string is read from the old text while the new one grows, so appending cannot
        // disturb the pointer.
        const char *s = text_at(old_text, o[i]);
        int32_t hash = -1, slot = -1;
        long found = char_string_lookup(s, &hash, fresh, text, &slot, ev);
        // Repeated strings find the entry made for the first of them and share its new offset.
        o[i] = static_cast<int32_t>(found ? found : char_string_enter(fresh, text, s, hash, slot, 0, ev));
    }
    *text_io = text;
    *table_io = fresh;
}

}  // namespace

s_object *do_subset_string(s_object *offsets, s_object *object, evaluator_record *ev) {
    parts p = slots_of(object);
    offsets = coevec(offsets, S_MODE_INT, 0, 0, ev);
    // This comes before any compaction, which follows each offset into the text.
    check_string_object(offsets, p.text, ev);
    // Level keys are offsets into this text: with levels the text stays.
    if (!levels_table_present(p.levels)) {
        // Compaction rewrites the offsets in place, so they are protected first in case the vector
        // is still in use elsewhere.
        offsets = s_protect_object(offsets, ev);
        compact_string_text(offsets, &p.text, &p.table, ev);
    }
    return new_string_object(offsets, p.text, p.table, p.levels, ev);
}
