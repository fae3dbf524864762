// ANSI (UTF-8) and UTF-16 text: sizes asked first, buffers made, texts cut
// on whole characters; structured-storage codes as errno values.
#include "frontend/services/wide_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// "aé€😀": 1, 2, 3 and 4 bytes; 1, 1, 1 and 2 UTF-16 units.
const char kMixed[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
const std::vector<uint16_t> kMixedWide = {0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00};

TEST(WideText, RoundTripThroughAskedSizes) {
    int size = 0;
    ASSERT_EQ(ConvertAnsiToWide(kMixed, -1, nullptr, &size), 0);
    EXPECT_EQ(size, 6);
    std::vector<uint16_t> wide(static_cast<size_t>(size), 0xFFFF);
    uint16_t *w = wide.data();
    ASSERT_EQ(ConvertAnsiToWide(kMixed, -1, &w, &size), 0);
    EXPECT_EQ(std::vector<uint16_t>(wide.begin(), wide.end() - 1), kMixedWide);
    EXPECT_EQ(wide.back(), 0);

    ASSERT_EQ(ConvertWideToAnsi(wide.data(), -1, nullptr, &size), 0);
    EXPECT_EQ(size, static_cast<int>(sizeof kMixed));
    std::string back(static_cast<size_t>(size), 'x');
    char *b = back.data();
    ASSERT_EQ(ConvertWideToAnsi(wide.data(), -1, &b, &size), 0);
    EXPECT_STREQ(back.c_str(), kMixed);
}

TEST(WideText, GivenLengthsStopBeforeTheZero) {
    uint16_t out[8];
    uint16_t *w = out;
    int size = 8;
    ASSERT_EQ(ConvertAnsiToWide("abc", 2, &w, &size), 0);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 'b');
    EXPECT_EQ(out[2], 0);
    // A character cut by the length is taken byte by byte, never read past.
    ASSERT_EQ(ConvertAnsiToWide("\xE2\x82\xAC", 2, nullptr, &size), 0);
    EXPECT_EQ(size, 3);
    char bytes[8];
    char *b = bytes;
    size = 8;
    ASSERT_EQ(ConvertWideToAnsi(kMixedWide.data(), 2, &b, &size), 0);
    EXPECT_STREQ(bytes, "a\xC3\xA9");
}

TEST(WideText, SmallBuffersAreCutOnWholeCharacters) {
    struct Case {
        int room;
        std::vector<uint16_t> wide;  // without the terminator
    };
    // The pair of surrogates is never split.
    for (const Case &c : std::vector<Case>{{1, {}}, {3, {0x61, 0xE9}}, {5, {0x61, 0xE9, 0x20AC}}}) {
        std::vector<uint16_t> out(static_cast<size_t>(c.room), 0xFFFF);
        uint16_t *w = out.data();
        int size = c.room;
        ASSERT_EQ(ConvertAnsiToWide(kMixed, -1, &w, &size), 0);
        EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + static_cast<long>(c.wide.size())), c.wide);
        EXPECT_EQ(out[c.wide.size()], 0) << c.room;
    }
    struct Bytes {
        int room;
        const char *text;
    };
    for (const Bytes &c : std::vector<Bytes>{{1, ""}, {3, "a"}, {4, "a\xC3\xA9"}, {6, "a\xC3\xA9"},
                                              {9, "a\xC3\xA9\xE2\x82\xAC"}}) {
        std::vector<char> out(static_cast<size_t>(c.room), 'x');
        char *b = out.data();
        int size = c.room;
        ASSERT_EQ(ConvertWideToAnsi(kMixedWide.data(), 5, &b, &size), 0);
        EXPECT_STREQ(out.data(), c.text) << c.room;
    }
}

TEST(WideText, NoRoomMakesANewBufferAndBadArgumentsFail) {
    uint16_t *w = nullptr;
    int size = 0;
    ASSERT_EQ(ConvertAnsiToWide(kMixed, -1, &w, &size), 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(w[3], 0xD83D);
    EXPECT_EQ(w[5], 0);
    char *b = nullptr;
    size = -1;
    ASSERT_EQ(ConvertWideToAnsi(w, -1, &b, &size), 0);
    EXPECT_STREQ(b, kMixed);
    std::free(w);
    std::free(b);
    // A lone surrogate becomes the replacement character.
    const uint16_t lone[] = {0xDC00, 0x41, 0};
    char out[8];
    b = out;
    size = 8;
    ASSERT_EQ(ConvertWideToAnsi(lone, -1, &b, &size), 0);
    EXPECT_STREQ(out, "\xEF\xBF\xBD" "A");

    EXPECT_EQ(ConvertAnsiToWide(nullptr, -1, nullptr, &size), EINVAL);
    EXPECT_EQ(ConvertAnsiToWide("a", -1, nullptr, nullptr), EINVAL);
    w = nullptr;
    size = 4;
    EXPECT_EQ(ConvertAnsiToWide("a", -1, &w, &size), EINVAL);
}

TEST(WideText, StorageCodesAsErrnoValues) {
    const struct {
        uint32_t code;
        int errno_value;
    } cases[] = {{0, 0},
                 {0x80030002, ENOENT},  {0x80030003, ENOENT},  {0x80030004, EMFILE},
                 {0x80030005, EACCES},  {0x80030020, EACCES},  {0x80030021, EACCES},
                 {0x80030006, EBADF},   {0x80030008, ENOMEM},  {0x80030009, EINVAL},
                 {0x80030057, EINVAL},  {0x800300FF, EINVAL},  {0x80030013, EROFS},
                 {0x8003001D, EIO},     {0x8003001E, EIO},     {0x80030050, EEXIST},
                 {0x80030070, ENOSPC},  {0x800300FB, ENOEXEC}, {0x800300FC, ENAMETOOLONG},
                 {0x800300FE, ENOSYS},  {0x80030100, EBUSY},   {0x80030001, -1},
                 {0x80004005, -1},      {1, -1}};
    for (const auto &c : cases) EXPECT_EQ(HResultToErrno(c.code), c.errno_value) << std::hex << c.code;
}

}  // namespace
