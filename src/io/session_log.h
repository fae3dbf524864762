// The session log: "%7s: %s" lines in the file S_LOGFILE names, and on
// standard output in verbose mode.
#pragma once

#include <S.h>

struct S_newio_stream;

// Writes "%7s: %s" (a newline added when missing) to S_LOGFILE, and to
// standard output in verbose mode.
void S_write_log_line(const char *tag, const char *text);
S_newio_stream *S_open_logfile();
void S_close_logfile();
// The verbose flag (S_VERBOSE, options(verbose)).
int s_verbose();
void set_s_verbose(int on);

extern "C" {
// .C: one line of the log with its tag.
S_EXPORT void S_log_cat(char **tag, char **text);
}
