// The fixed-format ASCII back-end: each record is one or more lines, each
// variable a run of columns of one of them, as the dictionary defined it
// (ST_DefineAsciiVar); writing puts every value right-aligned (texts
// left-aligned) in its field, and refuses a value wider than its field.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"

namespace {

// Reads and writes records whose fields are found by position, not by separators. The reader's
// open derives the lines per record from the variables, and next gathers that many lines and cuts
// each variable out into env.values. The writer's open checks the widths that write relies on, and
// write joins the selected fields in variable order into one line, which it passes to the base
// class's put.
class fixed_reader : public st_reader {
public:
    int open(st_env &env, const std::string &path) override {
        if (env.vars.empty()) {
            env.error = "The format items define no variable.";
            return -1;
        }
        in_.open(path, std::ios::binary);
        if (!in_) {
            env.error = "Cannot open file: " + path;
            return -1;
        }
        for (const st_var &v : env.vars) lines_ = std::max(lines_, v.line + 1);
        return 0;
    }
    int next(st_env &env) override {
        record_.assign(lines_, std::string());
        for (int l = 0; l < lines_; ++l) {
            if (!std::getline(in_, record_[l])) {
                // The end of the file is a normal end only before the first line of a record;
                // later it means a cut-off record.
                if (l == 0) return 0;
                env.error = "The last record of the file is incomplete.";
                return -1;
            }
            if (!record_[l].empty() && record_[l].back() == '\r') record_[l].pop_back();
            // Blank lines are skipped only where a record is one line. In longer records a blank
            // line holds a place, and skipping it would shift the lines after it.
            if (l == 0 && record_[0].empty() && lines_ == 1) { --l; continue; }
        }
        for (size_t i = 0; i < env.vars.size(); ++i) {
            const st_var &v = env.vars[i];
            st_value &out = env.values[i];
            const std::string &line = record_[v.line];
            std::string_view f;
            // A line may be shorter than the layout: a field that starts past its end stays empty,
            // and substr shortens one that runs over it. Column 3 with width 4 in "abcde" gives
            // "de".
            if (static_cast<size_t>(v.column) < line.size())
                f = std::string_view(line).substr(v.column, v.width);
            f = trim_blanks(f);
            // Missing until a value is read. The old num or text may remain, so users must test
            // this flag first.
            out.missing = true;
            if (missing_word(f, env.txt.na_string)) continue;
            if (v.type == ST_STRING) {
                out.text.assign(f.data(), f.size());
                out.missing = false;
            } else if (v.type == ST_NUMERIC) {
                // Text that is not a number makes the value missing and does not stop the read.
                out.missing = !read_number(f, env.txt.decimal, env.txt.thousands, &out.num);
            } else {
                bool t;
                out.missing = !read_env_date(env, f, &out.num, &t);
            }
        }
        return 1;
    }

private:
    std::ifstream in_;
    int lines_ = 1;
    std::vector<std::string> record_;
};

class fixed_writer : public st_file_writer {
public:
    int open(st_env &env, const std::string &path) override {
        // Checked before open_file, so a refused layout creates no temporary file.
        for (const st_var &v : env.vars)
            if (v.selected && v.width < 1) {
                env.error = "No field width for the column " + v.name + ": give a format item for every column.";
                return -1;
            }
        return open_file(env, path);
    }
    int write(st_env &env) override {
        line_.clear();
        for (size_t i = 0; i < env.vars.size(); ++i) {
            const st_var &v = env.vars[i];
            if (!v.selected) continue;
            const st_value &x = env.values[i];
            std::string cell;
            if (x.missing) cell = "NA";
            else if (v.type == ST_STRING) cell = x.text;
            else if (v.type == ST_NUMERIC) {
                // The largest double has 309 digits before the point, which leaves room for about
                // 200 decimals.
                char buf[512];
                if (std::isfinite(x.num)) std::snprintf(buf, sizeof buf, "%.*f", v.ndec, x.num);
                else std::snprintf(buf, sizeof buf, "%s", std::isnan(x.num) ? "NaN" : x.num > 0 ? "Inf" : "-Inf");
                cell = buf;
                if (env.txt.decimal != '.')
                    for (char &ch : cell)
                        if (ch == '.') ch = static_cast<char>(env.txt.decimal);
            } else {
                append_env_date(env, cell, x.num, v.type == ST_DATETIME);
            }
            // Must come before the padding, where the unsigned subtraction would wrap for a cell
            // wider than its field. NA is checked too and needs two columns.
            if (cell.size() > static_cast<size_t>(v.width)) {
                env.error = "The value '" + cell + "' of the column " + v.name + " is wider than its field (" +
                            std::to_string(v.width) + ").";
                return -1;
            }
            const std::string pad(v.width - cell.size(), ' ');
            // With width 6, the text ab becomes "ab    " and 3.5 with two decimals becomes "
            // 3.50".
            line_ += v.type == ST_STRING ? cell + pad : pad + cell;
        }
        line_ += '\n';
        return put(env, line_);
    }
private:
    std::string line_;
};

}  // namespace

std::unique_ptr<st_reader> make_fixed_reader() { return std::make_unique<fixed_reader>(); }
std::unique_ptr<st_writer> make_fixed_writer() { return std::make_unique<fixed_writer>(); }
