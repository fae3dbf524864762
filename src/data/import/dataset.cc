// Datasets: creating and closing them over a layer environment, opening a
// source (settings, dictionary, selection, filter, row-names column) and
// reading blocks of rows into the variables' buffers with factor codes that
// stay the same from one block to the next.
#include "core/core.h"
#include "data/import/dataset.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>

#include "core/evaluator.h"
#include "data/import/dataset_options.h"
#include "data/import/file_types.h"
#include "data/import/fixed_dictionary.h"
#include "data/import/import_state.h"
#include "data/import/selection.h"
#include "data/import/trace.h"
#include "data/transfer/transfer.h"

// A negative h means no layer environment is held, so there is nothing to close. Texts such as
// ST_GetErrorMsg(h) have to be fetched before the delete, because they are asked for through this
// handle.
st_dataset::~st_dataset() {
    if (h >= 0) ST_CloseEnvironment(h);
}

// The count n also chooses the direction: 0 or anything below -1 makes a dataset for reading,
// while -1 and positive counts make one for writing. With n = 3 the three variables exist at once;
// with -1 the caller has to add them later.
st_dataset *STQV_CreateDataset(int n, evaluator_record *ev) {
    auto *ds = new st_dataset();
    ds->ev = ev;
    ds->read = n == 0 || n < -1 ? 1 : 0;
    if (n >= 1) {
        ds->vars.assign(static_cast<size_t>(n), st_field{});
        ds->net_nvars = n;
    }
    ds->h = ST_OpenEnvironment();
    STQV_Trace(ds, "%d = ST_OpenEnvironment()\n", ds->h);
    // The layer is told who calls it (option 9, iVEXAL_CALLER).
    ST_SetOption(ds->h, 9, 1, nullptr);
    STQV_Trace(ds, "ST_SetOption(%d, %d, %d, NULL)\r\n", ds->h, 9, 1);
    ds->identity = ++import_st().last_identity;
    // Identity 0 is skipped when the counter wraps round, so a dataset's identity is non-zero.
    if (ds->identity == 0) ds->identity = ++import_st().last_identity;
    return ds;
}

// Closes the files, then frees the dataset whatever the outcome, so ds is dangling after either
// return value. A null ds counts as closed and gives 0. Passing a null message also silences the
// warning about changed values.
int STQV_CloseDataset(st_dataset *ds, std::string *message) {
    if (!ds) return 0;
    int rc = 0;
    const int closed = ds->h >= 0 ? ST_CloseFiles(ds->h) : 0;
    if (ds->h >= 0) STQV_Trace(ds, "ST_CloseFiles(%d)\r\n", ds->h);
    if (closed < 0) {
        rc = -1;
        if (message) *message = std::string("Error writing file: ") + ds->filename + ". " + ST_GetErrorMsg(ds->h);
    }
    // Values the file could not hold as they were: the caller of the close hears of them.
    const std::string changed = ds->h >= 0 ? ST_GetWarningMsg(ds->h) : "";
    // The evaluator and the warning text are copied out first, since the delete destroys ds and
    // closes the environment they came from. The warning is issued last, when nothing here depends
    // on ds any more.
    evaluator_record *ev = ds->ev;
    delete ds;
    if (message && !changed.empty()) s_warning(ev, "exportData: %s", changed.c_str());
    return rc;
}

// Abandons the datasets without reporting anything. The vector keeps its length and its slots
// become null, so slot numbers keep their positions.
void drop_datasets(std::vector<st_dataset *> &slots) {
    for (st_dataset *&slot : slots) {
        st_dataset *ds = slot;
        // The slot is emptied before the dataset is deleted, so the table does not hold a pointer
        // to a freed dataset.
        slot = nullptr;
        if (!ds) continue;
        // Files being written go through ST_DropFiles instead of the ST_CloseFiles of
        // STQV_CloseDataset. It needs the environment, so it comes before the delete that closes
        // it.
        if (!ds->read && ds->h >= 0) ST_DropFiles(ds->h);
        delete ds;
    }
}

// The most specific text wins: error_msg first, then scratch_pad, then the caller's fallback. The
// fallback must not be null, because it is turned into a std::string.
std::string dataset_message(const st_dataset *ds, const char *fallback) {
    if (!ds->error_msg.empty()) return ds->error_msg;
    if (!ds->scratch_pad.empty()) return ds->scratch_pad;
    return fallback;
}

// A code without a row in file_type_table still gives a usable message, with "?" as the tag and
// "unknown" as the description.
std::string no_backend_message(int code, int write) {
    const int r = file_type_row_for_code(code);
    const char *tag = r >= 0 ? file_type_table[r].tag : "?";
    const char *desc = r >= 0 ? file_type_table[r].description : "unknown";
    return std::string("No ") + (write ? "writer" : "reader") + " for file type '" + tag + "' (" + desc +
           ") is available in this build";
}

