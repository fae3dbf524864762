// Writing a data frame: format items into widths and decimals, the widest
// texts, factors as their level texts, the variables over the columns, and
// which datasets may append to tables.
#include "core/core.h"
#include "data/import/dataset.h"
#include "data/import/writing.h"
#include "data/transfer/transfer.h"
#include "layer_fixture.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every s_object in these cases is allocated with ev, the evaluator that comes with the base
// fixture.
class Writing : public kelb_test::LayerTest {
  protected:
    // A null entry in v stays a null String pointer instead of becoming an empty text, and an
    // empty v gives a vector of length 0, which the -1 cases below rely on.
    s_object *texts(std::vector<const char *> v) {
        s_object *x = alcvec(S_MODE_CHAR, static_cast<long>(v.size()), ev);
        for (size_t i = 0; i < v.size(); ++i) x->value.String[i] = v[i] ? c_s_cpy(v[i], ev) : nullptr;
        return x;
    }
};

TEST_F(Writing, FormatItemsGiveWidthsAndDecimals) {
    // The pairs run width, decimals, width, decimals, two for each of the n items. An item without
    // a fraction gets 0 decimals, and a slot no item filled holds -1. With n = 2, "%10 %8.2 %5"
    // still fills both pairs, yet the answer is 0 because a third item is left over; an empty
    // format is accepted and leaves all slots at -1.
    struct {
        const char *format;
        int n;
        int ok;
        std::vector<int32_t> pairs;
    } cases[] = {
        {"%10.2f,%8d", 2, 1, {10, 2, 8, 0}},
        {"%10 %8.2 %5", 3, 1, {10, 0, 8, 2, 5, 0}},
        {"%10 %8.2 %5", 2, 0, {10, 0, 8, 2}},  // one item too many
        {"%10", 2, 0, {10, 0, -1, -1}},
        {"%0x10.010s", 1, 1, {16, 8}},         // hexadecimal and octal
        {"", 3, 1, {-1, -1, -1, -1, -1, -1}},
        {"%d", 1, 0, {-1, -1}},                // "%" without a number
        {"%5.", 1, 0, {-1, -1}},
    };
    for (const auto &c : cases) {
        std::vector<int32_t> pairs;
        EXPECT_EQ(ParseFormatString(c.format, &pairs, c.n), c.ok) << c.format;
        EXPECT_EQ(pairs, c.pairs) << c.format;
    }
    std::vector<int32_t> pairs;
    EXPECT_EQ(ParseFormatString(nullptr, &pairs, 1), 1);
}

TEST_F(Writing, WidestTextsAndFactorTexts) {
    // Null entries are passed over, so the widest here is "abcd" with 4. Starting at list + 1 with
    // a count of 1 leaves just the null, and with nothing to measure the answer is -1.
    char *list[] = {const_cast<char *>("ab"), nullptr, const_cast<char *>("abcd")};
    EXPECT_EQ(GetMaxCharacterWidth(list, 3), 4);
    EXPECT_EQ(GetMaxCharacterWidth(list + 1, 1), -1);
    EXPECT_EQ(GetMaxCharColWidth(texts({"x", "long one"})), 8);
    EXPECT_EQ(GetMaxCharColWidth(texts({})), -1);
    s_object *levels = texts({"lo", "high"});
    EXPECT_EQ(GetMaxFactorColWidth(levels), 4);
    EXPECT_EQ(GetMaxFactorColWidth(texts({})), -1);

    // Codes count from 1, so 2 picks "high" and 1 picks "lo"; a missing code becomes an empty
    // text, not a null pointer.
    s_object *codes = alcvec(S_MODE_INT, 3, ev);
    codes->value.Long[0] = 2;
    codes->value.Long[1] = na_integer;
    codes->value.Long[2] = 1;
    s_object *col = ConverFactorToCharacterCol(codes, levels);
    ASSERT_EQ(col->length, 3);
    EXPECT_STREQ(col->value.String[0], "high");
    EXPECT_STREQ(col->value.String[1], "");
    EXPECT_STREQ(col->value.String[2], "lo");
    // With two levels, 3 is the first code past the end.
    codes->value.Long[2] = 3;
    EXPECT_EQ(kelb_test::error_of(ev, [&] { ConverFactorToCharacterCol(codes, levels); }), "Invalid factor level.\n");
    EXPECT_EQ(kelb_test::error_of(ev, [&] { ConverFactorToCharacterCol(levels, levels); }), "Invalid factor column.\n");
}

TEST_F(Writing, VariablesOverTheColumns) {
    st_dataset *ds = STQV_CreateDataset(-1, ev);
    ASSERT_EQ(STQV_InitializeDatasetVars(ds, 3), 1);
    EXPECT_EQ(ds->read, 0);
    s_object *col = texts({"a"});
    // Five characters longer than the 35 that a variable's name keeps.
    const std::string long_name(40, 'n');
    // A width and decimals of -1 ask for the defaults, which come out as 15 and 6 below.
    STQV_SetVarValues(ds, 0, long_name.c_str(), QV_CHARACTER, col, -1, -1);
    STQV_SetVarValues(ds, 1, "d", QV_DAYS, col, 10, 0);
    STQV_SetVarValues(ds, 2, "l", 1, col, 3, 0);
    EXPECT_EQ(ds->vars[0].name, std::string(35, 'n'));
    EXPECT_EQ(ds->vars[0].width, 15);
    EXPECT_EQ(ds->vars[0].ndec, 6);
    // The variable points at the very column passed in, and free_data 0 marks it as not the
    // dataset's to free.
    EXPECT_EQ(ds->vars[0].data, col);
    EXPECT_EQ(ds->vars[0].free_data, 0);
    EXPECT_EQ(ds->vars[0].st_type, ST_STRING);
    EXPECT_EQ(ds->vars[1].st_type, ST_DATE);
    EXPECT_EQ(ds->vars[2].st_type, ST_STRING);  // logical values are written as words
    // Asking for 0 variables succeeds but leaves the three already set up.
    EXPECT_EQ(STQV_InitializeDatasetVars(ds, 0), 1);
    EXPECT_EQ(ds->vars.size(), 3u);
    struct {
        int code;
        int can;
    } appends[] = {{FILE_ODBC, 1}, {42, 1}, {45, 1}, {FILE_DELIMITED_ASCII, 0}, {FILE_ACCESS, 0}};
    for (const auto &a : appends) {
        ds->st_filetype = a.code;
        EXPECT_EQ(STQV_CanAppendToTables(ds), a.can) << a.code;
    }
    // The read flag outweighs the file type: FILE_ODBC gave 1 above while read was 0.
    ds->read = 1;
    ds->st_filetype = FILE_ODBC;
    EXPECT_EQ(STQV_CanAppendToTables(ds), 0);
    STQV_CloseDataset(ds);
}

}  // namespace
