// The I/O layer's calls to the session, with their fallbacks.
#include "io/io_hooks.h"

#include "core/evaluator.h"
#include "core/upcalls.h"
#include "io/page_size.h"
#include "io/io_state.h"
#include "platform/posix.h"
#include "platform/io_native.h"

#include <cstdint>
#include <cstdlib>

namespace {
const char *display_mode() {
    const char *mode = std::getenv("S_DISPLAY_MODE");
    return mode && *mode ? mode : nullptr;
}
}  // namespace

int io_is_console_app(int input_flag) {
    if (upcalls().is_console_app) return upcalls().is_console_app(input_flag);
    const char *mode = display_mode();
    if (input_flag) {
        const char *input = std::getenv("S_INPUT_MODE");
        if (input && *input) mode = input;
    }
    return !mode || QvStrcasecmp(mode, "console") == 0 || QvStrcasecmp(mode, "null") == 0;
}

int io_is_ui_app(const char *name) {
    if (upcalls().is_ui_app) return upcalls().is_ui_app(name);
    const char *mode = display_mode();
    if (!mode || QvStrcasecmp(mode, "console") == 0) return 0;
    if (!name) return 0;
    return QvStrcasecmp(name, "any") == 0 || QvStrcasecmp(name, mode) == 0;
}

void io_call_while_evaluating() {
    if (upcalls().call_while_evaluating) upcalls().call_while_evaluating();
}

long io_page_dim(int height_flag, const char *stream_name) {
    if (upcalls().page_dim) return upcalls().page_dim(height_flag, stream_name);
    evaluator_record *ev = S_evaluator;
    uint32_t raw = height_flag ? 48u : 80u;
    if (ev && ev->options)
        raw = static_cast<uint32_t>(height_flag ? ev->options->length : ev->options->width);
    long value = static_cast<long>(raw & 0x7fffffffu);
    if (raw & 0x80000000u) {  // automatic: the window size of the stream
        long width = height_flag ? 80 : value, height = height_flag ? value : 48;
        win_pagesize(&width, &height, stream_name ? stream_name : "stdout");
        value = height_flag ? height : width;
    }
    if (value <= 0) value = height_flag ? 48 : 80;
    return value;
}

int io_is_a_tty(int fd) {
    if (upcalls().is_a_tty) return upcalls().is_a_tty(fd);
    return fd >= 0 && QvIsATerminal(fd);
}

int io_input_waiting(int fd, int wait, evaluator_record *ev) {
    if (upcalls().input_waiting) return upcalls().input_waiting(fd, wait, ev);
    return 1;
}

int gui_interactive_override() { return io_st().gui_override; }
void set_gui_interactive_override(int on) { io_st().gui_override = on; }
