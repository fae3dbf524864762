// The compiler of the engine's own regular expressions: the syntax tables
// the bits select, the translation of a pattern into a byte program with
// relative jumps, and the start-character map of a program.
//
// The compiler keeps, per open group, a block of five level starts: the
// program offset where the operand being built at each precedence level
// begins.  An operator applies to the operand of its own level, so a
// postfix operator inserts its jump at that level's start.  Alternation
// jumps wait in a list until the level drops below the alternation's.
#include "builtins/strings/regex_compile.h"
#include "builtins/builtins_state.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/core.h"

namespace {

// A character as a table index.
constexpr unsigned char uc(char c) { return static_cast<unsigned char>(c); }

// Meanings of a pattern character.
enum re_meaning : unsigned char {
    // No table entry holds this value; run() supplies it itself once the pattern has no characters
    // left.
    R_END,
    R_NORMAL,
    R_ANY_CHAR,
    R_QUOTE,
    R_BOL,
    R_EOL,
    R_OPTIONAL,
    R_STAR,
    R_PLUS,
    R_OR,
    R_OPEN_PAR,
    R_CLOSE_PAR,
    R_MEMORY,
    R_EXTENDED_MEMORY,
    R_OPEN_SET,
    R_BEG_BUF,
    R_END_BUF,
    R_WORD_CHAR,
    R_NOT_WORD_CHAR,
    R_WORD_BEG,
    R_WORD_END,
    R_WORD_BOUND,
    R_NOT_WORD_BOUND,
    R_NUM_MEANINGS
};

// The meanings index the precedence table, so the build must stop if the list outgrows it.
static_assert(R_NUM_MEANINGS <= sizeof builtin_regex_tables::precedence);

// 1 for the bytes of a word (letters and digits), 0 for the others.
struct word_bytes {
    // Entries must be exactly 0 or 1: the start map compares them for equality with the operand
    // byte of the class instructions, which the compiler emits as 1. Underscore and the bytes from
    // 128 up stay 0, whatever the locale.
    unsigned char table[256];
    constexpr word_bytes() : table{} {
        for (int c = 0; c < 256; c++)
            table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
};
constexpr word_bytes word_table;

// Rebuilds the tables from the current syntax bits. A character the bits leave unassigned stays
// R_NORMAL, so with S_RE_NO_BK_PARENS a plain ( opens a group and \( is a literal parenthesis.
void init_syntax_tables() {
    builtin_regex_tables &t = builtin_st().regex_tables;
    const int32_t syntax_bits = builtin_st().regex_syntax_bits;
    std::memset(t.plain, R_NORMAL, sizeof t.plain);
    std::memset(t.quoted, R_NORMAL, sizeof t.quoted);
    for (int c = '0'; c <= '9'; c++) t.quoted[c] = R_MEMORY;
    struct meaning_of {
        char c;
        unsigned char meaning;
    };
    for (meaning_of m : {meaning_of{'\\', R_QUOTE}, {'[', R_OPEN_SET}, {'^', R_BOL}, {'$', R_EOL},
                         {'.', R_ANY_CHAR}, {'*', R_STAR}})
        t.plain[uc(m.c)] = m.meaning;
    unsigned char *parens = syntax_bits & S_RE_NO_BK_PARENS ? t.plain : t.quoted;
    parens[uc('(')] = R_OPEN_PAR;
    parens[uc(')')] = R_CLOSE_PAR;
    (syntax_bits & S_RE_NO_BK_VBAR ? t.plain : t.quoted)[uc('|')] = R_OR;
    unsigned char *plus = syntax_bits & S_RE_BK_PLUS_QM ? t.quoted : t.plain;
    plus[uc('+')] = R_PLUS;
    plus[uc('?')] = R_OPTIONAL;
    if (syntax_bits & S_RE_NEWLINE_OR) t.plain[uc('\n')] = R_OR;
    if (!(syntax_bits & S_RE_NO_GNU_EXTENSIONS))
        for (meaning_of m : {meaning_of{'w', R_WORD_CHAR}, {'W', R_NOT_WORD_CHAR}, {'<', R_WORD_BEG},
                             {'>', R_WORD_END}, {'b', R_WORD_BOUND}, {'B', R_NOT_WORD_BOUND},
                             {'`', R_BEG_BUF}, {'\'', R_END_BUF}})
            t.quoted[uc(m.c)] = m.meaning;
    // This takes \v away from the vertical tab outside sets; inside a set, escaped() still reads
    // it as 11.
    if (syntax_bits & S_RE_ANSI_HEX) t.quoted[uc('v')] = R_EXTENDED_MEMORY;
    // Level 4 is shared by operands and postfix operators, so that * finds the start of the latest
    // operand. Lower levels bind more loosely, and 0 closes everything in the block.
    std::memset(t.precedence, 4, sizeof t.precedence);
    t.precedence[R_END] = 0;
    t.precedence[R_CLOSE_PAR] = 1;
    // Normally ^ at level 3 belongs to one alternative at level 2, so ^a|b means ^a or b. The
    // tight syntax swaps the levels: ^ stays outside the alternation, which then chooses between a
    // and b after it.
    bool tight = syntax_bits & S_RE_TIGHT_VBAR;
    t.precedence[R_OR] = tight ? 3 : 2;
    t.precedence[R_BOL] = t.precedence[R_EOL] = tight ? 2 : 3;
    t.built = true;
}

constexpr int MAX_LEVEL_BLOCKS = 100;  // 99 open groups plus the outermost
// Counts the alternation jumps unresolved at one time, not those of the whole pattern: a|b|c holds
// two until its end, while a closed group has given its slots back.
constexpr int MAX_PENDING_JUMPS = 100;

// Why compiling stops early; the message texts users see.
struct compile_failure {
    // Points at one of the string constants below, which outlive the exception, so
    // S_re_compile_pattern can return it to its caller.
    const char *message;
};
const char *const BADLY_PLACED = "Badly placed special character";
const char *const BAD_REGISTER = "Bad match register number";
const char *const BAD_HEX = "Bad hexadecimal number";
const char *const BAD_PAREN = "Badly placed parenthesis";
const char *const NO_MEMORY = "Out of memory";
const char *const PREMATURE = "Regular expression ends prematurely";
const char *const TOO_COMPLEX = "Regular expression too complex";

// The state of one compilation.  The code area is written back to the
// buffer on every way out, so that the caller can release it.
struct compiler {
    // Its code pointer may be stale during compilation, because reserve() can move the block; the
    // members below are authoritative until write_back().
    s_pattern_buffer *buffer;
    const unsigned char *pattern;
    long size;
    long pos = 0;
    const unsigned char *translate;
    unsigned char *code = nullptr;
    long allocated = 0;
    long used = 0;
    // Only starts[0] is set at the outset. An entry is written when the level rises to it or a
    // group opens, so none is read before it has a value.
    long starts[MAX_LEVEL_BLOCKS * 5];
    int base = 0;  // first level start of the innermost block
    int level = 0;
    long pending[MAX_PENDING_JUMPS];  // displacement positions of alternation jumps
    int npending = 0;
    // A stack with the innermost group last. Groups opened after the register numbers run out have
    // no entry, and among the open groups these are the innermost.
    int open_registers[S_RE_NREGS];
    int nopen_registers = 0;
    int next_register = 1;
    int open_groups = 0;

