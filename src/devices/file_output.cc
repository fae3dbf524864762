// The file drivers' shared output pieces: C-locale numbers and the signal
// guards around writes to a command.
#include "devices/file_output.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "core/process_wide.h"
#include "io/streams.h"
#include "language/locale.h"
#include "platform/process_events.h"

// ---- numbers in the C locale ----

namespace {

// The thread's locale switched to "C" for the scope (uselocale is per
// thread and cheap, so a burst of numbers can sit inside one).
class c_locale_scope {
public:
    c_locale_scope() : before_(uselocale(c_numeric_locale())) {}
    ~c_locale_scope() { uselocale(before_); }
    c_locale_scope(const c_locale_scope &) = delete;
    c_locale_scope &operator=(const c_locale_scope &) = delete;

private:
    locale_t before_;
};

void put_chars(std::string &out, double v, std::chars_format how, int precision) {
    char buf[400];  // %f of the largest double has 309 digits before the point
    auto r = std::to_chars(buf, buf + sizeof buf, v, how, precision);
    if (r.ec == std::errc()) {
        out.append(buf, r.ptr);
        return;
    }
    c_format(out, how == std::chars_format::fixed ? "%.*f" : "%.*g", precision, v);
}

}  // namespace

void put_g(std::string &out, double v, int precision) {
    put_chars(out, v, std::chars_format::general, precision < 0 ? 6 : precision);
}

void put_fixed(std::string &out, double v, int decimals) {
    put_chars(out, v, std::chars_format::fixed, decimals < 0 ? 6 : decimals);
}

void c_format(std::string &out, const char *format, ...) {
    c_locale_scope c;
    va_list ap, again;
    va_start(ap, format);
    va_copy(again, ap);
    char small[256];
    int len = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (len >= 0 && static_cast<size_t>(len) < sizeof small) {
        out.append(small, static_cast<size_t>(len));
    } else if (len > 0) {
        std::vector<char> big(static_cast<size_t>(len) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        out.append(big.data(), static_cast<size_t>(len));
    }
    va_end(again);
}

int c_vfprintf(S_newio_stream *stream, const char *format, va_list ap) {
    c_locale_scope c;
    return S_newio_vfprintf(stream, format, ap);
}

int c_fprintf(S_newio_stream *stream, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int r = c_vfprintf(stream, format, ap);
    va_end(ap);
    return r;
}

// ---- writing to a command ----

namespace {

// The handler only counts the break in the process record (a signal has no
// engine); guards compare the count with the one they started at, so
// nesting needs no reset.
void on_broken_pipe(int, siginfo_t *, void *) {
    S_process.pipe_breaks = S_process.pipe_breaks + 1;
    struct sigaction old;
    QvIgnoreSignal(SIGPIPE, &old);  // sigaction is safe in a handler
}

}  // namespace

pipe_guard::pipe_guard(bool active) : active_(active) {
    if (!active_) return;
    breaks_at_start_ = S_process.pipe_breaks;
    if (QvGetSignalDisposition(SIGPIPE, &saved_) != 0 ||
        QvCatchSignal(SIGPIPE, on_broken_pipe, 0) != 0)
        active_ = false;
}

pipe_guard::~pipe_guard() { finish(); }

bool pipe_guard::broken() const { return active_ && S_process.pipe_breaks != breaks_at_start_; }

bool pipe_guard::finish() {
    if (active_ && !restored_) {
        QvRestoreSignal(SIGPIPE, &saved_);
        restored_ = true;
    }
    return broken();
}

interrupt_ignored::interrupt_ignored() : saved_ok_(QvIgnoreSignal(SIGINT, &saved_) == 0) {}

interrupt_ignored::~interrupt_ignored() {
    if (saved_ok_) QvRestoreSignal(SIGINT, &saved_);
}
