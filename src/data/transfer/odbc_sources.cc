// The ODBC back-end over unixODBC: a table or a query read from a data
// source, a data frame written to a table.  No SQL is built from user text:
// table and column names are quoted as identifiers with the driver's quote
// character (embedded quotes doubled), values are bound parameters, a
// user's query runs as given, and row filters are applied to the rows
// fetched.  Connection strings are composed with every value in braces
// ("}" doubled), so a value cannot add a keyword such as DRIVER=; a data
// source name goes bare and must not hold the characters ODBC forbids.  An
// existing table is appended to only when asked; it is never dropped.
#include <cctype>
#include <cstring>

#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"

// ---- Names and connection strings (no driver needed) -------------------------------------------

std::string odbc_connection_value(const std::string &value) {
    // Inside braces only "}" is special, so a;b}c becomes {a;b}}c} and its semicolon does not end
    // the value.
    std::string out = "{";
    for (char ch : value) {
        out += ch;
        if (ch == '}') out += '}';
    }
    return out + "}";
}

// Doubles each quote inside the name: with the quote ", the name a"b becomes "a""b". A driver that
// has no identifier quoting reports a blank, and the name then goes out unchanged.
std::string odbc_quote_identifier(const std::string &name, const std::string &quote) {
    if (quote.empty() || quote == " ") return name;
    std::string out = quote;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, quote.size(), quote) == 0) {
            out += quote;
            out += quote;
            // Skips the rest of a quote longer than one character; the loop's own step takes the
            // last one.
            i += quote.size() - 1;
        } else {
            out += name[i];
        }
    }
    return out + quote;
}

// The start of the string is chosen in this order: the connection string in the settings, then the
// driver name, then a data source name. The source argument counts only in the last case, and
// there it wins over ST_DB_SOURCE.
std::string odbc_connection_string(const st_env &env, const std::string &source) {
    std::string s = env.db[ST_DB_CONNECTION];
    // Leaves out empty settings and writes a semicolon only where one is needed: "DSN=x" and
    // "DSN=x;" both become "DSN=x;UID={u}" once the user u is added.
    auto add = [&s](const char *key, const std::string &value) {
        if (value.empty()) return;
        if (!s.empty() && s.back() != ';') s += ';';
        s += key;
        s += '=';
        s += odbc_connection_value(value);
    };
    if (s.empty() && !env.odbc_driver.empty()) {
        // A direct database row: the driver by name, the database as a value.
        s = "DRIVER=" + odbc_connection_value(env.odbc_driver);
        add("SERVER", env.db[ST_DB_SERVER]);
        add("DATABASE", env.db[ST_DB_SOURCE]);
        add("UID", env.db[ST_DB_USER]);
        add("PWD", env.db[ST_DB_PASSWORD]);
        return s;
    }
    // The name is not escaped here, so this relies on odbc_connect having checked it before the
    // string is built.
    if (s.empty()) {
        // Driver managers look a DSN up by its bare name (braces would be
        // part of it); the characters ODBC forbids in one are refused instead.
        s = "DSN=" + (source.empty() ? env.db[ST_DB_SOURCE] : source);
    }
    // These are also added after a connection string given in the settings, so a user or password
    // kept apart from it still reaches the driver.
    add("SERVER", env.db[ST_DB_SERVER]);
    add("UID", env.db[ST_DB_USER]);
    add("PWD", env.db[ST_DB_PASSWORD]);
    return s;
}


#ifdef KELB_HAVE_ODBC

#include "data/transfer/odbc_link.h"

// The driver's diagnostic of the last failure on a handle.
std::string odbc_diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    // A SQLSTATE is five characters and a terminator. Only the first diagnostic record is read,
    // giving text such as "42S02: " followed by the driver's message.
    SQLCHAR state[6] = {0}, text[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &len)))
        return std::string(reinterpret_cast<char *>(state)) + ": " + reinterpret_cast<char *>(text);
    return "unknown ODBC failure";
}