    void write_back() {
        buffer->code = code;
        buffer->allocated = allocated;
        buffer->used = used;
    }
    [[noreturn]] void fail(const char *message) { throw compile_failure{message}; }
    // The error raised here is not a compile_failure, so the handler in S_re_compile_pattern does
    // not write the code back for it; that has to happen first.
    [[noreturn]] void internal(int line) {
        write_back();
        re_internal_error(line, S_evaluator);
    }

    // A failed realloc leaves the old block in place, and code still points to it, so it can be
    // written back and released. After a call that grows the area, earlier pointers into it are
    // invalid.
    void reserve(long n) {
        if (used + n <= allocated) return;
        long grown = allocated + 256 + n;
        void *p = std::realloc(code, static_cast<size_t>(grown));
        if (!p) fail(NO_MEMORY);
        code = static_cast<unsigned char *>(p);
        allocated = grown;
    }
    void emit(unsigned char byte) {
        reserve(1);
        code[used++] = byte;
    }
    // The displacement at position aimed at target; jumps that the two
    // bytes cannot hold make the pattern too complex.
    void put_displacement(long position, long target) {
        // Displacements count from the byte after the two displacement bytes and are stored low
        // byte first. A jump at offset 5 back to offset 0 has position 6, so d is 0 - 8 = -8,
        // stored as 0xf8 0xff.
        long d = target - (position + 2);
        if (d < INT16_MIN || d > INT16_MAX) fail(TOO_COMPLEX);
        code[position] = static_cast<unsigned char>(d & 0xff);
        code[position + 1] = static_cast<unsigned char>((d >> 8) & 0xff);
    }
    void emit_jump(unsigned char op, long target) {
        reserve(3);
        code[used] = op;
        put_displacement(used + 1, target);
        used += 3;
    }
    // Moves the program from offset up by 3 and puts a jump there; target
    // is an offset in the program after the move.
    void insert_jump(unsigned char op, long offset, long target) {
        // Moving the operand needs no patching inside it: its jumps are relative and move along
        // with their targets. Alternation jumps still waiting must lie before offset, since their
        // positions are absolute.
        reserve(3);
        std::memmove(code + offset + 3, code + offset, static_cast<size_t>(used - offset));
        used += 3;
        code[offset] = op;
        put_displacement(offset + 1, target);
    }
    long &level_start() { return starts[base + level]; }

