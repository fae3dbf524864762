// The print-graph parameter line: the fields in order with their quotes,
// strings read to their NUL or their hidden length, and a line longer than
// its buffer cut at the buffer's end without a byte written past it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int32_t encpar_(const int32_t *values, const char *method, const char *command, const char *file,
                           const char *tmpfile, const char *paper, char *line, size_t method_len,
                           size_t command_len, size_t file_len, size_t tmpfile_len, size_t paper_len,
                           size_t line_len);

namespace {

std::string encode(const int32_t *values, const std::string &method, size_t line_len, bool *overrun = nullptr) {
    std::string buffer(line_len + 8, '#');  // guard bytes after the buffer
    int32_t n = encpar_(values, method.c_str(), "lpr", "", "", "letter", buffer.data(), method.size(), 3, 0, 0,
                        6, line_len);
    if (overrun) *overrun = buffer.compare(line_len, 8, std::string(8, '#')) != 0;
    return buffer.substr(0, static_cast<size_t>(n));
}

TEST(PrintgraphLine, FieldsInOrder) {
    const int32_t values[8] = {1, 0, 1, 300, 0, 0, 8500, 11000};
    EXPECT_EQ(encode(values, "postscript", 512),
              "1 0 1 300 0 0 8500 11000 \"postscript\" \"lpr\" \"\" \"\" \"letter\"");
    // A hidden length shorter than the text ends the string there.
    std::string line(512, ' ');
    int32_t n = encpar_(values, "postscriptXYZ", "lpr", "", "", "letter", line.data(), 10, 3, 0, 0, 6, 512);
    EXPECT_EQ(line.substr(0, static_cast<size_t>(n)),
              "1 0 1 300 0 0 8500 11000 \"postscript\" \"lpr\" \"\" \"\" \"letter\"");
}

TEST(PrintgraphLine, QuotesEscapedAndBufferBounded) {
    const int32_t values[8] = {-1, 0, 1, -1, -1, 0, -1, -1};
    EXPECT_EQ(encode(values, "a\"b\\c", 512), "-1 0 1 -1 -1 0 -1 -1 \"a\\\"b\\\\c\" \"lpr\" \"\" \"\" \"letter\"");
    bool overrun = true;
    EXPECT_EQ(encode(values, std::string(600, 'm'), 512, &overrun).size(), 512u);
    EXPECT_FALSE(overrun);
    EXPECT_EQ(encode(values, "postscript", 12, &overrun), "-1 0 1 -1 -1");
    EXPECT_FALSE(overrun);
}

}  // namespace
