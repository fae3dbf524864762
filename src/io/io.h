// The face of the I/O layer: the engine's streams, connections, line input,
// sinks, printing, scan() and the front end's byte I/O, as the rest of the
// engine uses them (the layer's engine record, which the session reads and
// sets, is in io/io_state.h).  The headers beside it in src/io/ are the
// layer's own.
//
// All text output goes through the engine's streams (S_newio_stream, the
// standard streams S_newio_stdout ...).  Connections are records of the
// session-wide connection table, keyed by descriptor tags; the S object of a
// connection carries a byte copy, mapped to the live record by every
// operation.  The line scanner is shared by scan(), the dump restore and the
// parser; nested readers save and restore it.  The task readers are the
// layer's, so that a close or an input sink changes them without a call to
// the session, whose event loop serves them; what the layer knows of the
// session and its front end (the display and input modes, the interactive
// state, the keep-alive callback) the session hands down.
#pragma once

#include <S.h>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"

struct S_newio_stream;
struct class_record;
struct evaluator_record;
struct s_connection;
struct s_mmap;

// ---- Engine streams ---------------------------------------------------------
// Engine streams: the buffered S_newio_stream record over a FILE or the
// front-end byte hooks, the standard streams, formatted and binary output,
// byte input with push-back, positions and the small character utilities.
//
// Invariants of a stream record:
//  - while output is pending, base..ptr holds it and nalloc > 0 is the size
//    of the heap block (nalloc == 0 only while a caller's block is lent for
//    one direct write);
//  - on the input side (standard input) ptr is the next unread byte and
//    count the unread bytes left.

// Hook types.  Sizes are pointer-sized; a negative result is a failure.
typedef long (*S_newio_write_fn)(S_newio_stream *stream, const char *bytes, long n);
typedef int (*S_newio_flush_test_fn)(S_newio_stream *stream, const char *bytes, long pending);
typedef long (*S_newio_read_fn)(S_newio_stream *stream, char *buffer, long size);
typedef int (*S_newio_close_fn)(S_newio_stream *stream);

enum : uint32_t { S_NEWIO_MAGIC = 0xf11ef11eu };

// Stream flag bits.
enum : int32_t {
    S_NEWIO_FILE = 1,       // lies over a FILE; file operations work only then
    S_NEWIO_EOF = 2,        // end of input seen
    S_NEWIO_ERR = 4,        // an error seen
    S_NEWIO_ALLOCATED = 8,  // record freed by S_newio_fclose
    S_NEWIO_READ = 16,      // opened for reading
    S_NEWIO_FLUSH_CR = 64,  // flush at newline; set in every new stream
    S_NEWIO_BINARY = 128    // binary data: bytes are counted, lines and column are not
};

struct S_newio_stream {
    uint32_t magic;                  // always S_NEWIO_MAGIC
    char *base;                      // pending output or console read-ahead; null when none
    char *ptr;                       // output: end of pending bytes; input: next unread byte
    long nalloc;                     // bytes allocated for base; 0 while a caller's block is lent
    S_newio_write_fn write_fn;       // write hook
    S_newio_flush_test_fn flush_test_fn;  // non-zero: write the pending bytes now
    S_newio_read_fn read_fn;         // read hook
    S_newio_close_fn close_fn;       // close hook
    FILE *fp;                        // the FILE under the stream
    int32_t flags;                   // S_NEWIO_* bits
    long count;                      // unread bytes in the read buffer; negative after an empty refill
    long bytes;                      // bytes that passed through
    long lines;                      // newlines that passed through
    long column;                     // bytes since the last newline
    int pipe_pid;                    // child process of a pipe stream (0 otherwise)
    int pipe_status;                 // exit status collected when a pipe stream closed
    int write_error;                 // errno of the first write the hook failed, 0 while none;
                                     // kept until the stream is closed (reads do not clear it)
};

