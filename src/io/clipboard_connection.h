// The clipboard connection: one record of class "clipboardConnection",
// always open, whose text is cached in its push-back text; reading takes
// from the cache, writing appends to it, flushing or closing the write side
// copies the cache to the clipboard (frontend/clipboard.h).
#pragma once

#include "io/connections.h"

int open_clipboard(s_connection *record, int32_t modes, evaluator_record *ev);
void set_clipboard_modes(s_connection *record, int32_t modes, evaluator_record *ev);
// Moves a position (side 1 read, 2 write) by change, keeping a stale sign.
void set_clipboard_pos(s_connection *record, int side, long change, evaluator_record *ev);
void setup_clipboard_input(s_connection *record, evaluator_record *ev);
int read_clipboard(s_connection *record, evaluator_record *ev);
int write_clipboard(s_connection *record, evaluator_record *ev);
int cache_clipboard(s_connection *record, int side, const char *text, evaluator_record *ev);
int seek_clipboard(s_connection *record, int side, long offset, int origin, evaluator_record *ev);
int close_clipboard(s_connection *record, int side, evaluator_record *ev);
void eval_init_clipboard(int starting, evaluator_record *ev);
// The form the task layer calls (the main evaluator).
void eval_init_clipboard(int starting);
int eval_used_clipboard(int clear, evaluator_record *ev);

// The opening rules of open_connection for the clipboard; the live record.
s_connection *open_clipboard_for(int32_t flags, int one_shot, int *opened_here,
                                 evaluator_record *ev);
// Makes and registers the clipboard record (connection_init).
void clipboard_connection_init(evaluator_record *ev);
// Forgets the record (the table's clean-up frees it).
void clipboard_connectionCleanup();
