// Tests of the symbolic dump format and the dump and restore operations:
// the exact bytes written for each mode, full-precision numbers in the "C"
// conventions, escapes, the .named_I wrapper, Version 3 files, read errors
// with their line numbers, and crafted dumps that must fail cleanly.  They
// stand on the built-ins' layers, as restoring goes through the databases
// and the missing values through the built-ins.
#include "decimal_comma_locale.h"
#include "structure_support.h"
#include "../language/tree_text.h"

#include "code_shapes.h"

#include "builtins/arithmetic/na.h"
#include "db/db.h"
#include "io/io.h"
#include "core/core.h"
#include "language/language.h"
#include "storage/storage.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kelb_test::LayerTest;

// Every helper goes through a real file in a directory made for the single test, so the tests see
// exactly the bytes that reach the disk.
class DumpTest : public LayerTest {
  protected:
    std::string dir;
    void SetUp() override {
        LayerTest::SetUp();
        // mkdtemp writes the generated name over the X characters, so the template must be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/kelb-dump-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir + "'";
        // ADD_FAILURE records the problem without leaving the function, so the steps below still
        // run.
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir;
        // NestingIsBounded changes this limit. Resetting it here keeps it from reaching later
        // tests even when an assertion ended that test early.
        ev->options->object_depth = 0;
        LayerTest::TearDown();
    }
    std::string path(const char *name) { return dir + "/" + name; }
    static std::string slurp(const std::string &file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anyone reads it. Binary mode keeps "\r\n" as given.
    static void spit(const std::string &file, const std::string &text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    // The Version 4 dump of one object (no header, no name line).
    std::string dumped(s_object *x) {
        std::string file = path("out");
        S_newio_stream *s = S_newio_fopen(file.c_str(), "w");
        dump_data_put(x, s, ev);
        // The stream must be closed before the file is read, or output still in its buffer would
        // be missing from the result.
        S_newio_fclose(s);
        return slurp(file);
    }
    // The Version 3 form of one object.
    std::string dumped_old(s_object *x) {
        std::string file = path("out");
        S_newio_stream *s = S_newio_fopen(file.c_str(), "w");
        // The old writer takes its stream and nesting depth from the shared module state and not
        // from arguments, so both are set first. The stream is cleared again before it is closed,
        // so that the module keeps no pointer to a closed stream.
        dump_state *d = dump_module();
        d->out = s;
        d->depth = 0;
        dump_put_object(x, 1, ev);
        d->out = nullptr;
        S_newio_fclose(s);
        return slurp(file);
    }
    // One object read back from a Version 4 text.
    s_object *read_back(const std::string &text) {
        std::string file = path("in");
        spit(file, text);
        S_newio_stream *s = S_newio_fopen(file.c_str(), "r");
        // A read error leaves dump_data_get as an exception. The destructor closes the stream on
        // that path as well as on a normal return, where it runs after the result has been
        // computed.
        struct closer {
            S_newio_stream *s;
            ~closer() { S_newio_fclose(s); }
        } c{s};
        return dump_data_get(s, ev);
    }
    // A restore file read into the session database; the error text or "".
    std::string restore_file(const std::string &text, long *count = nullptr) {
        // An empty result means success. The count is written only then, so a caller's variable
        // keeps its old value after an error.
        std::string file = path("restore");
        spit(file, text);
        try {
            long n = dump_restore_to_frame(file.c_str(), SESSION_FRAME, ev);
            if (count) *count = n;
        } catch (const s_restart_exception &) {
            return ev->last_message ? ev->last_message : "?";
        }
        return "";
    }
    // The object bound to a name in the session frame, or null.
    s_object *find_local_value(const char *name) {
        name_table **table = frame_table_slot(SESSION_FRAME, ev);
        s_object *fo = get_frame_pointer(SESSION_FRAME, ev);
        if (!table || !*table || !fo) return nullptr;
        // The lookup gives a one-based position, with zero or less for an unknown name: position 1
        // is tree[0]. The check against the frame's length guards the access should the table name
        // a slot beyond the frame's end.
        long position = name_lookup(make_name(name, ev), *table, nullptr);
        return position > 0 && position <= fo->length ? fo->value.tree[position - 1] : nullptr;
    }
    s_object *doubles(std::vector<double> v) {
        s_object *x = alcvec(S_MODE_DOUBLE, static_cast<long>(v.size()), ev);
        for (size_t i = 0; i < v.size(); i++) x->value.Double[i] = v[i];
        return x;
    }
    // The text for success differs from the empty string of restore_file, so the two helpers'
    // results are not interchangeable.
    std::string error_reading(const std::string &text) {
        try {
            read_back(text);
        } catch (const s_restart_exception &) {
            return ev->last_message ? ev->last_message : "?";
        }
        return "<no error>";
    }
    // The text of the last queued warning (the queue is emptied).
    std::string last_warning() {
        long n = kelb_test::queued_warning_count();
        // The text is taken before the queue is cleared, and an empty queue gives an empty string.
        std::string text = n > 0 ? kelb_test::queued_warning_text(n - 1) : "";
        kelb_test::clear_queued_warnings();
        return text;
    }
    std::string deparsed(s_object *x) {
        s_object *lines = deparse(x, nullptr, ev);
        std::string s;
        for (long i = 0; i < lines->length; i++) s += std::string(i ? "\n" : "") + lines->value.String[i];
        return s;
    }
};

TEST_F(DumpTest, NumbersAreWrittenInFullPrecisionWithTheirCodes) {
    double na;
    set_na(&na, S_MODE_DOUBLE, ev);
    s_object *x = doubles({1, na, std::nan(""), INFINITY, -INFINITY});
    EXPECT_EQ(dumped(x), "numeric\nnumeric\n5\n1\nN\nM\nI\nJ\n");
    s_object *back = read_back(dumped(x));
    ASSERT_EQ(back->mode, S_MODE_DOUBLE);
    ASSERT_EQ(back->length, 5);
    // NA and NaN have separate letters so that the difference between them survives the trip
    // through text.
    EXPECT_EQ(test_na(&back->value.Double[1], S_MODE_DOUBLE, ev), NA_CODE_NA);
    EXPECT_EQ(test_na(&back->value.Double[2], S_MODE_DOUBLE, ev), NA_CODE_NAN);
    EXPECT_EQ(back->value.Double[3], INFINITY);
    EXPECT_EQ(back->value.Double[4], -INFINITY);

    // Seventeen significant digits identify a double and nine a single, so reading the text gives
    // back the same bits. Fewer digits would look neater but could land on a neighbouring value.
    EXPECT_EQ(dumped(doubles({0.1})), "numeric\nnumeric\n1\n0.10000000000000001\n");
    s_object *f = alcvec(S_MODE_REAL, 1, ev);
    f->value.Float[0] = 0.1f;
    EXPECT_EQ(dumped(f), "single\nsingle\n1\n0.100000001\n");
    EXPECT_EQ(read_back(dumped(f))->value.Float[0], 0.1f);
    EXPECT_EQ(read_back(dumped(doubles({0.1})))->value.Double[0], 0.1);
    // The precision selection is back to the short formats afterwards.
    int flag = 0;
    set_full_precision(&flag);
    EXPECT_EQ(flag, 0);

    s_object *i = alcvec(S_MODE_INT, 3, ev);
    i->value.Long[0] = -7;
    // Without the letter N the integer NA would be written as the ordinary-looking number
    // 2146435073.
    i->value.Long[1] = static_cast<int32_t>(na_pattern);
    i->value.Long[2] = 2147483647;
    EXPECT_EQ(dumped(i), "integer\ninteger\n3\n-7\nN\n2147483647\n");
    s_object *ib = read_back(dumped(i));
    EXPECT_EQ(ib->value.Long[1], static_cast<int32_t>(na_pattern));
    EXPECT_EQ(ib->value.Long[2], 2147483647);
}

TEST_F(DumpTest, ComplexValuesAndRawBytes) {
    s_object *z = alcvec(S_MODE_COMPLEX, 4, ev);
    z->value.Complex[0] = {INFINITY, -INFINITY};
    z->value.Complex[1] = {1.5, INFINITY};
    z->value.Complex[2] = {INFINITY, 2};
    z->value.Complex[3] = {1.5, -2};
    std::string text = dumped(z);
    // The imaginary part ends in "i". A finite one carries its sign, as in "I+2i", while an
    // infinite one is just its letter, so "IJi" is positive infinity with a negative infinite
    // imaginary part.
    EXPECT_EQ(text, "complex\ncomplex\n4\nIJi\n1.5Ii\nI+2i\n1.5-2i\n");
    s_object *back = read_back(text);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(back->value.Complex[k].re, z->value.Complex[k].re) << k;
        EXPECT_EQ(back->value.Complex[k].im, z->value.Complex[k].im) << k;
    }
    s_object *raw = alcvec(S_MODE_RAW, 5, ev);
    for (int k = 0; k < 5; k++) raw->value.Raw[k] = static_cast<unsigned char>(k + 1);
    // Raw bytes are packed four to a hexadecimal word with the first byte lowest: 1, 2, 3, 4
    // become 04030201, written without the leading zero. The fifth byte has a word to itself, and
    // only the length tells the reader that the word holds one byte.
    EXPECT_EQ(dumped(raw), "raw\nraw\n5\n4030201\n5\n");
    s_object *rb = read_back(dumped(raw));
    ASSERT_EQ(rb->length, 5);
    for (int k = 0; k < 5; k++) EXPECT_EQ(rb->value.Raw[k], k + 1);
    // Five bytes need two words, and the second is missing here.
    EXPECT_EQ(error_reading("raw\nraw\n5\n4030201\n"),
              "Premature end of file trying to restore \"raw\" data");
}

TEST_F(DumpTest, TextLinesAreEscapedAndUnescaped) {
    // The quote stays as it is, since the line has no delimiters; the backslash is doubled and the
    // tab becomes "\t".
    EXPECT_EQ(dumped(STRING_VECTOR("a\"\\\t", ev)), "character\ncharacter\n1\na\"\\\\\\t\n");
    EXPECT_EQ(dumped(STRING_VECTOR("\x01", ev)), "character\ncharacter\n1\n\\001\n");
    // The byte 0xc8 is 200, or 310 in octal, and is escaped while the isprint switch is on.
    EXPECT_EQ(dumped(STRING_VECTOR("\xc8", ev)), "character\ncharacter\n1\n\\310\n");
    int off = 0, on = 1;
    S_set_use_isprint_in_deparse(&off);
    EXPECT_EQ(dumped(STRING_VECTOR("\xc8", ev)), "character\ncharacter\n1\n\xc8\n");
    // The switch outlives the call, so it is turned on again for the rest of this test and for
    // later ones.
    S_set_use_isprint_in_deparse(&on);
    // The second text holds a newline and a carriage return. Written raw they would break the
    // format, in which a string is exactly one line.
    const char *texts[] = {"a\"\\\t", "\x01\n\r\b", "tab\there", ""};
    for (const char *t : texts) {
        s_object *back = read_back(dumped(STRING_VECTOR(t, ev)));
        EXPECT_STREQ(back->value.String[0], t);
    }
    // Octal escapes take up to three digits; a final backslash ends the text.
    EXPECT_STREQ(read_back("character\ncharacter\n1\n\\1010\\\n")->value.String[0], "A0");
    // The carriage return of a "\r\n" line end belongs neither to the mode names nor to the
    // string.
    EXPECT_STREQ(read_back("character\r\ncharacter\r\n1\r\nx\r\n")->value.String[0], "x");
}

TEST_F(DumpTest, NamedElementsTravelInTheWrapper) {
    s_object *list = alcvec(S_MODE_LIST, 2, ev);
    list->value.tree[0] = doubles({1});
    list->value.tree[0]->name = make_name("a", ev)->value.Char;
    // The second element is left without a name on purpose, to show how a gap among the names is
    // written.
    list->value.tree[1] = doubles({2});
    std::string text = dumped(list);
    // The wrapper is a list of two: the object without its element names, then a character vector
    // with one name per element. The unnamed element gives the empty last line, which comes back
    // as an empty name.
    EXPECT_EQ(text,
              ".named_I\nlist\n2\n"
              "list\nlist\n2\nnumeric\nnumeric\n1\n1\nnumeric\nnumeric\n1\n2\n"
              "character\ncharacter\n2\na\n\n");
    EXPECT_STREQ(list->value.tree[0]->name, "a");  // the object itself is unchanged
    s_object *back = read_back(text);
    ASSERT_EQ(back->mode, S_MODE_LIST);
    ASSERT_EQ(back->length, 2);
    EXPECT_STREQ(back->value.tree[0]->name, "a");
    EXPECT_STREQ(back->value.tree[1]->name, "");
    // In turn: a wrapped object that is no list, a wrapper that is no list itself, a wrapper
    // without the names, and one name for a list of no elements.
    const char *bad_wrappers[] = {
        ".named_I\nlist\n2\nnumeric\nnumeric\n1\n1\ncharacter\ncharacter\n1\na\n",
        ".named_I\nnumeric\n2\n1\n2\n",
        ".named_I\nlist\n1\nlist\nlist\n0\n",
        ".named_I\nlist\n2\nlist\nlist\n0\ncharacter\ncharacter\n1\na\n",
    };
    for (const char *text : bad_wrappers)
        EXPECT_EQ(error_reading(text), "invalid symbolic dump of object with internal names") << text;
}

TEST_F(DumpTest, LanguageObjectsRoundTrip) {
    s_object *e = parse_text("function(x, y = 2) { z <- x + y; z[1] }", ev);
    s_object *f = e->value.tree[0];
    s_object *back = read_back(dumped(f));
    EXPECT_EQ(deparsed(back), deparsed(f));
    // Two different trees can deparse to the same text, so the structure is compared as well.
    EXPECT_EQ(language_test::tree(back), language_test::tree(f));
}

TEST_F(DumpTest, VersionThreeFilesHaveNoClassLines) {
    s_object *list = alcvec(S_MODE_LIST, 2, ev);
    list->value.tree[0] = doubles({1});
    list->value.tree[0]->name = make_name("a", ev)->value.Char;
    list->value.tree[1] = STRING_VECTOR("b", ev);
    std::string v3 = dumped_old(list);
    // Here a mode and a length come without a class line, and each element is preceded by a line
    // with its name. That line is empty for the second element, hence the blank line before
    // "character".
    EXPECT_EQ(v3, "list\n2\na\nnumeric\n1\n1\n\ncharacter\n1\nb\n");
    long count = 0;
    // The text has no header line, and the reader then takes it for the old form. "L" is the name
    // the object is restored under.
    EXPECT_EQ(restore_file("L\n" + v3, &count), "");
    EXPECT_EQ(count, 1);
    s_object *back = find_local_value("L");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->length, 2);
    EXPECT_STREQ(back->value.tree[0]->name, "a");
    EXPECT_STREQ(back->value.tree[1]->value.String[0], "b");
}

