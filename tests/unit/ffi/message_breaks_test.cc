// Message line breaking at the page width and the labelled value fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "layer_fixture.h"
#include "ffi/message_breaks.h"
#include "rtl_support.h"

namespace {

class MessageBreaks : public kelb_test::LayerTest {};

// Unit 2 is standard error, which is what the capture reads.
std::string broken(const std::string &text, int32_t width) {
    rtl_test::captured_output cap;
    int32_t unit = 2, n = static_cast<int32_t>(text.size());
    ptlinl_(&unit, text.data(), &n, &width, text.size());
    return cap.take_err();
}

TEST_F(MessageBreaks, LinesTable) {
    // A break is sought within the first width characters. In "ab cd ef" at width 5 the last blank
    // there is the third character, so "cd" moves down although "ab cd" would fit. A word with no
    // blank is cut at the width, and a newline straight after a full line adds no empty one. Three
    // blanks still print an empty line, but an empty text prints nothing.
    struct {
        const char *text;
        int32_t width;
        const char *want;
    } cases[] = {
        {"ab cd ef", 5, "ab\ncd ef\n"},
        {"abcdefghijkl", 5, "abcde\nfghij\nkl\n"},
        {"one\ntwo", 80, "one\ntwo\n"},
        {"one\n\ntwo", 80, "one\n\ntwo\n"},
        {"abcde\nfg", 5, "abcde\nfg\n"},
        {"   ", 10, "\n"},
        {"abcdefgh   ", 80, "abcdefgh\n"},
        {"abcd   efgh", 6, "abcd\n efgh\n"},
        {"abc\tdefghi x", 12, "abc\ndefghi x\n"},
        {"", 10, ""},
    };
    for (auto &c : cases) EXPECT_EQ(broken(c.text, c.width), c.want) << c.text;
}

TEST_F(MessageBreaks, LabelledIntegerFieldAndLastWord) {
    char line[512];
    // A negative width puts the value at the left of its field and comes back positive. The
    // position moves by label and field together: 29 + 10 = 39.
    int32_t pos = 0, buflen = 512, labellen = 29, width = -10, value = 42;
    const char *label = "      in message above, i1 = ";
    xerfmti_(line, &pos, &buflen, label, &labellen, &width, &value, sizeof line, 29);
    EXPECT_EQ(pos, 39);
    EXPECT_EQ(width, 10);
    EXPECT_STREQ(line, "      in message above, i1 = 42        ");
    int32_t first, last, no = 0;
    lastword_(line, &pos, &first, &no, &last, sizeof line);
    EXPECT_EQ(first, 39);
    // The eight blanks after 42 are passed over, so the last word ends at 29 + 2 = 31.
    EXPECT_EQ(last, 31);
    // The label and the field are narrowed to the room left.
    char small[12];
    // One of the 12 bytes goes to the closing null, which leaves 11 for the label and none for the
    // field. Both lengths are changed in the caller's variables.
    int32_t p = 0, size = 12, len = 29, w = 10, v = 7;
    xerfmti_(small, &p, &size, label, &len, &w, &v, sizeof small, 29);
    EXPECT_EQ(len, 11);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(std::strlen(small), 11u);
}

TEST_F(MessageBreaks, RealFieldAndTableRow) {
    char line[64];
    // Only six characters of the label are taken, so its last blank is dropped and the value
    // follows the equals sign directly. Eight digits hide the rounding of 0.1f, which is about
    // 0.1000000015.
    int32_t pos = 0, buflen = 64, labellen = 6, width = -18, digits = 8;
    float value = 0.1f;
    xerfmtr_(line, &pos, &buflen, ", r2 = ", &labellen, &width, &digits, &value, sizeof line, 7);
    EXPECT_STREQ(line, ", r2 =0.1               ");
    rtl_test::captured_output cap;
    // The text stops at the null byte, is padded from 7 to 40 columns, and is followed by three
    // fields of 10, so the length comes back as 40 + 30 = 70.
    int32_t unit = 2, len = 50, tab = 40, three = 3, ten = 10, a = 1, b = 22, c = 333;
    xertbl_(&unit, "message\0hidden", &len, &tab, &three, &ten, &a, &b, &c, 14);
    EXPECT_EQ(len, 70);
    EXPECT_EQ(cap.take_err(), std::string("message") + std::string(33, ' ') +
                                  "         1        22       333\n");
}

}  // namespace
