// The lexer: a hand-written scanner over next_parse_char that gathers one
// statement's tokens, the statement-end and bracket rules, strings, numbers,
// comments and Shift-JIS names, the Shift-JIS routines and Syyerror.
//
// Patterns follow the longest match: a name runs over letters, digits and
// points (so x1, a.1e5 and for1 are names); a number's exponent needs a
// digit; a keyword is only a keyword once the name that spells it has ended.
#include "language/lexer.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "io/io.h"
#include "language/language_state.h"
#include "language/locale.h"
#include "language/parse.h"
#include "language/parse_state.h"
#include "language/quoting.h"
#include "storage/storage.h"

#include <clocale>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <string>
#include <string_view>

namespace {

// End of input: appends an end-of-file record; returns 1.
int main_yywrap();
// Writes a prompt at most once per input line.
void lex_prompt(s_connection *connection, const char *text, evaluator_record *ev);

// Scanner results that are no tokens.
enum : int {
    RAW_NOTHING = -1,       // blank, comment, dropped byte: scan on
    RAW_END = 0,            // the statement is complete
    RAW_LINE_GOES_ON = 308, // a line ended inside the statement
    RAW_STRING_GOES_ON = 320,
    RAW_EOF = -2,           // end of input (main_yywrap has run)
};

lex_state &L() { return current_parse_state()->lex; }

const char *const keyword_texts[] = {"for",   "in",    "if",       "else",  "repeat",
                                     "break", "next",  "while",    "function", "return"};

bool is_keyword(std::string_view s) {
    for (const char *k : keyword_texts)
        if (s == k) return true;
    return false;
}

bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_sjis_lead(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }
bool is_hankana(int c) { return c >= 0xA1 && c <= 0xDF; }
// Bytes that are only name bytes as the second byte of a double-byte character.
bool is_second_punct(int c) {
    return c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '_' || c == '`' ||
           c == '{' || c == '|' || c == '}' || c == '~';
}
bool is_second_other(int c) { return c == 0x80 || c == 0xA0 || (c >= 0xF0 && c <= 0xFC); }
bool can_be_second(int c) {
    return is_letter(c) || c == '.' || is_sjis_lead(c) || is_hankana(c) || is_second_punct(c) ||
           is_second_other(c);
}

int lgetc(evaluator_record *ev) {
    lex_state &s = L();
    if (!s.pushback.empty()) {
        int c = s.pushback.back();
        s.pushback.pop_back();
        return c;
    }
    return next_parse_char(ev);
}
void lungetc(int c) { L().pushback.push_back(c); }

const char *keep_text(std::string text) {
    lex_state &s = L();
    s.texts.push_back(std::move(text));
    return s.texts.back().c_str();
}

void append_record(int32_t code, const char *text, s_object *comments, s_object *value) {
    lex_state &s = L();
    token_record r;
    r.code = code;
    r.text = text;
    r.comments = comments;
    long line = s.newline_line >= 0 ? s.newline_line : s.line;
    s.newline_line = -1;
    r.line = line > INT32_MAX ? INT32_MAX : static_cast<int32_t>(line);
    r.position = s.line_tokens > INT32_MAX ? INT32_MAX : static_cast<int32_t>(s.line_tokens);
    r.value = value;
    s.tokens.push_back(r);
}

// The pending comment as a character vector, which it then leaves.
s_object *take_comment(evaluator_record *ev) {
    lex_state &s = L();
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(s.comment.size()), ev);
    for (size_t i = 0; i < s.comment.size(); i++) v->value.String[i] = c_s_cpy(s.comment[i].c_str(), ev);
    s.comment.clear();
    return v;
}

void push_bracket(int32_t code) {
    lex_state &s = L();
    s.comment.clear();
    s.brackets.push_back(code);
}

