// The dBASE and FoxPro back-end over shapelib: fields of text, numbers,
// logicals (read as TRUE and FALSE) and dates (read as day numbers).  The
// writer keeps the rows until the close: a dBASE number is text of a fixed
// width and decimals, so the widths come from the values.  Field names are
// at most 10 characters: a longer one is refused, never cut into another's.
#ifdef KELB_HAVE_SHAPELIB

#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"
#include "platform/platform.h"

namespace {

constexpr int kDecimals = 10;  // digits after the point of a written number

// The header of a dBASE file: the record count, the header's and a
// record's lengths, then 32-byte field descriptors up to a 0x0D.
constexpr size_t kDbfPrefix = 32, kDbfDescriptor = 32;

unsigned dbf_u16(const unsigned char *b) { return b[0] | b[1] << 8; }

// shapelib takes the header's counts and widths as they are and reads a
// record by them, so a damaged header makes it read outside its buffers.
// Empty when the header agrees with itself and the file, else the damage.
std::string dbase_damage(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return "";  // shapelib reports it
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::string head(kDbfPrefix, '\0');
    const bool whole = size >= static_cast<long>(kDbfPrefix) && std::fread(head.data(), 1, kDbfPrefix, f) == kDbfPrefix;
    const auto *b = reinterpret_cast<const unsigned char *>(head.data());
    const unsigned long records = whole ? b[4] | b[5] << 8 | b[6] << 16 | static_cast<unsigned long>(b[7]) << 24 : 0;
    const unsigned header = whole ? dbf_u16(b + 8) : 0, record = whole ? dbf_u16(b + 10) : 0;
    std::string what;
    if (!whole || header < kDbfPrefix + 1 || header > size || record < 1) what = "header";
    if (what.empty()) {
        head.resize(header);
        if (std::fread(head.data() + kDbfPrefix, 1, header - kDbfPrefix, f) != header - kDbfPrefix) what = "header";
    }
    if (what.empty()) {
        // The fields' widths fill a record after its deletion flag.
        b = reinterpret_cast<const unsigned char *>(head.data());
        unsigned long widths = 1;
        for (size_t at = kDbfPrefix; at + kDbfDescriptor <= header && b[at] != 0x0D; at += kDbfDescriptor)
            widths += b[at + 11] == 'N' || b[at + 11] == 'F' ? b[at + 16] : dbf_u16(b + at + 16);
        if (widths > record) what = "field descriptors";
        else if (records > static_cast<unsigned long>(size - header) / record)
            what = "file: it is shorter than its " + std::to_string(records) + " records (truncated)";
    }
    std::fclose(f);
    return what;
}

// shapelib opens <name without its extension>.dbf whatever name it is
// given: a file named otherwise (notes.txt) is opened through hooks that
// give it for that name.
thread_local const char *dbf_named = nullptr;

SAFile open_as_named(const char *name, const char *access) {
    const size_t n = std::strlen(name);
    const bool dbf = n >= 4 && QvStrcasecmp(name + n - 4, ".dbf") == 0;
    return reinterpret_cast<SAFile>(std::fopen(dbf && dbf_named ? dbf_named : name, access));
}

DBFHandle open_dbf(const std::string &path) {
    const size_t n = path.size();
    if (n >= 4 && QvStrcasecmp(path.c_str() + n - 4, ".dbf") == 0) return DBFOpen(path.c_str(), "rb");
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = open_as_named;
    dbf_named = path.c_str();
    DBFHandle dbf = DBFOpenLL(path.c_str(), "rb", &hooks);
    dbf_named = nullptr;
    return dbf;
}

class dbase_reader : public st_reader {
public:
    ~dbase_reader() override {
        if (dbf_) DBFClose(dbf_);
    }
    int open(st_env &env, const std::string &path) override {
        const std::string damage = dbase_damage(path);
        if (!damage.empty()) {
            env.error = "Cannot read file " + path + ": damaged " + damage;
            return -1;
        }
        dbf_ = open_dbf(path);
        if (!dbf_) {
            env.error = "Cannot open file: " + path;
            return -1;
        }
        rows_ = DBFGetRecordCount(dbf_);
        const int n = DBFGetFieldCount(dbf_);
        env.vars.clear();
        kinds_.clear();
        for (int i = 0; i < n; ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {0};
            int width = 0, decimals = 0;
            const DBFFieldType t = DBFGetFieldInfo(dbf_, i, name, &width, &decimals);
            st_var v;
            v.name = name;
            v.width = width;
            v.ndec = decimals;
            v.type = t == FTInteger || t == FTDouble ? ST_NUMERIC : t == FTDate ? ST_DATE : ST_STRING;
            env.vars.push_back(v);
            kinds_.push_back(t);
        }
        return 0;
    }
    int next(st_env &env) override {
        if (at_ >= rows_) return 0;
        while (at_ < rows_ && DBFIsRecordDeleted(dbf_, at_)) ++at_;
        if (at_ >= rows_) return 0;
        for (size_t i = 0; i < env.vars.size(); ++i) {
            st_value &out = env.values[i];
            const int f = static_cast<int>(i);
            out.missing = DBFIsAttributeNULL(dbf_, at_, f) != 0;
            if (out.missing) continue;
            const char *raw = DBFReadStringAttribute(dbf_, at_, f);
            std::string_view text = trim_blanks(raw ? raw : "");
            switch (kinds_[i]) {
            case FTInteger:
            case FTDouble: out.missing = !read_number(text, '.', 0, &out.num); break;
            case FTLogical:
                out.missing = text.empty() || text == "?";
                out.text = !out.missing && std::strchr("TtYy", text[0]) ? "TRUE" : "FALSE";
                break;
            case FTDate: {
                long ymd = 0;
                // A date field is eight digits, YYYYMMDD; anything else is missing.
                out.missing = text.size() != 8;
                for (size_t k = 0; !out.missing && k < text.size(); ++k) {
                    const char ch = text[k];
                    out.missing = ch < '0' || ch > '9';
                    ymd = ymd * 10 + (ch - '0');
                }
                if (!out.missing) out.num = spreadsheet_day(ymd / 10000, static_cast<int>(ymd / 100 % 100),
                                                            static_cast<int>(ymd % 100), 0, 0, 0);
                break;
            }
            default:
                out.text.assign(text.data(), text.size());
                out.missing = out.text.empty();
            }
        }
        ++at_;
        return 1;
    }
    long ncases() const override { return rows_; }

private:
    DBFHandle dbf_ = nullptr;
    int rows_ = 0, at_ = 0;
    std::vector<DBFFieldType> kinds_;
};

class dbase_writer : public st_buffered_writer {
public:
    int open(st_env &env, const std::string &path) override {
        for (const st_var &v : env.vars)
            if (v.selected && (v.name.empty() || v.name.size() > XBASE_FLDNAME_LEN_WRITE)) {
                env.error = "The column name '" + v.name + "' is not 1 to " + std::to_string(XBASE_FLDNAME_LEN_WRITE) +
                            " characters long, as dBASE field names must be.";
                return -1;
            }
        return st_buffered_writer::open(env, path);
    }

private:
    // shapelib writes <name without its extension>.dbf whatever it is given.
    const char *library_extension() const override { return ".dbf"; }
    int write_all(st_env &env) override {
        // The failure of a row is told by the error below, not on the console.
        SAHooks hooks;
        SASetupDefaultHooks(&hooks);
        hooks.Error = [](const char *) {};
        DBFHandle dbf = DBFCreateLL(write_path().c_str(), "LDID/87", &hooks);
        if (!dbf) {
            env.error = "Cannot create file: " + path_;
            return -1;
        }
        std::vector<int> field(env.vars.size(), -1);
        std::vector<bool> integral(env.vars.size(), true);
        bool ok = true;
        for (size_t i = 0; ok && i < env.vars.size(); ++i) {
            const st_var &v = env.vars[i];
            if (!v.selected) continue;
            int width = 1;
            for (auto &row : rows_) {
                st_value &x = row[i];
                if (x.missing) continue;
                if (v.type == ST_NUMERIC) {
                    if (!std::isfinite(x.num)) { x.missing = true; continue; }
                    integral[i] = integral[i] && x.num == std::floor(x.num) && std::fabs(x.num) < 1e15;
                } else if (v.type != ST_STRING) {
                    x.text.clear();
                    append_date(x.text, x.num, v.type == ST_DATETIME);
                }
            }
            for (const auto &row : rows_) {
                const st_value &x = row[i];
                if (x.missing) continue;
                char buf[400];
                const int n = v.type == ST_NUMERIC
                                  ? std::snprintf(buf, sizeof buf, "%.*f", integral[i] ? 0 : kDecimals, x.num)
                                  : static_cast<int>(x.text.size());
                width = std::max(width, n);
            }
            if (width > XBASE_FLD_MAX_WIDTH - 1) {
                env.error = "A value of the column " + v.name + " is wider than a dBASE field can hold.";
                ok = false;
                break;
            }
            field[i] = v.type == ST_NUMERIC
                           ? DBFAddField(dbf, v.name.c_str(), FTDouble, width, integral[i] ? 0 : kDecimals)
                           : DBFAddField(dbf, v.name.c_str(), FTString, width, 0);
            if (field[i] < 0) {
                env.error = "Cannot add the field " + v.name + " to " + path_;
                ok = false;
            }
        }
        for (size_t r = 0; ok && r < rows_.size(); ++r)
            for (size_t i = 0; ok && i < env.vars.size(); ++i) {
                if (field[i] < 0) continue;
                const st_value &x = rows_[r][i];
                const int row = static_cast<int>(r);
                if (x.missing) ok = DBFWriteNULLAttribute(dbf, row, field[i]) != 0;
                else if (env.vars[i].type == ST_NUMERIC) ok = DBFWriteDoubleAttribute(dbf, row, field[i], x.num) != 0;
                else ok = DBFWriteStringAttribute(dbf, row, field[i], x.text.c_str()) != 0;
                if (!ok) env.error = "Error writing the row " + std::to_string(r + 1) + " of " + path_;
            }
        DBFClose(dbf);
        return ok ? 0 : -1;
    }
};

}  // namespace

std::unique_ptr<st_reader> make_dbase_reader() { return std::make_unique<dbase_reader>(); }
std::unique_ptr<st_writer> make_dbase_writer() { return std::make_unique<dbase_writer>(); }

KELB_DATA_BACKEND(dbase) = {
    .reader = [](int) { return make_dbase_reader(); },
    .writer = [](int) { return make_dbase_writer(); },
};

#endif
