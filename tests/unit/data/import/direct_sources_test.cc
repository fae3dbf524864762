// Direct database sources: the "DIRECTDB:" texts with escaped commas, the
// sources file (listing, storing at a position, removing), usability by
// driver, and the password file (mode 0600, refused when wider, passwords
// moved out of the sources file).  One scratch directory holds S_HOME,
// S_PROJ, the password file and an odbcinst.ini that registers "Oracle"
// (over the SQLite driver) and FreeTDS, but no DB2.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/import/credential_store.h"
#include "data/import/direct_sources.h"
#include "data/transfer/transfer.h"

namespace {

// A global environment fills one scratch directory before the first test and deletes it after the
// last, and the tests reach it through this path. Tests that check the sources file or the
// password file first remove or rewrite the one they check, so leftovers from another test do not
// decide the result. Changes go in through the store functions and are checked twice: by reading
// them back and by comparing the bytes of the file, line ends included.
std::string g_dir;

// The driver manager reads ODBCSYSINI once a process: it is set before any test.
class scratch_environment : public ::testing::Environment {
public:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X's in place.
        char tmpl[] = "/tmp/kelb-direct-XXXXXX";
        g_dir = mkdtemp(tmpl);
        std::ofstream(g_dir + "/odbcinst.ini") << "[Oracle]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                                               << "[FreeTDS]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\n";
        std::ofstream(g_dir + "/odbc.ini") << "";
        // ODBCSYSINI names the directory that holds odbcinst.ini, while ODBCINI names a file;
        // setting both keeps the machine's own ODBC setup out of the results.
        setenv("ODBCSYSINI", g_dir.c_str(), 1);
        setenv("ODBCINI", (g_dir + "/odbc.ini").c_str(), 1);
        setenv("S_HOME", g_dir.c_str(), 1);
        setenv("S_PROJ", g_dir.c_str(), 1);
        setenv("KELB_CREDENTIALS", (g_dir + "/passwords").c_str(), 1);
    }
    void TearDown() override { std::system(("rm -rf '" + g_dir + "'").c_str()); }
};
// The initialiser registers the environment before main runs. googletest takes ownership of the
// object, so nothing here deletes it.
[[maybe_unused]] auto *const g_env = ::testing::AddGlobalTestEnvironment(new scratch_environment);

// Built at each call, since g_dir is still empty during static initialisation.
std::string ini() { return g_dir + "/.Prefs/datasources.ini"; }

// Binary mode keeps the \r\n pairs that the tests compare. A file that cannot be opened reads as
// an empty text.
std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The result of mkdir is ignored because the directory may remain from an earlier test. It has to
// exist before the stream opens, as ofstream creates files but no directories.
void fresh(const std::string &contents) {
    std::remove((g_dir + "/passwords").c_str());
    mkdir((g_dir + "/.Prefs").c_str(), 0700);
    std::ofstream(ini(), std::ios::binary) << contents;
}

