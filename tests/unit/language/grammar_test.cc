// The grammar: statement forms, operator precedence and associativity as
// tree shapes, the bodies of the control forms, argument lists, and the
// texts of syntax errors.
#include "language_fixture.h"
#include "language_test_util.h"

#include "language/parser.h"

#include <gtest/gtest.h>

#include <string>

using language_test::parse_all;
using language_test::parse_one;

namespace {

// Parses short texts and compares the trees, written as compact strings, with expected ones.
// Calls, operators included, appear in round brackets, while assignments, control forms and other
// nodes with a mode of their own appear in square ones. A syntax error becomes a string too, with
// "ERROR: " before its message, so failures fit the same tables as trees. The last tests build
// very long or deep inputs to hold the parser to its nesting limit.
class GrammarTest : public language_test::LanguageTest {};

// A source text and the string it must give: a tree, or in the error table the message without its
// "ERROR: " prefix.
struct shape {
    const char *text;
    const char *tree;
};

TEST_F(GrammarTest, Precedence) {
    // The rows pair neighbouring levels so that the shape shows which operator wins. A minus
    // before a number is folded into the literal, as in -1:3, unless a power binds first, as in
    // -2^2. A "!" takes in all that binds tighter, so a * !b + c negates b + c. Right assignments
    // are stored as <- with the target first, and the name after $ becomes a string.
    const shape rows[] = {
        {"-2^2", "(- (^ 2L 2L))"},
        {"-1:3", "(: -1L 3L)"},
        // (A ! that starts a line is a shell escape.)
        {"f(!a == b)", "(f (! (== a b)))"},
        {"f(!a & b)", "(f (& (! a) b))"},
        {"a <- b <<- c", "[<- a [<<- b c]]"},
        {"a <<- b <- c", "[<- [<<- a b] c]"},
        {"a <- b = c", "[= [<- a b] c]"},
        {"a = b <- c", "[= a [<- b c]]"},
        {"a = b = c", "[= a [= b c]]"},
        {"a -> b", "[<- b a]"},
        {"a -> b -> c", "[<- c [<- b a]]"},
        {"a <- b -> c", "[<- a [<- c b]]"},
        {"2^3^4", "(^ 2L (^ 3L 4L))"},
        {"2^-1", "(^ 2L -1L)"},
        {"a - b - c", "(- (- a b) c)"},
        {"a / b * c", "(* (/ a b) c)"},
        {"a + b * c", "(+ a (* b c))"},
        {"a * b %in% c", "(* a (%in% b c))"},
        {"a %o% b : c", "(%o% a (: b c))"},
        {"a:b + 1", "(+ (: a b) 1L)"},
        {"a + b == c", "(== (+ a b) c)"},
        {"a == b & c", "(& (== a b) c)"},
        {"a & b | c", "(| (& a b) c)"},
        {"y ~ a | b", "(~ y (| a b))"},
        {"~ a + b", "(~ (+ a b))"},
        {"y ~ x <- 3", "[<- (~ y x) 3L]"},
        {"a * -b + c", "(+ (* a (- b)) c)"},
        {"a * !b + c", "(* a (! (+ b c)))"},
        {"-x[1]", "(- ([ x 1L))"},
        {"x$y$z", "($ ($ x \"y\") \"z\")"},
        {"f(x)(y)", "((f x) y)"},
        {"?plot", "(? plot)"},
        {"a ? b", "(? a b)"},
    };
    for (const shape &r : rows) EXPECT_EQ(parse_all(r.text, ev), r.tree) << r.text;
}

TEST_F(GrammarTest, ControlForms) {
    // An else belongs to the nearest open if, and a body reaches as far right as it can, so -if
    // (a) b + 1 negates the whole if. A formal without a default holds <missing>, and formals may
    // be strings or follow each other without a comma. With several values, return tags each with
    // its own name. Words such as break may serve as argument tags, but next stays a statement and
    // if is an error.
    const shape rows[] = {
        {"if (a) if (b) x else y", "[if a [if b x y]]"},
        {"if (a) x else if (b) y else z", "[if a x [if b y z]]"},
        {"if (a) x = 1", "[if a [= x 1L]]"},
        {"if (a) b + 1 else c + 2", "[if a (+ b 1L) (+ c 2L)]"},
        {"x <- if (a) b else c", "[<- x [if a b c]]"},
        {"-if (a) b + 1", "(- [if a (+ b 1L)])"},
        {"while (i < 3) i <- i + 1", "[while (< i 3L) [<- i (+ i 1L)]]"},
        {"for (i in 1:3) s <- s + i", "[for i=NULL (: 1L 3L) [<- s (+ s i)]]"},
        {"repeat break", "[repeat [break]]"},
        {"repeat { next }", "[repeat [{ [next]]]"},
        {"function(x, y = 2) x + y", "[function x=<missing> y=2L (+ x y)]"},
        {"function() NULL", "[function NULL]"},
        {"function(a b, \"s\") 1", "[function a b=<missing> s=<missing> 1L]"},
        {"f <- function(x) x * 2", "[<- f [function x=<missing> (* x 2L)]]"},
        {"{ a; b }", "[{ a b]"},
        {"{}", "[{]"},
        {"{ ; ; a ; }", "[{ a]"},
        {"(x)", "[( ( x]"},
        {"return(a, b)", "[return a=a b=b]"},
        {"return(x)", "[return x]"},
        {"return()", "[return]"},
        {"f(if = 1)", "ERROR"},
        {"f(break = 1)", "(f break=1L)"},
        {"f(function = 1)", "(f function=1L)"},
        {"f(next = 1)", "(f [= [next] 1L])"},
    };
    for (const shape &r : rows) {
        std::string got = parse_all(r.text, ev);
        // A row marked "ERROR" only requires that the parse fails, with any message; the other
        // rows compare the whole tree.
        if (std::string(r.tree) == "ERROR")
            EXPECT_EQ(got.rfind("ERROR", 0), 0u) << r.text << " gave " << got;
        else
            EXPECT_EQ(got, r.tree) << r.text;
    }
}

TEST_F(GrammarTest, ArgumentLists) {
    // An empty place beside a comma counts as a <missing> argument, so f(,) has two, while f() and
    // x[] have none. Passing ... wraps the call in a node of another kind. Names that stand side
    // by side join into one, so a b c(1) calls a function with blanks in its name. A string used
    // as a function or as the target of an assignment becomes a name.
    const shape rows[] = {
        {"f()", "(f)"},
        {"f(,)", "(f <missing> <missing>)"},
        {"f(a = 1, , b)", "(f a=1L <missing> b)"},
        {"f(x = )", "(f x=<missing>)"},
        {"f(x = 1, ...)", "[call with ... (f x=1L ...)]"},
        {"x[]", "([ x)"},
        {"x[,1]", "([ x <missing> 1L)"},
        {"x[[1]]", "([[ x 1L)"},
        {"x[[i]][j]", "([ ([[ x i) j)"},
        {"a$b", "($ a \"b\")"},
        {"a$\"b\"", "($ a \"b\")"},
        {"a@b", "(@ a \"b\")"},
        {"a b", "a b"},
        {"a b c(1)", "(a b c 1L)"},
        {"\"f\"(1)", "(f 1L)"},
        {"f(1)", "(f 1L)"},
        {"\"x\" <- 1", "[<- x 1L]"},
        {"f(T = 1)", "(f T=1L)"},
    };
    for (const shape &r : rows) EXPECT_EQ(parse_all(r.text, ev), r.tree) << r.text;
}

TEST_F(GrammarTest, StatementForms) {
    // An empty line is a statement of its own that yields a missing value, whereas a text with
    // nothing in it reports the end of the input.
    EXPECT_EQ(parse_one("\n", ev), "<missing>");
    EXPECT_EQ(parse_one("", ev), "[end-of-file]");
    EXPECT_EQ(parse_one("!ls -l\n", ev), "(.System \"ls -l\")");
    EXPECT_EQ(parse_one("?\n", ev), "[?]");
    EXPECT_EQ(parse_one("-5\n", ev), "-5L");
    // The newline after the closed condition does not end the statement.
    EXPECT_EQ(parse_one("if (x)\n  y\n", ev), "[if x y]");
    // parse_one stops after one statement, so texts holding two of them go through parse_all.
    EXPECT_EQ(parse_all("x <- 1\ny <- 2\n", ev), "[<- x 1L]; [<- y 2L]");
    EXPECT_EQ(parse_all("y <- 1; z <- 2\n", ev), "[<- y 1L]; [<- z 2L]");
    // Within braces an else may start a new line, as the block is still open.
    EXPECT_EQ(parse_all("{ if (a) x\n else y }\n", ev), "[{ [if a x y]]");
}

TEST_F(GrammarTest, SyntaxErrorTexts) {
    const shape rows[] = {
        {"x )\n", "Syntax error: No opening parenthesis before unbalanced (\")\")  on input line 1"},
        {"(]\n", "Syntax error: Unbalanced parentheses, expected \")\" before unbalanced (\"]\")  on input line 1"},
        {"if )\n", "Syntax error: Error in loop or condition before unbalanced (\")\")  on input line 1"},
        {"a ~ b ~ c\n", "Syntax error: illegal ? (\"~\") on input line 1"},
        {"~ a ~ b\n", "Syntax error: illegal ? (\"~\") on input line 1"},
        {"1 2\n", "Syntax error: illegal literal (\"2\") on input line 1"},
        {"x <- ,\n", "Syntax error: illegal \",\" on input line 1"},
        {"a\rb\n", "Syntax error: illegal unknown expression (\"\\r\") on input line 1"},
        {"f(\n", "End of file before closing \")\" on input line 2"},
        {"x <-\n", "Unexpected end of file on input line 2"},
        {"x\n)\n", "Syntax error: No opening parenthesis before unbalanced (\")\")  on input line 2"},
        {"{ else y }\n", "internal error: asked for element -1 as an \"else\", found at \"}\" on input line 1"},
        {"{ x; else y }\n",
         "expression 2 is an \"else\" with no preceding \"if\", found at \"}\" on input line 1"},
        {"function(a + 1) 2\n", "Syntax error: illegal \")\" on input line 1"},
        {"function((a) = 1) 2\n", "Invalid expression as formal argument, found at \")\" on input line 1"},
        {"a ? b ~ c ~ d\n", "Syntax error: illegal ? (\"~\") on input line 1"},
    };
    for (const shape &r : rows) EXPECT_EQ(parse_all(r.text, ev), std::string("ERROR: ") + r.tree) << r.text;
}

TEST_F(GrammarTest, DeepNesting) {
    // 2,000 levels parse; far deeper nesting is a clean syntax error.
    std::string deep = std::string(2000, '(') + "x" + std::string(2000, ')') + "\n";
    std::string got = parse_one(deep, ev);
    // Searching backwards from position 0 tests for a prefix; three levels are enough to show the
    // nesting without spelling out 2,000.
    EXPECT_EQ(got.rfind("[( ( [( ( ", 0), 0u);
    std::string deeper = std::string(100000, '(') + "x" + std::string(100000, ')') + "\n";
    got = parse_one(deeper, ev);
    EXPECT_EQ(got, "ERROR: Expressions nested more than 2500 levels deep, found at \"(\" on input line 1");
    // Signs nest without any bracket, so the limit must count prefix operators as well.
    std::string chain;
    for (int i = 0; i < 50000; i++) chain += "-";
    got = parse_one(chain + "x\n", ev);
    EXPECT_EQ(got.rfind("ERROR: Expressions nested", 0), 0u);
    // A left-associative chain nests the tree, not the parser's calls: it is
    // held to the same bound.
    std::string sum = "x";
    // 2,000 additions stay below the limit of 2,500, so this chain must still parse.
    for (int i = 0; i < 2000; i++) sum += "+x";
    s_object *e = parse_text(sum + "\n", ev);
    ASSERT_EQ(e->length, 1);
    long depth = 0;
    // Element 0 is the operator and element 1 the left operand, so the walk goes down the left
    // side, one call for each "+", until it meets the name x.
    for (s_object *x = e->value.tree[0]; x->mode == TOK_CALL; x = x->value.tree[1]) depth++;
    EXPECT_EQ(depth, 2000);
}

TEST_F(GrammarTest, LongChainsAreBounded) {
    // A text is the head followed by many copies of the link; culprit is how the message names the
    // token at which the limit was passed.
    struct chain {
        const char *head, *link, *culprit;
    };
    const chain rows[] = {
        {"1", "+1", "addition operator (\"+\")"}, {"x", "[1]", "\"]\""},
        {"x", "[[1]]", "\"]]\""},                 {"x", "$a", "\"$\""},
        {"x", "@a", "\"@\""},                     {"c", "()", "\")\""},
        {"1", ":1", "\":\""},                     {"a", "%o%a", "special operator (\"%o%\")"},
    };
    for (const chain &r : rows) {
        std::string text = r.head;
        // 100,000 links are far beyond the limit, so the parse must end with the error and not
        // with an exhausted stack.
        for (int i = 0; i < 100000; i++) text += r.link;
        EXPECT_EQ(parse_one(text + "\n", ev),
                  std::string("ERROR: Expressions nested more than 2500 levels deep, found at ") +
                      r.culprit + " on input line 1")
            << r.link;
    }
    // Chains inside parentheses add up: 30 levels of 100-term sums are
    // 3,000 levels of tree though the parser never recurses 100 deep.
    // Tagged arguments are copies of their values' headers; their depth
    // counts as well.
    for (const char *open : {"(", "f(a = "}) {
        std::string e = "1";
        for (int i = 0; i < 30; i++) {
            // The earlier text becomes the leftmost term of the new sum and so lies at the bottom
            // of its tree. That makes each round add about 100 levels; placed at the right end it
            // would add only a few.
            e = open + e;
            for (int k = 0; k < 100; k++) e += "+1";
            e += ")";
        }
        EXPECT_EQ(parse_one(e + "\n", ev).rfind("ERROR: Expressions nested more than 2500", 0), 0u) << open;
    }
}

}  // namespace

namespace {

TEST_F(GrammarTest, CheckedParseOfEveryForm) {
    // With options(check) every node and token value goes through the
    // consistency checks; sound trees pass them.
    ev->options->check = 1;
    // One text brings together functions, conditions, the three loops, next and break, both kinds
    // of element access, a tagged argument and a complex constant, so each of these node kinds
    // meets the checks.
    std::string got = parse_all(
        "f <- function(x, y = 2) { if (x) y else -x; for (i in 1:3) next }\n"
        "z[[1]]$a <- .Call(\"r\", q, COPY = TRUE) + 1i\n"
        "while (TRUE) repeat break\n", ev);
    ev->options->check = 0;
    // The search from position 0 finds only a leading "ERROR", and the text is printed on failure
    // to show which check complained.
    EXPECT_EQ(got.rfind("ERROR", 0), std::string::npos) << got;
}

}  // namespace
