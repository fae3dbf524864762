// Tests of the printer of atomic vectors and matrices: number formats under
// options("digits"), three-digit exponents, missing values, index labels
// and line wrapping, quoting and escapes, and matrices in column blocks and
// pages.
#include "decimal_comma_locale.h"
#include "io_layer.h"

#include "capture.h"

#include "core/core.h"
#include "io/print.h"
#include "storage/storage.h"

#include <clocale>
#include <cstdlib>
#include <cmath>
#include <string>
#include <vector>

namespace {

using kelb_test::LayerTest;

// Sends the evaluator's standard output into a capture stream for each test. The base class sets
// up first and tears down last, since both overrides work through ev.
class PrintTest : public LayerTest {
  protected:
    io_test::capture_stream out;
    S_newio_stream *saved_stdout = nullptr;
    void SetUp() override {
        LayerTest::SetUp();
        saved_stdout = ev->stdout_stream;
        ev->stdout_stream = out.stream;
    }
    void TearDown() override {
        ev->stdout_stream = saved_stdout;
        // Tests change these settings on the evaluator, so they go back to fixed values here, even
        // after a test that stopped at a failed assertion.
        ev->interactive = 0;
        ev->options->width = 80;
        ev->options->length = 48;
        ev->options->digits = 7;
        LayerTest::TearDown();
    }
    s_object *doubles(std::vector<double> v) {
        s_object *x = alcvec(S_MODE_DOUBLE, static_cast<long>(v.size()), ev);
        for (size_t i = 0; i < v.size(); i++) x->value.Double[i] = v[i];
        return x;
    }
    double na() {
        double d;
        set_na(&d, S_MODE_DOUBLE, ev);
        return d;
    }
    // A true second argument makes s_pratom write to the captured stream; take() then returns the
    // text and empties the capture, so each call sees only its own output.
    std::string print(s_object *x, bool quote = false) {
        s_pratom(x, blt_in_TRUE, quote ? blt_in_TRUE : blt_in_FALSE);
        return out.take();
    }
    // A structure with .Data and .Dim, as matrices are stored.
    s_object *matrix(s_object *data, long nrow, long ncol) {
        // .Dim holds the row count first, then the column count; the data runs down the columns.
        s_object *dim = alcvec(S_MODE_INT, 2, ev);
        dim->value.Long[0] = static_cast<int32_t>(nrow);
        dim->value.Long[1] = static_cast<int32_t>(ncol);
        dim->name = make_name(".Dim", ev)->value.Char;
        data->name = make_name(".Data", ev)->value.Char;
        s_object *m = alcvec(S_MODE_STRUCTURE, 2, ev);
        m->Class = s_structure_class();
        m->value.tree[0] = data;
        m->value.tree[1] = dim;
        return m;
    }
};

TEST_F(PrintTest, NumbersTakeTheCommonFormatOfTheVector) {
    struct {
        std::vector<double> values;
        const char *shown;
    } cases[] = {
        {{1.5, 100}, "[1]   1.5 100.0\n"},
        {{123456789}, "[1] 123456789\n"},
        {{1e-10}, "[1] 1e-010\n"},
        {{0.1}, "[1] 0.1\n"},
        {{-0.0}, "[1] 0\n"},
        {{1.5e300, 2}, "[1] 1.5e+300 2.0e+000\n"},
        {{-1, 2.25}, "[1] -1.00  2.25\n"},
        {{1, INFINITY, -INFINITY}, "[1]    1  Inf -Inf\n"},
    };
    for (auto &c : cases) EXPECT_EQ(print(doubles(c.values)), c.shown);
    // The missing value and a plain NaN both print as NA, and -Inf sets the width of four.
    EXPECT_EQ(print(doubles({1, na(), INFINITY, -INFINITY, std::nan("")})),
              "[1]    1   NA  Inf -Inf   NA\n");
    ev->options->digits = 3;
    EXPECT_EQ(print(doubles({3.14159})), "[1] 3.14\n");
}

TEST_F(PrintTest, NumstatAndPrnumAgree) {
    numsize rec[1] = {};
    // The result is the width needed: 1e-010 takes six characters because the exponent has three
    // digits. prnum below pads it on the left to the eight asked for.
    EXPECT_EQ(numstat(1e-10, 7, rec), 6);
    EXPECT_EQ(rec[0].fmt, 'e');
    char buf[32];
    EXPECT_EQ(prnum(1e-10, 8, rec, buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "  1e-010");
    // rec still holds the exponent format of 1e-10, so it is cleared before 2.5 is measured.
    zero_numsize(rec, 1);
    EXPECT_EQ(rec[0].sig, 0);
    EXPECT_EQ(numstat(2.5, 7, rec), 3);
    EXPECT_STREQ((prnum(INFINITY, 5, rec, buf, sizeof buf), buf), "  Inf");
    // The buffer is never overrun.
    char tiny[4];
    // A field of ten does not fit in four bytes: three characters are written, leaving room for
    // the terminator.
    EXPECT_EQ(prnum(2.5, 10, rec, tiny, sizeof tiny), 3);
}

TEST_F(PrintTest, WideVectorsWrapWithRightAlignedLabels) {
    // The label takes 4 columns and each number 3 with its space, so 25 numbers fill 4 + 75 = 79
    // of the 80; one more would need 82.
    s_object *x = alcvec(S_MODE_INT, 30, ev);
    for (int i = 0; i < 30; i++) x->value.Long[i] = 10 + i;
    std::string text = print(x);
    std::string first = " [1]", second = "[26]";
    for (int i = 0; i < 25; i++) first += " " + std::to_string(10 + i);
    for (int i = 25; i < 30; i++) second += " " + std::to_string(10 + i);
    EXPECT_EQ(text, first + "\n" + second + "\n");
    // Here the label takes 3 columns and each number 5: three numbers reach 18, a fourth would
    // need 23.
    ev->options->width = 20;
    s_object *y = alcvec(S_MODE_INT, 6, ev);
    for (int i = 0; i < 6; i++) y->value.Long[i] = 1000 + i;
    EXPECT_EQ(print(y), "[1] 1000 1001 1002\n[4] 1003 1004 1005\n");
}

TEST_F(PrintTest, CharacterValuesAreQuotedAndEscaped) {
    s_object *x = alcvec(S_MODE_CHAR, 2, ev);
    x->value.String[0] = const_cast<char *>("a");
    // A missing string prints as <NA> without quotes, even when quoting is on, and its four
    // characters set the width the other element is padded to on the right.
    x->value.String[1] = na_string;
    EXPECT_EQ(print(x, true), "[1] \"a\"  <NA>\n");
    EXPECT_EQ(print(x, false), "[1] a    <NA>\n");
    s_object *y = STRING_VECTOR("a\tb\"c", ev);
    EXPECT_EQ(print(y, true), "[1] \"a\\tb\\\"c\"\n");
    // Formatted texts get the common width but no quotes.
    s_object *texts = s_pratom(x, blt_in_FALSE, blt_in_TRUE);
    ASSERT_EQ(texts->length, 2);
    EXPECT_STREQ(texts->value.String[0], "a   ");
    EXPECT_STREQ(texts->value.String[1], "<NA>");
    EXPECT_EQ(out.take(), "");
}

TEST_F(PrintTest, MatricesPrintInColumnBlocksAndPages) {
    long nrow = 2, ncol = 12;
    s_object *data = alcvec(S_MODE_DOUBLE, nrow * ncol, ev);
    // Element i lands in row i % 2 and column i / 2, so the first row reads 100000, 100002 and so
    // on.
    for (long i = 0; i < nrow * ncol; i++) data->value.Double[i] = 100000 + static_cast<double>(i);
    s_object *m = matrix(data, nrow, ncol);
    std::vector<std::string> rows = {"r1", "r2"}, cols;
    for (long c = 0; c < ncol; c++) cols.push_back("c" + std::to_string(c + 1));
    std::vector<char *> rl, cl;
    // The pointers refer to the strings in rows and cols, which must stay alive and unresized
    // until prmatrix returns.
    for (auto &s : rows) rl.push_back(s.data());
    for (auto &s : cols) cl.push_back(s.data());
    int32_t no = 0;
    // Row labels take 2 columns and each matrix column 7, so five fit in 2 + 35 = 37 and a sixth
    // would need 44. The twelve columns split into blocks of 5, 5 and 2.
    ev->options->width = 40;
    prmatrix(&m, rl.data(), cl.data(), &no, &no);
    std::string expected =
        "       c1     c2     c3     c4     c5 \n"
        "r1 100000 100002 100004 100006 100008\n"
        "r2 100001 100003 100005 100007 100009\n"
        "\n"
        "       c6     c7     c8     c9    c10 \n"
        "r1 100010 100012 100014 100016 100018\n"
        "r2 100011 100013 100015 100017 100019\n"
        "\n"
        "      c11    c12 \n"
        "r1 100020 100022\n"
        "r2 100021 100023\n";
    EXPECT_EQ(out.take(), expected);

    // Interactive pages of L - 1 rows, each with the column header.
    s_object *tall = alcvec(S_MODE_INT, 5, ev);
    for (int i = 0; i < 5; i++) tall->value.Long[i] = i + 1;
    s_object *t = matrix(tall, 5, 1);
    ev->interactive = 1;
    // A page length of 3 leaves two rows under each header, so five rows make pages of 2, 2 and 1.
    // Without labels the header is a line of blanks.
    ev->options->length = 3;
    prmatrix(&t, nullptr, nullptr, &no, &no);
    EXPECT_EQ(out.take(), "   \n 1\n 2\n   \n 3\n 4\n   \n 5\n");
}

// The S entry takes labels only with one string per row (column): a
// shorter vector is never read past its end.
TEST_F(PrintTest, MatrixLabelsOfTheWrongLengthAreNotUsed) {
    s_object *data = alcvec(S_MODE_INT, 4, ev);
    for (int i = 0; i < 4; i++) data->value.Long[i] = i + 1;
    s_object *m = matrix(data, 2, 2);
    s_object *one = alcvec(S_MODE_CHAR, 1, ev);
    one->value.String[0] = const_cast<char *>("only");
    s_object *two = alcvec(S_MODE_CHAR, 2, ev);
    two->value.String[0] = const_cast<char *>("x");
    two->value.String[1] = const_cast<char *>("y");
    // Row and column labels are judged separately: the single row label does not match two rows
    // and is dropped, while the two column labels are used.
    s_prmatrix(m, one, two, blt_in_FALSE, blt_in_FALSE);
    EXPECT_EQ(out.take(), " x y \n 1 3\n 2 4\n");
}

TEST_F(PrintTest, OffsetViewsRefuseModesWithoutElements) {
    s_object *x = alcvec(S_MODE_DOUBLE, 4, ev);
    s_object *v = offset_view(x, 2, ev);
    // The view points into x's own storage rather than at a copy, and its length is what remains
    // after the offset, 4 - 2 = 2.
    EXPECT_EQ(v->value.Double, x->value.Double + 2);
    EXPECT_EQ(v->length, 2);
    s_object *raw = alcvec(S_MODE_RAW, 4, ev);
    EXPECT_THROW(offset_view(raw, 1, ev), s_restart_exception);
    EXPECT_STREQ(ev->last_message, "System error: invalid mode in prmatrix");
}

TEST_F(PrintTest, ADecimalCommaLocaleChangesOnlyThePoint) {
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string it returned.
    std::string saved = old ? old : "C";
    if (!kelb_test::decimal_comma_locale()) GTEST_SKIP() << "no decimal-comma locale";
    std::string text = print(doubles({1.5, 1e-10}));
    // The locale belongs to the whole process, so it is restored as soon as the text is captured.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // 1e-10 forces the exponent format on both values and 1.5 forces one decimal, hence 1,0e-010.
    EXPECT_EQ(text, "[1] 1,5e+000 1,0e-010\n");
}

}  // namespace