    int next_char() {
        // Reached when a pattern ends right after a backslash, inside a set or within a
        // hexadecimal or register escape.
        if (pos >= size) fail(PREMATURE);
        return pattern[pos++];
    }
    int translated(int c) const { return translate ? translate[c] : c; }
    // The escape rules of the hexadecimal-escape syntax for the character
    // after a backslash.
    int escaped(int c) {
        // Outside sets only characters the quoted table calls R_NORMAL get here, so with the GNU
        // extensions \b is a word boundary there and a backspace (8) only within a set.
        switch (c) {
        case 'a': case 'A': return 7;
        case 'b': case 'B': return 8;
        case 'f': case 'F': return 12;
        case 'n': case 'N': return 10;
        case 'r': case 'R': return 13;
        case 't': case 'T': return 9;
        case 'v': case 'V': return 11;
        case 'x': case 'X': {
            // re_hex_digit() gives 16 for anything but a digit, and both digits are required. \x41
            // yields 4 * 16 + 1 = 65, which is not passed through translate.
            int hi = re_hex_digit(next_char());
            int lo = re_hex_digit(next_char());
            if (hi > 15 || lo > 15) fail(BAD_HEX);
            return hi * 16 + lo;
        }
        default: return translated(c);
        }
    }
    bool misplaced() {
        // Either throws or returns true, so callers put it last in their conditions: a true result
        // sends the operator to the literal case.
        if (builtin_st().regex_syntax_bits & S_RE_CONTEXT_INDEP_OPS) fail(BADLY_PLACED);
        return true;
    }
    // Whether the pattern goes on with the alternation or group-close token.
    bool at_token(int c, int plain_bit) const {
        if (pos >= size) return false;
        if (builtin_st().regex_syntax_bits & plain_bit) return pattern[pos] == c;
        return pos + 1 < size && pattern[pos] == '\\' && pattern[pos + 1] == c;
    }

    void compile_set() {
        // The whole set is one operand, so a postfix operator after it repeats all 33 bytes: the
        // opcode and a bit for each of the 256 characters.
        level_start() = used;
        reserve(33);
        code[used] = RC_CHAR_SET;
        // This pointer stays valid to the end because nothing below reserves more space.
        unsigned char *bits = code + used + 1;
        std::memset(bits, 0, 32);
        used += 33;
        // Character 65 is bit 1 of byte 8 (65 >> 3 and 65 & 7); the start map reads the bits the
        // same way.
        auto add = [bits](int c) { bits[c >> 3] |= static_cast<unsigned char>(1 << (c & 7)); };
        int c = translated(next_char());
        bool complement = false;
        if (c == '^') {
            complement = true;
            c = translated(next_char());
        }
        // The last single character, which a following - can make the start of a range; -1 when
        // there is none, as after a finished range, so that the second - in a-c-e is a literal.
        int remembered = -1;
        bool range = false;
        // The character after a leading ^ still counts as first, so a ] there is a member: both
        // []a] and [^]a] contain or exclude it instead of ending at once.
        for (bool first = true;; first = false) {
            if (!first) c = translated(next_char());
            // Tested before the escape is decoded, so that under S_RE_ANSI_HEX an escaped ] joins
            // the set rather than closing it.
            if (c == ']' && !first) break;
            if ((builtin_st().regex_syntax_bits & S_RE_ANSI_HEX) && c == '\\') c = escaped(next_char());
            if (range) {
                // For a-c this adds 97 to 99, the start a second time. Bounds in falling order add
                // nothing beyond the start, which is already in.
                for (int k = remembered; k <= c; k++) add(k);
                range = false;
                remembered = -1;
            } else if (remembered >= 0 && c == '-') {
                range = true;
            } else {
                add(c);
                remembered = c;
            }
        }
        // The set closed right after a -, as in [a-], so the - stands for itself.
        if (range) add('-');
        if (complement)
            for (int k = 0; k < 32; k++) bits[k] = static_cast<unsigned char>(~bits[k]);
    }

