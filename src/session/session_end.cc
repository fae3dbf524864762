// The initialisation file and the end of the session.
//
// quit_session runs the S-level wrap-up functions, commits the last work,
// writes the closing log lines and frees the engine before the process
// exits; an end asked for below by S_terminate reaches it at the session's
// end points (take_session_end).  SCleanup frees the engine alone
// (QvDisconnect).
#include "session/session_end.h"

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "eval/eval.h"
#include "session/audit.h"
#include "eval/eval_state.h"
#include "session/events.h"
#include "session/session_init.h"
#include "session/session_neighbours.h"
#include "session/signals.h"
#include "session/task.h"
#include "session/threads.h"
#include "ffi/ffi.h"
#include "frontend/services/services.h"
#include "io/io.h"
#include "io/io_state.h"
#include "language/language.h"
#include "platform/platform.h"
#include "storage/storage.h"
#include "session/session_state.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// A variable set to the empty string counts as unset, so callers need only one null test.
const char *nonempty_env(const char *name) {
    const char *v = std::getenv(name);
    return v && *v ? v : nullptr;
}

S_newio_stream *err_stream(evaluator_record *ev) {
    return ev && ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
}

// The vector and its text are made in the allocation frame in force, so a caller that needs them
// to last sets that frame first, as do_first does.
s_object *string_vector(const std::string &text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = c_s_cpy(text.c_str(), ev);
    return v;
}

// A call of function on one argument, made permanent.
s_object *permanent_call(const char *function, s_object *arg, evaluator_record *ev) {
    // The allocation frame is switched only while this function runs. With an argument the call
    // has two parts, the function's name and a copy of the argument; a null argument gives a call
    // of length 1.
    scoped_alloc_frame in_constants(-2, ev);
    s_object *call = alcvec(TOK_CALL, arg ? 2 : 1, ev);
    call->value.tree[0] = make_name(function, ev);
    if (arg) call->value.tree[1] = copy_data(arg, nullptr, ev);
    set_perm_ref(call, cons_frame, ev);
    return call;
}

// An empty path is refused before the file system is asked. Mode 4 asks for read permission, where
// the 0 used in set_init_swork asks only whether the path exists.
bool readable(const std::string &path) { return !path.empty() && QvAccess(path.c_str(), 4) == 0; }

void log_text(const char *tag, const std::string &text) { S_write_log_line(tag, text.c_str()); }

// Chooses the directory for output files: the working data's, else S_TMPDIR.
void set_init_swork(evaluator_record *ev);

}  // namespace

// ---- the initialisation file -------------------------------------------------------------

void do_first(command_args *args, evaluator_record *ev) {
    // A missing or unreadable initialisation file is passed over without a message; the output
    // directory is still chosen at the end.
    if (args && args->has_init && readable(args->init_file)) {
        const std::string file = args->init_file;
        s_object *parse;
        {
            scoped_alloc_frame in_constants(-2, ev);
            parse = alcvec(TOK_CALL, 2, ev);
            parse->value.tree[0] = make_name("parse", ev);
            parse->value.tree[1] = string_vector(file, ev);
        }
        s_object *call = permanent_call("eval", parse, ev);
        // State 2 marks the time the initialisation file is running. It is put back to 1 below
        // only if it is still 2, so a state changed by the file's code is kept.
        if (s_init_state == 1) s_init_state = 2;
        if (do_task(call, ev) != 0) {
            S_newio_stream *err = err_stream(ev);
            S_newio_fprintf(err, "Error during initialization (file \"%s\")\n", file.c_str());
            // The message is added only when it has not been consumed already and is not empty.
            if (!ev->message_consumed && ev->message_buf && *ev->message_buf)
                S_newio_fputs(ev->message_buf, err);
            S_newio_fflush(err);
        }
        if (s_init_state == 2) s_init_state = 1;
        // An end-of-input flag raised while the file ran must not carry over into the session.
        ev->quit_flag = 0;
    }
    set_init_swork(ev);
}

