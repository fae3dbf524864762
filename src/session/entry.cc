// Front-end entry functions and console start-up.
//
// Nothing of the interpreter runs until one of these is called.  The
// console host calls KelbWin32 once: it prepares the environment
// (QvWin32Init), then runs the files given with "/BATCH" as tasks of one
// session, or starts an interactive session and runs the event loop.
#include "session/entry.h"

#include "core/evaluator.h"
#include "session/audit.h"
#include "eval/eval.h"
#include "session/events.h"
#include "session/homes.h"
#include "session/reload.h"
#include "session/session_end.h"
#include "session/session_init.h"
#include "session/session_neighbours.h"
#include "session/task.h"
#include "session/working_data.h"
#include "io/io.h"
#include "language/language.h"
#include "numerical/linpack/linpack.h"
#include "platform/platform.h"
#include "platform/platform_types.h"
#include "session/session_state.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *const default_libraries[] = {"libKelb.so", "liblapack.so.3", "libopenblas.so.0",
                                         "libgfortran.so.5", nullptr};

std::string current_directory() {
    std::string buffer(PATH_MAX, '\0');
    if (!QvGetcwd(buffer.data(), buffer.size())) return std::string();
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// A full path: relative names are taken from the directory the program
// started in, since start-up may change the working directory.
std::string full_path(const std::string &path, const std::string &base) {
    if (path.empty() || path[0] == '/') return path;
    std::string dir = base.empty() ? current_directory() : base;
    return dir.empty() ? path : dir + "/" + path;
}

void put_env(const std::string &pair) { QvPutenv(pair.c_str()); }

const char *env_value(const char *name) {
    const char *v = std::getenv(name);
    return v && *v ? v : nullptr;
}

S_newio_stream *err_stream(evaluator_record *ev) {
    return ev && ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
}

s_object *string_vector(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = c_s_cpy(text, ev);
    return v;
}

s_object *tagged(s_object *x, const char *tag, evaluator_record *ev) {
    s_object *h = duplicate_header(x, ev);
    h->name = make_name(tag, ev)->value.Char;
    return h;
}

// The task of a batch file or a text, made permanent.
s_object *permanent_call(s_object *call, evaluator_record *ev) {
    set_perm_ref(call, cons_frame, ev);
    return call;
}

// A failed task's report on the error stream: the headline, then the error
// when the evaluator has not shown it already.
void report_failure(const std::string &headline, evaluator_record *ev) {
    S_newio_stream *err = err_stream(ev);
    S_newio_fflush(ev->stdout_stream ? ev->stdout_stream : S_newio_stdout);
    S_newio_fputs(headline.c_str(), err);
    if (!ev->message_consumed && ev->message_buf && *ev->message_buf) S_newio_fputs(ev->message_buf, err);
    S_newio_fflush(err);
}

std::string initialization_failed(const std::string &what) {
    return "Error during initialization (file \"" + what + "\")\n";
}

void set_prompt_mode(int32_t mode, evaluator_record *ev) {
    s_connection *c = ev->stdin_connection;
    if (c && c->prompt_state != PROMPT_NEVER) c->prompt_state = mode;
}

bool stdin_has_descriptor(evaluator_record *ev) {
    return ev->stdin_stream && S_newio_fileno(ev->stdin_stream) >= 0;
}

}  // namespace

// ---- arguments and the library list ----------------------------------------------------

bool argument_key_is(const char *arg, const char *key) {
    size_t n = std::strlen(key);
    if (!arg || std::strlen(arg) < n || arg[0] != key[0]) return false;
    return n == 1 || QvStrncasecmp(arg + 1, key + 1, n - 1) == 0;
}

std::vector<std::string> merge_library_list(const char *const *callers) {
    std::vector<std::string> list;
    for (const char *const *p = default_libraries; *p; p++) list.emplace_back(*p);
    if (!callers) return list;
    long n = 0;
    while (callers[n]) n++;
    for (long i = n - 1; i >= 0; i--) {
        bool present = false;
        for (const std::string &s : list) present = present || s == callers[i];
        if (!present) list.emplace_back(callers[i]);
    }
    return list;
}

