// Tests of the deparser, the output quoting and the one-line summaries:
// round trips through the parser, operator parentheses, layout, quoting of
// names and strings, vectors of every mode and the restored state.
#include "language_fixture.h"
#include "language_test_util.h"

#include "core/core.h"
#include "language/builders.h"
#include "language/deparse.h"
#include "language/language.h"
#include "language/quoting.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds S trees, either by parsing source text or by hand, deparses them and compares the text
// with what is expected. Where the layout may differ, the text is parsed again and the two trees
// are compared instead. Trees made by hand reach shapes the parser would not produce, such as a
// product whose operand is a bare sum or a node of the wrong length. Faults arrive as exceptions,
// with the message left in the evaluator record. Tests that change the element limit, the
// indentation, the byte printing flag or the trace sink put it back, as later deparses would read
// it.
class DeparseTest : public language_test::LanguageTest {
  protected:
    // All lines of the deparsed object joined by newlines.
    std::string text(s_object *x) {
        // The result is a character vector with one element for each line of output.
        s_object *lines = deparse(x, nullptr, ev);
        std::string s;
        for (long i = 0; i < lines->length; i++) {
            if (i) s += "\n";
            s += lines->value.String[i];
        }
        return s;
    }
    s_object *parse1(const std::string &src) {
        s_object *e = parse_text(src, ev);
        // EXPECT and not ASSERT: the fatal forms of the test library return without a value, so
        // they only compile in void functions.
        EXPECT_EQ(e->mode, TOK_EXPRESSION);
        EXPECT_GE(e->length, 1);
        return e->value.tree[0];
    }
    // The deparsed text of a parsed statement.
    std::string round(const std::string &src) { return text(parse1(src)); }
    // The tree of the deparsed text equals the tree of the source.
    void expect_round_trip(const std::string &src) {
        // Trees are compared, not texts, because blanks and line breaks may change: "function(x, y
        // = 2) x + y" comes back on two lines yet parses to the same tree.
        std::string once = round(src);
        EXPECT_EQ(language_test::tree(parse1(once)), language_test::tree(parse1(src)))
            << src << " deparsed as " << once;
    }
    std::string error_of(s_object *x) {
        try {
            text(x);
        } catch (const s_restart_exception &) {
            return ev->last_message ? ev->last_message : "";
        }
        // The marker equals none of the expected messages, so a fault that is not raised fails the
        // caller's comparison.
        return "<no error>";
    }
    s_object *name(const char *t) { return alc_name(t, ev); }
    s_object *call(const char *f, std::vector<s_object *> args) {
        // Element 0 holds the function and the arguments follow, so f(x) is a node of length 2.
        // The argument nodes are linked in, not copied.
        s_object *c = alcvec(TOK_CALL, static_cast<long>(args.size()) + 1, ev);
        c->value.tree[0] = name(f);
        for (size_t i = 0; i < args.size(); i++) c->value.tree[i + 1] = args[i];
        return c;
    }
    s_object *doubles(std::vector<double> v) {
        s_object *x = alcvec(S_MODE_DOUBLE, static_cast<long>(v.size()), ev);
        for (size_t i = 0; i < v.size(); i++) x->value.Double[i] = v[i];
        return x;
    }
    s_object *na_double() {
        // NA is a bit pattern of its own that set_na writes; std::nan would deparse as NaN
        // instead.
        double d;
        set_na(&d, S_MODE_DOUBLE, ev);
        return doubles({d});
    }
};

