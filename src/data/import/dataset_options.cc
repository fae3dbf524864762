// The settings a dataset hands to the data-transfer layer before its
// source or destination opens: text-file settings for reading and writing,
// worksheet page and ranges, labelled values, the sampling seed and
// appending to database tables, each call traced; and the delimiter code
// of a user's delimiter text.
#include "data/import/dataset_options.h"

#include <string>

#include "data/import/dataset.h"
#include "data/import/file_types.h"
#include "data/import/trace.h"
#include "data/import/writing.h"
#include "data/transfer/transfer.h"

namespace {

// The layer's options by number, as the trace names them.
enum : int {
    kOptCombineDelimiters = 11,
    kOptRandSeed = 16,
    kOptAppendToTables = 75,
    kOptLabelsAsNumbers = 2,
    kOptMinRow = 65,
    kOptMaxRow = 66,
    kOptLogLevel = 73,
    kOptLogFile = 74,
};

void set_option(const st_dataset *ds, int option, const char *name, int value) {
    ST_SetOption(ds->h, option, value, nullptr);
    STQV_Trace(ds, "ST_SetOption(%d, %s=%d, %d, NULL)\r\n", ds->h, name, option, value);
}

#define KELB_TRACED_SETTING(call, value) \
    do {                                \
        call(ds->h, value);             \
        STQV_Trace(ds, #call "(%d, %d)\r\n", ds->h, static_cast<int>(value)); \
    } while (0)

// The row range of the types whose back-end reads no range of its own
// (all but delimited text and worksheets), as records from 1.  0 is no
// limit: a first row stored as 0 is the first record anyway, and a last
// row is always sent as a count (a last row of 1 is 1, not "no limit").
void row_range_options(const st_dataset *ds) {
    // The worksheet test reads the table, not the flag word: SAS types keep
    // their style bits there, bit 0 included.
    const int row = file_type_row_for_code(ds->st_filetype);
    if (ds->st_filetype == FILE_DELIMITED_ASCII || (row >= 0 && (file_type_table[row].flags & FT_WORKSHEET))) return;
    if (ds->wks_srow >= 0) set_option(ds, kOptMinRow, "iMIN_ROW", ds->wks_srow == 0 ? 0 : ds->wks_srow + 1);
    if (ds->wks_erow >= 0) set_option(ds, kOptMaxRow, "iMAX_ROW", ds->wks_erow + 1);
}

bool is_worksheet(const st_dataset *ds) {
    const int row = file_type_row_for_code(ds->st_filetype);
    return row >= 0 && (file_type_table[row].flags & FT_WORKSHEET);
}

void reading_options(const st_dataset *ds) {
    row_range_options(ds);
    // White space whose runs are one delimiter: the layer's blank delimiter,
    // combining.
    const bool white = ds->txt_delim == -1;
    const bool worksheet = is_worksheet(ds);
    KELB_TRACED_SETTING(ST_TxtDelimiter, white ? ' ' : ds->txt_delim);
    if (!worksheet) {
        KELB_TRACED_SETTING(ST_TxtReadVnames, ds->txt_vnamerow);
    } else if (ds->wks_nrow >= 0) {
        const int mode = ds->wks_nrow > 0 ? ST_VN_GOTO : ST_VN_NOLAB, row = ds->wks_nrow > 0 ? ds->wks_nrow - 1 : 0;
        ST_SetWksNameRow(ds->h, mode, row);
        STQV_Trace(ds, "ST_SetWksNameRow(%d, %d, %d)\r\n", ds->h, mode, row);
    }
    if (ds->st_filetype == FILE_DELIMITED_ASCII) {
        KELB_TRACED_SETTING(ST_TxtMaxCols, ds->txt_maxcols);
        KELB_TRACED_SETTING(ST_TxtMaxLineWidth, ds->txt_maxwidth);
        KELB_TRACED_SETTING(ST_TxtLookMaxLines, ds->txt_maxlines);
    }
    KELB_TRACED_SETTING(ST_TxtCenturyCutoff, ds->txt_cent_cutoff);
    KELB_TRACED_SETTING(ST_TxtDecimalPoint, ds->decimal_point);
    KELB_TRACED_SETTING(ST_Txt000Punct, ds->thousands);
    set_option(ds, kOptCombineDelimiters, "iCOMBINE_DELIMITERS", white || !ds->lSeparateDelimiters ? 1 : 0);
    KELB_TRACED_SETTING(ST_SetWksPage, ds->wks_page);
    if (worksheet) {
        ST_SetWksRange(ds->h, ds->wks_srow, ds->wks_scol, ds->wks_erow, ds->wks_ecol);
        STQV_Trace(ds, "ST_SetWksRange(%d, %d, %d, %d, %d)\r\n", ds->h, ds->wks_srow, ds->wks_scol, ds->wks_erow,
                   ds->wks_ecol);
    } else {
        ST_TxtSetRange(ds->h, ds->wks_srow, ds->wks_erow, ds->wks_scol, ds->wks_ecol);
        STQV_Trace(ds, "ST_TxtSetRange(%d, %d, %d, %d, %d)\r\n", ds->h, ds->wks_srow, ds->wks_erow, ds->wks_scol,
                   ds->wks_ecol);
    }
    set_option(ds, kOptLabelsAsNumbers, "iVLABEL_AS_NUMBER", ds->lVLabelAsNumber);
    if (ds->st_filetype == FILE_DELIMITED_ASCII || ds->st_filetype == FILE_FIXED_ASCII) {
        ST_SetNaString(ds->h, 1, "NA");
        STQV_Trace(ds, "ST_SetNaString(%d, ST_INPUT=%d, '%s')\r\n", ds->h, 1, "NA");
    }
    // Dates of text sources by the input format in force (none: the built-in forms).
    if (!ds->pszTimeImportFormat.empty())
        for (int kind : {3, 2, 0}) {
            ST_SetDateFmt(ds->h, 1, kind, ds->pszTimeImportFormat.c_str());
            STQV_Trace(ds, "ST_SetDateFmt(%d, 1, %d, '%s')\r\n", ds->h, kind, ds->pszTimeImportFormat.c_str());
        }
}

void writing_options(const st_dataset *ds) {
    // Dates and times of text destinations by the output format in force.
    if (!ds->pszTimeExportFormat.empty())
        for (int kind : {2, 1, 0}) {
            ST_SetDateFmt(ds->h, 2, kind, ds->pszTimeExportFormat.c_str());
            STQV_Trace(ds, "ST_SetDateFmt(%d, 2, %d, '%s')\r\n", ds->h, kind, ds->pszTimeExportFormat.c_str());
        }
    // SAS files: the platform style of the file type; text files: no
    // schema file, four-digit years and numbers that read back the same.
    if (ds->st_filetype == FILE_SAS_V6 || ds->st_filetype == FILE_SAS7) KELB_TRACED_SETTING(ST_SetSasStyle, ds->flags);
    if (ds->st_filetype == FILE_DELIMITED_ASCII || ds->st_filetype == FILE_FIXED_ASCII) KELB_TRACED_SETTING(ST_TxtWriteSchema, 0);
    if (ds->wtxt_delim != 0) KELB_TRACED_SETTING(ST_TxtDelimiter, ds->wtxt_delim == -1 ? ' ' : ds->wtxt_delim);
    KELB_TRACED_SETTING(ST_TxtQuoteChar, ds->wtxt_quote);
    if (is_worksheet(ds) && !ds->wtxt_vnames) KELB_TRACED_SETTING(ST_SetWksNoVnames, 1);
    else KELB_TRACED_SETTING(ST_TxtWriteVnames, ds->wtxt_vnames);
    KELB_TRACED_SETTING(ST_TxtWriteCentury, ds->wtxt_wcentury);
    KELB_TRACED_SETTING(ST_TxtWritePrecision, 17);
    KELB_TRACED_SETTING(ST_TxtDecimalPoint, ds->decimal_point);
    KELB_TRACED_SETTING(ST_Txt000Punct, ds->thousands);
}

#undef KELB_TRACED_SETTING

}  // namespace

void STQV_SetDatasetOptions(const st_dataset *ds) {
    const std::string log = STQV_Trace_GetOutputPathName(1);
    if (!log.empty()) {
        const int flags = STQV_Trace_GetOptionFlags();
        const int level = flags & TRACE_DBLOG2 ? 2 : flags & TRACE_DBLOG1 ? 1 : 0;
        ST_SetOption(ds->h, kOptLogLevel, level, nullptr);
        ST_SetOption(ds->h, kOptLogFile, 0, log.c_str());
        STQV_Trace(ds, "ST_SetOption(%d, %d, %d, NULL)\r\nST_SetOption(%d, %d, 0, '%s')\r\n", ds->h, kOptLogLevel, level,
                   ds->h, kOptLogFile, log.c_str());
    }
    if (ds->read) reading_options(ds);
    else writing_options(ds);
    // An Access file is a file, but its table is a database setting.
    if (ds->is_db || ds->st_filetype == FILE_ACCESS) STQV_SetDBParms(ds);
    // Appending is the one setting that is not traced.
    if (STQV_CanAppendToTables(ds)) ST_SetOption(ds->h, kOptAppendToTables, ds->lAppendToTables, nullptr);
    if (ds->lFilterSampleSeed > 0) set_option(ds, kOptRandSeed, "RAND_SEED", ds->lFilterSampleSeed);
}

int STQV_ParseDelimiter(const char *text) {
    if (!text || !*text) return 0;
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    if (text[1] && blank(text[0])) {
        ++text;
        if (blank(text[0])) return -1;
    }
    if (text[0] == '\\') return text[1] == '\t' ? 9 : text[1] == '\n' ? 10 : 0;
    return static_cast<unsigned char>(text[0]);
}
