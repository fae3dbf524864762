// The import and export entries: S arguments read into a dataset, the
// source opened or the destination described, blocks of rows turned into S
// columns (factors with their levels, day-number columns marked for the S
// side to make timeDate objects, the row-names column last) and blocks of a
// data frame's columns written.  Every failure closes what it opened before
// the S error is raised.
#include "data/import/import_entries.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builtins/builtins.h"
#include "core/core.h"
#include "data/import/data_handles.h"
#include "data/import/dataset.h"
#include "data/import/dataset_options.h"
#include "data/import/file_types.h"
#include "data/import/fixed_dictionary.h"
#include "data/import/selection.h"
#include "data/import/direct_sources.h"
#include "data/import/trace.h"
#include "data/import/import_state.h"
#include "data/import/string_hash.h"
#include "data/import/writing.h"
#include "data/transfer/transfer.h"
#include "ffi/ffi_types.h"

namespace {

// Carries the S side's import and export calls: arguments become settings, settings become a
// dataset, and blocks of rows pass between that dataset and S vectors. An import opens its source
// in BaseOpenDataFile and then either reads everything at once or returns a handle for
// ReadNextDataRows. An export gets its handle first, and the destination is opened by the first
// WriteNextDataRows, when the columns are known. While it is being set up a dataset belongs to a
// dataset_guard, so an error closes it; later it is reached and closed through its handle.
constexpr size_t kMaxFileName = 255;
constexpr int32_t kLogicalKind = 3;  // a logical column, as doubles, written as TRUE and FALSE

// The first element as text; "" for NULL, the missing object or NA.
std::string text_arg(s_object *x, evaluator_record *ev) {
    if (!x || x == blt_in_MISSING || x->length < 1 || x->mode == S_MODE_NULL) return "";
    s_object *c = x->mode == S_MODE_CHAR ? x : coevec(x, S_MODE_CHAR, 0, 0, ev);
    const char *s = c->value.String[0];
    // The missing string is told by its address, so a text that merely spells the same letters
    // stays a text. Callers cannot tell an absent argument from an empty one.
    return s && s != na_string ? s : "";
}

// NULL, the missing object, an empty vector and NA all give the fallback, so a caller picks a
// fallback that means "not given", such as -1 for the last row.
int32_t int_arg(s_object *x, evaluator_record *ev, int32_t fallback = 0) {
    if (!x || x == blt_in_MISSING || x->length < 1 || x->mode == S_MODE_NULL) return fallback;
    const int32_t v = long_value(x, nullptr, ev);
    return v == static_cast<int32_t>(na_pattern) ? fallback : v;
}

// Only a result of exactly 1 is true; whatever else logical_value returns counts as false.
int lgl_arg(s_object *x, evaluator_record *ev) {
    if (!x || x == blt_in_MISSING || x->length < 1 || x->mode == S_MODE_NULL) return 0;
    return logical_value(x, nullptr, ev) == 1;
}

// Owns a dataset until it is registered or closed.
struct dataset_guard {
    st_dataset *ds;
    // This also runs after release(), when ds is null, so STQV_CloseDataset has to accept null.
    ~dataset_guard() { STQV_CloseDataset(ds); }
    st_dataset *release() {
        st_dataset *d = ds;
        ds = nullptr;
        return d;
    }
};

// For errors after a dataset has been given out under a handle, where no guard owns it any more.
[[noreturn]] void fail_closing(st_dataset *ds, const std::string &message) {
    // The message and the evaluator are taken out first, because the dataset is gone by the time
    // the error is raised.
    std::string m = message;
    evaluator_record *ev = ds->ev;
    // A registered dataset is closed through the handle table, so that its handle does not go on
    // pointing at a closed dataset.
    if (STDH_GetHandleFromDataSet(ds) >= 0) STDH_CloseDataSet(ds);
    else STQV_CloseDataset(ds);
    s_error(ev, "%s", m.c_str());
}

void check_file_name(const std::string &name, evaluator_record *ev) {
    if (name.size() > kMaxFileName)
        s_error(ev, "The file name is longer than %d characters: %.60s...", static_cast<int>(kMaxFileName),
                name.c_str());
}

// A direct database row given a "DIRECTDB:" connection string: its fields
// become the database settings, the password from the password file when
// the text leaves it out.  Settings given as arguments win.
void use_direct_source(st_dataset *ds) {
    // The prefix is 9 characters long; any other text, the empty one included, leaves the dataset
    // as it is.
    if (ds->conn_str.compare(0, 9, "DIRECTDB:") != 0) return;
    direct_source s;
    if (!STQV_DirectDBDecodeConnectionString(ds->conn_str, nullptr, nullptr, &s))
        s_error(ds->ev, "The direct database connection string holds no source name and driver tag.");
    // Once decoded, the text is dropped and the settings live on only in the separate fields.
    ds->conn_str.clear();
    if (ds->server.empty()) ds->server = s.server;
    if (ds->database.empty()) ds->database = s.database;
    if (ds->user.empty()) ds->user = s.user;
    if (ds->password.empty()) ds->password = s.password;
}

s_object *empty_integer(evaluator_record *ev) { return alcvec(S_MODE_INT, 0, ev); }

// A Paradox table is named by its file's base name, which must be a legal
// ODBC name: an illegal one is replaced by its legal form, with a warning.
void paradox_file_name(st_dataset *ds) {
    // This is a reference to ds->filename, so the new name must be built whole before it is
    // assigned below.
    const std::string &path = ds->filename;
    const size_t slash = path.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot counts as the start of the extension only after the last slash: in "dir.old/sales" the
    // dot lies before start, so the base name runs to the end of the path.
    const size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
    const std::string base = path.substr(start, end - start);
    if (base.empty() || is_legal_odbc_name(base.c_str())) return;
    char legal[256];
    make_legal_odbc_name(legal, sizeof legal, base.c_str());
    // The directory and the extension are kept and only the base is replaced: for "out/my
    // file.db", start is 4 and end is 11, so "out/" and ".db" stay. The result is cut to the limit
    // again, as the legal form may differ in length.
    ds->filename = (path.substr(0, start) + legal + path.substr(end)).substr(0, kMaxFileName);
    s_warning(ds->ev, "Invalid file name specified for PARADOX export. Will use file name '%s' instead.",
              ds->filename.c_str());
}

}  // namespace