TEST_F(DeparseTest, SourceTextComesBackUnchanged) {
    // These sources already use the deparser's own spacing, with blanks around + and <- but none
    // around ^, : or $, so the text itself must match and not just the tree.
    const char *cases[] = {
        "x <- a + b * c",
        "(a + b) * c",
        "a - b - c",
        "a - (b - c)",
        "a^b^c",
        "(a^b)^c",
        "- x^2",
        "x[i, j]",
        "x[, 1]",
        "x[[1]]",
        "x$name",
        "f(x, y = 2, \"a b\" = 3)",
        "1:10",
        "a %in% b",
        "y ~ x + z",
        "x[i] <- 3",
        "a && b || c",
        "x == 1",
    };
    for (const char *src : cases) {
        EXPECT_EQ(round(src), src);
        expect_round_trip(src);
    }
    // A one-character sign is blanked on both sides, "!" alone is not.
    EXPECT_EQ(round("(-x)^2"), "( - x)^2");
    // The added blanks change the text, so only the tree can show that nothing was lost.
    expect_round_trip("(-x)^2");
    // Built by hand because a "!" that starts a source line is read as a shell escape.
    EXPECT_EQ(text(call("!", {name("x")})), "!x");
}

TEST_F(DeparseTest, ConstructedCallsGetTheParenthesesTheParserNeeds) {
    // A parsed parenthesis is a node of its own, but this tree has none. The deparser must add the
    // pair from the precedence alone, or the text would read back as a + (b * c).
    s_object *sum = call("+", {name("a"), name("b")});
    EXPECT_EQ(text(call("*", {sum, name("c")})), "(a + b) * c");
    EXPECT_EQ(text(call("*", {name("c"), call("+", {name("a"), name("b")})})), "c * (a + b)");
    // Left associative: a parenthesised right operand of the same level.
    EXPECT_EQ(text(call("-", {name("a"), call("-", {name("b"), name("c")})})), "a - (b - c)");
    // No pair is needed here: the parser already groups a - b - c from the left.
    EXPECT_EQ(text(call("-", {call("-", {name("a"), name("b")}), name("c")})), "a - b - c");
    // Right associative: the left operand.
    EXPECT_EQ(text(call("^", {call("^", {name("a"), name("b")}), name("c")})), "(a^b)^c");
    // A complex scalar operand is wrapped.
    s_object *z = alcvec(S_MODE_COMPLEX, 1, ev);
    // Without the parentheses, 1+2i * x would multiply only the imaginary part by x.
    z->value.Complex[0] = {1, 2};
    EXPECT_EQ(text(call("*", {z, name("x")})), "(1+2i) * x");
}

TEST_F(DeparseTest, FunctionsBlocksAndControlFlow) {
    EXPECT_EQ(round("function(x, y = 2) x + y"), "function(x, y = 2)\nx + y");
    expect_round_trip("function(x, y = 2) x + y");
    // The semicolon is not kept: each statement of a block gets its own line, indented by two
    // blanks.
    EXPECT_EQ(round("function(x) { y <- x; y }"), "function(x)\n{\n  y <- x\n  y\n}");
    expect_round_trip("function(x) { y <- x; y }");
    EXPECT_EQ(round("{ if(a) b else c }"), "{\n  if(a)\n    b\n  else c\n}");
    // Outside braces the whole form stays on one line. A newline after "if(a) b" would end the
    // statement there and leave the else without its if. Inside braces, as in the case before, the
    // break is harmless.
    EXPECT_EQ(round("if(a) b else c"), "if(a) b else c");
    // The else follows the closing brace on the same line, for the same reason.
    EXPECT_EQ(round("if(a) { b } else { c }"), "if(a) {\n  b\n} else {\n  c\n}");
    expect_round_trip("{ if(a) b else c }");
    expect_round_trip("if(a) { b } else { c }");
    // A for loop moves a plain body to an indented line of its own, while the while loop below
    // keeps it beside the condition.
    EXPECT_EQ(round("for(i in 1:n) s <- s + i"), "for(i in 1:n)\n  s <- s + i");
    expect_round_trip("for(i in 1:n) { s <- s + i }");
    EXPECT_EQ(round("while(x > 0) x <- x - 1"), "while(x > 0) x <- x - 1");
    expect_round_trip("repeat { break }");
    EXPECT_EQ(round("return(x)"), "return(x)");
    // Comment lines keep their own lines; deparsing the reparse is stable.
    std::string commented = round("function(a) { # note\n a }");
    // The note stood behind the opening brace in the source; it moves to its own line, at the
    // indentation of the block.
    EXPECT_EQ(commented, "function(a)\n{\n  # note\n  a\n}");
    EXPECT_EQ(round(commented), commented);
}

