// Opening the project's working data at start-up.  Whether the chapter's
// .Data can be written is found by making a file there (permissions alone
// say nothing for the superuser or on a read-only mount); the attach runs
// as a task of its own, so its error is reported here, once, in words that
// say what it means for the session.
#include "session/working_data.h"

#include "core/evaluator.h"
#include "db/db.h"
#include "eval/eval.h"
#include "session/session_init.h"
#include "io/io.h"
#include "platform/platform.h"
#include "session/session_state.h"
#include "storage/storage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {


std::string data_directory(const std::string &chapter) {
    size_t n = chapter.size();
    if (n >= 5 && chapter.compare(n - 5, 5, ".Data") == 0 && (n == 5 || chapter[n - 6] == '/'))
        return chapter;
    return chapter + (n && chapter.back() == '/' ? "" : "/") + ".Data";
}

// Why no file can be made in dir, or "" when one can.
std::string write_problem(const std::string &dir) {
    struct stat st {};
    if (QvStat(dir.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "___%xw", static_cast<unsigned>(QvGetpid()));
    std::string probe;
    int fd = durable_create_temp(dir, prefix, &probe);
    if (fd < 0) return std::strerror(errno);
    durable_close(fd);
    QvUnlink(probe.c_str());
    return "";
}

// The attach of the project as S code does it: .Internal(attach(...)).
void attach_step(evaluator_record *ev) {
    s_object *args = alcvec(S_MODE_LIST, 4, ev);
    s_object *what = alcvec(S_MODE_CHAR, 1, ev);
    what->value.String[0] = c_s_cpy(session_st().project_chapter.c_str(), ev);
    s_object *pos = alcvec(S_MODE_INT, 1, ev);
    pos->value.Long[0] = static_cast<int32_t>(session_st().attach_at);
    s_object *purpose = alcvec(S_MODE_INT, 1, ev);
    purpose->value.Long[0] = DB_REGULAR;
    args->value.tree[0] = what;
    args->value.tree[1] = pos;
    args->value.tree[2] = blt_in_NULL;
    args->value.tree[3] = purpose;
    struct index_scope {
        evaluator_record *ev;
        long saved;
        ~index_scope() { ev->internal_index = saved; }
    } scope{ev, ev->internal_index};
    ev->internal_index = 0;
    S_database(nullptr, args, ev);
}

// The attach as a task; muted, its report is left to the caller.
bool attach_project(long position, bool muted, evaluator_record *ev) {
    session_st().attach_at = position;
    struct mute {
        evaluator_record *ev;
        S_newio_stream *saved, *sink;
        ~mute() {
            if (!sink) return;
            ev->stderr_stream = saved;
            S_newio_fclose(sink);
        }
    } scope{ev, ev->stderr_stream, muted ? S_newio_fopen("/dev/null", "w") : nullptr};
    if (scope.sink) ev->stderr_stream = scope.sink;
    return run_as_task(attach_step, ev);
}

// The project's chapter takes the place of the temporary working data the
// session started with: the empty table left behind it at position 2 is
// detached, so the search list reads as the user expects.  A table that
// already holds objects is kept.
void drop_temporary_step(evaluator_record *ev) {
    db_list_lock lock(ev);
    if (ev->n_search < 2) return;
    long db = search_regular_db(1, ev);
    db_record *r = db_at(db);
    if (!r || r->kind != DB_TABLE || !r->name || std::strcmp(r->name, TEMPORARY_WORKING_DATA) != 0)
        return;
    s_object *names = db_names(db, ev);
    if (names && names->length > 0) return;
    detach_db(db, ev);
    delete_search_index(1, ev);
}

std::string last_message(evaluator_record *ev) {
    std::string text = ev->last_message && *ev->last_message ? ev->last_message : "unknown error";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void say(const std::string &text, evaluator_record *ev) {
    S_newio_stream *err = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
    S_newio_fflush(ev->stdout_stream ? ev->stdout_stream : S_newio_stdout);
    S_newio_fputs(text.c_str(), err);
    S_newio_fflush(err);
}

}  // namespace

bool open_working_data(bool batch, evaluator_record *ev) {
    const char *proj = std::getenv("S_PROJ");
    if (db_booting() || !proj || !*proj) return true;
    session_st().project_chapter = proj;
    std::string data = data_directory(session_st().project_chapter);
    std::string problem = write_problem(data);
    if (problem.empty()) {
        std::string meta = data + "/__Meta";
        struct stat st {};
        if (QvStat(meta.c_str(), &st) == 0) problem = write_problem(meta);
    }
    bool writable = problem.empty();
    if (writable && !attach_project(1, true, ev)) {
        problem = last_message(ev);
        std::string objects = data + "/__Objects";
        std::string kept = objects_map_failure() == objects ? durable_set_aside(objects) : "";
        if (!kept.empty()) {
            say("Warning: the \"__Objects\" index of the working data \"" + data + "\" was damaged (" +
                    problem + "): it is kept as \"" + kept +
                    "\", and the objects are read from their own files\n",
                ev);
            problem = attach_project(1, true, ev) ? "" : last_message(ev);
        }
    }
    // The muted attach's warnings of damaged meta data, given once here.
    if (writable && problem.empty())
        for (const std::string &text : meta_list_repairs()) say("Warning: " + text + "\n", ev);
    if (problem.empty()) {
        run_as_task(drop_temporary_step, ev);
        return true;
    }

    std::string what = "the working data \"" + data + "\" can't be opened" +
                       (writable ? "" : " for writing") + " (" + problem + ")";
    // An interrupt while the attach waited for another session (one that
    // holds the lock of the data, stopped say) asks not to start.
    if (batch || stop_code == SIGINT) {
        if (!batch) {
            S_newio_fflush(ev->stdout_stream ? ev->stdout_stream : S_newio_stdout);
            S_terminate(("the session is not started: " + what).c_str());
        }
        say("Problem: " + what + ": the session is not started\n", ev);
        return false;
    }
    say("Warning: " + what + ": nothing assigned in this session is kept\n", ev);
    set_unwritable_working_data(data.c_str());
    // Its objects stay readable, from the position after the temporary working data.
    if (attach_project(2, true, ev)) {
        long db = chapter_name_position(session_st().project_chapter.c_str(), ev) - 1;
        long position = search_pos_lookup(db, ev);
        for (long d : {db, position == DB_NONE ? DB_NONE : search_meta_db(position, ev)})
            if (db_record *r = db_at(d)) r->status = DB_READ;
    }
    return true;
}