// A null set gives a vector of length 0, the same as a factor without levels. Each level is
// copied, so the vector does not depend on the dataset staying open.
s_object *STQV_CreateLevelsSVec(const st_field *set) {
    evaluator_record *ev = S_evaluator;
    const long n = set ? static_cast<long>(set->levels.size()) : 0;
    s_object *levels = alcvec(S_MODE_CHAR, n, ev);
    for (long k = 0; k < n; ++k) levels->value.String[k] = STQV_StrDup(set->levels[static_cast<size_t>(k)].c_str());
    return levels;
}

namespace {

// The S vector of one variable's block; a day-number column carries the
// output format of dates and times the S side gives its timeDate ("" none).
s_object *column_vector(st_field &v, long n, const std::string &time_format, evaluator_record *ev) {
    s_object *x;
    switch (v.qv_type) {
    // Factor codes are stored like integers; what makes the vector a factor is added after the
    // switch.
    case QV_INTEGER:
    case QV_FACTOR:
        x = alcvec(S_MODE_INT, n, ev);
        // With no rows the copy is skipped, since data() of an empty vector may be null and memcpy
        // must not be given a null pointer.
        if (n) std::memcpy(x->value.Long, v.ints.data(), n * sizeof(int32_t));
        break;
    case QV_CHARACTER:
        // A missing text is the missing string.
        x = alcvec(S_MODE_CHAR, n, ev);
        for (long r = 0; r < n; ++r) x->value.String[r] = v.str_na[r] ? na_string : c_s_cpy(v.strs[r].c_str(), ev);
        break;
    case QV_DOUBLE:
    case QV_DAYS:
        x = alcvec(S_MODE_DOUBLE, n, ev);
        if (n) std::memcpy(x->value.Double, v.dbl.data(), n * sizeof(double));
        break;
    default: s_error(ev, "INTERNAL ERROR: Invalid data type");
    }
    if (v.qv_type == QV_FACTOR) {
        S_attribute(x, STRING_VECTOR("levels", ev), STQV_CreateLevelsSVec(&v));  // the levels slot, not a plain attribute
        set_attr(x, "class", STRING_VECTOR("factor", ev), ev);
    } else if (v.qv_type == QV_DAYS) {
        // The values stay plain day numbers here. The attribute tells the S side to convert them,
        // and whether the times of day count.
        set_attr(x, "spreadsheet.days", STRING_VECTOR(v.st_type == ST_DATETIME ? "datetime" : "date", ev), ev);
        if (!time_format.empty()) set_attr(x, "spreadsheet.format", STRING_VECTOR(c_s_cpy(time_format.c_str(), ev), ev), ev);
    }
    return x;
}

// The next block as a list: the data columns, their names, then the
// row-names column when there is one (named "RowNames").  Past the end the
// value is of length 0; a whole import with no rows gives the columns with
// no rows instead.
s_object *BaseReadNextRows(st_dataset *ds, bool whole = false) {
    // Kept apart from ds, because it is still needed after the dataset has been closed.
    evaluator_record *ev = ds->ev;
    const long n = STQV_ReadRows(ds, ds->lRowsToRead);
    if (n < 0) {
        // A failed read without any variables is taken as a source that has no columns to give,
        // and is answered with NULL instead of an error.
        if (ds->vars.empty()) {
            STDH_CloseDataSet(ds);
            return blt_in_NULL;
        }
        s_error(ev, "Error reading data in file: %s. %s", ds->filename.c_str(), ds->error_msg.c_str());
    }
    // A whole import that found variables but no rows goes on with n = 0 and builds columns of
    // length 0.
    if (n == 0 && !(whole && !ds->vars.empty())) {
        STDH_CloseDataSet(ds);
        return empty_integer(ev);
    }
    const int nvar = static_cast<int>(ds->vars.size());
    const std::string time_format = STQV_GetTimeDateFormat(1, ds);
    // Levels are sorted only when the first block is also the last. Sorting renumbers the codes,
    // so doing it with more blocks to come, or some already handed over, would make the same code
    // stand for different levels.
    if (ds->atEOF && ds->blockNum == 1 && ds->lSortFactorLevels)
        for (int i = 0; i < nvar; ++i)
            if (!ds->vars[i].drop) STQV_SortFactorLevelsAndFixData(ds, i);
    // A header with one name fewer than the data: the first column holds
    // the row names and the names belong to the columns after it.
    bool shifted = false;
    // A header "a b" over three columns leaves the variables named "a", "b" and "Col3", so a
    // made-up name in the last place is the sign of a short header.
    if (ds->st_filetype == FILE_DELIMITED_ASCII && ds->lRowNamesCol == 1 && nvar > 1 &&
        ds->vars[nvar - 1].name == "Col" + std::to_string(nvar)) {
        shifted = true;
        // If an earlier column has its made-up name as well, there was no proper header to shift,
        // and the names stay where they are.
        for (int i = 0; i < nvar - 1; ++i)
            if (ds->vars[i].name == "Col" + std::to_string(i + 1)) shifted = false;
    }
    const bool has_rn = ds->lRowNamesCol >= 1;
    const int net = ds->net_nvars;
    const int k = has_rn ? net - 1 : net;
    // The length is net + 1 in both cases: without row names, net columns and the names; with
    // them, net - 1 columns, the names and the row names.
    s_object *value = alcvec(S_MODE_LIST, net + 1, ev);
    s_object *names = alcvec(S_MODE_CHAR, k, ev);
    s_object *rn = nullptr;
    int name_at = 0, col_at = 0;
    for (int i = 0; i < nvar; ++i) {
        st_field &v = ds->vars[i];
        if (v.drop) continue;
        // The name is stored before it is known whether this is the row-names column. If it is,
        // name_at stays put and the next column overwrites the entry.
        if (name_at < k) names->value.String[name_at] = c_s_cpy(v.name.c_str(), ev);
        s_object *x = column_vector(v, n, time_format, ev);
        // lRowNamesCol counts from 1 over all variables, dropped ones included, so it is compared
        // with i and not with the position in the result.
        if (i + 1 == ds->lRowNamesCol) {
            rn = x;
            // Keeping the entry moves the names one column on: with "a", "b", "Col3", the second
            // column gets "a", the third "b", and "Col3" finds no place.
            if (shifted) ++name_at;
        } else {
            if (col_at < k) value->value.tree[col_at++] = x;
            ++name_at;
        }
    }
    value->value.tree[k] = names;
    if (rn) {
        value->value.tree[k + 1] = rn;
        // With row names present, the data columns and the names vector get the empty name, so
        // that "RowNames" is the only element that can be found by name.
        for (int i = 0; i <= k; ++i) value->value.tree[i]->name = Empty_name->value.Char;
        rn->name = make_name("RowNames", ev)->value.Char;
    }
    // The result holds copies, so the source can be closed as soon as the last block is built. A
    // later ReadNextDataRows then finds no dataset and answers with length 0.
    if (ds->atEOF || n == 0) STDH_CloseDataSet(ds);
    return value;
}

// Fills a reading dataset from the import arguments and opens its source.
st_dataset *BaseOpenDataFile(s_object **a, int decimal, int thousands, evaluator_record *ev) {
    st_dataset *ds = STQV_CreateDataset(0, ev);
    // From here on, each error raised in this function closes the dataset through the guard.
    dataset_guard guard{ds};
    ds->filename = text_arg(a[0], ev);
    check_file_name(ds->filename, ev);
    const std::string type = text_arg(a[1], ev);
    if (type.size() > 63) s_error(ev, "The file type is longer than 63 characters: %.63s...", type.c_str());
    const int32_t scol = int_arg(a[3], ev, 1), ecol = int_arg(a[4], ev, -1);
    const int32_t srow = int_arg(a[6], ev, 1), erow = int_arg(a[7], ev, -1);
    if (scol < 1) s_error(ev, "The first column must be 1 or more.");
    // A last column or row below 1 means no limit and passes: first 3 and last 2 is refused, first
    // 3 and last -1 is not.
    if (ecol >= 1 && ecol < scol) s_error(ev, "The last column is before the first.");
    // A first row below 1 is compared as row 1.
    if (erow >= 1 && erow < std::max(1, srow)) s_error(ev, "The last row is before the first.");
    // Only a vector of exactly one element is taken as the column names text; several names are
    // not passed on from here.
    const std::string col_names = a[9] && a[9]->length == 1 ? text_arg(a[9], ev) : "";
    // These strings must outlive the settings, which hold only pointers into them. The indexes of
    // t follow this order, not the argument numbers, so a new entry in the middle would shift
    // those used below.
    const std::string t[] = {text_arg(a[10], ev), text_arg(a[11], ev), text_arg(a[12], ev), text_arg(a[13], ev),
                             text_arg(a[14], ev), text_arg(a[15], ev), text_arg(a[18], ev), text_arg(a[19], ev),
                             text_arg(a[20], ev), text_arg(a[21], ev), text_arg(a[22], ev), text_arg(a[29], ev)};
    // The a[] indexes start at 0, so a[5] is the argument a6. The designated fields have to stay
    // in the order in which the struct declares them.
    const st_import_settings settings{
        .file = ds->filename.c_str(), .type = type.c_str(), .rows = int_arg(a[2], ev), .first_col = scol,
        .last_col = ecol, .names_row = int_arg(a[5], ev, 1), .first_row = srow, .last_row = erow,
        .page = int_arg(a[8], ev, 1), .col_names = col_names.c_str(), .formats = t[0].c_str(),
        .delimiter = t[1].c_str(), .filter = t[2].c_str(), .connection = t[3].c_str(), .query = t[4].c_str(),
        .selection = t[5].c_str(), .keep = int_arg(a[16], ev), .row_names_col = int_arg(a[17], ev),
        .server = t[6].c_str(), .user = t[7].c_str(), .password = t[8].c_str(), .table = t[9].c_str(),
        .database = t[10].c_str(), .strings_as_factors = lgl_arg(a[23], ev), .sort_levels = lgl_arg(a[24], ev),
        .labels_as_numbers = lgl_arg(a[25], ev), .century_cutoff = int_arg(a[26], ev, 1930), .seed = int_arg(a[27], ev),
        .time_format = t[11].c_str(), .separate_delimiters = int_arg(a[28], ev), .return_data = int_arg(a[30], ev, 1),
        .decimal_point = decimal, .thousands = thousands};
    if (STQV_InitializeDataSetInfo(ds, settings) < 0) {
        // When there is no message of its own to show, the general text is completed with the file
        // name.
        const std::string m = dataset_message(ds, "Problem initializing file information for file: ");
        s_error(ev, "%s", (ds->error_msg.empty() ? m + ds->filename + "." : m).c_str());
    }
    // This waits until the settings have reached the dataset, because a database source may do
    // without a file name.
    if (ds->filename.empty() && !ds->is_db) s_error(ev, "No file name was specified.");
    // The connection text has to be split into its fields before STQV_OpenInput uses them.
    if (STQV_IsDirectDatabaseType(ds->st_filetype)) use_direct_source(ds);
    if (STQV_OpenInput(ds) < 0) {
        const std::string m = dataset_message(ds, "An unknown error occurred while importing file.");
        s_error(ev, "%s", m.c_str());  // the guard closes the dataset
    }
    return guard.release();
}

// The cast keeps a character above 127 positive, where a signed char would turn it into a negative
// number. Characters after the first are ignored.
int first_char(const std::string &s, int fallback) { return s.empty() ? fallback : static_cast<unsigned char>(s[0]); }

s_object *open_or_import(s_object **a, int decimal, int thousands, evaluator_record *ev) {
    const std::string file = text_arg(a[0], ev), type = text_arg(a[1], ev);
    // Refused before any dataset exists, so there is nothing to close.
    if (STQV_IsVEXALFileType(file.c_str(), type.c_str()))
        s_error(ev, "Cannot import file: '%s' because it is an VEXAL file.  Use data.restore() instead.", file.c_str());
    st_dataset *ds = BaseOpenDataFile(a, decimal, thousands, ev);
    // A block size below 1 asks for everything in one go; with any other size the caller gets a
    // handle and fetches the blocks itself.
    if (ds->lRowsToRead < 1) {
        // The whole import needs a handle too, because BaseReadNextRows closes the dataset through
        // the handle table.
        STDH_GetNextHandle(ds);
        // A whole import that an interrupt or an error ends closes its file.
        try {
            return BaseReadNextRows(ds, true);
        } catch (...) {
            // The read may have closed the dataset before it failed, so it is closed here only if
            // it still has a handle.
            if (STDH_GetHandleFromDataSet(ds) >= 0) STDH_CloseDataSet(ds);
            throw;
        }
    }
    s_object *h = MakeSDataHandle(ds);
    return h;
}

}  // namespace

