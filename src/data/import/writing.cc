// Writing a data frame: the variables over its columns, the format items,
// the destination's dictionary and opening, and the rows written.  Texts
// are handed to the layer as the S strings themselves.
#include "data/import/writing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/core.h"
#include "data/import/dataset.h"
#include "data/import/dataset_options.h"
#include "data/import/import_state.h"
#include "data/import/selection.h"
#include "data/import/trace.h"
#include "data/transfer/transfer.h"
#include "storage/storage.h"

// Takes the columns of a data frame to an output file or table through the transfer layer. A
// writing dataset is first sized here, which replaces any earlier variables, and each variable is
// then filled by STQV_SetVarValues with a type, a width and a borrowed column. STQV_OpenOutput
// next declares the variables to the layer and opens the destination, and STQV_WriteRows moves
// cur_row down the rows while STQV_WriteRecord puts the values. The columns must stay alive until
// the last row is written. Failures of opening and writing leave their text in error_msg.
int STQV_InitializeDatasetVars(st_dataset *ds, int n) {
    if (n < 1) return 1;
    try {
        ds->vars.assign(static_cast<size_t>(n), st_field{});
    } catch (const std::bad_alloc &) {
        return 0;
    }
    ds->read = 0;
    ds->net_nvars = n;
    return 1;
}

void STQV_SetDataPtr(st_dataset *ds, int i, const s_object *p) {
    st_field &v = ds->vars[static_cast<size_t>(i)];
    v.data = p;
    // Marks the buffer as not owned by the variable, since the vector belongs to S.
    v.free_data = 0;
}

void STQV_SetVarValues(st_dataset *ds, int i, const char *name, int type, const s_object *data, int width,
                       int decimals) {
    st_field &v = ds->vars[static_cast<size_t>(i)];
    // Cuts by bytes, not characters, and a null name becomes an empty one.
    v.name = std::string(name ? name : "").substr(0, 35);
    STQV_SetDataPtr(ds, i, data);
    // Labels left from an earlier use of the variable are dropped before it takes its new type.
    STQV_FreeFactorLevels(&v);
    v.plValueLabelsValues.clear();
    v.lValueLabelsValueShift = 0;
    // The -1 that ParseFormatString leaves for a column without a format ends up here as width 15
    // and 6 decimals.
    v.width = width == -1 ? 15 : width;
    v.ndec = decimals == -1 ? 6 : decimals;
    set_stype(ds, i, type);
    switch (type) {
    // Logical values are written as the words TRUE and FALSE.
    case 1: v.st_type = ST_STRING; break;
    case 2: case 3: case 4: v.st_type = ST_NUMERIC; break;
    case 5: case 103: case 104: case 105: v.st_type = ST_STRING; break;
    case 102: v.st_type = ST_DATE; break;
    default: std::printf("Invalid type in SetVarValues %d", type);
    }
}

namespace {

// An integer as strtol reads it with base 0 (sign, then 0x hexadecimal or 0
// octal); false when no digits follow.
bool read_number(const char *&p, long *value) {
    char *end = nullptr;
    // strtol would skip leading blanks; this test refuses them, so a number must follow directly.
    if (!(*p == '+' || *p == '-' || (*p >= '0' && *p <= '9'))) return false;
    *value = std::strtol(p, &end, 0);
    // A sign with no digits passes the test above but converts nothing, and end then still equals
    // p.
    if (end == p) return false;
    p = end;
    return true;
}

}  // namespace

