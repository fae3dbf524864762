// Engine streams: buffered output with exact growth and flush-at-newline,
// console read-ahead with push-back, file/pipe hooks, positions, the length
// estimate of formatted text and the character utilities.
#include "io/streams.h"

#include "core/core.h"
#include "io/connections.h"
#include "io/frontend_io.h"
#include "io/io_state.h"
#include "io/messages.h"
#include "platform/platform.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
// Gives the engine its own buffered streams over C library files, pipes and the front end. A write
// is formatted or copied into the stream's block, then the stream's flush test decides whether
// S_newio_fflush hands the block to the write hook and frees it. Console input uses the same block
// for read-ahead, with count holding the unread bytes, while other files are read through their
// FILE. Bytes, lines and columns are counted as data passes in either direction.
// S_newio_initialize must have run before the standard stream pointers are used; several entry
// points call it themselves.
S_EXPORT S_newio_stream *S_newio_stdout = nullptr;
S_EXPORT S_newio_stream *S_newio_stderr = nullptr;
S_EXPORT S_newio_stream *S_newio_stdin = nullptr;
S_EXPORT S_newio_stream *audit_stream = nullptr;
S_EXPORT S_newio_stream *parse_input_stream = nullptr;
}

namespace {

// Pending bytes at which the default flush test asks for a flush, and also the largest
// S_newio_fwrite that is copied into the block instead of lent.
constexpr long flush_threshold = 512;

// ---- buffer management ----

// Reserves n more bytes after the pending ones; false when no buffer exists.
bool reserve(S_newio_stream *s, long n) {
    // Pending output lies in base..ptr, inside the block when it is the stream's own.
    assert(!s->base || (s->ptr >= s->base && (s->nalloc == 0 || s->ptr - s->base < s->nalloc)));
    // A negative n adds nothing and only reports whether there is a block to use.
    if (n < 0) return s->base != nullptr;
    long pending = s->base ? static_cast<long>(s->ptr - s->base) : 0;
    if (!s->base) {
        if (n > LONG_MAX - 1) return false;
        long size = n + 1;
        char *block = static_cast<char *>(std::malloc(static_cast<size_t>(size)));
        if (!block) return false;
        s->base = block;
        s->nalloc = size;
    } else {
        if (n > LONG_MAX - 1 - pending) return false;
        // Growth is exact, with one spare byte that keeps room for a terminating zero and keeps
        // ptr inside the block. With 10 bytes pending and n = 5 the block must hold 16.
        long needed = pending + n + 1;
        if (needed > s->nalloc) {
            // A lent block (nalloc 0) is never reallocated.
            if (s->nalloc == 0) return false;
            char *block = static_cast<char *>(std::realloc(s->base, static_cast<size_t>(needed)));
            if (!block) return false;
            s->base = block;
            s->nalloc = needed;
        }
    }
    // realloc may have moved the block, so ptr is rebuilt from the offset taken at the start.
    s->ptr = s->base + pending;
    return true;
}

// Newlines in n bytes, sixteen at a time where SSE2 is there (each lane
// counts up to 255 before the lanes are summed), else eight at a time: a
// byte of w ^ "\n\n..." is zero exactly where a newline was, and the
// expression below sets the high bit of exactly those bytes.
long count_newlines(const char *bytes, long n) {
    long lines = 0, i = 0;
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n');
    while (n - i >= 16) {
        __m128i lanes = _mm_setzero_si128();
        long stop = i + 16 * std::min<long>(255, (n - i) / 16);
        for (; i < stop; i += 16) {
            __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(w, nl));  // equal is -1
        }
        // Adds the sixteen lanes in two groups of eight, each at most 8 * 255 = 2040. The next
        // line adds the low and the high group together.
        __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        lines += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#else
    constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7full, nls = 0x0a0a0a0a0a0a0a0aull;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        uint64_t x = w ^ nls;
        // Masking with low7 before the addition keeps a carry from reaching the next byte, since
        // 0x7f + 0x7f is 0xfe. For a zero byte the sum is 0x7f, so only there is the high bit
        // still clear before the complement.
        uint64_t high = ~(((x & low7) + low7) | x | low7);
        // Each match is shifted down to 1, and the multiplication collects the eight bytes' sum,
        // at most 8, in the top byte.
        lines += static_cast<long>(((high >> 7) * 0x0101010101010101ull) >> 56);
    }
#endif
    for (; i < n; i++) lines += bytes[i] == '\n';
    return lines;
}

// Advances the counters over a whole run. Only the part up to the last newline is searched for
// lines, and what follows it becomes the column: "ab\ncd" adds 5 bytes and 1 line and leaves
// column 2. Without a newline the column just grows. Binary streams count bytes alone.
void count_bytes(S_newio_stream *s, const char *bytes, long n) {
    s->bytes += n;
    if (n <= 0 || (s->flags & S_NEWIO_BINARY)) return;
    const void *last = memrchr(bytes, '\n', static_cast<size_t>(n));
    if (!last) {
        s->column += n;
        return;
    }
    long at = static_cast<const char *>(last) - bytes;
    s->lines += count_newlines(bytes, at + 1);
    s->column = n - at - 1;
}

// The single-byte form of count_bytes, used by S_newio_getc. Both must treat newlines and binary
// streams alike, or the position would depend on how the data was read.
void count_byte(S_newio_stream *s, int c) {
    s->bytes++;
    if (s->flags & S_NEWIO_BINARY) return;
    if (c == '\n') {
        s->lines++;
        s->column = 0;
    } else {
        s->column++;
    }
}

