// s_reg_match: every pair of pattern and string (both recycled to the
// longer) matched with the C library's POSIX regular expressions, as flags,
// as the numbers of the matching strings or as match positions; and the
// index sequences: a non-negative element is one 0-based index, -L starts
// a run of L indices followed by its step and its first index.
#include "builtins/strings/reg_match.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "builtins/strings/posix_backrefs.h"
#include "builtins/strings/string_class.h"
#include "core/core.h"
#include "platform/platform.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

constexpr int32_t NA_INT = static_cast<int32_t>(na_pattern);

// The compiled patterns of one call; equal texts share one compilation.
// All are released on every way out, a compile error included.  A
// pattern with a back-reference also has a program of the bounded matcher,
// which then matches it in place of the C library.
struct compiled_set {
    std::vector<QvRegex *> compiled;
    std::vector<backref_program_ptr> backrefs;
    std::vector<int> slot;  // per pattern: index into compiled, -1 not yet
    std::unordered_map<std::string_view, int> by_text;
    ~compiled_set() {
        for (QvRegex *r : compiled) QvRegexFree(r);
    }
};

bool is_missing(const reg_match_texts &t, long i) { return t.missing && t.missing[i]; }

// The C library compiles by recursion on the nesting of a pattern and
// builds each bounded repeat as copies of its operand: 20,000 nested groups
// overflow the stack, a chain of stacked repeats grows without bound.  So a
// pattern is measured before the library sees it, and the library cannot
// be stopped once it has it.  The depth and size limits keep regcomp well
// inside a 1 MB stack.
//
// What may match nothing costs the library far more.  It follows every way
// through a run of such parts that passes a repeat of one of them, and
// again for each anchor that can see the run: `^()*()*...` 16 times takes
// a tenth of a second, `^(a*|b*)++++`, `\<a****b*****...` and
// `\b(a*)+\b(a*)+...` ten times run for minutes.  So the measure counts
// those ways: a part that may match nothing has as many as the paths that
// cross it matching nothing (an alternative adds its branches', a sequence
// multiplies, a repeat of such an operand takes it once more than the
// operand has, an anchor counts as four), and a run of parts that may
// match nothing multiplies them.  Such a run costs only when it holds an
// anchor or a repeat of what may match nothing (`(a*|b*)` 20 times in a row
// compiles at once, with `()*` after it in five seconds).  A run goes on
// through the ends of groups and from one copy of a repeat into the next,
// and a repeat of a run that may match nothing meets each of its ways with
// every other.  Ten thousand ways compile in well under a second.
constexpr long POSIX_MAX_DEPTH = 256;    // nested groups and stacked repeats
constexpr long POSIX_MAX_REPEATS = 8;    // repeats within repeats
constexpr long POSIX_MAX_PARTS = 10000;  // atoms and operators, repeats expanded
constexpr long POSIX_MAX_WAYS = 10000;   // ways through a run of parts that may match nothing
constexpr long POSIX_ANCHOR_WAYS = 4;    // what an anchor costs a run, in ways

// Products and powers of counts, held just past a limit.
long capped_product(long a, long b, long cap) {
    if (a == 0 || b == 0) return 0;
    return a > cap / b ? cap + 1 : a * b;
}
long capped_power(long a, long k, long cap) {
    long r = 1;
    for (long i = 0; i < k && r > 0 && r <= cap && a != 1; i++) r = capped_product(r, a, cap);
    return r;
}

// What may match nothing, as the measure sees it: the ways across a part,
// the ways from its start to the first thing it must match (its head), the
// ways from the last such thing to its end (its tail), and whether those
// runs hold an anchor or a repeat of what may match nothing.
struct empty_runs {
    bool empty = false;  // it may match nothing
    long ways = 0;       // the paths across it that match nothing (when empty)
    long head = 0, tail = 0;
    bool costly = false, head_costly = false, tail_costly = false;
};

// One operand of the measure.
struct measure_part : empty_runs {
    long parts = 0;
    long depth = 0;    // groups and repeats nested in it
    long repeats = 0;  // of them, the repeats
};

// The alternative being read: whether all its parts so far may match
// nothing and their ways, the run at its end (the inner part of which
// starts after the alternative's start), and its head.
struct branch_state {
    bool empty = true;
    long ways = 1;
    long run = 1, inner = 0;
    bool run_costly = false;
    long head = 0;
    bool head_costly = false, head_done = false;
};

// One open group of the measure: its parts so far and its deepest part,
// what its alternatives already read add up to, and the alternative being
// read, also as it was before its last operand (which a repeat replaces).
struct measure_frame {
    long parts = 0;
    long depth = 0;
    long repeats = 0;
    empty_runs read;  // of the alternatives already read (ways of the empty ones)
    branch_state branch, before;
};

