// Vector allocation and growth: initial contents per mode, nalloc, length
// limits, values blocks and their growth, append_data with its gaps and
// shared blocks, alctss and the string routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/core.h"
#include "core_support.h"
#include "storage/class_hooks.h"
#include "storage/alloc.h"
#include "storage/refcount.h"

namespace {

using core_test::CoreTest;
using core_test::error_of;

// Fixture for the tests below: each starts in evaluation frame 2, so what it allocates belongs to
// that frame and frame_obj(2) can stand as the holder of a count.
class VectorTest : public CoreTest {
  protected:
    // The base set-up comes first, since ev is passed to enter_frame.
    void SetUp() override {
        CoreTest::SetUp();
        enter_frame(2);
    }
    // The block's own record, found from its address. It is null where no storage block is found,
    // so tests assert on it before reading its fields.
    S_arena *arena(s_object *x) { return storage_arena_of(x->value.Ptr); }
    long count(s_object *x) { return get_ref_count(x, ev); }
};

// The words are copied out because reading a double through a uint32_t pointer breaks the aliasing
// rules. Comparing words checks the exact bits, which == on doubles cannot do for a NaN. Word 0 is
// the low half on a little-endian machine.
uint32_t low_word(double d) {
    uint32_t w[2];
    std::memcpy(w, &d, sizeof w);
    return w[0];
}
uint32_t high_word(double d) {
    uint32_t w[2];
    std::memcpy(w, &d, sizeof w);
    return w[1];
}

TEST_F(VectorTest, InitialContentsByMode) {
    // Length 0 still gets the minimum of 4 slots, so the block is 4 * 8 = 32 bytes.
    s_object *d0 = alcvec(S_MODE_DOUBLE, 0, ev);
    EXPECT_EQ(d0->nalloc, 4);
    EXPECT_EQ(d0->length, 0);
    ASSERT_NE(arena(d0), nullptr);
    EXPECT_EQ(arena(d0)->size, 32u);
    EXPECT_EQ(arena(d0)->why, WHY_ATOMIC);
    EXPECT_EQ(arena(d0)->refCount, 0);
    // The loop runs over nalloc, not length: spare slots must be cleared too.
    for (int i = 0; i < 4; i++) EXPECT_EQ(d0->value.Double[i], 0.0);
    // Four is a floor and not a rounding step: 5 stays 5.
    EXPECT_EQ(alcvec(S_MODE_DOUBLE, 5, ev)->nalloc, 5);
    EXPECT_EQ(d0->frame, nullptr);
    EXPECT_EQ(d0->Class, mode_class(S_MODE_DOUBLE, ev));

    s_object *c = alcvec(S_MODE_CHAR, 3, ev);
    // Three texts get four slots, so index 3 lies past the length but inside the block, and it too
    // must hold an empty text.
    for (int i = 0; i < 4; i++) EXPECT_STREQ(c->value.String[i], "");
    EXPECT_EQ(arena(c)->why, WHY_ATOMIC);

    s_object *l = alcvec(S_MODE_LIST, 2, ev);
    EXPECT_EQ(arena(l)->why, WHY_RECURSIVE);
    for (int i = 0; i < 4; i++) EXPECT_EQ(l->value.tree[i], blt_in_NULL);
    // The filler depends on the mode: an unset list element is blt_in_NULL, an unset element of a
    // call is S_void.
    s_object *call = alcvec(S_MODE_FUN_CALL, 2, ev);
    for (int i = 0; i < 2; i++) EXPECT_EQ(call->value.tree[i], S_void);

    s_object *r = alcvec(S_MODE_RAW, 7, ev);
    for (int i = 0; i < 7; i++) EXPECT_EQ(r->value.Raw[i], 0);
    // Mode NULL is the exception to the minimum of 4: it has no block at all.
    s_object *null = alcvec(S_MODE_NULL, 0, ev);
    EXPECT_EQ(null->value.Ptr, nullptr);
    EXPECT_EQ(null->nalloc, 0);

    s_object *u = alcvec_u(S_MODE_INT, 6, ev);
    EXPECT_EQ(u->nalloc, 6);
    EXPECT_EQ(u->length, 6);
}

// A large block its builtin fills is not cleared, and the heap may hand the
// same bytes to the next request: a vector that must start cleared (or
// filled) still does after such blocks were written and freed.  Texts and
// lists never start as garbage, not even unfilled.
TEST_F(VectorTest, UnclearedBlocksNeverLeakIntoClearedOnes) {
    // Sizes are chosen to match: 100000 doubles take 800000 bytes both times, and 100000 four-byte
    // integers take 400000, as do n / 2 = 50000 eight-byte pointers. Equal sizes give the heap its
    // best chance to hand a dirtied block out again.
    const long n = 100000;
    for (int round = 0; round < 3; round++) {
        s_object *u = alcvec_u(S_MODE_DOUBLE, n, ev);
        EXPECT_EQ(arena(u)->flags & ARENA_ZEROED, 0);
        EXPECT_EQ(arena(alcvec_to_fill(S_MODE_INT, n, ev))->flags & ARENA_ZEROED, 0);
        // No byte of this pattern is zero, so any leftover shows up as a nonzero double or a
        // non-null pointer.
        std::memset(u->value.Ptr, 0xA7, static_cast<size_t>(n) * sizeof(double));
        free_block(u->value.Ptr, ev);
        s_object *d = alcvec(S_MODE_DOUBLE, n, ev);
        // Counting first gives one failure a round instead of up to 100000.
        long nonzero = 0;
        for (long i = 0; i < n; i++) nonzero += d->value.Double[i] != 0.0;
        EXPECT_EQ(nonzero, 0) << round;
        free_block(d->value.Ptr, ev);

        // Dirties a block of the size that the text and list vectors below will ask for.
        s_object *w = alcvec_u(S_MODE_INT, n, ev);
        std::memset(w->value.Ptr, 0xA7, static_cast<size_t>(n) * sizeof(int32_t));
        free_block(w->value.Ptr, ev);
        struct { s_object *x; const char *what; } pointers[] = {
            {alcvec_u(S_MODE_CHAR, n / 2, ev), "unfilled texts"},
            {alcvec_u(S_MODE_LIST, n / 2, ev), "unfilled list"},
        };
        for (const auto &p : pointers) {
            long set = 0;
            // Texts are read through the tree member as well, since only the pointer matters here:
            // unfilled slots must be null, not an empty text.
            for (long i = 0; i < n / 2; i++) set += p.x->value.tree[i] != nullptr;
            EXPECT_EQ(set, 0) << p.what << " " << round;
        }
        // Unlike alcvec_u, this call gives usable empty texts; the first and last slots stand for
        // the whole block.
        s_object *t = alcvec_to_fill(S_MODE_CHAR, n / 2, ev);
        EXPECT_STREQ(t->value.String[0], "");
        EXPECT_STREQ(t->value.String[n / 2 - 1], "");
    }
}

TEST_F(VectorTest, RefusedLengthsAndModes) {
    ASSERT_EQ(std::string(token_name(S_MODE_MISSING, ev)), "missing");
    EXPECT_EQ(error_of(ev, [&] { alcvec(S_MODE_MISSING, 1, ev); }),
              "Objects of mode missing can't have length >0");
    // A name is refused even at length 0, where mode missing is only refused above it.
    EXPECT_EQ(error_of(ev, [&] { alcvec(S_MODE_NAME, 0, ev); }),
              "\"name\" objects are not vectors & must be created with a name in them");
    EXPECT_EQ(error_of(ev, [&] { alcvec(S_MODE_INT, -2, ev); }),
              "Trying to allocate vector with -2 elements");
    // One option sets two limits. 101 integers fail on the count; 100 doubles pass the count but
    // need 100 * 8 = 800 bytes, over the limit of 100.
    ev->options->object_size = 100;
    EXPECT_EQ(error_of(ev, [&] { alcvec(S_MODE_INT, 101, ev); }),
              "Trying to allocate a vector with too many elements (101)");
    // Elements within the count limit, bytes beyond the block limit.
    EXPECT_EQ(error_of(ev, [&] { alcvec(S_MODE_DOUBLE, 100, ev); }),
              "Cannot allocate 800 bytes: options(\"object.size\") is 100");
}

// Short vectors of atoms, whatever state the frame's headers are in: a new
// frame without buckets, room in the current bucket, a full bucket with a
// freed header, a full bucket without one.
TEST_F(VectorTest, ShortAtomsInEveryBucketState) {
    // The loop below runs from NEW_FRAME to FULL, so a further state belongs between these two.
    enum state { NEW_FRAME, ROOM, FREED_HEADER, FULL };
    int zero = -1;
    s_set_zero_new_block(&zero);  // decided, so that the quick road runs
    for (int st = NEW_FRAME; st <= FULL; st++) {
        SCOPED_TRACE(st);
        clear_alloc(4, ev);
        enter_frame(4);
        // Taking one header gives the frame a bucket; in the NEW_FRAME round none is taken, so the
        // first vector has to cope without one.
        s_object *last = st == NEW_FRAME ? nullptr : New_vector(ev);
        // Fills the current bucket to its last slot. Freeing the last header afterwards leaves a
        // full bucket with one header to reuse.
        if (st == FREED_HEADER || st == FULL)
            while (ev->cur_bucket->n_used < BUCKET_SLOTS) last = New_vector(ev);
        if (st == FREED_HEADER) free_header(last, ev);
        struct made {
            s_object *x;
            long mode, length, nalloc;
        };
        // Braced initialisers run left to right, so the double vector meets the prepared state and
        // the others meet what it left. The expected nalloc is the larger of the length and 4: 1
        // gives 4, 5 gives 5, 0 gives 4, 64 gives 64.
        const made all[] = {
            {alcvec(S_MODE_DOUBLE, 1, ev), S_MODE_DOUBLE, 1, 4},
            {alcvec(S_MODE_COMPLEX, 5, ev), S_MODE_COMPLEX, 5, 5},
            {alcvec(S_MODE_RAW, 0, ev), S_MODE_RAW, 0, 4},
            {alcvec_u(S_MODE_INT, 64, ev), S_MODE_INT, 64, 64},
        };
        for (const made &m : all) {
            EXPECT_EQ(m.x->mode, m.mode);
            EXPECT_EQ(m.x->length, m.length);
            EXPECT_EQ(m.x->nalloc, m.nalloc);
            EXPECT_EQ(m.x->Class, mode_class(m.mode, ev));
            EXPECT_EQ(m.x->frame, nullptr);
            EXPECT_TRUE(in_bucket(m.x, 4, ev));
            ASSERT_NE(arena(m.x), nullptr);
            EXPECT_EQ(arena(m.x)->frame, 4);
            EXPECT_EQ(arena(m.x)->why, WHY_ATOMIC);
            EXPECT_EQ(arena(m.x)->refCount, 0);
        }
        // Only vectors made by alcvec are checked for zeros; the integers came from alcvec_u,
        // which is asked for no filling.
        for (int i = 0; i < 4; i++) EXPECT_EQ(all[0].x->value.Double[i], 0.0);
        for (int i = 0; i < 4; i++) EXPECT_EQ(all[2].x->value.Raw[i], 0);
        void *block = all[0].x->value.Ptr;  // the header goes with the frame
        // Allocation moves back to frame 2 before frame 4 is cleared, so the frame being emptied
        // is not the current one.
        set_alloc(2, ev);
        clear_alloc(4, ev);
        EXPECT_FALSE(is_storage_address(block));
        enter_frame(2);
    }
    // The size limits of short vectors, counted in elements and in bytes.
    ev->options->object_size = 10;
    EXPECT_EQ(error_of(ev, [&] { alcvec(S_MODE_INT, 11, ev); }),
              "Trying to allocate a vector with too many elements (11)");
    // One double is within the count of 10, but the minimum of 4 slots makes it 4 * 8 = 32 bytes,
    // which is not.
    EXPECT_EQ(error_of(ev, [&] { alcvec_u(S_MODE_DOUBLE, 1, ev); }),
              "Cannot allocate 32 bytes: options(\"object.size\") is 10");
}

TEST_F(VectorTest, DataOverflowLimits) {
    // The three counts are added and compared with 2147483647 / 8 = 268435455. So 268435450 + 5
    // just fits, and one more does not.
    EXPECT_EQ(check_data_overflow(S_MODE_DOUBLE, 268435455, 0, 0, 0, ev), 0);
    EXPECT_EQ(check_data_overflow(S_MODE_DOUBLE, 268435456, 0, 0, 0, ev), 1);
    EXPECT_EQ(check_data_overflow(S_MODE_DOUBLE, 268435450, 5, 0, 0, ev), 0);
    EXPECT_EQ(check_data_overflow(S_MODE_DOUBLE, 268435450, 5, 1, 0, ev), 1);
    // With a last argument of 1 the overflow is raised as an error instead of returned. The text
    // says "create" when only the first count is set and "append" when another is added.
    EXPECT_EQ(error_of(ev, [&] { check_data_overflow(S_MODE_DOUBLE, 268435456, 0, 0, 1, ev); }),
              "Cannot create - data would have length greater than 268435455 "
              "(.Machine$integer.max/sizeof(numeric))");
    EXPECT_EQ(error_of(ev, [&] { check_data_overflow(S_MODE_INT, 536870911, 1, 0, 1, ev); }),
              "Cannot append - data would have length greater than 536870911 "
              "(.Machine$integer.max/sizeof(integer))");
}

TEST_F(VectorTest, AppendInPlaceAndIntoALargerBlock) {
    // Three elements leave one of the 4 slots spare, so the fourth goes in without a new block.
    s_object *x = alcvec(S_MODE_DOUBLE, 3, ev);
    for (int i = 0; i < 3; i++) x->value.Double[i] = i + 1;
    void *block = x->value.Ptr;
    double one = 4;
    append_data(x, 3, 1, &one, ev);
    EXPECT_EQ(x->value.Ptr, block);
    EXPECT_EQ(x->length, 4);
    EXPECT_EQ(x->value.Double[3], 4.0);

    s_object *y = alcvec(S_MODE_DOUBLE, 3, ev);
    for (int i = 0; i < 3; i++) y->value.Double[i] = i + 1;
    // Gives the block a count of 1, so that there is something to hand over when it is replaced.
    incr_ref_count(y, 0, frame_obj(2), ev);
    void *old = y->value.Ptr;
    double two[2] = {10, 20};
    append_data(y, 1, 2, two, ev);  // insert after element 1
    EXPECT_NE(y->value.Ptr, old);
    // Five elements do not fit in 4 slots. The new block has 13, which leaves room for 8 more
    // before the next growth.
    EXPECT_EQ(y->nalloc, 13);
    EXPECT_EQ(y->length, 5);
    double want[5] = {1, 10, 20, 2, 3};
    for (int i = 0; i < 5; i++) EXPECT_EQ(y->value.Double[i], want[i]) << i;
    EXPECT_EQ(count(y), 1);                // the new block took the count
    EXPECT_EQ(storage_arena_of(old), nullptr);  // the unshared old block went
}

TEST_F(VectorTest, AppendToASharedBlockCopiesIt) {
    s_object *x = alcvec(S_MODE_INT, 2, ev);
    x->value.Long[0] = 5;
    s_object *fo = frame_obj(2);
    // Two counts, one for each header that will point at the block: the plain struct copy below
    // does not raise the count by itself.
    incr_ref_count(x, 0, fo, ev);
    incr_ref_count(x, 0, fo, ev);
    s_object other = *x;  // a second header on the block
    int32_t v = 9;
    // Three elements would fit in the 4 slots, so it is the sharing and not the size that forces a
    // new block. That is why nalloc stays equal.
    append_data(x, 0, 1, &v, ev);
    EXPECT_NE(x->value.Ptr, other.value.Ptr);
    EXPECT_EQ(x->nalloc, other.nalloc);
    EXPECT_EQ(x->value.Long[0], 9);
    EXPECT_EQ(x->value.Long[1], 5);
    // The count of 2 is split: one stays with the old block for the other header, one goes to the
    // copy.
    EXPECT_EQ(count(x), 1);
    EXPECT_EQ(count(&other), 1);
    EXPECT_EQ(other.value.Long[0], 5);
    EXPECT_EQ(other.length, 2);
}

TEST_F(VectorTest, GapsAndInsertedMissingValues) {
    s_object *i = alcvec(S_MODE_INT, 1, ev);
    i->value.Long[0] = 3;
    // Position 3 on a vector of length 1 with nothing to insert still lengthens it to 3; elements
    // 1 and 2 are the gap and become missing values.
    append_data(i, 3, 0, nullptr, ev);
    ASSERT_EQ(i->length, 3);
    EXPECT_EQ(i->value.Long[0], 3);
    EXPECT_EQ(static_cast<uint32_t>(i->value.Long[1]), na_pattern);
    EXPECT_EQ(static_cast<uint32_t>(i->value.Long[2]), na_pattern);

    s_object *d = alcvec(S_MODE_DOUBLE, 0, ev);
    // A null data pointer with a count of 2 inserts two missing values.
    append_data(d, 0, 2, nullptr, ev);
    ASSERT_EQ(d->length, 2);
    EXPECT_EQ(low_word(d->value.Double[1]), na_pattern);
    EXPECT_EQ(high_word(d->value.Double[1]), na_pattern);

    s_object *raw = alcvec(S_MODE_RAW, 1, ev);
    // Elements 1 to 3 are the gap and element 4 is the inserted one; both kinds get the same
    // filler.
    append_data(raw, 4, 1, nullptr, ev);
    ASSERT_EQ(raw->length, 5);
    for (int k = 1; k < 5; k++) EXPECT_EQ(raw->value.Raw[k], 48) << k;

    s_object *c = alcvec(S_MODE_CHAR, 0, ev);
    append_data(c, 2, 0, nullptr, ev);
    ASSERT_EQ(c->length, 2);
    EXPECT_STREQ(c->value.String[1], "");

    s_object *l = alcvec(S_MODE_LIST, 0, ev);
    // Six is beyond the 4 slots a list starts with, so the filler must also reach the grown block.
    append_data(l, 6, 0, nullptr, ev);
    ASSERT_EQ(l->length, 6);
    EXPECT_EQ(l->value.tree[5], blt_in_NULL);
    EXPECT_GE(l->nalloc, 6);

    s_object *null = alcvec(S_MODE_NULL, 0, ev);
    int32_t t = 1;
    // A NULL vector has no element type of its own: the first append turns it into a logical
    // vector.
    append_data(null, 0, 1, &t, ev);
    EXPECT_EQ(null->mode, S_MODE_LGL);
    EXPECT_EQ(null->length, 1);
    EXPECT_EQ(null->value.Long[0], 1);

    EXPECT_EQ(error_of(ev, [&] { append_data(nullptr, 0, 1, nullptr, ev); }),
              "Can't append to null vector pointer");
    // Works on a copy of the header, so the shared constant keeps its mode.
    s_object name = *blt_in_NULL;
    name.mode = S_MODE_NAME;
    EXPECT_EQ(error_of(ev, [&] { append_data(&name, 0, 1, nullptr, ev); }),
              "Meaningless to append to mode \"name\"");
}

TEST_F(VectorTest, ReallocValuesHandsOverTheCount) {
    s_object *p = alcvec(S_MODE_DOUBLE, 2, ev);
    p->value.Double[1] = 7;
    set_perm_ref(p, frame_obj(2), ev);
    void *old = p->value.Ptr;
    auto *grown = static_cast<double *>(S_realloc_values(old, 10, S_MODE_DOUBLE, 2, ev));
    ASSERT_NE(grown, old);
    EXPECT_EQ(grown[1], 7.0);
    EXPECT_EQ(grown[9], 0.0);
    // The permanent mark stays on the old block, which therefore survives, while the grown one
    // starts with an ordinary count of 1. Compare the plain count of 1 below, which moves over and
    // lets the old block go.
    EXPECT_EQ(quick_ref_count(old), -1);
    EXPECT_EQ(quick_ref_count(grown), 1);
    // Asking for 5 where there are 10 returns the same block: this call does not shrink.
    EXPECT_EQ(S_realloc_values(grown, 5, S_MODE_DOUBLE, 10, ev), grown);

    s_object *q = alcvec(S_MODE_INT, 2, ev);
    set_ref_count(q, 1, ev);
    void *qold = q->value.Ptr;
    void *qnew = S_realloc_values(qold, 50, S_MODE_INT, 2, ev);
    EXPECT_EQ(quick_ref_count(qnew), 1);
    EXPECT_EQ(storage_arena_of(qold), nullptr);

    // An array on the stack has no storage record, so it must be refused, not resized.
    int local[4] = {0, 0, 0, 0};
    EXPECT_EQ(error_of(ev, [&] { S_realloc_values(local, 8, S_MODE_INT, 4, ev); }),
              "internal error: vector to be resized has invalid data pointer");
    EXPECT_EQ(error_of(ev, [&] { S_alloc_values(S_MODE_NAME, 2, ev); }),
              "internal error: mode \"name\" isn't suitable for vector allocation");
}

TEST_F(VectorTest, TimeSeriesStructure) {
    // From 1.0 to 3.75 at frequency 4 there are (3.75 - 1.0) * 4 + 1 = 12 points, so 12 values
    // just suffice and the 11 further down are one short.
    s_object *data = alcvec(S_MODE_DOUBLE, 12, ev);
    s_object *ts = alctss(data, 1.0, 3.75, 4.0, ev);
    ASSERT_EQ(ts->mode, S_MODE_STRUCTURE);
    ASSERT_EQ(ts->length, 2);
    // The structure holds the data vector itself, not a copy, and the vector is given its name in
    // place.
    EXPECT_EQ(ts->value.tree[0], data);
    EXPECT_STREQ(ts->value.tree[0]->name, ".Data");
    s_object *tsp = ts->value.tree[1];
    EXPECT_STREQ(tsp->name, ".Tsp");
    ASSERT_EQ(tsp->length, 3);
    EXPECT_EQ(tsp->value.Double[0], 1.0);
    EXPECT_EQ(tsp->value.Double[1], 3.75);
    EXPECT_EQ(tsp->value.Double[2], 4.0);

    ev->options->check = 1;
    s_object *short_data = alcvec(S_MODE_DOUBLE, 11, ev);
    EXPECT_EQ(error_of(ev, [&] { alctss(short_data, 1.0, 3.75, 4.0, ev); }),
              "alctss: data vector too short (check option turned off)");
    // The error text says the option is now off, so it is set again for the second case.
    ev->options->check = 1;
    // Out-of-range spans compare as doubles, never through an integer cast.
    EXPECT_EQ(error_of(ev, [&] { alctss(short_data, 0.0, 1e300, 1e10, ev); }),
              "alctss: data vector too short (check option turned off)");
}

TEST(StringRoutines, WhiteStringsAndCaseFolding) {
    char a[] = "  \t ", b[] = " x ", c[] = "";
    char *strings[] = {a, b, c};
    // Results start at -1, so an entry the routine failed to write would show. The value passed as
    // empty, 7, is what an empty string must yield, apart from 1 for white and 0 for not white.
    int n = 3, empty = 7, result[3] = {-1, -1, -1};
    S_white_strings(strings, &n, &empty, result);
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], 0);
    EXPECT_EQ(result[2], 7);

    // Arrays and not pointers to literals, because the case is changed in place.
    char s1[] = "Hello, World 42", s2[] = "MiXeD";
    char *texts[] = {s1, s2};
    int two = 2, up = 1, down = 0;
    S_casefold(texts, &two, &up);
    EXPECT_STREQ(s1, "HELLO, WORLD 42");
    EXPECT_STREQ(s2, "MIXED");
    // Folds the texts already in upper case, so the digits, comma and blanks have to survive both
    // directions.
    S_casefold(texts, &two, &down);
    EXPECT_STREQ(s1, "hello, world 42");
    EXPECT_STREQ(s2, "mixed");
}

}  // namespace
