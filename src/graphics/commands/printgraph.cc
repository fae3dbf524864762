// The printgraph command: the print settings given to it encoded into the
// one parameter line the device's save operation acts on.  Settings not
// given go as -1 or empty; the S function fills the environment's defaults.
// The line has no escape, so a field that the graphics program would misread
// (a double quote, a backslash, a newline) is refused, and so are file names
// and commands too long for their fields: cut, they would name or run
// something else.  method and paper are cut to their fields.  A device
// without a save operation (the file devices) is refused under the
// command's name, after the line's echo; given a file and no print, the
// command answers "copy" and the S function copies the picture there.
#include <cmath>
#include <cstring>
#include <string>

#include "ffi/ffi.h"
#include "graphics/engine/device.h"
#include "graphics/engine/engine.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/input_commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"

extern "C" S_EXPORT int32_t encpar_(const int32_t *values, const char *method, const char *command, const char *file,
                                    const char *tmpfile, const char *paper, char *line, size_t method_len,
                                    size_t command_len, size_t file_len, size_t tmpfile_len, size_t paper_len,
                                    size_t line_len);

namespace {

// Eight integers of at most 11 characters and a blank each, five fields in
// quotes with the blanks between them, and the end: room for the longest.
constexpr size_t field_room[5] = {31, 127, 127, 127, 31};
constexpr size_t line_room = 8 * 12 + (31 + 127 + 127 + 127 + 31) + 5 * 2 + 4 + 1;

// -1 when not given, else 1 or 0.
int32_t flag(command_frame &f, const char *name) {
    const int32_t e = f.find(name, lookup::partial);
    if (!e) return -1;
    return first_logical(e) ? 1 : 0;
}

}  // namespace

int32_t zprint_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().print_name,
                {"horizontal", "print", "dpi", "paper", "method", "command", "file", "tempfile", "maximize", "width",
                 "height", "debug"}))
        return 3;
    int32_t values[8] = {0, 0, 0, -1, -1, 0, -1, -1};
    values[0] = flag(f, "horizontal");
    const int32_t print = flag(f, "print");
    values[3] = first_integer(f, "dpi", -1);
    // Fields in the order of the line: method, command, file, tempfile, paper.
    static const char *const field_names[5] = {"method", "command", "file", "tempfile", "paper"};
    std::string fields[5];
    for (const int k : {4, 0, 1, 2, 3}) {
        const int32_t e = f.find(field_names[k], lookup::partial);
        if (e) fields[k] = first_string_of(e);
    }
    values[4] = flag(f, "maximize");
    const int32_t width = f.find("width", lookup::partial), height = f.find("height", lookup::partial);
    values[6] = width ? static_cast<int32_t>(std::trunc(first_real(width) * 1000)) : -1;
    values[7] = height ? static_cast<int32_t>(std::trunc(first_real(height) * 1000)) : -1;
    values[5] = first_logical(f, "debug", false) ? 1 : 0;
    if (const int32_t r = f.check_leftovers()) return r;
    values[2] = print >= 0 ? print : (fields[2].empty() && fields[3].empty() ? 1 : 0);
    for (int k = 0; k < 5; k++) {
        std::string &s = fields[k];
        if (s.find_first_of("\"\\\n") != std::string::npos)
            return f.fail(std::string("A double quote, a backslash or a newline cannot go in ") + field_names[k]);
        if (s.size() > field_room[k]) {
            if (k == 0 || k == 4)
                s.resize(field_room[k]);
            else
                return f.fail(std::string(field_names[k]) + " must have at most " + std::to_string(field_room[k]) +
                              " characters");
        }
    }
    // The line is made (and echoed with debug) before the device is asked.
    char line[line_room];
    const int32_t length =
        encpar_(values, fields[0].c_str(), fields[1].c_str(), fields[2].c_str(), fields[3].c_str(),
                fields[4].c_str(), line, fields[0].size(), fields[1].size(), fields[2].size(), fields[3].size(),
                fields[4].size(), sizeof line - 1);
    line[length] = '\0';
    if (drawing_mode(S_evaluator) && device_usable() && !current_device()->ops.dev_save) {
        // A file named and no print asked: the S function copies the
        // picture into that file, told so by the component "copy".
        if (!fields[2].empty() && values[2] == 0) {
            const int32_t logical = OLD_S_LOGICAL, one = 1, yes = 1;
            f.add(alcvesl_(&logical, &one, &yes, &one), "copy");
            return f.finish();
        }
        const device_template *from = current_device()->from;
        const std::string name = from && from->name && *from->name ? from->name : "current";
        return f.fail("the " + name + " device cannot print its picture: give file = to copy it into a PostScript file");
    }
    zsavez_(line, &length, static_cast<size_t>(length));
    return f.finish();
}

void S_device_saves(int32_t *answer) { *answer = device_usable() && current_device()->ops.dev_save ? 1 : 0; }
