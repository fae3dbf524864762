// Reading rows into the buffers: how the buffers grow with and without a
// block size, factor levels in order of first occurrence and preset ones,
// value labels by shift and by map, and the orders of value-label pairs.
#include "core/core.h"
#include "data/import/dataset.h"
#include "data/transfer/transfer.h"
#include "layer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Half of these tests follow rows from a file into the column buffers, and the others call the
// converters and comparators directly on hand-made fields. The fixture writes a CSV with a row
// number in i and, in g, "b" on every third row and "a" elsewhere, then opens it with texts read
// as factors. Reading starts only after the open is known to have worked, and each test closes the
// datasets it creates. The fixture's destructor removes the file.
class ReadingRows : public kelb_test::LayerTest {
  protected:
    // Kept as a member because googletest's ASSERT macros need a function returning void, which
    // open is not. The tests assert it before they read.
    bool opened = false;
    // The process id keeps test processes running side by side from sharing a file.
    std::string path = testing::TempDir() + "reading_rows_" + std::to_string(getpid()) + ".csv";
    ~ReadingRows() override { std::remove(path.c_str()); }
    std::string csv(long rows) {
        FILE *f = std::fopen(path.c_str(), "w");
        std::fputs("i,g\n", f);
        for (long r = 1; r <= rows; ++r) std::fprintf(f, "%ld,%s\n", r, r % 3 == 0 ? "b" : "a");
        std::fclose(f);
        return path;
    }
    // The settings are filled in before STQV_OpenInput, which returns 0 on success. The dataset
    // comes back even when opening fails, so callers have to check opened.
    st_dataset *open(const std::string &path, const char *filter = "") {
        st_dataset *ds = STQV_CreateDataset(0, ev);
        ds->filename = path;
        ds->filter = filter;
        ds->st_filetype = FILE_DELIMITED_ASCII;
        ds->lStringsAsFactors = 1;
        opened = STQV_OpenInput(ds) == 0;
        EXPECT_TRUE(opened) << ds->error_msg;
        return ds;
    }
};

TEST_F(ReadingRows, WithoutABlockSizeTheBuffersGrowByTheRowCount) {
    // A count the layer knows: room for it, and once more before the end
    // is seen.
    st_dataset *known = open(csv(1000));
    ASSERT_TRUE(opened);
    EXPECT_EQ(STQV_ReadRows(known, 0), 1000);
    EXPECT_EQ(known->rows_in_chunk, 1000);
    EXPECT_EQ(known->max_alloc_row, 2000);
    STQV_CloseDataset(known);
    // A filter leaves the count unknown: chunks of 256.
    st_dataset *ds = open(csv(1000), "i > 0");
    ASSERT_TRUE(opened);
    EXPECT_EQ(STQV_ReadRows(ds, 0), 1000);
    EXPECT_EQ(ds->atEOF, 1);
    EXPECT_EQ(ds->rows_in_chunk, 256);
    // Four chunks of 256 make 1024, the first multiple that holds 1000 rows.
    EXPECT_EQ(ds->max_alloc_row, 1024);
    EXPECT_EQ(ds->vars[0].dbl[999], 1000.0);
    // Factor codes follow first occurrence: "a" is 1, "b" 2.
    EXPECT_EQ(ds->vars[1].levels, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ds->vars[1].ints[0], 1);
    // Index 2 is row 3, the first one whose g is "b".
    EXPECT_EQ(ds->vars[1].ints[2], 2);
    STQV_CloseDataset(ds);
}

TEST_F(ReadingRows, ABlockSizeIsFixedByTheFirstBlock) {
    st_dataset *ds = open(csv(250));
    ASSERT_TRUE(opened);
    std::vector<long> blocks;
    // The request for 7 rows still delivers 100, as the first call has fixed the size. The third
    // call gets the 50 that are left.
    for (long n : {100L, 7L, 100L}) {
        blocks.push_back(STQV_ReadRows(ds, n));
        EXPECT_EQ(ds->max_alloc_row, 100);
    }
    EXPECT_EQ(blocks, (std::vector<long>{100, 100, 50}));
    EXPECT_EQ(ds->atEOF, 1);
    EXPECT_EQ(ds->nobs, 250u);
    EXPECT_EQ(ds->blockNum, 3u);
    // The last block starts after row 200, so index 49 holds row 250.
    EXPECT_EQ(ds->vars[0].dbl[49], 250.0);  // every block from row 0
    STQV_CloseDataset(ds);
}

TEST_F(ReadingRows, PresetLevelsTakeNoNewText) {
    st_field v;
    int32_t code = 0;
    ASSERT_EQ(STQV_SetFactorString("x", &code, &v), 1);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(STQV_SetFactorString(nullptr, &code, &v), 1);
    EXPECT_EQ(code, 2);  // the empty text is a level of its own
    STQV_SetFactorString("x", &code, &v);
    EXPECT_EQ(code, 1);
    // From here on the level list is closed: "y" gets the missing code and the list stays at two
    // entries.
    v.bHavePreSetFactorLevels = true;
    STQV_SetFactorString("y", &code, &v);
    EXPECT_EQ(code, na_integer);
    EXPECT_EQ(v.levels.size(), 2u);
    EXPECT_EQ(STQV_SetFactorString("x", &code, nullptr), 0);
    int32_t element = 0;
    get_factor_int("x", &element, 0, &v);
    EXPECT_EQ(element, 1);
    // The third argument marks the value as missing, and it wins even though "x" is a known level.
    get_factor_int("x", &element, 1, &v);
    EXPECT_EQ(element, na_integer);
}

