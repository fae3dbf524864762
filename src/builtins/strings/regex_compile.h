// The engine's own regular expressions: the syntax bits and their tables,
// the pattern-buffer and registers records, the compiler of patterns into
// byte programs and the start-character map the search skips by.  The
// matcher and the entry points of S code are in regex_match.h.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/strings/regex_compile.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;

// Syntax bits: what a set bit changes.
enum : int32_t {
    S_RE_NO_BK_PARENS = 1,       // plain ( ) group, \( \) literal
    S_RE_NO_BK_VBAR = 2,         // plain | alternates, \| literal
    S_RE_BK_PLUS_QM = 4,         // \+ \? are the operators, + ? literal
    S_RE_TIGHT_VBAR = 8,         // | binds tighter than ^ and $
    S_RE_NEWLINE_OR = 16,        // a newline in the pattern alternates
    S_RE_CONTEXT_INDEP_OPS = 32, // misplaced ^ $ * + ? are errors, not literals
    S_RE_ANSI_HEX = 64,          // \a \b ... \xHH escapes and \vNN back-references
    S_RE_NO_GNU_EXTENSIONS = 128 // no \w \W \< \> \b \B \` \'
};

// Opcodes of the compiled program.  A displacement is two bytes, low first,
// signed, counted from the byte after it.
enum re_opcode : unsigned char {
    RC_END = 0,
    RC_LINE_START,
    RC_LINE_END,
    RC_CHAR_SET,  // 32 bytes: bit c % 8 of byte c / 8
    RC_EXACT,     // 1 byte
    RC_ANY_CHAR,
    RC_GROUP_START,  // register
    RC_GROUP_END,    // register
    RC_BACK_REFERENCE,  // register
    RC_JUMP,             // displacement
    RC_LOOP_JUMP,        // displacement; rewritten by the matcher
    RC_PUSH_FAILURE,     // displacement
    RC_UPDATE_FAILURE,   // displacement
    RC_PUSH_DUMMY_FAILURE,  // displacement
    RC_BUFFER_START,
    RC_BUFFER_END,
    RC_WORD_START,
    RC_WORD_END,
    RC_WORD_BOUNDARY,
    RC_NOT_WORD_BOUNDARY,
    RC_SYNTAX_CLASS,      // 1 byte: word-table value
    RC_NOT_SYNTAX_CLASS,  // 1 byte
    RC_NUMBER_OF_OPCODES
};

constexpr int S_RE_NREGS = 10;

// One compiled pattern; the caller owns the record and releases `code`
// with re_free_code.
struct s_pattern_buffer {
    unsigned char *code;      // compiled program (process heap)
    long allocated;           // bytes reserved for code
    long used;                // bytes of code in use
    char *start_map;          // 256-byte map supplied by the caller, or null
    const unsigned char *translate;  // 256-byte translation table, or null
    unsigned char start_map_valid;   // start_map is that of this program
    unsigned char can_be_empty;      // 0 no; 1 may match empty (or start unknown); 2 only at a line end
    unsigned char uses_registers;    // the program sets or reads registers
    unsigned char anchor;            // 0 none, 1 line start, 2 buffer start
};

// Register 0 is the whole match, 1 .. 9 the first nine groups; -1 when the
// register took no part.
struct s_match_registers {
    int32_t start[S_RE_NREGS];
    int32_t end[S_RE_NREGS];
};

// The 256-entry table of word characters (letters and digits are 1).
const unsigned char *re_word_table();
// The current syntax bits.
int32_t re_syntax_bits();
// Installs new bits, rebuilds the tables and returns the previous bits.
int32_t S_re_set_syntax(int32_t bits);
// Compiles size bytes of pattern; null on success, else a static message.
const char *S_re_compile_pattern(const char *pattern, long size, s_pattern_buffer *buffer);
// Computes the start map when the buffer has one that is not valid.
void S_re_compile_fastmap(s_pattern_buffer *buffer, evaluator_record *ev);
// The start map of the program from position; 0 when no work memory.
int re_start_map(const unsigned char *code, long used, long position, unsigned char *can_be_empty,
                 char *map, evaluator_record *ev);
// 0-15 for a hexadecimal digit, else 16.
int re_hex_digit(int c);
// Releases the code area of a buffer and clears its code fields.
void re_free_code(s_pattern_buffer *buffer);
// Reads the signed displacement at p.
inline int re_displacement(const unsigned char *p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
// The internal checks of the module raise these S errors.
[[noreturn]] void re_internal_error(int line, evaluator_record *ev);
[[noreturn]] void re_assertion_error(int line, evaluator_record *ev);
