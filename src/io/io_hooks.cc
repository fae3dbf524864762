// What the I/O layer knows of the session and the front end around it.
#include "io/io_hooks.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "io/frontend_io.h"
#include "io/io_state.h"
#include "io/messages.h"
#include "io/page_size.h"
#include "io/streams.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const app_modes &modes() {
    app_modes &m = io_st().session.modes;
    if (!m.reread) return m;
    m.reread = false;
    const char *d = std::getenv("S_DISPLAY_MODE");
    const char *i = std::getenv("S_INPUT_MODE");
    m.display_set = d != nullptr;
    m.display = d ? d : "";
    m.display_console = !d || QvStrcasecmp(d, "console") == 0;
    m.input_set = i != nullptr;
    m.input_console = i ? QvStrcasecmp(i, "console") == 0 : m.display_console;
    return m;
}

}  // namespace

// ---- modes ------------------------------------------------------------------------

int is_console_app(int input_flag) { return input_flag ? modes().input_console : modes().display_console; }

int is_ui_app(const char *name) {
    const app_modes &m = modes();
    if (m.display_console || !name) return 0;
    return QvStrcasecmp(name, "any") == 0 || QvStrcasecmp(name, m.display.c_str()) == 0;
}

const char *which_ui_app() { return modes().display_set ? modes().display.c_str() : nullptr; }

int is_nullmode_app(int input_flag) { return input_flag ? !modes().input_set : !modes().display_set; }

int io_is_console_app(int input_flag) { return is_console_app(input_flag); }
int io_is_ui_app(const char *name) { return is_ui_app(name); }

extern "C" S_EXPORT void S_get_mode_envars(void) { io_st().session.modes.reread = true; }

// ---- interactive state ----------------------------------------------------------------

int gui_interactive_override() { return io_st().gui_override; }
void set_gui_interactive_override(int on) { io_st().gui_override = on; }

void set_interact(evaluator_record *ev) {
    ev->interactive = QvIsATerminal(0) && QvIsATerminal(2) ? 1 : 0;
    const char *states = std::getenv("S_INTERACTIVE_STATES");
    char *texts[1] = {const_cast<char *>(states)};
    int count = 1;
    set_interactive_states(texts, &count);
}

extern "C" S_EXPORT void set_interactive_states(char **texts, int *count) {
    evaluator_record *ev = S_evaluator;
    int n = count ? *count : 0;
    for (int k = 0; k < n; k++) {
        const char *text = texts ? texts[k] : nullptr;
        if (!text) continue;
        std::string word;
        auto take = [&]() {
            if (word.empty()) return;
            size_t colon = word.find(':');
            if (colon == std::string::npos) {
                int v = S_isyes(word.c_str()) != 0;
                if (ev) ev->interactive = v;
                set_gui_interactive_override(v);
            } else {
                std::string key = word.substr(0, colon), value = word.substr(colon + 1);
                int v = S_isyes(value.c_str()) != 0;
                if (!key.empty() && std::strncmp(key.c_str(), "cur", key.size()) == 0 && key.size() <= 3) {
                    if (ev) ev->interactive = v;
                } else if (!key.empty() && std::strncmp(key.c_str(), "gui", key.size()) == 0 &&
                           key.size() <= 3) {
                    set_gui_interactive_override(v);
                }
            }
            word.clear();
        };
        for (const char *p = text; *p; p++) {
            if (*p == ',' || *p == ';' || *p == '\t' || *p == ' ') take();
            else word.push_back(*p);
        }
        take();
    }
    if (count) *count = 0;
}

// ---- the front end's keep-alive callback ---------------------------------------------------

void CallWhileEvaluatingCallback() {
    if (io_st().session.evaluating_callback) io_st().session.evaluating_callback();
}

void io_call_while_evaluating() { CallWhileEvaluatingCallback(); }

