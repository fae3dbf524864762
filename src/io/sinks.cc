// Sinks and the standard connections of an evaluator: the three sink
// stacks, the echo connection through two fifos, the older stdout-only
// sink stack of S_sink, and the error message stream with its copy into
// the error buffer.
#include "io/sinks.h"

#include "core/core.h"
#include "io/connection_table.h"
#include "io/io_hooks.h"
#include "io/io_state.h"
#include "io/readers.h"
#include "io/messages.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

sink_stack_entry **stack_top(int code, evaluator_record *ev) {
    switch (code) {
    case SINK_INPUT: return &ev->stdin_sinks;
    case SINK_OUTPUT: return &ev->stdout_sinks;
    default: return &ev->stderr_sinks;
    }
}

s_connection *copy_record(const s_connection *record, evaluator_record *ev) {
    s_connection *copy = static_cast<s_connection *>(S_ok_malloc(sizeof(s_connection), ev));
    *copy = *record;
    return copy;
}

void make_current(int code, s_connection *record, evaluator_record *ev) {
    if (code == SINK_INPUT) {
        ev->stdin_connection = record;
        ev->stdin_stream = record->read_stream;
    } else if (code == SINK_OUTPUT) {
        ev->stdout_connection = record;
        ev->stdout_stream = record->write_stream;
        if (record->write_stream && !is_clip_stream(record->write_stream))
            S_newio_stdout = record->write_stream;
    } else {
        ev->stderr_connection = record;
        ev->stderr_stream = record->write_stream;
        if (record->write_stream && !is_clip_stream(record->write_stream))
            S_newio_stderr = record->write_stream;
    }
}

int code_value(s_object *code) {
    if (!code || code->length < 1) return 0;
    switch (code->mode) {
    case S_MODE_LGL:
    case S_MODE_INT: return code->value.Long[0];
    case S_MODE_DOUBLE: return static_cast<int>(code->value.Double[0]);
    default: return -1;
    }
}

bool frames_running(evaluator_record *ev) {
    return ev->running && ev->cur_frame >= 1 && ev->cur_frame <= frames_in_use(ev);
}

void echo_copy(echo_fifo &fifo, int code, evaluator_record *ev) {
    io_state &st = io_st();
    if (!st.echo_target || !fifo.stream) return;
    S_newio_fflush(fifo.stream);
    sink_stack_entry *top = *stack_top(code, ev);
    S_newio_stream *sink = top && top->connection ? top->connection->write_stream : nullptr;
    for (;;) {
        int c = S_newio_getc(fifo.stream);
        if (c == -1) break;
        S_newio_fputc(c, st.echo_target);
        if (sink && !is_clip_stream(sink)) S_newio_fputc(c, sink);
    }
    S_newio_fflush(st.echo_target);
    if (sink && !is_clip_stream(sink)) S_newio_fflush(sink);
    S_newio_clearerr(fifo.stream);
}

void forget_fifo(echo_fifo &fifo, evaluator_record *ev) {
    if (fifo.record) {
        close_connection(fifo.record, ev);
        S_ok_free(fifo.record, ev);
    }
    fifo = echo_fifo{};
}

}  // namespace

// ---- stacks ----

void sink_set_bottom(int code, s_connection *live, evaluator_record *ev) {
    sink_stack_entry **top = stack_top(code, ev);
    sink_stack_entry *entry = *top;
    while (entry && entry->below) entry = entry->below;
    if (!entry) {
        entry = static_cast<sink_stack_entry *>(S_ok_calloc(1, sizeof(sink_stack_entry), ev));
        *top = entry;
    }
    entry->connection = live;
    entry->close_when_popped = 0;
}

void sink_free_bottoms(evaluator_record *ev) {
    for (int code = 0; code < 3; code++) {
        sink_stack_entry **top = stack_top(code, ev);
        sink_stack_entry *entry = *top;
        while (entry) {
            sink_stack_entry *below = entry->below;
            if (below) S_ok_free(entry->connection, ev);  // pushed entries own their copies
            S_ok_free(entry, ev);
            entry = below;
        }
        *top = nullptr;
        io_st().pushed[code] = 0;
    }
    io_st().sink_number = 0;
}

int sink_pushed_count(int code) { return code >= 0 && code < 3 ? io_st().pushed[code] : 0; }