extern "C" {

// The standard streams (exported so the front end and compiled code can write).
extern S_EXPORT S_newio_stream *S_newio_stdout, *S_newio_stderr, *S_newio_stdin;

// Streams owned by other layers but consulted here (S_newio_write): the audit
// file (opened and closed by the session log) and the parser's source stream.
extern S_EXPORT S_newio_stream *audit_stream;
extern S_EXPORT S_newio_stream *parse_input_stream;

// ---- making and closing ----
S_EXPORT void S_newio_initialize(void);
S_EXPORT S_newio_stream *S_newio_open_from_stdio(FILE *fp, S_newio_write_fn write_fn,
                                                 S_newio_flush_test_fn flush_test_fn,
                                                 S_newio_read_fn read_fn);
S_EXPORT void S_newio_set_funs(S_newio_stream *stream, S_newio_write_fn write_fn,
                               S_newio_flush_test_fn flush_test_fn, S_newio_read_fn read_fn);
S_EXPORT S_newio_stream *S_newio_fopen(const char *path, const char *mode);
S_EXPORT S_newio_stream *S_newio_Binopen(const char *path, const char *mode);
S_EXPORT S_newio_stream *S_newio_fdopen(int fd, const char *mode);
S_EXPORT S_newio_stream *S_newio_tmpfile(void);
// A command run by /bin/sh -c; "r" reads its output, "w" writes its input.
// The close hook collects the exit status (pipe_status).
S_EXPORT S_newio_stream *S_newio_popen(const char *command, const char *mode);
S_EXPORT S_newio_stream *S_newio_assoc_with_stdfile(FILE *fp);
S_EXPORT int S_newio_fclose(S_newio_stream *stream);

// ---- writing ----
S_EXPORT int S_newio_fprintf(S_newio_stream *stream, const char *format, ...) S_PRINTF(2, 3);
S_EXPORT int S_newio_vfprintf(S_newio_stream *stream, const char *format, va_list ap)
    S_PRINTF(2, 0);
S_EXPORT int S_newio_printf(const char *format, ...) S_PRINTF(1, 2);
S_EXPORT int S_newio_fputs(const char *text, S_newio_stream *stream);
S_EXPORT int S_newio_fputc(int c, S_newio_stream *stream);
S_EXPORT int S_newio_puts(const char *text);
S_EXPORT size_t S_newio_fwrite(const void *data, size_t size, size_t count,
                               S_newio_stream *stream);
S_EXPORT int S_newio_fflush(S_newio_stream *stream);
S_EXPORT size_t S_newio_write(int fd, const void *bytes, size_t n);
S_EXPORT void S_newio_perror(const char *text);
S_EXPORT int S_newio_commandprompt(const char *prompt, S_newio_stream *stream);

// ---- reading ----
S_EXPORT int S_newio_getc(S_newio_stream *stream);
S_EXPORT int S_newio_filbuf(S_newio_stream *stream);
S_EXPORT int S_newio_ungetc(int c, S_newio_stream *stream);
S_EXPORT char *S_newio_fgets(char *buffer, int size, S_newio_stream *stream);
S_EXPORT long S_newio_fread(void *data, size_t size, size_t count, S_newio_stream *stream);

// ---- positions and state ----
S_EXPORT int S_newio_fileno(S_newio_stream *stream);
// The descriptors of the evaluator's standard input, output and error
// streams (-1 for one that is not a file), for compiled code (.C).
S_EXPORT void S_get_std_filenos(int *descriptors);
S_EXPORT int S_newio_fseek(S_newio_stream *stream, long offset, int origin);
S_EXPORT long S_newio_ftell(S_newio_stream *stream);
S_EXPORT int S_newio_fgetpos(S_newio_stream *stream, fpos_t *position);
S_EXPORT int S_newio_fsetpos(S_newio_stream *stream, const fpos_t *position);
S_EXPORT void S_newio_clearerr(S_newio_stream *stream);
// Moves the descriptor under an input stream back over what the stream has
// read ahead, so that another process reading it goes on from the stream's
// place.  False when read-ahead input would be lost (a pipe or terminal
// with unread bytes buffered).
bool S_newio_give_back_read_ahead(S_newio_stream *stream);

// ---- settings ----
S_EXPORT void S_newio_set_flush_cr_flag(S_newio_stream *stream, int on);
S_EXPORT int S_newio_get_flush_cr_flag(S_newio_stream *stream);
// Marks a stream of binary data: what passes through adds to bytes only, so
// a large block read takes no pass over the data (lines and column stay).
void S_newio_set_binary(S_newio_stream *stream);
S_EXPORT int s_set_newio_fwrite_buf_size(int *size);
S_EXPORT int s_set_newio_fread_buf_size(int *size);
// Given a FILE* or a stream, returns the stream to use.
S_EXPORT S_newio_stream *S_newio_map_from_possible_stdio(void *file_or_stream);
S_EXPORT long S_vprintflen(const char *format, va_list ap);
S_EXPORT long S_printflen(const char *format, ...) S_PRINTF(1, 2);

// ---- character utilities ----
S_EXPORT int S_isyes(const char *text);
S_EXPORT long S_dumpbuf(int fd, const char *label, const void *bytes, long n);
// The low-level write of a descriptor (the runtime's write under an engine name).
S_EXPORT long S_fd_write(int fd, const void *bytes, long n);

}  // extern "C"

// The default hooks, for callers that build streams of their own.
long S_newio_frontend_write(S_newio_stream *stream, const char *bytes, long n);
int S_newio_default_flush_test(S_newio_stream *stream, const char *bytes, long pending);
long S_newio_frontend_read(S_newio_stream *stream, char *buffer, long size);
long S_newio_file_write(S_newio_stream *stream, const char *bytes, long n);
long S_newio_file_read(S_newio_stream *stream, char *buffer, long size);

// True for a stream over the runtime's standard input (console read-ahead).
bool S_newio_is_console_input(const S_newio_stream *stream);
// Bytes read ahead and not yet taken: the stream's own buffer or else what
// the C library has buffered of its file (console input included).  Input waiting
// there is not seen by a select on the descriptor.
long S_newio_read_ahead(const S_newio_stream *stream);
// Moves the bytes of a file stream's read buffer up to the next newline
// (at most room of them) to out, the newline itself consumed but not copied
// (*newline tells).  Returns how many were copied; 0 when nothing is
// buffered, which S_newio_getc then reads (refill, end, error, console).
long S_newio_take_line(S_newio_stream *stream, char *out, long room, bool *newline);

// ---- Front-end byte I/O and client messages ---------------------------------
// Front-end byte I/O and client messages: the output and input byte pipes
// of the standard streams (SendOutBytes, GetInputBytes), their S-callable
// forms, and the numbered client messages and notifications delivered to the
// host's "S_EngineMessage" and "S_notification".

// Numbers of the requests and notices sent to the front end.
enum client_message_code : int32_t {
    CLIENT_OBJECT_STORED = 1,
    CLIENT_OBJECT_REMOVED = 2,
    CLIENT_SEARCH_CHANGED = 3,
    CLIENT_DATABASE_NOTICE = 4,
    CLIENT_OUTPUT_BYTES = 5,
    CLIENT_OBJECT_STORED2 = 6,
    CLIENT_CACHE_DROPPED = 7,
    CLIENT_OPTIONS_CHANGED = 8,
    CLIENT_APP_NAME = 500,
    CLIENT_PAGE_SIZE = 502,
    CLIENT_HISTORY_SEARCH = 510,
    CLIENT_HISTORY_RESULT = 511,
    CLIENT_AUDIT_CHANGED = 512,
    CLIENT_CONTINUE_PROMPT = 513,
    CLIENT_START_PROGRAM = 520,
    CLIENT_PROGRAM_RUNNING = 521,
    CLIENT_READ_INPUT = 530,
    CLIENT_BUSY = 531,
    CLIENT_WAIT_CHILD = 532,
    CLIENT_ERROR_UNWIND = -1
};

// The host's message function: code, count, argument words (pointer-sized).
typedef int32_t (*S_engine_message_fn)(int32_t code, int32_t count, intptr_t *words);
// The host's request function: as the message function, but the reply is
// pointer-sized, so that an answer can be an object of the front end.
typedef intptr_t (*S_engine_request_fn)(int32_t code, int32_t count, intptr_t *words);
typedef int32_t (*S_notification_fn)(intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                     intptr_t e, intptr_t f);

