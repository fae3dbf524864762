// POSIX patterns with back-references: a parser of the extended and the
// basic syntax as the C library reads them (its GNU operators \w \W \s \S
// \b \B \< \> \` \' included), a compiler to a small program, and a
// backtracking matcher that counts its steps.
//
// The program's registers are the group starts and ends (two per group,
// -1 when unset) and, for each loop whose body may match nothing, the
// position where its last pass began; every change of a register is undone
// on backtracking, so a back-reference always reads the group as the path
// being tried left it.  A pass of such a loop that matches nothing is its
// last (so the loop ends), and its groups keep what that pass matched, as
// the C library has them.
#include "builtins/strings/posix_backrefs.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"

namespace {

constexpr int MAX_GROUPS = 9;           // back-references name groups 1 to 9
constexpr long MAX_INSTRUCTIONS = 200000;  // repeats expanded; more is left to the C library

enum op : uint8_t {
    OP_CHAR,     // a: the byte
    OP_ANY,      // any byte
    OP_SET,      // a: the set's number
    OP_START,    // the start of the text (^ and \`)
    OP_END,      // its end ($ and \')
    OP_WORD_EDGE,
    OP_NOT_WORD_EDGE,
    OP_WORD_START,
    OP_WORD_END,
    OP_SAVE,     // a: the register
    OP_BACKREF,  // a: the group
    OP_SPLIT,    // go on at a; on failure at b
    OP_JUMP,     // a: the target
    OP_MARK,     // a: the loop's register: the position where this pass began
    OP_CHECK,    // a: the same register; when the pass matched nothing, go on at b
    OP_MATCH,
};

struct instruction {
    op code;
    int32_t a, b;
    explicit instruction(op c, int32_t a_ = 0, int32_t b_ = 0) : code(c), a(a_), b(b_) {}
};

using byte_set = std::vector<bool>;  // 256 entries

// ---- the parse ---------------------------------------------------------------------------

enum node_kind { N_EMPTY, N_CHAR, N_ANY, N_SET, N_ASSERT, N_GROUP, N_CONCAT, N_ALT, N_REPEAT, N_BACKREF };

struct node {
    explicit node(node_kind k) : kind(k) {}
    node_kind kind;
    int value = 0;     // the byte, the set, the assertion's op, the group, the back-reference
    int least = 0, most = 0;  // a repeat's bounds, most -1 for none
    std::vector<int> parts;   // children
};

class parser {
  public:
    parser(const char *pattern, bool extended) : p_(pattern), extended_(extended) {}

    // The root, or -1 when the pattern holds what this matcher does not read.
    int parse() {
        int root = alternatives();
        if (failed_ || *p_) return -1;
        return root;
    }
    bool has_backref() const { return backrefs_; }
    std::vector<node> nodes;
    std::vector<byte_set> sets;

  private:
    int add(node n) {
        nodes.push_back(std::move(n));
        return static_cast<int>(nodes.size()) - 1;
    }
    int fail() {
        failed_ = true;
        return add(node(N_EMPTY));
    }
    // Whether the next token closes a group or separates alternatives.
    bool at_close() const {
        return extended_ ? (*p_ == ')' && depth_ > 0) : (p_[0] == '\\' && p_[1] == ')' && depth_ > 0);
    }
    bool at_bar() const { return extended_ ? *p_ == '|' : (p_[0] == '\\' && p_[1] == '|'); }

    int alternatives() {
        node alt(N_ALT);
        alt.parts.push_back(branch());
        while (!failed_ && at_bar()) {
            p_ += extended_ ? 1 : 2;
            alt.parts.push_back(branch());
        }
        return alt.parts.size() == 1 ? alt.parts[0] : add(std::move(alt));
    }

    int branch() {
        node cat(N_CONCAT);
        bool first = true;
        while (!failed_ && *p_ && !at_close() && !at_bar()) {
            int piece = atom(first);
            if (failed_) break;
            piece = repeats(piece);
            cat.parts.push_back(piece);
            first = false;
        }
        return add(std::move(cat));
    }

