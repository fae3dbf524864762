// Line input: the module-wide line scanner (pushed-back text first, then
// the stream; waiting, echo, CR removal, fixed-width fields, the partial
// lines of non-blocking connections), its save stack for nested readers,
// and the console reader S_readline.
#include "io/line_input.h"

#include "core/core.h"
#include "io/clipboard_connection.h"
#include "io/io_hooks.h"
#include "io/io_state.h"
#include "io/sinks.h"
#include "io/messages.h"
#include "storage/storage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void allocate_buffer(long capacity, evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    g.buffer = static_cast<char *>(S_alloc(capacity + 2, 1, ev));
    g.capacity = capacity;
    g.alloc_frame = ev->alloc_frame;
    g.buffer[capacity] = '\n';
    g.buffer[capacity + 1] = '\0';
    g.scan = g.buffer + capacity;
}

void append(long *used, int c, evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    if (*used + 2 > g.capacity) scan_grow_buffer(*used, ev);
    g.buffer[(*used)++] = static_cast<char>(c);
}

void close_last_action(evaluator_record *ev) { close_last_connection(ev); }

bool frames_running(evaluator_record *ev) {
    return ev->running && ev->cur_frame >= 1 && ev->cur_frame <= frames_in_use(ev);
}

// Saves and restores the scanner around a nested reader, also when it fails.
struct nested_scan {
    evaluator_record *ev;
    explicit nested_scan(evaluator_record *e) : ev(e) { push_buf_stack(ev); }
    ~nested_scan() { pop_buf_stack(ev); }
};

void set_private_reader(s_connection *record, long size, evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    long block = size < 1 ? 258 : size;
    allocate_buffer(block - 2 > 0 ? block - 2 : 1, ev);
    s_connection *live = update_connection(record, CON_READ, ev);
    g.connection = live;
    g.stream = live->read_stream;
    g.opened_here = 0;
    g.end_of_input = 0;
}

void apply_widths(evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    if (!g.widths_active || !g.separator || g.n_widths < 1) return;
    char sep = static_cast<char>(g.separator);
    std::string out;
    for (const char *p = g.buffer; *p && *p != '\n'; p++) {
        if (*p == sep)
            s_error(ev, "scan input contains sep char used by widths feature (specify a different "
                        "sep for widths to use)");
        out += *p;
        g.width_column++;
        if (g.width_column == g.widths[g.width_field]) {
            out += sep;
            if (++g.width_field >= g.n_widths) {
                g.width_field = 0;
                g.width_column = 0;
            }
        }
    }
    if (!out.empty() && out.back() == sep) out.pop_back();
    out += '\n';
    while (static_cast<long>(out.size()) + 1 > g.capacity) scan_grow_buffer(0, ev);
    std::memcpy(g.buffer, out.c_str(), out.size() + 1);
}

}  // namespace

line_scanner *scanner_state() { return &io_st().scanner; }

// ---- save stack ----

void push_buf_stack(evaluator_record *) {
    io_state &st = io_st();
    line_scanner &g = st.scanner;
    st.scan_stack = new saved_scan{g.buffer, g.capacity, g.alloc_frame, g.scan, g.connection,
                                g.stream, g.opened_here, g.end_of_input, st.scan_stack};
}

void pop_buf_stack(evaluator_record *) {
    io_state &st = io_st();
    line_scanner &g = st.scanner;
    if (!st.scan_stack) {
        g.buffer = g.scan = nullptr;
        g.capacity = 0;
        g.alloc_frame = 0;
        return;
    }
    saved_scan *top = st.scan_stack;
    st.scan_stack = top->next;
    g.buffer = top->buffer;
    g.capacity = top->capacity;
    g.alloc_frame = top->alloc_frame;
    g.scan = top->scan;
    g.connection = top->connection;
    g.stream = top->stream;
    g.opened_here = top->opened_here;
    g.end_of_input = top->end_of_input;
    delete top;
}

// ---- set-up ----

s_connection *con_setup_input(s_object *connection, int *opened_here, evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    int here = 0;
    s_connection *live =
        open_connection(nullptr, connection, CON_READ, &here, ev->stdin_connection, ev);
    if (!is_open_con(live, CON_READ, 0, ev)) con_err(live, "failed to open the connection for read");
    if (opened_here) *opened_here = here;
    if (here) {
        set_last_connection(live);
        if (frames_running(ev)) add_error(close_last_action, ev);
    }
    con_setup_input_record(live, ev);
    g.opened_here = here;
    return live;
}

s_connection *con_setup_input_record(s_connection *record, evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    s_connection *live = lookup_connection(record, ev);
    if (!live) live = record;
    g.connection = live;
    g.stream = live->read_stream;
    g.opened_here = 0;
    allocate_buffer(256, ev);
    g.end_of_input = 0;
    return live;
}

