// The symbolic dump format: the writer and reader of one object in the
// portable text form (Version 4, and Version 3 on request), its escaped
// text lines, number lines, the .named_I wrapper and the module state that
// dump and restore operations share.
#pragma once

#include <S.h>

#include "io/connections.h"

#include <cstddef>
#include <cstdint>

struct evaluator_record;

inline constexpr const char *DUMP_HEADER_REGULAR = "## Dump S Version 4 Dump ##";
inline constexpr const char *DUMP_HEADER_META = "## Meta S Version 4 Dump ##";

// One dump or restore at a time: the module-wide state.  The connections
// are also kept as record copies: the pointers may be freed by an error
// clean-up that closes them first, the copies map back to a live entry only
// while it is still open.
struct dump_state {
    S_newio_stream *out;        // output stream of a dump
    S_newio_stream *in;         // input stream when no connection is read
    int in_owned;               // in was opened here (boot restore): dump_close closes it
    s_connection *out_connection;  // connection written to, or null
    int out_opened_here;        // out_connection was opened by this operation
    s_connection *connection;   // connection being read, or null
    int opened_here;            // the connection was opened by this operation
    S_newio_stream *saved;      // stream saved while a nested get/put runs
    int saved_precision;        // precision selection to restore, -1 none
    long depth;                 // nesting depth (0 at the top of an object)
    long line;                  // number of the line last read
    int verbose;                // report objects as they are restored
    const char *restoring;      // name of the object being restored
    char *line_buffer;          // restore line buffer (heap)
    size_t line_size;           // its usable size
    s_connection in_record;     // copy of *connection while one is set
    s_connection out_record;    // copy of *out_connection while one is set
};
dump_state *dump_module();

// ---- writing ----
void dump_put_object(s_object *object, int old, evaluator_record *ev);
void dump_put_line(const char *text, evaluator_record *ev);
void put_old_comment_expr(s_object *object, evaluator_record *ev);

// ---- reading ----
// One object (without its name line); null at end of input when top is set.
s_object *dump_get_object(int top, int old, evaluator_record *ev);
char *dump_get_string(int eof_ok, evaluator_record *ev);
char *simple_get_line(S_newio_stream *stream, evaluator_record *ev);

// Full-precision number formats for the duration of a scope.
struct dump_precision_scope {
    explicit dump_precision_scope(bool on = true);
    ~dump_precision_scope();
    dump_precision_scope(const dump_precision_scope &) = delete;
    dump_precision_scope &operator=(const dump_precision_scope &) = delete;
    int previous;  // selection before the scope
};

// Shutdown: frees the restore line buffer.
void deparse_initCleanup();

// ---- number texts for machines (always the "C" numeric conventions) ----
// The precision N of a "%.Ng" format (15 when the format has none).
int format_precision(const char *format);
// printf "%.*g" of v in the "C" locale; returns the length (buf >= 32 bytes).
int c_format_g(double v, int precision, char *buf, size_t size);
