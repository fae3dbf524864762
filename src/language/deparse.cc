// The deparser: the emitter that makes every layout decision (blanks around
// operators, line breaks before and after pieces, indentation), the writer
// of one object by mode, the call and operator forms with their
// parentheses, and the .Internal entry S_deparse.
//
// The state is engine-wide but every deparse saves it on entry and restores
// it on exit through dp_scope (Recover throws, so a destructor is the only
// exit path that always runs).
#include "language/deparse.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "io/io.h"
#include "language/dump.h"
#include "language/language.h"
#include "language/language_state.h"
#include "language/quoting.h"
#include "storage/storage.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Nesting bound when options("object.depth") is 0: deeper objects would
// only exhaust the native stack.
constexpr long FIXED_DEPTH_LIMIT = 5000;

using dp_state = deparse_state;

// The overload without arguments reaches the shared state; the three-argument dp further down
// writes an object. Callers fetch the state anew each time, because dp_scope replaces its contents
// during a nested deparse.
dp_state &dp() { return language_st().deparse; }

// Pushes the state on entry and pops it on every exit.  The element limit,
// the indentation table and the .Internal index carry into the new deparse.
struct dp_scope {
    dp_state saved;
    // The move leaves the shared state in an unspecified condition, so it is reset before the
    // three carried fields are copied back. Text, column, level and bracket count thus start fresh
    // for the inner deparse.
    dp_scope() : saved(std::move(dp())) {
        dp() = dp_state();
        dp().indent = saved.indent;
        dp().limit = saved.limit;
        dp().internal_index = saved.internal_index;
    }
    // Everything the inner deparse changed is dropped here, including an indentation table it
    // installed. A table lasts beyond a deparse only when it is installed outside one, as
    // s_set_indent does.
    ~dp_scope() { dp() = std::move(saved); }
    dp_scope(const dp_scope &) = delete;
    dp_scope &operator=(const dp_scope &) = delete;
};

// ---- indentation ------------------------------------------------------------

long string_width(const std::string &s) {
    // A string that starts with a tab counts as 8 columns however long it is, because dp_indent
    // writes a single tab for it and ignores the rest.
    return !s.empty() && s[0] == '\t' ? 8 : static_cast<long>(s.size());
}

void install_table(indent_table t) {
    dp().indent = std::move(t);
}

// Brings the table in line with options("indentation"). An absent or NULL option selects the
// built-in table; otherwise the vector must be a character vector with at least one string, since
// the width and indent routines index the last entry without testing for an empty table.
void setup_indentation(evaluator_record *ev) {
    s_object *v = ev && ev->options ? ev->options->indentation : nullptr;
    if (v && v->mode != S_MODE_NULL) {
        if (v->mode != S_MODE_CHAR || v->length < 1 || !v->value.String)
            s_error(ev, "Indentation badly formed");
        // Comparing first avoids rebuilding the table on each deparse while the option is
        // unchanged. A null string compares, and is later stored, as an empty one.
        bool same = !dp().indent.builtin && dp().indent.strings.size() == static_cast<size_t>(v->length);
        for (long i = 0; same && i < v->length; i++) {
            const char *s = v->value.String[i] ? v->value.String[i] : "";
            same = dp().indent.strings[static_cast<size_t>(i)] == s;
        }
        if (same) return;
        indent_table t{{}, {}, false};
        for (long i = 0; i < v->length; i++) {
            t.strings.emplace_back(v->value.String[i] ? v->value.String[i] : "");
            t.widths.push_back(string_width(t.strings.back()));
        }
        install_table(std::move(t));
    } else if (!dp().indent.builtin) {
        install_table(indent_table());
    }
}

long last_indent_width() { return dp().indent.widths.back(); }

// Columns taken by the indentation of level n.
long indent_width(long n) {
    // Levels past the end of the table repeat its last entry. With widths 1 and 4, level 3 takes 1
    // + 4 + 4 = 9 columns.
    long count = static_cast<long>(dp().indent.widths.size()), w = 0;
    for (long i = 0; i < n; i++) w += dp().indent.widths[static_cast<size_t>(i < count ? i : count - 1)];
    return w;
}

// ---- output -----------------------------------------------------------------

void flush_line() {
    // Without a stream the text is kept, newlines included, and deparse splits it into lines at
    // the end. With a stream the buffer holds at most the line being built.
    if (!dp().stream || dp().text.empty()) return;
    if (is_clip_stream(dp().stream))
        ok_clip_printf(dp().ev, "%s", dp().text.c_str());
    else
        S_newio_fwrite(dp().text.data(), 1, dp().text.size(), dp().stream);
    dp().text.clear();
}

// Adds one character and keeps the column in step with it. Every character must come through here,
// since the break decisions in dp_put and the start-of-line test in put_char both rest on the
// column.
void emit(char c) {
    dp().text.push_back(c);
    dp().last = c;
    if (c == '\n') {
        dp().column = 0;
        flush_line();
    } else {
        // A tab advances by a flat 8 columns, not to the next tab stop, which agrees with
        // string_width.
        dp().column += c == '\t' ? 8 : 1;
    }
}

void dp_indent(long n) {
    long count = static_cast<long>(dp().indent.strings.size());
    for (long i = 0; i < n; i++) {
        const std::string &s = dp().indent.strings[static_cast<size_t>(i < count ? i : count - 1)];
        if (!s.empty() && s[0] == '\t')
            emit('\t');
        else
            for (char c : s) emit(c);
    }
}

