// Golden tables, as the generator scripts beside the tests write them: one
// case a line, lines starting with '#' left out; and the keyed form,
// "KIND WORD ... key: NUMBER ... key: NUMBER ...".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kelb_test {

// The top of the source tree: KELB_SOURCE_DIR (ctest sets it), else the
// source directory of the build tree that holds the running program (its
// CMakeCache.txt names it), so a program run by hand finds its tables too.
inline std::string source_root() {
    if (const char *root = std::getenv("KELB_SOURCE_DIR"); root && *root) return root;
    std::error_code error;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    for (; !error && !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        std::ifstream cache(dir / "CMakeCache.txt");
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::string line; std::getline(cache, line);)
            if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    }
    return ".";
}

// The path of a file given from the top of the source tree.
inline std::string golden_path(const std::string &path) { return source_root() + "/" + path; }

// The lines of the cases of the table at path (from the top of the source
// tree), each split into its words; none, and a failure of the running
// test that names the file, when it cannot be read.
inline std::vector<std::vector<std::string>> golden_lines(const std::string &path) {
    std::ifstream in(golden_path(path));
    if (!in) ADD_FAILURE() << "golden table " << golden_path(path) << " cannot be read";
    std::vector<std::vector<std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;) words.push_back(w);
        lines.push_back(words);
    }
    return lines;
}

// One line of a keyed table: its kind, the words before the first key,
// and the numbers after each key ("x:", "want:" ...).
struct golden_case {
    std::string kind;
    std::vector<std::string> head;
    std::map<std::string, std::vector<double>> vec;
};

inline std::vector<golden_case> read_keyed_golden(const std::string &path) {
    std::vector<golden_case> cases;
    for (const auto &words : golden_lines(path)) {
        golden_case c;
        std::string key;
        for (size_t i = 0; i < words.size(); i++) {
            const std::string &word = words[i];
            if (i == 0) {
                c.kind = word;
            } else if (word.back() == ':') {
                key = word;
                c.vec[key];
            } else if (key.empty()) {
                c.head.push_back(word);
            } else {
                c.vec[key].push_back(std::strtod(word.c_str(), nullptr));
            }
        }
        cases.push_back(c);
    }
    return cases;
}

}  // namespace kelb_test
