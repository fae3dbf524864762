// Tests of scan(): records of a template of fields, separators and empty
// fields, multi-line records, the item limit, number fields with their
// special values, quoted text, skipping, flushing, counting fields, and the
// number and fixed-column services.
#include "io_layer.h"

#include "capture.h"

#include "core/core.h"
#include "io/connections.h"
#include "io/line_input.h"
#include "io/scan.h"
#include "storage/storage.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using kelb_test::LayerTest;

// The arguments of a scan besides the file and the template.
struct options {
    // -1 goes to S_scan as the item count when a test sets no limit;
    // TheItemLimitCompletesTheLastRecord replaces it with 3.
    long n = -1;
    const char *sep = "";
    bool multi = false, flush = false;
    long skip = 0;
    // With this off, an integer template gives numeric results; switching it on also changes the
    // internal index that scan() picks.
    bool keep_integer = false;
    s_object *widths = nullptr;
};

// Each helper builds the argument list of S_scan by hand and calls it directly, so the tests
// depend on argument positions and on ev->internal_index as much as on the text being read.
class ScanTest : public LayerTest {
  protected:
    io_test::scratch_dir dir;
    void SetUp() override {
        LayerTest::SetUp();
    }
    // Warnings queued by a test must not reach the next one, where last_warning() would report
    // them as its own.
    void TearDown() override {
        kelb_test::clear_queued_warnings();
        LayerTest::TearDown();
    }
    // Every call writes the same path, so a new text replaces the previous one. The returned
    // vector holds the file's name, not its contents, so scan it before calling file() again.
    s_object *file(const std::string &text) {
        std::string p = dir.file("data");
        io_test::write_file(p, text);
        return STRING_VECTOR(c_s_cpy(p.c_str(), ev), ev);
    }
    s_object *list_of(std::vector<s_object *> v) {
        s_object *l = alcvec(S_MODE_LIST, static_cast<long>(v.size()), ev);
        for (size_t i = 0; i < v.size(); i++) l->value.tree[i] = v[i];
        return l;
    }
    s_object *integer(long v) {
        s_object *x = alcvec(S_MODE_INT, 1, ev);
        x->value.Long[0] = static_cast<int32_t>(v);
        return x;
    }
    // Runs one scan of text from a fresh file. The array below is positional: item 2 is the limit,
    // 3 the separator, 4 and 5 the multi-line and flush switches, 7 the widths, 9 the lines to
    // skip and 10 the integer switch, counting from 0.
    s_object *scan(const std::string &text, s_object *what, options o = {}) {
        s_object *args = alcvec(S_MODE_LIST, 11, ev);
        s_object *v[11] = {file(text),
                           what,
                           integer(o.n),
                           STRING_VECTOR(o.sep, ev),
                           o.multi ? blt_in_TRUE : blt_in_FALSE,
                           o.flush ? blt_in_TRUE : blt_in_FALSE,
                           blt_in_FALSE,
                           o.widths ? o.widths : blt_in_NULL,
                           blt_in_NULL,
                           integer(o.skip),
                           o.keep_integer ? blt_in_TRUE : blt_in_FALSE};
        for (int i = 0; i < 11; i++) args->value.tree[i] = v[i];
        // The index tells S_scan which of its entries is being called: 1 is the field count used
        // by count(), and 2 is used here once skip or keep_integer is set. It goes back to 0 after
        // the call so that later calls on this evaluator don't inherit it.
        ev->internal_index = o.skip || o.keep_integer ? 2 : 0;
        s_object *r = S_scan(nullptr, args, ev);
        ev->internal_index = 0;
        return r;
    }
    // Returns the message left in the evaluator by the error. The marker text for a scan that
    // succeeds makes a missing error show up as a plain mismatch in the comparison.
    std::string scan_error(const std::string &text, s_object *what, options o = {}) {
        try {
            scan(text, what, o);
        } catch (const s_restart_exception &) {
            return ev->last_message ? ev->last_message : "?";
        }
        return "<no error>";
    }
    // The counting entry takes just the file and the separator, a list of two instead of the
    // eleven that scan() builds.
    s_object *count(const std::string &text, const char *sep) {
        s_object *args = list_of({file(text), STRING_VECTOR(sep, ev)});
        ev->internal_index = 1;
        s_object *r = S_scan(nullptr, args, ev);
        ev->internal_index = 0;
        return r;
    }
    // Takes the newest warning and empties the queue, so a second call without a new warning gives
    // an empty text.
    std::string last_warning() {
        long n = kelb_test::queued_warning_count();
        std::string text = n > 0 ? kelb_test::queued_warning_text(n - 1) : "";
        kelb_test::clear_queued_warnings();
        return text;
    }
    s_object *num() { return alcvec(S_MODE_DOUBLE, 0, ev); }
    s_object *chr() { return alcvec(S_MODE_CHAR, 0, ev); }
};

