// Session log, audit file, storage trace and the process clock.  The log is
// opened for each line and closed again, so a log file that cannot be
// written costs nothing; the audit file stays open while auditing is on.
#include "session/audit.h"

#include "db/db.h"
#include "io/io.h"

#include "core/evaluator.h"
#include "core/core.h"
#include "session/appmode.h"
#include "eval/eval.h"
#include "frontend/services/services.h"
#include "io/io_state.h"
#include "platform/platform.h"
#include "session/session_state.h"
#include "storage/storage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

S_newio_stream *&trace = storage_trace;  // the storage trace

const char *nonempty_env(const char *name) {
    const char *v = std::getenv(name);
    return v && *v ? v : nullptr;
}

std::string now_text() {
    std::time_t t = std::time(nullptr);
    char buffer[64];
    const char *text = ctime_r(&t, buffer);
    return text ? text : "\n";
}

std::string without_newline(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

}  // namespace

// ---- session log ------------------------------------------------------------------

void S_log_output_file(const char *kind, const char *path) {
    const char *real = path ? S_internal_realpath(path) : nullptr;
    std::string real_copy = real ? real : "";
    long size = -1;
    struct stat st {};
    if (real && QvStat(real, &st) == 0) size = static_cast<long>(st.st_size);
    char text[2048];
    if (real && size >= 0)
        std::snprintf(text, sizeof text, "Created %s output file \"%s\" (%ld bytes)", kind,
                      real_copy.c_str(), size);
    else if (!real && size < 0)
        std::snprintf(text, sizeof text, "Failed to create %s output file \"%s\"", kind,
                      path ? path : "");
    else
        std::snprintf(text, sizeof text, "Apparently created %s output file \"%s\" but cannot find it",
                      kind, real ? real_copy.c_str() : (path ? path : ""));
    S_write_log_line("Note", text);
}

void S_log_start() {
    set_s_verbose(S_isyes(std::getenv("S_VERBOSE")));
    if (!session_st().log_start_pending) return;
    session_st().log_start_pending = false;
    const char *logfile = nonempty_env("S_LOGFILE");
    if (!s_verbose() && !logfile) return;
    if (logfile && S_isyes(std::getenv("S_LOGFILE_NEW"))) QvUnlink(logfile);

    char *platform = nullptr;
    S_platform(&platform);
    std::string text = "VEXAL 6.2J for " + std::string(platform ? platform : "") + " started at " +
                       without_newline(now_text());
    S_write_log_line("Start", text.c_str());

    const char *user = S_Win_GetUserName();
    const char *machine = S_Win_GetComputerName();
    std::string user_text = user ? user : "";
    std::string machine_text = machine ? machine : "";
    const char *cwd = S_internal_realpath(".");
    text = "User=" + user_text + " Machine=" + machine_text + " Directory=" + (cwd ? cwd : "");
    S_write_log_line("Note", text.c_str());
    if (const char *home = nonempty_env("SHOME")) {
        const char *real = S_internal_realpath(home);
        text = std::string("VEXAL is installed in directory ") + (real ? real : home);
        S_write_log_line("Note", text.c_str());
    }
    if (const char *in = nonempty_env("S_BATCH_INPUT")) {
        text = std::string("Input file is ") + in;
        S_write_log_line("Note", text.c_str());
    }
    if (const char *out = nonempty_env("S_BATCH_OUTPUT")) {
        text = std::string("Output file is ") + out;
        S_write_log_line("Note", text.c_str());
    }
}

int S_prepare_to_start() {
    S_log_start();
    return 0;
}

// ---- audit file ----------------------------------------------------------------------

void SetAuditLevel(long level) {
    evaluator_record *ev = S_evaluator;
    if (ev && ev->options) ev->options->audit = static_cast<int32_t>(level);
}

s_connection *audit_connection_record() { return io_audit_connection(); }

namespace {

// The audit file is private to its user: created with mode 0600.
S_newio_stream *open_audit(const char *name) {
    int fd = QvOpenWithMode(name, {.write = true, .append = true, .create = true, .permissions = 0600});
    if (fd < 0) return nullptr;
    S_newio_stream *s = S_newio_fdopen(fd, "a");
    if (!s) QvClose(fd);
    else set_open_file(s);  // closed through its connection record
    return s;
}

void register_audit_connection(const char *name, evaluator_record *ev) {
    s_connection *record = new_s_connection(ev);
    record->description = con_intern(name);
    record->write_stream = audit_stream;
    record->write_fd = S_newio_fileno(audit_stream);
    record->read_fd = -1;
    record->class_name = con_intern("file");
    record->mode = con_intern("a");
    record->state = CON_STATE_WRITE;
    record->open_flags = CON_WRITE | CON_APPEND;
    s_connection *live = update_connection(record, CON_WRITE, ev);
    if (live != record) free_s_connection(record);
    set_io_audit_connection(live);
}

// The connection record owns the audit stream: closing the record closes
// the stream and takes the record out of the table, so that nothing is
// left pointing at a closed stream.
void close_audit_stream() {
    S_newio_stream *stream = audit_stream;
    s_connection *record = io_st().session.audit_connection;
    audit_stream = nullptr;
    set_io_audit_connection(nullptr);
    if (!stream) return;
    evaluator_record *ev = S_evaluator;
    try {
        recovering([&] {
            if (record && record->write_stream == stream && ev) close_connection(record, ev);
            else ok_close(stream, 1, ev);
        });
    } catch (const s_restart_exception &) {
        // A failed flush or close was reported; the stream is gone.
    }
}

}  // namespace

