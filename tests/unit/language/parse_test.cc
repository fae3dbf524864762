// The parse entry points: the statuses of lines a front end has collected
// (complete, incomplete, continue string, error) and whole texts parsed
// into expression objects.
#include "language_fixture.h"
#include "language_test_util.h"

#include "io/io.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <string>
#include <vector>

using language_test::tree;

namespace {

// Drives the parser through its entry points and compares the resulting trees as compact text made
// by tree(). The lines helper feeds collected lines to parse_lines_status, parse_text takes a
// whole string, and S_parse and do_parse_lines take argument objects built by strings, integer and
// parse_args. Connections made by text_con are remembered in made_ and closed in TearDown, before
// the base class cleans up. Syntax errors come back as a status from the line-based calls but are
// thrown by parse_text and S_parse.
class ParseTest : public language_test::LanguageTest {
  protected:
    void TearDown() override {
        // Text connections stay open until closed, as in S.
        for (s_object *c : made_) {
            s_connection rec;
            as_s_connection(&rec, c, ev);
            // The lookup gives null for a connection that is no longer open, and such an entry is
            // skipped.
            if (s_connection *live = lookup_connection(&rec, ev)) close_connection(live, ev);
        }
        made_.clear();
        LanguageTest::TearDown();
    }
    s_object *text_con(std::vector<std::string> v) {
        s_object *c = create_textConnection(strings(std::move(v)), ev);
        made_.push_back(c);
        return c;
    }
    // Holds the S objects that describe the connections, not the connections themselves; TearDown
    // looks up the live ones from them.
    std::vector<s_object *> made_;

