// Warnings: Warning under the option warn (ignore, queue, print at once,
// or turn into an error), the queue of at most 50 warnings of a task and
// its printing at the end of the task, and the warning reset action.
#include "eval/errors.h"

#include "core/core.h"
#include "db/db.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Formats the queued warnings on the stream.
void warn_format_queue(S_newio_stream *stream, evaluator_record *ev);

}  // namespace

// How many warnings are being handled at this moment. Level 1 is the outermost; a deeper level
// that reaches printing is taken for a loop.
long warning_nesting = 0;
// The value of the check option while a warning has it switched off, or 0 when nothing is saved.
long saved_check = 0;

namespace {
// Later warnings of the task are still counted and logged, but they are not queued.
constexpr size_t max_queued = 50;
}

// One queued warning: the message and the deparsed call it came from.
struct warning_queue {
    struct entry {
        std::string message;
        std::string call_line;  // first line of the deparsed call; empty when none
        bool more_lines = false;
        s_object *call = nullptr;  // a copy of the call in frame 1 (this task only), or null
    };
    std::vector<entry> entries;
    // Keeps warn_message from printing the same entries twice; queueing another warning clears it.
    bool printed = false;  // printed since the last warning was queued
};

namespace {

// Created on first use and owned by the evaluator record until clear_warnings deletes it.
warning_queue *queue_of(evaluator_record *ev) {
    if (!ev->warning_queue) ev->warning_queue = new warning_queue;
    return ev->warning_queue;
}

S_newio_stream *err_stream(evaluator_record *ev) {
    if (ev && ev->stderr_stream) return ev->stderr_stream;
    // The stream library is initialized before its standard error stream is used, since a warning
    // may come before other output.
    S_newio_initialize();
    return S_newio_stderr;
}

bool real_object(const s_object *object) {
    return object && object->mode != S_MODE_MISSING && object->mode != S_MODE_NULL;
}

// The call of frame f as cur_call sees it.
s_object *frame_call(long f, evaluator_record *ev) {
    if (f < 1) return nullptr;
    // A quick call has no entry of its own in calls, so it is checked first for the frame it runs
    // in.
    if (ev->quick_name && ev->quick_frame == f) return ev->quick_call;
    if (!ev->calls || f > ev->calls->length || !ev->calls->value.tree) return nullptr;
    // Frames count from 1 and the vector from 0.
    return ev->calls->value.tree[f - 1];
}

long warning_frame(long f, evaluator_record *ev) {
    const char *name = f < 1 ? nullptr : reported_fun_name(f, 0, ev);
    // When the frame belongs to the function warning itself, its parent is reported, since that is
    // the code that raised the warning.
    if (name && std::strcmp(name, "warning") == 0 && ev->parents_view && f >= 1 &&
        f <= frames_in_use(ev))
        f = ev->parents_view[f];
    return report_frame(f, ev);
}

void deparse_first_line(s_object *call, evaluator_record *ev, std::string *line, bool *more) {
    line->clear();
    *more = false;
    if (!real_object(call)) return;
    const char *text = deparse_call_text(call, 0, ev);
    if (!text) return;
    const char *nl = std::strchr(text, '\n');
    if (nl) {
        // Only text after the line break counts as more. "f(x,\ny)" gives "f(x," and more is true;
        // "f(x)\n" gives "f(x)" and more stays false.
        line->assign(text, static_cast<size_t>(nl - text));
        *more = nl[1] != '\0';
    } else {
        line->assign(text);
    }
}

// The warning reset action: an error escaped from a warning handler.
void warning_reset(evaluator_record *ev) {
    // An error jumps past the decrement at the end of warning_in_frames. Without this reset the
    // next warning would start at level 2 and be reported as a loop.
    warning_nesting = 0;
    // The option is not put back here: the message says that check has been reset, and the saved
    // value is then forgotten.
    if (saved_check) {
        S_newio_stream *err = err_stream(ev);
        print_err_message("options check reset from error (during Warning)", 0, err, ev);
        S_newio_fputs("\n", err);
        S_newio_fflush(err);
    }
    saved_check = 0;
}

// An exit action needs a frame in use to hang on; frame 0 is none.
bool can_register(long f, evaluator_record *ev) { return f >= 1 && f <= frames_in_use(ev); }

// The line of the session log for a warning named by frame f.
void log_warning(const std::string &text, long frame, evaluator_record *ev) {
    const char *logfile = std::getenv("S_LOGFILE");
    // Logging is off when the variable is unset or empty.
    if (!logfile || !*logfile) return;
    std::string line;
    bool more = false;
    deparse_first_line(frame_call(warning_frame(frame, ev), ev), ev, &line, &more);
    // The call is cut to 40 characters; the message itself is logged in full.
    if (line.size() > 40) line.resize(40);
    std::string entry = line.empty() ? text : text + " in " + line;
    S_write_log_line("Warning", entry.c_str());
}

}  // namespace

