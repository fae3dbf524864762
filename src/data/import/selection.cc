// Drop/keep statements (names, numbers from 1, or "@file" of names), column
// and row ranges, and the filter rewrite; every choice is both told to the
// layer and kept in the variables' drop flags and net_nvars.
#include "data/import/selection.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "data/import/dataset.h"
#include "data/import/trace.h"
#include "data/transfer/transfer.h"

// Runs of separators give no empty words, so " a,,b " split at blank and comma gives "a" and "b".
// A NUL inside s also splits, because strchr matches the terminator of the separator list.
std::vector<std::string> split_words(const std::string &s, const char *separators) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : s) {
        if (std::strchr(separators, ch)) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

namespace {

// The equals sign counts as a separator so that "keep = a b" and "keep a b" leave the same names
// once the leading word is cut off.
std::vector<std::string> split_names(const std::string &s) { return split_words(s, " ,\t="); }

}  // namespace

// The rewrite happens in the caller's string, which afterwards holds the text that was compiled.
// An empty filter counts as accepted and does not reach the layer.
int STQV_ParseFilter(int h, std::string &text, int flag) {
    if (text.empty()) return 0;
    size_t pos = 0;
    for (;;) {
        size_t at = text.find("samp.", pos);
        if (at == std::string::npos) at = text.find("SAMP.", pos);
        if (at == std::string::npos) break;
        pos = at + 5;
        static const char *const words[] = {"rand", "fixed", "syst", "RAND", "FIXED", "SYST"};
        for (const char *w : words)
            if (text.compare(pos, std::char_traits<char>::length(w), w) == 0) {
                // Position at + 4 is the point itself: in "samp.rand(5)" at is 0, pos is 5 and
                // text[4] changes. The length stays the same, so pos remains valid for the next
                // search.
                text[at + 4] = '_';
                break;
            }
    }
    const int rc = ST_ParseWhere(h, text.c_str(), flag);
    STQV_Trace(nullptr, "%d = ST_ParseWhere(%d, '%s', %d)\r\n", rc, h, text.c_str(), flag);
    return rc;
}

// Returns 0, or -1 with the message in scratch_pad. A bad name stops the loop at once, and the
// choices made for the names before it stay in force.
int STQV_ProcessDropKeep(st_dataset *ds) {
    std::string stmt = ds->var_select;
    size_t p = 0;
    while (p < stmt.size() && std::isspace(static_cast<unsigned char>(stmt[p]))) ++p;
    // With drop_keep 0 the statement has to begin with its own word, in either case. Otherwise the
    // mode is already known and the text is read as names from its first non-blank.
    if (ds->drop_keep == 0) {
        size_t e = p;
        while (e < stmt.size() && stmt[e] != '=' && stmt[e] != ' ') ++e;
        const std::string word = stmt.substr(p, e - p);
        if (strcmpi(word.c_str(), "drop") == 0) ds->drop_keep = 1;
        else if (strcmpi(word.c_str(), "keep") == 0) ds->drop_keep = 2;
        else {
            ds->scratch_pad = "Incorrect Syntax in Drop/Keep statement: " + ds->var_select;
            return -1;
        }
        p = e;
    }
    std::vector<std::string> names = split_names(stmt.substr(p));
    const bool dropping = ds->drop_keep == 1;
    // The starting point is the opposite of the statement: dropping begins with all variables
    // selected, keeping with none. The layer, the drop flags and net_nvars must be reset together,
    // since the loop below only records changes from here.
    ST_SelectAllVarsExt(ds->h, dropping ? 1 : 0);
    const int nvar = static_cast<int>(ds->vars.size());
    ds->net_nvars = dropping ? nvar : 0;
    for (auto &v : ds->vars) v.drop = dropping ? 0 : 1;
    // Only the first word is tested for "@", and the names in the file then replace the whole
    // list, including words after the file name.
    if (!names.empty() && names[0][0] == '@') {
        const std::string file = names[0].substr(1);
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            ds->scratch_pad = "Cannot open variable name file: " + file;
            return -1;
        }
        std::ostringstream all;
        all << in.rdbuf();
        std::string text;
        for (char ch : all.str()) {
            // Line ends become blanks so that names on separate lines stay apart, while the
            // carriage return of a CR LF pair is dropped as unprintable.
            if (ch == '\n') text += ' ';
            else if (std::isprint(static_cast<unsigned char>(ch))) text += ch;
        }
        names = split_names(text);
    }
    for (const std::string &name : names) {
        int index;
        if (std::isdigit(static_cast<unsigned char>(name[0]))) {
            const long n = std::strtol(name.c_str(), nullptr, 10);
            if (n < 1 || n > nvar) {
                ds->scratch_pad = "Bad variable: " + name + " in Keep/Drop statement";
                return -1;
            }
            // Statement numbers start at 1 and the layer's at 0, so "3" selects index 2.
            index = static_cast<int>(n - 1);
            ST_SetVarSelect(ds->h, index, dropping ? 0 : 1);
        } else {
            index = ST_SetVarSelectName(ds->h, name.c_str(), dropping ? 0 : 1);
            if (index < 0) {
                ds->scratch_pad = "Bad variable: " + name + " in Keep/Drop statement";
                return -1;
            }
        }
        // The index from the layer is used directly here, so vars must keep the layer's variable
        // order.
        st_field &v = ds->vars[index];
        const int want = dropping ? 1 : 0;
        // Counting only real changes keeps repeated names from being counted twice: "drop a b a"
        // on five variables takes net_nvars from 5 to 4 to 3 and leaves it there.
        if (v.drop != want) {
            v.drop = want;
            ds->net_nvars += dropping ? -1 : 1;
        }
    }
    return 0;
}

