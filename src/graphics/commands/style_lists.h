// The cyclic style lists of the commands that draw several curves (matrix
// columns, time series): plot type letters, plotting characters, line types
// and colours, each with its own counter, taken in turn from the first.
#pragma once
#ifndef KELB_IN_GRAPHICS_COMMANDS
#error "graphics/commands/style_lists.h is private to src/graphics/commands/: include graphics/commands/commands.h"
#endif

#include <cstdint>
#include <string>
#include <vector>

class command_frame;

class style_lists {
public:
    // Looks up type, pch, lty and col (exact names, in that order).
    void read(command_frame &f, const char *default_type);
    bool type_given() const { return type_given_; }
    void set_default_type(const char *type) { types_ = type; }
    // The next plot type letter (advances only the type counter).
    char next_type();
    // Advances the other three counters and sets pch, lty and col.
    void next_style();

private:
    std::string types_;
    bool type_given_ = false;
    std::vector<int32_t> marks_;
    std::vector<float> ltys_, cols_;
    size_t kt_ = 0, kp_ = 0, kl_ = 0, kc_ = 0;
};