// The last argument is accepted but not used. The first 31 are passed on as an array, and the two
// after them give the decimal point and the thousands mark.
extern "C" S_EXPORT s_object *OpenOrImportData31(
    s_object *a1, s_object *a2, s_object *a3, s_object *a4, s_object *a5, s_object *a6, s_object *a7, s_object *a8,
    s_object *a9, s_object *a10, s_object *a11, s_object *a12, s_object *a13, s_object *a14, s_object *a15,
    s_object *a16, s_object *a17, s_object *a18, s_object *a19, s_object *a20, s_object *a21, s_object *a22,
    s_object *a23, s_object *a24, s_object *a25, s_object *a26, s_object *a27, s_object *a28, s_object *a29,
    s_object *a30, s_object *a31, s_object *a32, s_object *a33, s_object *) {
    evaluator_record *ev = S_evaluator;
    s_object *a[31] = {a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10, a11, a12, a13, a14, a15, a16,
                       a17, a18, a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31};
    // An empty text gives "." as the decimal point and 0, no mark, for thousands.
    return open_or_import(a, first_char(text_arg(a32, ev), '.'), first_char(text_arg(a33, ev), 0), ev);
}

// The same import without arguments for the number marks: the decimal point is fixed as "." and
// there is no thousands mark.
extern "C" S_EXPORT s_object *OpenOrImportData(
    s_object *a1, s_object *a2, s_object *a3, s_object *a4, s_object *a5, s_object *a6, s_object *a7, s_object *a8,
    s_object *a9, s_object *a10, s_object *a11, s_object *a12, s_object *a13, s_object *a14, s_object *a15,
    s_object *a16, s_object *a17, s_object *a18, s_object *a19, s_object *a20, s_object *a21, s_object *a22,
    s_object *a23, s_object *a24, s_object *a25, s_object *a26, s_object *a27, s_object *a28, s_object *a29,
    s_object *a30, s_object *a31) {
    evaluator_record *ev = S_evaluator;
    s_object *a[31] = {a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10, a11, a12, a13, a14, a15, a16,
                       a17, a18, a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31};
    return open_or_import(a, '.', 0, ev);
}