namespace {

// Tries three places in turn: the path of the working database when it is a directory, the
// directory already recorded, and S_TMPDIR. The first two must also exist on disk.
void set_init_swork(evaluator_record *ev) {
    io_session_facts &st = io_st().session;
    bool fresh = false;
    // A negative index means there is no working database; the record is then left null and the
    // directory kept from before is considered.
    long db = working_db(ev);
    db_record *record = db >= 0 ? db_at(db) : nullptr;
    if (record && record->kind == DB_DIRECTORY && record->path && *record->path) {
        st.work_directory = record->path;
        st.work_directory_set = true;
        fresh = true;
    }
    // The test covers a path just taken from the database as well as an older one. The message
    // stream is made anew only for the former; an older directory that still exists leaves the
    // stream alone.
    if (st.work_directory_set && !st.work_directory.empty() && QvAccess(st.work_directory.c_str(), 0) == 0) {
        if (fresh) new_message_stream(ev);
        return;
    }
    const char *tmp = nonempty_env("S_TMPDIR");
    // The warnings need text to print even when the variable is unset, so its name stands in for
    // the value.
    const char *shown = tmp ? tmp : "$S_TMPDIR";
    if (st.work_directory_set && !st.work_directory.empty())
        s_warning(ev, "must use \"%s\" instead of \"%s\" for writing files: %s", shown, st.work_directory.c_str(),
                  std::strerror(errno));
    else
        s_warning(ev, "no working data defined (!); using \"%s\" for output", shown);
    // With S_TMPDIR unset there is no place left to fall back on. The end has to come before the
    // assignment below, which needs a non-null tmp.
    if (!tmp) S_terminate("$S_TMPDIR is not defined -- old Vexal script?");
    st.work_directory = tmp;
    st.work_directory_set = true;
    new_message_stream(ev);
}

}  // namespace

const char *session_swork() { return io_work_directory(); }

namespace {

// Gives -1 when the name has no value, else the status of the task. A function is called without
// arguments; an object of another mode is evaluated as it stands, so .Last may be an expression.
long run_if_function(s_object *name, evaluator_record *ev) {
    s_object *found = get_data(name, ev);
    if (!found) return -1;
    if (found->mode == TOK_FUNCTION) {
        s_object *call = alcvec(TOK_CALL, 1, ev);
        call->value.tree[0] = name;
        // Ties the new call to the current frame before the task that evaluates it begins.
        set_precious(call, ev->cur_frame_obj, ev);
        return do_task(call, ev);
    }
    return do_task(found, ev);
}

}  // namespace

// Registered by start_objects as an exit action, so it can be reached with no evaluator running or
// with the S function undefined; in both cases it does nothing.
void do_unlink_tempfiles(evaluator_record *ev) {
    if (!ev) return;
    s_object *name = make_name("unlinkTemporaryFile", ev);
    if (ev->running && get_data(name, ev)) run_if_function(name, ev);
}

// ---- the end of the session -------------------------------------------------------------

int exit_status_of(long status) {
    // Statuses 0 to 255 pass unchanged, 1000 gives 1 and the rest give 2. For example 256 gives 2,
    // whereas a system that keeps only the low eight bits would report it as 0, a success.
    if (status >= 0 && status <= 255) return static_cast<int>(status);
    return status == 1000 ? 1 : 2;
}

