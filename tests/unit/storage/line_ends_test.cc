// Line ends for the clipboard and text files of other systems: every line
// feed preceded by a carriage return, in place or into a buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "storage/strings.h"

TEST(LineEnds, LfToCrlfInPlaceAndIntoABuffer) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"}, {"\n\n", "\r\n\r\n"}, {"none", "none"}, {"", ""},
        {"x\r\ny", "x\r\r\ny"},  // every line feed, whatever precedes it
    };
    for (const Case &c : cases) {
        char separate[32];
        EXPECT_EQ(S_lf_to_crlf(c.in, separate), separate);
        EXPECT_STREQ(separate, c.out);
        char in_place[32];
        std::strcpy(in_place, c.in);
        EXPECT_EQ(S_lf_to_crlf(in_place, in_place), in_place);
        EXPECT_STREQ(in_place, c.out);
    }
}