TEST_F(DumpTest, RestoreErrorsNameTheLineAndChangeNothing) {
    std::string header = std::string(DUMP_HEADER_REGULAR) + "\n";
    EXPECT_EQ(restore_file(header + "good\nnumeric\nnumeric\n1\n1\nbad\nnumeric\nfoo\n1\n1\n"),
              "in reading invalid mode for data: foo at line 9");
    // The first object was complete when the error came, yet it isn't bound: a restore that fails
    // assigns nothing.
    EXPECT_EQ(find_local_value("good"), nullptr);
    EXPECT_EQ(restore_file(header + "x\nnumeric\nfoo\n1\n1\n"),
              "in reading invalid mode for data: foo at line 4");
    struct {
        std::string body;
        const char *message;
    } cases[] = {
        {"x\nnumeric\nnumeric\n-5\n", "in reading invalid length for data: -5 at line 5"},
        {"x\nnumeric\nnumeric\n2000000000\n", "in reading too long object for data: 2000000000 at line 5"},
        {"x\nnumeric\nnumeric\nabc\n", "in reading integer data: bad field at line 5"},
        {"x\nnumeric\nnumeric\n2\n1\n", "in reading numeric data: end of file at line 7"},
        {"x\nnumeric\nnumeric\n1\n1.5x\n", ""},
        {"x\nnumeric\nnumeric\n1\nzz\n", "in reading double data: bad field at line 6"},
        {"x\nnumeric\nnumeric\n1\n\n", "in reading double data: end of file at line 6"},
        {"../x\nnumeric\nnumeric\n1\n1\n", "invalid object name \"../x\" in restore file"},
        {"a/b\nnumeric\nnumeric\n1\n1\n", "invalid object name \"a/b\" in restore file"},
        {"x\nNULL\nNULL\n3\n", "in reading invalid length for data: 3 at line 5"},
        {"x\ncomplex\ncomplex\n1\n1+zz\n", "in reading complex data: bad field at line 6"},
        {"x\nnumeric\nnumeric\n", "in reading integer data: end of file at line 5"},
    };
    for (auto &c : cases) EXPECT_EQ(restore_file(header + c.body), c.message) << c.body;
    // "unknown" is a mode of its own.
    EXPECT_EQ(restore_file(header + "u\nunknown\nunknown\n0\n"), "");
    s_object *u = find_local_value("u");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->mode, TOK_UNKNOWN);
}

