// This file checks an .xls workbook before freexl opens it.  freexl follows
// the compound file's chains and the BIFF records' lengths and counts as the
// file gives them, so a damaged workbook makes it read outside its buffers.
// Here the compound file is walked with every sector number, chain and size
// checked against the file, the workbook stream is put together, and its
// records are walked with the string records, the shared strings and the
// sheets' dimensions checked against the records that hold them.
#include "data/transfer/workbook_layout.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// ---- the compound file ----

constexpr size_t kCfbHeader = 512;
constexpr unsigned char kCfbSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFE, kFreeSector = 0xFFFFFFFF;
constexpr size_t kDirEntry = 128;
constexpr size_t kHeaderDifat = 109;   // allocation-table sectors named in the header
constexpr uint32_t kMiniCutoff = 4096;  // smaller streams live in the mini stream
constexpr size_t kMiniSector = 64;
enum : uint8_t { kDirStream = 2, kDirRoot = 5 };

uint16_t u16(const unsigned char *b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }
uint32_t u32(const unsigned char *b) {
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

struct compound_file {
    compound_file(const unsigned char *b, size_t n) : bytes(b), size(n) {}
    const unsigned char *bytes;
    size_t size;
    size_t sector = 0;          // bytes in a sector
    size_t sectors = 0;         // whole sectors after the header
    std::vector<uint32_t> fat;  // the next sector of each sector
    std::string what;           // the damaged part, once found

    bool damaged(const char *part) {
        if (what.empty()) what = part;
        return false;
    }
    const unsigned char *at(uint32_t s) const { return bytes + (static_cast<size_t>(s) + 1) * sector; }

    // The sectors of the chain from `first`, each in the file and none twice.
    bool chain(uint32_t first, std::vector<uint32_t> *out, const char *part) {
        out->clear();
        std::vector<bool> seen(sectors, false);
        for (uint32_t s = first; s != kEndOfChain;) {
            if (s >= sectors || s >= fat.size() || seen[s]) return damaged(part);
            seen[s] = true;
            out->push_back(s);
            s = fat[s];
        }
        return true;
    }
    // The first `size` bytes of the chain's sectors.
    bool gather(uint32_t first, uint64_t size, std::string *out, const char *part) {
        std::vector<uint32_t> list;
        if (!chain(first, &list, part)) return false;
        if (size > static_cast<uint64_t>(list.size()) * sector) return damaged(part);
        out->clear();
        for (uint32_t s : list) {
            if (out->size() >= size) break;
            const size_t n = std::min<uint64_t>(sector, size - out->size());
            out->append(reinterpret_cast<const char *>(at(s)), n);
        }
        return true;
    }

    bool header() {
        if (size < kCfbHeader || std::memcmp(bytes, kCfbSignature, 8) != 0) return damaged("compound file header");
        const unsigned major = u16(bytes + 0x1A), shift = u16(bytes + 0x1E), mini_shift = u16(bytes + 0x20);
        if (u16(bytes + 0x1C) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)) ||
            mini_shift != 6 || u32(bytes + 0x38) != kMiniCutoff)
            return damaged("compound file header");
        sector = size_t(1) << shift;
        if (size < 2 * sector) return damaged("compound file header");
        sectors = size / sector - 1;
        // The allocation table: its sectors named in the header, then in
        // the chain of further lists (each ends with the next one's number).
        const uint32_t fat_sectors = u32(bytes + 0x2C);
        if (fat_sectors > sectors) return damaged("sector allocation table");
        std::vector<uint32_t> fat_list;
        for (size_t k = 0; k < kHeaderDifat && fat_list.size() < fat_sectors; ++k)
            fat_list.push_back(u32(bytes + 0x4C + 4 * k));
        uint32_t next = u32(bytes + 0x44);
        const size_t per_list = sector / 4 - 1;
        for (uint32_t lists = 0; fat_list.size() < fat_sectors; ++lists) {
            if (next >= sectors || lists > sectors) return damaged("sector allocation table");
            const unsigned char *b = at(next);
            for (size_t k = 0; k < per_list && fat_list.size() < fat_sectors; ++k) fat_list.push_back(u32(b + 4 * k));
            next = u32(b + 4 * per_list);
        }
        for (uint32_t s : fat_list) {
            if (s >= sectors) return damaged("sector allocation table");
            const unsigned char *b = at(s);
            for (size_t k = 0; k < sector / 4; ++k) fat.push_back(u32(b + 4 * k));
        }
        return true;
    }

    // The workbook stream ("Workbook", or "Book" in older files).
    bool workbook(std::string *out) {
        std::string dir;
        std::vector<uint32_t> list;
        if (!chain(u32(bytes + 0x30), &list, "directory")) return false;
        if (list.empty()) return damaged("directory");
        if (!gather(u32(bytes + 0x30), static_cast<uint64_t>(list.size()) * sector, &dir, "directory")) return false;
        const auto *d = reinterpret_cast<const unsigned char *>(dir.data());
        if (d[0x42] != kDirRoot) return damaged("directory");
        const unsigned char *book = nullptr;
        for (size_t e = 0; e + kDirEntry <= dir.size(); e += kDirEntry) {
            const unsigned char *entry = d + e;
            // A name is UTF-16 ending with a 0 within its 64 bytes, and its
            // length counts that 0 (freexl converts names by both).
            const unsigned name_bytes = u16(entry + 0x40);
            bool ended = false;
            for (unsigned k = 0; k < 64 && !ended; k += 2) ended = u16(entry + k) == 0;
            if (!ended || name_bytes > 64 || name_bytes % 2) return damaged("directory");
            if (entry[0x42] == 0) continue;  // an unused entry
            if (name_bytes < 2 || u16(entry + name_bytes - 2) != 0) return damaged("directory");
            if (entry[0x42] != kDirStream) continue;
            std::string name;
            for (unsigned k = 0; k + 2 < name_bytes; k += 2) name += static_cast<char>(entry[k]);
            if ((name == "Workbook" || name == "Book") && !book) book = entry;
        }
        if (!book) return damaged("directory: no workbook stream");
        const uint64_t size = u32(book + 0x78);
        if (u32(book + 0x7C) != 0 || size > this->size) return damaged("workbook stream size");
        if (size >= kMiniCutoff) return gather(u32(book + 0x74), size, out, "workbook stream");
        // A small stream: mini sectors within the root's stream, chained
        // by the mini allocation table.
        std::string mini, mini_fat;
        const uint64_t mini_size = u32(d + 0x78);
        if (mini_size > this->size || !gather(u32(d + 0x74), mini_size, &mini, "mini stream")) return false;
        const uint32_t mini_fat_sectors = u32(bytes + 0x40);
        if (mini_fat_sectors > sectors ||
            !gather(u32(bytes + 0x3C), static_cast<uint64_t>(mini_fat_sectors) * sector, &mini_fat, "mini stream"))
            return false;
        const size_t minis = std::min(mini.size() / kMiniSector, mini_fat.size() / 4);
        std::vector<bool> seen(minis, false);
        out->clear();
        for (uint32_t s = u32(book + 0x74); out->size() < size;) {
            if (s >= minis || seen[s]) return damaged("workbook stream");
            seen[s] = true;
            out->append(mini, static_cast<size_t>(s) * kMiniSector, std::min<uint64_t>(kMiniSector, size - out->size()));
            s = u32(reinterpret_cast<const unsigned char *>(mini_fat.data()) + 4 * s);
        }
        return true;
    }
};

