// The load table: symbol decoration, the order of the library search, the
// cache and what closing a library takes out of it, and the rule that a
// library answers only for the symbols it defines itself.
#include <gtest/gtest.h>

#include <string>

#include "ffi/entry_points.h"
#include "ffi/load_table.h"
#include "ffi_test_libs.h"

namespace {

using kelb_test::OpenedTestLibrary;

TEST(LoadTable, DecoratesNamesForEachLanguage) {
    struct Case {
        std::string made, expected;
    } cases[] = {
        {c_symbol("S_paste"), "S_paste"},   {ftn_symbol("dqrdc"), "dqrdc_"},
        {ftn_symbol("DQRDC"), "DQRDC_"},    {old_s_symbol("barplot"), "zbarpl_"},
        {old_s_symbol("axes"), "zaxes_"},   {old_s_symbol(""), "z_"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.made, c.expected);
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
    EXPECT_EQ(opened_library_named(KELB_TEST_LIB_C), lib.handle());
    int other = 0;
    EXPECT_FALSE(close_library_handle(&other));
    lib.close();
    EXPECT_EQ(opened_library_named(KELB_TEST_LIB_C), nullptr);
}

}  // namespace