void set_sink(int code, s_connection *record, s_connection *out, int close, evaluator_record *ev) {
    io_state &st = io_st();
    if (code < 0 || code > 2)
        s_error(ev, "Valid values for which stream are 0, 1, 2 (input, output, message); got %d", code);
    sink_stack_entry **top = stack_top(code, ev);
    if (record) {
        if (code == SINK_INPUT) {
            if (!is_open_con(record, CON_READ, 0, ev))
                s_error(ev, "sink connection for input (\"%s\") not open for reading",
                        record->description ? record->description : "");
        } else if (!is_open_con(record, CON_WRITE, 0, ev)) {
            s_error(ev, "sink connection (\"%s\") not open for writing",
                    record->description ? record->description : "");
        }
        if (!*top) {
            static const char *const kinds[] = {"input", "output", "message"};
            s_error(ev, "Internal error: standard %s connection not initialized", kinds[code]);
        }
        s_connection *live = lookup_connection(record, ev);
        sink_stack_entry *entry =
            static_cast<sink_stack_entry *>(S_ok_calloc(1, sizeof(sink_stack_entry), ev));
        entry->connection = copy_record(live ? live : record, ev);
        entry->close_when_popped = close;
        entry->below = *top;
        *top = entry;
        st.pushed[code]++;
        if (code == SINK_OUTPUT) sink_move(1, ev);
    } else {
        sink_stack_entry *entry = *top;
        if (!entry) return;
        if (!entry->below) {
            if (out) *out = *entry->connection;
            st.pushed[code] = 0;
            return;
        }
        *top = entry->below;
        // The popped sink's streams are no longer current.
        make_current(code, (*top)->connection, ev);
        s_connection *popped = entry->connection;
        bool close = entry->close_when_popped;
        S_ok_free(entry, ev);
        if (st.pushed[code] > 0) st.pushed[code]--;
        if (code == SINK_OUTPUT) sink_move(-1, ev);
        // Last, since a file whose output could not be written whole is
        // reported by its close.
        struct freed {
            s_connection *record;
            evaluator_record *ev;
            ~freed() { S_ok_free(record, ev); }
        } owner{popped, ev};
        if (close) close_connection(popped, ev);
    }
    make_current(code, (*top)->connection, ev);
    if (out) *out = *(*top)->connection;
}

void sink_move(int increment, evaluator_record *ev) {
    if (increment < -1 || increment > 1)
        s_error(ev, "Internal error: sink increment on -1, 0, or +1 (%d) in sink_move", increment);
    if (increment < 0 && io_st().sink_number == 0) {
        s_warning(ev, "No sinks in effect to remove now");
        return;
    }
    io_st().sink_number += increment;
}

int any_sink_in_effect(evaluator_record *ev) {
    for (int code = 0; code < 3; code++) {
        sink_stack_entry *top = *stack_top(code, ev);
        if (top && top->below) return 1;
    }
    return 0;
}

void sink_cleanup(evaluator_record *ev) {
    io_state &st = io_st();
    int counts[3] = {st.pushed[0], st.pushed[1], st.pushed[2]};
    st.pushed[0] = st.pushed[1] = st.pushed[2] = 0;
    if (error_nesting() < 1) return;
    for (int code = 0; code < 3; code++)
        for (int i = 0; i < counts[code]; i++) set_sink(code, nullptr, nullptr, 0, ev);
}

s_object *s_c_sink(s_object *connection, s_object *code_object, evaluator_record *ev) {
    int code = 0;
    if (connection) {
        code = code_value(code_object);
        if (code < 0 || code > 2) s_error(ev, "Code for sink() should be 0, 1, or 2: got %d", code);
    }
    bool registered = false;
    if (connection && frames_running(ev) && !has_error(sink_cleanup, ev)) {
        add_error(sink_cleanup, ev);
        registered = true;
    }
    if (connection && connection->length >= 1) {
        int opened = 0;
        s_connection *current = code == SINK_INPUT ? ev->stdin_connection
                                : code == SINK_OUTPUT ? ev->stdout_connection
                                                      : ev->stderr_connection;
        s_connection *live = open_connection(nullptr, connection, code == SINK_INPUT ? CON_READ : CON_WRITE,
                                             &opened, current, ev);
        if (code == SINK_INPUT) {
            if (!is_open_con(live, CON_READ, 0, ev))
                s_error_call(connection, ev, "Couldn't open the sink connection \"%s\"",
                             live->description ? live->description : "");
        } else if (!is_open_con(live, CON_WRITE, 0, ev)) {
            con_err(live, "Couldn't open the sink connection");
        }
        set_sink(code, live, nullptr, opened, ev);
    } else {
        set_sink(code, nullptr, nullptr, 0, ev);
    }
    s_connection *now = *stack_top(code, ev) ? (*stack_top(code, ev))->connection : nullptr;
    if (code != SINK_INPUT && now) ok_flush(now->write_stream, ev);
    if (code == SINK_INPUT && connection && connection->length >= 1) set_default_reader(ev);
    if (code != SINK_OUTPUT) set_interact(ev);
    if (registered) del_error(sink_cleanup, ev);
    return now ? connection_to_object(now, ev) : nullptr;
}

