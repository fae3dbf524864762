// The helpers the import and export code shares: the names of the S column
// types, the date and time formats a dataset or the options give, the
// file-type lookups by code, case-blind texts, and slots of the open-dataset
// table asked for directly.
#include "data/import/data_handles.h"
#include "data/import/dataset.h"
#include "data/import/file_types.h"
#include "data/import/string_hash.h"
#include "data/transfer/transfer.h"
#include "layer_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// These tests check small lookup and text helpers one at a time, with most of the expected results
// in short literal lists. The last one goes further: it opens datasets, compares their table slots
// with the numbers their handles give, then closes everything and asks again. The fixture adds
// nothing of its own to the shared base, whose ev is used to create datasets and to catch errors.
class SharedHelpers : public kelb_test::LayerTest {};

TEST_F(SharedHelpers, ColumnTypeNames) {
    // Two codes, 103 and 105, share the name "factor". Code 8 lies between known ones and still
    // gets the fallback name, as 0 does.
    struct {
        int code;
        const char *name;
    } table[] = {{1, "logical"},   {2, "integer"},   {3, "single"},   {4, "double"},
                 {5, "character"}, {6, "list"},      {7, "complex"},  {9, "raw"},
                 {21, "structure"}, {102, "timeDate"}, {103, "factor"}, {105, "factor"},
                 {104, "double (value label)"},        {8, "unknown or user-defined column type"},
                 {0, "unknown or user-defined column type"}};
    for (const auto &c : table) EXPECT_STREQ(STQV_SColTypeNameFromSColType(c.code), c.name) << c.code;
}

TEST_F(SharedHelpers, StringCopies) {
    EXPECT_STREQ(STQV_StrDup(nullptr), "");
    EXPECT_STREQ(STQV_StrDup("abc"), "abc");
    // Unlike STQV_StrDup, which turns null into an empty text, this one gives null for both null
    // and empty input. A real copy belongs to the caller and goes back through st_free.
    EXPECT_EQ(STQV_SafeStrDup(nullptr), nullptr);
    EXPECT_EQ(STQV_SafeStrDup(""), nullptr);
    char *copy = STQV_SafeStrDup("xy");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "xy");
    st_free(copy);
}

TEST_F(SharedHelpers, TheDatasetsOwnDateFormatsWin) {
    st_dataset *ds = STQV_CreateDataset(0, ev);
    ds->pszTimeImportFormat = "%d.%m.%Y";
    ds->pszTimeExportFormat = "%Y-%02m-%02d";
    // Selector 0 takes the import format; 1 and 2 both take the export format.
    EXPECT_EQ(STQV_GetTimeDateFormat(0, ds), "%d.%m.%Y");
    EXPECT_EQ(STQV_GetTimeDateFormat(1, ds), "%Y-%02m-%02d");
    EXPECT_EQ(STQV_GetTimeDateFormat(2, ds), "%Y-%02m-%02d");
    STQV_CloseDataset(ds);
    // The layers of the tests have no .Options: no format at all.
    EXPECT_EQ(STQV_GetTimeDateFormat(0, nullptr), "");
}

TEST_F(SharedHelpers, FileTypesByCode) {
    char buffer[64];
    // The result is the row in the type table, not the code: code 6 stands in row 5.
    EXPECT_EQ(STQV_GetFileTypeTagForCode(buffer, sizeof buffer, 6), 5);
    EXPECT_STREQ(buffer, "dbase");
    EXPECT_EQ(STQV_GetFileTypeDescForCode(buffer, sizeof buffer, 6), 5);
    EXPECT_STREQ(buffer, "dBASE file");
    // The first row of a code: delimited ASCII is row 0.
    EXPECT_EQ(STQV_GetFileTypeDescForCode(buffer, sizeof buffer, 18), 0);
    EXPECT_STREQ(buffer, "ASCII file - whitespace delim");
    // Four bytes hold three letters and the terminator, so the tag is cut to "odb" while the row
    // is still returned.
    EXPECT_EQ(STQV_GetFileTypeTagForCode(buffer, 4, 24), 18);
    EXPECT_STREQ(buffer, "odb");
    EXPECT_EQ(STQV_GetFileTypeTagForCode(buffer, sizeof buffer, 99), -1);
    EXPECT_EQ(STQV_GetFileTypeTagForCode(buffer, 0, 6), -1);
    EXPECT_EQ(STQV_GetFileTypeDescForCode(nullptr, 10, 6), -1);
}

TEST_F(SharedHelpers, CaseBlindTexts) {
    // An array rather than a literal, because strupr changes the text in place.
    char text[] = "Excel 4.0 xls";
    EXPECT_STREQ(strupr(text), "EXCEL 4.0 XLS");
    EXPECT_EQ(strupr(nullptr), nullptr);
    EXPECT_EQ(strcmpi("ODBC", "odbc"), 0);
    // Case decides nothing here: by plain bytes "c" (99) would come after "D" (68) and turn the
    // result round.
    EXPECT_LT(strcmpi("abc", "ABD"), 0);
    EXPECT_GT(strcmpi("abcd", "ABC"), 0);
}

TEST_F(SharedHelpers, SlotsAskedForDirectly) {
    // No dataset is open yet, so each of these slots has to raise the error.
    for (int slot : {-1, 0, 255, 256})
        EXPECT_EQ(kelb_test::error_of(ev, [&] { STDH_GetDataSetFromHandle(slot); }), "Invalid file handle") << slot;
    st_dataset *ds = STQV_CreateDataset(0, ev);
    const int slot = STDH_GetNextHandle(ds);
    EXPECT_EQ(STDH_GetDataSetFromHandle(slot), ds);
    s_object *handle = MakeSDataHandle(STQV_CreateDataset(0, ev));
    int32_t info[2] = {-7, -7};
    ASSERT_TRUE(STDH_GetInfoFromSHandle(handle, 1, 0, info));
    // The first dataset took slot, so the handle's dataset sits in the next one.
    EXPECT_EQ(info[0], slot + 1);
    EXPECT_EQ(STDH_GetDataHandleFromSHandle(handle, -1, 0), slot + 1);
    // Passing 0 demands a dataset opened for writing, which this one is not; -1 above asked
    // without that demand.
    EXPECT_EQ(kelb_test::error_of(ev, [&] { STDH_GetDataHandleFromSHandle(handle, 0, 0); }),
              "The file  was not opened for write.");
    // The handle object outlives its dataset. Afterwards the lookups report false and -1 instead
    // of raising an error.
    STQV_CloseAllDatasets();
    EXPECT_FALSE(STDH_GetInfoFromSHandle(handle, 1, 0, info));
    EXPECT_EQ(STDH_GetDataHandleFromSHandle(handle, 1, 0), -1);
}

}  // namespace