extern "C" {
S_EXPORT long SendOutBytes(const char *bytes, long n, const char *stream_name);
S_EXPORT int S_SendOutBytes(char **strings, int *n, int *lengths, int *n_lengths,
                            char **names, int *n_names);
S_EXPORT long GetInputBytes(char *buffer, long size, const char *stream_name);
S_EXPORT long S_GetInputBytes(char **string);
S_EXPORT int32_t S_SendClientMessage(int32_t code, int32_t count, intptr_t *words);
// The argument words follow count, each an intptr_t (integer or pointer).
S_EXPORT int32_t S_SendClientMessageVargs(int32_t code, int32_t count, ...);
S_EXPORT int32_t SNotifyClient(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e);
// For hosts that cannot export symbols (and for tests): installs the message
// and notification functions in place of the dlsym look-up; null restores
// the look-up by name on next use.
S_EXPORT void S_RegisterClientHandlers(S_engine_message_fn message, S_notification_fn notify);
// A request with a pointer-sized reply: the host's "S_EngineRequest" when it
// has one (or the registered function), else its message function with the
// 32-bit reply widened; 0 when the host has neither.
S_EXPORT intptr_t S_SendClientRequest(int32_t code, int32_t count, intptr_t *words);
S_EXPORT void S_RegisterClientRequestHandler(S_engine_request_fn request);
}

// True when the name addresses the error output ("error", "stderr",
// "warning", any case).
bool is_error_stream_name(const char *name);

// ---- Connections ------------------------------------------------------------
// Connections: the s_connection record, the session-wide connection table
// with its tags and (device, inode) index, the open-mode parser, the S object
// form of a connection, the checked stream operations with push-back and
// positions, and opening and closing by class.
//
// A connection object in S carries a byte copy of a record; the live record
// of an open connection is the heap entry in the connection table, keyed by
// the tag of its read (else write) descriptor.  Every operation maps the
// record it is given to the live entry first.  A record whose tag differs
// from its descriptor's current tag was closed earlier (descriptor reused).

// ---- open flags (the engine's own values, shown to S) ----
enum : int32_t {
    CON_READ = 1,
    CON_WRITE = 2,
    CON_BOTH = 3,
    CON_APPEND = 8,
    CON_CREATE = 0x100,
    CON_TRUNCATE = 0x200,
    CON_NONBLOCK = 0x1000,
    CON_BINARY = 0x8000,
    CON_CLIP_USED = 0x40000000
};

// States of a connection open both ways.
enum : int32_t { CON_CLOSED = 0, CON_STATE_READ = 1, CON_STATE_WRITE = 2, CON_STATE_RW = 3 };
// Prompt states.
enum : int32_t { PROMPT_READY = 0, PROMPT_PROMPTED = 1, PROMPT_NEVER = 2 };
// Error actions.
enum : int32_t { CON_ERR_CLOSE = 0, CON_ERR_IGNORE = 1 };

// The clipboard's pseudo-descriptors and pseudo-streams.
enum : int32_t { CLIP_READ_FD = -20, CLIP_WRITE_FD = -21 };
#define CLIP_READ_STREAM (reinterpret_cast<S_newio_stream *>(static_cast<intptr_t>(-20)))
#define CLIP_WRITE_STREAM (reinterpret_cast<S_newio_stream *>(static_cast<intptr_t>(-21)))
inline bool is_clip_stream(const S_newio_stream *s) {
    return s == CLIP_READ_STREAM || s == CLIP_WRITE_STREAM;
}

// The file status kept with a record (a heap copy).
struct s_file_status {
    uint64_t device;  // st_dev
    uint64_t inode;   // st_ino (full width; the inode table keys on both)
    uint32_t mode;    // st_mode bits (0x8000 regular, 0x1000 fifo, 0x2000 char special)
    int64_t size;
    int64_t mtime;
};

struct s_connection {
    const char *description;      // interned text: path, command, terminal path, "fd=%d" ...
    int32_t read_fd;              // descriptor read from; -1 none (-20 clipboard)
    int32_t write_fd;             // descriptor written to; -1 none; == read_fd when shared
    S_newio_stream *read_stream;  // or null (CLIP_READ_STREAM for the clipboard)
    S_newio_stream *write_stream; // or null; may equal read_stream
    int32_t open_flags;           // CON_* bits; -1 in the default record = not set
    int32_t session;              // session id that opened it; a pipe carries its process id
    class_record *Class;          // class record of the S class, when classes exist
    const char *class_name;       // interned name of the S class ("file", "pipe" ...)
    int32_t error_action;         // CON_ERR_CLOSE or CON_ERR_IGNORE
    const char *mode;             // interned mode text ("r", "w", "rw" ...)
    int32_t read_tag;             // tag of the read descriptor, 0 none
    int32_t write_tag;            // tag of the write descriptor, 0 none
    int32_t state;                // CON_CLOSED / CON_STATE_READ / CON_STATE_WRITE / CON_STATE_RW
    long read_pos;                // saved read offset
    long write_pos;               // saved write offset
    char *back_buffer;            // heap push-back buffer, or null
    char *back_ptr;               // next unread push-back byte
    long back_count;              // unread push-back bytes (followed by a zero byte)
    long back_size;               // bytes allocated for back_buffer
    int32_t prompt_state;         // PROMPT_*
    s_file_status *file_status;   // heap copy of the file status, or null
    int32_t wait_input;           // reads wait for input
    int32_t pending;              // an operation could not complete at once
};

// ---- records, table and classes ----
s_connection *new_s_connection(evaluator_record *ev);
void free_s_connection(s_connection *record);  // frees a record made by new_s_connection
int32_t connection_session_id();                // the current session id (process id)
const char *con_intern(const char *text);       // the connection layer's interned copy of a text
int32_t connection_mode(const char *mode, int blocking, evaluator_record *ev);
const char *open_mode_string(int32_t flags);
const char *open_mode_name(int32_t flags);
s_object *connection_to_object(s_connection *record, evaluator_record *ev);
void as_s_connection(s_connection *out, s_object *object, evaluator_record *ev);
// A record rebuilt from a connection object: its description, mode and class
// name (default_class when it has none) from the object's components, and
// the descriptors, open flags, tags and state from the saved record; the
// record's pointers are never taken from the saved bytes.
void take_saved_connection(s_connection *out, s_object *object, const s_connection &saved,
                           const char *default_class);
