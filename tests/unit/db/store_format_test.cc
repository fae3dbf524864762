// The stored-object format: byte layouts the engine writes, reading both
// byte orders and both long widths, old versions, summaries, and damaged
// files that must end in a reading error.
#include "db_fixture.h"
#include "code_shapes.h"

#include <random>

#include "core/core.h"
#include "storage/storage.h"
#include "classes/classes.h"

namespace {

using namespace db_test;

class StoreFormatTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        chapter = dir.chapter("work");
        db = attach_chapter(chapter, 1);
        data = chapter + "/.Data";
    }
    // Writes the object as name into the chapter and returns the file's bytes.
    bytes stored(const char *object_name, s_object *object) {
        put_in_dir(object_name, data.c_str(), object, db, ev);
        return read_file(data + "/" + object_name);
    }
    // Reads a file as an image (what 1).
    s_object *read_path(const std::string &path, long what = 1) {
        object_reader in(nullptr, ev);
        EXPECT_TRUE(in.open(path.c_str(), "rb"));
        s_object *object = New_vector(ev);
        object->frame = nullptr;
        if (const char *message = read_header(in, object, ev)) s_error(ev, "%s: %s", message, path.c_str());
        read_values(in, object, what, ev);
        return object;
    }
    s_object *read_bytes(const bytes &b, long what = 1) {
        write_file(scratch(), b);
        return read_path(scratch(), what);
    }
    std::string scratch() const { return dir.path + "/scratch"; }

    temp_dir dir;
    std::string chapter, data;
    long db = -3;
};

bytes le32(uint32_t w) {
    return {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w >> 16),
            static_cast<unsigned char>(w >> 24)};
}
bytes cat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
bytes text_bytes(const char *t) { return bytes(t, t + std::strlen(t) + 1); }
bytes f64(double d) {
    bytes b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
}
const bytes header3 = {0, 'S', ' ', 'V', '4', '-', 'M', 3};

TEST_F(StoreFormatTest, NumericOfLengthTwoIsFortyEightBytes) {
    bytes file = stored("x", num({1, 2}));
    bytes expected = cat({header3, le32(8), text_bytes("numeric"), le32(4), le32(2), le32(0), f64(1), f64(2)});
    EXPECT_EQ(file, expected);
    EXPECT_EQ(file.size(), 48u);
}

TEST_F(StoreFormatTest, IntegerSequenceIsFortyBytes) {
    bytes file = stored("y", ints({1, 2, 3}));
    bytes expected = cat({header3, le32(8), text_bytes("integer"), le32(2), le32(3), le32(1), le32(2), le32(3)});
    EXPECT_EQ(file, expected);
    EXPECT_EQ(file.size(), 40u);
}

