// The long-lived heap (S_ok_malloc and its siblings, which never return a
// null pointer), the memory-check log lines of the storage layer, the arena
// and bucket tallies, heap growth, the memory-limit dialogue and the storage
// reports S_storage, DST and DST_ALL.
#include "storage/alloc.h"


#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/evaluator.h"
#include "core/core.h"
#include "platform/platform.h"
#include "storage/check.h"
#include "storage/names.h"
#include "storage/storage_state.h"


namespace {

// Bytes of the blocks this heap has handed out and not taken back (their
// usable sizes): arenas, buckets and the engine's long-lived tables.  Kept
// as a running count, since asking the run-time library walks its free
// lists and grows slow on a fragmented heap.
std::atomic<long> in_use{0};

// The size comes from the block itself, so a block must be counted out before it is released. A
// null pointer is ignored, which lets raw_alloc pass a failed request straight through. Relaxed
// order is enough because the total guards no other data.
void count_block(void *p, bool taken) {
    if (!p) return;
    long n = static_cast<long>(QvHeapBlockBytes(p));
    in_use.fetch_add(taken ? n : -n, std::memory_order_relaxed);
}

// Growth since the first call, which fixes the base: if 5000 bytes are in use then, that call
// gives 0, and a later one with 7000 in use gives 2000. The result turns negative once more has
// been released than taken since the base was set.
long heap_top() {
    auto &st = storage_st();
    long used = in_use.load(std::memory_order_relaxed);
    if (st.heap_base < 0) st.heap_base = used;
    return used - st.heap_base;
}

// A label for log lines rather than a usable address: the base taken off is a byte count. Once the
// base is fixed the same block gives the same number, so its free line can be matched to its
// calloc line.
unsigned long position(const void *p) {
    auto &st = storage_st();
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)) -
           static_cast<unsigned long>(st.heap_base < 0 ? 0 : st.heap_base);
}

// Requests made without an evaluator are logged under frame 0.
long log_frame(evaluator_record *ev) { return ev ? ev->alloc_frame : 0; }

// The memory-check log, null when closed.  The watch bit is set exactly
// while it is open, so the common heap call reads no state.
std::FILE *open_check_log() {
    return s_switches.storage_watch & WATCH_CHECK_LOG ? storage_st().check_log : nullptr;
}

// True when the injected fault fires on this request.  The watch bit is
// set exactly while a countdown runs, so the common request reads no state.
bool injected_failure() {
    // With a countdown of 3, the first two requests bring it to 2 and 1 and go ahead, and the
    // third brings it to 0 and fails. The bit is then cleared, so one arming gives one failure.
    if (!(s_switches.storage_watch & WATCH_FAULTS)) return false;
    auto &st = storage_st();
    if (st.fail_countdown <= 0) return false;
    if (--st.fail_countdown != 0) return false;
    s_switches.storage_watch &= ~WATCH_FAULTS;
    return true;
}

// Large blocks ask for transparent huge pages (where the system gives them
// on request): a fresh result of many megabytes then faults in 2 MB pieces
// instead of 4 KB pages.  Only the whole 2 MB pages inside the block.
constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;
// 8 MB. A block of this size holds at least three whole 2 MB pages however badly it is aligned, so
// the advice is worth a call.
constexpr size_t HUGE_PAGE_MIN_BLOCK = 4 * HUGE_PAGE_BYTES;

