// The HTML back-end: writes one table, the names as header cells, every
// text escaped; there is no reader.
#include <cstdio>

#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"

namespace {

// Works byte by byte and appends to out; bytes other than these four pass unchanged, so UTF-8
// sequences stay whole. R&D becomes R&amp;D.
void append_escaped(std::string &out, const std::string &s) {
    for (char ch : s) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
}

// open leaves the table, body and html tags open, each write call adds one row, and finish closes
// them, so the page is complete only after finish.
class html_writer : public st_file_writer {
public:
    int open(st_env &env, const std::string &path) override {
        if (open_file(env, path) < 0) return -1;
        std::string head = "<html>\n<body>\n<table border=\"1\">\n";
        if (env.txt.write_vnames) {
            head += "<tr>";
            for (const st_var &v : env.vars)
                if (v.selected) {
                    head += "<th>";
                    append_escaped(head, v.name);
                    head += "</th>";
                }
            head += "</tr>\n";
        }
        return put(env, head);
    }
    int write(st_env &env) override {
        std::string row = "<tr>";
        // i indexes env.vars and env.values alike, so it must also count unselected variables;
        // skipping by the same flag as the header keeps cells under their names.
        for (size_t i = 0; i < env.vars.size(); ++i) {
            const st_var &v = env.vars[i];
            if (!v.selected) continue;
            const st_value &x = env.values[i];
            row += "<td>";
            // Tested before the type, so a missing text, number or date alike gives NA.
            if (x.missing) row += "NA";
            else if (v.type == ST_STRING) append_escaped(row, x.text);
            else if (v.type == ST_NUMERIC) append_number(row, x.num, env.txt.decimal, env.txt.write_precision);
            else {
                // A separate string lets the date alone be escaped; escaping row would spoil its
                // tags.
                std::string day;
                append_env_date(env, day, x.num, v.type == ST_DATETIME);
                append_escaped(row, day);
            }
            row += "</td>";
        }
        row += "</tr>\n";
        return put(env, row);
    }

private:
    int finish(st_env &env) override { return put(env, "</table>\n</body>\n</html>\n"); }
};

}  // namespace

std::unique_ptr<st_writer> make_html_writer() { return std::make_unique<html_writer>(); }