// ---- echo ----

int stdout_flush(evaluator_record *ev) {
    echo_copy(io_st().out_fifo, SINK_OUTPUT, ev);
    return ev->stdout_stream ? S_newio_fflush(ev->stdout_stream) : 0;
}

int stderr_flush(evaluator_record *ev) {
    echo_copy(io_st().err_fifo, SINK_MESSAGE, ev);
    return ev->stderr_stream ? S_newio_fflush(ev->stderr_stream) : 0;
}

const char *echo_text() { return io_st().echo_prefix.c_str(); }
S_newio_stream *echo_target_stream() { return io_st().echo_target; }

// Turns echo on to the live record (null: off) and re-applies the state.
static void apply_echo(evaluator_record *ev) {
    io_state &st = io_st();
    if (!st.echo_on || !st.echo_con) {
        st.echo_target = nullptr;
        if (ev->stdout_sinks) make_current(SINK_OUTPUT, ev->stdout_sinks->connection, ev);
        if (ev->stderr_sinks) make_current(SINK_MESSAGE, ev->stderr_sinks->connection, ev);
    } else {
        ev->stdout_connection = st.out_fifo.record;
        ev->stdout_stream = st.out_fifo.stream;
        ev->stderr_connection = st.err_fifo.record;
        ev->stderr_stream = st.err_fifo.stream;
    }
    if (ev->options) ev->options->echo = st.echo_on && st.echo_con ? 1 : 0;
}

static void open_echo_fifo(echo_fifo &fifo, const char *dir, const char *name, const char *failure,
                           evaluator_record *ev) {
    std::string path = std::string(dir) + "/" + name;
    s_connection *live = open_path_connection(path.c_str(), "fifo", "rw", 0, ev);
    fifo.record = static_cast<s_connection *>(S_ok_malloc(sizeof(s_connection), ev));
    *fifo.record = *live;
    fifo.stream = live->write_stream;
    QvUnlink(path.c_str());
    if (!is_open_con(live, CON_WRITE, 0, ev)) s_error(ev, "%s", failure);
}

s_connection *set_echo_record(s_connection *record, const char *text, int turn_off,
                              evaluator_record *ev) {
    if (text && *text) io_st().echo_prefix = text;
    if (io_st().echo_con && io_st().echo_opened_here) close_connection(io_st().echo_con, ev);
    if (turn_off) {
        io_st().echo_on = false;
        io_st().echo_con = nullptr;
        apply_echo(ev);
        return nullptr;
    }
    if (record) {
        int opened = 0;
        s_connection *live = lookup_connection(record, ev);
        if (!live || !is_open_con(live, CON_WRITE, 0, ev)) {
            int32_t flags = connection_mode("a", 0, ev);
            s_connection copy = *record;
            live = open_connection(&copy, nullptr, flags, &opened, nullptr, ev);
        }
        if (!is_open_con(live, CON_WRITE, 0, ev))
            s_error(ev, "Failed to open the connection \"%s\" for echoing",
                    live->description ? live->description : "");
        io_st().echo_con = live;
        io_st().echo_opened_here = opened != 0;
        io_st().echo_target = live->write_stream;
        if (!io_st().out_fifo.stream || !io_st().err_fifo.stream) {
            if (io_st().out_fifo.stream || io_st().err_fifo.stream) {
                forget_fifo(io_st().out_fifo, ev);
                forget_fifo(io_st().err_fifo, ev);
                io_st().echo_con = nullptr;
                s_error(ev, "internal error: stderr, stdout inconsistent fifo's");
            }
            const char *dir = io_work_directory();
            if (!dir || !*dir) dir = ".";
            open_echo_fifo(io_st().err_fifo, dir, "__stderr", "internal error in setting error echo open for write", ev);
            open_echo_fifo(io_st().out_fifo, dir, "__stdout", "internal error in setting output echo open for write", ev);
        }
        io_st().echo_on = true;
    }
    apply_echo(ev);
    return io_st().echo_on ? io_st().echo_con : nullptr;
}

