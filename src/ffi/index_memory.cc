// The shared index memory, its bump allocator and the storage stack.
#include "ffi/index_memory.h"
#include "ffi/ffi_state.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/line_output.h"
#include "platform/platform.h"
#include "io/io.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

int32_t double_index_of(const void *p);

constexpr size_t reservation_bytes = size_t{256} << 20;
// B sits 252 bytes into the mapping: B + 4 (item 1) is 8-byte aligned and the
// reserved words at items -31 to -11 lie inside the mapping.
constexpr size_t origin_offset = 252;
// The first byte the allocator hands out: after control word 10.
constexpr size_t first_free = origin_offset + 44;

char *&mapping() { return ffi_st().index_mapping; }
char *&origin() { return ffi_st().index_origin; }  // B

// Storage-frame liveness tag: an 8-byte nonce in S_alloc storage of the
// frame.  The frame has been cleared once the address is no longer storage
// or holds another value.
using frame_tag = index_frame_tag;
using allocation = index_allocation;
using record_info = index_record_info;

constexpr size_t npos = static_cast<size_t>(-1);

size_t &bump() { return ffi_st().index_bump; }
std::vector<allocation> &allocations() { return ffi_st().index_allocations; }
std::vector<record_info> &records() { return ffi_st().index_records; }
std::vector<frame_tag> &tags_in_use() { return ffi_st().index_tags_in_use; }
bool &initialised() { return ffi_st().index_initialised; }
std::mt19937_64 &nonce_source() { return ffi_st().index_nonce_source; }

void reserve() {
    if (mapping()) return;
    // Reserved without swap held for it, then opened for reading and writing:
    // pages are made as they are first touched.
    void *p = QvReservePages(reservation_bytes);
    if (!p || QvProtectPages(p, reservation_bytes, QV_PAGES_READ | QV_PAGES_WRITE) != 0)
        s_terminate("cannot reserve the shared index memory");
    mapping() = static_cast<char *>(p);
    origin() = mapping() + origin_offset;
    bump() = first_free;
}

int32_t &word(int32_t k) { return *reinterpret_cast<int32_t *>(origin() + 4 * static_cast<long>(k)); }

bool tag_alive(const frame_tag &t) {
    return !t.where || (is_storage_address(t.where) && *t.where == t.nonce);
}

frame_tag current_tag() {
    evaluator_record *ev = S_evaluator;
    long frame = ev ? ev->alloc_frame : CONSTANT_FRAME;
    if (frame < 1) return {frame, nullptr, 0};  // session, constant and database frames
    for (auto &t : tags_in_use())
        if (t.frame == frame && tag_alive(t)) return t;
    frame_tag t{frame, static_cast<uint64_t *>(S_alloc(1, 8, ev)), nonce_source()() | 1};
    *t.where = t.nonce;
    tags_in_use().push_back(t);
    return t;
}

allocation *find_allocation(size_t begin) {
    auto it = std::lower_bound(allocations().begin(), allocations().end(), begin,
                               [](const allocation &a, size_t b) { return a.begin < b; });
    return it != allocations().end() && it->begin == begin ? &*it : nullptr;
}

bool allocation_alive(size_t begin) {
    const allocation *a = find_allocation(begin);
    return a && tag_alive(a->tag);
}

// Gives back the space of released and dead allocations at the top.
void reclaim() {
    while (!allocations().empty() && (allocations().back().released || !tag_alive(allocations().back().tag))) {
        bump() = allocations().back().begin;
        allocations().pop_back();
    }
}

[[noreturn]] void corrupted(const char *line) {
    rtl_line(2, line, static_cast<long>(std::strlen(line)));
    s_terminate("serious problem in SV2 code");
}

// Takes the records of cleared frames out of the chain.
void prune() {
    // Only a cleared frame can end records: look at the few tags first.
    if (std::all_of(tags_in_use().begin(), tags_in_use().end(), tag_alive)) return;
    std::vector<record_info> kept;
    for (auto &r : records()) {
        if (allocation_alive(r.alloc_begin)) {
            kept.push_back(r);
            continue;
        }
        word(1)--;
    }
    records() = std::move(kept);
    // Relink the chain over the records that stay.
    int32_t link = 0;
    for (auto &r : records()) {
        word(r.item) = link;
        link = r.item;
    }
    word(3) = link;
    reclaim();
    std::erase_if(tags_in_use(), [](const frame_tag &t) { return !tag_alive(t); });
}

void ensure_init() {
    if (!initialised()) {
        int32_t flag = 1;
        const int32_t unused = 0;
        j0tk00_(&flag, &unused, &unused);
    }
}