namespace {

// The failures of a batch run so far travel to the reloaded process here.
const char *const failures_variable = "S_BATCH_FAILURES";

void take_failures_from_reload(int argc, char **argv) {
    bool reloaded = false;
    for (int i = 1; i < argc; i++) reloaded = reloaded || (argv[i] && std::strcmp(argv[i], "-r") == 0);
    const char *text = std::getenv(failures_variable);
    if (reloaded && text) session_st().failures = std::strtol(text, nullptr, 10);
    unsetenv(failures_variable);
}

// A reload asked for while a batch file ran is done before the next file,
// which the new process takes up with the rest; after the last file the
// session ends anyway and there is nothing to reload for.
void reload_between_files(int argc, char **argv, int next) {
    evaluator_record *ev = S_evaluator;
    if (!ev || !reload_requested()) return;
    std::vector<std::string> rest;
    for (int j = next; j + 1 < argc; j++) {
        if (!argv[j] || std::strlen(argv[j]) != 6 || !argument_key_is(argv[j], "/BATCH")) continue;
        rest.emplace_back("/BATCH");
        rest.push_back(full_path(argv[++j], session_st().start_directory));
    }
    if (rest.empty()) {
        cancel_reload("the batch run is at its end", ev);
        return;
    }
    setenv(failures_variable, std::to_string(session_st().failures).c_str(), 1);
    set_reload_arguments(rest);
    run_as_task(dump_and_reload, ev);
    // Still here: the reload was not done.
    set_reload_arguments({});
    unsetenv(failures_variable);
}

}  // namespace

// ---- console start-up --------------------------------------------------------------------

extern "C" {

S_EXPORT int QvWin32Init(int argc, char **argv, const char *const *libraries) {
    std::vector<std::string> list = merge_library_list(libraries);
    std::vector<const char *> names;
    for (const std::string &s : list) names.push_back(s.c_str());
    names.push_back(nullptr);
    QvDllSearchList_Set(names.data(), 0);

    bool chapter_request = false;
    std::string chapter_directory;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        size_t n = arg ? std::strlen(arg) : 0;
        if (n <= 6) continue;
        // Keys are matched as spelled after their first letter in any case;
        // values keep their case (paths are case-sensitive).
        auto after = [&](size_t k) { return std::string(n > k ? arg + k : ""); };
        if (argument_key_is(arg, "S_HOME")) {
            QvSetSHOMEEnvars(after(7).c_str());
        } else if (argument_key_is(arg, "SHOME")) {
            QvSetSHOMEEnvars(after(6).c_str());
        } else if (argument_key_is(arg, "S_PROJ")) {
            QvSetHOMEEnvars(after(7).c_str(), 0);
        } else if (n > 10 && argument_key_is(arg, "BOOTING_S")) {
            std::string v = after(10);
            QvStrDos2UnixPath(v.data());
            put_env("BOOTING_S=" + v);
        } else if (n > 12 && argument_key_is(arg, "S_MEM_CHECK")) {
            std::string v = after(12);
            QvStrDos2UnixPath(v.data());
            put_env("S_MEM_CHECK=" + v);
        } else {
            if (argument_key_is(arg, "S_CWD")) {
                std::string v = after(6);
                QvStrDos2UnixPath(v.data());
                put_env("S_CWD=" + v);
            }
            if (QvStrncasecmp(arg, "CHAPTER", 7) == 0) {
                chapter_request = true;
                chapter_directory = current_directory();
            }
        }
    }

    // The installation home.
    const char *given = env_value("SHOME");
    if (!given) given = env_value("S_HOME");
    if (given) {
        std::string home = full_path(given, std::string());
        fixup_SHOMEenv(home.data());
        home.resize(std::strlen(home.c_str()));
        QvStrDos2UnixPath(home.data());
        QvSetSHOMEEnvars(home.c_str());
    } else if (!QvSetSHOME(argc, argv)) {
        // No installation found: stop here, without falling back to the root.
        S_terminate("Shell variable SHOME not in environment");
    }
    const char *home = std::getenv("SHOME");
    std::string trace = std::string(" SHOME=") + (home ? home : "") + " \n";
    QvTrace0(trace.c_str());

    bool booting = env_value("BOOTING_S") != nullptr;
    if (!booting && !is_installation_home(home)) {
        std::fprintf(stderr, "%s is not a valid SHOME\n", home ? home : "");
        std::fprintf(stderr, "(it has no %s; build the installation home first)\n", HOME_MARKER);
        return 0;
    }

    if (chapter_request) {
        std::fprintf(stderr, "chapter requests need the chapter library, which this build lacks (%s)\n",
                     chapter_directory.c_str());
        return 0;
    }

    int result = 1;
    const char *project = nullptr;
    if (const char *proj = env_value("S_PROJ")) {
        std::string p = proj;
        project = QvSetHOME(p.c_str());
    } else if (QvIsValidChapter(nullptr, 1)) {
        project = QvSetHOME(nullptr);
    } else {
        std::string users = std::string(home ? home : "") + "/users";
        if (QvAccess(users.c_str(), 0) != 0 && QvMkdir(users.c_str(), 0777) != 0) {
            std::fprintf(stderr, "%s: %s\n", users.c_str(), std::strerror(errno));
            result = 0;
        } else {
            const char *user = QvGetUserName();
            std::string p = users + "/" + (user && *user ? user : "unknown");
            project = QvSetHOME(p.c_str());
        }
    }

    const char *cwd = env_value("S_CWD");
    std::string target = cwd ? cwd : (project ? project : "");
    if (!target.empty() && QvChdir(target.c_str()) != 0)
        std::fprintf(stderr, "%s: %s\n", target.c_str(), std::strerror(errno));
    // Files a killed session was writing there left their temporaries.
    remove_dead_replacements(".");
    if (project && *project && target != project) remove_dead_replacements(project);

    if (const char *b = env_value("BOOTING_S"); b && std::strcmp(b, "TRUE") == 0) {
        std::printf("Booting S in %s ...\n", current_directory().c_str());
        std::fflush(stdout);
    }
    QvCreateChapter(nullptr);
    put_env("S_BYPASS_SCRIPT_CHECK=1");

    int one = 1;
    setmkl_(&one);
    long processors = QvProcessorCount();
    if (processors > 1) put_env("MKL_NPROCS=" + std::to_string(processors));
    return result;
}