TEST_F(DumpTest, LanguageObjectsTooShortToEvaluateAreRefused) {
    // Every length below the least the evaluator reads is a read error (it
    // would read parts that are not there); the least length reads back.
    std::string header = std::string(DUMP_HEADER_REGULAR) + "\n";
    // The table pairs each language mode with the least number of parts it needs. The loop goes
    // one step past the refused lengths so that the limit is tested from both sides.
    for (const auto &s : kelb_test::short_code_shapes) {
        for (int parts = 0; parts <= s.least; parts++) {
            std::string mode = token_name(s.mode, ev);
            std::string text = header + "g\n" + mode + "\n" + mode + "\n" + std::to_string(parts) + "\n";
            // The content of the parts doesn't matter here, so each is an integer vector of one
            // element; only their number decides.
            for (int i = 0; i < parts; i++) text += "integer\ninteger\n1\n1\n";
            std::string expected = parts < s.least
                                       ? "in reading invalid length for data: " + std::to_string(parts) + " at line 5"
                                       : "";
            EXPECT_EQ(restore_file(text), expected) << mode << " with " << parts << " parts";
        }
    }
    // The single-object reader refuses them too.
    EXPECT_EQ(error_reading("call\ncall\n0\n").rfind("in reading invalid length for data: 0 at line", 0), 0u);
}