s_evaluating_callback S_SetWhileEvaluatingCallback(s_evaluating_callback callback) {
    s_evaluating_callback old = io_st().session.evaluating_callback;
    io_st().session.evaluating_callback = callback;
    return old;
}

void S_InitEvaluatingCallback() {
    if (!is_ui_app("any")) return;
    s_evaluating_callback old = S_SetWhileEvaluatingCallback(S_EvaluatingCallback);
    if (old && old != S_EvaluatingCallback) {
        S_newio_fputs("WARNING: S_InitEvaluatingCallback found previous callback registered.",
                      S_newio_stderr);
        S_newio_fputs("\n", S_newio_stderr);
    }
}

long SetCallbackFrequency(long n) {
    long old = io_st().session.callback_frequency;
    if (n >= 1) io_st().session.callback_frequency = n;
    return old;
}

extern "C" S_EXPORT void S_SetCallbackFrequency(int *n) {
    if (!n) return;
    *n = static_cast<int>(SetCallbackFrequency(*n));
}

void S_EvaluatingCallback() {
    long count = io_st().session.callback_calls++;
    if (count % io_st().session.callback_frequency != 0) return;
    int32_t reply = 0;
    S_SendClientMessageVargs(CLIENT_BUSY, 4, reinterpret_cast<intptr_t>(&reply), intptr_t{0},
                             intptr_t{0}, intptr_t{0});
    evaluator_record *ev = S_evaluator;
    if (reply == -4) s_error(ev, "User interrupt requested.");
    if (reply == -1 && ev) {
        S_newio_stream *err = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
        print_err_message("Unexpected error received during client window message processing.", 0,
                          err, ev);
        S_newio_fputs("\n", err);
        S_newio_fflush(err);
    }
}

// ---- page size and terminals ------------------------------------------------------------

long io_page_dim(int height_flag, const char *stream_name) {
    evaluator_record *ev = S_evaluator;
    uint32_t raw = height_flag ? 48u : 80u;
    if (ev && ev->options)
        raw = static_cast<uint32_t>(height_flag ? ev->options->length : ev->options->width);
    long value = static_cast<long>(raw & 0x7fffffffu);
    if (raw & 0x80000000u) {  // automatic: the window size of the stream
        long width = value, height = value;
        win_pagesize(&width, &height, stream_name ? stream_name : "stdout");
        value = height_flag ? height : width;
    }
    return value;
}

int io_is_a_tty(int fd) { return fd >= 0 && QvIsATerminal(fd) ? 1 : 0; }

int io_input_waiting(int fd, int wait, evaluator_record *ev) {
    io_session_facts &s = io_st().session;
    if (fd < 0) return 1;
    // The loop saw the served reader ready: its first read need not wait.
    if (s.current_serving && fd == s.current_fd && !s.served_once) {
        s.served_once = true;
        return 1;
    }
    if (fd + 1 > io_st().highest_fd) io_st().highest_fd = fd + 1;
    for (;;) {
        fd_set mask;
        FD_ZERO(&mask);
        FD_SET(fd, &mask);
        int n = Win32ReadSelect(&mask, s.event_timeout.tv_sec, s.event_timeout.tv_usec);
        if (S_process.pending_signal) {
            check_signals(ev);
            return 1;
        }
        if (n < 0 && errno != EINTR) s_error(ev, "Error in testing for input waiting: %s", std::strerror(errno));
        if (n > 0) return n;
        if (!wait) return 0;
        if (!ev->running || s.sub_event) continue;
        return 0;
    }
}

// ---- what the session hands down ------------------------------------------------------------

const char *io_work_directory() { return io_st().session.work_directory_set ? io_st().session.work_directory.c_str() : nullptr; }

void set_io_work_directory(const char *directory) {
    io_st().session.work_directory = directory ? directory : "";
    io_st().session.work_directory_set = directory != nullptr;
}

s_connection *io_audit_connection() { return audit_stream ? io_st().session.audit_connection : nullptr; }

void set_io_audit_connection(s_connection *record) { io_st().session.audit_connection = record; }