void set_connection_object(s_object *object, s_connection *record, evaluator_record *ev);
s_object *alloc_connection_object(const char *class_name, evaluator_record *ev);
s_object *new_connection_object(const char *class_name, const char *mode, evaluator_record *ev);
int is_connection_object(s_object *object, evaluator_record *ev);
s_connection *find_connection(s_connection *record, long *slot, evaluator_record *ev);
s_connection *lookup_connection(s_connection *record, evaluator_record *ev);
// lookup_connection, or for a file connection without a live entry of its
// own the connection open on that file in this session: an object kept as
// it was before its file was opened (open(con) at an earlier top-level
// task) stands for that connection, as opening it again would join it.
s_connection *live_connection_of(s_connection *record, evaluator_record *ev);
// The live connection writing the file of this path anew: until its close
// the file is a temporary, with no inode under the path's name.
s_connection *written_anew(const char *path);
void store_connection(s_connection *record, long slot, evaluator_record *ev);
s_connection *update_connection(s_connection *record, int32_t modes, evaluator_record *ev);
void save_connection(s_connection *record, evaluator_record *ev);
void set_open(s_connection *record, int32_t flags, evaluator_record *ev);
int32_t new_tag(int fd, evaluator_record *ev);
void forget_descriptor(int fd, evaluator_record *ev);
void set_open_file(S_newio_stream *stream);
int set_close_on_exec(int fd);
int is_open_con(s_connection *record, int32_t modes, int complain, evaluator_record *ev);
void clear_connection_sides(s_connection *record, int sides, int forget_tags);
s_connection *inode_lookup(const s_file_status *status, long *slot, evaluator_record *ev);
void inode_enter(s_connection *record, long slot, evaluator_record *ev);
void inode_remove(const s_file_status *status, evaluator_record *ev);
[[noreturn]] void con_err(const s_connection *record, const char *text);
void con_warn(const s_connection *record, const char *text);
void io_err(const char *operation, S_newio_stream *stream, evaluator_record *ev);
void connection_init(evaluator_record *ev);
void connection_initCleanup();
int close_last_connection(evaluator_record *ev);
// Remembers a connection opened for the current operation (closed on error).
void set_last_connection(s_connection *record);
// The connection last returned by open_connection (named in I/O errors).
s_connection *current_connection();
// The current tag of a descriptor (0 when none); the size of the tag table.
int32_t descriptor_tag(int fd);
int descriptor_tag_table_size();
// Closes the streams storage handed back when their file lost its last map
// (released_map_streams in storage/mmap.h), unless a connection holds the
// descriptor.  Called where a stream is opened, and after the clearings
// that release maps: a database's file closed or its storage gone, a
// task's frames cleared, the session's end.
void close_released_streams(evaluator_record *ev);
// Whether the descriptor was opened through the connection layer.
int is_open_file(int fd);
// Reads the file status of a path or descriptor into out; 0 on success.
int con_stat_path(const char *path, s_file_status *out);
int con_stat_fd(int fd, s_file_status *out);
// The class tests by name (the class record when classes exist, else the name).
bool con_is_class(const s_connection *record, const char *class_name);
const char *con_class_name(const s_connection *record);

// ---- checked stream operations and push-back ----
int ok_getc(S_newio_stream *stream, evaluator_record *ev);
void ok_putc(int c, S_newio_stream *stream, evaluator_record *ev);
int ok_puts(const char *text, S_newio_stream *stream, evaluator_record *ev);
long ok_read(void *data, size_t size, size_t count, S_newio_stream *stream, evaluator_record *ev);
long ok_write(const void *data, size_t size, size_t count, S_newio_stream *stream,
              evaluator_record *ev);
void ok_flush(S_newio_stream *stream, evaluator_record *ev);
void ok_seek(S_newio_stream *stream, long offset, int origin, const char *description,
             evaluator_record *ev);
void ok_getpos(S_newio_stream *stream, long *offset, evaluator_record *ev);
void ok_setpos(S_newio_stream *stream, const long *offset, evaluator_record *ev);
int ok_eof(S_newio_stream *stream, evaluator_record *ev);
int ok_clip_printf(evaluator_record *ev, const char *format, ...) S_PRINTF(2, 3);
int ok_for_read(s_connection *record, int complain, int32_t extra, evaluator_record *ev);
int ok_for_write(s_connection *record, int complain, int32_t extra, evaluator_record *ev);
long con_seek(s_connection *record, long position, int origin, int side, evaluator_record *ev);
int get_char(s_connection *record, evaluator_record *ev);
void unget_char(int c, s_connection *record, evaluator_record *ev);
void push_back_text(const char *text, s_connection *record, int newline, int at_front,
                    evaluator_record *ev);
void push_back_object(s_object *strings, s_connection *record, int newline, evaluator_record *ev);
void pop_back_text(s_connection *record, long n, evaluator_record *ev);
const char *get_back_text(s_connection *record, evaluator_record *ev);
void init_back_text(s_connection *record, int free_buffer);
s_object *con_describe(s_connection *record, evaluator_record *ev);
void DCON(s_connection *record, evaluator_record *ev);
s_object *s_backup_lines(s_object *connection, long lines, long position, int as_text,
                         evaluator_record *ev);

extern "C" {
S_EXPORT s_object *s_c_push_back(s_object *strings, s_object *connection, s_object *newline);
S_EXPORT s_object *S_connection_get_flush_cr_flag(s_object *connection);
S_EXPORT s_object *S_connection_set_flush_cr_flag(s_object *connection, s_object *on);
}

// ---- opening and closing ----
// record 0 = no record; (s_connection *)1 = no record, one-shot operation.
s_connection *open_connection(s_connection *record, s_object *object, int32_t flags,
                              int *opened_here, s_connection *default_con, evaluator_record *ev);
s_connection *object_to_connection(s_object *object, int32_t flags, int *opened_here,
                                   evaluator_record *ev);
s_object *make_connection(s_object *object, int32_t flags, const char *mode,
                          const char *class_name, evaluator_record *ev);
s_object *string_to_connection(s_object *strings, const char *class_name, evaluator_record *ev);
int check_already_open(s_connection *record, int32_t flags, int of_class, evaluator_record *ev);
int open_file_connection(s_connection *record, int32_t flags, evaluator_record *ev);
int open_fifo_connection(s_connection *record, int32_t flags, evaluator_record *ev);
int open_pipe_connection(s_connection *record, int32_t flags, evaluator_record *ev);
// Starts command under /bin/sh -c; fills the pipe descriptors asked for.
int QvOpenPipe(const char *command, int32_t flags, int *write_fd, int *read_fd, int *pid);
S_newio_stream *ok_open(const char *path, const char *mode, int32_t flags, const char *note,
                        s_connection *record, evaluator_record *ev);
