// The ReadStat back-end: SPSS (.sav, .por), Stata (.dta) and SAS (transport
// and version 7 files).  ReadStat parses a whole file through callbacks, so
// the reader keeps the parsed cells and hands them out a record at a time;
// numbers with a value-label set are read as their labels (texts) unless
// the environment asks for the numbers, and numbers with a date or datetime
// format become day numbers.  The writer keeps the rows until the
// close, since ReadStat wants the row count before the first row.
#ifdef KELB_HAVE_READSTAT

#include <readstat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <iterator>
#include <set>
#include <vector>

#include "data/transfer/transfer.h"
#include "data/transfer/transfer_state.h"
#include "data/transfer/text_values.h"

namespace {

struct parsed_var {
    std::string name;
    bool text = false;
    std::string label_set;  // the value-label set's name, or empty
    std::string format;     // the display format, e.g. DATE11, %td, DATETIME20
    std::string label;      // the variable's label, or empty
};

// How a format of each file kind stores dates and times.  SPSS counts
// seconds from 14 October 1582; Stata days (%td) or milliseconds (%tc, %tC)
// from 1 January 1960; SAS days (date formats) or seconds (datetime
// formats) from 1 January 1960.  Day numbers count from 30 December 1899.
struct time_unit {
    int type = ST_NUMERIC;  // ST_DATE, ST_DATETIME, or ST_NUMERIC: not a time
    double per_day = 1;     // units in a day
    double day0 = 0;        // the day number of the unit's origin
};

constexpr double kSpssDay0 = -115859;  // 1582-10-14
constexpr double kDay1960 = 21916;     // 1960-01-01

bool starts_with(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

time_unit time_unit_of(int type, std::string format) {
    for (char &c : format) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (type == FILE_STATA) {
        if (starts_with(format, "%TC")) return {ST_DATETIME, 86400000, kDay1960};
        if (starts_with(format, "%TD") || starts_with(format, "%D")) return {ST_DATE, 1, kDay1960};
        return {};
    }
    if (type == FILE_SPSS || type == FILE_SPSS_PORTABLE) {
        if (starts_with(format, "DATETIME") || starts_with(format, "YMDHMS")) return {ST_DATETIME, 86400, kSpssDay0};
        for (const char *d : {"DATE", "ADATE", "EDATE", "SDATE", "JDATE"})
            if (starts_with(format, d)) return {ST_DATE, 86400, kSpssDay0};
        return {};
    }
    // SAS: the format's name without its width and decimals.
    const std::string name = format.substr(0, format.find_first_of("0123456789."));
    if (name == "DATETIME" || name == "E8601DT" || name == "DATEAMPM") return {ST_DATETIME, 86400, kDay1960};
    for (const char *d : {"DATE", "DDMMYY", "MMDDYY", "YYMMDD", "E8601DA", "WEEKDATE", "WORDDATE", "MONYY"})
        if (name == d) return {ST_DATE, 1, kDay1960};
    return {};
}

// A stored value as a day number and back; times are kept to the millisecond.
double to_day(const time_unit &u, double x) { return x / u.per_day + u.day0; }
double from_day(const time_unit &u, double day) {
    const double x = (day - u.day0) * u.per_day;
    return u.per_day == 1 ? x : std::round(x * (86400000 / u.per_day)) / (86400000 / u.per_day);
}

// The format a written date or time gets in each file kind.
const char *time_format_for(int type, int st_type) {
    const bool with_time = st_type == ST_DATETIME;
    if (type == FILE_STATA) return with_time ? "%tc" : "%td";
    if (type == FILE_SPSS || type == FILE_SPSS_PORTABLE) return with_time ? "DATETIME23.3" : "DATE11";
    // SAS: bare names; ReadStat keeps a format text whole in the 8-character
    // name field, where a width would cut DATETIME short.
    return with_time ? "DATETIME" : "DATE";
}

struct parse_context {
    bool stata = false;      // a Stata file, whose label-set names sit in fixed fields
    int format_version = 0;  // the file's own format number, from its header
    std::vector<parsed_var> vars;
    std::vector<std::vector<st_value>> rows;
    std::map<std::string, std::map<double, std::string>> labels;
    std::string error;
};

// The width of a Stata file's label-set name field, by its format number.
size_t label_name_width(int format_version) {
    if (format_version <= 0) return 9;
    return format_version < 110 ? 9 : format_version < 118 ? 33 : 129;
}

int on_metadata(readstat_metadata_t *metadata, void *ctx) {
    static_cast<parse_context *>(ctx)->format_version = readstat_get_file_format_version(metadata);
    return READSTAT_HANDLER_OK;
}

int on_variable(int index, readstat_variable_t *variable, const char *val_labels, void *ctx) {
    auto *c = static_cast<parse_context *>(ctx);
    // A damaged file may give any index and no name.
    if (index < 0 || index != static_cast<int>(c->vars.size()) || !c->rows.empty()) return READSTAT_HANDLER_ABORT;
    c->vars.resize(index + 1);
    parsed_var &v = c->vars[index];
    const char *name = readstat_variable_get_name(variable);
    v.name = name ? name : "";
    v.text = readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_STRING;
    // The label-set name points into a fixed-width field of the file that a
    // damaged file may leave unterminated: read no further than the field.
    if (!val_labels) v.label_set.clear();
    else if (c->stata) v.label_set.assign(val_labels, strnlen(val_labels, label_name_width(c->format_version)));
    else v.label_set = val_labels;
    const char *format = readstat_variable_get_format(variable);
    v.format = format ? format : "";
    const char *label = readstat_variable_get_label(variable);
    v.label = label ? label : "";
    return READSTAT_HANDLER_OK;
}

int on_value(int obs, readstat_variable_t *variable, readstat_value_t value, void *ctx) {
    auto *c = static_cast<parse_context *>(ctx);
    const int i = readstat_variable_get_index(variable);
    // Rows come in order, one value of each variable at a time.
    if (obs < 0 || obs > static_cast<int>(c->rows.size()) || i < 0 || i >= static_cast<int>(c->vars.size()))
        return READSTAT_HANDLER_ABORT;
    if (obs == static_cast<int>(c->rows.size())) c->rows.emplace_back(c->vars.size());
    st_value &cell = c->rows[obs][i];
    cell.missing = readstat_value_is_missing(value, variable) != 0;
    if (cell.missing) return READSTAT_HANDLER_OK;
    if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
        const char *s = readstat_string_value(value);
        cell.text = s ? s : "";
        cell.missing = cell.text.empty();
    } else {
        cell.num = readstat_double_value(value);
    }
    return READSTAT_HANDLER_OK;
}

int on_value_label(const char *set, readstat_value_t value, const char *label, void *ctx) {
    auto *c = static_cast<parse_context *>(ctx);
    if (set && readstat_value_type_class(value) == READSTAT_TYPE_CLASS_NUMERIC && !readstat_value_is_system_missing(value))
        c->labels[set][readstat_double_value(value)] = label ? label : "";
    return READSTAT_HANDLER_OK;
}

void on_error(const char *message, void *ctx) { static_cast<parse_context *>(ctx)->error = message; }

// ---- layouts checked before ReadStat parses a file ----
//
// ReadStat takes some sizes of a file as they are; the files of these
// kinds are checked against their own length here first.

const char *kind_name(int type) {
    switch (type) {
    case 22: return "SPSS";
    case 13: return "SPSS portable";
    case 14: return "Stata";
    case 12: return "SAS transport";
    default: return "SAS";
    }
}

std::string file_bytes(const std::string &path, size_t most) {
    std::string bytes;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        bytes.resize(most);
        bytes.resize(std::fread(bytes.data(), 1, most, f));
        std::fclose(f);
    }
    return bytes;
}

