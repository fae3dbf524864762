// Scales of a side without their axis, linear or logarithmic.
#include "graphics/commands/axis_scale.h"

#include "graphics/plots/plots.h"

// Tests a log argument for an axis letter and sets one side's scale through logaxz_ or stdaxz_; an
// empty log ends the test before log[1] is read.
bool log_axis(const char *log, char axis) { return log[0] == axis || (log[0] && log[1] == axis); }

void set_scale(int32_t side, bool logarithmic, float lo, float hi, int32_t intervals) {
    const int32_t coordinates_only = 2;
    const char style = ' ';
    if (logarithmic)
        logaxz_(&side, &style, &lo, &hi, &intervals, &coordinates_only, 1);
    else
        stdaxz_(&side, &style, &lo, &hi, &intervals, &coordinates_only, 1);
}
