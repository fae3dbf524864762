// Files written whole or not at all: a writer killed at random points
// leaves the old file or the new one, never a mix; an abandoned write
// leaves the old file and no temporary; links, permissions and files that
// cannot be replaced.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform_types.h"
#include "temp_dir.h"

namespace {

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t entries(const std::string &dir) {
    auto listing = std::filesystem::directory_iterator(dir);
    return static_cast<size_t>(std::distance(begin(listing), end(listing)));
}

// Writes the file anew, in pieces, as a slow writer would.
bool write_whole(const std::string &path, char letter, size_t size) {
    replacing_file file;
    int fd = file.begin(path);
    if (fd < 0) return false;
    const std::string piece(4096, letter);
    for (size_t done = 0; done < size; done += piece.size())
        if (::write(fd, piece.data(), std::min(piece.size(), size - done)) < 0) return false;
    return file.commit();
}

TEST(ReplacingFile, KilledWriterLeavesOldOrNewFile) {
    platform_test::TempDir dir;
    const std::string path = dir.file("data.csv");
    const size_t size = 256 * 1024;
    ASSERT_TRUE(write_whole(path, 'a', size));
    std::mt19937 rng(2718);
    int old_seen = 0, new_seen = 0;
    for (int round = 0; round < 40; ++round) {
        // The writer tells when it starts and when each file is whole, so
        // that the kills fall while it writes however slowly it is run, and
        // the first falls after a whole new file.
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(told[0]);
            const char one = 1;
            if (::write(told[1], &one, 1) != 1) _exit(1);
            for (char letter = 'b';; letter = letter == 'z' ? 'b' : letter + 1)
                if (write_whole(path, letter, size) && ::write(told[1], &one, 1) != 1) _exit(1);
        }
        ::close(told[1]);
        char one;
        ASSERT_EQ(::read(told[0], &one, 1), 1);
        if (round == 0) {
            ASSERT_EQ(::read(told[0], &one, 1), 1);
        }
        ::usleep(static_cast<useconds_t>(rng() % 20000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(told[0]);
        const std::string now = slurp(path);
        ASSERT_EQ(now.size(), size) << "round " << round;
        ASSERT_EQ(now.find_first_not_of(now[0]), std::string::npos) << "round " << round;
        (now[0] == 'a' ? old_seen : new_seen)++;
        // What the killed writer left: at most its one temporary.
        for (const auto &e : std::filesystem::directory_iterator(dir.path()))
            if (e.path() != path) std::filesystem::remove(e.path());
    }
    EXPECT_GT(new_seen, 0);
}

TEST(ReplacingFile, AbandonedWriteKeepsOldFile) {
    platform_test::TempDir dir;
    const std::string path = dir.file("keep.txt");
    ASSERT_TRUE(write_whole(path, 'a', 10));
    {
        replacing_file file;
        int fd = file.begin(path);
        ASSERT_GE(fd, 0);
        EXPECT_NE(file.path(), path);
        ASSERT_EQ(::write(fd, "bb", 2), 2);
        EXPECT_EQ(slurp(path), "aaaaaaaaaa");
        EXPECT_EQ(entries(dir.path()), 2u);
    }  // never committed
    EXPECT_EQ(slurp(path), "aaaaaaaaaa");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplacingFile, KeepsLinksAndPermissions) {
    platform_test::TempDir dir;
    const std::string real = dir.file("real.txt"), link = dir.file("link.txt");
    ASSERT_TRUE(write_whole(real, 'a', 5));
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(write_whole(link, 'b', 3));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(slurp(real), "bbb");
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A device is written in place: it cannot be replaced.
    replacing_file null;
    ASSERT_GE(null.begin("/dev/null"), 0);
    EXPECT_TRUE(null.in_place());
    EXPECT_TRUE(null.commit());
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // A directory that does not exist: no file, errno set.
    replacing_file none;
    EXPECT_LT(none.begin(dir.file("no/such/file")), 0);
    EXPECT_EQ(errno, ENOENT);
}

// A link the kernel would not follow is not followed by name either: the
// file is not written, and the link and what it leads to stay.
TEST(ReplacingFile, RefusesALinkLoop) {
    platform_test::TempDir dir;
    const std::string a = dir.file("a.txt"), b = dir.file("b.txt");
    ASSERT_EQ(::symlink(b.c_str(), a.c_str()), 0);
    ASSERT_EQ(::symlink(a.c_str(), b.c_str()), 0);
    replacing_file loop;
    EXPECT_LT(loop.begin(a), 0);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_TRUE(std::filesystem::is_symlink(a));
    EXPECT_EQ(entries(dir.path()), 2u);
}

// Where the system protects links in sticky world-writable folders, a link
// there that another user owns leads nowhere for this one.
TEST(ReplacingFile, RefusesAnotherUsersLinkInASharedFolder) {
    platform_test::TempDir dir;
    std::ifstream protect("/proc/sys/fs/protected_symlinks");
    int on = 0;
    if (!(protect >> on) || on != 1 || ::geteuid() != 0)
        GTEST_SKIP() << "links are not protected here, or no other user can own one";
    const std::string shared = dir.file("shared"), mine = dir.file("mine.txt");
    ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
    ASSERT_TRUE(write_whole(mine, 'a', 4));
    const std::string planted = shared + "/report.txt";
    ASSERT_EQ(::symlink(mine.c_str(), planted.c_str()), 0);
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
    replacing_file through;
    EXPECT_LT(through.begin(planted), 0);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(slurp(mine), "aaaa");
}

}  // namespace