    void back_reference(int reg) {
        buffer->uses_registers = 1;
        emit(RC_BACK_REFERENCE);
        emit(static_cast<unsigned char>(reg));
    }

    // Each round reads one token, moves to its precedence level, which settles the alternations
    // that end there, and then emits code. The level must be set first because the cases read and
    // write level_start().
    void run() {
        starts[0] = 0;
        bool beginning = true;
        for (;;) {
            int ch = 0;
            int op;
            if (pos >= size) {
                op = R_END;
            } else {
                ch = translated(pattern[pos++]);
                op = builtin_st().regex_tables.plain[ch];
                if (op == R_QUOTE) {
                    // The escaped character is looked up untranslated, so a table that folds case
                    // does not turn \W into \w.
                    ch = next_char();
                    op = builtin_st().regex_tables.quoted[ch];
                    if (op == R_QUOTE) internal(482);
                    if (op == R_NORMAL && (builtin_st().regex_syntax_bits & S_RE_ANSI_HEX)) ch = escaped(ch);
                }
            }
            int p = builtin_st().regex_tables.precedence[op];
            // Every level passed on the way up starts at the same offset, since the token begins
            // an operand for all of them.
            if (p > level) {
                for (int l = level + 1; l <= p; l++) starts[base + l] = used;
                level = p;
            } else if (p < level) {
                level = p;
                // A waiting jump at or after this level's start belongs to an alternation that has
                // just ended, so it now gets its target. In a|b the jump's displacement at 6 is
                // aimed at 10, just past b; the jumps of enclosing alternations lie lower and go
                // on waiting.
                while (npending > 0 && pending[npending - 1] >= level_start()) {
                    put_displacement(pending[npending - 1], used);
                    npending--;
                }
            }
            bool next_beginning = false;
            switch (op) {
            case R_END: finish(); return;
            case R_NORMAL:
            normal:
                // Each character is an operand of its own, so in ab* only b repeats.
                level_start() = used;
                emit(RC_EXACT);
                emit(static_cast<unsigned char>(ch));
                break;
            case R_ANY_CHAR: zero_width(RC_ANY_CHAR); break;
            case R_BEG_BUF: zero_width(RC_BUFFER_START); break;
            case R_END_BUF: zero_width(RC_BUFFER_END); break;
            case R_WORD_BEG: zero_width(RC_WORD_START); break;
            case R_WORD_END: zero_width(RC_WORD_END); break;
            case R_WORD_BOUND: zero_width(RC_WORD_BOUNDARY); break;
            case R_NOT_WORD_BOUND: zero_width(RC_NOT_WORD_BOUNDARY); break;
            case R_WORD_CHAR:
            case R_NOT_WORD_CHAR:
                zero_width(op == R_WORD_CHAR ? RC_SYNTAX_CLASS : RC_NOT_SYNTAX_CLASS);
                emit(1);
                break;
            case R_BOL:
                if (!beginning && misplaced()) goto normal;
                // Not an operand: a postfix operator right after it has none.
                emit(RC_LINE_START);
                level_start() = used;
                break;
            case R_EOL:
                // A $ keeps its special meaning at the end of the pattern, before an alternation
                // or before a group close. In a$b it is a literal unless misplaced() rejects it.
                if (pos < size && !at_token('|', S_RE_NO_BK_VBAR) && !at_token(')', S_RE_NO_BK_PARENS) &&
                    misplaced())
                    goto normal;
                emit(RC_LINE_END);
                break;
            case R_OPTIONAL:
                if (beginning && misplaced()) goto normal;
                // There is no operand to make optional, as in ^?, and the operator is dropped.
                if (level_start() == used) break;
                // For a? the two bytes of a move to offset 3, and the failure point is 5, just
                // behind them.
                insert_jump(RC_PUSH_FAILURE, level_start(), used + 3);
                break;
            case R_STAR:
            case R_PLUS: {
                if (beginning && misplaced()) goto normal;
                long start = level_start();
                // A loop around an empty operand would jump back without consuming anything, so
                // none is built.
                if (start == used) break;
                reserve(op == R_PLUS ? 9 : 6);
                // For a* the result is a push at 0 with failure point 8, the character at 3 and
                // the loop jump at 5 back to 0. The target used + 6 counts both jumps, the
                // inserted one and the one still to be emitted.
                insert_jump(RC_PUSH_FAILURE, start, used + 6);
                emit_jump(RC_LOOP_JUMP, start);
                // For a+ the extra jump at 0 leads to 6, past itself and the push now at 3, so the
                // first pass enters the operand without the choice of skipping it. The loop jump
                // still returns to the push, because both have moved by 3.
                if (op == R_PLUS) insert_jump(RC_PUSH_DUMMY_FAILURE, start, start + 6);
                break;
            }
            case R_OR:
                reserve(6);
                // For a|b the push goes to 0 with failure point 8, where b will begin, and the
                // jump over b sits at 5. In a|b|c the second push is inserted at 8, exactly where
                // the first one leads, so the alternatives are tried in turn.
                insert_jump(RC_PUSH_FAILURE, level_start(), used + 6);
                if (npending >= MAX_PENDING_JUMPS) fail(TOO_COMPLEX);
                reserve(3);
                code[used] = RC_JUMP;
                code[used + 1] = code[used + 2] = 0;
                // The end of the alternation is not known yet, so the position of the zero
                // displacement is kept. Setting the level start behind the jump then keeps it
                // waiting when a further alternative follows.
                pending[npending++] = used + 1;
                used += 3;
                level_start() = used;
                next_beginning = true;
                break;
            case R_OPEN_PAR:
                // Taken before the group instruction is emitted, so that a postfix operator after
                // the closing parenthesis repeats the register marks together with the contents.
                level_start() = used;
                if (next_register < S_RE_NREGS) {
                    buffer->uses_registers = 1;
                    emit(RC_GROUP_START);
                    emit(static_cast<unsigned char>(next_register));
                    open_registers[nopen_registers++] = next_register++;
                }
                open_groups++;
                // Checked before base moves, since a further block would run past the end of
                // starts.
                if (base / 5 + 1 >= MAX_LEVEL_BLOCKS) fail(TOO_COMPLEX);
                base += 5;
                level = 0;
                level_start() = used;
                next_beginning = true;
                break;
            case R_CLOSE_PAR:
                if (open_groups == 0) fail(BAD_PAREN);
                // In the outer block, level 4 still holds the start saved when the group opened,
                // which makes the whole group the operand of a following operator.
                base -= 5;
                level = 4;
                open_groups--;
                // With the count already lowered, open_groups is the depth of the group being
                // closed, counted from 0. If that is below nopen_registers the group has a
                // register; otherwise it opened without one and gets no end mark.
                if (open_groups < nopen_registers) {
                    buffer->uses_registers = 1;
                    emit(RC_GROUP_END);
                    emit(static_cast<unsigned char>(open_registers[--nopen_registers]));
                }
                break;
            case R_MEMORY:
                if (ch == '0') fail(BAD_REGISTER);
                if (ch < '1' || ch > '9') internal(584);
                back_reference(ch - '0');
                break;
            case R_EXTENDED_MEMORY: {
                int d1 = next_char(), d2 = next_char();
                if (d1 < '0' || d1 > '9' || d2 < '0' || d2 > '9') fail(BAD_REGISTER);
                int reg = (d1 - '0') + 10 * (d2 - '0');
                if (reg < 1 || reg > 9) fail(BAD_REGISTER);
                back_reference(reg);
                break;
            }
            case R_OPEN_SET: compile_set(); break;
            default: internal(709);
            }
            beginning = next_beginning;
        }
    }
    void zero_width(unsigned char op) {
        level_start() = used;
        emit(op);
    }
    void finish() {
        // This must precede the check on waiting jumps: in x|(a the outer alternation's jump is
        // still waiting at the end, and the user should get the parenthesis message, not an
        // assertion.
        if (open_groups > 0) fail(BAD_PAREN);
        if (npending > 0) {
            write_back();
            re_assertion_error(715, S_evaluator);
        }
        emit(RC_END);
    }
};

}  // namespace

const unsigned char *re_word_table() {
    return word_table.table;
}

int32_t re_syntax_bits() { return builtin_st().regex_syntax_bits; }

int32_t S_re_set_syntax(int32_t bits) {
    int32_t previous = builtin_st().regex_syntax_bits;
    builtin_st().regex_syntax_bits = bits;
    // The tables are derived from the stored bits, so they are rebuilt after the assignment.
    // Programs already compiled keep their meaning for the compiler, as the tables are read only
    // while a pattern is translated.
    init_syntax_tables();
    return previous;
}

// The result 16 lies above every digit, so callers detect a bad character with a single comparison
// against 15.
int re_hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 16;
}

