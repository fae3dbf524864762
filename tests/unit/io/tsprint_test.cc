// Printing of time series: month and quarter headers, blank cells before
// the start, several years per row, column blocks on a narrow page, and the
// decimal row labels of S_print_rts.
#include "capture.h"

#include "io_layer.h"
#include "io/tsprint.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <string>

using io_test::capture_stream;

namespace {

// Fixture that sends the evaluator's standard output to a capture stream and fixes the page width
// at 80, so that layouts can be compared character by character. Tests may change the width
// freely, because TearDown restores it.
class TsPrintTest : public kelb_test::LayerTest {
  protected:
    capture_stream out;
    S_newio_stream *saved = nullptr;
    int32_t saved_width = 0;
    void SetUp() override {
        LayerTest::SetUp();
        saved = ev->stdout_stream;
        ev->stdout_stream = out.stream;
        saved_width = ev->options->width;
        ev->options->width = 80;
    }
    void TearDown() override {
        // The evaluator's fields are restored before the base TearDown runs, while ev is still
        // certain to be usable.
        ev->stdout_stream = saved;
        ev->options->width = saved_width;
        LayerTest::TearDown();
    }
    // Builds the values 1 to n, so a printed number tells its position in the series. The end time
    // lies n - 1 steps after the start: 14 monthly values from 1990 + 2/12 end at 1991.25, which
    // is April 1991.
    s_object *series(long n, double start, double freq) {
        s_object *data = alcvec(S_MODE_INT, n, ev);
        for (long i = 0; i < n; i++) data->value.Long[i] = static_cast<int32_t>(i + 1);
        return alctss(data, start, start + (n - 1) / freq, freq, ev);
    }
    // Returns the text of this print alone; the tests that print in a loop compare whole outputs
    // and depend on take() emptying the capture.
    std::string print(s_object *x) {
        int32_t quote = 0;
        prts(&x, &quote);
        return out.take();
    }
};

TEST_F(TsPrintTest, MonthlyFromMarch) {
    // An offset of 2/12 is March, so January and February stay blank. Ten values fill 1990 and the
    // other four go to 1991.
    std::string text = print(series(14, 1990 + 2.0 / 12, 12));
    EXPECT_EQ(text,
              "      Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec\n"
              "1990:           1   2   3   4   5   6   7   8   9  10\n"
              "1991:  11  12  13  14\n");
}

TEST_F(TsPrintTest, QuarterlyHeader) {
    std::string text = print(series(6, 1990, 4));
    EXPECT_EQ(text,
              "      1Q 2Q 3Q 4Q\n"
              "1990:  1  2  3  4\n"
              "1991:  5  6\n");
}

TEST_F(TsPrintTest, AnnualRowsShareYears) {
    // The label "1990:" takes 5 characters and each cell 3, so five years fill the 20 columns
    // exactly and a sixth would need 23. Each row is labelled with its first year.
    ev->options->width = 20;
    std::string text = print(series(12, 1990, 1));
    EXPECT_EQ(text,
              "1990:  1  2  3  4  5\n"
              "1995:  6  7  8  9 10\n"
              "2000: 11 12\n");
}

TEST_F(TsPrintTest, NarrowPageMakesBlocks) {
    // With 5 characters of label and 4 per month, six months take 29 of the 30 columns and a
    // seventh would need 33. The year is therefore split into two blocks, each with its own
    // header.
    ev->options->width = 30;
    std::string text = print(series(24, 1990, 12));
    EXPECT_EQ(text,
              "      Jan Feb Mar Apr May Jun\n"
              "1990:   1   2   3   4   5   6\n"
              "1991:  13  14  15  16  17  18\n"
              "      Jul Aug Sep Oct Nov Dec\n"
              "1990:   7   8   9  10  11  12\n"
              "1991:  19  20  21  22  23  24\n");
}

// A block or row without values is left out; a header stops at the last
// column with a value.
TEST_F(TsPrintTest, NarrowPageLeavesOutEmptyCells) {
    // The third case starts in November 1990: values 1 and 2 fall in the second block and 3 to 8
    // in the first, so the first block has no 1990 row and the second no 1991 row.
    ev->options->width = 30;
    struct row {
        long n;
        double start;
        const char *text;
    } rows[] = {
        {4, 1990, "      Jan Feb Mar Apr\n1990:   1   2   3   4\n"},
        {8, 1990,
         "      Jan Feb Mar Apr May Jun\n1990:   1   2   3   4   5   6\n"
         "      Jul Aug\n1990:   7   8\n"},
        {8, 1990 + 10.0 / 12,
         "      Jan Feb Mar Apr May Jun\n1991:   3   4   5   6   7   8\n"
         "      Jul Aug Sep Oct Nov Dec\n1990:                   1   2\n"},
    };
    for (const auto &r : rows) EXPECT_EQ(print(series(r.n, r.start, 12)), r.text);
}

TEST_F(TsPrintTest, ZeroFrequencyIsOneColumn) {
    std::string text = print(series(2, 1990, 0.2));  // rounds to 0
    EXPECT_NE(text.find("1990:"), std::string::npos);
}

TEST_F(TsPrintTest, ImproperObject) {
    s_object *x = alcvec(S_MODE_LIST, 1, ev);
    // The element is a plain integer vector with no time parameters, so the list cannot be printed
    // as a series.
    x->value.tree[0] = alcvec(S_MODE_INT, 1, ev);
    try {
        print(x);
        // Without this failure the test would pass when nothing is thrown.
        ADD_FAILURE() << "no error";
    } catch (const s_restart_exception &) {
        EXPECT_STREQ(ev->last_message, "Improper time series (ts) object");
    }
}

TEST_F(TsPrintTest, RegularSeriesLabels) {
    struct row {
        double start, freq;
        // Expected label of the first data row: fractions are kept as far as the start needs them,
        // and a whole year has no decimal point.
        const char *first_row;
    } rows[] = {{1990.25, 4, "1990.25:"}, {1990, 4, "1990:"}, {1990.05, 20, "1990.05:"}};
    for (const auto &r : rows) {
        s_object *x = alcvec(S_MODE_INT, 8, ev);
        for (int i = 0; i < 8; i++) x->value.Long[i] = i;
        char *labels[20];
        // Twenty labels are enough for the highest frequency in the table, 20.
        for (int i = 0; i < 20; i++) labels[i] = c_s_cpy(std::to_string(i + 1).c_str(), ev);
        int32_t n = 8, width = 1, offset = 0, dmax = 4, quote = 0;
        // Eight values span seven steps, so the end is start + 7 / freq; for 1990.25 at frequency
        // 4 that is 1992.
        double tsp[3] = {r.start, r.start + 7 / r.freq, r.freq}, eps = 1e-5;
        S_print_rts(&x, labels, &n, &width, &offset, &dmax, &quote, tsp, &eps);
        std::string text = out.take();
        size_t nl = text.find('\n');
        ASSERT_NE(nl, std::string::npos);
        // Cuts from the character after the newline up to and including the colon. With the
        // newline at 10 and the colon at 18, it takes 8 characters from position 11.
        std::string second = text.substr(nl + 1, text.find(':', nl) - nl);
        EXPECT_EQ(second, r.first_row) << text;
    }
}

}  // namespace
