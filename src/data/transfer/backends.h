// What a back-end of the data-transfer layer is: a reader fills the
// environment's dictionary at open and its current values at each record; a
// writer takes the dictionary and values the caller set.  One factory per
// file-type code decides which exist in this build.
#pragma once
#ifndef KELB_IN_DATA_TRANSFER
#error "data/transfer/backends.h is private to src/data/transfer/: include data/transfer/transfer.h"
#endif

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_types.h"

struct st_env;

struct st_var {
    std::string name;
    int type = 1;           // ST_NUMERIC, ST_STRING, ST_DATE, ST_DATETIME
    int width = 0;          // print width; fixed format: field width
    int ndec = 0;           // decimals
    bool selected = true;   // read or written
    int line = 0;           // fixed format: line of the record, from 0
    int column = 0;         // fixed format: first column, from 0
    std::string label;      // the variable's label in the file, or empty
};

// One value of the current record; text holds strings, num the rest.
struct st_value {
    bool missing = true;
    double num = 0;
    std::string text;
};

struct st_text_settings {
    int delim = 0;            // 0: guessed from the first line
    int quote = '"';
    int vname_row = 1;        // line of the names, from 1; 0: no names
    int write_vnames = 1;
    int century_cutoff = 1930;  // two-digit years below it (plus 1900) are 20xx
    int decimal = '.';
    int thousands = 0;
    int separate = 0;         // blank delimiter: every blank separates
    long first_row = -1, last_row = -1;  // data rows from 0; -1 open
    long first_col = -1, last_col = -1;
    int page = 0;             // worksheet, from 0
    std::string na_string = "NA";  // text input: the word of a missing value (besides an empty field)
    int write_century = 1;    // text output: 0 writes two-digit years
    int write_precision = 17; // text output: most significant digits of a number
    int write_schema = 0;     // text output: no schema file is written whatever it says
    int sas_style = 0;        // SAS output: the style bits of the file type (platform of the file)
    // Text input limits, kept: the readers here take any number of columns
    // and lines of any length, and guess the layout from the first line.
    int max_cols = 1024, max_line_width = 65536, look_max_lines = 0;
};

class st_reader {
public:
    virtual ~st_reader() = default;
    // Fills env.vars; 0, or -1 with env.error set.
    virtual int open(st_env &env, const std::string &path) = 0;
    // Fills env.values for every variable: 1 a row, 0 the end, -1 failure.
    virtual int next(st_env &env) = 0;
    virtual long ncases() const { return -1; }
};

class st_writer {
public:
    virtual ~st_writer() = default;
    virtual int open(st_env &env, const std::string &path) = 0;  // env.vars is final
    virtual int write(st_env &env) = 0;                          // env.values, one row
    virtual int close(st_env &env) = 0;                          // flushes; 0 or -1
};

// A writer to one file through stdio; close writes the trailer (finish)
// and reports a failed flush.
class KELB_MODULE_API st_file_writer : public st_writer {
public:
    int close(st_env &env) override;
    ~st_file_writer() override;

protected:
    int open_file(st_env &env, const std::string &path);
    int put(st_env &env, const std::string &s);
    virtual int finish(st_env &) { return 0; }

private:
    // A failure with its cause; the file keeps its old contents.
    int fail(st_env &env, int error);
    std::FILE *file_ = nullptr;
    bool failed_ = false;     // a write failed: the file keeps its old contents
    replacing_file replace_;  // the file takes its name at a good close
};

// What a failed write of a file written anew says after the writer's own
// text: the cause (an errno that names one, else nothing) and what became
// of the file (left as it was, or not made).
KELB_MODULE_API std::string st_write_failure(const replacing_file &file, int error);
// The same when error names a failure of the file system, else nothing.
KELB_MODULE_API std::string st_failed_write(const replacing_file &file, int error);

// A reader that holds the whole file as columns, filled at open; next
// hands out one row of them at a time.
class KELB_MODULE_API st_column_reader : public st_reader {
public:
    int next(st_env &env) override;
    long ncases() const override { return rows_; }

protected:
    std::vector<std::vector<st_value>> columns_;  // one per variable, rows_ values each
    long rows_ = 0;

private:
    long at_ = 0;
};

// A writer whose library wants every row before it writes (the row count
// first): open checks the file can be made, write keeps the row, close
// hands the rows to write_all once.  write_all writes write_path(), a
// temporary beside path_ that takes its name when write_all succeeds; when
// it fails, errno tells the cause where the library's write found one.
class KELB_MODULE_API st_buffered_writer : public st_writer {
public:
    int open(st_env &env, const std::string &path) override;
    int write(st_env &env) override;
    int close(st_env &env) override;

protected:
    virtual int write_all(st_env &env) = 0;
    // The extension the library puts on every name it writes, or null.
    virtual const char *library_extension() const { return nullptr; }
    const std::string &write_path() const { return replace_.path(); }
    std::string path_;  // the file asked for, as messages name it
    std::vector<std::vector<st_value>> rows_;

private:
    bool closed_ = false;
    replacing_file replace_;
};

