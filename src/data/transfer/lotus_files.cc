// Lotus 1-2-3 (.wks, .wk1) and Quattro Pro (.wq1) worksheets, read and
// written.  Both are a sequence of records (a 16-bit number and length,
// then the data); a cell record holds its format byte, column, row and
// value: INTEGER, NUMBER, LABEL (text after an alignment prefix, ending
// with a zero byte) or FORMULA (its last computed value is read).  Dates
// are numbers in the 1900 day count whose format byte is a date or time
// format.  Texts are Latin-1 in the file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/transfer/transfer.h"
#include "data/transfer/transfer_state.h"
#include "data/transfer/text_values.h"
#include "data/transfer/worksheets.h"

namespace {

constexpr unsigned BOF = 0x00, END = 0x01, RANGE = 0x06, INTEGER = 0x0D, NUMBER = 0x0E, LABEL = 0x0F,
                   FORMULA = 0x10;
// The BOF versions: 1-2-3 release 1A (.wks), Symphony, release 2 (.wk1),
// and Quattro Pro (.wq1).
constexpr unsigned WKS = 0x0404, SYMPHONY = 0x0405, WK1 = 0x0406, WQ1 = 0x5120;
// Format bytes, unprotected: general (special 1), a date D4 (special 9:
// month/day/year) and a time D6 (special 7).
constexpr unsigned FMT_GENERAL = 0x71, FMT_DATE = 0x79;
// The alignment prefixes of a label.
constexpr char prefixes[] = "'\"^\\|";
// The columns and rows the formats hold (release 1A: 2048 rows).
constexpr unsigned MAX_COLS = 256, MAX_ROWS = 8192;
// The longest label 1-2-3 holds.
constexpr size_t MAX_LABEL = 240;

unsigned u16(const std::string &b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
}

double f64(const std::string &b, size_t at) {
    uint64_t bits = 0;
    for (int k = 7; k >= 0; --k) bits = bits << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(k)]);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// What a format byte makes of a number: a date, a time of day, or a number.
int number_kind(unsigned format) {
    if (((format >> 4) & 7) != 7) return CELL_NUMBER;
    switch (format & 15) {
    case 2: case 3: case 4: case 9: case 10: return CELL_DATE;
    case 7: case 8: return CELL_DATETIME;
    default: return CELL_NUMBER;
    }
}

class lotus_reader : public st_column_reader {
public:
    int open(st_env &env, const std::string &path) override {
        std::string b;
        if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
            char buf[65536];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.append(buf, n);
            std::fclose(f);
        } else {
            env.error = "Cannot open file: " + path;
            return -1;
        }
        if (b.size() < 6 || u16(b, 0) != BOF || u16(b, 2) != 2) {
            env.error = "The file " + path + " is not a Lotus 1-2-3 or Quattro Pro worksheet.";
            return -1;
        }
        const unsigned version = u16(b, 4);
        if (version != WKS && version != SYMPHONY && version != WK1 && version != WQ1) {
            env.error = "The worksheet " + path + " is of a Lotus 1-2-3 or Quattro Pro version this build does not read.";
            return -1;
        }
        struct cell {
            unsigned col, row;
            int kind;
            st_value value;
        };
        std::vector<cell> cells;
        long nrow = 0, ncol = 0;
        bool ended = false;
        for (size_t at = 0; at + 4 <= b.size();) {
            const unsigned type = u16(b, at), len = u16(b, at + 2);
            const size_t data = at + 4;
            if (data + len > b.size()) break;
            at = data + len;
            if (type == END) {
                ended = true;
                break;
            }
            if ((type != INTEGER && type != NUMBER && type != LABEL && type != FORMULA) || len < 5) continue;
            cell c{u16(b, data + 1), u16(b, data + 3), CELL_EMPTY, {}};
            const unsigned format = static_cast<unsigned char>(b[data]);
            if (type == INTEGER && len >= 7) {
                c.value.num = static_cast<int16_t>(u16(b, data + 5));
                c.kind = number_kind(format);
            } else if ((type == NUMBER && len >= 13) || (type == FORMULA && len >= 13)) {
                c.value.num = f64(b, data + 5);
                c.kind = std::isfinite(c.value.num) ? number_kind(format) : CELL_EMPTY;
            } else if (type == LABEL) {
                // Quattro Pro puts a byte before the alignment prefix
                // (' left, " right, ^ centred, \ repeated).
                std::string text(b, data + 5, len - 5);
                if (version == WQ1 && text.size() >= 2 && text[0] == '\0' && std::strchr(prefixes, text[1]))
                    text.erase(0, 1);
                text = text.substr(0, text.find('\0'));
                if (!text.empty() && std::strchr(prefixes, text[0])) text.erase(0, 1);
                c.value.text = utf8_of_latin1(text);
                c.kind = c.value.text.empty() ? CELL_EMPTY : CELL_TEXT;
            }
            if (c.kind == CELL_EMPTY) continue;
            if (c.col >= MAX_COLS || c.row >= MAX_ROWS) {
                env.error = "The worksheet " + path + " is damaged: it has a cell beyond the 256 columns and 8192 rows "
                            "of its format.";
                return -1;
            }
            c.value.missing = false;
            nrow = std::max(nrow, static_cast<long>(c.row) + 1);
            ncol = std::max(ncol, static_cast<long>(c.col) + 1);
            cells.push_back(std::move(c));
        }
        if (!ended) {
            env.error = "The worksheet " + path + " is cut short or damaged.";
            return -1;
        }
        worksheet_grid grid;
        grid.resize(nrow, ncol);
        for (cell &c : cells) {
            if (c.kind == CELL_DATE || c.kind == CELL_DATETIME) c.value.num = day_of_sheet_serial(c.value.num);
            grid.cell(c.row, c.col) = std::move(c.value);
            grid.kind(c.row, c.col) = c.kind;
        }
        // A date column whose days have a time of day holds date-times.
        for (long c = 0; c < ncol; ++c) {
            bool timed = false;
            for (long r = 0; r < nrow && !timed; ++r)
                timed = grid.kind(r, c) == CELL_DATE && grid.cell(r, c).num != std::floor(grid.cell(r, c).num);
            for (long r = 0; timed && r < nrow; ++r)
                if (grid.kind(r, c) == CELL_DATE) grid.kind(r, c) = CELL_DATETIME;
        }
        return worksheet_columns(env, grid, path, columns_, rows_);
    }
};

