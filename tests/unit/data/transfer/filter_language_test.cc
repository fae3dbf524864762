// The row-filter language over a hand-made record: comparisons, logic,
// arithmetic, missing values, texts, _rownum, the sampling words and the
// texts that are refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/transfer/filter_language.h"
#include "data/transfer/transfer.h"
#include "data/transfer/transfer_state.h"

namespace {

// Builds a record with x at index 0 and Group at index 1, names and values in matching order. A
// null g makes Group missing; its text is then set to "" because a std::string cannot be assigned
// from a null pointer. The rownum given here is what _rownum reads in a filter.
std::unique_ptr<st_env> record(double x, bool x_missing, const char *g, long rownum) {
    auto made = std::make_unique<st_env>();
    st_env &env = *made;
    env.vars.resize(2);
    env.vars[0].name = "x";
    env.vars[0].type = ST_NUMERIC;
    env.vars[1].name = "Group";
    env.vars[1].type = ST_STRING;
    env.values.resize(2);
    env.values[0].missing = x_missing;
    env.values[0].num = x;
    env.values[1].missing = g == nullptr;
    env.values[1].text = g ? g : "";
    env.rownum = rownum;
    return made;
}

TEST(FilterLanguage, KeepsTheRowsItSays) {
    struct row { const char *filter; double x; bool missing; const char *g; long rownum; bool keep; };
    // A row is kept only when the filter comes out true, so an unknown result drops it, while
    // unknown | true is true and keeps it. Dividing 5 by 0 gives infinity, which exceeds 1e308. A
    // text never equals a number, even "1" against 1, and a doubled quote inside a quoted text
    // stands for one quote.
    const row rows[] = {
        {"x > 1", 2, false, "a", 1, true},          {"x > 1", 1, false, "a", 1, false},
        {"x = 2 & group == 'a'", 2, false, "a", 1, true},  // names ignore case
        {"x == 2 and Group = \"b\"", 2, false, "a", 1, false},
        {"x < 0 | _rownum >= 10", 5, false, "a", 10, true}, {"!(x >= 5)", 5, false, "a", 1, false},
        {"not x != 5", 5, false, "a", 1, true},     {"x * 2 + 1 == 11", 5, false, "a", 1, true},
        {"-x < -4", 5, false, "a", 1, true},        {"x / 0 > 1e308", 5, false, "a", 1, true},
        {"x > 1", 0, true, "a", 1, false},          {"!(x > 1)", 0, true, "a", 1, false},  // NA stays unknown
        {"x > 1 | group == 'a'", 0, true, "a", 1, true},
        {"group == 'it''s'", 1, false, "it's", 1, true}, {"group < 'b'", 1, false, "a", 1, true},
        {"group == 'a'", 1, false, nullptr, 1, false},   {"group == 1", 1, false, "1", 1, false},
        {"_rownum >= 3 & _rownum <= 4", 1, false, "a", 4, true},
    };
    std::mt19937 rng(1);
    for (const row &r : rows) {
        // Names are looked up in env when the filter is compiled and values when it runs, so both
        // calls get the same record.
        auto made = record(r.x, r.missing, r.g, r.rownum);
        st_env &env = *made;
        std::string why;
        auto f = compile_filter(r.filter, env, &why);
        ASSERT_TRUE(f) << r.filter << ": " << why;
        EXPECT_EQ(filter_keeps(*f, env, rng), r.keep) << r.filter;
    }
}

TEST(FilterLanguage, RefusesWhatItCannotRead) {
    // Beyond broken syntax and the unknown name y, the sampling arguments are checked at compile
    // time: a probability above 1, five rows out of two, a step of 0 and a missing argument are
    // all refused.
    const char *bad[] = {"y > 1", "x >", "(x > 1", "x > 1 )", "group == 'open", "samp_rand(1.5)",
                         "samp_fixed(5, 2)", "samp_syst(0)", "samp_rand()", "x # 2", ""};
    auto made = record(1, false, "a", 1);
    const st_env &env = *made;
    for (const char *text : bad) {
        std::string why;
        EXPECT_FALSE(compile_filter(text, env, &why)) << text;
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(why.rfind("Bad filter: ", 0), 0u) << text << ": " << why;
    }
}

// Over N records the fixed sample keeps exactly n, the systematic one every
// k-th from a start in 1..k, the random one about p N; the same seed gives
// the same rows.
TEST(FilterLanguage, SamplingWords) {
    // Each call compiles a new filter and seeds a new generator, so no sampling state carries over
    // from one call to the next. The rows are offered in order from 1 to 1000 by changing rownum
    // in the record the filter was compiled against.
    auto kept = [](const char *text, unsigned seed) {
        auto made = record(1, false, "a", 0);
        st_env &env = *made;
        std::string why;
        auto f = compile_filter(text, env, &why);
        EXPECT_TRUE(f) << why;
        std::mt19937 rng(seed);
        std::vector<long> rows;
        for (long r = 1; r <= 1000; ++r) {
            env.rownum = r;
            if (filter_keeps(*f, env, rng)) rows.push_back(r);
        }
        return rows;
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        EXPECT_EQ(kept("samp_fixed(37, 1000)", seed).size(), 37u);
        // The stated total is 100 although 1000 rows are offered, and the sample must still come
        // to 37.
        EXPECT_EQ(kept("samp_fixed(37, 100)", seed).size(), 37u);
        const auto syst = kept("samp_syst(25)", seed);
        // Any start from 1 to 25 gives 40 rows out of 1000: a start of 1 ends at 976, a start of
        // 25 at 1000.
        ASSERT_EQ(syst.size(), 40u);
        EXPECT_GE(syst[0], 1);
        EXPECT_LE(syst[0], 25);
        for (size_t i = 1; i < syst.size(); ++i) EXPECT_EQ(syst[i] - syst[i - 1], 25);
        const auto rand = kept("samp_rand(0.2)", seed);
        // The expected count is 200 with a standard deviation of about 12.6, so these bounds lie
        // more than four deviations away on either side.
        EXPECT_GT(rand.size(), 140u);
        EXPECT_LT(rand.size(), 260u);
        EXPECT_EQ(rand, kept("samp_rand(0.2)", seed));
    }
    EXPECT_NE(kept("samp_rand(0.2)", 1), kept("samp_rand(0.2)", 2));
}

// Nesting and chains beyond the parser's bounds are refused with a
// message; within them they compile and run (10,000 parentheses used to
// overflow the stack).
TEST(FilterLanguage, BoundsItsNesting) {
    auto made = record(1, false, "a", 1);
    st_env &env = *made;
    // Prefix operators pass an empty close, so the same helper nests parentheses, "!", "not " and
    // "-".
    auto nested = [](const char *open, int n, const char *inner, const char *close) {
        std::string text;
        for (int i = 0; i < n; ++i) text += open;
        text += inner;
        for (int i = 0; i < n; ++i) text += close;
        return text;
    };
    // n comparisons are joined by n - 1 operators, so chain(6000) has 5999, above the limit of
    // 5000, and chain(2000) has 1999.
    auto chain = [](int n) {
        std::string text = "x == 0";
        for (int i = 1; i < n; ++i) text += " | x == " + std::to_string(i);
        return text;
    };
    // A null error means the text must compile. 256 parentheses are accepted and 257 refused,
    // which pins the limit exactly.
    struct { std::string text; const char *error; } cases[] = {
        {nested("(", 256, "x == 1", ")"), nullptr},
        {nested("!", 254, "x == 1", ""), nullptr},
        {chain(2000), nullptr},
        {nested("(", 10000, "x == 1", ")"), "Bad filter: the filter nests more than 256 levels deep"},
        {nested("(", 257, "x == 1", ")"), "Bad filter: the filter nests more than 256 levels deep"},
        {nested("not ", 100000, "x == 1", ""), "Bad filter: the filter nests more than 256 levels deep"},
        {nested("-", 100000, "x", "") + " < 0", "Bad filter: the filter nests more than 256 levels deep"},
        {chain(6000), "Bad filter: the filter has more than 5000 operators in a chain"},
    };
    std::mt19937 rng(1);
    for (const auto &c : cases) {
        std::string why;
        auto f = compile_filter(c.text, env, &why);
        if (!c.error) {
            ASSERT_TRUE(f) << why;
            // The accepted texts all contain "x == 1" and x is 1, so each must keep the row; the
            // 254 negations cancel out because their number is even.
            EXPECT_TRUE(filter_keeps(*f, env, rng) == (c.text.find("x == 1") != std::string::npos));
        } else {
            EXPECT_FALSE(f);
            // Some texts run to hundreds of thousands of characters, so a failure prints just the
            // first 40.
            EXPECT_EQ(why, c.error) << c.text.substr(0, 40);
        }
    }
}

}  // namespace
