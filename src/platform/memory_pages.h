// Memory pages and the C library's heap facts, under engine names: mapping
// files and anonymous address space, unmapping, protection, the page size,
// transparent huge pages and the usable size and total of heap blocks.
// Behaviour is the native one; failures come back as the native calls give
// them (null or -1, errno set).
#pragma once

#include <cstddef>

// Access of mapped pages; the same bits as the native protection words,
// which the engine stores as option values.
enum qv_page_access : int { QV_PAGES_NONE = 0, QV_PAGES_READ = 1, QV_PAGES_WRITE = 2, QV_PAGES_EXEC = 4 };

// Maps `length` bytes of the open file from `offset`, at a place the system
// chooses (`address` is a hint only); shared or private (copy on write).
// Access bits beyond read, write and execute are ignored.  Null on failure.
void *QvMapFile(void *address, size_t length, int access, bool shared, int fd, long offset);
// Reserves `length` bytes of address space with no access and no swap held
// for it; QvProtectPages opens parts of it.  Null on failure.
void *QvReservePages(size_t length);
// 0, or -1 with errno set.
int QvUnmapPages(void *address, size_t length);
int QvProtectPages(void *address, size_t length, int access);
// Asks for transparent huge pages over [address, address + length), whole
// pages of the system's kind; a refusal changes nothing.
void QvAdviseHugePages(void *address, size_t length);
// The size of a page of memory (4096 when the system does not say).
long QvPageSize();

// The file behind a shared mapping: sized (0 or -1 with errno set) and
// closed once unmapped (0 or -1).
int QvSizeMappedFile(int fd, long bytes);
int QvCloseMappedFile(int fd);

// Lets the C library's heap keep blocks of up to `block_bytes` that were
// given back, up to `kept_bytes` in all, for the next requests, instead of
// returning their pages to the system (and faulting fresh zeroed pages in
// again); larger blocks are still mapped and unmapped on their own.
void QvKeepFreedHeapBlocks(size_t block_bytes, size_t kept_bytes);
// The usable bytes of a block of the C library's heap (0 for null).
size_t QvHeapBlockBytes(void *block);
// The bytes of the C library's heap handed out and not given back.
long QvHeapBytesInUse();
