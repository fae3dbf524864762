// The session around the evaluator: S_init and its fixed order of module
// start-ups, top-level tasks and their commit, the event loop, reload
// files, signals, the options table and the end of a session.  The host
// reaches it through the entry functions; what other programs need (the
// unit tests and the benchmarks, which start an engine without a session
// and reset it between tests) is declared here.
#pragma once

#include <S.h>

struct engine_record;
struct evaluator_record;
struct options_record;

// ---- Start-up and end of a session, and the chapters a session works in.
extern "C" {
S_EXPORT void S_init(int argc, char **argv);
S_EXPORT int SCleanup(void);

// Whether the directory is a chapter (a writable one with need_writable).
S_EXPORT int QvIsValidChapter(const char *path, int need_writable);
// Makes sure the directory (path, else the project home, else the current
// directory) is a chapter.  Returns 0.
S_EXPORT int QvCreateChapter(const char *path);
}

// The engine without a session (no command line, home or databases), for
// programs that call its routines directly (the unit tests, the benchmarks):
// streams, error buffers, heap, storage, names, classes, frames, the built-in
// constants, the session frames and the standard connections, in the order
// of S_init.  Makes ev, with the option defaults in options, the evaluator.
void start_engine_alone(evaluator_record *ev, options_record *options);

// ---- Engine states: the session's record, and every folder's at once;
// each is made anew with its initial values on its next use.
void drop_session_state(engine_record &engine);
void drop_engine_states(engine_record &engine);

// ---- Module state that outlives the frames: the readers and monitors of
// the event loop, the objects kept from a reload file.
void alloc_readersCleanup();
extern "C" void reload_dataCleanup();
