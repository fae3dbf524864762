// The delimited ASCII back-end: the whole file is read at open, scanned once
// to find the names, the column count and each column's type (numeric,
// date, date and time or text), and cut into records again as they are
// read.  Quoted fields may hold delimiters, doubled quotes and line ends.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/evaluator.h"
#include "core/core.h"
#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"

namespace {

struct field {
    std::string_view raw;  // without the quotes; escaped quotes still doubled
    bool quoted = false;
};

// The delimiter the first record uses most, among comma, tab and semicolon;
// when it has none of them (a file of one column), a comma for a .csv file
// and a blank for others.
int guess_delimiter(std::string_view first, int quote, bool csv) {
    long counts[3] = {0, 0, 0};
    const char cands[3] = {',', '\t', ';'};
    bool in = false;
    for (char ch : first) {
        if (ch == '\n') break;
        if (quote && ch == quote) in = !in;
        if (in) continue;
        for (int k = 0; k < 3; ++k)
            if (ch == cands[k]) ++counts[k];
    }
    int best = -1;
    for (int k = 0; k < 3; ++k)
        if (counts[k] && (best < 0 || counts[k] > counts[best])) best = k;
    return best >= 0 ? cands[best] : csv ? ',' : ' ';
}

bool has_csv_extension(const std::string &path) {
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.' || path.size() - dot != 4) return false;
    std::string ext = path.substr(dot + 1);
    for (char &ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == "csv";
}

class delimited_reader : public st_reader {
public:
    int open(st_env &env, const std::string &path) override;
    int next(st_env &env) override;
    long ncases() const override { return rows_; }

private:
    std::string text_;
    size_t pos_ = 0;        // start of the next record
    size_t data_start_ = 0; // first data record
    int delim_ = ',';
    int quote_ = '"';
    bool combine_ = false;  // runs of blanks are one delimiter
    long rows_ = 0;         // data records within the row range
    long skip_ = 0, taken_ = 0;
    long first_col_ = 0;
    std::vector<field> fields_;
    std::string unescaped_;
    size_t unclosed_ = std::string::npos;  // where a quote that is never closed opens

    bool blank() const {
        return fields_.empty() || (fields_.size() == 1 && fields_[0].raw.empty() && !fields_[0].quoted);
    }
    // Cuts the record at pos into fields_; false at the end of the text.
    bool cut(size_t &pos);
    std::string_view value(const field &f);
};

bool delimited_reader::cut(size_t &pos) {
    fields_.clear();
    const size_t n = text_.size();
    if (pos >= n) return false;
    const char *s = text_.data();
    size_t p = pos;
    for (;;) {
        if (combine_) while (p < n && (s[p] == ' ' || s[p] == '\t')) ++p;
        if (combine_ && (p >= n || s[p] == '\n' || s[p] == '\r')) break;
        field f;
        if (quote_ && p < n && s[p] == quote_) {
            size_t q = ++p;
            for (;;) {
                if (p >= n) {
                    if (unclosed_ == std::string::npos) unclosed_ = q - 1;
                    break;
                }
                if (s[p] == quote_) {
                    if (p + 1 < n && s[p + 1] == quote_) { p += 2; continue; }
                    break;
                }
                ++p;
            }
            f.raw = std::string_view(s + q, p - q);
            f.quoted = true;
            if (p < n) ++p;
            while (p < n && s[p] != delim_ && s[p] != '\n' && !(combine_ && s[p] == '\t')) ++p;
        } else {
            size_t q = p;
            if (combine_) while (p < n && s[p] != ' ' && s[p] != '\t' && s[p] != '\n') ++p;
            else while (p < n && s[p] != delim_ && s[p] != '\n') ++p;
            f.raw = trim_blanks(std::string_view(s + q, p - q));
        }
        fields_.push_back(f);
        if (p >= n || s[p] == '\n') break;
        ++p;  // the delimiter
        if (!combine_ && p >= n) { fields_.push_back(field{}); break; }
    }
    while (p < n && s[p] != '\n') ++p;
    pos = p < n ? p + 1 : n;
    return true;
}

std::string_view delimited_reader::value(const field &f) {
    if (!f.quoted || f.raw.find(static_cast<char>(quote_)) == std::string_view::npos) return f.raw;
    unescaped_.clear();
    for (size_t i = 0; i < f.raw.size(); ++i) {
        unescaped_ += f.raw[i];
        if (f.raw[i] == quote_ && i + 1 < f.raw.size() && f.raw[i + 1] == quote_) ++i;
    }
    return unescaped_;
}

int delimited_reader::open(st_env &env, const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        env.error = "Cannot open file: " + path;
        return -1;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text_ = all.str();
    if (text_.size() >= 3 && text_.compare(0, 3, "\xEF\xBB\xBF") == 0) text_.erase(0, 3);
    quote_ = env.txt.quote;
    delim_ = env.txt.delim ? env.txt.delim : guess_delimiter(text_, quote_, has_csv_extension(path));
    combine_ = delim_ == ' ' && !env.txt.separate;

    // The names: the record of the names row; earlier records are passed over.
    std::vector<std::string> names;
    size_t p = 0;
    for (int r = 1; r < env.txt.vname_row && cut(p); ++r) {}
    if (env.txt.vname_row > 0 && cut(p))
        for (const field &f : fields_) names.emplace_back(value(f));
    data_start_ = p;

    // One pass over the data rows of the range: the column count and types.
    struct guess { bool num = true, date = true, time = false, any = false; };
    std::vector<guess> g;
    const long first = env.txt.first_row < 0 ? 0 : env.txt.first_row;
    const long last = env.txt.last_row;
    long r = 0;
    rows_ = 0;
    for (size_t q = data_start_; (last < 0 || r <= last) && cut(q); ++r) {
        if ((r & 4095) == 4095) check_signals(S_evaluator);  // a file of millions of rows
        if (blank()) { --r; continue; }
        if (r < first) continue;
        ++rows_;
        if (fields_.size() > g.size()) g.resize(fields_.size());
        for (size_t k = 0; k < fields_.size(); ++k) {
            guess &c = g[k];
            if (!c.num && !c.date) continue;
            std::string_view v = fields_[k].raw;
            if (missing_word(v, env.txt.na_string) && !fields_[k].quoted) continue;
            if (fields_[k].quoted && v.empty()) continue;
            c.any = true;
            double x;
            bool t = false;
            if (c.num && (fields_[k].quoted || !read_number(v, env.txt.decimal, env.txt.thousands, &x))) c.num = false;
            if (c.date && !c.num) {
                if (read_env_date(env, v, &x, &t)) c.time |= t;
                else c.date = false;
            }
        }
    }
    const size_t ncol = std::max(g.size(), names.size());
    g.resize(ncol);
    first_col_ = env.txt.first_col < 0 ? 0 : env.txt.first_col;
    const long last_col = env.txt.last_col < 0 ? static_cast<long>(ncol) - 1
                                               : std::min<long>(env.txt.last_col, static_cast<long>(ncol) - 1);
    env.vars.clear();
    for (long k = first_col_; k <= last_col; ++k) {
        st_var v;
        v.name = static_cast<size_t>(k) < names.size() && !names[k].empty() ? names[k] : "Col" + std::to_string(k + 1);
        const guess &c = g[k];
        v.type = c.num ? ST_NUMERIC : c.date ? (c.time ? ST_DATETIME : ST_DATE) : ST_STRING;
        env.vars.push_back(v);
    }
    if (env.vars.empty()) {
        env.error = "No columns found in file: " + path;
        return -1;
    }
    // The text of a quote never closed runs to the end of the file: the
    // rows after it are read as part of one field, which the user hears of.
    if (unclosed_ != std::string::npos) {
        const long line = 1 + static_cast<long>(std::count(text_.begin(), text_.begin() + static_cast<long>(unclosed_), '\n'));
        env.warning = "the quote that opens a field in line " + std::to_string(line) +
                      " is not closed, so the rest of the file is read as that one field";
    }
    pos_ = data_start_;
    skip_ = first;
    taken_ = 0;
    return 0;
}

int delimited_reader::next(st_env &env) {
    for (;;) {
        if (taken_ >= rows_) return 0;
        if (!cut(pos_)) return 0;
        if (blank()) continue;
        if (skip_ > 0) { --skip_; continue; }
        break;
    }
    ++taken_;
    for (size_t i = 0; i < env.vars.size(); ++i) {
        st_value &out = env.values[i];
        const size_t k = first_col_ + i;
        out.missing = true;
        if (k >= fields_.size()) continue;
        const field &f = fields_[k];
        std::string_view v = value(f);
        const int type = env.vars[i].type;
        if (type == ST_STRING) {
            if (f.quoted ? v.empty() : missing_word(v, env.txt.na_string)) continue;
            out.text.assign(v.data(), v.size());
            out.missing = false;
        } else if (type == ST_NUMERIC) {
            if (!f.quoted && missing_word(v, env.txt.na_string)) continue;
            out.missing = !read_number(v, env.txt.decimal, env.txt.thousands, &out.num);
        } else {
            bool t;
            if (!missing_word(v, env.txt.na_string)) out.missing = !read_env_date(env, v, &out.num, &t);
        }
    }
    return 1;
}

// Writes fields joined by the delimiter; texts quoted when a quote is set.
class delimited_writer : public st_file_writer {
public:
    int open(st_env &env, const std::string &path) override {
        if (open_file(env, path) < 0) return -1;
        delim_ = env.txt.delim ? static_cast<char>(env.txt.delim) : ',';
        quote_ = env.txt.quote;
        if (!env.txt.write_vnames) return 0;
        line_.clear();
        bool first = true;
        for (const st_var &v : env.vars) {
            if (!v.selected) continue;
            if (!first) line_ += delim_;
            first = false;
            append_text(v.name);
        }
        line_ += '\n';
        return put(env, line_);
    }
    int write(st_env &env) override {
        line_.clear();
        bool first = true;
        long selected = 0;
        for (const st_var &v : env.vars) selected += v.selected ? 1 : 0;
        for (size_t i = 0; i < env.vars.size(); ++i) {
            const st_var &v = env.vars[i];
            if (!v.selected) continue;
            if (!first) line_ += delim_;
            first = false;
            const st_value &x = env.values[i];
            if (x.missing) continue;
            if (v.type == ST_STRING) append_text(x.text);
            else if (v.type == ST_NUMERIC) append_number(line_, x.num, env.txt.decimal, env.txt.write_precision);
            else {
                std::string day;
                if (env.write_date_format[0].empty() && env.write_date_format[2].empty() && env.txt.write_century)
                    append_date(day, x.num, v.type == ST_DATETIME);
                else append_env_date(env, day, x.num, v.type == ST_DATETIME);
                // A date that holds the delimiter is quoted as a text; so is
                // one that holds a blank in a file of one column, which the
                // reader, finding no delimiter in its names row, cuts at blanks.
                if (day.find(delim_) == std::string::npos && (!quote_ || day.find(static_cast<char>(quote_)) == std::string::npos) &&
                    !(quote_ && selected == 1 && day.find(' ') != std::string::npos))
                    line_ += day;
                else append_text(day);
            }
        }
        // A record of missing values only would be an empty line, which the
        // reader passes over as blank: the row would be lost.  Its first
        // value is written as the missing-value word instead.
        if (line_.empty() && selected > 0) line_ = env.txt.na_string.empty() ? "NA" : env.txt.na_string;
        line_ += '\n';
        return put(env, line_);
    }

private:
    char delim_ = ',';
    int quote_ = '"';
    std::string line_;

    void append_text(const std::string &s) {
        if (!quote_) { line_ += s; return; }
        line_ += static_cast<char>(quote_);
        for (char ch : s) {
            line_ += ch;
            if (ch == quote_) line_ += ch;
        }
        line_ += static_cast<char>(quote_);
    }
};

}  // namespace

std::unique_ptr<st_reader> make_delimited_reader() { return std::make_unique<delimited_reader>(); }
std::unique_ptr<st_writer> make_delimited_writer() { return std::make_unique<delimited_writer>(); }
