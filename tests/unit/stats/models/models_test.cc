// The model routines that work on plain arrays: column products with their
// flags and missing values, the sparse-cell rearrangements, the best-fitting
// earlier term and the bit-coded term generator.  Cases are worked by hand
// from the definitions; errors are the lines users see.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "stats/models/column_products.h"
#include "stats/models/term_patterns.h"

namespace {

using kelb_test::error_of;

class Models : public kelb_test::LayerTest {};

TEST_F(Models, ColumnProductsGroupByPreviousColumnAndJoinLabels) {
    // Two previous columns times three piece columns over two rows.
    std::vector<double> block = {1, 2, 3, 4};
    block.resize(2 * 6);
    const std::vector<double> piece = {1, 1, 0, 2, 5, 5};
    std::vector<std::string> labels = {"a", "b"};
    long p = 2;
    column_products(block.data(), piece.data(), &p, 3, 2, &labels, {"x", "y", "z"}, 0);
    ASSERT_EQ(p, 6);
    EXPECT_EQ(std::vector<double>(block.begin(), block.end()),
              (std::vector<double>{1, 2, 0, 4, 5, 10, 3, 4, 0, 8, 15, 20}));
    EXPECT_EQ(labels, (std::vector<std::string>{"ax", "ay", "az", "bx", "by", "bz"}));
}

TEST_F(Models, ColumnProductsDropEmptyCellsBeforeTheSumToZeroStep) {
    // Indicators of a (2 levels) times indicators of b (2 levels) over three
    // rows; the cell (a2, b2) is empty.  Flags 6: the empty product goes,
    // then each group keeps its differences from its last kept column.
    std::vector<double> block = {1, 1, 0, 0, 0, 1};
    block.resize(3 * 4);
    const std::vector<double> piece = {1, 0, 1, 0, 1, 0};
    std::vector<std::string> labels = {"a1", "a2"};
    long p = 2;
    column_products(block.data(), piece.data(), &p, 2, 3, &labels, {"b1", "b2"},
                    PRODUCT_DROP_ZERO | PRODUCT_SUM_ZERO);
    ASSERT_EQ(p, 1);
    EXPECT_EQ(std::vector<double>(block.begin(), block.begin() + 3), (std::vector<double>{1, -1, 0}));
    EXPECT_EQ(labels, (std::vector<std::string>{"a1b1"}));
}

TEST_F(Models, ColumnProductsOfMissingValuesAreNaAndCountAsNearZero) {
    std::vector<double> block = {NAN, 2};
    block.resize(2 * 2);
    const std::vector<double> piece = {3, 0, 0, NAN};
    long p = 1;
    column_products(block.data(), piece.data(), &p, 2, 2, nullptr, {}, 0);
    ASSERT_EQ(p, 2);
    EXPECT_TRUE(std::isnan(block[0]));
    EXPECT_EQ(block[1], 0);
    EXPECT_TRUE(std::isnan(block[2]) && std::isnan(block[3]));
    // A column of missing values only is near zero in every row: flag 4 drops it.
    block = {NAN, NAN, 0, 0};
    p = 1;
    column_products(block.data(), std::vector<double>{1, 1}.data(), &p, 1, 2, nullptr, {}, PRODUCT_DROP_ZERO);
    EXPECT_EQ(p, 0);
}

TEST_F(Models, SparseCellsByColumnAndByRow) {
    int32_t counts[3] = {}, rows[4] = {}, offsets[3] = {};
    double values[4] = {};
    const int32_t columns[4] = {1, 2, 2, 3};
    const double cells[4] = {10, 20, 30, 40};
    Zcol(2, 3, 4, counts, rows, values, columns, cells, offsets);
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 3), (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(std::vector<int32_t>(rows, rows + 4), (std::vector<int32_t>{1, 2, 1, 2}));
    EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(std::vector<int32_t>(offsets, offsets + 3), (std::vector<int32_t>{1, 3, 4}));
    int32_t ints[4] = {}, row_offsets[2] = {};
    const int32_t cell_ints[4] = {0, 1, 2, 3};
    Zrow(2, 0, 4, ints, values, cell_ints, cells, row_offsets);
    EXPECT_EQ(std::vector<int32_t>(ints, ints + 4), (std::vector<int32_t>{0, 2, 1, 3}));
    EXPECT_EQ(std::vector<int32_t>(row_offsets, row_offsets + 2), (std::vector<int32_t>{2, 4}));
}

TEST_F(Models, SparseCellChecksKeepTheRoutinesInsideTheirArrays) {
    int32_t counts[3] = {}, rows[4] = {}, offsets[3] = {};
    double values[4] = {}, cells[4] = {};
    int32_t nrow = 2, ncol = 3, nnz = 4, columns[4] = {1, 0, 2, 3};
    EXPECT_EQ(error_of(ev, [&] { S_Zcol(&nrow, &ncol, &nnz, counts, rows, values, columns, cells, offsets); }),
              "S_Zcol: column 0 of cell 2 is outside 1 .. 3");
    nnz = 3;
    columns[1] = 1;
    EXPECT_EQ(error_of(ev, [&] { S_Zcol(&nrow, &ncol, &nnz, counts, rows, values, columns, cells, offsets); }),
              "S_Zcol: nnz (3) is not a multiple of nrow (2)");
    EXPECT_EQ(counts[0], 0);  // nothing was written
}

TEST_F(Models, GoodFitTakesTheHighestScoreThatFits) {
    int32_t cand[9] = {1, 0, 0, 1, 1, 0, 2, 1, 0}, scores[3] = {1, 2, 2}, len = 3;
    struct row {
        std::vector<int32_t> pattern;
        int32_t want;
    };
    for (const row &r : {row{{1, 1, 0}, 2}, row{{0, 0, 2}, -3}, row{{0, 0, 0}, 0}, row{{2, 1, 0}, 3}}) {
        int32_t n = 3;
        std::vector<int32_t> pattern = r.pattern;
        good_fit(cand, &n, pattern.data(), scores, &len);
        EXPECT_EQ(n, r.want);
    }
}

TEST_F(Models, BitGenerateStopsAtItsCapacity) {
    int32_t out[8] = {-1, -1, -1, -1, -1, -1, -1, -1}, capacity = 4, f = 3, order = 2;
    bit_generate(out, &capacity, &f, &order);
    EXPECT_EQ(capacity, 4);
    EXPECT_EQ(std::vector<int32_t>(out, out + 5), (std::vector<int32_t>{1, 2, 4, 3, -1}));
    capacity = 8;
    order = 3;
    bit_generate(out, &capacity, &f, &order);
    EXPECT_EQ(std::vector<int32_t>(out, out + capacity), (std::vector<int32_t>{1, 2, 4, 3, 5, 6, 7}));
}

}  // namespace
