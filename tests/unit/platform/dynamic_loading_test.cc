// The dynamic-loading layer: the engine's flag spellings reach the native
// loader (a no-load open finds only a library already loaded), a failure
// leaves its reason once, an address is placed in the file it lies in, and
// a library answers for the symbols it defines, not for its dependencies'.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The mathematics library: linked into every test program, so loaded.
constexpr const char *loaded_library = "libm.so.6";

TEST(DynamicLoading, NoLoadFindsOnlyWhatIsLoaded) {
    void *m = QvDlOpen(loaded_library, qv_dl_now | qv_dl_noload);
    ASSERT_NE(m, nullptr) << QvDlError();
    EXPECT_NE(QvDlSym(m, "cos"), nullptr);
    EXPECT_EQ(QvDlSym(m, "no_such_symbol_anywhere"), nullptr);
    EXPECT_EQ(QvDlClose(m), 0);
    EXPECT_EQ(QvDlOpen("libkelb_never_built.so", qv_dl_now | qv_dl_noload), nullptr);
    EXPECT_NE(QvDlOpen(nullptr, qv_dl_lazy | qv_dl_global), nullptr);  // the program itself
}

TEST(DynamicLoading, AFailureIsReportedOnce) {
    QvDlError();  // nothing left from before
    EXPECT_EQ(QvDlOpen("/nonexistent/libnone.so", qv_dl_now), nullptr);
    const char *why = QvDlError();
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("/nonexistent/libnone.so"), std::string::npos) << why;
    EXPECT_EQ(QvDlError(), nullptr);
}

TEST(DynamicLoading, AnAddressLiesInItsLibrary) {
    void *m = QvDlOpen(loaded_library, qv_dl_now | qv_dl_noload);
    ASSERT_NE(m, nullptr);
    qv_dl_place place;
    ASSERT_TRUE(QvDlAddress(QvDlSym(m, "cos"), &place));
    ASSERT_NE(place.file, nullptr);
    EXPECT_NE(std::string(place.file).find("libm"), std::string::npos) << place.file;
    EXPECT_EQ(place.base, QvDlHandleBase(m));
    // The program's own code lies elsewhere.
    qv_dl_place here;
    ASSERT_TRUE(QvDlAddress(reinterpret_cast<const void *>(&QvDlAddress), &here));
    EXPECT_NE(here.base, place.base);
    QvDlClose(m);
}

// The mathematics library defines cos; malloc is found through it (it
// depends on the C library) but it does not define it.
TEST(DynamicLoading, ALibraryDefinesOnlyItsOwnSymbols) {
    void *m = QvDlOpen(loaded_library, qv_dl_now | qv_dl_noload);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(QvDlSym(m, "malloc"), nullptr);
    EXPECT_EQ(QvDlSymDefined(m, "cos"), QvDlSym(m, "cos"));
    EXPECT_EQ(QvDlSymDefined(m, "malloc"), nullptr);
    EXPECT_EQ(QvDlSymDefined(m, "no_such_symbol_anywhere"), nullptr);
    EXPECT_EQ(QvDlSymDefined(m, nullptr), nullptr);
    EXPECT_EQ(QvDlSymDefined(nullptr, "cos"), nullptr);
    QvDlClose(m);
}

}  // namespace