TEST_F(StoreFormatTest, ListLayoutWithComponentClassesNamesAndOffsets) {
    bytes file = stored("l", named({num({1}), num({2, 3})}, {"a", "b"}));
    // header, class "list", mode 6, length 2, then the recursive layout.
    bytes head = cat({header3, le32(5), text_bytes("list")});
    head.resize(20, 0);  // padding to 4 before the mode
    bytes expected = cat({head, le32(6), le32(2), le32(16), text_bytes("numeric"), text_bytes("numeric"), le32(4),
                          text_bytes("a"), text_bytes("b"), le32(4), le32(4), le32(1), le32(2)});
    // The value offsets: component 1 after its padding to 8, component 2 after it.
    size_t offsets_at = expected.size();
    size_t first = offsets_at + 8;
    first += (8 - first % 8) % 8;
    size_t second = first + 8;
    expected = cat({expected, le32(static_cast<uint32_t>(first)), le32(static_cast<uint32_t>(second))});
    expected.resize(first, 0);
    expected = cat({expected, f64(1), f64(2), f64(3)});
    EXPECT_EQ(file, expected);
    s_object *back = read_path(data + "/l");
    ASSERT_EQ(back->length, 2);
    EXPECT_EQ(element_names_of(back), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(back->value.tree[1]->value.Double[1], 3);
}

TEST_F(StoreFormatTest, EmptyVectorsAndStringsRoundTrip) {
    bytes empty_chr = stored("c0", alcvec(S_MODE_CHAR, 0, ev));
    EXPECT_EQ(empty_chr, cat({header3, le32(10), text_bytes("character"), bytes{0, 0}, le32(5), le32(0), le32(0)}));
    bytes empty_list = stored("l0", alcvec(S_MODE_LIST, 0, ev));
    EXPECT_EQ(empty_list.size(), 8u + 4 + 5 + 3 + 4 + 4);  // nothing after the length
    s_object *s = chr({"ab", "", "xyz"});
    stored("s", s);
    s_object *back = read_path(data + "/s");
    EXPECT_EQ(strings(back), (std::vector<std::string>{"ab", "", "xyz"}));
    EXPECT_EQ(read_path(data + "/l0")->length, 0);
}

// Missing strings are written as empty texts, their positions after the
// texts inside the counted total; a reader takes the positions only behind
// the marker and only for empty texts, and an image without them is read
// as it always was.
TEST_F(StoreFormatTest, MissingStringsKeepTheirPositions) {
    s_object *s = chr({"a", "", "<NA>", "b"});
    s->value.String[1] = na_string;
    s->value.String[3] = na_string;
    bytes file = stored("m", s);
    bytes texts = cat({text_bytes("a"), text_bytes(""), text_bytes("<NA>"), text_bytes(""),
                       text_bytes("\377<NA>"), text_bytes("2 4")});
    bytes head = cat({header3, le32(10), text_bytes("character"), bytes{0, 0}, le32(5), le32(4)});
    EXPECT_EQ(file, cat({head, le32(static_cast<uint32_t>(texts.size())), texts}));
    s_object *back = read_path(data + "/m");
    ASSERT_EQ(back->length, 4);
    EXPECT_EQ(back->value.String[1], na_string);
    EXPECT_EQ(back->value.String[3], na_string);
    EXPECT_STREQ(back->value.String[2], "<NA>");
    EXPECT_NE(back->value.String[2], na_string);

    struct {
        const char *what;
        bytes rest;                 // after the four texts, inside the total
        std::vector<bool> missing;  // per element, read back
    } cases[] = {
        {"nothing behind the texts", {}, {false, false, false, false}},
        {"bytes without the marker", text_bytes("2 4"), {false, false, false, false}},
        {"positions of non-empty texts and out of range", cat({text_bytes("\377<NA>"), text_bytes("1 3 0 5 99999999999")}),
         {false, false, false, false}},
        {"marker without a terminated list", bytes{0xff, '<', 'N', 'A', '>', 0, '2'}, {false, false, false, false}},
        {"one position", cat({text_bytes("\377<NA>"), text_bytes("4")}), {false, false, false, true}},
    };
    for (const auto &c : cases) {
        bytes body = cat({text_bytes("a"), text_bytes(""), text_bytes("c"), text_bytes(""), c.rest});
        s_object *x = read_bytes(cat({head, le32(static_cast<uint32_t>(body.size())), body}));
        ASSERT_EQ(x->length, 4) << c.what;
        for (long i = 0; i < 4; i++)
            EXPECT_EQ(x->value.String[i] == na_string, c.missing[static_cast<size_t>(i)]) << c.what << " " << i;
    }
}

// Reverses every 4-byte word a reader takes as a number: the same image
// as a big-endian machine writes it.
bytes big_endian_numeric(double a, double b) {
    auto be32 = [](uint32_t w) { bytes x = le32(w); return bytes(x.rbegin(), x.rend()); };
    auto be64 = [](double d) { bytes x = f64(d); return bytes(x.rbegin(), x.rend()); };
    return cat({header3, be32(8), text_bytes("numeric"), be32(4), be32(2), le32(0), be64(a), be64(b)});
}

TEST_F(StoreFormatTest, OtherByteOrderAndEightByteLongsReadTheSame) {
    s_object *be = read_bytes(big_endian_numeric(1.5, -2));
    ASSERT_EQ(be->mode, S_MODE_DOUBLE);
    ASSERT_EQ(be->length, 2);
    EXPECT_EQ(be->value.Double[0], 1.5);
    EXPECT_EQ(be->value.Double[1], -2);
    EXPECT_STREQ(be->Class->name, "numeric");

    // Version byte with 0x40: mode and length as 8-byte longs, padded to 8.
    bytes wide = cat({bytes{0, 'S', ' ', 'V', '4', '-', 'M', 0x43}, le32(8), text_bytes("integer"), le32(0), le32(2),
                      le32(0), le32(3), le32(0), le32(7), le32(0), le32(static_cast<uint32_t>(-9)), le32(0xffffffff),
                      le32(0x7fffffff), le32(0x7fffffff)});
    s_object *w = read_bytes(wide);
    ASSERT_EQ(w->mode, S_MODE_INT);
    ASSERT_EQ(w->length, 3);
    EXPECT_EQ(w->value.Long[0], 7);
    EXPECT_EQ(w->value.Long[1], -9);
    EXPECT_EQ(w->value.Long[2], static_cast<int32_t>(S_NA_WORD));
}

TEST_F(StoreFormatTest, EightByteLongEdgeCases) {
    struct row {
        uint32_t low, high;
        const char *outcome;  // the value as text, or the error
    };
    const row rows[] = {
        {1, 0xffffffff,
         "Integer overflow when reading 64 bit integer with 32 bit version of Vexal (0xffffffff * 2^32 + 0x1)"},
        {0xffffffff, 0xffffffff, "-1"},
        {5, 0, "5"},
        {0x7fffffff, 0x7fffffff, "NA"},
        {0, 1, "Integer overflow when reading 64 bit integer with 32 bit version of Vexal (0x1 * 2^32 + 0x0)"},
    };
    for (const row &r : rows) {
        bytes image = cat({bytes{0, 'S', ' ', 'V', '4', '-', 'M', 0x43}, le32(8), text_bytes("integer"), le32(0),
                           le32(2), le32(0), le32(1), le32(0), le32(r.low), le32(r.high)});
        std::string got = error_of(ev, [&] {
            s_object *x = read_bytes(image);
            int32_t v = x->value.Long[0];
            s_error(ev, "%s", v == static_cast<int32_t>(S_NA_WORD) ? "NA" : std::to_string(v).c_str());
        });
        EXPECT_EQ(got, r.outcome);
    }
}

TEST_F(StoreFormatTest, HeadersOfOtherKinds) {
    // A class-name length of exactly 65536 is not taken as the other byte order.
    {
        // The innermost reader is the one the fixed-signature form sets.
        object_reader in(nullptr, ev);
        EXPECT_EQ(QvSetCurrFileSwapFlag(65536), 65536u);
        EXPECT_EQ(in.swap, 0);
        EXPECT_EQ(QvSetCurrFileSwapFlag(8u << 24), 8u);
        EXPECT_EQ(in.swap, 1);
    }

    write_file(scratch(), bytes{0, 'S', ' ', 'D', 'E', 'L', 'E', 1});
    ASSERT_NE(open_db_file(scratch().c_str(), "rb", ev), nullptr);
    s_object *h = New_vector(ev);
    h->frame = nullptr;
    EXPECT_STREQ(read_header(*current_reader(), h, ev), "apparently deleted S object");
    close_db_file(ev);
    EXPECT_EQ(current_reader(), nullptr);
    for (const bytes &b : {bytes{0, 'S', ' ', 'V', '4', '-', 'M', 4}, bytes{0, 'S', ' ', 'V', '4', '-', 'M', 0},
                           bytes{0, 'S', ' ', 'D', 'E', 'L', 'E', 2}, bytes{}}) {
        write_file(scratch(), b);
        ASSERT_NE(open_db_file(scratch().c_str(), "rb", ev), nullptr);
        h = New_vector(ev);
        h->frame = nullptr;
        EXPECT_STREQ(read_header(*current_reader(), h, ev), "Not an S object");
        close_db_file(ev);
    }
}

TEST_F(StoreFormatTest, VersionOneHasNoPaddingAndVersionZeroNoClass) {
    // Version 1: mode word, length long, values at once (offset 28 is not a multiple of 8).
    bytes v1 = cat({bytes{0, 'S', ' ', 'V', '4', '-', 'M', 1}, le32(8), text_bytes("numeric"), le32(4), le32(1),
                    f64(6.25)});
    s_object *x = read_bytes(v1);
    ASSERT_EQ(x->length, 1);
    EXPECT_EQ(x->value.Double[0], 6.25);
    bytes v0 = cat({bytes{0, 'S', ' ', 'd', 'a', 't', 'a', 1}, le32(2), le32(2), le32(4), le32(5)});
    s_object *y = read_bytes(v0);
    ASSERT_EQ(y->mode, S_MODE_INT);
    EXPECT_EQ(y->value.Long[1], 5);
    EXPECT_STREQ(y->Class->name, "integer");
}

TEST_F(StoreFormatTest, DamagedFilesEndInReadingErrors) {
    bytes good = stored("l", named({num({1, 2}), chr({"ab", "c"}), named({ints({4})}, {"deep"})}, {"x", "s", "in"}));
    // Every truncation is an error that names the object or file.
    for (size_t cut = 1; cut < good.size(); cut++) {
        bytes b(good.begin(), good.begin() + static_cast<long>(cut));
        std::string got = error_of(ev, [&] { read_bytes(b); });
        EXPECT_TRUE(got.find("Error in reading") == 0 || got.find("Not an S object") != std::string::npos)
            << "cut at " << cut << ": " << got;
    }
    // Random damage never reads out of bounds (the sanitizer build checks
    // that); it either reads something or reports.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; round++) {
        bytes b = good;
        for (int k = 0; k < 3; k++) b[8 + rng() % (b.size() - 8)] = static_cast<unsigned char>(rng());
        error_of(ev, [&] { read_bytes(b); });
    }
}

