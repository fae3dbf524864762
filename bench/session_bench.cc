// Session benchmarks: the console session from its start to the first
// prompt, a session that runs 10^4 small top-level tasks typed on
// standard input, and one task that assigns many names, plain ones or ones
// that need special file names.  Each iteration runs the built kelb program
// (../host/kelb beside this program's folder) with the home ../home.
#include <benchmark/benchmark.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string build_dir() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    std::string p(exe, static_cast<size_t>(n));
    p = p.substr(0, p.find_last_of('/'));           // .../bench
    return p.substr(0, p.find_last_of('/'));        // the build folder
}

struct session {
    pid_t pid = -1;
    int in = -1, out = -1;
};

// Starts kelb with its standard input and output on pipes (or input from
// a file when one is named).
session start(const std::string &project, const char *input_file) {
    std::string dir = build_dir();
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) std::abort();
    session s;
    s.pid = fork();
    if (s.pid == 0) {
        if (input_file) {
            int fd = open(input_file, O_RDONLY);
            dup2(fd, 0);
        } else {
            dup2(in_pipe[0], 0);
        }
        dup2(out_pipe[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(in_pipe[1]);
        close(out_pipe[0]);
        setenv("S_HOME", (dir + "/home").c_str(), 1);
        setenv("S_PROJ", project.c_str(), 1);
        setenv("S_SILENT_STARTUP", "1", 1);
        setenv("ALWAYS_PROMPT", "1", 1);
        std::string kelb = dir + "/host/kelb";
        execl(kelb.c_str(), kelb.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    s.in = in_pipe[1];
    s.out = out_pipe[0];
    return s;
}

int finish(session &s) {
    if (s.in >= 0) close(s.in);
    char buffer[4096];
    while (read(s.out, buffer, sizeof buffer) > 0) {
    }
    close(s.out);
    int status = 0;
    waitpid(s.pid, &status, 0);
    return status;
}

std::string scratch_project() {
    char t[] = "/tmp/kelb-bench-XXXXXX";
    return mkdtemp(t);
}

void BM_StartupToFirstPrompt(benchmark::State &state) {
    std::string project = scratch_project();
    for (auto _ : state) {
        session s = start(project, nullptr);
        std::string seen;
        char buffer[256];
        while (seen.find("> ") == std::string::npos) {
            ssize_t n = read(s.out, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<size_t>(n));
        }
        state.PauseTiming();
        if (seen.find("> ") == std::string::npos) state.SkipWithError("no prompt");
        finish(s);
        state.ResumeTiming();
    }
    std::system(("rm -rf '" + project + "'").c_str());
}
BENCHMARK(BM_StartupToFirstPrompt)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_TenThousandTopLevelTasks(benchmark::State &state) {
    std::string project = scratch_project();
    std::string input = project + "/tasks.S";
    {
        FILE *f = std::fopen(input.c_str(), "w");
        for (int i = 0; i < 10000; i++) std::fprintf(f, "x <- %d\n", i);
        std::fclose(f);
    }
    for (auto _ : state) {
        session s = start(project, input.c_str());
        int status = finish(s);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("session failed");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    std::system(("rm -rf '" + project + "'").c_str());
}
BENCHMARK(BM_TenThousandTopLevelTasks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One task assigning n names into a new project: names that need special
// file names (upper case) when the second argument is 1, else plain ones.
// The time should grow with n alike for both.
void BM_OneTaskAssigning(benchmark::State &state) {
    long n = state.range(0);
    bool special = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string project = scratch_project();
        std::string input = project + "/task.S";
        FILE *f = std::fopen(input.c_str(), "w");
        std::fprintf(f, "{\n");
        for (long i = 0; i < n; i++) std::fprintf(f, "%s%ld <- %ld\n", special ? "Nm" : "nm", i, i);
        std::fprintf(f, "}\n");
        std::fclose(f);
        state.ResumeTiming();
        session s = start(project, input.c_str());
        int status = finish(s);
        state.PauseTiming();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("session failed");
        std::system(("rm -rf '" + project + "'").c_str());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OneTaskAssigning)
    ->ArgNames({"names", "special"})
    ->Args({800, 1})
    ->Args({8000, 1})
    ->Args({800, 0})
    ->Args({8000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// One session of 10^5 additions of small operands: plain vectors (0), the
// peer; structures of a class defined without operator methods (1), which
// keep to the built-in code; the same when the "+" table holds a method for
// another class of structures (2), so that each addition is dispatched.
void BM_SmallStructureAdditions(benchmark::State &state) {
    static const char *const setups[] = {
        "x <- c(1, 2, 3, 4)\n",
        "setClass(\"Tagged\", prototype = structure(c(1, 2, 3, 4), tag = \"a\"))\nx <- new(\"Tagged\")\n",
        "setClass(\"Tagged\", prototype = structure(c(1, 2, 3, 4), tag = \"a\"))\nx <- new(\"Tagged\")\n"
        "setClass(\"Other\", prototype = structure(1, tag = \"b\"))\n"
        "setMethod(\"+\", c(\"Other\", \"Other\"), function(e1, e2) 0)\n"};
    std::string project = scratch_project();
    std::string input = project + "/additions.S";
    {
        FILE *f = std::fopen(input.c_str(), "w");
        std::fprintf(f, "%sfor(i in 1:100000) x + x\n", setups[state.range(0)]);
        std::fclose(f);
    }
    for (auto _ : state) {
        session s = start(project, input.c_str());
        int status = finish(s);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("session failed");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    std::system(("rm -rf '" + project + "'").c_str());
}
BENCHMARK(BM_SmallStructureAdditions)
    ->ArgName("operands")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