// Gives the permission bits alone, or -1 when the path cannot be examined.
int mode_of(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(DirectSources, TextsEscapeCommasAndBackslashes) {
    struct row {
        std::vector<std::string> fields;
        const char *text;
    };
    // In the last row the field x\, becomes x\\\, in the text: the backslash is doubled and the
    // comma gets a backslash of its own. A split can then tell it from a separating comma. Empty
    // fields keep their commas, so six fields always show five separators.
    const row rows[] = {
        {{"Direct Oracle", "direct-oracle", "", "", "", ""}, "DIRECTDB:Direct Oracle,direct-oracle,,,,"},
        {{"s", "direct-sql", "h", "d", "u", "pa,ss"}, "DIRECTDB:s,direct-sql,h,d,u,pa\\,ss"},
        {{"a\\b", "t", "", "", "", "x\\,"}, "DIRECTDB:a\\\\b,t,,,,x\\\\\\,"},
    };
    for (const row &r : rows) {
        EXPECT_EQ(directdb_join(r.fields), r.text);
        std::vector<std::string> back;
        ASSERT_TRUE(directdb_split(r.text, &back));
        EXPECT_EQ(back, r.fields) << r.text;
    }
    std::vector<std::string> f;
    // The prefix counts only at the start of the text, not inside a value.
    EXPECT_FALSE(directdb_split("DSN=x;PWD=DIRECTDB:", &f));
    direct_source s;
    // A name without a tag is refused; a name and a tag are enough, even with the other four
    // fields absent.
    EXPECT_EQ(STQV_DirectDBDecodeConnectionString("DIRECTDB:x", nullptr, nullptr, &s), 0);
    EXPECT_EQ(STQV_DirectDBDecodeConnectionString("DIRECTDB:x,y", nullptr, nullptr, &s), 1);
    EXPECT_EQ(s.name, "x");
    EXPECT_EQ(s.tag, "y");
    EXPECT_EQ(STQV_DirectDBDecodeConnectionString("", nullptr, nullptr, &s), 0);
}

TEST(DirectSources, UsabilityFollowsTheInstalledDriverAndItsFields) {
    std::remove((g_dir + "/passwords").c_str());
    struct row {
        direct_source s;
        int valid;
    };
    const row rows[] = {
        {{"o", "direct-oracle", "srv", "", "me", "pw"}, 1},   // Oracle: server, user, password
        {{"o", "DIRECT-ORACLE", "srv", "", "me", "pw"}, 1},   // tags compare without case
        {{"o", "direct-oracle", "", "db", "me", "pw"}, 0},
        {{"d", "direct-db2", "srv", "db", "me", "pw"}, 0},    // no DB2 driver registered
        {{"q", "direct-sql", "srv", "db", "me", "pw"}, 1},    // others need all four
        {{"q", "direct-sql", "srv", "", "me", "pw"}, 0},
        {{"", "direct-sql", "srv", "db", "me", "pw"}, 0},
    };
    for (const row &r : rows) EXPECT_EQ(STQV_DirectDBSourceInfoIsValid(r.s), r.valid) << r.s.tag << r.s.server;
    std::vector<int> codes;
    EXPECT_EQ(STQV_DirectDBCodes(&codes, 0), 4);
    EXPECT_EQ(codes, (std::vector<int>{44, 42, 43, 45}));
    // With 1 as the second argument only codes with an installed driver remain, so 44 drops out:
    // DB2 is the one without a driver.
    EXPECT_EQ(STQV_DirectDBCodes(&codes, 1), 3);
    EXPECT_EQ(codes, (std::vector<int>{42, 43, 45}));
}

TEST(DirectSources, FirstListingMakesOneLinePerInstalledDriver) {
    std::remove(ini().c_str());
    std::vector<std::string> names;
    // Two registered drivers give three sources, because SQL Server and Sybase are both listed
    // with FreeTDS as the only driver besides Oracle.
    EXPECT_EQ(STQV_DirectDBGetSources(&names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"Direct Oracle", "Direct SQL Server", "Direct Sybase"}));
    EXPECT_EQ(slurp(ini()), "DIRECTDB:Direct Oracle,direct-oracle,,,,\r\n"
                            "DIRECTDB:Direct SQL Server,direct-sql,,,,\r\n"
                            "DIRECTDB:Direct Sybase,direct-sybase,,,,\r\n");
}

TEST(DirectSources, StoringAtAPositionReplacesOrAppends) {
    const std::string three = "DIRECTDB:a,direct-sql,,,,\r\nDIRECTDB:b,direct-sql,,,,\r\nDIRECTDB:c,direct-sql,,,,\r\n";
    struct row {
        const char *position;
        const char *want;
    };
    // Positions are texts counted from 1. "2" replaces the middle line, while "7", beyond the
    // three lines, and the empty text both append.
    const row rows[] = {
        {"2", "DIRECTDB:a,direct-sql,,,,\r\nDIRECTDB:n,direct-sql,h,d,u,\r\nDIRECTDB:c,direct-sql,,,,\r\n"},
        {"7", "DIRECTDB:a,direct-sql,,,,\r\nDIRECTDB:b,direct-sql,,,,\r\nDIRECTDB:c,direct-sql,,,,\r\n"
              "DIRECTDB:n,direct-sql,h,d,u,\r\n"},
        {"", "DIRECTDB:a,direct-sql,,,,\r\nDIRECTDB:b,direct-sql,,,,\r\nDIRECTDB:c,direct-sql,,,,\r\n"
             "DIRECTDB:n,direct-sql,h,d,u,\r\n"},
    };
    for (const row &r : rows) {
        // Starting over for each row also removes the password file, so the password found below
        // was stored by this row's call.
        fresh(three);
        EXPECT_EQ(STQV_DirectDBSetSourceInfo({"n", "direct-sql", "h", "d", "u", "secret"}, r.position), 1);
        EXPECT_EQ(slurp(ini()), r.want) << r.position;
        EXPECT_EQ(slurp(ini()).find("secret"), std::string::npos);
        std::string pw;
        EXPECT_EQ(credential_get("n", &pw), 1);
        EXPECT_EQ(pw, "secret");
        int valid = 0, code = 0, position = 0;
        direct_source s;
        // The source is put together from both files: server, database and user come from its
        // line, the password from the password file. That is why it counts as valid although its
        // line ends in an empty field.
        ASSERT_EQ(STQV_DirectDBGetSourceInfo("n", &valid, &code, &s, &position), 1);
        EXPECT_EQ(valid, 1);
        EXPECT_EQ(code, 43);
        EXPECT_EQ(s.password, "secret");
        std::string text;
        ASSERT_EQ(STQV_DirectDBGetConnectionString("n", &valid, &code, &text), 1);
        EXPECT_EQ(text, "DIRECTDB:n,direct-sql,h,d,u,");  // the password stays in the password file
    }
    // An empty file (every source removed) still takes a new one.
    fresh("");
    EXPECT_EQ(STQV_DirectDBSetSourceInfo({"n", "direct-sql", "", "", "", ""}, ""), 1);
    EXPECT_EQ(slurp(ini()), "DIRECTDB:n,direct-sql,,,,\r\n");
    // A source without a name is refused.
    EXPECT_EQ(STQV_DirectDBSetSourceInfo({"", "direct-sql", "", "", "", ""}, ""), 0);
}

