// The two forms that keep user text out of SQL and connection keywords:
// identifiers quoted with the driver's quote (doubled inside) and
// connection-string values in braces ("}" doubled).
#include <gtest/gtest.h>

#include <string>

#include "data/transfer/backends.h"
#include "data/transfer/transfer.h"
#include "data/transfer/transfer_state.h"

namespace {


TEST(OdbcNames, IdentifiersAndConnectionValues) {
    struct row { const char *name, *quote, *want; };
    const row ids[] = {
        {"plain", "\"", "\"plain\""},       {"we\"ird", "\"", "\"we\"\"ird\""},
        {"a\"\"b", "\"", "\"a\"\"\"\"b\""}, {"x]; DROP TABLE t; --", "\"", "\"x]; DROP TABLE t; --\""},
        {"back`tick", "`", "`back``tick`"}, {"none", "", "none"},
        {"none", " ", "none"},
    };
    for (const row &r : ids) EXPECT_EQ(odbc_quote_identifier(r.name, r.quote), r.want) << r.name;
    const row values[] = {
        {"secret", nullptr, "{secret}"},
        {"x;DRIVER=/tmp/evil.so", nullptr, "{x;DRIVER=/tmp/evil.so}"},
        {"a}b", nullptr, "{a}}b}"},
        {"}", nullptr, "{}}}"},
        {"", nullptr, "{}"},
    };
    for (const row &r : values) EXPECT_EQ(odbc_connection_value(r.name), r.want) << r.name;
}

TEST(OdbcNames, ConnectionStringFromTheSettings) {
    st_env env;
    env.db[ST_DB_USER] = "u;DRIVER=/x.so";
    env.db[ST_DB_PASSWORD] = "p}w";
    EXPECT_EQ(odbc_connection_string(env, "src"), "DSN=src;UID={u;DRIVER=/x.so};PWD={p}}w}");
    env.db[ST_DB_CONNECTION] = "DSN=given;";
    EXPECT_EQ(odbc_connection_string(env, "src"), "DSN=given;UID={u;DRIVER=/x.so};PWD={p}}w}");
}

// A direct database row names its ODBC driver; every setting, the database
// included, stays a braced value.
TEST(OdbcNames, DirectRowsNameTheirDriver) {
    st_env env;
    env.odbc_driver = "FreeTDS";
    env.db[ST_DB_SERVER] = "host;DRIVER=/tmp/evil.so";
    env.db[ST_DB_SOURCE] = "sales}db";
    env.db[ST_DB_USER] = "me";
    env.db[ST_DB_PASSWORD] = "p,w";
    EXPECT_EQ(odbc_connection_string(env, ""),
              "DRIVER={FreeTDS};SERVER={host;DRIVER=/tmp/evil.so};DATABASE={sales}}db};UID={me};PWD={p,w}");
    EXPECT_STREQ(ST_DirectDriverName(43), "FreeTDS");
    EXPECT_STREQ(ST_DirectDriverName(45), "FreeTDS");
    EXPECT_STREQ(ST_DirectDriverName(42), "Oracle");
    EXPECT_STREQ(ST_DirectDriverName(44), "DB2");
    EXPECT_STREQ(ST_DirectDriverName(24), "");
}

}  // namespace
