// Evaluator records: the main record made at start-up, further records for
// other threads, the replacement of a record's message stream and the
// record's clean-up.
#pragma once
#ifndef KELB_IN_SESSION
#error "session/threads.h is private to src/session/: include session/session.h"
#endif

#include <S.h>

struct evaluator_record;
struct S_newio_stream;

// The main evaluator (the engine's record) when record is null, else a record
// for another thread that copies the parent's options and search list and
// shares its standard streams.  Returns the initialised record.
evaluator_record *thread_init(evaluator_record *record, evaluator_record *parent);
// Frees the main record's buffers, options and thread-globals table; 1 for
// any other thread (nothing done), else 0.
int thread_initCleanup(long thread, long unused);
// Frees what thread_init made outside storage for another thread's record
// (its message buffers, search arrays and message stream); its storage
// and its session database stay with the process's storage.
void free_thread_evaluator(evaluator_record *ev);
// Closes the current error_message_stream (unless it is standard error) and
// opens a new temporary file in its place.
S_newio_stream *new_message_stream(evaluator_record *ev);

extern "C" {
S_EXPORT evaluator_record *Kelb_GetCurrentEvaluator(void);
}
