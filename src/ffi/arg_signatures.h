// Declared argument signatures of the engine's compiled routines: what
// .C and .Fortran check before a routine runs, since the routine itself
// sees only data pointers and trusts the counts it is given.
//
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
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/arg_signatures.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"

struct parsed_signature;  // a signature's text taken apart (arg_signatures.cc)
