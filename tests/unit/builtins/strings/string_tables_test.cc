// The hashed tables of "string" objects: sizes and header words, probing,
// growth at half load (with holders of the table seeing the new slots),
// equal hashes told apart by their text, the unsigned reduction of hashes,
// and tables and texts read as outside data (bad shapes are errors).
#include "builtins/strings/string_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;

// The helpers work on a pair: a raw text that holds the strings, each ended by a NUL, and an
// integer table that finds them by hash. Offsets into the text start at 1, so 0 is free to mean
// "not found".
class StringTables : public kelb_test::LayerTest {
  protected:
    s_object *text() {
        s_object *t = alcvec(S_MODE_RAW, 4, ev);
        // The buffer has room for 4 bytes but starts with length 0, since length counts the bytes
        // in use; later entries have to make it grow.
        t->length = 0;
        return t;
    }
    s_object *table(long n = 0) { return string_table_alloc(n, 0, ev->alloc_frame, ev); }
    // Enters s unless present; returns its offset.
    long add(s_object *t, s_object *txt, const std::string &s) {
        // A hash of -1 goes in as "not known yet"; the lookup fills in both hash and slot, and the
        // enter call takes them over instead of hashing and probing again.
        int32_t hash = -1, slot = -1;
        long found = char_string_lookup(s.c_str(), &hash, t, txt, &slot, ev);
        return found ? found : char_string_enter(t, txt, s.c_str(), hash, slot, 0, ev);
    }
    long find(s_object *t, s_object *txt, const std::string &s) {
        return char_string_lookup(s.c_str(), nullptr, t, txt, nullptr, ev);
    }
    static std::vector<int32_t> head(s_object *t, long n) {
        return std::vector<int32_t>(t->value.Long, t->value.Long + n);
    }
    // Tables are written out word by word here, so a test can give shapes that the allocators
    // would not make.
    s_object *ints(std::vector<int32_t> v) {
        s_object *x = alcvec(S_MODE_INT, static_cast<long>(v.size()), ev);
        for (size_t i = 0; i < v.size(); i++) x->value.Long[i] = v[i];
        return x;
    }
};

TEST_F(StringTables, HeadersAndSizes) {
    s_object *t = table(5);
    // Word 0 is the header's own length, 9, word 1 the number of slots and word 2 the number of
    // entries. Words 3 and 4 are the load factors: a table grows once entries * 8 / 4 exceeds the
    // slots. After the header come two words per slot, the text offset and then the hash.
    EXPECT_EQ(head(t, 9), (std::vector<int32_t>{9, 17, 0, 8, 4, 0, 2, 1, 0}));
    EXPECT_EQ(t->length, 9 + 2 * 17);
    EXPECT_STREQ(class_name_of(t), "indexLookup");
    s_object *l = levels_table_alloc(5, 0, ev->alloc_frame, ev);
    // A levels table has the same leading words but a header of 8, so its slots start one word
    // earlier.
    EXPECT_EQ(head(l, 8), (std::vector<int32_t>{8, 17, 0, 8, 4, 0, 2, 0}));
    // 100 entries: nprime(100 * 1.5 * 1.2 = 180) = 181.
    EXPECT_EQ(table(100)->value.Long[1], 181);
}

TEST_F(StringTables, EqualStringsShareOneCopyAndTheTableGrowsAtHalfLoad) {
    s_object *t = table(), *txt = text();
    // "a" and its NUL take bytes 1 and 2, which puts "b" at offset 3. The second "a" gives offset
    // 1 again and leaves the text at 4 bytes.
    EXPECT_EQ(add(t, txt, "a"), 1);
    EXPECT_EQ(add(t, txt, "b"), 3);
    EXPECT_EQ(add(t, txt, "a"), 1);
    EXPECT_EQ(txt->length, 4);
    for (char c = 'c'; c <= 'i'; c++) add(t, txt, std::string(1, c));
    // Nine entries: 8 * 8 / 4 = 16 was not past 17 slots when the ninth came.
    EXPECT_EQ(t->value.Long[1], 17);
    EXPECT_EQ(t->value.Long[2], 9);
    // A second pointer to the same object stands for code that keeps the table. Growth has to
    // change the object in place; were a new object made instead, the holder would go on reading
    // 17 slots.
    s_object *holder = t;
    add(t, txt, "j");  // 9 * 8 / 4 = 18 > 17: grows first, to nprime(34)
    EXPECT_EQ(holder->value.Long[1], 37);
    EXPECT_EQ(holder->length, 9 + 2 * 37);
    EXPECT_EQ(holder->value.Long[2], 10);
    // Growth moves slots but leaves the text alone, so offsets handed out earlier stay good: "j",
    // the tenth string, is at 1 + 2 * 9 = 19.
    for (char c = 'a'; c <= 'j'; c++) EXPECT_EQ(find(holder, txt, std::string(1, c)), 1 + 2 * (c - 'a'));
    EXPECT_EQ(find(holder, txt, "k"), 0);
}

