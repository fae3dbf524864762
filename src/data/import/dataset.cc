// Datasets: creating and closing them over a layer environment, opening a
// source (settings, dictionary, selection, filter, row-names column) and
// reading blocks of rows into the variables' buffers with factor codes that
// stay the same from one block to the next.
#include "core/na.h"
#include "data/import/dataset.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <numeric>

#include "core/errors.h"
#include "core/evaluator.h"
#include "data/import/dataset_options.h"
#include "data/import/file_types.h"
#include "data/import/fixed_dictionary.h"
#include "data/import/import_state.h"
#include "data/import/selection.h"
#include "data/import/trace.h"
#include "data/transfer/file_codes.h"
#include "data/transfer/stattran.h"
#include "data/transfer/text_values.h"

st_dataset::~st_dataset() {
    if (h >= 0) ST_CloseEnvironment(h);
}

st_dataset *STQV_CreateDataset(int n) {
    auto *ds = new st_dataset();
    ds->read = n == 0 || n < -1 ? 1 : 0;
    if (n >= 1) {
        ds->vars.assign(static_cast<size_t>(n), st_field{});
        ds->net_nvars = n;
    }
    ds->h = ST_OpenEnvironment();
    STQV_Trace(ds, "%d = ST_OpenEnvironment()\n", ds->h);
    ds->identity = ++import_st().last_identity;
    if (ds->identity == 0) ds->identity = ++import_st().last_identity;
    return ds;
}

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
    delete ds;
    if (message && !changed.empty()) s_warning(S_evaluator, "exportData: %s", changed.c_str());
    return rc;
}

std::string dataset_message(const st_dataset *ds, const char *fallback) {
    if (!ds->error_msg.empty()) return ds->error_msg;
    if (!ds->scratch_pad.empty()) return ds->scratch_pad;
    return fallback;
}

std::string no_backend_message(int code, int write) {
    const int r = file_type_row_for_code(code);
    const char *tag = r >= 0 ? file_type_table[r].tag : "?";
    const char *desc = r >= 0 ? file_type_table[r].description : "unknown";
    return std::string("No ") + (write ? "writer" : "reader") + " for file type '" + tag + "' (" + desc +
           ") is available in this build";
}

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

void FixUpImportColumnNames(st_dataset *ds, int) {
    const int t = ds->st_filetype;
    if (t != FILE_SAS_TRANSPORT && t != FILE_SPSS_PORTABLE && t != FILE_SAS_V6 && t != FILE_SPSS) return;
    for (st_field &v : ds->vars)
        for (char &ch : v.name)
            if (static_cast<unsigned char>(ch) < 0x80) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

void STQV_ReadDictionary(st_dataset *ds, int nvar) {
    const int h = ds->h;
    std::vector<st_field> fixed = std::move(ds->vars);  // a fixed-format dictionary's S types
    ds->vars.assign(nvar, st_field{});
    const int has_labels = ST_FileHasVarLabels(h);
    STQV_Trace(ds, "%d = ST_FileHasVarLabels(%d)\r\n", has_labels, h);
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
        if (i < static_cast<int>(fixed.size()) && fixed[i].qv_type) v.qv_type = fixed[i].qv_type;
        else if (v.st_type == ST_STRING) v.qv_type = ds->lStringsAsFactors ? QV_FACTOR : QV_CHARACTER;
        else if (v.st_type == ST_DATE || v.st_type == ST_DATETIME) v.qv_type = QV_DAYS;
        else v.qv_type = QV_DOUBLE;
        if (v.st_type == ST_STRING && ds->lStringsAsFactors && v.qv_type == QV_CHARACTER) v.qv_type = QV_FACTOR;
    }
    // SAS and SPSS names are upper case in the file; S users get them lower-cased.
    FixUpImportColumnNames(ds, 0);
}

int STQV_OpenInput(st_dataset *ds) {
    const int h = ds->h;
    if (!ST_HaveBackend(ds->st_filetype, 0)) {
        ds->error_msg = no_backend_message(ds->st_filetype, 0);
        return -1;
    }
    STQV_SetDatasetOptions(ds);
    if (ds->st_filetype == FILE_FIXED_ASCII) {
        const int n = make_fascii_dict(ds);
        if (n <= 0) {
            ds->error_msg = n == -1 ? "No format items were given for the fixed-format file: " + ds->filename
                                    : n == -2 ? dataset_message(ds, ST_GetErrorMsg(h))
                                              : "The format items define no variable.";
            return -1;
        }
    }
    const int opened = ST_OpenInputFile(h, ds->st_filetype, ds->filename.c_str());
    STQV_Trace(ds, "%d = ST_OpenInputFile(%d, %d, '%s')\r\n", opened, h, ds->st_filetype, ds->filename.c_str());
    if (opened < 0) {
        ds->error_msg = ST_GetErrorMsg(h);
        STQV_Trace(ds, "'%s' = ST_GetErrorMsg(%d)\n", ds->error_msg.c_str(), h);
        return -1;
    }
    const int nvar = ST_ReadDict(h);
    STQV_Trace(ds, "%d = ST_ReadDict(%d)\r\n", nvar, h);
    if (nvar < 0) {
        ds->error_msg = ST_GetErrorMsg(h);
        STQV_Trace(ds, "'%s' = ST_GetErrorMsg(%d)\r\n", ds->error_msg.c_str(), h);
        return -1;
    }
    STQV_ReadDictionary(ds, nvar);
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
    if (ds->lRowNamesCol > 0 && ds->vars[ds->lRowNamesCol - 1].qv_type == QV_FACTOR)
        ds->vars[ds->lRowNamesCol - 1].qv_type = QV_CHARACTER;
    ds->net_nvars = nvar;
    if (!ds->var_select.empty() && STQV_ProcessDropKeep(ds) < 0) return -1;
    if (ds->lRowNamesCol > 0 && ds->vars[ds->lRowNamesCol - 1].drop) {
        // A dropped row-names column is read all the same: it is not data.
        ds->vars[ds->lRowNamesCol - 1].drop = 0;
        ST_SetVarSelect(h, ds->lRowNamesCol - 1, 1);
        ++ds->net_nvars;
    }
    if (!ds->filter.empty() && STQV_ParseFilter(h, ds->filter, 1) != 0) {
        ds->error_msg = ST_GetErrorMsg(h);
        return -1;
    }
    return 0;
}

