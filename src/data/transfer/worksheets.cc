// The worksheet back-ends' common part: columns from a grid of cells, the
// grid of the rows to write, and the byte and text encodings their formats
// use.
#include "data/transfer/worksheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/transfer/transfer.h"
#include "data/transfer/transfer_state.h"
#include "data/transfer/text_values.h"

// Rows and columns are counted from 0 in the grid, while vname_row counts from 1, so its value is
// also the index of the first row after the names. With vname_row 1, first_row 0 and last_row 9,
// the data are grid rows 1 to 10. A negative bound leaves that side of the range open, and an end
// beyond the grid is cut to its edge.
int worksheet_columns(st_env &env, const worksheet_grid &grid, const std::string &path,
                      std::vector<std::vector<st_value>> &columns, long &rows) {
    const long nrow = grid.nrow, ncol = grid.ncol;
    // The names row (from 1), then the data rows and columns of the range.
    const long name_row = env.txt.vname_row;
    const long first_data = name_row > 0 ? name_row : 0;
    const long first = first_data + (env.txt.first_row < 0 ? 0 : env.txt.first_row);
    long last = nrow - 1;
    if (env.txt.last_row >= 0) last = std::min(last, first_data + env.txt.last_row);
    const long c0 = env.txt.first_col < 0 ? 0 : env.txt.first_col;
    long c1 = ncol - 1;
    if (env.txt.last_col >= 0) c1 = std::min(c1, env.txt.last_col);
    env.vars.clear();
    columns.clear();
    for (long c = c0; c <= c1; ++c) {
        // The kinds are bits, so their union tells which ones occur in the range. An empty cell
        // adds 0 and so never changes the column's type.
        int seen = 0;
        for (long r = first; r <= last; ++r) seen |= grid.kind(r, c);
        st_var v;
        // A names row beyond the grid must not be read; the columns then get made-up names.
        if (name_row > 0 && name_row <= nrow && !grid.cell(name_row - 1, c).missing) {
            const st_value &h = grid.cell(name_row - 1, c);
            if (grid.kind(name_row - 1, c) == CELL_NUMBER) append_number(v.name, h.num, '.');
            else v.name = h.text;
        } else {
            // Numbered by place in the worksheet, not in the range: a range starting at column
            // index 2 begins with Col3.
            v.name = "Col" + std::to_string(c + 1);
        }
        // Dates mixed with date-times (4 | 8 = 12) widen to date-times, but a number among dates
        // (1 | 4 = 5) makes the column text. A column with no filled cell is numeric.
        v.type = seen == CELL_NUMBER || seen == CELL_EMPTY ? ST_NUMERIC
                 : seen == CELL_DATE                      ? ST_DATE
                 : (seen & ~(CELL_DATE | CELL_DATETIME)) == 0 ? ST_DATETIME
                                                          : ST_STRING;
        env.vars.push_back(v);
        std::vector<st_value> column;
        for (long r = first; r <= last; ++r) {
            st_value x = grid.cell(r, c);
            // In a mixed column the numbers and dates are spelled out as text; a text the cell
            // already carries is kept.
            if (v.type == ST_STRING && !x.missing && grid.kind(r, c) != CELL_TEXT && x.text.empty()) {
                if (grid.kind(r, c) == CELL_NUMBER) append_number(x.text, x.num, '.');
                else append_date(x.text, x.num, grid.kind(r, c) == CELL_DATETIME);
            }
            column.push_back(std::move(x));
        }
        columns.push_back(std::move(column));
    }
    // A range past the last row gives 0 records but keeps its variables; only a range without
    // columns fails.
    rows = last >= first ? last - first + 1 : 0;
    if (env.vars.empty()) {
        env.error = "The worksheet of " + path + " has no columns in the range.";
        return -1;
    }
    return 0;
}