TEST_F(DeparseTest, NamesAreQuotedOnlyWhenTheyMustBe) {
    // Quotes are needed where the plain name would scan as something else: "while" and "in" are
    // keywords, ".1" is a number, and the underscore in "_a" is an assignment. "else" stays bare,
    // and an empty name shows as an empty pair of quotes.
    struct {
        const char *name;
        const char *shown;
    } cases[] = {
        {"x.1", "x.1"},   {"a b", "\"a b\""},  {"while", "\"while\""}, {"else", "else"},
        {".x", ".x"},     {".1", "\".1\""},    {"_a", "\"_a\""},       {"", "\"\""},
        {"in", "\"in\""}, {"...", "..."},
    };
    for (auto &c : cases) EXPECT_STREQ(name_unlex(c.name, ev), c.shown) << c.name;
    EXPECT_EQ(text(call("a b", {name("x")})), "\"a b\"(x)");
    // An assignment node holds just the target and the value; unlike a call it has no function in
    // element 0.
    s_object *assign = alcvec(TOK_ASSIGN, 2, ev);
    assign->value.tree[0] = name("a b");
    assign->value.tree[1] = doubles({1});
    // The point in "1." keeps the value a double, since a bare 1 would parse back as an integer.
    EXPECT_EQ(text(assign), "\"a b\" <- 1.");
}

TEST_F(DeparseTest, StringsAreEscaped) {
    EXPECT_STREQ(do_unlex("a\t\"b\\", ev), "\"a\\t\\\"b\\\\\"");
    // A control byte without a letter escape is written as a backslash and three octal digits.
    EXPECT_STREQ(do_unlex("\x01", ev), "\"\\001\"");
    EXPECT_STREQ(do_unlex("\n\r\b", ev), "\"\\n\\r\\b\"");
    EXPECT_EQ(unlex_len("a\tb"), 6);  // a tab counts 4
    // Two characters of two each: the quote and the backslash both gain a backslash, and the
    // surrounding quotes are not counted.
    EXPECT_EQ(unlex_len("\"\\"), 4);
    EXPECT_EQ(unlex_len("\x01"), 4);
    // The setter swaps: it takes the new value through the pointer and leaves the old one there.
    // Hence off turns from 0 to 1, and on from 1 to 0 when the flag is put back below.
    int off = 0, on = 1;
    S_set_use_isprint_in_deparse(&off);
    EXPECT_EQ(off, 1);
    EXPECT_STREQ(do_unlex("\xc8", ev), "\"\xc8\"");
    EXPECT_EQ(unlex_len("\xc8"), 5);
    S_set_use_isprint_in_deparse(&on);
    EXPECT_EQ(on, 0);
}

