// The POSIX layer's file, directory, path, environment and user services,
// on real files in a private temporary directory.
#include "platform/platform.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform_test::TempDir;

namespace {

// Sets the umask for one scope.
struct UmaskScope {
    // umask returns the previous mask as it sets the new one, so one call both saves and replaces.
    // The mask belongs to the whole process, so files made by any thread within the scope are
    // affected.
    explicit UmaskScope(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved); }
    mode_t saved;
};

// Sets or unsets an environment variable for one scope.
struct EnvScope {
    // The old value is copied into a string before the change, because the pointer from getenv may
    // not outlive setenv or unsetenv. A null value means unset, and had keeps "was unset" apart
    // from "was set but empty".
    EnvScope(const char *name, const char *value) : name(name) {
        const char *old = std::getenv(name);
        had = old != nullptr;
        if (had) saved = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Scopes nest: an inner one puts back what the outer one had set, since destructors run in
    // reverse order.
    ~EnvScope() {
        if (had) ::setenv(name.c_str(), saved.c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    std::string name, saved;
    bool had;
};

bool close_on_exec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// A failed stat yields 07777, which differs from every mode the tests expect, so a missing file
// fails the comparison. The mask strips the file type but keeps the setuid, setgid and sticky
// bits.
mode_t permissions(const std::string &path) {
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 ? (s.st_mode & 07777) : 07777;
}

}  // namespace

TEST(PosixFiles, CreatedFilesGet0666AndDirectories0777UnderTheUmask) {
    TempDir dir;
    UmaskScope mask(022);
    int fd = QvOpen(dir.file("a").c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(close_on_exec(fd));
    ::close(fd);
    // QvOpen was given no mode, so this result shows the one it asks for itself: 0666 & ~022 =
    // 0644.
    EXPECT_EQ(permissions(dir.file("a")), 0644u);

    ASSERT_EQ(QvMkdir(dir.file("d").c_str(), 0777), 0);
    // 0777 & ~022 = 0755: directories keep their execute bits, unlike the fifo below.
    EXPECT_EQ(permissions(dir.file("d")), 0755u);

    // A fifo is a file: no execute bits even when 0777 is asked.
    ASSERT_EQ(QvMkfifo(dir.file("f").c_str(), 0777), 0);
    struct stat s;
    ASSERT_EQ(QvStat(dir.file("f").c_str(), &s), 0);
    EXPECT_TRUE(S_ISFIFO(s.st_mode));
    // Passing 0777 straight through would give 0755 here; 0644 shows the execute bits dropped as
    // well as the umask applied.
    EXPECT_EQ(s.st_mode & 07777, 0644u);
}

// The one open by an engine mode: the permissions asked (the audit file's
// 0600) or 0666, under the umask; append writes at the end.
TEST(PosixFiles, OpenWithModeGivesThePermissionsAskedUnderTheUmask) {
    TempDir dir;
    UmaskScope mask(022);
    // 0600 shares no bits with the umask 022 and so stays 0600. The second row names no
    // permissions and gets 0666 & ~022 = 0644.
    const struct {
        const char *name;
        qv_open_mode mode;
        unsigned expected;
    } cases[] = {
        {"private", {.write = true, .append = true, .create = true, .permissions = 0600}, 0600u},
        {"plain", {.write = true, .create = true, .truncate = true}, 0644u},
    };
    for (const auto &c : cases) {
        // Each file is opened twice, so the second open meets existing content: two writes of 2
        // bytes leave 4 when appending and 2 when truncating.
        for (const char *text : {"ab", "cd"}) {
            int fd = QvOpenWithMode(dir.file(c.name).c_str(), c.mode);
            ASSERT_GE(fd, 0) << c.name;
            EXPECT_TRUE(close_on_exec(fd)) << c.name;
            EXPECT_EQ(::write(fd, text, 2), 2);
            ::close(fd);
        }
        EXPECT_EQ(permissions(dir.file(c.name)), c.expected) << c.name;
    }
    struct stat s;
    ASSERT_EQ(QvStat(dir.file("private").c_str(), &s), 0);
    EXPECT_EQ(s.st_size, 4) << "appended";
    ASSERT_EQ(QvStat(dir.file("plain").c_str(), &s), 0);
    EXPECT_EQ(s.st_size, 2) << "emptied at each open";
    EXPECT_EQ(QvOpenWithMode(dir.file("missing").c_str(), {.read = true}), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(PosixFiles, FopenIsCloseOnExecAndStatShowsTheDirectoryBit) {
    TempDir dir;
    FILE *fp = QvFopen(dir.file("x").c_str(), "w+b");
    ASSERT_NE(fp, nullptr);
    EXPECT_TRUE(close_on_exec(QvFileno(fp)));
    std::fputs("12345", fp);
    // The text may still sit in the stream's buffer; closing flushes it, so the size read below is
    // 5.
    std::fclose(fp);
    EXPECT_EQ(QvFileno(nullptr), -1);

    struct stat s;
    ASSERT_EQ(QvStat(dir.file("x").c_str(), &s), 0);
    EXPECT_EQ(s.st_size, 5);
    // 0x4000 is octal 0040000, the directory type. A regular file's type is 0x8000, so this single
    // bit tells the two apart.
    EXPECT_EQ(s.st_mode & 0x4000, 0u);
    ASSERT_EQ(QvStat(dir.path().c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0x4000, 0x4000u);

    // Mode 0 asks only whether the path exists, mode 4 whether it can be read.
    EXPECT_EQ(QvAccess(dir.file("x").c_str(), 0), 0);
    EXPECT_EQ(QvAccess(dir.file("x").c_str(), 4), 0);
    EXPECT_EQ(QvRename(dir.file("x").c_str(), dir.file("y").c_str()), 0);
    EXPECT_EQ(QvAccess(dir.file("x").c_str(), 0), -1);
    EXPECT_EQ(QvUnlink(dir.file("y").c_str()), 0);
    errno = 0;
    EXPECT_EQ(QvUnlink(dir.file("y").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
    ASSERT_EQ(QvMkdir(dir.file("sub").c_str(), 0777), 0);
    EXPECT_EQ(QvRmdir(dir.file("sub").c_str()), 0);
    EXPECT_EQ(QvFopen(dir.file("x").c_str(), ""), nullptr);
}

TEST(PosixFiles, TemporaryFilesAreCreatedInTheChosenDirectory) {
    // Two separate directories let the path of a created file show which variable was followed.
    TempDir dir, other;
    EnvScope s_tmp("S_TMPDIR", dir.path().c_str());
    EnvScope tmp("TMPDIR", other.path().c_str());

    char *path = nullptr;
    int fd = QvMakeTempFile(nullptr, "Stmp", &path);
    ASSERT_GE(fd, 0);
    ASSERT_NE(path, nullptr);
    // The path is a malloc block owned by the caller, so it is copied and then released with free.
    std::string name(path);
    std::free(path);
    EXPECT_TRUE(close_on_exec(fd));
    ::close(fd);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(name.rfind(dir.path() + "/Stmp", 0), 0u) << name;
    // "/Stmp" is 5 characters and the unique suffix 6.
    EXPECT_EQ(name.size(), dir.path().size() + 5 + 6);
    EXPECT_EQ(permissions(name), 0600u);

    // Without S_TMPDIR, TMPDIR; an explicit directory wins over both.
    {
        // This hides the outer S_TMPDIR until the block ends, when it is restored for the checks
        // that follow.
        EnvScope none("S_TMPDIR", nullptr);
        char *t = QvTempnam(nullptr, "p");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::string(t).rfind(other.path() + "/p", 0), 0u) << t;
        EXPECT_EQ(QvAccess(t, 0), 0);  // made, not only named
        std::free(t);
    }
    TempDir chosen;
    char *t = QvTempnam(chosen.path().c_str(), "q");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t).rfind(chosen.path() + "/q", 0), 0u) << t;
    std::free(t);

    // Two names never collide.
    char *a = QvTempnam(nullptr, "u"), *b = QvTempnam(nullptr, "u");
    ASSERT_TRUE(a && b);
    EXPECT_STRNE(a, b);
    std::free(a);
    std::free(b);

    // A prefix may not lead out of the directory.
    errno = 0;
    EXPECT_EQ(QvMakeTempFile(nullptr, "../evil", &path), -1);
    EXPECT_EQ(errno, EINVAL);
    // path still held the pointer freed earlier, so null here shows that a refused call resets its
    // output.
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(QvTempnam(nullptr, "a/b"), nullptr);
}

TEST(PosixFiles, PathSpellingsConvertInPlace) {
    struct Case {
        const char *in;
        char *(*fn)(char *);
        const char *out;
    } cases[] = {
        {"C:\\S\\home\\", QvStrDos2UnixPath, "C:/S/home/"},
        {"/usr/lib/x", QvStrUnix2DosPath, "\\usr\\lib\\x"},
        {"a/b/", QvStrRemoveLastSlashPath, "a/b"},
        {"a\\b\\", QvStrRemoveLastSlashPath, "a\\b"},
        {"a/b//", QvStrRemoveLastSlashPath, "a/b/"},
        {"/", QvStrRemoveLastSlashPath, "/"},
        {"", QvStrRemoveLastSlashPath, ""},
        {"\"C:/S\"", QvStrRemoveLastDoubleQuotePath, "\"C:/S"},
        {"plain", QvStrRemoveLastDoubleQuotePath, "plain"},
    };
    for (const Case &c : cases) {
        // The converters write into their argument, so each row gets its own mutable copy. When
        // text is shortened the string keeps its old size; the comparison therefore reads up to
        // the terminator.
        std::string buffer(c.in);
        char *result = c.fn(buffer.data());
        EXPECT_EQ(result, buffer.data());
        EXPECT_STREQ(result, c.out) << c.in;
    }
    EXPECT_EQ(QvStrDos2UnixPath(nullptr), nullptr);
}

TEST(PosixFiles, DirectoryReadingListsEveryEntry) {
    TempDir dir;
    for (const char *name : {"one", "two", ".hidden"}) {
        int fd = QvOpen(dir.file(name).c_str(), O_WRONLY | O_CREAT);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    qv_dir *d = QvOpenDir(dir.path().c_str());
    ASSERT_NE(d, nullptr);
    // Directory order is unspecified, so a set is compared. Inserting also copies each name before
    // the next read can overwrite it.
    std::set<std::string> names;
    while (const char *name = QvReadDir(d)) names.insert(name);
    EXPECT_EQ(QvCloseDir(d), 0);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", ".hidden", "one", "two"}));

    EXPECT_EQ(QvOpenDir(dir.file("missing").c_str()), nullptr);
    EXPECT_EQ(QvReadDir(nullptr), nullptr);
    EXPECT_EQ(QvCloseDir(nullptr), -1);
}

TEST(PosixFiles, PutenvCopiesSetsAndRemoves) {
    EnvScope scope("KELB_PUTENV_TEST", nullptr);
    {
        // The caller's text may go away at once.
        std::string text = "KELB_PUTENV_TEST=first value";
        ASSERT_EQ(QvPutenv(text.c_str()), 0);
        // Assigning the same length overwrites the characters in place, so a layer that had kept
        // the caller's pointer would now show x's.
        text.assign(text.size(), 'x');
    }
    ASSERT_NE(std::getenv("KELB_PUTENV_TEST"), nullptr);
    EXPECT_STREQ(std::getenv("KELB_PUTENV_TEST"), "first value");
    // Only the first equals sign separates name from value; later ones belong to the value.
    ASSERT_EQ(QvPutenv("KELB_PUTENV_TEST=a=b"), 0);
    EXPECT_STREQ(std::getenv("KELB_PUTENV_TEST"), "a=b");
    // NAME= removes the variable, as does the bare name.
    ASSERT_EQ(QvPutenv("KELB_PUTENV_TEST="), 0);
    EXPECT_EQ(std::getenv("KELB_PUTENV_TEST"), nullptr);
    // The variable is set again so that the bare name below has something to remove.
    ASSERT_EQ(QvPutenv("KELB_PUTENV_TEST=again"), 0);
    ASSERT_EQ(QvPutenv("KELB_PUTENV_TEST"), 0);
    EXPECT_EQ(std::getenv("KELB_PUTENV_TEST"), nullptr);
    EXPECT_EQ(QvPutenv("=value"), -1);
    EXPECT_EQ(QvPutenv(""), -1);
    EXPECT_EQ(QvPutenv(nullptr), -1);
}

TEST(PosixFiles, UserAndProcessAreTheRealOnes) {
    EXPECT_EQ(QvGetpid(), ::getpid());
    EXPECT_EQ(QvGetuid(), ::getuid());
    struct passwd *pw = ::getpwuid(::getuid());
    // A user id may have no entry in the user database; the name checks are then skipped.
    if (pw) {
        // The name is copied because later lookups may reuse the storage getpwuid returns.
        std::string expected = pw->pw_name;
        ASSERT_NE(QvGetUserName(), nullptr);
        EXPECT_EQ(QvGetUserName(), expected);
        EXPECT_EQ(QvGetlogin(), expected);
        struct passwd *mine = QvGetpwuid(::getuid());
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(std::string(mine->pw_name), expected);
        EXPECT_EQ(mine->pw_uid, ::getuid());
    }
    // This stands outside the condition: a login name is expected even without a database entry.
    EXPECT_NE(QvGetlogin(), nullptr);
    EXPECT_STREQ(QvCtermid(), "/dev/tty");
}

TEST(PosixFiles, StringHelpers) {
    // The limit of 3 stops the comparison before the differing fourth characters, x and y.
    EXPECT_EQ(QvStrncasecmp("ABCx", "abcy", 3), 0);
    EXPECT_LT(QvStrncasecmp("abc", "abd", 3), 0);
    EXPECT_EQ(QvStrncasecmp("x", "y", 0), 0);
    char *copy = QvStrdup("heap copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "heap copy");
    std::free(copy);
    EXPECT_EQ(QvStrdup(nullptr), nullptr);
}