TEST_F(StringTables, EqualHashesAreToldApartByTheText) {
    s_object *t = table(), *txt = text();
    // Both strings are given the same hash by hand, which forces the collision without a search
    // for two strings that really hash alike.
    int32_t hx = 12345, hy = 12345, slot = -1;
    EXPECT_EQ(char_string_lookup("x", &hx, t, txt, &slot, ev), 0);
    long ox = char_string_enter(t, txt, "x", hx, slot, 0, ev);
    // The slot of "x" has the right hash but the wrong text, so the lookup has to go on and report
    // 0, with slot now set to a free place for "y".
    EXPECT_EQ(char_string_lookup("y", &hy, t, txt, &slot, ev), 0);
    long oy = char_string_enter(t, txt, "y", hy, slot, 0, ev);
    // The lookup takes the hash by pointer, so both are set again before the strings are looked up
    // a second time.
    hx = hy = 12345;
    EXPECT_EQ(char_string_lookup("x", &hx, t, txt, nullptr, ev), ox);
    EXPECT_EQ(char_string_lookup("y", &hy, t, txt, nullptr, ev), oy);
}

TEST_F(StringTables, TheNegativeHashIsPlacedInsideTheTable) {
    // The one negative hash, INT32_MIN, reduced as unsigned on growth.
    s_object *t = table(), *txt = text();
    int32_t slot = -1;
    // This lookup serves just to find a free slot; its hash is thrown away and "x" is entered
    // under INT32_MIN instead.
    char_string_lookup("x", nullptr, t, txt, &slot, ev);
    char_string_enter(t, txt, "x", INT32_MIN, slot, 0, ev);
    // With "x" and "a" to "h" there are nine entries, so adding "i" gives 18 > 17 and each entry
    // is placed anew from its stored hash. Taken as unsigned, INT32_MIN is 2147483648, with
    // remainder 22 by 37; the signed remainder would be -22, in front of the first slot.
    for (char c = 'a'; c <= 'j'; c++) add(t, txt, std::string(1, c));
    // This has to be an ASSERT, because the loop below reads 37 slots.
    ASSERT_EQ(t->value.Long[1], 37);
    long live = 0, with_min = 0;
    for (long i = 0; i < 37; i++) {
        // A slot is live if its offset is above 0. Eleven live slots, one of them with INT32_MIN,
        // show that growth neither lost nor doubled an entry.
        live += t->value.Long[9 + 2 * i] > 0;
        with_min += t->value.Long[9 + 2 * i + 1] == INT32_MIN;
    }
    EXPECT_EQ(live, 11);
    EXPECT_EQ(with_min, 1);
}

TEST_F(StringTables, TextBuffersAndTheirTable) {
    s_object *txt = text();
    // Appending does not look for duplicates: the lengths with NULs are 2 + 3 + 2 + 1 = 8, and the
    // strings begin at 1, 3, 6 and 8.
    for (const char *s : {"p", "qq", "p", ""}) append_to_text(txt, s, ev);
    EXPECT_EQ(txt->length, 8);
    s_object *t = string_table_from_text(txt, ev);
    // Of equal strings the first is entered.
    EXPECT_EQ(t->value.Long[2], 3);
    // The second "p" at offset 6 stays in the text but has no entry of its own. The empty string
    // is found too, at its lone NUL in byte 8.
    EXPECT_EQ(find(t, txt, "p"), 1);
    EXPECT_EQ(find(t, txt, "qq"), 3);
    EXPECT_EQ(find(t, txt, ""), 8);
}