// ---- the BIFF records of the workbook stream ----

enum : uint16_t {
    kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085, kSst = 0x00FC, kContinue = 0x003C, kLabel = 0x0204,
    kLabelSst = 0x00FD, kRString = 0x00D6, kFormat = 0x041E, kDimension = 0x0200, kNumber = 0x0203, kRk = 0x027E,
    kMulRk = 0x00BD, kBoolErr = 0x0205, kFormula = 0x0006, kBlank = 0x0201, kMulBlank = 0x00BE
};
constexpr size_t kRecordMost = 8224;                    // the longest record body
constexpr uint32_t kRowsBiff8 = 65536, kRowsBiff5 = 16384, kColumnsMost = 256;

struct record {
    uint16_t type;
    const unsigned char *body;
    size_t length;
};

// A cursor over the shared strings: the SST record's body, then the bodies
// of the CONTINUE records after it.
struct string_cursor {
    const std::vector<record> &parts;
    size_t part = 0, at = 0;

    size_t left() const { return parts[part].length - at; }
    bool take(size_t n) {  // bytes that may run on into the next record
        while (n > left()) {
            n -= left();
            if (++part == parts.size()) return false;
            at = 0;
        }
        at += n;
        return true;
    }
    // A string's header lies within one record; its characters may run on,
    // each continuation starting with its own flags byte.
    bool text() {
        if (left() == 0) {  // the last string ended its record
            if (++part == parts.size()) return false;
            at = 0;
        }
        if (left() < 3) return false;
        const unsigned char *b = parts[part].body + at;
        size_t chars = u16(b);
        unsigned flags = b[2];
        size_t head = 3, runs = 0, ext = 0;
        if (flags & 0x08) {
            if (left() < head + 2) return false;
            runs = u16(b + head);
            head += 2;
        }
        if (flags & 0x04) {
            if (left() < head + 4) return false;
            ext = u32(b + head);
            head += 4;
        }
        at += head;
        while (true) {
            const size_t unit = flags & 0x01 ? 2 : 1, here = std::min(chars, left() / unit);
            at += here * unit;
            chars -= here;
            if (chars == 0) break;
            if (++part == parts.size()) return false;
            at = 0;
            if (left() < 1) return false;
            flags = parts[part].body[at++];
        }
        return take(4 * runs) && take(ext);
    }
};

