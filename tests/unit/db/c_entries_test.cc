// The database layer's .C and .Internal entries that the library's S code
// leaves alone: file names of objects and chapters, paths made real, shell
// variables in database names, the message box, the listing codes of
// S_dictionary, counts and purposes for the front end, and the checks of
// each entry's arguments.
#include "db_fixture.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/evaluator.h"
#include "db/fcache.h"
#include "db/notify.h"
#include "io/io.h"
#include "db/search.h"

namespace {

using namespace db_test;

class CEntriesTest : public AttachedChapterTest {
  protected:
    void SetUp() override {
        AttachedChapterTest::SetUp();
        if (IsSkipped()) return;
        db_put_data("x", work, num({1}), ev);
        db_put_data("Upper", work, num({2}), ev);
    }
    // S_dictionary's code with the arguments.
    s_object *dictionary(long code, std::vector<s_object *> args) {
        ev->internal_index = code;
        s_object *answer = S_dictionary(nullptr, list(std::move(args)), ev);
        ev->internal_index = 0;
        return answer;
    }
    std::string string_of(s_object *x) {
        return x && x->mode == S_MODE_CHAR && x->length == 1 ? x->value.String[0] : "(not one string)";
    }
};

TEST_F(CEntriesTest, FileNamesOfObjectsAndChapters) {
    EXPECT_EQ(string_of(s_true_file_name(text("x"), ints({1}), blt_in_FALSE, ints({0}))), "x");
    EXPECT_EQ(string_of(s_true_file_name(text("Upper"), ints({1}), blt_in_FALSE, ints({0}))), "__1");
    EXPECT_EQ(string_of(s_true_file_name(text("Lower"), ints({1}), blt_in_FALSE, ints({0}))), "");
    EXPECT_EQ(string_of(s_true_file_name(text("Lower"), ints({1}), blt_in_TRUE, ints({0}))), "__2");
    char *name = c_s_cpy("Upper", ev);
    long position = 1, create = 0;
    True_file_name(&name, &position, &create);
    EXPECT_STREQ(name, "__1");
    position = 3;
    EXPECT_EQ(error_of(ev, [&] { True_file_name(&name, &position, &create); }),
              "position (3) out of bounds, must be between 0 and 1");

    char *path = c_s_cpy(chapter.c_str(), ev), *out = nullptr;
    S_data_dirname(&path, &out);
    EXPECT_EQ(std::string(out), data);
    path = c_s_cpy(data.c_str(), ev);
    S_chapter_dirname(&path, &out);
    EXPECT_EQ(std::string(out), chapter);
    path = c_s_cpy((dir.path + "/plain").c_str(), ev);
    S_data_dirname(&path, &out);
    EXPECT_EQ(std::string(out), dir.path + "/plain/.Data");

    // Real paths, and the reason for one that is not there.
    char *paths[2] = {c_s_cpy((chapter + "/./.Data/..").c_str(), ev), c_s_cpy((dir.path + "/none").c_str(), ev)};
    char *messages[2] = {nullptr, nullptr};
    int32_t n = 2;
    S_realpath(paths, messages, &n);
    char *real = ::realpath(chapter.c_str(), nullptr);
    EXPECT_EQ(std::string(paths[0]), real);
    std::free(real);
    EXPECT_STREQ(messages[0], "");
    EXPECT_STREQ(paths[1], "");
    EXPECT_STREQ(messages[1], "No such file or directory");
}

TEST_F(CEntriesTest, NonFileNamesAndTheirArguments) {
    s_object *full = alcvec(S_MODE_LGL, 1, ev);
    full->value.Long[0] = 0;
    EXPECT_EQ(string_of(S_non_file_name(text(data.c_str()), text("LINUX"), full)), "___nonfile");
    EXPECT_EQ(string_of(S_non_file_name(text(data.c_str()), text("Windows NT"), full)), "___nonfi");
    kelb_test::clear_queued_warnings();
    S_non_file_name(text(data.c_str()), text("VMS"), full);
    ASSERT_EQ(kelb_test::queued_warning_count(), 1);
    EXPECT_EQ(std::string(kelb_test::queued_warning_text(0)), "Unexpected fs.type (VMS)");
    kelb_test::clear_queued_warnings();
    full->value.Long[0] = 1;
    EXPECT_EQ(string_of(S_non_file_name(text(data.c_str()), text("unknown"), full)), data + "/___nonfi");
    struct {
        s_object *directory, *type, *full;
        const char *message;
    } cases[] = {
        {ints({1}), text("LINUX"), full, "First argument to S_non_file_name must be a character vector of length 1"},
        {text("d"), chr({"a", "b"}), full, "Second argument to S_non_file_name must be a character vector of length 1"},
        {text("d"), text("LINUX"), ints({1}), "Third argument to S_non_file_name must be a logical vector of length 1"},
    };
    for (const auto &c : cases) EXPECT_EQ(error_of(ev, [&] { S_non_file_name(c.directory, c.type, c.full); }), c.message);
}

TEST_F(CEntriesTest, ShellVariablesInNamesAndTheMessageBox) {
    ::setenv("KELB_DB_TEST_VAR", "value", 1);
    struct {
        const char *text, *expected;
    } cases[] = {
        {"plain", "plain"},
        {"$KELB_DB_TEST_VAR/a", "value/a"},
        {"${KELB_DB_TEST_VAR}b", "valueb"},
        {"${KELB_DB_TEST_VAR", "${KELB_DB_TEST_VAR"},
        {"a$/b", "a$/b"},
        {"$KELB_DB_TEST_UNSET_VAR.", "."},
    };
    for (const auto &c : cases) EXPECT_STREQ(name_from_shell(c.text, ev), c.expected) << c.text;
    ::unsetenv("KELB_DB_TEST_VAR");
    kelb_test::clear_queued_warnings();
    S_message_box(text("careful"), text("title"), ints({0}), ints({0}));
    ASSERT_EQ(kelb_test::queued_warning_count(), 1);
    EXPECT_EQ(std::string(kelb_test::queued_warning_text(0)), "careful");
    kelb_test::clear_queued_warnings();
    EXPECT_EQ(error_of(ev, [&] { S_message_box(text("stop"), text("title"), ints({0}), ints({1})); }), "stop");
    S_message_box(text("quiet"), text("title"), ints({0}), ints({2}));
    EXPECT_EQ(kelb_test::queued_warning_count(), 0);
}

// The listing codes of S_dictionary on the working chapter.
TEST_F(CEntriesTest, DictionaryCodes) {
    struct {
        long code;
        std::vector<s_object *> args;
        const char *answer;  // the one string answered, or the error
    } cases[] = {
        {1, {ints({1}), ints({0})}, "directory"},
        {3, {ints({1}), ints({0})}, "modified"},
        {4, {ints({1}), ints({0})}, "w"},
        {10, {ints({1}), ints({0})}, ""},  // the path, checked below
        {1, {ints({7}), ints({0})}, "can't interpret argument as an attached database"},
        {4, {ints({1}), ints({2})}, "Invalid database purpose 2. Help-type databases are not supported in VEXAL."},
        {4, {ints({1}), ints({9})}, "Invalid database purpose 9"},
        {4, {ints({1})}, "Got 1 args, needed at least 2"},
        {8, {ints({1}), ints({0})}, "new position in search list must be >= 1: got 0"},
        {30, {ints({1})}, "internal code 30 invalid for S_dictionary"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        ev->internal_index = c.code;
        s_object *got = nullptr;
        std::string problem = error_of(ev, [&] { got = S_dictionary(nullptr, list(c.args), ev); });
        if (problem != "(no error)") {
            EXPECT_EQ(problem, c.answer);
        } else if (c.code == 10) {
            EXPECT_EQ(string_of(got), data);
        } else {
            EXPECT_EQ(string_of(got), c.answer);
        }
    }
    // The object names, the attribute "names", and the search position.
    ev->internal_index = 5;
    s_object *names = S_dictionary(nullptr, list({ints({1}), ints({0})}), ev);
    ASSERT_EQ(names->mode, S_MODE_CHAR);
    std::vector<std::string> listed(names->value.String, names->value.String + names->length);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Upper", "x"}));
    ev->internal_index = 2;
    EXPECT_EQ(S_dictionary(nullptr, list({text("names"), ints({1}), ints({0})}), ev)->length, 2);
    EXPECT_EQ(S_dictionary(nullptr, list({text("other"), ints({1}), ints({0})}), ev), blt_in_NULL);
    ev->internal_index = 6;
    EXPECT_EQ(S_dictionary(nullptr, list({text("w"), ints({0})}), ev)->value.Long[0], 1);
    ev->internal_index = 0;
    // The counts and purposes the front end asks for.
    // The last position counts too (x and Upper); past it there is nothing.
    EXPECT_EQ(S_db_count(1, 0), 2);
    EXPECT_EQ(S_db_count(1, 1), 0);
    EXPECT_EQ(S_db_count(1, 5), 0);
    EXPECT_EQ(S_db_count(2, 0), 0);
    EXPECT_EQ(S_db_purpose(work), 0);
    EXPECT_EQ(S_db_purpose(-7), 8);
    int32_t state = 1, previous = -1;
    S_NotificationState(&previous, &state);
    EXPECT_EQ(previous, 0);
    S_NotificationState(&previous, nullptr);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(SNotifyGetNDatabase(), 1);
    state = 0;
    S_NotificationState(nullptr, &state);
    // The directory listing entry takes one directory name, and lists the
    // files that can be objects' own.
    EXPECT_EQ(string_of(s_dbobjects_directory(text(data.c_str()))), "x");
    EXPECT_EQ(error_of(ev, [&] { s_dbobjects_directory(ints({1})); }),
              "Non-character data passed to db:s_dbobjects_directory() (mode=integer,class=integer)");
    EXPECT_EQ(error_of(ev, [&] { s_dbobjects_directory(chr({"a", "b"})); }),
              "directory argument to db:s_dbobjects_directory() must be of length 1 (not 2)");
}

// The codes of S_dictionary that change things: the status word and moves
// on the search list.
TEST_F(CEntriesTest, DictionaryCodesThatChangeThings) {
    EXPECT_EQ(string_of(dictionary(20, {ints({1}), text("")})), "modified");
    EXPECT_EQ(string_of(dictionary(20, {ints({1}), text("unmod")})), "unmod");
    EXPECT_EQ(db_at(work)->status, DB_READWRITE);
    EXPECT_EQ(string_of(dictionary(20, {ints({1}), text("read")})), "read");
    EXPECT_EQ(db_at(work)->status, DB_READ);
    EXPECT_EQ(error_of(ev, [&] { dictionary(20, {ints({1}), text("sideways")}); }), "Invalid status, \"sideways\"");
    ev->internal_index = 0;
    dictionary(20, {ints({1}), text("readwrite")});
    // A database put on the list by its number, and moved to the front.
    long pair[2] = {set_new_db(nullptr, "t", DB_REGULAR, db_slot_count(), nullptr, 0, ev), DB_NONE};
    insert_search_index(1, pair, ev);
    ASSERT_EQ(ev->n_search, 2);
    db_at(pair[0])->status = DB_READ;
    EXPECT_EQ(error_of(ev, [&] { dictionary(8, {ints({1}), ints({2})}); }),
              "Cannot move database 1, w, to position 2 since the database in position 2, t, is read only and "
              "cannot be the working database.");
    ev->internal_index = 0;
    db_at(pair[0])->status = DB_READWRITE;
    dictionary(8, {text("t"), ints({1})});
    EXPECT_EQ(search_regular_db(0, ev), pair[0]);
    EXPECT_EQ(search_regular_db(1, ev), work);
}

// The attributes of a database's attached object: set through code 18,
// which answers the attached object, not the value stored, and read back
// through code 2; the names, and the values of the attributes with rules,
// are checked as attr() checks them, with its messages.
TEST_F(CEntriesTest, AttributesOfTheAttachedObject) {
    auto set = [&](s_object *which, s_object *value) { return dictionary(18, {which, ints({1}), value}); };
    auto get = [&](const char *which) { return dictionary(2, {text(which), ints({1}), ints({0})}); };
    // The attached object (the chapter's path) has no attributes yet.
    EXPECT_EQ(get("note"), blt_in_NULL);
    EXPECT_EQ(set(text("note"), text("hello")), db_at(work)->attached);
    EXPECT_EQ(string_of(get("note")), "hello");
    // A name that is not a string is read as its text; another attribute
    // leaves the first in place.
    set(num({7}), text("seven"));
    EXPECT_EQ(string_of(get("7")), "seven");
    EXPECT_EQ(string_of(get("note")), "hello");
    // The attached object is a structure now; its classes are named for it.
    EXPECT_EQ(string_of(get("class")), "structure");

    struct {
        s_object *which, *value;
        const char *message;
    } refused[] = {
        {chr({"a", "b"}), text("v"), "Exactly one attribute must be specified"},
        {text(".Data"), text("v"), "No attribute name"},
        {text("tsp"), num({1, 2}), "Need three values for time-series parameters"},
        {text("tsp"), num({1, 5, 1}), "Length of data is 1; time-series parameters imply 5"},
        {text("levels"), chr({"a", "a"}), "duplicated levels in the replacement value: a"},
        {text("mode"), chr({"a", "b"}), "Replacement mode not character string"},
        {text("mode"), text("nonsense"), "Unknown replacement mode: \"nonsense\""},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(error_of(ev, [&] { set(c.which, c.value); }), c.message);
        ev->internal_index = 0;
    }
    // NULL deletes.
    set(text("note"), blt_in_NULL);
    EXPECT_EQ(get("note"), blt_in_NULL);
    EXPECT_EQ(string_of(get("7")), "seven");
    // The rules that take the value: the time-series parameters of the one
    // path, and the mode, which is the path's.
    set(text("tsp"), num({3, 3, 1}));
    s_object *tsp = get("tsp");
    ASSERT_EQ(tsp->mode, S_MODE_DOUBLE);
    EXPECT_EQ(std::vector<double>(tsp->value.Double, tsp->value.Double + tsp->length), (std::vector<double>{3, 3, 1}));
    EXPECT_EQ(string_of(get("mode")), "character");
}

// Maps of a stream's file made by hand, and the definitions kept by the
// address of their values.
TEST_F(CEntriesTest, MapsOfAStreamAndDefinitionsByAddress) {
    EXPECT_EQ(error_of(ev, [&] { s_map_data(nullptr, S_MODE_DOUBLE, 4, nullptr, ev); }),
              "Null file pointer given to s_map_data");
    std::string file = data + "/x";
    S_newio_stream *stream = S_newio_fopen(file.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    set_open_file(stream);
    EXPECT_EQ(error_of(ev, [&] { s_map_data(stream, S_MODE_LIST, 4, file.c_str(), ev); }),
              "Only atomic modes can be mapped to files, not \"list\"");
    s_object *mapped = s_map_data(stream, S_MODE_RAW, 8, file.c_str(), ev);
    ASSERT_NE(mapped, nullptr);
    EXPECT_NE(mapped->map, nullptr);
    EXPECT_EQ(std::memcmp(mapped->value.Ptr, "\0S V4-M\3", 8), 0);  // the map closes the stream when it goes

    // A definition from the working chapter's frame, and one of the constants.
    s_object *f = num({1});
    name_table *formals = name_table_alloc(4, 2.5, CONSTANT_FRAME, ev);
    put_f_def_in_table(f, nullptr, nullptr, formals, db_at(work)->frame, ev);
    EXPECT_EQ(get_f_def_table(f, ev), formals);
    name_table *again = name_table_alloc(4, 2.5, CONSTANT_FRAME, ev);
    put_f_def_in_table(f, nullptr, nullptr, again, CONSTANT_FRAME, ev);
    EXPECT_EQ(get_f_def_table(f, ev), again);
    // A frame no database has is not entered.
    s_object *g = num({2});
    put_f_def_in_table(g, nullptr, nullptr, formals, 987654, ev);
    EXPECT_EQ(get_f_def_table(g, ev), nullptr);
    expand_f_tableCleanup(ev);
    EXPECT_EQ(get_f_def_table(f, ev), nullptr);
    name_tableDelete(formals, ev);
    name_tableDelete(again, ev);
}

// The checks of the masked-names entry.
TEST_F(CEntriesTest, MaskedNamesChecksItsArguments) {
    s_object *flag = alcvec(S_MODE_LGL, 1, ev);
    struct {
        std::vector<s_object *> args;
        const char *message;
    } cases[] = {
        {{ints({1})}, ".Internal to S_masked needs 2 or 3 args, got 1"},
        {{ints({5}), ints({0})}, "Need a number between -1 and 1; got 4"},
        {{text("nosuch"), ints({0})}, "'nosuch' is not the name of an attached database"},
        {{flag, ints({0})}, "first argument should be mode numeric or character, got mode logical"},
        {{ints({1}), ints({2})}, "internal errror: bad purpose (2)"},
        {{text("w"), ints({0}), flag}, "(no error)"},
    };
    for (const auto &c : cases) EXPECT_EQ(error_of(ev, [&] { S_masked(nullptr, list(c.args), ev); }), c.message);
}

}  // namespace