// One character of a piece: white space is dropped at the start of a line,
// the first other character is preceded by the level's indentation.
void put_char(char c, bool count_brackets) {
    if (dp().column == 0) {
        // Newlines are dropped here too, so a piece that asks for a new line when one has just
        // begun adds no blank line. The block, if and comment writers rely on this and put "\n"
        // without checking the column.
        if (c == ' ' || c == '\t' || c == '\n') return;
        // Indentation is written only when a visible character arrives, so the level in force at
        // that moment counts. A writer may therefore change the level after the newline that
        // precedes the text.
        dp_indent(dp().level);
    }
    if (count_brackets) {
        if (c == '(' || c == '[' || c == '{') dp().brackets++;
        if (c == ')' || c == ']' || c == '}') dp().brackets--;
    }
    emit(c);
}

// The test for a nul character is needed because strchr also finds the terminator of its string.
bool is_blank_char(char c) { return c && std::strchr("%&*<=>|~", c) != nullptr; }

// The emitter: every piece of text goes through here.
void dp_put(std::string_view t) {
    if (t.empty()) return;
    char c0 = t[0];
    size_t len = t.size();
    // A lone sign is an operator and gets blanks around it; a sign with more text, such as "-3.",
    // is a number and gets none. In the same way "!=" is blanked while a lone "!" is not.
    bool sign = c0 == '+' || c0 == '-';
    bool blanked = is_blank_char(c0) || (sign && len == 1) || (c0 == '!' && len > 1);
    // Lines break after operators and opening punctuation and before other pieces, so an operator
    // stays on the line of its left operand. A line that ends in an operator is visibly unfinished
    // when read back.
    bool break_after = std::strchr("!$(,/:[^", c0) != nullptr || is_blank_char(c0) || sign;
    bool may_break_before =
        c0 != '#' && c0 != '\n' && (!break_after || (c0 == '!' && len == 1) || (sign && len > 1));
    if (may_break_before) {
        long need = dp().column + static_cast<long>(len) + (blanked ? 2 : 0);
        // At width 80 and column 76 a six-character piece needs 82 columns and moves to a new
        // line. The second test holds back the break when the line has nothing beyond the
        // continuation indentation: a piece wider than the page is then written as it is, without
        // an empty line before it.
        if (need >= dp().page_width && dp().column > indent_width(dp().level + 1)) {
            emit('\n');
            dp_indent(dp().level + 1);
        }
    }
    // Brackets inside quoted text and comments are not syntax. Counting them would upset
    // dp().brackets, from which dp_block decides whether a newline follows its closing brace.
    bool count_brackets = c0 != '"' && c0 != '\'' && c0 != '#';
    if (blanked) put_char(' ', false);
    for (char c : t) put_char(c, count_brackets);
    // The break replaces the trailing blank. A piece such as ",\n" has already ended its line, so
    // its column is 0 and it normally gets neither a break nor a blank.
    if (break_after && dp().column > dp().break_column) {
        emit('\n');
        dp_indent(dp().level + 1);
    } else if (blanked || t.back() == ',') {
        put_char(' ', false);
    }
}

// ---- numbers ----------------------------------------------------------------

// Trailing zeros after a point go (1.500 -> 1.5, 1.000 -> 1.); a text
// without point or exponent gets a point (3 -> 3.).
std::string tidy_number(std::string s) {
    size_t e = s.find_first_of("eE");
    size_t point = s.find('.');
    // Only zeros of the fraction go: "1.50e+10" becomes "1.5e+10", while "100" keeps its zeros and
    // takes the other path to become "100.". A text such as "1e+10" matches neither branch and
    // stays as it is.
    if (point != std::string::npos && (e == std::string::npos || point < e)) {
        size_t end = e == std::string::npos ? s.size() : e;
        size_t keep = end;
        while (keep > point + 1 && s[keep - 1] == '0') keep--;
        s.erase(keep, end - keep);
    } else if (point == std::string::npos && e == std::string::npos) {
        // Integers are written bare by dp_atomic, so this point is what distinguishes the double 3
        // from the integer 3 in the text.
        s += '.';
    }
    return s;
}

std::string g_text(double v, const char *format) {
    char buf[64];
    if (v == 0) v = 0;  // a negative zero prints as zero
    c_format_g(v, format_precision(format), buf, sizeof buf);
    return buf;
}

// The special values return before tidy_number, which would give a text like "Inf" a trailing
// point because it has neither point nor exponent.
std::string double_text(double v) {
    switch (kernel_na_code_double(&v)) {
    case NA_CODE_NA: return "NA";
    case NA_CODE_NAN: return "NaN";
    default: break;
    }
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    return tidy_number(g_text(v, Double_format()));
}

// Widening to double is exact, but the digits come from the single format; at double precision
// 0.1f would show the digits of its rounding error.
std::string single_text(float f) {
    switch (kernel_na_code_single(&f)) {
    case NA_CODE_NA: return "NA";
    case NA_CODE_NAN: return "NaN";
    default: break;
    }
    if (std::isinf(f)) return f > 0 ? "Inf" : "-Inf";
    return tidy_number(g_text(static_cast<double>(f), Single_format()));
}