void record(std::string &out, unsigned type, const std::string &data) {
    put_u16(out, type);
    put_u16(out, static_cast<unsigned>(data.size()));
    out += data;
}

class lotus_writer : public st_worksheet_writer {
public:
    explicit lotus_writer(int type) : quattro_(type == FILE_QUATTRO) {}

    int open(st_env &env, const std::string &path) override {
        // The version by the extension: a file of another of the table's
        // extensions (.wk3, .wb1 ...) is of a format this writer does not make.
        const size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
        std::string ext = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(dot + 1) : "";
        for (char &ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (quattro_ && (ext == "wq1" || ext.empty())) version_ = WQ1;
        else if (!quattro_ && (ext == "wk1" || ext == "wr1")) version_ = WK1;
        else if (!quattro_ && (ext == "wks" || ext == "wrk" || ext.empty())) version_ = WKS;
        else {
            env.error = std::string("exportData writes ") +
                        (quattro_ ? "Quattro Pro worksheets as .wq1 files" : "Lotus 1-2-3 worksheets as .wks or .wk1 files") +
                        "; " + path + " names another version.";
            return -1;
        }
        return st_worksheet_writer::open(env, path);
    }

private:
    bool quattro_;
    unsigned version_ = WK1;

    long max_rows() const override { return version_ == WKS ? 2048 : MAX_ROWS; }
    const char *format_name() const override {
        return quattro_ ? "Quattro Pro worksheet" : version_ == WKS ? "Lotus 1-2-3 release 1A worksheet"
                                                                    : "Lotus 1-2-3 release 2 worksheet";
    }

    bool encode(st_env &env, const worksheet_grid &g, std::string &out) override {
        std::string d;
        put_u16(d, version_);
        record(out, BOF, d);
        d.clear();
        put_u16(d, 0);
        put_u16(d, 0);
        put_u16(d, g.ncol > 0 ? static_cast<unsigned>(g.ncol - 1) : 0);
        put_u16(d, g.nrow > 0 ? static_cast<unsigned>(g.nrow - 1) : 0);
        record(out, RANGE, d);
        long cut = 0, replaced = 0;
        for (long r = 0; r < g.nrow; ++r)
            for (long c = 0; c < g.ncol; ++c) {
                const int kind = g.kind(r, c);
                if (kind == CELL_EMPTY) continue;
                d.clear();
                if (kind == CELL_TEXT) {
                    bool changed = false;
                    std::string text = latin1_of(g.cell(r, c).text, &changed);
                    std::replace(text.begin(), text.end(), '\0', ' ');
                    if (changed) replaced++;
                    if (text.size() > MAX_LABEL) {
                        text.resize(MAX_LABEL);
                        cut++;
                    }
                    put_u8(d, FMT_GENERAL);
                    put_u16(d, static_cast<unsigned>(c));
                    put_u16(d, static_cast<unsigned>(r));
                    if (version_ == WQ1) d += '\0';
                    d += '\'' + text;
                    d += '\0';
                    record(out, LABEL, d);
                } else {
                    put_u8(d, kind == CELL_NUMBER ? FMT_GENERAL : FMT_DATE);
                    put_u16(d, static_cast<unsigned>(c));
                    put_u16(d, static_cast<unsigned>(r));
                    put_f64(d, kind == CELL_NUMBER ? g.cell(r, c).num : sheet_serial_of_day(g.cell(r, c).num));
                    record(out, NUMBER, d);
                }
            }
        record(out, END, "");
        if (cut || replaced) {
            const auto texts = [](long n) { return std::to_string(n) + (n == 1 ? " text" : " texts"); };
            env.warning = std::string(format_name()) + "s hold Latin-1 texts of at most 240 characters: in " + path_ + ", ";
            if (cut) env.warning += texts(cut) + " cut to 240 characters";
            if (cut && replaced) env.warning += ", and ";
            if (replaced) env.warning += texts(replaced) + " with characters beyond Latin-1 written as \"?\"";
            env.warning += ".";
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<st_reader> make_lotus_reader() { return std::make_unique<lotus_reader>(); }
std::unique_ptr<st_writer> make_lotus_writer(int type) { return std::make_unique<lotus_writer>(type); }
