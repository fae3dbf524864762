// The initialisation file and the end of a session: do_first, the working
// directory for output files, quit_session and its wrap-up order, do_quit
// for readers whose input ended, and SCleanup, which frees the engine.
#pragma once

#include <S.h>

struct evaluator_record;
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

extern "C" {
S_EXPORT int SCleanup(void);
}