void quit_session(int status, evaluator_record *ev) {
    session_state &st = session_st();
    bool returns = status == 999;
    // A negative status stands for stop_code, which is how do_quit ends a session whose input ran
    // out. Status 999 asks for the wrap-up and a return to the caller, so its code is never used
    // for an exit.
    long code = status < 0 ? stop_code : status;
    // The quitting flag sends an end asked for during the wrap-up here: the streams are flushed
    // and the process exits, rather than the wrap-up starting over inside itself.
    if (!ev || s_init_state == 0 || st.quitting) {
        // Before start-up has finished there is nothing to wind up.
        std::fflush(nullptr);
        if (S_newio_stderr) S_newio_fflush(S_newio_stderr);
        if (S_newio_stdout) S_newio_fflush(S_newio_stdout);
        if (returns) return;
        std::exit(exit_status_of(code));
    }
    // Set before any wrap-up S code runs, so that a q() inside .Last takes the short way out
    // above.
    st.quitting = true;
    set_wrapup(1);
    // An end that S_terminate asked for (a signal that ends the session, a
    // fatal error) can come in the middle of a task: what the task assigned
    // so far is half of it, and goes as a failed task's would.  q() and
    // exit() end their task whole.
    if (terminating && ev->running) flush_data(1, ev);
    // The lookups and tasks below need a running evaluator, and the session may be ending while it
    // is idle.
    if (!ev->running) eval_init(ev);

    // The names are run in this order, and one that is not defined is skipped. An error that
    // do_task reports through its status is ignored; only a restart that escapes it becomes a
    // fatal end.
    for (const char *fn : {"closeDBConnection", "closeStatTransfer", ".Last", ".Last.Sys"}) {
        try {
            recovering([&] { run_if_function(make_name(fn, ev), ev); });
        } catch (const s_restart_exception &) {
            S_terminate("Error in wrapup expression");
        }
    }
    // Both calls share one recovery, so a restart out of the end-of-session actions also skips
    // data_wrap.
    try {
        recovering([&] {
            end_of_session_actions(ev);
            data_wrap(ev);
        });
    } catch (const s_restart_exception &) {
        S_terminate("Error in wrapup expression");
    }

    audit_end_session(static_cast<long>(std::time(nullptr)), session_process_id());

    const char *chapter = nonempty_env("S_RDB_CHAPTER");
    // The chapter is removed only if S_RDB_MAKE and S_RDB_REMOVE both say yes and S_RDB_CHAPTER
    // names it. A failed removal does not stop the end of the session.
    if (S_isyes(std::getenv("S_RDB_MAKE")) && chapter && S_isyes(std::getenv("S_RDB_REMOVE"))) {
        log_text("Note", std::string("Removing temporary chapter ") + chapter);
        try {
            recovering([&] { do_task(permanent_call("rmdir", string_vector(chapter, ev), ev), ev); });
        } catch (const s_restart_exception &) {
        }
    }

    long errors = 0, warnings = 0;
    S_n_problems(&errors, &warnings);
    char text[256];
    std::snprintf(text, sizeof text, "There were %ld errors and %ld warnings in this session", errors, warnings);
    log_text("Note", text);
    s_object *clock = S_clock(nullptr, nullptr, ev);
    // The first two elements are added to give the CPU time and the third is the elapsed time:
    // 1.5, 0.25 and 60 are logged as 1.75 CPU, 60 elapsed. A shorter or non-double result leaves
    // the line out.
    if (clock && clock->mode == S_MODE_DOUBLE && clock->length >= 3) {
        std::snprintf(text, sizeof text, "Session done (Seconds = %g CPU, %g elapsed)",
                      clock->value.Double[0] + clock->value.Double[1], clock->value.Double[2]);
        log_text("Time", text);
    }
    s_object *now = S_ctime_time();
    // The time text may end in a newline, as ctime's does; it is stripped so that the log entry
    // stays on one line.
    std::string when = now && now->length > 0 ? now->value.String[0] : "";
    while (!when.empty() && when.back() == '\n') when.pop_back();
    log_text("Quit", "End session at " + when);

    // A task still open is closed as successful before the engine is freed. A restart here is
    // swallowed, because the session is ending anyway.
    if (ev->running == 1) {
        try {
            recovering([&] { close_task(0, ev); });
        } catch (const s_restart_exception &) {
        }
    }
    // Flushed while the evaluator still holds its streams; SCleanup takes the engine down next.
    S_newio_fflush(ev->stdout_stream ? ev->stdout_stream : S_newio_stdout);
    S_newio_fflush(err_stream(ev));
    SCleanup();
    // Matters only for status 999, where the process lives on after the wrap-up.
    st.quitting = false;
    if (returns) return;
    std::fflush(nullptr);
    std::exit(exit_status_of(code));
}

void take_session_end(evaluator_record *ev) {
    // Taken: the tasks of the wrap-up run as any task does.
    int status = ev->end_status;
    // ending_here tests this flag after each body. Left set, it would make the first task of the
    // wrap-up look like a new request to end.
    ev->end_asked = 0;
    quit_session(status, ev);
    // Reached only when quit_session returned, that is for status 999. This function must not
    // return, so the process exits here, with exit_status_of(999), which is 2.
    std::fflush(nullptr);
    std::exit(exit_status_of(status));
}

