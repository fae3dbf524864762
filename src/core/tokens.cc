// Token codes and modes: the static name and flag tables of codes 257..322,
// the mode-name array of all codes and lookup of codes by mode name.
#include "core/tokens.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Turns object modes and tokens into names and names back into codes, from fixed arrays indexed by
// code - 257 and from tables in the core's record. token_tables_init joins the fixed names and the
// basic modes into one array indexed by the code itself; until it has run the count is 0 and the
// naming functions treat every code as unnamed. In the other direction mode_lookup tries the
// cache, the aliases and then token_names, while old_mode_lookup reads the old spellings and uses
// no cache. Text made for an unnamed code inside the table lasts until token_tables_initCleanup.
const char *const token_names[N_LANGUAGE_CODES + 1] = {
    "name", "string", "literal", "compiled", "(", ")", "[", "]", "{", "}",          // 257-266
    ",", "!", ":", "addition operator", "product operator", "<dummy>", "^", "-",  // 267-274
    "$", "comparison", "&|", "=", "<-", "->", "special operator", "@",             // 275-282
    "repeat", "if", "else", "break", ";", "next", "while", "for", "in", ".Call",   // 283-292
    "return", "argument", "system", "end-of-file", "expression",                   // 293-297
    "system.function", "missing", "call", "function", "?", "unbalanced", "[[",     // 298-304
    "unknown", "]]", "quit", "continue", "old-comment-expr", "vector",             // 305-310
    "call with ...", "<<-", "graphics", "comment expression", "internal",          // 311-315
    "S.call", "S.data", "?", "old-comment", "continue-string", "evaluation.frame",  // 316-321
    "destination",                                                                 // 322
    nullptr};

// The position gives the code, as in token_names, but the operators sit differently: "=" is 268
// here and 278 there, "!" is 269 here and 268 there. The two arrays can't stand in for each other.
const char *const old_token_names[N_LANGUAGE_CODES] = {
    "name", "string", "literal", "compiled", "(", ")", "[", "]", "{", "}",  // 257-266
    ",", "=", "!", ":", "addop", "*/", "<dummy>", "^", "-", "$",            // 267-276
    "logop", "&|", "<-", "->", "sp.op", "@",                                // 277-282
    "repeat", "if", "else", "break", ";", "next", "while", "for", "in", ".Call",
    "return", "argument", "system", "end.of.file", "expression",
    "system.function", "missing", "call", "function", "?", "unbalanced", "[[",
    "unknown", "]]", "quit", "continue", "comment.expression", "vector",
    "call(...)", "<<-", "graphics", "arg.lvalue", "internal",
    "S.call", "S.data", "?", "comment", "comment(leftover)", "evaluation.frame",
    "destination"};

extern "C" {
// Rows keep the order of token_names, since both are indexed by code - 257. Each word is a sum of
// TOKEN_ bits: the 13 of "<-" is 8 + 4 + 1, an evaluated, call-like form whose name the scan in
// mode_lookup passes over.
const int32_t S_token_info[N_LANGUAGE_CODES] = {
    3, 11, 11, 13, 1, 3, 1, 11, 1, 11,   // 257-266
    11, 11, 11, 11, 11, 11, 11, 11,      // 267-274
    11, 11, 11, 13, 13, 11, 11, 11,      // 275-282
    5, 5, 5, 3, 3, 3, 5, 5, 11, 5,       // 283-292
    5, 5, 3, 3, 1, 1, 2, 5, 4, 3, 3, 5,  // 293-304
    2, 11, 3, 3, 1, 11, 5, 5, 0, 1,      // 305-314
    5, 5, 5, 9, 1, 13, 5, 13,            // 315-322
};
}

namespace {

core_token_tables &tables_of() { return core_st().tokens; }

struct mode_alias {
    const char *name;
    int32_t code;
    bool old_form;  // also an alias of old_mode_lookup
};

// Both lookups try this list before their name arrays. It is the only way from a name to a basic
// mode, as those arrays start at 257, and the only way mode_lookup finds "<-" and "=", which carry
// TOKEN_NOT_A_MODE. Several names may share a code: "double" and "numeric" both give 4.
const mode_alias mode_aliases[] = {
    {".Call", 292, true},      {"<-", 279, true},        {"<<-", 312, true},
    {"=", 278, false},         {"NULL", 0, true},        {"null", 0, true},
    {"[", 263, true},          {"[[", 304, true},        {"{", 265, true},
    {"any", 11, true},         {"argument", 294, true},  {"break", 286, true},
    {"call", 300, true},       {"function call", 300, true}, {"character", 5, true},
    {"complex", 7, true},      {"double", 4, true},      {"numeric", 4, true},
    {"integer", 2, true},      {"logical", 1, true},     {"single", 3, true},
    {"raw", 9, false},         {"list", 6, true},        {"structure", 21, true},
    {"expression", 297, true}, {"else", 285, true},      {"end-of-file", 296, true},
    {"function", 301, true},   {"for", 290, true},       {"if", 284, true},
    {"missing", 299, true},    {"name", 257, true},      {"next", 288, true},
    {"repeat", 283, true},     {"return", 293, true},    {"system", 295, true},
    {"while", 289, true},
};

long alias_lookup(std::string_view name, bool old_form) {
    for (const mode_alias &a : mode_aliases)
        if ((a.old_form || !old_form) && name == a.name) return a.code;
    return -1;
}

// Text for a code outside the tables, not kept.  A small ring of private
// buffers, so that callers may format it into the message buffer and use two
// such names in one message.
const char *unnamed_code_text(long code, evaluator_record *ev) {
    (void)ev;
    // Each thread has its own four buffers, used in turn: a result stays intact for three more
    // calls on that thread, and the fourth overwrites it.
    static thread_local char ring[4][40];
    static thread_local int next = 0;
    char *buf = ring[next];
    next = (next + 1) % 4;
    std::snprintf(buf, sizeof ring[0], "(token(%ld))", code);
    return buf;
}

}  // namespace

