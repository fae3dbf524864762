// Host queries: the console page size from the terminal window, and the
// user's and computer's names.
#include "frontend/host_queries.h"

#include "core/evaluator.h"
#include "platform/posix.h"
#include "platform/process_events.h"

#include <cstring>
#include <string>

void win_pagesize(long *width, long *height, const char *stream_name) {
    int fd = 1;
    if (stream_name && std::strcmp(stream_name, "stderr") == 0) fd = 2;
    if (stream_name && std::strcmp(stream_name, "stdin") == 0) fd = 0;
    long columns = 0, rows = 0;
    if (QvTerminalSize(fd, &columns, &rows) == 0) {
        if (width) *width = columns;
        if (height) *height = rows;
        return;
    }
    // Not a terminal: the options stand, without their automatic bit.
    const options_record *options = S_evaluator ? S_evaluator->options : nullptr;
    if (!options) return;
    if (width) *width = options->width & 0x7fffffff;
    if (height) *height = options->length & 0x7fffffff;
}

const char *S_Win_GetUserName() { return QvGetUserName(); }

const char *S_Win_GetComputerName() {
    thread_local std::string name;
    char buffer[256];
    if (QvGethostname(buffer, sizeof buffer) != 0) return nullptr;
    if (!buffer[0]) return nullptr;
    name = buffer;
    return name.c_str();
}
