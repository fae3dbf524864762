// The file-type table and its lookups.  The table is constant; its order
// decides every lookup, since the first matching row wins.
#include "data/import/file_types.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "data/transfer/transfer.h"

const file_type_entry file_type_table[kFileTypeRows] = {
    {"asc;dat;txt;prn", "ascii", "ASCII file - whitespace delim", FILE_DELIMITED_ASCII, 0x0000, "txt"},
    {"asc;dat;txt;prn", "ascii", "ASCII file - whitespace delim (comma-decimal)", FILE_DELIMITED_ASCII, 0x0000, "txt"},
    {"csv", "ascii", "ASCII file - comma delimited", FILE_DELIMITED_ASCII, 0x0000, "csv"},
    {"csv", "ascii", "ASCII file - semicolon delimited (comma-decimal)", FILE_DELIMITED_ASCII, 0x0000, "csv"},
    {"asc;dat;txt;prn", "ascii", "ASCII file - user-defined delimiter", FILE_DELIMITED_ASCII, 0x0000, "txt"},
    {"dbf", "dbase", "dBASE file", FILE_DBASE, 0x0000, "dbf"},
    {"rec", "epi", "Epi Info file", FILE_EPI_INFO, 0x0000, "rec"},
    {"xl?", "excel", "Excel Worksheet", FILE_EXCEL, 0x0040, "xls"},
    {"fix;fsc", "fascii", "Fixed Format ASCII File", FILE_FIXED_ASCII, 0x0000, "fsc"},
    {"dbf", "foxpro", "FoxPro file", FILE_FOXPRO, 0x0000, "dbf"},
    {"dat", "gauss", "Gauss Data File", FILE_GAUSS, 0x0000, "dat"},
    {"dat", "gauss96", "Gauss Data File - Unix", FILE_GAUSS, 0x0400, "dat"},
    {"htm*", "html", "HTML Table", FILE_HTML, 0x0080, "htm"},
    {"wk*;wr*", "lotus", "Lotus 1-2-3 Worksheet", FILE_LOTUS, 0x0040, "wks"},
    {"mat", "matlab", "Matlab Matrix", FILE_MATLAB, 0x0000, "mat"},
    {"mtw", "minitab", "Minitab Workbook", FILE_MINITAB, 0x0000, "mtw"},
    {"mdb", "access", "Microsoft Access File", FILE_ACCESS, 0x0000, "mdb"},
    {"sql", "MS-SQL", "Microsoft SQL Server", FILE_MS_SQL, 0x0020, "sql"},
    {"", "odbc", "ODBC Data Source", FILE_ODBC, 0x0020, ""},
    {"db", "paradox", "Paradox Data File", FILE_PARADOX, 0x0000, "db"},
    {"wq?;wb?", "quattro", "Quattro Pro Worksheet", FILE_QUATTRO, 0x0040, "wq1"},
    {"sdd", "vexal", "VEXAL File - Windows - DEC Unix", FILE_OBJECT_DUMP, 0x0000, "sdd"},
    {"", "vexal-hl", "VEXAL File - HP IBM & Sun Unix", FILE_OBJECT_DUMP, 0x0000, ""},
    {"", "vexal-lh", "VEXAL File", FILE_OBJECT_DUMP, 0x0500, ""},
    {"sas7bdat", "sas7", "SAS Version 7/8/9", FILE_SAS7, 0x0101, "sas7bdat"},
    {"sd2", "sasv6", "SAS - Windows/OS2", FILE_SAS_V6, 0x0001, "sd2"},
    {"ssd01", "sas1", "SAS - HP IBM & SUN Unix", FILE_SAS_V6, 0x0002, "ssd01"},
    {"ssd04", "sas4", "SAS - Dec Unix", FILE_SAS_V6, 0x0004, "ssd04"},
    {"sas7bdat;sd7", "sas", "SAS Version 7/8/9", FILE_SAS7, 0x0100, "sas7bdat"},
    {"sas7bdat;sd7", "sas-win", "SAS Version 7/8/9 - WINDOWS", FILE_SAS7, 0x0101, "sas7bdat"},
    {"sas7bdat;sd7", "sas-sun", "SAS Version 7/8/9 - SUN", FILE_SAS7, 0x0102, "sas7bdat"},
    {"sas7bdat;sd7", "sas-linux", "SAS Version 7/8/9 - LINUX", FILE_SAS7, 0x0104, "sas7bdat"},
    {"xpt;tpt", "sas_tpt", "SAS Transport File", FILE_SAS_TRANSPORT, 0x0000, "xpt"},
    {"jnb", "sigmaplot", "SigmaPlot File", FILE_SIGMAPLOT, 0x0800, "jnb"},
    {"sav", "spss", "SPSS Data File - Windows OS/2 & DEC Unix", FILE_SPSS, 0x0000, "sav"},
    {"sav", "spss-hl", "SPSS Data File - HP IBM & Sun Unix", FILE_SPSS, 0x0400, "sav"},
    {"sav", "spss-lh", "SPSS Data File - Unix DEC", FILE_SPSS, 0x0100, "sav"},
    {"por", "spssp", "SPSS Portable File", FILE_SPSS_PORTABLE, 0x0000, "por"},
    {"", "spss_por", "SPSS Portable File", FILE_SPSS_PORTABLE, 0x0000, "por"},
    {"dta", "stata", "Stata Data File", FILE_STATA, 0x0000, "dta"},
    {"syd;sys", "systat", "Systat File", FILE_SYSTAT, 0x0000, "syd"},
    {"", "direct-db2", "Direct DB2", FILE_DIRECT_DB2, 0x0020, ""},
    {"", "direct-oracle", "Direct Oracle", FILE_DIRECT_ORACLE, 0x0020, ""},
    {"", "direct-sql", "Direct SQL Server", FILE_DIRECT_SQL_SERVER, 0x0020, ""},
    {"", "direct-sybase", "Direct Sybase", FILE_DIRECT_SYBASE, 0x0020, ""},
};