extern "C" S_EXPORT s_object *ReadNextDataRows(s_object *handle) {
    evaluator_record *ev = S_evaluator;
    st_dataset *ds = STDH_GetDataSetFromSHandle(handle, 1, 0);
    // A handle without a reading dataset gives the same length 0 as the end of the data, so a loop
    // over the blocks simply ends.
    if (!ds) return empty_integer(ev);
    // A query run only for its effect has no rows to hand over: the source is closed and the
    // answer looks like the end of the data.
    if ((ds->st_filetype == FILE_ODBC || is_direct_database_code(ds->st_filetype)) && !ds->lReturnDataForSQL) {
        STDH_CloseDataSet(ds);
        return empty_integer(ev);
    }
    if (ds->lRowsToRead < 1) s_error(ev, "Number of rows to read must be greater than 0.");
    return BaseReadNextRows(ds);
}

extern "C" S_EXPORT s_object *CloseData(s_object *handle, s_object *all) {
    evaluator_record *ev = S_evaluator;
    s_object *out = alcvec(S_MODE_LGL, 1, ev);
    if (lgl_arg(all, ev)) {
        STQV_CloseAllDatasets();
        out->value.Long[0] = 1;
        return out;
    }
    // The slot stays -1 unless the lookup fills it in, and STDH_CloseDataHandle decides what to
    // answer for that.
    int slot = -1;
    STDH_GetDataSetFromSHandle(handle, -1, 0, &slot);
    out->value.Long[0] = STDH_CloseDataHandle(slot);
    return out;
}