struct sheet_bounds {
    bool known = false;
    uint32_t rows = 0, columns = 0;
};

struct workbook_walk {
    const unsigned char *stream = nullptr;
    size_t stream_size = 0;
    std::vector<record> records;
    int biff = 8;
    std::string what;

    bool damaged(const char *part) {
        if (what.empty()) what = part;
        return false;
    }

    bool split(const std::string &bytes) {
        stream = reinterpret_cast<const unsigned char *>(bytes.data());
        stream_size = bytes.size();
        const unsigned char *b = stream;
        for (size_t at = 0; at + 4 <= stream_size;) {
            const uint16_t type = u16(b + at), length = u16(b + at + 2);
            if (type == 0 && length == 0) break;  // the padding after the last sheet
            if (length > kRecordMost || length > stream_size - at - 4) return damaged("workbook record length");
            records.push_back({type, b + at + 4, length});
            at += 4 + length;
        }
        if (records.empty() || records[0].type != kBof || records[0].length < 4) return damaged("workbook header");
        const uint16_t version = u16(records[0].body);
        if (version != 0x0600 && version != 0x0500) return damaged("workbook header");
        biff = version == 0x0600 ? 8 : 5;
        return true;
    }

    // The records that hold a text: the length they give fits in them.
    bool text_record(const record &r) {
        const unsigned char *b = r.body;
        const size_t n = r.length;
        switch (r.type) {
        case kBoundSheet:
            if (biff == 8) return n >= 8 && 8 + static_cast<size_t>(b[6]) * (b[7] & 1 ? 2 : 1) <= n;
            return n >= 7 && 7 + static_cast<size_t>(b[6]) <= n;
        case kLabel:
        case kRString:
            if (n < 8) return false;
            if (biff == 8 && r.type == kLabel) return n >= 9 && 9 + static_cast<size_t>(u16(b + 6)) * (b[8] & 1 ? 2 : 1) <= n;
            return 8 + static_cast<size_t>(u16(b + 6)) <= n;
        case kFormat:
            if (biff == 8) return n >= 5 && 5 + static_cast<size_t>(u16(b + 2)) * (b[4] & 1 ? 2 : 1) <= n;
            return n >= 3 && 3 + static_cast<size_t>(b[2]) <= n;
        default: return true;
        }
    }

