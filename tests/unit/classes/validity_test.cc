// The validity method as the full check calls it: its verdicts, the check
// option off while it runs and back afterwards (also when it fails), and
// the verification levels, where a "matrix" structure that fails loses its
// class instead of raising; and that only the class system runs the
// method: storage's object check and its slot lookup on an object short of
// its slots run none.
#include "classes/slots.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "classes_fixture.h"
#include "classes/classes.h"
#include "classes/paths.h"
#include "core/core.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;

// What the stand-in validity method gives, and the check option it saw.
enum class verdict { valid, invalid, text, fails };
verdict scripted = verdict::valid;
int32_t check_seen = -1;

s_object *scripted_method(s_object *, s_object *object, evaluator_record *ev) {
    check_seen = ev->options->check;
    EXPECT_TRUE(object->name == nullptr || *object->name == '\0');
    switch (scripted) {
    case verdict::valid: return blt_in_TRUE;
    case verdict::invalid: return blt_in_FALSE;
    case verdict::text: {
        s_object *v = alcvec(S_MODE_CHAR, 1, ev);
        v->value.String[0] = c_s_cpy("too short", ev);
        return v;
    }
    case verdict::fails: s_error(ev, "method failed");
    }
    return nullptr;
}

// Classes without definitions in a session without meta data: the test
// gives them a validity method for its duration.
class ValidityTest : public structure_test::LayerStructureTest {
  protected:
    void SetUp() override {
        LayerStructureTest::SetUp();
        classes_reset(ev);  // each test names its classes afresh
        ASSERT_LT(ev->n_search, 1);
        callers = std::exchange(upcalls().class_method, scripted_method);
        method = alcvec(TOK_FUNCTION, 1, ev);
        checked = make_s_class("ValidityChecked", 1, ev);
        checked->validity = method;
        saved_matrix_validity = s_matrix_class()->validity;
        check_seen = -1;
    }
    void TearDown() override {
        checked->validity = nullptr;
        s_matrix_class()->validity = saved_matrix_validity;
        upcalls().class_method = callers;
        LayerStructureTest::TearDown();
    }
    s_object *object_of(class_record *cl) {
        s_object *x = list({num({1}), num({2})});
        x->Class = cl;
        x->name = make_name("x", ev)->value.Char;
        return x;
    }
    s_object *(*callers)(s_object *, s_object *, evaluator_record *) = nullptr;
    s_object *method = nullptr;
    class_record *checked = nullptr;
    s_object *saved_matrix_validity = nullptr;
};

TEST_F(ValidityTest, MethodVerdictsWithTheCheckOptionOffMeanwhile) {
    struct {
        verdict given;
        const char *name;
        std::string message;  // "!" and the error for a method that fails
    } cases[] = {
        {verdict::valid, "", ""},
        {verdict::invalid, "", ": Validity test failed"},
        {verdict::text, "", ": too short"},
        {verdict::text, "a", "a: too short"},
        {verdict::fails, "", "!method failed"},
    };
    for (const auto &c : cases) {
        scripted = c.given;
        ev->options->check = 3;
        check_seen = -1;
        std::string message;
        std::string error = error_of(ev, [&] { message = validity_check(object_of(checked), c.name, false, ev); });
        if (c.message[0] == '!') EXPECT_EQ("!" + error, c.message);
        else EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(check_seen, 0);
        EXPECT_EQ(ev->options->check, 3);
    }
}

// An old comment expression is given its current form by the full check,
// in place: the comments as text, then the expression (void when none).
TEST_F(ValidityTest, OldCommentExpressionsTakeTheirCurrentForm) {
    auto comment = [&](const char *text) {
        s_object *c = alcvec(TOK_OLD_COMMENT, 1, ev);
        c->value.tree[0] = chr({text});
        return c;
    };
    s_object *expression = name("x");
    s_object *old = alcvec(TOK_OLD_COMMENT_EXPR, 3, ev);
    old->value.tree[0] = comment("# one");
    old->value.tree[1] = expression;
    old->value.tree[2] = comment("# two");
    old->name = make_name("f", ev)->value.Char;
    EXPECT_EQ(validity_check(old, "", true, ev), "");
    ASSERT_EQ(old->mode, TOK_COMMENT_EXPR);
    ASSERT_EQ(old->length, 2);
    EXPECT_EQ(strings(old->value.tree[0]), (std::vector<std::string>{"# one", "# two"}));
    EXPECT_EQ(old->value.tree[1]->mode, expression->mode);
    EXPECT_STREQ(old->value.tree[1]->value.Char, "x");
    EXPECT_STREQ(old->name, "f");

    s_object *bare = alcvec(TOK_OLD_COMMENT_EXPR, 1, ev);
    bare->value.tree[0] = comment("# alone");
    EXPECT_EQ(validity_check(bare, "", false, ev), "");
    ASSERT_EQ(bare->mode, TOK_COMMENT_EXPR);
    EXPECT_EQ(bare->value.tree[1]->mode, S_void->mode);
}

TEST_F(ValidityTest, NestingEndsAsAnError) {
    // The checks have a bound of their own: options("object.depth") bounds
    // copies only, so a small value of it stops no check.
    s_object *x = num({1});
    for (int i = 0; i < 6; i++) x = list({x});
    ev->options->object_depth = 4;
    EXPECT_EQ(validity_check(x, "", false, ev), "");
    ev->options->object_depth = 0;
    for (int i = 0; i < 10000; i++) x = list({x});
    EXPECT_EQ(error_of(ev, [&] { validity_check(x, "", false, ev); }),
              "validity of class \"list\" checked more than 10000 levels deep: recursive classes or validity methods?");
}