void scan_grow_buffer(long, evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    long offset = g.scan && g.buffer ? static_cast<long>(g.scan - g.buffer) : 0;
    long capacity = g.capacity > 0 ? 2 * g.capacity : 256;
    char *grown;
    {
        scoped_alloc_frame in_buffer(g.alloc_frame != 0 ? g.alloc_frame : ev->alloc_frame, ev);
        grown = static_cast<char *>(S_alloc(capacity + 2, 1, ev));
    }
    if (g.buffer) std::memcpy(grown, g.buffer, static_cast<size_t>(g.capacity) + 2);
    g.buffer = grown;
    g.capacity = capacity;
    g.scan = g.buffer + offset;
}

// ---- reading a line ----

char *s_get_line(evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    if (!g.connection || !g.buffer) return nullptr;
    s_connection *live = lookup_connection(g.connection, ev);
    if (!live) live = g.connection;
    g.connection = live;
    if (g.stream != live->read_stream) {
        if (g.stream && ev->options && ev->options->check)
            s_warning(ev, "internal file pointer being reset to connection \"%s\"",
                      live->description && *live->description ? live->description
                                                              : "<unnamed connection>");
        g.stream = live->read_stream;
    }
    // The clipboard has no stream: all its text is in the push-back cache.
    bool clip = is_clip_stream(g.stream);
    if (clip) setup_clipboard_input(live, ev);
    else if (g.stream && live->back_count <= 0 && S_newio_read_ahead(g.stream) <= 0)
        // Only when nothing is read ahead: a select does not see a line
        // already buffered (two lines that arrived in one read).
        io_input_waiting(S_newio_fileno(g.stream), live->wait_input, ev);
    long used = 0;
    bool newline = false;
    if (live->back_count > 0) {
        const char *nl = static_cast<const char *>(std::memchr(live->back_ptr, '\n', static_cast<size_t>(live->back_count)));
        long n = nl ? static_cast<long>(nl - live->back_ptr) : live->back_count;
        while (n + 2 > g.capacity) scan_grow_buffer(used, ev);
        std::memcpy(g.buffer, live->back_ptr, static_cast<size_t>(n));
        used = n;
        pop_back_text(live, n + (nl ? 1 : 0), ev);
        newline = nl != nullptr;
    }
    if (!newline && g.stream && !clip) {
        live->pending = 0;
        if (live->state == CON_STATE_WRITE) is_open_con(live, CON_READ, 0, ev);
        int c;
        errno = 0;
        // Whole runs from the file's read buffer; a byte at a time only to
        // refill it or to meet the end.
        for (;;) {
            bool at_newline = false;
            long room;
            while ((room = g.capacity - used - 2) > 0) {
                long k = S_newio_take_line(g.stream, g.buffer + used, room, &at_newline);
                used += k;
                if (at_newline || k == 0) break;
            }
            if (at_newline) {
                c = '\n';
                break;
            }
            if (room <= 0) {
                scan_grow_buffer(used, ev);
                continue;
            }
            if ((c = S_newio_getc(g.stream)) == -1 || c == '\n') break;
            append(&used, c, ev);
        }
        if (c == '\n') {
            newline = true;
        } else {
            int e = errno;
            bool at_end = (g.stream->flags & S_NEWIO_EOF) != 0;
            if ((live->open_flags & CON_NONBLOCK) && (e == EAGAIN || e == EWOULDBLOCK || at_end)) {
                // No more data now: keep the partial line for the next read.
                live->pending = static_cast<int32_t>(used + 1);
                if (used > 0) {
                    g.buffer[used] = '\0';
                    push_back_text(g.buffer, live, 0, 0, ev);
                }
                save_connection(live, ev);
                S_newio_clearerr(g.stream);
                g.stream = nullptr;
                g.opened_here = 0;
                return nullptr;
            }
            if (!at_end) io_err("Input error \"", g.stream, ev);
            if (used > 0) con_warn(live, "incomplete last line");
            g.stream = nullptr;
            g.opened_here = 0;
        }
    }
    if (used == 0 && !newline) return nullptr;
    while (used + 2 > g.capacity) scan_grow_buffer(used, ev);
    g.buffer[used] = '\n';
    g.buffer[used + 1] = '\0';
    S_newio_stream *target = echo_target_stream();
    if (ev->options && ev->options->echo && target && ev->stdin_stream && !clip &&
        S_newio_fileno(live->read_stream) == S_newio_fileno(ev->stdin_stream)) {
        echo_to_input(ev);
        S_newio_fputs(g.buffer, target);
        S_newio_fflush(target);
    }
    S_dos_string_to_unix(g.buffer);
    apply_widths(ev);
    return g.buffer;
}

