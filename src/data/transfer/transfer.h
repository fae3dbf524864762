// The data-transfer layer: environments that each hold at most one open input
// and one open output file, read or written by the back-end of the file's
// type code, with the variable dictionary, the current record and the text
// settings.  Results below 0 are failures; ST_GetErrorMsg gives the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform_types.h"

struct engine_record;

// ---- Variables: the types of the dictionary ----

// Variable types of the dictionary.
enum : int {
    ST_NUMERIC = 1,
    ST_STRING = 2,
    ST_DATE = 4,       // spreadsheet day numbers, whole days
    ST_DATETIME = 8,   // spreadsheet day numbers with the time of day
};

// ---- Environments: opening, closing, errors and options ----

int ST_OpenEnvironment();
int ST_CloseEnvironment(int h);
int ST_CloseFiles(int h);
// Lets go of an environment's files without finishing them: a file being
// written is not made (its temporary goes), the file it would replace stays
// as it was.
int ST_DropFiles(int h);
const char *ST_GetErrorMsg(int h);  // empty when the last call did not fail
// What the last ST_CloseFiles had to change of the data to write it (values
// the file kind cannot hold), as one sentence; empty when nothing.
const char *ST_GetWarningMsg(int h);
// Option 1 or 16: the seed of the filter's sampling words (0 or less: fixed
// default); option 2: labelled numbers are read as numbers (1) or as their
// labels (0); option 3 or 75: writing to an existing database table appends
// (1) or fails (0); option 11: adjacent blank delimiters combine (1) or
// each separates (0); option 73: the level of the layer's own log (0 off,
// 1 failures, 2 also files opened and closed), option 74: its file (text).
int ST_SetOption(int h, int option, int value, const char *text);
// 1 when this build has a reader (write 0) or a writer (write 1) for the code.
int ST_HaveBackend(int type, int write);

// ---- Settings of text files, worksheets, dates and fixed formats ----

// Text settings (delimited and fixed ASCII).  A delimiter of 0 is guessed
// from the first line; ' ' means runs of blanks and tabs.
int ST_TxtDelimiter(int h, int delim);
int ST_TxtQuoteChar(int h, int quote);
int ST_TxtReadVnames(int h, int row);           // line of the names, from 1; 0 none
int ST_TxtWriteVnames(int h, int on);
int ST_TxtCenturyCutoff(int h, int year);
int ST_TxtDecimalPoint(int h, int ch);
int ST_Txt000Punct(int h, int ch);              // 0: none
int ST_TxtSeparateDelimiters(int h, int on);    // 0: adjacent delimiters combine (blank delimiter only)
int ST_SetWksPage(int h, int page);             // worksheet, from 0
int ST_TxtSetRange(int h, int first_row, int last_row, int first_col, int last_col);  // from 0; -1 open
// Text input limits: most columns, longest line, lines looked at to guess
// the layout (kept; the readers here have no such limits).
int ST_TxtMaxCols(int h, int n);
int ST_TxtMaxLineWidth(int h, int n);
int ST_TxtLookMaxLines(int h, int n);
// Worksheets: the cells read (rows and columns from 0; a last of -1 is
// open), the row of the column names (mode 1 none, 2 the given row, from
// 0), and writing without names (on 1).
int ST_SetWksRange(int h, int first_row, int first_col, int last_row, int last_col);
enum : int { ST_VN_NOLAB = 1, ST_VN_GOTO = 2 };
int ST_SetWksNameRow(int h, int mode, int row);
int ST_SetWksNoVnames(int h, int on);
// Text output: four-digit years (1) or two (0) in dates written without a
// format; the most significant digits of a number (1 to 17; 17 writes the
// shortest text that reads back the same double); a schema file is never
// written (the setting is kept).  Text input: the word of a missing value
// (direction 1), besides an empty field.  SAS output: the style bits of the
// file type, kept (ReadStat writes the files of this machine's platform).
int ST_TxtWriteCentury(int h, int on);
int ST_TxtWritePrecision(int h, int digits);
int ST_TxtWriteSchema(int h, int on);
int ST_SetNaString(int h, int direction, const char *text);
int ST_SetSasStyle(int h, int style);
// Dates and times of text input read by an S input format (direction 1,
// any kind); an empty format reads the built-in forms.  The reader of
// formats is the engine's, handed over once by ST_SetDateParser: 1 and the
// GMT day number for a text the format reads, with has_time 1 when it gave
// a time of day other than midnight.
int ST_SetDateFmt(int h, int direction, int kind, const char *format);
using st_date_parser = int (*)(const char *format, std::string_view text, double *day, int *has_time);
void ST_SetDateParser(st_date_parser parser);
// Dates and times of text output (direction 2; kind 0 dates, 1 times, 2
// dates with times) are written by an S output format through the
// engine's writer, handed over by ST_SetDateWriter: 1 and the text of the
// GMT day number, or 0 when the format cannot write it (then the ISO form).
using st_date_writer = int (*)(const char *format, double day, std::string *out);
void ST_SetDateWriter(st_date_writer writer);
// Fixed format: variable i (from 0) at columns [column, column + width) of
// line `line` (from 0) of each record; i = -1 closes the dictionary.
int ST_DefineAsciiVar(int h, int i, const char *name, int type, int width, int decimals, int line,
                      int column);