extern "C" S_EXPORT void Warning(const char *message, s_object *call, evaluator_record *ev) {
    // If there is no current evaluator either, warning_in_frames falls back to plain stderr.
    if (!ev) ev = S_evaluator;
    warning_in_frames(message, call, ev ? ev->cur_frame : 0, ev ? ev->alloc_frame : 0, ev);
}

void eval_warning(evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    // With a null call the report takes the call from the frame.
    Warning(text.c_str(), nullptr, ev);
}

void eval_warning_call(s_object *call, evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    Warning(text.c_str(), call, ev);
}

// Replays warnings that were put aside, each with the frames, quick call and warn level it was
// raised under. The scoped values put the present state back after each one, also when an error
// unwinds the scope.
void give_queued_warnings(evaluator_record *ev) {
    auto &queue = core_st().warnings;
    while (!queue.empty()) {
        s_queued_warning w = std::move(queue.front());
        // Taken out before it is given, so that an error or a nested call cannot give it again.
        // The loop tests the queue afresh each time and so also picks up warnings added meanwhile.
        queue.erase(queue.begin());
        evaluator_record *on = w.ev ? w.ev : ev;
        // The words the warning was raised under, for its report.
        wrapper_report_scope wrapper(w.wrapper_frame, w.wrapper_ev);
        scoped_value routine(subroutine_name(), w.subroutine);
        scoped_value quick_name(on->quick_name, w.quick_name);
        scoped_value quick_call(on->quick_call, w.quick_call);
        scoped_value quick_frame(on->quick_frame, w.quick_frame);
        // Given under the warn option it was raised under.
        int32_t ignored = 0;
        // A record without options still needs something to assign to, which is what ignored is
        // for.
        scoped_value level(on->options ? on->options->warn : ignored, w.warn);
        warning_in_frames(w.message.c_str(), w.call, w.cur_frame, w.alloc_frame, on);
    }
}

void warning_turned_error(int32_t check_before, evaluator_record *ev) {
    session_warnings++;
    std::string text = ev->error_buf ? ev->error_buf : "";
    const std::string prefix = "(warning converted to error) ";
    // The log gets the original words: "(warning converted to error) bad value" is logged as "bad
    // value". The prefix must stay the same as the one warning_in_frames puts on.
    if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
    log_warning(text, ev->cur_frame, ev);
    if (check_before) saved_check = check_before;
}