TEST(DirectSources, RemovingOutsideTheLinesLeavesTheFile) {
    const std::string two = "DIRECTDB:a,direct-sql,,,,\r\nDIRECTDB:b,direct-sql,,,,\r\n";
    // None of these names one of the two lines: counting starts at 1, and "x" is no number. The
    // empty text, which appends when storing, removes nothing here.
    for (const char *position : {"0", "3", "-1", "x", ""}) {
        fresh(two);
        EXPECT_EQ(STQV_DirectDBRemoveSourceInfo(position), 0) << position;
        EXPECT_EQ(slurp(ini()), two);
    }
    EXPECT_EQ(STQV_DirectDBRemoveSourceInfo("1"), 1);
    EXPECT_EQ(slurp(ini()), "DIRECTDB:b,direct-sql,,,,\r\n");
}

TEST(DirectSources, AnOldLinesPasswordMovesToThePasswordFile) {
    fresh("DIRECTDB:old,direct-sql,h,d,u,hunter2\r\nDIRECTDB:b,direct-sql,,,,\r\n");
    direct_source s;
    int valid = 0;
    ASSERT_EQ(STQV_DirectDBGetSourceInfo("old", &valid, nullptr, &s, nullptr), 1);
    EXPECT_EQ(s.password, "hunter2");
    // Removing b rewrites the file, and the line of old must come out with its last field empty,
    // its password being in the password file by then.
    EXPECT_EQ(STQV_DirectDBRemoveSourceInfo("2"), 1);
    EXPECT_EQ(slurp(ini()), "DIRECTDB:old,direct-sql,h,d,u,\r\n");
    std::string pw;
    EXPECT_EQ(credential_get("old", &pw), 1);
    EXPECT_EQ(pw, "hunter2");
    // The line no longer holds the password, so this second read can get it only from the password
    // file.
    ASSERT_EQ(STQV_DirectDBGetSourceInfo("old", &valid, nullptr, &s, nullptr), 1);
    EXPECT_EQ(s.password, "hunter2");
    EXPECT_EQ(valid, 1);
}

TEST(CredentialStore, OwnerOnlyFileRefusedWhenWider) {
    const std::string path = g_dir + "/passwords";
    std::remove(path.c_str());
    std::string pw, why;
    EXPECT_EQ(credential_get("x", &pw), 0);  // no file yet
    // The password holds a tab, a backslash followed by the letter n, and a real newline. The last
    // two must stay distinct when the entry is written and read back.
    ASSERT_EQ(credential_put("x", "p\tw\\n\nx"), 1);
    EXPECT_EQ(mode_of(path), 0600);
    ASSERT_EQ(credential_put("y", "second"), 1);
    EXPECT_EQ(mode_of(path), 0600);
    EXPECT_EQ(credential_get("x", &pw), 1);
    EXPECT_EQ(pw, "p\tw\\n\nx");
    ASSERT_EQ(credential_put("x", ""), 1);  // an empty password removes the entry
    EXPECT_EQ(credential_get("x", &pw), 0);
    EXPECT_EQ(credential_get("y", &pw), 1);
    chmod(path.c_str(), 0644);
    // A refused file gives -1, apart from the 0 that means no entry was found, and the reason goes
    // to the optional third argument.
    EXPECT_EQ(credential_get("y", &pw, &why), -1);
    EXPECT_NE(why.find("mode 0600"), std::string::npos) << why;
    EXPECT_EQ(credential_put("z", "p", &why), 0);
    EXPECT_EQ(mode_of(path), 0644);  // left as it was, not rewritten
    std::remove(path.c_str());
    // The path is now a link to another file, and reading through it has to fail with -1. The
    // remove below deletes the link, not its target.
    symlink("/etc/passwd", path.c_str());
    EXPECT_EQ(credential_get("y", &pw), -1);
    std::remove(path.c_str());
}

}  // namespace
