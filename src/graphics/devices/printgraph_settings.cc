// Print-graph settings: the one-line parameter string a device's save
// operation gets when a graph is printed (encpar_), and the six routines
// reading its defaults from the environment.  Strings go into the line
// quoted, with a quote or a backslash inside them escaped, and the line
// never runs past its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/core.h"
#include "ffi/ffi_types.h"
#include "io/io.h"
#include "storage/storage.h"

KELB_ARG_SIGNATURES(devices_printgraph_signatures) = {
    {"envonefile", "result:int[1]"},
    {"envhor", "result:int[1]"},
    {"envljdpi", "result:int[1]"},
    {"envmethod", "result:chr[1]"},
    {"envpscommand", "result:chr[1]"},
    {"envljcommand", "result:chr[1]"},
    {"S_printgraph_line", "values:int[8] method:chr[1] command:chr[1] file:chr[1] tmpfile:chr[1] "
                          "paper:chr[1] line:chr[1]"},
};

namespace {

// A character argument up to its NUL or its hidden length.
std::string fortran_text(const char *s, size_t len) {
    if (!s) return {};
    size_t n = 0;
    while (n < len && s[n]) n++;
    return std::string(s, n);
}

// The result text cut to the buffer, with its NUL when there is room.
void store_text(char *out, size_t len, const char *value) {
    if (!out || len == 0) return;
    size_t n = std::strlen(value);
    if (n >= len) n = len - 1;
    std::memcpy(out, value, n);
    out[n] = '\0';
}

void complain(const char *variable, const char *choices, const char *value) {
    S_newio_fprintf(S_newio_stderr, "environment variable %s should be either\n", variable);
    S_newio_fprintf(S_newio_stderr, "%s", choices);
    S_newio_fprintf(S_newio_stderr, "it is set to \"%s\" now\n", value);
    S_newio_fflush(S_newio_stderr);
}

void append_quoted(std::string &line, const std::string &s) {
    line += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') line += '\\';
        line += c;
    }
    line += '"';
}

}  // namespace

extern "C" {

S_EXPORT int32_t encpar_(const int32_t *values, const char *method, const char *command, const char *file,
                         const char *tmpfile, const char *paper, char *line, size_t method_len,
                         size_t command_len, size_t file_len, size_t tmpfile_len, size_t paper_len,
                         size_t line_len) {
    std::string text;
    for (int k = 0; k < 8; k++) {
        text += std::to_string(values[k]);
        text += ' ';
    }
    const std::string strings[] = {fortran_text(method, method_len), fortran_text(command, command_len),
                                   fortran_text(file, file_len), fortran_text(tmpfile, tmpfile_len),
                                   fortran_text(paper, paper_len)};
    for (int k = 0; k < 5; k++) {
        if (k) text += ' ';
        append_quoted(text, strings[k]);
    }
    // A line longer than the buffer is cut; its NUL is written when there is room.
    size_t n = text.size() < line_len ? text.size() : line_len;
    std::memcpy(line, text.data(), n);
    if (n < line_len) line[n] = '\0';
    if (values[5] == 1) {
        S_newio_fprintf(S_newio_stderr, "%.*s\n", static_cast<int>(n), line);
        S_newio_fflush(S_newio_stderr);
    }
    return static_cast<int32_t>(n);
}

S_EXPORT void envonefile_(int32_t *result) {
    const char *v = std::getenv("S_PRINTGRAPH_ONEFILE");
    *result = -1;
    if (!v) return;
    if (std::strcmp(v, "yes") == 0)
        *result = 1;
    else if (std::strcmp(v, "no") == 0)
        *result = 0;
    else
        complain("S_PRINTGRAPH_ONEFILE", "\"yes\" or \"no\".", v);
}

S_EXPORT void envmethod_(char *result, size_t len) {
    const char *v = std::getenv("S_PRINTGRAPH_METHOD");
    const char *answer = "";
    if (v) {
        if (std::strncmp(v, "postscript", 4) == 0)
            answer = "postscript";
        else if (std::strncmp(v, "laserjet", 5) == 0)
            answer = "laserjet";
        else
            complain("S_PRINTGRAPH_METHOD", "\"postscript\" or \"laserjet\"\n", v);
    }
    store_text(result, len, answer);
}

S_EXPORT void envhor_(int32_t *result) {
    const char *v = std::getenv("S_PRINT_ORIENTATION");
    *result = -1;
    if (!v) return;
    if (std::strncmp(v, "portrait", 4) == 0)
        *result = 0;
    else if (std::strncmp(v, "landscape", 4) == 0)
        *result = 1;
    else
        complain("S_PRINT_ORIENTATION", "\"landscape\" or \"portrait\".", v);
}

S_EXPORT void envljdpi_(int32_t *result) {
    const char *v = std::getenv("S_LASERJET_DPI");
    *result = -1;
    if (!v) return;
    for (const char *dpi : {"75", "100", "150", "300"})
        if (std::strcmp(v, dpi) == 0) {
            *result = std::atoi(dpi);
            return;
        }
    complain("S_LASERJET_DPI", "\"75\", \"100\", \"150\", or \"300\".", v);
}

S_EXPORT void envpscommand_(char *result, size_t len) {
    const char *v = std::getenv("S_POSTSCRIPT_PRINT_COMMAND");
    store_text(result, len, v && *v ? v : "");
}

S_EXPORT void envljcommand_(char *result, size_t len) {
    const char *v = std::getenv("S_LASERJET_PRINT_COMMAND");
    store_text(result, len, v && *v ? v : "");
}

// The parameter line for S code: encpar_ into a 512-character buffer,
// answered in *line (storage of the current frame).
S_EXPORT void S_printgraph_line(int32_t *values, char **method, char **command, char **file, char **tmpfile,
                                char **paper, char **line) {
    constexpr size_t size = 512;
    char *buffer = static_cast<char *>(S_alloc(static_cast<long>(size + 1), 1, S_evaluator));
    const auto len = [](const char *s) { return s ? std::strlen(s) : 0; };
    int32_t n = encpar_(values, *method, *command, *file, *tmpfile, *paper, buffer, len(*method),
                        len(*command), len(*file), len(*tmpfile), len(*paper), size);
    buffer[n] = '\0';
    *line = buffer;
}

}  // extern "C"
