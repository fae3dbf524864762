// Handles for compiled-code data: numbering from the base, reuse of freed
// slots, growth by 10, type names, range checks and the checked accessor.
#include "io_layer.h"
#include "io/streams.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The tests drive the Shandle_ functions and their pointer-taking S_handle_ forms, which work on
// one handle table and one type table shared by all callers. Both tables are emptied before and
// after each test, because the checks depend on a fresh start: a first capacity of 10, and type
// numbers that begin with "handle" at 0. A handle moves from allocation through an optional type
// and data pointer to release, and the last test prints both tables through a capturing stream.
class HandlesTest : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        handle_tablesCleanup(ev);
    }
    void TearDown() override {
        handle_tablesCleanup(ev);
        LayerTest::TearDown();
    }
};

TEST_F(HandlesTest, NumberingReuseAndGrowth) {
    long a = Shandle_new();
    long b = Shandle_new();
    // Handles are compared with the first one and not with fixed numbers, so the test does not
    // depend on the base of the numbering.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(handle_table_capacity(), 10);
    Shandle_free(a);
    // Validity is only a range check; whether a handle is live is what Shandle_inuse tells.
    EXPECT_EQ(Shandle_valid(a), 1);  // freed slots stay in range
    EXPECT_EQ(Shandle_inuse(a), 0);
    EXPECT_EQ(Shandle_new(), a);     // the lowest free slot again
    // Handles a and b fill two slots and the loop makes eight more, so the table of ten is exactly
    // full.
    for (int i = 2; i < 10; i++) Shandle_new();
    EXPECT_EQ(handle_table_capacity(), 10);
    // Growth keeps the numbering continuous: the new handle is a + 10, and the handles given out
    // before stay as they are.
    EXPECT_EQ(Shandle_new(), a + 10);  // the eleventh grows the table
    EXPECT_EQ(handle_table_capacity(), 20);
}

TEST_F(HandlesTest, OutOfRangeHandles) {
    long h = Shandle_new();
    int x = 7;
    Shandle_setdata(h, &x);
    EXPECT_EQ(Shandle_getdata(h), &x);
    // The first handle is the base, so the range is h to h + 9; h - 1 and h + 10 are the nearest
    // values outside it on either side.
    for (long bad : {h - 1, h + 10, h + 1000, -1L}) {
        EXPECT_EQ(Shandle_getdata(bad), nullptr) << bad;
        EXPECT_EQ(Shandle_valid(bad), 0) << bad;
        EXPECT_EQ(Shandle_inuse(bad), 0) << bad;
        EXPECT_EQ(Shandle_gettype(bad), nullptr) << bad;
        EXPECT_EQ(Shandle_settype(bad, "matrix"), -1) << bad;
        Shandle_setdata(bad, &x);  // ignored
        Shandle_free(bad);         // ignored
    }
    // The real slot still holds its pointer, so none of the ignored writes was redirected into it.
    EXPECT_EQ(Shandle_getdata(h), &x);
}

TEST_F(HandlesTest, TypeNames) {
    long h1 = Shandle_new(), h2 = Shandle_new();
    long t = Shandle_settype(h1, "matrix");
    EXPECT_EQ(Shandle_settype(h2, "matrix"), t);
    // This compares pointers, not text: handles of the same type share one stored copy of the
    // name.
    EXPECT_EQ(Shandle_gettype(h1), Shandle_gettype(h2));
    EXPECT_STREQ(Shandle_gettype(h1), "matrix");
    // The name "handle" is already there as type 0, so adding it returns the existing number.
    // Empty and null names are refused with -1.
    EXPECT_EQ(Shandle_addtype("handle"), 0);
    EXPECT_EQ(Shandle_addtype(""), -1);
    EXPECT_EQ(Shandle_addtype(nullptr), -1);

    int32_t h3 = static_cast<int32_t>(Shandle_new());
    char *text = nullptr;
    EXPECT_STREQ(S_handle_gettype(&h3, &text), "handle");
    // A refused name does not leave the old type in place: the handle then has none.
    // Shandle_gettype returns null for it, while the wrapper falls back to "handle".
    EXPECT_EQ(Shandle_settype(h3, ""), -1);
    EXPECT_EQ(Shandle_gettype(h3), nullptr);
    EXPECT_STREQ(S_handle_gettype(&h3, &text), "handle");
    EXPECT_STREQ(text, "handle");
}

