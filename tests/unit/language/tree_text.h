// Parse trees written as compact S-expressions, so that tree shapes can be
// compared as strings (the language tests and the tests of others that
// build or read back trees).
#pragma once

#include <S.h>

#include <cstdio>
#include <string>

#include "core/core.h"

namespace language_test {

inline std::string show_number(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// A tree as text: names bare, integers with L, doubles plain, strings
// quoted, complex as re+imi, calls as (f args...), other language nodes as
// [mode elements...], tags as tag=.
inline std::string tree(s_object *x) {
    if (!x) return "<null>";
    std::string tag = (x->name && *x->name) ? std::string(x->name) + "=" : "";
    switch (x->mode) {
        case S_MODE_NULL: return tag + "NULL";
        case S_MODE_LGL:
            if (x->length != 1) return tag + "<logical>";
            return tag + (x->value.Long[0] ? "TRUE" : "FALSE");
        case S_MODE_INT:
            if (x->length != 1) return tag + "<integer>";
            return tag + std::to_string(x->value.Long[0]) + "L";
        case S_MODE_DOUBLE:
            if (x->length != 1) return tag + "<numeric>";
            return tag + show_number(x->value.Double[0]);
        case S_MODE_COMPLEX:
            if (x->length != 1) return tag + "<complex>";
            return tag + show_number(x->value.Complex[0].re) + "+" + show_number(x->value.Complex[0].im) + "i";
        case S_MODE_CHAR: {
            std::string s = tag;
            for (long i = 0; i < x->length; i++) {
                if (i) s += ",";
                s += "\"" + std::string(x->value.String[i] ? x->value.String[i] : "") + "\"";
            }
            return x->length == 0 ? tag + "character(0)" : s;
        }
        case TOK_NAME: return tag + (x->value.Char ? x->value.Char : "");
        case TOK_MISSING: return tag + "<missing>";
        default: break;
    }
    if (x->mode == TOK_CALL) {
        std::string s = tag + "(";
        for (long i = 0; i < x->length; i++) {
            if (i) s += " ";
            s += tree(x->value.tree[i]);
        }
        return s + ")";
    }
    std::string s = tag + "[" + token_names[x->mode - TOK_FIRST];
    if (x->mode >= TOK_FIRST && x->mode <= TOK_LAST && !(S_token_info[x->mode - TOK_FIRST] & TOKEN_IS_LEAF))
        for (long i = 0; i < x->length; i++) s += " " + tree(x->value.tree[i]);
    return s + "]";
}

}  // namespace language_test
