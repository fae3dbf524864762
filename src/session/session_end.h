// The initialisation file and the end of a session: do_first, the working
// directory for output files, quit_session and its wrap-up order, do_quit
// for readers whose input ended, and SCleanup, which frees the engine.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/session_end.h is private to src/session/: include session/session.h"
#endif

#include "core/evaluator.h"
#include "eval/eval.h"

#include <S.h>
#include "session/session.h"

struct s_connection;
struct command_args;

void do_first(command_args *args, evaluator_record *ev);
// The directory for output files (null before set_init_swork).
const char *session_swork();
void do_unlink_tempfiles(evaluator_record *ev);
// Ends the session; returns only for status 999.
void quit_session(int status, evaluator_record *ev);
void do_quit(s_connection *connection, evaluator_record *ev);
// The exit status a session-end status stands for (an error's 1000 is 1).
int exit_status_of(long status);

// ---- the session's end points ------------------------------------------------------------
// An end of the session asked for below (S_terminate) comes up as an
// s_session_end to the innermost end point open, or, when a clean-up on the
// way swallowed it, as the end still asked for in the record once the
// point's body is done.  The tasks, the event loop and the console's
// driver are end points.

// Carries out the end asked for in the record: quit_session with its status.
[[noreturn]] void take_session_end(evaluator_record *ev);

// Marks an end point open while it lives.
struct end_point_scope {
    explicit end_point_scope(evaluator_record *ev) : ev(ev) { ev->end_points++; }
    ~end_point_scope() { ev->end_points--; }
    end_point_scope(const end_point_scope &) = delete;
    end_point_scope &operator=(const end_point_scope &) = delete;
    evaluator_record *ev;
};

// Runs body (which returns a value) as an end point: an end of the session
// asked for inside it is carried out here, with the point closed, so that
// an end asked for during the wrap-up goes to the point outside.
template <typename F>
auto ending_here(evaluator_record *ev, F &&body) -> decltype(body()) {
    {
        end_point_scope open(ev);
        try {
            auto value = body();
            if (!ev->end_asked) return value;
        } catch (const s_session_end &) {
        }
    }
    take_session_end(ev);
}