TEST_F(HandlesTest, WrappersAndCheckedData) {
    int32_t h = 0;
    long made = S_handle_new(&h);
    EXPECT_EQ(made, h);
    int value = 3;
    // The wrapper takes the address of a pointer variable, so the data pointer itself needs a
    // variable of its own.
    void *data = &value;
    S_handle_setdata(&h, &data);
    void *back = nullptr;
    EXPECT_EQ(S_handle_getdata(&h, &back), &value);
    int32_t flag = -1;
    EXPECT_EQ(S_handle_valid(&h, &flag), 1);
    EXPECT_EQ(S_handle_inuse(&h, &flag), 1);
    Shandle_settype(h, "record");
    EXPECT_EQ(Shandle_checked_data(h, "record"), &value);
    EXPECT_EQ(Shandle_checked_data(h, "matrix"), nullptr);
    // With h the first of ten slots, h + 5 passes a range check; it is refused because its slot is
    // not in use.
    int32_t forged = h + 5;  // in range, never allocated
    EXPECT_EQ(Shandle_checked_data(forged, nullptr), nullptr);
    S_handle_free(&h);
    EXPECT_EQ(S_handle_inuse(&h, &flag), 0);
    EXPECT_EQ(Shandle_checked_data(h, nullptr), nullptr);  // freed: refused
    // After release the plain accessor gives null as well, so the old data pointer can't be
    // reached through the stale handle.
    EXPECT_EQ(S_handle_getdata(&h, &back), nullptr);
}

std::string dumped;
// As the write function of a stream it reports all n bytes as taken. The test for null covers
// calls that bring no bytes.
long keep_text(S_newio_stream *, const char *bytes, long n) {
    if (bytes) dumped.append(bytes, static_cast<size_t>(n));
    return n;
}

TEST_F(HandlesTest, DumpListsBothTables) {
    long h = Shandle_new();
    Shandle_settype(h, "matrix");
    // The stream needs a stdio file underneath, but its bytes go to keep_text, so /dev/null
    // serves.
    FILE *null_file = std::fopen("/dev/null", "w");
    S_newio_stream *capture = S_newio_open_from_stdio(null_file, keep_text, nullptr, nullptr);
    S_newio_stream *saved = S_newio_stderr;
    S_newio_stderr = capture;
    dumped.clear();
    S_handle_dump();
    EXPECT_EQ(dumped, "");  // the lines wait for the streams' next write
    S_newio_fflush(capture);
    // The global stream is restored before the capture is closed, so it never refers to a closed
    // stream.
    S_newio_stderr = saved;
    S_newio_fclose(capture);
    // Searching backwards from position 0 tests for a prefix. The match stops at "handle_types="
    // because an address follows, which differs from run to run.
    EXPECT_EQ(dumped.rfind("S_handle_dump: nhandle_types=32; handle_types=", 0), 0u) << dumped;
    EXPECT_NE(dumped.find("/\"handle\"\n"), std::string::npos);
    EXPECT_NE(dumped.find("  handle_types[1] = "), std::string::npos);
    EXPECT_NE(dumped.find("/\"matrix\"\n"), std::string::npos);
    EXPECT_NE(dumped.find("  handle_types[2] = (nil)/\"<NULL>\"\n"), std::string::npos);
    // The dump gives the capacity of 10, not the single handle in use, and lists free slots too,
    // down to handles[9].
    EXPECT_NE(dumped.find("S_handle_dump: nhandles=10; handles="), std::string::npos);
    EXPECT_NE(dumped.find("handles[0] = { inuse=1; type=1; data=(nil); }\n"), std::string::npos);
    EXPECT_NE(dumped.find("handles[9] = { inuse=0; type=0; data=(nil); }\n"), std::string::npos);
}

}  // namespace