// Closes a bracket; returns the token to hand on (303 on a mismatch).
int32_t match_bracket(int32_t code, evaluator_record *ev) {
    lex_state &s = L();
    if (s.brackets.empty()) {
        s.mismatch = "No opening parenthesis";
        return TOK_UNBALANCED;
    }
    int32_t open = s.brackets.back();
    s.brackets.pop_back();
    if (open != code) {
        if (open == TOK_CONTINUE)
            s.mismatch = "Error in loop or condition";
        else
            s.mismatch = std::string("Unbalanced parentheses, expected \"") + token_name(open, ev) + "\"";
        s.brackets.clear();
        return TOK_UNBALANCED;
    }
    if (!s.brackets.empty() && s.brackets.back() == TOK_CONTINUE) {
        while (!s.brackets.empty() && s.brackets.back() == TOK_CONTINUE) s.brackets.pop_back();
        s.header_closed = true;
    }
    return code;
}

bool can_end_statement(int32_t last) {
    switch (last) {
        case 0:
        case TOK_NAME:
        case TOK_STRING:
        case TOK_LITERAL:
        case TOK_RPAREN:
        case TOK_RBRACKET:
        case TOK_RBB:
        case TOK_RBRACE:
        case TOK_BREAK:
        case TOK_NEXT:
        case TOK_SYSTEM:
        case TOK_QUESTION:
            return true;
        default:
            return false;
    }
}

// The constant of a number's text (d exponents already turned into e).
// Digits only that fit a 32-bit integer other than the NA word stay integer.
s_object *number_value(const std::string &text, bool complex, evaluator_record *ev) {
    std::string digits = complex ? text.substr(0, text.size() - 1) : text;
    if (!complex) {
        bool all_digits = !digits.empty();
        int64_t v = 0;
        for (char ch : digits) {
            if (!is_digit(static_cast<unsigned char>(ch))) {
                all_digits = false;
                break;
            }
            v = v * 10 + (ch - '0');
            if (v > INT32_MAX) {
                all_digits = false;
                break;
            }
        }
        if (all_digits && v != S_NA_WORD) {
            s_object *obj = alcvec(S_MODE_INT, 1, ev);
            obj->value.Long[0] = static_cast<int32_t>(v);
            return obj;
        }
    }
    double d = strtod_l(digits.c_str(), nullptr, c_numeric_locale());
    if (complex) {
        s_object *obj = alcvec(S_MODE_COMPLEX, 1, ev);
        obj->value.Complex[0].re = 0.0;
        obj->value.Complex[0].im = d;
        return obj;
    }
    s_object *obj = alcvec(S_MODE_DOUBLE, 1, ev);
    obj->value.Double[0] = d;
    return obj;
}

// Rules 11-13, the first byte (a digit or a point before a digit) read.
int scan_number(int c, std::string &text, s_object **value, evaluator_record *ev) {
    text.clear();
    bool seen_point = false;
    while (is_digit(c) || (c == '.' && !seen_point)) {
        if (c == '.') seen_point = true;
        text.push_back(static_cast<char>(c));
        c = lgetc(ev);
    }
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
        int c2 = lgetc(ev);
        int c3 = -1;
        bool sign = c2 == '+' || c2 == '-';
        if (sign) c3 = lgetc(ev);
        int first = sign ? c3 : c2;
        if (is_digit(first)) {
            text.push_back('e');
            if (sign) text.push_back(static_cast<char>(c2));
            c = first;
            while (is_digit(c)) {
                text.push_back(static_cast<char>(c));
                c = lgetc(ev);
            }
        } else {
            if (sign) lungetc(c3);
            lungetc(c2);
        }
    }
    bool complex = false;
    if (c == 'i') {
        complex = true;
        text.push_back('i');
    } else {
        lungetc(c);
    }
    *value = number_value(text, complex, ev);
    return TOK_LITERAL;
}

// A lead byte that starts a double-byte character with `trail` in the
// runtime's multibyte code page.
bool double_byte_pair(int lead, int trail) {
    if (lead < 0x80 || trail < 0) return false;
    if (MB_CUR_MAX < 2) return false;
    char one[1] = {static_cast<char>(lead)};
    std::mbstate_t st{};
    if (std::mbrlen(one, 1, &st) != static_cast<size_t>(-2)) return false;
    char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    st = std::mbstate_t{};
    return std::mbrlen(two, 2, &st) == 2;
}

