// s_reg_match: every pair of pattern and string (both recycled to the
// longer) matched with the C library's POSIX regular expressions, as flags,
// as the numbers of the matching strings or as match positions; and the
// index sequences: a non-negative element is one 0-based index, -L starts
// a run of L indices followed by its step and its first index.
#include "builtins/reg_match.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "builtins/string_class.h"
#include "core/errors.h"
#include "core/signals.h"
#include "core/na.h"
#include "platform/native_regex.h"
#include "storage/coerce.h"
#include "storage/data_part.h"
#include "storage/object.h"
#include "storage/scalars.h"

namespace {

constexpr int32_t NA_INT = static_cast<int32_t>(na_pattern);

// The compiled patterns of one call; equal texts share one compilation.
// All are released on every way out, a compile error included.
struct compiled_set {
    std::vector<QvRegex *> compiled;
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
// pattern is measured before the library sees it.  Both limits keep regcomp
// well inside a 1 MB stack; a few shapes within them (hundreds of starred
// groups in a row) still compile slowly, and the library cannot be stopped.
// A repeat of a repeat of an operand that may match nothing doubles the
// library's closures each time (`((a?)+)?+` ...): eight such levels compile
// in milliseconds, twenty run for minutes, so repeats within repeats are
// bounded far below the groups.  Side by side, repeats of what may match
// nothing cost the library the cube of their number (`()*` 2,000 times runs
// for half a minute), so they are counted over the whole pattern.
constexpr long POSIX_MAX_DEPTH = 256;          // nested groups and stacked repeats
constexpr long POSIX_MAX_REPEATS = 8;          // repeats within repeats
constexpr long POSIX_MAX_PARTS = 10000;        // atoms and operators, repeats expanded
constexpr long POSIX_MAX_EMPTY_REPEATS = 100;  // repeats of what may match nothing

// One open group of the measure: its parts so far and its deepest part.
struct measure_frame {
    long parts = 0;
    long depth = 0;               // groups and repeats nested in the deepest part
    long repeats = 0;             // of them, the repeats
    bool branch_empty = true;     // the alternative so far may match nothing
    bool before_last = true;      // branch_empty before its last operand
    bool some_branch_empty = false;  // an earlier alternative may match nothing
};

// The copies of its operand a bounded repeat {m}, {m,} or {m,n} at p
// stands for (p after the brace, the closing brace \} in the basic
// syntax); 0 when p does not begin one, else end is set past it and
// optional tells whether m is 0.
long repeat_copies(const char *p, bool extended, const char **end, bool *optional) {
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
    if (*q == ',') {
        q++;
        if (!number(q, n)) n = m + 1;  // {m,}: the library writes m copies and a star
    } else if (has_m) {
        n = m;
    }
    if (!has_m && n < 0) return 0;
    if (extended ? *q != '}' : q[0] != '\\' || q[1] != '}') return 0;
    *end = q + (extended ? 1 : 2);
    *optional = m == 0;
    long copies = m > n ? m : n;
    return copies < 1 ? 1 : copies;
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

// Raises an error for a pattern too deep or too large for the library.
void check_posix_pattern(const char *pattern, bool extended, long number, evaluator_record *ev) {
    std::vector<measure_frame> open(1);
    long last = 0, last_depth = 0, last_repeats = 0;  // the operand a repeat applies to
    bool last_empty = false;                          // it may match nothing
    long empty_repeats = 0;
    auto add = [&](long parts, long depth, long repeats) {
        measure_frame &f = open.back();
        f.parts = f.parts + parts > POSIX_MAX_PARTS ? POSIX_MAX_PARTS + 1 : f.parts + parts;
        if (depth > f.depth) f.depth = depth;
        if (repeats > f.repeats) f.repeats = repeats;
        if (static_cast<long>(open.size()) - 1 + depth > POSIX_MAX_DEPTH)
            s_error(ev, "regular expression %ld nested too deeply (more than %ld nested groups or repeats)",
                    number, POSIX_MAX_DEPTH);
        if (repeats > POSIX_MAX_REPEATS)
            s_error(ev, "regular expression %ld nested too deeply (more than %ld repeats within repeats)",
                    number, POSIX_MAX_REPEATS);
        long total = 0;
        for (const measure_frame &g : open) total += g.parts;
        if (total > POSIX_MAX_PARTS)
            s_error(ev, "regular expression %ld too large (more than %ld parts with its repeats expanded)",
                    number, POSIX_MAX_PARTS);
    };
    auto atom = [&](long parts, long depth, bool empty, long repeats = 0) {
        last = parts;
        last_depth = depth;
        last_repeats = repeats;
        last_empty = empty;
        measure_frame &f = open.back();
        f.before_last = f.branch_empty;
        f.branch_empty = f.branch_empty && empty;
        add(parts, depth, repeats);
    };
    // A branch or a group begins: nothing yet to repeat.
    auto no_operand = [&] {
        last = last_depth = last_repeats = 0;
        last_empty = false;
        add(1, 0, 0);
    };
    // A repeat of the last operand by copies (0 for *, ? and the like);
    // optional when the repeat itself may take no copy.
    auto repeat = [&](long copies, bool optional) {
        if (last == 0) return atom(1, 0, false);  // nothing to repeat: the library takes it literally or refuses it
        if (last_empty && ++empty_repeats > POSIX_MAX_EMPTY_REPEATS)
            s_error(ev, "regular expression %ld too complex (more than %ld repeats of parts that may match nothing)",
                    number, POSIX_MAX_EMPTY_REPEATS);
        long grown = copies > 1 ? (last * copies > POSIX_MAX_PARTS ? POSIX_MAX_PARTS + 1 : last * copies) + 1
                                : last + 1;
        open.back().parts -= last;
        last = grown;
        last_depth++;
        last_repeats++;
        last_empty = last_empty || optional;
        measure_frame &f = open.back();
        f.branch_empty = f.before_last && last_empty;
        add(grown, last_depth, last_repeats);
    };
    auto open_group = [&] {
        open.emplace_back();
        no_operand();
    };
    auto close_group = [&] {
        measure_frame g = open.back();
        open.pop_back();
        atom(g.parts + 1, g.depth + 1, g.some_branch_empty || g.branch_empty, g.repeats);
    };
    auto alternative = [&] {
        measure_frame &f = open.back();
        f.some_branch_empty = f.some_branch_empty || f.branch_empty;
        f.branch_empty = f.before_last = true;
        no_operand();
    };
    for (const char *p = pattern; *p;) {
        char c = *p++;
        const char *end = nullptr;
        long copies;
        bool optional = false;
        if (c == '[') {
            p = skip_bracket(p);
            atom(1, 0, false);
        } else if (c == '\\' && !*p) {
            atom(1, 0, false);
        } else if (c == '\\' && !extended && *p == '(') {
            p++;
            open_group();
        } else if (c == '\\' && !extended && *p == ')' && open.size() > 1) {
            p++;
            close_group();
        } else if (c == '\\' && !extended && *p == '{' && (copies = repeat_copies(p + 1, false, &end, &optional))) {
            p = end;
            repeat(copies, optional);
        } else if (c == '\\' && !extended && (*p == '+' || *p == '?')) {
            p++;
            repeat(*(p - 1) == '+' ? 2 : 0, *(p - 1) == '?');
        } else if (c == '\\' && !extended && *p == '|') {
            p++;
            alternative();
        } else if (c == '\\') {
            // Anchors between words and back-references may match nothing.
            c = *p++;
            atom(1, 0, std::strchr("<>bB`'123456789", c) != nullptr);
        } else if (extended && c == '(') {
            open_group();
        } else if (extended && c == ')' && open.size() > 1) {
            close_group();
        } else if (extended && c == '|') {
            alternative();
        } else if (c == '*' || (extended && (c == '?' || c == '+'))) {
            repeat(c == '+' ? 2 : 0, c != '+');
        } else if (extended && c == '{' && (copies = repeat_copies(p, true, &end, &optional))) {
            p = end;
            repeat(copies, optional);
        } else {
            atom(1, 0, c == '^' || c == '$');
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
        check_signals(ev);  // one regexec cannot be stopped, a long vector of them can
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
        const QvRegex *compiled = set.compiled[static_cast<size_t>(set.slot[p])];
        bool hit = style == 2 ? QvRegexMatch(compiled, x.text[s], &start, &end)
                              : QvRegexMatch(compiled, x.text[s]);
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