// Clears both flags first, so that the stream shows the present state of its FILE and not an
// earlier one. With no FILE both stay clear.
void follow_file_state(S_newio_stream *s) {
    s->flags &= ~(S_NEWIO_EOF | S_NEWIO_ERR);
    if (!s->fp) return;
    if (std::feof(s->fp)) s->flags |= S_NEWIO_EOF;
    if (std::ferror(s->fp)) s->flags |= S_NEWIO_ERR;
}

// Tells output waiting in the stream's own block from the two other things base can point to: a
// lent block, which has nalloc 0, and console read-ahead, which must not be written out.
bool pending_output(const S_newio_stream *s) {
    return s->base && s->nalloc > 0 && s->ptr > s->base && !S_newio_is_console_input(s);
}

// Clearing fp makes a second close do nothing and return 0.
int close_file(S_newio_stream *s) {
    if (!s->fp) return 0;
    int r = std::fclose(s->fp);
    s->fp = nullptr;
    return r == 0 ? 0 : -1;
}

// The exit status is both returned and kept in pipe_status, so it can still be read from a stream
// whose record outlives the close.
int close_pipe(S_newio_stream *s) {
    if (!s->fp) return 0;
    int status = QvPclose(s->fp);
    s->fp = nullptr;
    s->pipe_status = status;
    return status;
}

// Takes over fp: when no stream can be made the file is closed here, so the caller has nothing
// left to release. A null fp gives a null stream, which lets the openers pass on a failed open
// unchecked. The mode is used only to look for 'r'.
S_newio_stream *wrap_file(FILE *fp, const char *mode) {
    S_newio_stream *s = S_newio_open_from_stdio(fp, S_newio_file_write, S_newio_default_flush_test,
                                                S_newio_file_read);
    if (!s) {
        if (fp) std::fclose(fp);
        return nullptr;
    }
    if (mode && std::strchr(mode, 'r')) s->flags |= S_NEWIO_READ;
    return s;
}

// Null hooks select the front-end defaults in S_newio_set_funs, so standard streams go through
// SendOutBytes and GetInputBytes and not straight to the FILE.
S_newio_stream *make_standard(FILE *fp) {
    return S_newio_open_from_stdio(fp, nullptr, nullptr, nullptr);
}

evaluator_record *current_ev() { return S_evaluator; }

// The diagnostic lines of the layers below wait in the core's record: they
// are written before any other output, and so keep their place among it.
void write_waiting_diagnostics() {
    if (!diagnostics_waiting()) [[likely]] return;
    // S_newio_fputs leads back into this function through S_newio_vfprintf, so the lines are taken
    // from the record up front and not read from it while they are being written.
    for (const s_queued_diagnostic &d : take_diagnostics())
        S_newio_fputs(d.text.c_str(), d.stream ? d.stream : S_newio_stderr);
}

}  // namespace

// ---- default hooks ----

long S_newio_frontend_write(S_newio_stream *stream, const char *bytes, long n) {
    if (!bytes) return 0;
    if (io_st().highlight && stream->fp) {
        std::fputs("\033[7m", stream->fp);
        // The escape sequence goes through the FILE and the text through SendOutBytes, so the FILE
        // is flushed on both sides to keep the two in order.
        std::fflush(stream->fp);
    }
    long r = SendOutBytes(bytes, n, stream == S_newio_stderr ? "stderr" : "stdout");
    if (io_st().highlight && stream->fp) {
        std::fputs("\033[m", stream->fp);
        std::fflush(stream->fp);
    }
    return r;
}

// Asks for a flush at 512 pending bytes, or when the last pending byte is a newline and
// S_NEWIO_FLUSH_CR is set. A newline in the middle does not count: "a\nb" stays in the block,
// "a\nb\n" goes out.
int S_newio_default_flush_test(S_newio_stream *stream, const char *bytes, long pending) {
    if (!bytes) return 0;
    if (pending >= flush_threshold) return 1;
    return pending >= 1 && bytes[pending - 1] == '\n' && (stream->flags & S_NEWIO_FLUSH_CR);
}

long S_newio_frontend_read(S_newio_stream *, char *buffer, long size) {
    if (io_st().highlight) std::fputs("\033[4m", stderr);
    long r = GetInputBytes(buffer, size, "stdin");
    if (io_st().highlight) std::fputs("\033[m", stderr);
    return r;
}

long S_newio_file_write(S_newio_stream *stream, const char *bytes, long n) {
    io_state &st = io_st();
    // S_newio_fflush calls the hook even with nothing pending; a null block then counts as
    // success, since any result of 0 or more passes when no bytes were due.
    if (!bytes) return 1;
    FILE *fp = stream->fp;
    if (!fp) return -1;
    long total = 0;
    // A chunk size below 1 turns splitting off. Otherwise each piece is flushed on its own: with a
    // chunk of 100, 250 bytes go out as 100, 100 and 50.
    if (st.write_chunk < 1 || n <= st.write_chunk) {
        total = static_cast<long>(std::fwrite(bytes, 1, static_cast<size_t>(n), fp));
    } else {
        while (total < n) {
            long piece = n - total < st.write_chunk ? n - total : st.write_chunk;
            long got = static_cast<long>(std::fwrite(bytes + total, 1, static_cast<size_t>(piece), fp));
            if (std::fflush(fp) != 0) got = -1;
            if (got < 1) {
                // A failed piece replaces the running total, so the result is 0 or -1 and the
                // caller sees a failure even when earlier pieces were written.
                total = got;
                break;
            }
            total += got;
        }
    }
    if (total != n) follow_file_state(stream);
    if (std::fflush(fp) != 0) return -1;
    return total;
}

long S_newio_file_read(S_newio_stream *stream, char *buffer, long size) {
    if (!stream->fp || size <= 0) return 0;
    long got = static_cast<long>(std::fread(buffer, 1, static_cast<size_t>(size), stream->fp));
    // A short read is the only sign of end of file or error from fread, so the flags are looked up
    // just then.
    if (got < size) follow_file_state(stream);
    return got;
}