void check_guard() {
    if (word(2) != 0) corrupted("S terminating: stack overwritten");
}

long item_bytes(int32_t mode) { return mode == 4 ? 8 : mode == 5 ? 1 : 4; }

void release_allocation(size_t begin) {
    if (allocation *a = find_allocation(begin)) a->released = true;
}

}  // namespace

int32_t *item_address(int32_t k) {
    reserve();
    return reinterpret_cast<int32_t *>(origin() + 4 * static_cast<long>(k));
}

double *double_address(int32_t d) {
    reserve();
    return reinterpret_cast<double *>(origin() - 4 + 8 * static_cast<long>(d));
}

char *char_address(int32_t c) {
    reserve();
    return origin() - 29 + static_cast<long>(c);
}

size_t char_bytes_left(int32_t c) {
    const char *a = char_address(c);
    if (a < mapping() || a >= mapping() + reservation_bytes) return 0;
    return static_cast<size_t>(mapping() + reservation_bytes - a);
}

namespace {
long offset_of(const void *p) {
    reserve();
    const char *a = static_cast<const char *>(p);
    if (a < mapping() || a >= mapping() + reservation_bytes)
        s_error(S_evaluator, "address outside the shared index memory given to compiled code");
    return a - (origin() + 4);
}
// Arithmetic shift: rounds toward minus infinity.
int32_t floor_div(long a, long b) { return static_cast<int32_t>(a >= 0 ? a / b : -((-a + b - 1) / b)); }
}  // namespace

int32_t item_index_of(const void *p) { return floor_div(offset_of(p), 4) + 1; }
namespace {
int32_t double_index_of(const void *p) { return floor_div(offset_of(p), 8) + 1; }
}  // namespace
int32_t char_index_of(const void *p) { return static_cast<int32_t>(offset_of(p) + 4 + 29); }

int32_t storage_stack_word(int i) {
    reserve();
    return word(i);
}

void storage_stack_reset() {
    reserve();
    records().clear();
    allocations().clear();
    tags_in_use().clear();
    std::memset(mapping() + first_free, 0, bump() - first_free);
    bump() = first_free;
    initialised() = false;
    int32_t flag = 1;
    const int32_t unused = 0;
    j0tk00_(&flag, &unused, &unused);
}

