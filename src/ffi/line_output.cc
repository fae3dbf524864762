// Run-time line output and the error exit of compiled code.
#include "ffi/line_output.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/core.h"
#include "core/evaluator.h"
#include "io/io.h"

extern "C" {

int32_t in_old_s_call = 0;

void ptline_(const int32_t *unit, const char *text, const int32_t *n, size_t) {
    long k = *n;
    while (k >= 1 && text[k - 1] == ' ') k--;
    if (k > 0) S_newio_write(*unit, text, static_cast<size_t>(k));
    S_newio_write(*unit, "\n", 1);
}

void zzabt_() {
    in_old_s_call = 0;
    evaluator_record *ev = S_evaluator;
    // Text a routine formatted into the message stream before calling
    // becomes the error's message; usually it is empty.
    std::string message;
    if (ev && ev->error_message_stream) message = set_error_buf(ev);
    s_error(ev, "%s", message.c_str());
}

}  // extern "C"

void rtl_line(int32_t unit, const char *text, long n) {
    int32_t count = static_cast<int32_t>(n);
    ptline_(&unit, text, &count, static_cast<size_t>(n > 0 ? n : 0));
}

void rtl_abort(const char *line) {
    in_old_s_call = 0;
    evaluator_record *ev = S_evaluator;
    // The line is the error's message (the report says it is an error), so
    // that try() and the report carry it; text already formatted into the
    // message stream goes first.
    std::string message;
    if (ev && ev->error_message_stream) message = set_error_buf(ev);
    std::string_view text = line ? line : "";
    if (text.substr(0, 6) == "Error:") {
        text.remove_prefix(6);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!message.empty() && !text.empty()) message += "\n";
    message.append(text);
    s_error(ev, "%s", message.c_str());
}
