// The data-transfer codes of the file types: the code column of the file-type
// table, by which the import engine and the back-ends choose what to do.
#pragma once

enum st_file_code : int {
    FILE_LOTUS = 0,
    FILE_DBASE = 6,
    FILE_EXCEL = 7,
    FILE_FOXPRO = 8,
    FILE_GAUSS = 9,
    FILE_PARADOX = 10,
    FILE_QUATTRO = 11,
    FILE_SAS_TRANSPORT = 12,
    FILE_SPSS_PORTABLE = 13,
    FILE_STATA = 14,
    FILE_SYSTAT = 16,
    FILE_OBJECT_DUMP = 17,
    FILE_DELIMITED_ASCII = 18,
    FILE_FIXED_ASCII = 19,
    FILE_SAS_V6 = 20,
    FILE_SIGMAPLOT = 21,
    FILE_SPSS = 22,
    FILE_ACCESS = 23,
    FILE_ODBC = 24,
    FILE_MS_SQL = 28,
    FILE_MATLAB = 29,
    FILE_HTML = 31,
    FILE_EPI_INFO = 32,
    FILE_MINITAB = 37,
    FILE_SAS7 = 38,
    FILE_DIRECT_ORACLE = 42,
    FILE_DIRECT_SQL_SERVER = 43,
    FILE_DIRECT_DB2 = 44,
    FILE_DIRECT_SYBASE = 45,
};

// The direct database drivers: Oracle, SQL Server, DB2 and Sybase.
inline constexpr bool is_direct_database_code(int code) {
    return code >= FILE_DIRECT_ORACLE && code <= FILE_DIRECT_SYBASE;
}
