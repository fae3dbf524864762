// The matcher of the engine's own regular expressions: one match at a
// position with backtracking over a bounded failure stack, the search that
// skips positions by the start map, and the entry points of S code.
//
// The subject is string1 followed by string2; a position counts from the
// start of string1, and the characters either side of a position are read
// across the seam.  Register ends are not restored on backtracking.
//
// Without back-references, what follows a push_failure or an
// update_failure at a given position depends on nothing else (registers
// only record), so a search remembers those (instruction, position) pairs
// and never explores one twice: 'a*b' over a long run of a is linear.
#include "builtins/strings/regex_match.h"
#include "builtins/builtins_state.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/core.h"
#include "storage/storage.h"

namespace {

// The bit pattern of a missing value as a signed 32-bit integer, the form stored in the integer
// results below.
constexpr int32_t NA_INT = static_cast<int32_t>(na_pattern);

// A place to resume after a failure: the text position to go back to and the instruction to run
// there.
struct failure_entry {
    int32_t position;  // -1 for a dummy entry
    long resume;       // program offset
};

// The failure stack: local entries first, moved once to the heap.
struct failure_stack {
    // While the stack is small, entries points into the object itself, so the object has to stay
    // where it is built and must not be copied.
    failure_entry local[RE_LOCAL_FAILURES];
    failure_entry *entries = local;
    int capacity = RE_LOCAL_FAILURES;
    int count = 0;
    ~failure_stack() {
        if (entries != local) std::free(entries);
    }
    // Returns false when the heap area is full or cannot be had; match_at turns that into -2.
    // There is one move from local to heap, so entries != local at a full stack means that no
    // larger area is left.
    bool push(int32_t position, long resume) {
        if (count == capacity) {
            if (entries != local) return false;
            void *p = std::malloc(sizeof(failure_entry) * RE_HEAP_FAILURES);
            if (!p) return false;
            std::memcpy(p, local, sizeof local);
            entries = static_cast<failure_entry *>(p);
            capacity = RE_HEAP_FAILURES;
        }
        entries[count++] = {position, resume};
        return true;
    }
};

// The length of the instruction at pc.
long instruction_size(unsigned char op) {
    // Sizes include the opcode byte: a set is 1 + 32, a jump 1 + 2. An opcode with operands that
    // is not listed here falls to 1, and each walk over the program would then read its operands
    // as instructions.
    switch (op) {
    case RC_CHAR_SET: return 33;
    case RC_EXACT:
    case RC_GROUP_START:
    case RC_GROUP_END:
    case RC_BACK_REFERENCE:
    case RC_SYNTAX_CLASS:
    case RC_NOT_SYNTAX_CLASS: return 2;
    case RC_JUMP:
    case RC_LOOP_JUMP:
    case RC_PUSH_FAILURE:
    case RC_UPDATE_FAILURE:
    case RC_PUSH_DUMMY_FAILURE: return 3;
    default: return 1;
    }
}

// Whether the program reads a group's text again; then the pairs above do
// not tell the whole state.
bool has_back_reference(const unsigned char *code, long used) {
    // The walk goes by whole instructions because an operand can equal an opcode: RC_EXACT
    // followed by the character 8 holds the same byte value as RC_BACK_REFERENCE.
    for (long pc = 0; pc < used; pc += instruction_size(code[pc]))
        if (code[pc] == RC_BACK_REFERENCE) return true;
    return false;
}

// The (instruction, position) pairs a search has explored: a hash table,
// local while small; past HASH_LIMIT pairs a bitmap of every backtracking
// instruction at every position, unless that would pass BITMAP_LIMIT bits,
// when no more pairs are added (forgetting one only costs time).
class explored_states {
  public:
    // The program is kept by pointer, so it has to stay at the same address during the search.
    // Rewriting a loop jump in place is allowed, since the old and new instructions are all three
    // bytes long.
    explored_states(const unsigned char *code, long used, int total) : code_(code), used_(used), total_(total) {}
    // Marks the pair; true when it was marked before.
    bool seen(long pc, int32_t position) {
        if (!started_) start();  // most searches of short strings never come here
        if (!on_) return false;
        // A non-empty bits_ means that the bitmap has taken over from the hash table. Each row has
        // total + 1 bits because the position after the last character counts too: with total 10,
        // row 2 and position 3 give bit 2 * 11 + 3 = 25.
        if (!bits_.empty()) {
            uint64_t bit = static_cast<uint64_t>(point_[pc]) * (total_ + 1) + position;
            uint64_t &word = bits_[bit >> 6], mask = uint64_t{1} << (bit & 63);
            bool was = word & mask;
            word |= mask;
            return was;
        }
        // Offset in the high half, position in the low half. Positions are not negative here, so a
        // key cannot equal EMPTY.
        uint64_t key = static_cast<uint64_t>(pc) << 32 | static_cast<uint32_t>(position);
        uint64_t *slots = heap_.empty() ? local_ : heap_.data();
        size_t mask = capacity() - 1;
        // Linear probing ends because the table keeps free slots: it grows once more than half
        // full, and after a failed growth full_ stops further insertions.
        for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (slots[i] == key) return true;
            if (slots[i] == EMPTY) {
                // Reporting an unrecorded pair as new is correct, as the matcher then just
                // explores it again.
                if (full_) return false;
                slots[i] = key;
                try {
                    // Capacity goes 64, 256, 1024, 4096, 16384, 65536. At 32768 pairs the last of
                    // these is exactly half full, and the switch to the bitmap is tried instead of
                    // another growth.
                    if (++count_ >= HASH_LIMIT) to_bitmap();
                    else if (count_ * 2 > capacity()) grow(capacity() * 4);
                } catch (const std::bad_alloc &) {
                    full_ = true;  // each step leaves the table whole when memory runs out
                }
                return false;
            }
        }
    }

