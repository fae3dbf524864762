// What every file driver (PostScript, PDF, metafiles) shares in writing its
// output: numbers formatted in the C locale whatever the session's locale,
// and the guards around a burst of writes into a command's standard input.
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/file_output.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <S.h>

#include <csignal>
#include <cstdarg>
#include <string>

struct S_newio_stream;

// ---- numbers in the C locale ----

// Appends v as printf's "%.<precision>g" writes it in the C locale.
void put_g(std::string &out, double v, int precision = 6);
// Appends v as printf's "%.<decimals>f" writes it in the C locale.
void put_fixed(std::string &out, double v, int decimals);
// The fast road of put_fixed: v as "%.<decimals>f" into buf (room for 32
// bytes) and its length, or 0 where only the general conversion is sure of
// the rounding (a value within an ulp of a half, |v| of 1e9 or more, more
// than 9 decimals, not finite).
size_t fixed_digits(char *buf, double v, int decimals);
// printf-style formatting in the C locale, appended to out.
void c_format(std::string &out, const char *format, ...) S_PRINTF(2, 3);
// printf-style formatting in the C locale onto an engine stream; what
// S_newio_fprintf returns.
int c_fprintf(S_newio_stream *stream, const char *format, ...) S_PRINTF(2, 3);
int c_vfprintf(S_newio_stream *stream, const char *format, va_list ap) S_PRINTF(2, 0);

// ---- files written whole ----

// Opens a device's output file for writing ("w", or "wb" with binary): a
// temporary beside name, which takes the name when close_whole_file closes
// it after a whole write, so that a session ended at any point leaves the
// old file or the new one complete.  Null with errno set when it cannot be
// made.
S_newio_stream *open_whole_file(const char *name, bool binary);
// Closes a stream (of open_whole_file or any other): with keep, and when
// every write and the close succeeded, its temporary takes the file's
// name; otherwise the temporary is removed and the old file stays.
// Returns 0, or -1 with errno set when a step failed.
int close_whole_file(S_newio_stream *stream, bool keep = true);

// ---- writing to a command ----

// Around one burst of writes to a command: while it lives, a broken pipe
// (the command stopped reading) is caught instead of ending the session.
// The handler only counts the break and ignores the signal for the rest of
// the burst; the driver asks broken() after the writes and gives its warning
// then, never from the handler.  Guards nest (an operation that calls
// another); each gives back the handler it found.  An inactive guard (output
// to a file) does nothing.
class pipe_guard {
public:
    explicit pipe_guard(bool active);
    ~pipe_guard();
    pipe_guard(const pipe_guard &) = delete;
    pipe_guard &operator=(const pipe_guard &) = delete;

    // True once a write since the guard began met a closed pipe.
    bool broken() const;
    // Gives the earlier handler back now (the destructor then does nothing);
    // returns broken().
    bool finish();

private:
    bool active_;
    bool restored_ = false;
    long breaks_at_start_ = 0;
    struct sigaction saved_ {};  // the handler found at the start
};

// The interrupt signal ignored while a command is being started, so that an
// interrupt cannot leave a half-made pipe; the earlier handler given back at
// the end of the scope.
class interrupt_ignored {
public:
    interrupt_ignored();
    ~interrupt_ignored();
    interrupt_ignored(const interrupt_ignored &) = delete;
    interrupt_ignored &operator=(const interrupt_ignored &) = delete;

private:
    bool saved_ok_ = false;
    struct sigaction saved_ {};  // the handler found at the start
};