// The bounds {m}, {m,} or {m,n} of a repeat at p (p after the brace, the
// closing brace \} in the basic syntax), most -1 when unbounded; false when
// p does not begin one, else end is set past it.
bool repeat_bounds(const char *p, bool extended, const char **end, long *least, long *most) {
    auto number = [](const char *&q, long &v) {
        if (*q < '0' || *q > '9') return false;
        v = 0;
        while (*q >= '0' && *q <= '9') {
            if (v < POSIX_MAX_PARTS) v = v * 10 + (*q - '0');
            q++;
        }
        return true;
    };
    const char *q = p;
    long m = 0, n = -1;
    bool has_m = number(q, m);
    bool has_n = false;
    if (*q == ',') {
        q++;
        has_n = number(q, n);
    } else if (has_m) {
        n = m;
        has_n = true;
    }
    if (!has_m && !has_n) return false;
    if (extended ? *q != '}' : q[0] != '\\' || q[1] != '}') return false;
    *end = q + (extended ? 1 : 2);
    *least = m;
    *most = has_n ? n : -1;
    return true;
}

// Past a bracket expression starting after its '['; the end of the
// pattern when it does not close (the library then reports it).
const char *skip_bracket(const char *p) {
    if (*p == '^') p++;
    if (*p == ']') p++;
    while (*p && *p != ']') {
        if (*p == '[' && (p[1] == ':' || p[1] == '.' || p[1] == '=')) {
            char kind = p[1];
            const char *close = p + 2;
            while (*close && !(close[0] == kind && close[1] == ']')) close++;
            if (!*close) return close;
            p = close + 2;
        } else {
            p++;
        }
    }
    return *p ? p + 1 : p;
}