// Decides by the FILE, not by the stream pointer, so any stream over the process's stdin is
// treated as the console.
bool S_newio_is_console_input(const S_newio_stream *stream) {
    return stream && stream->fp == stdin;
}

long S_newio_read_ahead(const S_newio_stream *stream) {
    if (!stream) return 0;
    // Bytes in the stream's own block come first, because S_newio_getc hands those out before it
    // asks for more.
    if (stream->count > 0) return stream->count;
    if (!stream->fp) return 0;
    // The GNU C library's read buffer of the file (console input is read a
    // line at a time from the C library's standard input).
    long n = stream->fp->_IO_read_end - stream->fp->_IO_read_ptr;
    return n > 0 ? n : 0;
}

// Takes a line, or part of one, straight from the C library's read buffer without a refill. The
// newline is consumed but not copied, and out gets no terminating zero. A result of 0 with
// *newline true is an empty line; with it false nothing could be taken, and the caller has to read
// another way.
long S_newio_take_line(S_newio_stream *stream, char *out, long room, bool *newline) {
    *newline = false;
    if (!stream || stream->count > 0 || !stream->fp || room < 1 ||
        S_newio_is_console_input(stream) || pending_output(stream))
        return 0;
    FILE *fp = stream->fp;
    long buffered = fp->_IO_read_end - fp->_IO_read_ptr;
    if (buffered <= 0) return 0;
    long span = buffered < room ? buffered : room;
    const char *from = fp->_IO_read_ptr;
    const char *nl = static_cast<const char *>(std::memchr(from, '\n', static_cast<size_t>(span)));
    // With "ab\ncd" buffered and room 10, n is 2 and three bytes are consumed. With room 2 the
    // newline is not seen, so "ab" comes back without it and the next call returns 0 with *newline
    // true.
    long n = nl ? static_cast<long>(nl - from) : span;
    std::memcpy(out, from, static_cast<size_t>(n));
    long taken = n + (nl ? 1 : 0);
    // Counts from the buffer, newline included, so the position agrees with what S_newio_getc
    // would have counted.
    count_bytes(stream, from, taken);
    fp->_IO_read_ptr += taken;
    stream->flags &= ~(S_NEWIO_EOF | S_NEWIO_ERR);
    *newline = nl != nullptr;
    return n;
}

