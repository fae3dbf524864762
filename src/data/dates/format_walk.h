// The walk over an input format shared by dates and spans: literals, white
// space, "%%" "%[" "%]" escapes, optional groups in brackets and the field
// modifiers (":" and a delimiter, "$" for the rest, digits for a width).
// What a field stores and how a group's values join the outer ones is the
// caller's.
#pragma once
#ifndef KELB_IN_DATA_DATES
#error "data/dates/format_walk.h is private to src/data/dates/: include data/dates/dates.h"
#endif

#include <algorithm>
#include <string_view>

namespace format_walk {

// White space of the C locale, tested inline: the walk asks at every
// character, and the library call dominated the reading of long vectors.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline const char *skip_space(const char *s) {
    while (*s && is_space(*s)) ++s;
    return s;
}

// A field's modifier: kind 0 (none), ':' (ends at delim), '$' (to the end
// of the string) or 'w' (exactly width characters).
struct modifier {
    char kind;
    char delim;
    int width;
};

// The format position just past the "]" closing the group opened before f;
// null when it is never closed.
inline const char *group_end(const char *f) {
    int depth = 1;
    for (; *f; ++f) {
        if (*f == '%' && f[1]) {
            ++f;
            continue;
        }
        if (*f == '[') ++depth;
        if (*f == ']' && --depth == 0) return f + 1;
    }
    return nullptr;
}

// One level of the format up to the terminator.  field(sp, code, mod, st)
// reads one field; open(st) gives the values a group starts from and
// close(outer, group) keeps a group that matched.  1 matched, 0 not, -1 a
// group never closed (which fails the whole parse).
template <class State, class Field, class Open, class Close>
int walk(const char **sp, const char **fp, char term, State *st, Field &field, Open &open, Close &close) {
    const char *s = *sp;
    const char *f = *fp;
    for (;;) {
        if (*f == term) break;
        if (!*f) return 0;
        if (*f == '[') {
            const char *after = group_end(f + 1);
            if (!after) return -1;
            State inner = open(*st);
            const char *gs = s;
            const char *gf = f + 1;
            const int ok = walk(&gs, &gf, ']', &inner, field, open, close);
            if (ok < 0) return -1;
            if (ok && close(st, inner)) s = gs;
            f = after;
            continue;
        }
        if (is_space(*f)) {
            ++f;
            continue;
        }
        s = skip_space(s);
        if (*f != '%') {
            if (*s != *f) return 0;
            ++s;
            ++f;
            continue;
        }
        ++f;
        if (*f == '%' || *f == '[' || *f == ']') {
            if (*s != *f) return 0;
            ++s;
            ++f;
            continue;
        }
        modifier mod{0, 0, 0};
        if (*f == ':') {
            if (!f[1]) return 0;
            mod.kind = ':';
            mod.delim = f[1];
            f += 2;
        } else if (*f == '$') {
            mod.kind = '$';
            ++f;
        } else if (is_digit(*f)) {
            mod.kind = 'w';
            for (; is_digit(*f); ++f) mod.width = std::min(mod.width * 10 + (*f - '0'), 1 << 20);
        }
        if (!*f) return 0;
        if (!field(&s, *f, mod, st)) return 0;
        ++f;
    }
    if (*f) ++f;
    *sp = s;
    *fp = f;
    return 1;
}

}  // namespace format_walk

namespace format_walk {

// The walk over an output format: literal(c) for each literal character
// ("%%" gives "%"), field(&i) at each field with i just past its "%";
// field leaves i at the code.  false for a lone "%" or a failed field.
template <class Literal, class Field>
bool walk_output(std::string_view f, Literal literal, Field field) {
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            literal(f[i]);
            continue;
        }
        if (++i >= f.size()) return false;
        if (f[i] == '%') {
            literal('%');
            continue;
        }
        if (!field(&i)) return false;
    }
    return true;
}

}  // namespace format_walk
