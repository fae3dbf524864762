// Argument directories for calling the old-S commands the way
// call_S_Version2 does, and what the recording device saw them draw.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "stats/classic/classic.h"

namespace kelb_test {

// An argument directory named like the S function, of (name, entry) pairs;
// an empty name is an unnamed argument.
inline int32_t directory(const char *function, std::initializer_list<std::pair<const char *, int32_t>> args) {
    const int32_t n = static_cast<int32_t>(args.size()), name = old_s_string(function), zero = 0;
    int32_t d = alcdir_(&n, &name, &zero);
    int32_t i = 0;
    for (auto &[arg, entry] : args) {
        item_address(entry)[0] = *arg ? old_s_string(arg) : 0;
        ++i;
        putel_(&d, &i, &entry);
    }
    return d;
}

inline int32_t reals(std::initializer_list<float> v) {
    const int32_t mode = OLD_S_REAL, n = static_cast<int32_t>(v.size()), copy = 1;
    return alcvesr_(&mode, &n, v.begin(), &copy);
}

inline int32_t reals(const std::vector<float> &v) {
    const int32_t mode = OLD_S_REAL, n = static_cast<int32_t>(v.size()), copy = 1;
    return alcvesr_(&mode, &n, v.data(), &copy);
}

inline int32_t text(const char *s) {
    const int32_t mode = OLD_S_CHARACTER, one = 1, index = old_s_string(s);
    return alcvesc_(&mode, &one, &index, &one);
}

inline std::string name_of(int32_t entry) {
    const int32_t n = item_address(entry)[0];
    return n > 1 ? char_address(n) : "";
}

// The colours the recorder saw on its lines and points.
inline std::vector<std::string> drawn_colours() {
    std::vector<std::string> out;
    for (const std::string &l : recorder_log()) {
        const size_t at = l.find(" col=");
        if (at != std::string::npos) out.push_back(l.substr(at + 5, l.find(' ', at + 5) - at - 5));
    }
    return out;
}

// A polyline the recorder drew, in user coordinates.
struct drawn_line {
    std::string kind;  // lines, polygon, points
    std::vector<float> x, y;
};

inline std::vector<float> numbers_after(const std::string &l, const char *label) {
    std::vector<float> out;
    const size_t at = l.find(label);
    if (at == std::string::npos) return out;
    std::stringstream s(l.substr(at + std::string(label).size(), l.find(' ', at + 1) - at - std::string(label).size()));
    std::string item;
    while (std::getline(s, item, ',')) out.push_back(std::stof(item));
    return out;
}

inline std::vector<drawn_line> drawn_lines() {
    std::vector<drawn_line> out;
    for (const std::string &l : recorder_log()) {
        const size_t sp = l.find(' ');
        const std::string kind = l.substr(0, sp);
        if (kind != "lines" && kind != "polygon" && kind != "points") continue;
        out.push_back({kind, numbers_after(l, " x="), numbers_after(l, " y=")});
    }
    return out;
}

}  // namespace kelb_test
