// The numbered text menu of sessions without a graphical front end.
#include "io/menu.h"

#include "io/streams.h"
#include "io/messages.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Longest answer read, as the line buffer of the menu holds it.
static constexpr int menu_line_max = 79;

long menu(char **items, long n, const char *title) {
    S_newio_stream *out = S_newio_stderr, *in = S_newio_stdin;
    if (title) S_newio_fprintf(out, "%s\n", title);
    for (long i = 0; i < n; ++i) S_newio_fprintf(out, "%ld: %s\n", i + 1, items[i]);
    char line[menu_line_max + 1];
    for (;;) {
        command_prompt("Selection: ", out, S_evaluator);
        if (!S_newio_fgets(line, sizeof line, in)) {
            S_newio_clearerr(in);
            return 0;
        }
        size_t len = std::strlen(line);
        bool whole = len > 0 && line[len - 1] == '\n';
        if (whole) line[--len] = '\0';
        // A longer answer is dropped whole: its pieces must not be taken as
        // answers of their own.
        bool too_long = !whole && len == static_cast<size_t>(menu_line_max);
        if (too_long) {
            int c;
            while ((c = S_newio_getc(in)) != EOF && c != '\n') {
            }
        } else {
            const char *p = line;
            while (std::isspace(static_cast<unsigned char>(*p))) ++p;
            char *end = nullptr;
            errno = 0;
            long choice = std::strtol(p, &end, 10);
            if (end != p && errno == 0 && choice >= 0 && choice <= n) return choice;
            for (long i = 0; i < n; ++i)
                if (items[i] && std::strcmp(line, items[i]) == 0) return i + 1;
        }
        S_newio_fprintf(out, "Enter an item from the menu, or 0 to exit\n");
    }
}
