// match of 10^5 strings against a "string" object of 10^5 strings (the
// routine behind match() on a "string" table, and the level lookup of
// s_match_char_string), beside the same work with std::unordered_map in
// C++.  The engine's side runs the built kelb (../host/kelb beside this
// program's folder, home ../home) on a script that times only the match
// with proc.time(), ten matches per run; the strings are the same in both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int N = 100000;
constexpr int REPEAT = 10;

// The table holds "s1" .. "s100000" in reverse order; x asks for "s1" ..
// "s100000" with every tenth one absent ("t" in place of "s").
const char *const setup =
    "table <- string(paste(\"s\", 100000:1, sep = \"\"))\n"
    "x <- paste(\"s\", 1:100000, sep = \"\")\n"
    "x[seq(10, 100000, by = 10)] <- paste(\"t\", seq(10, 100000, by = 10), sep = \"\")\n";

double timed_run(const char *work) {
    namespace fs = std::filesystem;
    fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
    char scratch[] = "/tmp/kelb-string-bench-XXXXXX";
    if (!mkdtemp(scratch)) return -1;
    fs::path dir(scratch);
    {
        std::ofstream script(dir / "work.S");
        script << setup << "t0 <- proc.time()[3]\nfor(i in 1:" << REPEAT << ") m <- " << work << "\n"
               << "cat(proc.time()[3] - t0, sum(is.na(m)), \"\\n\")\n";
    }
    std::string command = "S_HOME='" + (build / "home").string() + "' S_PROJ='" + dir.string() +
                          "' S_SILENT_STARTUP=1 '" + (build / "host" / "kelb").string() +
                          "' /BATCH '" + (dir / "work.S").string() + "' 2>&1";
    double seconds = -1;
    long missing = -1;
    if (FILE *out = popen(command.c_str(), "r")) {
        if (std::fscanf(out, "%lf %ld", &seconds, &missing) != 2 || missing != N / 10) seconds = -1;
        pclose(out);
    }
    fs::remove_all(dir);
    return seconds / REPEAT;
}

void engine(benchmark::State &state, const char *work) {
    for (auto _ : state) {
        double seconds = timed_run(work);
        if (seconds < 0) {
            state.SkipWithError("the script did not report its time and result");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * N);
}

void BM_StringObjectMatch(benchmark::State &state) {
    engine(state, ".Call(\"s_match_string_positions\", x, table, NA)");
}
void BM_StringObjectLevels(benchmark::State &state) {
    engine(state, ".Call(\"s_match_char_string\", x, table, NA, NULL)");
}

// The same work in C++: the table's strings hashed once per match (as the
// engine builds its lookup per call), then one lookup per string of x.
void BM_UnorderedMap(benchmark::State &state) {
    std::vector<std::string> table, x;
    for (int i = N; i >= 1; i--) table.push_back("s" + std::to_string(i));
    for (int i = 1; i <= N; i++) x.push_back((i % 10 == 0 ? "t" : "s") + std::to_string(i));
    std::vector<int> result(x.size());
    for (auto _ : state) {
        std::unordered_map<std::string_view, int> positions;
        positions.reserve(table.size());
        for (size_t i = 0; i < table.size(); i++) positions.emplace(table[i], static_cast<int>(i + 1));
        for (size_t i = 0; i < x.size(); i++) {
            auto found = positions.find(x[i]);
            result[i] = found == positions.end() ? -1 : found->second;
        }
        benchmark::DoNotOptimize(result.data());
    }
    state.SetItemsProcessed(state.iterations() * N);
}

BENCHMARK(BM_StringObjectMatch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_StringObjectLevels)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_UnorderedMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