  private:
    static constexpr uint64_t EMPTY = ~uint64_t{0};
    static constexpr size_t LOCAL = 64;
    static constexpr size_t HASH_LIMIT = size_t{1} << 15;
    static constexpr uint64_t BITMAP_LIMIT = uint64_t{1} << 28;
    // Runs at the first backtracking instruction of a search. With a back-reference in the program
    // on_ stays false and seen answers false for each pair. Filling with 0xff bytes makes each
    // local slot equal EMPTY.
    void start() {
        started_ = true;
        on_ = !has_back_reference(code_, used_);
        std::memset(local_, 0xff, sizeof local_);
    }
    static size_t hash(uint64_t k) { return static_cast<size_t>((k * 0x9e3779b97f4a7c15u) >> 20); }
    size_t capacity() const { return heap_.empty() ? LOCAL : heap_.size(); }
    // Copies the used slots of whichever table is current, because both callers overwrite or clear
    // that table before putting the keys back.
    std::vector<uint64_t> keys() {
        std::vector<uint64_t> out;
        for (uint64_t k : heap_.empty() ? std::vector<uint64_t>(local_, local_ + LOCAL) : heap_)
            if (k != EMPTY) out.push_back(k);
        return out;
    }
    // The number of slots has to be a power of two, since slots - 1 serves as the index mask. The
    // keys are distinct already, so reinsertion looks for a free slot without comparing.
    void grow(size_t slots) {
        std::vector<uint64_t> old = keys();
        heap_.assign(slots, EMPTY);
        size_t mask = slots - 1;
        for (uint64_t k : old) {
            size_t i = hash(k) & mask;
            while (heap_[i] != EMPTY) i = (i + 1) & mask;
            heap_[i] = k;
        }
    }
    void to_bitmap() {
        // Built in a local vector first: if memory runs out before bits_ is filled, bits_ stays
        // empty and seen goes on using the hash table.
        std::vector<int32_t> point(static_cast<size_t>(used_), -1);
        int32_t points = 0;
        // Loop jumps get a row as well because the matcher may turn one into an update_failure
        // later in the same search, after the rows have been numbered.
        for (long pc = 0; pc < used_; pc += instruction_size(code_[pc]))
            if (code_[pc] == RC_PUSH_FAILURE || code_[pc] == RC_UPDATE_FAILURE || code_[pc] == RC_LOOP_JUMP)
                point[pc] = points++;
        uint64_t nbits = static_cast<uint64_t>(points) * (total_ + 1);
        // The limit of 2^28 bits is 32 MiB. Past it the table is doubled once, which shortens the
        // probes, and then takes no more pairs.
        if (nbits > BITMAP_LIMIT) {
            full_ = true;  // the table keeps what it has
            grow(capacity() * 2);
            return;
        }
        std::vector<uint64_t> old = keys();
        point_ = std::move(point);
        bits_.assign((nbits + 63) / 64, 0);
        heap_.clear();
        heap_.shrink_to_fit();
        // bits_ is non-empty by now, so these calls take the bitmap branch of seen and do not come
        // back here.
        for (uint64_t k : old) seen(static_cast<long>(k >> 32), static_cast<int32_t>(k & 0xffffffffu));
    }
    bool started_ = false;
    bool on_ = false;
    bool full_ = false;
    const unsigned char *code_;
    long used_;
    int total_;
    size_t count_ = 0;
    uint64_t local_[LOCAL];
    std::vector<uint64_t> heap_;
    std::vector<int32_t> point_;  // per program byte: the instruction's row of the bitmap
    std::vector<uint64_t> bits_;
};