// A close that finds a file written anew whose writes failed leaves the
// file's old contents and raises an error naming the file and the cause,
// once the connection's records are in order (not while an error unwinds:
// the write's own error has been given).
int close_connection(s_connection *record, evaluator_record *ev);
int close_connection_modes(s_connection *record, int32_t modes, evaluator_record *ev);
void ok_close(S_newio_stream *stream, int quiet, evaluator_record *ev);
// Raises the failure such a close found, if any (close_connection does).
void report_unwritten_file(evaluator_record *ev);
// The text of that failure, taken (empty when there is none).
std::string take_unwritten_file();
s_object *create_textConnection(s_object *strings, evaluator_record *ev);
// A registered, readable text connection record over the strings (no S object).
s_connection *create_text_connection_record(const char *const *lines, long n,
                                            evaluator_record *ev);
// Exit status of the last pipe connection closed (as waitpid gives it).
int connection_last_pipe_status();
void init_temp_file(evaluator_record *ev);
const char *temp_file_name();
extern "C" S_EXPORT int UnlinkTemporaryFile(void);
s_object *make_unique_string(s_object *prefix, s_object *directory, evaluator_record *ev);
// Opens a record of the given class over path (no S object); the live record.
s_connection *open_path_connection(const char *path, const char *class_name, const char *mode,
                                   int blocking, evaluator_record *ev);
// Forgets the live record of a tag in the connection table.
void connection_table_erase(int32_t key);

// ---- The clipboard connection -----------------------------------------------
// The clipboard connection: one record of class "clipboardConnection",
// always open, whose text is cached in its push-back text; reading takes
// from the cache, writing appends to it, flushing or closing the write side
// copies the cache to the clipboard (frontend/clipboard.h).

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

// ---- Line input -------------------------------------------------------------
// Line input: the module-wide line scanner that scan(), the dump restore
// and the parser read connections through (buffer, scan position, pushed
// text first, prompting, echo, CR removal, fixed-width fields), its save
// stack for nested readers, and the simple console reader S_readline.

// The scanner state (one set; nested readers save and restore it).
struct line_scanner {
    char *buffer;             // current line, a newline and a zero; capacity + 2 bytes
    long capacity;            // usable bytes of the buffer
    long alloc_frame;         // storage frame the buffer was allocated in
    char *scan;               // next character to scan
    s_connection *connection; // connection being read, or null
    int opened_here;          // set-up opened the connection (the call closes it)
    S_newio_stream *stream;   // stream being read
    int end_of_input;         // no further line could be read
    long line_count;          // lines read since scan() began
    long item_count;          // number of the next item (prompts)
    int separator;            // field separator, 0 for white space
    int multi_line, flush, terminal, blank_ends;  // scan() flags
    // fixed widths
    int widths_active;
    long *widths;             // cumulative end columns
    long n_widths;
    long width_field, width_column;
    // strip state
    int strip_active;
    int *strip;
    long n_strip, strip_field;
};

line_scanner *scanner_state();

void push_buf_stack(evaluator_record *ev);
void pop_buf_stack(evaluator_record *ev);

s_connection *con_setup_input(s_object *connection, int *opened_here, evaluator_record *ev);
// The same over a live record (no S object).
s_connection *con_setup_input_record(s_connection *record, evaluator_record *ev);
char *s_get_line(evaluator_record *ev);
int scan_next_line(int keep_blank, evaluator_record *ev);
int scan_skip_lines(long n, evaluator_record *ev);
void scan_grow_buffer(long used, evaluator_record *ev);
char *con_get_line(s_connection *record, long size, evaluator_record *ev);
void con_get_all(s_connection *record, long size, evaluator_record *ev);
void echo_to_input(evaluator_record *ev);
void reset_scan_field_modes();
// Activates fixed-width fields (cumulative end columns computed from widths).
void set_scan_widths(const long *widths, long n, int separator);

extern "C" {
S_EXPORT void S_dos_string_to_unix(char *text);
S_EXPORT void S_readline(char **line, int *status, char **prompt);
}

// ---- Standard connections and sinks -----------------------------------------
// Standard connections and sinks: the three sink stacks of an evaluator
// (input, output, messages), the echo connection, the older stdout-only sink
// stack of S_sink, and the error message stream that every error text is
// formatted into before it is copied into the error buffer.

// One entry of a sink stack.  The bottom entry holds the standard
// connection's live record; pushed entries hold a private heap copy.
struct sink_stack_entry {
    s_connection *connection;  // the connection record in effect
    int close_when_popped;     // 1 when the sink opened the connection itself
    sink_stack_entry *below;   // entry below, null at the bottom
};

enum { SINK_INPUT = 0, SINK_OUTPUT = 1, SINK_MESSAGE = 2 };

// Makes the bottom entry of a stack (used by connection_init).
void sink_set_bottom(int code, s_connection *live, evaluator_record *ev);
// Frees the bottom entries of the evaluator's three stacks.
void sink_free_bottoms(evaluator_record *ev);

s_object *s_c_sink(s_object *connection, s_object *code, evaluator_record *ev);
void set_sink(int code, s_connection *record, s_connection *out, int close,
              evaluator_record *ev);
void sink_move(int increment, evaluator_record *ev);
int any_sink_in_effect(evaluator_record *ev);
void sink_cleanup(evaluator_record *ev);
int sink_pushed_count(int code);  // entries pushed on a stack (process-wide count)
int stdout_flush(evaluator_record *ev);
int stderr_flush(evaluator_record *ev);
s_object *make_echo_connection(s_object *connection, const char *echo_text,
                               evaluator_record *ev);
const char *echo_text();                  // the remembered echo prefix, or ""
s_connection *echo_connection();          // the live echo connection while echo is on, or null
S_newio_stream *echo_target_stream();     // where echoed text goes, or null
S_newio_stream *s_make_temp_file(evaluator_record *ev);
// Opens the evaluator's error_message_stream when it has none.
void error_message_stream_init(evaluator_record *ev);
// Copies the text formatted so far into the error message stream into the
// evaluator's error buffer, ends it and rewinds the stream; returns the
// buffer, which is what Recover is then given.
char *set_error_buf(evaluator_record *ev);
char *s_get_message(evaluator_record *ev);
void DS(evaluator_record *ev);

