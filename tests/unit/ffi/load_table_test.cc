// The load table: symbol decoration, the order of the library search, the
// cache and what closing a library takes out of it, and the rule that a
// library answers only for the symbols it defines itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unordered_set>
#include <utility>

#include "db/db.h"
#include "ffi/entry_points.h"
#include "ffi/libraries.h"
#include "ffi/load_table.h"
#include "layer_fixture.h"
#include "ffi_test_libs.h"

namespace {

using kelb_test::OpenedTestLibrary;

class LoadTableTest : public kelb_test::LayerTest {};

TEST_F(LoadTableTest, DecoratesNamesForEachLanguage) {
    struct Case {
        std::string made, expected;
    } cases[] = {
        {c_symbol("S_paste", ev), "S_paste"},   {ftn_symbol("dqrdc", ev), "dqrdc_"},
        {ftn_symbol("DQRDC", ev), "DQRDC_"},    {old_s_symbol("barplot", ev), "zbarpl_"},
        {old_s_symbol("axes", ev), "zaxes_"},   {old_s_symbol("", ev), "z_"},
        {ftn_symbol("", ev), "_"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.made, c.expected);
}

int pair_one() { return 1; }
int pair_two() { return 2; }

TEST(LoadTable, PairListsEnterNewNamesOnly) {
    const char *fresh = "lt_pair_fresh", *kept = "lt_pair_kept";
    const load_pair first[] = {{kept, reinterpret_cast<void *>(&pair_one)}, {nullptr, nullptr}};
    do_l_hash(first);
    const load_pair second[] = {{fresh, reinterpret_cast<void *>(&pair_two)},
                                {kept, reinterpret_cast<void *>(&pair_two)},
                                {"lt_pair_after_end", nullptr},
                                {"lt_pair_never", reinterpret_cast<void *>(&pair_two)}};
    do_l_hash(second);
    EXPECT_EQ(get_entry(kept, nullptr), reinterpret_cast<void *>(&pair_one));
    EXPECT_EQ(get_entry(fresh, nullptr), reinterpret_cast<void *>(&pair_two));
    EXPECT_FALSE(load_table_has("lt_pair_never"));
    // A list whose first pair has no address enters nothing.
    const load_pair empty[] = {{"lt_pair_none", nullptr}, {"lt_pair_none2", reinterpret_cast<void *>(&pair_two)}};
    do_l_hash(empty);
    do_l_hash(nullptr);
    init_load();
    init_load();
    EXPECT_FALSE(load_table_has("lt_pair_none2"));
    std::unordered_set<std::string> from_here{fresh, kept};
    dl_unhash(from_here);
    EXPECT_TRUE(from_here.empty());
    EXPECT_FALSE(load_table_has(fresh));
    EXPECT_FALSE(load_table_has(kept));
}

TEST(LoadTable, ProcessSymbolsOutsideTheEngineAreNotCallable) {
    // The test library links the C and maths libraries: their routines are
    // found by dlsym through it, but it does not define them.
    OpenedTestLibrary lib(KELB_TEST_LIB_C);
    for (const char *symbol : {"exit", "system", "fesetround", "malloc", "main", "nope"}) {
        EXPECT_EQ(get_entry(symbol, nullptr), nullptr) << symbol;
        EXPECT_FALSE(load_table_has(symbol)) << symbol;
    }
    EXPECT_NE(get_entry("ff_scale", nullptr), nullptr);
    EXPECT_TRUE(load_table_has("ff_scale"));
}

TEST(LoadTable, NewestLibraryFirstAndTheCacheUntilClosed) {
    using which_fn = int (*)();
    auto which = [] {
        void *a = get_entry("ff_which", nullptr);
        return a ? reinterpret_cast<which_fn>(a)() : 0;
    };
    OpenedTestLibrary first(KELB_TEST_LIB_C);
    EXPECT_EQ(which(), 1);
    // A symbol already cached keeps its address when a newer library
    // defines it too.
    OpenedTestLibrary second(KELB_TEST_LIB_C2);
    EXPECT_EQ(which(), 1);
    EXPECT_EQ(get_entry("ff_scale", nullptr), symbol_defined_in(first.handle(), "ff_scale"));
    first.close();
    EXPECT_FALSE(load_table_has("ff_scale"));
    EXPECT_EQ(get_entry("ff_scale", nullptr), nullptr);
    EXPECT_EQ(which(), 2);
    EXPECT_NE(get_entry("ff_only_second", nullptr), nullptr);
    second.close();
    EXPECT_EQ(which(), 0);
    EXPECT_FALSE(load_table_has("ff_which"));
}

TEST(LoadTable, OpeningAndClosingResetEntryPoints) {
    entry_point *record = s_entry_point_named("ff_which", ENTRY_C, nullptr);
    EXPECT_EQ(entry_address(record, nullptr), nullptr);
    {
        OpenedTestLibrary lib(KELB_TEST_LIB_C2);
        EXPECT_EQ(entry_address(record, nullptr), symbol_defined_in(lib.handle(), "ff_which"));
        EXPECT_NE(record->address, nullptr);
    }
    EXPECT_EQ(entry_address(record, nullptr), nullptr);
}

TEST(LoadTable, ListsALibraryOnceAndClosesOnlyListedOnes) {
    OpenedTestLibrary lib(KELB_TEST_LIB_C);
    EXPECT_FALSE(open_library_handle(lib.handle(), KELB_TEST_LIB_C));
    EXPECT_EQ(find_opened_library(KELB_TEST_LIB_C), lib.handle());
    int other = 0;
    EXPECT_FALSE(close_library_handle(&other));
    lib.close();
    EXPECT_EQ(find_opened_library(KELB_TEST_LIB_C), nullptr);
}

}  // namespace

namespace {

// A database directory with the test library beside it as "S.so".
class DatabaseLibrary : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        char pattern[] = "/tmp/kelb_dblib_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directory(root_ + "/.Data");
        std::filesystem::copy_file(KELB_TEST_LIB_C, root_ + "/S.so");
        std::filesystem::permissions(root_ + "/S.so", std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        std::filesystem::remove_all(root_);
        LayerTest::TearDown();
    }
    std::string root_;
};

TEST_F(DatabaseLibrary, LooksUpInItsOwnLibraryOnly) {
    opened_library *lib = dl_open_S_library((root_ + "/.Data/").c_str(), "*", ev);
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(dl_get_entry(lib, "ff_scale", ev), nullptr);
    EXPECT_EQ(dl_get_entry(lib, "malloc", ev), nullptr);  // only found through it
    EXPECT_FALSE(load_table_has("ff_scale"));             // not listed, not cached
    EXPECT_EQ(find_opened_library((root_ + "/S.so").c_str()), nullptr);
    dl_close_library(lib, ev);
    EXPECT_EQ(dl_open_S_library((root_ + "/nowhere/.Data").c_str(), "*", ev), nullptr);
}

// The chapter library the search below answers from, while it is open.
opened_library *searched_chapter = nullptr;
void *search_chapter(const char *symbol) {
    return searched_chapter ? dl_get_entry(searched_chapter, symbol, nullptr) : nullptr;
}

// A symbol the cache took from a chapter's library leaves it when that
// library closes, though the closing is the database layer's, and the
// entry points look their addresses up again.
TEST_F(DatabaseLibrary, TheCacheForgetsWhatAClosedChapterLibraryGave) {
    struct search_removed {
        ~search_removed() {
            set_database_library_search(nullptr);
            searched_chapter = nullptr;
        }
    } removed;
    searched_chapter = dl_open_S_library((root_ + "/.Data").c_str(), "*", ev);
    ASSERT_NE(searched_chapter, nullptr);
    set_database_library_search(search_chapter);
    void *address = get_entry("ff_scale", ev);
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(load_table_has("ff_scale"));
    entry_point *record = s_entry_point_named("ff_scale", ENTRY_C, ev);
    EXPECT_EQ(entry_address(record, ev), address);
    long generation = entry_registry_generation();

    opened_library *closing = std::exchange(searched_chapter, nullptr);
    dl_close_library(closing, ev);
    EXPECT_NE(entry_registry_generation(), generation);
    EXPECT_FALSE(load_table_has("ff_scale"));
    EXPECT_EQ(get_entry("ff_scale", ev), nullptr);
    EXPECT_EQ(entry_address(record, ev), nullptr);
}

TEST(LoadTable, MissingAbsolutePathOpensNothingSilently) {
    EXPECT_EQ(Unix_lib_open("/nonexistent/kelb/libnone.so", nullptr), nullptr);
    EXPECT_EQ(Unix_lib_open(nullptr, nullptr), nullptr);
    void *h = Unix_lib_open(KELB_TEST_LIB_C, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(symbol_defined_in(h, "ff_scale"), nullptr);
    dlclose(h);
}

}  // namespace
