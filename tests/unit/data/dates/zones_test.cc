// The built-in zones against golden/zones.txt (golden/make_zones.py, python's
// zoneinfo where the frozen rules and the zone database agree) and the rule
// periods the database does not share (singapore, early years).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/dates/zones.h"

namespace {

time_struct at(int y, int m, int d, int h, int mi, int s = 0) {
    time_struct t{};
    t.year = y, t.month = m, t.day = d, t.hour = h, t.minute = mi, t.second = s;
    return t;
}

std::string fields(const time_struct &t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

const zone_record *zone(const char *name) {
    const zone_record *z = find_builtin_zone(name);
    EXPECT_NE(z, nullptr) << name;
    return z;
}

// One golden row: zone name, GMT and local fields, then the rest of the line.
struct zone_row {
    std::string line, name;
    time_struct gmt, local;
    std::istringstream rest;
};

// Calls f on every row of a golden file; the number of rows read.
template <class F> int for_each_row(const char *file, F f) {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/data/dates/golden/" + file);
    EXPECT_TRUE(in) << file;
    int rows = 0;
    zone_row r;
    while (std::getline(in, r.line)) {
        r.rest.clear();
        r.rest.str(r.line);
        int g[6], l[6];
        r.rest >> r.name;
        for (int &v : g) r.rest >> v;
        for (int &v : l) r.rest >> v;
        r.gmt = at(g[0], g[1], g[2], g[3], g[4], g[5]);
        r.local = at(l[0], l[1], l[2], l[3], l[4], l[5]);
        f(r);
        ++rows;
    }
    return rows;
}

// The row's GMT time in its zone is its local time with that daylight flag;
// the zone, or null when the name is unknown.
const zone_record *expect_to_zone(const zone_row &r, int dst) {
    const zone_record *z = zone(r.name.c_str());
    if (!z) return nullptr;
    time_struct t = r.gmt;
    EXPECT_EQ(GMT_to_zone(&t, z), 1) << r.line;
    EXPECT_EQ(fields(t), fields(r.local)) << r.line;
    EXPECT_EQ(t.daylight, dst) << r.line;
    return z;
}

TEST(Zones, AgreeWithZoneinfoAroundEveryTransition) {
    const int rows = for_each_row("zones.txt", [](zone_row &r) {
        int dst, ambiguous;
        r.rest >> dst >> ambiguous;
        const zone_record *z = expect_to_zone(r, dst);
        if (!z) return;
        // A repeated local hour has two readings; the rules take standard time.
        if (!ambiguous) {
            time_struct back = r.local;
            ASSERT_EQ(GMT_from_zone(&back, z), 1) << r.line;
            EXPECT_EQ(fields(back), fields(r.gmt)) << r.line;
        }
    });
    EXPECT_GT(rows, 1500);
}

// golden/zone_rules.txt: a separate model of the frozen rules (written in
// python from the rule lists) at every start and end instant 1950-2040 of
// every zone with rules: the table is typed twice, and each copy checks the other.
TEST(Zones, AgreeWithTheRuleModelAtEveryRuleInstant) {
    const int rows = for_each_row("zone_rules.txt", [](zone_row &r) {
        int dst;
        r.rest >> dst;
        expect_to_zone(r, dst);
    });
    EXPECT_GT(rows, 15000);
}

TEST(Zones, FrozenRulesOutsideTheDatabase) {
    struct Case {
        const char *zone;
        time_struct gmt;
        const char *local;
        int dst;
    };
    const Case cases[] = {
        {"us/eastern", at(1990, 4, 1, 6, 59), "1990-04-01 01:59:00", 0},
        {"us/eastern", at(1990, 4, 1, 7, 0), "1990-04-01 03:00:00", 1},
        {"us/eastern", at(1990, 10, 28, 5, 0), "1990-10-28 01:00:00", 1},
        {"us/eastern", at(1990, 10, 28, 6, 0), "1990-10-28 01:00:00", 0},
        // The rules of 1987 stay in force after 2006.
        {"us/eastern", at(2026, 3, 20, 12, 0), "2026-03-20 07:00:00", 0},
        {"us/eastern", at(1974, 1, 6, 7, 0), "1974-01-06 03:00:00", 1},
        {"us/eastern", at(1975, 2, 23, 6, 59), "1975-02-23 01:59:00", 0},
        {"newzealand", at(2026, 1, 15, 0, 0), "2026-01-15 13:00:00", 1},
        {"newzealand", at(2026, 6, 15, 0, 0), "2026-06-15 12:00:00", 0},
        {"singapore", at(1981, 1, 1, 0, 0), "1981-01-01 07:30:00", 1},
        {"singapore", at(1981, 7, 1, 12, 0), "1981-07-01 19:30:00", 1},
        {"singapore", at(1981, 12, 31, 16, 29), "1981-12-31 23:59:00", 1},
        {"singapore", at(1982, 2, 1, 0, 0), "1982-02-01 07:30:00", 1},
        {"singapore", at(1982, 6, 1, 0, 0), "1982-06-01 08:00:00", 0},
        {"singapore", at(1990, 1, 1, 0, 0), "1990-01-01 08:00:00", 0},
        {"britain", at(1980, 3, 16, 1, 59), "1980-03-16 01:59:00", 0},
        {"britain", at(1980, 3, 16, 2, 0), "1980-03-16 03:00:00", 1},
        {"can/newfoundland", at(1988, 7, 1, 12, 0), "1988-07-01 10:30:00", 1},
        {"aust/western", at(1991, 12, 1, 0, 0), "1991-12-01 09:00:00", 1},
        {"aust/western", at(1992, 6, 1, 0, 0), "1992-06-01 08:00:00", 0},
        {"hongkong", at(1979, 7, 1, 0, 0), "1979-07-01 09:00:00", 1},
        {"hongkong", at(1985, 7, 1, 0, 0), "1985-07-01 08:00:00", 0},
    };
    for (const Case &c : cases) {
        time_struct t = c.gmt;
        ASSERT_EQ(GMT_to_zone(&t, zone(c.zone)), 1) << c.zone << " " << fields(c.gmt);
        EXPECT_EQ(fields(t), c.local) << c.zone << " " << fields(c.gmt);
        EXPECT_EQ(t.daylight, c.dst) << c.zone << " " << fields(c.gmt);
    }
}

TEST(Zones, StandardZonesNeverKeepDaylightTime) {
    const time_struct instants[] = {at(1970, 7, 1, 12, 0), at(1990, 1, 1, 0, 0), at(2026, 10, 1, 3, 0),
                                    at(1600, 6, 30, 23, 59)};
    int seen = 0;
    for (int i = 0; i < kBuiltinZones; ++i) {
        const builtin_zone &b = builtin_zone_table()[i];
        if (std::strncmp(b.name, "st/", 3) != 0 && std::strcmp(b.name, "utc") != 0) continue;
        ++seen;
        EXPECT_EQ(b.record.rules, nullptr) << b.name;
        for (const time_struct &g : instants) {
            int32_t offset, dst = 7;
            ASSERT_EQ(zone_offset_at(g, 0, &b.record, &offset, &dst), 1);
            EXPECT_EQ(offset, b.record.offset) << b.name;
            EXPECT_EQ(dst, 0) << b.name;
        }
    }
    EXPECT_EQ(seen, 25);
}

TEST(Zones, NamesFromTheTable) {
    EXPECT_EQ(find_builtin_zone("US/Eastern"), find_builtin_zone("us/eastern"));
    ASSERT_NE(find_builtin_zone("St/Caustralia"), nullptr);
    EXPECT_EQ(find_builtin_zone("st/caustralia")->offset, 34200);
    EXPECT_EQ(find_builtin_zone("can/newfoundland")->offset, -12600);
    // No prefix matching in the table, and a name longer than the cut is no
    // zone even when its first characters are one.
    const std::string longer = std::string("us/eastern") + std::string(45, ' ');
    for (const char *bad : {"us/east", "eastern", "", "us/eastern ", longer.c_str()})
        EXPECT_EQ(find_builtin_zone(bad), nullptr) << "'" << bad << "'";
    EXPECT_EQ(find_builtin_zone(nullptr), nullptr);
    EXPECT_STREQ(builtin_zone_table()[0].name, "newzealand");
    EXPECT_STREQ(builtin_zone_table()[kBuiltinZones - 1].name, "st/samoa");
}

TEST(Zones, RuleDates) {
    struct Case {
        int kind, month, day, bound, year;
        int y, m, d;  // m 0: fails
    };
    const Case cases[] = {
        {0, 2, 23, 0, 1975, 1975, 2, 23}, {1, 10, 0, 0, 1990, 1990, 10, 28}, {2, 4, 0, 1, 1990, 1990, 4, 1},
        {2, 3, 0, 15, 2026, 2026, 3, 15}, {2, 3, 0, 16, 2026, 2026, 3, 22},  {3, 3, 0, 14, 2026, 2026, 3, 8},
        {3, 3, 0, 31, 2026, 2026, 3, 29}, {2, 2, 0, 29, 2026, 0, 0, 0},      {4, 3, 0, 1, 2026, 0, 0, 0},
        {-1, 3, 0, 1, 2026, 0, 0, 0},     {0, 4, 31, 0, 2026, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int32_t j = 0;
        const int ok = zone_rule_date(c.kind, c.month, c.day, c.bound, c.year, &j);
        EXPECT_EQ(ok, c.m ? 1 : 0) << c.kind << " " << c.month << " " << c.bound;
        if (!ok || !c.m) continue;
        time_struct want = at(c.y, c.m, c.d, 0, 0);
        int32_t wj;
        ASSERT_EQ(julian_from_mdy(want, &wj), 1);
        EXPECT_EQ(j, wj) << c.kind << " " << c.month << " " << c.bound;
    }
}

}  // namespace

namespace {

// A user zone of GMT-5 with two periods: up to 1999 daylight from the first
// Sunday on or after 1 April to the last Sunday of October; from 1995 on
// (the later row, so it decides 1995-1999) from the last Sunday of March.
struct user_table {
    std::vector<std::vector<int32_t>> cols;
    std::vector<const int32_t *> ptrs;
    explicit user_table(std::vector<std::vector<int32_t>> rows) : cols(rows.empty() ? 0 : rows[0].size()) {
        for (const auto &r : rows)
            for (size_t c = 0; c < r.size(); ++c) cols[c].push_back(r[c]);
        for (auto &c : cols) ptrs.push_back(c.data());
    }
};

TEST(Zones, UserRuleTables) {
    const user_table two({{-1, 1999, 1, 3600, 4, 3, 0, 1, 7200, 10, 2, 0, 0, 3600},
                          {1995, -1, 1, 3600, 3, 2, 0, 0, 7200, 10, 2, 0, 0, 3600}});
    zone_rule rules[2];
    zone_record z{};
    ASSERT_EQ(user_zone_from_table(-18000, two.ptrs.data(), 14, 2, rules, &z), 1);
    EXPECT_EQ(z.offset, -18000);
    const struct {
        time_struct gmt;
        const char *local;
        int dst;
    } cases[] = {
        {at(1990, 4, 1, 7, 0), "1990-04-01 03:00:00", 1},   // first period: 1 April 1990 a Sunday
        {at(1990, 3, 30, 12, 0), "1990-03-30 07:00:00", 0},
        {at(1997, 3, 30, 7, 0), "1997-03-30 03:00:00", 1},  // later row: last Sunday of March
        {at(1997, 3, 30, 6, 59), "1997-03-30 01:59:00", 0},
        {at(2026, 7, 1, 12, 0), "2026-07-01 08:00:00", 1},
        {at(2026, 12, 1, 12, 0), "2026-12-01 07:00:00", 0},
    };
    for (const auto &c : cases) {
        time_struct t = c.gmt;
        ASSERT_EQ(GMT_to_zone(&t, &z), 1) << fields(c.gmt);
        EXPECT_EQ(fields(t), c.local) << fields(c.gmt);
        EXPECT_EQ(t.daylight, c.dst) << fields(c.gmt);
    }

    // No columns: a fixed offset.
    zone_record fixed{};
    ASSERT_EQ(user_zone_from_table(19800, nullptr, 0, 0, nullptr, &fixed), 1);
    time_struct t = at(2026, 7, 1, 0, 0);
    ASSERT_EQ(GMT_to_zone(&t, &fixed), 1);
    EXPECT_EQ(fields(t), "2026-07-01 05:30:00");

    // Thirteen columns, or a kind of 5 or 0, is no zone.
    zone_record bad{};
    EXPECT_EQ(user_zone_from_table(0, two.ptrs.data(), 13, 2, rules, &bad), 0);
    for (int kind_col : {5, 10})
        for (int32_t kind : {0, 5}) {
            user_table broken({{-1, -1, 1, 3600, 4, 3, 0, 1, 7200, 10, 2, 0, 0, 3600}});
            broken.cols[kind_col][0] = kind;
            EXPECT_EQ(user_zone_from_table(0, broken.ptrs.data(), 14, 1, rules, &bad), 0) << kind_col << " " << kind;
        }
}

}  // namespace