S_EXPORT int KelbWin32(int argc, char **argv, const char *const *libraries) {
    session_state &st = session_st();
    if (st.entry_started) return 0;
    st.entry_started = 1;
    st.start_directory = current_directory();
    take_failures_from_reload(argc, argv);
    S_newio_initialize();
    int r = QvWin32Init(argc, argv, libraries);
    if (r == 0) return 0;

    bool connected = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!arg || std::strlen(arg) != 6 || !argument_key_is(arg, "/BATCH")) continue;
        if (i + 1 >= argc) break;
        if (!connected) {
            if (!QvConnect(argc, argv)) return 0;
            S_prepare_to_start();
            connected = true;
        }
        std::string file = full_path(argv[++i], st.start_directory);
        // Each file is an end point of the session, its reload with it.
        ending_here(S_evaluator, [&] {
            set_reload_deferred(true);
            QvSource(file.c_str());
            reload_between_files(argc, argv, i + 1);
            return 0;
        });
    }
    if (connected) return r;

    QvMain(argc, argv);
    S_prepare_to_start();
    evaluator_record *ev = S_evaluator;
    if (st.event_loop_flag && ev && stdin_has_descriptor(ev))
        for (;;) next_event(ev);
    return r;
}

S_EXPORT int Kelb(int argc, char **argv, const char *const *libraries) {
    return KelbWin32(argc, argv, libraries);
}

// ---- session start-up ---------------------------------------------------------------------

S_EXPORT void QvMain(int argc, char **argv) {
    session_state &st = session_st();
    S_init(argc, argv);
    evaluator_record *ev = S_evaluator;
    // From here on the start-up is an end point of the session.
    ending_here(ev, [&] {
        open_working_data(false, ev);
        set_prompt_mode(PROMPT_PROMPTED, ev);
        S_newio_fflush(ev->stdout_stream);
        S_newio_fflush(ev->stderr_stream);
        if (!st.audit_flag) SetAuditLevel(-1);
        do_first(&st.command_line, ev);
        setup_standard_events(ev);
        if (ev->running) close_task(0, ev);
        set_prompt_mode(PROMPT_READY, ev);
        if (stdin_has_descriptor(ev) && st.event_loop_flag && ev->stdin_connection)
            prompt_for_lex(ev->stdin_connection, ev);
        return 0;
    });
}

