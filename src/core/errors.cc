// Raising errors and warnings: formatting, the error buffers, the raised
// error's exception and the queue of warnings for the evaluator.
#include "core/errors.h"

#include "core/core_state.h"
#include "core/streams_hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

namespace {

// Throws the text as an error of call (null: the current one) of the kind,
// with the words a report reads taken now.
[[noreturn]] void throw_raised(s_raised_error::kind_t kind, s_object *call, evaluator_record *ev,
                               std::string text, int32_t check_before = 0) {
    s_raised_error e;
    e.target_frame = 0;
    e.code = 1;
    e.kind = kind;
    e.call = call;
    e.ev = ev;
    // Copied before the throw because unwinding runs the wrapper_report_scope destructors, which
    // put the previous wrapper frame and evaluator back; a handler reading core_st() would find
    // the outer values.
    const core_state &st = core_st();
    e.subroutine = st.subroutine_name;
    e.wrapper_frame = st.wrapper_frame;
    e.wrapper_ev = st.wrapper_ev;
    e.check_before = check_before;
    // Records how many warnings were already queued when the error was raised, so 3 waiting
    // warnings give 3.
    e.warnings_before = st.warnings.size();
    if (ev) {
        // Only the plain error kind takes this branch. A converted warning arrives with check
        // already cleared by raise_warning and carries the old value in check_before.
        e.alloc_frame = ev->alloc_frame;
        // An error under the check option turns the option off and says so.
        if (kind == s_raised_error::error && ev->options && ev->options->check) {
            text += " (check option turned off)";
            ev->options->check = 0;
        }
        // Must come before the move below, which leaves text unspecified; by now it includes any
        // suffix added above.
        set_error_buf(text.c_str(), ev);
    }
    e.message = std::move(text);
    if (ev) ev->last_message = ev->error_buf;
    throw e;
}

// Raises the text as the error of call (null: the current one).
[[noreturn]] void raise_text(s_object *call, evaluator_record *ev, const std::string &text) {
    throw_raised(s_raised_error::error, call, ev ? ev : S_evaluator, text);
}

// Queues the warning, or raises it as an error under warn >= 2.
void raise_warning(s_object *call, evaluator_record *ev, std::string text) {
    if (!ev) ev = S_evaluator;
    if (!ev) {
        std::fprintf(stderr, "Warning: %s\n", text.c_str());
        return;
    }
    // An evaluator without options counts as warn 0, so its warnings are queued. Reaching the warn
    // >= 2 branch therefore proves that options is not null.
    int warn = ev->options ? ev->options->warn : 0;
    if (warn < 0) return;
    // During start-up even warn >= 2 only queues the warning, so this function throws only outside
    // start-up.
    if (warn >= 2 && !in_startup()) {
        int32_t check = ev->options->check;
        ev->options->check = 0;
        throw_raised(s_raised_error::converted_warning, call, ev, "(warning converted to error) " + text, check);
    }
    core_state &st = core_st();
    s_queued_warning w;
    w.message = std::move(text);
    w.call = call;
    w.ev = ev;
    // The frame, wrapper and quick-call values are captured here because the evaluator may have
    // moved on by the time the queue is read.
    w.cur_frame = ev->cur_frame;
    w.alloc_frame = ev->alloc_frame;
    w.wrapper_frame = st.wrapper_frame;
    w.wrapper_ev = st.wrapper_ev;
    w.subroutine = st.subroutine_name;
    w.warn = warn;
    w.quick_name = ev->quick_name;
    w.quick_call = ev->quick_call;
    w.quick_frame = ev->quick_frame;
    st.warnings.push_back(std::move(w));
}

}  // namespace

// Throws s as the code of a signal-kind exception. Unlike an error, it leaves the message, the
// error buffer and the check option untouched, and ev may be null.
void s_raise_signal(int s, evaluator_record *ev) {
    s_raised_error e;
    e.target_frame = 0;
    e.code = s;
    e.kind = s_raised_error::signal;
    e.ev = ev;
    const core_state &st = core_st();
    e.subroutine = st.subroutine_name;
    e.wrapper_frame = st.wrapper_frame;
    e.wrapper_ev = st.wrapper_ev;
    e.warnings_before = st.warnings.size();
    if (ev) e.alloc_frame = ev->alloc_frame;
    throw e;
}

void set_in_startup(int on) { core_st().startup_flag = on ? 1 : 0; }
int in_startup() { return core_st().startup_flag; }

void s_terminate(const char *message) {
    // Done first because the abort path below never reaches drop_core_state, which would otherwise
    // write the waiting lines.
    write_diagnostics_to_stderr();
    // Throws only when no exception is in flight: one escaping a destructor during unwinding would
    // end the process through std::terminate. In that case the message goes to stderr and the
    // process aborts.
    if (std::uncaught_exceptions() == 0)
        throw_raised(s_raised_error::termination, nullptr, S_evaluator, message ? message : "");
    std::fprintf(stderr, "Terminating S Session: %s\n", message ? message : "");
    std::fflush(nullptr);
    std::abort();
}

void s_report(const char *kind, const char *message, s_object *call, const char *caller,
              S_newio_stream *stream, evaluator_record *ev) {
    s_queued_report r;
    r.kind = kind ? kind : "Problem";
    r.message = message ? message : "";
    r.caller = caller ? caller : "";
    r.call = call;
    r.stream = stream;
    r.ev = ev;
    r.alloc_frame = ev ? ev->alloc_frame : 0;
    // The report is only queued, never thrown, so clean-up code can call this while another
    // exception is unwinding.
    core_st().reports.push_back(std::move(r));
}

std::string vformat(const char *format, va_list ap) {
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets the copy and ap stays fresh for a
    // second pass.
    va_copy(copy, ap);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n excludes the terminator: 511 characters still fit in small, while 512 take the second pass
    // with a 513-byte string that is then trimmed to 512.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, ap);
    out.resize(static_cast<size_t>(n));
    return out;
}

void *checked_realloc(void *block, size_t bytes) {
    // Asks for at least one byte, since realloc with size 0 may return null, which would look like
    // exhausted memory here.
    void *p = std::realloc(block, bytes ? bytes : 1);
    if (!p) {
        std::fputs("Unable to obtain requested dynamic memory\n", stderr);
        std::abort();
    }
    return p;
}

void error_buffers_init(evaluator_record *ev) {
    if (!ev) return;
    // One length describes both buffers, so it is settled before either is allocated.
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
    // Makes sure both buffers exist at the recorded length before comparing; a request that is not
    // larger changes nothing, so buffers never shrink.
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
    // At length 256, a 254-character message fits (254 + 2 = 256), while 255 characters grow the
    // buffers to max(512, 257) = 512. Doubling keeps repeated growth rare.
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
    // raise_text does not return, so va_end has to run before it.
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
    // Returns normally when the warning is queued, printed or dropped, but throws when warn >= 2
    // converts it, so callers must be ready for unwinding.
    raise_warning(nullptr, ev, std::move(text));
}

void s_warning_call(s_object *call, evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    raise_warning(call, ev, std::move(text));
}

extern "C" {

S_EXPORT int doing_error_message(void) { return doing_error_flag(); }

// Returns the previous value, which tells the caller whether a report was already being written.
// This is a flag and not a counter: after two sets, one unset clears it.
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