long file_size(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

uint64_t unsigned_at(const std::string &b, size_t at, size_t width, bool little) {
    uint64_t v = 0;
    for (size_t k = 0; k < width; ++k) {
        const uint64_t byte = static_cast<unsigned char>(b[at + k]);
        v |= byte << (8 * (little ? k : width - 1 - k));
    }
    return v;
}

// A SAS version 7 file: a header of header_size bytes, then page_count
// pages of page_size bytes; each page lists its subheaders (offset and
// length within the page) after its own header.
constexpr size_t kSasHeaderMost = 1 << 20, kSasPageMost = 1 << 24, kSasPageLeast = 1024;

// What the subheaders of the meta pages say about the columns, gathered
// page by page and checked against each other at the end: every name and
// format refers to text within a column-text subheader, every column lies
// within the row, and there are no more names and attributes than columns.
// (The signatures are read as numbers in the file's byte order.)
enum : uint32_t {
    kSasRowSize = 0xF7F7F7F7, kSasColumnSize = 0xF6F6F6F6, kSasColumnText = 0xFFFFFFFD,
    kSasColumnName = 0xFFFFFFFF, kSasColumnAttributes = 0xFFFFFFFC, kSasFormatLabel = 0xFFFFFBFE
};

struct sas_text_ref {
    uint64_t index, offset, length;
};

struct sas_columns {
    sas_columns(bool w, bool l) : wide(w), little(l) {}
    bool wide, little;
    uint64_t row_length = 0, columns = 0;
    bool have_row_size = false, have_column_size = false;
    std::vector<uint64_t> texts;  // the bytes of each column-text subheader after its signature
    std::vector<sas_text_ref> refs;
    uint64_t names = 0, attributes = 0;
    std::string what;

    uint64_t at(const std::string &b, size_t offset, size_t width) const { return unsigned_at(b, offset, width, little); }
    void damaged(const char *part) {
        if (what.empty()) what = part;
    }
    sas_text_ref ref(const std::string &b, size_t at_) const { return {at(b, at_, 2), at(b, at_ + 2, 2), at(b, at_ + 4, 2)}; }

    // One uncompressed subheader of `length` bytes at `offset` in the page.
    void take(const std::string &page, size_t offset, size_t length) {
        const size_t word = wide ? 8 : 4;
        if (length < word) return;
        const uint32_t signature = static_cast<uint32_t>(at(page, offset + (wide && !little ? 4 : 0), 4));
        // Entries follow a header of two words and four bytes; a trailer of
        // eight bytes ends the list.
        const size_t entries = offset + word + 8, list_end = length >= 2 * word + 12 ? offset + length - word - 4 : entries;
        switch (signature) {
        case kSasRowSize:
            if (length < 7 * word) return damaged("row size subheader");
            row_length = at(page, offset + 5 * word, word);
            have_row_size = true;
            break;
        case kSasColumnSize:
            if (length < 2 * word) return damaged("column size subheader");
            columns = at(page, offset + word, word);
            have_column_size = true;
            break;
        case kSasColumnText: texts.push_back(length - word); break;
        case kSasColumnName:
            for (size_t e = entries; e + 8 <= list_end; e += 8, ++names) refs.push_back(ref(page, e));
            break;
        case kSasColumnAttributes:
            for (size_t e = entries; e + word + 8 <= list_end; e += word + 8, ++attributes) {
                const uint64_t start = at(page, e, word), width = at(page, e + word, 4);
                if (!have_row_size || start > row_length || width > row_length - start)
                    return damaged("column attributes subheader");
            }
            break;
        case kSasFormatLabel: {
            const size_t first = wide ? 46 : 34;
            if (length < first + 12) return damaged("format subheader");
            refs.push_back(ref(page, offset + first));
            refs.push_back(ref(page, offset + first + 6));
            break;
        }
        default: break;
        }
    }

    std::string verdict() {
        if (!what.empty()) return what;
        if (have_row_size && row_length > kSasPageMost) return "row size subheader";
        if (have_column_size && (names > columns || attributes > columns || columns > kSasPageMost))
            return "column size subheader";
        for (const sas_text_ref &r : refs)
            if (r.length && (r.index >= texts.size() || r.offset > texts[r.index] || r.length > texts[r.index] - r.offset))
                return "column text reference";
        return "";
    }
};

std::string sas7bdat_damage(const std::string &path) {
    const long size = file_size(path);
    const std::string head = file_bytes(path, 1024);
    if (size < 0) return "";
    if (head.size() < 288) return "header";
    const bool wide = head[32] == '3';  // 64-bit offsets
    const size_t a1 = head[35] == '3' ? 4 : 0;
    const bool little = head[37] == 1;
    const uint64_t header = unsigned_at(head, 196 + a1, 4, little), page = unsigned_at(head, 200 + a1, 4, little);
    const uint64_t pages = unsigned_at(head, 204 + a1, wide ? 8 : 4, little);
    if (header < kSasPageLeast || header > kSasHeaderMost || header > static_cast<uint64_t>(size)) return "header";
    if (page < kSasPageLeast || page > kSasPageMost) return "page size";
    if (pages > (static_cast<uint64_t>(size) - header) / page)
        return "file: it is shorter than its " + std::to_string(pages) + " pages (truncated)";
    // The pages fill the file to its end: bytes put in anywhere shift every
    // page after them, which ReadStat would read as pages of nothing.
    if (header + pages * page != static_cast<uint64_t>(size))
        return "file: it is longer than its header and " + std::to_string(pages) + " pages";
    // The subheader pointers of each page lie within the page, and so do
    // the subheaders they point at.
    const size_t page_head = wide ? 32 : 16, pointer = wide ? 24 : 12, word = wide ? 8 : 4;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return "";
    std::string what, bytes(page, '\0');
    sas_columns columns(wide, little);
    for (uint64_t p = 0; p < pages && what.empty(); ++p) {
        if (std::fseek(f, static_cast<long>(header + p * page), SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, page, f) != page) {
            what = "page " + std::to_string(p + 1);
            break;
        }
        // Only meta and mixed pages list subheaders (compressed-table pages do not).
        const uint64_t kind = unsigned_at(bytes, page_head, 2, little);
        if ((kind & 0x8000) || ((kind & 0x0F00) != 0x0000 && (kind & 0x0F00) != 0x0200)) continue;
        const uint64_t count = unsigned_at(bytes, page_head + 4, 2, little);
        if (page_head + 8 + count * pointer > page) what = "page " + std::to_string(p + 1);
        for (uint64_t k = 0; k < count && what.empty(); ++k) {
            const size_t at = page_head + 8 + k * pointer;
            const uint64_t offset = unsigned_at(bytes, at, word, little), length = unsigned_at(bytes, at + word, word, little);
            if (length && (offset > page || length > page - offset)) what = "page " + std::to_string(p + 1);
            else if (length && bytes[at + 2 * word] == 0) columns.take(bytes, offset, length);
        }
    }
    std::fclose(f);
    return what.empty() ? columns.verdict() : what;
}

// Whether the file begins as its kind's files do (SPSS portable files,
// whose start is free text, are not checked).  A file of another kind is
// refused before ReadStat takes it, whose own complaint would name its
// routines and errno.
constexpr unsigned char kSas7Magic[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC2, 0xEA, 0x81, 0x60,
                                          0xB3, 0x14, 0x11, 0xCF, 0xBD, 0x92, 0x08, 0x00, 0x09, 0xC7, 0x31, 0x8C,
                                          0x18, 0x1F, 0x10, 0x11};

bool of_its_kind(int type, const std::string &path) {
    const std::string head = file_bytes(path, 80);
    switch (type) {
    case FILE_SAS7: return head.size() >= 32 && std::memcmp(head.data(), kSas7Magic, 32) == 0;
    case FILE_SAS_TRANSPORT: return head.rfind("HEADER RECORD*******LIB", 0) == 0;
    case FILE_SPSS: return head.rfind("$FL2", 0) == 0 || head.rfind("$FL3", 0) == 0;
    case FILE_STATA:
        // The XML-like form of releases 117 on, or a release byte and a byte order.
        return head.rfind("<stata_dta>", 0) == 0 ||
               (head.size() >= 4 && static_cast<unsigned char>(head[0]) >= 102 &&
                static_cast<unsigned char>(head[0]) <= 116 && (head[1] == 1 || head[1] == 2));
    default: return true;
    }
}

// Empty when the file's layout holds (or is not checked here), else the damage.
std::string layout_damage(int type, const std::string &path) {
    if (type == FILE_SAS7) return sas7bdat_damage(path);
    // A transport file is a run of 80-byte records.
    if (type == FILE_SAS_TRANSPORT) {
        const long size = file_size(path);
        if (size >= 0 && size % 80 != 0) return "file: it does not end with a whole record (truncated)";
    }
    return "";
}

class readstat_reader : public st_reader {
public:
    explicit readstat_reader(int type) : type_(type) {}
    int open(st_env &env, const std::string &path) override {
        if (file_size(path) >= 0 && !of_its_kind(type_, path)) {
            env.error = "Cannot read file " + path + ": it is not " + (type_ == FILE_SPSS ? "an " : "a ") +
                        kind_name(type_) + " file";
            return -1;
        }
        const std::string damage = layout_damage(type_, path);
        if (!damage.empty()) {
            env.error = "Cannot read file " + path + ": damaged " + damage;
            return -1;
        }
        readstat_parser_t *parser = readstat_parser_init();
        ctx_.stata = type_ == FILE_STATA;
        readstat_set_metadata_handler(parser, on_metadata);
        readstat_set_variable_handler(parser, on_variable);
        readstat_set_value_handler(parser, on_value);
        readstat_set_value_label_handler(parser, on_value_label);
        readstat_set_error_handler(parser, on_error);
        readstat_error_t rc;
        switch (type_) {
        case 22: rc = readstat_parse_sav(parser, path.c_str(), &ctx_); break;
        case 13: rc = readstat_parse_por(parser, path.c_str(), &ctx_); break;
        case 14: rc = readstat_parse_dta(parser, path.c_str(), &ctx_); break;
        case 12: rc = readstat_parse_xport(parser, path.c_str(), &ctx_); break;
        default: rc = readstat_parse_sas7bdat(parser, path.c_str(), &ctx_); break;
        }
        readstat_parser_free(parser);
        // ReadStat's own texts name its routines and errno; the user hears what is wrong with the file.
        if (rc != READSTAT_OK) {
            env.error = rc == READSTAT_ERROR_OPEN     ? "Cannot open file: " + path
                        : rc == READSTAT_ERROR_MALLOC ? "Cannot read file " + path + ": not enough memory"
                        : rc == READSTAT_ERROR_READ || rc == READSTAT_ERROR_SEEK
                            ? "Cannot read file " + path + ": damaged file: it ends before its data (truncated)"
                            : "Cannot read file " + path + ": damaged or not a " + kind_name(type_) + " file";
            return -1;
        }
        // Labelled numbers become their labels; a value without one keeps its number as text.
        env.vars.clear();
        for (size_t i = 0; i < ctx_.vars.size(); ++i) {
            parsed_var &pv = ctx_.vars[i];
            st_var v;
            v.name = pv.name;
            v.label = pv.label;
            auto set = ctx_.labels.find(pv.label_set);
            const bool labelled = !pv.text && !pv.label_set.empty() && set != ctx_.labels.end() && !env.vlabel_as_number;
            v.type = pv.text || labelled ? ST_STRING : ST_NUMERIC;
            const time_unit unit = pv.text || labelled ? time_unit{} : time_unit_of(type_, pv.format);
            if (unit.type != ST_NUMERIC) {
                v.type = unit.type;
                for (auto &row : ctx_.rows)
                    if (!row[i].missing) row[i].num = to_day(unit, row[i].num);
            }
            if (labelled)
                for (auto &row : ctx_.rows) {
                    st_value &cell = row[i];
                    if (cell.missing) continue;
                    auto it = set->second.find(cell.num);
                    if (it != set->second.end()) cell.text = it->second;
                    else {
                        cell.text.clear();
                        append_number(cell.text, cell.num, '.');
                    }
                }
            env.vars.push_back(v);
        }
        return 0;
    }
    int next(st_env &env) override {
        if (at_ >= ctx_.rows.size()) return 0;
        std::vector<st_value> &row = ctx_.rows[at_++];
        row.resize(env.vars.size());
        for (size_t i = 0; i < row.size(); ++i) std::swap(env.values[i], row[i]);
        return 1;
    }
    long ncases() const override { return static_cast<long>(ctx_.rows.size()); }

private:
    int type_;
    parse_context ctx_;
    size_t at_ = 0;
};

// The names each kind of file takes: SPSS at most 64 characters (portable
// files 8, upper case) of letters, digits and _ . @ # $, a letter or @
// first, no reserved word, no final full stop; Stata 32 and SAS 32
// (transport files 8) of letters, digits and _, not a digit first, and
// for Stata none of its reserved words.  A name that breaks the rules is
// mended: other characters become _, a bad first character gets a V in
// front (an empty name is V), it is cut to the length, and a clash with
// an earlier name is mended by a number at the end.  Legal names stay as
// they are (but upper case in portable files).
constexpr const char *kSpssReserved[] = {"ALL", "AND", "BY", "EQ", "GE", "GT", "LE",
                                         "LT", "NE", "NOT", "OR", "TO", "WITH"};
constexpr const char *kStataReserved[] = {"_all", "_b", "byte", "_coef", "_cons", "double", "float",
                                          "if", "in", "int", "long", "_n", "_N", "_pi", "_pred",
                                          "_rc", "_skip", "strL", "using", "with"};

struct name_rules {
    size_t most;
    bool upper, spss;
    const char *const *reserved;
    size_t n_reserved;
};

name_rules rules_of(int type) {
    switch (type) {
    case 13: return {8, true, true, kSpssReserved, std::size(kSpssReserved)};
    case 22: return {64, false, true, kSpssReserved, std::size(kSpssReserved)};
    case 14: return {32, false, false, kStataReserved, std::size(kStataReserved)};
    case 12: return {8, false, false, nullptr, 0};
    default: return {32, false, false, nullptr, 0};
    }
}

std::string upper_case(std::string n) {
    for (char &ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return n;
}

// SPSS names are the same in any case; Stata's are not.
bool reserved_name(const name_rules &r, const std::string &n) {
    for (size_t k = 0; k < r.n_reserved; ++k) {
        if (r.spss ? upper_case(n) == r.reserved[k] : n == r.reserved[k]) return true;
    }
    return false;
}

std::vector<std::string> legal_names(int type, const std::vector<std::string> &names) {
    const name_rules r = rules_of(type);
    std::vector<std::string> out;
    std::set<std::string> taken;  // upper case: names differing in case alone clash
    for (const std::string &given : names) {
        std::string n;
        for (unsigned char ch : given) {
            const bool ok = (ch < 128 && std::isalnum(ch)) || ch == '_' || (r.spss && ch && std::strchr(".@#$", ch));
            n += !ok ? '_' : r.upper ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
        }
        const bool good_first = !n.empty() && (std::isalpha(static_cast<unsigned char>(n[0])) ||
                                               (r.spss ? n[0] == '@' : n[0] == '_'));
        if (!good_first) n = "V" + n;
        if (reserved_name(r, n)) n += '_';
        if (n.size() > r.most) n.resize(r.most);
        if (r.spss && n.back() == '.') n.back() = '_';  // an SPSS name may not end in a full stop
        std::string tried = n;
        for (int k = 1; taken.count(upper_case(tried)) || reserved_name(r, tried); ++k) {
            const std::string tag = std::to_string(k);
            tried = n.substr(0, std::min(n.size(), r.most - tag.size())) + tag;
        }
        taken.insert(upper_case(tried));
        out.push_back(tried);
    }
    return out;
}

// A SAS transport file holds numbers as IBM mainframe doubles: magnitudes
// from 16^-65 to just under 16^63.  ReadStat's writer clamps a magnitude
// of 16^62 or more to the largest (which reads back as infinite) and one
// below 16^-65 to the smallest.
constexpr double kXportTooLarge = 4.5231284858326639e74;   // 16^62
constexpr double kXportSmallest = 5.3976053469340279e-79;  // 16^-65

// Makes the numbers of the rows fit a transport file: too large (or
// infinite) becomes missing, too small 0.  The sentence for the caller, or
// empty when nothing was changed.
std::string fit_xport_numbers(const std::vector<st_var> &vars, std::vector<std::vector<st_value>> &rows,
                              const std::string &path) {
    long large = 0, small = 0;
    for (auto &row : rows)
        for (size_t i = 0; i < vars.size() && i < row.size(); ++i) {
            st_value &x = row[i];
            if (!vars[i].selected || x.missing || vars[i].type == ST_STRING || std::isnan(x.num)) continue;
            const double a = std::fabs(x.num);
            if (a >= kXportTooLarge) {
                x.missing = true;
                ++large;
            } else if (a != 0 && a < kXportSmallest) {
                x.num = 0;
                ++small;
            }
        }
    if (large + small == 0) return "";
    std::string s = std::to_string(large + small) + (large + small == 1 ? " value" : " values") +
                    " cannot be held in the SAS transport file " + path + " and " +
                    (large + small == 1 ? "was" : "were") + " changed:";
    if (large) s += " " + std::to_string(large) + " of magnitude 4.523e+74 or more (or infinite) written as missing";
    if (large && small) s += ",";
    if (small) s += " " + std::to_string(small) + " of magnitude below 5.398e-79 written as 0";
    return s;
}

ssize_t write_bytes(const void *bytes, size_t len, void *ctx) {
    return static_cast<ssize_t>(std::fwrite(bytes, 1, len, static_cast<std::FILE *>(ctx)));
}

class readstat_writer : public st_buffered_writer {
public:
    explicit readstat_writer(int type) : type_(type) {}

private:
    int type_;

    int write_all(st_env &env) override {
        std::FILE *f = std::fopen(write_path().c_str(), "wb");
        if (!f) {
            env.error = "Cannot create file: " + path_;
            return -1;
        }
        readstat_writer_t *w = readstat_writer_init();
        readstat_set_data_writer(w, write_bytes);
        if (type_ == 12) env.warning = fit_xport_numbers(env.vars, rows_, path_);
        std::vector<readstat_variable_t *> vars(env.vars.size(), nullptr);
        std::vector<std::string> names;
        for (const st_var &v : env.vars) names.push_back(v.name);
        names = legal_names(type_, names);
        // Dates and times: numbers in the file kind's unit, with its format.
        std::vector<time_unit> units(env.vars.size());
        for (size_t i = 0; i < env.vars.size(); ++i)
            if (env.vars[i].type == ST_DATE || env.vars[i].type == ST_DATETIME) {
                units[i] = time_unit_of(type_, time_format_for(type_, env.vars[i].type));
                for (auto &row : rows_)
                    if (!row[i].missing) row[i].num = from_day(units[i], row[i].num);
            }
        for (size_t i = 0; i < env.vars.size(); ++i) {
            const st_var &v = env.vars[i];
            if (!v.selected) continue;
            if (v.type == ST_NUMERIC) {
                vars[i] = readstat_add_variable(w, names[i].c_str(), READSTAT_TYPE_DOUBLE, 8);
            } else if (units[i].type != ST_NUMERIC) {
                vars[i] = readstat_add_variable(w, names[i].c_str(), READSTAT_TYPE_DOUBLE, 8);
                readstat_variable_set_format(vars[i], time_format_for(type_, v.type));
            } else {
                size_t width = 1;
                for (const auto &row : rows_)
                    if (!row[i].missing) width = std::max(width, row[i].text.size());
                vars[i] = readstat_add_variable(w, names[i].c_str(), READSTAT_TYPE_STRING, width);
            }
        }
        readstat_error_t rc;
        const long n = static_cast<long>(rows_.size());
        switch (type_) {
        case 22: rc = readstat_begin_writing_sav(w, f, n); break;
        case 13: rc = readstat_begin_writing_por(w, f, n); break;
        case 14: rc = readstat_begin_writing_dta(w, f, n); break;
        case 12:
            // Version 5: the transport format every SAS reader takes.
            readstat_writer_set_file_format_version(w, 5);
            readstat_writer_set_table_name(w, "DATA");
            rc = readstat_begin_writing_xport(w, f, n);
            break;
        default: rc = readstat_begin_writing_sas7bdat(w, f, n); break;
        }
        for (size_t r = 0; rc == READSTAT_OK && r < rows_.size(); ++r) {
            rc = readstat_begin_row(w);
            for (size_t i = 0; rc == READSTAT_OK && i < env.vars.size(); ++i) {
                if (!vars[i]) continue;
                const st_value &x = rows_[r][i];
                if (x.missing) rc = readstat_insert_missing_value(w, vars[i]);
                else if (env.vars[i].type == ST_NUMERIC || units[i].type != ST_NUMERIC)
                    rc = readstat_insert_double_value(w, vars[i], x.num);
                else rc = readstat_insert_string_value(w, vars[i], x.text.c_str());
            }
            if (rc == READSTAT_OK) rc = readstat_end_row(w);
        }
        if (rc == READSTAT_OK) rc = readstat_end_writing(w);
        readstat_writer_free(w);
        const bool closed = std::fclose(f) == 0;
        if (rc != READSTAT_OK || !closed) {
            env.error = "Error writing file " + path_ + ": " +
                        (rc != READSTAT_OK ? readstat_error_message(rc) : "the file could not be closed");
            return -1;
        }
        return 0;
    }
};

}  // namespace

std::unique_ptr<st_reader> make_readstat_reader(int type) { return std::make_unique<readstat_reader>(type); }
std::unique_ptr<st_writer> make_readstat_writer(int type) { return std::make_unique<readstat_writer>(type); }

KELB_DATA_BACKEND(readstat) = {.reader = make_readstat_reader, .writer = make_readstat_writer};

#endif
