// The ReadStat back-end: SPSS (.sav, .por), Stata (.dta) and SAS (transport
// and version 7 files).  ReadStat parses a whole file through callbacks, so
// the reader keeps the parsed cells and hands them out a record at a time;
// numbers with a value-label set are read as their labels (texts) unless
// the environment asks for the numbers.  The writer keeps the rows until the
// close, since ReadStat wants the row count before the first row.
#ifdef KELB_HAVE_READSTAT

#include <readstat.h>

#include <cstdio>
#include <map>

#include "stattran/stattran.h"
#include "stattran/stattran_state.h"
#include "stattran/text_values.h"

namespace {

// One column as the file declares it. Its index in vars is also the index of its cell in each row
// and, after open, of its entry in env.vars.
struct parsed_var {
    std::string name;
    bool text = false;
    std::string label_set;  // the value-label set's name, or empty
};

// Filled by the callbacks during one parse and reached through their void pointer. Label sets are
// keyed by set name, then by the numeric value they describe; they are joined to the columns only
// after the parse, because a format may store them behind the data, as Stata does.
struct parse_context {
    std::vector<parsed_var> vars;
    std::vector<std::vector<st_value>> rows;
    std::map<std::string, std::map<double, std::string>> labels;
    std::string error;
};

// The index is 0-based, so index 3 on an empty list makes four entries. A column without a label
// set arrives with a null name, kept here as the empty string.
int on_variable(int index, readstat_variable_t *variable, const char *val_labels, void *ctx) {
    auto *c = static_cast<parse_context *>(ctx);
    if (index >= static_cast<int>(c->vars.size())) c->vars.resize(index + 1);
    parsed_var &v = c->vars[index];
    v.name = readstat_variable_get_name(variable);
    v.text = readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_STRING;
    v.label_set = val_labels ? val_labels : "";
    return READSTAT_HANDLER_OK;
}

// Needs the columns to be known already: a new row gets as many cells as there are variables at
// that moment, and the cell is then indexed unchecked. The row number is 0-based, so the first
// cell of observation 4 extends the table to five rows.
int on_value(int obs, readstat_variable_t *variable, readstat_value_t value, void *ctx) {
    auto *c = static_cast<parse_context *>(ctx);
    if (obs >= static_cast<int>(c->rows.size())) c->rows.resize(obs + 1, std::vector<st_value>(c->vars.size()));
    const int i = readstat_variable_get_index(variable);
    st_value &cell = c->rows[obs][i];
    // Passing the variable along makes values the file declares missing for this column count too,
    // not just the system missing value. Nothing is stored in num or text for such a cell, so
    // missing must be tested first.
    cell.missing = readstat_value_is_missing(value, variable) != 0;
    if (cell.missing) return READSTAT_HANDLER_OK;
    if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
        const char *s = readstat_string_value(value);
        cell.text = s ? s : "";
        // An empty text is read as missing, so the two can't be told apart afterwards.
        cell.missing = cell.text.empty();
    } else {
        cell.num = readstat_double_value(value);
    }
    return READSTAT_HANDLER_OK;
}

// Only numeric keys fit the map. The system missing value is a NaN, which has no place in the
// map's ordering, so it is left out. A value labelled twice in one set keeps the later label.
int on_value_label(const char *set, readstat_value_t value, const char *label, void *ctx) {
    auto *c = static_cast<parse_context *>(ctx);
    if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_NUMERIC && !readstat_value_is_system_missing(value))
        c->labels[set][readstat_double_value(value)] = label;
    return READSTAT_HANDLER_OK;
}

// Copies the message, since open uses it after the parser is gone; a later message replaces an
// earlier one.
void on_error(const char *message, void *ctx) { static_cast<parse_context *>(ctx)->error = message; }

