// The reading of point arguments shared by the commands that take x and y:
// an x-y structure, a pair of vectors, or one series drawn against its times.
#pragma once
#ifndef KELB_IN_GRAPHICS_COMMANDS
#error "graphics/commands/point_args.h is private to src/graphics/commands/: include graphics/commands/commands.h"
#endif

#include <cstdint>

class command_frame;

struct point_args {
    int32_t x = 0, y = 0;            // real vector entries, NA allowed
    int32_t n = 0;                   // length of x (y may differ: the caller checks)
    bool series = false;             // one argument: x holds the series' times
    float start = 1, end = 1, frequency = 1;  // the series' Tsp when `series`
    int32_t x_name = 0, y_name = 0;  // structure names, for default labels
};

// Looks up x and (unless x is an x-y structure) y.  Returns 0, or the 3 of
// the command's error line ("missing argument x ", "Invalid x-y structure").
int32_t read_points(command_frame &frame, point_args &p);