void re_free_code(s_pattern_buffer *buffer) {
    std::free(buffer->code);
    // Clearing the fields makes a second call harmless and lets the next compilation allocate a
    // fresh block.
    buffer->code = nullptr;
    buffer->allocated = buffer->used = 0;
}

void re_internal_error(int line, evaluator_record *ev) {
    s_error(ev, "Internal error, file %s, line %d", "regexpr", line);
}

void re_assertion_error(int line, evaluator_record *ev) {
    s_error(ev, "Assertion is not true, file %s, line %d", "regexpr", line);
}

const char *S_re_compile_pattern(const char *pattern, long size, s_pattern_buffer *buffer) {
    if (!builtin_st().regex_tables.built) init_syntax_tables();
    compiler c;
    c.buffer = buffer;
    c.pattern = reinterpret_cast<const unsigned char *>(pattern);
    c.size = size;
    c.translate = buffer->translate;
    // A block from an earlier compilation is reused and overwritten from its start. The buffer
    // owns the block after a failure too, so it has to be released with re_free_code() either way.
    if (buffer->code && buffer->allocated > 0) {
        c.code = buffer->code;
        c.allocated = buffer->allocated;
    } else {
        c.code = static_cast<unsigned char *>(std::malloc(256));
        c.allocated = c.code ? 256 : 0;
    }
    // Reset before compiling, so that even a failed compilation does not leave a start map marked
    // valid for the previous program.
    buffer->start_map_valid = 0;
    buffer->uses_registers = 0;
    buffer->can_be_empty = 0;
    buffer->anchor = 0;
    if (!c.code) {
        c.write_back();
        return NO_MEMORY;
    }
    try {
        c.run();
    } catch (const compile_failure &f) {
        c.write_back();
        return f.message;
    }
    c.write_back();
    return nullptr;
}