TEST_F(DumpTest, NestingIsBounded) {
    std::string text = std::string(DUMP_HEADER_REGULAR) + "\nx\n";
    for (int i = 0; i < 10; i++) text += "list\nlist\n1\n";
    text += "NULL\nNULL\n0\n";
    ev->options->object_depth = 5;
    // Five levels are accepted and the sixth is refused: 3 * 6 + 1 = 19.
    EXPECT_EQ(restore_file(text), "in reading too deeply nested data: list at line 19");
    ev->options->object_depth = 0;
    EXPECT_EQ(restore_file(text), "");
    std::string deep = std::string(DUMP_HEADER_REGULAR) + "\nx\n";
    for (int i = 0; i < 3000; i++) deep += "list\nlist\n1\n";
    EXPECT_EQ(restore_file(deep), "in reading too deeply nested data: list at line 6004");
    // An object.depth beyond what the native stack holds still ends in the
    // read error, wherever the stack runs out.
    std::string deeper = std::string(DUMP_HEADER_REGULAR) + "\nx\n";
    for (int i = 0; i < 300000; i++) deeper += "list\nlist\n1\n";
    ev->options->object_depth = 1000000;
    // The line depends on the size of the native stack, so only the start of the message is
    // compared; rfind with position 0 is a test for a prefix.
    EXPECT_EQ(restore_file(deeper).rfind("in reading too deeply nested data: list at line ", 0), 0u);
}

