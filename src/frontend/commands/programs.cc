// Programs started for S.  The front end's process handle is polled (521)
// until it reports the end, as is a program started here under a
// user-interface application; between polls the front end handles its
// events (531, after 532 for a program of ours), and a reply of -4 there is
// the user's interrupt.
#include "frontend/commands/programs.h"

#include "frontend/commands/requests.h"
#include "io/io.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "frontend/services/services.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr intptr_t still_running = 259;

// The text after "GUI:" (blanks allowed around GUI), or null.
const char *front_end_text(const char *command) {
    const char *p = command;
    while (*p == ' ' || *p == '\t') p++;
    if (QvStrncasecmp(p, "gui", 3) != 0) return nullptr;
    p += 3;
    while (*p == ' ' || *p == '\t') p++;
    return *p == ':' ? p + 1 : nullptr;
}

int sleep_milliseconds() {
    const char *t = std::getenv("S_SLEEP_TIME");
    if (!t || !*t) return 100;
    long v = std::strtol(t, nullptr, 10);
    return v < 0 ? 0 : static_cast<int>(v);
}

// Between two polls of a program being waited for: a program started here
// is announced (532), then the front end handles its events (531) and the
// engine sleeps S_SLEEP_TIME milliseconds.  True when the user asked to
// interrupt.
bool front_end_events(bool local_program) {
    evaluator_record *ev = S_evaluator;
    if (local_program) gui_request(CLIENT_WAIT_CHILD, 0);
    int32_t reply = 0, sizes[2] = {18, 16};
    gui_request(CLIENT_BUSY, 4, reinterpret_cast<intptr_t>(&reply), intptr_t{local_program ? 1 : 2},
                reinterpret_cast<intptr_t>(sizes), intptr_t{2});
    if (reply == -4) return true;
    if (reply == -1) s_warning(ev, "Unexpected error received during client window message processing.");
    int ms = sleep_milliseconds();
    if (ms > 0) Win32Sleep(0, static_cast<long>(ms) * 1000);
    return false;
}

bool local_program_events() { return front_end_events(true); }

// The wait of a program started here: polled with the front end's events in
// between under a user-interface application, else a plain wait.
process_wait_poll local_wait() { return io_is_ui_app("any") ? local_program_events : nullptr; }

[[noreturn]] void user_interrupt(int *error) {
    *error = START_INTERRUPTED;
    s_error(S_evaluator, "User interrupt requested.");
}

void run_in_front_end(const char *text, int flags, int *error, int *status) {
    *error = 0;
    *status = 0;
    intptr_t handle = gui_request(CLIENT_START_PROGRAM, 2, reinterpret_cast<intptr_t>(text), static_cast<intptr_t>(flags));
    if (handle == 0) {
        *error = 2;
        return;
    }
    if (flags & START_NO_WAIT) return;
    for (;;) {
        intptr_t state = gui_request(CLIENT_PROGRAM_RUNNING, 1, handle);
        if (state != still_running) {
            *status = static_cast<int>(state);
            return;
        }
        if (front_end_events(false)) user_interrupt(error);
    }
}

void give_message(char **message, char *m) {
    if (!m) return;
    realloc_char(message, m, -1, S_evaluator);
    std::free(m);
}

}  // namespace

extern "C" {

S_EXPORT void win_system(char **command, int *synchronous, int *no_wait, int *minimized, int *error,
                         char **message, int *status) {
    int flags = (*no_wait > 0 ? START_NO_WAIT : 0) | (*minimized ? START_MINIMIZED : 0) |
                (*synchronous ? START_SYNCHRONOUS : 0);
    const char *text = front_end_text(command[0]);
    if (text && io_is_ui_app("any")) {
        run_in_front_end(text, flags, error, status);
        if (*error) realloc_char(message, "The front end could not start the program", -1, S_evaluator);
        return;
    }
    char *m = nullptr;
    NewProcess(command[0], flags, error, &m, status, local_wait());
    if (*error == START_INTERRUPTED) user_interrupt(error);
    give_message(message, m);
}

S_EXPORT void win_assoc(char **operation, char **parameters, char **file, int *no_wait, int *minimized,
                        int *error, char **message, int *status) {
    association_request r{operation[0], parameters[0], file[0]};
    int flags = START_ASSOCIATION | (*no_wait > 0 ? START_NO_WAIT : 0) | (*minimized ? START_MINIMIZED : 0);
    char *m = nullptr;
    NewProcess(&r, flags, error, &m, status, local_wait());
    if (*error == START_INTERRUPTED) user_interrupt(error);
    give_message(message, m);
}

}  // extern "C"
