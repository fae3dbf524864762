// The dataset record of one import or export: the description of the source
// or destination, its variables with their row buffers and factor levels,
// and the position of the read; and the operations that open, read, write
// and close it over the data-transfer layer.  Failures return -1 (-2: out of
// memory) with the text in error_msg or scratch_pad.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/dataset.h is private to src/data/import/: include data/import/import.h"
#endif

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
    QV_VALUE_LABELS = 105,  // labelled numbers read as factor codes (stored as QV_FACTOR)
};

struct evaluator_record;

// One value label while the labels of a variable are read.
struct value_label_pair {
    int32_t m_lValue;
    const char *m_pszLabel;
};
// Orders of value-label pairs (qsort style): by value, and byte-wise by label.
int CompareVLabelValue(const void *a, const void *b);
int CompareVLabelLabel(const void *a, const void *b);

struct st_field;
// Converters of one value: from the layer into a row's element (src a
// double, or a text for character columns; missing 1 when the layer marks
// it missing), and from a row's element to the layer's variable i.
using st_get_func = void (*)(const void *src, void *element, int missing, st_field *variable);
using st_put_func = void (*)(int h, const void *element, int i);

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
    bool bHavePreSetFactorLevels = false;  // the levels are the value labels: no text adds one
    bool value_labelled = false;           // codes come from labelled numbers (get_valuelabel_int)
    // Labelled numbers: (value, code) by ascending value when the values do
    // not simply run on from the first; else empty and the code is the
    // value plus the shift.
    std::vector<std::pair<int32_t, int32_t>> plValueLabelsValues;
    int32_t lValueLabelsValueShift = 0;
    int esize_shift = 3;                   // log2 of the element size of the S column type
    st_get_func get_func = nullptr;        // installed by set_stype
    st_put_func put_func = nullptr;
    // Writing: the S vector that is the variable's row buffer, owned by the
    // caller (free_data 0).
    const struct s_object *data = nullptr;
    int free_data = 0;
};

struct st_dataset {
    int st_filetype = 0;
    int read = 1;
    int h = -1;                   // the layer's environment
    uint32_t identity = 0;        // ties handles to this dataset
    std::vector<st_field> vars;
    uint32_t nobs = 0, cur_row = 0, blockNum = 0;
    long max_alloc_row = 0;       // rows the buffers have room for
    long rows_in_chunk = 0;       // rows they grow by
    long rowset_size = 0;         // rows of a block; 0 reads to the end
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
    std::vector<int32_t> plFormatValueArray;  // (width, decimals) per variable, parsed once
    int bRowNameFlag = 0;
    std::string filename;
    std::string error_msg, scratch_pad;
    std::string pszTimeExportFormat, pszTimeImportFormat;
    int lReturnDataForSQL = 1;
    int lAppendToTables = 0;
    bool output_open = false;     // the destination was opened by the first write
    evaluator_record *ev = nullptr;  // the engine the dataset was opened in (its messages and storage)
    ~st_dataset();
};

// A new dataset with its own environment: for reading with n 0 (or below
// -1), for writing with n variables (n 1 or more) or none yet (n -1).
st_dataset *STQV_CreateDataset(int n, evaluator_record *ev);
// Closes its files and environment and frees it; -1 when a destination
// failed to be finished (the layer's text in *message when given).
int STQV_CloseDataset(st_dataset *ds, std::string *message = nullptr);
// Lets go of every dataset of the table and empties it: an export whose
// handle was not closed is not made (its rows go with its temporary, and a
// file it would replace stays as it was); an import is closed.
void drop_datasets(std::vector<st_dataset *> &slots);
// The 33 settings of an import, in the order the dataset takes them (the
// S call's order but for the date format, which comes before the
// separate-delimiters flag).  Rows, columns and the page count from 1.
struct st_import_settings {
    const char *file = "", *type = "";  // type "": by the file's extension
    int rows = 0, first_col = 1, last_col = -1, names_row = 1, first_row = 1, last_row = -1, page = 1;
    const char *col_names = "", *formats = "", *delimiter = "", *filter = "", *connection = "", *query = "",
               *selection = "";
    int keep = 0, row_names_col = 0;
    const char *server = "", *user = "", *password = "", *table = "", *database = "";
    int strings_as_factors = 0, sort_levels = 0, labels_as_numbers = 0, century_cutoff = 1930, seed = 0;
    const char *time_format = "";
    int separate_delimiters = 0, return_data = 1, decimal_point = '.', thousands = 0;
};
// Describes the source of a reading dataset; 0, or -1 with the text in
// error_msg.
int STQV_InitializeDataSetInfo(st_dataset *ds, const st_import_settings &a);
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
// Gives the buffers room for rows_in_chunk more rows (the first call fixes
// the chunk: n rows, or for n 0 the layer's row count or 256); 0, -1 when
// there is no memory.
int STQV_AllocateRows(st_dataset *ds, long n);
// Converts the layer's current record into row cur_row of the buffers.
void STQV_FetchRecord(st_dataset *ds);
// Installs the S column type of variable i (105: factor codes of labelled
// numbers, stored as 103) and its element size.
void set_stype(st_dataset *ds, int i, int qv_type);
// Empties the variable's level set (1; 0 for no variable), and releases it.
int STQV_InitializeFactorLevels(st_field *set);
void STQV_FreeFactorLevels(st_field *set);
// Appends text as a new level of the variable: its code through *code.
int STQV_AddFactorLevel(st_field *set, const char *text, int32_t *code);
// The level code of text (null: the empty text) for the variable, a new
// level unless the levels are preset (then NA); 1, or 0 for no variable.
int STQV_SetFactorString(const char *text, int32_t *code, st_field *variable);
// The value labels of variable i as its preset levels, with the map or
// shift from values to codes; 0, -1 when storage runs out.
int STQV_SetVarLabels(st_dataset *ds, int i);
// Get converters by S column type: integers (truncated), singles, doubles
// and day numbers, shorts and bytes (their sentinels -32768 and -128 for
// missing), complex pairs, and texts (element: a std::string; missing is
// the empty text).
void get_int(const void *src, void *element, int missing, st_field *variable);
void get_real(const void *src, void *element, int missing, st_field *variable);
void get_double(const void *src, void *element, int missing, st_field *variable);
void get_timedate(const void *src, void *element, int missing, st_field *variable);
void get_short(const void *src, void *element, int missing, st_field *variable);
void get_byte(const void *src, void *element, int missing, st_field *variable);
void get_complex(const void *src, void *element, int missing, st_field *variable);
void get_string(const void *src, void *element, int missing, st_field *variable);
// Put converters: the NA word, NA (or, while s_set_use_stqv_is_na is on,
// any not-a-number), the sentinels, or for day numbers only the NA pattern,
// are sent as missing; texts as they are.
void put_int(int h, const void *element, int i);
void put_real(int h, const void *element, int i);
void put_double(int h, const void *element, int i);
void put_timedate(int h, const void *element, int i);
void put_short(int h, const void *element, int i);
void put_byte(int h, const void *element, int i);
void put_complex(int h, const void *element, int i);
void put_string(int h, const void *element, int i);
// Get converters: a text (null: missing) to its level code, and a number
// to the code of its value label; NA for a missing value.
void get_factor_int(const char *text, int32_t *element, int missing, st_field *variable);
void get_valuelabel_int(double value, int32_t *element, int missing, st_field *variable);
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

