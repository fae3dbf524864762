// Format items of fixed-format files: "%" width [. decimals] letter (d
// integer, f double, s text, D date, * skipped), "/" the next line of the
// record, "*" n columns skipped.
#include "data/import/fixed_dictionary.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "data/import/dataset.h"
#include "data/import/selection.h"
#include "data/transfer/transfer.h"

namespace {

// Turns the text of format items into variables with a width, a line and a column. For reading,
// make_fascii_dict goes over the items twice: first to count the variables and hand out names,
// then to define them to the transfer layer while it adds up the columns. For writing,
// STQV_ApplyExportFormats copies widths and decimals onto variables that exist already. Both get
// the numbers from parse_fascii_format, with the "%" cut off.
std::vector<std::string> items_of(const std::string &s) { return split_words(s, " ,\t\n"); }

}  // namespace

int parse_fascii_format(const std::string &item, int *width, int *type, int *decimals, std::string *date_format,
                        int *qv_type) {
    size_t p = 0;
    // Digits left out give 0: "8.2f" yields width 8 and decimals 2, "5d" yields 5 and 0.
    long w = 0, d = 0;
    while (p < item.size() && std::isdigit(static_cast<unsigned char>(item[p]))) w = w * 10 + (item[p++] - '0');
    if (p < item.size() && item[p] == '.') {
        ++p;
        while (p < item.size() && std::isdigit(static_cast<unsigned char>(item[p]))) d = d * 10 + (item[p++] - '0');
    }
    *width = static_cast<int>(w);
    *decimals = static_cast<int>(d);
    date_format->clear();
    const char letter = p < item.size() ? item[p] : '\0';
    switch (letter) {
    case 'd': *type = ST_NUMERIC; *qv_type = QV_INTEGER; return 1;
    case 'f': *type = ST_NUMERIC; *qv_type = QV_DOUBLE; return 1;
    case 'D': {
        *type = ST_DATE;
        *qv_type = QV_DAYS;
        const size_t close = item.find(')', p + 1);
        *date_format = item.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
        return 1;
    }
    case '*': *type = -1; *qv_type = 0; return 0;
    // An unknown letter, or none at all, counts as text.
    default: *type = ST_STRING; *qv_type = QV_CHARACTER; return 1;
    }
}

int make_fascii_dict(st_dataset *ds) {
    if (ds->formats.empty()) return -1;
    const std::vector<std::string> items = items_of(ds->formats);
    size_t nvar = 0;
    // This test must agree with the one in the defining loop, because vars is sized here and
    // indexed by j there.
    for (const std::string &it : items)
        if (it[0] == '%' && it.find('*') == std::string::npos) ++nvar;
    ds->vars.assign(nvar, st_field{});
    // Names: a starred name passes over without using an item.
    size_t item = 0, var = 0;
    for (const std::string &name : items_of(ds->col_names)) {
        if (name[0] == '*') continue;
        while (item < items.size() && items[item][0] != '%') ++item;
        if (item >= items.size()) break;
        const std::string &it = items[item++];
        if (it.find('*') == std::string::npos && var < nvar) ds->vars[var++].name = name.substr(0, 35);
    }
    int line = 0, column = 0, j = 0;
    int type = 0, width = 0, decimals = 0;
    for (const std::string &it : items) {
        if (it == "/") {
            ++line;
            column = 0;
        } else if (it[0] == '%') {
            std::string date_format;
            int qv = 0;
            const int real = parse_fascii_format(it.substr(1), &width, &type, &decimals, &date_format, &qv);
            if (real && it.find('*') == std::string::npos) {
                st_field &v = ds->vars[j];
                v.qv_type = qv;
                v.st_type = type;
                v.width = width;
                v.ndec = decimals;
                // A variable that got no name is numbered from 1: j = 2 gives "var3".
                if (v.name.empty()) v.name = "var" + std::to_string(j + 1);
                if (ST_DefineAsciiVar(ds->h, j, v.name.c_str(), type, width, decimals, line, column) < 0) return -2;
                ++j;
            }
            // Skipped items move the column too: "%5d *2 %8.2f" puts its variables at columns 0
            // and 7.
            column += width;
        } else if (it[0] == '*') {
            column += std::atoi(it.c_str() + 1);
        }
    }
    // With index -1 and no name, this passes on the line and column reached after the last item,
    // trailing skips included.
    ST_DefineAsciiVar(ds->h, -1, nullptr, type, width, decimals, line, column);
    return j;
}

int STQV_ApplyExportFormats(st_dataset *ds) {
    if (ds->pszFormat.empty()) return -1;
    size_t var = 0;
    for (const std::string &it : items_of(ds->pszFormat)) {
        if (it[0] != '%') continue;
        // Items beyond the last variable are ignored.
        if (var >= ds->vars.size()) break;
        int width, type, decimals, qv;
        std::string date_format;
        parse_fascii_format(it.substr(1), &width, &type, &decimals, &date_format, &qv);
        ds->vars[var].width = width;
        ds->vars[var].ndec = decimals;
        ++var;
    }
    return 0;
}
