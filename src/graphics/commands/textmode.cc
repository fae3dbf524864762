// One command for the argument-free requests on the current device as a
// whole, told apart by the name it was called under: graphicsmode and
// textmode switch the device's screen, redraw refreshes its picture and
// printgraph asks it to print with no settings.  Any other name does nothing.
#include <cstring>

#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/input_commands.h"
#include "graphics/commands/commands_state.h"

int32_t ztextm_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().textmode_name, {})) return 3;
    if (const int32_t r = f.check_leftovers()) return r;
    const char *name = f.name > 1 ? char_address(f.name) : "";
    if (std::strcmp(name, "graphicsmode") == 0) {
        zsmodz_("g", 1);
    } else if (std::strcmp(name, "textmode") == 0) {
        zsmodz_("t", 1);
    } else if (std::strcmp(name, "redraw") == 0) {
        zrfshz_();
    } else if (std::strcmp(name, "printgraph") == 0) {
        const int32_t one = 1;
        zsavez_(" ", &one, 1);
    }
    return f.finish();
}
