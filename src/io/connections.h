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
#pragma once

#include "io/streams.h"

#include <S.h>

#include <cstdint>
#include <string>

struct evaluator_record;
struct class_record;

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