// Raises an error for a pattern too deep, too large or too complex for the library.
void check_posix_pattern(const char *pattern, bool extended, long number, evaluator_record *ev) {
    constexpr long CAP = POSIX_MAX_WAYS;
    auto sum = [](long a, long b) { return a + b > CAP ? CAP + 1 : a + b; };
    auto product = [](long a, long b) { return capped_product(a, b, CAP); };
    std::vector<measure_frame> open(1);
    measure_part last;  // the operand a repeat applies to; no parts when there is none
    auto add = [&](const measure_part &x) {
        measure_frame &f = open.back();
        f.parts = f.parts + x.parts > POSIX_MAX_PARTS ? POSIX_MAX_PARTS + 1 : f.parts + x.parts;
        if (x.depth > f.depth) f.depth = x.depth;
        if (x.repeats > f.repeats) f.repeats = x.repeats;
        if (static_cast<long>(open.size()) - 1 + x.depth > POSIX_MAX_DEPTH)
            s_error(ev, "regular expression %ld nested too deeply (more than %ld nested groups or repeats)",
                    number, POSIX_MAX_DEPTH);
        if (x.repeats > POSIX_MAX_REPEATS)
            s_error(ev, "regular expression %ld nested too deeply (more than %ld repeats within repeats)",
                    number, POSIX_MAX_REPEATS);
        long total = 0;
        for (const measure_frame &g : open) total += g.parts;
        if (total > POSIX_MAX_PARTS)
            s_error(ev, "regular expression %ld too large (more than %ld parts with its repeats expanded)",
                    number, POSIX_MAX_PARTS);
    };
    auto check_run = [&](long ways, bool costly) {
        if (costly && ways > CAP)
            s_error(ev, "regular expression %ld too complex (more than %ld ways through parts that may match nothing)",
                    number, CAP);
    };
    // The last operand's place in its alternative, from the state before it.
    auto place = [&](const measure_part &x) {
        measure_frame &f = open.back();
        const branch_state &a = f.before;
        branch_state &b = f.branch;
        f.read.costly = f.read.costly || x.costly;
        b.empty = a.empty && x.empty;
        b.ways = product(a.ways, x.ways);
        // The run before x goes on into x's head, and across x when x may match nothing.
        long into = product(a.run, x.head);
        bool into_costly = x.head > 0 && (a.run_costly || x.head_costly);
        check_run(into, into_costly);
        b.head = a.head_done ? a.head : sum(a.head, into);
        b.head_costly = a.head_done ? a.head_costly : a.head_costly || into_costly;
        b.head_done = a.head_done || !x.empty;
        b.inner = sum(x.empty ? product(a.inner, x.ways) : 0, x.tail);
        b.run = sum(b.empty ? b.ways : 0, b.inner);
        b.run_costly = (x.empty && (a.run_costly || x.costly)) || (x.tail > 0 && x.tail_costly);
        check_run(b.run, b.run_costly);
    };
    auto operand = [&](const measure_part &x) {
        measure_frame &f = open.back();
        f.before = f.branch;
        last = x;
        place(x);
        add(x);
    };
    // A character or a set; a back-reference, which may match nothing or not; an anchor.
    enum atom_kind { CHARACTER, BACK_REFERENCE, ANCHOR };
    auto atom = [&](atom_kind kind) {
        measure_part x;
        x.parts = 1;
        x.empty = kind != CHARACTER;
        x.ways = kind == ANCHOR ? POSIX_ANCHOR_WAYS : kind == BACK_REFERENCE;
        x.head = x.tail = kind != ANCHOR;
        x.costly = x.head_costly = x.tail_costly = kind == ANCHOR;
        operand(x);
    };
    // A branch or a group begins: nothing yet to repeat.
    auto no_operand = [&] {
        last = measure_part();
        measure_part marker;
        marker.parts = 1;
        add(marker);
    };
    // A repeat of the last operand from least to most copies (most -1: no bound).
    auto repeat = [&](long least, long most) {
        if (last.parts == 0) return atom(CHARACTER);  // nothing to repeat: the library takes it literally or refuses it
        long copies = most < 0 ? least + 1 : (least > most ? least : most);  // {m,}: m copies and a star
        if (copies < 1) copies = 1;
        measure_part x = last;
        x.parts = copies > 1 ? (last.parts * copies > POSIX_MAX_PARTS ? POSIX_MAX_PARTS + 1 : last.parts * copies) + 1
                             : last.parts + 1;
        x.depth++;
        x.repeats++;
        long optional_copies = most < 0 ? 1 : (most > least ? most - least : 0);
        x.ways = product(capped_power(last.ways, least, CAP), capped_power(last.ways + 1, optional_copies, CAP));
        x.costly = last.costly || (most < 0 && last.empty);
        x.empty = last.empty || least == 0;
        if (most < 0 || most > 1) {
            // One copy's tail runs into the next copy's head, and each way
            // across a copy that may match nothing meets every other.
            check_run(product(last.tail, last.head), last.tail_costly || last.head_costly || x.costly);
            if (last.empty) check_run(product(last.ways, last.ways), last.costly || x.costly);
            x.head_costly = last.head_costly || x.costly;
            x.tail_costly = last.tail_costly || x.costly;
        }
        open.back().parts -= last.parts;
        last = x;
        place(x);
        add(x);
    };
    // The alternative read so far joins its group's.
    auto end_branch = [&] {
        measure_frame &f = open.back();
        const branch_state &b = f.branch;
        if (b.empty) f.read.ways = sum(f.read.ways, b.ways);
        f.read.empty = f.read.empty || b.empty;
        f.read.head = sum(f.read.head, b.head);
        f.read.head_costly = f.read.head_costly || b.head_costly;
        f.read.tail = sum(f.read.tail, b.inner);
        f.read.tail_costly = f.read.tail_costly || (b.inner > 0 && b.run_costly);
        f.branch = f.before = branch_state();
    };
    auto open_group = [&] {
        open.emplace_back();
        no_operand();
    };
    auto close_group = [&] {
        end_branch();
        measure_frame g = open.back();
        open.pop_back();
        measure_part x;
        static_cast<empty_runs &>(x) = g.read;
        x.parts = g.parts + 1;
        x.depth = g.depth + 1;
        x.repeats = g.repeats;
        operand(x);
    };
    auto alternative = [&] {
        end_branch();
        no_operand();
    };
    for (const char *p = pattern; *p;) {
        char c = *p++;
        const char *end = nullptr;
        long least = 0, most = -1;
        if (c == '[') {
            p = skip_bracket(p);
            atom(CHARACTER);
        } else if (c == '\\' && !*p) {
            atom(CHARACTER);
        } else if (c == '\\' && !extended && *p == '(') {
            p++;
            open_group();
        } else if (c == '\\' && !extended && *p == ')' && open.size() > 1) {
            p++;
            close_group();
        } else if (c == '\\' && !extended && *p == '{' && repeat_bounds(p + 1, false, &end, &least, &most)) {
            p = end;
            repeat(least, most);
        } else if (c == '\\' && !extended && (*p == '+' || *p == '?')) {
            c = *p++;
            repeat(c == '+' ? 1 : 0, c == '+' ? -1 : 1);
        } else if (c == '\\' && !extended && *p == '|') {
            p++;
            alternative();
        } else if (c == '\\') {
            c = *p++;
            atom(std::strchr("<>bB`'", c) ? ANCHOR : c >= '1' && c <= '9' ? BACK_REFERENCE : CHARACTER);
        } else if (extended && c == '(') {
            open_group();
        } else if (extended && c == ')' && open.size() > 1) {
            close_group();
        } else if (extended && c == '|') {
            alternative();
        } else if (c == '*' || (extended && (c == '?' || c == '+'))) {
            repeat(c == '+' ? 1 : 0, c == '?' ? 1 : -1);
        } else if (extended && c == '{' && repeat_bounds(p, true, &end, &least, &most)) {
            p = end;
            repeat(least, most);
        } else {
            atom(c == '^' || c == '$' ? ANCHOR : CHARACTER);
        }
    }
}

}  // namespace

