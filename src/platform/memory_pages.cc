// Memory pages and heap facts over the native calls (see memory_pages.h).
#include "platform/platform.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

// Maps, reserves and protects pages and tunes the C library's heap. Access words go to the system
// without translation, which holds only while the engine's bits equal the native ones, so a
// mismatch stops the build.
static_assert(QV_PAGES_NONE == PROT_NONE && QV_PAGES_READ == PROT_READ && QV_PAGES_WRITE == PROT_WRITE &&
                  QV_PAGES_EXEC == PROT_EXEC,
              "the stored access words are the native bits");

namespace {
constexpr int ACCESS_BITS = PROT_READ | PROT_WRITE | PROT_EXEC;
}  // namespace

// The offset must be a multiple of the page size, or the mapping fails.
void *QvMapFile(void *address, size_t length, int access, bool shared, int fd, long offset) {
    void *p = ::mmap(address, length, access & ACCESS_BITS, shared ? MAP_SHARED : MAP_PRIVATE, fd,
                     static_cast<off_t>(offset));
    // mmap reports failure as MAP_FAILED, which is not null, so it is converted for callers that
    // test for null.
    return p == MAP_FAILED ? nullptr : p;
}

void *QvReservePages(size_t length) {
    void *p = ::mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

int QvUnmapPages(void *address, size_t length) { return ::munmap(address, length); }

// The address must lie on a page boundary; the length is rounded up to whole pages.
int QvProtectPages(void *address, size_t length, int access) {
    return ::mprotect(address, length, access & ACCESS_BITS);
}

void QvAdviseHugePages(void *address, size_t length) { ::madvise(address, length, MADV_HUGEPAGE); }

long QvPageSize() {
    long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? page : 4096;
}

int QvSizeMappedFile(int fd, long bytes) { return ::ftruncate(fd, static_cast<off_t>(bytes)); }

int QvCloseMappedFile(int fd) { return ::close(fd); }

// Setting either threshold also turns off glibc's own adjustment of them. mallopt takes int
// values, so both sizes must fit in an int.
void QvKeepFreedHeapBlocks(size_t block_bytes, size_t kept_bytes) {
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(block_bytes));
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kept_bytes));
}

// May exceed the size asked for, since the allocator rounds requests up.
size_t QvHeapBlockBytes(void *block) { return ::malloc_usable_size(block); }

long QvHeapBytesInUse() {
    struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>(info.uordblks);
}