extern "C" {
// The .Call entry of sink(): s_c_sink on the current evaluator.
S_EXPORT s_object *s_c_sink(s_object *connection, s_object *code);
S_EXPORT int S_c_sink_num(int *out);
S_EXPORT int S_sink(char **name, int *pipe, int *append);
S_EXPORT int S_sink_num(int *out);
S_EXPORT void S_sink_dump(void);
S_EXPORT void sink_alloc(int increment);
S_EXPORT char *get_audit_file(char **out);
}
// The name of the audit file while the audit stream is open (set by the
// session log when it opens the audit file).
void set_audit_file_name(const char *name);

// Record-level echo: turns echo on to the record (opened for appending when
// needed), off with turn_off, or re-applies the state for a null record.
s_connection *set_echo_record(s_connection *record, const char *text, int turn_off,
                              evaluator_record *ev);
// Closes the echo fifos and forgets the echo state.
void echo_cleanup(evaluator_record *ev);

// ---- Message printing and wrapping ------------------------------------------
// Message printing and wrapping: error and warning texts and cat() fill
// output broken into lines of the page width with tab-indented
// continuations, and the writing of prompts.

long print_message2(const char *text, long column, S_newio_stream *stream, long width,
                    long indent, evaluator_record *ev);
long print_message(const char *text, long column, S_newio_stream *stream, evaluator_record *ev);
long print_err_message(const char *text, long column, S_newio_stream *stream,
                       evaluator_record *ev);
void command_prompt(const char *prompt, S_newio_stream *stream, evaluator_record *ev);
int set_history_prompt();
// The page width of a stream name ("stdout" or "stderr"): the width option,
// or the console width when the option is automatic (top bit set).
long message_page_width(const char *stream_name, evaluator_record *ev);

// ---- Printing of atomic vectors and matrices --------------------------------
// Printing of atomic vectors and matrices: the number formats of a set of
// values (numsize, numstat), element widths and formatting, vectors with
// index labels and matrices in column blocks and pages that fit the page.

// The format of a set of numbers, accumulated value by value.  Clearing sets
// the five ints to 0 and keeps fmt and width.
struct numsize {
    int neg;             // 1 when any value counted is negative
    int sig;             // largest count of significant digits
    int left;            // largest count of digits before the point
    int right;           // largest count of digits after the point (fixed)
    int expdig;          // exponent digits in scientific notation (3)
    char fmt;            // 'f' fixed or 'e' scientific
    signed char width;   // field width of the chosen notation
};

void zero_numsize(numsize *records, int count);
// Counts one finite double (digits significant digits); returns the width.
int numstat(double x, int digits, numsize *rec);
// Writes x into buf (size bytes) with width w; returns the length.
int prnum(double x, int w, const numsize *rec, char *buf, size_t size);

// Width of element i, counting numbers into rec (two records for complex).
int element_width(s_object *x, long i, numsize *rec, evaluator_record *ev);
// Formats element i to width w into out (at least w + 1 bytes, or the
// formatted length + 1), or prints it on the current output when out is null.
void format_element(s_object *x, long i, int w, numsize *rec, char *out, evaluator_record *ev);
// Quotes, escapes and pads one character value; out null prints it.
char *format_string(int w, const char *text, char *out, evaluator_record *ev);

// The page size: width from SGUI_PageDim, length too when interactive.
void window_size(long *width, long *length, evaluator_record *ev);

// A header copy whose values start at element k.
s_object *offset_view(s_object *x, long k, evaluator_record *ev);
// Prints the columns that fit, then the rest.
void prmatrix_block(s_object *view, long rows, long columns, long stride, char **row_labels,
                    char **col_labels, long page_width, evaluator_record *ev);

// Quote and right-justification flags of the printer.
void set_print_flags(int quote, int right);

// Shutdown: frees the element text buffers.
void print_buffersCleanup();

extern "C" {
// .Call: prints x (print TRUE) or returns its elements formatted.
S_EXPORT s_object *s_pratom(s_object *x, s_object *print, s_object *quote);
// .Call: the elements of x formatted as the printer shows them, in one
// common notation and width; trim drops the padding, nsmall is the least
// count of decimals in fixed notation, width the least width.
S_EXPORT s_object *s_format(s_object *x, s_object *trim, s_object *nsmall, s_object *width);
// .C: prints *x when *result has length 0, else formats into *result.
S_EXPORT void pratom(s_object **x, s_object **result, int32_t *quote);
// .C: prints a matrix with row and column labels (null: none).
S_EXPORT void prmatrix(s_object **x, char **row_labels, char **col_labels, int32_t *quote,
                       int32_t *right);
// .Call: prmatrix with the labels as character vectors, used only when
// they have one string per row (column); otherwise the labels are blank.
S_EXPORT s_object *s_prmatrix(s_object *x, s_object *row_labels, s_object *col_labels, s_object *quote,
                              s_object *right);
}

// ---- Printing of time series ------------------------------------------------
// Printing of regular time series as a calendar: one row per period, one
// column per observation in the period, headed by quarters, months or
// cycle positions.

extern "C" {
// Prints a time-series object (.Data and .Tsp) with integer year labels.
S_EXPORT void prts(s_object **series, int32_t *quote);
// Prints the values of a regular series with the caller's column labels.
S_EXPORT void S_print_rts(s_object **data, char **labels, int32_t *n, int32_t *min_width,
                          int32_t *offset, int32_t *max_decimals, int32_t *quote, double *tsp,
                          double *tolerance);
}

// ---- scan() -----------------------------------------------------------------
// scan(): reading data values from a connection into the vectors of a
// template, its field readers and number conversion, counting the fields
// of each line, and the number and column services built on them.

// ---- field readers (over the line scanner) ----
int scan_number_field(char *text, void *target, const int *separator, const long *mode,
                      evaluator_record *ev);
