// The page size of a console stream, from the front end or the terminal.
#include "io/page_size.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "io/frontend_io.h"
#include "io/io_hooks.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

void win_pagesize(long *width, long *height, const char *stream_name) {
    evaluator_record *ev = S_evaluator;
    if (io_is_ui_app("v+gui")) {
        const char *name = stream_name && *stream_name ? stream_name : nullptr;
        S_SendClientMessageVargs(CLIENT_PAGE_SIZE, 3, reinterpret_cast<intptr_t>(width),
                                 reinterpret_cast<intptr_t>(height), reinterpret_cast<intptr_t>(name));
        return;
    }
    const char *mode = std::getenv("S_DISPLAY_MODE");
    if (mode && QvStrcasecmp(mode, "null") == 0) return;
    if (!io_is_console_app(0))
        s_error(ev, "win_pagesize called, S_DISPLAY_MODE is neither \"console\" nor a recognized UI type");
    int fd = 1;
    if (stream_name && std::strcmp(stream_name, "stderr") == 0) fd = 2;
    if (stream_name && std::strcmp(stream_name, "stdin") == 0) fd = 0;
    long columns = 0, rows = 0;
    if (QvTerminalSize(fd, &columns, &rows) == 0) {
        if (width) *width = columns;
        if (height) *height = rows;
        return;
    }
    // Not a terminal (output to a pipe or a file is the usual case here,
    // not a failure): the options stand, without their automatic bit.
    const options_record *options = ev ? ev->options : nullptr;
    if (!options) return;
    if (width) *width = options->width & 0x7fffffff;
    if (height) *height = options->length & 0x7fffffff;
}