void advise_huge_pages(void *p, size_t bytes) {
    auto start = reinterpret_cast<uintptr_t>(p);
    // The start is rounded up and the end down, which the mask can do because the page size is a
    // power of two. A block of 8 MB starting at 3 MB ends at 11 MB, so the range from 4 MB to 10
    // MB is advised.
    uintptr_t lo = (start + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
    uintptr_t hi = (start + bytes) & ~(HUGE_PAGE_BYTES - 1);
    // Without a whole page inside, hi may lie below lo and the unsigned difference would wrap to a
    // huge length.
    if (hi > lo) QvAdviseHugePages(reinterpret_cast<void *>(lo), hi - lo);
}

// Returns null on failure, real or injected, and leaves raising the error to the caller. The
// injected fault is tried first, so a failing request takes nothing from the run-time library and
// leaves the count alone.
void *raw_alloc(size_t bytes, bool zero) {
    if (injected_failure()) return nullptr;
    void *p = zero ? std::calloc(1, bytes) : std::malloc(bytes);
    if (p && bytes >= HUGE_PAGE_MIN_BLOCK) advise_huge_pages(p, bytes);
    count_block(p, true);
    return p;
}

// Falls back to the process's own stderr when the evaluator is missing or has no stream. The text
// goes in as an argument of "%s", so a percent sign in it is not read as a format.
void error_output(evaluator_record *ev, const char *text) {
    if (ev && ev->stderr_stream)
        s_diagnostic(ev, "%s", text);
    else
        std::fputs(text, stderr);
}

// The position in the table is the arena's why code, so the order of the names must follow the
// codes 0 to 3. DST_ALL relies on the "unknown" answer to list an arena with a bad code.
const char *why_name(int32_t why) {
    static const char *const names[] = {"unset", "standard", "atomic", "recursive"};
    return why >= 0 && why <= 3 ? names[why] : "unknown";
}

// Negative frames stand for database slots, counted from -1 downwards: frame -1 is slot 0, frame
// -3 is slot 2. Frames from 0 up keep their number.
long slot_index(long frame) { return frame >= 0 ? frame : -frame - 1; }

}  // namespace

// Being declared noreturn, it lets the callers use the pointer after their null test without a
// further branch.
[[noreturn]] void no_memory(evaluator_record *ev) {
    s_error(ev, "Unable to obtain requested dynamic memory");
}

// ---- the memory-check log --------------------------------------------------

void set_mem_check_log(std::FILE *log) {
    auto &st = storage_st();
    st.check_log = log;
    // The bit and the pointer must change together, since open_check_log tests the bit first and
    // then hands out the pointer. Passing null stops the logging but does not close the stream,
    // which stays the caller's business.
    s_switches.storage_watch = log ? s_switches.storage_watch | WATCH_CHECK_LOG : s_switches.storage_watch & ~WATCH_CHECK_LOG;
}
std::FILE *mem_check_log() { return storage_st().check_log; }

// Tests the stream pointer itself, not the watch bit, and adds the newline, so the text should
// come without one.
void memcat(const char *text) {
    auto &st = storage_st();
    if (st.check_log) std::fprintf(st.check_log, "%s\n", text);
}

// No memory moves here. An arena passing from one frame to another is written as a free and a
// calloc at the same position, so a reader of the log who pairs the two kinds of line sees the
// block change its frame.
void s_log_move_block(const S_arena *a, evaluator_record *ev) {
    auto &st = storage_st();
    if (!st.check_log) return;
    // The data size plus the arena header, as the two are counted together as one block.
    unsigned long bytes = static_cast<unsigned long>(a->size + sizeof(S_arena));
    // While a frame is being popped, the block leaves that frame; a popping_frame of 0 means none
    // is, and the allocation frame is logged as the one left.
    long leaving = ev->popping_frame ? ev->popping_frame : ev->alloc_frame;
    std::fprintf(st.check_log, "#~move_block (simulated by next 2 lines)\n");
    std::fprintf(st.check_log, "#~S_ok_free %ld %lu %lu\n", leaving,
                 static_cast<unsigned long>(heap_top()), position(a));
    std::fprintf(st.check_log, "#~S_ok_calloc %ld %lu %lu %lu %lu %lu\n", ev->alloc_frame,
                 static_cast<unsigned long>(heap_top()), position(a), bytes, bytes, 1ul);
}

// Arms the fault for the n-th request from now; zero or a negative n disarms it. The countdown and
// the bit are set as a pair because injected_failure looks at the countdown only when the bit is
// on.
void s_heap_fail_after(long n) {
    auto &st = storage_st();
    st.fail_countdown = n > 0 ? n : 0;
    s_switches.storage_watch = n > 0 ? s_switches.storage_watch | WATCH_FAULTS : s_switches.storage_watch & ~WATCH_FAULTS;
}

// Lets allocation code outside this heap take part in the same countdown. Asking is not free of
// effect: a call uses up one step of it.
bool s_heap_request_fails() { return injected_failure(); }

// For memory that does not pass through count_block. The amount is signed, so a negative one takes
// bytes off the count again.
void s_heap_count_mapped(long bytes) { in_use.fetch_add(bytes, std::memory_order_relaxed); }

