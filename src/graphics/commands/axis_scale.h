// The scale of one side set from a range without drawing the axis, and the
// log letters of a log argument: what plot and matplot share.
#pragma once
#ifndef KELB_IN_GRAPHICS_COMMANDS
#error "graphics/commands/axis_scale.h is private to src/graphics/commands/: include graphics/commands/commands.h"
#endif

#include <cstdint>

// The log letters x and y count in the first two characters only.
bool log_axis(const char *log, char axis);
// One scale, coordinates only (mode 2), in the axis style of the block.
void set_scale(int32_t side, bool logarithmic, float lo, float hi, int32_t intervals);
