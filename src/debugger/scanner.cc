// The debugger's instruction scanner.  Longest match first, and keywords
// before names at equal length: a run of name characters is a keyword only
// when it is the whole keyword, and an integer only when it is all sign and
// digits.
#include "debugger/scanner.h"

#include <cstring>
#include <string_view>

#include "core/evaluator.h"
#include "debugger/debugger_state.h"
#include "io/io.h"
#include "storage/storage.h"

namespace {

constexpr size_t QUOTED_MAX = 255;  // the quoted-name buffer holds 256 with its zero
// Longer runs are cut to this many characters, but the scanner still consumes the rest, so the
// excess does not become a second token.
constexpr size_t TOKEN_MAX = 512;

struct keyword {
    std::string_view spelling;
    int code;
};
// Spellings are compared whole, so the order of the entries does not matter and "do" cannot hide
// "down". Several spellings may share a code, as "T" and "TRUE" do.
constexpr keyword keywords[] = {
    {"complete", DBG_COMPLETE},   {"do", DBG_DO},
    {"down", DBG_DOWN},           {"DisableD_edit", DBG_EDIT},
    {"enter", DBG_ENTER},         {"eval", DBG_EVAL},
    {"find", DBG_FIND},           {"mark", DBG_MARK},
    {"objects", DBG_OBJECTS},     {"on.exit", DBG_ON_EXIT},
    {"quit", DBG_QUIT},           {"resume", DBG_RESUME},
    {"return.value", DBG_RETURN_VALUE}, {"show", DBG_SHOW},
    {"step", DBG_STEP},           {"track", DBG_TRACK},
    {"unmark", DBG_UNMARK},       {"untrack", DBG_UNTRACK},
    {"up", DBG_UP},               {"where", DBG_WHERE},
    {"fundef", DBG_FUNDEF},       {"name", DBG_NAMES},
    {"names", DBG_NAMES},         {"keyword", DBG_KEYWORDS},
    {"keywords", DBG_KEYWORDS},   {"debug.options", DBG_DEBUG_OPTIONS},
    {"function", DBG_FUNCTION},   {"help", DBG_HELP},
    {"all", DBG_ALL},             {"DisableD", DBG_DISABLED},
    {"loop", DBG_LOOP},           {"marks", DBG_MARKS},
    {"tracks", DBG_TRACKS},       {"T", DBG_TRUE},
    {"TRUE", DBG_TRUE},           {"F", DBG_FALSE},
    {"FALSE", DBG_FALSE},         {"echo", DBG_ECHO},
    {"hard", DBG_HARD},           {"soft", DBG_SOFT},
    {"at", DBG_AT},               {"entry", DBG_ENTRY},
    {"exit", DBG_EXIT},           {"print", DBG_PRINT},
    {"with", DBG_WITH},
};

// Display names by code, from 260 on.
constexpr const char *displays[] = {
    "complete", "do",     "down",       "edit",     "enter",  "eval",   "find",          "mark",
    "objects",  "on.exit", "quit",      "resume",   "return.value", "show", "step",      "track",
    "unmark",   "untrack", "up",        "where",    "fundef", "name[s]", "keyword[s]",   "debug.options",
    "function", "help",   "all",        "<newline>", "<unknown>", "loop", "marks",       "tracks",
    "T[RUE]",   "F[ALSE]", "=",         "echo",     "hard",   "soft",   "at",            "entry",
    "exit",     "print",  "with",
};

int next_token(debugger_state &st);

// These characters end a run. "x=3" is thus three tokens, while "on.exit" and "-5" are one each.
bool name_char(int c) { return c != 0 && c != ' ' && c != '\t' && c != '\n' && c != '"' && c != '=' && c != '\\'; }

// Whether a name-character run is all sign and digits, and its value.
bool integer_text(const std::string &s, long *value) {
    size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    // A lone sign has no digits and is not an integer; it ends up as a name.
    if (i == s.size()) return false;
    long v = 0;
    for (size_t k = i; k < s.size(); k++) {
        if (s[k] < '0' || s[k] > '9') return false;
        // Once the value has reached 10^12 further digits are still checked but no longer added,
        // so 12345678901234 yields 1234567890123.
        if (v < 1000000000000L) v = v * 10 + (s[k] - '0');  // held far from overflow
    }
    *value = s[0] == '-' ? -v : v;
    return true;
}

// Characters beyond the limit are dropped silently while scanning goes on, so an overlong name
// still ends at its closing quote.
void add_quoted(debugger_state &st, int c) {
    if (st.quoted.size() < QUOTED_MAX) st.quoted.push_back(static_cast<char>(c));
}

// A backslash inside a quoted name: its escape, added to the name.  False
// when the backslash stands alone before the newline.
bool quoted_escape(debugger_state &st) {
    int c = S_dbg_yyinput();
    if (c == '\n' || c == 0) {
        // The newline is put back so that the next call of quoted_token reads it and closes the
        // name. End of input is not a character and is not put back.
        if (c) S_dbg_yyunput(c);
        return false;
    }
    if (c >= '0' && c <= '7') {
        // Takes up to three octal digits: \101 is 1 * 64 + 0 * 8 + 1 = 65, the letter A. The first
        // character that is not an octal digit is put back, as it belongs to the name. The value
        // is reduced modulo 256, and a resulting zero byte is not added.
        int v = c - '0';
        for (int k = 1; k < 3; k++) {
            int d = S_dbg_yyinput();
            if (d < '0' || d > '7') {
                if (d) S_dbg_yyunput(d);
                break;
            }
            v = v * 8 + (d - '0');
        }
        v %= 256;
        if (v) add_quoted(st, v);
        return true;
    }
    switch (c) {
    case 'b': add_quoted(st, 8); break;
    case 'n': add_quoted(st, 10); break;
    case 'r': add_quoted(st, 13); break;
    case 't': add_quoted(st, 9); break;
    // Any other character stands for itself, which is how a quote or a backslash gets into a name.
    default: add_quoted(st, c);
    }
    return true;
}

// Inside a quoted name: the rest of the name, or a newline or stray
// backslash that ends it.
int quoted_token(debugger_state &st) {
    for (;;) {
        int c = S_dbg_yyinput();
        // in_quoted and the text gathered so far stay in the state, so the first token of the next
        // line resumes here.
        if (c == 0) return DBG_END;  // the name goes on on the next line
        if (c == '\n') {
            st.in_quoted = false;
            return DBG_NEWLINE;
        }
        if (c == '"') {
            st.in_quoted = false;
            // Returned without a look at the keyword table: "quit" in quotes is a name, not the
            // instruction.
            st.token_text = st.quoted;
            return DBG_NAME;
        }
        if (c == '\\') {
            if (quoted_escape(st)) continue;
            st.token_text = "\\";
            return DBG_STRAY;
        }
        add_quoted(st, c);
    }
}

}  // namespace