// Puts the limit back to 0, which check_memory_limit reads as "use the memory option", and drops a
// pending reload. The termination message must be made afresh too, as it quotes the old limit.
void mem_exceededCleanup() {
    auto &st = storage_st();
    st.memory_limit = 0;
    st.limit_message_made = false;
    s_switches.reload_requested = 0;
}

// ---- heap calls ------------------------------------------------------------

void *storage_heap_alloc(size_t bytes, bool zero, int reason, evaluator_record *ev) {
    // The library may answer a request for 0 bytes with null, which would be taken for a lack of
    // memory, so one byte is asked for. The log line still shows the size the caller gave.
    void *p = raw_alloc(bytes ? bytes : 1, zero);
    if (!p) no_memory(ev);
    if (std::FILE *log = open_check_log())
        std::fprintf(log, "#~S_ok_calloc %ld %lu %lu %lu %u %lu %d\n", log_frame(ev),
                     static_cast<unsigned long>(heap_top()), position(p),
                     static_cast<unsigned long>(bytes), 1u, static_cast<unsigned long>(bytes), reason);
    return p;
}

// The size argument is ignored; count_block asks for the block's usable size instead, the same
// measure that was added when it was taken. The log line comes before the count, so its heap
// figure still includes the block.
void storage_heap_free(void *block, size_t, int reason, evaluator_record *ev) {
    if (std::FILE *log = open_check_log())
        std::fprintf(log, "#~S_ok_free %ld %lu %lu %d\n", log_frame(ev),
                     static_cast<unsigned long>(heap_top()), position(block), reason);
    // Must stand before the free, since it reads the size from the live block.
    count_block(block, false);
    std::free(block);
}

extern "C" S_EXPORT void *S_ok_malloc(size_t bytes, evaluator_record *ev) {
    if (bytes == 0) {
        s_warning(ev, "Asked for 0 bytes: using 1");
        bytes = 1;
    }
    return storage_heap_alloc(bytes, false, HEAP_OTHER, ev);
}

extern "C" S_EXPORT void *S_ok_calloc(size_t count, size_t size, evaluator_record *ev) {
    if (count == 0) {
        s_warning(ev, "Asked for 0 items of size %ld: using 1", static_cast<long>(size));
        count = 1;
    }
    size_t bytes = 0;
    // A wrapped product would give a block far smaller than the caller believes. A count of 2^33
    // with a size of 2^31 makes 2^64, which wraps to 0, and is refused here as a lack of memory.
    if (__builtin_mul_overflow(count, size, &bytes)) no_memory(ev);
    // Goes to raw_alloc directly so that the log line can show count and size apart. A size of 0
    // gets no warning, but still yields one byte.
    void *p = raw_alloc(bytes ? bytes : 1, true);
    if (!p) no_memory(ev);
    if (std::FILE *log = open_check_log())
        std::fprintf(log, "#~S_ok_calloc %ld %lu %ld %lu %lu %lu %d\n", log_frame(ev),
                     static_cast<unsigned long>(heap_top()), static_cast<long>(position(p)),
                     static_cast<unsigned long>(bytes), static_cast<unsigned long>(count),
                     static_cast<unsigned long>(size), HEAP_OTHER);
    return p;
}

extern "C" S_EXPORT void *S_ok_realloc(void *block, size_t bytes, evaluator_record *ev) {
    // Stricter than the C realloc, which would take a null block as a plain allocation.
    if (!block) s_error(ev, "Tried to reallocate a null pointer");
    if (bytes == 0) {
        s_warning(ev, "Tried to reallocate 0 bytes: using 1");
        bytes = 1;
    }
    // The old position is written down first: the old block is gone after the realloc.
    char old_position[32] = "";
    if (open_check_log()) std::snprintf(old_position, sizeof old_position, "%lu", position(block));
    // Read before the realloc, after which the old block may no longer be looked at.
    long old_size = static_cast<long>(QvHeapBlockBytes(block));
    void *p = injected_failure() ? nullptr : std::realloc(block, bytes);
    if (!p) no_memory(ev);  // the old block stays valid
    // The old size is taken off only after success, so a failed request leaves the count matching
    // the block that is still held.
    in_use.fetch_sub(old_size, std::memory_order_relaxed);
    count_block(p, true);
    if (std::FILE *log = open_check_log())
        std::fprintf(log, "#~S_ok_realloc %ld %lu %lu %lu %s %d\n", log_frame(ev),
                     static_cast<unsigned long>(heap_top()), position(p),
                     static_cast<unsigned long>(bytes), old_position, HEAP_OTHER);
    return p;
}