int scan_next_line(int keep_blank, evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    for (;;) {
        if (ev->interactive && ev->stdin_connection && g.stream &&
            g.stream == ev->stdin_connection->read_stream) {
            char prompt[32];
            std::snprintf(prompt, sizeof prompt, "%ld: ", g.item_count);
            command_prompt(prompt, ev->stderr_stream ? ev->stderr_stream : S_newio_stderr, ev);
        }
        g.buffer[g.capacity] = '\n';
        g.line_count++;
        char *line = s_get_line(ev);
        if (!line) {
            g.end_of_input = 1;
            return -1;
        }
        if (g.blank_ends && line[0] == '\n') {
            g.end_of_input = 1;
            return -1;
        }
        char *p = line;
        while (*p == ' ' || *p == '\t') p++;
        if (!keep_blank && (*p == '\n' || *p == '\0')) continue;
        g.scan = *p ? p + 1 : p;
        return static_cast<unsigned char>(*p);
    }
}

int scan_skip_lines(long n, evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    long count = 0;
    while (count < n && scan_next_line(1, ev) != -1) count++;
    g.scan = g.buffer + std::strlen(g.buffer);
    return count == n;
}

// ---- private reads ----

char *con_get_line(s_connection *record, long size, evaluator_record *ev) {
    nested_scan guard(ev);
    set_private_reader(record, size, ev);
    return s_get_line(ev);
}

void con_get_all(s_connection *record, long size, evaluator_record *ev) {
    line_scanner &g = io_st().scanner;
    nested_scan guard(ev);
    set_private_reader(record, size, ev);
    s_connection *live = g.connection;
    std::string bytes;
    int c;
    errno = 0;
    while (g.stream && (c = ok_getc(g.stream, ev)) != -1) bytes += static_cast<char>(c);
    if (g.stream) {
        int e = errno;
        bool at_end = (g.stream->flags & S_NEWIO_EOF) != 0;
        if ((g.stream->flags & S_NEWIO_ERR) && !at_end && e != EAGAIN && e != EWOULDBLOCK)
            io_err("Input error \"", g.stream, ev);
        S_newio_clearerr(g.stream);
    }
    live->pending = static_cast<int32_t>(bytes.size() + 1);
    if (!bytes.empty())
        push_back_text(bytes.c_str(), live, 0, con_is_class(live, "clipboardConnection"), ev);
    save_connection(live, ev);
}

void echo_to_input(evaluator_record *) {
    S_newio_stream *target = echo_target_stream();
    const char *prefix = echo_text();
    if (!target || !prefix || !*prefix) return;
    S_newio_fputs(prefix, target);
    S_newio_fflush(target);
}

void reset_scan_field_modes() {
    line_scanner &g = io_st().scanner;
    g.widths_active = 0;
    g.widths = nullptr;
    g.n_widths = 0;
    g.width_field = g.width_column = 0;
    g.strip_active = 0;
    g.strip = nullptr;
    g.n_strip = g.strip_field = 0;
    io_st().width_ends.clear();
}

void set_scan_widths(const long *widths, long n, int separator) {
    io_state &st = io_st();
    line_scanner &g = st.scanner;
    st.width_ends.clear();
    long end = 0;
    for (long i = 0; i < n; i++) {
        end += widths[i];
        st.width_ends.push_back(end);
    }
    g.widths = st.width_ends.data();
    g.n_widths = n;
    g.widths_active = n > 0;
    g.width_field = g.width_column = 0;
    g.separator = separator;
}

extern "C" {

S_EXPORT void S_dos_string_to_unix(char *text) {
    if (!text) return;
    char *to = std::strchr(text, '\r');  // most lines have none
    if (!to) return;
    for (const char *from = to; *from; from++)
        if (*from != '\r') *to++ = *from;
    *to = '\0';
}

S_EXPORT void S_readline(char **line, int *status, char **prompt) {
    evaluator_record *ev = S_evaluator;
    if (ev->interactive && prompt && *prompt && **prompt)
        command_prompt(*prompt, ev->stderr_stream ? ev->stderr_stream : S_newio_stderr, ev);
    S_newio_initialize();
    long capacity = 512, used = 0;
    char *buffer = static_cast<char *>(S_alloc(capacity, 1, ev));
    int c;
    while ((c = S_newio_getc(S_newio_stdin)) != -1 && c != '\n') {
        if (used + 1 >= capacity) {
            buffer = static_cast<char *>(S_realloc(buffer, 2 * capacity, capacity, 1, ev));
            capacity *= 2;
        }
        buffer[used++] = static_cast<char>(c);
    }
    buffer[used] = '\0';
    if (line) *line = buffer;
    if (status && (c == -1 || used == 0)) *status = -1;
}

}  // extern "C"