// Decides what becomes of one warning: ignored, turned into an error, handled by the option
// expression, printed or queued. The argument frame names the call that is logged and queued,
// while alloc_frame holds the reset action and is used for errors and immediate reports.
void warning_in_frames(const char *message, s_object *call, long frame, long alloc_frame,
                       evaluator_record *ev) {
    if (!message) message = "";
    if (!ev) {
        std::fprintf(stderr, "Warning: %s\n", message);
        return;
    }
    std::string text(message);  // the message may be one of the buffers
    // During startup the warning is printed directly, before any option is consulted.
    if (in_startup()) {
        S_newio_fprintf(err_stream(ev), "Warning: %s\n", text.c_str());
        return;
    }
    int warn = ev->options ? ev->options->warn : 0;
    // Ignored warnings are neither counted nor logged.
    if (warn < 0) return;
    session_warnings++;
    log_warning(text, frame, ev);
    // Checking is off while the warning is handled. A nested warning finds 0 here and so does not
    // overwrite the saved value.
    if (ev->options && ev->options->check) {
        saved_check = ev->options->check;
        ev->options->check = 0;
    }
    if (warn >= 2) {
        // Raised before warning_nesting goes up, so a converted warning does not count as one
        // being handled.
        std::string converted = "(warning converted to error) " + text;
        recover_in_frame(set_error_buf(converted.c_str(), ev), call, alloc_frame, ev);
    }
    warning_nesting++;
    bool registered = false;
    if (warning_nesting == 1) {
        // The reset is registered before the option's expression runs, because an error in that
        // expression would otherwise leave the nesting count raised.
        if (can_register(alloc_frame, ev)) {
            add_exit(warning_reset, alloc_frame, ev);
            registered = true;
        }
        error_buffers_init(ev);
        // One more than the text, for the terminating zero: 300 characters need 301 bytes. Both
        // buffers go by this one length, so growing it also makes room in message_buf.
        if (text.size() + 1 > ev->error_buf_length) set_error_buf_length(text.size() + 1, ev);
        std::memcpy(ev->message_buf, text.c_str(), text.size() + 1);
        ev->message_consumed = 0;
        // The option's own field says whether there is one to look up.
        bool asked = ev->options && ev->options->warning_expression && !eval_st().refusing_warning_expression;
        s_object *value = !asked ? nullptr : S_do_options_expression("warning.expression", ev);
        // A value means that the expression has dealt with the warning, so it is neither printed
        // nor queued.
        if (value) {
            if (registered && has_error(warning_reset, ev)) del_error(warning_reset, ev);
            warning_nesting--;
            return;
        }
    }
    // While an error is being handled, warnings are printed at once even if the option says to
    // queue them.
    if (warn == 1 || error_nesting() >= 1) {
        if (!registered && can_register(alloc_frame, ev)) add_exit(warning_reset, alloc_frame, ev);
        // A second level here means that handling one warning raised another. Turning it into an
        // error breaks the loop.
        if (warning_nesting > 1) recover_in_frame("Apparent loop in warning()", call, alloc_frame, ev);
        S_newio_stream *err = err_stream(ev);
        report_from_frame("Warning", text.c_str(), call, "warning", err, alloc_frame, ev);
        S_newio_fflush(err);
        doing_error_flag() = 0;
    } else {
        warning_queue *q = queue_of(ev);
        if (q->entries.size() < max_queued) {
            warning_queue::entry e;
            e.message = text;
            // A call given by the caller wins; otherwise the frame supplies one.
            s_object *source = real_object(call) ? call : frame_call(warning_frame(frame, ev), ev);
            if (source) source = reported_call(source, ev);
            // The text is made now, so that printing at the end of the task does not depend on the
            // call object.
            deparse_first_line(source, ev, &e.call_line, &e.more_lines);
            if (real_object(source) && frames_in_use(ev) >= 1) {
                // The copy goes into frame 1 because the function that warned may have returned
                // long before the queue is read.
                scoped_alloc_frame in_frame1(1, ev);
                e.call = copy_data(source, nullptr, ev);
            }
            q->entries.push_back(std::move(e));
            q->printed = false;
        }
    }
    warning_nesting--;
    // Only the outermost warning turns checking back on; an inner one would do so while the outer
    // is still at work.
    if (warning_nesting == 0 && saved_check) {
        if (ev->options) ev->options->check = static_cast<int32_t>(saved_check);
        saved_check = 0;
    }
}