long token_code_count() { return tables_of().count; }

void token_tables_init(evaluator_record *ev) {
    (void)ev;
    // A nonzero count marks the tables as built, so a repeated call changes nothing.
    if (tables_of().count) return;
    long n = 0;
    while (token_names[n]) ++n;
    // The 66 names before the null entry give 66 + 257 = 323, one past the last code, so that a
    // code can index the arrays directly.
    tables_of().count = n + TOK_FIRST;
    tables_of().names.assign(static_cast<size_t>(tables_of().count), nullptr);
    for (long i = 0; i < n; ++i) tables_of().names[static_cast<size_t>(TOK_FIRST + i)] = token_names[i];
    static const struct { int32_t code; const char *name; } basic[] = {
        {0, "NULL"}, {1, "logical"}, {2, "integer"}, {3, "single"}, {4, "numeric"},
        {5, "character"}, {6, "list"}, {7, "complex"}, {9, "raw"}, {11, "any"},
        {21, "structure"}};
    // Codes 8, 10, 12 to 20 and 22 to 256 get no name here and stay null until token_name is asked
    // for one.
    for (const auto &b : basic) tables_of().names[static_cast<size_t>(b.code)] = b.name;
    tables_of().classes.reset(new class_record *[static_cast<size_t>(tables_of().count)]());
    tables_of().mode_cache.reserve(static_cast<size_t>(tables_of().count));
}

void token_tables_initCleanup() {
    tables_of().mode_cache.clear();
    tables_of().classes.reset();
    // These entries may point into made_names, so they go before the text they point to.
    tables_of().names.clear();
    tables_of().made_names.clear();
    // With the count back at 0 the tables can be built again, and the lookups leave the cache
    // alone.
    tables_of().count = 0;
}

const char *token_base_name(long code) {
    return code >= 0 && code < tables_of().count ? tables_of().names[static_cast<size_t>(code)] : nullptr;
}

const char *token_name(long code, evaluator_record *ev) {
    if (code < 0 || code >= tables_of().count) return unnamed_code_text(code, ev);
    // A reference, so that the text made below is stored in the table: the next call for the same
    // code returns the same pointer. Code 8, for example, becomes "(token(8))" once.
    const char *&entry = tables_of().names[static_cast<size_t>(code)];
    if (!entry) {
        char text[40];
        int len = std::snprintf(text, sizeof text, "(token(%ld))", code);
        auto kept = std::make_unique<char[]>(static_cast<size_t>(len) + 1);
        std::memcpy(kept.get(), text, static_cast<size_t>(len) + 1);
        entry = kept.get();
        tables_of().made_names.push_back(std::move(kept));
    }
    return entry;
}

const char *old_token_name(long code, evaluator_record *ev) {
    if (code >= TOK_FIRST && code < tables_of().count) return old_token_names[code - TOK_FIRST];
    // Codes below 257 have no separate old names.
    if (code >= 0 && code < TOK_FIRST) return token_name(code, ev);
    return unnamed_code_text(code, ev);
}

long mode_lookup(const char *name, evaluator_record *ev) {
    (void)ev;
    if (!name) return TOK_UNKNOWN;
    std::string_view text(name);
    if (tables_of().count) {
        auto hit = tables_of().mode_cache.find(text);
        // The cache holds code + 1: a name with code 307 is stored as 308.
        if (hit != tables_of().mode_cache.end()) return hit->second - 1;
    }
    long code = alias_lookup(text, false);
    if (code >= 0) return code;
    for (long i = 0; token_names[i]; ++i) {
        // Passing over these also settles a name that occurs twice: "?" stands at 302 and 318, and
        // only 302 is a mode.
        if (S_token_info[i] & TOKEN_NOT_A_MODE) continue;
        if (text == token_names[i]) {
            code = TOK_FIRST + i;
            if (tables_of().count) tables_of().mode_cache.emplace(std::string(text), code + 1);
            return code;
        }
    }
    return TOK_UNKNOWN;
}

long old_mode_lookup(const char *name, evaluator_record *ev) {
    (void)ev;
    if (!name) return TOK_UNKNOWN;
    std::string_view text(name);
    // Entries not marked old_form are skipped, so "=" falls through to the old array and gives
    // 268, and "raw" ends as TOK_UNKNOWN.
    long code = alias_lookup(text, true);
    if (code >= 0) return code;
    for (long i = 0; i < N_LANGUAGE_CODES; ++i)
        if (text == old_token_names[i]) return TOK_FIRST + i;
    return TOK_UNKNOWN;
}