    parse_lines_result lines(std::vector<std::string> text, long n = 0, bool test = false) {
        // The vector was taken by value, so the parser gets the address of a private copy and the
        // caller's text cannot change.
        return parse_lines_status(nullptr, &text, n, test, ev);
    }
    s_object *strings(std::vector<std::string> v) {
        s_object *x = alcvec(S_MODE_CHAR, static_cast<long>(v.size()), ev);
        for (size_t i = 0; i < v.size(); i++) x->value.String[i] = c_s_cpy(v[i].c_str(), ev);
        return x;
    }
    s_object *integer(int32_t v) {
        s_object *x = alcvec(S_MODE_INT, 1, ev);
        x->value.Long[0] = v;
        return x;
    }
    // The argument list of S_parse: source, n, prompt.
    s_object *parse_args(s_object *source, s_object *n = nullptr) {
        s_object *args = alcvec(S_MODE_LIST, 3, ev);
        args->value.tree[0] = source;
        // An argument that is not given is passed as the S NULL object, not as a null pointer.
        args->value.tree[1] = n ? n : blt_in_NULL;
        args->value.tree[2] = blt_in_NULL;
        return args;
    }
    // The element of a "parse" object by its slot (list form).
    s_object *slot(s_object *obj, const char *name) {
        // Elements without a name are passed over and the first match wins; a name that is not
        // found gives nullptr, which callers must not dereference.
        for (long i = 0; i < obj->length; i++)
            if (obj->value.tree[i]->name && std::string(obj->value.tree[i]->name) == name) return obj->value.tree[i];
        return nullptr;
    }
};

TEST_F(ParseTest, StatusOfCollectedLines) {
    struct row {
        std::vector<std::string> text;
        const char *status;
        const char *tree;
    };
    // Several rows share a beginning to show that only the later line changes the status: "if (x)"
    // alone is incomplete, and complete once "y" follows. A string left open has its own status,
    // and when the next line closes it the line break becomes part of the string.
    const row rows[] = {
        {{"x <-"}, "incomplete", nullptr},
        {{"x <- 1"}, "complete", "[<- x 1L]"},
        {{"x <- \"abc"}, "continue string", nullptr},
        {{"x <- \"abc", "def\""}, "complete", "[<- x \"abc\ndef\"]"},
        {{"if (x)", "y"}, "complete", "[if x y]"},
        {{"if (x)"}, "incomplete", nullptr},
        {{"{ a", "b"}, "incomplete", nullptr},
        {{"{ a", "b }"}, "complete", "[{ a b]"},
        {{"f(1,", "2)"}, "complete", "(f 1L 2L)"},
        {{""}, "complete", "<missing>"},
        {{"x )"}, "error", nullptr},
    };
    for (const row &r : rows) {
        parse_lines_result p = lines(r.text);
        EXPECT_STREQ(p.status, r.status) << r.text[0];
        if (r.tree) {
            EXPECT_EQ(tree(p.tree), r.tree) << r.text[0];
        } else {
            EXPECT_EQ(p.tree, nullptr) << r.text[0];
        }
        // The text comes back unchanged whatever the status, also for the error row.
        EXPECT_EQ(p.text, r.text) << r.text[0];
    }
    parse_lines_result e = lines({"x )"});
    EXPECT_EQ(e.message, "Syntax error: No opening parenthesis before unbalanced (\")\")  on input line 1");
}

TEST_F(ParseTest, LineLimitAndTestMode) {
    // n more lines than supplied may be read; a text source has no more.
    EXPECT_STREQ(lines({"x <-"}, 3).status, "incomplete");
    // In test mode the status words are the same as in a normal parse, but a complete line still
    // reports an expression count of 0.
    parse_lines_result t = lines({"x <- 1"}, 0, true);
    EXPECT_STREQ(t.status, "complete");
    EXPECT_EQ(t.info.expr_count, 0);
    EXPECT_STREQ(t.info.completions, "");
    t = lines({"x <-"}, 0, true);
    EXPECT_STREQ(t.status, "incomplete");
    t = lines({"x <- \"a"}, 0, true);
    EXPECT_STREQ(t.status, "continue string");
}

TEST_F(ParseTest, BuilderFaultsAreErrors) {
    // Assigning to T is grammatical, so the fault is found while the tree is built; it is thrown,
    // where "x )" above only gives an error status.
    EXPECT_THROW(lines({"T <- 1"}), s_restart_exception);
    std::string m = ev->last_message;
    EXPECT_EQ(m.rfind("The name \"T\" is reserved -- assignments to it are not allowed", 0), 0u) << m;
    EXPECT_EQ(m.substr(m.size() - 16), " on input line 1") << m;
}

TEST_F(ParseTest, WholeTexts) {
    s_object *e = parse_text("x <- 1\n\n# c\ny\n", ev);
    ASSERT_EQ(e->mode, TOK_EXPRESSION);
    // Four lines give two elements, because the blank line and the comment add nothing.
    ASSERT_EQ(e->length, 2);
    EXPECT_EQ(tree(e->value.tree[0]), "[<- x 1L]");
    EXPECT_EQ(tree(e->value.tree[1]), "y");
    // No final newline: the last line still ends its statement.
    e = parse_text("a; b", ev);
    ASSERT_EQ(e->length, 2);
    EXPECT_EQ(tree(e->value.tree[1]), "b");
    // Nothing but the end of input.
    e = parse_text("", ev);
    ASSERT_EQ(e->mode, TOK_EXPRESSION);
    // Empty input is not an empty expression: it holds one element, the end-of-file mark, so a
    // caller can tell it from a read of zero statements.
    ASSERT_EQ(e->length, 1);
    EXPECT_EQ(e->value.tree[0]->mode, TOK_END_OF_FILE);
    // A syntax error in a whole text is an error.
    EXPECT_THROW(parse_text("x <- 1\n)\n", ev), s_restart_exception);
    EXPECT_STREQ(ev->last_message,
                 "Syntax error: No opening parenthesis before unbalanced (\")\")  on input line 2");
}

TEST_F(ParseTest, NestedParseKeepsTheOuterState) {
    // A parse started while another is under way (an error action that
    // parses) leaves the outer token list and input alone.
    parse_state_scope outer;
    outer.get()->input.memory = "a + b\n";
    outer.get()->input.text_source = true;
    // The input must be set before the lexer starts. The tokens are then collected but not yet
    // parsed, so the nested parse_text below runs while the outer list is waiting.
    Slexinit(ev);
    ASSERT_EQ(get_token_list(LEX_SOURCE_MODE, 0, ev), 0);
    s_object *inner = parse_text("f(x)\n", ev);
    EXPECT_EQ(tree(inner->value.tree[0]), "(f x)");
    EXPECT_EQ(current_parse_state(), outer.get());
    // The four tokens are those collected for "a + b" and its line end; had the inner parse
    // replaced the list, the count and the tree below would differ.
    ASSERT_EQ(lex_token_list().size(), 4u);
    ASSERT_EQ(Syyparse(ev), 0);
    EXPECT_EQ(tree(parse_result()), "(+ a b)");
}

TEST_F(ParseTest, SParseOfConnections) {
    s_object *e = S_parse(nullptr, parse_args(text_con({"x <- 1", "f(x,", "  2)"})), ev);
    ASSERT_EQ(e->mode, TOK_EXPRESSION);
    // The call to f is spread over two lines of the connection and still makes one statement.
    ASSERT_EQ(e->length, 2);
    EXPECT_EQ(tree(e->value.tree[0]), "[<- x 1L]");
    EXPECT_EQ(tree(e->value.tree[1]), "(f x 2L)");
    // n = 0 reads nothing; n = 1 reads one statement.
    s_object *con = text_con({"a", "b"});
    // Nothing is consumed here, which the next read proves by still finding "a". The read after
    // that goes on with "b", so each call takes up where the last one stopped.
    e = S_parse(nullptr, parse_args(con, integer(0)), ev);
    EXPECT_EQ(e->mode, TOK_EXPRESSION);
    EXPECT_EQ(e->length, 0);
    e = S_parse(nullptr, parse_args(con, integer(1)), ev);
    ASSERT_EQ(e->length, 1);
    EXPECT_EQ(tree(e->value.tree[0]), "a");
    e = S_parse(nullptr, parse_args(con, integer(1)), ev);
    ASSERT_EQ(e->length, 1);
    EXPECT_EQ(tree(e->value.tree[0]), "b");
    // An empty source gives the end of file.
    e = S_parse(nullptr, parse_args(text_con({})), ev);
    ASSERT_EQ(e->length, 1);
    EXPECT_EQ(e->value.tree[0]->mode, TOK_END_OF_FILE);
}

TEST_F(ParseTest, StatementsSharingALine) {
    // Runs of ; and the blanks between them are empty statements: nothing.
    s_object *e = parse_text("x <- 1;; ;\t;y;\n;z\n", ev);
    // The three statements are x <- 1, y and z; the semicolon that opens the last line adds none.
    ASSERT_EQ(e->length, 3);
    EXPECT_EQ(tree(e->value.tree[1]), "y");
    EXPECT_EQ(tree(e->value.tree[2]), "z");
    // One statement at a time: what follows the ; waits in the connection
    // for the next reader, whoever it is.
    s_object *con = text_con({"a; b;;; c(1,", "2)", "d"});
    e = S_parse(nullptr, parse_args(con, integer(1)), ev);
    ASSERT_EQ(e->length, 1);
    EXPECT_EQ(tree(e->value.tree[0]), "a");
    s_connection rec;
    as_s_connection(&rec, con, ev);
    const char *back = get_back_text(&rec, ev);
    ASSERT_NE(back, nullptr);
    // The text put back must begin with the rest of the first line, though blanks may come before
    // it: the position of the rest has to equal that of the first non-blank character.
    EXPECT_EQ(std::string(back).find("b;;; c(1,\n"), std::string(back).find_first_not_of(' ')) << back;
    e = S_parse(nullptr, parse_args(con, integer(1)), ev);
    ASSERT_EQ(e->length, 1);
    EXPECT_EQ(tree(e->value.tree[0]), "b");
    // A count of -1 reads to the end. The call to c starts in the text put back and ends on the
    // connection's next line, so both sources must join without a gap.
    e = S_parse(nullptr, parse_args(con, integer(-1)), ev);
    ASSERT_EQ(e->length, 2);
    EXPECT_EQ(tree(e->value.tree[0]), "(c 1L 2L)");
    EXPECT_EQ(tree(e->value.tree[1]), "d");
}

TEST_F(ParseTest, SParseOfAFile) {
    // mkstemp writes the real name over the X characters, so the path has to be a writable array.
    char path[] = "/tmp/kelb_parse_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "# a file\nx <- c(1,\n  2)\ny <- x)\n";
    // sizeof counts the terminating zero, which must not go into the file.
    ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    close(fd);
    // A character vector as source is taken as a file name, not as text to parse.
    EXPECT_THROW(S_parse(nullptr, parse_args(strings({path})), ev), s_restart_exception);
    std::string m = ev->last_message ? ev->last_message : "";
    EXPECT_EQ(m, "Syntax error: No opening parenthesis before unbalanced (\")\")  on input line 4, file \"" +
                     std::string(path) + "\"");
    // The checks above are EXPECTs, which do not leave the test, so the file is removed even when
    // they fail.
    unlink(path);
}

TEST_F(ParseTest, DoParseLinesObjects) {
    s_object *source = text_con({});
    s_object *p = do_parse_lines(source, strings({"x <- 1"}), integer(0), blt_in_NULL, blt_in_NULL, ev);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Class->name, "parse");
    // The slot must exist before the next line reads its length.
    ASSERT_NE(slot(p, "expr"), nullptr);
    ASSERT_EQ(slot(p, "expr")->length, 1);
    EXPECT_EQ(tree(slot(p, "expr")->value.tree[0]), "[<- x 1L]");
    EXPECT_EQ(tree(slot(p, "text")), "text=\"x <- 1\"");
    EXPECT_EQ(tree(slot(p, "message")), "message=\"complete\"");

