// Helpers of the language tests: the tokens of a text as the lexer scans
// it, and parse trees written as compact S-expressions so that tree shapes
// can be compared as strings.
#pragma once

#include "core/core.h"
#include "core/evaluator.h"
#include "language/lexer.h"
#include "language/parse.h"
#include "language/parse_state.h"
#include "language/parser.h"
#include "tree_text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace language_test {

struct scanned {
    std::vector<long> results;               // get_token_list results, one per call
    std::vector<token_record> tokens;        // the statement's records
    std::vector<std::string> texts;          // their texts ("" for none)
};

// Scans one statement of `text` (read from memory) the way do_parse does in
// source mode: get_token_list until it reports the statement complete.
inline scanned scan_statement(const std::string &text, evaluator_record *ev, long mode = LEX_SOURCE_MODE) {
    scanned out;
    parse_state_scope scope;
    scope.get()->input.memory = text;
    scope.get()->input.text_source = true;
    Slexinit(ev);
    long count = 0;
    for (;;) {
        long r = get_token_list(mode, count, ev);
        out.results.push_back(r);
        if (r == 0 || count > 50) break;
        count++;
        if (mode != LEX_SOURCE_MODE && scope.get()->input.memory_pos >= scope.get()->input.memory.size()) break;
    }
    for (const token_record &t : lex_token_list()) {
        out.tokens.push_back(t);
        out.texts.emplace_back(t.text ? t.text : "");
    }
    return out;
}

inline std::vector<long> codes(const scanned &s) {
    std::vector<long> c;
    for (const token_record &t : s.tokens) c.push_back(t.code);
    return c;
}

// The trees of every statement of a text, or the error text.
inline std::string parse_all(const std::string &text, evaluator_record *ev) {
    try {
        s_object *e = parse_text(text, ev);
        if (e->mode != TOK_EXPRESSION) return tree(e);
        std::string s;
        for (long i = 0; i < e->length; i++) {
            if (i) s += "; ";
            s += tree(e->value.tree[i]);
        }
        return s;
    } catch (const s_restart_exception &) {
        return std::string("ERROR: ") + (ev->last_message ? ev->last_message : "");
    }
}

}  // namespace language_test

namespace language_test {

// One statement of a text parsed in source mode: its tree, or the error.
inline std::string parse_one(const std::string &text, evaluator_record *ev) {
    parse_state_scope scope;
    scope.get()->input.memory = text;
    scope.get()->input.text_source = true;
    Slexinit(ev);
    try {
        do_parse(1, -1, nullptr, ev);
        return tree(parse_result());
    } catch (const s_restart_exception &) {
        return std::string("ERROR: ") + (ev->last_message ? ev->last_message : "");
    }
}

}  // namespace language_test
