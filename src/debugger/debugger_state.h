// The inspection debugger's state: the command loop's record of the current
// stop and its counters, the scanner's input, and the marks and loop
// tables, reached through debugger_st().  Every field carries its initial
// value; drop_debugger_state gives the record back (the next use makes it
// anew).  The tables hold only what the current inspection made:
// S_dbg_init empties them when an inspection starts and when it ends.
#pragma once
#ifndef KELB_IN_DEBUGGER
#error "debugger/debugger_state.h is private to src/debugger/: include debugger/debugger.h"
#endif

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "debugger/debugger.h"

// One marked location: a function and the expression index within it.
struct dbg_mark {
    int32_t mark_no = 0;              // from 1, in order of creation
    struct dbg_function *fun = nullptr;  // the function's record
    int h = 0;                        // hash bucket of the function
    std::vector<int32_t> index;       // the expression index
    int32_t sum = 0;                  // sum of the index values, wrapping
};

// A function with at least one mark.
struct dbg_function {
    std::string fname;
    std::list<dbg_mark *> marks;  // its marks, newest first
};

// How deeply one function call is nested in loops.
struct dbg_loop {
    std::string fname;
    int32_t nframe = 0;
    int32_t depth = 0;
};

struct debugger_state {
    // ---- the current stop and the counters (command_loop.cc) ----
    int32_t what = 0;                   // stop kind of the current stop
    std::string fname;                  // function stopped in
    int32_t nframe = 0;                 // its frame number
    const int32_t *index = nullptr;     // expression index (the caller's)
    int32_t index_len = 0;              // its length
    bool resume = false;                // an instruction resumed evaluation
    bool instruction_set = false;       // the instruction slot holds a word
    std::string instruction;            // the word for the S side
    int32_t number = 0;                 // count of up/down, or the echo flag
    bool number_set = false;            // the number slot was written
    std::vector<std::string> words{"<no args>"};  // words for the S side
    int32_t step_counter = 0;           // stops still to count by step
    int32_t go_frame = 0;               // frame the counters count in
    int32_t do_counter = 0;             // expressions still to do
    int32_t do_ix_len = 0;              // index length when do was given
    int32_t complete_loop_ctr = 0;      // loop depth to complete
    bool complete_fun_flag = false;     // complete the function
    bool echo_on = false;               // option echo
    bool marks_hard = true;             // option marks: hard or soft
    int eof_in_a_row = 0;               // ends of input met at the prompt
    int32_t watched = 0;                // the S side's tracks and enter in force

    // ---- the scanner (scanner.cc) ----
    const char *line = nullptr;   // the rest of the line being scanned
    std::string pushed_back;      // characters given back, last first
    bool at_end = false;          // the line's zero byte has been read
    bool in_quoted = false;       // inside a quoted name
    std::string quoted;           // the quoted name so far
    int last_token = 0;           // code of the last token scanned
    long token_number = 0;        // value of an integer or keyword token
    std::string token_text;       // text of a name or stray character

    // ---- the marks table (marks.cc) ----
    std::array<std::list<dbg_function>, 256> marks_htbl;  // new records first
    std::list<dbg_mark> mark_chain;     // every mark, in order of creation
    int32_t nmarks = 0;
    int32_t last_new_mark_no = 0;       // not reused until a reset
    std::list<dbg_mark>::iterator walk = mark_chain.end();  // get_marks cursor
    bool walk_started = false;

    // ---- the loop table (marks.cc) ----
    std::array<std::list<dbg_loop>, 256> loops_htbl;  // new records first
};

KELB_STATE_ACCESSOR(debugger_state, debugger, debugger_st)