// Returns null when no expression was run, which tells warning_in_frames to go on with its own
// handling. Only the first element of the option is evaluated.
s_object *S_do_options_expression(const char *name, evaluator_record *ev) {
    s_object *options = find_data(make_name(".Options", ev), 1, 1, ev);
    if (!options || !mode_is_recursive(options->mode)) return nullptr;
    const long k = element_position(name, options, 1);
    s_object *option = k >= 0 ? options->value.tree[k] : nullptr;
    // An option that is absent or NULL is the normal case and passes silently; one of the wrong
    // kind is reported below.
    if (!option || option->mode == S_MODE_NULL) return nullptr;
    if (option->mode != TOK_EXPRESSION || option->length < 1) {
        // Reported as a warning of its own, not as a warning inside the
        // one being handled (which warn = 1 would take for a loop), and
        // without asking the option again.
        scoped_value<bool> refusing(eval_st().refusing_warning_expression, true);
        // Lowering the count by one puts the new warning on the same level as the one being
        // handled: 1 becomes 0 here, and warning_in_frames raises it to 1 again.
        scoped_value<long> outside(warning_nesting, warning_nesting - 1);
        Warning("Non-expression for options error ignored", nullptr, ev);
        return nullptr;
    }
    // A quick .Internal call has no frame of its own: the expression gets
    // one for that call, so that it sees the call as its caller.
    if (!ev->quick_name || ev->quick_frame != ev->cur_frame) return eval(option->value.tree[0], ev);
    new_frame(blt_in_empty(), ev->quick_call, nullptr, ev);
    return pop_frame(eval(option->value.tree[0], ev), ev);
}

// Returns 1 when the entries are to be listed after the title and 0 when the title is all. In an
// interactive session five warnings are listed and six give the summary; otherwise they are listed
// whatever their number.
int warn_title(long count, long, char *buffer, size_t buffer_size) {
    evaluator_record *ev = S_evaluator;
    bool summary = ev && ev->interactive && count >= 6;
    if (summary)
        std::snprintf(buffer, buffer_size, "There were %ld warnings (use warnings() to see them)\n",
                      count);
    else
        std::snprintf(buffer, buffer_size, "Warning messages:\n");
    return summary ? 0 : 1;
}

namespace {
void warn_format_queue(S_newio_stream *stream, evaluator_record *ev) {
    if (!ev->warning_queue) return;
    auto &entries = ev->warning_queue->entries;
    for (size_t i = 0; i < entries.size(); i++) {
        const auto &e = entries[i];
        // Each print_message call returns the column it reached, and the next piece of the entry
        // continues from there.
        long column = 0;
        // Numbers appear only with two or more entries. The layout matches warn_entry_text, so a
        // change to one belongs in the other too.
        if (entries.size() >= 2) {
            char prefix[32];
            std::snprintf(prefix, sizeof prefix, "%ld: ", static_cast<long>(i) + 1);
            column = print_message(prefix, column, stream, ev);
        } else {
            column = print_message("  ", column, stream, ev);
        }
        column = print_message(e.message.c_str(), column, stream, ev);
        if (!e.call_line.empty()) {
            std::string tail = " in: " + e.call_line + (e.more_lines ? " ...." : "");
            print_message(tail.c_str(), column, stream, ev);
        }
        S_newio_fputs("\n", stream);
    }
}
}  // namespace

void warn_message(evaluator_record *ev) {
    if (!ev || !ev->warning_queue) return;
    warning_queue *q = ev->warning_queue;
    long n = static_cast<long>(q->entries.size());
    if (n == 0 || q->printed) return;
    // Remembered so that a flag already set by an error in progress is left set at the end.
    bool set_here = !doing_error_flag();
    doing_error_flag() = 1;
    S_newio_stream *err = err_stream(ev);
    char title[128];
    if (warn_title(n, 0, title, sizeof title)) {
        S_newio_fputs(title, err);
        warn_format_queue(err, ev);
        q->printed = true;
    } else {
        S_newio_fputs(title, err);
        // Marked first: an error while filing must not file them again.
        q->printed = true;
        const s_upcalls &h = upcalls();
        if (h.save_last_warning) h.save_last_warning(ev);
        // Normally the entries go once they have been filed. In the other case they stay in the
        // queue, and printed keeps them from being shown again.
        if (!io_is_ui_app("v+gui")) q->entries.clear();
        else q->printed = true;
    }
    S_newio_fflush(err);
    if (set_here) doing_error_flag() = 0;
}

