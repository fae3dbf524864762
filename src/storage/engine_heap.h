// The engine heap class and allocation recording: the plain heap entry
// points of the front end, CQvLocalHeap (two fixed pools, 4088-byte blocks
// cut from chunks, memory-mapped temporary files for very large blocks),
// and the recording interface over two address maps.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

struct S_newio_stream;

// The record of one block.
class CQvMallocInfo {
  public:
    CQvMallocInfo() = default;
    CQvMallocInfo(uintptr_t a, size_t s, uintptr_t t) : address(a), size(s), tag(t) {}
    CQvMallocInfo(const CQvMallocInfo &) = default;
    CQvMallocInfo &operator=(const CQvMallocInfo &) = default;
    virtual ~CQvMallocInfo() = default;

    uintptr_t address = 0;  // the block's address
    size_t size = 0;        // the size asked for
    uintptr_t tag = 0;      // chunk blocks: the serial; mapped blocks: the temp-file record
};

// An address map of recorded blocks.
class CQvMapPtrToMallocInfo {
  public:
    CQvMapPtrToMallocInfo() { Init(); }
    explicit CQvMapPtrToMallocInfo(const char *name) : name(name ? name : "") { Init(); }
    virtual ~CQvMapPtrToMallocInfo() = default;

    void Init();
    long EraseAll();
    long TraceAllEntries(long limit);
    long TraceNewEntries(long limit);

    std::map<uintptr_t, CQvMallocInfo> entries;  // block address -> record
    int state = 0;                               // 0 off, 1 recording, 2 cleared
    long serial = 0;                             // last serial given out
    std::string name;
};

// The temporary file of a mapped block.
struct qv_temp_file {
    int fd;            // the open file (mkstemp)
    std::string path;  // removed when the block is unmapped
};

class CQvLocalHeap : public CQvMapPtrToMallocInfo {
  public:
    static constexpr size_t chunk_bytes = 523264;  // 128 blocks of 4088
    static constexpr int pool_blocks = 64;

    CQvLocalHeap();
    ~CQvLocalHeap() override;
    CQvLocalHeap(const CQvLocalHeap &) = delete;
    CQvLocalHeap &operator=(const CQvLocalHeap &) = delete;

    void *QvMalloc(size_t size);
    int QvFree(void *address);
    void *QvRealloc(void *address, size_t size);
    void *MallocBucketBlock();
    int FreeBucketBlock(void *address);
    void *MallocStandardBlock();
    int FreeStandardBlock(void *address);
    void *MMap(size_t size);
    int MUnMap(const CQvMallocInfo &info);

    std::deque<uintptr_t> chunks;            // chunks taken from the run-time heap
    std::deque<CQvMallocInfo> free_list;     // free 4088-byte chunk blocks
    size_t large_threshold = 2147483647;     // larger sizes are mapped to a file
    size_t direct_low = 0, direct_high = 0;  // sizes served by QvHeapAlloc(direct_high)
    size_t bucket_size = 3328, standard_size = 4088;

    struct pool {
        char *first = nullptr;          // address of the first block
        char *last = nullptr;           // address of the last block
        unsigned char *inuse = nullptr; // 64 in-use bytes
        char *memory = nullptr;         // 64 blocks
        size_t block = 0;
    } bucket_pool, standard_pool;

  private:
    void *pool_take(pool &p);
    int pool_release(pool &p, void *address);
    static bool in_pool(const pool &p, const void *address);
};

// The two process-wide instances.
CQvLocalHeap &engine_heap();
CQvMapPtrToMallocInfo &runtime_heap_map();

extern "C" {
// ---- the plain heap ----
S_EXPORT void *QvMalloc(size_t size);
// Releases a block of QvMalloc/QvRealloc: 1; an address it did not give
// out is reported and left alone: 0.
S_EXPORT int QvFree(void *address);
S_EXPORT void *QvRealloc(void *address, size_t size);
// Bytes of heap in use (the increment is ignored).
S_EXPORT long QvSbrk(long increment);
S_EXPORT long NTHeapUsedSize(void);

// ---- allocation recording (heap nonzero: the engine heap's map) ----
S_EXPORT int QvStartRecordingMalloc(int heap);
S_EXPORT int QvStopRecordingMalloc(int heap);
S_EXPORT int QvClearRecordedMalloc(int heap);
S_EXPORT int QvIsRecordingMalloc(int heap);
S_EXPORT long QvMallocInfo(int operation, int heap, long limit);
S_EXPORT int QvTraceMalloc(void);
S_EXPORT int QvTraceNewMalloc(void);
S_EXPORT int QvTraceLocalHeapMalloc(void);
S_EXPORT int QvTraceLocalHeapNewMalloc(void);
S_EXPORT int QvShowMemoryLeak(void);
}