// A list template is filled one item per field in turn, so two lines of two fields give two
// columns of length 2, not four separate items.
TEST_F(ScanTest, AListTemplateReadsRecords) {
    s_object *r = scan("1 a\n2 b\n", list_of({num(), chr()}));
    ASSERT_EQ(r->length, 2);
    s_object *x = r->value.tree[0], *y = r->value.tree[1];
    ASSERT_EQ(x->length, 2);
    EXPECT_EQ(x->value.Double[0], 1);
    EXPECT_EQ(x->value.Double[1], 2);
    ASSERT_EQ(y->length, 2);
    EXPECT_STREQ(y->value.String[0], "a");
    EXPECT_STREQ(y->value.String[1], "b");
    // Integer templates become numeric unless integers are kept.
    EXPECT_EQ(scan("7\n", alcvec(S_MODE_INT, 0, ev))->mode, S_MODE_DOUBLE);
    options keep;
    keep.keep_integer = true;
    // Without keep_integer the mode would be double, as the check above shows; -8 also proves that
    // the sign is accepted in an integer field.
    s_object *i = scan("7 -8\n", alcvec(S_MODE_INT, 0, ev), keep);
    ASSERT_EQ(i->mode, S_MODE_INT);
    EXPECT_EQ(i->value.Long[1], -8);
}

TEST_F(ScanTest, SeparatorsAndEmptyLastFields) {
    options comma;
    comma.sep = ",";
    // The separator at the end of the line opens a third, empty field. In a numeric column it
    // becomes NA; in the text column below it stays an empty string, so both templates still find
    // three fields.
    s_object *r = scan("1,2,\n", list_of({num(), num(), num()}), comma);
    EXPECT_EQ(r->value.tree[1]->value.Double[0], 2);
    EXPECT_EQ(test_na(&r->value.tree[2]->value.Double[0], S_MODE_DOUBLE, ev), NA_CODE_NA);
    s_object *t = scan("a,b,\n", list_of({chr(), chr(), chr()}), comma);
    EXPECT_STREQ(t->value.tree[2]->value.String[0], "");
    // With a comma as separator a blank is ordinary text, so this line holds two fields and not
    // three.
    s_object *texts = scan("x y,z\n", chr(), comma);
    ASSERT_EQ(texts->length, 2);
    EXPECT_STREQ(texts->value.String[0], "x y");
}

TEST_F(ScanTest, ShortLinesAndMultiLineRecords) {
    EXPECT_EQ(scan_error("1\n2 b\n", list_of({num(), chr()})), "Expected 2 fields on line 1, found 1");
    options multi;
    multi.multi = true;
    // The same kind of short line is accepted here: the record 1, a spans two lines, and the
    // record 2, b then sits on one.
    s_object *r = scan("1\na\n2 b\n", list_of({num(), chr()}), multi);
    ASSERT_EQ(r->value.tree[1]->length, 2);
    EXPECT_STREQ(r->value.tree[1]->value.String[0], "a");
    EXPECT_EQ(r->value.tree[0]->value.Double[1], 2);
}

