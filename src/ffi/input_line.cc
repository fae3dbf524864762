// The input line buffer, field search, raw characters, quoted strings and
// the decoding-error report.
#include "ffi/input_line.h"
#include "ffi/ffi_state.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "ffi/encoders.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/string_utils_f.h"
#include "io/io.h"
#include "platform/platform.h"

input_line_record &input_line_buffer() { return ffi_st().input_line; }

namespace {

input_line_record &in() { return input_line_buffer(); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool at_end() { return in().input_last < 0; }

// Characters of the input line before its NUL.
std::string line_shown() {
    return std::string(in().input_text, static_cast<size_t>(string_length(in().input_text, input_line_size - 1)));
}

[[noreturn]] void report(const char *first_line) {
    line_buffer_clear();
    line_append(first_line);
    const int32_t two = 2;
    prtfil_(&two);
    std::string shown = line_shown();
    rtl_line(2, shown.data(), static_cast<long>(shown.size()));
    std::string marker(static_cast<size_t>(std::max(in().field_start - 1, 0)), ' ');
    long k = static_cast<long>(in().input_position) - in().field_start;
    marker += '^';
    if (k > 0) {
        marker.append(static_cast<size_t>(std::max(k - 2, 0L)), '.');
        marker += '^';
    }
    rtl_line(2, marker.data(), static_cast<long>(marker.size()));
    in().decode_error_pending = 0;
    zzabt_();
}

// One byte of a descriptor: 1 read, 0 end of file; a read error ends the
// routine.  A byte read past a full buffer is held for the next read of
// its descriptor.
int read_byte(int32_t unit, char *c) {
    ffi_state &st = ffi_st();
    if (st.held_unit == unit) {
        st.held_unit = -1;
        *c = st.held_byte;
        return 1;
    }
    for (;;) {
        ptrdiff_t got = QvReadUnit(unit, c, 1);
        if (got == 1) return 1;
        if (got == 0) return 0;
        if (errno == EINTR) continue;
        S_newio_fputs("TERMINATING: < gtline > in reading (gtline)\n", S_newio_stderr);
        S_newio_fflush(S_newio_stderr);
        zzabt_();
    }
}

}  // namespace

char input_char(long position) {
    return position >= 1 && position <= input_line_size ? in().input_text[position - 1] : '\0';
}

void input_line_from_string(const char *text, bool abort) {
    long n = string_length(text, input_line_size - 1);
    std::memcpy(in().input_text, text, static_cast<size_t>(n));
    in().input_text[n] = '\0';
    in().decode_error_pending = 0;
    in().input_last = static_cast<int32_t>(n);
    in().input_position = 1;
    in().input_unit = -1;
    in().field_start = 1;
    in().decode_abort = abort ? -1 : 0;
}

void decode_error(const char *msg) { decerr_(msg, std::strlen(msg) + 1); }

extern "C" {

void gtlin2_(const int32_t *unit, char *buffer, const int32_t *start, int32_t *n, size_t buffer_len) {
    size_t from = static_cast<size_t>(std::max(*start, 1) - 1);
    if (from + 1 >= buffer_len) {
        *n = 0;
        return;
    }
    // A line longer than the buffer goes on in the next call.
    size_t room = buffer_len - from - 1, count = 0;
    char c;
    bool any = false;
    bool ended = false;
    while (count < room && read_byte(*unit, &c)) {
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        buffer[from + count++] = c;
    }
    // A full buffer: its line's newline is taken now, anything else kept.
    if (!ended && count == room && read_byte(*unit, &c) && c != '\n') {
        ffi_st().held_unit = *unit;
        ffi_st().held_byte = c;
    }
    if (!any) {
        *n = -1;
        return;
    }
    buffer[from + count] = '\0';
    *n = static_cast<int32_t>(count);
}

void gtline_(const int32_t *unit, char *buffer, int32_t *n, size_t buffer_len) {
    const int32_t one = 1;
    gtlin2_(unit, buffer, &one, n, buffer_len);
}

void gtinbf_() {
    if (in().input_unit < 0) {
        in().input_last = -1;
        return;
    }
    gtline_(&in().input_unit, in().input_text, &in().input_last, sizeof in().input_text);
    in().input_position = 1;
}

void begfld_() {
    if (in().decode_error_pending & 1) {
        in().decode_abort = -1;
        report("Failed to clear previous error");
    }
    bool comma = false;
    for (;;) {
        // Empty lines hold no field.
        while (in().input_position > in().input_last && !at_end()) gtinbf_();
        if (at_end()) {
            if (!(in().decode_abort & 1)) return;
            line_buffer_clear();
            static const char text[] = "Unexpected end of file or string; Last line:";
            rtl_line(2, text, sizeof text - 1);
            std::string shown = line_shown();
            rtl_line(2, shown.data(), static_cast<long>(shown.size()));
            zzabt_();
        }
        char c = input_char(in().input_position);
        if (c == ',' && in().input_unit != -2) {
            if (comma) {
                in().field_start = in().input_position;
                return;
            }
            comma = true;
        } else if (!is_blank(c)) {
            in().field_start = in().input_position;
            return;
        }
        in().input_position++;
    }
}

void getfld_() {
    begfld_();
    while (in().input_position <= in().input_last && !is_blank(input_char(in().input_position))) in().input_position++;
}

void decerr_(const char *msg, size_t msg_len) {
    if (!(in().decode_abort & 1) && !(in().decode_error_pending & 1)) {
        in().decode_error_pending = -1;
        return;
    }
    if (in().decode_error_pending & 1) report("Failed to clear previous error");
    std::string text = "Error in decoding: ";
    text.append(msg, static_cast<size_t>(string_length(msg, msg_len)));
    report(text.c_str());
}

void decgch_(char *s, const int32_t *n, const int32_t *keepblanks, size_t s_len) {
    if (at_end()) return;
    if (!(*keepblanks & 1)) {
        for (;;) {
            while (in().input_position > in().input_last && !at_end()) gtinbf_();
            if (at_end()) return;
            if (!is_blank(input_char(in().input_position))) break;
            in().input_position++;
        }
    }
    long count = std::min<long>(*n, static_cast<long>(s_len));
    for (long j = 0; j < count; j++) {
        while (in().input_position > in().input_last && !at_end()) gtinbf_();
        if (at_end()) return;
        s[j] = input_char(in().input_position++);
    }
}

void pslstrtok_(int32_t *state, int32_t *s) {
    char &quote = ffi_st().string_quote;
    line_buffer_clear();
    int32_t &fill = line_buffer().fill_count;
    auto append = [&](char c) {
        if (fill < line_buffer_size) line_buffer().line_text[fill++] = c;
    };
    const int32_t one = 1, keep = -1, skip = 0;
    if (*state == 184) {
        const char *text = char_address(*s);
        for (long k = 0, n = string_length(text, 511); k < n; k++) append(text[k]);
    } else {
        char q = '\0';
        decgch_(&q, &one, &skip, 1);
        *state = 200;
        if (at_end() || (q != '"' && q != '\'')) {
            if (!at_end()) in().input_position = std::max(in().input_position - 1, 1);
            line_buffer_clear();
            return;
        }
        quote = q;
    }
    *state = 12;
    bool escape = false;
    for (;;) {
        char c = '\0';
        decgch_(&c, &one, &keep, 1);
        if (at_end()) {
            if (!escape) append('\n');
            *state = 184;
            break;
        }
        if (c == quote && !escape) break;
        if (c == '\0' && !escape) append('\\');
        if (c == 'n' && escape) c = '\n';
        if (c == '\\')
            escape = !escape;
        else
            escape = false;
        if (!escape) append(c);
    }
    int32_t n = fill;
    *s = istrng_(line_buffer().line_text, &n, line_buffer_size);
    line_buffer_clear();
}

}  // extern "C"