extern "C" S_EXPORT s_object *OpenDataForWrite31(
    s_object *a1, s_object *a2, s_object *a3, s_object *a4, s_object *a5, s_object *a6, s_object *a7, s_object *,
    s_object *a9, s_object *a10, s_object *a11, s_object *a12, s_object *a13, s_object *a14, s_object *a15,
    s_object *a16, s_object *a17, s_object *a18, s_object *a19, s_object *a20, s_object *a21, s_object *a22,
    s_object *a23, s_object *a24) {
    evaluator_record *ev = S_evaluator;
    const std::string file = text_arg(a1, ev), type = text_arg(a2, ev);
    check_file_name(file, ev);
    if (type.size() > 63) s_error(ev, "The file type is longer than 63 characters: %.63s...", type.c_str());
    if (STQV_IsVEXALFileType(file.c_str(), type.c_str()))
        s_error(ev, "Cannot export file: '%s' because it is an VEXAL file.  Use data.dump() instead.", file.c_str());
    if (STQV_IsReadOnlyFileType(file.c_str(), type.c_str()))
        s_error(ev, "Cannot export file: '%s' because exporting files of this type is not currently supported.",
                file.c_str());
    st_dataset *ds = STQV_CreateDataset(-1, ev);
    dataset_guard guard{ds};
    // An empty type is looked up by the file's extension, a given one by its name. Either lookup
    // also sets the flags that are tested further down.
    const int code = type.empty() ? STQV_LookUpFileTypeCode(file.c_str(), 1, &ds->flags)
                                  : STQV_LookUpFileTypeCode(type.c_str(), 2, &ds->flags);
    if (code < 0) {
        if (type.empty()) s_error(ev, "Unrecognized file extension - Cannot determine file type: %s.", file.c_str());
        s_error(ev, "Unrecognized file type: %s.", type.c_str());
    }
    ds->is_db = STQV_IsDB(code);
    // An empty message means that the type can be written.
    if (const std::string refused = unwritable_type_message(code); !refused.empty())
        s_error(ev, "%s", refused.c_str());
    if (file.empty() && !ds->is_db) s_error(ev, "No file name was specified.");
    if (!ST_HaveBackend(code, 1)) s_error(ev, "%s", no_backend_message(code, 1).c_str());
    if (STQV_IsDirectDatabaseType(code)) {
        ds->conn_str = text_arg(a9, ev);
        use_direct_source(ds);
    }
    ds->st_filetype = code;
    ds->var_select = text_arg(a12, ev);
    // 0 stands for no selection at all; with one, a zero or absent a13 gives 1 and any other value
    // gives 2.
    ds->drop_keep = ds->var_select.empty() ? 0 : (int_arg(a13, ev) ? 2 : 1);
    ds->filter = text_arg(a11, ev);
    ds->col_specs = text_arg(a3, ev);
    ds->row_specs = text_arg(a4, ev);
    ds->lAppendToTables = int_arg(a24, ev);
    // Rows are added only to database tables; a file would be written anew,
    // losing what it held, so it is refused before anything is opened.
    if (ds->lAppendToTables && !STQV_CanAppendToTables(ds))
        s_error(ev, "append = T adds rows only to ODBC and database tables, not to the file %s, which is left as it was.",
                file.c_str());
    ds->decimal_point = first_char(text_arg(a22, ev), '.');
    ds->thousands = first_char(text_arg(a23, ev), 0);
    if (ds->is_db) {
        ds->server = text_arg(a16, ev);
        ds->user = text_arg(a17, ev);
        ds->password = text_arg(a18, ev);
        // ODBC takes the table from a10. Other databases prefer a19 and fall back to a10 when it
        // is empty.
        ds->table = text_arg(code == FILE_ODBC || text_arg(a19, ev).empty() ? a10 : a19, ev);
        if (code == FILE_ODBC) ds->conn_str = text_arg(a9, ev);
        // For ODBC the file argument serves as the database.
        ds->database = code == FILE_ODBC ? file : text_arg(a20, ev);
    }
    const std::string delim = text_arg(a5, ev);
    if (!delim.empty()) ds->wtxt_delim = STQV_ParseDelimiter(delim.c_str());
    ds->wtxt_quote = lgl_arg(a7, ev) ? '"' : 0;
    ds->wtxt_vnames = lgl_arg(a6, ev);
    ds->pszFormat = text_arg(a15, ev);
    ds->bRowNameFlag = lgl_arg(a14, ev);
    ds->filename = file;
    // Works on ds->filename in place, so it has to follow the assignment above.
    if (code == FILE_PARADOX) paradox_file_name(ds);
    const bool worksheet = (ds->flags & 1) != 0;
    // Only file types outside this list draw the warning, since their column names are written
    // whatever the argument says.
    if (!ds->wtxt_vnames && !worksheet && code != FILE_DELIMITED_ASCII && code != FILE_HTML &&
        code != FILE_FIXED_ASCII)
        s_warning(ev, "The 'colNames' argument of exportData() is ignored for this export file type. Column names "
                      "will be exported.");
    if (ds->wtxt_vnames && code == FILE_FIXED_ASCII) {
        s_warning(ev, "The 'colNames' argument of exportData() is ignored for this export file type. Column names "
                      "will NOT be exported.");
        // Cleared after the warning, so that the writing code finds no request for names.
        ds->wtxt_vnames = 0;
    }
    ds->pszTimeExportFormat = text_arg(a21, ev);
    // The guard lets go only once the handle exists, so a failure while making it still closes the
    // dataset.
    s_object *h = MakeSDataHandle(ds);
    guard.release();
    return h;
}

