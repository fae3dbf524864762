// Output and input formats of dates and times: held-out instants against
// python's strftime (golden/make_time_text.py), read back through the input
// formats, and tables of the format rules' corner cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/dates/calendar.h"
#include "data/dates/time_format.h"
#include "data/dates/time_input.h"

namespace {

const char *const kMonthName[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
const char *const kMonthAbb[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kDayName[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const kDayAbb[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kAmPm[2] = {"AM", "PM"};

time_options english(int century = 1930) {
    return time_options{kMonthName, kMonthAbb, kDayName, kDayAbb, kAmPm, century, "GMT"};
}

std::string golden(const char *file) {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/unit/data/dates/golden/" + file;
}

time_struct at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    time_struct t{};
    t.year = y;
    t.month = m;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.ms = ms;
    int32_t j = 0;
    if (julian_from_mdy(t, &j)) t.weekday = julian_to_weekday(j);
    mdy_to_yday(&t);
    return t;
}

std::string fmt(const time_struct &t, const char *format, const time_options &opt) {
    std::string conv, out;
    if (!new_out_format(format, &conv, 3, 9, 7)) return "<invalid>";
    if (!mdyt_format(t, conv, opt, &out)) return "<NA>";
    return out;
}

TEST(TimeText, FormatsAndReadsHeldOutInstantsLikePython) {
    std::ifstream in(golden("time_text.txt"));
    ASSERT_TRUE(in) << "golden/time_text.txt";
    const time_options opt = english();
    const char *const formats[3] = {"%02m/%02d/%Y %02H:%02M:%02S.%03N", "%A %B %03D %02I %p", "%a %b %q %Q"};
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string head, want[3];
        std::getline(fields, head, '|');
        for (auto &w : want) std::getline(fields, w, '|');
        int32_t days = 0, ms = 0;
        std::istringstream(head) >> days >> ms;
        time_struct t{};
        ASSERT_TRUE(jms_to_struct(days, ms, &t)) << line;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(fmt(t, formats[k], opt), want[k]) << line;

        // The first text read back gives the same instant.
        time_struct r{};
        std::string zone;
        ASSERT_TRUE(mdyt_input(want[0].c_str(), "%m/%d/%Y %H:%M:%S.%N", opt, &r, &zone)) << line;
        int32_t j = 0, m = 0;
        ASSERT_TRUE(julian_from_mdy(r, &j) && ms_from_hms(r, &m)) << line;
        EXPECT_EQ(j, days) << line;
        EXPECT_EQ(m, ms) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 300);
}

TEST(TimeText, OutputFieldRules) {
    const time_options opt = english();
    time_options no_century = english(0);
    struct Case {
        time_struct t;
        const char *format;
        const char *want;
    } cases[] = {
        {at(1998, 7, 4), "%02m/%02d/%Y", "07/04/1998"},
        {at(1998, 7, 4), "%m/%d/%y", "7/4/98"},
        {at(1850, 7, 4), "%m/%d/%y", "7/4/1850"},
        {at(1850, 7, 4), "%02y", "**"},
        {at(1998, 7, 4), "%3d|", "  4|"},
        {at(1998, 1, 4), "%03D", "004"},
        {at(1998, 1, 4, 0, 0, 0, 123), "%2N %1N %N", "12 1 123"},
        {at(1998, 1, 4, 0, 30), "%I:%M %p", "12:30 AM"},
        {at(1998, 1, 4, 12, 0), "%I:%M %p", "12:0 PM"},
        {at(1998, 8, 4), "%Q %q", "III 3"},
        {at(1998, 1, 4), "%3b %2B %5a", "Jan Ja   Sun"},
        {at(1998, 1, 4), "100%%", "100%"},
        {at(12345, 1, 4), "%Y", "12345"},  // beyond the counted size: written whole
        {at(-44, 3, 15), "%Y %C", "-44 -44"},
        {at(1998, 7, 4), "mm/dd/yy", "07/04/98"},
        {at(1998, 7, 4), "month day year", "July 04 1998"},
        {at(1998, 7, 4), "mon dd, year", "Jul 04 1998"},
        {at(1998, 7, 4), "mdy", "070498"},
        {at(1998, 7, 4), "dd.mm.yyyy", "04.07.1998"},
        {at(1998, 7, 4, 9, 5, 7), "hh:mm:ss", "09:05:07"},
        {at(1998, 7, 4), "dd/mm-yy", "<invalid>"},
        {at(1998, 7, 4), "%m/%d/%", "<invalid>"},
        {at(1998, 7, 4), "%K", "<invalid>"},
        {at(1998, 7, 4), " ", "<invalid>"},
        {at(1998, 7, 4), "dd/mm/yy hh:ss", "<invalid>"},  // both kinds
        {at(1998, 7, 4), "%0d", "<NA>"},               // zero flag without a width
        {at(1998, 7, 4), "%00d", "<NA>"},              // width 0
    };
    for (const auto &c : cases) EXPECT_EQ(fmt(c.t, c.format, opt), c.want) << c.format;
    EXPECT_EQ(fmt(at(1998, 7, 4), "%y", no_century), "1998");

    time_struct t = at(1998, 7, 4);
    t.zone = "EST/EDT";
    EXPECT_EQ(fmt(t, "%z %Z", opt), "EST EST/EDT");
    t.daylight = 1;
    EXPECT_EQ(fmt(t, "%z", opt), "EDT");
    t.zone = nullptr;
    EXPECT_EQ(fmt(t, "%Z", opt), "<NA>");
    const time_options bare{nullptr, nullptr, nullptr, nullptr, nullptr, 0, "GMT"};
    for (const char *f : {"%B", "%b", "%A", "%a", "%p"}) EXPECT_EQ(fmt(t, f, bare), "<NA>") << f;
}

TEST(TimeText, SizesBoundTheText) {
    int s = 0, l = 0;
    time_opt_sizes(english(), &s, &l);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(l, 9);  // September, Wednesday
    struct Case {
        const char *format;
        int size;
    } cases[] = {
        {"%02m/%02d/%Y", 11}, {"%B %A", 20}, {"%b%a%p", 10}, {"%Z", 8}, {"%12d", 13}, {"%%x", 3}, {"%", 0}, {"%J", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(count_out_size(c.format, 3, 9, 7), c.size) << c.format;
}

struct Read {
    const char *text;
    const char *format;
    int ok;
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
};

TEST(TimeText, InputFormats) {
    const time_options opt = english();
    const Read cases[] = {
        {"7/4/1998", "%m/%d/%Y", 1, 1998, 7, 4, 0, 0, 0, 0},
        {" 07/04/1998  ", "%m/%d/%Y", 1, 1998, 7, 4, 0, 0, 0, 0},
        {"0407", "%2d%2m", 1, 1960, 7, 4, 0, 0, 0, 0},
        {"10:30", "%H:%M[:%S]", 1, 1960, 1, 1, 10, 30, 0, 0},
        {"10:30:15", "%H:%M[:%S]", 1, 1960, 1, 1, 10, 30, 15, 0},
        {"10:30:", "%H:%M[:%S]", 0},
        {"4 Jul 1998", "%d %m %Y", 1, 1998, 7, 4, 0, 0, 0, 0},
        {"4 july 1998", "%d %m %Y", 1, 1998, 7, 4, 0, 0, 0, 0},
        {"4 J 1998", "%d %m %Y", 0},
        {"4 Ju 1998", "%d %m %Y", 0},
        {"4 Mar 1998", "%d %m %Y", 1, 1998, 3, 4, 0, 0, 0, 0},
        {"12:15 AM", "%H:%M %p", 1, 1960, 1, 1, 0, 15, 0, 0},
        {"1:15 PM", "%H:%M %p", 1, 1960, 1, 1, 13, 15, 0, 0},
        {"1:15 XM", "%H:%M %p", 0},
        {"PM 1", "%p %H", 1, 1960, 1, 1, 1, 0, 0, 0},
        {"7/4/98", "mm/dd/yy", 1, 1998, 7, 4, 0, 0, 0, 0},
        {"1/1/29", "%m/%d/%y", 1, 2029, 1, 1, 0, 0, 0, 0},
        {"1/1/30", "%m/%d/%y", 1, 1930, 1, 1, 0, 0, 0, 0},
        {"1:2:3.4", "%H:%M:%S.%N", 1, 1960, 1, 1, 1, 2, 3, 400},
        {"1:2:3.45", "%H:%M:%S.%N", 1, 1960, 1, 1, 1, 2, 3, 450},
        {"1:2:3.045", "%H:%M:%S.%N", 1, 1960, 1, 1, 1, 2, 3, 45},
        {"1:2:3.4", "%H:%M:%S.%n", 1, 1960, 1, 1, 1, 2, 3, 4},
        {"4/31/1998", "%m/%d/%Y", 1, 1998, 4, 31, 0, 0, 0, 0},  // refused later, by the calendar
        {"7/4/1998 extra", "%m/%d/%Y", 0},
        {"7/4/1998 extra", "%m/%d/%Y %w", 1, 1998, 7, 4, 0, 0, 0, 0},
        {"x7/4/1998", "%c%m/%d/%Y", 1, 1998, 7, 4, 0, 0, 0, 0},
        {"-7/4/1998", "%m/%d/%Y", 0},
        {"[7]/4/1998", "%[%m%]/%d/%Y", 1, 1998, 7, 4, 0, 0, 0, 0},
        {"7/4/1998 10", "%m/%d/%Y [%H[:%M]]", 1, 1998, 7, 4, 10, 0, 0, 0},
        {"7/4/1998", "%m/%d/%Y [%H", 0},  // unclosed group
        {"7/4/1998", "%m/%d/%I", 0},      // not an input code
        {"99999999999/4/1998", "%m/%d/%Y", 0},
    };
    for (const auto &c : cases) {
        std::string conv, zone;
        ASSERT_TRUE(new_in_format(c.format, &conv)) << c.format;
        time_struct t{};
        const int ok = mdyt_input(c.text, conv, opt, &t, &zone);
        EXPECT_EQ(ok, c.ok) << c.text << " by " << c.format;
        if (!ok || !c.ok) continue;
        EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.ms}),
                  std::vector<int>({c.y, c.m, c.d, c.h, c.mi, c.s, c.ms}))
            << c.text << " by " << c.format;
    }
}

TEST(TimeText, InputZonesAndNames) {
    const time_options opt = english();
    std::string conv, zone;
    time_struct t{};
    ASSERT_TRUE(new_in_format("%m/%d/%Y %:,Z, %$Z", &conv));
    ASSERT_TRUE(mdyt_input("7/4/1998 est, rest of it", conv, opt, &t, &zone));
    EXPECT_STREQ(t.zone, "rest of it");
    ASSERT_TRUE(mdyt_input("7/4/1998 us/eastern", "%m/%d/%Y %Z", opt, &t, &zone));
    EXPECT_STREQ(t.zone, "us/eastern");
    EXPECT_FALSE(mdyt_input("7/4/1998 est", "%m/%d/%Y %:,Z", opt, &t, &zone));  // no comma

    EXPECT_EQ(match_name_prefix(kMonthName, 12, "Jul"), 7);
    EXPECT_EQ(match_name_prefix(kMonthName, 12, "ma"), 0);
    EXPECT_EQ(match_name_prefix(kMonthName, 12, "DECEMBER"), 12);
    EXPECT_EQ(match_name_prefix(kMonthName, 12, "Decembers"), 0);
    const time_options bare{nullptr, nullptr, nullptr, nullptr, nullptr, 0, "GMT"};
    EXPECT_FALSE(mdyt_input("4 Jul 1998", "%d %m %Y", bare, &t, &zone));
    EXPECT_FALSE(mdyt_input("1:15 PM", "%H:%M %p", bare, &t, &zone));
    EXPECT_FALSE(new_in_format("dd/mm-yy", &conv));
    EXPECT_FALSE(new_in_format("hello", &conv));
}

}  // namespace
