// The Excel .xls writer: a BIFF8 workbook of one worksheet ("Sheet1") in a
// compound document, as the readers of .xls files expect it.  Numbers are
// NUMBER cells, texts LABELSST cells into the shared string table (UTF-16),
// dates and date-times numbers in the 1900 day count with a date or a
// date-time format; missing values are empty cells.
#include <algorithm>
#include <cstring>
#include <map>

#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"
#include "data/transfer/worksheets.h"

namespace {

// One BIFF record: its number, its length and its data.
void record(std::string &out, unsigned type, const std::string &data) {
    put_u16(out, type);
    put_u16(out, static_cast<unsigned>(data.size()));
    out += data;
}

std::string bof(unsigned kind) {
    std::string d;
    put_u16(d, 0x0600);  // BIFF8
    put_u16(d, kind);    // 5 workbook globals, 0x10 worksheet
    put_u16(d, 0x0DBB);
    put_u16(d, 0x07CC);
    put_u32(d, 0);
    put_u32(d, 6);
    return d;
}

// A short text of a FONT or BOUNDSHEET record: its length, then Latin-1.
void short_text(std::string &d, const char *text) {
    put_u8(d, static_cast<unsigned>(std::strlen(text)));
    put_u8(d, 0);
    d += text;
}

std::string xf(unsigned format, bool style) {
    std::string d;
    put_u16(d, 0);                           // font
    put_u16(d, format);                      // number format
    put_u16(d, style ? 0xFFF5 : 0x0001);     // a style, or a cell of style 0
    put_u8(d, 0x20);                         // bottom aligned
    put_u8(d, 0);
    put_u8(d, 0);
    put_u8(d, style ? 0 : 0xF8);             // a cell keeps its own attributes
    put_u32(d, 0);
    put_u32(d, 0);
    put_u16(d, 0x20C0);
    return d;
}

// The cell formats: general, a date (built-in m/d/yy) and a date-time
// (built-in m/d/yy h:mm), after the 16 style formats.
constexpr unsigned XF_GENERAL = 16, XF_DATE = 17, XF_DATETIME = 18;

// The shared string table, split into CONTINUE records as BIFF8 wants
// (a text split between records starts the next one with its flag byte).
void shared_strings(std::string &out, const std::vector<std::u16string> &texts, uint32_t uses) {
    constexpr size_t room = 8224;
    std::vector<std::string> parts(1);
    put_u32(parts[0], uses);
    put_u32(parts[0], static_cast<uint32_t>(texts.size()));
    for (const std::u16string &t : texts) {
        if (parts.back().size() + 5 > room) parts.emplace_back();
        put_u16(parts.back(), static_cast<unsigned>(t.size()));
        put_u8(parts.back(), 1);  // UTF-16
        size_t at = 0;
        while (at < t.size()) {
            size_t fit = (room - parts.back().size()) / 2;
            if (fit == 0) {
                parts.emplace_back();
                put_u8(parts.back(), 1);
                continue;
            }
            for (size_t n = std::min(fit, t.size() - at); n > 0; --n, ++at) put_u16(parts.back(), t[at]);
        }
    }
    record(out, 0x00FC, parts[0]);
    for (size_t k = 1; k < parts.size(); ++k) record(out, 0x003C, parts[k]);
    std::string ext;
    put_u16(ext, 8);
    record(out, 0x00FF, ext);
}

std::string workbook(const worksheet_grid &g) {
    // The texts, each once, in the order of their first cell.
    std::vector<std::u16string> texts;
    std::map<std::string, uint32_t> index;
    uint32_t uses = 0;
    for (long r = 0; r < g.nrow; ++r)
        for (long c = 0; c < g.ncol; ++c)
            if (g.kind(r, c) == CELL_TEXT) {
                uses++;
                if (index.emplace(g.cell(r, c).text, static_cast<uint32_t>(texts.size())).second)
                    texts.push_back(utf16_of(g.cell(r, c).text));
            }
    std::string out;
    record(out, 0x0809, bof(0x0005));
    std::string d;
    put_u16(d, 1200);  // the texts are UTF-16
    record(out, 0x0042, d);
    d.clear();
    for (unsigned v : {0u, 0u, 0x25BCu, 0x1572u, 0x38u, 0u, 0u, 1u, 0x258u}) put_u16(d, v);
    record(out, 0x003D, d);
    for (int k = 0; k < 5; ++k) {  // font 4 is never used: BIFF numbers skip it
        d.clear();
        put_u16(d, 200);
        put_u16(d, 0);
        put_u16(d, 0x7FFF);
        put_u16(d, 400);
        put_u16(d, 0);
        put_u8(d, 0);
        put_u8(d, 0);
        put_u8(d, 0);
        put_u8(d, 0);
        short_text(d, "Arial");
        record(out, 0x0031, d);
    }
    for (int k = 0; k < 16; ++k) record(out, 0x00E0, xf(0, true));
    record(out, 0x00E0, xf(0, false));
    record(out, 0x00E0, xf(14, false));
    record(out, 0x00E0, xf(22, false));
    d.clear();
    put_u16(d, 0x8000);
    put_u8(d, 0);
    put_u8(d, 0xFF);
    record(out, 0x0293, d);
    const size_t sheet_offset_at = out.size() + 4;
    d.clear();
    put_u32(d, 0);  // the worksheet's place, filled in below
    put_u16(d, 0);
    short_text(d, "Sheet1");
    record(out, 0x0085, d);
    shared_strings(out, texts, uses);
    record(out, 0x000A, "");

    const uint32_t sheet_at = static_cast<uint32_t>(out.size());
    for (int k = 0; k < 4; ++k) out[sheet_offset_at + static_cast<size_t>(k)] = static_cast<char>(sheet_at >> (8 * k));
    record(out, 0x0809, bof(0x0010));
    d.clear();
    put_u32(d, 0);
    put_u32(d, static_cast<uint32_t>(g.nrow));
    put_u16(d, 0);
    put_u16(d, static_cast<unsigned>(g.ncol));
    put_u16(d, 0);
    record(out, 0x0200, d);
    for (long r = 0; r < g.nrow; ++r)
        for (long c = 0; c < g.ncol; ++c) {
            const int kind = g.kind(r, c);
            if (kind == CELL_EMPTY) continue;
            d.clear();
            put_u16(d, static_cast<unsigned>(r));
            put_u16(d, static_cast<unsigned>(c));
            if (kind == CELL_TEXT) {
                put_u16(d, XF_GENERAL);
                put_u32(d, index[g.cell(r, c).text]);
                record(out, 0x00FD, d);
            } else {
                put_u16(d, kind == CELL_DATE ? XF_DATE : kind == CELL_DATETIME ? XF_DATETIME : XF_GENERAL);
                put_f64(d, kind == CELL_NUMBER ? g.cell(r, c).num : sheet_serial_of_day(g.cell(r, c).num));
                record(out, 0x0203, d);
            }
        }
    d.clear();
    for (unsigned v : {0x06B6u, 0u, 0u, 0x40u, 0u, 0u, 0u, 0u, 0u}) put_u16(d, v);
    record(out, 0x023E, d);
    record(out, 0x000A, "");
    return out;
}

// The compound document holding one stream named "Workbook": the stream
// (at least 4096 bytes, so that it lies in whole sectors), the directory,
// the sector allocation table and, for a large stream, the sectors that
// list the table's sectors beyond the 109 the header lists.
std::string compound_document(std::string stream) {
    constexpr uint32_t FREE = 0xFFFFFFFF, END = 0xFFFFFFFE, FATSECT = 0xFFFFFFFD, DIFSECT = 0xFFFFFFFC;
    if (stream.size() < 4096) stream.resize(4096, '\0');
    const uint32_t size = static_cast<uint32_t>(stream.size());
    stream.resize((stream.size() + 511) / 512 * 512, '\0');
    const uint32_t data = static_cast<uint32_t>(stream.size() / 512);
    uint32_t nfat = 1, ndifat = 0;
    for (;;) {
        ndifat = nfat > 109 ? (nfat - 109 + 126) / 127 : 0;
        if (data + 1 + nfat + ndifat <= 128 * nfat) break;
        nfat++;
    }
    const uint32_t dir = data, fat0 = data + 1, difat0 = fat0 + nfat;
    std::vector<uint32_t> fat(128 * nfat, FREE);
    for (uint32_t k = 0; k < data; ++k) fat[k] = k + 1 < data ? k + 1 : END;
    fat[dir] = END;
    for (uint32_t k = 0; k < nfat; ++k) fat[fat0 + k] = FATSECT;
    for (uint32_t k = 0; k < ndifat; ++k) fat[difat0 + k] = DIFSECT;

    std::string out;
    out += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(16, '\0');
    put_u16(out, 0x003E);
    put_u16(out, 0x0003);
    put_u16(out, 0xFFFE);
    put_u16(out, 9);
    put_u16(out, 6);
    out.append(6, '\0');
    put_u32(out, 0);
    put_u32(out, nfat);
    put_u32(out, dir);
    put_u32(out, 0);
    put_u32(out, 4096);
    put_u32(out, END);
    put_u32(out, 0);
    put_u32(out, ndifat ? difat0 : END);
    put_u32(out, ndifat);
    for (uint32_t k = 0; k < 109; ++k) put_u32(out, k < nfat ? fat0 + k : FREE);
    out += stream;

    const auto entry = [&](const char *name, unsigned type, uint32_t child, uint32_t start, uint32_t bytes) {
        const size_t at = out.size();
        const size_t n = std::strlen(name);
        for (size_t k = 0; k < n; ++k) put_u16(out, static_cast<unsigned char>(name[k]));
        out.resize(at + 64, '\0');
        put_u16(out, n ? static_cast<unsigned>(2 * (n + 1)) : 0);
        put_u8(out, type);
        put_u8(out, 1);  // black
        put_u32(out, FREE);
        put_u32(out, FREE);
        put_u32(out, child);
        out.append(16 + 4 + 16, '\0');  // class, state, times
        put_u32(out, start);
        put_u32(out, bytes);
        put_u32(out, 0);
    };
    entry("Root Entry", 5, 1, END, 0);
    entry("Workbook", 2, FREE, 0, size);
    entry("", 0, FREE, 0, 0);
    entry("", 0, FREE, 0, 0);
    for (uint32_t v : fat) put_u32(out, v);
    for (uint32_t k = 0; k < ndifat; ++k) {
        for (uint32_t j = 0; j < 127; ++j) {
            const uint32_t i = 109 + k * 127 + j;
            put_u32(out, i < nfat ? fat0 + i : FREE);
        }
        put_u32(out, k + 1 < ndifat ? difat0 + k + 1 : END);
    }
    return out;
}

class excel_writer : public st_worksheet_writer {
    bool encode(st_env &env, const worksheet_grid &grid, std::string &bytes) override {
        // The 1900 day count of a worksheet starts at 1 January 1900: an
        // earlier date would be read back as that day, so it is refused.
        for (long r = 0; r < grid.nrow; ++r)
            for (long c = 0; c < grid.ncol; ++c) {
                const int kind = grid.kind(r, c);
                if ((kind != CELL_DATE && kind != CELL_DATETIME) || grid.cell(r, c).num >= 2) continue;
                std::string day;
                append_date(day, grid.cell(r, c).num, kind == CELL_DATETIME);
                env.error = "The date " + day + " of the column " + column_name(env, c) +
                            " is before 1900, which an Excel worksheet cannot hold.";
                return false;
            }
        bytes = compound_document(workbook(grid));
        return true;
    }
    static std::string column_name(const st_env &env, long c) {
        long k = c;
        for (const st_var &v : env.vars)
            if (v.selected && k-- == 0) return v.name;
        return std::to_string(c + 1);
    }
    long max_rows() const override { return 65536; }
    const char *format_name() const override { return "Excel worksheet"; }
};

}  // namespace

std::unique_ptr<st_writer> make_excel_writer() { return std::make_unique<excel_writer>(); }
