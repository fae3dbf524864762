// String utilities: case-insensitive comparison, long-lived copies, the
// expandable string buffers and their warnings and ichar.
#include "layer_fixture.h"
#include "eval/eval.h"
#include "io/io.h"
#include "platform/platform.h"
#include "storage/alloc.h"
#include "storage/strings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

TEST(Strings, CaseInsensitiveComparison) {
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"ABC", "abc", 0}, {"abc", "abd", -1}, {"ab", "abc", -1}, {"abc", "ab", 1},
        {"", "", 0},       {"Zeta", "zETA", 0}, {"[", "a", -1},    // '[' is not folded: 91 < 97
        {"\xe9", "a", -1},  // bytes above 127 are negative and not folded
        {"\xc9", "\xe9", -1},
    };
    for (const Case &c : cases) {
        int r = S_stricmp(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(S_stricmp("abc", "abd"), 'c' - 'd');
    EXPECT_EQ(S_stricmp("ab", "abc"), -'c');
    EXPECT_EQ(S_strnicmp("ABCx", "abcy", 3), 0);
    EXPECT_LT(S_strnicmp("ABCx", "abcy", 4), 0);
    EXPECT_EQ(S_strnicmp("abc", "xyz", 0), 0);
    EXPECT_EQ(S_strnicmp("ab", "AB", 10), 0);  // both end within n
}

TEST(Strings, ErrorTexts) {
    EXPECT_STREQ(s_strerror(ENOENT), "No such file or directory");
    EXPECT_NE(s_strerror(123456), nullptr);
}

TEST(Strings, IcharWidensEveryByteAsSigned) {
    char a[] = "ab", c[] = "c", empty[] = "", high[] = "\xff";
    char *strings[] = {a, empty, c, high};
    int32_t count = 4, out[5] = {0, 0, 0, 0, 77};
    ichar(strings, &count, out);
    EXPECT_EQ(out[0], 97);
    EXPECT_EQ(out[1], 98);
    EXPECT_EQ(out[2], 99);
    EXPECT_EQ(out[3], -1);
    EXPECT_EQ(out[4], 77);  // nothing beyond the bytes
}

TEST(StringBuffers, GrowByDoubling) {
    S_ebuf *b = S_create_ebuf(4);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(S_get_string_ebuf(b), "");
    char *copy = S_append_ebuf(b, "abc");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, b->text);
    EXPECT_EQ(b->capacity, 4u);
    copy = S_append_ebuf(b, "d");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "d");
    EXPECT_EQ(copy, b->text + 3);
    EXPECT_EQ(b->capacity, 8u);
    EXPECT_EQ(b->used, 4u);
    EXPECT_STREQ(S_get_string_ebuf(b), "abcd");

    // A long text doubles as often as needed, in one step.
    std::string long_text(100, 'x');
    ASSERT_NE(S_append_ebuf(b, long_text.c_str()), nullptr);
    EXPECT_EQ(b->capacity, 128u);
    EXPECT_EQ(b->used, 104u);
    EXPECT_EQ(std::string(b->text), "abcd" + long_text);
    EXPECT_LE(b->used + 1, b->capacity);

    ASSERT_NE(S_append_ebuf(b, ""), nullptr);
    EXPECT_EQ(b->used, 104u);
    EXPECT_EQ(S_append_ebuf(nullptr, "x"), nullptr);
    EXPECT_EQ(S_get_string_ebuf(nullptr), nullptr);
    EXPECT_EQ(S_destroy_ebuf(b), 1);
    EXPECT_EQ(S_destroy_ebuf(nullptr), 1);
}

TEST(StringBuffers, ResetKeepsOrReplacesTheBlock) {
    S_ebuf *b = S_create_ebuf(4);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(S_append_ebuf(b, "abcdefg"), nullptr);
    EXPECT_EQ(b->capacity, 8u);
    EXPECT_EQ(S_reset_ebuf(b, -1), 1);
    EXPECT_EQ(b->capacity, 8u);
    EXPECT_EQ(b->used, 0u);
    EXPECT_STREQ(b->text, "");
    EXPECT_EQ(S_reset_ebuf(b, 16), 1);
    EXPECT_EQ(b->capacity, 16u);
    EXPECT_STREQ(b->text, "");
    ASSERT_NE(S_append_ebuf(b, "0123456789abcde"), nullptr);  // fills it exactly
    EXPECT_EQ(b->capacity, 16u);
    EXPECT_EQ(S_reset_ebuf(nullptr, 4), 0);
    EXPECT_EQ(S_destroy_ebuf(b), 1);
}

// The buffer warnings, turned into errors so their texts can be read back.
class StringBufferWarnings : public kelb_test::LayerTest {
  protected:
    // The message of the warning the call raised, or "" when none came.
    template <typename F>
    std::string warning_of(F call) {
        int32_t saved = ev->options->warn;
        ev->options->warn = 2;
        std::string message;
        try {
            call();
        } catch (const s_restart_exception &) {
            message = ev->last_message ? ev->last_message : "";
        }
        ev->options->warn = saved;
        return message;
    }
};

TEST_F(StringBufferWarnings, CapacityZeroNeverGrows) {
    S_ebuf *b = S_create_ebuf(0);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(S_get_string_ebuf(b), "");
    EXPECT_EQ(b->capacity, 0u);
    std::string message = warning_of([&] { EXPECT_EQ(S_append_ebuf(b, "x"), nullptr); });
    EXPECT_NE(message.find("Cannot allocate memory (0 bytes) in S_append_ebuf"), std::string::npos)
        << message;
    EXPECT_EQ(b->used, 0u);
    EXPECT_STREQ(b->text, "");
    // With warnings queued the failure shows in the result alone.
    EXPECT_EQ(S_append_ebuf(b, ""), nullptr);
    // A buffer of capacity 0 is not released.
    EXPECT_EQ(S_destroy_ebuf(b), 0);
    std::free(b->text);
    std::free(b);
}

TEST_F(StringBufferWarnings, FailedGrowthKeepsTheOldText) {
    S_ebuf *b = S_create_ebuf(8);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(S_append_ebuf(b, "keep"), nullptr);
    // Pretend the block is near the end of the address space: doubling would
    // overflow, which must fail like an allocation failure.
    size_t real = b->capacity;
    b->capacity = SIZE_MAX / 2 + 2;
    std::string huge(8, 'y');
    b->used = b->capacity - 5;  // 4 bytes of room left
    std::string message = warning_of([&] { EXPECT_EQ(S_append_ebuf(b, huge.c_str()), nullptr); });
    EXPECT_NE(message.find("in S_append_ebuf"), std::string::npos) << message;
    EXPECT_EQ(b->capacity, SIZE_MAX / 2 + 2);
    b->capacity = real;
    b->used = 4;
    EXPECT_STREQ(b->text, "keep");
    EXPECT_EQ(S_destroy_ebuf(b), 1);
}

TEST_F(StringBufferWarnings, StrdupCopiesIntoTheLongLivedHeap) {
    char text[] = "long lived";
    char *copy = S_strdup(text, ev);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, "long lived");
    S_ok_free(copy, ev);
    EXPECT_EQ(S_strdup(nullptr, ev), nullptr);
}