const char *dbg_token_display(int token) {
    switch (token) {
    case DBG_INTEGER: return "integer";
    case DBG_NAME: return "name";
    default:
        // The code is turned into an index by subtracting the first one, so the display names must
        // follow the token codes in order and without gaps.
        if (token >= DBG_COMPLETE && token <= DBG_WITH) return displays[token - DBG_COMPLETE];
        return "<unknown>";
    }
}

long dbg_token_number() { return debugger_st().token_number; }
// Gives a reference into the scanner state, which a later name or stray backslash overwrites; copy
// it if it has to last.
const std::string &dbg_token_text() { return debugger_st().token_text; }

extern "C" {

// Only the pointer is kept, so the line must outlive its scanning. A null line counts as empty.
// in_quoted is deliberately not among the fields reset, because an open quoted name continues
// across lines.
S_EXPORT void S_dbg_init_lexer(const char *line) {
    debugger_state &st = debugger_st();
    st.line = line ? line : "";
    st.pushed_back.clear();
    st.at_end = false;
}

// Characters put back come first, the latest one foremost, even after the end of the line was
// seen. Bytes are read as unsigned, so those above 127 stay positive. 0 means the end and is
// returned again on each call until a new line is set or something is put back.
S_EXPORT int S_dbg_yyinput(void) {
    debugger_state &st = debugger_st();
    if (!st.pushed_back.empty()) {
        int c = static_cast<unsigned char>(st.pushed_back.back());
        st.pushed_back.pop_back();
        return c;
    }
    if (st.at_end || !st.line) return 0;
    int c = static_cast<unsigned char>(*st.line);
    if (c == 0) {
        st.at_end = true;
        return 0;
    }
    st.line++;
    return c;
}

S_EXPORT void S_dbg_yyunput(int c) {
    debugger_state &st = debugger_st();
    if (st.pushed_back.size() < 256) st.pushed_back.push_back(static_cast<char>(c));
}

S_EXPORT void S_dbg_yyoutput(int c) { S_newio_fputc(c, S_newio_stdout); }

// The list ends at its first 0, so 0 itself can never be found; a null list gives 0.
S_EXPORT int S_dbg_yyback(const int *list, int m) {
    for (; list && *list; list++)
        if (*list == m) return 1;
    return 0;
}

S_EXPORT int S_dbg_yylex(void) {
    debugger_state &st = debugger_st();
    st.last_token = next_token(st);
    return st.last_token;
}

}  // extern "C"