// ---- Databases: settings, sources, tables and the direct drivers ----

// Database settings (ST_DBSetParm parameters).
enum : int {
    ST_DB_SERVER = 0,
    ST_DB_USER = 1,
    ST_DB_PASSWORD = 2,
    ST_DB_SOURCE = 3,
    ST_DB_CONNECTION = 4,
    ST_DB_TABLE = 5,
    ST_DB_SQL = 6,
};
// direction 1 read, 2 write (one set of settings serves both).
int ST_DBSetParm(int h, int direction, int parameter, const char *text);
// A database setting as set; for the connection string (4) the one the
// driver completes for the settings ("" on failure).
std::string ST_DBGetParm(int h, int direction, int parameter);
int ST_SetWindowHandle(int h, int window);
// The ODBC data sources the driver manager knows (kind 24): their number,
// -1 on failure; ST_DBGetSource gives source i's name and driver.
int ST_DBReadSources(int h, int kind);
int ST_DBGetSource(int h, int i, const char **name, const char **driver);
// The tables of the data source the settings name: their number, -1 on
// failure (ST_GetErrorMsg); names from 0, and the name quoted as an
// identifier with its catalogue and schema.
int ST_GetNTables(int h);
const char *ST_GetTableName(int h, int i);
const char *ST_GetQualifiedTname(int h, const char *name);
// The connection string the driver completes for the settings (its
// password attribute included; callers mask it); "" on failure.
std::string ST_DBConnectionString(int h);
// The ODBC driver a direct database code (42-45) goes through, "" for
// none; 1 when the driver manager has that driver installed.
const char *ST_DirectDriverName(int code);
int ST_DirectDriverInstalled(int code);
// The settings of h connect through the direct code's ODBC driver.
int ST_DBUseDirectDriver(int h, int code);

// ---- Input: the dictionary and the records of the open input ----