s_object *make_echo_connection(s_object *connection, const char *text, evaluator_record *ev) {
    if (connection && connection->length < 1) {
        if (!io_st().echo_on) return nullptr;
        set_echo_record(nullptr, text, 1, ev);
        return nullptr;
    }
    s_connection *live = nullptr;
    if (connection) {
        s_connection record;
        as_s_connection(&record, connection, ev);
        live = set_echo_record(&record, text, 0, ev);
    } else {
        live = set_echo_record(nullptr, text, 0, ev);
    }
    return live ? connection_to_object(live, ev) : nullptr;
}

s_connection *echo_connection() { return io_st().echo_on ? io_st().echo_con : nullptr; }

void echo_cleanup(evaluator_record *ev) {
    io_state &st = io_st();
    forget_fifo(st.out_fifo, ev);
    forget_fifo(st.err_fifo, ev);
    st.echo_con = nullptr;
    st.echo_target = nullptr;
    st.echo_on = false;
}

// ---- the older sink stack ----

extern "C" {

S_EXPORT s_object *s_c_sink(s_object *connection, s_object *code) {
    return s_c_sink(connection, code, S_evaluator);
}

S_EXPORT void sink_alloc(int increment) {
    io_state &st = io_st();
    evaluator_record *ev = S_evaluator;
    if (st.old_count < 0) s_error(ev, "Internal error: sink_data_stack.n < 0");
    if (increment < -1 || increment > 1)
        s_error(ev, "Internal error: incr not -1, 0, or +1 (%d) in sink_alloc", increment);
    if (increment < 0 && st.old_count < 2) {
        s_warning(ev, "No sinks in effect to remove now");
        return;
    }
    if (!st.old_stack) {
        S_newio_initialize();
        st.old_stack = new std::vector<old_sink>;
        st.old_stack->reserve(10);
        S_newio_fflush(S_newio_stdout);
        st.old_stack->push_back(old_sink{*S_newio_stdout, S_newio_stdout, 0});
        st.old_count = 1;
    }
    if (increment > 0 && st.old_stack->capacity() == st.old_stack->size())
        st.old_stack->reserve(st.old_stack->size() + 10);
    st.old_count += increment;
}

S_EXPORT int S_sink(char **name, int *pipe, int *append) {
    io_state &st = io_st();
    evaluator_record *ev = S_evaluator;
    sink_alloc(0);
    const char *file = name && *name ? *name : "";
    if (*file) {
        S_newio_stream *stream = pipe && *pipe ? S_newio_popen(file, "w")
                                               : S_newio_fopen(file, append && *append ? "a" : "w");
        if (!stream) s_error(ev, "Cannot use %s as sink", file);
        sink_alloc(1);
        st.old_stack->push_back(old_sink{*stream, stream, pipe && *pipe ? 1 : 0});
        S_newio_fflush(S_newio_stdout);
        *S_newio_stdout = *stream;
        S_newio_stdout->flags &= ~S_NEWIO_ALLOCATED;  // the exported record is never freed
    } else {
        if (st.old_count < 0) s_error(ev, "system error: sink_data_stack.n<0");
        if (st.old_count < 2) {
            s_warning(ev, "No sink() currently in effect to close");
        } else {
            bool failed = S_newio_fflush(S_newio_stdout) != 0;
            old_sink top = st.old_stack->back();
            st.old_stack->pop_back();
            st.old_count--;
            // The popped stream shares its FILE with the exported record.
            S_newio_stream *popped = top.stream;
            *S_newio_stdout = st.old_stack->back().saved;
            popped->base = popped->ptr = nullptr;
            popped->nalloc = 0;
            int closed = S_newio_fclose(popped);
            if (failed || (!top.pipe && closed != 0))
                s_warning(ev, "Output error detected while closing (or flushing) sink");
        }
    }
    return S_newio_fileno(S_newio_stdout);
}

S_EXPORT int S_sink_num(int *out) {
    int n = io_st().old_count > 0 ? static_cast<int>(io_st().old_count - 1) : 0;
    if (out) *out = n;
    return n;
}

S_EXPORT int S_c_sink_num(int *out) {
    if (out) *out = io_st().sink_number;
    return io_st().sink_number;
}

S_EXPORT void S_sink_dump(void) {
    io_state &st = io_st();
    S_newio_initialize();
    if (!st.old_stack) return;
    for (size_t i = 0; i < st.old_stack->size(); i++) {
        S_newio_stream &s = (*st.old_stack)[i].saved;
        S_newio_fprintf(S_newio_stderr, "Sink %d : fileno(file)=%d\n", static_cast<int>(i),
                        s.fp ? QvFileno(s.fp) : -1);
        S_newio_fflush(S_newio_stderr);
    }
}

S_EXPORT char *get_audit_file(char **out) {
    io_state &st = io_st();
    char *name = audit_stream && !st.audit_name.empty() ? st.audit_name.data() : st.no_audit_name;
    if (out) *out = name;
    return name;
}

}  // extern "C"