// What one search carries from position to position: the backtracks it
// may still make, the pairs it has explored, and the steps since it last
// looked for an interrupt.
struct search_state {
    // Shared by all the starting positions of a search, so the total work is bounded and not just
    // that of one attempt.
    long budget;
    explored_states explored;
    unsigned steps = 0;
    evaluator_record *ev;
    search_state(const s_pattern_buffer *b, int total, long budget_, evaluator_record *ev_)
        : budget(budget_), explored(b->code, b->used, total), ev(ev_) {}
    // A pending interrupt stops the search with the normal S error.
    void tick() {
        // Looks for a signal once in 1024 steps, to keep the cost of the check out of the matching
        // loop.
        if ((++steps & 1023) == 0) check_signals(ev);
    }
};

// The two strings read as one. With size1 = 3, position 2 is s1[2] and position 3 is s2[0]. at
// needs 0 <= p < total, and its callers test the ends first.
struct subject {
    const unsigned char *s1, *s2;
    int size1, total;
    unsigned char at(int p) const { return p < size1 ? s1[p] : s2[p - size1]; }
};

// The one-byte tests that consume no text. rewrite_loop_jump steps over them to find the first
// instruction of a loop body that takes a character.
bool zero_width_op(unsigned char op) {
    switch (op) {
    case RC_LINE_START:
    case RC_LINE_END:
    case RC_BUFFER_START:
    case RC_BUFFER_END:
    case RC_WORD_START:
    case RC_WORD_END:
    case RC_WORD_BOUNDARY:
    case RC_NOT_WORD_BOUNDARY: return true;
    default: return false;
    }
}

// Rewrites the loop_jump at lj: when the loop body is straight-line and
// cannot begin what follows the loop, it moves its one backtrack point
// along (update_failure); otherwise it jumps back to its push_failure.
void rewrite_loop_jump(unsigned char *code, long used, long lj, evaluator_record *ev) {
    // The displacement counts from the byte after the three-byte instruction, and has to lead back
    // to the push_failure that opens the loop.
    long target = lj + 3 + re_displacement(code + lj + 1);
    if (target < 0 || target >= used || code[target] != RC_PUSH_FAILURE)
        re_assertion_error(1118, ev);
    long body = target + 3, after = lj + 3;
    char map[256];
    unsigned char empty = 0;
    bool passed = false;
    // map marks the characters that can begin what follows the loop. When it cannot be computed
    // passed stays false, and the plain jump is used, which needs no such proof.
    if (re_start_map(code, used, after, &empty, map, ev)) {
        long p = body;
        while (p < lj && (zero_width_op(code[p]) || code[p] == RC_GROUP_START || code[p] == RC_GROUP_END))
            p += zero_width_op(code[p]) ? 1 : 2;
        bool first_ok = false;
        // No character that the body can start with may be in map. In 'a*b' the map holds b and
        // the body starts with a, so the loop qualifies; in 'a*ab' the map holds a, and giving
        // back an a may be needed. A body starting with any other instruction, such as a jump or a
        // back-reference, does not qualify.
        if (p < lj) switch (code[p]) {
            case RC_CHAR_SET: {
                first_ok = true;
                for (int c = 0; c < 256 && first_ok; c++)
                    if ((code[p + 1 + (c >> 3)] & (1 << (c & 7))) && map[c]) first_ok = false;
                p += 33;
                break;
            }
            case RC_EXACT:
                first_ok = !map[code[p + 1]];
                p += 2;
                break;
            case RC_ANY_CHAR:
                first_ok = true;
                for (int c = 0; c < 256 && first_ok; c++)
                    if (c != '\n' && map[c]) first_ok = false;
                p += 1;
                break;
            default: break;
            }
        if (first_ok) {
            passed = true;
            // The rest of the body must not branch. update_failure overwrites the newest stack
            // entry, and an entry pushed inside the body would lie above the loop's own.
            while (passed && p < lj) {
                unsigned char op = code[p];
                switch (op) {
                case RC_END: re_internal_error(1172, ev);
                case RC_CHAR_SET: p += 33; break;
                case RC_EXACT:
                case RC_GROUP_START:
                case RC_GROUP_END:
                case RC_BACK_REFERENCE:
                case RC_SYNTAX_CLASS:
                case RC_NOT_SYNTAX_CLASS: p += 2; break;
                case RC_JUMP:
                case RC_LOOP_JUMP:
                case RC_PUSH_FAILURE:
                case RC_UPDATE_FAILURE:
                case RC_PUSH_DUMMY_FAILURE: passed = false; break;
                default:
                    if (op >= RC_NUMBER_OF_OPCODES)
                        s_warning(ev, "regexpr: processing star_jump: unknown op %d\n", op);
                    p++;
                }
            }
            // The walk has to land exactly on the loop_jump.
            if (p != lj) passed = false;
        }
    }
    if (passed) {
        // Three more than the old displacement, so the jump lands after the push_failure and no
        // second entry is pushed. With push_failure at 0, exact at 3 and loop_jump at 5, the
        // displacement goes from -8 (to 0) to -5 (to 3).
        int d = re_displacement(code + lj + 1) + 3;
        code[lj] = RC_UPDATE_FAILURE;
        code[lj + 1] = static_cast<unsigned char>(d & 0xff);
        code[lj + 2] = static_cast<unsigned char>((d >> 8) & 0xff);
    } else {
        // The displacement stays as it is, so each pass returns to the push_failure and adds an
        // entry.
        code[lj] = RC_JUMP;
    }
}

