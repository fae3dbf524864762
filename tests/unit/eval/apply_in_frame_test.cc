// The routines that evaluate an expression once for each part of an object
// in a frame of the caller's: the quick apply over a list and the tree walk,
// collecting the values at the nodes of the classes asked for or replacing
// those nodes, with the expression seeing the frame's own names.
#include "eval_support.h"

#include "eval/apply_in_frame.h"

namespace {

using eval_test::EvalTest;
using eval_test::show;

// Everything here is made in frame 1 of one task (value_of), where the
// walks run: the literals are integers, and the classes asked for too.
class ApplyInFrameTest : public EvalTest {
  protected:
    s_object *text(const char *s) { return value_of(std::string("\"") + s + "\""); }
    s_object *logical(bool b) { return value_of(b ? "T" : "F"); }
    // The walk over the tree with the expression; the value shown, or the
    // error's message.
    std::string walk(const char *tree, const char *expression, s_object *classes, bool replace) {
        s_object *t = value_of(tree);
        s_object *e = value_of(std::string("quote(") + expression + ")");
        if (!t || !e) return "ERROR: " + last_error;
        try {
            return show(s_tree_apply(t, e, classes, text(".x"), logical(replace), text("d")));
        } catch (const s_restart_exception &) {
            std::string message = ev->last_message;
            open_task();
            return "ERROR: " + message;
        }
    }
};

TEST_F(ApplyInFrameTest, TreeWalkCollectsAndReplaces) {
    ASSERT_TRUE(value_of("k <- 3")) << last_error;
    s_object *integer = text("integer");
    struct walk_case {
        const char *tree, *expression;
        bool replace;
        const char *value;
    } cases[] = {
        // Collecting: a list node gives its elements' values, then its own.
        {"list(1, list(2, \"a\"))", ".x * 10", false, "list(10, list(20, \"d\", \"d\"), \"d\")"},
        // Replacing: the nodes of the class give way to the values, the
        // others stay, a list with its elements walked.
        {"list(1, list(2, \"a\"))", ".x * 10", true, "list(10, list(20, \"a\"))"},
        // The expression sees the names of the frame the walk runs in.
        {"list(1, 2)", ".x + k", true, "list(4, 5)"},
    };
    for (const walk_case &c : cases)
        EXPECT_EQ(walk(c.tree, c.expression, integer, c.replace), c.value) << c.tree << " " << c.expression;
    EXPECT_EQ(walk("list(1)", ".x", alcvec(S_MODE_CHAR, 0, ev), false), "ERROR: Needed some classes");
    // The tree walked is left as it was, and the lists the walk fills are
    // its own: no warning of a shared list.
    s_object *tree = value_of("tree <- list(1, 2)");
    s_object *replaced = s_tree_apply(tree, value_of("quote(.y * 2)"), integer, text(".y"), logical(true), text("d"));
    EXPECT_EQ(show(replaced), "list(2, 4)");
    EXPECT_EQ(show(value_of("tree")), "list(1, 2)");
    EXPECT_EQ(eval_test::queued_warnings(ev), std::vector<std::string>{});
}

TEST_F(ApplyInFrameTest, QuickApplyBindsEachElementInTheFrame) {
    ASSERT_TRUE(value_of("k <- 10")) << last_error;
    s_object *value = S_qapply(value_of("list(1, 2)"), value_of("quote(el * k + 1)"), text("el"), value_of("1"));
    EXPECT_EQ(show(value), "list(11, 21)");
    // The name is bound in that frame.
    EXPECT_EQ(show(value_of("el")), "2");
    try {
        S_qapply(value_of("list(1)"), value_of("quote(el)"), text("el"), value_of("99"));
        ADD_FAILURE() << "no error";
    } catch (const s_restart_exception &) {
        EXPECT_STREQ(ev->last_message, "invalid frame (99) for S_qapply: not between 1 and 1");
        open_task();
    }
}

}  // namespace