namespace {

int next_token(debugger_state &st) {
    // An unfinished quoted name takes precedence, since otherwise its continuation would be split
    // into ordinary tokens.
    if (st.in_quoted) return quoted_token(st);
    for (;;) {
        int c = S_dbg_yyinput();
        switch (c) {
        case 0: return DBG_END;
        case ' ':
        case '\t': continue;
        case '\n': return DBG_NEWLINE;
        case '=': return DBG_EQUALS;
        case '"':
            st.in_quoted = true;
            st.quoted.clear();
            return quoted_token(st);
        case '\\':
            st.token_text = "\\";
            return DBG_STRAY;
        default: break;
        }
        std::string run(1, static_cast<char>(c));
        for (int d = S_dbg_yyinput(); ; d = S_dbg_yyinput()) {
            if (!name_char(d)) {
                // The character that ended the run is put back because it may be a token itself,
                // such as the = in "x=3".
                if (d) S_dbg_yyunput(d);
                break;
            }
            if (run.size() < TOKEN_MAX) run.push_back(static_cast<char>(d));
        }
        long v;
        if (integer_text(run, &v)) {
            st.token_number = v;
            return DBG_INTEGER;
        }
        for (const keyword &k : keywords)
            if (k.spelling == run) {
                // A keyword leaves its code in token_number and does not touch token_text, which
                // keeps the text of an earlier name or stray backslash. Only the whole run counts:
                // "step" is a keyword, "steps" a name.
                st.token_number = k.code;
                return k.code;
            }
        st.token_text = run;
        return DBG_NAME;
    }
}

}  // namespace

extern "C" {

// Takes the remaining input raw, without forming tokens, beginning with any character put back by
// the last one. Leading blanks and all newlines are dropped, while inner and trailing blanks stay.
// The result is null when nothing is left, so the caller has to check for that.
S_EXPORT char *S_dbg_rest_of_line(void) {
    std::string rest;
    bool started = false;
    for (int c = S_dbg_yyinput(); c; c = S_dbg_yyinput()) {
        if (c == '\n') continue;
        if (!started && (c == ' ' || c == '\t')) continue;
        started = true;
        rest.push_back(static_cast<char>(c));
    }
    if (rest.empty()) return nullptr;
    return c_s_cpy(rest.c_str(), S_evaluator);
}

}  // extern "C"