// The match at pos.
int match_at(s_pattern_buffer *b, const subject &s, int pos, s_match_registers *regs, int mstop,
             search_state &search) {
    evaluator_record *ev = search.ev;
    unsigned char *code = b->code;
    long used = b->used;
    const unsigned char *tr = b->translate;
    const unsigned char *words = re_word_table();
    // Consuming instructions compare translated characters; the line and word boundary tests read
    // the text untranslated.
    auto get = [&](int p) -> unsigned char { return tr ? tr[s.at(p)] : s.at(p); };
    auto word_at = [&](int p) { return words[s.at(p)] == 1; };
    int32_t reg_start[S_RE_NREGS], reg_end[S_RE_NREGS];
    for (int r = 0; r < S_RE_NREGS; r++) reg_start[r] = reg_end[r] = -1;
    failure_stack stack;
    int text = pos;
    long pc = 0;
    for (;;) {
        search.tick();
        if (pc < 0 || pc >= used) re_internal_error(1335, ev);
        bool ok = true;
        unsigned char op = code[pc++];
        switch (op) {
        case RC_END: {
            if (regs) {
                regs->start[0] = pos;
                regs->end[0] = text;
                for (int r = 1; r < S_RE_NREGS; r++) {
                    // A group counts as set once its end has been passed. One that was opened but
                    // not closed is reported as -1.
                    bool set = b->uses_registers && reg_end[r] >= 0;
                    regs->start[r] = set ? reg_start[r] : -1;
                    regs->end[r] = set ? reg_end[r] : -1;
                }
            }
            return text - pos;
        }
        // Tests the character before text, not whether text is where the attempt began, so a
        // search that starts in the middle of a line does not match ^ there.
        case RC_LINE_START: ok = text == 0 || s.at(text - 1) == '\n'; break;
        case RC_LINE_END: ok = text == s.total || s.at(text) == '\n'; break;
        case RC_CHAR_SET:
            if (text >= mstop) {
                ok = false;
            } else {
                unsigned char c = get(text++);
                ok = code[pc + (c >> 3)] & (1 << (c & 7));
            }
            pc += 32;
            break;
        case RC_EXACT:
            // text may have moved past a character that did not match. That does no harm, as a
            // failure reloads both text and pc from the stack.
            ok = text < mstop && get(text++) == code[pc];
            pc++;
            break;
        case RC_ANY_CHAR: ok = text < mstop && get(text++) != '\n'; break;
        case RC_GROUP_START:
        case RC_GROUP_END: {
            int r = code[pc++];
            if (r >= S_RE_NREGS) re_internal_error(1335, ev);
            (op == RC_GROUP_START ? reg_start : reg_end)[r] = text;
            break;
        }
        case RC_BACK_REFERENCE: {
            int r = code[pc++];
            if (r >= S_RE_NREGS) re_internal_error(1335, ev);
            // A reference to a group that has not taken part fails, while a reference to a group
            // that matched the empty string succeeds and consumes nothing.
            if (reg_end[r] < 0 || reg_start[r] < 0) {
                ok = false;
                break;
            }
            for (int k = reg_start[r]; k < reg_end[r] && ok; k++)
                ok = text < mstop && get(k) == get(text++);
            break;
        }
        // pc stands on the displacement here, so 2 steps over it to the byte it counts from. The
        // other jumps do the same.
        case RC_JUMP: pc += 2 + re_displacement(code + pc); break;
        case RC_PUSH_FAILURE:
            // Explored before and failed, or a loop back to itself that
            // consumed nothing: either way nothing new lies ahead.
            if (search.explored.seen(pc - 1, text)) {
                ok = false;
                break;
            }
            // Saves the alternative, then goes on with the next instruction, so the fall-through
            // path is tried first.
            if (!stack.push(text, pc + 2 + re_displacement(code + pc))) return -2;
            pc += 2;
            break;
        case RC_UPDATE_FAILURE:
            if (stack.count == 0) re_internal_error(1335, ev);
            // The newest entry is the loop's own and would resume here;
            // explored before, the loop and its entry have failed.
            if (search.explored.seen(pc - 1, text)) {
                stack.count--;
                ok = false;
                break;
            }
            // Moves the loop's entry forward instead of adding one. For 'a*b' on "aaab" the single
            // entry goes from position 0 to 1, 2 and 3; there a fails, the entry resumes after the
            // loop at 3, and b completes a match of length 4.
            stack.entries[stack.count - 1].position = text;
            pc += 2 + re_displacement(code + pc);
            break;
        case RC_PUSH_DUMMY_FAILURE: {
            // Enters a loop past its push_failure, so that the first pass of the body cannot be
            // skipped. The dummy carries that push_failure's resume address and gives
            // update_failure an entry to fill in. If the first pass fails, the dummy is dropped
            // like any entry with a negative position.
            long next = pc + 2;
            if (next + 3 > used || code[next] != RC_PUSH_FAILURE) re_assertion_error(1251, ev);
            if (!stack.push(-1, next + 3 + re_displacement(code + next + 1))) return -2;
            pc += 2 + re_displacement(code + pc);
            break;
        }
        case RC_BUFFER_START: ok = text == 0; break;
        case RC_BUFFER_END: ok = text == s.total; break;
        case RC_WORD_START:
            ok = text < s.total && word_at(text) && (text == 0 || !word_at(text - 1));
            break;
        case RC_WORD_END:
            ok = text > 0 && word_at(text - 1) && (text == s.total || !word_at(text));
            break;
        case RC_WORD_BOUNDARY:
            // Both ends of the subject count as boundaries whatever character stands there, and
            // the opposite test below fails at both.
            ok = text == 0 || text == s.total || word_at(text - 1) != word_at(text);
            break;
        case RC_NOT_WORD_BOUNDARY:
            ok = text != 0 && text != s.total && word_at(text - 1) == word_at(text);
            break;
        case RC_SYNTAX_CLASS:
        case RC_NOT_SYNTAX_CLASS:
            if (text >= mstop) {
                ok = false;
            } else {
                bool same = words[get(text++)] == code[pc];
                ok = op == RC_SYNTAX_CLASS ? same : !same;
            }
            pc++;
            break;
        case RC_LOOP_JUMP:
            // pc steps back to the opcode so that the rewritten instruction runs next, at the same
            // text position.
            rewrite_loop_jump(code, used, pc - 1, ev);
            pc--;
            break;
        default: re_internal_error(1335, ev);
        }
        if (ok) continue;
        for (;;) {
            // No alternatives are left, so the match at this position has failed.
            if (stack.count == 0) return -1;
            failure_entry e = stack.entries[--stack.count];
            if (e.position < 0) continue;
            // Dummy entries are dropped above without being charged; a real resumption costs one
            // backtrack.
            if (--search.budget < 0) return -2;
            text = e.position;
            pc = e.resume;
            break;
        }
    }
}

}  // namespace

