// Copying and sharing: shallow and deep copies, counts of bound copies, bit-
// exact atomic values, character data in removable-character mode, the
// copy-before-write rules and the switches of this module.
#include "storage/copy.h"

#include "core/core.h"
#include "copy_fixture.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"

#include <cstdlib>
#include <functional>

namespace {

using copy_test::bits_of;
using copy_test::na_double;
using copy_test::NA_DOUBLE_BITS;

// Each test begins and ends with neither variable set and the module state cleared. The choice of
// character mode is made once and then kept, so a choice made in one test would otherwise decide
// how strings are copied in the next.
class CopyTest : public copy_test::StorageTest {
  protected:
    void SetUp() override {
        copy_test::StorageTest::SetUp();
        unsetenv("S_REMOVABLE_CHAR");
        unsetenv("S_NO_REMOVABLE_CHAR");
        // Cleared after the variables are gone, so the next question about the mode is answered
        // from an environment without them.
        copy_stateCleanup();
    }
    void TearDown() override {
        unsetenv("S_REMOVABLE_CHAR");
        unsetenv("S_NO_REMOVABLE_CHAR");
        copy_stateCleanup();
        copy_test::StorageTest::TearDown();
    }
    // One numeric and one character element, so a copy of the list goes through both the plain
    // values path and the string path.
    s_object *pair_list() {
        s_object *l = alcvec(S_MODE_LIST, 2, ev);
        l->value.tree[0] = dbl({1, 2});
        l->value.tree[1] = strs({"a", "b"});
        return l;
    }
    // Runs fn with frame as the allocation frame.
    template <typename F>
    void in_frame(long frame, F fn) {
        // set_alloc returns the frame it replaces, which is put back after fn. A failed ASSERT
        // inside the lambda returns only from the lambda, so the frame is still restored.
        long previous = set_alloc(frame, ev);
        fn();
        set_alloc(previous, ev);
    }
};

TEST_F(CopyTest, LevelZeroSharesElementsLevelOneCopiesThem) {
    s_object *l = pair_list();
    l->value.tree[0]->name = make_name("first", ev)->value.Char;
    s_object *shallow = copy_lev(l, 0, nullptr, ev);
    EXPECT_NE(shallow, l);
    // The shallow copy has its own array of element pointers, but the pointers in it lead to the
    // same element objects.
    EXPECT_NE(shallow->value.Ptr, l->value.Ptr);
    EXPECT_EQ(shallow->value.tree[0], l->value.tree[0]);
    EXPECT_EQ(shallow->value.tree[1], l->value.tree[1]);

    s_object *deep = copy_data(l, nullptr, ev);
    for (int i = 0; i < 2; i++) {
        EXPECT_NE(deep->value.tree[i], l->value.tree[i]) << i;
        // A new header could still share its values block, so headers and blocks are compared
        // separately.
        EXPECT_NE(deep->value.tree[i]->value.Ptr, l->value.tree[i]->value.Ptr) << i;
    }
    EXPECT_STREQ(deep->value.tree[0]->name, "first");
    EXPECT_EQ(dbl_at(deep->value.tree[0], 1), 2.0);
    EXPECT_EQ(texts(deep->value.tree[1]), (std::vector<std::string>{"a", "b"}));
    // With a null frame object the copy stays unbound.
    EXPECT_EQ(deep->frame, nullptr);
}

TEST_F(CopyTest, AtomicValuesAreCopiedBitForBit) {
    s_object *x = dbl({na_double(), -0.0, 1.5});
    s_object *c = copy_data(x, nullptr, ev);
    EXPECT_EQ(bits_of(dbl_at(c, 0)), NA_DOUBLE_BITS);
    // -0.0 == 0.0 is true for doubles, so only a comparison of the bits shows that the sign
    // survived.
    EXPECT_EQ(bits_of(dbl_at(c, 1)), bits_of(-0.0));
    EXPECT_EQ(c->length, 3);
    EXPECT_GE(c->nalloc, 3);

    // A header claiming fewer slots than elements still gets room for all.
    s_object *odd = dbl({1, 2, 3, 4, 5, 6});
    // Length stays 6 while the header now claims 2 slots. A copy sized from nalloc alone would
    // have no room for elements 2 to 5.
    odd->nalloc = 2;
    s_object *oc = copy_data(odd, nullptr, ev);
    EXPECT_GE(oc->nalloc, 6);
    EXPECT_EQ(dbl_at(oc, 5), 6.0);
}

TEST_F(CopyTest, BoundCopiesAreCountedByFrame) {
    s_object *frame_object = alcvec(S_MODE_LIST, 0, ev);
    s_object *x = dbl({1});
    // The same copy is made twice and only the allocation frame differs: in frame 3 the bound copy
    // starts with count 1, in frame 0 it reports -1.
    in_frame(3, [&] {
        s_object *c = copy_lev(x, 1, frame_object, ev);
        EXPECT_EQ(c->frame, frame_object);
        EXPECT_EQ(get_ref_count(c, ev), 1);
    });
    in_frame(0, [&] {
        s_object *c = copy_lev(x, 1, frame_object, ev);
        EXPECT_EQ(get_ref_count(c, ev), -1);
    });
}

TEST_F(CopyTest, DepthLimit) {
    // The depth counts the innermost vector too: outer is 1, inner is 2 and the numeric vector is
    // 3.
    s_object *inner = alcvec(S_MODE_LIST, 1, ev);
    inner->value.tree[0] = dbl({1});
    s_object *outer = alcvec(S_MODE_LIST, 1, ev);
    outer->value.tree[0] = inner;
    ev->options->object_depth = 2;
    EXPECT_EQ(error_of([&] { copy_data(outer, nullptr, ev); }),
              "Object to copy has depth 3, only 2 allowed (option \"object.depth\")");
    // The limit is inclusive, so depth 3 passes once the option is 3.
    ev->options->object_depth = 3;
    EXPECT_EQ(error_of([&] { copy_data(outer, nullptr, ev); }), "(no error)");
}

TEST_F(CopyTest, CopyStringsKeepsMissingStrings) {
    // An ordinary text, the missing string, a null pointer and another ordinary text, each with
    // its own rule for the copy.
    char *from[4] = {const_cast<char *>("x"), na_string, nullptr, const_cast<char *>("yz")};
    char *to[4] = {};
    copy_strings(to, from, 4, ev);
    EXPECT_STREQ(to[0], "x");
    EXPECT_NE(to[0], from[0]);
    // The missing string is known by its address, so the copy must hold the same pointer; a
    // duplicate of its characters would be an ordinary text.
    EXPECT_EQ(to[1], na_string);
    // A null source pointer becomes an empty text, so the target can be read without a null test.
    EXPECT_STREQ(to[2], "");
    EXPECT_STREQ(to[3], "yz");

    EXPECT_EQ(error_of([&] { copy_strings(to, nullptr, 3, ev); }),
              "NULL character array of length 3 in copy_strings!");
    // A null array is an error when texts are expected from it. With length 0 it gives only a
    // warning, asked for here through the check option.
    ev->options->check = 1;
    copy_strings(to, nullptr, 0, ev);
    ev->options->check = 0;
    EXPECT_EQ(warnings(),
              std::vector<std::string>{"NULL character array of length 0  in copy_strings!"});
}

TEST_F(CopyTest, RemovableCharacterCopiesArePacked) {
    ASSERT_EQ(S_is_env_removable_char(), 1);  // on by default
    s_object *x = strs({"alpha", "be", "c"});
    s_object *c = copy_data(x, nullptr, ev);
    // 4 is the value of WHY_STRINGS, the mark of an object whose texts are packed into one block.
    EXPECT_EQ(S_get_arena_why(c, ev), 4);
    EXPECT_EQ(S_is_removable_char(c, ev), 1);
    // "alpha" takes 5 characters and a terminator, so "be" starts exactly 6 bytes after it.
    EXPECT_EQ(c->value.String[1], c->value.String[0] + 6);
    EXPECT_EQ(texts(c), (std::vector<std::string>{"alpha", "be", "c"}));
    // The strings live in a raw block of their own.
    S_arena *strings = storage_arena_of(c->value.String[0]);
    ASSERT_NE(strings, nullptr);
    // 6 bytes for "alpha", 3 for "be" and 2 for "c" make 11.
    EXPECT_GE(strings->size, 11u);

    // A copy of the packed copy is packed again, by one move of all bytes.
    s_object *again = copy_data(c, nullptr, ev);
    EXPECT_EQ(S_is_removable_char(again, ev), 1);
    EXPECT_NE(again->value.String[0], c->value.String[0]);

    // Only a pointer changes here, not the arena's mark, so the answer must depend on where the
    // texts lie as well as on the mark.
    c->value.String[1] = const_cast<char *>("elsewhere");
    EXPECT_EQ(S_is_removable_char(c, ev), 0);
    EXPECT_EQ(S_is_removable_char(dbl({1}), ev), 0);
    EXPECT_EQ(S_get_arena_why(nullptr, ev), 0);
}

// Packed texts told from near misses: out of order, starting inside a
// text, repeated, a missing value, a stray terminator between two texts
// (a gap).  A terminator inside the last text only shortens it.
TEST_F(CopyTest, PackedTextsAreToldFromNearMisses) {
    struct {
        const char *what;
        std::function<void(char **)> change;
        int expect;
    } cases[] = {
        {"as packed", [](char **) {}, 1},
        {"out of order", [](char **t) { std::swap(t[1], t[2]); }, 0},
        {"inside a text", [](char **t) { t[1]++; }, 0},
        {"repeated", [](char **t) { t[3] = t[2]; }, 0},
        {"missing value", [](char **t) { t[2] = na_string; }, 0},
        {"last text cut short", [](char **t) { t[3][3] = '\0'; }, 1},
    };
    for (const auto &c : cases) {
        // Every case gets a fresh packed copy, as the changes write into it. The texts take 6, 3,
        // 1 and 15 bytes, so they start at offsets 0, 6, 9 and 10. Swapping the middle two gives 9
        // before 6, and stepping into "be" gives 7 where 6 is needed.
        s_object *packed = copy_data(strs({"alpha", "be", "", "c0123456789xyz"}), nullptr, ev);
        c.change(packed->value.String);
        EXPECT_EQ(S_is_removable_char(packed, ev), c.expect) << c.what;
    }
    // Two texts with a stray terminator between them in a block of their own.
    char *block = static_cast<char *>(S_alloc_values_u(S_MODE_RAW, 16, ev));
    // Bytes 0 to 2 hold "ab" with its terminator, byte 3 is a lone terminator and "cd" starts at
    // byte 4.
    std::memcpy(block, "ab\0\0cd\0", 7);
    s_object *gap = alcvec(S_MODE_CHAR, 2, ev);
    gap->value.String[0] = block;
    gap->value.String[1] = block + 4;
    // The mark is the same for both checks below, so their different answers come from the layout
    // alone.
    S_set_arena_why(gap, WHY_STRINGS, ev);
    EXPECT_EQ(S_is_removable_char(gap, ev), 0);
    // Offset 3 is where "ab" ends, so the second text now follows without a gap. The bytes of "cd"
    // behind it do not count against the object.
    gap->value.String[1] = block + 3;  // the empty text between them
    EXPECT_EQ(S_is_removable_char(gap, ev), 1);
}

TEST_F(CopyTest, RemovableModeDecision) {
    struct {
        const char *yes, *no;
        int expect;
    } cases[] = {
        {nullptr, nullptr, 1}, {"yes", nullptr, 1}, {"no", nullptr, 0},
        {nullptr, "yes", 0},   {nullptr, "no", 1},  {"", "yes", 0},
    };
    for (auto &c : cases) {
        // Without this the first case's decision would answer for all the others.
        copy_stateCleanup();
        c.yes ? setenv("S_REMOVABLE_CHAR", c.yes, 1) : unsetenv("S_REMOVABLE_CHAR");
        c.no ? setenv("S_NO_REMOVABLE_CHAR", c.no, 1) : unsetenv("S_NO_REMOVABLE_CHAR");
        // -1 is neither of the expected answers, so a query that left the value alone would be
        // noticed.
        int value = -1;
        S_c_is_env_removable_char(&value);
        EXPECT_EQ(value, c.expect) << (c.yes ? c.yes : "-") << " " << (c.no ? c.no : "-");
    }
    copy_stateCleanup();
    setenv("S_REMOVABLE_CHAR", "yes", 1);
    setenv("S_NO_REMOVABLE_CHAR", "yes", 1);
    // Both set: the S query raises, storage goes on in the default mode
    // without deciding, and the next use asks the environment again.
    int value = -1;
    EXPECT_EQ(error_of([&] { S_c_is_env_removable_char(&value); }),
              "Both S_REMOVABLE_CHAR and S_NO_REMOVABLE_CHAR defined");
    EXPECT_EQ(S_is_env_removable_char(), 1);
    unsetenv("S_NO_REMOVABLE_CHAR");
    setenv("S_REMOVABLE_CHAR", "no", 1);
    EXPECT_EQ(S_is_env_removable_char(), 0);  // the decision stayed open
    unsetenv("S_REMOVABLE_CHAR");
    // With both variables unset a fresh decision would give 1, so 0 can only be the kept one.
    EXPECT_EQ(S_is_env_removable_char(), 0);  // and is made once
    copy_stateCleanup();
}

TEST_F(CopyTest, PlainCharacterCopiesWithoutRemovableMode) {
    // Has to come before the first copy, because that copy may settle the mode for the rest of the
    // test.
    setenv("S_REMOVABLE_CHAR", "no", 1);
    s_object *c = copy_data(strs({"a", "b"}), nullptr, ev);
    EXPECT_EQ(texts(c), (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(S_get_arena_why(c, ev), 4);
    EXPECT_EQ(S_is_removable_char(c, ev), 0);
}

TEST_F(CopyTest, CopyStringsChecks) {
    // Two texts, one text and a number: enough to break each of the three preconditions in turn.
    s_object *a = strs({"a", "b"}), *b = strs({"c"}), *d = dbl({1});
    EXPECT_EQ(error_of([&] { S_copy_strings(d, a, ev); }),
              "internal error in S_copy_strings: ps_obj_to is not a character");
    EXPECT_EQ(error_of([&] { S_copy_strings(a, d, ev); }),
              "internal error in S_copy_strings: ps_obj_from is not a character");
    EXPECT_EQ(error_of([&] { S_copy_strings(a, b, ev); }),
              "internal error in S_copy_strings: length of ps_obj_to = 2 != length of "
              "ps_obj_from = 1");
    // Even with no elements, the target's first slot is filled with the shared empty text, and its
    // arena carries mark 2 rather than the 4 of packed strings.
    s_object *e = strs({}), *f = strs({});
    S_copy_strings(e, f, ev);
    EXPECT_EQ(e->value.String[0], Empty_name->value.Char);
    EXPECT_EQ(S_get_arena_why(e, ev), 2);
}

TEST_F(CopyTest, TextCopy) {
    EXPECT_STREQ(c_s_cpy(nullptr, ev), "");
    const char *t = "text";
    char *c = c_s_cpy(t, ev);
    EXPECT_STREQ(c, "text");
    EXPECT_NE(c, t);
}

TEST_F(CopyTest, CopyWithSlotsGivesLeadingElementsOwnHeaders) {
    s_object *l = pair_list();
    // Between the two levels of copy_lev: the first element gets a new header over the same values
    // block, while the second is still the very same object.
    s_object *c = copy_with_slots(l, 1, ev);
    EXPECT_NE(c->value.tree[0], l->value.tree[0]);
    EXPECT_EQ(c->value.tree[0]->value.Ptr, l->value.tree[0]->value.Ptr);
    EXPECT_EQ(c->value.tree[1], l->value.tree[1]);
}

TEST_F(CopyTest, CopyIfNeededGivesASharedObjectAPrivateBlock) {
    s_object *frame_object = alcvec(S_MODE_LIST, 0, ev);
    s_object *x = dbl({1, 2});
    incr_ref_count(x, 0, frame_object, ev);
    // The header x stays the same throughout and only its block may change, so the old block has
    // to be remembered here.
    void *block = x->value.Ptr;
    EXPECT_EQ(s_copy_if_needed(x, 1, ev), x);
    EXPECT_EQ(x->value.Ptr, block);  // count 1: nothing to do

    // A second binding raises the count to 2, which makes the block shared.
    incr_ref_count(x, 0, frame_object, ev);
    ASSERT_EQ(quick_ref_count(block), 2);
    s_copy_if_needed(x, 1, ev);
    EXPECT_NE(x->value.Ptr, block);
    // The count of 2 is split: x takes one binding to its new block and the old block keeps the
    // other.
    EXPECT_EQ(quick_ref_count(x->value.Ptr), 1);
    EXPECT_EQ(quick_ref_count(block), 1);
    EXPECT_EQ(dbl_at(x, 1), 2.0);
    EXPECT_EQ(x->Type, S_TYPE_OBJECT);

    // Unbound objects are left alone.
    s_object *t = dbl({3});
    // Nothing was bound to t, so although a copy is asked for in the same way, its block must
    // stay.
    void *tb = t->value.Ptr;
    s_copy_if_needed(t, 1, ev);
    EXPECT_EQ(t->value.Ptr, tb);
}

TEST_F(CopyTest, ProtectObject) {
    s_object *t = pair_list();
    EXPECT_EQ(s_protect_object(t, ev), t);
    s_object *frame_object = alcvec(S_MODE_LIST, 0, ev);
    incr_ref_count(t, 0, frame_object, ev);
    // Once bound, the object is protected by a copy of its top level: new header, new pointer
    // array, same elements.
    s_object *p = s_protect_object(t, ev);
    EXPECT_NE(p, t);
    EXPECT_NE(p->value.Ptr, t->value.Ptr);
    EXPECT_EQ(p->value.tree[0], t->value.tree[0]);
}

TEST_F(CopyTest, HeaderReleaseSwitch) {
    int v = -1;
    // The argument works both ways: it brings in the new setting and takes back the previous one.
    // Passing -1 reads 1, and the following call still reads 1.
    S_free_new_in_copy_if_needed(&v);
    EXPECT_EQ(v, 1);
    v = 0;
    S_free_new_in_copy_if_needed(&v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(s_free_new_in_copy_if_needed(), 0);
    // Puts the switch back to 1, so later tests in this process find it as this one did.
    v = 1;
    S_free_new_in_copy_if_needed(&v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(s_free_new_in_copy_if_needed(), 1);
}

TEST_F(CopyTest, ReplaceIntoAnUnsharedTargetKeepsTheValue) {
    s_object *target = alcvec(S_MODE_LIST, 1, ev);
    s_object *value = dbl({7});
    // The same pointer comes back, so no copy was made for a target nobody else holds.
    EXPECT_EQ(s_copy_for_replace(target, value, ev), value);
    s_object *leaf = New_vector(ev);  // no values: nothing to prepare
    EXPECT_EQ(s_copy_for_replace(leaf, value, ev), value);
}

TEST_F(CopyTest, ReplaceMovesANewerValueIntoTheTargetsFrame) {
    long previous = set_alloc(1, ev);
    s_object *target = alcvec(S_MODE_LIST, 1, ev);
    // Binds the target to frame 1, so a value stored in it has to last as long as that frame.
    incr_ref_count(target, 0, get_frame_pointer(1, ev), ev);
    s_object *older = dbl({2});
    set_alloc(3, ev);
    s_object *value = dbl({1});
    // The rest proves nothing unless the value really starts in frame 3.
    ASSERT_EQ(get_storage_frame(value, ev), 3);
    s_object *stored = s_copy_for_replace(target, value, ev);
    EXPECT_EQ(get_storage_frame(stored, ev), 1);
    EXPECT_EQ(dbl_at(stored, 0), 1.0);
    EXPECT_EQ(get_storage_frame(target, ev), 1);
    // The value is moved into frame 1, but the caller's allocation frame must come back as 3.
    EXPECT_EQ(ev->alloc_frame, 3);
    // A value from an older frame gets a header of its own, sharing the block.
    s_object *h = s_copy_for_replace(target, older, ev);
    EXPECT_NE(h, older);
    EXPECT_EQ(h->value.Ptr, older->value.Ptr);
    set_alloc(previous, ev);
}

}  // namespace