// Reads a string up to `quote` (the newline for a shell escape) or the end of
// input.  Returns 258, or 320 when the string is cut at a line end.
int lex_string(int quote, std::string &text, evaluator_record *ev) {
    lex_state &s = L();
    text.clear();
    for (;;) {
        int c = lgetc(ev);
        if (c < 0) break;
        if (c == quote) {
            if (quote == '\n') lungetc(c);
            break;
        }
        if (c >= 0x80) {
            int t = lgetc(ev);
            if (double_byte_pair(c, t)) {
                text.push_back(static_cast<char>(c));
                text.push_back(static_cast<char>(t));
                continue;
            }
            lungetc(t);
        }
        if (c == '\\') {
            c = lgetc(ev);
            if (c < 0) break;
            if (c >= '0' && c <= '7') {
                int v = c - '0';
                for (int k = 1; k < 3; k++) {
                    int d = lgetc(ev);
                    if (d < '0' || d > '7') {
                        lungetc(d);
                        break;
                    }
                    v = v * 8 + (d - '0');
                }
                v &= 0xFF;
                // A string cannot hold a zero byte: it would silently end it.
                if (v == 0)
                    s_warning(ev, "The escape sequence for a null byte is dropped: a string cannot hold it");
                else
                    text.push_back(static_cast<char>(v));
                continue;
            }
            switch (c) {
                case 'b': text.push_back('\b'); continue;
                case 'n': text.push_back('\n'); continue;
                case 'r': text.push_back('\r'); continue;
                case 't': text.push_back('\t'); continue;
                case '"':
                case '\'':
                case '\\': text.push_back(static_cast<char>(c)); continue;
                default:
                    s_warning(ev,
                              "The initial backslash is ignored in \\%c -- not a recognized escape "
                              "sequence.  Use \\\\ to make a backslash",
                              c);
                    if (c != '\n') {
                        text.push_back(static_cast<char>(c));
                        continue;
                    }
                    break;  // an escaped newline is a newline
            }
        }
        if (c == '\n' && quote != '\n') {
            text.push_back('\n');
            int more = more_parse_input(0);
            if (more != 0) {
                if (more == 2 && s.mode <= 0) return TOK_CONTINUE_STRING;
                lex_prompt(current_parse_state()->input.con, "Continue string: ", ev);
            }
            continue;
        }
        text.push_back(static_cast<char>(c));
    }
    return TOK_STRING;
}