extern "C" {

// ---- making and closing ----

S_EXPORT void S_newio_initialize(void) {
    const char *debug = std::getenv("DEBUG");
    const char *term = std::getenv("TERM");
    io_st().highlight = debug && term && std::strncmp(term, "xterm", 4) == 0;
    // Existing streams are kept, so repeated calls are harmless and pointers handed out earlier
    // stay valid.
    if (!S_newio_stdout) S_newio_stdout = make_standard(stdout);
    if (!S_newio_stderr) S_newio_stderr = make_standard(stderr);
    if (!S_newio_stdin) S_newio_stdin = make_standard(stdin);
    core_st().streams_started = true;
}

S_EXPORT S_newio_stream *S_newio_open_from_stdio(FILE *fp, S_newio_write_fn write_fn,
                                                 S_newio_flush_test_fn flush_test_fn,
                                                 S_newio_read_fn read_fn) {
    if (!fp) return nullptr;
    // calloc leaves base, ptr, count and the counters at zero; a block is first allocated by the
    // first write or console read.
    S_newio_stream *s = static_cast<S_newio_stream *>(std::calloc(1, sizeof(S_newio_stream)));
    if (!s) return nullptr;
    s->magic = S_NEWIO_MAGIC;
    // S_NEWIO_ALLOCATED makes S_newio_fclose free the record, and S_NEWIO_FILE is what the
    // position calls and S_newio_fread insist on.
    s->flags = S_NEWIO_FLUSH_CR | S_NEWIO_ALLOCATED | S_NEWIO_FILE;
    if (fp == stdin) s->flags |= S_NEWIO_READ;
    s->fp = fp;
    S_newio_set_funs(s, write_fn, flush_test_fn, read_fn);
    s->close_fn = close_file;
    return s;
}

S_EXPORT void S_newio_set_funs(S_newio_stream *stream, S_newio_write_fn write_fn,
                               S_newio_flush_test_fn flush_test_fn, S_newio_read_fn read_fn) {
    if (!stream) return;
    // A null argument selects the front-end or default hook, so after this call none of the three
    // is null. Callers of flush_test_fn and read_fn rely on that and do not check.
    stream->write_fn = write_fn ? write_fn : S_newio_frontend_write;
    stream->flush_test_fn = flush_test_fn ? flush_test_fn : S_newio_default_flush_test;
    stream->read_fn = read_fn ? read_fn : S_newio_frontend_read;
}

S_EXPORT S_newio_stream *S_newio_fopen(const char *path, const char *mode) {
    if (!path || !mode) return nullptr;
    return wrap_file(QvFopen(path, mode), mode);
}

S_EXPORT S_newio_stream *S_newio_Binopen(const char *path, const char *mode) {
    if (!path || !mode) return nullptr;
    // The 'b' is added only for the C library. It does not set S_NEWIO_BINARY, so lines and
    // columns are still counted until S_newio_set_binary is called.
    std::string binary(mode);
    if (binary.find('b') == std::string::npos) binary += 'b';
    return wrap_file(QvFopen(path, binary.c_str()), mode);
}

S_EXPORT S_newio_stream *S_newio_fdopen(int fd, const char *mode) {
    if (fd < 0 || !mode) return nullptr;
    return wrap_file(QvFdopen(fd, mode), mode);
}

S_EXPORT S_newio_stream *S_newio_tmpfile(void) {
    char *path = nullptr;
    int fd = QvMakeTempFile(nullptr, "Stmp", &path);
    if (fd < 0) return nullptr;
    // The name is removed while the descriptor is open, so the data lives just as long as the
    // stream and no file is left behind at exit.
    QvUnlink(path);
    std::free(path);
    FILE *fp = QvFdopen(fd, "w+b");
    if (!fp) {
        // Until QvFdopen succeeds the descriptor belongs to this function; afterwards wrap_file
        // owns the FILE.
        QvCloseFile(fd);
        return nullptr;
    }
    return wrap_file(fp, "");
}

S_EXPORT S_newio_stream *S_newio_popen(const char *command, const char *mode) {
    if (!command || !mode) return nullptr;
    FILE *fp = QvPopen(command, mode);
    if (!fp) return nullptr;
    S_newio_stream *s = wrap_file(fp, mode);
    // Replaces the close_file set by wrap_file, because a pipe must be closed with QvPclose to
    // collect the command's exit status.
    if (s) s->close_fn = close_pipe;
    return s;
}

S_EXPORT S_newio_stream *S_newio_assoc_with_stdfile(FILE *fp) { return wrap_file(fp, ""); }

S_EXPORT int S_newio_fclose(S_newio_stream *stream) {
    if (!stream) return -1;
    // Pending bytes that could not be written are lost data: the close
    // reports them even when the close hook itself succeeds.
    bool flushed = S_newio_fflush(stream) == 0;
    // For a pipe, r is the command's status, and it takes precedence: a failed flush is reported
    // as -1 only when the close itself gave 0.
    int r = stream->close_fn ? stream->close_fn(stream) : 0;
    if (!flushed && r == 0) r = -1;
    // The flush has normally freed the block already. Console read-ahead is left alone by
    // S_newio_fflush and is released here; a lent block, nalloc 0, belongs to its lender.
    if (stream->base && stream->nalloc != 0) std::free(stream->base);
    stream->base = stream->ptr = nullptr;
    stream->nalloc = 0;
    if (stream->flags & S_NEWIO_ALLOCATED) {
        stream->magic = 0;
        std::free(stream);
    }
    return r;
}

// ---- writing ----

S_EXPORT int S_newio_vfprintf(S_newio_stream *stream, const char *format, va_list ap) {
    if (!stream || !format) return -1;
    write_waiting_diagnostics();
    va_list estimate_args;
    // Each pass over the arguments uses up a va_list, so the estimate and both formatting passes
    // work on copies of ap.
    va_copy(estimate_args, ap);
    long estimate = S_vprintflen(format, estimate_args);
    va_end(estimate_args);
    // For "%d\n" the estimate is 24 + 1 = 25, so an empty stream gets a block of 27 bytes. The
    // number 5 then uses only two of them, and ptr advances by the true length.
    if (!reserve(stream, estimate + 1)) return -1;
    long pending = static_cast<long>(stream->ptr - stream->base);
    long room = stream->nalloc - pending;
    va_list first;
    va_copy(first, ap);
    int len = std::vsnprintf(stream->ptr, static_cast<size_t>(room), format, first);
    va_end(first);
    if (len < 0) return -1;
    // vsnprintf returns the full length even when it had to cut the text, so len >= room means the
    // last characters are missing. Nothing has been added to ptr yet, and the second pass
    // overwrites the cut text.
    if (len >= room) {
        // The estimate was short: grow to the true length and format again.
        if (!reserve(stream, static_cast<long>(len) + 1)) return -1;
        va_list second;
        va_copy(second, ap);
        std::vsnprintf(stream->ptr, static_cast<size_t>(len) + 1, format, second);
        va_end(second);
    }
    stream->ptr += len;
    if (stream->base &&
        stream->flush_test_fn(stream, stream->base, static_cast<long>(stream->ptr - stream->base))) {
        if (S_newio_fflush(stream) != 0) return -1;
    }
    return len;
}

S_EXPORT int S_newio_fprintf(S_newio_stream *stream, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int r = S_newio_vfprintf(stream, format, ap);
    va_end(ap);
    return r;
}

S_EXPORT int S_newio_printf(const char *format, ...) {
    S_newio_initialize();
    va_list ap;
    va_start(ap, format);
    int r = S_newio_vfprintf(S_newio_stdout, format, ap);
    va_end(ap);
    return r;
}

S_EXPORT int S_newio_fputs(const char *text, S_newio_stream *stream) {
    // The text goes in as an argument, so percent signs in it are printed and not taken as
    // conversions. Null prints as nothing.
    return S_newio_fprintf(stream, "%s", text ? text : "");
}

S_EXPORT int S_newio_fputc(int c, S_newio_stream *stream) {
    S_newio_fprintf(stream, "%c", c);
    return c;
}

S_EXPORT int S_newio_puts(const char *text) {
    S_newio_initialize();
    return S_newio_fprintf(S_newio_stdout, "%s\n", text ? text : "");
}

S_EXPORT size_t S_newio_fwrite(const void *data, size_t size, size_t count,
                               S_newio_stream *stream) {
    if (!stream) return 0;
    write_waiting_diagnostics();
    // Refuses a product that would not fit a long, before it is computed.
    if (size != 0 && count > static_cast<size_t>(LONG_MAX) / size) return 0;
    long total = static_cast<long>(size * count);
    if (total == 0) return count;
    if (total <= flush_threshold) {
        if (!reserve(stream, total)) return 0;
        std::memcpy(stream->ptr, data, static_cast<size_t>(total));
        stream->ptr += total;
        if (stream->flush_test_fn(stream, stream->base,
                                  static_cast<long>(stream->ptr - stream->base))) {
            if (S_newio_fflush(stream) != 0) return 0;
        }
        return count;
    }
    // Bytes already pending must leave first, or the large block would overtake them. The flush
    // also frees the stream's own block, so base can be pointed at the caller's data without a
    // leak.
    if (S_newio_fflush(stream) != 0) return 0;
    if (stream->nalloc != 0)
        s_error(current_ev(), "Internal error: non-zero stream->nalloc in S_newio_fwrite");
    // Large blocks are lent to the stream for one flush, never copied.
    stream->base = static_cast<char *>(const_cast<void *>(data));
    stream->ptr = stream->base + total;
    // nalloc 0 marks the block as lent: S_newio_fflush will not free it and reserve will not
    // reallocate it.
    stream->nalloc = 0;
    int r = S_newio_fflush(stream);
    // Drops the caller's pointer whether or not the flush worked, since the data need not outlive
    // this call.
    stream->base = stream->ptr = nullptr;
    return r == 0 ? count : 0;
}

S_EXPORT int S_newio_fflush(S_newio_stream *stream) {
    if (!stream) return -1;
    write_waiting_diagnostics();
    // Console read-ahead is not output.
    if (S_newio_is_console_input(stream)) return 0;
    long pending = stream->base ? static_cast<long>(stream->ptr - stream->base) : 0;
    // The pending bytes are given up here whatever the hook returns, and the block is freed below.
    // A failed flush is therefore not tried again, and the next write starts with a new block.
    stream->ptr = stream->base;
    long r = stream->write_fn ? stream->write_fn(stream, stream->base, pending) : pending;
    // Counts only what the hook took, and never more than was pending, in case a hook returns a
    // larger number.
    if (pending > 0 && r > 0) count_bytes(stream, stream->base, r < pending ? r : pending);
    if (stream->nalloc != 0 && stream->base) {
        std::free(stream->base);
        stream->base = stream->ptr = nullptr;
        stream->nalloc = 0;
    }
    // A hook that took only part of the bytes lost the rest: that is a
    // failure, not a flush.  The stream remembers it, so that a file whose
    // writes failed is not taken for whole at its close.
    if (r >= 0 && (pending <= 0 || r >= pending)) return 0;
    // Keeps the first error only, with EIO standing in when the hook left no errno.
    if (!stream->write_error) stream->write_error = errno ? errno : EIO;
    return -1;
}

S_EXPORT size_t S_newio_write(int fd, const void *bytes, size_t n) {
    S_newio_initialize();
    S_newio_stream *target = nullptr;
    S_newio_stream *candidates[] = {S_newio_stdout, S_newio_stderr, S_newio_stdin, audit_stream,
                                    parse_input_stream};
    // Open streams are compared by their real descriptor first, because a stream may sit on
    // another number than the usual 0, 1 or 2. The fixed numbers below serve only when no stream
    // matches.
    for (S_newio_stream *c : candidates) {
        if (c && S_newio_fileno(c) == fd) {
            target = c;
            break;
        }
    }
    if (!target) {
        if (fd == 0) target = S_newio_stdin;
        else if (fd == 1) target = S_newio_stdout;
        else if (fd == 2) target = S_newio_stderr;
        else {
            s_warning(current_ev(), "Unrecognized file descriptor (%d), sending its data to stdout",
                      fd);
            target = S_newio_stdout;
        }
    }
    size_t r = S_newio_fwrite(bytes, 1, n, target);
    S_newio_fflush(target);
    return r;
}

S_EXPORT void S_newio_perror(const char *text) {
    S_newio_initialize();
    // Saved before the first print, because formatting and writing may change errno.
    int saved = errno;
    if (text && *text) S_newio_fprintf(S_newio_stderr, "%s: ", text);
    S_newio_fprintf(S_newio_stderr, "%s\n", std::strerror(saved));
}

S_EXPORT int S_newio_commandprompt(const char *prompt, S_newio_stream *stream) {
    set_history_prompt();
    S_newio_fputs(prompt, stream);
    // A prompt usually ends without a newline, so the flush test would leave it waiting; it is
    // flushed here to be visible before input is read.
    return S_newio_fflush(stream);
}

// ---- handing input on to another process ----

bool S_newio_give_back_read_ahead(S_newio_stream *stream) {
    if (!stream || !stream->fp) return true;
    FILE *fp = stream->fp;
    // The run-time library's own buffer first: a sync on a seekable input
    // moves the descriptor back to the FILE's place and empties it.
    std::fflush(fp);
    // Bytes still in the C library's buffer mean that the sync could not move the descriptor back,
    // as on a pipe, so the other process would miss them.
    if (fp->_IO_read_ptr < fp->_IO_read_end) return false;
    long unread = stream->count > 0 ? stream->count : 0;
    if (unread == 0) return true;
    // The stream's own read-ahead is given back by seeking: with 5 unread bytes the descriptor
    // moves back 5. The block is emptied only after the seek succeeded, so on failure the bytes
    // can still be read here.
    if (QvSeekFile(QvFileno(fp), -unread, SEEK_CUR) < 0) return false;
    stream->count = 0;
    stream->ptr = stream->base;
    return true;
}

// ---- reading ----

S_EXPORT int S_newio_getc(S_newio_stream *stream) {
    if (!stream) return -1;
    if (stream->count >= 0) {
        // Falls through to a refill when nothing is unread. Taking count from 0 to -1 is needed
        // for that, since S_newio_filbuf raises an error on a count of 0 or more.
        long was = stream->count--;
        if (was > 0) {
            int c = static_cast<unsigned char>(*stream->ptr++);
            count_byte(stream, c);
            return c;
        }
    }
    int c;
    if (S_newio_is_console_input(stream)) {
        c = S_newio_filbuf(stream);
    } else {
        if (!stream->fp) return -1;
        // The C library requires a flush or a seek between writing and reading the same FILE, and
        // pending bytes must reach the file at the place where they were written.
        if (pending_output(stream)) S_newio_fflush(stream);
        c = std::getc(stream->fp);
        if (c == EOF) {
            follow_file_state(stream);
            c = -1;
        } else {
            stream->flags &= ~(S_NEWIO_EOF | S_NEWIO_ERR);
        }
    }
    if (c != -1) count_byte(stream, c);
    return c;
}

// Reads a new batch through the read hook and returns its first byte. For "hi\n" r is 3: 'h' is
// returned, count becomes 2 and ptr stands at 'i'. That byte is not counted here; S_newio_getc
// does it.
S_EXPORT int S_newio_filbuf(S_newio_stream *stream) {
    if (!stream) return -1;
    if (!stream->base) {
        reserve(stream, 512);
        stream->ptr = stream->base;
        stream->count = -1;
    }
    if (!stream->base) return -1;
    if (stream->count >= 0) s_error(current_ev(), "stream->count>=0 in S_newio_filbuf");
    stream->ptr = stream->base;
    long r = stream->read_fn(stream, stream->base, stream->nalloc - 1);
    if (r > stream->nalloc - 1) r = stream->nalloc - 1;  // a hook may not overrun
    // On end of input or an error this gives -1 or less, so the next S_newio_getc asks the hook
    // again.
    stream->count = r - 1;
    if (r <= 0) {
        stream->flags |= r == 0 ? S_NEWIO_EOF : S_NEWIO_ERR;
        return -1;
    }
    stream->flags &= ~(S_NEWIO_EOF | S_NEWIO_ERR);
    return static_cast<unsigned char>(*stream->ptr++);
}

S_EXPORT int S_newio_ungetc(int c, S_newio_stream *stream) {
    if (!stream) return -1;
    if (!S_newio_is_console_input(stream)) {
        if (!stream->fp) return -1;
        int r = std::ungetc(c, stream->fp);
        // Pushing back the end marker stores nothing; the flags just go back to what the FILE
        // says.
        if (c == -1) follow_file_state(stream);
        else stream->flags &= ~(S_NEWIO_EOF | S_NEWIO_ERR);
        return r;
    }
    if (c == -1) {
        follow_file_state(stream);
        return -1;
    }
    long unread = stream->count > 0 ? stream->count : 0;
    // After a normal read ptr is past base and the byte goes into the place in front. A new block
    // is needed only when nothing was read from this one yet, or when an earlier push-back used up
    // the space.
    if (!stream->base || stream->ptr == stream->base) {
        // No room in front: a new block holding the unread bytes one place up.
        long size = unread + 2 > 513 ? unread + 2 : 513;
        char *block = static_cast<char *>(std::malloc(static_cast<size_t>(size)));
        if (!block) return -1;
        if (unread > 0) std::memcpy(block + 1, stream->ptr, static_cast<size_t>(unread));
        if (stream->base && stream->nalloc != 0) std::free(stream->base);
        stream->base = block;
        stream->nalloc = size;
        stream->ptr = block + 1;
    }
    *--stream->ptr = static_cast<char>(c);
    stream->count = unread + 1;
    stream->flags &= ~(S_NEWIO_EOF | S_NEWIO_ERR);
    return c;
}

S_EXPORT char *S_newio_fgets(char *buffer, int size, S_newio_stream *stream) {
    if (size <= 0 || !buffer) return nullptr;
    int n = 0;
    // One place is kept for the terminating zero. The newline is stored too, and end of input
    // after some bytes returns those bytes; only an end before the first byte gives null.
    while (n < size - 1) {
        int c = S_newio_getc(stream);
        if (c == -1) {
            if (n == 0) return nullptr;
            break;
        }
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return buffer;
}

S_EXPORT long S_newio_fread(void *data, size_t size, size_t count, S_newio_stream *stream) {
    io_state &st = io_st();
    if (!stream || !(stream->flags & S_NEWIO_FILE) || !stream->fp) return -1;
    if (size == 0 || count == 0) return 0;
    // Keeps the product computed below within a long.
    if (count > static_cast<size_t>(LONG_MAX) / size) return -1;
    if (pending_output(stream)) S_newio_fflush(stream);
    long total = static_cast<long>(size * count);
    long result;
    char *bytes = static_cast<char *>(data);
    if (st.read_chunk >= 1 && total > st.read_chunk) {
        long got = 0;
        while (got < total) {
            long piece = total - got < st.read_chunk ? total - got : st.read_chunk;
            long r = static_cast<long>(std::fread(bytes + got, 1, static_cast<size_t>(piece), stream->fp));
            if (r < 1) {
                // An error discards the count of the earlier pieces, so the result is 0 items; at
                // plain end of file the bytes read so far still count.
                if (std::ferror(stream->fp)) got = 0;
                break;
            }
            // Counted while the piece is still in the cache.
            count_bytes(stream, bytes + got, r);
            got += r;
        }
        // Only whole items are reported: 10 bytes read with size 4 give 2.
        result = got / static_cast<long>(size);
    } else {
        result = static_cast<long>(std::fread(data, size, count, stream->fp));
        if (result >= 1) count_bytes(stream, bytes, result * static_cast<long>(size));
    }
    if (result != static_cast<long>(count)) follow_file_state(stream);
    else stream->flags &= ~(S_NEWIO_EOF | S_NEWIO_ERR);
    return result;
}

// ---- positions and state ----

S_EXPORT int S_newio_fileno(S_newio_stream *stream) {
    if (!stream || !(stream->flags & S_NEWIO_FILE) || !stream->fp) return -1;
    return QvFileno(stream->fp);
}

// Fills three places, in the order input, output, messages. A place gets -1 when there is no
// evaluator or the stream is missing.
S_EXPORT void S_get_std_filenos(int *descriptors) {
    evaluator_record *ev = S_evaluator;
    descriptors[0] = ev && ev->stdin_stream ? S_newio_fileno(ev->stdin_stream) : -1;
    descriptors[1] = ev && ev->stdout_stream ? S_newio_fileno(ev->stdout_stream) : -1;
    descriptors[2] = ev && ev->stderr_stream ? S_newio_fileno(ev->stderr_stream) : -1;
}

S_EXPORT int S_newio_fseek(S_newio_stream *stream, long offset, int origin) {
    if (!stream || !(stream->flags & S_NEWIO_FILE) || !stream->fp) return -1;
    // Pending bytes belong at the old position, so they are written before the move.
    S_newio_fflush(stream);
    return std::fseek(stream->fp, offset, origin);
}

S_EXPORT long S_newio_ftell(S_newio_stream *stream) {
    if (!stream || !(stream->flags & S_NEWIO_FILE) || !stream->fp) return -1;
    // Without the flush the answer would leave out bytes still in the block.
    S_newio_fflush(stream);
    return std::ftell(stream->fp);
}

S_EXPORT int S_newio_fgetpos(S_newio_stream *stream, fpos_t *position) {
    if (!stream || !(stream->flags & S_NEWIO_FILE) || !stream->fp) return -1;
    S_newio_fflush(stream);
    return std::fgetpos(stream->fp, position);
}

S_EXPORT int S_newio_fsetpos(S_newio_stream *stream, const fpos_t *position) {
    if (!stream || !(stream->flags & S_NEWIO_FILE) || !stream->fp) return -1;
    S_newio_fflush(stream);
    return std::fsetpos(stream->fp, position);
}

S_EXPORT void S_newio_clearerr(S_newio_stream *stream) {
    if (!stream) return;
    // The FILE's own indicators are cleared as well, or the next follow_file_state would bring the
    // flags back.
    if (stream->fp) std::clearerr(stream->fp);
    stream->flags &= ~(S_NEWIO_EOF | S_NEWIO_ERR);
}

// ---- settings ----

S_EXPORT void S_newio_set_flush_cr_flag(S_newio_stream *stream, int on) {
    if (!stream) return;
    if (on) stream->flags |= S_NEWIO_FLUSH_CR;
    else stream->flags &= ~S_NEWIO_FLUSH_CR;
}

S_EXPORT int S_newio_get_flush_cr_flag(S_newio_stream *stream) {
    return stream && (stream->flags & S_NEWIO_FLUSH_CR) ? 1 : 0;
}

// From here on only bytes are counted; lines and column keep the values they had.
void S_newio_set_binary(S_newio_stream *stream) {
    if (stream) stream->flags |= S_NEWIO_BINARY;
}

// Swaps the setting with *size, so a caller can restore the old one by passing the same variable
// again. Zero turns splitting off. A negative value or a null pointer changes nothing and only
// reports.
S_EXPORT int s_set_newio_fwrite_buf_size(int *size) {
    int old = static_cast<int>(io_st().write_chunk);
    if (!size) return old;
    int asked = *size;
    *size = old;
    if (asked >= 0) io_st().write_chunk = asked;
    return old;
}

// Works like s_set_newio_fwrite_buf_size, but for the pieces in which S_newio_fread reads.
S_EXPORT int s_set_newio_fread_buf_size(int *size) {
    int old = static_cast<int>(io_st().read_chunk);
    if (!size) return old;
    int asked = *size;
    *size = old;
    if (asked >= 0) io_st().read_chunk = asked;
    return old;
}

S_EXPORT S_newio_stream *S_newio_map_from_possible_stdio(void *file_or_stream) {
    S_newio_initialize();
    if (!file_or_stream) return nullptr;
    // Tells a stream from a FILE by its first four bytes, so magic has to stay at the start of the
    // stream record and the argument must point to at least four readable bytes.
    if (*static_cast<uint32_t *>(file_or_stream) == S_NEWIO_MAGIC)
        return static_cast<S_newio_stream *>(file_or_stream);
    if (file_or_stream == stdout) return S_newio_stdout;
    if (file_or_stream == stderr) return S_newio_stderr;
    if (file_or_stream == stdin) return S_newio_stdin;
    s_warning(current_ev(), "That FILE* was not recognized, sending it to stdout");
    return S_newio_stdout;
}

// Walks the format without formatting and adds up a likely length. It is an estimate and not a
// bound: "%.2f" counts as 24 + 7 = 31, yet 1e300 needs over 300 characters, which S_newio_vfprintf
// handles by growing. Each argument must be fetched with its exact type, or the ones after it
// would be misread.
S_EXPORT long S_vprintflen(const char *format, va_list ap) {
    long total = 0;
    const char *p = format;
    while (*p) {
        if (*p != '%') {
            total++;
            p++;
            continue;
        }
        p++;
        char sign = 0;
        long width = 0;
        long precision = -1;
        int shorts = 0, longs = 0;
        bool long_double = false, size_word = false;
        for (;; p++) {
            if (*p == ' ') {
                if (!sign) sign = ' ';
            } else if (*p == '+') {
                sign = '+';
            } else if (*p == '-' || *p == '#' || *p == '0') {
            } else {
                break;
            }
        }
        if (*p == '*') {
            int w = va_arg(ap, int);
            // A negative width means left-justified, so only its size matters. The conversion to
            // long comes first, so that the smallest int can be negated.
            width = w < 0 ? -static_cast<long>(w) : w;
            p++;
        } else {
            while (std::isdigit(static_cast<unsigned char>(*p))) width = width * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            p++;
            if (*p == '*') {
                int pr = va_arg(ap, int);
                // A negative precision given through '*' counts as none given.
                precision = pr < 0 ? -1 : pr;
                p++;
            } else {
                precision = 0;
                while (std::isdigit(static_cast<unsigned char>(*p)))
                    precision = precision * 10 + (*p++ - '0');
            }
        }
        for (;; p++) {
            if (*p == 'h') shorts++;
            else if (*p == 'l') longs++;
            else if (*p == 'L' || *p == 'q') long_double = true, longs = 2;
            else if (*p == 'z' || *p == 'j' || *p == 't') size_word = true;
            else break;
        }
        char conv = *p;
        // The format ended in the middle of a conversion, so there is no argument to fetch.
        if (!conv) break;
        p++;
        long estimate;
        switch (conv) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'D': case 'O': case 'U':
            if (size_word) (void)va_arg(ap, size_t);
            else if (longs >= 2) (void)va_arg(ap, long long);
            else if (longs == 1 || conv == 'D' || conv == 'O' || conv == 'U') (void)va_arg(ap, long);
            else (void)va_arg(ap, int);
            // 24 characters hold any 64-bit value in decimal or octal; a precision can ask for
            // more digits and is added on top.
            estimate = (width > 24 ? width : 24) + (precision > 0 ? precision + 5 : 0);
            break;
        case 'p':
            (void)va_arg(ap, void *);
            estimate = (width > 24 ? width : 24) + (precision > 0 ? precision + 5 : 0);
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': {
            if (long_double) (void)va_arg(ap, long double);
            else (void)va_arg(ap, double);
            long pr = precision;
            // Follows the C rules: a missing precision is 6, and for 'g' a 0 counts as 1. Plain
            // "%f" thus comes to 24 + 6 + 5 = 35.
            if (conv == 'g' || conv == 'G') pr = pr < 0 ? 6 : (pr == 0 ? 1 : pr);
            else if (pr < 0) pr = 6;
            estimate = (width > 24 ? width : 24) + (pr > 0 ? pr + 5 : 0);
            break;
        }
        case 'c':
            (void)va_arg(ap, int);
            estimate = 1;
            break;
        case 's': {
            const char *s = va_arg(ap, const char *);
            // With a precision the string need not end in a zero, so its length is not measured
            // and the precision serves as the upper limit.
            if (precision >= 0) estimate = precision;
            else estimate = static_cast<long>(std::strlen(s ? s : "(null)"));
            break;
        }
        case 'n': {
            void *where = va_arg(ap, void *);
            if (where) {
                if (shorts && !longs) *static_cast<short *>(where) = static_cast<short>(total);
                else if (longs) *static_cast<long *>(where) = total;
                else *static_cast<int *>(where) = static_cast<int>(total);
            }
            estimate = 0;
            break;
        }
        default:
            // Covers "%%", which prints one character and takes no argument.
            estimate = 1;
            break;
        }
        if (sign) estimate++;
        // The width is a minimum: "%10s" with "abc" adds 10, and with a 12-character string it
        // adds 12.
        total += width > estimate ? width : estimate;
    }
    return total;
}

