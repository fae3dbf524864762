// The session log: lines written to the file S_LOGFILE names (opened for
// each line and closed again, so a log that cannot be written costs
// nothing), and to standard output in verbose mode.
#include "io/session_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/evaluator.h"
#include "io/io_state.h"
#include "io/streams.h"

int s_verbose() { return io_st().log_verbose; }
void set_s_verbose(int on) { io_st().log_verbose = on ? 1 : 0; }

S_newio_stream *S_open_logfile() {
    io_state &st = io_st();
    const char *file = std::getenv("S_LOGFILE");
    if (!file || !*file) return nullptr;
    if (!st.log_stream) st.log_stream = S_newio_fopen(file, "a");
    return st.log_stream;
}

void S_close_logfile() {
    io_state &st = io_st();
    if (st.log_stream) S_newio_fclose(st.log_stream);
    st.log_stream = nullptr;
}

void S_write_log_line(const char *tag, const char *text) {
    char head[32];
    std::snprintf(head, sizeof head, "%7s: ", tag ? tag : "");
    std::string line = std::string(head) + (text ? text : "");
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    if (S_newio_stream *log = S_open_logfile()) {
        S_newio_fputs(line.c_str(), log);
        S_close_logfile();
    }
    if (io_st().log_verbose) {
        if (!S_newio_stdout) S_newio_initialize();
        S_newio_stream *out = S_evaluator && S_evaluator->stdout_stream ? S_evaluator->stdout_stream
                                                                        : S_newio_stdout;
        if (out) {
            S_newio_fputs(line.c_str(), out);
            S_newio_fflush(out);
        }
    }
}

extern "C" S_EXPORT void S_log_cat(char **tag, char **text) {
    S_write_log_line(tag ? *tag : "", text ? *text : "");
}