// Fills link step by step. On failure the handles made so far stay in it for its destructor, so
// callers just return; env.error has been set by then.
int odbc_connect(st_env &env, odbc_link &link, const std::string &source, std::string *completed) {
    const std::string &dsn = source.empty() ? env.db[ST_DB_SOURCE] : source;
    // The name is checked only when it will be used, that is with neither a connection string nor
    // a driver set. A ";" in a bare name would otherwise begin a new keyword in the string.
    if (env.db[ST_DB_CONNECTION].empty() && env.odbc_driver.empty() && (dsn.empty() || dsn.find_first_of("[]{}(),;?*=!@") != std::string::npos)) {
        env.error = "'" + dsn + "' is not a data source name (no []{}(),;?*=!@ characters, not empty).";
        return -1;
    }
    // The order is fixed by ODBC: the version must be set on the environment before a connection
    // handle can be allocated from it.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &link.env)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(link.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<void *>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, link.env, &link.dbc))) {
        env.error = "Cannot start the ODBC driver manager.";
        return -1;
    }
    std::string cs = odbc_connection_string(env, source);
    SQLCHAR out[1024];
    SQLSMALLINT out_len = 0;
    // SQL_DRIVER_NOPROMPT makes the driver fail when settings are lacking instead of opening a
    // dialog, which is why the window handle can be null.
    if (!SQL_SUCCEEDED(SQLDriverConnect(link.dbc, nullptr, reinterpret_cast<SQLCHAR *>(cs.data()), SQL_NTS, out,
                                        sizeof out, &out_len, SQL_DRIVER_NOPROMPT))) {
        env.error = "Cannot connect to the data source: " + odbc_diagnostic(SQL_HANDLE_DBC, link.dbc);
        return -1;
    }
    // Set before the statement is made, so that the destructor disconnects even if that step
    // fails; a connection handle cannot be freed while it is still connected.
    link.connected = true;
    // out_len is the full length of the completed string even when the buffer was too small, so it
    // is capped: a length of 1500 copies the 1023 characters that out really holds.
    if (completed) *completed = std::string(reinterpret_cast<char *>(out), std::min<size_t>(out_len, sizeof out - 1));
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, link.dbc, &link.stmt))) {
        env.error = "Cannot make an ODBC statement: " + odbc_diagnostic(SQL_HANDLE_DBC, link.dbc);
        return -1;
    }
    return 0;
}

// Needs a connected link. The answer may be a blank, which odbc_quote_identifier takes to mean no
// quoting.
std::string odbc_quote_char(odbc_link &link) {
    char q[8] = {0};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(link.dbc, SQL_IDENTIFIER_QUOTE_CHAR, q, sizeof q, &len))) return "\"";
    return q;
}