// An empty result means that this function has no objection to the type. It does not mean that a
// writer exists, which is the matter of ST_HaveBackend and no_backend_message.
std::string unwritable_type_message(int code) {
    // Each of these formats is either closed or described only in its
    // vendor's manuals, and neither this system nor any program on the
    // machine reads it back: a file written by guess could not be checked.
    const char *what = nullptr, *why = nullptr;
    switch (code) {
    case FILE_EPI_INFO:
        what = "Epi Info";
        why = "the layout of its .rec files is not documented well enough to write one that Epi Info reads, "
              "and this system has no reader to check one against";
        break;
    case FILE_GAUSS:
        what = "Gauss";
        why = "its data file format is described only in the vendor's manuals, and this system has no reader "
              "to check a file against";
        break;
    case FILE_MINITAB:
        what = "Minitab";
        why = "its worksheet (.mtw) format is closed and not documented";
        break;
    case FILE_SYSTAT:
        what = "Systat";
        why = "its data file format is documented only in part, and this system has no reader to check a "
              "file against";
        break;
    case FILE_SAS_V6:
        what = "SAS version 6";
        why = "the version 6 data set format is closed and not documented";
        break;
    case FILE_MS_SQL:
        return "exportData cannot write Microsoft SQL Server tables: the type \"MS-SQL\" needs a SQL Server to "
               "connect to; write through an ODBC data source (type \"odbc\") or a direct source (type "
               "\"direct-sql\") instead";
    default: return "";
    }
    // The same advice in every build: the other binary writers are optional.
    return std::string("exportData cannot write ") + what + " files: " + why +
           "; write a delimited text file (type \"ascii\") instead";
}

// The layer keeps separate parameters for the two directions, 1 for reading and 2 for writing, so
// the dataset's read flag must be settled before this call.
void STQV_SetDBParms(const st_dataset *ds) {
    const int dir = ds->read ? 1 : 2;
    traced_db_set_parm(ds, dir, ST_DB_SERVER, ds->server);
    traced_db_set_parm(ds, dir, ST_DB_USER, ds->user);
    traced_db_set_parm(ds, dir, ST_DB_PASSWORD, ds->password);
    traced_db_set_parm(ds, dir, ST_DB_SOURCE, ds->database);
    traced_db_set_parm(ds, dir, ST_DB_CONNECTION, ds->conn_str);
    traced_db_set_parm(ds, dir, ST_DB_TABLE, ds->table);
    traced_db_set_parm(ds, dir, ST_DB_SQL, ds->sqlquery_str);
}

// Copies the caller's settings into the dataset without opening anything. On -1 the reason is in
// error_msg and the fields after the type lookup are not filled in, so the dataset must not be
// opened.
int STQV_InitializeDataSetInfo(st_dataset *ds, const st_import_settings &a) {
    // Null settings become empty texts here, and the rest of the import tests for "not given" with
    // empty().
    const auto text = [](const char *t) { return std::string(t ? t : ""); };
    ds->lReturnDataForSQL = a.return_data;
    ds->decimal_point = a.decimal_point;
    ds->thousands = a.thousands;
    const std::string name = text(a.file), tag = text(a.type);
    int code;
    // An explicit type takes precedence over the file's extension, which is looked at when no type
    // is given. Both lookups also fill ds->flags, which is needed further down.
    if (tag.empty()) {
        if (get_ext(name.c_str()).empty()) {
            ds->error_msg = "Either an explicit file type or a recognizable file extension must be specified for the "
                            "file '" + name + "'.";
            return -1;
        }
        code = STQV_LookUpFileTypeCode(name.c_str(), 1, &ds->flags);
        // An extension that names no type: the name says more than "Bad file type: ".
        if (code < 0) {
            ds->error_msg = "Unrecognized file extension - Cannot determine file type: " + name + ".";
            return -1;
        }
    } else {
        code = STQV_LookUpFileTypeCode(tag.c_str(), 2, &ds->flags);
        if (code < 0) {
            ds->error_msg = "Bad file type: " + tag;
            return -1;
        }
    }
    // A fixed-format file without format items is read as plain text.
    if (code == FILE_FIXED_ASCII && text(a.formats).empty()) code = STQV_LookUpFileTypeCode("ASCII", 2, &ds->flags);
    ds->is_db = STQV_IsDB(code);
    ds->conn_str = text(a.connection);
    ds->sqlquery_str = text(a.query);
    // Other file types leave these five fields as they were, even when the caller supplied values.
    // The connection string and the query are stored for each type.
    if (ds->is_db || code == FILE_ACCESS) {
        ds->server = text(a.server);
        ds->user = text(a.user);
        ds->password = text(a.password);
        ds->table = text(a.table);
        ds->database = text(a.database);
    }
    ds->st_filetype = code;
    ds->filename = name.substr(0, 254);
    ds->filter = text(a.filter);
    ds->var_select = text(a.selection);
    // 0 means no selection, 1 drops the selected columns and 2 keeps them. The keep flag has no
    // effect while the selection is empty.
    ds->drop_keep = ds->var_select.empty() ? 0 : a.keep ? 2 : 1;
    ds->col_names = text(a.col_names);
    ds->formats = text(a.formats);
    ds->txt_delim = STQV_ParseDelimiter(text(a.delimiter).c_str());
    ds->blockNum = 0;
    ds->atEOF = 0;
    ds->lStringsAsFactors = a.strings_as_factors;
    ds->lSortFactorLevels = a.sort_levels;
    ds->lVLabelAsNumber = a.labels_as_numbers;
    // A negative row count becomes 0, which STQV_AllocateRows takes as a request for the whole
    // file when it is passed on as n.
    ds->lRowsToRead = std::max(0, a.rows);
    // Positive values are column numbers from 1, 0 means no row-names column, and a negative value
    // makes STQV_OpenInput search for a column called RowNames.
    ds->lRowNamesCol = a.row_names_col;
    ds->pszFormat.clear();
    ds->bRowNameFlag = 1;
    ds->txt_vnamerow = a.names_row;
    ds->txt_cent_cutoff = a.century_cutoff;
    ds->lFilterSampleSeed = a.seed;
    ds->lSeparateDelimiters = a.separate_delimiters;
    // Rows and columns from 0; an open last row or column is -1, as the
    // layer takes it.
    ds->wks_scol = std::max(-1, a.first_col - 1);
    ds->wks_ecol = a.last_col < 1 ? -1 : a.last_col - 1;
    ds->wks_srow = std::max(0, a.first_row - 1);
    ds->wks_erow = a.last_row < 1 ? -1 : a.last_row - 1;
    ds->wks_page = std::max(0, a.page - 1);
    // This tests the flags set by the type lookup above, so it cannot move ahead of it.
    if (ds->flags & 1) ds->wks_nrow = a.names_row;
    ds->pszTimeImportFormat = text(a.time_format);
    return 0;
}

