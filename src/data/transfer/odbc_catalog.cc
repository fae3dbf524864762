// What the driver manager and a data source can list: the ODBC data
// sources and drivers installed, the tables of a source, the connection
// string a driver completes; and the direct database rows, served through
// the ODBC driver for their database system where one is installed.
#include <cstring>

#include "data/transfer/transfer.h"
#include "data/transfer/transfer_state.h"

namespace {

// The direct database rows and the ODBC driver each goes through, by the
// name the driver is registered under (odbcinst.ini).  SQL Server and
// Sybase speak TDS through FreeTDS; Oracle and DB2 need their makers'
// drivers, registered as "Oracle" and "DB2", and are refused without them.
struct direct_row {
    int code;
    const char *driver, *description;
};
constexpr direct_row kDirectRows[] = {
    {42, "Oracle", "Direct Oracle"},
    {43, "FreeTDS", "Direct SQL Server"},
    {44, "DB2", "Direct DB2"},
    {45, "FreeTDS", "Direct Sybase"},
};

const direct_row *direct_row_of(int code) {
    for (const direct_row &r : kDirectRows)
        if (r.code == code) return &r;
    return nullptr;
}

int fail(st_env &env, std::string why) {
    env.error = std::move(why);
    return -1;
}

// A direct database row whose driver is not installed: the open says so.
class absent_driver : public st_reader, public st_writer {
public:
    explicit absent_driver(int code) : code_(code) {}
    int open(st_env &env, const std::string &) override {
        const direct_row *r = direct_row_of(code_);
        return fail(env, std::string("The ") + (r ? r->description : "database") + " driver is not installed" +
                             (r ? std::string(" (no ODBC driver named ") + r->driver + " is registered)" : "") + ".");
    }
    int next(st_env &) override { return -1; }
    int write(st_env &) override { return -1; }
    int close(st_env &) override { return 0; }

private:
    int code_;
};

}  // namespace

const char *ST_DirectDriverName(int code) {
    const direct_row *r = direct_row_of(code);
    return r ? r->driver : "";
}

int ST_DBUseDirectDriver(int h, int code) {
    st_env *env = st_env_of(h);
    if (!env || !direct_row_of(code)) return -1;
    env->odbc_driver = ST_DirectDriverName(code);
    return 0;
}

int ST_SetWindowHandle(int h, int window) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    env->window = window;
    return 0;
}

int ST_DBGetSource(int h, int i, const char **name, const char **driver) {
    st_env *env = st_env_of(h);
    if (!env || i < 0 || static_cast<size_t>(i) >= env->sources.size()) return -1;
    if (name) *name = env->sources[i].first.c_str();
    if (driver) *driver = env->sources[i].second.c_str();
    return 0;
}

const char *ST_GetTableName(int h, int i) {
    st_env *env = st_env_of(h);
    if (!env || i < 0 || static_cast<size_t>(i) >= env->tables.size()) return nullptr;
    return env->tables[i].first.c_str();
}

const char *ST_GetQualifiedTname(int h, const char *name) {
    st_env *env = st_env_of(h);
    if (!env || !name) return nullptr;
    for (const auto &t : env->tables)
        if (t.first == name) return t.second.c_str();
    return nullptr;
}

#ifdef KELB_HAVE_ODBC

#include "data/transfer/odbc_link.h"

namespace {

// Reads a text column of the current row; "" for NULL.
std::string column_text(SQLHSTMT stmt, SQLUSMALLINT c) {
    char buf[1024] = {0};
    SQLLEN ind = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &ind)) || ind == SQL_NULL_DATA) return "";
    return buf;
}

bool start_manager(odbc_link &link) {
    return SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &link.env)) &&
           SQL_SUCCEEDED(SQLSetEnvAttr(link.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<void *>(SQL_OV_ODBC3), 0));
}

}  // namespace

int ST_DirectDriverInstalled(int code) {
    const direct_row *r = direct_row_of(code);
    if (!r || !*r->driver) return 0;
    odbc_link link;
    if (!start_manager(link)) return 0;
    SQLCHAR name[256], attrs[1024];
    SQLSMALLINT name_len = 0, attrs_len = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(link.env, dir, name, sizeof name, &name_len, attrs, sizeof attrs, &attrs_len))) {
        if (std::strcmp(reinterpret_cast<char *>(name), r->driver) == 0) return 1;
        dir = SQL_FETCH_NEXT;
    }
    return 0;
}

int ST_DBReadSources(int h, int kind) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    env->sources.clear();
    if (kind != 24) return fail(*env, "Only ODBC data sources can be listed.");
    odbc_link link;
    if (!start_manager(link)) return fail(*env, "Cannot start the ODBC driver manager.");
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1], driver[1024];
    SQLSMALLINT name_len = 0, driver_len = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(
        SQLDataSources(link.env, dir, name, sizeof name, &name_len, driver, sizeof driver, &driver_len))) {
        env->sources.emplace_back(reinterpret_cast<char *>(name), reinterpret_cast<char *>(driver));
        dir = SQL_FETCH_NEXT;
    }
    return static_cast<int>(env->sources.size());
}

int ST_GetNTables(int h) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    env->tables.clear();
    odbc_link link;
    if (odbc_connect(*env, link, "") < 0) return -1;
    const std::string q = odbc_quote_char(link);
    SQLCHAR table_kind[] = "TABLE";
    if (!SQL_SUCCEEDED(SQLTables(link.stmt, nullptr, 0, nullptr, 0, nullptr, 0, table_kind, SQL_NTS)))
        return fail(*env, "Cannot list the tables: " + odbc_diagnostic(SQL_HANDLE_STMT, link.stmt));
    while (SQL_SUCCEEDED(SQLFetch(link.stmt))) {
        const std::string catalog = column_text(link.stmt, 1), schema = column_text(link.stmt, 2),
                          name = column_text(link.stmt, 3);
        std::string qualified;
        for (const std::string *part : {&catalog, &schema})
            if (!part->empty()) qualified += odbc_quote_identifier(*part, q) + ".";
        env->tables.emplace_back(name, qualified + odbc_quote_identifier(name, q));
    }
    return static_cast<int>(env->tables.size());
}

std::string ST_DBConnectionString(int h) {
    st_env *env = st_env_of(h);
    if (!env) return "";
    odbc_link link;
    std::string completed;
    if (odbc_connect(*env, link, "", &completed) < 0) return "";
    return completed;
}

std::unique_ptr<st_reader> make_direct_reader(int type) {
    if (!ST_DirectDriverInstalled(type)) return std::make_unique<absent_driver>(type);
    return make_odbc_reader(ST_DirectDriverName(type));
}

std::unique_ptr<st_writer> make_direct_writer(int type) {
    if (!ST_DirectDriverInstalled(type)) return std::make_unique<absent_driver>(type);
    return make_odbc_writer(ST_DirectDriverName(type));
}

#else

int ST_DirectDriverInstalled(int) { return 0; }

int ST_DBReadSources(int h, int) {
    st_env *env = st_env_of(h);
    return env ? fail(*env, "This build has no ODBC driver manager.") : -1;
}

int ST_GetNTables(int h) {
    st_env *env = st_env_of(h);
    return env ? fail(*env, "This build has no ODBC driver manager.") : -1;
}

std::string ST_DBConnectionString(int) { return ""; }

std::unique_ptr<st_reader> make_direct_reader(int type) { return std::make_unique<absent_driver>(type); }
std::unique_ptr<st_writer> make_direct_writer(int type) { return std::make_unique<absent_driver>(type); }

#endif
