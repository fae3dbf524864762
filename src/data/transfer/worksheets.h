// Worksheets as grids of cells: what the worksheet back-ends (Excel, Lotus
// 1-2-3, Quattro Pro) share.  A reader fills a grid from its file and turns
// it into columns by the names row and the range asked for; a writer gets
// the rows to write as a grid (the names first, when they are written) and
// encodes it into its format's bytes, which go to the file whole.
#pragma once
#ifndef KELB_IN_DATA_TRANSFER
#error "data/transfer/worksheets.h is private to src/data/transfer/: include data/transfer/transfer.h"
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "data/transfer/backends.h"

// What a cell holds; a column's kind is what its data cells hold together.
enum worksheet_cell : int { CELL_EMPTY = 0, CELL_NUMBER = 1, CELL_TEXT = 2, CELL_DATE = 4, CELL_DATETIME = 8 };

struct worksheet_grid {
    long nrow = 0, ncol = 0;
    std::vector<st_value> cells;  // by row, then column
    std::vector<int> kinds;       // a worksheet_cell for each cell

    void resize(long rows, long cols) {
        nrow = rows, ncol = cols;
        cells.assign(static_cast<size_t>(rows * cols), st_value{});
        kinds.assign(static_cast<size_t>(rows * cols), CELL_EMPTY);
    }
    st_value &cell(long r, long c) { return cells[static_cast<size_t>(r * ncol + c)]; }
    const st_value &cell(long r, long c) const { return cells[static_cast<size_t>(r * ncol + c)]; }
    int &kind(long r, long c) { return kinds[static_cast<size_t>(r * ncol + c)]; }
    int kind(long r, long c) const { return kinds[static_cast<size_t>(r * ncol + c)]; }
};

// The columns of a grid, for a column reader: the names row (from 1; 0 none)
// and the rows and columns of the environment's range; each column numeric,
// text, dates or date-times by what its cells hold.  0, or -1 with env.error.
KELB_MODULE_API int worksheet_columns(st_env &env, const worksheet_grid &grid, const std::string &path,
                      std::vector<std::vector<st_value>> &columns, long &rows);

// A writer of one worksheet: write_all lays the rows out as a grid and
// writes what encode makes of it.
class st_worksheet_writer : public st_buffered_writer {
protected:
    // The bytes of the file, or false with env.error set.
    virtual bool encode(st_env &env, const worksheet_grid &grid, std::string &bytes) = 0;
    // The most rows (names included) and columns the format holds.
    virtual long max_rows() const = 0;
    virtual long max_cols() const { return 256; }
    virtual const char *format_name() const = 0;

private:
    int write_all(st_env &env) override;
};

// Day numbers (days since 30 December 1899) as the worksheets count days
// (from 1 January 1900, with the 29 February 1900 the calendar does not
// have), and back.
double sheet_serial_of_day(double day);
double day_of_sheet_serial(double serial);

// Little-endian numbers appended to a byte string.
void put_u8(std::string &out, unsigned v);
void put_u16(std::string &out, unsigned v);
void put_u32(std::string &out, uint32_t v);
void put_f64(std::string &out, double v);

// The UTF-8 text as UTF-16 code units (a byte that starts no UTF-8
// sequence is taken as Latin-1), and as Latin-1 bytes (a character beyond
// Latin-1 becomes "?"; changed tells whether one did).
std::u16string utf16_of(const std::string &text);
std::string latin1_of(const std::string &text, bool *changed);
std::string utf8_of_latin1(const std::string &text);

// The Lotus 1-2-3 and Quattro Pro worksheets (0, 11): read and written.
std::unique_ptr<st_reader> make_lotus_reader();
std::unique_ptr<st_writer> make_lotus_writer(int type);
// Excel .xls (7): written as a BIFF8 workbook of one worksheet.
std::unique_ptr<st_writer> make_excel_writer();