TEST_F(ScanTest, TheItemLimitCompletesTheLastRecord) {
    options three;
    three.n = 3;
    // The limit of 3 falls inside the second record, after 1, a and 2. One more item, b, is read
    // so that both columns have length 2, and the warning reports that 1 extra; the third line is
    // not read into the result.
    s_object *r = scan("1 a\n2 b\n3 c\n", list_of({num(), chr()}), three);
    EXPECT_EQ(r->value.tree[0]->length, 2);
    EXPECT_EQ(last_warning(), "Read 1 extra items to fill all fields");
}

TEST_F(ScanTest, NumberFieldsAndTheirSpecialValues) {
    options comma;
    comma.sep = ",";
    // Eight fields, the first of them empty. NA and an empty field both test as NA, while NaN
    // keeps its own code, and the blanks around 2.5 do not spoil the number.
    s_object *r = scan(",NA,NaN,Inf,-Inf,+Inf,1e3, 2.5 \n", num(), comma);
    ASSERT_EQ(r->length, 8);
    EXPECT_EQ(test_na(&r->value.Double[0], S_MODE_DOUBLE, ev), NA_CODE_NA);
    EXPECT_EQ(test_na(&r->value.Double[1], S_MODE_DOUBLE, ev), NA_CODE_NA);
    EXPECT_EQ(test_na(&r->value.Double[2], S_MODE_DOUBLE, ev), NA_CODE_NAN);
    EXPECT_EQ(r->value.Double[3], INFINITY);
    EXPECT_EQ(r->value.Double[4], -INFINITY);
    EXPECT_EQ(r->value.Double[5], INFINITY);
    EXPECT_EQ(r->value.Double[6], 1000);
    EXPECT_EQ(r->value.Double[7], 2.5);
    // A number must use up the whole field: the leading 12 does not make 12abc acceptable.
    EXPECT_EQ(scan_error("1 12abc\n", num()),
              "line 1: can't interpret field as numeric data: field contains \"12abc\"");
    // The message quotes at most a short start of a long field: of these 21 characters it shows
    // the first 12, then three dots.
    EXPECT_EQ(scan_error("x1234567890abcdefghij\n", num()),
              "line 1: can't interpret field as numeric data: field contains \"x1234567890a...\"");
    options keep;
    keep.keep_integer = true;
    EXPECT_EQ(scan_error("1.5\n", alcvec(S_MODE_INT, 0, ev), keep),
              "line 1: can't interpret field as integer data: field contains \"1.5\"");
    // The value is all digits but exceeds the 32-bit range, so it is refused instead of being cut
    // down to fit.
    EXPECT_EQ(scan_error("99999999999\n", alcvec(S_MODE_INT, 0, ev), keep),
              "line 1: can't interpret field as integer data: field contains \"99999999999\"");
    // A plain 3 is a complex number with imaginary part 0, and NA counts as an item too, hence the
    // length of 3.
    s_object *z = scan("1+2i 3 NA\n", alcvec(S_MODE_COMPLEX, 0, ev));
    ASSERT_EQ(z->length, 3);
    EXPECT_EQ(z->value.Complex[0].im, 2);
    EXPECT_EQ(z->value.Complex[1].re, 3);
    EXPECT_EQ(z->value.Complex[1].im, 0);
    // The template itself is refused here, whatever the field holds.
    EXPECT_EQ(scan_error("a\n", list_of({alcvec(S_MODE_LGL, 0, ev)})), "\"logical\" not allowed");
}