// Needs 0 <= pos <= mstop <= size1 + size2 and raises an S error otherwise. The result is that of
// match_at, and the allowance of backtracks grows with the distance from pos to mstop.
int S_re_match_2(s_pattern_buffer *buffer, const char *string1, int size1, const char *string2,
                 int size2, int pos, s_match_registers *regs, int mstop) {
    evaluator_record *ev = S_evaluator;
    if (pos < 0 || size1 < 0 || size2 < 0 || mstop < 0) re_assertion_error(938, ev);
    if (mstop > size1 + size2) re_assertion_error(939, ev);
    if (pos > mstop) re_assertion_error(940, ev);
    subject s{reinterpret_cast<const unsigned char *>(string1),
              reinterpret_cast<const unsigned char *>(string2), size1, size1 + size2};
    search_state search(buffer, size1 + size2,
                        RE_BACKTRACK_BUDGET + RE_BACKTRACKS_PER_POSITION * static_cast<long>(mstop - pos),
                        ev);
    return match_at(buffer, s, pos, regs, mstop, search);
}

// Returns the position of the first match found, -1 for none or -2 when matching was given up.
// range is the number of further positions to try, and its sign gives the direction: from 2 with
// range 3 it tries 2, 3, 4 and 5; from 5 with range -2 it tries 5, 4 and 3.
int S_re_search_2(s_pattern_buffer *buffer, const char *string1, int size1, const char *string2,
                  int size2, int startpos, int range, s_match_registers *regs, int mstop) {
    evaluator_record *ev = S_evaluator;
    int total = size1 + size2;
    if (size1 < 0 || size2 < 0 || startpos < 0 || mstop < 0) re_assertion_error(1387, ev);
    // Added up as long, so that a large range cannot overflow int before it is checked.
    if (static_cast<long>(startpos) + range + 1 < 0 || static_cast<long>(startpos) + range - 1 > total)
        re_assertion_error(1388, ev);
    if (startpos > mstop) re_assertion_error(1389, ev);
    if (mstop > total) re_assertion_error(939, ev);
    if (buffer->start_map && !buffer->start_map_valid) S_re_compile_fastmap(buffer, ev);
    // A pattern that may match empty can succeed in front of a character missing from the map, so
    // the map must not be used to skip for it.
    const char *map = buffer->start_map && buffer->start_map_valid && buffer->can_be_empty != 1
                          ? buffer->start_map
                          : nullptr;
    const unsigned char *tr = buffer->translate;
    subject s{reinterpret_cast<const unsigned char *>(string1),
              reinterpret_cast<const unsigned char *>(string2), size1, total};
    auto in_map = [&](int p) { return map[tr ? tr[s.at(p)] : s.at(p)] != 0; };
    int dir = 1;
    if (range < 0) {
        dir = -1;
        range = -range;
    }
    // A pattern tied to the buffer start can match at 0 alone, so one attempt is enough.
    if (buffer->anchor == 2) {
        if (startpos != 0) return -1;
        range = 0;
    }
    // One state serves all starting positions. The search ends at the first success, so a pair
    // marked during an earlier attempt is known to lead nowhere from a later start too.
    search_state search(buffer, total,
                        RE_BACKTRACK_BUDGET + RE_BACKTRACKS_PER_POSITION * (static_cast<long>(range) + mstop + 1),
                        ev);
    while (range >= 0) {
        search.tick();
        if (map) {
            // Stops with range at 0 at the latest, which leaves the last position to match_at even
            // when its character is not in the map.
            while (range > 0 && startpos >= 0 && startpos < total && !in_map(startpos)) {
                startpos += dir;
                range--;
                search.tick();
            }
            // No characters remain at the end of the subject, and this program needs at least one.
            if (dir > 0 && startpos == total && buffer->can_be_empty == 0) return -1;
        }
        // A pattern tied to a line start cannot match after any character but a newline, so the
        // position is passed over without calling match_at.
        if (buffer->anchor == 1 && startpos >= 1 && startpos <= total && s.at(startpos - 1) != '\n') {
            range--;
            startpos += dir;
            continue;
        }
        if (startpos < 0 || startpos > total) re_assertion_error(1479, ev);
        if (startpos > mstop) return -1;
        int r = match_at(buffer, s, startpos, regs, mstop, search);
        if (r >= 0) return startpos;
        if (r == -2) return -2;
        range--;
        startpos += dir;
    }
    return -1;
}

