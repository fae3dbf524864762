// The dataset record of one import or export: the description of the source
// or destination, its variables with their row buffers and factor levels,
// and the position of the read; and the operations that open, read, write
// and close it over the data-transfer layer.  Failures return -1 (-2: out of
// memory) with the text in error_msg or scratch_pad.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// S column types of the variables.
enum : int {
    QV_INTEGER = 2,
    QV_DOUBLE = 4,
    QV_CHARACTER = 5,
    QV_DAYS = 102,     // spreadsheet day numbers, made timeDate
    QV_FACTOR = 103,   // level codes
};

struct st_field {
    std::string name;
    int drop = 0;            // 1: not read or written
    int st_type = 1;         // the layer's type
    int qv_type = QV_DOUBLE; // the S column type
    int width = 0, ndec = 0;
    // Row buffers of the current block, by qv_type.
    std::vector<double> dbl;
    std::vector<int32_t> ints;
    std::vector<std::string> strs;
    std::vector<char> str_na;
    std::string label;       // the variable's label in the file
    int st_ttype = 0;        // the layer's ST_GetTType of the variable plus 1 (kept for the trace)
    int n_labels = 0;        // its number of value labels
    // Factor levels in code order (code = index + 1) and their codes.
    std::vector<std::string> levels;
    std::unordered_map<std::string, int32_t> level_codes;
};

struct st_dataset {
    int st_filetype = 0;
    int read = 1;
    int h = -1;                   // the layer's environment
    uint32_t identity = 0;        // ties handles to this dataset
    std::vector<st_field> vars;
    uint32_t nobs = 0, cur_row = 0, blockNum = 0;
    int atEOF = 0;
    int32_t flags = 0;
    std::string filter;
    int drop_keep = 0;            // 0 not given, 1 drop, 2 keep
    std::string var_select;
    int net_nvars = 0;
    int wks_scol = 0, wks_ecol = -1, wks_srow = 0, wks_erow = -1, wks_page = 0;
    int txt_vnamerow = 1;
    int wks_nrow = 1;             // worksheets: the row of the column names, from 1; 0 none
    int txt_delim = 0;
    int txt_maxcols = 1024, txt_maxwidth = 65536, txt_maxlines = 0;  // text input limits handed to the layer
    int txt_cent_cutoff = 1930;
    int wtxt_delim = ',';
    int wtxt_quote = '"';
    int wtxt_vnames = 1;
    int wtxt_wcentury = 1;  // text output: four-digit years
    int decimal_point = '.';
    int thousands = 0;
    std::string col_names, formats, col_specs, row_specs;
    int is_db = 0;
    std::string table, server, user, password, database, conn_str, sqlquery_str;
    int32_t lRowsToRead = 0;
    int lStringsAsFactors = 0, lVLabelAsNumber = 0, lSortFactorLevels = 0;
    int32_t lRowNamesCol = 0;
    int32_t lFilterSampleSeed = 0;
    int lSeparateDelimiters = 0;
    std::string pszFormat;
    int bRowNameFlag = 0;
    std::string filename;
    std::string error_msg, scratch_pad;
    std::string pszTimeExportFormat, pszTimeImportFormat;
    int lReturnDataForSQL = 1;
    int lAppendToTables = 0;
    bool output_open = false;     // the destination was opened by the first write
    ~st_dataset();
};

// A new dataset with its own environment: for reading with n 0 (or below
// -1), for writing with n variables (n 1 or more) or none yet (n -1).
st_dataset *STQV_CreateDataset(int n);
// Closes its files and environment and frees it; -1 when a destination
// failed to be finished (the layer's text in *message when given).
int STQV_CloseDataset(st_dataset *ds, std::string *message = nullptr);
// Opens the source described by ds and fills its variables; 0 or -1.
int STQV_OpenInput(st_dataset *ds);
// The variable records of an open source from the layer's dictionary of
// nvar variables (names, types, widths, labels, the S column types).
void STQV_ReadDictionary(st_dataset *ds, int nvar);
// The names of SAS transport, SPSS portable, SAS and SPSS files in lower
// case (bytes above 127 left as they are); other types keep theirs.
void FixUpImportColumnNames(st_dataset *ds, int);
// Reads up to n rows (0: all) into the buffers: the rows read, -1 failure.
long STQV_ReadRows(st_dataset *ds, long n);
// Sorts the levels of variable i byte-wise and recodes its buffer.
void STQV_SortFactorLevelsAndFixData(st_dataset *ds, int i);
// The text of a failure: error_msg, else scratch_pad, else fallback.
std::string dataset_message(const st_dataset *ds, const char *fallback);
// "No reader (or writer) ..." for a code this build cannot serve.
std::string no_backend_message(int code, int write);
// Why exportData refuses a type of the table that is marked writable but
// has no writer anywhere ("exportData cannot write Systat files: ..."); the
// empty text for every other code.
std::string unwritable_type_message(int code);

// Hands a database dataset's server, user, password, source, connection
// string, table and query to the layer.
void STQV_SetDBParms(const st_dataset *ds);