namespace {

// Whether pattern (lower case) matches the whole of text: "*" the rest,
// "?" one character, "a-z" a range, any other character itself.
bool pattern_matches(const char *pat, const char *text) {
    for (; *pat; ++pat) {
        if (*pat == '*') return true;
        if (!*text) return false;
        if (*pat == '?') {
            ++text;
            continue;
        }
        if (pat[1] == '-' && pat[2]) {
            if (*text < pat[0] || *text > pat[2]) return false;
            pat += 2;
            ++text;
            continue;
        }
        if (*pat != *text) return false;
        ++text;
    }
    return *text == '\0';
}

std::string lower(const char *s) {
    std::string out(s ? s : "");
    for (char &ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

bool row_matches_extension(const file_type_entry &row, const std::string &ext) {
    const std::string list = lower(row.extensions);
    size_t b = 0;
    while (b <= list.size() && !list.empty()) {
        size_t e = list.find(';', b);
        if (e == std::string::npos) e = list.size();
        const std::string item = list.substr(b, e - b);
        if (!item.empty() && pattern_matches(item.c_str(), ext.c_str())) return true;
        b = e + 1;
    }
    return false;
}

// The row a type test looks at: by tag when one is given, else by extension.
int test_row(const char *path, const char *tag) {
    if (tag && *tag) return STQV_FindFileType(tag, 2);
    if (!path || get_ext(path).empty()) return -1;
    return STQV_FindFileType(path, 1);
}

const char *text_arg(s_object *x) {
    if (!x || x->mode != S_MODE_CHAR || x->length < 1 || x->value.String[0] == na_string) return nullptr;
    return x->value.String[0];
}

s_object *logical(int v) {
    s_object *out = alcvec(S_MODE_LGL, 1, S_evaluator);
    out->value.Long[0] = v != 0;
    return out;
}

}  // namespace

std::string get_ext(const char *path) {
    if (!path) return "";
    const char *file = path;
    for (const char *p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') file = p + 1;
    const char *dot = std::strrchr(file, '.');
    if (!dot) return "";
    std::string ext(dot + 1);
    return ext.size() > 63 ? ext.substr(0, 63) : ext;
}

int STQV_FindFileType(const char *name, int mode) {
    if (!name || !*name) return -1;
    if (mode == 1) {
        const std::string ext = lower(get_ext(name).c_str());
        if (ext.empty()) return -1;
        for (int r = 0; r < kFileTypeRows; ++r)
            if (row_matches_extension(file_type_table[r], ext)) return r;
        return -1;
    }
    for (int r = 0; r < kFileTypeRows; ++r)
        if (strcmpi(file_type_table[r].tag, name) == 0) return r;
    return -1;
}

int STQV_LookUpFileTypeCode(const char *name, int mode, int32_t *flags) {
    const int r = STQV_FindFileType(name, mode);
    if (r < 0) return -1;
    const file_type_entry &row = file_type_table[r];
    if (flags) {
        if (row.flags & FT_WORKSHEET) *flags |= 1;
        else if (row.code == FILE_SAS_V6 || row.code == FILE_SAS7) *flags = row.flags;
    }
    return row.code;
}

int STQV_GetFileTypeCodeForTag(int *code, const char *tag) {
    const int r = STQV_FindFileType(tag, 2);
    if (r >= 0 && code) *code = file_type_table[r].code;
    return r;
}

int file_type_row_for_code(int code) {
    for (int r = 0; r < kFileTypeRows; ++r)
        if (file_type_table[r].code == code) return r;
    return -1;
}

namespace {

int copy_field_for_code(char *buffer, int size, int code, const char *file_type_entry::*field) {
    if (!buffer || size < 1) return -1;
    const int r = file_type_row_for_code(code);
    if (r < 0) return -1;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", file_type_table[r].*field);
    return r;
}

}  // namespace

int STQV_GetFileTypeTagForCode(char *buffer, int size, int code) {
    return copy_field_for_code(buffer, size, code, &file_type_entry::tag);
}

int STQV_GetFileTypeDescForCode(char *buffer, int size, int code) {
    return copy_field_for_code(buffer, size, code, &file_type_entry::description);
}

int STQV_IsDB(int code) {
    const int r = file_type_row_for_code(code);
    return r >= 0 && (file_type_table[r].flags & FT_DATABASE) ? 1 : 0;
}

int STQV_GetTotalFileTypes(int with_extensions) {
    if (with_extensions != 1) return kFileTypeRows;
    int n = 0;
    for (const auto &row : file_type_table) n += *row.extensions != '\0';
    return n;
}

const char *STQV_GetFileTypeFromName(const char *path) {
    const int r = STQV_FindFileType(path, 1);
    return r < 0 ? nullptr : file_type_table[r].tag;
}

int STQV_IsVEXALFileType(const char *path, const char *tag) {
    const int r = test_row(path, tag);
    return r >= 0 && file_type_table[r].code == FILE_OBJECT_DUMP;
}
int STQV_IsFASCIIFileType(const char *path, const char *tag) {
    const int r = test_row(path, tag);
    return r >= 0 && file_type_table[r].code == FILE_FIXED_ASCII;
}
int STQV_IsASCIIFileType(const char *path, const char *tag) {
    const int r = test_row(path, tag);
    return r >= 0 && file_type_table[r].code == FILE_DELIMITED_ASCII;
}
int STQV_IsReadOnlyFileType(const char *path, const char *tag) {
    const int r = test_row(path, tag);
    return r >= 0 && (file_type_table[r].flags & FT_READ_ONLY);
}
int STQV_IsCSVFileType(const char *path, const char *tag) {
    if (!path || get_ext(path).empty()) return 0;
    const int r = test_row(path, tag);
    return r >= 0 && file_type_table[r].code == FILE_DELIMITED_ASCII && strcmpi(get_ext(path).c_str(), "csv") == 0;
}

int STQV_ConvertExtensionsToWildCards(char *out, int size, const char *extensions) {
    if (!out || size < 1) return 0;
    *out = '\0';
    if (!extensions || !*extensions) return 0;
    const std::string list = std::string(extensions).substr(0, 259);
    std::string text;
    size_t b = 0;
    for (;;) {
        size_t e = list.find(';', b);
        if (!text.empty()) text += ';';
        text += "*." + list.substr(b, e == std::string::npos ? std::string::npos : e - b);
        if (e == std::string::npos) break;
        b = e + 1;
    }
    std::strncpy(out, text.c_str(), size - 1);
    out[size - 1] = '\0';
    return 1;
}

int STQV_GetFileTypeString(char *buffer, int size, int row, int parts, int with_extensions, int export_list) {
    if (!buffer || size < 1) return -1;
    *buffer = '\0';
    if (row < 0 || row >= kFileTypeRows) return 0;
    const file_type_entry &r = file_type_table[row];
    if ((with_extensions == 1 && !*r.extensions) || (export_list == 1 && (r.flags & FT_READ_ONLY)) ||
        (export_list != 1 && (r.flags & FT_NO_IMPORT)))
        return 0;
    std::string text;
    auto add = [&text](const std::string &part) {
        if (part.empty()) return;
        if (!text.empty()) text += ' ';
        text += part;
    };
    if (parts & 1) add(r.description);
    if ((parts & 2) && *r.extensions) add(std::string("(") + r.extensions + ")");
    if (parts & 4) add(r.tag);
    if (parts & 8) {
        char wild[260];
        if (*r.description && *r.extensions && STQV_ConvertExtensionsToWildCards(wild, sizeof wild, r.extensions))
            text = std::string(r.description) + " (" + r.extensions + ")|" + wild;
    }
    if (parts & 16) add(r.default_extension);
    std::strncpy(buffer, text.c_str(), size - 1);
    buffer[size - 1] = '\0';
    return static_cast<int>(std::strlen(buffer));
}

// ---- S-callable list routines ------------------------------------------------------------------

extern "C" S_EXPORT s_object *s_guiGetImportFilters(s_object *what, s_object *with_extensions, s_object *export_list) {
    evaluator_record *ev = S_evaluator;
    int parts = 1;
    if (const char *w = text_arg(what)) {
        const std::string words = lower(std::string(w).substr(0, 259).c_str());
        parts = 0;
        if (words.find("description") != std::string::npos) parts |= 1;
        if (words.find("extension") != std::string::npos) parts |= 2;
        if (words.find("subcommand") != std::string::npos) parts |= 4;
        if (words.find("defaultext") != std::string::npos) parts |= 16;
        if (words.find("filterformat") != std::string::npos) parts = 8;
    }
    auto int_arg = [ev](s_object *x) {
        if (!x || x->length < 1 || x == blt_in_MISSING) return 0;
        return static_cast<int>(long_value(x, nullptr, ev));
    };
    const int with = int_arg(with_extensions), exp = int_arg(export_list);
    const int n = STQV_GetTotalFileTypes(1);
    s_object *out = alcvec(S_MODE_CHAR, n, ev);
    for (int i = 0; i < n; ++i) out->value.String[i] = c_s_cpy("", ev);
    int next = 0;
    for (int r = 0; r < kFileTypeRows && next < n; ++r) {
        char buf[260];
        if (STQV_GetFileTypeString(buf, sizeof buf, r, parts, with == 1 ? 1 : 0, exp) > 0)
            out->value.String[next++] = c_s_cpy(buf, ev);
    }
    return out;
}

extern "C" S_EXPORT s_object *s_guiGetImportFileTypeFromName(s_object *file) {
    evaluator_record *ev = S_evaluator;
    const char *tag = STQV_GetFileTypeFromName(text_arg(file));
    s_object *out = alcvec(S_MODE_CHAR, tag ? 1 : 0, ev);
    if (tag) out->value.String[0] = c_s_cpy(tag, ev);
    return out;
}

extern "C" S_EXPORT s_object *s_guiIsVEXALFileType(s_object *file, s_object *type) {
    return logical(STQV_IsVEXALFileType(text_arg(file), text_arg(type)));
}
extern "C" S_EXPORT s_object *s_IsFASCIIFileType(s_object *file, s_object *type) {
    return logical(STQV_IsFASCIIFileType(text_arg(file), text_arg(type)));
}
extern "C" S_EXPORT s_object *s_IsCSVFileType(s_object *file, s_object *type) {
    return logical(STQV_IsCSVFileType(text_arg(file), text_arg(type)));
}
extern "C" S_EXPORT s_object *s_IsASCIIFileType(s_object *file, s_object *type) {
    return logical(STQV_IsASCIIFileType(text_arg(file), text_arg(type)));
}
extern "C" S_EXPORT s_object *s_IsReadOnlyFileType(s_object *file, s_object *type) {
    return logical(STQV_IsReadOnlyFileType(text_arg(file), text_arg(type)));
}