int st_worksheet_writer::write_all(st_env &env) {
    std::vector<size_t> cols;
    for (size_t i = 0; i < env.vars.size(); ++i)
        if (env.vars[i].selected) cols.push_back(i);
    const long names = env.txt.write_vnames ? 1 : 0;
    const long nrow = static_cast<long>(rows_.size()) + names, ncol = static_cast<long>(cols.size());
    // Checked before the grid is allocated. The names take one of the rows, so a format of 8192
    // rows takes 8191 records below them.
    if (nrow > max_rows() || ncol > max_cols()) {
        env.error = std::string(format_name()) + "s hold at most " + std::to_string(max_rows()) +
                    " rows and " + std::to_string(max_cols()) + " columns; " + path_ + " would need " +
                    std::to_string(nrow) + " rows and " + std::to_string(ncol) + " columns.";
        return -1;
    }
    worksheet_grid grid;
    grid.resize(nrow, ncol);
    for (long c = 0; c < ncol; ++c) {
        const st_var &v = env.vars[cols[static_cast<size_t>(c)]];
        if (names) {
            grid.cell(0, c).text = v.name;
            grid.cell(0, c).missing = v.name.empty();
            grid.kind(0, c) = v.name.empty() ? CELL_EMPTY : CELL_TEXT;
        }
        // The kind follows from the variable's type, so each filled cell of a column gets the same
        // one.
        const int kind = v.type == ST_STRING ? CELL_TEXT
                         : v.type == ST_DATE ? CELL_DATE
                         : v.type == ST_DATETIME ? CELL_DATETIME
                                                 : CELL_NUMBER;
        for (size_t r = 0; r < rows_.size(); ++r) {
            const st_value &x = rows_[r][cols[static_cast<size_t>(c)]];
            // A value a worksheet cannot hold (NaN, an infinity) is an empty cell.
            const bool empty = x.missing || (kind != CELL_TEXT && !std::isfinite(x.num)) ||
                               (kind == CELL_TEXT && x.text.empty());
            // resize has already marked the cell CELL_EMPTY.
            if (empty) continue;
            grid.cell(static_cast<long>(r) + names, c) = x;
            grid.kind(static_cast<long>(r) + names, c) = kind;
        }
    }
    std::string bytes;
    // Encoding comes before the open, which truncates, so a failure here leaves an existing file
    // as it was.
    if (!encode(env, grid, bytes)) return -1;
    std::FILE *f = std::fopen(write_path().c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so a full disk can first show here.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        env.error = "Error writing file " + path_;
        return -1;
    }
    return 0;
}

// 28 February 1900 is day 60 and serial 59; 1 March is 61 in both counts. Serial 60, the day that
// never was, reads back as day 61.
double sheet_serial_of_day(double day) { return day < 61 ? day - 1 : day; }
double day_of_sheet_serial(double serial) { return serial < 61 ? serial + 1 : serial; }

void put_u8(std::string &out, unsigned v) { out.push_back(static_cast<char>(v & 0xFF)); }
void put_u16(std::string &out, unsigned v) {
    put_u8(out, v);
    put_u8(out, v >> 8);
}
void put_u32(std::string &out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}
// The low half goes first, which keeps the eight bytes little-endian.
void put_f64(std::string &out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u32(out, static_cast<uint32_t>(bits));
    put_u32(out, static_cast<uint32_t>(bits >> 32));
}

namespace {

// The code point of the UTF-8 sequence at text[i] (i moves past it), or
// the byte itself when no valid sequence starts there.
uint32_t next_code_point(const std::string &text, size_t &i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    // The count of bytes after the lead byte. ASCII gets 0 too and leaves through the single-byte
    // return below.
    const size_t more = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    uint32_t cp = c & (0x3F >> more);
    bool valid = more > 0 && i + more < text.size();
    for (size_t k = 1; valid && k <= more; k++) {
        valid = (b(i + k) & 0xC0) == 0x80;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past 0x10FFFF. E2 82 AC passes as 0x20AC.
    valid = valid && !(more == 2 && cp < 0x800) && !(more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) &&
            !(cp >= 0xD800 && cp < 0xE000);
    if (!valid) {
        // Only one byte is passed over, so the bytes after it are each tried afresh.
        i++;
        return c;
    }
    i += more + 1;
    return cp;
}

}  // namespace

std::u16string utf16_of(const std::string &text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = next_code_point(text, i);
        if (cp >= 0x10000) {
            // 0x1F600 leaves 0xF600, which splits into D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string latin1_of(const std::string &text, bool *changed) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = next_code_point(text, i);
        // Only ever set, never cleared, so one flag can serve several texts; the caller starts it
        // as false.
        if (cp > 0xFF) *changed = true;
        out.push_back(cp > 0xFF ? '?' : static_cast<char>(cp));
    }
    return out;
}

std::string utf8_of_latin1(const std::string &text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // E9 becomes C3 A9: the top two bits go into the lead byte, the low six into the
            // second.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