extern "C" S_EXPORT void S_ok_free(void *block, evaluator_record *ev) {
    if (!block) s_error(ev, "Tried to free a null pointer");
    storage_heap_free(block, 0, HEAP_OTHER, ev);
}

// ---- tallies -----------------------------------------------------------------

void s_tally(bool alloc, size_t bytes) {
    auto &st = storage_st();
    if (!st.tallying) return;
    long s = static_cast<long>(bytes);
    // The totals written are those before this request is applied. Three allocations of 100 bytes
    // after a reset therefore log a current total of 0, 100 and 200.
    if (st.tally_log) {
        std::fprintf(st.tally_log, alloc ? "alloc %d %ld %ld %ld\n" : "free %d %ld %ld %ld\n", 1, s,
                     st.tally_current, st.tally_max);
        // Flushed line by line, so the log is complete up to the last request even if the process
        // dies.
        std::fflush(st.tally_log);
    }
    if (alloc) {
        st.tally_current += s;
        if (st.tally_current > st.tally_max) st.tally_max = st.tally_current;
    } else {
        st.tally_current -= s;
    }
}

extern "C" S_EXPORT void S_tle_mem_tally_reset(void) {
    auto &st = storage_st();
    st.tally_current = st.tally_max = 0;
    const char *name = std::getenv("S_MEM_TALLY_LOGFILE");
    // The log is opened once and stays open across later resets. If opening fails the pointer
    // stays null, so tallying goes on without a log and the next reset tries again.
    if (name && !st.tally_log) {
        st.tally_log = QvFopen(name, "w");
        if (st.tally_log)
            std::fprintf(stderr, "Starting to write mem.tally logfile %s\n", name);
        else
            std::fprintf(stderr, "Could not open mem.tally logfile %s for writing\n", name);
    }
    st.tallying = true;
    s_switches.storage_watch |= WATCH_TALLY;
}

// Tallying off again.  The session never asks for it; a test process that
// tallied once uses it so that later tests are not left on the tallied road.
void stop_tallying() {
    // The totals and the open log are kept, so S_tle_mem_tally_report still gives the last
    // figures.
    auto &st = storage_st();
    st.tallying = false;
    s_switches.storage_watch &= ~WATCH_TALLY;
}

// On entry count is the room in the caller's arrays, on return the number of entries there are,
// which is 2. With room for 1 just the first entry is written, and that is a constant 0; the tally
// itself is in the second.
extern "C" S_EXPORT void S_tle_mem_tally_report(long *current, long *maximum, int *count) {
    auto &st = storage_st();
    const long cur[2] = {0, st.tally_current}, max[2] = {0, st.tally_max};
    int n = *count < 2 ? *count : 2;
    for (int i = 0; i < n; i++) {
        current[i] = cur[i];
        maximum[i] = max[i];
    }
    *count = 2;
}

// ---- heap growth and the memory limit --------------------------------------------

extern "C" S_EXPORT void mem_size(int *out) {
    // Growth beyond INT_MAX, about 2.1 GB, is reported as INT_MAX instead of wrapping to a
    // negative number.
    long grown = heap_top();
    *out = grown > INT_MAX ? INT_MAX : static_cast<int>(grown);
}

extern "C" S_EXPORT int S_max_mem_size(int *out) {
    mem_size(out);
    return *out;
}