TEST_F(DeparseTest, VectorsOfEveryMode) {
    EXPECT_EQ(text(doubles({1.5, 2})), "c(1.5, 2.)");
    // The sign of a negative zero is not shown.
    EXPECT_EQ(text(doubles({-0.0})), "0.");
    EXPECT_EQ(text(doubles({1e20, 0.1})), "c(1e+20, 0.1)");
    double nan = std::nan("");
    EXPECT_EQ(text(doubles({INFINITY, -INFINITY, nan})), "c(Inf, -Inf, NaN)");
    EXPECT_EQ(text(na_double()), "NA");
    s_object *ints = alcvec(S_MODE_INT, 3, ev);
    for (int i = 0; i < 3; i++) ints->value.Long[i] = i + 1;
    EXPECT_EQ(text(ints), "c(1, 2, 3)");
    s_object *lgl = alcvec(S_MODE_LGL, 3, ev);
    // Logicals share the Long storage of integers, and their NA is the integer pattern, not the
    // one set_na writes for doubles.
    lgl->value.Long[0] = 1;
    lgl->value.Long[1] = 0;
    lgl->value.Long[2] = static_cast<int32_t>(na_pattern);
    EXPECT_EQ(text(lgl), "c(T, F, NA)");
    EXPECT_EQ(text(alcvec(S_MODE_CHAR, 0, ev)), "character(0)");
    EXPECT_EQ(text(alcvec(S_MODE_DOUBLE, 0, ev)), "numeric(0)");
    EXPECT_EQ(text(alcvec(S_MODE_LGL, 0, ev)), "logical(0)");
    // A mode without a constructor call of its own falls back to the general vector() form with
    // the mode's name and length.
    EXPECT_EQ(text(alcvec(TOK_CALL, 0, ev)), "vector(\"call\",0)");
    EXPECT_EQ(text(blt_in_NULL), "NULL");
    s_object *z = alcvec(S_MODE_COMPLEX, 3, ev);
    // The three values cover a negative imaginary part, a zero real part, which is dropped to give
    // 3i, and an infinite real part, which is shown as Inf alone.
    z->value.Complex[0] = {1.5, -2};
    z->value.Complex[1] = {0, 3};
    z->value.Complex[2] = {INFINITY, 1};
    EXPECT_EQ(text(z), "c(1.5-2i, 3i, Inf)");
    s_object *raw = alcvec(S_MODE_RAW, 5, ev);
    for (int i = 0; i < 5; i++) raw->value.Raw[i] = static_cast<unsigned char>(i + 1);
    // Bytes are packed four to a word with the first byte lowest, and printed in hexadecimal
    // without leading zeros: 1, 2, 3, 4 become 4030201, and the fifth byte fills a word alone as
    // 5.
    EXPECT_EQ(text(raw), "rawData(5,c(\"4030201\",\"5\"))");
    s_object *list = alcvec(S_MODE_LIST, 2, ev);
    list->value.tree[0] = doubles({1});
    list->value.tree[1] = STRING_VECTOR("b", ev);
    // A tag is stored on the element, not on the list, so it is set once the element is in place.
    // The second element has none and is printed bare.
    list->value.tree[0]->name = make_name("a", ev)->value.Char;
    EXPECT_EQ(text(list), "list(a = 1., \"b\")");
}

// The short text of an object: its first element for the data modes, the
// first deparsed line for a call or a list.
TEST_F(DeparseTest, ShortTextOfTheFirstElement) {
    s_object *ints = alcvec(S_MODE_INT, 2, ev);
    ints->value.Long[0] = 42;
    EXPECT_STREQ(coe_name(ints, ev), "42");
    EXPECT_STREQ(coe_name(doubles({2.5}), ev), "2.5");
    s_object *strs = alcvec(S_MODE_CHAR, 2, ev);
    strs->value.String[0] = make_name("first", ev)->value.Char;
    strs->value.String[1] = make_name("second", ev)->value.Char;
    EXPECT_STREQ(coe_name(strs, ev), "first");
    // An empty vector has no first element and gives an empty string, not the "numeric(0)" of a
    // full deparse.
    EXPECT_STREQ(coe_name(alcvec(S_MODE_DOUBLE, 0, ev), ev), "");
    EXPECT_STREQ(coe_name(make_name("x", ev), ev), "x");
    EXPECT_STREQ(coe_name(parse1("f(x + 1)"), ev), "f(x + 1)");
    EXPECT_STREQ(coe_name(parse1("function(x) {\n x\n}"), ev), "function(x)");
}

TEST_F(DeparseTest, LongVectorsWrapAtThePageWidth) {
    std::vector<double> v;
    // Forty numbers from 1000.5 to 40000.5 take well over 200 characters, so several lines are
    // certain.
    for (int i = 1; i <= 40; i++) v.push_back(i * 1000 + 0.5);
    s_object *lines = deparse(doubles(v), nullptr, ev);
    // Fatal on purpose, as the indentation check below reads the second line.
    ASSERT_GT(lines->length, 1);
    for (long i = 0; i < lines->length; i++)
        EXPECT_LE(std::strlen(lines->value.String[i]), 80u) << lines->value.String[i];
    EXPECT_EQ(std::string(lines->value.String[1]).substr(0, 2), "  ");
    // The breaks must fall where the parser reads on; a line that ended the statement early would
    // give fewer than 41 elements.
    s_object *again = parse1(text(doubles(v)));
    EXPECT_EQ(again->length, 41);  // c and its 40 arguments
}

