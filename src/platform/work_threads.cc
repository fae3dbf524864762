// The worker threads of run_parallel.  They start with the first loop that
// needs them and live as long as the process.  A loop is published as a new
// generation of the pool's one job; each thread takes task numbers from the
// job's counter until none is left.  The counter carries the generation in
// its high half, so that a worker that comes late to a loop already
// finished finds another generation there and takes nothing; the caller
// waits only for its tasks, never for idle workers.  Between loops a worker
// polls for a new generation for a short while (a numerical routine often
// runs many loops in a row), then sleeps on the condition variable.
//
// On a machine busier than its processors the workers may get no processor
// when a loop starts, or lose it in the middle of a task: the caller then
// does most of the tasks itself or waits for a worker far longer than the
// task takes, and waking the workers takes its processor from it.  So the
// loops run inline while the machine's load over the last minute is above
// its processors; otherwise the pool follows how its loops go: when the
// caller ran more than twice its share of the tasks, or waited for the
// others longer than it worked, fewer workers take part in the next loops
// (none at all: the loops run inline, with now and then a trial of one
// worker); when the work was shared and the loop ended together, more.
#include "platform/platform.h"

#include <pthread.h>
#include <signal.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>


namespace {

// How long an idle thread polls before it sleeps.  It spins with the
// processor's pause hint: giving its time slice up instead would, on a busy
// machine, hand the processor to another process for a whole slice.
constexpr auto POLL_FOR = std::chrono::microseconds(50);

inline void pause_a_moment() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

struct pool {
    std::mutex lock;
    std::condition_variable wake;  // workers wait here for a generation
    std::condition_variable done;  // the caller waits here for its tasks
    std::atomic<uint32_t> generation{0};
    // The current loop; written by the caller only while no task of the
    // previous loop can be taken any more.
    std::atomic<void (*)(long, void *)> body{nullptr};
    std::atomic<void *> context{nullptr};
    std::atomic<long> count{0};
    std::atomic<uint64_t> next{0};  // generation << 32 | the next task number
    std::atomic<long> finished{0};  // tasks of the current loop done
    std::vector<std::thread> workers;
    std::atomic<int> taking{0};   // how many workers take part in a loop, the first to come
    std::atomic<int> joined{0};   // workers come to the current loop
    long inline_loops = 0;        // loops run inline since the last trial of a worker
    bool busy = false;            // the machine's load is above its processors
    std::chrono::steady_clock::time_point load_seen{};  // when busy was last found
    bool started = false;
    std::atomic<bool> running{false};  // a loop is on: a loop its tasks start runs inline
    std::atomic<bool> forked{false};   // in a child of fork(), which has none of the workers
    int threads = 0;                   // work_thread_count, once found
};

pool &the_pool() {
    static pool *p = new pool;  // never destroyed: its threads outlive exit's destructors
    return *p;
}

// Takes and runs tasks of generation g while there are any; how many it ran.
long take_tasks(pool &p, uint32_t g) {
    void (*body)(long, void *) = p.body.load(std::memory_order_acquire);
    void *context = p.context.load(std::memory_order_acquire);
    const long count = p.count.load(std::memory_order_acquire);
    uint64_t v = p.next.load(std::memory_order_acquire);
    long ran = 0;
    for (;;) {
        if (static_cast<uint32_t>(v >> 32) != g || static_cast<long>(v & 0xffffffffu) >= count) break;
        if (!p.next.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel)) continue;
        body(static_cast<long>(v & 0xffffffffu), context);
        ran++;
        if (p.finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
            std::lock_guard<std::mutex> hold(p.lock);
            p.done.notify_one();
        }
        v = p.next.load(std::memory_order_acquire);
    }
    return ran;
}

// Every this many loops run inline for want of willing workers, one
// worker is tried again.
constexpr long RETRY_AFTER = 64;

void work(pool *p) {
    // Signals are the main thread's: the engine acts on them there.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    uint32_t seen = 0;
    bool took = false;  // a worker left out of the last loop sleeps at once
    for (;;) {
        uint32_t g = p->generation.load(std::memory_order_acquire);
        const auto until = std::chrono::steady_clock::now() + (took ? POLL_FOR : std::chrono::microseconds(0));
        while (g == seen && std::chrono::steady_clock::now() < until) {
            pause_a_moment();
            g = p->generation.load(std::memory_order_acquire);
        }
        if (g == seen) {
            std::unique_lock<std::mutex> hold(p->lock);
            p->wake.wait(hold, [&] { return p->generation.load(std::memory_order_acquire) != seen; });
            g = p->generation.load(std::memory_order_acquire);
        }
        seen = g;
        took = p->joined.fetch_add(1, std::memory_order_relaxed) < p->taking.load(std::memory_order_relaxed);
        if (took) take_tasks(*p, g);
    }
}