TEST_F(StringTables, BadTablesAndTextsAreErrors) {
    s_object *txt = text();
    append_to_text(txt, "a", ev);
    // An integer vector of length 0 counts as a table with no entries, not as a malformed one.
    EXPECT_EQ(char_string_lookup("a", nullptr, alcvec(S_MODE_INT, 0, ev), txt, nullptr, ev), 0);
    struct row {
        std::vector<int32_t> words;
        const char *message;
    };
    // The real hash of "a" goes into the last row, so that the lookup takes the slot for a match
    // and gets as far as checking offset 99 against the text.
    int32_t h = charmash("a");
    // The first row has 5 words where the header needs 9. The second has 10, which leaves one word
    // after the header, half a slot.
    const std::vector<row> rows = {
        {{9, 1, 0, 8, 4}, "Badly formed string table: too short"},
        {{9, 1, 0, 8, 4, 0, 2, 1, 0, 0}, "Badly formed string table: not an exact number of entries "},
        {{9, 1, 1, 8, 4, 0, 2, 1, 0, 99, h}, "Badly formed string table: offset 99 outside a text of 2 bytes"},
    };
    for (const row &r : rows)
        EXPECT_EQ(error_of(ev, [&] { char_string_lookup("a", nullptr, ints(r.words), txt, nullptr, ev); }), r.message);
    // A full table with no deleted slot, and load words that would divide by zero.
    s_object *full = ints({9, 1, 1, 8, 4, 0, 2, 1, 0, 1, h + 1});
    // The one slot is live and its hash, h + 1, does not match, so probing finds neither the
    // string nor a free place. It must end in an error, not go round for ever.
    EXPECT_EQ(error_of(ev, [&] { char_string_lookup("a", nullptr, full, txt, nullptr, ev); }), "string-table full");
    s_object *zero = ints({9, 1, 1, 8, 0, 0, 2, 1, 0, 1, h});
    EXPECT_EQ(error_of(ev, [&] { string_table_expand(zero, ev); }), "Badly formed string table: bad load words");
    // The last string of a text must end inside it.
    s_object *open = alcvec(S_MODE_RAW, 1, ev);
    open->value.Raw[0] = 'a';
    // The table is empty, so no entry points into the text; the missing NUL is reported all the
    // same.
    EXPECT_EQ(error_of(ev, [&] { char_string_lookup("a", nullptr, table(), open, nullptr, ev); }),
              "corrupt string text: the last string has no terminating NUL");
    s_object *chars = alcvec(S_MODE_CHAR, 1, ev);
    EXPECT_EQ(error_of(ev, [&] { string_table_expand(chars, ev); }),
              "expected integer data for string table, not \"character\"");
    EXPECT_EQ(error_of(ev, [&] { string_table_from_text(chars, ev); }),
              "expected a \"raw\" object as text buffer, not \"character\"");
}

TEST_F(StringTables, LevelsTables) {
    s_object *l = levels_table_alloc(0, 0, ev->alloc_frame, ev);
    // Keys are offsets, the NA word among them; growth keeps every level.
    std::vector<long> keys;
    for (long k = 1; k <= 30; k++) keys.push_back(k * 7);
    // The NA word is entered as an ordinary key, so it must not be confused with the mark of an
    // unused slot.
    keys.push_back(static_cast<long>(S_NA_WORD));
    long level = 1;
    // Slot -1 leaves it to levels_enter to find the place. The table it returns is carried into
    // the next call, as growth happens twice on the way.
    for (long k : keys) l = levels_enter(l, -1, k, level++, ev);
    EXPECT_EQ(l->value.Long[2], 31);
    // With 9 entries 18 > 17 brings 37 slots, and with 19 entries 38 > 37 brings 79. The 31 keys
    // then fit, since 62 is below 79.
    EXPECT_EQ(l->value.Long[1], 79);  // 17 -> 37 -> 79
    level = 1;
    for (long k : keys) EXPECT_EQ(levels_lookup(k, l, nullptr, ev), level++);
    // The keys are multiples of 7 and the NA word, so 8 is absent and gives 0.
    EXPECT_EQ(levels_lookup(8, l, nullptr, ev), 0);
    s_object *chars = alcvec(S_MODE_CHAR, 1, ev);
    EXPECT_EQ(error_of(ev, [&] { levels_lookup(1, chars, nullptr, ev); }),
              "expected integer data for levels table, not \"character\"");
    EXPECT_EQ(error_of(ev, [&] { levels_enter(chars, -1, 1, 1, ev); }),
              "invalid levels table object: expected integer data, not \"character\"");
    // Nine words leave one over after the header of 8, again half a slot.
    EXPECT_EQ(error_of(ev, [&] { levels_lookup(1, ints({8, 1, 0, 8, 4, 0, 2, 0, 0}), nullptr, ev); }),
              "Badly formed levels table: not an exact number of entries ");
    // The single slot holds key 1, so a search for key 2 has nowhere to go on to.
    EXPECT_EQ(error_of(ev, [&] { levels_lookup(2, ints({8, 1, 1, 8, 4, 0, 2, 0, 1, 1}), nullptr, ev); }),
              "internal error: table full");
}

}  // namespace
