// The records that callers of the compiled-code interface name: the
// declared argument signatures of compiled routines and the macro that
// opens a table of them, the entry-point record of a routine called from S
// by name, and the output and input lines of compiled code.  The routines
// over them are declared in ffi/ffi.h.
#pragma once

#include <cstddef>
#include <cstdint>

struct s_object;

// ---- Declared argument signatures of compiled routines

// A folder declares its routines' signatures in a table of its own:
//
//     KELB_ARG_SIGNATURES(cluster_signatures) = {
//         {"daisy", "n:int p:int x:dbl[n*p] d:dbl[n*(n-1)/2]"},
//     };
//
// A routine is named as S names it in .C or .Fortran; a Fortran routine
// may also be named by its symbol, with the trailing underscore.
//
// The tables are gathered by the linker into one section, so no folder
// has to register with the interface and the interface names no folder
// above it.  An argument is "name:mode" or "name:mode[length]", one per
// argument in order.  Modes: int, lgl, real (single precision), dbl, cpx,
// chr, list, any, and fn for a compiled function (the call is refused:
// S can pass only data).  A length is an expression of + - * / and parentheses
// over integer literals and the names of int arguments (their first
// value, with name@i their i-th, with name@i:s the sum of values i, i + s,
// i + 2s ... to the end), and the functions max(a, b), pos(name) (the
// value of an int argument that may also be negative, a mode rather than a
// count: that value when positive, else 0; NA is refused) and abs(name)
// (the size of an int argument whose sign is a mode), len(name) (the
// number of elements of an argument of any mode), least(name) and
// prod(name) (the smallest value and the product of the values of an int
// argument, each a count: the extents of an array); the argument must have
// at least that many elements.  Every other int argument an expression
// names must be a count: present, not NA and not negative.  An int
// argument whose values index another argument takes a range after its
// length, "i:int[1]{1:len(x)}" (low and high are such expressions, which
// may be negated): each of its values (the first length of them) must lie
// in it, so that the routine reads and writes inside its arguments.
// Arithmetic is 64-bit and an overflow is an error.

struct alignas(16) routine_signature {
    const char *routine;  // the routine's name as S gives it
    const char *args;     // its arguments, as described above
};

// Opens a table of signatures collected into the interface's section.
// Keep the tables const: one section holds only read-only data.  The
// alignment is stated so that the compiler does not raise it for a large
// array, which would leave gaps between the tables in the section.
#define KELB_ARG_SIGNATURES(table)                                                   \
    [[gnu::used, gnu::section("kelb_arg_signatures"), gnu::aligned(sizeof(routine_signature))]] \
    const routine_signature table[]

// ---- The entry-point record of a compiled routine

// Languages of the records.  A .C call passes its .Internal index: every
// value other than ENTRY_FORTRAN counts as C.
enum : long { ENTRY_INTERNAL = 0, ENTRY_FORTRAN = 1, ENTRY_C = 2, ENTRY_CALL = 3 };
constexpr long ENTRY_OLD_S = ENTRY_FORTRAN;  // old-S commands use the Fortran symbol

// Interface states.
enum : int32_t { INTERFACE_UNREAD = 0, INTERFACE_NONE = 1, INTERFACE_REGISTERED = 2 };

// One per routine name and language.  The key includes the language, so a
// .Fortran call of a name used with .C gets the Fortran symbol and layout.
struct entry_point {
    const char *name;       // routine name as written in S (interned text)
    long language;          // ENTRY_*, C for every .C index
    const char *symbol;     // decorated symbol (interned text)
    long nargs;             // 0 new; -1 none fixed; else the registered or first count
    void *address;          // resolved address; null while no library has the symbol
    long generation;        // look-up generation the address belongs to
    int32_t trace;          // .Call trace bits
    int32_t has_interface;  // INTERFACE_* (nonzero once the interface was read)
    s_object *copy;         // logical copy flag per argument, or null
    s_object *classes;      // class name per argument, or null
    s_object *naok;         // logical missing-values permission per argument, or null
};

// ---- The output line of compiled code

// Passed by reference for an omitted optional integer argument.
constexpr int32_t not_given_marker = 2139095143;  // 0x7f800067
constexpr int32_t line_buffer_size = 256;

struct line_buffer_record {
    char line_text[line_buffer_size];  // positions 1..256; blanks where not written
    int32_t fill_count;                // positions in use; the next field starts after it
};

// ---- The input line of compiled code

constexpr int input_line_size = 512;

struct input_line_record {
    char input_text[input_line_size + 1];  // positions 1..512; a NUL after the last character
    int32_t input_position;        // next character to examine (1-based)
    int32_t input_unit;            // descriptor of further lines; negative: none (-2: commas are ordinary)
    int32_t field_start;           // where the current field begins
    int32_t decode_error_pending;  // logical: an error was flagged and not cleared
    int32_t input_last;            // characters in the line; negative at end of input
    int32_t decode_abort;          // logical: report every error at once
};