    // A repeat's bounds after its opening brace; false when there is none.
    bool bounds(int *least, int *most) {
        const char *q = p_;
        auto number = [&q](int *v) {
            if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
            long n = 0;
            while (std::isdigit(static_cast<unsigned char>(*q))) {
                if (n < 100000) n = n * 10 + (*q - '0');
                q++;
            }
            *v = static_cast<int>(n);
            return true;
        };
        int m = 0, n = -1;
        bool has_m = number(&m);
        if (*q == ',') {
            q++;
            if (!number(&n)) n = -1;
        } else if (has_m) {
            n = m;
        } else {
            return false;
        }
        if (extended_ ? *q != '}' : (q[0] != '\\' || q[1] != '}')) return false;
        p_ = q + (extended_ ? 1 : 2);
        *least = m;
        *most = n;
        return true;
    }

    int repeats(int operand) {
        for (;;) {
            int least, most;
            if (*p_ == '*') {
                p_++;
                least = 0, most = -1;
            } else if (extended_ && (*p_ == '+' || *p_ == '?')) {
                least = *p_ == '+' ? 1 : 0, most = *p_ == '+' ? -1 : 1;
                p_++;
            } else if (!extended_ && p_[0] == '\\' && (p_[1] == '+' || p_[1] == '?')) {
                least = p_[1] == '+' ? 1 : 0, most = p_[1] == '+' ? -1 : 1;
                p_ += 2;
            } else if (extended_ && *p_ == '{') {
                p_++;
                if (!bounds(&least, &most)) return fail();
            } else if (!extended_ && p_[0] == '\\' && p_[1] == '{') {
                p_ += 2;
                if (!bounds(&least, &most)) return fail();
            } else {
                return operand;
            }
            if (most >= 0 && least > most) return fail();
            node r(N_REPEAT);
            r.least = least;
            r.most = most;
            r.parts.push_back(operand);
            operand = add(std::move(r));
        }
    }

    int assertion(op code) {
        node n(N_ASSERT);
        n.value = code;
        return add(std::move(n));
    }
    int literal(unsigned char c) {
        node n(N_CHAR);
        n.value = c;
        return add(std::move(n));
    }
    int set_node(const byte_set &s) {
        sets.push_back(s);
        node n(N_SET);
        n.value = static_cast<int>(sets.size()) - 1;
        return add(std::move(n));
    }

    static bool word_byte(int c) { return std::isalnum(c) || c == '_'; }

    int atom(bool first) {
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '\\') {
            unsigned char d = static_cast<unsigned char>(p_[1]);
            if (!d) return fail();
            p_ += 2;
            if (d >= '1' && d <= '9') {
                backrefs_ = true;
                node n(N_BACKREF);
                n.value = d - '0';
                if (n.value > groups_) return fail();
                return add(std::move(n));
            }
            if (!extended_ && d == '(') return group();
            switch (d) {
            case 'w':
            case 'W':
            case 's':
            case 'S': {
                byte_set s(256, false);
                for (int b = 1; b < 256; b++) {
                    bool in = d == 'w' || d == 'W' ? word_byte(b) : std::isspace(b) != 0;
                    s[b] = (d == 'w' || d == 's') ? in : !in;
                }
                return set_node(s);
            }
            case 'b': return assertion(OP_WORD_EDGE);
            case 'B': return assertion(OP_NOT_WORD_EDGE);
            case '<': return assertion(OP_WORD_START);
            case '>': return assertion(OP_WORD_END);
            case '`': return assertion(OP_START);
            case '\'': return assertion(OP_END);
            default: return literal(d);
            }
        }
        p_++;
        if (extended_) {
            switch (c) {
            case '(': return group();
            case '^': return assertion(OP_START);
            case '$': return assertion(OP_END);
            case '*':
            case '+':
            case '?':
            case '{': return fail();  // nothing to repeat: the C library refuses these
            default: break;
            }
        } else {
            // In the basic syntax ^ anchors only where a branch begins and $
            // only where it ends; a * where a branch begins is literal.
            if (c == '^' && first) return assertion(OP_START);
            if (c == '$' && (!*p_ || at_close() || at_bar())) return assertion(OP_END);
            if (c == '*' && first) return literal(c);
        }
        if (c == '.') return add(node(N_ANY));
        if (c == '[') return bracket();
        return literal(c);
    }

    int group() {
        int number = ++groups_;
        depth_++;
        int inner = alternatives();
        depth_--;
        if (failed_) return inner;
        if (extended_ ? *p_ != ')' : (p_[0] != '\\' || p_[1] != ')')) return fail();
        p_ += extended_ ? 1 : 2;
        node g(N_GROUP);
        g.value = number;
        g.parts.push_back(inner);
        return add(std::move(g));
    }