int S_re_match(s_pattern_buffer *buffer, const char *string, int size, int pos, s_match_registers *regs) {
    return S_re_match_2(buffer, string, size, "", 0, pos, regs, size);
}

int S_re_search(s_pattern_buffer *buffer, const char *string, int size, int startpos, int range,
                s_match_registers *regs) {
    return S_re_search_2(buffer, string, size, "", 0, startpos, range, regs, size);
}

// ---- the builtin_st().remembered pattern ----------------------------------------------------------

namespace {

// The length of a string as the matcher's positions count it.
int text_size(const char *text, evaluator_record *ev) {
    size_t n = std::strlen(text);
    // Leaves room for size + 1 in an int, which the bitmap rows and the 1-based results need.
    if (n > INT32_MAX - 1) s_error(ev, "string of %zu bytes is too long for regular-expression matching", n);
    return static_cast<int>(n);
}

}  // namespace

// Returns null on success, else a message. A null pattern compiles nothing and just tells whether
// a pattern is remembered.
const char *S_re_comp(const char *pattern) {
    if (!pattern) return builtin_st().remembered_compiled ? nullptr : "Out of memory";
    // The map is allocated at the first call and kept for later patterns until regex_cleanup.
    if (!builtin_st().remembered.start_map) {
        builtin_st().remembered.start_map = static_cast<char *>(std::malloc(256));
        if (!builtin_st().remembered.start_map) return "Out of memory";
        builtin_st().remembered.translate = nullptr;
    }
    const char *message = S_re_compile_pattern(pattern, static_cast<long>(std::strlen(pattern)), &builtin_st().remembered);
    // After a failed compilation no pattern counts as remembered, not even the previous one, and
    // S_re_exec answers 0.
    builtin_st().remembered_compiled = message == nullptr;
    return message;
}