extern "C" S_EXPORT s_object *OpenDataForWrite(
    s_object *a1, s_object *a2, s_object *a3, s_object *a4, s_object *a5, s_object *a6, s_object *a7, s_object *a8,
    s_object *a9, s_object *a10, s_object *a11, s_object *a12, s_object *a13, s_object *a14, s_object *a15,
    s_object *a16, s_object *a17, s_object *a18, s_object *a19, s_object *a20, s_object *a21, s_object *a24) {
    evaluator_record *ev = S_evaluator;
    // These stand in for the two number marks and match what OpenDataForWrite31 would use for
    // empty texts.
    s_object *point = alcvec(S_MODE_CHAR, 1, ev), *none = alcvec(S_MODE_CHAR, 1, ev);
    point->value.String[0] = c_s_cpy(".", ev);
    none->value.String[0] = c_s_cpy("", ev);
    return OpenDataForWrite31(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19,
                              a20, a21, point, none, a24);
}

extern "C" S_EXPORT s_object *WriteNextDataRows(s_object *handle, s_object *columns, s_object *kinds,
                                                s_object *row_names) {
    evaluator_record *ev = S_evaluator;
    s_object *out = alcvec(S_MODE_INT, 1, ev);
    out->value.Long[0] = 0;
    st_dataset *ds = STDH_GetDataSetFromSHandle(handle, 0, 0);
    // Length 0 means there is no dataset open for writing, which differs from a count of 0 rows.
    if (!ds) return empty_integer(ev);
    if (!columns || columns->mode != S_MODE_LIST || !kinds || kinds->mode != S_MODE_INT ||
        kinds->length != columns->length)
        s_error(ev, "WriteNextDataRows: the columns must be a list with one kind per column");
    // The first column sets the row count that the others must match; without columns it is 0.
    const long nrow = columns->length ? columns->value.tree[0]->length : 0;
    for (int j = 0; j < columns->length; ++j) {
        s_object *c = columns->value.tree[j];
        // Texts come as character vectors, and the other kinds, logicals and dates among them, as
        // doubles.
        const int want = kinds->value.Long[j] == ST_STRING ? S_MODE_CHAR : S_MODE_DOUBLE;
        if (kinds->value.Long[j] != ST_NUMERIC && kinds->value.Long[j] != ST_STRING && kinds->value.Long[j] != kLogicalKind &&
            kinds->value.Long[j] != ST_DATE && kinds->value.Long[j] != ST_DATETIME)
            s_error(ev, "WriteNextDataRows: bad kind of column %d", j + 1);
        if (c->mode != want || c->length != nrow)
            s_error(ev, "WriteNextDataRows: column %d is not of its kind or not of the common length", j + 1);
    }
    // Row names that are not a character vector are left out without an error. If an earlier block
    // had them, the column count then differs and the block is refused below.
    const bool with_rn = ds->bRowNameFlag && row_names && row_names->mode == S_MODE_CHAR;
    if (with_rn && row_names->length != nrow) s_error(ev, "WriteNextDataRows: one row name is needed per row");
    const int ncol = columns->length + (with_rn ? 1 : 0);
    // The variables are set up by the first block, before the output is open; later blocks must
    // bring the same number of columns.
    if (!ds->output_open) {
        if (!STQV_InitializeDatasetVars(ds, ncol)) s_error(ev, "Out of memory");
    } else if (static_cast<int>(ds->vars.size()) != ncol) {
        s_error(ev, "WriteNextDataRows: a block must have the columns of the first block");
    }
    // The format text is parsed once and kept for the blocks that follow. It gives two numbers per
    // column, width and decimals, so column 2 uses elements 4 and 5.
    if (ds->plFormatValueArray.empty()) {
        std::vector<int32_t> pairs;
        if (ParseFormatString(ds->pszFormat.c_str(), &pairs, ncol) != 1)
            s_error(ev, "There is a problem with the format string for the file '%s'.Check that the number of format "
                        "elements matches the number of exported columns, including the row names column, if exported.",
                    ds->filename.c_str());
        ds->plFormatValueArray = std::move(pairs);
    }
    // An item not given leaves the width and decimals to the layer (0).
    const auto item = [ds](int i, int k) { return std::max(0, ds->plFormatValueArray[2 * static_cast<size_t>(i) + k]); };
    int at = 0;
    if (with_rn) {
        // Row names take position 0 and push the data columns up by one, so column j is stored at
        // j + 1 and uses that format item.
        STQV_SetVarValues(ds, 0, "RowNames", QV_CHARACTER, row_names, item(0, 0), item(0, 1));
        at = 1;
    }
    for (int j = 0; j < columns->length; ++j, ++at) {
        const int kind = kinds->value.Long[j];
        const int type = kind == ST_STRING ? QV_CHARACTER : kind == kLogicalKind ? 1
                       : kind == ST_DATE || kind == ST_DATETIME ? QV_DAYS : QV_DOUBLE;
        const char *name = columns->value.tree[j]->name;
        // An unnamed third column is called "V3"; row names do not change this count.
        const std::string fallback = "V" + std::to_string(j + 1);
        STQV_SetVarValues(ds, at, name && *name ? name : fallback.c_str(), type, columns->value.tree[j], item(at, 0),
                          item(at, 1));
        // Both date kinds are passed as QV_DAYS, so the time of day is marked afterwards, once
        // STQV_SetVarValues has filled in the variable.
        if (kind == ST_DATETIME) ds->vars[static_cast<size_t>(at)].st_type = ST_DATETIME;
    }
    if (columns->length == 0) s_warning(ev, "There are no columns to export.");
    // Opening waits until here because the names, types and widths come from the first block. On
    // failure the handle is closed with the dataset.
    if (!ds->output_open && STQV_OpenOutput(ds) < 0) fail_closing(ds, "Error opening file for export - " + ds->error_msg);
    const long written = nrow > 0 ? STQV_WriteRows(ds, nrow) : 0;
    if (written < 0) fail_closing(ds, "Error writing file - " + ds->filename + ". " + ds->error_msg);
    if (written == 0) s_warning(ev, "No rows were selected for export to the file %s.", ds->filename.c_str());
    // Adds up over the blocks; GetDataInfo reports it as the row count of a dataset being written.
    ds->nobs += static_cast<uint32_t>(written);
    ++ds->blockNum;
    out->value.Long[0] = static_cast<int32_t>(written);
    return out;
}