extern "C" S_EXPORT s_object *s_set_audit(s_object *name) {
    evaluator_record *ev = S_evaluator;
    int level = ev && ev->options ? ev->options->audit : -1;
    std::string file = name && name->mode == S_MODE_CHAR && name->length > 0 && name->value.String[0]
                           ? name->value.String[0]
                           : "";
    bool gui = is_ui_app("v+gui") != 0;
    if (level >= 0 || gui) {
        session_st().audit_name = file;
        if (gui)
            S_SendClientMessageVargs(CLIENT_AUDIT_CHANGED, 1,
                                     reinterpret_cast<intptr_t>(session_st().audit_name.c_str()));
    }
    if (level < 0) {
        close_audit_stream();
        set_audit_file_name(nullptr);
        return blt_in_FALSE;
    }
    bool first = audit_stream == nullptr;
    close_audit_stream();
    audit_stream = open_audit(file.c_str());
    if (!audit_stream) {
        char text[1024];
        std::snprintf(text, sizeof text, "Cannot open audit file (\"%s\")", file.c_str());
        session_st().audit_name.clear();
        set_audit_file_name(nullptr);
        Warning(text, nullptr, ev);
        return blt_in_FALSE;
    }
    if (first) {
        struct stat st {};
        long size = QvStat(file.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
        if (ev->options && size >= ev->options->audit_size)
            s_warning(ev, "Audit file is %ld characters long.\nRun shell command \"%s TRUNC_AUDIT\" to truncate it.",
                      size, S_get_prog_name());
        S_newio_fprintf(audit_stream, "#~New session: Version: %s, Time: %s", S_VERSION_TEXT,
                        now_text().c_str());
        S_newio_fflush(audit_stream);
    }
    set_audit_file_name(file.c_str());
    register_audit_connection(file.c_str(), ev);
    return blt_in_TRUE;
}

extern "C" S_EXPORT void stamp_audit(char **text) {
    if (audit_stream) S_newio_fprintf(audit_stream, "#~stamp %s\n", text && *text ? *text : "");
}

void audit_end_session(long now, long process) {
    if (!audit_stream) return;
    S_newio_fprintf(audit_stream, "#~End session: Time: %ld; Process: %ld\n", now, process);
    close_audit_stream();
    set_audit_file_name(nullptr);
}

void audit_close() { close_audit_stream(); }

// ---- storage trace ---------------------------------------------------------------------

void set_start_heap_size(long bytes) { S_process.process_start_heap = bytes; }
long start_heap_size() { return S_process.process_start_heap; }

void mem_check_init() {
    const char *spec = std::getenv("S_MEM_CHECK");
    if (!spec || !*spec || trace) return;
    if (spec[0] == '|') {
#ifdef NDEBUG
        // A command from the environment runs only in a debug build.
        std::fprintf(stderr, "S_MEM_CHECK: a command runs only in a debug build; no storage trace\n");
        return;
#else
        trace = S_newio_popen(spec + 1, "w");
#endif
    } else {
        trace = S_newio_fopen(spec, "w");
    }
    if (!trace) return;
    S_newio_fputs("#~frame 0 1 Session Frame\n", trace);
    S_newio_fprintf(trace, "#~frame %ld 1 Old S\n", -1L);
    S_newio_fprintf(trace, "#~frame %ld 1 Permanent\n", -2L);
    S_newio_fputs("#~time 0.00 0.00\n", trace);
    S_newio_fflush(trace);
    if (trace->fp) set_mem_check_log(trace->fp);
}

S_newio_stream *mem_check_stream() { return trace; }

void mem_check_close() {
    if (!trace) return;
    set_mem_check_log(nullptr);
    S_newio_fclose(trace);
    trace = nullptr;
}

// ---- clock -----------------------------------------------------------------------------

void clock_init() {
    session_st().clock_base = QvTimes(nullptr);
    session_st().clock_set = true;
}

double proc_time() {
    qv_tms t {};
    QvTimes(&t);
    return (t.utime + t.stime) / 1000.0;
}

extern "C" S_EXPORT s_object *S_clock(s_object *, s_object *, evaluator_record *ev) {
    if (!ev) ev = S_evaluator;
    qv_tms t {};
    long now = QvTimes(&t);
    s_object *value = alcvec(S_MODE_DOUBLE, 5, ev);
    double *d = value->value.Double;
    d[0] = t.utime / 1000.0;
    d[1] = t.stime / 1000.0;
    d[2] = session_st().clock_set ? (now - session_st().clock_base) / 1000.0 : 0.0;
    d[3] = t.cutime / 1000.0;
    d[4] = t.cstime / 1000.0;
    return value;
}

extern "C" S_EXPORT s_object *S_ctime_time(void) {
    evaluator_record *ev = S_evaluator;
    s_object *value = alcvec(S_MODE_CHAR, 1, ev);
    value->value.String[0] = c_s_cpy(now_text().c_str(), ev);
    return value;
}

// ---- names -----------------------------------------------------------------------------

char *S_basename(char *path, const char *suffix) {
    if (!path) return path;
    size_t n = std::strlen(path);
    // A drive root ("D:/") is returned whole.
    if (n >= 3 && path[n - 2] == ':' && (path[n - 1] == '/' || path[n - 1] == '\\')) return path;
    while (n > 1 && (path[n - 1] == '/' || path[n - 1] == '\\')) path[--n] = '\0';
    if (suffix && *suffix) {
        size_t k = std::strlen(suffix);
        if (k < n && std::strcmp(path + n - k, suffix) == 0) path[n - k] = '\0';
    }
    char *last = path;
    for (char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') last = p + 1;
    return last;
}

const char *S_get_prog_name() {
    std::string &name = session_st().prog_name_from_env;
    const char *env = nonempty_env("S_PROG_NAME");
    if (!env) return "Vexal";
    std::string copy = env;
    name = S_basename(copy.data(), nullptr);
    return name.c_str();
}

