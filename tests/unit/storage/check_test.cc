// Consistency checks: the findings of Sanity and check_obj with their exact
// texts, the raising forms, check_frame, the arena chain check and the
// constants check.
#include "storage/check.h"

#include "layer_fixture.h"
#include "storage/alloc.h"
#include "storage/frames.h"
#include "storage/names.h"
#include "storage/refcount.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using kelb_test::LayerTest;

// The deparser is above storage: this one gives a logical or numeric
// vector's values, one line each, as the report shows them.
s_object *values_deparsed(s_object *obj, evaluator_record *ev) {
    s_object *lines = alcvec(S_MODE_CHAR, obj->length, ev);
    for (long i = 0; i < obj->length; i++) {
        char text[32];
        if (obj->mode == S_MODE_LGL)
            std::snprintf(text, sizeof text, "%s", obj->value.Long[i] ? "T" : "F");
        else
            std::snprintf(text, sizeof text, "%g", obj->mode == S_MODE_DOUBLE ? obj->value.Double[i] : 0.0);
        lines->value.String[i] = c_s_cpy(text, ev);
    }
    return lines;
}

class CheckTest : public LayerTest {
  protected:
    std::string finding_of(s_object *obj) {
        const char *f = Sanity(obj, nullptr, ev);
        return f ? f : "(sound)";
    }
    template <typename F>
    std::string error_of(F fn) {
        return kelb_test::error_of(ev, fn);
    }
};

TEST_F(CheckTest, SoundObjectsPass) {
    s_object *objects[] = {alcvec(S_MODE_DOUBLE, 3, ev), alcvec(S_MODE_LIST, 2, ev),
                           alcvec(S_MODE_CHAR, 0, ev), blt_in_NULL, blt_in_TRUE, S_void};
    for (s_object *x : objects) {
        EXPECT_EQ(finding_of(x), "(sound)") << x->mode;
        EXPECT_EQ(check_obj(x, ev), nullptr) << x->mode;
    }
    s_object *r = s_check_obj(alcvec(S_MODE_INT, 2, ev));
    EXPECT_EQ(r->mode, S_MODE_CHAR);
    EXPECT_EQ(r->length, 0);
}

TEST_F(CheckTest, HeaderFindings) {
    EXPECT_EQ(finding_of(nullptr), "Null pointer not expected");

    s_object *freed = alcvec(S_MODE_DOUBLE, 2, ev);
    free_header(freed, ev);
    ASSERT_EQ(freed->Type, S_TYPE_FREED);
    EXPECT_EQ(finding_of(freed), "tried to use freed vector of mode \"numeric\"");

    s_object *x = alcvec(S_MODE_DOUBLE, 2, ev);
    x->Type = 7;
    EXPECT_EQ(finding_of(x), "overwritten object header? ( 7, 4..)\n");
    x->Type = S_TYPE_OBJECT;
    x->length = x->nalloc + 1;
    EXPECT_EQ(finding_of(x), "length, " + std::to_string(x->nalloc + 1) + ", > allocated, " +
                                 std::to_string(x->nalloc) + "\n");
    x->length = -1;
    EXPECT_EQ(finding_of(x), "length== -1");
    x->length = 2;
    class_record *cl = x->Class;
    x->Class = nullptr;
    EXPECT_EQ(finding_of(x), "class pointer in object unset");
    x->Class = cl;

    // An unbound object that is counted.
    arena_of(x->value.Ptr)->refCount = 3;
    EXPECT_EQ(finding_of(x), "object with ref. count of 3, zero frame");
    arena_of(x->value.Ptr)->refCount = 0;
    EXPECT_EQ(finding_of(x), "(sound)");

    // A name has length 1 and no values block: no length test for it.
    s_object *name = New_vector(ev);
    name->mode = S_MODE_NAME;
    name->length = 1;
    name->value.Char = make_name("abc", ev)->value.Char;
    EXPECT_EQ(check_obj(name, ev), nullptr);
}

TEST_F(CheckTest, ValueFindings) {
    s_object *c = alcvec(S_MODE_CHAR, 3, ev);
    c->value.String[0] = c->value.String[2] = const_cast<char *>("");
    c->value.String[1] = nullptr;
    EXPECT_EQ(finding_of(c), "zero value pointer (freed?) in element 2");
    s_object *l = alcvec(S_MODE_LIST, 2, ev);
    l->value.tree[1] = nullptr;
    EXPECT_EQ(finding_of(l), "zero value pointer (freed?) in element 2");
}

// The values of strings and lists are walked only within their block: a
// length past it is reported as such, and what lies beyond is not read.
TEST_F(CheckTest, ALengthPastTheBlockIsTheFinding) {
    for (long mode : {S_MODE_CHAR, S_MODE_LIST}) {
        s_object *x = alcvec(mode, 2, ev);
        int32_t length = x->length;
        x->length = x->nalloc + 1;
        EXPECT_EQ(finding_of(x), "length, " + std::to_string(x->nalloc + 1) + ", > allocated, " +
                                     std::to_string(x->nalloc) + "\n")
            << mode;
        x->length = length;
        EXPECT_EQ(finding_of(x), "(sound)") << mode;
    }
}

TEST_F(CheckTest, RaisingForms) {
    s_object *x = alcvec(S_MODE_DOUBLE, 2, ev);
    x->length = -4;
    EXPECT_EQ(error_of([&] { Sanity(x, "my label", ev); }),
              "Invalid internal object my label: length== -4");
    EXPECT_EQ(error_of([&] { do_check_obj(x, "the label", ev); }),
              "Invalid object (the label): length== -4");
    s_object *r = s_check_obj(x);
    ASSERT_EQ(r->length, 1);
    EXPECT_STREQ(r->value.String[0], "length== -4");
}

