// Run-time line output and the error exit of compiled code: ptline_ writes
// one text as one line to a descriptor, zzabt_ ends the running routine with
// an S error.  An error of compiled code is an "Error: " line on unit 2
// followed by zzabt_, or rtl_abort, which makes the line the message.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
// 1 while the first routine of an old-S call or a clean-up call runs.
extern S_EXPORT int32_t in_old_s_call;

S_EXPORT void ptline_(const int32_t *unit, const char *text, const int32_t *n, size_t text_len);
[[noreturn]] S_EXPORT void zzabt_();
}

// ptline_ of n characters of text on a unit.
void rtl_line(int32_t unit, const char *text, long n);
// The run-time error path: an S error whose message is the line (its
// "Error: " and trailing blanks removed), as zzabt_ raises it.
[[noreturn]] void rtl_abort(const char *line);