// Called once growth has passed the limit; it warns, may ask for a reload, and raises the limit.
// With a memory option of 1000000 the limit goes from 0 to 2000000, then 3000000 and so on; the
// ninth call sets 10000000 and the tenth ends the session, as 10 is more than 9.
extern "C" S_EXPORT long mem_exceeded(evaluator_record *ev) {
    auto &st = storage_st();
    long step = ev && ev->options ? ev->options->memory : 0;
    long limit = st.memory_limit;
    if (step > 0 && limit / step > 9) {
        // The text lives in the shared state and is formatted once, until mem_exceededCleanup
        // clears the flag.
        if (!st.limit_message_made) {
            std::snprintf(st.limit_message, sizeof st.limit_message,
                          "memory limit exceeded (more than %.2f megabytes)", limit / 1000000.0);
            st.limit_message_made = true;
        }
        s_terminate(st.limit_message);
    }
    double shown = (limit ? limit : step) / 1000000.0;
    // A reload or quit is already on its way, so the user is told but not asked again.
    if (s_switches.reload_requested || (ev && ev->quit_flag)) {
        std::fprintf(stderr, "Memory exceeds %.2f Mb\n", limit / 1000000.0);
    } else if (ev && ev->interactive) {
        std::fprintf(stderr, "Memory exceeds %.2f Mb; want to reload S?[yes|no|quit] ", shown);
        std::fflush(stderr);
        char answer[21] = {0};
        // End of input counts as an empty answer. That falls to the last branch like a plain
        // Return, so anything not starting with n or q asks for a reload.
        if (!std::fgets(answer, sizeof answer, stdin)) answer[0] = 0;
        if (answer[0] == 'N' || answer[0] == 'n') {
        } else if (answer[0] == 'Q' || answer[0] == 'q') {
            ev->quit_flag = 1;
        } else {
            s_switches.reload_requested = 1;
        }
    } else {
        std::fprintf(stderr, "Memory exceeds %.2f Mb; reloading ... ", shown);
        s_switches.reload_requested = 1;
    }
    // A limit of 0 means the option itself was the limit just passed, so the next one is twice the
    // option.
    st.memory_limit = limit ? limit + step : 2 * step;
    return st.memory_limit;
}

void check_memory_limit(evaluator_record *ev) {
    auto &st = storage_st();
    // Without an evaluator, or with an option of 0 or less, there is no limit.
    if (!ev || !ev->options || ev->options->memory <= 0) return;
    long limit = st.memory_limit ? st.memory_limit : ev->options->memory;
    if (heap_top() > limit) mem_exceeded(ev);
}

// ---- storage reports ------------------------------------------------------------

extern "C" S_EXPORT s_object *S_storage(s_object *, s_object *args, evaluator_record *ev) {
    if (s_check_level(ev) > 0) check_all_arenas("S_storage", ev);
    bool evaluation = true;
    // The first argument chooses the report: a leading 0 in a logical or integer vector selects
    // the database slots. A missing, empty or otherwise typed argument leaves the evaluation
    // frames selected.
    if (args && args->length > 0 && args->value.tree && args->value.tree[0]) {
        s_object *a = args->value.tree[0];
        if ((a->mode == S_MODE_LGL || a->mode == S_MODE_INT) && a->length > 0)
            evaluation = a->value.Long[0] != 0;
    }
    // The frames to report.
    long first, last;
    if (evaluation) {
        first = 0;
        last = current_frame_count(ev) - 1;
    } else {
        // With three slots m is 3, and the frames run from -3 to -1.
        long m = highest_db_slot() + 1;
        first = -m;
        last = -1;
    }
    auto frames_in_order = [&](auto &&visit) {
        if (evaluation) {
            for (long f = first; f <= last; f++) visit(f);
        } else {
            // Counts down from -1 so that the rows come out in rising slot order, 0, 1, 2. With no
            // slots first is 0 and the loop does not run.
            for (long f = -1; f >= first; f--) visit(f);
        }
    };
    // The chains are read in full before anything is allocated: the result
    // vectors themselves may land in a reported frame.
    struct arena_row {
        size_t size, used;
        uintptr_t location;
        long slot;
    };
    struct bucket_row {
        int32_t used, freed;
        long slot;
    };
    std::vector<arena_row> arenas;
    std::vector<bucket_row> buckets;
    frames_in_order([&](long f) {
        S_arena **h = frame_arena_head(f, ev);
        // The head may be missing for a frame, and the walk ends at the first record that does not
        // carry the arena type.
        for (S_arena *a = h ? *h : nullptr; a && a->Type == ARENA_TYPE; a = a->prev)
            arenas.push_back({a->size, arena_used(a), reinterpret_cast<uintptr_t>(arena_data(a)), slot_index(f)});
        header_bucket **b = frame_bucket_head(f, ev);
        for (header_bucket *k = b ? *b : nullptr; k; k = k->older)
            buckets.push_back({k->n_used, k->n_freed, slot_index(f)});
    });
    long n_arenas = static_cast<long>(arenas.size()), n_buckets = static_cast<long>(buckets.size());
    s_object *allocated = alcvec(S_MODE_INT, n_arenas, ev);
    s_object *used = alcvec(S_MODE_INT, n_arenas, ev);
    // Addresses do not fit 32-bit integers: locations are numeric.
    s_object *location = alcvec(S_MODE_DOUBLE, n_arenas, ev);
    s_object *frame = alcvec(S_MODE_INT, n_arenas, ev);
    s_object *headers = alcvec(S_MODE_INT, n_buckets, ev);
    s_object *freed = alcvec(S_MODE_INT, n_buckets, ev);
    s_object *frame_h = alcvec(S_MODE_INT, n_buckets, ev);
    // The result columns are 32-bit integers, so larger sizes are shown as the greatest such
    // value.
    auto clamp = [](size_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); };
    for (long i = 0; i < n_arenas; i++) {
        allocated->value.Long[i] = clamp(arenas[i].size);
        used->value.Long[i] = clamp(arenas[i].used);
        location->value.Double[i] = static_cast<double>(arenas[i].location);
        frame->value.Long[i] = static_cast<int32_t>(arenas[i].slot);
    }
    for (long j = 0; j < n_buckets; j++) {
        headers->value.Long[j] = buckets[j].used;
        freed->value.Long[j] = buckets[j].freed;
        frame_h->value.Long[j] = static_cast<int32_t>(buckets[j].slot);
    }
    s_object *result = alcvec(S_MODE_LIST, 7, ev);
    s_object *parts[7] = {allocated, used, location, frame, headers, freed, frame_h};
    const char *names[7] = {"allocated", "used", "location", "frame", "headers", "freed", "frame (h)"};
    for (int k = 0; k < 7; k++) {
        parts[k]->name = make_name(names[k], ev)->value.Char;
        result->value.tree[k] = parts[k];
    }
    return result;
}

