// The trace of data-transfer calls: options read from .Options at each call,
// the file opened for appending and closed at once, lines cut at 2047
// characters, and every password masked before it is formatted.
#include "data/import/trace.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/evaluator.h"
#include "db/db.h"
#include "data/import/dataset.h"
#include "data/import/direct_sources.h"
#include "data/transfer/transfer.h"
#include "storage/storage.h"

namespace {

// Builds the trace text of the import engine and appends it to a log file. STQV_Trace is the entry
// point: it reads the flags and the path from .Options through import_option, formats the call
// line, adds trace_dump of the dataset if asked, and hands the result to append. No state is kept
// between calls, so a changed option takes effect at the next call. Masking happens before
// formatting: trace_db_value and trace_connection replace passwords in the values, and the
// formatter prints whatever it is given.
constexpr size_t kLineSize = 2048;

// A file that cannot be opened drops the text silently, so a bad log path does not stop an import
// or export.
void append(const std::string &path, const std::string &text) {
    if (std::FILE *f = std::fopen(path.c_str(), "a")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

std::string format_line(const char *format, va_list args) {
    char buf[kLineSize];
    // vsnprintf returns the length the full text would have had, not what fitted. A line of 3000
    // characters returns 3000, and the min below cuts it to the 2047 really in buf; using n
    // directly would read past the buffer.
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    return n < 0 ? std::string() : std::string(buf, std::min<size_t>(n, kLineSize - 1));
}

// The attribute makes the compiler check the arguments against the format, which matters for the
// long argument lists of trace_dump.
std::string printf_text(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = format_line(format, args);
    va_end(args);
    return s;
}

// The pointer borrows the text of s, so it holds only while s lives unchanged. An empty field is
// shown as NULL.
const char *text_or_null(const std::string &s) { return s.empty() ? "NULL" : s.c_str(); }

// Compares byte by byte after the lengths agree. The casts to unsigned char are needed because
// tolower is undefined for negative values, which a plain char above 127 can give.
bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

s_object *import_option(const char *name) {
    // Without an evaluator there are no frames to search, so each option counts as absent and the
    // callers fall back to their defaults.
    evaluator_record *ev = S_evaluator;
    if (!ev) return nullptr;
    s_object *options = find_data(make_name(".Options", ev), 1, 1, ev);
    if (!options || options->length < 1 || options->mode != S_MODE_LIST) return nullptr;
    // The component number counts from 1, and 0 or less means not found, hence the k - 1 into the
    // tree.
    const long k = x_which_comp(name, options, ev);
    return k > 0 ? options->value.tree[k - 1] : nullptr;
}

int STQV_Trace_GetOptionFlags() {
    s_object *x = import_option("stattran.trace");
    // Text, lists and empty vectors count as no tracing; only a number or a logical can carry the
    // flags.
    if (!x || x->length < 1 || (x->mode != S_MODE_INT && x->mode != S_MODE_DOUBLE && x->mode != S_MODE_LGL))
        return 0;
    const int32_t v = long_value(x, nullptr, S_evaluator);
    // A negative number would have its high bits set and could switch on flags nobody asked for
    // (-1 has every bit set), so it turns tracing off.
    return v < 0 ? 0 : v;
}

std::string STQV_Trace_GetOutputPathName(int which) {
    // An option that is absent, not text, or an empty text falls through to the S_HOME default.
    if (s_object *x = import_option(which ? "stattran.trace.dblogfile" : "stattran.trace.logfile"))
        if (x->mode == S_MODE_CHAR && x->length >= 1 && x->value.String[0] && *x->value.String[0])
            return x->value.String[0];
    const char *home = std::getenv("S_HOME");
    if (!home || !*home) return "";
    std::string path = home;
    // Adds the slash only when it is lacking: S_HOME of /opt/s and of /opt/s/ both give
    // /opt/s/stattran.log.
    if (path.back() != '/') path += '/';
    return path + (which ? "stattran_db.log" : "stattran.log");
}

int STQV_Trace(const st_dataset *ds, const char *format, ...) {
    const int flags = STQV_Trace_GetOptionFlags();
    // Only the call and dump bits matter here. A value of 4 or 8 asks for the layer's own log
    // alone and writes nothing through this function.
    if (!(flags & (TRACE_CALLS | TRACE_DUMP))) return 0;
    const std::string path = STQV_Trace_GetOutputPathName(0);
    if (path.empty()) return 0;
    std::string out;
    // Tells whether a call line was formatted. With the dump flag alone (2) the dump is appended
    // but the result stays 0.
    int written = 0;
    if ((flags & TRACE_CALLS) && format && *format) {
        va_list args;
        va_start(args, format);
        out = format_line(format, args);
        va_end(args);
        written = 1;
    }
    // The dump goes in the same append as its call line, so the two stay together in the file. A
    // null ds gives the line alone.
    if ((flags & TRACE_DUMP) && ds) out += trace_dump(*ds);
    if (out.empty()) return 0;
    append(path, out + "\n\n");
    return written;
}

const char *trace_password(const std::string &password) { return password.empty() ? "" : kMaskedPassword; }

std::string trace_connection(const std::string &text) {
    std::vector<std::string> fields;
    // A text that directdb_split accepts is a list of fields, with the password at index 5. It is
    // masked there and joined again; other texts are scanned as key=value pairs below.
    if (directdb_split(text, &fields)) {
        if (fields.size() > 5 && !fields[5].empty()) fields[5] = kMaskedPassword;
        return directdb_join(fields);
    }
    // key=value pairs split at ";", a value in braces running to its
    // closing "}" (a doubled "}" inside is part of it).
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t eq = text.find('=', i);
        const size_t semi = text.find(';', i);
        // A piece with no "=" before its ";" is copied as it stands. In "DSN;PWD=x" the ";" at 3
        // comes before the "=" at 7, so "DSN;" is copied and the scan resumes at 4.
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
            const size_t end = semi == std::string::npos ? text.size() : semi + 1;
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        // The key is a view trimmed only for the comparison; the output keeps the original
        // spelling and spaces.
        std::string_view key(text.data() + i, eq - i);
        while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        size_t v = eq + 1, end = v;
        // In "PWD={a;b}}c};X=1" the braced value runs to the "}" before ";X", so the ";" inside
        // does not end it. Stopping at the first ";" would leave "b}}c}" to be copied in clear as
        // a piece of its own.
        if (end < text.size() && text[end] == '{') {
            ++end;
            while (end < text.size()) {
                if (text[end] == '}') {
                    // Steps over both braces of a doubled pair. The bounds test keeps end from
                    // passing the end of the text.
                    if (end + 1 < text.size() && text[end + 1] == '}') end += 2;
                    else {
                        ++end;
                        break;
                    }
                } else {
                    ++end;
                }
            }
        }
        // Whatever follows a closing brace up to the next ";" still belongs to the value and is
        // masked with it.
        end = text.find(';', end);
        if (end == std::string::npos) end = text.size();
        out.append(text, i, v - i);
        if (equal_nocase(key, "PWD") || equal_nocase(key, "PASSWORD")) {
            // An empty password stays empty, so the trace shows that none was given.
            // "UID=sa;PWD=abc;DB=x" becomes "UID=sa;PWD=********;DB=x".
            if (end > v) out += kMaskedPassword;
        } else {
            out.append(text, v, end - v);
        }
        if (end < text.size()) out += ';';
        // Steps past the ";". For the last pair this gives size + 1, which ends the loop.
        i = end + 1;
    }
    return out;
}

const char *trace_db_parameter_name(int parameter) {
    // Indexed by the parameter's number, so the names must keep the order of the ST_DB constants,
    // and ST_DB_SQL must not exceed 6, the last index.
    static const char *const names[] = {"DB_SERVER", "DB_USER",  "DB_PASSWORD", "DB_DATASOURCE",
                                        "DB_CONNSTR", "DB_TABLE", "DB_USERSQL"};
    return parameter >= 0 && parameter <= ST_DB_SQL ? names[parameter] : "?";
}

std::string trace_db_value(int parameter, const std::string &text) {
    return parameter == ST_DB_PASSWORD ? trace_password(text) : parameter == ST_DB_CONNECTION ? trace_connection(text) : text;
}

int traced_db_set_parm(const st_dataset *ds, int direction, int parameter, const std::string &text) {
    // The layer gets the real text; only the trace line below gets the masked one. The call's
    // result is kept aside and returned whatever the trace does.
    const int rc = ST_DBSetParm(ds->h, direction, parameter, text.c_str());
    STQV_Trace(ds, "ST_DBSetParm(%d, %d, %s=%d, '%s')\r\n", ds->h, direction, trace_db_parameter_name(parameter),
               parameter, trace_db_value(parameter, text).c_str());
    return rc;
}

std::string trace_dump(const st_dataset &ds) {
    // The dump is built in sections because each printf_text call is cut at 2047 characters on its
    // own. One very long field can then shorten only its own section.
    std::string s = "*** st_dataset dump:\n";
    // The casts match the arguments to %d, %lu and %ld, since a variadic call does not convert
    // them to what the format expects.
    s += printf_text("\tst_filetype=%d\n\tread=%d\n\th=%d\n\tnvar=%d\n\tnobs=%lu\n\tcur_row=%lu\n\tblockNum=%lu\n"
                     "\tatEOF=%d\n\tflags=%d\n\tfilter=%s\n\tdrop_keep=%d\n\tvar_select=%s\n\tnet_nvars=%d\n",
                     ds.st_filetype, ds.read, ds.h, static_cast<int>(ds.vars.size()),
                     static_cast<unsigned long>(ds.nobs), static_cast<unsigned long>(ds.cur_row),
                     static_cast<unsigned long>(ds.blockNum), ds.atEOF, ds.flags, text_or_null(ds.filter),
                     ds.drop_keep, text_or_null(ds.var_select), ds.net_nvars);
    s += printf_text("\t*** Worksheet elements:\n\twks_page=%ld\n\twks_srow=%ld\n\twks_erow=%ld\n\twks_scol=%ld\n"
                     "\twks_ecol=%ld\n",
                     static_cast<long>(ds.wks_page), static_cast<long>(ds.wks_srow), static_cast<long>(ds.wks_erow),
                     static_cast<long>(ds.wks_scol), static_cast<long>(ds.wks_ecol));
    s += printf_text("\t*** Delim ASCII elements:\n\ttxt_vnamerow=%ld\n\ttxt_delim=%ld\n\ttxt_cent_cutoff=%ld\n"
                     "\twtxt_delim=%ld\n\twtxt_quote=%ld\n\twtxt_vnames=%ld\n",
                     static_cast<long>(ds.txt_vnamerow), static_cast<long>(ds.txt_delim),
                     static_cast<long>(ds.txt_cent_cutoff), static_cast<long>(ds.wtxt_delim),
                     static_cast<long>(ds.wtxt_quote), static_cast<long>(ds.wtxt_vnames));
    s += printf_text("\t*** ASCII file specifiers:\n\tcol_names=%s\n\tformats=%s\n\tcol_specs=%s\n\trow_specs=%s\n",
                     text_or_null(ds.col_names), text_or_null(ds.formats), text_or_null(ds.col_specs),
                     text_or_null(ds.row_specs));
    const std::string conn = trace_connection(ds.conn_str);
    // The password shows only as NULL or the mask, which tells whether one is set without giving
    // its length.
    s += printf_text("\t*** Database support:\n\tis_db=%d\n\ttable=%s\n\tserver=%s\n\tuser=%s\n\tpassword=%s\n"
                     "\tdatabase=%s\n\tconn_str=%s\n\tsqlquery_str=%s\n",
                     ds.is_db, text_or_null(ds.table), text_or_null(ds.server), text_or_null(ds.user),
                     ds.password.empty() ? "NULL" : kMaskedPassword, text_or_null(ds.database), text_or_null(conn),
                     text_or_null(ds.sqlquery_str));
    s += printf_text("\tlRowsToRead=%ld\n\tlStringsAsFactors=%ld\n\tlVLabelAsNumber=%ld\n\tlSortFactorLevels=%ld\n"
                     "\tlRowNamesCol=%ld\n\tiCenturyCutoff=%d\n\tlFilterSampleSeed=%ld\n\tlSeparateDelimiters=%ld\n",
                     static_cast<long>(ds.lRowsToRead), static_cast<long>(ds.lStringsAsFactors),
                     static_cast<long>(ds.lVLabelAsNumber), static_cast<long>(ds.lSortFactorLevels),
                     static_cast<long>(ds.lRowNamesCol), ds.txt_cent_cutoff, static_cast<long>(ds.lFilterSampleSeed),
                     static_cast<long>(ds.lSeparateDelimiters));
    s += printf_text("\tpszFormat=%s\n\tbRowNameFlag=%d\n\tfilename=%s\n\terror_msg=%s\n\tscratch_pad=%s\n"
                     "\tpszTimeExportFormat=%s\n\tpszTimeImportFormat=%s\n\tlReturnDataForSQL=%ld\n",
                     text_or_null(ds.pszFormat), ds.bRowNameFlag, text_or_null(ds.filename),
                     text_or_null(ds.error_msg), text_or_null(ds.scratch_pad), text_or_null(ds.pszTimeExportFormat),
                     text_or_null(ds.pszTimeImportFormat), static_cast<long>(ds.lReturnDataForSQL));
    if (ds.vars.empty()) return s + "\tds->vars=0x000000\n";
    s += printf_text("\t\t***DUMP ds->vars (%d st_field structures):\n", static_cast<int>(ds.vars.size()));
    // Each variable is formatted separately, so the line limit applies per variable and not to the
    // whole list.
    for (size_t i = 0; i < ds.vars.size(); ++i) {
        const st_field &v = ds.vars[i];
        const int k = static_cast<int>(i);
        s += printf_text("\t\t\tvars[%d].name=%s\n\t\t\tvars[%d].drop=%d\n\t\t\tvars[%d].st_type=%d\n"
                         "\t\t\tvars[%d].width=%d\n\t\t\tvars[%d].ndec=%d\n\t\t\tvars[%d].n_labels=%d\n"
                         "\t\t\tvars[%d].qv_type=%d\n",
                         k, text_or_null(v.name), k, v.drop, k, v.st_type, k, v.width, k, v.ndec, k,
                         static_cast<int>(v.levels.size()), k, v.qv_type);
    }
    return s;
}