void FixUpImportColumnNames(st_dataset *ds, int) {
    const int t = ds->st_filetype;
    if (t != FILE_SAS_TRANSPORT && t != FILE_SPSS_PORTABLE && t != FILE_SAS_V6 && t != FILE_SPSS) return;
    // Only bytes below 0x80 are changed, so the bytes of a multi-byte UTF-8 character are left
    // intact. The cast to unsigned char is needed because tolower is undefined for negative values
    // other than EOF.
    for (st_field &v : ds->vars)
        for (char &ch : v.name)
            if (static_cast<unsigned char>(ch) < 0x80) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

// Rebuilds ds->vars with one entry per file column, in file order. The index i is the layer's
// variable number too, which STQV_FetchRecord relies on, so entries must not be removed or
// reordered: an unwanted column is marked with drop.
void STQV_ReadDictionary(st_dataset *ds, int nvar) {
    const int h = ds->h;
    // The types that make_fascii_dict left in ds->vars have to be moved out before the assign
    // below wipes them. For other formats the list is normally empty and the types are derived
    // from the file.
    std::vector<st_field> fixed = std::move(ds->vars);  // a fixed-format dictionary's S types
    ds->vars.assign(nvar, st_field{});
    const int has_labels = ST_FileHasVarLabels(h);
    STQV_Trace(ds, "%d = ST_FileHasVarLabels(%d)\r\n", has_labels, h);
    const int complex = ST_ComplexFileGet(h);
    STQV_Trace(ds, "%d = ST_ComplexFileGet(%d)\r\n", complex, h);
    for (int i = 0; i < nvar; ++i) {
        st_field &v = ds->vars[i];
        v.name = std::string(ST_GetVarName(h, i)).substr(0, 35);
        v.st_type = ST_GetVarTypeExt(h, i);
        const int ttype = ST_GetTType(h, i);
        v.st_ttype = ttype + 1;
        v.width = ST_GetVarPrintWidth(h, i);
        v.ndec = ST_GetVarNDec(h, i);
        STQV_Trace(nullptr, "'%s' = ST_GetVarName(%d, %d)\r\n%d = ST_GetVarTypeExt(%d, %d)\r\n", v.name.c_str(), h, i,
                   v.st_type, h, i);
        STQV_Trace(nullptr, "%d = ST_GetTType(%d, %d)\r\n%d = ST_GetVarPrintWidth(%d, %d)\r\n%d = ST_GetVarNDec(%d, %d)\r\n",
                   ttype, h, i, v.width, h, i, v.ndec, h, i);
        if (has_labels) {
            v.label = ST_GetVarLabel(h, i);
            STQV_Trace(nullptr, "'%s' = ST_GetVarLabel(%d, %d)\r\n", v.label.c_str(), h, i);
        }
        v.n_labels = ST_GetNValueLabels(h, i);
        STQV_Trace(nullptr, "%d = ST_GetNValueLabels(%d, %d)\r\n", v.n_labels, h, i);
        int qv;
        // The first rule that fits decides. A type from the fixed-format dictionary comes first,
        // then texts, then dates, then labelled numbers. A numeric column with two value labels
        // becomes a factor, or stays double when lVLabelAsNumber is set.
        if (i < static_cast<int>(fixed.size()) && fixed[i].qv_type) qv = fixed[i].qv_type;
        else if (v.st_type == ST_STRING) qv = ds->lStringsAsFactors ? QV_FACTOR : QV_CHARACTER;
        else if (v.st_type == ST_DATE || v.st_type == ST_DATETIME) qv = QV_DAYS;
        else if (v.n_labels > 0 && !ds->lVLabelAsNumber) qv = QV_VALUE_LABELS;
        else qv = QV_DOUBLE;
        // A text column that the fixed-format dictionary declared as character still follows the
        // stringsAsFactors setting. Columns typed by the rules above already do.
        if (v.st_type == ST_STRING && ds->lStringsAsFactors && qv == QV_CHARACTER) qv = QV_FACTOR;
        set_stype(ds, i, qv);
        // The value_labelled flag is set by set_stype, so the labels are loaded after it. They are
        // loaded here, while variable i is the one last asked about, because ST_GetValueLabel
        // takes no variable number.
        if (v.value_labelled) STQV_SetVarLabels(ds, i);
    }
    // SAS and SPSS names are upper case in the file; S users get them lower-cased.
    FixUpImportColumnNames(ds, 0);
}

namespace {
// Declared ahead because STQV_OpenInput uses it before its definition further down.
s_object *user_call(evaluator_record *ev);
}  // namespace

// Runs the opening steps in an order that matters: options and the fixed-format dictionary before
// the file is opened, the dictionary before the selection, and the selection before the filter. It
// returns 0 when rows can be read, or -1 with the reason in error_msg. It does not free ds on
// failure, which stays with the caller.
int STQV_OpenInput(st_dataset *ds) {
    const int h = ds->h;
    if (!ST_HaveBackend(ds->st_filetype, 0)) {
        ds->error_msg = no_backend_message(ds->st_filetype, 0);
        return -1;
    }
    STQV_SetDatasetOptions(ds);
    // The dictionary must be in place before ST_OpenInputFile. Its S types are left in ds->vars,
    // where STQV_ReadDictionary picks them up.
    if (ds->st_filetype == FILE_FIXED_ASCII) {
        const int n = make_fascii_dict(ds);
        if (n <= 0) {
            // Here -1 means that no items were given, -2 that a message is waiting in the dataset
            // or the layer, and any other count below 1 that the items defined no variable.
            ds->error_msg = n == -1 ? "No format items were given for the fixed-format file: " + ds->filename
                                    : n == -2 ? dataset_message(ds, ST_GetErrorMsg(h))
                                              : "The format items define no variable.";
            return -1;
        }
    }
    ST_SetWksReadMode(h, 2);
    STQV_Trace(ds, "ST_SetWksReadMode(%d, %d)\r\n", h, 2);
    const int opened = ST_OpenInputFile(h, ds->st_filetype, ds->filename.c_str());
    STQV_Trace(ds, "%d = ST_OpenInputFile(%d, %d, '%s')\r\n", opened, h, ds->st_filetype, ds->filename.c_str());
    if (opened < 0) {
        ds->error_msg = ST_GetErrorMsg(h);
        STQV_Trace(ds, "'%s' = ST_GetErrorMsg(%d)\n", ds->error_msg.c_str(), h);
        return -1;
    }
    // What the reader had to guess about the file: the caller hears of it.
    if (const std::string guessed = ST_GetWarningMsg(h); !guessed.empty())
        s_warning_call(user_call(ds->ev), ds->ev, "file %s: %s", ds->filename.c_str(), guessed.c_str());
    const int nvar = ST_ReadDict(h);
    STQV_Trace(ds, "%d = ST_ReadDict(%d)\r\n", nvar, h);
    if (nvar < 0) {
        ds->error_msg = ST_GetErrorMsg(h);
        STQV_Trace(ds, "'%s' = ST_GetErrorMsg(%d)\r\n", ds->error_msg.c_str(), h);
        return -1;
    }
    STQV_ReadDictionary(ds, nvar);
    // The search ignores case, so it also finds names that FixUpImportColumnNames has lower-cased.
    // The first match wins, and the result counts from 1: a match at index 0 gives 1. Without a
    // match it stays 0.
    if (ds->lRowNamesCol < 0) {
        ds->lRowNamesCol = 0;
        for (int i = 0; i < nvar; ++i)
            if (strcmpi(ds->vars[i].name.c_str(), "RowNames") == 0) {
                ds->lRowNamesCol = i + 1;
                break;
            }
    }
    if (ds->lRowNamesCol > nvar) {
        ds->error_msg = "The row names column " + std::to_string(ds->lRowNamesCol) + " is beyond the " +
                        std::to_string(nvar) + " columns of the file: " + ds->filename;
        return -1;
    }
    // Row names are needed as texts, so this column does not become a factor even when strings are
    // read as factors. It must happen before the first block, since the type decides which buffer
    // is allocated.
    if (ds->lRowNamesCol > 0 && ds->vars[ds->lRowNamesCol - 1].qv_type == QV_FACTOR)
        set_stype(ds, ds->lRowNamesCol - 1, QV_CHARACTER);
    ds->net_nvars = nvar;
    if (!ds->var_select.empty()) {
        if (STQV_ProcessDropKeep(ds) < 0) return -1;
    } else {
        const int all = ST_SelectAllVars(h);
        STQV_Trace(ds, "%d = ST_SelectAllVars(%d)\r\n", all, h);
    }
    // This has to follow the selection, which is what sets drop. The flag in ds, the layer's own
    // selection and net_nvars are changed together so that they keep agreeing.
    if (ds->lRowNamesCol > 0 && ds->vars[ds->lRowNamesCol - 1].drop) {
        // A dropped row-names column is read all the same: it is not data.
        ds->vars[ds->lRowNamesCol - 1].drop = 0;
        ST_SetVarSelect(h, ds->lRowNamesCol - 1, 1);
        ++ds->net_nvars;
    }
    // STQV_ParseFilter reports success with 0, unlike most layer calls here, where a negative
    // result is the failure.
    if (!ds->filter.empty() && STQV_ParseFilter(h, ds->filter, 1) != 0) {
        ds->error_msg = ST_GetErrorMsg(h);
        return -1;
    }
    ST_InitReadOnly(h);
    STQV_Trace(ds, "ST_InitReadOnly(%d)\r\n", h);
    return 0;
}

namespace {

constexpr int32_t kNaInt = na_integer;

// The call the user made: the innermost frame whose function is neither
// one of the library's helpers (named with a leading ".") nor eval.
s_object *user_call(evaluator_record *ev) {
    // The walk goes from the current frame outwards and stops before frame 1. If frames 2 to 4 run
    // importData, .helper and eval, it starts at 4, passes over eval and .helper and returns the
    // call of frame 2. Without such a frame the result is null.
    for (long f = ev->cur_frame; f > 1 && ev->fun_names; f--) {
        const char *name = ev->fun_names[f];
        if (!name || !*name || name[0] == '.' || std::strcmp(name, "eval") == 0) continue;
        return frame_list_entry(ev->calls, f);
    }
    return nullptr;
}

}  // namespace

// Compares instead of subtracting, because the difference of two int32 values can overflow, as
// with 2147483647 and -1.
int CompareVLabelValue(const void *a, const void *b) {
    const auto *x = static_cast<const value_label_pair *>(a), *y = static_cast<const value_label_pair *>(b);
    return x->m_lValue < y->m_lValue ? -1 : x->m_lValue > y->m_lValue ? 1 : 0;
}

// Orders by strcmp, thus by bytes and not by locale: "Z" comes before "a". A null label sorts as
// an empty text.
int CompareVLabelLabel(const void *a, const void *b) {
    const auto *x = static_cast<const value_label_pair *>(a), *y = static_cast<const value_label_pair *>(b);
    return std::strcmp(x->m_pszLabel ? x->m_pszLabel : "", y->m_pszLabel ? y->m_pszLabel : "");
}

namespace {

double double_of(const void *src) { return *static_cast<const double *>(src); }

// NA counts as missing in each case. Another not-a-number value counts only while use_stqv_is_na
// is set; otherwise it is passed on as a number.
bool nan_missing(const double *x) {
    const int na = test_na(x, S_MODE_DOUBLE, S_evaluator);
    return na == NA_CODE_NA || (na != 0 && import_st().use_stqv_is_na);
}

bool exact_na(const double *x) { return test_na(x, S_MODE_DOUBLE, S_evaluator) == NA_CODE_NA; }

}  // namespace

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A value outside the range
// becomes NA, and so does NaN, because both comparisons fail for it. The lower bound is excluded,
// so -2147483648 gives NA as well.
void get_int(const void *src, void *element, int missing, st_field *) {
    const double x = missing ? 0 : double_of(src);
    *static_cast<int32_t *>(element) =
        missing || !(x > -2147483648.0 && x < 2147483648.0) ? kNaInt : static_cast<int32_t>(x);
}

void get_real(const void *src, void *element, int missing, st_field *) {
    float f = static_cast<float>(missing ? 0 : double_of(src));
    // The NA bits are copied directly, since a conversion from double to float need not preserve
    // the bit pattern that marks NA.
    if (missing) std::memcpy(&f, &na_pattern, sizeof f);
    *static_cast<float *>(element) = f;
}

void get_double(const void *src, void *element, int missing, st_field *) {
    *static_cast<double *>(element) = missing ? na_double_value : double_of(src);
}

void get_timedate(const void *src, void *element, int missing, st_field *v) { get_double(src, element, missing, v); }

// The low bits of a number truncated toward zero (none of a not-a-number).
static uint32_t low_bits(double x, double modulus) {
    // The remainder is brought into 0 to modulus - 1 before the cast, because converting an
    // out-of-range double to an integer is undefined. With modulus 65536, 70000 gives 4464 and -1
    // gives 65535, which get_short stores as -1. Infinities count as 0.
    const double r = std::fmod(std::trunc(std::isfinite(x) ? x : 0.0), modulus);
    return static_cast<uint32_t>(static_cast<int64_t>(r < 0 ? r + modulus : r));
}

void get_short(const void *src, void *element, int missing, st_field *) {
    *static_cast<int16_t *>(element) =
        missing ? int16_t{-32768} : static_cast<int16_t>(static_cast<uint16_t>(low_bits(double_of(src), 65536.0)));
}

void get_byte(const void *src, void *element, int missing, st_field *) {
    *static_cast<int8_t *>(element) =
        missing ? int8_t{-128} : static_cast<int8_t>(static_cast<uint8_t>(low_bits(double_of(src), 256.0)));
}

// The source holds two adjacent doubles, real part first. A missing value sets both parts to NA,
// so put_complex recognises it from the real part alone.
void get_complex(const void *src, void *element, int missing, st_field *) {
    auto *out = static_cast<double *>(element);
    if (missing) {
        out[0] = out[1] = na_double_value;
    } else {
        std::memcpy(out, src, 2 * sizeof(double));
    }
}

// The element is a std::string here, whereas put_string takes a pointer to a char pointer, so the
// two are not inverses on one buffer. A missing text is stored as empty, and STQV_FetchRecord
// records the difference in str_na.
void get_string(const void *src, void *element, int missing, st_field *) {
    *static_cast<std::string *>(element) = missing || !src ? "" : static_cast<const char *>(src);
}

void put_int(int h, const void *element, int i) {
    const int32_t x = *static_cast<const int32_t *>(element);
    if (x == kNaInt) ST_SetVarMissing(h, i);
    else ST_SetVarDouble(h, i, x);
}

void put_real(int h, const void *element, int i) {
    const double x = *static_cast<const float *>(element);
    int32_t word;
    // NA is recognised by the bits of the float, since as a number it compares unequal to
    // everything. memcpy reads them without breaking the aliasing rules.
    std::memcpy(&word, element, sizeof word);
    const bool missing = word == kNaInt || (import_st().use_stqv_is_na && std::isnan(x));
    if (missing) ST_SetVarMissing(h, i);
    else ST_SetVarDouble(h, i, x);
}

void put_double(int h, const void *element, int i) {
    const auto *x = static_cast<const double *>(element);
    if (nan_missing(x)) ST_SetVarMissing(h, i);
    else ST_SetVarDouble(h, i, *x);
}

// Unlike put_double, this ignores use_stqv_is_na: NA is written as missing, and any other
// not-a-number goes to the layer as a value.
void put_timedate(int h, const void *element, int i) {
    const auto *x = static_cast<const double *>(element);
    if (exact_na(x)) ST_SetVarMissing(h, i);
    else ST_SetVarDouble(h, i, *x);
}

void put_short(int h, const void *element, int i) {
    const int16_t x = *static_cast<const int16_t *>(element);
    if (x == -32768) ST_SetVarMissing(h, i);
    else ST_SetVarDouble(h, i, x);
}

void put_byte(int h, const void *element, int i) {
    const int8_t x = *static_cast<const int8_t *>(element);
    if (x == -128) ST_SetVarMissing(h, i);
    else ST_SetVarDouble(h, i, x);
}

void put_complex(int h, const void *element, int i) {
    const auto *z = static_cast<const double *>(element);
    // With use_stqv_is_na, a missing real or imaginary part makes the whole value missing. Without
    // it the real part decides, and it must be NA itself.
    const bool missing = import_st().use_stqv_is_na ? nan_missing(&z[0]) || nan_missing(&z[1]) : exact_na(&z[0]);
    if (missing) ST_SetVarMissing(h, i);
    else ST_SetVarData(h, i, z);
}

void put_string(int h, const void *element, int i) {
    const char *text = *static_cast<const char *const *>(element);
    // NA is identified by the address of na_string, not by its characters, so an ordinary text
    // reading "NA" is written as text.
    if (text == na_string) ST_SetVarMissing(h, i);
    else ST_SetVarString(h, i, text);
}

// Sets the type, the element size and the two converters together, so a column's type should be
// changed through here and not by assigning qv_type. ds->vars must already have an entry i.
void set_stype(st_dataset *ds, int i, int qv_type) {
    st_field &v = ds->vars[static_cast<size_t>(i)];
    struct converters {
        // The shift is the base-2 logarithm of the element size in S: 2 stands for 4 bytes, 3 for
        // 8 and 4 for 16.
        int type, shift;
        st_get_func get;
        st_put_func put;
    };
    static const converters table[] = {
        {1, 2, get_int, put_int},           {2, 2, get_int, put_int},
        {3, 2, get_real, put_real},         {4, 3, get_double, put_double},
        {5, 3, get_string, put_string},     {7, 4, get_complex, put_complex},
        {100, 1, get_short, put_short},     {101, 0, get_byte, put_byte},
        {QV_DAYS, 3, get_timedate, put_timedate}, {QV_FACTOR, 2, nullptr, nullptr},
        {104, 3, get_double, nullptr},      {QV_VALUE_LABELS, 2, nullptr, nullptr},
    };
    for (const converters &c : table)
        if (c.type == qv_type) {
            // QV_VALUE_LABELS is a request and is not stored as a type: the column becomes a
            // QV_FACTOR with value_labelled set. Its converters are null, as for other factors,
            // because STQV_FetchRecord handles factors in a branch of its own.
            v.value_labelled = qv_type == QV_VALUE_LABELS;
            v.qv_type = v.value_labelled ? QV_FACTOR : qv_type;
            v.esize_shift = c.shift;
            v.get_func = c.get;
            v.put_func = c.put;
            return;
        }
    v.qv_type = qv_type;
    std::printf("invalid type\n");
}

// Empties the levels but leaves bHavePreSetFactorLevels alone. STQV_FreeFactorLevels also resets
// that flag and gives the memory back by swapping with empty containers, which clear() need not
// do.
int STQV_InitializeFactorLevels(st_field *set) {
    if (!set) return 0;
    set->levels.clear();
    set->level_codes.clear();
    return 1;
}

void STQV_FreeFactorLevels(st_field *set) {
    if (!set) return;
    std::vector<std::string>().swap(set->levels);
    std::unordered_map<std::string, int32_t>().swap(set->level_codes);
    set->bHavePreSetFactorLevels = false;
}

// The new level's code is its position counted from 1, so after "a" and "b" a "c" gets 3.
// Duplicates are not looked for: callers go through STQV_SetFactorString. levels and level_codes
// have to grow together, or later lookups return wrong codes.
int STQV_AddFactorLevel(st_field *set, const char *text, int32_t *code) {
    if (!set) return 0;
    set->levels.emplace_back(text ? text : "");
    const int32_t k = static_cast<int32_t>(set->levels.size());
    set->level_codes.emplace(set->levels.back(), k);
    if (code) *code = k;
    return 1;
}

// Levels stay with the variable between blocks, which keeps the codes stable. If block 1 brings
// "lo" and "hi" as 1 and 2, then in block 2 "hi" is 2 again and a new "mid" becomes 3.
int STQV_SetFactorString(const char *text, int32_t *code, st_field *variable) {
    if (!variable) return 0;
    const char *t = text ? text : "";
    if (auto it = variable->level_codes.find(t); it != variable->level_codes.end()) {
        *code = it->second;
        return 1;
    }
    // With a preset list an unknown text becomes NA and no level is added. This still returns 1,
    // so a caller must look at the code to notice it.
    if (variable->bHavePreSetFactorLevels) {
        *code = kNaInt;
        return 1;
    }
    return STQV_AddFactorLevel(variable, t, code);
}

// An empty text is not missing: it becomes a level of its own. NA results from a missing value, a
// null text or a text outside a preset list.
void get_factor_int(const char *text, int32_t *element, int missing, st_field *variable) {
    int32_t code = kNaInt;
    if (missing || !text || !STQV_SetFactorString(text, &code, variable)) code = kNaInt;
    *element = code;
}

// Turns a labelled number into its factor code. The fraction is cut off first, so 1.7 is looked up
// as 1, and a number without a label becomes NA.
void get_valuelabel_int(double value, int32_t *element, int missing, st_field *variable) {
    if (missing || !(value >= -2147483648.0 && value < 2147483648.0)) {
        *element = kNaInt;
        return;
    }
    const auto v = static_cast<int32_t>(value);
    int32_t code = kNaInt;
    // An empty list means the regular case, in which the code is the value plus a shift. With
    // labels on 0, 1 and 2 the shift is 1: value 0 gives code 1, and value 5 gives 6, which
    // exceeds the 3 labels and becomes NA.
    if (variable->plValueLabelsValues.empty()) {
        // The sum is formed in 64 bits, because a value near the end of the int32 range plus the
        // shift could overflow.
        const int64_t k = static_cast<int64_t>(v) + variable->lValueLabelsValueShift;
        if (k >= 1 && k <= variable->n_labels) code = static_cast<int32_t>(k);
    } else {
        for (const auto &[label_value, label_code] : variable->plValueLabelsValues)
            if (label_value == v) {
                code = label_code;
                break;
            }
    }
    *element = code;
}

int STQV_SetVarLabels(st_dataset *ds, int i) {
    st_field &v = ds->vars[static_cast<size_t>(i)];
    const int h = ds->h;
    const int n = v.n_labels;
    try {
        if (n > 0) {
            std::vector<value_label_pair> pairs(static_cast<size_t>(n));
            std::vector<std::string> texts(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) {
                int32_t value = 0;
                const char *label = nullptr;
                const int r = ST_GetValueLabel(h, k, &value, &label);
                STQV_Trace(nullptr, "%ld = ST_GetValueLabel(%ld, %d, tempValueLabelArray[ iLabel ].m_lValue=%d, "
                                    "tempValueLabelArray[ iLabel ].m_pszLabel='%s')\r\n",
                           static_cast<long>(r), static_cast<long>(h), k, value, label ? label : "");
                // Each label is copied at once, so nothing depends on how long the layer keeps its
                // pointer valid.
                texts[static_cast<size_t>(k)] = label ? label : "";
                pairs[static_cast<size_t>(k)] = {value, nullptr};
            }
            // The pointers are taken in a second pass, once the texts have reached their final
            // form. From here until the end of the block texts must not be changed, since pairs
            // points into it.
            for (int k = 0; k < n; ++k) pairs[static_cast<size_t>(k)].m_pszLabel = texts[static_cast<size_t>(k)].c_str();
            // Sorting by value makes the levels appear in the order of the values, whatever order
            // the file lists them in.
            std::qsort(pairs.data(), pairs.size(), sizeof(value_label_pair), CompareVLabelValue);
            bool regular = true;
            v.plValueLabelsValues.clear();
            for (int k = 0; k < n; ++k) {
                int32_t code = kNaInt;
                // Equal labels share one level. For values 1, 2 and 3 labelled "no", "yes" and
                // "no" the codes are 1, 2 and 1, so the column is not regular and the list of
                // pairs is kept.
                STQV_SetFactorString(pairs[static_cast<size_t>(k)].m_pszLabel, &code, &v);
                v.plValueLabelsValues.emplace_back(pairs[static_cast<size_t>(k)].m_lValue, code);
                if (code != k + 1 || (k > 0 && pairs[static_cast<size_t>(k)].m_lValue != pairs[static_cast<size_t>(k) - 1].m_lValue + 1))
                    regular = false;
            }
            if (regular) {
                const int32_t first = v.plValueLabelsValues.front().first;
                v.plValueLabelsValues.clear();
                // Consecutive values need no list. Values 10, 11 and 12 give a shift of -9, so 10
                // becomes 1 and 12 becomes 3.
                if (first != 1) v.lValueLabelsValueShift = 1 - first;
            }
        }
    } catch (const std::bad_alloc &) {
        return -1;
    }
    // Set after the labels are in, because STQV_SetFactorString refuses new levels from then on.
    v.bHavePreSetFactorLevels = true;
    return 0;
}

// Makes room for one more chunk in the column buffers. The first call fixes the chunk size and
// later calls ignore n. It returns -1 when memory runs out.
int STQV_AllocateRows(st_dataset *ds, long n) {
    if (ds->max_alloc_row == 0) {
        if (n < 0) n = 0;
        if (n == 0) {
            // For a whole-file read the chunk is the layer's row count, or 256 when it reports
            // none. rowset_size is not set on this path, so the block limit in STQV_ReadRows does
            // not come into play.
            const int cases = ST_GetNCases(ds->h);
            STQV_Trace(nullptr, "%ld = ST_GetNCases(%d)\r\n", static_cast<long>(cases), ds->h);
            ds->rows_in_chunk = cases >= 1 ? cases : 256;
        } else {
            ds->rowset_size = ds->rows_in_chunk = n;
        }
    }
    ds->max_alloc_row += ds->rows_in_chunk;
    const auto rows = static_cast<size_t>(ds->max_alloc_row);
    try {
        for (st_field &v : ds->vars) {
            // Dropped columns get no buffer, which is why STQV_FetchRecord has to skip the same
            // columns.
            if (v.drop) continue;
            switch (v.qv_type) {
            case QV_CHARACTER:
                v.strs.resize(rows);
                v.str_na.resize(rows);
                break;
            case QV_INTEGER:
            case QV_FACTOR: v.ints.resize(rows); break;
            default: v.dbl.resize(rows);
            }
        }
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return 0;
}

// Stores the layer's current record at cur_row in the buffers. STQV_ReadRows must have read a
// record and made room for the row first, as no bounds are checked here.
void STQV_FetchRecord(st_dataset *ds) {
    const int h = ds->h;
    const size_t row = ds->cur_row;
    for (size_t i = 0; i < ds->vars.size(); ++i) {
        st_field &v = ds->vars[i];
        if (v.drop) continue;
        // The value belongs to the layer and is converted within this pass. Its real type depends
        // on the column, which is why the casts below follow qv_type and value_labelled.
        const void *value;
        int type;
        const bool missing = ST_GetVarData(h, static_cast<int>(i), &value, &type) != 0;
        // S texts end at a NUL byte: a field holding one is cut there.
        if (!missing && type == ST_STRING &&
            ST_GetVarTextLength(h, static_cast<int>(i)) != std::strlen(static_cast<const char *>(value)))
            s_warning_call(user_call(ds->ev), ds->ev,
                           "file %s, row %lu, column %s: the text holds a NUL byte and is cut there",
                           ds->filename.c_str(), static_cast<unsigned long>(ds->nobs + row + 1), v.name.c_str());
        switch (v.qv_type) {
        case QV_CHARACTER:
            get_string(value, &v.strs[row], missing, &v);
            v.str_na[row] = missing;  // a missing text is NA in S
            break;
        case QV_FACTOR:
            if (v.value_labelled)
                get_valuelabel_int(missing ? 0 : *static_cast<const double *>(value), &v.ints[row], missing, &v);
            else
                get_factor_int(missing ? nullptr : static_cast<const char *>(value), &v.ints[row], missing, &v);
            break;
        case QV_INTEGER: get_int(value, &v.ints[row], missing, &v); break;
        // Columns without a converter of their own are read as plain doubles.
        default: (v.get_func ? v.get_func : get_double)(value, &v.dbl[row], missing, &v);
        }
    }
}

// Fills the buffers from row 0 again, so the previous block must have been taken out before. It
// returns the number of rows, -1 for a read error with the text in error_msg, or -2 when memory
// runs out. After the first block n has no effect, because the buffers and the block size are
// already set.
long STQV_ReadRows(st_dataset *ds, long n) {
    ds->cur_row = 0;
    const int h = ds->h;
    // The trace options are read once a block: a row is too small a step
    // to look .Options up for.
    const bool tracing = STQV_Trace_GetOptionFlags() & TRACE_CALLS;
    int r = 0;
    for (;;) {
        // Room is checked before the record is read, so a record is not taken from the layer
        // without a place to put it.
        if ((ds->max_alloc_row == 0 || ds->cur_row >= ds->max_alloc_row) && STQV_AllocateRows(ds, n) < 0) return -2;
        // A file of millions of rows takes seconds: an interrupt is taken
        // between rows (the caller closes the dataset as it unwinds).
        if ((ds->cur_row & 4095) == 4095) check_signals(ds->ev);
        r = ST_ReadRecord(h);
        if (tracing) STQV_Trace(nullptr, "%d = ST_ReadRecord(%d)\r\n", r, h);
        if (r < 0) break;
        STQV_FetchRecord(ds);
        ++ds->cur_row;
        // A block that fills up stops without looking ahead. A file of 2000 rows read 1000 at a
        // time leaves atEOF at 0 after the second block, and the third call returns 0 rows and
        // sets it.
        if (ds->rowset_size > 0 && ds->cur_row >= ds->rowset_size) break;
    }
    if (r == -1) ds->atEOF = 1;
    // Added once the block is finished: STQV_FetchRecord uses nobs as the count of rows in earlier
    // blocks, so with nobs at 1000 the row at index 4 is reported as row 1005.
    ds->nobs += ds->cur_row;
    ++ds->blockNum;
    // -1 is the ordinary end of the file and anything lower is an error. The rows read before the
    // error are already counted in nobs.
    if (r < -1) {
        ds->error_msg = ST_GetErrorMsg(h);
        return -1;
    }
    return ds->cur_row;
}

// Puts the levels in byte order and renumbers the codes in the buffers to match. With levels "lo"
// and "hi" the new order is "hi", "lo", so the map sends old code 1 to 2 and old code 2 to 1.
void STQV_SortFactorLevelsAndFixData(st_dataset *ds, int i) {
    st_field &v = ds->vars[i];
    if (v.levels.empty()) return;
    if (v.qv_type != QV_FACTOR) s_error(ds->ev, "INTERNAL ERROR: Factor column does not have integer values.\n");
    // (old code, text) pairs in byte order of the texts; a map from old codes to new.
    std::vector<value_label_pair> pairs(v.levels.size());
    for (size_t k = 0; k < pairs.size(); ++k) pairs[k] = {static_cast<int32_t>(k + 1), v.levels[k].c_str()};
    std::qsort(pairs.data(), pairs.size(), sizeof(value_label_pair), CompareVLabelLabel);
    std::vector<int32_t> map(v.levels.size());
    std::vector<std::string> sorted(v.levels.size());
    for (size_t p = 0; p < pairs.size(); ++p) {
        map[static_cast<size_t>(pairs[p].m_lValue - 1)] = static_cast<int32_t>(p + 1);
        sorted[p] = pairs[p].m_pszLabel;
    }
    // The pairs point into the old level texts, so sorted has to be complete before this move
    // replaces them, and pairs must not be used afterwards.
    v.levels = std::move(sorted);
    // The lookup table is rebuilt with the new codes, or texts looked up later would still get the
    // old ones.
    v.level_codes.clear();
    for (size_t p = 0; p < v.levels.size(); ++p) v.level_codes.emplace(v.levels[p], static_cast<int32_t>(p + 1));
    const long nlev = static_cast<long>(v.levels.size());
    // Rows from cur_row on are spare room or left over from an earlier block, so they are not
    // touched. NA is skipped because it has no place in the map.
    for (uint32_t r = 0; r < ds->cur_row && r < v.ints.size(); ++r) {
        int32_t &code = v.ints[r];
        if (code == kNaInt) continue;
        if (code < 1 || code > nlev)
            s_error(ds->ev, "INTERNAL ERROR: Illegal factor level value %ld = 0x%lx, col=%d, row=%ld.\n",
                    static_cast<long>(code), static_cast<unsigned long>(static_cast<uint32_t>(code)), i,
                    static_cast<long>(r));
        code = map[static_cast<size_t>(code - 1)];
    }
}
