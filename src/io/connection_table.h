// Private to the connection layer: direct access to the connection table,
// the descriptor tags and the open-file table, for the opening and closing
// code that re-keys and frees live records.
#pragma once
#ifndef KELB_IN_IO
#error "io/connection_table.h is private to src/io/: include io/io.h"
#endif

#include "io/io.h"

// Drops every remembered pointer to a live record that is being freed.
void connection_forget_live(s_connection *live);
void connection_table_enter(int32_t key, s_connection *live);
void set_descriptor_tag(int fd, int32_t tag);
void forget_open_file(int fd);
// Enters a descriptor the layer made itself in the open-file table, so that
// closing its connection closes it; its close-on-exec flag is left alone.
void note_open_descriptor(int fd);
void set_current_connection(s_connection *record);
// The clipboard record once the clipboard connection exists (null until then).
s_connection *clipboard_record();
// Calls fn on every live record once (records reached under two tags once).
void for_each_live_connection(void (*fn)(s_connection *live, void *data), void *data);
// The last tag given out, and setting it (a reloaded session continues the count).
int32_t connection_tag_counter();
void set_connection_tag_counter(int32_t value);
