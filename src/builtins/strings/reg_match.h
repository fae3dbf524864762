// Matching of strings against POSIX regular expressions (the C library's
// regcomp/regexec) in three styles, and the run-length index sequences of
// subscripting: their count, their expansion and the extraction they name.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/strings/reg_match.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;

// One side of s_reg_match: texts with a flag per element for a missing one.
struct reg_match_texts {
    const char *const *text;  // n texts
    const bool *missing;      // n flags, or null when none is missing
    long n;
};

// The worker of s_reg_match over plain texts, for callers that hold their
// strings in another form ("string" objects); the result is a new vector
// in the current frame.
s_object *reg_match_texts_worker(const reg_match_texts &patterns, const reg_match_texts &x,
                                 bool extended, long style, evaluator_record *ev);

extern "C" {
// .Call: style 0 a logical per pair, 1 the 1-based numbers of the matching
// strings, 2 the start positions then the end positions (NA without a match).
S_EXPORT s_object *s_reg_match(s_object *patterns, s_object *x, s_object *extended,
                               s_object *style);
// .Call: the 1-based indices an index sequence stands for.
S_EXPORT s_object *seq_to_numeric(s_object *seq);
// .Call: the elements of x at the indices of the sequence.
S_EXPORT s_object *seq_extract(s_object *x, s_object *seq);
}
// The number of indices of a sequence; errors for a malformed one.
long seq_count(const int32_t *seq, long n, evaluator_record *ev);