TEST_F(ValidityTest, VerifyIsQuietUntilAskedFor) {
    scripted = verdict::invalid;
    ev->options->verify = 0;
    ev->options->check = 0;
    EXPECT_EQ(verify_object(object_of(checked), nullptr, ev), nullptr);
    EXPECT_EQ(check_seen, -1);

    ev->options->verify = 1;
    const char *finding = nullptr;
    EXPECT_STREQ(verify_object(object_of(checked), &finding, ev), ": Validity test failed");
    EXPECT_STREQ(finding, ": Validity test failed");
    EXPECT_EQ(error_of(ev, [&] { verify_object(object_of(checked), nullptr, ev); }),
              "Invalid object : Validity test failed");
}

TEST_F(ValidityTest, LevelsAndTheMatrixThatLosesItsClass) {
    scripted = verdict::invalid;
    // The level decides, whatever the options.
    ev->options->verify = 0;
    EXPECT_EQ(error_of(ev, [&] { verify_object_or_unclass(object_of(checked), 0, ev); }), "(no error)");
    EXPECT_EQ(error_of(ev, [&] { verify_object_or_unclass(object_of(checked), 2, ev); }),
              "Invalid object : Validity test failed");
    EXPECT_EQ(error_of(ev, [&] { verify_object_or_unclass(object_of(checked), 3, ev); }),
              "Unknown verification level: 3");
    // The light check calls no method.
    check_seen = -1;
    EXPECT_EQ(error_of(ev, [&] { verify_object_or_unclass(object_of(checked), 1, ev); }), "(no error)");
    EXPECT_EQ(check_seen, -1);

    s_matrix_class()->validity = method;
    s_object *m = object_of(s_matrix_class());
    m->mode = S_MODE_STRUCTURE;
    EXPECT_EQ(error_of(ev, [&] { verify_object_or_unclass(m, 2, ev); }), "(no error)");
    EXPECT_EQ(m->Class, s_structure_class());
    EXPECT_EQ(m->length, 2);
}

// The class system's object check runs the validity method only when the
// options ask for it, and never on an object whose header is torn;
// storage's own check never runs it.  A slot lookup on an
// object shorter than its class's slots runs no method in storage: it gives
// the slot's position and the class system's slot lookup refuses the object.
TEST_F(ValidityTest, OnlyTheClassSystemRunsTheValidityMethod) {
    scripted = verdict::invalid;
    struct {
        int32_t verify, check;
        const char *finding;
    } cases[] = {
        {0, 0, nullptr},
        {1, 0, "Failed validity test for class \"ValidityChecked\" : Validity test failed"},
        {0, 1, "Failed validity test for class \"ValidityChecked\" : Validity test failed"},
    };
    for (const auto &c : cases) {
        ev->options->verify = c.verify;
        ev->options->check = c.check;
        SCOPED_TRACE(c.verify * 10 + c.check);
        check_seen = -1;
        EXPECT_EQ(check_obj(object_of(checked), ev), nullptr);
        EXPECT_EQ(check_seen, -1);
        const char *finding = check_object(object_of(checked), ev);
        if (c.finding) EXPECT_STREQ(finding, c.finding);
        else EXPECT_EQ(finding, nullptr);
        EXPECT_EQ(check_seen == -1, c.finding == nullptr);
    }
    // A valid object still gets storage's own findings.
    scripted = verdict::valid;
    ev->options->verify = 1;
    s_object *loop = object_of(checked);
    loop->value.tree[1] = loop;
    const char *finding = check_object(loop, ev);
    ASSERT_NE(finding, nullptr);
    EXPECT_STREQ(finding, "more than 4096 (options(\"object.depth\")) levels to the object or recursive pointer loop");
    loop->value.tree[1] = num({2});
    scripted = verdict::invalid;
    // A torn header is the finding, and no method runs on such an object.
    s_object *torn = object_of(checked);
    auto type = torn->Type;
    torn->Type = 7;
    check_seen = -1;
    finding = check_object(torn, ev);
    ASSERT_NE(finding, nullptr);
    EXPECT_EQ(std::string(finding),
              "overwritten object header? ( 7, " + std::to_string(static_cast<long>(torn->mode)) + "..)\n");
    EXPECT_EQ(check_seen, -1);
    torn->Type = type;
    ev->options->verify = 0;
    ev->options->check = 0;

    // A third slot on objects of two elements.
    name_table *slots = name_table_alloc(3, 1.5, CONSTANT_FRAME, ev);
    name_enter(make_name("third", ev), slots, -1, 3, ev);
    name_table *saved_matrix_slots = s_matrix_class()->slot_table;
    checked->slot_table = slots;
    checked->slot_count = 3;
    s_matrix_class()->slot_table = slots;
    s_matrix_class()->validity = method;
    check_seen = -1;
    EXPECT_EQ(x_which_comp("third", object_of(checked), ev), 3);
    s_object *m = object_of(s_matrix_class());
    m->mode = S_MODE_STRUCTURE;
    EXPECT_EQ(x_which_comp("third", m, ev), 3);
    EXPECT_EQ(m->Class, s_matrix_class());
    EXPECT_EQ(check_seen, -1);
    EXPECT_EQ(error_of(ev, [&] { find_slot_position(object_of(checked), make_name("third", ev), ev); }),
              "Invalid object from class \"ValidityChecked\", should have 3 slots, has 2");
    checked->slot_table = nullptr;
    checked->slot_count = 0;
    s_matrix_class()->slot_table = saved_matrix_slots;
    name_tableDelete(slots, ev);
}

}  // namespace