    // One element of a bracket expression: a byte, or -1 for a class
    // (already added to s), or -2 when it cannot be read.
    int element(byte_set &s) {
        if (p_[0] == '[' && (p_[1] == ':' || p_[1] == '=' || p_[1] == '.')) {
            char kind = p_[1];
            const char *start = p_ + 2, *close = start;
            while (*close && !(close[0] == kind && close[1] == ']')) close++;
            if (!*close) return -2;
            std::string name(start, close);
            p_ = close + 2;
            if (kind != ':') return name.size() == 1 ? static_cast<unsigned char>(name[0]) : -2;
            int (*test)(int) = nullptr;
            static const struct {
                const char *name;
                int (*test)(int);
            } classes[] = {{"alpha", isalpha}, {"digit", isdigit}, {"alnum", isalnum}, {"upper", isupper},
                           {"lower", islower}, {"space", isspace}, {"blank", isblank}, {"punct", ispunct},
                           {"print", isprint}, {"graph", isgraph}, {"cntrl", iscntrl}, {"xdigit", isxdigit}};
            for (const auto &k : classes)
                if (name == k.name) test = k.test;
            if (!test) return -2;
            for (int b = 1; b < 256; b++)
                if (test(b)) s[b] = true;
            return -1;
        }
        if (!*p_) return -2;
        return static_cast<unsigned char>(*p_++);
    }

    int bracket() {
        byte_set s(256, false);
        bool negate = false;
        if (*p_ == '^') {
            negate = true;
            p_++;
        }
        bool first = true;
        while (first || *p_ != ']') {
            if (!*p_) return fail();
            int lo = element(s);
            first = false;
            if (lo == -2) return fail();
            if (lo == -1) continue;
            if (p_[0] == '-' && p_[1] && p_[1] != ']') {
                p_++;
                int hi = element(s);
                if (hi < 0) return fail();
                for (int b = lo; b <= hi; b++) s[b] = true;
            } else {
                s[lo] = true;
            }
        }
        p_++;  // the ]
        if (negate)
            for (int b = 1; b < 256; b++) s[b] = !s[b];
        s[0] = false;
        return set_node(s);
    }

    const char *p_;
    bool extended_;
    bool failed_ = false;
    bool backrefs_ = false;
    int groups_ = 0, depth_ = 0;
};

}  // namespace

// ---- the program -------------------------------------------------------------------------

struct backref_program {
    std::vector<instruction> code;
    std::vector<byte_set> sets;
    int registers = 2 * (MAX_GROUPS + 1);  // group starts and ends, then the loops' marks
    bool anchored = false;                  // it can match only at the start
    bool any_start = true;                  // a match may begin with any byte (or with nothing)
    byte_set first;                         // else the bytes one may begin with
};

void backref_program_deleter::operator()(backref_program *p) const { delete p; }

namespace {

class compiler {
  public:
    compiler(const std::vector<node> &nodes, backref_program &prog) : nodes_(nodes), prog_(prog) {}

    bool emit(int n) {
        const node &x = nodes_[n];
        if (static_cast<long>(prog_.code.size()) > MAX_INSTRUCTIONS) return false;
        switch (x.kind) {
        case N_EMPTY: return true;
        case N_CHAR: put(instruction(OP_CHAR, x.value)); return true;
        case N_ANY: put(instruction(OP_ANY)); return true;
        case N_SET: put(instruction(OP_SET, x.value)); return true;
        case N_ASSERT: put(instruction(static_cast<op>(x.value))); return true;
        case N_BACKREF: put(instruction(OP_BACKREF, x.value)); return true;
        case N_GROUP:
            put(instruction(OP_SAVE, 2 * x.value));
            if (!emit(x.parts[0])) return false;
            put(instruction(OP_SAVE, 2 * x.value + 1));
            return true;
        case N_CONCAT:
            for (int part : x.parts)
                if (!emit(part)) return false;
            return true;
        case N_ALT: {
            std::vector<size_t> exits;
            for (size_t i = 0; i < x.parts.size(); i++) {
                size_t split = 0;
                if (i + 1 < x.parts.size()) split = put(instruction(OP_SPLIT));
                if (i + 1 < x.parts.size()) prog_.code[split].a = here();
                if (!emit(x.parts[i])) return false;
                if (i + 1 < x.parts.size()) {
                    exits.push_back(put(instruction(OP_JUMP)));
                    prog_.code[split].b = here();
                }
            }
            for (size_t j : exits) prog_.code[j].a = here();
            return true;
        }
        case N_REPEAT: return repeat(x);
        }
        return false;
    }