std::string complex_text(const s_complex &z, evaluator_record *ev) {
    int na = test_na(&z, S_MODE_COMPLEX, ev);
    if (na) return na == NA_CODE_NA ? "NA" : "NaN";
    if (std::isinf(z.re) || std::isinf(z.im)) return "Inf";
    // A zero real part is left out, so 2i is written "2i" and not "0+2i".
    if (z.re == 0) return g_text(z.im, Double_format()) + "i";
    std::string s = g_text(z.re, Complex_format());
    // The sign is written apart from the magnitude, hence fabs on the next line: 1-2i becomes "1",
    // "-", "2" and "i". A negative zero imaginary part gets a plus. These texts skip tidy_number,
    // so no points are added.
    s += std::signbit(z.im) && z.im != 0 ? '-' : '+';
    s += g_text(std::fabs(z.im), Complex_format());
    return s + "i";
}

// ---- objects ------------------------------------------------------------------

bool is_name(const s_object *x) { return x && x->mode == TOK_NAME && x->value.Char; }
bool has_tag(const s_object *x) { return x && x->name && *x->name; }
// Returns null for a null object, an index out of range or an absent element array. Since dp
// writes nothing for null, the writers below can ask for elements without checking lengths first.
s_object *el(s_object *x, long i) {
    return x && i >= 0 && i < x->length && x->value.tree ? x->value.tree[i] : nullptr;
}
const char *mode_text(long mode) { return token_name(mode, dp().ev); }

void dp(s_object *x, s_object *parent, long depth);

// Elements from..n-1 separated by sep, each written with its tag.
void dp_elements(s_object *x, long from, long n, long depth, std::string_view sep = ",") {
    // The elements get x as their parent, which is what makes dp write their tags as "tag = ".
    for (long i = from; i < n; i++) {
        if (i > from) dp_put(sep);
        dp(el(x, i), x, depth + 1);
    }
}

void dp_wrapped(const char *open, s_object *x, long from, long n, long depth) {
    dp_put(open);
    dp_elements(x, from, n, depth);
    dp_put(")");
}

// A named vector holds its names as a second component by position, whatever
// its tag: the text gives them the ".Names" tag that structure() reads back.
void dp_structure(s_object *x, long n, long depth) {
    if (x->Class != s_named_class() || n != 2) {
        dp_wrapped("structure(", x, 0, n, depth);
        return;
    }
    dp_put("structure(");
    dp(el(x, 0), x, depth + 1);
    dp_put(",");
    dp_put(".Names = ");
    // A null parent keeps dp from writing the component's own tag after the ".Names = " just put.
    dp(el(x, 1), nullptr, depth + 1);
    dp_put(")");
}

void dp_generic(s_object *x, long n, long depth) {
    if (x->length == 0) {
        std::string t = "vector(\"";
        t += mode_text(x->mode);
        t += "\",0)";
        dp_put(t);
        return;
    }
    std::string open = mode_text(x->mode);
    open += "(";
    dp_put(open);
    // Only recursive modes hold elements in value.tree; an object of another mode shows its mode
    // name with empty parentheses.
    if (mode_is_recursive(x->mode)) dp_elements(x, 0, n, depth);
    dp_put(")");
}

// Writes a vector as bare text for one element and as c(...) for more. The empty form depends on
// x->length, while n may already be cut by the element limit.
void dp_atomic(s_object *x, long n, const char *empty) {
    evaluator_record *ev = dp().ev;
    if (x->length == 0) {
        dp_put(empty);
        return;
    }
    // Missing strings deparse as NA, which alone would read back as logical.
    bool all_missing = x->mode == S_MODE_CHAR && n > 0;
    // Missing strings are recognised by the address na_string, not by their characters, so an
    // ordinary string "NA" is still quoted. Two missing strings give as.character(c(NA, NA)), but
    // "a" with a missing one gives c("a", NA), where the quoted element already fixes the mode.
    for (long i = 0; all_missing && i < n; i++) all_missing = x->value.String[i] == na_string;
    if (all_missing) dp_put("as.character(");
    if (n > 1) dp_put("c(");
    for (long i = 0; i < n; i++) {
        if (i) dp_put(",");
        std::string t;
        switch (x->mode) {
        case S_MODE_LGL: {
            int32_t v = x->value.Long[i];
            // The missing pattern must be tested before the truth value, because it is itself
            // non-zero and would come out as T.
            t = static_cast<uint32_t>(v) == na_pattern ? "NA" : v ? "T" : "F";
            break;
        }
        case S_MODE_INT: {
            int32_t v = x->value.Long[i];
            t = static_cast<uint32_t>(v) == na_pattern ? "NA" : std::to_string(static_cast<long>(v));
            break;
        }
        case S_MODE_REAL: t = single_text(x->value.Float[i]); break;
        case S_MODE_DOUBLE: t = double_text(x->value.Double[i]); break;
        case S_MODE_COMPLEX: t = complex_text(x->value.Complex[i], ev); break;
        case S_MODE_CHAR:
            t = x->value.String[i] == na_string ? "NA" : do_unlex(x->value.String[i] ? x->value.String[i] : "", ev);
            break;
        default: break;
        }
        dp_put(t);
    }
    if (n > 1) dp_put(")");
    if (all_missing) dp_put(")");
}

void dp_raw(s_object *x) {
    long n = x->length;
    // The byte count comes first because the last word may be only partly filled: five bytes give
    // two words, and only the count tells that three bytes of the second are padding.
    std::string open = "rawData(" + std::to_string(n) + ",c(";
    dp_put(open);
    for (long k = 0; k * 4 < n; k++) {
        uint32_t word = 0;
        // Bytes are packed lowest first whatever the byte order of the machine. The bytes 01 02 03
        // form the word 0x030201 and are written as "30201", without leading zeros.
        for (long b = 0; b < 4 && k * 4 + b < n; b++)
            word |= static_cast<uint32_t>(x->value.Raw[k * 4 + b]) << (8 * b);
        char buf[24];
        std::snprintf(buf, sizeof buf, "%s\"%lx\"", k ? "," : "", static_cast<unsigned long>(word));
        dp_put(buf);
    }
    dp_put("))");
}

