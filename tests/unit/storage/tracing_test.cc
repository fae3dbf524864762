// Storage tracing: object-tree dumps on the trace output, the deparsed
// trace, the trace arena and the parent tests.
#include "layer_fixture.h"
#include "platform/platform.h"
#include "storage/copy.h"
#include "storage/refcount.h"
#include "storage/tracing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the tests through sink, which appends one element per call, so traced.size() counts
// sink calls and SetUp must empty it before each test.
std::vector<std::string> traced;

void sink(const char *text, void *) { traced.emplace_back(text); }

class TracingTest : public kelb_test::LayerTest {
  protected:
    qv_trace_sink old = nullptr;
    void SetUp() override {
        LayerTest::SetUp();
        traced.clear();
        // The previous sink is kept so that TearDown can put it back; otherwise later tests would
        // go on writing into traced.
        old = QvSetTraceSink(sink, nullptr);
    }
    void TearDown() override {
        QvSetTraceSink(old, nullptr);
        // A failed ASSERT leaves a test early, possibly with an arena still being traced, so the
        // trace is dropped here as well.
        S_UnsetTraceArena();
        LayerTest::TearDown();
    }
};

TEST_F(TracingTest, TreeOfAListOfTwoVectors) {
    s_object *list = alcvec(S_MODE_LIST, 2, ev);
    list->value.tree[0] = alcvec(S_MODE_DOUBLE, 3, ev);
    list->value.tree[1] = alcvec(S_MODE_DOUBLE, 1, ev);
    EXPECT_EQ(S_TraceTree(list), list);
    // One begin line, one column heading, the list, its two elements and one end line: 1 + 1 + 1 +
    // 2 + 1 = 6.
    ASSERT_EQ(traced.size(), 6u);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves out
    // the varying address.
    EXPECT_EQ(traced[0].rfind("--Begin of QvTraceObj((s_object*)0x", 0), 0u);
    EXPECT_EQ(traced[1].rfind("s_object *, length,    class, frame,", 0), 0u);
    EXPECT_EQ(traced[2].rfind("0x", 0), 0u);
    // Elements are indented two spaces below their list.
    EXPECT_EQ(traced[3].rfind("  0x", 0), 0u);
    EXPECT_EQ(traced[4].rfind("  0x", 0), 0u);
    EXPECT_EQ(traced[5].rfind("--End of S_TraceTree( s_object* = 0x", 0), 0u);
}

TEST_F(TracingTest, CharacterVectorShowsItsFirstString) {
    s_object *x = alcvec(S_MODE_CHAR, 1, ev);
    x->value.String[0] = c_s_cpy("hello", ev);
    S_TraceTree(x);
    ASSERT_GE(traced.size(), 3u);
    const std::string &line = traced[2];
    EXPECT_TRUE(line.find("_WHY: Char[0]=0x") != std::string::npos) << line;
    EXPECT_TRUE(line.find("=\"hello\"\n") != std::string::npos) << line;
}

TEST_F(TracingTest, TraceArenaFollowsTheCount) {
    s_object *x = alcvec(S_MODE_DOUBLE, 4, ev);
    S_SetTraceArena(x);
    EXPECT_EQ(traced[0], "S_SetTraceArena on object\n");
    EXPECT_EQ(QvIsTracingRefCount(), 1);
    s_object *before = S_GetTraceArenaRefCount();
    ASSERT_EQ(before->mode, S_MODE_INT);
    // The number is copied out before the count changes, so the later comparison rests on a plain
    // value.
    long count = before->value.Long[0];
    set_ref_count(x, count + 1, ev);
    // Drops the earlier messages so that the size check below counts only what S_TraceArena
    // writes.
    traced.clear();
    s_object *after = S_TraceArena();
    EXPECT_EQ(after->value.Long[0], count + 1);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].rfind("refCount=", 0), 0u);
    S_UnsetTraceArena();
    EXPECT_EQ(S_GetTraceArenaRefCount(), blt_in_NULL);
    EXPECT_EQ(QvIsTracingRefCount(), 0);
}

TEST_F(TracingTest, ParentOfChar) {
    s_object *inner = alcvec(S_MODE_INT, 2, ev);
    s_object *list = alcvec(S_MODE_LIST, 2, ev);
    list->value.tree[0] = alcvec(S_MODE_DOUBLE, 1, ev);
    list->value.tree[1] = inner;
    // The address belongs to the second element, so looking at the first child alone would not
    // find it.
    EXPECT_EQ(IsQvParentOfChar(static_cast<const char *>(inner->value.Ptr), list), 1);
    int other = 0;
    EXPECT_EQ(IsQvParentOfChar(reinterpret_cast<const char *>(&other), list), 0);
    CQvObject view(list);
    EXPECT_EQ(view.IsParentOf(static_cast<const char *>(inner->value.Ptr)), 1);
    CQvArena none;
    // A view with no arena answers -9999 for both queries.
    EXPECT_EQ(none.GetRefCount(), -9999);
    EXPECT_EQ(none.GetStorageFrame(), -9999);
}

}  // namespace
