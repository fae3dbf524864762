// Message printing and wrapping: texts broken into lines of the page width
// with tab-indented continuations (words that overrun by 8 or more columns
// are cut with a backslash), and the writing of prompts.
#include "io/messages.h"

#include "io/connections.h"
#include "io/frontend_io.h"
#include "io/io_hooks.h"

#include <cctype>
#include <cstring>

namespace {

void put(S_newio_stream *stream, const char *text, long n) {
    if (n > 0 && stream) S_newio_fprintf(stream, "%.*s", static_cast<int>(n), text);
}

bool is_white(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

long print_message2(const char *text, long column, S_newio_stream *stream, long width,
                    long indent, evaluator_record *) {
    if (!text) return column;
    if (width <= indent) indent = 0;
    const char *cont = indent >= 1 ? "\n\t" : "\n";
    const char *cut = indent >= 1 ? "\\\n\t" : "\\\n";
    const char *p = text;
    while (*p == ' ') {
        put(stream, p, 1);
        column++;
        p++;
    }
    if (column >= width - 2) {
        S_newio_fputs(cont, stream);
        column = indent;
    }
    for (;;) {
        while (*p == ' ') p++;
        const char *nl = std::strchr(p, '\n');
        if (nl && column + (nl - p) <= width) {
            put(stream, p, nl - p);
            S_newio_fputs(cont, stream);
            p = nl + 1;
            column = indent;
            continue;
        }
        long rest = static_cast<long>(std::strlen(p));
        if (column + rest <= width) {
            put(stream, p, rest);
            return column + rest;
        }
        long brk = -1;
        for (long i = rest - 1; i >= 1; i--) {
            if (is_white(p[i]) && i < width - column) {
                brk = i;
                break;
            }
        }
        const char *separator = cont;
        if (brk < 0) {
            long q = 0;
            while (q < rest && !is_white(p[q])) q++;
            if (q + column - width < 8) {
                brk = q;
            } else {
                brk = width - column - 2;
                if (brk < 1) brk = 1;  // always make progress on narrow pages
                separator = cut;
            }
        }
        put(stream, p, brk);
        S_newio_fputs(separator, stream);
        p += brk;
        while (*p && is_white(*p)) p++;
        column = indent;
    }
}

long message_page_width(const char *stream_name, evaluator_record *) {
    return io_page_dim(0, stream_name);
}

long print_message(const char *text, long column, S_newio_stream *stream, evaluator_record *ev) {
    return print_message2(text, column, stream, message_page_width("stdout", ev), 8, ev);
}

long print_err_message(const char *text, long column, S_newio_stream *stream,
                       evaluator_record *ev) {
    return print_message2(text, column, stream, message_page_width("stderr", ev), 8, ev);
}

int set_history_prompt() {
    if (io_is_ui_app("v+gui")) return S_SendClientMessageVargs(CLIENT_CONTINUE_PROMPT, 0);
    return 0;
}

void command_prompt(const char *prompt, S_newio_stream *stream, evaluator_record *ev) {
    set_history_prompt();
    S_newio_fputs(prompt, stream);
    ok_flush(stream, ev);
}
