// Shell commands: the command text is the user's and runs as "/bin/sh -c
// command"; nothing else is spliced into it.  Its output is read through a
// pipe, or first collected in a temporary file (mkstemp, removed after), or
// left on the engine's own output; the wait status is decoded into an exit
// status and reported.
#include "builtins/files/shell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace {

// The temporary file of one captured command; removed however the call ends.
struct temp_output {
    char *path = nullptr;
    ~temp_output() {
        if (path) {
            QvUnlink(path);
            std::free(path);
        }
    }
};

// A command stream closed on the way out unless the caller closed it.
struct open_stream {
    S_newio_stream *stream = nullptr;
    ~open_stream() {
        if (stream) S_newio_fclose(stream);
    }
    int close() {
        S_newio_stream *s = stream;
        stream = nullptr;
        return S_newio_fclose(s);
    }
};

[[noreturn]] void cannot_execute(const char *command, int error_number, evaluator_record *ev) {
    s_error(ev, "Cannot execute shell command (%s): %s", command, s_strerror(error_number));
}

// Runs the command with its output going into a new temporary file and
// returns the wait status (-1 when it could not run); the file's path is
// left in out.
int run_into_temp_file(const char *command, temp_output &out, evaluator_record *ev) {
    int fd = QvMakeTempFile(nullptr, "S_shell", &out.path);
    if (fd < 0) cannot_execute(command, errno, ev);
    std::FILE *file = QvFdopen(fd, "wb");
    if (!file) {
        int e = errno;
        S_newio_stream *s = S_newio_fdopen(fd, "w");  // only to close the descriptor
        if (s) S_newio_fclose(s);
        cannot_execute(command, e, ev);
    }
    int from = -1;
    pid_t pid = QvCreatePipe(command, QV_PIPE_FROM_COMMAND, nullptr, &from);
    if (pid == 0) {
        int e = errno;
        std::fclose(file);
        cannot_execute(command, e, ev);
    }
    char buffer[8192];
    ptrdiff_t got;
    while ((got = QvReadFromPipe(from, buffer, sizeof buffer)) > 0)
        std::fwrite(buffer, 1, static_cast<size_t>(got), file);
    // The read end is closed through a stream over it.
    if (std::FILE *pipe_end = QvFdopen(from, "rb")) std::fclose(pipe_end);
    std::fclose(file);
    int status = 0;
    if (QvWaitpid(pid, &status, 0) < 0) return -1;
    return status;
}

// Runs the command on the engine's own output; the wait status.
int run_plain(const char *command) {
    S_newio_fflush(S_newio_stdout);
    S_newio_fflush(S_newio_stderr);
    std::FILE *input = QvPopen(command, "w");
    if (!input) return -1;
    return QvPclose(input);
}

// Reads the lines of a stream: captured (line ends dropped) or copied to
// the evaluator's output stream.
void read_lines(S_newio_stream *stream, bool capture, std::vector<char *> &lines,
                evaluator_record *ev) {
    S_newio_stream *out = ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
    while (char *line = simple_get_line(stream, ev)) {
        if (!capture) {
            S_newio_fputs(line, out);
            continue;
        }
        size_t n = std::strlen(line);
        if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
        if (n > 0 && line[n - 1] == '\r') line[--n] = 0;
        lines.push_back(c_s_cpy(line, ev));
    }
    if (!capture) S_newio_fflush(out);
}

}  // namespace

int shell_exit_status(int wait_status) { return QvWaitExitStatus(wait_status); }

extern "C" S_EXPORT s_object *S_system(s_object *call, s_object *args, evaluator_record *ev) {
    long nargs = args->length;
    if (nargs < 2) s_error(ev, ".Internal expected 2 args, got %ld", nargs);
    const char *command = string_value(args->value.tree[0], ev);
    bool capture = logical_value(args->value.tree[1], call, ev) != 0;
    bool error_switch = nargs >= 3 && logical_value(args->value.tree[2], call, ev) != 0;
    long index = ev->internal_index;

    std::vector<char *> lines;
    int status;
    if (capture || any_sink_in_effect(ev)) {
        open_stream reader;
        if (index == 1) {
            temp_output file;
            int wait_status = run_into_temp_file(command, file, ev);
            reader.stream = S_newio_fopen(file.path, "r");
            if (!reader.stream) cannot_execute(command, errno, ev);
            read_lines(reader.stream, capture, lines, ev);
            reader.close();
            status = shell_exit_status(wait_status);
        } else {
            S_newio_fflush(S_newio_stdout);
            reader.stream = S_newio_popen(command, "r");
            if (!reader.stream) cannot_execute(command, errno ? errno : EINVAL, ev);
            read_lines(reader.stream, capture, lines, ev);
            status = shell_exit_status(reader.close());
        }
    } else {
        // The keep-open and process-creation bits of the index have no
        // meaning for /bin/sh.
        status = shell_exit_status(run_plain(command));
    }

    s_object *result;
    if (capture) {
        result = alcvec(S_MODE_CHAR, static_cast<long>(lines.size()), ev);
        for (size_t i = 0; i < lines.size(); i++) result->value.String[i] = lines[i];
        S_copy_strings(result, result, ev);
    } else {
        result = alcvec(S_MODE_INT, 1, ev);
        result->value.Long[0] = status;
    }
    if (status == 0) return result;
    if (status == -1 || error_switch)
        s_error(ev, "Error exit (%d) from shell command \"%s\"", status, command);
    if (capture) s_warning(ev, "Error exit from shell command \"%s\"", command);
    return result;
}