// The routine of .Call, .Internal and .S nodes: its tag quoted, else deparsed.
void dp_routine(s_object *r, s_object *x, long depth) {
    if (has_tag(r))
        dp_put(do_unlex(r->name, dp().ev));
    else
        dp(r, x, depth + 1);
}

// Decides whether an operator call needs parentheses under its parent; L is its own op_action
// level, and a higher level binds tighter. In (a+b)*c the sum has 15 under 16 and is wrapped; in
// a*b+c the product has 16 under 15 and is not. Ordinary functions have level 0, so their
// arguments stay bare.
bool needs_parens(long L, s_object *node, s_object *parent) {
    if (!parent || parent->mode != TOK_CALL || parent->length < 1) return false;
    // An explicit parenthesis node has a mode other than TOK_CALL, so an expression inside one has
    // already returned false above and does not get a second pair.
    s_object *pf = parent->value.tree[0];
    if (!is_name(pf)) return true;
    long P = op_action(pf->value.Char, parent->length);
    if (P > L) return true;
    if (P < L || parent->length < 3) return false;
    // At equal levels only the operand on the side against the grouping is wrapped. Power groups
    // to the right, so (a^b)^c keeps its parentheses; the other binary operators group to the
    // left, so a-(b-c) keeps them and (a-b)-c loses them.
    if (L == 21 || L == 10 || L == 9 || L == 8) return el(parent, 1) == node;
    return el(parent, 2) == node;
}

bool complex_scalar(const s_object *x) {
    return x && x->mode == S_MODE_COMPLEX && x->length == 1;
}

void dp_operand(s_object *a, s_object *x, long depth) {
    // The text of a complex constant contains its own sign, so as an operand it would regroup:
    // 1+2i times x must be written (1+2i) * x.
    bool wrap = complex_scalar(a);
    if (wrap) dp_put("(");
    dp(a, x, depth + 1);
    if (wrap) dp_put(")");
}

void dp_binary(const char *op, s_object *x, long depth) {
    dp_operand(el(x, 1), x, depth);
    dp_put(op);
    dp_operand(el(x, 2), x, depth);
}

// Picks the written form from the text of the function name and the number of elements. Level 0
// gives the prefix form; the subscript, assignment and component forms return from the switch; the
// other operators fall through to the parenthesis check.
void dp_call(s_object *x, s_object *parent, long depth) {
    long n = x->length;
    s_object *f = el(x, 0);
    const char *ftext = is_name(f) ? f->value.Char : nullptr;
    long L = 0;
    // A name that starts with a letter cannot be an operator. The cast is needed because isalpha
    // is undefined for negative char values.
    if (ftext && *ftext && !std::isalpha(static_cast<unsigned char>(*ftext))) L = op_action(ftext, n);
    // Assignment levels need exactly two operands to take their infix form.
    if ((L == 8 || L == 9 || L == 10) && n != 3) L = 0;
    evaluator_record *ev = dp().ev;
    if (L == 0) {
        // Without the parentheses the argument list would read as part of the function's body.
        if (f && f->mode == TOK_FUNCTION) {
            dp_put("(");
            dp(f, x, depth + 1);
            dp_put(")");
        } else if (ftext) {
            dp_put(name_unlex(ftext, ev));
        } else {
            dp(f, x, depth + 1);
        }
        dp_put("(");
        // These calls get one argument per line. The first stays on the line of the call, and the
        // raised level indents those after it.
        bool spread = ftext && (std::strcmp(ftext, "switch") == 0 || std::strcmp(ftext, ".C") == 0 ||
                                std::strcmp(ftext, ".Fortran") == 0);
        if (spread) dp().level++;
        dp_elements(x, 1, n, depth, spread ? ",\n" : ",");
        if (spread) dp().level--;
        dp_put(")");
        return;
    }
    s_object *a1 = el(x, 1), *a2 = el(x, 2);
    switch (L) {
    case 2:
    case 7: {
        // The name holds both the bracket and the arrow. Skipping 1 character of "[<<-" or 2 of
        // "[[<<-" leaves "<<-", so super-assignment keeps its arrow.
        size_t skip = L == 2 ? 1 : 2;
        dp(a1, x, depth + 1);
        dp_put(L == 2 ? "[" : "[[");
        // The elements from 2 to n-2 are the subscripts and the last one is the assigned value.
        // With n equal to 3 there are no subscripts and the text is x[] <- value.
        dp_elements(x, 2, n - 1, depth);
        dp_put(L == 2 ? "]" : "]]");
        dp_put(ftext + skip);
        s_object *value = el(x, n - 1);
        // The value goes through NO_NAME because dp has a parent here and would write a tag as
        // "tag = " after the arrow.
        dp(value ? NO_NAME(value, ev) : value, x, depth + 1);
        return;
    }
    case 3:
    case 5:
        dp(a1, x, depth + 1);
        dp_put(L == 3 ? "[[" : "[");
        dp_elements(x, 2, n, depth);
        dp_put(L == 3 ? "]]" : "]");
        return;
    case 4:
        dp_wrapped("(", x, 1, n, depth);
        return;
    case 8:
    case 9:
    case 10:
        // The name case of dp writes the characters unchanged, so a target name goes through
        // name_unlex here instead.
        if (is_name(a1))
            dp_put(name_unlex(a1->value.Char, ev));
        else
            dp(a1, x, depth + 1);
        dp_put(ftext);
        dp(a2, x, depth + 1);
        return;
    case 22:
        dp(a1, x, depth + 1);
        dp_put(ftext);
        // A component given as a string is written as a name, so x$"a" comes out as x$a.
        if (a2 && a2->mode == S_MODE_CHAR && a2->length >= 1)
            dp_put(name_unlex(a2->value.String[0] ? a2->value.String[0] : "", ev));
        else
            dp(a2, x, depth + 1);
        return;
    default: break;
    }
    bool parens = needs_parens(L, x, parent);
    if (parens) dp_put("(");
    if (n == 2) {
        dp_put(ftext);
        dp(a1, x, depth + 1);
    } else if (n == 3) {
        dp_binary(ftext, x, depth);
    } else {
        // Some operators have a level for any number of arguments. With other than one or two
        // operands there is no infix form, so the operator is written as a function name with an
        // argument list.
        dp_put(name_unlex(ftext, ev));
        dp_wrapped("(", x, 1, n, depth);
    }
    if (parens) dp_put(")");
}

