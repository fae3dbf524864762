// The session's text records: the session log (S_LOGFILE), the audit file,
// the storage trace (S_MEM_CHECK), and the process clock that task timing
// and the timers use.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/audit.h is private to src/session/: include session/session.h"
#endif

#include <S.h>

#include "io/io.h"

struct evaluator_record;
struct s_connection;
struct S_newio_stream;

// ---- session log (the lines themselves: io/session_log.h) ----
void S_log_output_file(const char *kind, const char *path);
void S_log_start();
int S_prepare_to_start();
// ---- audit file ----
void SetAuditLevel(long level);
// Closes the audit stream after writing the session end line.
void audit_end_session(long now, long process);
// Closes the audit file without an end line (the session goes on after a reload).
void audit_close();
// The audit file's connection record while the file is open, or null.
s_connection *audit_connection_record();

// ---- storage trace ----
void mem_check_init();
S_newio_stream *mem_check_stream();
void mem_check_close();
// Heap size in use when S_init began.
void set_start_heap_size(long bytes);
long start_heap_size();

// ---- clock ----
void clock_init();
double proc_time();

// ---- names ----
char *S_basename(char *path, const char *suffix);
const char *S_get_prog_name();

extern "C" {
S_EXPORT s_object *s_set_audit(s_object *name);
S_EXPORT void stamp_audit(char **text);
S_EXPORT s_object *S_clock(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *S_ctime_time(void);
}