namespace {

void clear_buffers(st_field &v) {
    v.dbl.clear();
    v.ints.clear();
    v.strs.clear();
    v.str_na.clear();
}

constexpr int32_t kNaInt = na_integer;

}  // namespace

namespace {

// The call the user made: the innermost frame whose function is neither
// one of the library's helpers (named with a leading ".") nor eval.
s_object *user_call(evaluator_record *ev) {
    for (long f = ev->cur_frame; f > 1 && ev->fun_names; f--) {
        const char *name = ev->fun_names[f];
        if (!name || !*name || name[0] == '.' || std::strcmp(name, "eval") == 0) continue;
        return frame_list_entry(ev->calls, f);
    }
    return nullptr;
}

}  // namespace

long STQV_ReadRows(st_dataset *ds, long n) {
    for (auto &v : ds->vars) clear_buffers(v);
    ds->cur_row = 0;
    const int h = ds->h;
    // The trace options are read once a block: a row is too small a step
    // to look .Options up for.
    const bool tracing = STQV_Trace_GetOptionFlags() & TRACE_CALLS;
    long rows = 0;
    while (n <= 0 || rows < n) {
        const int rc = ST_ReadRecord(h);
        if (tracing) STQV_Trace(nullptr, "%d = ST_ReadRecord(%d)\r\n", rc, h);
        if (rc == -1) {
            ds->atEOF = 1;
            break;
        }
        if (rc < 0) {
            ds->error_msg = ST_GetErrorMsg(h);
            return -1;
        }
        for (size_t i = 0; i < ds->vars.size(); ++i) {
            st_field &v = ds->vars[i];
            if (v.drop) continue;
            const void *value;
            int type;
            const bool missing = ST_GetVarData(h, static_cast<int>(i), &value, &type) != 0;
            // S texts end at a NUL byte: a field holding one is cut there.
            if (!missing && type == ST_STRING &&
                ST_GetVarTextLength(h, static_cast<int>(i)) != std::strlen(static_cast<const char *>(value)))
                s_warning_call(user_call(S_evaluator), S_evaluator,
                               "file %s, row %lu, column %s: the text holds a NUL byte and is cut there",
                               ds->filename.c_str(), static_cast<unsigned long>(ds->nobs + rows + 1),
                               v.name.c_str());
            switch (v.qv_type) {
            case QV_CHARACTER:
                v.strs.emplace_back(missing ? "" : static_cast<const char *>(value));
                v.str_na.push_back(missing);
                break;
            case QV_FACTOR: {
                if (missing) {
                    v.ints.push_back(kNaInt);
                    break;
                }
                const char *text = static_cast<const char *>(value);
                auto [it, fresh] = v.level_codes.try_emplace(text, static_cast<int32_t>(v.levels.size() + 1));
                if (fresh) v.levels.push_back(text);
                v.ints.push_back(it->second);
                break;
            }
            case QV_INTEGER: {
                const double x = *static_cast<const double *>(value);
                v.ints.push_back(missing || !(x >= -2147483647.0 && x <= 2147483647.0)
                                     ? kNaInt
                                     : static_cast<int32_t>(x));
                break;
            }
            default: {
                double x;
                if (missing) x = na_double_value;
                else x = *static_cast<const double *>(value);
                v.dbl.push_back(x);
            }
            }
        }
        ++rows;
    }
    ds->cur_row = static_cast<uint32_t>(rows);
    ds->nobs += static_cast<uint32_t>(rows);
    ++ds->blockNum;
    return rows;
}

void STQV_SortFactorLevelsAndFixData(st_dataset *ds, int i) {
    st_field &v = ds->vars[i];
    if (v.qv_type != QV_FACTOR || v.levels.empty()) return;
    std::vector<int32_t> order(v.levels.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&v](int32_t a, int32_t b) { return v.levels[a] < v.levels[b]; });
    std::vector<int32_t> map(v.levels.size());
    std::vector<std::string> sorted(v.levels.size());
    for (size_t p = 0; p < order.size(); ++p) {
        map[order[p]] = static_cast<int32_t>(p + 1);
        sorted[p] = v.levels[order[p]];
        v.level_codes[sorted[p]] = static_cast<int32_t>(p + 1);
    }
    v.levels = std::move(sorted);
    for (int32_t &code : v.ints)
        if (code != kNaInt) code = map[code - 1];
}