  private:
    int32_t here() const { return static_cast<int32_t>(prog_.code.size()); }
    size_t put(instruction i) {
        prog_.code.push_back(i);
        return prog_.code.size() - 1;
    }
    bool nullable(int n) const {
        const node &x = nodes_[n];
        switch (x.kind) {
        case N_CHAR:
        case N_ANY:
        case N_SET: return false;
        case N_CONCAT:
            for (int part : x.parts)
                if (!nullable(part)) return false;
            return true;
        case N_ALT:
            for (int part : x.parts)
                if (nullable(part)) return true;
            return false;
        case N_GROUP: return nullable(x.parts[0]);
        case N_REPEAT: return x.least == 0 || nullable(x.parts[0]);
        default: return true;  // assertions, empty, back-references (a group may be empty)
        }
    }
    bool repeat(const node &x) {
        int body = x.parts[0];
        for (int i = 0; i < x.least; i++)
            if (!emit(body)) return false;
        if (x.most < 0) {
            // loop: split(body, out); [mark]; body; [check]; jump loop; out:
            const bool empty = nullable(body);
            const int32_t mark = empty ? prog_.registers++ : -1;
            int32_t loop = here();
            size_t split = put(instruction(OP_SPLIT));
            prog_.code[split].a = here();
            if (empty) put(instruction(OP_MARK, mark));
            if (!emit(body)) return false;
            size_t check = empty ? put(instruction(OP_CHECK, mark)) : 0;
            put(instruction(OP_JUMP, loop));
            prog_.code[split].b = here();
            if (empty) prog_.code[check].b = here();
            return true;
        }
        std::vector<size_t> splits;
        for (int i = x.least; i < x.most; i++) {
            splits.push_back(put(instruction(OP_SPLIT)));
            prog_.code[splits.back()].a = here();
            if (!emit(body)) return false;
        }
        for (size_t s : splits) prog_.code[s].b = here();
        return true;
    }

    const std::vector<node> &nodes_;
    backref_program &prog_;
};

// The bytes a match may begin with, walking the program from pc over what
// reads nothing; false when a match may begin with anything or nothing.
bool first_bytes(const backref_program &p, size_t pc, std::vector<bool> &seen, byte_set &out) {
    while (pc < p.code.size()) {
        if (seen[pc]) return true;
        seen[pc] = true;
        const instruction &i = p.code[pc];
        switch (i.code) {
        case OP_CHAR: out[static_cast<unsigned char>(i.a)] = true; return true;
        case OP_SET:
            for (int b = 0; b < 256; b++)
                if (p.sets[i.a][b]) out[b] = true;
            return true;
        case OP_ANY:
        case OP_BACKREF:
        case OP_MATCH: return false;
        case OP_SPLIT:
            if (!first_bytes(p, i.a, seen, out)) return false;
            pc = i.b;
            break;
        case OP_JUMP: pc = i.a; break;
        default: pc++; break;  // assertions, saves, marks and checks read nothing
        }
    }
    return false;
}

}  // namespace

backref_program_ptr backref_compile(const char *pattern, bool extended) {
    parser p(pattern, extended);
    int root = p.parse();
    if (root < 0 || !p.has_backref()) return nullptr;
    backref_program_ptr prog(new backref_program);
    prog->sets = std::move(p.sets);
    compiler c(p.nodes, *prog);
    if (!c.emit(root)) return nullptr;
    prog->code.push_back(instruction(OP_MATCH));
    prog->anchored = prog->code[0].code == OP_START;
    prog->first.assign(256, false);
    std::vector<bool> seen(prog->code.size(), false);
    prog->any_start = !first_bytes(*prog, 0, seen, prog->first);
    return prog;
}

// ---- the matcher -------------------------------------------------------------------------

namespace {

// A backtrack entry: a way to try (pc, position), or with pc below 0 the
// old value of register -pc - 1.
struct entry {
    int32_t pc;
    int32_t value;
};

class matcher {
  public:
    matcher(const backref_program &p, const unsigned char *text, long n, evaluator_record *ev)
        : p_(p), t_(text), n_(n), ev_(ev), regs_(static_cast<size_t>(p.registers), -1),
          budget_(BACKREF_BASE_STEPS + BACKREF_STEPS_PER_BYTE * n) {}