void dp_block(s_object *x, s_object *parent, long n, long depth) {
    dp_put("{\n");
    dp().level++;
    for (long i = 0; i < n; i++) {
        if (i) dp_put("\n");
        dp(el(x, i), x, depth + 1);
    }
    // The level drops before the closing piece, because the brace is the first visible character
    // of its line and takes the level then in force.
    dp().level--;
    dp_put("\n}");
    // At top level the brace of a then-block must stay open for " else " on the same line, since a
    // new line would end the statement. Inside brackets or an outer block the count is non-zero
    // and the newline is harmless. A block with no parent gets none, as deparse closes the last
    // line itself.
    bool if_with_else = parent && parent->mode == TOK_IF && parent->length >= 3;
    if (dp().brackets != 0 || (parent && !if_with_else)) dp_put("\n");
}

// A branch one level deeper unless it is a block (or, for else, an if).
void dp_branch(s_object *b, s_object *x, long depth, bool if_too) {
    // Blocks raise the level themselves. Leaving an if under else at the same level keeps a long
    // else-if chain from drifting to the right.
    bool deeper = !(b && (b->mode == TOK_LBRACE || (if_too && b->mode == TOK_IF)));
    if (deeper) dp().level++;
    dp(b, x, depth + 1);
    if (deeper) dp().level--;
}

void dp_if(s_object *x, s_object *parent, long depth) {
    // Tells whether the statement stands where line breaks cannot end it early. Inside a block the
    // branches and the else go on lines of their own; at top level "if(a) b else c" stays
    // together, as an else that starts a line there would be read as a new statement.
    bool placed = parent && (parent->mode == TOK_LBRACE || (parent->mode == TOK_IF && dp().level > 0));
    s_object *then = el(x, 1);
    bool then_block = then && then->mode == TOK_LBRACE;
    dp_put("if(");
    dp(el(x, 0), x, depth + 1);
    dp_put(!then_block && placed ? ")\n" : ") ");
    dp_branch(then, x, depth, false);
    if (x->length >= 3) {
        dp_put(placed && !then_block ? "\nelse " : " else ");
        // The raised count makes dp_block end the line after an else block. Without it the block
        // would see a parent if with an else and leave the line open for an else already written.
        dp().brackets++;
        dp_branch(el(x, 2), x, depth, true);
        dp().brackets--;
    }
}

void dp_comment(s_object *x, s_object *parent, long depth) {
    evaluator_record *ev = dp().ev;
    if (x->length < 2)
        s_error(ev, "Internal botch: comment expression has length %d (< %d)",
                static_cast<int>(x->length), 2);
    s_object *lines = el(x, 0);
    if (!lines || lines->mode != S_MODE_CHAR)
        s_error(ev, "Internal botch: bad text slot in comment expression (class \"%s\"",
                class_name_of(lines));
    for (long i = 0; i < lines->length; i++) {
        // An empty comment line disappears when it starts a line: dp_put ignores the empty piece
        // and put_char then drops the newline.
        dp_put(lines->value.String[i] ? lines->value.String[i] : "");
        // The newline is required even after the last line, or the statement would be swallowed by
        // the comment.
        dp_put("\n");
    }
    // The comment is transparent to the layout rules of its statement.
    dp(el(x, 1), parent, depth + 1);
}

void dp_function(s_object *x, long n, long depth) {
    evaluator_record *ev = dp().ev;
    dp_put("function(");
    // The last element is the body and those before it are the formals.
    for (long i = 0; i + 1 < n; i++) {
        if (i) dp_put(",");
        s_object *formal = el(x, i);
        // A formal without a default holds a missing object under its tag. Passing it to dp would
        // write "x = " with nothing after it, so only the name is put.
        if (formal && formal->mode == TOK_MISSING)
            dp_put(name_unlex(formal->name ? formal->name : "", ev));
        else
            dp(formal, x, depth + 1);
    }
    dp_put(")\n");
    dp(el(x, n - 1), x, depth + 1);
}

void check_object(s_object *x, evaluator_record *ev) {
    Sanity(x, "deparse vector", ev);
    if (mode_is_recursive(x->mode) && x->length > 0) rec_check(x, "deparsing object", ev);
    // Empty objects are exempt, because dp gives them the generic empty form.
    if (x->length < min_length(x->mode) && x->length > 0)
        s_error(ev, "Invalid object to deparse -- length too short for mode \"%s\"",
                mode_text(x->mode));
}

