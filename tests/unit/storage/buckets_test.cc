// Header buckets and modes: the header template, bucket chains and their
// reuse of freed headers, the per-frame full flags, where a header lives,
// and the element sizes and mode tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core_support.h"
#include "storage/alloc.h"
#include "storage/names.h"

namespace {

using core_test::CoreTest;

class BucketTest : public CoreTest {
  protected:
    // A frame no test has used yet, with no buckets.
    long fresh_frame() {
        long f = 9;
        enter_frame(f);
        EXPECT_EQ(ev->cur_bucket, nullptr);
        return f;
    }
};

TEST_F(BucketTest, NewHeaderIsTheTemplate) {
    s_object *h = New_vector(ev);
    EXPECT_EQ(h->mode, S_MODE_MISSING);
    EXPECT_EQ(h->Type, S_TYPE_OBJECT);
    EXPECT_EQ(h->value.Ptr, nullptr);
    EXPECT_EQ(h->length, 0);
    EXPECT_EQ(h->nalloc, 0);
    EXPECT_EQ(h->map, nullptr);
    EXPECT_EQ(h->frame, nullptr);
    EXPECT_EQ(h->spare, 0u);
    ASSERT_NE(Empty_name, nullptr);
    EXPECT_EQ(h->name, Empty_name->value.Char);
    EXPECT_NE(h->Class, nullptr);
    EXPECT_EQ(in_bucket(h, ev->alloc_frame, ev), 1);
}

TEST_F(BucketTest, SeventySixthHeaderOpensASecondBucketAtTheHead) {
    long f = fresh_frame();
    std::vector<s_object *> h;
    for (int i = 0; i < BUCKET_SLOTS; i++) h.push_back(New_vector(ev));
    header_bucket *first = bucket_of(h[0]);
    ASSERT_NE(first, nullptr);
    for (s_object *x : h) EXPECT_EQ(bucket_of(x), first);
    EXPECT_EQ(first->n_used, BUCKET_SLOTS);

    s_object *next = New_vector(ev);
    header_bucket *second = bucket_of(next);
    ASSERT_NE(second, first);
    EXPECT_EQ(ev->cur_bucket, second);
    EXPECT_EQ(*frame_bucket_head(f, ev), second);
    EXPECT_EQ(second->older, first);
    EXPECT_EQ(first->newer, second);
    EXPECT_EQ(second->frame, f);
    EXPECT_EQ(second->Type, BUCKET_TYPE);
}

TEST_F(BucketTest, FreedHeaderIsHandedOutAgainFirst) {
    fresh_frame();
    std::vector<s_object *> h;
    for (int i = 0; i < BUCKET_SLOTS; i++) h.push_back(New_vector(ev));
    h[10]->mode = S_MODE_DOUBLE;
    h[10]->length = 3;
    free_header(h[10], ev);
    EXPECT_EQ(h[10]->Type, S_TYPE_FREED);
    EXPECT_EQ(bucket_of(h[10])->n_freed, 1);
    free_header(h[10], ev);  // a second free must not chain it twice
    EXPECT_EQ(bucket_of(h[10])->n_freed, 1);

    s_object *again = New_vector(ev);
    EXPECT_EQ(again, h[10]);
    EXPECT_EQ(again->Type, S_TYPE_OBJECT);
    EXPECT_EQ(again->mode, S_MODE_MISSING);
    EXPECT_EQ(again->length, 0);
    EXPECT_EQ(bucket_of(again)->n_freed, 0);
    EXPECT_EQ(bucket_of(New_vector(ev))->older, bucket_of(h[0]));
}

// A header taken to be overwritten is a slot of the current bucket as
// New_vector's are: the first of a frame starts its bucket, a fresh slot
// knows its bucket, and a full bucket hands out its freed header again.
TEST_F(BucketTest, HeaderToOverwriteIsABucketSlot) {
    long f = fresh_frame();
    s_object model{};
    model.mode = S_MODE_DOUBLE;
    s_object *first = header_to_overwrite(ev);
    *first = model;
    ASSERT_NE(ev->cur_bucket, nullptr);
    EXPECT_EQ(bucket_of(first), ev->cur_bucket);
    s_object *h = header_to_overwrite(ev);
    *h = model;
    EXPECT_EQ(bucket_of(h), bucket_of(first));
    EXPECT_EQ(in_bucket(h, f, ev), 1);
    while (ev->cur_bucket->n_used < BUCKET_SLOTS) New_vector(ev);
    free_header(h, ev);
    EXPECT_EQ(h->Type, S_TYPE_FREED);
    s_object *again = header_to_overwrite(ev);
    EXPECT_EQ(again, h);
    EXPECT_EQ(bucket_of(again)->n_freed, 0);
}

TEST_F(BucketTest, FreeingAHeaderOfAnotherFrameChangesNothing) {
    set_alloc(2, ev);
    s_object *h = New_vector(ev);
    set_alloc(3, ev);
    free_header(h, ev);
    EXPECT_EQ(h->Type, S_TYPE_OBJECT);
    EXPECT_EQ(bucket_of(h)->n_freed, 0);
    // Neither pointers outside buckets nor null are touched.
    s_object local = *h;
    free_header(&local, ev);
    free_header(nullptr, ev);
    EXPECT_EQ(local.Type, S_TYPE_OBJECT);
    EXPECT_EQ(in_bucket(&local, 3, ev), 0);
    EXPECT_EQ(in_bucket(nullptr, 3, ev), 0);
}

TEST_F(BucketTest, OlderBucketWithAFreeSlotBecomesTheHead) {
    long f = fresh_frame();
    std::vector<s_object *> h;
    for (int i = 0; i < 2 * BUCKET_SLOTS; i++) h.push_back(New_vector(ev));
    header_bucket *first = bucket_of(h[0]), *second = bucket_of(h[BUCKET_SLOTS]);
    free_header(h[5], ev);  // the older bucket gets a free header
    s_object *x = New_vector(ev);
    EXPECT_EQ(x, h[5]);
    EXPECT_EQ(ev->cur_bucket, first);
    EXPECT_EQ(*frame_bucket_head(f, ev), first);
    EXPECT_EQ(first->newer, nullptr);
    EXPECT_EQ(first->older, second);
    EXPECT_EQ(second->newer, first);
    EXPECT_EQ(second->older, nullptr);
}

// Headers freed in several older buckets are all handed out again before a
// new bucket is opened, and the chain stays consistent both ways.
TEST_F(BucketTest, EveryOlderBucketWithRoomIsUsedBeforeANewOne) {
    long f = fresh_frame();
    std::vector<s_object *> h;
    for (int i = 0; i < 5 * BUCKET_SLOTS; i++) h.push_back(New_vector(ev));
    std::vector<s_object *> freed = {h[3], h[BUCKET_SLOTS + 1], h[2 * BUCKET_SLOTS + 7], h[4]};
    for (s_object *x : freed) free_header(x, ev);
    std::vector<s_object *> again;
    for (size_t i = 0; i < freed.size(); i++) again.push_back(New_vector(ev));
    for (s_object *x : freed) EXPECT_NE(std::find(again.begin(), again.end(), x), again.end());
    int buckets = 0;
    for (header_bucket *b = *frame_bucket_head(f, ev); b; b = b->older, buckets++) {
        if (b->older) {
            EXPECT_EQ(b->older->newer, b);
        }
        EXPECT_EQ(b->n_freed, 0);
    }
    EXPECT_EQ(buckets, 5);
    header_bucket *head = ev->cur_bucket;
    header_bucket *sixth = bucket_of(New_vector(ev));
    EXPECT_NE(sixth, head);
    EXPECT_EQ(sixth->older, head);
    EXPECT_EQ(sixth->n_used, 1);
}

TEST_F(BucketTest, FullFlagSkipsTheSearchUntilAHeaderIsFreed) {
    long f = fresh_frame();
    s_object *saved_flags = ev->full_buckets;
    if (!saved_flags) {
        long previous = set_alloc(CONSTANT_FRAME, ev);
        ev->full_buckets = alcvec(S_MODE_INT, 16, ev);
        set_alloc(previous, ev);
    }
    int32_t *flag = &ev->full_buckets->value.Long[f - 1];
    *flag = 0;

    std::vector<s_object *> h;
    for (int i = 0; i < 2 * BUCKET_SLOTS; i++) h.push_back(New_vector(ev));
    New_vector(ev);  // the search finds nothing: the flag goes up
    EXPECT_EQ(*flag, 1);
    header_bucket *third = ev->cur_bucket;
    for (int i = 1; i < BUCKET_SLOTS; i++) New_vector(ev);

    free_header(h[0], ev);  // clears the flag
    EXPECT_EQ(*flag, 0);
    *flag = 1;              // as if a search had failed since
    s_object *x = New_vector(ev);
    EXPECT_NE(x, h[0]);     // no search: a fourth bucket
    EXPECT_EQ(bucket_of(x)->older, third);

    for (int i = 1; i < BUCKET_SLOTS; i++) New_vector(ev);
    int on = 1;
    s_set_ignore_no_free_headers(&on);
    EXPECT_EQ(on, 0);
    *flag = 1;
    EXPECT_EQ(New_vector(ev), h[0]);  // the switch makes it search anyway
    int off = 0;
    s_set_ignore_no_free_headers(&off);
    EXPECT_EQ(off, 1);
    ev->full_buckets = saved_flags;
}

TEST_F(BucketTest, WhereAHeaderLives) {
    enter_frame(3);
    s_object *in3 = New_vector(ev);
    set_alloc(CONSTANT_FRAME, ev);
    s_object *constant = New_vector(ev);
    set_alloc(3, ev);
    s_object local = *in3;

    EXPECT_STREQ(find_bucket(in3, ev), "evaluation frame 3");
    EXPECT_STREQ(find_bucket(constant, ev), "constant frame");
    EXPECT_STREQ(find_bucket(&local, ev), "<can't find frame for header>");
    EXPECT_EQ(is_valid_header(in3, ev), 1);
    EXPECT_EQ(is_valid_header(constant, ev), 1);
    EXPECT_EQ(is_valid_header(&local, ev), 0);
    EXPECT_EQ(in_bucket(in3, 3, ev), 1);
    EXPECT_EQ(in_bucket(in3, 2, ev), 0);

    // A header in a frame beyond those in use is not valid.
    set_alloc(20, ev);
    s_object *far = New_vector(ev);
    EXPECT_EQ(is_valid_header(far, ev), 0);
    EXPECT_STREQ(find_bucket(far, ev), "<can't find frame for header>");
}

// The slot number of an offset from a bucket's first slot is exact at every
// slot start and beyond the slots anywhere else, offsets "before" the first
// slot (huge unsigned ones) included.
TEST(BucketSlotTest, OnlySlotStartsHaveASlotNumber) {
    constexpr uint64_t slot = sizeof(bucket_slot);
    for (uint64_t at = 0; at < (BUCKET_SLOTS + 2) * slot; at++) {
        bool start = at % slot == 0 && at / slot < BUCKET_SLOTS;
        uint64_t q = bucket_slot_number(at);
        EXPECT_EQ(q < BUCKET_SLOTS, start) << "offset " << at;
        if (start) {
            EXPECT_EQ(q, at / slot) << "offset " << at;
        }
    }
    for (uint64_t back : {uint64_t{1}, uint64_t{8}, slot, 2 * slot, uint64_t{1} << 40})
        EXPECT_GE(bucket_slot_number(0 - back), static_cast<uint64_t>(BUCKET_SLOTS)) << "offset -" << back;
}

TEST(ModeTest, ElementSizes) {
    struct {
        long mode;
        int size;
    } cases[] = {
        {S_MODE_NULL, 0},
        {S_MODE_LGL, 4},
        {S_MODE_INT, 4},
        {S_MODE_REAL, 4},
        {S_MODE_DOUBLE, 8},
        {S_MODE_CHAR, static_cast<int>(sizeof(char *))},
        {S_MODE_LIST, static_cast<int>(sizeof(s_object *))},
        {S_MODE_COMPLEX, 16},
        {8, 0},
        {S_MODE_RAW, 1},
        {S_MODE_ANY, 0},
        {S_MODE_STRUCTURE, static_cast<int>(sizeof(s_object *))},
        {S_MODE_NAME, 0},
        {S_MODE_MISSING, 0},
        {TOK_UNKNOWN, 0},
        {S_MODE_FUN_CALL, static_cast<int>(sizeof(s_object *))},
        {S_MODE_FUNCTION, static_cast<int>(sizeof(s_object *))},
        {400, static_cast<int>(sizeof(s_object *))},
    };
    for (auto &c : cases) EXPECT_EQ(mode_size(c.mode), c.size) << "mode " << c.mode;
}

TEST(ModeTest, BlockAndRecursiveTests) {
    struct {
        long mode;
        bool block, recursive;
    } cases[] = {
        {S_MODE_NULL, false, false}, {S_MODE_LGL, true, false},    {S_MODE_CHAR, true, false},
        {S_MODE_LIST, true, true},   {S_MODE_COMPLEX, true, false}, {8, false, false},
        {S_MODE_RAW, true, false},   {S_MODE_ANY, false, false},    {S_MODE_STRUCTURE, true, true},
        {S_MODE_NAME, false, false}, {S_MODE_MISSING, false, false}, {TOK_UNKNOWN, false, false},
        {TOK_BREAK, false, false},   {S_MODE_FUN_CALL, true, true}, {TOK_LBRACE, true, true},
        {TOK_GRAPHICS, true, true},  {400, false, false},           {-1, false, false},
    };
    for (auto &c : cases) {
        EXPECT_EQ(mode_has_block(c.mode), c.block) << "mode " << c.mode;
        EXPECT_EQ(mode_is_recursive(c.mode), c.recursive) << "mode " << c.mode;
    }
}

}  // namespace