TEST_F(ScanTest, QuotedTextSkippingAndFlushing) {
    s_object *t = scan("\"a b\" 'c' d\n", chr());
    ASSERT_EQ(t->length, 3);
    EXPECT_STREQ(t->value.String[0], "a b");
    EXPECT_STREQ(t->value.String[1], "c");
    // The backslashes reach the file as written, and the scan decodes them inside quotes: \t
    // becomes a tab and octal 101, which is 65, becomes the letter A.
    EXPECT_STREQ(scan("\"x\\ty\\101\"\n", chr())->value.String[0], "x\tyA");
    EXPECT_EQ(scan_error("\"open\nclosed\"\n", chr()), "New line in string not allowed");
    options skip5;
    skip5.skip = 5;
    // Asking to skip more lines than the file has is an error, not an empty result.
    EXPECT_EQ(scan_error("1\n2\n3\n", num(), skip5), "Could not skip 5 lines in file");
    options skip2;
    skip2.skip = 2;
    s_object *after = scan("1\n2\n3\n", num(), skip2);
    ASSERT_EQ(after->length, 1);
    EXPECT_EQ(after->value.Double[0], 3);
    options flush;
    flush.flush = true;
    // Flushing drops the rest of a line once the record is full: 1 completes the first record, 2
    // and 3 are thrown away, and 4 starts the next.
    s_object *f = scan("1 2 3\n4\n", list_of({num()}), flush);
    ASSERT_EQ(f->value.tree[0]->length, 2);
    EXPECT_EQ(f->value.tree[0]->value.Double[1], 4);
}

TEST_F(ScanTest, CountingFieldsPerLine) {
    // The blank line adds no count, so three lines give two results, and the quoted text with a
    // blank inside counts as one field.
    s_object *c = count("a b c\n\nd \"e f\"\n", "");
    ASSERT_EQ(c->length, 2);
    EXPECT_EQ(c->value.Long[0], 3);
    EXPECT_EQ(c->value.Long[1], 2);
    // The empty field after the last comma is counted, which agrees with how scan() treats such a
    // line.
    s_object *s = count("1,2,\n3\n", ",");
    ASSERT_EQ(s->length, 2);
    EXPECT_EQ(s->value.Long[0], 3);
    EXPECT_EQ(s->value.Long[1], 1);
}

