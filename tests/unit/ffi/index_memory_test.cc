// The shared index memory and the storage stack: index scales, records and
// their release, the error texts, records of cleared frames, exhaustion,
// and the copy and character routines on indexed data.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "core/core.h"
#include "layer_fixture.h"
#include "ffi/ffi_state.h"
#include "ffi/index_memory.h"
#include "ffi/string_utils_f.h"
#include "rtl_support.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;

// Tests here compare exact record counts and indexes, so the stack is reset before each one, and
// again afterwards to leave no records behind.
class IndexMemory : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        storage_stack_reset();
    }
    void TearDown() override {
        storage_stack_reset();
        LayerTest::TearDown();
    }
};

// The index returned counts in the units of the mode asked for: doubles for mode 4, items for mode
// 2, characters for mode 5. It must go to the address function of that same scale.
int32_t get(int32_t n, int32_t mode) { return jstkgt_(&n, &mode); }
// Takes the newest k records off and returns how many remain, so release(0) only asks for the
// count.
int32_t release(int32_t k) { return jstkrl_(&k); }

TEST_F(IndexMemory, ControlWordsStartAsSet) {
    // Word 1 counts the records and word 3 marks where the newest one starts; both are zero while
    // the stack is empty.
    const int32_t want[10] = {0, 0, 0, 0, 0, 2, 2, 1, 2, 2};
    for (int i = 1; i <= 10; i++) EXPECT_EQ(storage_stack_word(i), want[i - 1]) << i;
    EXPECT_EQ(*item_address(-31), 1);
    EXPECT_EQ(*item_address(-11), 0);
    // The three scales share one origin.
    EXPECT_EQ(reinterpret_cast<char *>(double_address(3)), reinterpret_cast<char *>(item_address(5)));
    EXPECT_EQ(char_address(4 * 7 + 29), reinterpret_cast<char *>(item_address(7)));
    EXPECT_EQ(item_index_of(item_address(12)), 12);
    EXPECT_EQ(char_index_of(char_address(1000)), 1000);
}

// A record of the state made afresh starts its own memory, and dropping it
// leaves the record before it as it was.
TEST_F(IndexMemory, AFreshStateStartsItsOwnMemory) {
    get(3, 1);
    // The current state is set aside before the pointer is cleared. Otherwise drop_ffi_state would
    // release it, and the last check, that it still has its one record, couldn't hold.
    ffi_state *kept = S_engine->ffi;
    S_engine->ffi = nullptr;
    get(2, 1);
    get(2, 1);
    // The count is read before the drop because the word belongs to whichever state is current.
    int32_t records_before = storage_stack_word(1);
    drop_ffi_state(*S_engine);  // gives its memory back
    get(2, 1);
    int32_t records_after = storage_stack_word(1);
    drop_ffi_state(*S_engine);
    S_engine->ffi = kept;
    EXPECT_EQ(records_before, 2);
    EXPECT_EQ(records_after, 1);
    EXPECT_EQ(storage_stack_word(1), 1);
}

TEST_F(IndexMemory, RecordsOfEveryMode) {
    int32_t d = get(1, 4);
    auto offset = reinterpret_cast<uintptr_t>(double_address(d)) - reinterpret_cast<uintptr_t>(item_address(1));
    EXPECT_EQ(offset % 8, 0u);
    // The data begins four units of its own mode after the start of the record. Double d is item
    // 2d - 1, so the start is item 2(d - 4) - 1; for d = 10 that is item 11.
    EXPECT_EQ(storage_stack_word(3), 2 * (d - 4) - 1);
    // The second word of a record holds its mode.
    EXPECT_EQ(*item_address(storage_stack_word(3) + 1), 4);
    EXPECT_EQ(*double_address(d), 0.0);
    int32_t i = get(5, 2);
    EXPECT_GT(i, 10);
    for (int k = 0; k < 5; k++) EXPECT_EQ(item_address(i)[k], 0);
    int32_t before1 = storage_stack_word(1), before3 = storage_stack_word(3);
    int32_t c = get(3, 5);
    EXPECT_GT(c, 40);
    // Releasing the character record must bring back both the count and the start of the newest
    // record as they were before it was made.
    EXPECT_EQ(release(1), before1);
    EXPECT_EQ(storage_stack_word(3), before3);
    EXPECT_EQ(release(0), 2);
    EXPECT_EQ(release(2), 0);
    EXPECT_EQ(storage_stack_word(3), 0);
    int32_t stat = 1;
    EXPECT_EQ(jstkst_(&stat), 0);
}

