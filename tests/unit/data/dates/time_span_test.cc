// Span formats both ways: the splitting of a span into parts of its sign,
// widths that fail rather than fill, and fields that add up with the
// normalisation of the sum.
#include <gtest/gtest.h>

#include <string>

#include "data/dates/time_span.h"

namespace {

std::string show(const char *format, int32_t days, int32_t ms) {
    std::string out;
    return tspan_format(format, days, ms, &out) ? out : "<NA>";
}

TEST(TimeSpan, Printing) {
    struct Case {
        const char *format;
        int32_t days, ms;
        const char *want;
    } cases[] = {
        {"%d %H:%02M:%02S.%03N", 1, 3723004, "1 1:02:03.004"},
        {"%d|%H|%02M", -1, -3600000, "-1|-1|00"},
        {"%y %D", 400, 0, "1 35"},
        {"%W %E", 400, 0, "57 1"},
        {"%W %E %y %D", -400, 0, "-57 -1 -1 -35"},
        {"%2d", 123, 0, "<NA>"},
        {"%-5d", 123, 0, "123"},
        {"%5d|%05d|%04H", 123, -3600000, "  123|00123|-001"},
        {"%s s", 0, 3723004, "3723 s"},
        {"%0d", 1, 0, "<NA>"},
        {"%00d", 1, 0, "<NA>"},
        {"%d%%", 1, 0, "1%"},
        {"%x", 1, 0, "<NA>"},
        {"%d %", 1, 0, "<NA>"},
        {"%d", -2147483647, 0, "-2147483647"},
    };
    for (const auto &c : cases) EXPECT_EQ(show(c.format, c.days, c.ms), c.want) << c.format;
    EXPECT_EQ(tspan_output_length("%d %H:%02M:%02S.%03N"), 11 + 1 + 3 + 1 + 2 + 1 + 2 + 1 + 3);
    EXPECT_EQ(tspan_output_length("%-5d"), 11);
    EXPECT_EQ(tspan_output_length("%q"), 0);
    EXPECT_EQ(tspan_output_length("%"), 0);
}

TEST(TimeSpan, Reading) {
    struct Case {
        const char *text;
        const char *format;
        int ok;
        int32_t days, ms;
    } cases[] = {
        {"90", "%M", 1, 0, 5400000},
        {"1500", "%M", 1, 1, 3600000},
        {"36", "%H", 1, 1, 43200000},
        {"1 -2", "%d %H", 1, 0, 79200000},
        {"-3", "%d", 1, -3, 0},
        {"1 1:02:03.004", "%d %H:%M:%S.%N", 1, 1, 3723004},
        {"2w 3d", "%Ww %dd", 1, 17, 0},
        {"1y", "%yy", 1, 365, 0},
        {"5 ", "%d [%H]", 1, 5, 0},
        {"5 6", "%d [%H]", 1, 5, 21600000},
        {"5 6", "%d [%H", 0, 0, 0},
        {"5 x", "%d", 0, 0, 0},
        {"5 x", "%d %w", 1, 5, 0},
        {"1-2", "%d", 0, 0, 0},
        {"NA", "%d", 0, 0, 0},
        {"99999999999", "%d", 0, 0, 0},
    };
    for (const auto &c : cases) {
        int32_t d = 7, m = 7;
        const int ok = tspan_input(c.text, c.format, &d, &m);
        EXPECT_EQ(ok, c.ok) << c.text << " by " << c.format;
        if (ok && c.ok) {
            EXPECT_EQ(d, c.days) << c.text << " by " << c.format;
            EXPECT_EQ(m, c.ms) << c.text << " by " << c.format;
        }
    }
    // What a span prints reads back to the same span.
    for (int32_t days : {0, 1, -1, 400, -12345})
        for (int32_t ms : {0, 1, 3723004, 86399999}) {
            const int32_t sms = days < 0 ? -ms : ms;
            int32_t d = 0, m = 0;
            ASSERT_TRUE(tspan_input(show("%d %H %M %S %N", days, sms).c_str(), "%d %H %M %S %N", &d, &m));
            EXPECT_EQ(d, days);
            EXPECT_EQ(m, sms);
        }
}

}  // namespace