// Gives 1 for a match anywhere in the string and 0 otherwise; a search that was given up also
// counts as 0.
int S_re_exec(const char *string) {
    if (!builtin_st().remembered_compiled) return 0;
    int size = text_size(string, S_evaluator);
    return S_re_search(&builtin_st().remembered, string, size, 0, size, nullptr) >= 0;
}

// The map has its own allocation and is freed apart from the code. Clearing the record lets a
// later S_re_comp start afresh.
void regex_cleanup() {
    re_free_code(&builtin_st().remembered);
    std::free(builtin_st().remembered.start_map);
    builtin_st().remembered = s_pattern_buffer{};
    builtin_st().remembered_compiled = false;
}

// ---- entry points of S code ------------------------------------------------------------

namespace {

// A pattern compiled into a buffer with a start map of its own; the code
// area is released on every way out.
struct compiled_pattern {
    s_pattern_buffer buffer{};
    char map[256];
    compiled_pattern(const char *pattern, evaluator_record *ev) {
        buffer.start_map = map;
        const char *message =
            S_re_compile_pattern(pattern, static_cast<long>(std::strlen(pattern)), &buffer);
        if (message) {
            // The destructor does not run for an object whose constructor has not finished, so the
            // code is released here before the error is raised.
            re_free_code(&buffer);
            s_error(ev, "Cannot compile pattern: %s", message);
        }
        S_re_compile_fastmap(&buffer, ev);
    }
    ~compiled_pattern() { re_free_code(&buffer); }
    // A copy would point at the map inside the original and would release the same code a second
    // time.
    compiled_pattern(const compiled_pattern &) = delete;
    compiled_pattern &operator=(const compiled_pattern &) = delete;
};

[[noreturn]] void backtracking_exhausted(long element, evaluator_record *ev) {
    s_error(ev, "Regular expression needs too much backtracking on string %ld", element);
}

}  // namespace