TEST_F(StoreFormatTest, LanguageObjectsTooShortToEvaluateAreRefused) {
    // Written by an engine that let them through, such objects must not come
    // back: evaluating them would read parts that are not there.  They are
    // refused whole and as components; the least length still reads.
    auto node = [&](long mode, int parts) {
        s_object *x = alcvec(mode, parts, ev);
        for (int i = 0; i < parts; i++) x->value.tree[i] = ints({1});
        return x;
    };
    for (const auto &s : kelb_test::short_code_shapes) {
        for (int parts = 0; parts <= s.least; parts++) {
            bool refused = parts < s.least;
            std::string whole = error_of(ev, [&] { read_bytes(stored("g", node(s.mode, parts))); });
            EXPECT_EQ(whole.find("Not an S object") != std::string::npos, refused)
                << s.mode << " with " << parts << " parts: " << whole;
            std::string part = error_of(ev, [&] { read_bytes(stored("l", named({node(s.mode, parts)}, {"a"}))); });
            EXPECT_EQ(part.find("Error in reading: \"lengths\"") == 0, refused)
                << s.mode << " with " << parts << " parts in a list: " << part;
        }
    }
}

TEST_F(StoreFormatTest, OffsetsPointingBackAreBounded) {
    // A list whose component offsets all point at the list's own layout:
    // the reader stops at the budget or the depth limit.
    bytes head = cat({header3, le32(5), text_bytes("list")});
    head.resize(20, 0);
    uint32_t self = 28;  // where the class total of the layout begins
    bytes image = cat({head, le32(6), le32(2), le32(10), text_bytes("list"), text_bytes("list"), le32(0), le32(6),
                       le32(6), le32(2), le32(2), le32(self), le32(self)});
    std::string got = error_of(ev, [&] { read_bytes(image); });
    EXPECT_NE(got, "(no error)");
}

