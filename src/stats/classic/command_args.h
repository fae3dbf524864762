// What the classic statistics commands share of the old-S command
// protocol: the clean-up calls, arguments looked up by name, abbreviation
// or position, the check for arguments nobody took, strings of the
// argument directory, and the command's error line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// One call of an old-S command.  open() answers the clean-up calls (1:
// print "Error in " and the name of the last regular call; 2: nothing) and
// returns false for them; for a regular call it keeps the name for the
// command's messages and empties the output line.
struct command_call {
    int32_t args = 0;                 // the argument directory
    int32_t name = 0;                 // string index of the command's name
    std::vector<int32_t> formals;     // string indices of the formal names

    bool open(const int32_t *argdir, int32_t &saved_name, std::initializer_list<const char *> names);
    // The entry of formal k (from 0), or 0 when absent, given empty or NULL.
    // partial: also a unique abbreviation, else the first unnamed argument.
    int32_t find(int k, bool partial = true);
    // The command's error line ("Error in " name ": " text); returns 3.
    int32_t fail(const std::string &text) const;
    // 0 when every argument was taken or given empty, else the error's 3.
    int32_t check_leftovers() const;
};

// The first element of a character entry (coerced, missing values refused)
// as its string index.
int32_t first_string(int32_t *entry);
// The position (from 1) of the string with this index among names by the
// rule of match_: exact, else the one entry it is a prefix of; -1 otherwise.
int32_t match_name(int32_t name, std::initializer_list<const char *> table);
// A string index for a C string.
int32_t old_s_string(const char *text);
// The values of a vector entry.
float *single_values(int32_t entry);
int32_t *integer_values(int32_t entry);
// A vector argument converted in place to mode (missing values refused);
// its number of values.
int32_t coerced_vector(int32_t entry, int32_t mode);
int32_t entry_length(int32_t entry);
// Appends entry to the result directory under name and returns it; a full
// directory is replaced by a larger copy, so result is updated.
int32_t add_component(int32_t &result, int32_t &count, int32_t entry, const char *name);
