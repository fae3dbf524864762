// The long-lived heap and its failures, the memory-check log, the tallies,
// the memory-limit dialogue and the storage reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core_support.h"
#include "storage/alloc.h"
#include "storage/refcount.h"

namespace {

using core_test::CoreTest;
using core_test::error_of;
using core_test::warning_of;

class HeapTest : public CoreTest {
  protected:
    void TearDown() override {
        s_heap_fail_after(0);
        set_mem_check_log(nullptr);
        mem_exceededCleanup();
        CoreTest::TearDown();
    }
    // Runs fn with the error output of the evaluator going to stderr and
    // returns what it wrote there.
    template <typename F>
    std::string error_output(F fn) {
        S_newio_stream *saved = ev->stderr_stream;
        ev->stderr_stream = nullptr;
        testing::internal::CaptureStderr();
        fn();
        std::string text = testing::internal::GetCapturedStderr();
        ev->stderr_stream = saved;
        return text;
    }
};

TEST_F(HeapTest, ZeroSizedRequestsWarnAndTakeOne) {
    EXPECT_EQ(warning_of(ev, [&] { S_ok_malloc(0, ev); }), "Asked for 0 bytes: using 1");
    EXPECT_EQ(warning_of(ev, [&] { S_ok_calloc(0, 8, ev); }), "Asked for 0 items of size 8: using 1");
    void *block = S_ok_malloc(16, ev);
    EXPECT_EQ(warning_of(ev, [&] { block = S_ok_realloc(block, 0, ev); }),
              "Tried to reallocate 0 bytes: using 1");
    S_ok_free(block, ev);  // the warning stopped the realloc

    ev->options->warn = -1;
    auto *c = static_cast<unsigned char *>(S_ok_calloc(0, 8, ev));
    for (int i = 0; i < 8; i++) EXPECT_EQ(c[i], 0);
    S_ok_free(c, ev);
    S_ok_free(S_ok_malloc(0, ev), ev);
}

TEST_F(HeapTest, NullPointersAndExhaustion) {
    EXPECT_EQ(error_of(ev, [&] { S_ok_realloc(nullptr, 8, ev); }), "Tried to reallocate a null pointer");
    EXPECT_EQ(error_of(ev, [&] { S_ok_free(nullptr, ev); }), "Tried to free a null pointer");
    const std::string exhausted = "Unable to obtain requested dynamic memory";
    s_heap_fail_after(1);
    EXPECT_EQ(error_of(ev, [&] { S_ok_malloc(10, ev); }), exhausted);
    s_heap_fail_after(1);
    EXPECT_EQ(error_of(ev, [&] { S_ok_calloc(3, 10, ev); }), exhausted);
    EXPECT_EQ(error_of(ev, [&] { S_ok_calloc(SIZE_MAX / 2, 4, ev); }), exhausted);
    void *block = S_ok_malloc(8, ev);
    std::memcpy(block, "kept", 5);
    s_heap_fail_after(1);
    EXPECT_EQ(error_of(ev, [&] { S_ok_realloc(block, 64, ev); }), exhausted);
    EXPECT_STREQ(static_cast<char *>(block), "kept");  // the old block stays
    S_ok_free(block, ev);

    // A failing arena leaves the frame as it was.
    clear_alloc(5, ev);
    set_alloc(5, ev);
    s_heap_fail_after(1);
    EXPECT_EQ(error_of(ev, [&] { S_malloc(100, ev); }), exhausted);
    EXPECT_EQ(ev->cur_arena, nullptr);
    EXPECT_EQ(*frame_arena_head(5, ev), nullptr);
    EXPECT_NE(S_malloc(100, ev), nullptr);
}

TEST_F(HeapTest, MemoryCheckLogLines) {
    std::FILE *log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    set_mem_check_log(log);
    void *p = S_ok_malloc(24, ev);
    void *q = S_ok_calloc(3, 8, ev);
    S_ok_free(p, ev);
    S_ok_free(q, ev);
    memcat("a note");
    set_mem_check_log(nullptr);
    std::rewind(log);
    char line[200];
    std::string lines;
    while (std::fgets(line, sizeof line, log)) lines += line;
    std::fclose(log);
    std::string frame = std::to_string(ev->alloc_frame);
    EXPECT_NE(lines.find("#~S_ok_calloc " + frame + " "), std::string::npos) << lines;
    EXPECT_NE(lines.find(" 24 1 24 0\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find(" 24 3 8 0\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("#~S_ok_free " + frame + " "), std::string::npos) << lines;
    EXPECT_NE(lines.find("a note\n"), std::string::npos) << lines;
}

TEST_F(HeapTest, TalliesFollowArenasAndBuckets) {
    clear_alloc(6, ev);
    set_alloc(6, ev);
    S_tle_mem_tally_reset();
    S_malloc(1000, ev);  // a standard arena and a block arena
    long current[2] = {-1, -1}, maximum[2] = {-1, -1};
    int n = 2;
    S_tle_mem_tally_report(current, maximum, &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(current[0], 0);
    EXPECT_EQ(current[1], static_cast<long>(STANDARD_ARENA_BYTES + 1008));
    EXPECT_EQ(maximum[1], current[1]);
    clear_alloc(6, ev);
    n = 1;
    long c1[1] = {-1}, m1[1] = {-1};
    S_tle_mem_tally_report(c1, m1, &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(c1[0], 0);
    S_tle_mem_tally_report(current, maximum, &n);
    EXPECT_EQ(current[1], 0);
    EXPECT_EQ(maximum[1], static_cast<long>(STANDARD_ARENA_BYTES + 1008));
    stop_tallying();
}

TEST_F(HeapTest, MemoryLimitDialogue) {
    ev->options->memory = 10000000;
    int saved_interactive = ev->interactive;
    ev->interactive = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(mem_exceeded(ev), 20000000);
    EXPECT_EQ(s_switches.reload_requested, 1);
    EXPECT_EQ(mem_exceeded(ev), 30000000);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Memory exceeds 10.00 Mb; reloading ... Memory exceeds 20.00 Mb\n");
    testing::internal::CaptureStderr();
    for (long limit = 40000000; limit <= 100000000; limit += 10000000) EXPECT_EQ(mem_exceeded(ev), limit);
    testing::internal::GetCapturedStderr();
    EXPECT_EXIT(kelb_test::ending_at_termination([&] { mem_exceeded(ev); }), testing::ExitedWithCode(1),
                "memory limit exceeded \\(more than 100.00 megabytes\\)");
    ev->interactive = saved_interactive;
}

// The heap growth follows what is taken and given back, and the limit
// check asks only once the growth has passed it.
TEST_F(HeapTest, GrowthAndTheLimitCheck) {
    int before = 0, during = 0, after = 0;
    mem_size(&before);
    void *block = S_ok_malloc(4000000, ev);
    mem_size(&during);
    EXPECT_GE(during - before, 4000000);
    EXPECT_LT(during - before, 4100000);
    int saved_interactive = ev->interactive;
    ev->interactive = 0;
    ev->options->memory = during + 1000000;
    check_memory_limit(ev);
    EXPECT_EQ(s_switches.reload_requested, 0);
    void *more = S_ok_realloc(block, 6000000, ev);
    testing::internal::CaptureStderr();
    check_memory_limit(ev);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Memory exceeds", 0), 0u);
    EXPECT_EQ(s_switches.reload_requested, 1);
    S_ok_free(more, ev);
    mem_size(&after);
    EXPECT_LT(after - before, 100000);
    ev->interactive = saved_interactive;
}

TEST_F(HeapTest, StorageReports) {
    clear_alloc(3, ev);
    enter_frame(3);
    alcvec(S_MODE_DOUBLE, 100, ev);
    alcvec(S_MODE_LIST, 100, ev);
    std::string all = error_output([&] { DST_ALL(3, 0, ev); });
    EXPECT_NE(all.find("1. type: unset, count: 0, bytes: "), std::string::npos) << all;
    EXPECT_NE(all.find(" (of 4032)"), std::string::npos) << all;
    EXPECT_NE(all.find("2. type: recursive, count: 0, bytes: " + std::to_string(100 * sizeof(void *))),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("3. type: atomic, count: 0, bytes: 800\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\nTotal "), std::string::npos);

    std::string summary = error_output([&] { DST(3, ev); });
    EXPECT_EQ(summary.substr(0, 9), "Frame 3:\n");
    EXPECT_NE(summary.find("1 atomic arenas, used 800 bytes (of 800)\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("0 standard arenas, used 0 bytes (of 0)\n"), std::string::npos) << summary;

    // The report itself allocates in frame 3, so it comes after the dumps.
    s_object *report = S_storage(nullptr, nullptr, ev);
    ASSERT_EQ(report->mode, S_MODE_LIST);
    ASSERT_EQ(report->length, 7);
    const char *names[] = {"allocated", "used", "location", "frame", "headers", "freed", "frame (h)"};
    for (int i = 0; i < 7; i++) EXPECT_STREQ(report->value.tree[i]->name, names[i]);
    s_object *allocated = report->value.tree[0], *frame = report->value.tree[3];
    EXPECT_EQ(allocated->length, report->value.tree[1]->length);
    long in_frame3 = 0;
    for (int i = 0; i < frame->length; i++)
        if (frame->value.Long[i] == 3) in_frame3++;
    EXPECT_EQ(in_frame3, 3);  // a standard arena and the two values blocks

    alcvec(S_MODE_INT, 1, ev);
    storage_arena_of(alcvec(S_MODE_INT, 200, ev)->value.Ptr)->why = WHY_STRINGS;
    EXPECT_EQ(error_of(ev, [&] { DST(3, ev); }), "Invalid arena in frame 3:  why == 4");
}

}  // namespace

// The quick roads for small vectors and headers step aside while something
// watches the heap: with the memory-check log open every block of a scalar
// is a logged heap call, and an injected fault hits a scalar's block.
TEST_F(HeapTest, WatchedHeapSeesEverySmallBlock) {
    clear_alloc(7, ev);
    set_alloc(7, ev);
    S_malloc(1, ev);  // the frame's standard arena, before the log opens
    std::FILE *log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    set_mem_check_log(log);
    for (long mode : {S_MODE_DOUBLE, S_MODE_INT, S_MODE_CHAR}) {
        s_object *x = alcvec(mode, 1, ev);
        free_object_in_frame(x, 7, true, ev);
    }
    set_mem_check_log(nullptr);
    std::rewind(log);
    char line[200];
    int allocs = 0, frees = 0;
    while (std::fgets(line, sizeof line, log)) {
        std::string l = line;
        if (l.rfind("#~S_ok_calloc 7 ", 0) == 0 && l.find(" 4\n") != std::string::npos) allocs++;
        if (l.rfind("#~S_ok_free 7 ", 0) == 0 && l.find(" 1\n") != std::string::npos) frees++;
    }
    std::fclose(log);
    EXPECT_EQ(allocs, 3);
    EXPECT_EQ(frees, 3);

    s_heap_fail_after(1);
    EXPECT_EQ(error_of(ev, [&] { alcvec(S_MODE_DOUBLE, 1, ev); }), "Unable to obtain requested dynamic memory");
    s_object *y = alcvec(S_MODE_DOUBLE, 1, ev);  // the fault fired once
    EXPECT_EQ(y->value.Double[0], 0.0);
    clear_alloc(7, ev);
}

// The registry's answer for a heap region stands only while the region is
// registered: asked twice (the second answer is the remembered one), given
// back, and registered again at the same address as a bucket.
TEST_F(HeapTest, RegionsGivenBackAreNoLongerFound) {
    alignas(16) unsigned char space[2][512];
    for (auto &block : space) {
        const void *values = block + sizeof(S_arena);
        auto *arena = reinterpret_cast<S_arena *>(block);
        register_storage_region(block, sizeof block, false);
        EXPECT_EQ(registered_arena_of(values), arena);
        EXPECT_EQ(registered_arena_of(values), arena);
        unregister_storage_region(block);
        EXPECT_EQ(registered_arena_of(values), nullptr);
        register_storage_region(block, sizeof block, true);
        EXPECT_EQ(registered_arena_of(values), nullptr);
        unregister_storage_region(block);
    }
}