namespace {

// Every type listed ends up as ST_NUMERIC, which next reads as text and parses into num. A type in
// neither this list nor is_date_type, such as a time of day, is read as a string.
bool is_numeric_type(SQLSMALLINT t) {
    switch (t) {
    case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: case SQL_REAL: case SQL_FLOAT:
    case SQL_DOUBLE: case SQL_DECIMAL: case SQL_NUMERIC: case SQL_BIT: return true;
    default: return false;
    }
}

// Tests the ODBC 3 codes and the older ODBC 2 ones, since a driver may report either.
bool is_date_type(SQLSMALLINT t) {
    return t == SQL_TYPE_DATE || t == SQL_TYPE_TIMESTAMP || t == SQL_DATE || t == SQL_TIMESTAMP;
}

// Reads one result set: open connects, runs the query and describes the columns in env.vars, then
// each call of next fetches one row. The link is a member because the cursor lives on its
// statement and must last from open to the final next.
class odbc_reader : public st_reader {
public:
    explicit odbc_reader(const char *driver) : driver_(driver ? driver : "") {}
    int open(st_env &env, const std::string &source) override {
        // Must come before odbc_connect, which builds the connection string from it. It is set
        // even when empty, so that a driver name left in the environment does not turn a data
        // source into a direct row.
        env.odbc_driver = driver_;
        if (odbc_connect(env, link_, source) < 0) return -1;
        // An SQL query in the settings wins over a table name. It is copied because SQLExecDirect
        // wants a non-const pointer.
        std::string sql = env.db[ST_DB_SQL];
        if (sql.empty()) {
            if (env.db[ST_DB_TABLE].empty()) {
                env.error = "Give a table or an SQL query to read from the data source.";
                return -1;
            }
            sql = "SELECT * FROM " + odbc_quote_identifier(env.db[ST_DB_TABLE], odbc_quote_char(link_));
        }
        if (!SQL_SUCCEEDED(SQLExecDirect(link_.stmt, reinterpret_cast<SQLCHAR *>(sql.data()), SQL_NTS))) {
            env.error = "The data source refused the query: " + odbc_diagnostic(SQL_HANDLE_STMT, link_.stmt);
            return -1;
        }
        SQLSMALLINT ncol = 0;
        SQLNumResultCols(link_.stmt, &ncol);
        env.vars.clear();
        // ODBC numbers result columns from 1, while env.vars counts from 0; next adds the 1 back
        // when it reads a value.
        for (SQLSMALLINT c = 1; c <= ncol; ++c) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT name_len = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(link_.stmt, c, name, sizeof name, &name_len, &type, &size, &digits, &nullable);
            st_var v;
            v.name = reinterpret_cast<char *>(name);
            // A plain date column becomes ST_DATETIME as well; the reader does not produce
            // ST_DATE.
            v.type = is_numeric_type(type) ? ST_NUMERIC : is_date_type(type) ? ST_DATETIME : ST_STRING;
            env.vars.push_back(v);
        }
        return 0;
    }
    // Returns 1 for a row, 0 at the end of the result and -1 with env.error set.
    int next(st_env &env) override {
        const SQLRETURN rc = SQLFetch(link_.stmt);
        if (rc == SQL_NO_DATA) return 0;
        if (!SQL_SUCCEEDED(rc)) {
            env.error = "Error fetching a row: " + odbc_diagnostic(SQL_HANDLE_STMT, link_.stmt);
            return -1;
        }
        for (size_t i = 0; i < env.vars.size(); ++i) {
            // Values are written by index, so env.values must already have a slot for each
            // variable.
            st_value &out = env.values[i];
            // The pieces below are appended, so the text of the row before has to go first. A
            // value of 10000 bytes arrives as 4095, 4095 and 1810: the loop appends the first two,
            // and the last, returned with SQL_SUCCESS, is added after it.
            out.text.clear();
            char buf[4096];
            SQLLEN ind = 0;
            SQLRETURN g;
            // Long texts come in pieces; each piece but the last fills the buffer.
            while ((g = SQLGetData(link_.stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, buf, sizeof buf, &ind)) ==
                       SQL_SUCCESS_WITH_INFO &&
                   ind != SQL_NULL_DATA)
                out.text.append(buf, std::strlen(buf));
            // SQL_NO_DATA is no error here: it means the pieces already taken were the whole
            // value.
            if (!SQL_SUCCEEDED(g) && g != SQL_NO_DATA) {
                env.error = "Error reading a value: " + odbc_diagnostic(SQL_HANDLE_STMT, link_.stmt);
                return -1;
            }
            if (ind == SQL_NULL_DATA) {
                out.missing = true;
                continue;
            }
            // Only SQL_SUCCESS leaves a new piece in buf. After SQL_NO_DATA the buffer still holds
            // the previous piece, which would be added twice.
            if (g == SQL_SUCCESS) out.text.append(buf, std::strlen(buf));
            out.missing = false;
            bool t;
            // A number or date that cannot be parsed turns into a missing value and does not stop
            // the read.
            if (env.vars[i].type == ST_NUMERIC) out.missing = !read_number(out.text, '.', 0, &out.num);
            else if (env.vars[i].type == ST_DATETIME) out.missing = !read_date(out.text, 1930, &out.num, &t);
        }
        return 1;
    }

private:
    odbc_link link_;
    std::string driver_;
};

// The data source's own name of a date or timestamp column type, as its
// driver lists it; empty when it has none (the column is then text).  Only
// a plain name (letters, digits, blanks, "_") is put into the statement.
std::string odbc_type_name(odbc_link &link, SQLSMALLINT type) {
    // Runs on the link's only statement, so no other result may be open on it. The first row is
    // taken, as drivers list the closest match for a type first.
    std::string name;
    if (SQL_SUCCEEDED(SQLGetTypeInfo(link.stmt, type)) && SQL_SUCCEEDED(SQLFetch(link.stmt))) {
        char text[129] = {0};
        SQLLEN len = 0;
        // A positive length rules out both NULL, whose indicator is negative, and an empty name.
        if (SQL_SUCCEEDED(SQLGetData(link.stmt, 1, SQL_C_CHAR, text, sizeof text, &len)) && len > 0) name = text;
    }
    // Closes the cursor even after a failure; the statement could not run its next command with a
    // result still open.
    SQLFreeStmt(link.stmt, SQL_CLOSE);
    // The name goes into CREATE TABLE unquoted, hence the check. A name such as "timestamp(6)"
    // fails it because of the parentheses, and the column becomes text.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '_') return "";
    return name;
}