void start(pool &p) {
    p.started = true;
    pthread_atfork(nullptr, nullptr, [] { the_pool().forked.store(true); });
    const int extra = work_thread_count() - 1;
    for (int i = 0; i < extra; i++) p.workers.emplace_back(work, &p);
    p.taking.store(extra);
}

int most_workers(const pool &p) { return static_cast<int>(p.workers.size()); }

// Whether the machine's load (the runnable processes, averaged over the
// last minute) is above its processors; looked at every LOAD_EVERY.
constexpr auto LOAD_EVERY = std::chrono::milliseconds(500);

bool machine_busy(pool &p) {
    const auto now = std::chrono::steady_clock::now();
    if (now - p.load_seen < LOAD_EVERY) return p.busy;
    p.load_seen = now;
    struct sysinfo info;
    p.busy = sysinfo(&info) == 0 &&
             static_cast<double>(info.loads[0]) / (1 << SI_LOAD_SHIFT) > QvProcessorCount() + 1;
    return p.busy;
}

}  // namespace

int work_thread_count() {
    pool &p = the_pool();
    if (p.threads == 0) {
        long n = 0;
        if (const char *given = std::getenv("OPENBLAS_NUM_THREADS")) n = std::strtol(given, nullptr, 10);
        else if (const char *given = std::getenv("MKL_NPROCS")) n = std::strtol(given, nullptr, 10);
        if (n < 1) n = QvProcessorCount();
        p.threads = static_cast<int>(n < 1 ? 1 : n > 256 ? 256 : n);
    }
    return p.threads;
}

void run_parallel(long count, void (*body)(long, void *), void *context) {
    pool &p = the_pool();
    if (count < 2 || count > 0x7fffffffL || p.forked.load() || work_thread_count() < 2 ||
        p.running.exchange(true)) {
        for (long i = 0; i < count; i++) body(i, context);
        return;
    }
    if (machine_busy(p)) {
        for (long i = 0; i < count; i++) body(i, context);
        p.running.store(false);
        return;
    }
    if (!p.started) start(p);
    if (p.taking.load() == 0) {
        if (++p.inline_loops < RETRY_AFTER) {
            for (long i = 0; i < count; i++) body(i, context);
            p.running.store(false);
            return;
        }
        p.inline_loops = 0;
        p.taking.store(1);
    }
    const auto begun = std::chrono::steady_clock::now();
    const uint32_t g = p.generation.load(std::memory_order_relaxed) + 1;
    p.body.store(body, std::memory_order_relaxed);
    p.context.store(context, std::memory_order_relaxed);
    p.count.store(count, std::memory_order_relaxed);
    p.finished.store(0, std::memory_order_relaxed);
    p.joined.store(0, std::memory_order_relaxed);
    p.next.store(static_cast<uint64_t>(g) << 32, std::memory_order_release);
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.generation.store(g, std::memory_order_release);
    }
    if (p.taking.load() == most_workers(p)) {
        p.wake.notify_all();
    } else {
        for (int i = p.taking.load(); i > 0; i--) p.wake.notify_one();
    }
    const long mine = take_tasks(p, g);
    const auto own = std::chrono::steady_clock::now();
    const auto until = own + POLL_FOR;
    while (p.finished.load(std::memory_order_acquire) < count && std::chrono::steady_clock::now() < until)
        pause_a_moment();
    {
        std::unique_lock<std::mutex> hold(p.lock);
        p.done.wait(hold, [&] { return p.finished.load(std::memory_order_acquire) >= count; });
    }
    const auto waited = std::chrono::steady_clock::now() - own, worked = own - begun;
    const int taking = p.taking.load(), most = most_workers(p);
    if (mine * (taking + 1) > 2 * count || waited > worked + POLL_FOR) p.taking.store(taking / 2);
    else if (waited * 4 < worked + POLL_FOR) p.taking.store(std::min(most, taking + std::max(1, taking / 4)));
    p.running.store(false);
}