// A declared length is only a claim of the input: reading it costs memory
// as far as the lines really hold values, and vectors longer than the first
// block still read back whole.
TEST_F(DumpTest, DeclaredLengthsCostOnlyWhatTheInputHolds) {
    struct {
        const char *text;
        const char *message;
    } claims[] = {
        {"list\nlist\n100000000\n", "in reading character data: end of file at line 4"},
        {"numeric\nnumeric\n100000000\n1\n2\n", "in reading numeric data: end of file at line 6"},
        {"character\ncharacter\n200000000\na\n", "in reading character data: end of file at line 5"},
        {"raw\nraw\n2000000000\n4030201\n", "Premature end of file trying to restore \"raw\" data"},
        {"complex\ncomplex\n100000000\n1+2i\n", "in reading complex data: end of file at line 5"},
    };
    for (auto &c : claims) {
        int before = 0, after = 0;
        mem_size(&before);
        // The line counter is module state. Setting it to zero makes the numbers in the messages
        // count from the first line of this text.
        dump_module()->line = 0;
        EXPECT_EQ(error_reading(c.text), c.message) << c.text;
        mem_size(&after);
        // The bound is one mebibyte. Allocating the claimed 100000000 doubles at once would take
        // 800 million bytes.
        EXPECT_LT(after - before, 1 << 20) << c.text;
    }
    // A mode without values has no elements, whatever length it claims.
    s_object *u = read_back("unknown\nunknown\n2147483647\n");
    EXPECT_EQ(u->mode, TOK_UNKNOWN);
    // The claimed length is dropped and not kept in the object, where later code would trust it
    // and read elements that don't exist.
    EXPECT_EQ(u->length, 0);

    s_object *d = alcvec(S_MODE_DOUBLE, 5000, ev);
    s_object *s = alcvec(S_MODE_CHAR, 3000, ev);
    // 4099 bytes are 1024 full words and three bytes over, so the partly filled last word is
    // covered too.
    s_object *r = alcvec(S_MODE_RAW, 4099, ev);
    s_object *l = alcvec(S_MODE_LIST, 2500, ev);
    for (long i = 0; i < 5000; i++) d->value.Double[i] = i * 0.5;
    // The temporary string dies at the end of the statement, so the vector needs a copy of its
    // text.
    for (long i = 0; i < 3000; i++) s->value.String[i] = c_s_cpy(std::to_string(i).c_str(), ev);
    for (long i = 0; i < 4099; i++) r->value.Raw[i] = static_cast<unsigned char>(i * 7);
    for (long i = 0; i < 2500; i++) l->value.tree[i] = doubles({static_cast<double>(i)});
    s_object *db = read_back(dumped(d)), *sb = read_back(dumped(s)), *rb = read_back(dumped(r));
    s_object *lb = read_back(dumped(l));
    ASSERT_EQ(db->length, 5000);
    ASSERT_EQ(sb->length, 3000);
    ASSERT_EQ(rb->length, 4099);
    ASSERT_EQ(lb->length, 2500);
    // Multiples of one half are exact in binary, so plain equality is right. ASSERT stops at the
    // first difference instead of reporting thousands.
    for (long i = 0; i < 5000; i++) ASSERT_EQ(db->value.Double[i], i * 0.5) << i;
    for (long i = 0; i < 3000; i++) ASSERT_EQ(std::string(sb->value.String[i]), std::to_string(i)) << i;
    for (long i = 0; i < 4099; i++) ASSERT_EQ(rb->value.Raw[i], static_cast<unsigned char>(i * 7)) << i;
    for (long i = 0; i < 2500; i++) ASSERT_EQ(lb->value.tree[i]->value.Double[0], i) << i;
}