TEST_F(ScanTest, NumberServices) {
    int v = 0;
    // The call swaps: it stores the value passed in and hands back the previous one through the
    // same pointer. The second call therefore reads back the 0 and also leaves the setting at 1,
    // as it was found.
    s_set_fix_integer_scan(&v);
    EXPECT_EQ(v, 1);
    v = 1;
    s_set_fix_integer_scan(&v);
    EXPECT_EQ(v, 0);
    const char *texts[] = {"1.5", "Inf", "oops"};
    char *strings[3] = {const_cast<char *>(texts[0]), const_cast<char *>(texts[1]),
                        const_cast<char *>(texts[2])};
    double values[3] = {0, 0, 0};
    // With n at 2 the third text is not looked at, so ok is 1; raising n to 3 brings in oops and
    // turns ok to 0.
    int32_t n = 2, ok = 0;
    numeric_field(strings, &n, values, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(values[0], 1.5);
    n = 3;
    numeric_field(strings, &n, values, &ok);
    EXPECT_EQ(ok, 0);
    char *nas[1] = {const_cast<char *>("oops")};
    int32_t n_na = 1;
    // Now oops is listed as an NA string, so the same three texts succeed and the third value
    // becomes NA.
    S_numeric_field_na(strings, &n, values, &ok, nas, &n_na);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(test_na(&values[2], S_MODE_DOUBLE, ev), NA_CODE_NA);
    s_object *target = integer(0);
    // The target is rewritten in place, mode included: 42 leaves it an integer, and 4.5 then turns
    // the same object into a double.
    s_scan_number("42", target, ev);
    EXPECT_EQ(target->mode, S_MODE_INT);
    EXPECT_EQ(target->value.Long[0], 42);
    s_scan_number("4.5", target, ev);
    EXPECT_EQ(target->mode, S_MODE_DOUBLE);
    EXPECT_EQ(target->value.Double[0], 4.5);
    EXPECT_THROW(s_scan_number("x", target, ev), s_restart_exception);
    EXPECT_STREQ(ev->last_message, "internal error: expected an integer/numeric field, got \"x\"");
    int32_t t = 0;
    // 2147483647 is the largest 32-bit signed value and still fits; one more must report failure.
    EXPECT_EQ(scan_decimal_field("2147483647", &t), 1);
    EXPECT_EQ(t, 2147483647);
    EXPECT_EQ(scan_decimal_field("2147483648", &t), 0);
    // A separator of 0 means white space: the two leading blanks are passed over and the field
    // ends at index 4, just after ab. With a comma the result is the index of the comma, or -1
    // when there is none.
    EXPECT_EQ(scan_field_end("  ab cd", 0), 4);
    EXPECT_EQ(scan_field_end("ab,cd", ','), 2);
    EXPECT_EQ(scan_field_end("abcd", ','), -1);
}

TEST_F(ScanTest, FixedColumnsBecomeSeparatedFields) {
    std::string in_path = dir.file("in"), out_path = dir.file("out");
    io_test::write_file(in_path, "abcdef\nab\n");
    s_object *in = make_connection(STRING_VECTOR(c_s_cpy(in_path.c_str(), ev), ev),
                                   connection_mode("r", 1, ev), "r", "file", ev);
    s_object *out = make_connection(STRING_VECTOR(c_s_cpy(out_path.c_str(), ev), ev),
                                    connection_mode("w", 1, ev), "w", "file", ev);
    // Column starts count from 1, so 1 and 4 split abcdef into abc and def. The line ab ends
    // before column 4 and gets no separator.
    s_object *starts = alcvec(S_MODE_INT, 2, ev);
    starts->value.Long[0] = 1;
    starts->value.Long[1] = 4;
    s_make_fields(starts, in, out, STRING_VECTOR(",", ev), blt_in_FALSE);
    // Both connections are closed before the output is read back. The local record is filled from
    // the object only to look up the connection that close_connection takes.
    for (s_object *con : {in, out}) {
        s_connection rec{};
        as_s_connection(&rec, con, ev);
        close_connection(lookup_connection(&rec, ev), ev);
    }
    EXPECT_EQ(io_test::read_file(out_path), "abc,def\nab\n");
}


// The fields of table lines: white space or a separator, quoted text kept
// whole from the start of a field only, empty fields with a separator.
TEST_F(ScanTest, TableFieldsOfLines) {
    struct row {
        const char *line, *sep, *quotes;
        std::vector<std::string> fields;
    } cases[] = {
        {"  a  b\tc ", "", "\"'", {"a", "b", "c"}},
        {"", "", "\"'", {}},
        {"x 'New York' \"it's\" don't", "", "\"'", {"x", "New York", "it's", "don't"}},
        {"1,,\"a,b\", 3 ,", ",", "\"", {"1", "", "a,b", " 3 ", ""}},
        {" \"q\\\"x\" y", ",", "\"", {"q\"x y"}},
        {"'open to the end", "", "'", {"open to the end"}},
        {"'a b' c", "", "", {"'a", "b'", "c"}},
        {"", ",", "", {""}},
        // Quoted parts: a field of blanks may be quoted again, text after
        // the closing quote joins the field, and a quote byte beyond ASCII
        // closes as any other.
        {"''\"y\" 'ab'cd e", "", "\"'", {"y", "abcd", "e"}},
        {"\xa7" "a b\xa7 c", "", "\xa7", {"a b", "c"}},
    };
    // One line goes in per call, so the result is a list of length 1 whose only item holds that
    // line's fields.
    for (const row &c : cases) {
        s_object *r = s_table_fields(STRING_VECTOR(c.line, ev), STRING_VECTOR(c.sep, ev),
                                     STRING_VECTOR(c.quotes, ev));
        ASSERT_EQ(r->length, 1);
        s_object *f = r->value.tree[0];
        std::vector<std::string> got;
        for (long k = 0; k < f->length; k++) got.emplace_back(f->value.String[k]);
        EXPECT_EQ(got, c.fields) << c.line;
    }
    // A column is numbers when every text is one or an NA string.
    s_object *texts = alcvec(S_MODE_CHAR, 3, ev);
    // The second text shows that surrounding blanks are allowed. The lone minus sign is no number,
    // so the column is refused until it is named as an NA string, when it becomes NA.
    const char *t[3] = {"1.5", " 2 ", "-"};
    for (int i = 0; i < 3; i++) texts->value.String[i] = c_s_cpy(t[i], ev);
    EXPECT_EQ(s_numeric_column(texts, STRING_VECTOR("NA", ev)), blt_in_NULL);
    s_object *v = s_numeric_column(texts, STRING_VECTOR("-", ev));
    ASSERT_EQ(v->length, 3);
    EXPECT_EQ(v->value.Double[1], 2.0);
    EXPECT_EQ(test_na(&v->value.Double[2], S_MODE_DOUBLE, ev), NA_CODE_NA);
}

}  // namespace

