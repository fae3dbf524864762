// What the driver manager and a data source can list (the ODBC data
// sources and drivers installed, the tables of a source, the connection
// string a driver completes), asked of the ODBC back-end; and the direct
// database rows, served through the ODBC driver for their database system
// where one is installed.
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

// What the open of a direct database row whose driver is not installed says.
std::string absent_driver(int code) {
    const direct_row *r = direct_row_of(code);
    return std::string("The ") + (r ? r->description : "database") + " driver is not installed" +
           (r ? std::string(" (no ODBC driver named ") + r->driver + " is registered)" : "") + ".";
}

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

namespace {

// The ODBC back-end, or null with env's error (when there is an env) saying
// why it could not be loaded.
const st_backend *odbc_backend(st_env *env) {
    std::string why;
    const st_backend *b = st_backend_of(st_library::odbc, &why);
    if (!b && env) env->error = why;
    return b;
}

}  // namespace

int ST_DirectDriverInstalled(int code) {
    const direct_row *r = direct_row_of(code);
    if (!r || !*r->driver) return 0;
    const st_backend *b = odbc_backend(nullptr);
    return b && b->driver_installed(r->driver);
}

int ST_DBReadSources(int h, int kind) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    env->sources.clear();
    if (kind != 24) return fail(*env, "Only ODBC data sources can be listed.");
    const st_backend *b = odbc_backend(env);
    return b ? b->list_sources(*env) : -1;
}

int ST_GetNTables(int h) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    env->tables.clear();
    const st_backend *b = odbc_backend(env);
    return b ? b->list_tables(*env) : -1;
}

std::string ST_DBConnectionString(int h) {
    st_env *env = st_env_of(h);
    if (!env) return "";
    const st_backend *b = odbc_backend(env);
    return b ? b->completed_connection(*env) : "";
}

namespace {

// A data source, or a direct row through its driver; a manager that could
// not be loaded is said before a driver that is not installed.
template <class T>
std::unique_ptr<T> direct_backend(int type, std::unique_ptr<T> (*st_backend::*make)(const char *),
                                  std::unique_ptr<T> (*refuse)(std::string)) {
    std::string why;
    const st_backend *b = st_backend_of(st_library::odbc, &why);
    if (!b) return refuse(why);
    if (type == FILE_ODBC) return (b->*make)(nullptr);
    if (!ST_DirectDriverInstalled(type)) return refuse(absent_driver(type));
    return (b->*make)(ST_DirectDriverName(type));
}

}  // namespace

std::unique_ptr<st_reader> make_direct_reader(int type) {
    return direct_backend(type, &st_backend::odbc_reader, make_refusing_reader);
}

std::unique_ptr<st_writer> make_direct_writer(int type) {
    return direct_backend(type, &st_backend::odbc_writer, make_refusing_writer);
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

std::unique_ptr<st_reader> make_direct_reader(int type) { return make_refusing_reader(absent_driver(type)); }
std::unique_ptr<st_writer> make_direct_writer(int type) { return make_refusing_writer(absent_driver(type)); }

#endif