TEST_F(DumpTest, ADecimalCommaLocaleChangesNothing) {
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    std::string saved = old ? old : "C";
    if (!kelb_test::decimal_comma_locale()) GTEST_SKIP() << "no decimal-comma locale";
    // Both directions run under the comma locale. Output that followed the locale would hold
    // "1,5", and input that followed it would stop at the point and read 1.
    std::string text = dumped(doubles({1.5, 0.1}));
    s_object *back = read_back(text);
    // The locale belongs to the whole process, so it is put back before the results are compared.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "numeric\nnumeric\n2\n1.5\n0.10000000000000001\n");
    EXPECT_EQ(back->value.Double[0], 1.5);
    EXPECT_EQ(back->value.Double[1], 0.1);
}

TEST_F(DumpTest, SingleObjectsOnStreamsAndTheDefunctEntries) {
    // Input that ends before an object starts gives a null pointer and no error, unlike input that
    // ends inside an object.
    EXPECT_EQ(read_back(""), nullptr);
    EXPECT_THROW(dump_data_put(doubles({1}), nullptr, ev), s_restart_exception);
    EXPECT_STREQ(ev->last_message,
                 "internal error: the connection for a call to data_put must be open for writing");
    EXPECT_THROW(dump_data_get(nullptr, ev), s_restart_exception);
    EXPECT_STREQ(ev->last_message,
                 "internal error: connection not set up before trying to read symbolic binary object");
    EXPECT_THROW(S_dump(nullptr, nullptr, ev), s_restart_exception);
    EXPECT_STREQ(ev->last_message, "S_dump is a defunct entry: use data.dump()");
    EXPECT_THROW(S_restore(nullptr, nullptr, ev), s_restart_exception);
    EXPECT_STREQ(ev->last_message, "Defunct: use data.restore()");
    // A list is the wrong mode for this entry, and the 6 in the message is the number of that
    // mode.
    s_object *wrong = alcvec(S_MODE_LIST, 0, ev);
    dump_module()->out = S_newio_stdout;
    EXPECT_THROW(put_old_comment_expr(wrong, ev), s_restart_exception);
    // The stream is shared module state and must be cleared again, so that no later code finds
    // standard output there.
    dump_module()->out = nullptr;
    EXPECT_STREQ(ev->last_message, "put_old_comment_expr called with mode=6");
    // Dots are fine inside a name, but the name ".." and the empty name are refused, in line with
    // the bad names in the restore errors above.
    EXPECT_TRUE(dump_name_is_safe("x.1"));
    EXPECT_FALSE(dump_name_is_safe(".."));
    EXPECT_FALSE(dump_name_is_safe(""));
}