int ParseFormatString(const char *format, std::vector<int32_t> *pairs, int n) {
    // Every pair starts as -1, so a missing format succeeds with all widths and decimals left to
    // their defaults. A negative n is taken as 0 to keep the size from wrapping.
    pairs->assign(2 * static_cast<size_t>(std::max(n, 0)), -1);
    if (!format || !*format) return 1;
    int items = 0;
    for (const char *p = format; *p;) {
        // Only "%" starts an item; type letters, commas and other text between items are passed
        // over unchecked.
        if (*p != '%') {
            ++p;
            continue;
        }
        ++p;
        // "%10.2f,%8d" with n = 2 gives 10, 2, 8, 0: an item without a point gets 0 decimals, not
        // -1. The width is required, so "%.2f" fails.
        long width = 0, decimals = 0;
        if (!read_number(p, &width)) return 0;
        if (*p == '.') {
            ++p;
            if (!read_number(p, &decimals)) return 0;
        }
        // Items beyond n are counted but not stored, so the array is not overrun and the final
        // comparison still sees the mismatch. After a result of 0 the pairs may be partly filled.
        if (items < n) {
            (*pairs)[2 * static_cast<size_t>(items)] = static_cast<int32_t>(width);
            (*pairs)[2 * static_cast<size_t>(items) + 1] = static_cast<int32_t>(decimals);
        }
        ++items;
    }
    return items == n ? 1 : 0;
}

long GetMaxCharacterWidth(char **texts, long n) {
    // Starting at -1 keeps "no texts at all" apart from "only empty texts", which gives 0. Lengths
    // are in bytes.
    long widest = -1;
    for (long i = 0; i < n; ++i)
        if (texts[i]) widest = std::max(widest, static_cast<long>(std::strlen(texts[i])));
    return widest;
}

long GetMaxCharColWidth(const s_object *column) {
    if (!column || column->mode != S_MODE_CHAR) return -1;
    return GetMaxCharacterWidth(column->value.String, column->length);
}

long GetMaxFactorColWidth(const s_object *levels) {
    if (!levels || levels->mode != S_MODE_CHAR || levels->length < 1) return -1;
    return GetMaxCharacterWidth(levels->value.String, levels->length);
}

s_object *ConverFactorToCharacterCol(const s_object *codes, const s_object *levels) {
    evaluator_record *ev = S_evaluator;
    if (!codes || !levels || codes->mode != S_MODE_INT || levels->mode != S_MODE_CHAR)
        s_error(ev, "Invalid factor column.\n");
    s_object *out = alcvec(S_MODE_CHAR, codes->length, ev);
    for (long r = 0; r < codes->length; ++r) {
        const int32_t code = codes->value.Long[r];
        // NA is tested before the range, which would otherwise reject it as an invalid level.
        // Codes count from 1, so code 2 takes String[1]; the result shares the level's text
        // instead of copying it.
        if (code == na_integer) out->value.String[r] = c_s_cpy("", ev);
        else if (code < 1 || code > levels->length) s_error(ev, "Invalid factor level.\n");
        else out->value.String[r] = levels->value.String[code - 1];
    }
    return out;
}

int STQV_CanAppendToTables(const st_dataset *ds) {
    return ds->read == 0 && (ds->st_filetype == FILE_ODBC || is_direct_database_code(ds->st_filetype)) ? 1 : 0;
}

int STQV_DefineOutputVars(st_dataset *ds) {
    const int h = ds->h;
    const int n = static_cast<int>(ds->vars.size());
    // The dictionary is set up for n variables before they are added one by one under their index,
    // the same index STQV_WriteRecord uses for its values.
    ST_InitUserDict(h, n);
    for (int i = 0; i < n; ++i) {
        const st_field &v = ds->vars[static_cast<size_t>(i)];
        const int added = ST_AddUserVar(h, i, v.name.c_str(), v.st_type, v.width, v.ndec);
        STQV_Trace(ds, "%d = ST_AddUserVar(%d, %d, '%s', %d, %d, %d)\r\n", added, h, i, v.name.c_str(), v.st_type,
                   v.width, v.ndec);
        if (added < 0) {
            ds->error_msg = "Cannot define the column " + v.name + ": " + ST_GetErrorMsg(h);
            return -1;
        }
    }
    return 0;
}