// ---- start map ----------------------------------------------------------------------

namespace {

struct start_map_walk {
    const unsigned char *code;
    long used;
    unsigned char *visited;
    // 1 when the end of the program or a back reference can be reached without consuming a
    // character, 2 when only a line end can, and 0 otherwise.
    unsigned char can_be_empty = 0;
    char *map;
    evaluator_record *ev;
    unsigned steps = 0;

    // Marks position; false when it was marked before (or is outside).
    bool visit(long p) {
        // Only the starting point, jump targets and failure points are marked. That is enough to
        // stop the walk in a loop whose body consumes nothing, as in (^)*, where the loop jump
        // returns to a marked push.
        if (p < 0 || p >= used) re_internal_error(854, ev);
        if (visited[p]) return false;
        visited[p] = 1;
        return true;
    }
    // Every instruction reachable from pos; the order of the walk does not
    // change the map, so the targets of push_failure wait on a list.
    void walk(long pos) {
        const unsigned char *words = re_word_table();
        std::vector<long> later;
        later.push_back(pos);
        while (!later.empty()) {
            pos = later.back();
            later.pop_back();
            if (visit(pos)) walk_from(pos, words, later);
        }
    }
    void walk_from(long pos, const unsigned char *words, std::vector<long> &later) {
        for (;;) {
            // A long program walked once per loop of it can take a while.
            if ((++steps & 1023) == 0) check_signals(ev);
            if (pos < 0 || pos >= used) re_internal_error(854, ev);
            switch (code[pos++]) {
            case RC_END:
            case RC_BACK_REFERENCE: can_be_empty = 1; return;
            case RC_LINE_START:
            case RC_BUFFER_START:
            case RC_BUFFER_END:
            case RC_WORD_START:
            case RC_WORD_END:
            case RC_WORD_BOUNDARY:
            case RC_NOT_WORD_BOUNDARY: break;
            case RC_GROUP_START:
            case RC_GROUP_END: pos++; break;
            case RC_LINE_END:
                // The walk stops here with newline as the one character added. 2 replaces only 0,
                // while 1 overwrites 2, so the result is the same whichever path is walked first.
                map[uc('\n')] = 1;
                if (can_be_empty == 0) can_be_empty = 2;
                return;
            case RC_CHAR_SET:
                for (int c = 0; c < 256; c++)
                    if (code[pos + (c >> 3)] & (1 << (c & 7))) map[c] = 1;
                return;
            case RC_EXACT: map[code[pos]] = 1; return;
            case RC_ANY_CHAR:
                for (int c = 0; c < 256; c++)
                    if (c != '\n') map[c] = 1;
                return;
            case RC_SYNTAX_CLASS:
            case RC_NOT_SYNTAX_CLASS: {
                // pos has already moved past the opcode, so the opcode is at pos - 1 and the class
                // value at pos.
                bool same = code[pos - 1] == RC_SYNTAX_CLASS;
                for (int c = 0; c < 256; c++)
                    if ((words[c] == code[pos]) == same) map[c] = 1;
                return;
            }
            case RC_JUMP:
            case RC_LOOP_JUMP:
            case RC_UPDATE_FAILURE:
            case RC_PUSH_DUMMY_FAILURE:
                // Following the dummy push to its target skips the real push behind it, so a+b can
                // start only with a. For a*b the real push is met, and its failure point adds b.
                pos += 2 + re_displacement(code + pos);
                if (!visit(pos)) return;
                break;
            case RC_PUSH_FAILURE:
                later.push_back(pos + 2 + re_displacement(code + pos));
                pos += 2;
                break;
            default: re_internal_error(854, ev);
            }
        }
    }
};

}  // namespace