namespace {

// The number columns of read.table's reader hold what strtod makes of each
// field, to the last bit, for the short decimals it converts on its own
// and the long or far-scaled ones it hands on alike.
TEST_F(ScanTest, TableNumbersAreThoseOfStrtod) {
    // The fixed seed makes each run build the same texts, so a failure can be repeated.
    std::mt19937_64 random(7);
    // Edge cases come first: signed zero, 2 to the 53rd plus 1, which no double holds exactly,
    // 1e22 and 1e23 on either side of the last exact power of ten, and values at both ends of the
    // double range.
    std::vector<std::string> texts = {"0", "-0", "+7", "0.1", "123456789012345", "1234567890123456",
                                      "9007199254740993", "1e22", "1e23", "4.35", "-2.5e-22", "8.9e-23",
                                      "1.7976931348623157e308", "4.9e-324", "00012.50", "3.", ".5"};
    for (int i = 0; i < 20000; i++) {
        std::string t = random() % 4 == 0 ? "-" : "";
        // Up to 12 whole and 7 fractional digits give at most 19, more than a double can hold
        // exactly, so the random texts cover short and long decimals.
        int whole = 1 + static_cast<int>(random() % 12), fraction = static_cast<int>(random() % 8);
        for (int k = 0; k < whole; k++) t += static_cast<char>('0' + random() % 10);
        if (fraction) t += ".";
        for (int k = 0; k < fraction; k++) t += static_cast<char>('0' + random() % 10);
        // About a third of the texts get an exponent from -30 to 30: the remainder runs from 0 to
        // 60 before 30 is taken off.
        if (random() % 3 == 0) t += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        texts.push_back(t);
    }
    std::string data;
    for (const std::string &t : texts) data += t + "\n";
    s_object *table = s_read_table(file(data), STRING_VECTOR("", ev), STRING_VECTOR("", ev), blt_in_FALSE,
                                   integer(0), STRING_VECTOR("NA", ev), blt_in_TRUE);
    s_object *column = table->value.tree[0]->value.tree[0];
    // A single field not taken as a number would show here, before any values are compared.
    ASSERT_EQ(column->mode, S_MODE_DOUBLE);
    ASSERT_EQ(column->length, static_cast<long>(texts.size()));
    for (size_t i = 0; i < texts.size(); i++) {
        double expected = std::strtod(texts[i].c_str(), nullptr);
        // Comparing bytes tells -0 from 0, which the equality operator would treat as the same.
        EXPECT_EQ(std::memcmp(&column->value.Double[i], &expected, sizeof expected), 0) << texts[i];
    }
}

}  // namespace
