// The trace's masking of passwords in connection texts: every PWD= or
// PASSWORD= value, braced or not, and the last field of a DIRECTDB: text.
#include <gtest/gtest.h>

#include "data/import/trace.h"

namespace {

TEST(TraceMasking, PasswordsInConnectionTexts) {
    struct row {
        const char *in, *want;
    };
    const row rows[] = {
        {"DSN=x;UID=me;PWD=secret", "DSN=x;UID=me;PWD=********"},
        {"DSN=x;pwd={se;cr}}et};UID=me", "DSN=x;pwd=********;UID=me"},
        {"Password=abc;", "Password=********;"},
        {" PWD = abc ;DSN=y", " PWD =********;DSN=y"},
        {"DSN=x;PWD=", "DSN=x;PWD="},
        {"DSN=x;UID=pwd", "DSN=x;UID=pwd"},
        {"DRIVER={a;PWD=b};PWD=c", "DRIVER={a;PWD=b};PWD=********"},
        {"DIRECTDB:s,direct-sql,h,d,u,pa\\,ss", "DIRECTDB:s,direct-sql,h,d,u,********"},
        {"DIRECTDB:s,direct-sql,h,d,u,", "DIRECTDB:s,direct-sql,h,d,u,"},
        {"", ""},
    };
    for (const row &r : rows) EXPECT_EQ(trace_connection(r.in), r.want) << r.in;
    EXPECT_STREQ(trace_password("x"), "********");
    EXPECT_STREQ(trace_password(""), "");
}

}  // namespace