int re_start_map(const unsigned char *code, long used, long position, unsigned char *can_be_empty,
                 char *map, evaluator_record *ev) {
    unsigned char local[512];
    unsigned char *visited = local;
    if (used > 512) {
        visited = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(used)));
        // Happens before map is cleared, so on failure the caller's map and can_be_empty are
        // untouched.
        if (!visited) return 0;
    }
    std::memset(visited, 0, static_cast<size_t>(used < 512 ? 512 : used));
    std::memset(map, 0, 256);
    start_map_walk w{code, used, visited, 0, map, ev};
    struct release {
        unsigned char *p, *local;
        ~release() {
            if (p != local) std::free(p);
        }
    } guard{visited, local};
    w.walk(position);
    *can_be_empty = w.can_be_empty;
    return 1;
}

void S_re_compile_fastmap(s_pattern_buffer *buffer, evaluator_record *ev) {
    // Without storage for a map there is nothing to fill, and a valid map is kept until the next
    // compilation resets the flag.
    if (!buffer->start_map || buffer->start_map_valid) return;
    if (buffer->used <= 0) re_assertion_error(887, ev);
    unsigned char empty = 0;
    // When memory runs out the map stays marked invalid, so a later call tries again.
    if (!re_start_map(buffer->code, buffer->used, 0, &empty, buffer->start_map, ev)) return;
    buffer->can_be_empty = empty;
    // Only the very first instruction counts. In the normal syntax ^a|b starts with the push of
    // the alternation, so it is not anchored, which is right because b may match elsewhere.
    buffer->anchor = buffer->code[0] == RC_LINE_START ? 1 : buffer->code[0] == RC_BUFFER_START ? 2 : 0;
    buffer->start_map_valid = 1;
}
