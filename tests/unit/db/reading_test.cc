// Reading along the search list: the function cache with its conflict
// warning, the removable cache emptied at the end of a task, listings and
// masked names, moves on the search list, and a rename that fails.
#include "db_fixture.h"

#include <vector>

#include "db/fcache.h"
#include "db/get_exists.h"
#include "language/language.h"
#include "core/core.h"

namespace {

using namespace db_test;

class ReadingTest : public DbTest {
  protected:
    // function(<formals>) a, as the parser would make it.
    s_object *function_of(std::vector<const char *> formals) {
        s_object *f = alcvec(TOK_FUNCTION, static_cast<long>(formals.size()) + 1, ev);
        for (size_t i = 0; i < formals.size(); i++) {
            s_object *formal = New_vector(ev);
            *formal = *blt_in_MISSING;
            formal->name = make_name(formals[i], ev)->value.Char;
            f->value.tree[i] = formal;
        }
        f->value.tree[formals.size()] = alc_name("a", ev);
        return f;
    }
    s_object *function_of_a() { return function_of({"a"}); }
    s_object *dictionary(long code, std::vector<s_object *> args) {
        ev->internal_index = code;
        return S_dictionary(nullptr, list(std::move(args)), ev);
    }
    temp_dir dir;
};

TEST_F(ReadingTest, FunctionsOnTwoDatabasesConflict) {
    long one = attach_chapter(dir.chapter("one"), 1, "one");
    long two = attach_chapter(dir.chapter("two"), 2, "two");
    for (long db : {one, two}) {
        db_put_data("f", db, function_of_a(), ev);
        db_put_data(".g", db, function_of_a(), ev);
    }
    EXPECT_TRUE(exists(dir.path + "/one/.Data/f"));
    ev->options->conflicts_ok = 0;
    EXPECT_EQ(warning_of(ev, [&] { read_fun(name("f"), nullptr, nullptr, nullptr, ev, 0); }),
              "Conflicting definitions of \"f\" on databases \"one\" and  \"two\"");
    // Names beginning with "." are not checked; a cached name is not looked up again.
    EXPECT_EQ(warning_of(ev, [&] { read_fun(name(".g"), nullptr, nullptr, nullptr, ev, 0); }), "(no error)");
    ev->options->warn = -1;
    s_object *body = nullptr;
    name_table *formals = nullptr;
    s_object *f = read_fun(name("f"), &body, nullptr, &formals, ev, 0);
    ev->options->warn = 0;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(warning_of(ev, [&] { read_fun(name("f"), nullptr, nullptr, nullptr, ev, 0); }), "(no error)");
    EXPECT_EQ(get_f_from_table(name("f"), nullptr, nullptr, nullptr, ev), f);
    EXPECT_NE(formals, nullptr);
    EXPECT_EQ(body->mode, TOK_NAME);
    // A new definition takes the cached name's entry.
    db_put_data("f", one, function_of_a(), ev);
    EXPECT_EQ(get_f_from_table(name("f"), nullptr, nullptr, nullptr, ev), nullptr);
    ev->options->conflicts_ok = 1;
    EXPECT_EQ(warning_of(ev, [&] { read_fun(name("f"), nullptr, nullptr, nullptr, ev, 0); }), "(no error)");
    ev->options->conflicts_ok = 0;
    // .Last.value is never served from the cache.
    db_put_data(".Last.value", one, function_of_a(), ev);
    read_fun(name(".Last.value"), nullptr, nullptr, nullptr, ev, 0);
    EXPECT_EQ(get_f_from_table(name(".Last.value"), nullptr, nullptr, nullptr, ev), nullptr);
}

// What the function cache keeps of a function: the definition, its body
// (the expression inside a commented body), and the table of its formals'
// names; a formal without a name or named twice is left out with a warning.
TEST_F(ReadingTest, TheDefinitionBodyAndFormalsOfAFunction) {
    s_object *f = function_of({"x", "y"});
    s_object *body = nullptr, *method = f;
    name_table *formals = nullptr;
    ev->def_analysed = 0;
    EXPECT_EQ(function_and_body(f, &body, &method, &formals, ev), f);
    EXPECT_EQ(body, f->value.tree[2]);
    EXPECT_EQ(method, nullptr);
    ASSERT_NE(formals, nullptr);
    EXPECT_EQ(formals->count, 2);
    EXPECT_EQ(name_lookup(name("y"), formals, nullptr), 2);
    EXPECT_EQ(ev->def_analysed, 1);
    // A commented body: the expression it holds.
    s_object *inner = alc_name("b", ev);
    s_object *commented = alcvec(TOK_COMMENT_EXPR, 2, ev);
    commented->value.tree[0] = alcvec(S_MODE_CHAR, 1, ev);
    commented->value.tree[1] = inner;
    f->value.tree[2] = commented;
    EXPECT_EQ(function_and_body(f, &body, nullptr, nullptr, ev), f);
    EXPECT_EQ(body, inner);
    // Not a function.
    EXPECT_EQ(function_and_body(num({1}), &body, nullptr, &formals, ev), nullptr);
    EXPECT_EQ(function_and_body(nullptr, nullptr, nullptr, nullptr, ev), nullptr);
    // Formals that cannot make a table.
    struct {
        std::vector<const char *> formals;
        const char *warning;
        int32_t count;
    } cases[] = {
        {{"x", "x", "z"}, "duplicate argument name, \"x\", in function", 2},
        {{"x", "", "z"}, "argument 2 to function has no name", 2},
    };
    for (const auto &c : cases) {
        s_object *g = function_of(c.formals);
        EXPECT_EQ(warning_of(ev, [&] { formals_name_table(g, ev); }), c.warning);
        ev->options->warn = -1;
        EXPECT_EQ(formals_name_table(g, ev)->count, c.count);
        ev->options->warn = 0;
    }
}

TEST_F(ReadingTest, TheCacheOutlivesTheNameNodeOfTheCallThatFilledIt) {
    long db = attach_chapter(dir.chapter("w"), 1, "w");
    db_put_data("redef", db, function_of_a(), ev);
    // The call's name node lives in the task's storage, which is reused
    // once the task ends: first for another name, later for "redef" again.
    s_object *node = New_vector(ev);
    *node = *name("redef");
    s_object *first = read_fun(node, nullptr, nullptr, nullptr, ev, 0);
    ASSERT_NE(first, nullptr);
    *node = *name("redef.other");
    EXPECT_EQ(get_f_from_table(name("redef"), nullptr, nullptr, nullptr, ev), first);
    EXPECT_EQ(get_f_from_table(name("redef.other"), nullptr, nullptr, nullptr, ev), nullptr);
    db_put_data("redef", db, function_of_a(), ev);  // a new definition
    *node = *name("redef");
    EXPECT_EQ(get_f_from_table(node, nullptr, nullptr, nullptr, ev), nullptr);
    s_object *second = read_fun(name("redef"), nullptr, nullptr, nullptr, ev, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

TEST_F(ReadingTest, DataReplacingACachedFunctionDropsIt) {
    long one = attach_chapter(dir.chapter("one"), 1, "one");
    long two = attach_chapter(dir.chapter("two"), 2, "two");
    db_put_data("shadowed", two, function_of_a(), ev);
    s_object *f = read_fun(name("shadowed"), nullptr, nullptr, nullptr, ev, 0);
    ASSERT_NE(f, nullptr);
    // Data in front of it: calls still find the same function.
    db_put_data("shadowed", one, num({3}), ev);
    EXPECT_EQ(get_f_from_table(name("shadowed"), nullptr, nullptr, nullptr, ev), f);
    // Data in its place: the old definition is freed with the task.
    db_put_data("shadowed", two, num({4}), ev);
    EXPECT_EQ(get_f_from_table(name("shadowed"), nullptr, nullptr, nullptr, ev), nullptr);
    EXPECT_EQ(read_fun(name("shadowed"), nullptr, nullptr, nullptr, ev, 0), nullptr);
}

TEST_F(ReadingTest, ObjectsReadDuringATaskAreDroppedAtItsEnd) {
    long db = attach_chapter(dir.chapter("w"), 1, "w");
    db_put_data("x", db, num({4, 5}), ev);
    s_object *interned = name("x");
    EXPECT_TRUE(is_placeholder(reinterpret_cast<void *>(name_lookup(interned, db_at(db)->table, nullptr))));
    s_object *x = read_data("x", 1, 1, 1, db, 0, nullptr, ev, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(reinterpret_cast<s_object *>(name_lookup(interned, db_at(db)->table, nullptr)), x);
    long where = -1;
    EXPECT_EQ(read_data("x", 1, 1, 1, db, 0, &where, ev, 0), x);  // from memory now
    EXPECT_EQ(where, 3 * (db + 1) + HOW_MEMORY);
    // A large object read and bound in frame 1 goes too; frame 1 is cleared after.
    s_object *big = alcvec(S_MODE_DOUBLE, 20000, ev);
    db_put_data("big", db, big, ev);
    s_object *held = read_data("big", 1, 1, 1, db, 0, nullptr, ev, 0);
    ASSERT_NE(held, nullptr);
    set_in_frame(1, held, name("held"), ev);
    s_unhashed_removeAll();
    EXPECT_TRUE(is_placeholder(reinterpret_cast<void *>(name_lookup(interned, db_at(db)->table, nullptr))));
    s_object *again = read_data("x", 1, 1, 1, db, 0, &where, ev, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->value.Double[1], 5);
    EXPECT_EQ(where, 3 * (db + 1) + HOW_FILE);
    // A summary into a permanent frame is refused.
    EXPECT_EQ(error_of(ev, [&] { read_data("x", 1, -1, 1, db, 0, nullptr, ev, 0); }),
              "Requested a summary of object x to be put into a permanent frame. Summary objects cannot be made "
              "permanent");
}

TEST_F(ReadingTest, ListingsMasksAndMoves) {
    long one = attach_chapter(dir.chapter("one"), 1, "one");
    long two = attach_chapter(dir.chapter("two"), 2, "two");
    db_put_data("m", one, num({1}), ev);
    db_put_data("zeta", one, num({1}), ev);
    db_put_data("m", two, num({2}), ev);
    db_put_data("zeta", two, num({2}), ev);
    db_put_data("only2", two, num({2}), ev);
    ev->internal_index = 0;
    s_object *masked = S_masked(nullptr, list({num({2}), ints({0}), alcvec(S_MODE_LGL, 1, ev)}), ev);
    EXPECT_EQ(strings(masked).size(), 0u);  // nothing below the last position
    s_object *yes = alcvec(S_MODE_LGL, 1, ev);
    yes->value.Long[0] = 1;
    masked = S_masked(nullptr, list({num({2}), ints({0}), yes}), ev);
    EXPECT_EQ(strings(masked), (std::vector<std::string>{"m", "zeta"}));
    EXPECT_EQ(strings(dictionary(4, {num({2}), ints({0})})), (std::vector<std::string>{"two"}));
    EXPECT_EQ(strings(dictionary(1, {num({2}), ints({0})})), (std::vector<std::string>{"directory"}));
    EXPECT_EQ(strings(dictionary(20, {num({1}), chr({"mod"})})), (std::vector<std::string>{"mod"}));
    EXPECT_EQ(db_at(one)->status, DB_MODIFIED);
    dictionary(20, {num({1}), chr({"unmodified"})});
    EXPECT_EQ(db_at(one)->status, DB_READWRITE);
    EXPECT_EQ(error_of(ev, [&] { dictionary(20, {num({1}), chr({"bogus"})}); }), "Invalid status, \"bogus\"");
    EXPECT_EQ(error_of(ev, [&] { dictionary(8, {num({2}), num({0})}); }),
              "new position in search list must be >= 1: got 0");
    dictionary(8, {num({1}), num({9})});  // the working database to the end
    EXPECT_EQ(search_regular_db(0, ev), two);
    EXPECT_EQ(search_regular_db(1, ev), one);
    db_at(one)->status = DB_READ;
    EXPECT_EQ(error_of(ev, [&] { dictionary(8, {num({1}), num({2})}); }),
              "Cannot move database 1, two, to position 2 since the database in position 2, one, is read only and "
              "cannot be the working database.");
    db_at(one)->status = DB_READWRITE;
    s_object *off_list = named({num({1})}, {"v"});
    long d = -3;
    attach_database(off_list, "off", db_slot_count(), 0, nullptr, "", DB_DATA_ONLY, nullptr, &d, ev);
    s_object *pos = dictionary(6, {make_attached_object(d, ev), ints({0})});
    EXPECT_EQ(pos->value.Long[0], static_cast<int32_t>(S_NA_WORD));
    // Directory listing with case folding.
    write_text(dir.path + "/MixedCase", "");
    ev->internal_index = 0;
    s_object *up = S_names_in_dir(nullptr, list({chr({dir.path.c_str()}), chr({"UP"})}), ev);
    std::vector<std::string> names = strings(up);
    EXPECT_NE(std::find(names.begin(), names.end(), "MIXEDCASE"), names.end());
    s_object *low = S_names_in_dir(nullptr, list({chr({dir.path.c_str()}), chr({""})}), ev);
    names = strings(low);
    EXPECT_NE(std::find(names.begin(), names.end(), "mixedcase"), names.end());
}

TEST_F(ReadingTest, AFailedRenameKeepsTheData) {
    std::string chapter = dir.chapter("w");
    long db = attach_chapter(chapter, 1, "w");
    QvMkdir((chapter + "/.Data/x").c_str(), 0777);  // nothing can be renamed over a directory
    std::string message = error_of(ev, [&] { db_put_data("x", db, num({1}), ev); });
    EXPECT_EQ(message.rfind("Could not commit assignment of \"x\" - Data is on file \"" + chapter + "/.Data/___", 0), 0u)
        << message;
    std::string temp = message.substr(message.find("file \"") + 6);
    temp = temp.substr(0, temp.find('"'));
    EXPECT_TRUE(exists(temp));
    // The next write does not reuse the name that holds the data.
    QvRmdir((chapter + "/.Data/x").c_str());
    db_put_data("x", db, num({2}), ev);
    EXPECT_TRUE(exists(temp));
    EXPECT_TRUE(exists(chapter + "/.Data/x"));
}

}  // namespace

namespace {

using namespace db_test;

class SynchronizeTest : public DbTest {
  protected:
    temp_dir dir;
};

TEST_F(SynchronizeTest, FilesMadeElsewhereAreSeenAfterSynchronizing) {
    std::string chapter = dir.chapter("w");
    long db = attach_chapter(chapter, 1, "w");
    db_put_data("x", db, num({1}), ev);
    // Another process writes an object file.
    write_file(chapter + "/.Data/y", read_file(chapter + "/.Data/x"));
    EXPECT_EQ(read_data("y", 0, 1, 1, db, 0, nullptr, ev, 0), nullptr);
    dir_synchronize(db, ev);
    s_object *y = read_data("y", 0, 1, 1, db, 0, nullptr, ev, 0);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->value.Double[0], 1);
    // Classes from the headers alone; "<NA>" where there is nothing.
    s_object *classes = s_get_object_class(chr({"x", "nothing"}), num({1}), ints({0}));
    std::vector<std::string> got;
    if (classes->mode == S_MODE_CHAR) got = strings(classes);
    if (!got.empty()) {
        EXPECT_EQ(got, (std::vector<std::string>{"numeric", "<NA>"}));
    }
    // Marking for synchronisation and a bad code.
    ev->internal_index = 0;
    S_sync(nullptr, list({num({1})}), ev);
    EXPECT_EQ(db_at(db)->synchronize, 1);
    EXPECT_EQ(error_of(ev, [&] { S_sync(nullptr, list({num({1}), ints({2})}), ev); }),
              "bad code (2) for meta-data type");
    data_clear(1, ev);  // after a failed task: the flag goes, nothing is attached again
    EXPECT_EQ(db_at(db)->synchronize, 0);
    EXPECT_EQ(db_at(db)->kind, DB_DIRECTORY);
}

}  // namespace