// Without a colon both numbers are read from the same text, so "5" gives 5 and 5. The outputs are
// written only on success.
int STQV_ParseRange(const char *text, int *first, int *last) {
    if (!text || !std::isdigit(static_cast<unsigned char>(text[0]))) return -1;
    const char *colon = std::strchr(text, ':');
    const char *second = colon ? colon + 1 : text;
    if (!std::isdigit(static_cast<unsigned char>(second[0]))) return -1;
    const long a = std::strtol(text, nullptr, 10), b = std::strtol(second, nullptr, 10);
    // Since a is at most b, the one upper check covers both conversions to int.
    if (a < 0 || a > b || b > 2147483647L) return -1;
    *first = static_cast<int>(a);
    *last = static_cast<int>(b);
    return 0;
}

// The range is compared with indexes from 0, unlike the numbers of a drop/keep statement: "0:2" on
// five columns keeps the first three. An end past the last column is accepted, and net_nvars
// counts only columns that exist.
int STQV_SelectColumnRange(st_dataset *ds) {
    int first, last;
    if (STQV_ParseRange(ds->col_specs.c_str(), &first, &last) < 0) {
        ds->scratch_pad = "Error in 'Columns=' statement: " + ds->col_specs;
        return -1;
    }
    ds->net_nvars = 0;
    for (size_t i = 0; i < ds->vars.size(); ++i) {
        const bool on = static_cast<int>(i) >= first && static_cast<int>(i) <= last;
        ST_SetVarSelect(ds->h, static_cast<int>(i), on);
        ds->vars[i].drop = on ? 0 : 1;
        ds->net_nvars += on;
    }
    return 0;
}

// Only builds the text, replacing any filter the dataset had; nothing is compiled here. "10:20"
// gives "_rownum >= 10 & _rownum <= 20". A bad range returns -1 and leaves both filter and
// scratch_pad as they were.
int STQV_SetRowFilter(st_dataset *ds) {
    int first, last;
    if (STQV_ParseRange(ds->row_specs.c_str(), &first, &last) < 0) return -1;
    ds->scratch_pad = "_rownum >= " + std::to_string(first) + " & _rownum <= " + std::to_string(last);
    ds->filter = ds->scratch_pad;
    ds->scratch_pad.clear();
    return 0;
}