s_object *reg_match_texts_worker(const reg_match_texts &patterns, const reg_match_texts &x,
                                 bool extended, long style, evaluator_record *ev) {
    if (style < 0 || style > 2)
        s_error(ev, "the style argument to C routine \"s_reg_match\" must be 0, 1, or 2: got %d",
                static_cast<int>(style));
    long np = patterns.n, nx = x.n;
    // No patterns or no strings: nothing to pair.
    long N = np == 0 || nx == 0 ? 0 : (np > nx ? np : nx);
    s_object *result = alcvec(style == 0 ? S_MODE_LGL : S_MODE_INT, style == 2 ? 2 * N : style == 0 ? N : 0, ev);
    std::vector<int32_t> matches;  // style 1
    compiled_set set;
    set.slot.assign(static_cast<size_t>(np), -1);
    set.compiled.reserve(static_cast<size_t>(np));
    for (long i = 0, p = 0, s = 0; i < N; i++, p = p + 1 == np ? 0 : p + 1, s = s + 1 == nx ? 0 : s + 1) {
        check_signals(ev);
        bool missing = is_missing(patterns, p) || is_missing(x, s);
        if (!missing && set.slot[p] < 0) {
            std::string_view text(patterns.text[p]);
            auto found = set.by_text.find(text);
            if (found != set.by_text.end()) {
                set.slot[p] = found->second;
            } else {
                check_posix_pattern(patterns.text[p], extended, p + 1, ev);
                std::string message;
                QvRegex *r = QvRegexCompile(patterns.text[p], extended, style == 2, &message);
                if (!r) s_error(ev, "regular expression %ld did not compile: %s", p + 1, message.c_str());
                set.compiled.push_back(r);
                set.backrefs.push_back(backref_compile(patterns.text[p], extended));
                set.slot[p] = static_cast<int>(set.compiled.size() - 1);
                set.by_text.emplace(text, set.slot[p]);
            }
        }
        if (missing) {
            // A missing pattern or string neither matches nor fails.
            if (style == 0) result->value.Long[i] = NA_INT;
            if (style == 2) result->value.Long[i] = result->value.Long[N + i] = NA_INT;
            continue;
        }
        long start = 0, end = 0;
        const size_t slot = static_cast<size_t>(set.slot[p]);
        bool hit;
        if (const backref_program *b = set.backrefs[slot].get()) {
            backref_result r = backref_match(*b, x.text[s], style == 2, &start, &end, ev);
            if (r == backref_result::too_much)
                s_error(ev, "Regular expression needs too much backtracking on string %ld", s + 1);
            hit = r == backref_result::hit;
        } else {
            // A long text is searched where a signal can end the search; a
            // signal that does not end the task starts it again.
            QvRegexResult found;
            while ((found = QvRegexMatchStoppable(set.compiled[slot], x.text[s], [](void *) { return signal_waiting(); },
                                                  nullptr, style == 2 ? &start : nullptr,
                                                  style == 2 ? &end : nullptr)) == QvRegexResult::stopped)
                check_signals(ev);
            hit = found == QvRegexResult::hit;
        }
        switch (style) {
        case 0: result->value.Long[i] = hit; break;
        case 1:
            if (hit) matches.push_back(static_cast<int32_t>(s + 1));
            break;
        default:
            result->value.Long[i] = hit ? static_cast<int32_t>(start + 1) : NA_INT;
            result->value.Long[N + i] = hit ? static_cast<int32_t>(end) : NA_INT;
        }
    }
    if (style == 1) {
        result = alcvec(S_MODE_INT, static_cast<long>(matches.size()), ev);
        if (!matches.empty())
            std::memcpy(result->value.Long, matches.data(), matches.size() * sizeof(int32_t));
    }
    return result;
}

