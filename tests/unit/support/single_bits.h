// Single-precision values as their bit patterns, for tests that tell NA
// from another NaN: the NA word, and the bits of a value and back.
#pragma once

#include <cstdint>
#include <cstring>

namespace kelb_test {

inline constexpr uint32_t single_na = 0x7ff00001;

inline uint32_t bits(float v) {
    uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}

inline float from_bits(uint32_t w) {
    float v;
    std::memcpy(&v, &w, sizeof v);
    return v;
}

}  // namespace kelb_test