void dp(s_object *x, s_object *parent, long depth) {
    if (!x) return;
    evaluator_record *ev = dp().ev;
    if (s_check_level(ev)) check_object(x, ev);
    long n = x->length;
    bool cut = false;
    // The limit applies only to modes below TOK_FIRST. Cutting a call or a function node would
    // drop parts that its syntax needs.
    if (dp().limit > 0 && n > dp().limit && x->mode < TOK_FIRST) {
        n = dp().limit;
        cut = true;
    }
    // A tag belongs to the place of an object in its parent, so the object handed to deparse
    // itself is written without one.
    if (parent && has_tag(x)) {
        std::string tag = name_unlex(x->name, ev);
        tag += " = ";
        dp_put(tag);
    }
    long depth_limit = ev && ev->options && ev->options->object_depth > 0
                           ? ev->options->object_depth
                           : FIXED_DEPTH_LIMIT;
    // options("object.depth") may allow more nesting than the native stack
    // holds: the deparser recurses once per level.
    if (depth > depth_limit || native_stack_exhausted_in_errors())
        s_error(ev,
                "more than %ld (options(\"object.depth\")) levels to the object or recursive "
                "pointer loop",
                depth_limit);
    // An empty object of a language mode takes the generic empty form.
    if (x->length > 0 && x->length < min_length(x->mode))
        s_error(ev, "Object of mode \"%s\" should have length %ld, has length %ld",
                mode_text(x->mode), min_length(x->mode), static_cast<long>(x->length));
    switch (x->mode) {
    case S_MODE_NULL: dp_put("NULL"); break;
    case S_MODE_LGL: dp_atomic(x, n, "logical(0)"); break;
    case S_MODE_INT: dp_atomic(x, n, "integer(0)"); break;
    case S_MODE_REAL: dp_atomic(x, n, "single(0)"); break;
    case S_MODE_DOUBLE: dp_atomic(x, n, "numeric(0)"); break;
    case S_MODE_CHAR: dp_atomic(x, n, "character(0)"); break;
    case S_MODE_COMPLEX: dp_atomic(x, n, "complex(0)"); break;
    case S_MODE_LIST: dp_wrapped("list(", x, 0, n, depth); break;
    case S_MODE_RAW: dp_raw(x); break;
    case S_MODE_STRUCTURE: dp_structure(x, n, depth); break;
    case TOK_NAME: dp_put(x->value.Char ? x->value.Char : ""); break;
    case TOK_COMPILED:
        // Index 2 keeps the compiled object visible in its generic form; otherwise element 1 is
        // written in its place.
        if (dp().internal_index == 2 || x->length < 2)
            dp_generic(x, n, depth);
        else
            dp(el(x, 1), x, depth + 1);
        break;
    case TOK_LPAREN: dp_wrapped("(", x, 1, n, depth); break;
    case TOK_LBRACKET:
    case TOK_DOLLAR:
    case TOK_CALL:
    case TOK_LBB:
        // These modes share one layout, with the function in element 0. dp_call goes by the text
        // of that element and not by which of the modes it is.
        if (n == 0)
            dp_generic(x, n, depth);
        else
            dp_call(x, parent, depth);
        break;
    case TOK_LBRACE: dp_block(x, parent, n, depth); break;
    case TOK_EQ_ASSIGN:
    case TOK_ASSIGN:
    case TOK_SUPER_ASSIGN: {
        s_object *target = el(x, 0);
        if (is_name(target))
            dp_put(name_unlex(target->value.Char, ev));
        else
            dp(target, x, depth + 1);
        dp_put(x->mode == TOK_EQ_ASSIGN ? "=" : x->mode == TOK_ASSIGN ? "<-" : "<<-");
        dp(el(x, 1), x, depth + 1);
        break;
    }
    case TOK_REPEAT:
        dp_put("repeat ");
        dp_branch(el(x, 0), x, depth, false);
        break;
    case TOK_IF: dp_if(x, parent, depth); break;
    case TOK_ELSE:
        dp_put("else ");
        dp(el(x, 0), x, depth + 1);
        break;
    case TOK_BREAK: dp_put("break"); break;
    case TOK_NEXT: dp_put("next"); break;
    case TOK_WHILE:
        dp_put("while(");
        dp(el(x, 0), x, depth + 1);
        dp_put(") ");
        dp_branch(el(x, 1), x, depth, false);
        break;
    case TOK_FOR: {
        // The loop variable is taken from the tag of element 0, not from its value.
        s_object *var = el(x, 0);
        dp_put("for(");
        dp_put(var && var->name ? var->name : "");
        dp_put(" in ");
        dp(el(x, 1), x, depth + 1);
        s_object *body = el(x, 2);
        bool block = body && body->mode == TOK_LBRACE;
        // A body that is not a block goes on its own line, where dp_branch indents it one level
        // deeper.
        dp_put(block ? ") " : ")\n");
        dp_branch(body, x, depth, false);
        break;
    }
    case TOK_DOT_CALL:
        dp_put(".Call(");
        if (n > 0) dp_routine(el(x, 0), x, depth);
        for (long i = 1; i < n; i++) {
            dp_put(",");
            dp(el(x, i), x, depth + 1);
        }
        dp_put(")");
        break;
    case TOK_RETURN:
        dp_put("return(");
        for (long i = 0; i < n; i++) {
            if (i) dp_put(",");
            s_object *a = el(x, i);
            // An argument whose tag repeats its own name is written once, so the text is return(x)
            // and not return(x = x).
            if (is_name(a) && has_tag(a) && std::strcmp(a->name, a->value.Char) == 0)
                dp_put(a->value.Char);
            else
                dp(a, x, depth + 1);
        }
        dp_put(")");
        break;
    case TOK_ARGUMENT: dp_wrapped(".Argument(", x, 0, n, depth); break;
    case TOK_EXPRESSION: dp_wrapped("expression(", x, 0, n, depth); break;
    // Writing nothing gives the empty positions of a subscript, as in x[, 1].
    case TOK_MISSING: break;
    case TOK_FUNCTION: dp_function(x, n, depth); break;
    case TOK_QUIT: dp_put("q()\n"); break;
    case TOK_DOTS_CALL: dp(el(x, 0), x, depth + 1); break;
    case TOK_COMMENT_EXPR: dp_comment(x, parent, depth); break;
    case TOK_INTERNAL:
    case TOK_S_CALL:
        dp_put(x->mode == TOK_INTERNAL ? ".Internal(" : ".S(");
        dp(el(x, 0), x, depth + 1);
        dp_put(",");
        dp_routine(el(x, 1), x, depth);
        for (long i = 2; i < n; i++) {
            dp_put(",");
            dp(el(x, i), x, depth + 1);
        }
        dp_put(")");
        break;
    case TOK_EVAL_FRAME: dp_wrapped(".Frame(", x, 0, n, depth); break;
    default: dp_generic(x, n, depth); break;
    }
    if (cut) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "<truncated from %ld items>", static_cast<long>(x->length));
        dp_put(buf);
    }
}