TEST_F(CheckTest, ElementCountBelowTheParentsCount) {
    s_object *list = alcvec(S_MODE_LIST, 2, ev);
    list->value.tree[0] = alcvec(S_MODE_DOUBLE, 1, ev);
    list->value.tree[1] = alcvec(S_MODE_DOUBLE, 1, ev);
    incr_ref_count(list, 1, ev->cur_frame_obj, ev);
    EXPECT_EQ(check_obj(list, ev), nullptr);
    // A list bound twice holds its elements once.
    incr_ref_count(list, 1, ev->cur_frame_obj, ev);
    EXPECT_EQ(check_obj(list, ev), nullptr);
    arena_of(list->value.tree[0]->value.Ptr)->refCount = 0;
    const char *f = check_obj(list, ev);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f, "element 1 at level 1 has ref. count 0 < parent's ref. count (1)");

    // Nested one level deeper, the finding names the level.
    arena_of(list->value.tree[0]->value.Ptr)->refCount = 1;
    s_object *outer = alcvec(S_MODE_LIST, 1, ev);
    outer->value.tree[0] = list;
    incr_ref_count(outer, 1, ev->cur_frame_obj, ev);
    arena_of(list->value.tree[1]->value.Ptr)->refCount = 0;
    f = check_obj(outer, ev);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f, "element 2 at level 2 has ref. count 0 < parent's ref. count (1)");
}

TEST_F(CheckTest, PointerLoopEndsAsAFinding) {
    s_object *list = alcvec(S_MODE_LIST, 1, ev);
    list->value.tree[0] = list;
    ev->options->object_depth = 5;
    const char *f = check_obj(list, ev);
    ev->options->object_depth = 0;
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f, "more than 5 (options(\"object.depth\")) levels to the object or recursive pointer loop");
    f = check_obj(list, ev);  // without a depth option: still a finding
    ASSERT_NE(f, nullptr);
    EXPECT_NE(std::string(f).find("recursive pointer loop"), std::string::npos);
}

TEST_F(CheckTest, FrameObjectWithCountZero) {
    // The session frames' objects, which the database layer makes and
    // registers, made here.
    s_object *const saved[2] = {session_frame_object(SESSION_FRAME), session_frame_object(-1)};
    long made_in = set_alloc(CONSTANT_FRAME, ev);
    s_object *frame_obj = alcvec(S_MODE_LIST, 1, ev);
    s_object *meta_obj = alcvec(S_MODE_LIST, 0, ev);
    set_alloc(made_in, ev);
    frame_obj->length = 0;
    register_session_frames(frame_obj, meta_obj);
    ASSERT_EQ(get_frame_pointer(SESSION_FRAME, ev), frame_obj);
    long previous = set_alloc(SESSION_FRAME, ev);
    s_object *obj = alcvec(S_MODE_DOUBLE, 1, ev);
    set_alloc(previous, ev);
    obj->frame = frame_obj;
    obj->Type = S_TYPE_REFERENCE;
    frame_obj->value.tree[0] = obj;
    frame_obj->length = 1;
    std::string e = error_of([&] { check_frame(SESSION_FRAME, "after test", ev); });
    frame_obj->length = 0;
    register_session_frames(saved[0], saved[1]);
    EXPECT_EQ(e, "Object \"object 1\" in frame 0 has ref. count zero; after test");
}

TEST_F(CheckTest, ArenaChainWithABadType) {
    S_alloc(10, 8, ev);  // frame 1 has a standard arena now
    S_arena **head = frame_arena_head(1, ev);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(*head, nullptr);
    EXPECT_EQ(error_of([&] { check_this_arena("lbl", 1, ev); }), "(no error)");
    int32_t saved = (*head)->Type;
    (*head)->Type = 7;
    std::string e = error_of([&] { check_this_arena("lbl", 1, ev); });
    (*head)->Type = saved;
    EXPECT_EQ(e, "lbl: Arena 1 for evaluation frame 1 has bad Type (7) (cur_frame 1)");
    EXPECT_EQ(error_of([&] { check_all_arenas("all", ev); }), "(no error)");
}

// The report names the constant and shows the object as it became: its
// header and its value deparsed.
TEST_F(CheckTest, OverwrittenConstantsEndTheSessionShowingTheObject) {
    check_globals(values_deparsed, ev);  // saves the constants
    // In the dying process: the report goes to the error stream (standard
    // error until the I/O layer takes it) and shows the object through the
    // deparser.
    static int error_stream_stand_in;
    auto report_through_stand_ins = [this] {
        if (!ev->stderr_stream) ev->stderr_stream = reinterpret_cast<S_newio_stream *>(&error_stream_stand_in);
    };
    EXPECT_EXIT(
        {
            report_through_stand_ins();
            blt_in_TRUE->value.Long[0] = 0;
            kelb_test::ending_at_termination([&] { check_globals(values_deparsed, ev); });
        },
        ::testing::ExitedWithCode(1),
        "TRUE constant overwritten:\n\t\n\tNon-ref. object, class: \"logical\" Length: 1, Nalloc: [0-9]+, "
        "Mode: logical\nF\nTerminating S Session: overwritten internal object");
    EXPECT_EXIT(
        {
            report_through_stand_ins();
            blt_in_Inf->value.Double[0] = 2.5;
            kelb_test::ending_at_termination([&] { check_globals(values_deparsed, ev); });
        },
        ::testing::ExitedWithCode(1),
        "Inf constant overwritten:\n\t\n\t.*Mode: numeric\n2.5\nTerminating S Session");
}

}  // namespace
