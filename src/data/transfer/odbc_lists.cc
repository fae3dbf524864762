// What the ODBC driver manager lists, in the ODBC back-end's module: the
// drivers and data sources installed, the tables of a source, the
// connection string a driver completes; and the module's record.
#ifdef KELB_HAVE_ODBC

#include <cstring>

#include "data/transfer/odbc_link.h"
#include "data/transfer/transfer.h"
#include "data/transfer/transfer_state.h"

namespace {

// Returns -1 so that a caller can store the reason and fail in one return statement.
int fail(st_env &env, std::string why) {
    env.error = std::move(why);
    return -1;
}

// Reads a text column of the current row; "" for NULL.
std::string column_text(SQLHSTMT stmt, SQLUSMALLINT c) {
    char buf[1024] = {0};
    SQLLEN ind = 0;
    // NULL and a failed read both give "", so list_tables treats either as a part that is not
    // there. A value that outgrows the buffer still counts as a success and comes back as its
    // first 1023 bytes.
    if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &ind)) || ind == SQL_NULL_DATA) return "";
    return buf;
}

// The version attribute has to be set before the environment is used for anything else. When
// either step fails, the caller's odbc_link still frees whatever handle was made.
bool start_manager(odbc_link &link) {
    return SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &link.env)) &&
           SQL_SUCCEEDED(SQLSetEnvAttr(link.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<void *>(SQL_OV_ODBC3), 0));
}

// Compares the whole name, case included: "freetds" does not match "FreeTDS". A manager that does
// not start also answers 0.
int driver_installed(const char *driver) {
    odbc_link link;
    if (!start_manager(link)) return 0;
    SQLCHAR name[256], attrs[1024];
    SQLSMALLINT name_len = 0, attrs_len = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(link.env, dir, name, sizeof name, &name_len, attrs, sizeof attrs, &attrs_len))) {
        if (std::strcmp(reinterpret_cast<char *>(name), driver) == 0) return 1;
        dir = SQL_FETCH_NEXT;
    }
    return 0;
}

// Adds to env.sources without clearing it; ST_DBReadSources empties the list first, so the count
// returned is that of this listing alone.
int list_sources(st_env &env) {
    odbc_link link;
    if (!start_manager(link)) return fail(env, "Cannot start the ODBC driver manager.");
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1], driver[1024];
    SQLSMALLINT name_len = 0, driver_len = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(
        SQLDataSources(link.env, dir, name, sizeof name, &name_len, driver, sizeof driver, &driver_len))) {
        env.sources.emplace_back(reinterpret_cast<char *>(name), reinterpret_cast<char *>(driver));
        dir = SQL_FETCH_NEXT;
    }
    return static_cast<int>(env.sources.size());
}

int list_tables(st_env &env) {
    odbc_link link;
    if (odbc_connect(env, link, "") < 0) return -1;
    const std::string q = odbc_quote_char(link);
    // SQLTables takes a non-const pointer, hence the array. The type "TABLE" keeps views and
    // system tables out.
    SQLCHAR table_kind[] = "TABLE";
    if (!SQL_SUCCEEDED(SQLTables(link.stmt, nullptr, 0, nullptr, 0, nullptr, 0, table_kind, SQL_NTS)))
        return fail(env, "Cannot list the tables: " + odbc_diagnostic(SQL_HANDLE_STMT, link.stmt));
    while (SQL_SUCCEEDED(SQLFetch(link.stmt))) {
        // The result set of SQLTables has catalog, schema and table name as columns 1 to 3. They
        // are read in rising order, which some drivers insist on for SQLGetData.
        const std::string catalog = column_text(link.stmt, 1), schema = column_text(link.stmt, 2),
                          name = column_text(link.stmt, 3);
        std::string qualified;
        // Empty parts are left out along with their dot: no catalog, schema dbo and table t with
        // the quote " give "dbo"."t".
        for (const std::string *part : {&catalog, &schema})
            if (!part->empty()) qualified += odbc_quote_identifier(*part, q) + ".";
        env.tables.emplace_back(name, qualified + odbc_quote_identifier(name, q));
    }
    return static_cast<int>(env.tables.size());
}

std::string completed_connection(st_env &env) {
    odbc_link link;
    std::string completed;
    if (odbc_connect(env, link, "", &completed) < 0) return "";
    return completed;
}

}  // namespace

KELB_DATA_BACKEND(odbc) = {
    .odbc_reader = make_odbc_reader,
    .odbc_writer = make_odbc_writer,
    .driver_installed = driver_installed,
    .list_sources = list_sources,
    .list_tables = list_tables,
    .completed_connection = completed_connection,
};

#endif