int STQV_OpenOutput(st_dataset *ds) {
    const int h = ds->h;
    // Settings and dictionary go first because the selections and the filter refer to the declared
    // variables. Each selection step runs only when its text is not empty.
    STQV_SetDatasetOptions(ds);
    if (STQV_DefineOutputVars(ds) < 0) return -1;
    if (!ds->var_select.empty() && STQV_ProcessDropKeep(ds) < 0) {
        ds->error_msg = dataset_message(ds, "Bad drop/keep statement.");
        return -1;
    }
    if (!ds->col_specs.empty() && STQV_SelectColumnRange(ds) < 0) {
        ds->error_msg = dataset_message(ds, "Bad column range.");
        return -1;
    }
    if (!ds->row_specs.empty() && STQV_SetRowFilter(ds) < 0) {
        ds->error_msg = "Error in 'Rows=' statement: " + ds->row_specs;
        return -1;
    }
    // Here any nonzero result is a failure, unlike the steps above, which fail only below 0.
    if (!ds->filter.empty() && STQV_ParseFilter(h, ds->filter, 1) != 0) {
        ds->error_msg = ST_GetErrorMsg(h);
        return -1;
    }
    const int opened = ST_OpenOutFile(h, ds->st_filetype, ds->filename.c_str());
    STQV_Trace(ds, "%d = ST_OpenOutFile(%d, %d, '%s')\r\n", opened, h, ds->st_filetype, ds->filename.c_str());
    if (opened < 0) {
        ds->error_msg = ST_GetErrorMsg(h);
        return -1;
    }
    // Set only once the layer has opened the destination, so an early return does not mark it as
    // open.
    ds->output_open = true;
    return 0;
}

int STQV_WriteRecord(st_dataset *ds) {
    evaluator_record *ev = ds->ev;
    const int h = ds->h;
    const long r = ds->cur_row;
    for (size_t i = 0; i < ds->vars.size(); ++i) {
        const st_field &v = ds->vars[i];
        const s_object *c = v.data;
        const int j = static_cast<int>(i);
        // A column shorter than the row count is filled out with missing values instead of being
        // read past its end.
        if (!c || r >= c->length) {
            ST_SetVarMissing(h, j);
            continue;
        }
        if (c->mode == S_MODE_CHAR) {
            put_string(h, &c->value.String[r], j);
            continue;
        }
        // Every column that is not of character mode is read as doubles without checking its mode,
        // so integer and logical data must be converted before they become the buffer.
        const double *x = &c->value.Double[r];
        if (v.qv_type == 1) {
            // Logical values as words, NA as missing.
            if (test_na(x, S_MODE_DOUBLE, ev) == NA_CODE_NA) ST_SetVarMissing(h, j);
            else ST_SetVarString(h, j, *x != 0 ? "TRUE" : "FALSE");
        } else {
            // Day numbers are missing only as NA; other numbers also as any
            // not-a-number while the switch is on.
            (v.qv_type == QV_DAYS ? put_timedate : put_double)(h, x, j);
        }
    }
    return ST_WriteRecord(h);
}

long STQV_WriteRows(st_dataset *ds, long nrows) {
    const int h = ds->h;
    // A count of 0 or less means all nobs rows.
    const long n = nrows > 0 ? nrows : static_cast<long>(ds->nobs);
    const bool tracing = STQV_Trace_GetOptionFlags() & TRACE_CALLS;  // once a block, as for reads
    long written = 0;
    for (long r = 0; r < n; ++r) {
        ds->cur_row = static_cast<uint32_t>(r);
        const int rc = STQV_WriteRecord(ds);
        // The null dataset keeps a full dump from being appended for every row.
        if (tracing) STQV_Trace(nullptr, "%d = ST_WriteRecord(%d)\r\n", rc, h);
        // The first failure ends the block with -1; rows already written are not taken back or
        // reported.
        if (rc < 0) {
            ds->error_msg = ST_GetErrorMsg(h);
            return -1;
        }
        // Rows skipped by the filter return above 0 and are not counted: 10 rows with 3 skipped
        // give 7.
        if (rc == 0) ++written;
    }
    return written;
}
