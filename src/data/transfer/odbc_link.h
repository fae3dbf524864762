// One connection to an ODBC data source and its statement, shared by the
// reader, the writer and the catalogue calls of the ODBC back-end.  Only
// compiled where the build found unixODBC.
#pragma once
#ifndef KELB_IN_DATA_TRANSFER
#error "data/transfer/odbc_link.h is private to src/data/transfer/: include data/transfer/transfer.h"
#endif

#include <sql.h>
#include <sqlext.h>

#include <string>

struct st_env;

// The handles of one connection and its statement, freed in reverse order.
struct odbc_link {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    bool connected = false;
    ~odbc_link() {
        if (stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (connected) SQLDisconnect(dbc);
        if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

// The driver's diagnostic of the last failure on a handle.
std::string odbc_diagnostic(SQLSMALLINT type, SQLHANDLE handle);
// Connects with the environment's settings (source: a data source name
// that overrides the settings' one) and makes the statement; 0, or -1 with
// env.error set.  *completed gets the connection string the driver made.
int odbc_connect(st_env &env, odbc_link &link, const std::string &source, std::string *completed = nullptr);
// The driver's identifier quote ("\"" when it does not say).
std::string odbc_quote_char(odbc_link &link);
