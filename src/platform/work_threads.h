// The engine's worker threads for data-parallel loops of the numerical
// routines: a loop's iterations run on the workers and on the calling
// thread at once, and the call returns when all are done.  The caller cuts
// the work into tasks whose results do not depend on which thread runs
// them (each task writes only its own outputs), so that a result is the
// same whatever the number of threads.
#pragma once

#include <type_traits>
#include <utility>

// The threads a loop may run on, the calling thread included: as many as
// the user gave the optimised BLAS (OPENBLAS_NUM_THREADS), else MKL_NPROCS
// (set at start-up to the processors), else the processors.
int work_thread_count();

// Runs body(i, context) for i = 0 .. count - 1, spread over the threads.
// body must not raise an S error, throw, or use the evaluator: it runs on
// threads that have none.  A call made from inside a task, or with fewer
// than two tasks, runs its tasks one after another on the calling thread.
void run_parallel(long count, void (*body)(long, void *), void *context);

// The same over any callable taking the task number.
template <typename F>
void run_parallel(long count, F &&task) {
    run_parallel(
        count, [](long i, void *f) { (*static_cast<std::remove_reference_t<F> *>(f))(i); },
        static_cast<void *>(&task));
}
