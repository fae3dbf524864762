// libFuzzer target of the regular expressions: the first byte is the
// syntax bits, the second chooses a translation table and where the subject
// is cut into two strings, then the pattern up to a NUL byte and the
// subject.  The pattern goes to the engine's own compiler and to the C
// library's POSIX one (extended syntax when plain parentheses group).  A
// compile error is an ordinary outcome; a program with a jump outside
// itself, an internal error of the matcher, a register or a POSIX match
// outside the subject, a crash or a sanitizer report is a fault.
#include "fuzz_engine.h"

#include "builtins/strings/reg_match.h"
#include "builtins/strings/regex_compile.h"
#include "builtins/strings/regex_match.h"
#include "core/core.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Every instruction is known and every jump lands inside the program.
bool program_sound(const s_pattern_buffer &b) {
    long pc = 0;
    while (pc < b.used) {
        unsigned char op = b.code[pc];
        long size = 1;
        switch (op) {
        case RC_CHAR_SET: size = 33; break;
        case RC_EXACT:
        case RC_GROUP_START:
        case RC_GROUP_END:
        case RC_BACK_REFERENCE:
        case RC_SYNTAX_CLASS:
        case RC_NOT_SYNTAX_CLASS: size = 2; break;
        case RC_JUMP:
        case RC_LOOP_JUMP:
        case RC_PUSH_FAILURE:
        case RC_UPDATE_FAILURE:
        case RC_PUSH_DUMMY_FAILURE: {
            size = 3;
            if (pc + 3 > b.used) return false;
            long target = pc + 3 + re_displacement(b.code + pc + 1);
            if (target < 0 || target >= b.used) return false;
            break;
        }
        default:
            if (op >= RC_NUMBER_OF_OPCODES) return false;
        }
        pc += size;
    }
    return pc == b.used && b.used > 0 && b.code[b.used - 1] == RC_END;
}

void check_registers(const s_match_registers &r, int total) {
    for (int k = 0; k < S_RE_NREGS; k++) {
        bool unset = r.start[k] == -1 && r.end[k] == -1;
        if (unset) continue;
        if (r.start[k] < 0 || r.start[k] > total || r.end[k] < 0 || r.end[k] > total) std::abort();
    }
}

// The pattern through the C library, in the style chosen by the input;
// patterns refused before it or by regcomp are ordinary S errors.
void posix_match(const std::string &pattern, const std::string &subject, bool extended, long style,
                 evaluator_record *ev) {
    const char *p = pattern.c_str(), *s = subject.c_str();
    const bool present = false;
    reg_match_texts patterns{&p, &present, 1}, texts{&s, &present, 1};
    s_object *r;
    try {
        r = reg_match_texts_worker(patterns, texts, extended, style, ev);
    } catch (const s_restart_exception &) {
        return;
    }
    if (style != 2 || r->value.Long[0] == static_cast<int32_t>(na_pattern)) return;
    long start = r->value.Long[0], end = r->value.Long[1], n = static_cast<long>(std::strlen(s));
    if (start < 1 || end < start - 1 || end > n) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static evaluator_record *ev = kelb_fuzz::engine();
    static unsigned char lower[256];
    static bool made = [] {
        for (int c = 0; c < 256; c++) lower[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return true;
    }();
    (void)made;
    if (size < 2) return 0;
    const char *rest = reinterpret_cast<const char *>(data) + 2;
    size_t n = size - 2;
    const char *nul = static_cast<const char *>(std::memchr(rest, 0, n));
    size_t plen = nul ? static_cast<size_t>(nul - rest) : n;
    std::string pattern(rest, plen);
    std::string subject = nul ? std::string(nul + 1, n - plen - 1) : std::string();
    int32_t saved = S_re_set_syntax(data[0]);
    s_pattern_buffer b{};
    char map[256];
    b.start_map = map;
    b.translate = data[1] & 1 ? lower : nullptr;
    try {
        const char *message = S_re_compile_pattern(pattern.data(), static_cast<long>(pattern.size()), &b);
        if (!message) {
            if (!program_sound(b)) std::abort();
            int total = static_cast<int>(subject.size());
            int cut = total ? (data[1] >> 1) % (total + 1) : 0;
            const char *s1 = subject.data(), *s2 = subject.data() + cut;
            s_match_registers regs;
            int at = S_re_search_2(&b, s1, cut, s2, total - cut, 0, total, &regs, total);
            if (at >= 0) check_registers(regs, total);
            int len = S_re_match_2(&b, s1, cut, s2, total - cut, 0, &regs, total);
            if (len >= 0) {
                if (len > total) std::abort();
                check_registers(regs, total);
            }
            S_re_search_2(&b, s1, cut, s2, total - cut, total, -total, nullptr, total);
            if (!program_sound(b)) std::abort();  // after the loop rewrites
        }
    } catch (const s_restart_exception &) {
        std::abort();  // an internal check of the module failed
    }
    re_free_code(&b);
    posix_match(pattern, subject, data[0] & S_RE_NO_BK_PARENS, (data[1] >> 1) % 3, ev);
    S_re_set_syntax(saved);
    kelb_fuzz::after_input(ev);
    return 0;
}
