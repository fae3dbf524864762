// The language state: the mutable state of src/language/ that belongs to
// one engine, reached through language_st().  Every field carries its initial value;
// drop_language_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/language_state.h is private to src/language/: include language/language.h"
#endif

#include "language/language.h"

#include "core/evaluator.h"
#include "language/dump.h"
#include "language/parse_state.h"

#include <clocale>
#include <string>
#include <vector>

struct S_newio_stream;

// The deparser's indentation strings and their columns.  A string that
// starts with a tab is written as one tab and counts 8 columns.
struct indent_table {
    std::vector<std::string> strings{"  "};  // never empty
    std::vector<long> widths{2};             // columns of each string
    bool builtin = true;                     // the table of one string of two blanks
};

// One deparse in progress; a nested deparse saves it and starts afresh.
struct deparse_state {
    bool in_progress = false;          // a deparse is under way
    S_newio_stream *stream = nullptr;  // null: lines collect in text
    std::string text;                  // buffered output (stream: the current line)
    long page_width = 80;              // W
    long break_column = 78;            // B = W - last indentation width
    long column = 0, level = 0, brackets = 0;  // where the output stands
    char last = '\n';                          // the last byte written
    indent_table indent;                       // the indentation in force
    long limit = 0;            // element limit, 0 none
    long internal_index = 0;   // of the S_deparse call in progress
    evaluator_record *ev = nullptr;    // the evaluator of the deparse
};

struct language_state {
    language_state() = default;
    language_state(const language_state &) = delete;
    language_state &operator=(const language_state &) = delete;
    ~language_state();

    // ---- builders.cc
    s_object *internal_template = nullptr;  // .Internal(<slot>, "call_S_Version2"), permanent

    // ---- deparse.cc
    deparse_state deparse;  // the deparse in progress

    // ---- dump.cc
    dump_state dump{nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, -1, 0, 0, 0, nullptr, nullptr, 0, {},
                    {}};  // the dump or restore under way

    // ---- lexer.cc
    locale_t c_numeric = nullptr;  // the "C" locale numbers are read in, made on first use

    // ---- parse.cc
    parse_state default_parse;                  // used when no entry point runs
    parse_state *current_parse = &default_parse;  // the innermost parse under way

    // ---- quoting.cc
    long saved_dp_limit = 0;  // the element limit short_dp replaced

    // ---- token_classes.cc
};

KELB_STATE_ACCESSOR(language_state, language, language_st)

