// makeEntryNames: the escapes, the "X_" prefix and the count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_fixture.h"

namespace {

class EntryNames : public kelb_test::LayerTest {};

TEST_F(EntryNames, EscapesAndPrefix) {
    struct row {
        const char *name, *entry;
    } rows[] = {
        {"print.default", "print_8default"}, {"[.data.frame", "X__5b_8data_8frame"},
        {"%in%", "X__25in_25"},              {"2way", "X_2way"},
        {"a_b", "a_5fb"},                    {"", "X_"},
        {"...", "X__8_8_8"},                 {"lm2", "lm2"},
        {"x#1 y", "x_91_20y"},
    };
    std::vector<char *> names;
    for (const row &r : rows) names.push_back(const_cast<char *>(r.name));
    int32_t count = static_cast<int32_t>(names.size());
    EXPECT_EQ(makeEntryNames(names.data(), &count, ev), count);
    for (size_t i = 0; i < names.size(); i++) {
        EXPECT_STREQ(names[i], rows[i].entry) << rows[i].name;
        EXPECT_NE(names[i], rows[i].name);  // always a new text
    }
    int32_t none = 0;
    char *kept = names[0];
    EXPECT_EQ(makeEntryNames(names.data(), &none, ev), 0);
    EXPECT_EQ(names[0], kept);
}

}  // namespace