long queued_warning_count(evaluator_record *ev) {
    // Waiting warnings are given first, so asking for the count can itself change the queue.
    if (ev) give_warnings_waiting(ev);
    return ev && ev->warning_queue ? static_cast<long>(ev->warning_queue->entries.size()) : 0;
}

const char *queued_warning_message(long i, evaluator_record *ev) {
    if (i < 0 || i >= queued_warning_count(ev)) return nullptr;
    // The pointer belongs to the entry: it may not be used after another warning is queued or the
    // queue is cleared.
    return ev->warning_queue->entries[static_cast<size_t>(i)].message.c_str();
}

void clear_warnings(evaluator_record *ev) {
    // Drops the warnings that were put aside as well as the queued ones, even when there is no
    // evaluator record.
    core_st().warnings.clear();
    if (!ev || !ev->warning_queue) return;
    delete ev->warning_queue;
    // Set to null so that queue_of makes a new queue for the next warning.
    ev->warning_queue = nullptr;
}

// Each element is the call and its name is the message, the form that warn_format_strings reads
// back. The calls are copied because the queued ones last only as long as the task.
s_object *warnings_list(evaluator_record *ev) {
    long n = queued_warning_count(ev);
    s_object *list = alcvec(S_MODE_LIST, n, ev);
    list->name = make_name("warnings", ev)->value.Char;
    for (long i = 0; i < n; i++) {
        const auto &e = ev->warning_queue->entries[static_cast<size_t>(i)];
        // A warning without a call still needs an element to carry its message, so an empty NULL
        // object stands there.
        s_object *el = e.call ? copy_data(e.call, nullptr, ev) : alcvec(S_MODE_NULL, 0, ev);
        el->name = c_s_cpy(e.message.c_str(), ev);
        list->value.tree[i] = el;
    }
    return list;
}

// One formatted entry: "i: " (or two blanks for a single warning), the
// message, then " in: " and the call's first line, " ...." when it goes on.
std::string warn_entry_text(long i, long n, const std::string &message, const std::string &call_line,
                            bool more_lines) {
    std::string text = n >= 2 ? std::to_string(i + 1) + ": " : "  ";
    text += message;
    if (!call_line.empty()) text += " in: " + call_line + (more_lines ? " ...." : "");
    return text;
}

s_object *warn_format_strings(s_object *list, evaluator_record *ev) {
    // Anything other than a list counts as no warnings and gives an empty character vector.
    long n = list && list->mode == S_MODE_LIST ? list->length : 0;
    s_object *value = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        s_object *el = list->value.tree[i];
        std::string line;
        bool more = false;
        // The first line is taken from the saved call again, so an entry reads as it would in the
        // queue; a NULL element gives no " in: " part.
        deparse_first_line(el, ev, &line, &more);
        std::string text = warn_entry_text(i, n, el && el->name ? el->name : "", line, more);
        value->value.String[i] = c_s_cpy(text.c_str(), ev);
    }
    return value;
}

extern "C" S_EXPORT s_object *s_warn_format(s_object *list) {
    evaluator_record *ev = S_evaluator;
    // An object of mode NULL is accepted and formats to no strings, while a null pointer is
    // refused.
    if (!list || (list->mode != S_MODE_LIST && list->mode != S_MODE_NULL))
        s_error(ev, "Saved warnings must be a list, not of mode \"%s\"",
                list ? token_name(list->mode, ev) : "NULL");
    return warn_format_strings(list, ev);
}