KELB_ARG_SIGNATURES(import_c_signatures) = {
    {"s_set_use_stqv_is_na", "flag:int[1]"},
};

// Reports the NA test of writing in *flag (1: any not-a-number is missing)
// and, for a value of 0 or more, makes it the new setting.
extern "C" S_EXPORT void s_set_use_stqv_is_na(int32_t *flag) {
    int &on = import_st().use_stqv_is_na;
    // The new value is read before *flag is overwritten with the old one. With the setting at 0, a
    // flag of 1 returns 0 and switches it on, while -1 only asks.
    const int32_t given = *flag;
    *flag = on;
    if (given >= 0) on = given;
}

extern "C" S_EXPORT s_object *GetDataInfo(s_object *handle) {
    evaluator_record *ev = S_evaluator;
    // Reading and writing datasets are both accepted here, and ds->read tells them apart below.
    st_dataset *ds = STDH_GetDataSetFromSHandle(handle, -1, 1);
    const int n = static_cast<int>(ds->vars.size());
    static const char *const tags[4] = {"nrows", "name", "class", "keep"};
    s_object *out = alcvec(S_MODE_LIST, 4, ev);
    s_object *nrows = alcvec(S_MODE_INT, 1, ev);
    nrows->value.Long[0] = ds->read ? ST_GetNCases(ds->h) : static_cast<int32_t>(ds->nobs);
    s_object *names = alcvec(S_MODE_CHAR, n, ev), *classes = alcvec(S_MODE_CHAR, n, ev);
    s_object *keep = alcvec(S_MODE_LGL, n, ev);
    for (int i = 0; i < n; ++i) {
        const st_field &v = ds->vars[i];
        names->value.String[i] = c_s_cpy(v.name.c_str(), ev);
        // A writing dataset is described by its storage type: text, number, or else days.
        const int type = ds->read ? v.qv_type
                         : v.st_type == ST_STRING ? QV_CHARACTER : v.st_type == ST_NUMERIC ? QV_DOUBLE : QV_DAYS;
        classes->value.String[i] = STQV_SColTypeNameFromSColType(type);
        keep->value.Long[i] = v.drop == 0;
    }
    s_object *parts[4] = {nrows, names, classes, keep};
    for (int k = 0; k < 4; ++k) {
        out->value.tree[k] = parts[k];
        parts[k]->name = make_name(tags[k], ev)->value.Char;
    }
    return out;
}