// Does its database work in write_all, once the rows are in rows_: it looks for the table, creates
// it if needed, then inserts row by row. Having all rows first lets it size the text columns. Open
// only checks the settings, so a bad connection shows up in write_all.
class odbc_writer : public st_buffered_writer {
public:
    explicit odbc_writer(const char *driver) : driver_(driver ? driver : "") {}
    int open(st_env &env, const std::string &source) override {
        // Kept because the connection is made later, in write_all.
        source_ = source;
        env.odbc_driver = driver_;
        if (env.db[ST_DB_TABLE].empty()) {
            env.error = "Give the table to write to in the data source.";
            return -1;
        }
        return 0;
    }

private:
    std::string source_, driver_;

    int write_all(st_env &env) override {
        odbc_link link;
        if (odbc_connect(env, link, source_) < 0) return -1;
        const std::string q = odbc_quote_char(link);
        const std::string &table = env.db[ST_DB_TABLE];
        // Does the table exist?  Asked through the catalogue, not by SQL text.
        SQLCHAR *tname = reinterpret_cast<SQLCHAR *>(const_cast<char *>(table.c_str()));
        bool exists = false;
        if (SQL_SUCCEEDED(SQLTables(link.stmt, nullptr, 0, nullptr, 0, tname, SQL_NTS, nullptr, 0)))
            exists = SQL_SUCCEEDED(SQLFetch(link.stmt));
        // The lookup's result has to be closed before the same statement serves the type queries,
        // CREATE TABLE and INSERT.
        SQLFreeStmt(link.stmt, SQL_CLOSE);
        if (exists && !env.append) {
            env.error = "The table " + table + " exists in the data source (table exists); give append = T to add rows to it.";
            return -1;
        }
        // From here on k is the position in the SQL statement and cols[k] the index into env.vars
        // and into each row. With variables 0 and 2 selected, k = 1 stands for variable 2.
        std::vector<size_t> cols;
        for (size_t i = 0; i < env.vars.size(); ++i)
            if (env.vars[i].selected) cols.push_back(i);
        const std::string qt = odbc_quote_identifier(table, q);
        // Dates and date-times go into columns of the source's date and
        // timestamp types where it has them, else into text columns.
        std::string date_type, stamp_type;
        // Asked before any table is created, and also when appending, because the types chosen
        // here decide how the parameters are bound further down.
        for (size_t k : cols) {
            if (env.vars[k].type == ST_DATE && date_type.empty()) date_type = odbc_type_name(link, SQL_TYPE_DATE);
            if (env.vars[k].type == ST_DATETIME && stamp_type.empty())
                stamp_type = odbc_type_name(link, SQL_TYPE_TIMESTAMP);
        }
        if (!exists) {
            std::string create = "CREATE TABLE " + qt + " (";
            for (size_t k = 0; k < cols.size(); ++k) {
                const st_var &v = env.vars[cols[k]];
                // The width is the longest text in bytes, but at least 255: a longest text of 40
                // gives VARCHAR(255), one of 300 gives VARCHAR(300).
                size_t width = 1;
                for (const auto &row : rows_) width = std::max(width, row[cols[k]].text.size());
                // The mixed choice yields a temporary string, which the const reference keeps
                // alive until the end of this pass.
                const std::string &dated = v.type == ST_DATE ? date_type : v.type == ST_DATETIME ? stamp_type : "";
                create += (k ? ", " : "") + odbc_quote_identifier(v.name, q) +
                          (v.type == ST_NUMERIC ? " DOUBLE PRECISION"
                           : !dated.empty()     ? " " + dated
                                                : " VARCHAR(" + std::to_string(std::max<size_t>(width, 255)) + ")");
            }
            create += ")";
            if (!SQL_SUCCEEDED(SQLExecDirect(link.stmt, reinterpret_cast<SQLCHAR *>(create.data()), SQL_NTS))) {
                env.error = "Cannot create the table " + table + ": " + odbc_diagnostic(SQL_HANDLE_STMT, link.stmt);
                return -1;
            }
        }
        // Columns are listed by name, so rows added to an existing table do not depend on its
        // column order. Two variables a and b give INSERT INTO "t" ("a", "b") VALUES (?, ?).
        std::string insert = "INSERT INTO " + qt + " (";
        for (size_t k = 0; k < cols.size(); ++k) insert += (k ? ", " : "") + odbc_quote_identifier(env.vars[cols[k]].name, q);
        insert += ") VALUES (";
        for (size_t k = 0; k < cols.size(); ++k) insert += k ? ", ?" : "?";
        insert += ")";
        // Prepared once and executed for each row, with only the bound values changing.
        if (!SQL_SUCCEEDED(SQLPrepare(link.stmt, reinterpret_cast<SQLCHAR *>(insert.data()), SQL_NTS))) {
            env.error = "Cannot prepare the rows for " + table + ": " + odbc_diagnostic(SQL_HANDLE_STMT, link.stmt);
            return -1;
        }
        // SQLBindParameter keeps addresses and the driver reads through them at SQLExecute. These
        // vectors are therefore sized once, outside the row loop, and must not grow while it runs.
        std::vector<double> nums(cols.size());
        std::vector<std::string> texts(cols.size());
        std::vector<SQLLEN> ind(cols.size());
        // A date goes as its text into a date column, which the source
        // converts; text into a text column.
        std::vector<SQLSMALLINT> sql_types(cols.size(), SQL_VARCHAR);
        // Without a type name from the source the parameter stays SQL_VARCHAR, matching the text
        // column that CREATE TABLE made for it.
        for (size_t k = 0; k < cols.size(); ++k) {
            const int t = env.vars[cols[k]].type;
            if (t == ST_DATE && !date_type.empty()) sql_types[k] = SQL_TYPE_DATE;
            if (t == ST_DATETIME && !stamp_type.empty()) sql_types[k] = SQL_TYPE_TIMESTAMP;
        }
        for (auto &row : rows_) {
            for (size_t k = 0; k < cols.size(); ++k) {
                const st_var &v = env.vars[cols[k]];
                st_value &x = row[cols[k]];
                if (v.type == ST_DATE || v.type == ST_DATETIME) {
                    if (!x.missing) {
                        // append_date adds to the string, so the previous row's date is cleared
                        // first. For a missing date the old text stays, but the NULL indicator set
                        // below keeps it from being sent.
                        texts[k].clear();
                        append_date(texts[k], x.num, v.type == ST_DATETIME);
                    }
                } else if (v.type == ST_STRING) {
                    texts[k] = x.text;
                }
                nums[k] = x.num;
                const bool number = v.type == ST_NUMERIC;
                // The indicator carries the NULL. For a number the length is not used, so 0 will
                // do; SQL_NTS says that the text ends at its terminator.
                ind[k] = x.missing ? SQL_NULL_DATA : number ? 0 : SQL_NTS;
                // Bound again for every row because assigning to texts[k] can move its buffer, and
                // the column size follows the text. That size is at least 1, as drivers may refuse
                // 0 for an empty text.
                SQLRETURN b = number ? SQLBindParameter(link.stmt, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT,
                                                        SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &nums[k], 0, &ind[k])
                                     : SQLBindParameter(link.stmt, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT,
                                                        SQL_C_CHAR, sql_types[k], std::max<size_t>(texts[k].size(), 1), 0,
                                                        texts[k].data(), 0, &ind[k]);
                if (!SQL_SUCCEEDED(b)) {
                    env.error = "Cannot bind a value: " + odbc_diagnostic(SQL_HANDLE_STMT, link.stmt);
                    return -1;
                }
            }
            // Stops at the first row refused. No transaction is opened here, so under ODBC's
            // default autocommit the rows before it stay in the table.
            if (!SQL_SUCCEEDED(SQLExecute(link.stmt))) {
                env.error = "Cannot write a row to " + table + ": " + odbc_diagnostic(SQL_HANDLE_STMT, link.stmt);
                return -1;
            }
        }
        return 0;
    }
};

}  // namespace

// A null driver means a data source, as direct_backend passes for FILE_ODBC; otherwise it is the
// registered driver name of a direct row. The class copies the name, so the pointer need not
// outlive the call.
std::unique_ptr<st_reader> make_odbc_reader(const char *driver) { return std::make_unique<odbc_reader>(driver); }
std::unique_ptr<st_writer> make_odbc_writer(const char *driver) { return std::make_unique<odbc_writer>(driver); }

#endif