    bool shared_strings(size_t k, uint32_t *count) {
        const record &sst = records[k];
        if (sst.length < 8) return damaged("shared strings");
        *count = u32(sst.body + 4);
        std::vector<record> parts{{sst.type, sst.body + 8, sst.length - 8}};
        size_t bytes = sst.length - 8;
        for (size_t j = k + 1; j < records.size() && records[j].type == kContinue; ++j) {
            parts.push_back(records[j]);
            bytes += records[j].length;
        }
        if (*count > bytes / 3 + 1) return damaged("shared strings count");
        string_cursor c{parts};
        for (uint32_t s = 0; s < *count; ++s)
            if (!c.text()) return damaged("shared strings");
        return true;
    }

    // A cell's row and column within its sheet's dimensions.
    bool cell_in_sheet(const record &r, const sheet_bounds &sheet) {
        if (r.length < 4) return damaged("cell record");
        const uint32_t row = u16(r.body), col = u16(r.body + 2);
        uint32_t last = col;
        if (r.type == kMulRk || r.type == kMulBlank) {
            if (r.length < 6) return damaged("cell record");
            last = u16(r.body + r.length - 2);
            const size_t each = r.type == kMulRk ? 6 : 2;
            if (last < col || (r.length - 6) / each != last - col + 1) return damaged("cell record");
        }
        if (sheet.known && (row >= sheet.rows || last >= sheet.columns)) return damaged("cell position");
        return true;
    }

    bool check() {
        uint32_t strings = 0;
        bool have_strings = false;
        sheet_bounds sheet;
        for (size_t k = 0; k < records.size(); ++k) {
            const record &r = records[k];
            const unsigned char *b = r.body;
            if (!text_record(r)) return damaged(r.type == kBoundSheet ? "sheet name" : r.type == kFormat ? "format" : "label");
            switch (r.type) {
            case kBof: sheet = {}; break;
            case kBoundSheet:
                // The sheet's BOF record, where freexl goes to read it.
                if (u32(b) > stream_size - 4 || u16(stream + u32(b)) != kBof)
                    return damaged("sheet offset");
                break;
            case kSst:
                if (have_strings || !shared_strings(k, &strings)) return damaged("shared strings");
                have_strings = true;
                break;
            case kLabelSst:
                if (r.length < 10 || !have_strings || u32(b + 6) >= strings) return damaged("shared string index");
                if (!cell_in_sheet(r, sheet)) return false;
                break;
            case kDimension: {
                const uint32_t rows = biff == 8 ? (r.length >= 14 ? u32(b + 4) : 0) : (r.length >= 10 ? u16(b + 2) : 0);
                const uint32_t first = biff == 8 ? (r.length >= 14 ? u32(b) : 1) : (r.length >= 10 ? u16(b) : 1);
                const size_t c = biff == 8 ? 8 : 4;
                if (r.length < c + 4) return damaged("sheet dimensions");
                const uint32_t first_col = u16(b + c), cols = u16(b + c + 2);
                if (first > rows || first_col > cols || rows > (biff == 8 ? kRowsBiff8 : kRowsBiff5) ||
                    cols > kColumnsMost)
                    return damaged("sheet dimensions");
                sheet = {true, rows, cols};
                break;
            }
            case kNumber:
                if (r.length < 14 || !cell_in_sheet(r, sheet)) return damaged("cell record");
                break;
            case kRk:
            case kBoolErr:
                if (r.length < 8 || !cell_in_sheet(r, sheet)) return damaged("cell record");
                break;
            case kFormula:
                if (r.length < 20 || !cell_in_sheet(r, sheet)) return damaged("cell record");
                break;
            case kLabel:
            case kRString:
            case kBlank:
            case kMulRk:
            case kMulBlank:
                if (!cell_in_sheet(r, sheet)) return false;
                break;
            default: break;
            }
        }
        return true;
    }
};

}  // namespace

std::string workbook_damage(std::string_view file) {
    compound_file cf(reinterpret_cast<const unsigned char *>(file.data()), file.size());
    std::string stream;
    if (!cf.header() || !cf.workbook(&stream)) return cf.what;
    workbook_walk w;
    if (!w.split(stream) || !w.check()) return w.what;
    return "";
}