TEST_F(StoreFormatTest, SummaryReadsOfAStructure) {
    s_object *dim = ints({2, 1});
    s_object *cls = chr({"matrix"});
    s_object *extra = num({9});
    s_object *st = named({num({1, 2}), dim, cls, extra}, {".Data", ".Dim", "class", "other"});
    st->mode = S_MODE_STRUCTURE;
    st->Class = s_structure_class();
    stored("st", st);
    s_object *summary = read_path(data + "/st", -1);
    ASSERT_EQ(summary->length, 4);
    EXPECT_EQ(summary->value.tree[1]->value.Long[1], 1);                 // .Dim whole
    EXPECT_STREQ(summary->value.tree[2]->value.String[0], "matrix");       // class whole
    EXPECT_EQ(summary->value.tree[0]->value.Ptr, nullptr);                // .Data: a summary
    EXPECT_EQ(summary->value.tree[3]->value.Ptr, nullptr);                // other atomic: not read
    EXPECT_EQ(summary->value.tree[3]->length, 1);
}

TEST_F(StoreFormatTest, ComponentsByName) {
    s_object *x = named({num({1}), num({2})}, {"coef", "coord"});
    EXPECT_EQ(which_comp("co", x), 0);
    EXPECT_EQ(which_comp("coo", x), 2);
    EXPECT_EQ(which_comp("coef", x), 1);
    s_object *y = named({num({1}), num({2})}, {"coef", "co"});
    EXPECT_EQ(which_comp("co", y), 2);
    s_object *z = named({num({1})}, {"coef"});
    EXPECT_EQ(which_comp("co", z), 1);
}