int scan_integer_field(char *text, int32_t *target, const int *separator, evaluator_record *ev);
int scan_special_field(const char *text, void *target, long mode, evaluator_record *ev);
int scan_signed_field(const char *text, void *target, long mode, evaluator_record *ev);
int scan_decimal_field(const char *text, int32_t *target);
long scan_field_end(const char *text, int separator);
char *scan_string_field(evaluator_record *ev);
int scan_complex_na(const char *text, s_complex *target, evaluator_record *ev);
void scan_skip_field();
[[noreturn]] void scan_field_error(long mode, evaluator_record *ev);
// Converts one numeric literal into target (integer or numeric): nonzero.
int s_scan_number(const char *text, s_object *target, evaluator_record *ev);

extern "C" {
// .Internal: index 0 scan, 2 after skipping, 1 and 3 count fields.
S_EXPORT s_object *S_scan(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *scan_count_fields(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT void s_set_fix_integer_scan(int *value);
S_EXPORT void numeric_field(char **strings, int32_t *n, double *values, int32_t *ok);
S_EXPORT void S_numeric_field_na(char **strings, int32_t *n, double *values, int32_t *ok,
                                 char **na_strings, int32_t *n_na);
// .Call: rewrites fixed columns of in as separated fields on out.
S_EXPORT s_object *s_make_fields(s_object *starts, s_object *in, s_object *out,
                                 s_object *separator, s_object *strip);
// .Call: each line's fields (separator character, "" for white space;
// text in the quote characters kept whole), as a list of character vectors.
S_EXPORT s_object *s_table_fields(s_object *lines, s_object *separator, s_object *quotes);
S_EXPORT s_object *s_table_columns(s_object *lines, s_object *separator, s_object *quotes, s_object *header);
// .Call: the texts as numbers (NA for the NA strings), or NULL when one is
// not a number.
S_EXPORT s_object *s_numeric_column(s_object *texts, s_object *na_strings);
S_EXPORT s_object *s_read_table(s_object *file, s_object *separator, s_object *quotes, s_object *header,
                                s_object *skip, s_object *na_strings, s_object *factors);
}

// ---- Raw binary I/O and connections over a reload ---------------------------
// Raw binary I/O of atomic vectors (S_raw_io), connections over open
// descriptors (S_fd_connection), and the saving of open connections and
// sinks for a reload file and their reopening in the reloaded process.

extern "C" {
S_EXPORT s_object *S_raw_io(s_object *call, s_object *arglist, evaluator_record *ev);
S_EXPORT s_object *S_fd_connection(s_object *descriptor, s_object *mode, s_object *blocking);
}

// Maps count items of size bytes of the stream's file from byte offset
// position (the map starts at the page below it; path names the file, for
// the map's records and its protection); the address of the first item,
// with the map in *map.
void *map_stream_at(S_newio_stream *stream, long position, long count, long size, const char *path,
                    s_mmap **map, evaluator_record *ev);
// A new atomic vector of length values of the mode mapped onto the stream's
// file from its position, which is a multiple of the mode's size.
s_object *map_stream_data(S_newio_stream *stream, long mode, long length, const char *path,
                          evaluator_record *ev);

s_object *make_fd_connection(int descriptor, const char *mode, int blocking, evaluator_record *ev);

// The open connections to save (not the standard ones, not the clipboard),
// followed by an integer vector: the descriptor-tag table size and the tag counter.
s_object *connections_for_dump(evaluator_record *ev);
// Six components: tags and close flags of the pushed input, output and message sinks.
s_object *sinks_for_dump(evaluator_record *ev);
// Lets the descriptors of the saved connections survive the re-execution.
void connections_keep_over_exec(evaluator_record *ev);
// Reopens the saved connections; counters may be null (taken from the list's end).
void reload_connections(s_object *saved, s_object *counters, evaluator_record *ev);
void reload_sinks(s_object *saved, evaluator_record *ev);

// ---- The task readers -------------------------------------------------------
// The task readers: the connections the session's event loop serves when
// input arrives, standard input first, each with the function its task
// runs.  The table is the I/O layer's, so that closing a connection for
// reading drops its reader and an input sink registers the new standard
// input, without a call to the session; the loop (session/events.cc)
// waits on the readers' descriptors and serves them.

// One reader.
struct task_reader {
    int fd;                    // the connection's read descriptor, -1 when none
    s_connection *connection;  // the live record
    s_object *function;        // permanent copy, or null for the default program
    s_object *end;             // permanent copy, or null
    s_object *argument;        // permanent copy, or null
};

// Registers the connection (null: the standard input) as a reader, opening
// it for reading when it is not; a reader of the same tag is replaced.
// Returns the connection's read tag.
int set_reader(s_connection *connection, s_object *function, s_object *end, s_object *argument,
               evaluator_record *ev);
int is_task_reader(int tag);
// Drops the last reader of the tag (-1: the last reader); the end
// expression, blt_in_NULL, or null when not found.
s_object *drop_reader(int tag, evaluator_record *ev);
long reader_count();
// The end expression of reader i (0-based), or null.
s_object *reader_end(long i);
// The descriptors of the readers that have one.
fd_set &reader_mask();
// A permanent copy of x in the constant frame (null stays null).
s_object *keep_for_events(s_object *x, evaluator_record *ev);
// Ends the session when no reader and no monitor is left to wait for.
void no_more_events_check();
// Forgets every reader.
void clear_readers();

// What the session hands down: whether a monitor (timer) is set, and
// whether its event loop serves the readers (not in an engine alone, where
// neither an input sink nor a close touches the readers).
void note_monitors_set(bool set);
void set_readers_served(bool served);

// The actions of the I/O layer on the readers: a connection closed for
// reading loses its reader; an input sink makes the new standard input one.
void drop_closed_reader(s_connection *record, evaluator_record *ev);
void set_default_reader(evaluator_record *ev);

// ---- What the I/O layer knows of the session and the front end --------------
// What the I/O layer knows of the session and the front end around it: the
// front end's modes, the interactive state, the keep-alive callback of a
// graphical front end, the page size and terminals, and the facts the
// session hands down into the I/O state when they change (its directory for
// output files, the audit file's record).  Waiting for input is still the
// event loop's (the session's entry of the upcall table, core/core.h).

// ---- modes ----

// The front end's modes, read from the environment (S_DISPLAY_MODE,
// S_INPUT_MODE) on first use and again after S_get_mode_envars.
struct app_modes {
    bool reread = true;
    std::string display;        // S_DISPLAY_MODE; meaningful when display_set
    bool display_set = false;
    bool display_console = true;
    bool input_console = true;
    bool input_set = false;
};

// is_console_app(flag): display (0) or input (1) is a console.
int is_console_app(int input_flag);
// is_ui_app(name): the display is the named front end ("any": any but the console).
int is_ui_app(const char *name);
// S_DISPLAY_MODE when set, else null.
const char *which_ui_app();
// The display (0) or input (1) mode is not set at all.
int is_nullmode_app(int input_flag);
int io_is_console_app(int input_flag);
int io_is_ui_app(const char *name);

// ---- interactive state ----

// The front end's own interactive setting (set_interactive_states "gui:"),
// which makes the console count as a terminal.
int gui_interactive_override();
void set_gui_interactive_override(int on);
// Recomputes the interactive state: standard input and error are both
// terminals, then the words of S_INTERACTIVE_STATES.
void set_interact(evaluator_record *ev);

// ---- the front end's keep-alive callback ----
typedef void (*s_evaluating_callback)();
// Calls the callback registered, if any (while evaluating and writing).
void CallWhileEvaluatingCallback();
void io_call_while_evaluating();
// Registers the callback; returns the one it replaces.
s_evaluating_callback S_SetWhileEvaluatingCallback(s_evaluating_callback callback);
// Calls between two busy messages (n >= 1); returns the old count.
long SetCallbackFrequency(long n);
// The graphical front end's callback: every so many calls, a busy message;
// its reply -4 is a user interrupt.
void S_EvaluatingCallback();
// Registers S_EvaluatingCallback under a graphical front end.
void S_InitEvaluatingCallback();

// ---- page size and terminals ----

// The width (0) or length (1) of the stream's page: the option, or the
// window's size when the option is automatic.
long io_page_dim(int height_flag, const char *stream_name);
int io_is_a_tty(int fd);
// Waits for input on the descriptor with the event loop's wait, as the
// session hands it down (io_st().session): the count of ready descriptors,
// 1 when the loop saw the served reader ready or a signal came (which is
// raised first, when it is acted on), 0 when none came within the wait.
// With wait set it goes on waiting while no task runs or within a sub-event
// loop.  A monitor that comes due meanwhile is served by the evaluator's
// next safe point, not here.
int io_input_waiting(int fd, int wait, evaluator_record *ev);

// ---- what the session hands down ----

// The session's directory for output files (the echo fifos), or null
// before the session has chosen it.
const char *io_work_directory();
void set_io_work_directory(const char *directory);
// The audit file's connection record while the session keeps it open.
s_connection *io_audit_connection();
void set_io_audit_connection(s_connection *record);

extern "C" {
S_EXPORT void S_get_mode_envars(void);
S_EXPORT void S_SetCallbackFrequency(int *n);
S_EXPORT void set_interactive_states(char **texts, int *count);
}

// ---- The page size of a console stream --------------------------------------
// The page size of a console stream: asked of the graphical front end
// (message 502) in its application mode, else read from the terminal.

// Fills in the page width and height of the named stream ("stdout",
// "stderr", "stdin"; other names mean standard output).  Under the
// graphical front end the front end fills them, the name passed as null
// when it is empty.  In a console the terminal window size stands; when the
// stream is not a terminal the values come from the options width and
// length (their automatic bit cleared), or stay as given when there is no
// evaluator.  The null display mode sets nothing; any other display mode
// is an S error.
void win_pagesize(long *width, long *height, const char *stream_name);

// ---- The text menu ----------------------------------------------------------
// The numbered text menu of sessions without a graphical front end.

// Shows a numbered menu of n items on the engine's standard error stream
// and reads the choice from its standard input: the item number (1..n), or
// 0 for the choice 0 or the end of input.
long menu(char **items, long n, const char *title);

// ---- The session log --------------------------------------------------------
// The session log: "%7s: %s" lines in the file S_LOGFILE names, and on
// standard output in verbose mode.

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

// ---- The evaluator's standard streams ---------------------------------------
// The evaluator's standard streams: the process's stdin, stdout and stderr
// streams, once S_newio_initialize has made them.

void attach_standard_streams(evaluator_record *ev);

// ---- The connection switchboard ---------------------------------------------
// The connection switchboard: S_pipe, the one .Internal routine behind the
// S functions that make, read, write, close, test, seek and describe
// connections; the operation is the .Internal index of the call.

extern "C" {
S_EXPORT s_object *S_pipe(s_object *call, s_object *arglist, evaluator_record *ev);
}

// ---- Quoting of strings and names -------------------------------------------
// Quoting of strings and names as S code writes them: the printable test
// shared by the deparser, the dump format and the printer, escapes with
// multibyte characters kept whole, and the syntactic-name test.

// ---- quoting ----
// The text in double quotes with escapes; new text in the current frame.
char *do_unlex(const char *text, evaluator_record *ev);
// Length of the quoted form without the quotes (a tab counts 4).
long unlex_len(const char *text);
// The name unchanged when it is a syntactic name, else do_unlex of it.
char *name_unlex(const char *text, evaluator_record *ev);
// 1 when the text needs no quotes as a name.
int is_syntactic_name(const char *text);

// The printable test of quoting, the dump and the printer: the standard
// character classes of the locale while use_isprint is on, else any byte
// of 32 or more.
bool byte_is_printable(unsigned char c);
// The current use_isprint flag.
int use_isprint_in_deparse();
// Bytes of the multibyte character starting at p (2 or more), or 0 when p
// starts none (single-byte locales always 0).
int multibyte_char_length(const char *p);
// The text with backslash escapes for \b \t \n \r and backslash (and the
// double quote when escape_quote), octal escapes for bytes the printable
// test refuses; multibyte characters are kept whole.
std::string escape_text(const char *text, bool escape_quote, bool (*printable)(unsigned char));
// Appends n bytes as the body of a PostScript string: "(", ")" and "\"
// after a backslash, bytes below 32 or from 127 up as \ooo.
void append_ps_string(std::string &out, const char *bytes, size_t n);

extern "C" {
// .C: replaces each of *n texts by name_unlex of it.
S_EXPORT void names_unlex(char **texts, int32_t *n);
// .C switch: *flag >= 0 sets, the previous value comes back through flag.
S_EXPORT int S_set_use_isprint_in_deparse(int *flag);
}
