// The state of one parse, private to the lexer, the parser and the parse
// input: token list, scanner and bracket state, pending comment, the input
// buffer and the parse result.  One parse_state is current at a time; an
// entry point that parses while another parse is under way (an error action
// that parses, say) installs a fresh state and puts the outer one back after.
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/parse_state.h is private to src/language/: include language/language.h"
#endif

#include "language/lexer.h"

#include <S.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct s_connection;

// Shift-JIS scanning states.
enum sjis_state : int { SJIS_NONE = 0, SJIS_LEAD = 1, SJIS_AFTER_DOUBLE = 2 };

struct lex_state {
    std::vector<token_record> tokens;  // the statement's tokens; a finished one ends with code 0
    size_t read_pos = 0;               // next record S_lex hands out
    long handed = -1;                  // index of the record S_lex handed out last
    std::deque<std::string> texts;     // token texts (stable addresses), per statement

    std::string name;                  // the name being accumulated
    std::vector<int> pushback;         // bytes to read again, last one first
    std::vector<int32_t> brackets;     // expected closers, innermost last

    int32_t last_token = 0;            // last raw code of the statement (0 at its start)
    int sjis = SJIS_NONE;              // Shift-JIS state
    int lead = 0;                      // pending lead byte
    long line_tokens = 0;              // tokens counted on the current input line
    long line = 0;                     // input line counter (from 0)
    long header_pos = -1;              // line_tokens just after a closed header, or -1
    long newline_line = -1;            // line a newline just ended (its records belong there)
    bool header_closed = false;        // set by match_bracket for lex_next_token
    std::string mismatch;              // pending bracket-mismatch message
    bool from_terminal = false;        // input is the terminal
    long mode = 0;                     // mode of the current get_token_list
    std::vector<std::string> comment;  // pending comment, one element per line
    int end_reason = 0;                // raw code that ended the last step (0, 308, 320)
};

// The parse input: where next_parse_char takes its bytes.
struct parse_input {
    s_connection *con = nullptr;       // parse connection; null reads `memory`
    bool opened_here = false;          // this parse opened the connection
    bool text_source = false;          // the source counts as a text connection
    bool line_mode = false;            // lines are collected
    std::string line;                  // current line (ends with a newline)
    size_t pos = 0;                    // next unread byte of `line`
    bool have_line = false;            // a line is current
    std::vector<std::string> collected;  // line mode: every line read
    size_t read_index = 0;             // line mode: next collected line to replay
    size_t supplied = 0;               // lines supplied as text by the caller
    std::string memory;                // in-memory source (con null): unread text
    size_t memory_pos = 0;
    bool saved_prompt = false;         // primary prompt replaced for this parse
    char old_prompt[80] = {};
    bool cleaned = false;              // parse_cleanup has run
};

struct parse_state {
    lex_state lex;
    parse_input input;
    s_object *result = nullptr;        // the parse-result slot
    const char *context = nullptr;     // builder error context text, or null
    s_object *context_object = nullptr;  // object involved in the builder's work
    long depth = 0;                    // parser nesting depth
    parse_state *outer = nullptr;      // state that was current before this one
};

// The current state; a process-wide default one when no entry point runs.
parse_state *current_parse_state();

// Installs a fresh state for the lifetime of the scope.
class parse_state_scope {
  public:
    parse_state_scope();
    ~parse_state_scope();
    parse_state_scope(const parse_state_scope &) = delete;
    parse_state_scope &operator=(const parse_state_scope &) = delete;
    parse_state *get() { return &state_; }

  private:
    parse_state state_;
};

// Reads the rest of the current input line and discards it (the lexer's
// unread bytes included); returns what was discarded.
std::string parse_discard_line(evaluator_record *ev);
// The description of the parse connection for messages, or null when it has
// none or is the standard input.
const char *parse_source_description(evaluator_record *ev);
