// Declarations made for their caller alone: the one declaration goes into
// the caller's record and no table, quietly, and what is wrong with it is
// an error or a refusal.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "layer_fixture.h"
#include "ffi/dll_declarations.h"
#include "ffi/load_table.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;
using kelb_test::warning_of;

extern "C" void win_issymbol(char **names, int32_t *count, int32_t *results);

class DllDeclarations : public kelb_test::LayerTest {
  protected:
    void TearDown() override {
        DLL_Unload(nullptr, nullptr);
        LayerTest::TearDown();
    }
    s_object *texts(std::initializer_list<const char *> values, const char *name = nullptr) {
        s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(values.size()), ev);
        long i = 0;
        for (const char *t : values) v->value.String[i++] = c_s_cpy(t, ev);
        if (name) v->name = make_name(name, ev)->value.Char;
        return v;
    }
    bool in_table(const char *name) {
        char *names[1] = {const_cast<char *>(name)};
        int32_t one = 1, found = 0;
        win_issymbol(names, &one, &found);
        return found != 0;
    }
};

// The table keeps a library under its name in lower case, whatever the
// case of the folders of the checkout.
std::string library_key(const char *path) {
    std::string key = path;
    for (char &c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

TEST_F(DllDeclarations, TemporaryDeclarationGoesToTheCallersRecord) {
    dll_temporary_function f;
    EXPECT_EQ(warning_of(ev, [&] { EXPECT_EQ(DLL_Load(KELB_TEST_LIB_C, texts({"ff_scale"}), nullptr, 0, ev, &f), 1); }),
              "(no error)");
    EXPECT_TRUE(f.declared);
    EXPECT_EQ(f.name, "ff_scale");
    EXPECT_EQ(f.symbol, "ff_scale");
    EXPECT_FALSE(in_table("ff_scale"));

    // Named: the record takes the name; the library is known now.
    dll_temporary_function g;
    EXPECT_EQ(DLL_Load(KELB_TEST_LIB_C, texts({"ff_which"}, "ff_which"), nullptr, 0, ev, &g), 0);
    EXPECT_EQ(g.name, "ff_which");

    // A symbol the library lacks is refused without a word; so is an
    // unnamed ordinal, under the name the record holds.
    dll_temporary_function h;
    h.name = "kept";
    EXPECT_EQ(warning_of(ev, [&] { EXPECT_EQ(DLL_Load(KELB_TEST_LIB_C, texts({"nope"}), nullptr, 0, ev, &h), -1); }),
              "(no error)");
    EXPECT_FALSE(h.declared);
    s_object *ordinal = alcvec(S_MODE_INT, 1, ev);
    ordinal->value.Long[0] = 3;
    h.name = "kept";
    EXPECT_EQ(DLL_Load(KELB_TEST_LIB_C, ordinal, nullptr, 0, ev, &h), -1);
    EXPECT_EQ(h.name, "kept");

    EXPECT_EQ(error_of(ev, [&] { DLL_Load(KELB_TEST_LIB_C, texts({"a", "b"}), nullptr, 0, ev, &h); }),
              "Internal error, must be 1 temporary function declaration");
    s_object *list = alcvec(S_MODE_LIST, 1, ev);
    list->value.tree[0] = texts({"ff_scale"});
    EXPECT_EQ(error_of(ev, [&] { DLL_Load(KELB_TEST_LIB_C, list, nullptr, 0, ev, &h); }),
              "Internal error, invalid temporary function declaration");
}

TEST_F(DllDeclarations, FreshLibraryGoesWhenTheTemporaryDeclarationFails) {
    dll_temporary_function f;
    EXPECT_EQ(DLL_Load(KELB_TEST_LIB_C, texts({"nope"}), nullptr, 0, ev, &f), -1);
    // Closed again: its routines are gone, and the next load finds it new.
    EXPECT_EQ(get_entry("ff_scale", nullptr), nullptr);
    s_object *keep_nothing = alcvec(S_MODE_LIST, 0, ev);
    EXPECT_EQ(DLL_Load(KELB_TEST_LIB_C, keep_nothing, nullptr, 16, ev), 1);
    EXPECT_NE(get_entry("ff_scale", nullptr), nullptr);
}

TEST_F(DllDeclarations, DeclaredFunctionsAreFoundAndDescribed) {
    EXPECT_EQ(DLL_DeclareFun("ff_scale", "ff_scale", KELB_TEST_LIB_C, "stdcall", ev), 1);
    EXPECT_EQ(DLL_DeclareFun("ff_which", "", KELB_TEST_LIB_C, nullptr, ev), 0);
    const std::string lib = library_key(KELB_TEST_LIB_C);
    const dll_function *f = DLL_GetFunInfo("ff_scale");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->declaration.library, lib);
    EXPECT_EQ(DLL_GetFunInfo("FF_SCALE"), nullptr);  // S names keep their case
    EXPECT_EQ(DLL_GetFunInfo(nullptr), nullptr);
    struct {
        int code;
        std::string text;
    } cases[] = {
        {1, "DLL '" + lib + "' for symbol 'ff_scale'"},
        {2, "symbol 'ff_scale' in DLL '" + lib + "'"},
        {3, "entry 'ff_scale' in DLL '" + lib + "'"},
    };
    for (auto &c : cases) EXPECT_EQ(DLL_DeclString(c.code, f), c.text) << c.code;
    dll_function by_ordinal{"g", {"my.dll", "", 7, 2, 0, -1}};
    EXPECT_STREQ(DLL_DeclString(3, &by_ordinal), "entry (#7) in DLL 'my.dll'");

    std::string upper = lib;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const dll_library *l = DLL_GetLibInfo(nullptr, upper.c_str());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->name, lib);
    EXPECT_EQ(DLL_GetLibInfo(KELB_TEST_LIB_C, nullptr), l);
    EXPECT_EQ(DLL_GetLibInfo(KELB_TEST_LIB_C2, upper.c_str()), nullptr);  // another module
    EXPECT_EQ(DLL_GetLibInfo(nullptr, nullptr), nullptr);
}

TEST_F(DllDeclarations, WalksEndAndStartAgain) {
    EXPECT_EQ(DLL_EnumLibList(1), nullptr);  // no table yet
    DLL_DeclareFun("ff_scale", "ff_scale", KELB_TEST_LIB_C, "stdcall", ev);
    DLL_DeclareFun("ff_which", "ff_which", KELB_TEST_LIB_C, "stdcall", ev);
    std::string walked;
    for (const dll_function *f = DLL_EnumFunList(1, nullptr); f; f = DLL_EnumFunList(0, nullptr))
        walked += f->name + ";";
    EXPECT_EQ(walked, "ff_scale;ff_which;");
    // After the end the next step begins at the first record again.
    const dll_function *again = DLL_EnumFunList(0, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name, "ff_scale");
    EXPECT_EQ(DLL_EnumFunList(1, "other.dll"), nullptr);
    EXPECT_NE(DLL_EnumFunList(1, KELB_TEST_LIB_C), nullptr);
    const dll_library *l = DLL_EnumLibList(1);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->name, library_key(KELB_TEST_LIB_C));
    EXPECT_EQ(DLL_EnumLibList(0), nullptr);
    EXPECT_EQ(DLL_EnumLibList(0), l);
}

}  // namespace