    p = do_parse_lines(text_con({}), strings({"x <-"}), integer(0), blt_in_NULL,
                       blt_in_NULL, ev);
    // An unfinished line still has an expr slot, but with no elements.
    EXPECT_EQ(slot(p, "expr")->length, 0);
    EXPECT_EQ(tree(slot(p, "message")), "message=\"incomplete\"");

    p = do_parse_lines(text_con({}), strings({"x )"}), integer(0), blt_in_NULL,
                       blt_in_NULL, ev);
    // For a syntax error the message slot holds the full error text in place of a status word, and
    // nothing is thrown.
    EXPECT_EQ(tree(slot(p, "message")),
              "message=\"Syntax error: No opening parenthesis before unbalanced (\")\")  on input line 1\"");

    // Logical values are stored in the Long member, as integers are.
    s_object *test = alcvec(S_MODE_LGL, 1, ev);
    test->value.Long[0] = 1;
    p = do_parse_lines(text_con({}), strings({"x <- \"a"}), integer(0), blt_in_NULL,
                       test, ev);
    // With the test flag set the object has another class and other slots: the status is in
    // results, not in message.
    EXPECT_STREQ(p->Class->name, "parseTest");
    EXPECT_EQ(tree(slot(p, "results")), "results=\"continue string\"");
    EXPECT_EQ(tree(slot(p, "expr.count")), "expr.count=0L");
}

}  // namespace
