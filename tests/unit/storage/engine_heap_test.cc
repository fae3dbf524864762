// The engine heap and allocation recording: pools, chunk blocks and the
// free list, recording states, reallocation, and the plain heap's refusal
// of addresses it did not give out.
#include "layer_fixture.h"
#include "storage/engine_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// Most tests build a heap of their own, so block counts and serial numbers start afresh;
// RecordingInterface works on the shared one.
class EngineHeapTest : public kelb_test::LayerTest {};

TEST_F(EngineHeapTest, ServesNothingUntilRecording) {
    CQvLocalHeap heap;
    EXPECT_EQ(heap.state, 0);
    EXPECT_EQ(heap.QvMalloc(4088), nullptr);
    heap.state = 1;
    void *p = heap.QvMalloc(4088);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(heap.entries.empty());  // pool blocks are not recorded
    // A small size is refused even while recording, though a size of 0 is served.
    EXPECT_EQ(heap.QvMalloc(100), nullptr);
    void *zero = heap.QvMalloc(0);      // the direct range 0..0
    EXPECT_NE(zero, nullptr);
    EXPECT_EQ(heap.QvFree(zero), 1);
    EXPECT_EQ(heap.QvFree(p), 1);
}

TEST_F(EngineHeapTest, PoolThenChunks) {
    CQvLocalHeap heap;
    heap.state = 1;
    std::set<void *> pool;
    for (int i = 0; i < 64; i++) pool.insert(heap.QvMalloc(4088));
    EXPECT_EQ(pool.size(), 64u);
    void *chunk_block = heap.QvMalloc(4088);  // the 65th comes from a new chunk
    ASSERT_NE(chunk_block, nullptr);
    EXPECT_EQ(pool.count(chunk_block), 0u);
    ASSERT_EQ(heap.entries.size(), 1u);
    // Pool blocks use no serial number, so the first block from a chunk gets 1.
    EXPECT_EQ(heap.entries.begin()->second.tag, 1u);
    EXPECT_EQ(heap.chunks.size(), 1u);
    // A chunk is cut into 128 blocks: one was handed out and 127 remain.
    EXPECT_EQ(heap.free_list.size(), 127u);

    // Read before the release below, so the test can tell the old front from the block just given
    // back.
    void *front = reinterpret_cast<void *>(heap.free_list.front().address);
    EXPECT_EQ(heap.QvFree(chunk_block), 1);
    EXPECT_EQ(heap.QvMalloc(3500), front);  // the front of the list, not the freed block
}

TEST_F(EngineHeapTest, ReallocCopiesTheSmallerSize) {
    CQvLocalHeap heap;
    heap.state = 1;
    char *p = static_cast<char *>(heap.QvMalloc(3200));
    std::memset(p, 'a', 3200);
    char *q = static_cast<char *>(heap.QvRealloc(p, 3100));
    ASSERT_NE(q, nullptr);
    // Index 3099 is the last byte of the smaller size, so all 3100 bytes must have been copied.
    EXPECT_EQ(q[3099], 'a');
    EXPECT_EQ(heap.entries.count(reinterpret_cast<uintptr_t>(p)), 0u);
    // The record holds the size asked for, not the size of the block that serves it.
    EXPECT_EQ(heap.entries.at(reinterpret_cast<uintptr_t>(q)).size, 3100u);
    void *pooled = heap.QvMalloc(3328);  // a bucket-pool block moves within the heap
    char *moved = static_cast<char *>(heap.QvRealloc(pooled, 3500));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(heap.entries.count(reinterpret_cast<uintptr_t>(moved)), 1u);
}

TEST_F(EngineHeapTest, EraseAllResetsSerial) {
    CQvLocalHeap heap;
    heap.state = 1;
    for (int i = 0; i < 67; i++) heap.QvMalloc(4088);  // 64 pool, 3 recorded
    // Counts the recorded blocks only: 67 less the 64 from the pool.
    EXPECT_EQ(heap.EraseAll(), 3);
    heap.QvMalloc(3600);
    EXPECT_EQ(heap.entries.begin()->second.tag, 1u);
}

TEST_F(EngineHeapTest, RecordingInterface) {
    CQvLocalHeap &heap = engine_heap();
    // Both states belong to the whole process, so they are kept here and put back at the end. The
    // checks between are EXPECT, which carry on after a failure, so the restore is still reached.
    int old_heap = heap.state, old_rt = runtime_heap_map().state;
    EXPECT_EQ(QvStartRecordingMalloc(1), old_heap);
    EXPECT_EQ(QvIsRecordingMalloc(1), 1);
    // Returns the state before the change, which was 1.
    EXPECT_EQ(QvMallocInfo(3, 1, 0), 1);  // clear: state 2
    EXPECT_EQ(heap.state, 2);
    EXPECT_EQ(heap.QvMalloc(3600), nullptr);
    EXPECT_EQ(QvMallocInfo(4, 1, 0), 0);
    heap.state = 1;
    // This call acts on the runtime map alone: that goes to state 2 while the engine heap stays at
    // 1.
    EXPECT_EQ(QvClearRecordedMalloc(1), old_rt);
    EXPECT_EQ(runtime_heap_map().state, 2);
    EXPECT_EQ(heap.state, 1);
    EXPECT_EQ(QvStopRecordingMalloc(1), 1);
    EXPECT_EQ(QvShowMemoryLeak(), 0);
    heap.state = old_heap;
    runtime_heap_map().state = old_rt;
}

TEST_F(EngineHeapTest, PlainHeapRefusesForeignAddresses) {
    char *p = static_cast<char *>(QvMalloc(16));
    std::strcpy(p, "abc");
    char *q = static_cast<char *>(QvRealloc(p, 4000));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "abc");
    // A stack address, which the heap cannot have given out.
    int local = 0;
    EXPECT_EQ(QvFree(&local), 0);  // reported, not freed
    EXPECT_EQ(QvRealloc(&local, 10), nullptr);
    EXPECT_EQ(QvFree(q), 1);
    EXPECT_EQ(QvFree(q), 0);  // a second release is refused too
    EXPECT_GE(QvSbrk(0), 0);
}

TEST_F(EngineHeapTest, LargeBlocksAreMappedAndTheirFilesRemoved) {
    CQvLocalHeap heap;
    heap.state = 1;
    // Lowered to 1 MiB so that a block of 2 MiB already counts as large.
    heap.large_threshold = 1 << 20;
    char *p = static_cast<char *>(heap.QvMalloc(2 << 20));
    ASSERT_NE(p, nullptr);
    p[0] = 'x';
    // Touches the last byte as well as the first, so the mapping must cover the full size.
    p[(2 << 20) - 1] = 'y';
    // For a large block the tag holds the address of its file record instead of a serial number.
    auto *file = reinterpret_cast<qv_temp_file *>(heap.entries.at(reinterpret_cast<uintptr_t>(p)).tag);
    // Copied before the release, so the check afterwards does not read the record of a freed
    // block.
    std::string path = file->path;
    EXPECT_EQ(access(path.c_str(), 0), 0);
    EXPECT_EQ(heap.QvFree(p), 1);
    EXPECT_NE(access(path.c_str(), 0), 0);
}

}  // namespace