TEST_F(IndexMemory, ErrorTexts) {
    rtl_test::captured_output cap;
    get(2, 1);
    // The one record made above is why releasing two is too many. In the last two rows, INT32_MAX
    // - 2 is reported as asked, since four more would pass the 32-bit range, while INT32_MAX / 4 =
    // 536870911 is reported with the record's four leading units added, as 536870915.
    struct {
        std::function<void()> fn;
        const char *line;
    } cases[] = {
        {[] { get(0, 2); }, "Error: jstkgt: must allocate >0 items\n"},
        {[] { get(1, 6); }, "Error: jstkgt: bad mode\n"},
        {[] { release(2); }, "Error: jstkrl: tried to release too many items\n"},
        {[] { release(-1); }, "Error: jstkrl: tried to release <0 items\n"},
        {[] { int32_t n = 1, m = 0; heapgt_(&n, &m); }, "Error: heapgt: Invalid mode in heap allocation\n"},
        {[] { int32_t n = 0, m = 1; heapgt_(&n, &m); }, "Error: heapgt: <=0 items requested\n"},
        {[] { int32_t i = 0, m = 1; heaprl_(&i, &m); }, "Error: heaprl: invalid pointer in heap release\n"},
        {[] { int32_t i = 5, m = 9; heaprl_(&i, &m); }, "Error: heaprl: invalid mode in heap release\n"},
        {[] { int32_t s = 5; jstkst_(&s); }, "Error: jstkst: Unknown statistic\n"},
        {[] { int32_t x = 0, y = 0, n = -1; rcopy_(&x, &y, &n); }, "Error: rcopy: no. of items < 0\n"},
        {[] { double x = 0, y = 0; int32_t n = -1; rcopy8_(&x, &y, &n); }, "Error: rcopy: no. of items < 0\n"},
        {[] { int32_t a = 1, n = -1, m = 2; pcopy_(&a, &a, &n, &m); }, "Error: pcopy: no. of items < 0\n"},
        {[] { int32_t a = 20, n = 1, m = 4; pcopy_(&a, &a, &n, &m); }, "Error: pcopy: bad mode in copy\n"},
        {[] { int32_t v = 0, x = 0, n = -1; ifill_(&v, &x, &n); }, "Error: ifill: no. of items < 0\n"},
        {[] { int32_t m = 7; chpget_(&m, &m); }, "Error:  Unexpected type in chpget (7)\n"},
        {[] { get(INT32_MAX - 2, 2); }, "Error:  Request for memory (2147483645 items) denied\n"},
        {[] { get(INT32_MAX / 4, 4); }, "Error:  Request for memory (536870915 items) denied\n"},
    };
    for (auto &c : cases) {
        // The line becomes the error's message; chpget prints its own.
        std::string message = error_of(ev, c.fn);
        EXPECT_EQ(cap.take_err() + (message.empty() ? "" : "Error: " + message + "\n"), c.line);
    }
    // The same index and mode were refused above with a count of one; with a count of zero the
    // copy returns quietly. The single record left shows that no failed call took or released one.
    int32_t a = 20, n = 0, m = 4;
    pcopy_(&a, &a, &n, &m);
    EXPECT_EQ(storage_stack_word(1), 1);
}

TEST_F(IndexMemory, RecordsOfAClearedFrameLeaveTheChain) {
    int32_t kept = get(4, 2);
    // set_alloc opens a new frame and returns the old one's number. The two records made inside it
    // are never released by hand: clearing the frame must take them off the chain, bringing the
    // count from 3 to 1.
    long saved = set_alloc(ev->alloc_frame + 1, ev);
    get(3, 5);
    get(2, 4);
    EXPECT_EQ(storage_stack_word(1), 3);
    clear_alloc(saved + 1, ev);
    set_alloc(saved, ev);
    int32_t stat = 1;
    EXPECT_EQ(jstkst_(&stat), 1);
    int32_t three = 3;
    EXPECT_EQ(jstkst_(&three), kept - 4);
    // The space is handed out again, zero-filled.
    int32_t again = get(4, 2);
    // The kept record's four items end at kept + 3, the new record starts at kept + 4, and its
    // data follows four items later, at kept + 8.
    EXPECT_EQ(again, kept + 8);
    EXPECT_EQ(release(2), 0);
}

TEST_F(IndexMemory, GuardWordEndsTheSession) {
    // The check runs in a child process, so the overwritten word doesn't damage the memory of
    // later tests. The write itself goes unnoticed until the next request, which ends the process
    // with status 1.
    EXPECT_EXIT(
        {
            *item_address(2) = 5;
            kelb_test::ending_at_termination([&] { get(1, 1); });
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(IndexMemory, CopiesAndCharacters) {
    int32_t k = get(6, 2);
    // This pointer is used again after another record is made below, so it relies on the memory
    // staying in place as the stack grows.
    int32_t *x = item_address(k);
    for (int j = 0; j < 3; j++) x[j] = j + 1;
    // pcopy_ takes indexes, not addresses: items k to k + 2 go to k + 3 to k + 5, leaving 1, 2, 3,
    // 1, 2, 3.
    int32_t from = k, to = k + 3, n = 3, mode = 2;
    pcopy_(&from, &to, &n, &mode);
    EXPECT_EQ(x[3], 1);
    EXPECT_EQ(x[5], 3);
    int32_t c = get(4, 5), cto = c + 2, cn = 2, five = 5;
    std::memcpy(char_address(c), "ab", 2);
    pcopy_(&c, &cto, &cn, &five);
    EXPECT_EQ(std::string(char_address(c), 4), "abab");
    int32_t v = 9, three = 3;
    ifill_(&v, x, &three);
    EXPECT_EQ(x[2], 9);
    // This is 2146435073, the integer NA word. The copy must keep every bit, since a neighbouring
    // value no longer tests as NA.
    uint32_t na_bits = 0x7ff00001, out = 0;
    int32_t one = 1;
    rcopy_(reinterpret_cast<int32_t *>(&na_bits), reinterpret_cast<int32_t *>(&out), &one);
    EXPECT_EQ(out, 0x7ff00001u);
    double dx;
    int32_t dmode = 4;
    setna2_(&dx, &dmode);
    EXPECT_EQ(test_na(&dx, 4, ev), NA_CODE_NA);
    char s[4] = {'a', 'b', 'c', 'd'};
    // Positions count from 1 and only the first character of the source is stored, so "abcd"
    // becomes "axcd".
    int32_t i = 2;
    jputch_(s, &i, "xyz", 4, 3);
    char r = 0;
    // Position 4 is the last character, while position 9 lies past the length of 4 and reads as a
    // blank instead of memory beyond the array.
    int32_t i4 = 4, i9 = 9;
    jgetch_(&r, 1, s, &i4, 4);
    EXPECT_EQ(std::string(s, 4), "axcd");
    EXPECT_EQ(r, 'd');
    jgetch_(&r, 1, s, &i9, 4);
    EXPECT_EQ(r, ' ');
}

}  // namespace
