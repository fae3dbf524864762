// The face of the language layer: the parser, the lexer, the deparser, the
// symbolic dump format and the class objects of the token codes, as the
// rest of the engine uses them.  The headers beside it in src/language/ are
// the layer's own.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "io/io.h"
#include "storage/storage.h"

struct class_record;
struct engine_record;
struct evaluator_record;
struct S_newio_stream;
struct s_connection;

// ---- Parse-tree builders

// A new recursive object of the mode holding the two elements.
s_object *alc2(long mode, s_object *e1, s_object *e2, evaluator_record *ev);
// A call node (300) holding the name of the function (when given) and the
// argument (when given).
s_object *alcf(const char *function, s_object *arg, evaluator_record *ev);
// The assignment node of mode 279, 312 or 278 [target, value].
s_object *do_assign(long mode, s_object *target, s_object *value, evaluator_record *ev);
// The .Call node (292).
s_object *make_c_call(s_object *call, evaluator_record *ev);
// Rewrites an old-style Version 2 call as an .Internal node.
s_object *version2_to_Internal(s_object *first, s_object *second, evaluator_record *ev);
// General element insertion (position < 0: at the end).
s_object *append_el(s_object *object, long position, s_object *element, evaluator_record *ev);
// Shutdown: forgets the .Internal template of Version 2 calls.
void parse_buildersCleanup();

// ---- The deparser

// With a stream, writes the text there and returns the object; with a null
// stream, a character vector holding one element per output line.  The
// deparser's engine-wide state is saved on entry and restored on every exit
// (also when an error unwinds), so a deparse may run inside another.
s_object *deparse(s_object *object, S_newio_stream *stream, evaluator_record *ev);
// The deparsed text of a call for error reports: all lines joined by
// newlines, or only the first line.  Frame storage; the evaluator's reports
// and the frames' names call it.
const char *deparse_call_text(s_object *call, int first_line_only, evaluator_record *ev);
// A short text for the object's first element: a number formatted, the
// first string, a name's text, else the first line of the deparsed text.
const char *coe_name(s_object *object, evaluator_record *ev);
// Start-up: deparsed code is indented by one blank per level unless the
// options already hold indentation strings.
void deparse_init(evaluator_record *ev);
// Shutdown: releases the indentation table.
void set_indent_posCleanup();
extern "C" {
// .Call: sets the indentation strings; returns the options' vector.
S_EXPORT s_object *s_set_indent(s_object *value);
}

// ---- The symbolic dump format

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
void dump_put_object(s_object *object, int old, evaluator_record *ev);
void dump_put_line(const char *text, evaluator_record *ev);
void put_old_comment_expr(s_object *object, evaluator_record *ev);
// One object (without its name line); null at end of input when top is set.
s_object *dump_get_object(int top, int old, evaluator_record *ev);
char *dump_get_string(int eof_ok, evaluator_record *ev);
char *simple_get_line(S_newio_stream *stream, evaluator_record *ev);
// Shutdown: frees the restore line buffer.
void deparse_initCleanup();

// ---- The dump module over streams and connections: one object, the boot file

// Writes one object in Version 4 (no header, no name line) on the stream.
void dump_data_put(s_object *object, S_newio_stream *stream, evaluator_record *ev);
// Reads one object from the stream (0: the restore connection); null at end.
s_object *dump_data_get(S_newio_stream *stream, evaluator_record *ev);
// The next object of the boot file, or null with *name null at its end.
s_object *dget_one_object(char **name, evaluator_record *ev);
// Clean-up of a dump or restore: closes what it opened, restores precision.
void dump_close(evaluator_record *ev);
// The connections a dump reads or writes (opened_here: dump_close closes it).
void set_dump_input(s_connection *con, int opened_here);
void set_dump_output(s_connection *con, int opened_here);
// The object names a restore accepts: not empty, no "/", "\\", NUL or "..".
bool dump_name_is_safe(const char *name);

// ---- The lexer

// Resets the lexer for a new input.
void Slexinit(evaluator_record *ev);
// Prompts before more input is read: the continuation prompt once a token
// of the statement has been read, else the primary prompt.
void prompt_for_lex(s_connection *connection, evaluator_record *ev);
// Sets the last raw code the lexer returned in this statement (0 at its start).
void lex_set_last_token(int32_t code);
// Shutdown: frees the token list storage.
void expand_tokensCleanup();

// ---- Locale functions

// The "C" locale, made on first use and kept in the language state: numbers
// read and written in it look the same whatever the session's locale.
locale_t c_numeric_locale();

// ---- Parse entry points

// Filled by do_parse in test mode.
struct parse_info {
    int32_t expr_count;       // always 0
    int32_t chars_parsed;     // the connection's unread push-back count - 1
    const char *completions;  // always ""
};
// Drops the lexer's pending comment.
void clear_parse();
// What do_parse_lines found, before it becomes a "parse" object.
struct parse_lines_result {
    long code = 0;                  // the code of do_parse
    const char *status = "";        // "complete", "incomplete", "continue string", "error"
    s_object *tree = nullptr;       // the statement's tree when complete
    std::vector<std::string> text;  // every line collected
    std::string message;            // the error text
    parse_info info{0, 0, ""};      // test mode
};
// The parse of do_parse_lines over a connection (null: the supplied text
// alone, as a text connection would give it).
parse_lines_result parse_lines_status(s_connection *con, const std::vector<std::string> *text,
                                      long n, bool test, evaluator_record *ev);
// Parses every statement of an in-memory text (no connection) into an
// expression object, as S_parse does for a text connection.
s_object *parse_text(std::string_view text, evaluator_record *ev);
extern "C" {
// .Internal: args = (source, n, prompt, ...); an expression object (297).
S_EXPORT s_object *S_parse(s_object *call, s_object *args, evaluator_record *ev);
}

// ---- Summaries and the debugging dump

// One text of at most width characters (the page width of "stdout" when
// width < 1); the element limit is restored on every path.
char *short_dp(s_object *object, long width, evaluator_record *ev);
// The debugging dump of one object to the evaluator's output stream.
void DP(s_object *object);

// ---- The class object of every token code and mode

void token_classes_init(evaluator_record *ev);
void token_classes_reset(evaluator_record *ev);
// Forgets the codes of the classes (before the class records go).
void token_classesCleanup();
// Class object of a code, made on first use for unnamed codes.
class_record *token_class(long code, evaluator_record *ev);
// Fills the language's section of the upcall table (core/upcalls.h).
void language_install_upcalls(s_upcalls &up);

// ---- The language state

// Frees the engine's record of this folder (null leaves it alone).
void drop_language_state(engine_record &engine);