S_EXPORT int QvConnect(int argc, char **argv) {
    if (S_newio_fileno(S_newio_stdin) < 0 || S_newio_fileno(S_newio_stdout) < 1 ||
        S_newio_fileno(S_newio_stderr) < 1)
        return 0;
    // An error of the start-up ends the session (Recover says so).
    recovering([&] { S_init(argc, argv); });
    evaluator_record *ev = S_evaluator;
    // From here on the start-up is an end point of the session.
    return ending_here(ev, [&] {
        // A batch run whose assignments could not be kept does not start.
        if (!open_working_data(true, ev)) return 0;
        set_prompt_mode(PROMPT_PROMPTED, ev);
        S_newio_fflush(ev->stdout_stream);
        S_newio_fflush(ev->stderr_stream);
        try {
            recovering([&] {
                eval_init(ev);
                do_first(&session_st().command_line, ev);
                setup_standard_events(ev);
                close_task(0, ev);
            });
        } catch (const s_restart_exception &e) {
            // The init file ran inside the open task: its error ends the task here.
            close_task(e.code ? e.code : 1, ev);
            report_failure(initialization_failed(session_st().command_line.init_file), ev);
            if (!standard_events_set()) setup_standard_events(ev);
        }
        set_prompt_mode(PROMPT_READY, ev);
        if (ev->stdin_connection) prompt_for_lex(ev->stdin_connection, ev);
        return 1;
    });
}

S_EXPORT int QvSource(const char *path) {
    evaluator_record *ev = S_evaluator;
    std::string file = path ? path : "";
    if (!ev) return 1;
    if (file.empty() || QvAccess(file.c_str(), 4) != 0) {
        // An unreadable file is reported and counts as a failure of the run.
        session_st().failures++;
        S_newio_fprintf(err_stream(ev), "Cannot read file \"%s\": %s\n", file.c_str(),
                        std::strerror(errno ? errno : ENOENT));
        S_newio_fflush(err_stream(ev));
        return 1;
    }
    s_object *call;
    {
        scoped_alloc_frame in_constants(-2, ev);
        call = alcvec(TOK_CALL, 4, ev);
        call->value.tree[0] = make_name("source", ev);
        call->value.tree[1] = string_vector(file.c_str(), ev);
        call->value.tree[2] = tagged(blt_in_FALSE, "local", ev);
        call->value.tree[3] = tagged(blt_in_TRUE, "auto.print", ev);
        permanent_call(call, ev);
    }
    // A batch file's task that fails is a failure of the run, not of the
    // start-up: the report names the file.
    if (do_task(call, ev) != 0) {
        session_st().failures++;
        report_failure("Task of batch file \"" + file + "\" failed\n", ev);
    }
    ev->quit_flag = 0;
    return 1;
}

S_EXPORT int QvSyncParseEval(const char *text) {
    evaluator_record *ev = S_evaluator;
    if (!ev) return 1;
    std::string t = text ? text : "";
    s_object *call;
    {
        scoped_alloc_frame in_constants(-2, ev);
        s_object *parse = alcvec(TOK_CALL, 2, ev);
        parse->value.tree[0] = make_name("parse", ev);
        parse->value.tree[1] = tagged(string_vector(t.c_str(), ev), "text", ev);
        call = alcvec(TOK_CALL, 2, ev);
        call->value.tree[0] = make_name("eval", ev);
        call->value.tree[1] = parse;
        permanent_call(call, ev);
    }
    if (do_task(call, ev) != 0) report_failure(initialization_failed(t), ev);
    ev->quit_flag = 0;
    return 1;
}

S_EXPORT void QvNextEvent(void) {
    for (;;) next_event(S_evaluator);
}

S_EXPORT void QvLocalWhile(void) {
    evaluator_record *ev = S_evaluator;
    if (ev->stdin_connection) {
        ev->stdin_connection->prompt_state = PROMPT_READY;
        prompt_for_lex(ev->stdin_connection, ev);
    }
    for (;;) next_event(ev);
}