// The first line of a call for a report: the same line as the whole
// deparse gives, made without deparsing the millions of values a call
// built by do.call may hold, and the element limit left as it was.
TEST_F(DeparseTest, AReportsFirstLineReadsOnlyWhatItShows) {
    std::vector<double> few, many(10000000);
    for (int i = 1; i <= 100; i++) few.push_back(i * 1000 + 0.5);
    // Both vectors start with the same hundred values and differ only beyond them, so the first
    // lines must agree while the cost of reading to the end would not.
    for (size_t i = 0; i < many.size(); i++) many[i] = i < few.size() ? few[i] : 7;
    s_object *small = parse1("f(x = 1, y)"), *large = parse1("f(x = 1, y)");
    // Element 0 is f, so element 1 is the value of x that the source gave as 1.
    small->value.tree[1] = doubles(few);
    large->value.tree[1] = doubles(many);
    // The tag sat on the object just replaced, so it has to be set again on the new vectors.
    small->value.tree[1]->name = large->value.tree[1]->name = make_name("x", ev)->value.Char;
    std::string whole = text(small);
    auto began = std::chrono::steady_clock::now();
    std::string first = deparse_call_text(large, 1, ev);
    // How many values were read cannot be seen from the text, so the elapsed time is checked
    // instead.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
    EXPECT_EQ(first, whole.substr(0, whole.find('\n')));
    EXPECT_EQ(dp_element_limit(), 0);
    // A line count of 0 asks for the whole text, where 1 gave the first line.
    EXPECT_EQ(std::string(deparse_call_text(small, 0, ev)), whole);
}

TEST_F(DeparseTest, ShortFormsStayWithinTheirWidth) {
    std::vector<double> v;
    for (int i = 1; i <= 200; i++) v.push_back(i);
    // A text that is too long is cut so that the mark counts toward the width: 26 characters and
    // four dots make 30.
    char *s = short_dp(doubles(v), 30, ev);
    EXPECT_EQ(std::strlen(s), 30u);
    EXPECT_EQ(std::string(s).substr(26), "....");
    EXPECT_EQ(dp_element_limit(), 0);
    EXPECT_STREQ(short_dp(parse1("x + 1"), 30, ev), "x + 1");
    // Output of several lines is joined into one, without the line breaks around the block's body.
    EXPECT_STREQ(short_dp(parse1("function(x) { x }"), 40, ev), "function(x)  {x}");
    s_object *na = alcvec(S_MODE_INT, 1, ev);
    na->value.Long[0] = static_cast<int32_t>(na_pattern);
    // An NA width is refused with an error instead of being used as a number.
    EXPECT_THROW(s_deparse_text(doubles({1}), na), s_restart_exception);
    EXPECT_STREQ(ev->last_message, "invalid expression for max. no. of characters");
}