extern "C" {

void j0tk00_(int32_t *flag, const int32_t *, const int32_t *) {
    *flag = 0;
    reserve();
    if (initialised()) return;
    initialised() = true;
    static const int32_t initial[10] = {0, 0, 0, 0, 0, 2, 2, 1, 2, 2};
    for (int i = 1; i <= 10; i++) word(i) = initial[i - 1];
    for (int i = -31; i <= -11; i++) word(i) = i == -31 ? 1 : 0;
}

int32_t chpget_(const int32_t *n, const int32_t *mode) {
    reserve();
    if (*mode < 1 || *mode > 5) {
        S_newio_fprintf(S_newio_stderr, "Error:  Unexpected type in chpget (%d)\n", *mode);
        zzabt_();
    }
    reclaim();
    size_t bytes = static_cast<size_t>(std::max(*n, 0)) * static_cast<size_t>(item_bytes(*mode));
    size_t begin = bump();
    if (*n < 0 || bytes > reservation_bytes - begin - 8) {
        S_newio_fprintf(S_newio_stderr, "Error:  Request for memory (%ld items) denied\n", long{*n});
        zzabt_();
    }
    size_t end = begin + ((bytes + 7) & ~size_t{7});
    std::memset(mapping() + begin, 0, end - begin);
    allocations().push_back({begin, end, current_tag(), false});
    bump() = end;
    char *p = mapping() + begin;
    switch (*mode) {
    case 4: return double_index_of(p);
    case 5: return char_index_of(p);
    default: return item_index_of(p);
    }
}

void chprel_(const int32_t *, const int32_t *) {}

int32_t heapgt_(const int32_t *n, const int32_t *mode) {
    if (*mode < 1 || *mode > 5) rtl_abort("Error: heapgt: Invalid mode in heap allocation");
    if (*n < 1) rtl_abort("Error: heapgt: <=0 items requested");
    return chpget_(n, mode);
}

void heaprl_(const int32_t *index, const int32_t *mode) {
    if (*mode < 1 || *mode > 5) rtl_abort("Error: heaprl: invalid mode in heap release");
    if (*index == 0) rtl_abort("Error: heaprl: invalid pointer in heap release");
    chprel_(index, mode);
}

int32_t jstkgt_(const int32_t *n, const int32_t *mode) {
    ensure_init();
    check_guard();
    if (*n < 1) rtl_abort("Error: jstkgt: must allocate >0 items");
    if (*mode < 1 || *mode > 5) rtl_abort("Error: jstkgt: bad mode");
    prune();
    int32_t result;
    record_info info{};
    if (*mode == 5) {
        const int32_t two = 2, integer = 2;
        int32_t record = heapgt_(&two, &integer);
        info = {record, static_cast<size_t>(reinterpret_cast<char *>(item_address(record)) - mapping()), 0};
        word(record) = word(3);
        word(3) = record;
        result = heapgt_(n, mode);
        info.chars_begin = static_cast<size_t>(char_address(result) - mapping());
        word(record + 1) = result;
    } else {
        if (*n > INT32_MAX - 4) {
            S_newio_fprintf(S_newio_stderr, "Error:  Request for memory (%ld items) denied\n", long{*n});
            zzabt_();
        }
        int32_t link = word(3);
        int32_t total = *n + 4;
        int32_t index = heapgt_(&total, mode);
        result = index + 4;
        int32_t item = *mode == 4 ? 2 * index - 1 : index;
        info = {item, static_cast<size_t>(reinterpret_cast<char *>(item_address(item)) - mapping()), npos};
        word(3) = item;
        word(item) = link;
        word(item + 1) = *mode;
    }
    records().push_back(info);
    word(1)++;
    return result;
}

int32_t jstkrl_(const int32_t *k) {
    ensure_init();
    check_guard();
    prune();
    if (*k > word(1)) rtl_abort("Error: jstkrl: tried to release too many items");
    if (*k < 0) rtl_abort("Error: jstkrl: tried to release <0 items");
    for (int32_t j = 0; j < *k; j++) {
        int32_t record = word(3);
        if (record == 0 || records().empty() || records().back().item != record)
            corrupted("S terminating: stack chain broken");
        word(3) = word(record);
        int32_t second = word(record + 1);
        if (second >= 1 && second <= 4) {
            heaprl_(&record, &second);
        } else {
            const int32_t chars = 5, integer = 2;
            heaprl_(&second, &chars);
            heaprl_(&record, &integer);
            release_allocation(records().back().chars_begin);
        }
        release_allocation(records().back().alloc_begin);
        records().pop_back();
    }
    reclaim();
    word(1) -= *k;
    return word(1);
}

int32_t jstkst_(const int32_t *i) {
    ensure_init();
    prune();
    if (*i < 1 || *i > 4) rtl_abort("Error: jstkst: Unknown statistic");
    return word(*i);
}

void rcopy_(const int32_t *x, int32_t *y, const int32_t *n) {
    if (*n < 0) rtl_abort("Error: rcopy: no. of items < 0");
    for (int32_t j = 0; j < *n; j++) y[j] = x[j];
}

void rcopy8_(const double *x, double *y, const int32_t *n) {
    if (*n < 0) rtl_abort("Error: rcopy: no. of items < 0");
    // Bit for bit: a signalling NaN must not pass through a register.
    for (int32_t j = 0; j < *n; j++) std::memcpy(y + j, x + j, sizeof(double));
}

void pcopy_(const int32_t *from, const int32_t *to, const int32_t *n, const int32_t *mode) {
    if (*n < 0) rtl_abort("Error: pcopy: no. of items < 0");
    for (int32_t j = 0; j < *n; j++) {
        if (*mode == 5)
            *char_address(*to + j) = *char_address(*from + j);
        else if (*mode >= 1 && *mode <= 3)
            *item_address(*to + j) = *item_address(*from + j);
        else
            rtl_abort("Error: pcopy: bad mode in copy");
    }
}

void ifill_(const int32_t *value, int32_t *x, const int32_t *n) {
    if (*n < 0) rtl_abort("Error: ifill: no. of items < 0");
    for (int32_t j = 0; j < *n; j++) x[j] = *value;
}

void setna2_(void *x, const int32_t *mode) { set_na(x, *mode, S_evaluator); }

void jputch_(char *s, const int32_t *i, const char *c, size_t s_len, size_t) {
    if (*i >= 1 && static_cast<size_t>(*i) <= s_len) s[*i - 1] = c[0];
}

void jgetch_(char *result, size_t result_len, const char *s, const int32_t *i, size_t s_len) {
    if (result_len < 1) return;
    result[0] = *i >= 1 && static_cast<size_t>(*i) <= s_len ? s[*i - 1] : ' ';
}

}  // extern "C"

void index_memory_unmap(char *mapping) {
    if (mapping) QvUnmapPages(mapping, reservation_bytes);
}