S_EXPORT int QvDisconnect(void) { return SCleanup(); }

S_EXPORT void Kelb_EndSession(void) {
    evaluator_record *ev = S_evaluator;
    int status = session_st().failures > 0 ? 1 : 0;
    if (ev) quit_session(status, ev);
    std::fflush(nullptr);
    std::exit(status);
}

// ---- settings ------------------------------------------------------------------------------

S_EXPORT void QvSetSilentStartup(int flag) { QvPutenv(flag ? "S_SILENT_STARTUP=Shh" : "S_SILENT_STARTUP="); }

S_EXPORT int QvSetEventLoopFlag(int flag) {
    session_st().event_loop_flag = flag;
    return flag;
}
S_EXPORT int QvGetEventLoopFlag(void) { return session_st().event_loop_flag; }

S_EXPORT int QvSetAuditFlag(int flag) {
    session_st().audit_flag = flag;
    return flag;
}
S_EXPORT int QvGetAuditFlag(void) { return session_st().audit_flag; }

S_EXPORT int QvGetStdioConsoleStatus(int *status) {
    int in = QvFileno(stdin), out = QvFileno(stdout), err = QvFileno(stderr);
    if (status) {
        status[0] = in >= 0;
        status[1] = out > 0;
        status[2] = err > 0;
    }
    return err;
}

S_EXPORT void Kelb_DllSearchList_Set(const char *const *names) {
    QvDllSearchList_Set(names, 1);
}
S_EXPORT void Kelb_DllSearchList_Add(const char *name) {
    QvDllSearchList_Add(name, 1);
}
S_EXPORT void Kelb_DllSearchList_Remove(const char *name) {
    QvDllSearchList_Remove(name, 1);
}
S_EXPORT void Kelb_DllSearchList_RemoveAll(void) {
    QvDllSearchList_RemoveAll(1);
}

S_EXPORT long KelbReadFromPipe(int fd, void *buffer, size_t size) {
    return static_cast<long>(QvReadFromPipe(fd, buffer, size));
}
S_EXPORT void KelbTrace0(const char *text) { QvTrace0(text); }
S_EXPORT int KelbAssert(int condition) { return QvAssert(condition); }

S_EXPORT int QvInitArgs(int count, char **vector, int capacity, char **out) {
    if (!out || capacity < 1) return 0;
    int n = count < capacity - 1 ? count : capacity - 1;
    if (n < 0) n = 0;
    for (int i = 0; i < n; i++) out[i] = vector[i];
    out[n] = nullptr;
    return n;
}

S_EXPORT char **QvAddArg(int *count, char **vector, char *argument) {
    vector[*count] = argument;
    vector[*count + 1] = nullptr;
    ++*count;
    return vector;
}

S_EXPORT int QvWin32SetupTextOutputRouting(int out_target, int err_target) {
    // The targets are descriptors: the run-time library's standard output
    // and error are made to write to them.
    int result = 1;
    if (out_target) {
        std::fflush(stdout);
        result = QvDup2(out_target, 1) >= 0 ? 1 : 0;
        if (!result) return 0;
    }
    if (err_target) {
        std::fflush(stderr);
        result = QvDup2(err_target, 2) >= 0 ? 1 : 0;
    }
    return result;
}

S_EXPORT int QvSetupTextOutputRouting(int out_target, int err_target) {
    return QvWin32SetupTextOutputRouting(out_target, err_target);
}

S_EXPORT void S_MallocInfo(int *operation, int *heap, int *argument) {
    long r = QvMallocInfo(operation ? *operation : 0, heap ? *heap : 0, argument ? *argument : 0);
    if (argument) *argument = static_cast<int>(r);
}

S_EXPORT void S_LocalCleanup(long frame) {
    evaluator_record *ev = S_evaluator;
    if (!ev) return;
    header_bucket **head = frame_bucket_head(frame, ev);
    for (header_bucket *b = head ? *head : nullptr; b; b = b->older)
        for (int32_t i = 0; i < b->n_used; i++) {
            s_object *h = &b->slots[i].header;
            if (h->Type != S_TYPE_FREED) try_to_free(h, 0, frame, ev);
        }
}

}  // extern "C"