extern "C" S_EXPORT void DST_ALL(long frame, long, evaluator_record *ev) {
    S_arena **h = frame_arena_head(frame, ev);
    long total = 0, number = 1;
    char line[200];
    for (S_arena *a = h ? *h : nullptr; a && a->Type == ARENA_TYPE; a = a->prev, number++) {
        int n = std::snprintf(line, sizeof line, "%ld. type: %s, count: %d, bytes: %ld", number,
                              why_name(a->why), a->refCount, static_cast<long>(arena_used(a)));
        // n is the length written so far, so each addition starts over the previous terminator.
        // The capacity is shown only when part of the arena is still unused.
        if (a->size > arena_used(a) && n > 0)
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " (of %ld)",
                               static_cast<long>(a->size));
        // Points out an arena whose own frame field disagrees with the chain it hangs on.
        if (a->frame != frame && n > 0)
            std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " [frame: %ld]", static_cast<long>(a->frame));
        error_output(ev, line);
        error_output(ev, "\n");
        total += static_cast<long>(arena_used(a));
    }
    std::snprintf(line, sizeof line, "\nTotal %ld bytes used\n", total);
    error_output(ev, line);
}

extern "C" S_EXPORT void DST(long frame, evaluator_record *ev) {
    long count[4] = {0, 0, 0, 0}, used[4] = {0, 0, 0, 0}, size[4] = {0, 0, 0, 0};
    S_arena **h = frame_arena_head(frame, ev);
    for (S_arena *a = h ? *h : nullptr; a && a->Type == ARENA_TYPE; a = a->prev) {
        // The code indexes the four-element tallies below, so it has to be checked first. DST_ALL
        // does not index by it and prints such an arena as "unknown".
        if (a->why < 0 || a->why > 3)
            s_error(ev, "Invalid arena in frame %d:  why == %d", static_cast<int>(frame), a->why);
        count[a->why]++;
        used[a->why] += static_cast<long>(arena_used(a));
        size[a->why] += static_cast<long>(a->size);
    }
    char line[200];
    std::snprintf(line, sizeof line, "Frame %ld:\n", slot_index(frame));
    error_output(ev, line);
    // Kinds without arenas are printed too, with zeros, so the report has the same shape for every
    // frame.
    for (int w = 0; w < 4; w++) {
        std::snprintf(line, sizeof line, "%ld %s arenas, used %ld bytes (of %ld)\n", count[w],
                      why_name(w), used[w], size[w]);
        error_output(ev, line);
    }
}
