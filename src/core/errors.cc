// Raising errors and warnings: formatting, the error buffers, and the hand
// over to the evaluator's reporters.
#include "core/errors.h"

#include "core/core_state.h"
#include "core/upcalls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Raises the text as the error of call (null: the current one).
[[noreturn]] void raise_text(s_object *call, evaluator_record *ev, const std::string &text) {
    if (!ev) ev = S_evaluator;
    char *buf = set_error_buf(text.c_str(), ev);
    const char *message = buf ? buf : text.c_str();
    if (upcalls().recover) upcalls().recover(message, call, ev);
    // No reporter: unwind to the task with the message in the buffer.
    throw s_restart_exception{0, 1};
}

}  // namespace

void set_in_startup(int on) { core_st().startup_flag = on ? 1 : 0; }
int in_startup() { return core_st().startup_flag; }

void s_terminate(const char *message) {
    if (upcalls().terminate) upcalls().terminate(message);
    std::fprintf(stderr, "%s\n", message ? message : "");
    std::abort();
}

void s_report(const char *kind, const char *message, s_object *call, const char *caller,
              S_newio_stream *stream, evaluator_record *ev) {
    if (upcalls().report) {
        upcalls().report(kind, message, call, caller, stream, ev ? ev : S_evaluator);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", kind ? kind : "Problem", message ? message : "");
}

std::string vformat(const char *format, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, ap);
    out.resize(static_cast<size_t>(n));
    return out;
}

void *checked_realloc(void *block, size_t bytes) {
    void *p = std::realloc(block, bytes ? bytes : 1);
    if (!p) {
        std::fputs("Unable to obtain requested dynamic memory\n", stderr);
        std::abort();
    }
    return p;
}

void error_buffers_init(evaluator_record *ev) {
    if (!ev) return;
    if (ev->error_buf_length < 256) ev->error_buf_length = 256;
    if (!ev->error_buf) {
        ev->error_buf = static_cast<char *>(checked_realloc(nullptr, ev->error_buf_length));
        ev->error_buf[0] = '\0';
    }
    if (!ev->message_buf) {
        ev->message_buf = static_cast<char *>(checked_realloc(nullptr, ev->error_buf_length));
        ev->message_buf[0] = '\0';
    }
}

void set_error_buf_length(size_t n, evaluator_record *ev) {
    if (!ev) return;
    error_buffers_init(ev);
    if (n <= ev->error_buf_length) return;
    ev->error_buf = static_cast<char *>(checked_realloc(ev->error_buf, n));
    ev->message_buf = static_cast<char *>(checked_realloc(ev->message_buf, n));
    ev->error_buf_length = n;
}

char *set_error_buf(const char *message, evaluator_record *ev) {
    if (!ev) return nullptr;
    error_buffers_init(ev);
    if (!message) message = "";
    if (message == ev->error_buf) return ev->error_buf;
    // The text may lie in one of the buffers that growth moves.
    std::string copy(message);
    if (copy.size() + 2 > ev->error_buf_length)
        set_error_buf_length(std::max(2 * ev->error_buf_length, copy.size() + 2), ev);
    std::memcpy(ev->error_buf, copy.c_str(), copy.size() + 1);
    return ev->error_buf;
}

void s_error_text(const char *message, evaluator_record *ev) { raise_text(nullptr, ev, message ? message : ""); }

void s_error(evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    raise_text(nullptr, ev, text);
}

void s_error_call(s_object *call, evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    raise_text(call, ev, text);
}

void s_warning(evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    if (upcalls().warning) upcalls().warning(text.c_str(), nullptr, ev ? ev : S_evaluator);
}

void s_warning_call(s_object *call, evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    if (upcalls().warning) upcalls().warning(text.c_str(), call, ev ? ev : S_evaluator);
}

extern "C" {

S_EXPORT int doing_error_message(void) { return doing_error_flag(); }

S_EXPORT int set_doing_error_message(void) {
    int old = doing_error_flag();
    doing_error_flag() = 1;
    return old;
}

S_EXPORT int unset_doing_error_message(void) {
    int old = doing_error_flag();
    doing_error_flag() = 0;
    return old;
}

S_EXPORT int stop_doing_error_message(void) { return unset_doing_error_message(); }

}  // extern "C"