extern "C" {

// A negative value asks for the current bits; any other value is installed. Either way *bits comes
// back with the bits in force before the call.
void S_re_set_syntaxp(int32_t *bits) { *bits = *bits < 0 ? re_syntax_bits() : S_re_set_syntax(*bits); }

// Searches n strings for the first pattern and fills the caller's start and length, which need n
// elements each. Starts count from 1. Without a match length is -1 and start keeps the search's
// own code, -1 for none or -2 for a search given up.
void S_grep(char **patterns, char **strings, int32_t *n, int32_t *start, int32_t *length) {
    evaluator_record *ev = S_evaluator;
    compiled_pattern p(patterns[0], ev);
    s_match_registers regs;
    for (int32_t i = 0; i < *n; i++) {
        check_signals(ev);  // a search of a short string never reaches its own check
        int size = text_size(strings[i], ev);
        int at = S_re_search(&p.buffer, strings[i], size, 0, size, &regs);
        if (at >= 0) {
            // The length from the match itself: the characters before the
            // start still count for line and word tests.
            length[i] = regs.end[0] - regs.start[0];
            start[i] = at + 1;
        } else {
            length[i] = -1;
            start[i] = at;
        }
    }
}

// The result holds 2n integers, the n starts and then the n lengths. Searching "cabd" for ab gives
// start 2 and length 2; no match gives -1 in both. A search that was given up raises an error
// here.
s_object *s_regex_search(s_object *pattern, s_object *text) {
    evaluator_record *ev = S_evaluator;
    s_object *pat = coevec(pattern, S_MODE_CHAR, 0, 0, ev);
    s_object *x = coevec(text, S_MODE_CHAR, 0, 0, ev);
    long n = x->length;
    s_object *result = alcvec(S_MODE_INT, 2 * n, ev);
    int32_t *start = result->value.Long, *length = start + n;
    if (pat->length < 1) s_error(ev, "No pattern given for matching");
    const char *p = pat->value.String[0];
    // Missing strings are recognised by address, not by content, so ordinary text that looks the
    // same is still searched.
    if (p == na_string) {
        for (long i = 0; i < 2 * n; i++) start[i] = NA_INT;
        return result;
    }
    compiled_pattern compiled(p, ev);
    s_match_registers regs;
    for (long i = 0; i < n; i++) {
        check_signals(ev);
        const char *s = x->value.String[i];
        if (s == na_string) {
            start[i] = length[i] = NA_INT;
            continue;
        }
        int size = text_size(s, ev);
        int at = S_re_search(&compiled.buffer, s, size, 0, size, &regs);
        if (at == -2) backtracking_exhausted(i + 1, ev);
        start[i] = at >= 0 ? at + 1 : -1;
        length[i] = at >= 0 ? regs.end[0] - regs.start[0] : -1;
    }
    return result;
}

// Builds each result from left to right in out: the text before a match, the expanded replacement,
// and at the end whatever was not consumed. For b* replaced by - throughout "abc" the result is
// "-a-c-".
s_object *s_regex_replace(s_object *pattern, s_object *replacement, s_object *text, s_object *global) {
    evaluator_record *ev = S_evaluator;
    s_object *pat = coevec(pattern, S_MODE_CHAR, 0, 0, ev);
    s_object *rep = coevec(replacement, S_MODE_CHAR, 0, 0, ev);
    s_object *x = coevec(text, S_MODE_CHAR, 0, 0, ev);
    // Replaces each match when global is true; false or a missing value replaces the first one.
    bool every = logical_value(global, nullptr, ev) == 1;
    if (pat->length < 1 || rep->length < 1) s_error(ev, "No pattern or replacement given");
    long n = x->length;
    s_object *result = alcvec(S_MODE_CHAR, n, ev);
    const char *p = pat->value.String[0], *r = rep->value.String[0];
    if (p == na_string || r == na_string) {
        for (long i = 0; i < n; i++) result->value.String[i] = na_string;
        return result;
    }
    compiled_pattern compiled(p, ev);
    s_match_registers regs;
    std::string out;
    for (long i = 0; i < n; i++) {
        const char *s = x->value.String[i];
        if (s == na_string) {
            result->value.String[i] = na_string;
            continue;
        }
        int size = text_size(s, ev);
        out.clear();
        // pos is the first character not yet dealt with, and last_end is where the previous match
        // ended. -1 cannot equal a position, so an empty match at 0 is accepted.
        int pos = 0, last_end = -1;
        while (pos <= size) {
            check_signals(ev);  // once per match: there may be millions
            // Passes the whole string with a later start, not the remaining tail, so that ^ and
            // the word tests still see the characters before pos.
            int at = S_re_search_2(&compiled.buffer, s, size, "", 0, pos, size - pos, &regs, size);
            if (at == -2) backtracking_exhausted(i + 1, ev);
            if (at < 0) break;
            int end = regs.end[0];
            // In "abc" with b*, the match of b ends at 2 and the next search finds an empty match
            // at 2. It is skipped, c is copied and the search goes on from 3. Here at equals pos,
            // so no text lies between them to be lost.
            if (end == at && at == last_end) {  // no empty match right after a match
                if (at >= size) break;
                out += s[at];
                pos = at + 1;
                continue;
            }
            out.append(s + pos, static_cast<size_t>(at - pos));
            for (const char *q = r; *q; q++) {
                // \0 inserts the whole match and \1 to \9 a group; a group without a match adds
                // nothing. The start can lie after the end because registers are not restored on
                // backtracking, hence the second test.
                if (*q == '\\' && q[1] >= '0' && q[1] <= '9') {
                    int g = *++q - '0';
                    if (regs.start[g] >= 0 && regs.end[g] >= regs.start[g])
                        out.append(s + regs.start[g], static_cast<size_t>(regs.end[g] - regs.start[g]));
                } else if (*q == '\\' && q[1]) {
                    out += *++q;
                } else {
                    out += *q;
                }
            }
            last_end = end;
            if (end == at) {  // an empty match: the next character stays as it is
                if (at < size) out += s[at];
                pos = at + 1;
            } else {
                pos = end;
            }
            if (!every) break;
        }
        // Adds the tail after the last match, or the whole string if there was none. After an
        // empty match at the end pos is size + 1, and nothing is added.
        if (pos < size) out.append(s + pos, static_cast<size_t>(size - pos));
        result->value.String[i] = c_s_cpy(out.c_str(), ev);
    }
    return result;
}

}  // extern "C"