// Null when this build has no back-end for the code.
std::unique_ptr<st_reader> make_reader(int type);
std::unique_ptr<st_writer> make_writer(int type);

// The back-ends over outside libraries, one per library.  libKelb.so opens
// each as a module of its own (libKelbImport_<name>.so beside it) on first
// use, so that a session that never reads such a file never maps the
// library and what it pulls in; a program that links the engine's objects
// links them in.
enum class st_library { readstat, dbase, excel, odbc, matlab, paradox, access };

// What a back-end module gives: its factories (null where it has no reader
// or writer) and, for ODBC, what the driver manager lists.
struct st_backend {
    std::unique_ptr<st_reader> (*reader)(int type) = nullptr;
    std::unique_ptr<st_writer> (*writer)(int type) = nullptr;
    // ODBC only: a reader and writer through a driver named (null: the
    // environment's data source); whether the driver manager has a driver
    // of that name; the data sources and the tables of env's source into
    // env (their count, or -1 with env.error set); the connection string
    // the driver completes ("" on failure).
    std::unique_ptr<st_reader> (*odbc_reader)(const char *driver) = nullptr;
    std::unique_ptr<st_writer> (*odbc_writer)(const char *driver) = nullptr;
    int (*driver_installed)(const char *driver) = nullptr;
    int (*list_sources)(st_env &env) = nullptr;
    int (*list_tables)(st_env &env) = nullptr;
    std::string (*completed_connection)(st_env &env) = nullptr;
};

// The back-end of a library, or null with *why set (what could not be
// loaded, and the loader's reason).  A module opened stays open.
const st_backend *st_backend_of(st_library library, std::string *why);

// The record a back-end defines, exported under "kelb_data_backend_<name>"
// as the module's entry.
#define KELB_DATA_BACKEND(name) extern "C" KELB_MODULE_API const st_backend kelb_data_backend_##name
KELB_DATA_BACKEND(readstat);
KELB_DATA_BACKEND(dbase);
KELB_DATA_BACKEND(excel);
KELB_DATA_BACKEND(odbc);
KELB_DATA_BACKEND(matlab);
KELB_DATA_BACKEND(paradox);
KELB_DATA_BACKEND(access);

// The back-ends of this build's own.
std::unique_ptr<st_reader> make_delimited_reader();
std::unique_ptr<st_writer> make_delimited_writer();
std::unique_ptr<st_reader> make_fixed_reader();
std::unique_ptr<st_writer> make_fixed_writer();
std::unique_ptr<st_writer> make_html_writer();
// SPSS (22, 13), Stata (14), SAS transport (12) and version 7 (38), where
// the build found ReadStat.
std::unique_ptr<st_reader> make_readstat_reader(int type);
std::unique_ptr<st_writer> make_readstat_writer(int type);
// dBASE and FoxPro (6, 8) over shapelib; Excel .xls (7) read over freexl
// (the writer and the Lotus and Quattro worksheets: worksheets.h).
std::unique_ptr<st_reader> make_dbase_reader();
std::unique_ptr<st_writer> make_dbase_writer();
std::unique_ptr<st_reader> make_excel_reader();
// Matlab files (29) over matio.
std::unique_ptr<st_reader> make_matlab_reader();
std::unique_ptr<st_writer> make_matlab_writer();
// Paradox tables (10) over pxlib; Access files (23, read: mdbtools has no
// writer) over mdbtools.
std::unique_ptr<st_reader> make_paradox_reader();
std::unique_ptr<st_writer> make_paradox_writer();
std::unique_ptr<st_reader> make_access_reader();
// ODBC data sources (24) over unixODBC; with a driver, a direct database
// row (42-45) connected through that ODBC driver by name.
std::unique_ptr<st_reader> make_odbc_reader(const char *driver = nullptr);
std::unique_ptr<st_writer> make_odbc_writer(const char *driver = nullptr);
// The ODBC rows: a data source (24), or a direct database row (42-45)
// through its ODBC driver when that is installed, else a back-end whose
// open reports the driver not installed (or the driver manager not loaded).
std::unique_ptr<st_reader> make_direct_reader(int type);
std::unique_ptr<st_writer> make_direct_writer(int type);
// A reader and a writer whose open fails with the text given.
std::unique_ptr<st_reader> make_refusing_reader(std::string why);
std::unique_ptr<st_writer> make_refusing_writer(std::string why);
// A value of a connection string in braces, "}" doubled; a name quoted as
// an identifier with the driver's quote, the quote doubled inside; the
// connection string of an environment's database settings.
std::string odbc_connection_value(const std::string &value);
std::string odbc_quote_identifier(const std::string &name, const std::string &quote);
std::string odbc_connection_string(const st_env &env, const std::string &source);

// Spreadsheet day numbers (days since 1899-12-30, the time of day as the
// fraction) of a calendar date and time; the calendar is proleptic Gregorian.
KELB_MODULE_API double spreadsheet_day(long year, int month, int day, int hour, int minute, double second);