    // From start: the end of the longest match (extent) or of the first
    // found; -1 for none; -2 past the bound.
    long run(long start, bool extent) {
        stack_.clear();
        std::fill(regs_.begin(), regs_.end(), -1);
        long best = -1;
        int32_t pc = 0;
        long pos = start;
        for (;;) {
            if (++steps_ > budget_) return -2;
            if ((steps_ & 4095) == 0) check_signals(ev_);
            const instruction &i = p_.code[static_cast<size_t>(pc)];
            bool ok = true;
            switch (i.code) {
            // A failed test leaves pos and pc to the backtrack below.
            case OP_CHAR: ok = pos < n_ && t_[pos++] == static_cast<unsigned char>(i.a); pc++; break;
            case OP_ANY: ok = pos++ < n_; pc++; break;
            case OP_SET: ok = pos < n_ && p_.sets[i.a][t_[pos++]]; pc++; break;
            case OP_START: ok = pos == 0; pc++; break;
            case OP_END: ok = pos == n_; pc++; break;
            case OP_WORD_EDGE: ok = word(pos - 1) != word(pos); pc++; break;
            case OP_NOT_WORD_EDGE: ok = word(pos - 1) == word(pos); pc++; break;
            case OP_WORD_START: ok = !word(pos - 1) && word(pos); pc++; break;
            case OP_WORD_END: ok = word(pos - 1) && !word(pos); pc++; break;
            case OP_SAVE:
            case OP_MARK:
                if (!push(-i.a - 1, regs_[i.a])) return -2;
                regs_[i.a] = static_cast<int32_t>(pos);
                pc++;
                break;
            case OP_CHECK: pc = regs_[i.a] == pos ? i.b : pc + 1; break;
            case OP_BACKREF: {
                long from = regs_[2 * i.a], to = regs_[2 * i.a + 1];
                if (from < 0 || to < from || pos + (to - from) > n_) {
                    ok = false;
                    break;
                }
                steps_ += to - from;
                ok = std::memcmp(t_ + from, t_ + pos, static_cast<size_t>(to - from)) == 0;
                pos += to - from;
                pc++;
                break;
            }
            case OP_SPLIT:
                if (!push(i.b, static_cast<int32_t>(pos))) return -2;
                pc = i.a;
                break;
            case OP_JUMP: pc = i.a; break;
            case OP_MATCH:
                if (!extent || pos == n_) return pos;
                if (pos > best) best = pos;
                ok = false;
                break;
            }
            if (ok) continue;
            // Back to the newest way left, undoing the registers set since.
            for (;;) {
                if (stack_.empty()) return best;
                entry e = stack_.back();
                stack_.pop_back();
                if (e.pc < 0) {
                    regs_[static_cast<size_t>(-e.pc - 1)] = e.value;
                    continue;
                }
                pc = e.pc;
                pos = e.value;
                break;
            }
        }
    }

  private:
    bool word(long i) const { return i >= 0 && i < n_ && (std::isalnum(t_[i]) || t_[i] == '_'); }
    bool push(int32_t pc, int32_t value) {
        if (static_cast<long>(stack_.size()) >= BACKREF_MAX_ENTRIES) return false;
        stack_.push_back({pc, value});
        return true;
    }

    const backref_program &p_;
    const unsigned char *t_;
    long n_;
    evaluator_record *ev_;
    std::vector<int32_t> regs_;
    std::vector<entry> stack_;
    long steps_ = 0;
    const long budget_;
};

}  // namespace

backref_result backref_match(const backref_program &program, const char *text, bool extent, long *start,
                             long *end, evaluator_record *ev) {
    const long n = static_cast<long>(std::strlen(text));
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    matcher m(program, t, n, ev);
    for (long s = 0; s <= n; s++) {
        if (program.anchored && s > 0) break;
        if (!program.any_start && (s == n || !program.first[t[s]])) continue;
        long e = m.run(s, extent);
        if (e == -2) return backref_result::too_much;
        if (e >= 0) {
            if (start) *start = s;
            if (end) *end = e;
            return backref_result::hit;
        }
    }
    return backref_result::miss;
}