namespace {

// The steady clock is not moved by changes to the system time, so the difference cannot be
// negative.
double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Lets a unique_ptr close the file on every way out, errors included.
struct file_closer {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

}  // namespace

extern "C" S_EXPORT s_object *FastRead(s_object *file, s_object *n_arg, s_object *sum_flag) {
    evaluator_record *ev = S_evaluator;
    const int32_t n = int_arg(n_arg, ev);
    if (n < 1) s_error(ev, "The block size must be 1 or more");
    std::vector<double> buf(n);
    std::unique_ptr<std::FILE, file_closer> f(std::fopen(text_arg(file, ev).c_str(), "rb"));
    if (!f) s_error(ev, "Cannot open file");
    const bool summing = double_value(sum_flag, ev) != 0;
    // The clock starts after the file is open and the buffer is allocated, so only the reading and
    // summing are timed.
    const auto t0 = std::chrono::steady_clock::now();
    double sum = 0;
    while (std::fread(buf.data(), sizeof(double), n, f.get()) == static_cast<size_t>(n))
        if (summing)
            for (double x : buf) sum += x;
    s_object *out = alcvec(S_MODE_DOUBLE, 2, ev);
    out->value.Double[0] = seconds_since(t0);
    out->value.Double[1] = sum;
    return out;
}

extern "C" S_EXPORT s_object *FastWrite(s_object *file, s_object *total_arg, s_object *n_arg) {
    evaluator_record *ev = S_evaluator;
    const int32_t n = int_arg(n_arg, ev);
    if (n < 1) s_error(ev, "The block size must be 1 or more");
    const double total = double_value(total_arg, ev);
    std::vector<double> buf(n);
    for (int32_t i = 0; i < n; ++i) buf[i] = i;
    std::unique_ptr<std::FILE, file_closer> f(std::fopen(text_arg(file, ev).c_str(), "wb"));
    if (!f) s_error(ev, "Cannot open file");
    const auto t0 = std::chrono::steady_clock::now();
    // Whole blocks are written, so the total is rounded up: 10 values in blocks of 4 come to 12.
    for (double done = 0; done < total; done += n)
        if (std::fwrite(buf.data(), sizeof(double), n, f.get()) != static_cast<size_t>(n))
            s_error(ev, "Error writing file.");
    // The pointer is released first so that the file is not closed twice. Closing writes out what
    // is still buffered, so its result is checked and its time is counted.
    if (std::fclose(f.release()) != 0) s_error(ev, "Error writing file.");
    s_object *out = alcvec(S_MODE_DOUBLE, 1, ev);
    out->value.Double[0] = seconds_since(t0);
    return out;
}