void set_audit_file_name(const char *name) { io_st().audit_name = name ? name : ""; }

// ---- the error message stream ----

S_newio_stream *s_make_temp_file(evaluator_record *ev) {
    // An anonymous scratch file: nothing else can open it by name.
    S_newio_stream *stream = S_newio_tmpfile();
    if (!stream)
        s_error(ev, "Couldn't open the S temporary file: \"%s\"", temp_file_name() ? temp_file_name() : "");
    return stream;
}

void error_message_stream_init(evaluator_record *ev) {
    if (!ev->error_message_stream) ev->error_message_stream = s_make_temp_file(ev);
}

static bool read_message(evaluator_record *ev, std::string *text) {
    S_newio_stream *s = ev->error_message_stream;
    text->clear();
    if (!s) return true;
    S_newio_fflush(s);
    long length = S_newio_ftell(s);
    if (length < 0) length = static_cast<long>(ev->error_buf_length / 2);
    if (S_newio_fseek(s, 0, SEEK_SET) != 0) return false;
    text->resize(static_cast<size_t>(length));
    long got = length > 0 ? S_newio_fread(text->data(), 1, static_cast<size_t>(length), s) : 0;
    bool ok = got == length;
    text->resize(got > 0 ? static_cast<size_t>(got) : 0);
    S_newio_fseek(s, 0, SEEK_SET);
    S_newio_fflush(s);
    S_newio_fseek(s, 0, SEEK_SET);
    return ok;
}

char *set_error_buf(evaluator_record *ev) {
    error_buffers_init(ev);
    S_newio_stream *s = ev->error_message_stream;
    if (!s || s == S_newio_stderr) {
        ev->error_buf[0] = '\0';
        return ev->error_buf;
    }
    std::string text;
    if (!read_message(ev, &text)) {
        ev->error_buf[0] = '\0';
        return ev->error_buf;
    }
    if (text.size() + 2 > ev->error_buf_length)
        set_error_buf_length(std::max(2 * ev->error_buf_length, text.size() + 2), ev);
    std::memcpy(ev->error_buf, text.data(), text.size());
    ev->error_buf[text.size()] = '\0';
    return ev->error_buf;
}

char *s_get_message(evaluator_record *ev) {
    std::string text;
    if (!read_message(ev, &text)) s_error(ev, "Error in handling error file!");
    char *copy = static_cast<char *>(S_alloc(static_cast<long>(text.size()) + 1, 1, ev));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void DS(evaluator_record *ev) {
    S_newio_stream *out = S_newio_fopen("/dev/tty", "a+");
    bool opened = out != nullptr;
    if (!out) {
        out = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
        S_newio_fputs("DS couldn't open /dev/tty\n", out);
    }
    auto description = [&](int code) {
        sink_stack_entry *top = *stack_top(code, ev);
        return top && top->connection && top->connection->description ? top->connection->description
                                                                        : "<UNSET>";
    };
    S_newio_fprintf(out, "stdin: %d, \"%s\"\n", S_newio_fileno(S_newio_stdin), description(0));
    S_newio_fprintf(out, "stdout: %d, \"%s\"\n", S_newio_fileno(S_newio_stdout), description(1));
    S_newio_fprintf(out, "S_stderr: %d, \"%s\"\n", S_newio_fileno(ev->stderr_stream), description(2));
    if (opened) S_newio_fclose(out);
}