// Rule 18: the comment runs to the end of the line; the newline is read again.
void lex_comment(evaluator_record *ev) {
    lex_state &s = L();
    std::string line;
    if (s.comment.empty() && s.line_tokens == 0) line.push_back('\n');
    line.push_back('#');
    for (;;) {
        int c = lgetc(ev);
        if (c == '\n' || c < 0) {
            lungetc(c);
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    s.comment.push_back(std::move(line));
}

// The action of a keyword whose name has just ended.
int keyword_action(const std::string &kw, std::string &text, s_object **comments,
                   evaluator_record *ev) {
    lex_state &s = L();
    text = kw;
    if (kw == "in") return TOK_IN;
    if (kw == "else") return TOK_ELSE;
    if (s.last_token == TOK_NAME) return TOK_NAME;
    if (kw == "break") return TOK_BREAK;
    if (kw == "next") return TOK_NEXT;
    if (kw == "repeat") return TOK_REPEAT;
    if (kw == "return") return TOK_RETURN;
    if (kw == "function") {
        // The pending comment travels with the function; take it before the
        // header marker drops it.
        if (!s.comment.empty()) *comments = take_comment(ev);
        push_bracket(TOK_CONTINUE);
        return TOK_FUNCTION;
    }
    push_bracket(TOK_CONTINUE);
    if (kw == "if") return TOK_IF;
    if (kw == "for") return TOK_FOR;
    return TOK_WHILE;
}

int end_name(std::string &text, s_object **comments, evaluator_record *ev) {
    lex_state &s = L();
    std::string name;
    name.swap(s.name);
    s.sjis = SJIS_NONE;
    if (is_keyword(name)) return keyword_action(name, text, comments, ev);
    text = std::move(name);
    return TOK_NAME;
}

// ---- the scanner, by token kind --------------------------------------------

// The byte after the one just read, left to be read again.
int peek_byte(evaluator_record *ev) {
    int n = lgetc(ev);
    lungetc(n);
    return n;
}

// A token of the one byte read.
int single(int c, std::string &text, int code) {
    text.assign(1, static_cast<char>(c));
    return code;
}

// An assignment at the top level ends the pending comment's claim.
void assignment_seen(lex_state &s) {
    if (s.brackets.empty()) s.comment.clear();
}

// A name under way: its letters, digits, points and half-width kana run on.
int scan_name_rest(lex_state &s, int c, std::string &text, s_object **comments, evaluator_record *ev) {
    while (c >= 0 && (is_letter(c) || is_digit(c) || c == '.' || is_hankana(c))) {
        s.name.push_back(static_cast<char>(c));
        c = lgetc(ev);
    }
    if (c >= 0 && is_sjis_lead(c)) {
        ts_sj1(c);
        return RAW_NOTHING;
    }
    if (c < 0 || !is_second_other(c)) lungetc(c);  // a lone trail byte is dropped
    return end_name(text, comments, ev);
}

// The first byte of a name (or of a Shift-JIS character in one); false for
// any other byte.
bool scan_name_start(lex_state &s, int c) {
    if (is_letter(c)) {
        ts_alpha(c);
    } else if (is_hankana(c)) {
        ts_hankana(c);
    } else if (is_sjis_lead(c)) {
        ts_sj1(c);
    } else if (is_second_other(c)) {
        s.sjis = SJIS_NONE;
    } else {
        return false;
    }
    return true;
}

// A digit, or a point: a number when a digit follows, else a name's start.
int scan_number_or_point(int c, std::string &text, s_object **value, evaluator_record *ev) {
    if (c == '.' && !is_digit(peek_byte(ev))) {
        ts_alpha(c);
        return RAW_NOTHING;
    }
    return scan_number(c, text, value, ev);
}

// %op%; without its closing % on the line, only the % is matched.
int scan_special(std::string &text, evaluator_record *ev) {
    std::string op = "%";
    for (;;) {
        int n = lgetc(ev);
        if (n == '%') {
            op.push_back('%');
            text = std::move(op);
            return TOK_SPECIAL;
        }
        if (n == '\n' || n < 0) {
            lungetc(n);
            for (size_t i = op.size(); i-- > 1;) lungetc(static_cast<unsigned char>(op[i]));
            return single('%', text, TOK_UNKNOWN);
        }
        op.push_back(static_cast<char>(n));
    }
}

// <, <=, <-, <<-: a < not followed by - or = is a comparison.
int scan_less(lex_state &s, std::string &text, evaluator_record *ev) {
    int n = lgetc(ev);
    if (n == '-') {
        text = "<-";
        assignment_seen(s);
        return TOK_ASSIGN;
    }
    if (n == '=') {
        text = "<=";
        return TOK_COMPARE;
    }
    if (n == '<') {
        int m = lgetc(ev);
        if (m == '-') {
            text = "<<-";
            assignment_seen(s);
            return TOK_SUPER_ASSIGN;
        }
        lungetc(m);
    }
    lungetc(n);
    return single('<', text, TOK_COMPARE);
}

// Brackets open and close; an opener records the closer it expects.
int scan_bracket(lex_state &s, int c, std::string &text, evaluator_record *ev) {
    switch (c) {
        case '{':
            push_bracket(TOK_RBRACE);
            return single(c, text, TOK_LBRACE);
        case '(':
            push_bracket(TOK_RPAREN);
            return single(c, text, TOK_LPAREN);
        case '[':
            if (peek_byte(ev) == '[') {
                lgetc(ev);
                push_bracket(TOK_RBB);
                text = "[[";
                return TOK_LBB;
            }
            push_bracket(TOK_RBRACKET);
            return single(c, text, TOK_LBRACKET);
        case ']':
            // ]] closes only a [[; inside [ it is two closers.
            if (peek_byte(ev) == ']' && !s.brackets.empty() && s.brackets.back() == TOK_RBB) {
                lgetc(ev);
                text = "]]";
                return TOK_RBB;
            }
            return single(c, text, TOK_RBRACKET);
        case '}':
            return single(c, text, TOK_RBRACE);
        default:
            return single(c, text, TOK_RPAREN);
    }
}

// The operators; a byte that starts none is an unknown token.
int scan_operator(lex_state &s, int c, std::string &text, evaluator_record *ev) {
    // A second byte that makes a two-byte operator of the first.
    auto pair = [&](int second, const char *two) {
        if (peek_byte(ev) != second) return false;
        lgetc(ev);
        text = two;
        return true;
    };
    switch (c) {
        case '?':
            text = "?";
            return peek_byte(ev) == '\n' ? TOK_QUESTION : TOK_ADDOP;
        case '+':
            return single(c, text, TOK_ADDOP);
        case '-':
            return pair('>', "->") ? TOK_RIGHT_ASSIGN : single(c, text, TOK_ADDOP);
        case '&':
        case '|':
            text.assign(1, static_cast<char>(c));
            if (peek_byte(ev) == c) {
                lgetc(ev);
                text.push_back(static_cast<char>(c));
            }
            return TOK_LOGOP;
        case ':':
            return single(c, text, TOK_COLON);
        case ',':
            return single(c, text, TOK_COMMA);
        case '@':
            return single(c, text, TOK_AT);
        case '$':
            return single(c, text, TOK_DOLLAR);
        case '=':
            if (pair('=', "==")) return TOK_COMPARE;
            if (s.last_token == TOK_FUNCTION) match_bracket(TOK_CONTINUE, ev);
            assignment_seen(s);
            return single(c, text, TOK_EQ_ASSIGN);
        case '<':
            return scan_less(s, text, ev);
        case '_':
            assignment_seen(s);
            return single(c, text, TOK_ASSIGN);
        case '~':
            return single(c, text, TOK_TILDE);
        case '!':
            if (pair('=', "!=")) return TOK_COMPARE;
            if (s.line_tokens == 0) {
                lex_string('\n', text, ev);
                return TOK_SYSTEM;
            }
            return single(c, text, TOK_NOT);
        case '>':
            return pair('=', ">=") ? TOK_COMPARE : single(c, text, TOK_COMPARE);
        case '*':
            return pair('*', "^") ? TOK_POWER : single(c, text, TOK_MULOP);
        case '/':
            return single(c, text, TOK_MULOP);
        case '^':
            return single(c, text, TOK_POWER);
        case '%':
            return scan_special(text, ev);
        case '{':
        case '(':
        case '[':
        case '}':
        case ']':
        case ')':
            return scan_bracket(s, c, text, ev);
        default:
            return single(c, text, TOK_UNKNOWN);
    }
}

// A ; inside brackets separates; at the top level it ends the statement and
// the rest of the line is handed back for the next one.
int scan_semicolon(lex_state &s, std::string &text, evaluator_record *ev) {
    while (!s.brackets.empty() && s.brackets.back() == TOK_CONTINUE) s.brackets.pop_back();
    text = ";";
    if (!s.brackets.empty()) return TOK_SEMICOLON;
    // Bytes read ahead belong to the rest of the line; they were read from
    // it, so usually stepping back over them is enough.
    parse_input &in = current_parse_state()->input;
    std::string ahead;
    while (!s.pushback.empty()) {
        int b = s.pushback.back();
        s.pushback.pop_back();
        if (b >= 0) ahead.push_back(static_cast<char>(b));
    }
    if (in.pos >= ahead.size() && in.line.compare(in.pos - ahead.size(), ahead.size(), ahead) == 0)
        in.pos -= ahead.size();
    else
        in.line.insert(in.pos, ahead);
    if (s.mode == LEX_SOURCE_MODE) {
        // S_parse reads on from the current line itself and hands the rest
        // back when it ends, so a line of many statements is not handed back
        // and read again once per statement.  A run of ; (the empty
        // statements between them parse to nothing) ends here in one step.
        while (in.pos < in.line.size() &&
               (in.line[in.pos] == ';' || in.line[in.pos] == ' ' || in.line[in.pos] == '\t'))
            in.pos++;
        return RAW_END;
    }
    push_back_parse(ev);
    return RAW_END;
}

// A line end: the statement ends, goes on, or (inside braces) is a ;.
int scan_newline(lex_state &s, std::string &text) {
    long noted = s.line_tokens;
    long header = s.header_pos;
    s.newline_line = s.line;
    s.line++;
    s.line_tokens = 0;
    if (header >= 0 && header == noted) {
        s.last_token = TOK_CONTINUE;
        return RAW_LINE_GOES_ON;
    }
    if (s.brackets.empty()) {
        if (can_end_statement(s.last_token)) {
            text = "\n";
            return RAW_END;
        }
        return RAW_LINE_GOES_ON;
    }
    if (s.brackets.back() != TOK_RBRACE) return RAW_LINE_GOES_ON;
    if (can_end_statement(s.last_token)) {
        text = ";";
        return TOK_SEMICOLON;
    }
    return RAW_LINE_GOES_ON;
}

// One pattern and its action: a token code, or one of the RAW_ results.
int scan(std::string &text, s_object **value, s_object **comments, evaluator_record *ev) {
    lex_state &s = L();
    int c = lgetc(ev);

    if (s.sjis == SJIS_LEAD) {
        if (c >= 0 && can_be_second(c)) {
            ts_sj2(c);
            return RAW_NOTHING;
        }
        s.sjis = SJIS_NONE;  // a lone lead byte is dropped
    }
    if (!s.name.empty()) return scan_name_rest(s, c, text, comments, ev);
    if (c < 0) {
        main_yywrap();
        return RAW_EOF;
    }
    if (is_digit(c) || c == '.') return scan_number_or_point(c, text, value, ev);
    if (scan_name_start(s, c)) return RAW_NOTHING;
    s.sjis = SJIS_NONE;

    switch (c) {
        case ' ':
        case '\t':
        case '\f':
            return RAW_NOTHING;
        case '#':
            lex_comment(ev);
            return RAW_NOTHING;
        case '"':
        case '\'':
            return lex_string(c, text, ev);
        case ';':
            return scan_semicolon(s, text, ev);
        case '\n':
            return scan_newline(s, text);
        default:
            return scan_operator(s, c, text, ev);
    }
}

}  // namespace

// ---- the token list --------------------------------------------------------

long lex_next_token(evaluator_record *ev) {
    lex_state &s = L();
    if ((s.last_token == TOK_SEMICOLON || s.last_token == TOK_LBRACE) && !s.comment.empty()) {
        s_object *lines = take_comment(ev);
        append_record(TOK_COMMENT_EXPR, nullptr, lines, nullptr);
        s.line_tokens++;
        s.header_pos = -1;
        // The last token stays the ; or {, so that comment lines that follow
        // are handed on too.
        return TOK_COMMENT_EXPR;
    }

    std::string text;
    s_object *value = nullptr;
    s_object *comments = nullptr;
    int code;
    do {
        code = scan(text, &value, &comments, ev);
    } while (code == RAW_NOTHING);

    switch (code) {
        case RAW_LINE_GOES_ON:
            s.newline_line = -1;
            s.end_reason = TOK_CONTINUE;
            return 0;
        case TOK_CONTINUE_STRING:
            s.last_token = TOK_CONTINUE_STRING;
            s.end_reason = TOK_CONTINUE_STRING;
            return 0;
        case RAW_EOF:
            append_record(0, keep_text(""), nullptr, nullptr);
            s.last_token = 0;
            s.end_reason = 0;
            return 0;
        case RAW_END:
            if (s.line_tokens > 0) s.line_tokens++;
            append_record(0, keep_text(text), nullptr, nullptr);
            s.last_token = 0;
            s.end_reason = 0;
            return 0;
        default:
            break;
    }

    s.last_token = code;
    if (code == TOK_RPAREN || code == TOK_RBRACKET || code == TOK_RBRACE || code == TOK_RBB)
        code = match_bracket(code, ev);
    if (code != TOK_SEMICOLON || s.line_tokens > 0) s.line_tokens++;
    if (s.header_closed) {
        s.header_closed = false;
        s.header_pos = s.line_tokens;
    } else {
        s.header_pos = -1;
    }
    bool line_end = s.newline_line >= 0;
    append_record(code, keep_text(std::move(text)), comments, code == TOK_LITERAL ? value : nullptr);
    // A newline that became a ; still ends an input line: the caller counts it.
    if (line_end) s.end_reason = TOK_CONTINUE;
    return code;
}

long get_token_list(long mode, long index, evaluator_record *ev) {
    lex_state &s = L();
    s.mode = mode;
    if (index == 0) {
        s.tokens.clear();
        s.texts.clear();
        s.read_pos = 0;
        s.handed = -1;
        s.line_tokens = 0;
        s.header_pos = -1;
        s.brackets.clear();
        s.mismatch.clear();
    }
    do {
        s.end_reason = -1;
        lex_next_token(ev);
    } while (s.end_reason < 0);
    long result = s.end_reason;
    if (mode == LEX_LINE_MODE)
        s.last_token = 0;
    else if (mode < 0 && s.last_token != TOK_CONTINUE_STRING && more_parse_input(0) == 2)
        s.last_token = 0;
    return result;
}

long S_lex(evaluator_record *ev) {
    lex_state &s = L();
    if (s.read_pos >= s.tokens.size()) return 0;
    const token_record &t = s.tokens[s.read_pos];
    s.handed = static_cast<long>(s.read_pos);
    s.read_pos++;
    if (t.value && ev && ev->options && ev->options->check) {
        const char *bad = check_obj(t.value, ev);
        if (bad)
            s_error(ev, "internal error: bad token object, token %d (\"%s\"), type \"%s\": %s",
                    static_cast<int>(t.code), t.text ? t.text : "<no string>",
                    token_name(t.value->mode, ev), bad);
    }
    return t.code;
}

const token_record *S_lex_value() {
    lex_state &s = L();
    if (s.handed < 0 || static_cast<size_t>(s.handed) >= s.tokens.size()) return nullptr;
    return &s.tokens[static_cast<size_t>(s.handed)];
}

namespace {

int main_yywrap() {
    append_record(TOK_END_OF_FILE, keep_text(""), nullptr, nullptr);
    return 1;
}

}  // namespace

void Slexinit(evaluator_record *ev) {
    parse_state *ps = current_parse_state();
    lex_state &s = ps->lex;
    s.pushback.clear();
    s.name.clear();
    s.sjis = SJIS_NONE;
    s.from_terminal = false;
    s_connection *con = ps->input.con;
    if (con && con->read_stream && ev && ev->stdin_stream)
        s.from_terminal = S_newio_fileno(con->read_stream) == S_newio_fileno(ev->stdin_stream);
    s.mismatch.clear();
    s.last_token = 0;
    s.brackets.clear();
    s.line = 0;
    s.line_tokens = 0;
    s.header_pos = -1;
    s.header_closed = false;
}

std::span<const token_record> lex_token_list() {
    lex_state &s = L();
    return std::span<const token_record>(s.tokens.data(), s.tokens.size());
}
void lex_set_last_token(int32_t code) { L().last_token = code; }
bool lex_comment_pending() { return !L().comment.empty(); }
void lex_drop_comment() { L().comment.clear(); }

void expand_tokensCleanup() {
    lex_state &s = L();
    std::vector<token_record>().swap(s.tokens);
    std::deque<std::string>().swap(s.texts);
    s.read_pos = 0;
    s.handed = -1;
}

// ---- Shift-JIS name bytes --------------------------------------------------

extern "C" {
S_EXPORT void ts_alpha(int c) {
    lex_state &s = L();
    s.name.push_back(static_cast<char>(c));
    s.sjis = SJIS_NONE;
}
S_EXPORT void ts_hankana(int c) { ts_alpha(c); }
S_EXPORT void ts_sj1(int c) {
    lex_state &s = L();
    s.lead = c;
    s.sjis = SJIS_LEAD;
}
S_EXPORT void ts_sj2(int c) {
    lex_state &s = L();
    s.name.push_back(static_cast<char>(s.lead));
    s.name.push_back(static_cast<char>(c));
    s.sjis = SJIS_AFTER_DOUBLE;
}
}

// ---- prompts ---------------------------------------------------------------

namespace {

void lex_prompt(s_connection *con, const char *text, evaluator_record *ev) {
    if (!con || con->prompt_state != PROMPT_READY || con->back_count > 0) return;
    set_history_prompt();
    if (ev->stdout_stream) S_newio_fflush(ev->stdout_stream);
    if (ev->stderr_stream) S_newio_fflush(ev->stderr_stream);
    if (ev->stdout_stream) {
        S_newio_fputs(text, ev->stdout_stream);
        S_newio_fflush(ev->stdout_stream);
    }
    con->prompt_state = PROMPT_PROMPTED;
    save_connection(con, ev);
}

}  // namespace

void prompt_for_lex(s_connection *con, evaluator_record *ev) {
    if (!ev || !ev->options) return;
    lex_prompt(con, L().last_token != 0 ? ev->options->continue_prompt : ev->options->prompt, ev);
}

void do_check_parse(s_object *object, evaluator_record *ev) {
    if (!object || !ev || !ev->options || !ev->options->check) return;
    const char *bad = check_obj(object, ev);
    if (bad) s_error(ev, "internal error: bad object produced in parser: %s", bad);
}

// ---- syntax errors ---------------------------------------------------------

void Syyerror(const char *message, evaluator_record *ev) {
    parse_state *ps = current_parse_state();
    lex_state &s = ps->lex;
    bool buffer_form = message && ev && message == ev->error_buf;
    std::string prefix = buffer_form ? std::string(message) : std::string("Syntax error: ");

    token_record culprit{0, "", nullptr, 0, 0, nullptr};
    if (s.handed >= 0 && static_cast<size_t>(s.handed) < s.tokens.size())
        culprit = s.tokens[static_cast<size_t>(s.handed)];
    else if (!s.tokens.empty())
        culprit = s.tokens.front();
    const char *ctext = culprit.text ? culprit.text : "";

    std::string msg;
    std::string desc;
    bool have_desc = true;
    if (culprit.code == TOK_END_OF_FILE) {
        if (buffer_form) {
            desc = "unexpected end of file";
        } else {
            have_desc = false;
            // The closer of the outermost open bracket (header markers are no brackets).
            const char *closer = nullptr;
            for (int32_t b : s.brackets)
                if (b != TOK_CONTINUE) {
                    closer = token_name(b, ev);
                    break;
                }
            msg = closer ? std::string("End of file before closing \"") + closer + "\""
                         : std::string("Unexpected end of file");
        }
    } else if (culprit.code == TOK_UNKNOWN) {
        desc = "unknown expression (" + std::string(do_unlex(ctext, ev)) + ")";
    } else {
        const char *name = token_name(culprit.code, ev);
        if (std::strcmp(name, ctext) == 0)
            desc = *ctext ? std::string(do_unlex(ctext, ev)) : std::string(name);
        else
            desc = std::string(name) + " (" + std::string(do_unlex(ctext, ev)) + ")";
    }
    if (have_desc) {
        if (!s.mismatch.empty())
            msg = prefix + s.mismatch + " before " + desc + " ";
        else if (buffer_form)
            msg = prefix + ", found at " + desc;
        else
            msg = prefix + "illegal " + desc;
    }

    if (s.from_terminal && (s.last_token != 0 || !s.tokens.empty())) {
        std::string rest = parse_discard_line(ev);
        if (rest.size() > 79) rest.resize(79);
        append_record(TOK_UNKNOWN, keep_text(std::move(rest)), nullptr, nullptr);
    }

    msg += " on input line " + std::to_string(static_cast<long>(culprit.line) + 1);
    if (const char *d = parse_source_description(ev)) msg += std::string(", file \"") + d + "\"";

    if (audit_stream) S_newio_fputs("#~error: statement with syntax error\n", audit_stream);
    s.line_tokens = 0;
    Slexinit(ev);
    set_error_buf(msg.c_str(), ev);
}