S_EXPORT long S_printflen(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    long r = S_vprintflen(format, ap);
    va_end(ap);
    return r;
}

// ---- character utilities ----

S_EXPORT int S_isyes(const char *text) {
    if (!text) return 0;
    // Ten characters are enough, because the longest accepted word has four and a longer text cut
    // at ten still matches none. Case does not matter, but the whole text must match, so "Yes"
    // gives 1 and " yes" gives 0.
    char lowered[11];
    size_t n = 0;
    for (; n < 10 && text[n]; n++)
        lowered[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n])));
    lowered[n] = '\0';
    static const char *const yes[] = {"y", "t", "1", "yes", "on", "true"};
    for (const char *word : yes)
        if (std::strcmp(lowered, word) == 0) return 1;
    return 0;
}

S_EXPORT long S_fd_write(int fd, const void *bytes, long n) {
    // A negative n would turn into a huge size in the conversion below.
    if (n < 0) return -1;
    return QvWriteSome(fd, bytes, static_cast<size_t>(n));
}

S_EXPORT long S_dumpbuf(int fd, const char *label, const void *bytes, long n) {
    std::string head = label ? label : "S_dumpbuf: ";
    // A label of at most 30 characters leaves room for data in every line, since lines break at
    // 72.
    if (head.size() > 30) head.resize(30);
    const unsigned char *b = static_cast<const unsigned char *>(bytes);
    std::string line = head;
    long result = 0;
    bool wrote = false;
    for (long i = 0; i < n; i++) {
        unsigned char c = b[i];
        // Braces are written in hex too, because they mark the hex form; "A{\n" becomes
        // "A{7b}{0a}". A space is neither alphanumeric nor punctuation and shows as "{20}".
        if (c < 128 && (std::isalnum(c) || std::ispunct(c)) && c != '{' && c != '}') {
            line += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "{%02x}", c);
            line += hex;
        }
        // Checked after a byte was added, so a hex group is never split across lines and a line
        // may reach 75 characters before its newline.
        if (line.size() >= 72) {
            line += '\n';
            result = S_fd_write(fd, line.data(), static_cast<long>(line.size()));
            wrote = true;
            line = head;
        }
    }
    // Writes the unfinished last line. When the data ended exactly at a line break nothing is left
    // to write, but with n = 0 the label still gets a line of its own. The result is that of the
    // last write only.
    if (line.size() > head.size() || !wrote) {
        line += '\n';
        result = S_fd_write(fd, line.data(), static_cast<long>(line.size()));
    }
    return result;
}

}  // extern "C"
