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
#pragma once

#include <S.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>

struct S_newio_stream;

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