namespace {

// The texts of a character vector with their missing flags (frame storage).
reg_match_texts texts_of(s_object *v, evaluator_record *ev) {
    long n = v->length;
    bool *missing = static_cast<bool *>(S_alloc(n > 0 ? n : 1, sizeof(bool), ev));
    for (long i = 0; i < n; i++) missing[i] = v->value.String[i] == na_string;
    return {v->value.String, missing, n};
}

}  // namespace

s_object *s_reg_match(s_object *patterns, s_object *x, s_object *extended, s_object *style) {
    evaluator_record *ev = S_evaluator;
    // "string" objects are read through their offsets, not the class's coercion.
    auto chars = [ev](s_object *v) {
        return is_string_object(v, ev) ? string_to_character(v, ev) : coevec(v, S_MODE_CHAR, 0, 63, ev);
    };
    s_object *p = chars(patterns);
    s_object *s = chars(x);
    bool ext = logical_value(extended, nullptr, ev) == 1;
    long st = long_value(style, nullptr, ev);
    return reg_match_texts_worker(texts_of(p, ev), texts_of(s, ev), ext, st, ev);
}

// ---- index sequences ---------------------------------------------------------------

long seq_count(const int32_t *seq, long n, evaluator_record *ev) {
    long count = 0;
    for (long i = 0; i < n; i++) {
        if (seq[i] >= 0) {
            count++;
            continue;
        }
        long length = -static_cast<long>(seq[i]);
        if (i + 1 >= n) s_error(ev, "Incomplete sequence, after length=%ld at %d", length, static_cast<int>(i + 1));
        count += length;
        int32_t by = seq[++i];
        if (i + 1 >= n) s_error(ev, "Incomplete sequence, after by= %d at %d", by, static_cast<int>(i + 1));
        long from = seq[++i];
        if (from < 0) s_error(ev, "internal error: not an index sequence, from = %ld < 1", from + 1);
        long to = from + (length - 1) * static_cast<long>(by);
        if (to < 0) s_error(ev, "internal error : not an index sequence, to = %ld < 1", to + 1);
    }
    return count;
}

namespace {

// Calls visit(from, count) for every block of consecutive 0-based indices
// of a checked sequence, looking for an interrupt every CHUNK indices.
template <typename F>
void for_each_index(const int32_t *seq, long n, evaluator_record *ev, F visit) {
    constexpr long CHUNK = 1L << 20;
    long since_check = 0;
    auto tick = [&](long count) {
        since_check += count;
        if (since_check >= CHUNK) {
            since_check = 0;
            check_signals(ev);
        }
    };
    for (long i = 0; i < n; i++) {
        if (seq[i] >= 0) {
            visit(static_cast<long>(seq[i]), 1L);
            tick(1);
            continue;
        }
        long length = -static_cast<long>(seq[i]);
        long by = seq[i + 1], from = seq[i + 2];
        i += 2;
        for (long j = 0; j < length;) {
            long count = by == 1 ? (length - j < CHUNK ? length - j : CHUNK) : 1;
            visit(from + j * by, count);
            j += count;
            tick(count);
        }
    }
}

}  // namespace

s_object *seq_to_numeric(s_object *seq) {
    evaluator_record *ev = S_evaluator;
    s_object *s = coevec(seq, S_MODE_INT, 0, 63, ev);
    long n = seq_count(s->value.Long, s->length, ev);
    s_object *result = alcvec(S_MODE_INT, n, ev);
    int32_t *out = result->value.Long;
    for_each_index(s->value.Long, s->length, ev, [&](long from, long count) {
        for (long j = 0; j < count; j++) *out++ = static_cast<int32_t>(from + j + 1);
    });
    return result;
}

s_object *seq_extract(s_object *x, s_object *seq) {
    evaluator_record *ev = S_evaluator;
    s_object *s = coevec(seq, S_MODE_INT, 0, 63, ev);
    long n = seq_count(s->value.Long, s->length, ev);
    long size = mode_size(x->mode);
    long have = x->length;
    // Every index is checked against x before anything is copied.
    for_each_index(s->value.Long, s->length, ev, [&](long from, long count) {
        long last = from + count - 1;
        if (from >= have || last >= have)
            s_error(ev, "index sequence goes beyond the vector: index %ld of %ld elements",
                    (from >= have ? from : last) + 1, have);
    });
    s_object *result = alcvec(x->mode, n, ev);
    char *out = static_cast<char *>(result->value.Ptr);
    const char *in = static_cast<const char *>(x->value.Ptr);
    for_each_index(s->value.Long, s->length, ev, [&](long from, long count) {
        std::memcpy(out, in + from * size, static_cast<size_t>(count * size));
        out += count * size;
    });
    return result;
}
