// The memory-pages layer: reserved address space opened page by page, file
// mappings that are shared or private as asked, and the heap's facts.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>


// Checks the page layer by using real memory: it opens part of a reservation, writes through file
// mappings and reads the file back by descriptor, provokes failures with a bad descriptor, and
// compares heap figures around one allocation.
TEST(MemoryPages, PageSizeIsAPowerOfTwo) {
    long page = QvPageSize();
    EXPECT_GE(page, 4096);
    EXPECT_EQ(page & (page - 1), 0);
}

TEST(MemoryPages, ReservedSpaceOpensWhereProtectedAndGoesBack) {
    size_t page = static_cast<size_t>(QvPageSize());
    auto *p = static_cast<char *>(QvReservePages(4 * page));
    ASSERT_NE(p, nullptr);
    // Only the second of four pages is opened; index 2 * page - 1 is its last byte. Unmapping
    // covers the whole reservation, opened or not.
    ASSERT_EQ(QvProtectPages(p + page, page, QV_PAGES_READ | QV_PAGES_WRITE), 0);
    std::memset(p + page, 7, page);
    EXPECT_EQ(p[2 * page - 1], 7);
    EXPECT_EQ(QvUnmapPages(p, 4 * page), 0);
}

// Writes through a mapping of a fresh two-page file and reads the file back.
static std::string written_through(bool shared) {
    char *path = nullptr;
    int fd = QvMakeTempFile(nullptr, "pages", &path);
    EXPECT_GE(fd, 0);
    if (fd < 0) return "";
    long bytes = 2 * QvPageSize();
    EXPECT_EQ(QvSizeMappedFile(fd, bytes), 0);
    auto *p = static_cast<char *>(QvMapFile(nullptr, static_cast<size_t>(bytes),
                                            QV_PAGES_READ | QV_PAGES_WRITE, shared, fd, 0));
    EXPECT_NE(p, nullptr);
    if (p) {
        // Four characters go in without a terminator, ending one byte before the end of the second
        // page.
        std::memcpy(p + bytes - 5, "kelb", 4);
        EXPECT_EQ(QvUnmapPages(p, static_cast<size_t>(bytes)), 0);
    }
    char back[4] = {};
    // Read through the descriptor after unmapping: a shared write has reached the file, a private
    // one leaves the zeros that sizing gave it.
    EXPECT_EQ(pread(fd, back, 4, bytes - 5), 4);
    EXPECT_EQ(QvCloseMappedFile(fd), 0);
    QvUnlink(path);
    std::free(path);
    // The explicit length keeps zero bytes, so a private mapping yields four of them, not an empty
    // string.
    return std::string(back, 4);
}

TEST(MemoryPages, FileMappingsAreSharedOrPrivateAsAsked) {
    EXPECT_EQ(written_through(true), "kelb");
    EXPECT_EQ(written_through(false), std::string(4, '\0'));
}

TEST(MemoryPages, FailuresComeBackAsTheNativeCallsGiveThem) {
    errno = 0;
    EXPECT_EQ(QvMapFile(nullptr, 4096, QV_PAGES_READ, true, -1, 0), nullptr);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(QvSizeMappedFile(-1, 10), -1);
    EXPECT_EQ(QvCloseMappedFile(-1), -1);
}

TEST(MemoryPages, HeapFacts) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books, not the C library's";
#endif
    EXPECT_EQ(QvHeapBlockBytes(nullptr), 0u);
    long before = QvHeapBytesInUse();
    void *block = std::malloc(64 * 1024);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(QvHeapBlockBytes(block), 64u * 1024);
    // Measured as a difference, since the process already holds other blocks.
    EXPECT_GE(QvHeapBytesInUse() - before, 64 * 1024);
    std::free(block);
}
