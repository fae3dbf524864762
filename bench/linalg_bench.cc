// Speed of the S matrix product: a %*% b of two 1000 by 1000 doubles typed
// into a running kelb session (the S function, the .Fortran call and the
// dispatched dgemm_), on the optimised and on the reference path, beside
// the optimised library's dgemm_ called directly in this program.
#include <benchmark/benchmark.h>

#include <climits>
#include <fcntl.h>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "numerical/linpack/linpack.h"

extern char **environ;

namespace {

constexpr int kN = 1000;

// The build folder: the parent of this program's folder.
std::string build_folder() {
    char exe[PATH_MAX];
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = len > 0 ? std::string(exe, static_cast<size_t>(len)) : "./bench/x";
    path.erase(path.rfind('/'));
    path.erase(path.rfind('/'));
    return path;
}

// One kelb session on pipes, kept for all the iterations of a benchmark.
class typed_session {
  public:
    typed_session() {
        std::string dir = build_folder();
        char project[] = "/tmp/kelb-linalg-XXXXXX";
        project_ = mkdtemp(project);
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        std::string kelb = dir + "/host/kelb";
        std::vector<std::string> env = {"S_HOME=" + dir + "/home", "S_PROJ=" + project_,
                                        "S_SILENT_STARTUP=1", "ALWAYS_PROMPT=1"};
        std::vector<char *> envp;
        for (char **e = environ; *e; e++) envp.push_back(*e);
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char *argv[] = {kelb.data(), nullptr};
        if (posix_spawn(&pid_, kelb.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            std::abort();
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        in_ = to_child[1];
        out_ = from_child[0];
    }
    ~typed_session() {
        close(in_);
        char buffer[4096];
        while (read(out_, buffer, sizeof buffer) > 0) {
        }
        close(out_);
        int status;
        waitpid(pid_, &status, 0);
        std::system(("rm -rf '" + project_ + "'").c_str());
    }
    // Types one line that ends by printing the marker, and waits for it
    // (one line a write: a second line in the same write waits for more input).
    bool run(const std::string &body) {
        std::string text = "{" + body + "; cat(\"@@done\\n\")}\n";
        if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return false;
        std::string seen;
        char buffer[4096];
        while (seen.find("@@done") == std::string::npos) {
            ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string project_;
};

void product_in_session(benchmark::State &state, int path) {
    typed_session s;
    const std::string setup = ".Fortran(\"setmkl\", as.integer(" + std::to_string(path) +
                              ")); a <- matrix(((1:1000000) %% 17) * 0.25 - 2, 1000); "
                              "b <- matrix(((1:1000000) %% 13) * 0.5 - 3, 1000)";
    if (!s.run(setup)) state.SkipWithError("session failed");
    for (auto _ : state)
        if (!s.run("a %*% b")) state.SkipWithError("session failed");
}

using dgemm_fn = void (*)(const char *, const char *, const int *, const int *, const int *,
                          const double *, const double *, const int *, const double *,
                          const int *, const double *, double *, const int *, size_t, size_t);

void BM_ProductOpenBlasDirect(benchmark::State &state) {
    blas_tables *t = blas_load();
    auto vendor = reinterpret_cast<dgemm_fn>(t->routine[1][static_cast<int>(blas_id::dgemm_)]);
    std::vector<double> a(kN * kN), b(kN * kN), c(kN * kN);
    for (int i = 0; i < kN * kN; i++)
        a[i] = ((i + 1) % 17) * 0.25 - 2, b[i] = ((i + 1) % 13) * 0.5 - 3;
    const int n = kN;
    double one = 1, zero = 0;
    for (auto _ : state) {
        vendor("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n, 1, 1);
        benchmark::DoNotOptimize(c.data());
    }
}
void BM_ProductInSessionOptimised(benchmark::State &s) { product_in_session(s, 1); }
void BM_ProductInSessionReference(benchmark::State &s) { product_in_session(s, 0); }

BENCHMARK(BM_ProductOpenBlasDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProductInSessionOptimised)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProductInSessionReference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
