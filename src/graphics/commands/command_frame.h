// The frame every old-S graphics command shares: the clean-up calls, the
// lookup of arguments by exact name, abbreviation or position, the PAR
// protocol, the check for arguments nobody took, the command's error and
// warning lines, and the result directory with chaining to the next command.
#pragma once
#ifndef KELB_IN_GRAPHICS_COMMANDS
#error "graphics/commands/command_frame.h is private to src/graphics/commands/: include graphics/commands/commands.h"
#endif

#include "stats/classic/classic.h"  // entry_length

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

enum class lookup { exact, partial };  // partial: also an abbreviation, else the next unnamed argument

// One regular call of a command.  Invariant: while `par` is set and not
// handed on to a chained command, the graphical parameters it holds are put
// back exactly once, by finish(), fail() or, when an S error unwinds the
// command, by the destructor; so the clean-up call finds the block as it was.
class command_frame {
public:
    int32_t args = 0;                // the argument directory
    int32_t name = 0;                // string index of the command's name

    // Answers the clean-up calls (code 1: the line "Error in " and the name
    // of the last regular call; code 2: nothing) by returning false; for a
    // regular call keeps the name in `saved` and empties the message line.
    bool open(const int32_t *code, int32_t &saved, std::initializer_list<const char *> keywords);
    ~command_frame();
    command_frame() = default;
    command_frame(const command_frame &) = delete;
    command_frame &operator=(const command_frame &) = delete;

    // The entry of the argument, marked taken; 0 when absent (not given,
    // given empty or NULL).
    int32_t find(const char *argument, lookup how);
    // The name of the structure an argument entry designates, or the empty name.
    int32_t structure_name(int32_t entry) const;
    // Looked up exactly: PAR handed on by the previous command of a chain;
    // absent, the graphical parameters among the arguments are set now and
    // their old values kept to put back.
    void take_par();
    // 0 when every argument was taken (or given empty and unnamed); else the
    // command's error line has been printed and the answer is 3.
    int32_t check_leftovers() { return check_leftovers_of(args); }
    // The same check over another directory (a list of parameters).
    int32_t check_leftovers_of(int32_t directory);
    // The line "Error in " name ": " text; parameters put back; returns 3.
    int32_t fail(std::string_view text);
    // The line "Warning in " name ": " text; the command carries on.
    void warn(std::string_view text) const;

    // ---- the result ----
    void add(int32_t entry, const char *component);
    void add_untaken();
    // For routines that append to the result themselves (zzrtrn_ form).
    int32_t *result_slot() { return &result_; }
    int32_t *count_slot() { return &count_; }              // every argument not taken, under its own name
    // Code 31 naming the next command.
    void chain(const char *next);
    // PAR as a component, so that the chain's last command puts it back.
    void hand_on_par();
    // Puts the parameters back unless they were handed on; a single
    // component of a plain result loses its name; returns the result (0
    // when there is nothing to return and no chain).
    int32_t finish();

private:
    std::vector<int32_t> keywords_;  // string indices of the names taking part in abbreviation
    int32_t par_ = 0;                // the PAR entry, or 0
    bool handed_on_ = false;         // PAR went into a chained result
    int32_t result_ = 0, count_ = 0, empty_ = 0;
    void restore();
};

// A scoped change of one word of the graphical parameter block: the old
// value is back when the scope ends, however it ends.
class bgrp_word_guard {
public:
    bgrp_word_guard(int word, float value);
    ~bgrp_word_guard();
    bgrp_word_guard(const bgrp_word_guard &) = delete;
    bgrp_word_guard &operator=(const bgrp_word_guard &) = delete;

private:
    int word_;
    float old_;
};

// The letter of an axis type word (xaxt, yaxt): its low eight bits.
char axis_letter(int word);
// Whether the side of that axis is logarithmic: data there are transformed.
inline bool logarithmic(int word) { return axis_letter(word) == 'l'; }

// The values of a vector entry.
float *real_values(int32_t entry);
// The entry coerced in place (NA allowed or not); returns it.  An entry the
// running command looked up by name is named in the messages of a mode it
// cannot take and of a refused NA.
int32_t coerced(int32_t entry, int32_t mode, bool na_ok);
// The first string of a character entry (coerced, NA refused).
const char *first_string_of(int32_t entry);
