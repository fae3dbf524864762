// The file drivers' shared output pieces: C-locale numbers and the signal
// guards around writes to a command.
#include "graphics/devices/file_output.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <vector>

#include "core/evaluator.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"
#include "graphics/devices/devices_state.h"

#include <cerrno>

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
    if (decimals < 0) decimals = 6;
    char buf[32];
    if (size_t len = fixed_digits(buf, v, decimals)) {
        out.append(buf, len);
        return;
    }
    put_chars(out, v, std::chars_format::fixed, decimals);
}

size_t fixed_digits(char *buf, double v, int decimals) {
    // Drawing coordinates are millions a page: the scaled value is rounded
    // as an integer, which is exact whenever the product's own rounding
    // error cannot move it across a half.  Near a half, and for large or
    // non-finite values, the caller takes the general conversion.
    static const double scale[10] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (decimals > 9 || !(std::fabs(v) < 1e9)) return 0;
    const double scaled = std::fabs(v) * scale[decimals];
    if (scaled >= 9e15) return 0;
    const double whole = std::floor(scaled), part = scaled - whole;
    if (std::fabs(part - 0.5) <= scaled * 0x1p-50 + 0x1p-60) return 0;
    auto digits = static_cast<uint64_t>(part > 0.5 ? whole + 1 : whole);
    // The digits right to left, two at a time, at least one before the point.
    static constexpr char pairs[] = "0001020304050607080910111213141516171819202122232425262728293031323334353637383940"
                                    "4142434445464748495051525354555657585960616263646566676869707172737475767778798081"
                                    "8283848586878889909192939495969798" "99";
    char rev[24];
    char *end = rev + sizeof rev, *p = end;
    while (digits >= 100) {
        const auto r = static_cast<unsigned>(digits % 100);
        digits /= 100;
        p -= 2;
        p[0] = pairs[2 * r], p[1] = pairs[2 * r + 1];
    }
    if (digits >= 10) {
        p -= 2;
        p[0] = pairs[2 * digits], p[1] = pairs[2 * digits + 1];
    } else {
        *--p = static_cast<char>('0' + digits);
    }
    while (end - p <= decimals) *--p = '0';
    size_t len = 0;
    if (std::signbit(v)) buf[len++] = '-';
    const size_t before = static_cast<size_t>(end - p) - static_cast<size_t>(decimals);
    std::memcpy(buf + len, p, before);
    len += before;
    if (decimals > 0) {
        buf[len++] = '.';
        std::memcpy(buf + len, p + before, static_cast<size_t>(decimals));
        len += static_cast<size_t>(decimals);
    }
    return len;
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

// The disposition is read in the body: a member initialiser would run
// before saved_'s own and the handler found would be zeroed (SIG_DFL).
interrupt_ignored::interrupt_ignored() { saved_ok_ = QvIgnoreSignal(SIGINT, &saved_) == 0; }

interrupt_ignored::~interrupt_ignored() {
    if (saved_ok_) QvRestoreSignal(SIGINT, &saved_);
}

// ---- files written whole ----

S_newio_stream *open_whole_file(const char *name, bool binary) {
    auto file = std::make_unique<replacing_file>();
    const int fd = file->begin(name);
    if (fd < 0) return nullptr;
    const int copy = QvDupFile(fd);
    S_newio_stream *s = copy >= 0 ? S_newio_fdopen(copy, binary ? "wb" : "w") : nullptr;
    if (!s) {
        const int e = errno;
        if (copy >= 0) QvCloseFile(copy);
        file->abandon();
        errno = e;
        return nullptr;
    }
    devices_st().whole_files[s] = std::move(file);
    return s;
}

int close_whole_file(S_newio_stream *stream, bool keep) {
    if (!stream) return 0;
    std::unique_ptr<replacing_file> file;
    auto &files = devices_st().whole_files;
    if (auto at = files.find(stream); at != files.end()) {
        file = std::move(at->second);
        files.erase(at);
    }
    // Any write that failed, not only the last.
    const int failed = stream->write_error;
    const bool written = (stream->flags & S_NEWIO_ERR) == 0 && !failed;
    const int closed = S_newio_fclose(stream);
    if (!file) return closed;
    if (closed == 0 && written && keep && file->commit()) return 0;
    const int e = failed ? failed : errno;
    file->abandon();
    errno = e ? e : EIO;
    return -1;
}