TEST_F(DumpTest, SingleObjectsThroughConnections) {
    std::string file = path("d.S");
    // A direct dump writes the one object without header and name line.
    S_data_dump2(STRING_VECTOR(file.c_str(), ev), doubles({1}), blt_in_NULL, blt_in_NULL, blt_in_FALSE,
                 blt_in_TRUE, blt_in_NULL, blt_in_FALSE);
    // Without the header and the name line, the file has the form the single-object readers
    // expect.
    EXPECT_EQ(slurp(file), "numeric\nnumeric\n1\n1\n");
    int flag = 0;
    set_full_precision(&flag);
    EXPECT_EQ(flag, 0);  // the short formats are back
    spit(file, "");
    // An empty file is no error for this entry: it queues a warning and returns S_void.
    EXPECT_EQ(data_restore(STRING_VECTOR(file.c_str(), ev), blt_in_FALSE, blt_in_NULL), S_void);
    EXPECT_EQ(last_warning(), "Empty restore file \"" + file + "\"");
    s_data_put(doubles({4}), STRING_VECTOR(file.c_str(), ev));
    EXPECT_EQ(slurp(file), "numeric\nnumeric\n1\n4\n");
    s_object *got = s_data_get(STRING_VECTOR(file.c_str(), ev), blt_in_FALSE, blt_in_NULL);
    EXPECT_EQ(got->value.Double[0], 4);
    spit(file, "");
    // The second argument decides what an empty file means: TRUE returns the third argument in
    // place of an object, and FALSE raises an error.
    EXPECT_EQ(s_data_get(STRING_VECTOR(file.c_str(), ev), blt_in_TRUE, blt_in_NA), blt_in_NA);
    EXPECT_THROW(s_data_get(STRING_VECTOR(file.c_str(), ev), blt_in_FALSE, blt_in_NULL), s_restart_exception);
    EXPECT_EQ(std::string(ev->last_message), "end of file getting object from \"" + file + "\"");
    // The failed get closed its connection: the file reads from the start again.
    spit(file, "numeric\nnumeric\n1\n5\n");
    EXPECT_EQ(s_data_get(STRING_VECTOR(file.c_str(), ev), blt_in_FALSE, blt_in_NULL)->value.Double[0], 5);
}

}  // namespace
