// The apply functions of the S library beside the explicit S for loops that
// do the same work, in the same run: sapply over 10^5 numbers against a for
// loop filling a vector, and apply over the rows of a 10^4 x 10 matrix
// against a for loop over the rows.  Each iteration runs the built kelb
// (../host/kelb beside this program's folder, home ../home) on a script
// that times only the work with proc.time(), so start-up and the building of
// the data are not counted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char *const sapply_data = "x <- 1:100000\n";
const char *const matrix_data = "m <- matrix(1:100000 + 0.5, 10000, 10)\n";

// Runs the work after the set-up in a fresh kelb and returns the seconds
// the work took as the script measured them, or a negative number.
double timed_run(const char *setup, const char *work) {
    namespace fs = std::filesystem;
    fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
    char scratch[] = "/tmp/kelb-apply-bench-XXXXXX";
    if (!mkdtemp(scratch)) return -1;
    fs::path dir(scratch);
    {
        std::ofstream script(dir / "work.S");
        script << setup << "t0 <- proc.time()[3]\n" << work << "\n"
               << "cat(proc.time()[3] - t0, \"\\n\")\n";
    }
    std::string command = "S_HOME='" + (build / "home").string() + "' S_PROJ='" + dir.string() +
                          "' S_SILENT_STARTUP=1 '" + (build / "host" / "kelb").string() +
                          "' /BATCH '" + (dir / "work.S").string() + "' 2>&1";
    double seconds = -1;
    if (FILE *out = popen(command.c_str(), "r")) {
        if (std::fscanf(out, "%lf", &seconds) != 1) seconds = -1;
        pclose(out);
    }
    fs::remove_all(dir);
    return seconds;
}

void run(benchmark::State &state, const char *setup, const char *work) {
    for (auto _ : state) {
        double seconds = timed_run(setup, work);
        if (seconds < 0) {
            state.SkipWithError("the script did not report its time");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_SapplyOver1e5(benchmark::State &state) {
    run(state, sapply_data, "y <- sapply(x, function(i) i * 2)");
}
BENCHMARK(BM_SapplyOver1e5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ForLoopOver1e5(benchmark::State &state) {
    run(state, sapply_data, "y <- numeric(length(x)); for(i in 1:length(x)) y[i] <- x[i] * 2");
}
BENCHMARK(BM_ForLoopOver1e5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ApplyRowsOf1e4x10(benchmark::State &state) {
    run(state, matrix_data, "s <- apply(m, 1, sum)");
}
BENCHMARK(BM_ApplyRowsOf1e4x10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ForLoopRowsOf1e4x10(benchmark::State &state) {
    run(state, matrix_data, "s <- numeric(nrow(m)); for(i in 1:nrow(m)) s[i] <- sum(m[i, ])");
}
BENCHMARK(BM_ForLoopRowsOf1e4x10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
