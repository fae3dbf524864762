// The matcher of POSIX patterns (extended or basic syntax) that hold
// back-references.  The C library matches those by a search that cannot be
// bounded or stopped and that grows with a high power of the text, so
// s_reg_match hands them here: a backtracking matcher whose work is
// bounded by the length of the text and that looks for an interrupt as it
// goes.  The C library still compiles every pattern first, so a pattern
// that reaches this matcher is valid and only its meaning is read here.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/strings/posix_backrefs.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <memory>

struct evaluator_record;
struct backref_program;  // a compiled pattern; opaque

struct backref_program_deleter {
    void operator()(backref_program *p) const;
};
using backref_program_ptr = std::unique_ptr<backref_program, backref_program_deleter>;

// The program of a pattern with a back-reference; null when the pattern
// has none, or uses something this matcher does not read (a collating
// element of several characters), when the C library matches it.
backref_program_ptr backref_compile(const char *pattern, bool extended);

// The POSIX match of the text: the leftmost start and, from there, the
// longest match (when extent is true; else the first match found will do).
// Work beyond the bound gives too_much; a pending interrupt is raised.
enum class backref_result { miss, hit, too_much };
backref_result backref_match(const backref_program &program, const char *text, bool extent, long *start,
                             long *end, evaluator_record *ev);

// The bound on the steps of one match: this many, and this many per byte
// of the text.
constexpr long BACKREF_BASE_STEPS = 10000000;
constexpr long BACKREF_STEPS_PER_BYTE = 256;
// The most backtrack entries one match may hold (8 bytes each).
constexpr long BACKREF_MAX_ENTRIES = 1L << 23;