// A null connection stands for the standard input connection, but only for the test that ends the
// session; without that end there is no reader to drop.
void do_quit(s_connection *connection, evaluator_record *ev) {
    ev->quit_flag = 0;
    s_connection *c = connection ? connection : ev->stdin_connection;
    // The end of standard input ends the whole session, provided the standard events are set. The
    // stream may be the evaluator's own or the global one, so both are compared.
    if (c && standard_events_set() && c->read_stream &&
        (c->read_stream == ev->stdin_stream || c->read_stream == S_newio_stdin))
        quit_session(-1, ev);
    if (!connection) return;
    // Dropping the reader hands back its end action. Null means nothing more to do, a non-empty
    // action is run as a task, and an empty one or NULL gives the closing message instead.
    s_object *end = drop_reader(connection->read_tag, ev);
    if (!end) return;
    if (end != blt_in_NULL && end->length > 0) {
        do_task(end, ev);
        return;
    }
    S_newio_stream *err = err_stream(ev);
    std::string text = std::string("Reader connection \"") + (connection->description ? connection->description : "") +
                       "\" closed";
    print_message(text.c_str(), 0, err, ev);
    S_newio_fputs("\n", err);
    S_newio_fflush(err);
}

// Returns 0 at once when there is no engine, which is also what a second call finds, since the
// first leaves S_evaluator null.
extern "C" S_EXPORT int SCleanup(void) {
    evaluator_record *ev = S_evaluator;
    if (!ev) return 0;
    if (ev->options) ev->options->check = 0;
    set_program_name(nullptr);
    // No S code runs from here on, not even the error action.
    eval_st().error_action_on = false;
    // Each module's clean-up runs even when one before it raised an error.
    auto step = [](auto &&f) {
        try {
            recovering(f);
        } catch (const s_restart_exception &) {
        }
    };
    // The steps run from top to bottom with the frames last, so a clean-up that still touches
    // objects held in a frame has to stand before frames_initCleanup.
    step([&] { DLL_Unload(nullptr, nullptr); });
    step([&] { expand_tokensCleanup(); });
    step([&] { EvalCleanup(ev); });
    step([&] { expand_f_tableCleanup(ev); });
    step([&] { init_assignCleanup(ev); });
    step([&] { deparse_initCleanup(); });
    step([&] { parse_buildersCleanup(); });
    step([&] { print_buffersCleanup(); });
    step([&] { arraysub_stateCleanup(); });
    step([&] { copy_stateCleanup(); });
    step([&] { reload_dataCleanup(); });
    step([&] { clipboard_frontendCleanup(); });
    step([&] { S_FreeHelpMask(nullptr, nullptr); });
    step([&] { connection_initCleanup(); });
    step([&] { alloc_readersCleanup(); });
    step([&] { init_interfaceCleanup(); });
    step([&] { set_indent_posCleanup(); });
    step([&] { good_table_lengthCleanup(ev); });
    step([&] { pathelCleanup(); });
    step([&] { insert_search_indexCleanup(ev); });
    step([&] { set_genericsCleanup(); });
    step([&] { alloc_db_tableCleanup(ev); });
    step([&] { init_searchCleanup(); });
    step([&] { CmdArgsCleanup(); });
    step([&] { init_replaceCleanup(); });
    step([&] { token_classesCleanup(); });
    step([&] { token_tables_initCleanup(); });
    step([&] { ld_initCleanup(); });
    step([&] { name_chunk_bufCleanup(ev); });
    step([&] { classes_initCleanup(ev); });
    step([&] { session_frames_initCleanup(); });
    step([&] { store_formatCleanup(); });
    step([&] { handle_tablesCleanup(ev); });
    ev->method_table = nullptr;
    step([&] { first_init_dataCleanup(); });
    step([&] { mem_exceededCleanup(); });
    step([&] { set_allocCleanup(ev); });
    step([&] { close_released_streams(ev); });
    // The file-map table goes after the frames' maps that are entered in it.
    step([&] { need_mapCleanup(ev); });
    step([&] { frames_initCleanup(ev); });
    mem_check_close();
    // The stream is closed only when it is one of its own; the shared standard error stream stays
    // open for whatever is written before the process exits.
    if (ev->error_message_stream && ev->error_message_stream != S_newio_stderr)
        S_newio_fclose(ev->error_message_stream);
    ev->error_message_stream = nullptr;
    // The result is kept now because it is what the function returns once the thread data and the
    // evaluator pointer are gone.
    int removed = UnlinkTemporaryFile();
    thread_initCleanup(0, 0);
    // Entry points that test S_evaluator, such as S_echo_string, do nothing from here on.
    S_evaluator = nullptr;
    return removed;
}