TEST_F(ReadingRows, LabelledValuesByShiftAndByMap) {
    st_field shifted;
    shifted.n_labels = 3;
    // The code is the value plus the shift, valid from 1 to n_labels: 2 gives 3, while 3 gives 4
    // and -1 gives 0, both outside and so missing.
    shifted.lValueLabelsValueShift = 1;  // labels on 0, 1 and 2
    st_field mapped;
    mapped.n_labels = 3;
    // With a map the value itself is looked up: 5 finds code 3 and 4 finds nothing. A fraction is
    // cut first, so 2.9 is looked up as 2.
    mapped.plValueLabelsValues = {{1, 1}, {2, 2}, {5, 3}};
    struct {
        st_field *v;
        double value;
        int missing;
        int32_t code;
    } cases[] = {{&shifted, 0, 0, 1},  {&shifted, 2, 0, 3},        {&shifted, 3, 0, na_integer},
                 {&shifted, -1, 0, na_integer}, {&shifted, 1, 1, na_integer}, {&mapped, 5, 0, 3},
                 {&mapped, 4, 0, na_integer},   {&mapped, 2.9, 0, 2}};
    for (const auto &c : cases) {
        // No case expects -5, so an element left unwritten shows up as a failure.
        int32_t element = -5;
        get_valuelabel_int(c.value, &element, c.missing, c.v);
        EXPECT_EQ(element, c.code) << c.value;
    }
}

TEST_F(ReadingRows, ValueLabelPairsOrderByValueAndByLabel) {
    value_label_pair p[] = {{3, "B"}, {1, "a"}, {2, "B"}};
    EXPECT_LT(CompareVLabelValue(&p[1], &p[0]), 0);
    EXPECT_GT(CompareVLabelValue(&p[0], &p[2]), 0);
    EXPECT_LT(CompareVLabelLabel(&p[0], &p[1]), 0);  // byte order: "B" before "a"
    // Equal labels compare as equal although their values, 3 and 2, differ.
    EXPECT_EQ(CompareVLabelLabel(&p[0], &p[2]), 0);
    st_dataset *ds = STQV_CreateDataset(0, ev);
    ds->vars.resize(1);
    // Value labels are stored as a factor with a flag beside it. Changing the type has to clear
    // the flag as well, or the doubles would still count as labelled.
    set_stype(ds, 0, QV_VALUE_LABELS);
    EXPECT_EQ(ds->vars[0].qv_type, QV_FACTOR);
    EXPECT_TRUE(ds->vars[0].value_labelled);
    EXPECT_EQ(ds->vars[0].esize_shift, 2);
    set_stype(ds, 0, QV_DOUBLE);
    EXPECT_FALSE(ds->vars[0].value_labelled);
    EXPECT_EQ(ds->vars[0].esize_shift, 3);
    STQV_CloseDataset(ds);
}

TEST_F(ReadingRows, ConvertersByColumnType) {
    const double x = 300.75, neg = -2.5;
    int32_t i = 0;
    get_int(&x, &i, 0, nullptr);
    EXPECT_EQ(i, 300);
    get_int(&neg, &i, 0, nullptr);
    EXPECT_EQ(i, -2);  // toward zero
    get_int(&x, &i, 1, nullptr);
    EXPECT_EQ(i, na_integer);
    int16_t sh = 0;
    get_short(&x, &sh, 1, nullptr);
    EXPECT_EQ(sh, -32768);
    const double big = 70000;
    get_short(&big, &sh, 0, nullptr);
    // Only the low 16 bits are kept: 70000 - 65536 = 4464. The byte below works alike, 300 - 256 =
    // 44.
    EXPECT_EQ(sh, static_cast<int16_t>(70000 & 0xFFFF));
    int8_t b = 0;
    get_byte(&x, &b, 0, nullptr);
    EXPECT_EQ(b, static_cast<int8_t>(300 & 0xFF));
    get_byte(&x, &b, 1, nullptr);
    EXPECT_EQ(b, -128);
    float f = 0;
    get_real(&x, &f, 0, nullptr);
    EXPECT_EQ(f, 300.75f);
    get_real(&x, &f, 1, nullptr);
    // A NaN equals nothing, itself included, so the missing float is checked by its bits.
    int32_t word;
    std::memcpy(&word, &f, sizeof word);
    EXPECT_EQ(word, na_integer);
    double d = 0, z[2] = {0, 0};
    const double pair[2] = {1.5, -2};
    get_complex(pair, z, 0, nullptr);
    EXPECT_EQ(z[1], -2);
    get_double(&x, &d, 1, nullptr);
    EXPECT_TRUE(std::isnan(d));
    std::string text = "old";
    get_string("new", &text, 0, nullptr);
    EXPECT_EQ(text, "new");
    // A null text empties the element rather than leaving "new" in place.
    get_string(nullptr, &text, 0, nullptr);
    EXPECT_EQ(text, "");

    st_dataset *ds = STQV_CreateDataset(0, ev);
    ds->vars.resize(1);
    // The shift is the base-2 logarithm of the element size: 2 means 4 bytes, and 4 means the 16
    // bytes of a complex number.
    struct {
        int type, shift;
    } sizes[] = {{1, 2}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {7, 4}, {100, 1}, {101, 0}, {QV_DAYS, 3}, {QV_FACTOR, 2}};
    for (const auto &c : sizes) {
        set_stype(ds, 0, c.type);
        EXPECT_EQ(ds->vars[0].esize_shift, c.shift) << c.type;
    }
    set_stype(ds, 0, QV_DAYS);
    EXPECT_EQ(ds->vars[0].get_func, &get_timedate);
    EXPECT_EQ(ds->vars[0].put_func, &put_timedate);
    STQV_CloseDataset(ds);
}

}  // namespace