long page_width() {
    // A reported width below 1 gives no usable line length, so 80 stands in.
    long w = io_page_dim(0, "stdout");
    return w >= 1 ? w : 80;
}

}  // namespace

// ---- interfaces -----------------------------------------------------------------

long op_action(const char *name, long n) {
    if (!name || !*name) return 0;
    std::string_view s(name);
    auto any = [&](std::initializer_list<std::string_view> set) {
        for (std::string_view t : set)
            if (s == t) return true;
        return false;
    };
    if (any({"$", "@"}) && n == 3) return 22;
    if (any({"^", "**"}) && n == 3) return 21;
    if (s == "!" && n >= 2) return 20;
    if (any({"+", "-", "?"}) && n == 2) return 20;
    if (s == ":" && n == 3) return 19;
    // The size test rejects a single "%", whose first and last characters are the same one; "%%"
    // passes.
    if (s.size() >= 2 && s.front() == '%' && s.back() == '%' && n == 3) return 18;
    if (s == "/" && n == 3) return 17;
    if (s == "*" && n == 3) return 16;
    if (any({"+", "-", "?"}) && n == 3) return 15;
    if (s == "!=" && n == 3) return 14;
    if (any({"<", "==", ">="})) return 14;
    if (any({">", "<="}) && n == 3) return 14;
    if (any({"&", "&&", "|", "||"}) && n == 3) return 12;
    if (s == "~" && n >= 2) return 11;
    if (s == "<<-" && n == 3) return 10;
    if (s == "<-" && n == 3) return 9;
    if (s == "=") return 8;
    if (any({"[[<-", "[[<<-"}) && n >= 3) return 7;
    if (any({",<-", ",<<-"}) && n == 3) return 6;
    if (s == "[" && n >= 2) return 5;
    if (s == "(" && n == 3) return 4;
    if (s == "[[" && n >= 2) return 3;
    if (any({"[<-", "[<<-"}) && n >= 3) return 2;
    return 0;
}

long dp_element_limit() { return dp().limit; }

long set_dp_element_limit(long limit) {
    long old = dp().limit;
    // Zero means no limit, and a negative value is stored as zero. The old limit is returned so
    // that a caller can put it back.
    dp().limit = limit < 0 ? 0 : limit;
    return old;
}

// Writes the object to the stream and returns the object, or with a null stream returns a
// character vector of its lines. That vector is empty when the object writes nothing, as a missing
// argument does.
s_object *deparse(s_object *object, S_newio_stream *stream, evaluator_record *ev) {
    dp_scope scope;
    dp().in_progress = true;
    dp().ev = ev;
    // The table must be current before the break column is computed from its last width. With a
    // page of 80 and a last width of 4, lines break after an operator past column 76.
    setup_indentation(ev);
    dp().stream = stream;
    dp().text.reserve(256);
    dp().page_width = page_width();
    dp().break_column = dp().page_width - last_indent_width();
    dp(object, nullptr, 0);
    // Closing the last line here lets the split below end without an empty line: "a\nb\n" gives
    // two lines.
    if (dp().column > 0) emit('\n');
    if (stream) {
        flush_line();
        if (!is_clip_stream(stream)) S_newio_fflush(stream);
        return object;
    }
    // The views point into dp().text, so nothing may be written to that buffer until the lines are
    // copied into the result.
    std::vector<std::string_view> lines;
    std::string_view all(dp().text);
    size_t start = 0;
    while (start < all.size()) {
        size_t nl = all.find('\n', start);
        if (nl == std::string_view::npos) nl = all.size();
        lines.push_back(all.substr(start, nl - start));
        start = nl + 1;
    }
    s_object *result = alcvec(S_MODE_CHAR, static_cast<long>(lines.size()), ev);
    for (size_t i = 0; i < lines.size(); i++)
        result->value.String[i] = c_s_cpy(std::string(lines[i]).c_str(), ev);
    return result;
}

