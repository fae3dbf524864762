// Speed of the engine's own regular expressions (S_grep: the first match of
// a pattern in each string, with its length) against glibc regexec and
// std::regex on the same 10^5 strings, for a plain pattern and for one
// that backtracks through an alternation inside a loop.
#include <benchmark/benchmark.h>

#include <regex.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "builtins/builtins.h"

namespace {

// The static initialiser builds the strings on the first call, and the three matchers then search
// the same ones. The fixed seed 23 gives the same strings in every run, so times from separate
// runs can be compared.
const std::vector<std::string> &subjects() {
    static std::vector<std::string> s = [] {
        std::mt19937 g(23);
        std::vector<std::string> v;
        // Each draw takes index 0 to 9, so the terminating null at index 10 is never picked. The
        // letters a and b stand here twice and come up about two times in ten, which gives the
        // looping pattern runs to work through.
        const char alphabet[] = "abcdeab xy";
        for (int i = 0; i < 100000; i++) {
            std::string t;
            for (int k = 0; k < 24; k++) t += alphabet[g() % 10];
            v.push_back(t);
        }
        return v;
    }();
    return s;
}

struct pattern_forms {
    const char *engine, *posix, *ecma;
};
const pattern_forms simple{"dea", "dea", "dea"};
// In "xabcey" the loop takes "ab", then "c" and "e" follow, so the match starts at 2 with length
// 4. The loop may also match nothing, so "cd" alone is a match. A run of a and b with no "c"
// behind it has to be given up.
const pattern_forms backtracking{"\\(a\\|b\\)*c[de]", "(a|b)*c[de]", "(a|b)*c[de]"};

void engine_grep(benchmark::State &state, const pattern_forms &p) {
    kelb_bench::start_engine();
    const std::vector<std::string> &s = subjects();
    std::vector<char *> strings;
    // The pointers stay valid through the whole benchmark because the strings live in the static
    // vector and are not changed after it is built.
    for (const std::string &t : s) strings.push_back(const_cast<char *>(t.c_str()));
    int32_t n = static_cast<int32_t>(s.size());
    std::vector<int32_t> start(s.size()), length(s.size());
    char *patterns[] = {const_cast<char *>(p.engine)};
    for (auto _ : state) {
        S_grep(patterns, strings.data(), &n, start.data(), length.data());
        benchmark::DoNotOptimize(start.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void glibc_regexec(benchmark::State &state, const pattern_forms &p) {
    const std::vector<std::string> &s = subjects();
    std::vector<int32_t> start(s.size()), length(s.size());
    for (auto _ : state) {
        regex_t r;
        // The pattern is compiled and freed within each timed iteration, so its cost is counted,
        // spread over 10^5 searches.
        regcomp(&r, p.posix, REG_EXTENDED);
        for (size_t i = 0; i < s.size(); i++) {
            regmatch_t m[1];
            bool hit = regexec(&r, s[i].c_str(), 1, m, 0) == 0;
            // rm_so counts from 0 and the stored start from 1: "dea" found in "abdeaxy" has rm_so
            // 2 and rm_eo 5, stored as start 3 and length 3. A string without a match gets -1 in
            // both vectors.
            start[i] = hit ? static_cast<int32_t>(m[0].rm_so + 1) : -1;
            length[i] = hit ? static_cast<int32_t>(m[0].rm_eo - m[0].rm_so) : -1;
        }
        regfree(&r);
        benchmark::DoNotOptimize(start.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(s.size()));
}

void std_regex(benchmark::State &state, const pattern_forms &p) {
    const std::vector<std::string> &s = subjects();
    std::vector<int32_t> start(s.size()), length(s.size());
    for (auto _ : state) {
        // Built anew in each iteration, as regcomp is in glibc_regexec, so both peers pay for
        // compiling.
        std::regex r(p.ecma);
        for (size_t i = 0; i < s.size(); i++) {
            std::smatch m;
            bool hit = std::regex_search(s[i], m, r);
            start[i] = hit ? static_cast<int32_t>(m.position(0) + 1) : -1;
            length[i] = hit ? static_cast<int32_t>(m.length(0)) : -1;
        }
        benchmark::DoNotOptimize(start.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(s.size()));
}

BENCHMARK_CAPTURE(engine_grep, simple, simple)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(glibc_regexec, simple, simple)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(std_regex, simple, simple)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_grep, backtracking, backtracking)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(glibc_regexec, backtracking, backtracking)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(std_regex, backtracking, backtracking)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
