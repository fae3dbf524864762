// The built-in routines' state: the mutable state of src/builtins/ that belongs to
// one engine, reached through builtin_st().  Every field carries its initial value;
// drop_builtins_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/builtins_state.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include "builtins/strings/regex_compile.h"
#include "core/evaluator.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>

struct s_object;
struct s_connection;
struct hash_entry;
struct class_record;

// The byte tables of the regular-expression syntax in force.
struct builtin_regex_tables {
    unsigned char plain[256] = {};       // meaning of each byte unquoted
    unsigned char quoted[256] = {};      // meaning of each byte after a backslash
    unsigned char precedence[32] = {};   // precedence of each meaning
    bool built = false;
};

struct builtin_state {
    // ---- arraysub.cc
    int arr_index_shortcut = 1;           // odometer of up to five dimensions in fixed scratch
    s_object *shared_linear = nullptr;    // linear vector of all-single subscripts (constant frame)
    bool shared_linear_busy = false;      // a record holds shared_linear

    // ---- catpaste.cc
    s_connection *cat_connection = nullptr;  // the connection the running cat() opened

    // ---- components.cc

    // ---- files.cc
    char *pathel_position = nullptr;      // the path splitter's place in its text
    bool pathel_done = true;              // the splitter has given its last element
    std::string session_temp;             // the session's temporary directory, once made
    unsigned long mktemp_serial = 0;      // added to the seed of each S_mktempx name
    std::unique_ptr<std::random_device> temp_source;  // tempfile()'s letters, made on first use

    // ---- match.cc
    hash_entry *last_found = nullptr;     // entry of the last successful hash lookup

    // ---- regex_compile.cc: the syntax in force and its tables, built on first use
    int32_t regex_syntax_bits = 0;             // S_RE_* bits of re_set_syntax
    builtin_regex_tables regex_tables;         // the byte tables of that syntax

    // ---- regex_match.cc: the pattern of S_re_comp, used by S_re_exec
    s_pattern_buffer remembered{};             // owns its code and start map
    bool remembered_compiled = false;

    // ---- rep_bind.cc
    int rcbind_zero_dim_ok = 1;           // 0 both extents > 0, 1 unless both 0, else always

    // ---- sort.cc
    uint32_t repivot_state = 2463534242u; // private generator of the re-pivot

    // ---- string_class.cc: the slot positions of the class as last seen;
    // looked up again when the class record or its slot names change
    class_record *string_class_seen = nullptr;
    s_object *string_slot_names_seen = nullptr;
    long string_slot_position[4] = {};         // offsets, text, stringTable, levelsTable

    // ---- structure.cc
    s_object *factor_class = nullptr;     // c("factor"), permanent
    s_object *ordered_factor_class = nullptr;  // c("ordered", "factor"), permanent

    // ---- subindex.cc
    int int_index_shortcut = 1;           // integer subscripts without a copy
    void *reg_match_entry = nullptr;      // s_reg_match, once found in the load table

    // ---- temp_names.cc
    std::string mktemp_buffer;            // the last result of mktempx
    char mktemp_letters[5] = "AAAA";      // the counter of mktempx

    // ---- type_tests.cc
    int32_t complex_warn = 1;             // warn when complex parts are dropped

    builtin_state() = default;
    builtin_state(const builtin_state &) = delete;
    builtin_state &operator=(const builtin_state &) = delete;
    ~builtin_state();
};

KELB_STATE_ACCESSOR(builtin_state, builtins, builtin_st)
