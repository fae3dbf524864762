// The engine heap: the plain heap entry points (which keep a register of
// the blocks they gave out, so that a foreign address is reported rather
// than freed), CQvLocalHeap, and the recording interface.  Mapped blocks
// live in temporary files made with mkstemp and removed when unmapped.
#include "storage/engine_heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "core/core.h"
#include "platform/platform.h"

namespace {

// Blocks handed out by the plain heap entry points, with their sizes.
std::unordered_map<uintptr_t, size_t> &plain_blocks() {
    // Being local to the function, the map is built at the first call, so a block requested while
    // other files' globals are still being set up already finds it.
    static std::unordered_map<uintptr_t, size_t> blocks;
    return blocks;
}
// Guards plain_blocks(). It is not recursive, so code that holds it must not call QvMalloc, QvFree
// or QvRealloc.
std::mutex plain_lock;

// The text goes through "%s", so a percent sign in it is not read as a format. Without an
// evaluator, or during startup, the trace output takes it instead.
void report(const char *text) {
    if (S_evaluator && !in_startup()) s_warning(S_evaluator, "%s", text);
    else QvTrace0(text);
}

uintptr_t key_of(const void *p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

// ---- the maps ----

void CQvMapPtrToMallocInfo::Init() {
    state = 1;
    serial = 0;
}

// Drops the records and returns how many there were; no block is freed here.
long CQvMapPtrToMallocInfo::EraseAll() {
    long n = static_cast<long>(entries.size());
    entries.clear();
    serial = 0;
    return n;
}

long CQvMapPtrToMallocInfo::TraceAllEntries(long) { return 0; }

// The map is emptied after the walk, so the next call starts from what was recorded since this
// one.
long CQvMapPtrToMallocInfo::TraceNewEntries(long limit) {
    long r = TraceAllEntries(limit);
    EraseAll();
    return r;
}

// ---- the engine heap ----

CQvLocalHeap::CQvLocalHeap() {
    state = 0;  // serves nothing until recording is started
    // A failed allocation leaves a null pointer here; pool_take and in_pool test for it, so such a
    // pool just hands out nothing.
    for (pool *p : {&bucket_pool, &standard_pool}) {
        p->block = p == &bucket_pool ? bucket_size : standard_size;
        p->inuse = static_cast<unsigned char *>(QvHeapAlloc(pool_blocks));
        p->memory = static_cast<char *>(QvHeapAlloc(p->block * pool_blocks));
        if (p->inuse) std::memset(p->inuse, 0, pool_blocks);
        if (p->memory) {
            p->first = p->memory;
            // This is the start of the last block, not the end of the memory, which is why in_pool
            // adds one block to it.
            p->last = p->memory + p->block * (pool_blocks - 1);
        }
    }
}

CQvLocalHeap::~CQvLocalHeap() {
    // Mapped blocks still recorded are unmapped and their files removed.
    for (auto &kv : entries)
        if (kv.second.size > standard_size && kv.second.tag) MUnMap(kv.second);
    for (pool *p : {&bucket_pool, &standard_pool}) {
        QvHeapFree(p->inuse);
        QvHeapFree(p->memory);
    }
    // The slots on free_list are addresses inside these chunks and are not freed one by one.
    for (uintptr_t c : chunks) std::free(reinterpret_cast<void *>(c));
    chunks.clear();
    free_list.clear();
}

bool CQvLocalHeap::in_pool(const pool &p, const void *address) {
    const char *a = static_cast<const char *>(address);
    return p.memory && a >= p.first && a < p.last + p.block;
}

// First fit by a linear scan. Null means the pool is full or was never set up, and QvMalloc then
// tries its other sources.
void *CQvLocalHeap::pool_take(pool &p) {
    if (!p.memory || !p.inuse) return nullptr;
    for (int i = 0; i < pool_blocks; i++)
        if (!p.inuse[i]) {
            p.inuse[i] = 1;
            return p.memory + p.block * i;
        }
    return nullptr;
}

int CQvLocalHeap::pool_release(pool &p, void *address) {
    if (!in_pool(p, address)) return 0;
    // The division rounds down, so an address inside a block also finds its index: with blocks of
    // 100 bytes, offset 250 gives 2.
    size_t i = static_cast<size_t>(static_cast<char *>(address) - p.memory) / p.block;
    p.inuse[i] = 0;
    return 1;
}

void *CQvLocalHeap::MallocBucketBlock() { return pool_take(bucket_pool); }
int CQvLocalHeap::FreeBucketBlock(void *a) { return pool_release(bucket_pool, a); }
void *CQvLocalHeap::MallocStandardBlock() { return pool_take(standard_pool); }
int CQvLocalHeap::FreeStandardBlock(void *a) { return pool_release(standard_pool, a); }

// Tries the pools on an exact size match, then goes by range: 3000 to 4088 takes a chunk slot,
// above large_threshold a mapped file, direct_low to direct_high the process heap. Any other size
// gives null. A pool size whose pool is full goes through the same ranges.
void *CQvLocalHeap::QvMalloc(size_t size) {
    if (state != 1) return nullptr;
    void *block = nullptr;
    if (size == bucket_size) block = MallocBucketBlock();
    else if (size == standard_size) block = MallocStandardBlock();
    if (block) return block;
    if (size < 3000 || size > 4088) {
        if (size > large_threshold) return MMap(size);
        // Every direct block has direct_high bytes, whatever was asked. It gets no entry, so
        // QvFree finds it in neither the pools nor the map and passes it to QvHeapFree.
        if (size >= direct_low && size <= direct_high) return QvHeapAlloc(direct_high);
        return nullptr;
    }
    CQvMallocInfo info;
    if (free_list.empty()) {
        char *chunk = static_cast<char *>(std::malloc(chunk_bytes));
        if (!chunk) return nullptr;
        chunks.push_back(key_of(chunk));
        // Slot 0 serves the present request and slots 1 to 127 join the free list. chunk_bytes
        // must therefore cover 128 * 4088 = 523264 bytes.
        for (int i = 1; i < 128; i++)
            free_list.emplace_back(key_of(chunk + 4088 * static_cast<size_t>(i)), 4088, 0);
        info = CQvMallocInfo(key_of(chunk), 4088, 0);
    } else {
        info = free_list.front();
        free_list.pop_front();
    }
    serial++;
    // The size asked for is recorded, not the 4088 of the slot: for 3500 the entry says 3500, and
    // QvRealloc copies by it. The tag is the serial number here, but a qv_temp_file pointer for
    // mapped blocks.
    entries[info.address] = CQvMallocInfo(info.address, size, static_cast<uintptr_t>(serial));
    return reinterpret_cast<void *>(info.address);
}

int CQvLocalHeap::QvFree(void *address) {
    if (state != 1) return 0;
    // The pools come first because their blocks have no entry and are known by address range
    // alone.
    if (FreeBucketBlock(address) || FreeStandardBlock(address)) return 1;
    auto it = entries.find(key_of(address));
    if (it == entries.end()) {
        if (QvHeapFree(address)) return 1;
        char text[96];
        std::snprintf(text, sizeof text, "CQvLocalHeap::QvFree: unknown address %p\n", address);
        QvTrace0(text);
        return 0;
    }
    CQvMallocInfo info = it->second;
    // The recorded size tells the two kinds apart: above 4088 the block is a mapping, otherwise a
    // slot that goes to the back of the list for reuse.
    if (info.size > 4088) MUnMap(info);
    else free_list.emplace_back(info.address, info.size, info.tag);
    entries.erase(key_of(address));
    return 1;
}

void *CQvLocalHeap::QvRealloc(void *address, size_t size) {
    if (state != 1) return nullptr;
    size_t old_size = 0;
    auto it = entries.find(key_of(address));
    if (it != entries.end()) old_size = it->second.size;
    else if (in_pool(bucket_pool, address)) old_size = bucket_size;
    else if (in_pool(standard_pool, address)) old_size = standard_size;
    else return QvHeapReAlloc(address, size);
    // Small requests are raised to 3000 so that they reach the slot range instead of being
    // refused: 100 becomes 3000, and 3000 is what gets recorded. If this fails, the old block is
    // untouched and still valid.
    void *block = QvMalloc(size > 3000 ? size : 3000);
    if (!block) return nullptr;
    // Copies the smaller of the two sizes: going from 3500 to 3200 copies 3200 bytes.
    std::memcpy(block, address, old_size < size ? old_size : size);
    QvFree(address);
    return block;
}

void *CQvLocalHeap::MMap(size_t size) {
    const char *home = std::getenv("HOME");
    char *path = nullptr;
    int fd = QvMakeTempFile(home && *home ? home : nullptr, "__mmap", &path);
    if (fd < 0) s_error(S_evaluator, "Cannot create temporary file");
    // The file needs its full length before it is mapped, since touching pages past the end of a
    // file faults.
    if (QvSizeMappedFile(fd, static_cast<long>(size)) != 0) {
        s_warning(S_evaluator, "Cannot open temporary file %s", path);
        QvCloseMappedFile(fd);
        QvUnlink(path);
        std::free(path);
        return nullptr;
    }
    void *address = QvMapFile(nullptr, size, QV_PAGES_READ | QV_PAGES_WRITE, true, fd, 0);
    if (!address) {
        QvCloseMappedFile(fd);
        QvUnlink(path);
        std::free(path);
        return nullptr;
    }
    // The descriptor and path live on in this record, which MUnMap needs to close and remove the
    // file. Its address travels as the entry's tag.
    auto *file = new qv_temp_file{fd, path};
    std::free(path);
    entries[key_of(address)] = CQvMallocInfo(key_of(address), size, key_of(file));
    return address;
}

// Leaves the entry in place for the caller to erase; the destructor calls this while iterating
// over entries, which an erase here would upset.
int CQvLocalHeap::MUnMap(const CQvMallocInfo &info) {
    auto *file = reinterpret_cast<qv_temp_file *>(info.tag);
    if (!file) {
        s_warning(S_evaluator, "Internal error in CQvLocalHeap::MUnMap(): pFilePath==NULL\n");
        return 0;
    }
    if (file->fd < 0) {
        s_warning(S_evaluator, "Internal error in CQvLocalHeap::MUnMap()\n");
        return 0;
    }
    QvUnmapPages(reinterpret_cast<void *>(info.address), info.size);
    // A failed close only warns: the file is still removed and the record deleted.
    if (QvCloseMappedFile(file->fd) != 0) s_warning(S_evaluator, "Cannot close temporary file %s", file->path.c_str());
    QvUnlink(file->path.c_str());
    delete file;
    return 1;
}

CQvLocalHeap &engine_heap() {
    static CQvLocalHeap heap;
    return heap;
}

CQvMapPtrToMallocInfo &runtime_heap_map() {
    static CQvMapPtrToMallocInfo map;
    return map;
}

namespace {
// Both instances exist from load to unload.
[[maybe_unused]] const bool instances_made = (engine_heap(), runtime_heap_map(), true);

// Nonzero selects the engine heap, seen through its base class, and zero the runtime map.
CQvMapPtrToMallocInfo &selected(int heap) {
    if (heap) return engine_heap();
    return runtime_heap_map();
}
}  // namespace

// ---- plain heap ----

extern "C" {

void *QvMalloc(size_t size) {
    // Zero bytes become one, so null can only mean failure; the register still notes the size as
    // 0.
    void *p = std::malloc(size ? size : 1);
    if (p) {
        std::lock_guard<std::mutex> hold(plain_lock);
        plain_blocks()[key_of(p)] = size;
    }
    return p;
}

int QvFree(void *address) {
    if (!address) return 0;
    {
        std::lock_guard<std::mutex> hold(plain_lock);
        auto it = plain_blocks().find(key_of(address));
        if (it != plain_blocks().end()) {
            // Entry and block go under one hold of the lock, so an entry made for a later block at
            // the same address cannot be the one erased.
            plain_blocks().erase(it);
            std::free(address);
            return 1;
        }
    }
    // The lock is released by now, so a report that itself allocates through QvMalloc would not
    // deadlock.
    char text[96];
    std::snprintf(text, sizeof text, "QvFree: %p was not allocated by QvMalloc; not freed", address);
    report(text);
    return 0;
}

void *QvRealloc(void *address, size_t size) {
    // Must come before the lock is taken, as QvMalloc takes it too.
    if (!address) return QvMalloc(size);
    std::lock_guard<std::mutex> hold(plain_lock);
    auto it = plain_blocks().find(key_of(address));
    if (it == plain_blocks().end()) return nullptr;  // not one of ours: left alone
    void *p = std::realloc(address, size ? size : 1);
    // On failure realloc keeps the old block, and its entry stays as well.
    if (!p) return nullptr;
    plain_blocks().erase(it);
    plain_blocks()[key_of(p)] = size;
    return p;
}

long NTHeapUsedSize(void) {
    return QvHeapBytesInUse();
}

// The argument is ignored. A result of -1 from QvHeapUsedSize falls back to the count of bytes in
// use.
long QvSbrk(long) {
    long used = QvHeapUsedSize();
    return used == -1 ? NTHeapUsedSize() : used;
}

// ---- recording ----

int QvStartRecordingMalloc(int heap) {
    CQvMapPtrToMallocInfo &m = selected(heap);
    int old = m.state;
    m.state = 1;
    return old;
}

// Returns the previous state. For the engine heap this also stops service: its QvMalloc then gives
// null and its QvFree returns 0 until recording starts again.
int QvStopRecordingMalloc(int heap) {
    CQvMapPtrToMallocInfo &m = selected(heap);
    int old = m.state;
    m.state = 0;
    return old;
}

// The runtime map is emptied whichever heap is named, and the state returned and set to 2 is the
// runtime map's.
int QvClearRecordedMalloc(int heap) {
    CQvMapPtrToMallocInfo &rt = runtime_heap_map();
    int old = rt.state;
    selected(heap).EraseAll();
    rt.EraseAll();
    rt.state = 2;
    return old;
}

int QvIsRecordingMalloc(int heap) { return selected(heap).state == 1 ? 1 : 0; }

long QvMallocInfo(int operation, int heap, long limit) {
    CQvMapPtrToMallocInfo &m = selected(heap);
    switch (operation) {
    case 1: return QvStartRecordingMalloc(heap);
    case 2: return QvStopRecordingMalloc(heap);
    case 3: {
        // Unlike QvClearRecordedMalloc, this touches the selected map alone. State 2 counts as not
        // recording, since QvIsRecordingMalloc tests for 1.
        int old = m.state;
        m.EraseAll();
        m.state = 2;
        return old;
    }
    case 4: return QvIsRecordingMalloc(heap);
    case 5: return m.TraceAllEntries(limit);
    // Any operation outside 1 to 5 lands here and empties the map.
    default: return m.TraceNewEntries(limit);
    }
}

int QvTraceMalloc(void) {
    runtime_heap_map().TraceAllEntries(2147483647L);
    return 0;
}

int QvTraceNewMalloc(void) {
    runtime_heap_map().TraceNewEntries(2147483647L);
    return 0;
}

int QvTraceLocalHeapMalloc(void) {
    engine_heap().TraceAllEntries(2147483647L);
    return 0;
}

int QvTraceLocalHeapNewMalloc(void) {
    engine_heap().TraceNewEntries(2147483647L);
    return 0;
}

int QvShowMemoryLeak(void) {
    engine_heap().TraceNewEntries(2147483647L);
    runtime_heap_map().TraceNewEntries(2147483647L);
    return 0;
}

}  // extern "C"