TEST_F(StoreFormatTest, LargeValuesReadThroughAMap) {
    int32_t threshold = 64, flag = 1;
    S_mmap_ctl(&threshold, &flag);
    s_object *big = alcvec(S_MODE_DOUBLE, 100, ev);
    for (int i = 0; i < 100; i++) big->value.Double[i] = i * 0.5;
    stored("big", big);
    s_object *back = read_data("big", 0, 1, 1, db, 0, nullptr, ev, 0);
    S_mmap_ctl(&threshold, &flag);  // the old threshold again
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->length, 100);
    EXPECT_EQ(back->value.Double[99], 49.5);
    EXPECT_NE(back->map, nullptr);
}

TEST_F(StoreFormatTest, LongWidthSetting) {
    int32_t size = 8;
    s_default_sizeofLongInFile(&size);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(s_default_sizeofLongInFile(nullptr), 8);
    size = 6;
    EXPECT_EQ(warning_of(ev, [&] { s_default_sizeofLongInFile(&size); }), "must be 4 or 8 bytes/long");
    size = 4;
    s_default_sizeofLongInFile(&size);
    // The engine writes 4-byte longs whatever the setting.
    bytes file = stored("z", ints({1}));
    EXPECT_EQ(file[7], 3);
}

}  // namespace

namespace {

using namespace db_test;

class DirectObjectTest : public DbTest {
  protected:
    temp_dir dir;
};

TEST_F(DirectObjectTest, DirectValuesStayMappedOntoTheirFile) {
    std::string chapter = dir.chapter("w");
    long db = attach_chapter(chapter, 1, "w");
    // A header without values: its values are made in the file itself.
    s_object *direct = alcvec(S_MODE_DOUBLE, 0, ev);
    direct->value.Ptr = nullptr;
    direct->length = direct->nalloc = 600;
    put_in_dir("big", (chapter + "/.Data").c_str(), direct, db, ev);
    ASSERT_NE(direct->value.Ptr, nullptr);
    ASSERT_NE(direct->map, nullptr);
    EXPECT_STREQ(direct->map->path, (chapter + "/.Data/big").c_str());
    direct->value.Double[0] = 42;
    direct->value.Double[599] = -1;
    bytes file = read_file(chapter + "/.Data/big");
    ASSERT_EQ(file.size(), 32u + 600 * 8);
    double first, last;
    std::memcpy(&first, file.data() + 32, 8);
    std::memcpy(&last, file.data() + 32 + 599 * 8, 8);
    EXPECT_EQ(first, 42);
    EXPECT_EQ(last, -1);
}

TEST_F(DirectObjectTest, ReadingFromAnUnattachedDirectoryAndPositions) {
    std::string chapter = dir.chapter("w");
    long db = attach_chapter(chapter, 1, "w");
    db_put_data("x", db, num({3}), ev);
    reset_search_list();
    ev->internal_index = 0;
    s_object *x = db_read_default(nullptr, list({chr({(chapter + "/.Data").c_str()}), chr({"x"})}), ev);
    ASSERT_EQ(x->mode, S_MODE_DOUBLE);
    EXPECT_EQ(x->value.Double[0], 3);
    EXPECT_EQ(error_of(ev, [&] { put_data("y", 2, num({1}), ev); }),
              "index (2) for database should be betweeen 1 and 0");
    put_data("y", 0, num({7}), ev);  // the session database
    s_object *y = db_table_lookup(name("y"), ev->session_db, ev);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->value.Double[0], 7);
}

}  // namespace