// open does all the file reading and fixes the column types; next only moves finished rows out of
// ctx_, with at_ as the position.
class readstat_reader : public st_reader {
public:
    explicit readstat_reader(int type) : type_(type) {}
    int open(st_env &env, const std::string &path) override {
        readstat_parser_t *parser = readstat_parser_init();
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
        // Released before the result is looked at, so the failure return below needs no cleanup of
        // its own.
        readstat_parser_free(parser);
        if (rc != READSTAT_OK) {
            env.error = "Cannot read file " + path + ": " +
                        (ctx_.error.empty() ? std::string(readstat_error_message(rc)) : ctx_.error);
            return -1;
        }
        // Labelled numbers become their labels; a value without one keeps its number as text.
        env.vars.clear();
        for (size_t i = 0; i < ctx_.vars.size(); ++i) {
            parsed_var &pv = ctx_.vars[i];
            st_var v;
            v.name = pv.name;
            auto set = ctx_.labels.find(pv.label_set);
            // The choice is made per column, because a column has a single type: one labelled set
            // turns every present cell into text. With the set {1: "yes", 2: "no"}, cells 1, 2 and
            // 5 become "yes", "no" and the number 5 as text. A set name the file never defines
            // leaves the column numeric.
            const bool labelled = !pv.text && !pv.label_set.empty() && set != ctx_.labels.end() && !env.vlabel_as_number;
            v.type = pv.text || labelled ? ST_STRING : ST_NUMERIC;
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
    // Returns 1 with a record in env.values, 0 at the end. The cells are swapped rather than
    // copied, so a row can be handed out once only, and env.values must already hold a cell for
    // each variable.
    int next(st_env &env) override {
        if (at_ >= ctx_.rows.size()) return 0;
        std::vector<st_value> &row = ctx_.rows[at_++];
        row.resize(env.vars.size());
        for (size_t i = 0; i < row.size(); ++i) std::swap(env.values[i], row[i]);
        return 1;
    }
    // Counts all rows parsed, however many next has already delivered.
    long ncases() const override { return static_cast<long>(ctx_.rows.size()); }

private:
    // The format code: 22, 13, 14 and 12 select a parser in open, and any other code falls to SAS
    // version 7. readstat_writer uses the same codes.
    int type_;
    parse_context ctx_;
    size_t at_ = 0;
};

// With an item size of 1, fwrite's result is a byte count; a count below len tells ReadStat that
// the write failed.
ssize_t write_bytes(const void *bytes, size_t len, void *ctx) {
    return static_cast<ssize_t>(std::fwrite(bytes, 1, len, static_cast<std::FILE *>(ctx)));
}

class readstat_writer : public st_buffered_writer {
public:
    explicit readstat_writer(int type) : type_(type) {}

private:
    int type_;

    // Returns 0, or -1 with env.error set. Dates must become texts before the columns are
    // declared, because the declared widths are measured on those texts.
    int write_all(st_env &env) override {
        std::FILE *f = std::fopen(path_.c_str(), "wb");
        if (!f) {
            env.error = "Cannot create file: " + path_;
            return -1;
        }
        readstat_writer_t *w = readstat_writer_init();
        readstat_set_data_writer(w, write_bytes);
        // Runs parallel to env.vars; an entry left null marks an unselected variable, which the
        // row loop skips.
        std::vector<readstat_variable_t *> vars(env.vars.size(), nullptr);
        // Texts: dates as yyyy-mm-dd[ hh:mm:ss], each column as wide as its widest value.
        for (auto &row : rows_)
            for (size_t i = 0; i < env.vars.size(); ++i)
                if (env.vars[i].type == ST_DATE || env.vars[i].type == ST_DATETIME) {
                    if (!row[i].missing) {
                        row[i].text.clear();
                        append_date(row[i].text, row[i].num, env.vars[i].type == ST_DATETIME);
                    }
                }
        for (size_t i = 0; i < env.vars.size(); ++i) {
            const st_var &v = env.vars[i];
            if (!v.selected) continue;
            if (v.type == ST_NUMERIC) {
                vars[i] = readstat_add_variable(w, v.name.c_str(), READSTAT_TYPE_DOUBLE, 8);
            } else {
                // Width is in bytes and starts at 1, so a column with nothing but missing values
                // still gets a valid width. Texts of 3 and 7 bytes give 7.
                size_t width = 1;
                for (const auto &row : rows_)
                    if (!row[i].missing) width = std::max(width, row[i].text.size());
                vars[i] = readstat_add_variable(w, v.name.c_str(), READSTAT_TYPE_STRING, width);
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
        // Both loops test rc, so the first failure stops the writing and its code survives for the
        // message below.
        for (size_t r = 0; rc == READSTAT_OK && r < rows_.size(); ++r) {
            rc = readstat_begin_row(w);
            for (size_t i = 0; rc == READSTAT_OK && i < env.vars.size(); ++i) {
                if (!vars[i]) continue;
                const st_value &x = rows_[r][i];
                if (x.missing) rc = readstat_insert_missing_value(w, vars[i]);
                else if (env.vars[i].type == ST_NUMERIC) rc = readstat_insert_double_value(w, vars[i], x.num);
                else rc = readstat_insert_string_value(w, vars[i], x.text.c_str());
            }
            if (rc == READSTAT_OK) rc = readstat_end_row(w);
        }
        if (rc == READSTAT_OK) rc = readstat_end_writing(w);
        readstat_writer_free(w);
        // Closed on failure as well. Buffered bytes may reach the disk only here, so a failed
        // close counts as a failed write even when ReadStat reported success.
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

#endif
