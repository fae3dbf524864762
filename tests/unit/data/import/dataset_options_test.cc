// Delimiter texts to delimiter codes.
#include <gtest/gtest.h>

#include "data/import/dataset_options.h"

namespace {

// Each text must yield one code: 0 when nothing usable is found, -1 for two blanks, and 233 rather
// than -23 for the byte 0xe9.
TEST(DatasetOptions, DelimiterCodes) {
    struct row {
        const char *text;
        int code;
    };
    const row rows[] = {
        {"\t", 9},   {" ,", 44},    {"  ", -1},  {" ", 32},    {"\t ", -1}, {",", 44},  {";", 59},
        {"\\\t", 9}, {"\\\n", 10}, {"\\t", 0},  {"\\", 0},     {"", 0},     {"\xe9", 0xe9},
    };
    for (const row &r : rows) EXPECT_EQ(STQV_ParseDelimiter(r.text), r.code) << '"' << r.text << '"';
    EXPECT_EQ(STQV_ParseDelimiter(nullptr), 0);
}

}  // namespace