const char *deparse_call_text(s_object *call, int first_line_only, evaluator_record *ev) {
    // For the first line alone no vector needs more of its elements than
    // the line has characters: a call that holds millions of values (one
    // built by do.call) is then reported at once, not after seconds.
    long saved_limit = -1;
    // The limit must be set before deparse starts, because dp_scope copies it into the new state.
    if (first_line_only) saved_limit = set_dp_element_limit(std::max<long>(page_width(), 80));
    // The destructor restores the limit when deparse throws as well. A saved value of -1 means
    // that no limit was set here.
    struct limit_scope {
        long saved;
        ~limit_scope() {
            if (saved >= 0) set_dp_element_limit(saved);
        }
    } restore{saved_limit};
    s_object *lines = deparse(call, nullptr, ev);
    std::string text;
    for (long i = 0; i < lines->length; i++) {
        if (i) {
            if (first_line_only) break;
            text += '\n';
        }
        text += lines->value.String[i];
    }
    return c_s_cpy(text.c_str(), ev);
}

// Also returns to the built-in indentation; the next deparse installs the table of the option
// again.
void set_indent_posCleanup() { dp() = dp_state(); }

extern "C" {

S_EXPORT s_object *S_deparse(s_object *call, s_object *arglist, evaluator_record *ev) {
    s_object *object = el(arglist, 0);
    s_object *second = el(arglist, 1);
    if (!object) object = blt_in_NULL;
    // Index 0 returns the text as an object; any other index writes to a connection. The index is
    // also kept in the state, where it decides how compiled objects are written.
    long index = ev->internal_index;
    struct index_scope {
        // The member initialiser saves the old index before the constructor body overwrites it.
        long saved = dp().internal_index;
        explicit index_scope(long i) { dp().internal_index = i; }
        ~index_scope() { dp().internal_index = saved; }
    } keep(index);
    if (index == 0) {
        if (second && logical_value(second, call, ev) == 1)
            return STRING_VECTOR(short_dp(object, page_width(), ev), ev);
        return deparse(object, nullptr, ev);
    }
    int opened_here = 0;
    s_connection *con = open_connection(nullptr, second, CON_WRITE, &opened_here,
                                        ev->stdout_connection, ev);
    if (!con || !is_open_con(con, CON_WRITE, 0, ev) || !con->write_stream)
        s_error(ev, "Can't open the connection \"%s\" for writing",
                con && con->description ? con->description : "");
    // dump_close releases the connection (closing it when opened here).
    dump_state *d = dump_module();
    // Holds the dump output that was current on entry and puts it back on every exit, so a dump
    // already under way continues to its own connection. The copy is taken before set_dump_output
    // replaces the fields.
    struct release {
        dump_state *d;
        S_newio_stream *out;
        s_connection *con;
        int here;
        s_connection record;
        evaluator_record *ev;
        bool armed = true;
        ~release() {
            if (armed) {
                try {
                    dump_close(ev);
                } catch (...) {  // the error in flight is the one reported
                }
            }
            d->out = out;
            d->out_connection = con;
            d->out_opened_here = here;
            d->out_record = record;
        }
    } done{d, d->out, d->out_connection, d->out_opened_here, d->out_record, ev};
    set_dump_output(con, opened_here);
    deparse(object, con->write_stream, ev);
    // Disarmed before the ordinary close, so an error raised by dump_close reaches the caller and
    // does not cause a second close from the destructor. The destructor still restores the earlier
    // output.
    done.armed = false;
    dump_close(ev);
    return object;
}

}  // extern "C"

void deparse_init(evaluator_record *ev) {
    options_record *op = ev ? ev->options : nullptr;
    // An indentation that is already a character vector is kept; otherwise each level becomes one
    // blank.
    if (!op || (op->indentation && op->indentation->mode == S_MODE_CHAR)) return;
    s_object *blank = alcvec(S_MODE_CHAR, 1, ev);
    blank->value.String[0] = c_s_cpy(" ", ev);
    s_set_indent(blank);
}

extern "C" {

S_EXPORT s_object *s_set_indent(s_object *value) {
    evaluator_record *ev = S_evaluator;
    options_record *op = ev->options;
    s_object *chars = value ? coevec(value, S_MODE_CHAR, 0, 0, ev) : nullptr;
    // A null or empty value changes nothing and returns the current setting, so the table does not
    // lose its last entry.
    if (!chars || chars->length == 0) return op->indentation ? op->indentation : blt_in_NULL;
    // The vector stays in the options after this call, so it and its strings are allocated under
    // the session frame and not the caller's.
    scoped_alloc_frame frame(ev->session_frame, ev);
    s_object *v = op->indentation;
    if (!v) {
        v = alcvec(S_MODE_CHAR, chars->length, ev);
        set_perm_ref(v, nullptr, ev);
        op->indentation = v;
    } else if (v->nalloc < chars->length) {
        v->value.Ptr = S_realloc_values(v->value.Ptr, chars->length, S_MODE_CHAR, v->length, ev);
        v->nalloc = chars->length;
    }
    v->length = chars->length;
    for (long i = 0; i < chars->length; i++)
        v->value.String[i] = c_s_cpy(chars->value.String[i] ? chars->value.String[i] : "", ev);
    // Called outside a dp_scope of its own, so the table installed here remains for later
    // deparses, which copy it on entry and find it unchanged.
    setup_indentation(ev);
    return v;
}

}  // extern "C"
