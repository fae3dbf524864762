// The symbolic dump format: the writer and reader of one object in the
// portable text form (Version 4, and Version 3 on request), its escaped
// text lines, number lines, the .named_I wrapper and the module state that
// dump and restore operations share.
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/dump.h is private to src/language/: include language/language.h"
#endif

#include "language/language.h"

#include <S.h>

#include "io/io.h"

#include <cstddef>
#include <cstdint>

struct evaluator_record;

// Full-precision number formats for the duration of a scope.
struct dump_precision_scope {
    explicit dump_precision_scope(bool on = true);
    ~dump_precision_scope();
    dump_precision_scope(const dump_precision_scope &) = delete;
    dump_precision_scope &operator=(const dump_precision_scope &) = delete;
    int previous;  // selection before the scope
};

// ---- number texts for machines (always the "C" numeric conventions) ----
// The precision N of a "%.Ng" format (15 when the format has none).
int format_precision(const char *format);
// printf "%.*g" of v in the "C" locale; returns the length (buf >= 32 bytes).
int c_format_g(double v, int precision, char *buf, size_t size);