TEST_F(DeparseTest, FaultsRaiseTheirMessagesAndRestoreTheState) {
    s_object *comment = alcvec(TOK_COMMENT_EXPR, 1, ev);
    comment->value.tree[0] = STRING_VECTOR("# c", ev);
    EXPECT_EQ(error_of(comment), "Internal botch: comment expression has length 1 (< 2)");
    s_object *bad_if = alcvec(TOK_IF, 1, ev);
    bad_if->value.tree[0] = name("a");
    EXPECT_EQ(error_of(bad_if), "Object of mode \"if\" should have length 2, has length 1");
    // A nested error leaves the outer settings as they were.
    long old = set_dp_element_limit(7);
    EXPECT_EQ(error_of(call("f", {comment})),
              "Internal botch: comment expression has length 1 (< 2)");
    EXPECT_EQ(dp_element_limit(), 7);
    set_dp_element_limit(old);
    ev->options->object_depth = 3;
    s_object *deep = name("x");
    // Five calls around x exceed the limit of 3.
    for (int i = 0; i < 5; i++) deep = call("f", {deep});
    EXPECT_EQ(error_of(deep),
              "more than 3 (options(\"object.depth\")) levels to the object or recursive pointer "
              "loop");
    ev->options->object_depth = 0;
    // A plain call must work straight after the fault, which it would not if the depth reached by
    // the failed deparse were still counted.
    EXPECT_EQ(text(call("f", {name("x")})), "f(x)");
}

TEST_F(DeparseTest, IndentationFollowsTheOptions) {
    s_object *saved = ev->options->indentation;
    s_object *tab = STRING_VECTOR("\t", ev);
    s_set_indent(tab);
    EXPECT_EQ(round("{ a }"), "{\n\ta\n}");
    ev->options->indentation = alcvec(S_MODE_DOUBLE, 1, ev);
    // Parsed beforehand, so that the error can come only from the deparse. The bad option is
    // stored without complaint and is rejected when a block needs its indentation.
    s_object *c = parse1("{ a }");
    EXPECT_EQ(error_of(c), "Indentation badly formed");
    ev->options->indentation = saved;
    EXPECT_EQ(round("{ a }"), "{\n  a\n}");
}

TEST_F(DeparseTest, OperatorLevels) {
    // Here n is the length of the call with its function: "-" at 2 is the sign, level 20, and at 3
    // the subtraction, level 15. A higher level binds tighter, and 0 means the call is not written
    // as an operator, as for ">" with a single operand.
    struct {
        const char *op;
        long n, level;
    } cases[] = {{"$", 3, 22}, {"^", 3, 21}, {"-", 2, 20}, {"-", 3, 15}, {":", 3, 19},
                 {"%o%", 3, 18}, {"/", 3, 17}, {"*", 3, 16}, {"<", 5, 14}, {">", 2, 0},
                 {"&&", 3, 12}, {"~", 2, 11}, {"<<-", 3, 10}, {"<-", 3, 9}, {"=", 7, 8},
                 {"[[<-", 4, 7}, {"[", 2, 5}, {"(", 3, 4}, {"[[", 3, 3}, {"[<-", 3, 2},
                 {"f", 3, 0}};
    for (auto &c : cases) EXPECT_EQ(op_action(c.op, c.n), c.level) << c.op << " " << c.n;
}

// Kept outside the fixture because the sink is a plain function that cannot reach the test object.
std::vector<std::string> traced;
void trace_sink(const char *text, void *) { traced.emplace_back(text); }

// The deparsed trace writes each line and a new line; a line of 512
// characters or more is cut to its first 255 after a "Trancated: " mark.
TEST_F(DeparseTest, DeparsedTraceCutsLongLines) {
    traced.clear();
    qv_trace_sink old = QvSetTraceSink(trace_sink, nullptr);
    std::string long_text(600, 'x');
    s_object *short_one = alcvec(S_MODE_CHAR, 1, ev);
    short_one->value.String[0] = c_s_cpy("ab", ev);
    s_object *long_one = alcvec(S_MODE_CHAR, 1, ev);
    long_one->value.String[0] = c_s_cpy(long_text.c_str(), ev);
    EXPECT_EQ(QvTraceDeparse(short_one), blt_in_NULL);
    EXPECT_EQ(QvTraceDeparse(long_one), blt_in_NULL);
    QvSetTraceSink(old, nullptr);
    // With its quotes the long text has 602 characters. The first 255 are the opening quote and
    // 254 x, so the closing quote is lost.
    std::vector<std::string> expected = {"\"ab\"", "\n", "Trancated: \"" + std::string(254, 'x'), "\n"};
    EXPECT_EQ(traced, expected);
}

}  // namespace