int ST_OpenInputFile(int h, int type, const char *name);
int ST_GetNCases(int h);   // rows, or -1 when not known before reading
int ST_ReadDict(int h);    // the number of variables
const char *ST_GetVarName(int h, int i);
int ST_GetVarTypeExt(int h, int i);
int ST_GetVarPrintWidth(int h, int i);
int ST_GetVarNDec(int h, int i);
// The kind of a variable's values: 0 numbers and texts, 1 dates, 2 dates
// with times; -1 for no such variable.
int ST_GetTType(int h, int i);
// The variable's label in the file ("" none); 1 when any variable of the
// open file has one.
const char *ST_GetVarLabel(int h, int i);
int ST_FileHasVarLabels(int h);
// The number of value labels of a variable: always 0, since the readers
// here turn labelled numbers into their labels themselves (or keep the
// numbers, by option 2).
int ST_GetNValueLabels(int h, int i);
// Value label k of the variable last asked about: none are kept here, -1.
int ST_GetValueLabel(int h, int k, int32_t *value, const char **label);
int ST_SelectAllVarsExt(int h, int all);
int ST_SelectAllVars(int h);  // every variable read
// Reading modes kept for the worksheet readers (2: cells as values); the
// end of the set-up of a source (nothing more is set before reading);
// whether numbers are complex (never, here).
int ST_SetWksReadMode(int h, int mode);
int ST_InitReadOnly(int h);
int ST_ComplexFileGet(int h);
int ST_SetVarSelect(int h, int i, int on);
int ST_SetVarSelectName(int h, const char *name, int on);  // the index, or -1
int ST_ParseWhere(int h, const char *text, int flag);      // 0 accepted
int ST_ReadRecord(int h);  // 0 a row was read; -1 end of the data; -2 failure
// 1 missing, 0 present; *value is a double* or a const char*.
int ST_GetVarData(int h, int i, const void **value, int *type);
// The same, with the value's label: always "" (labels are applied by the
// readers themselves).
int ST_GetVarDataExt(int h, int i, const void **value, const char **label, int *type);
// The length in bytes of a text value as read, NUL bytes included (0 for
// a number).
size_t ST_GetVarTextLength(int h, int i);

// ---- Output: the dictionary and the records of the open output ----

int ST_InitUserDict(int h, int n);
int ST_AddUserVar(int h, int i, const char *name, int type, int width, int decimals);
int ST_OpenOutFile(int h, int type, const char *name);
int ST_SetVarDouble(int h, int i, double value);
int ST_SetVarString(int h, int i, const char *value);
int ST_SetVarMissing(int h, int i);
// The value at value by the variable's type: a double for numbers and
// dates, a zero-terminated text for texts.
int ST_SetVarData(int h, int i, const void *value);
int ST_WriteRecord(int h);

// ---- File types: the code column of the file-type table ----

enum st_file_code : int {
    FILE_LOTUS = 0,
    FILE_DBASE = 6,
    FILE_EXCEL = 7,
    FILE_FOXPRO = 8,
    FILE_GAUSS = 9,
    FILE_PARADOX = 10,
    FILE_QUATTRO = 11,
    FILE_SAS_TRANSPORT = 12,
    FILE_SPSS_PORTABLE = 13,
    FILE_STATA = 14,
    FILE_SYSTAT = 16,
    FILE_OBJECT_DUMP = 17,
    FILE_DELIMITED_ASCII = 18,
    FILE_FIXED_ASCII = 19,
    FILE_SAS_V6 = 20,
    FILE_SIGMAPLOT = 21,
    FILE_SPSS = 22,
    FILE_ACCESS = 23,
    FILE_ODBC = 24,
    FILE_MS_SQL = 28,
    FILE_MATLAB = 29,
    FILE_HTML = 31,
    FILE_EPI_INFO = 32,
    FILE_MINITAB = 37,
    FILE_SAS7 = 38,
    FILE_DIRECT_ORACLE = 42,
    FILE_DIRECT_SQL_SERVER = 43,
    FILE_DIRECT_DB2 = 44,
    FILE_DIRECT_SYBASE = 45,
};

// The direct database drivers: Oracle, SQL Server, DB2 and Sybase.
inline constexpr bool is_direct_database_code(int code) {
    return code >= FILE_DIRECT_ORACLE && code <= FILE_DIRECT_SYBASE;
}

// ---- Text: comparing and upper-casing without regard to (ASCII) case ----

// Compares two texts without regard to (ASCII) case: negative, 0, positive.
KELB_MODULE_API int strcmpi(const char *a, const char *b);
// Upper-cases the (ASCII) letters of a text in place; the text.
char *strupr(char *text);

// ---- State: the environments of the engine ----

// Closes every file of every environment and frees the engine's record of
// this folder (null leaves it alone).
void drop_transfer_state(engine_record &engine);
