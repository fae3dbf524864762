// Is-relations read from the contains component of class definitions: the
// paths through superclasses with their distances, the blocking FALSE
// entry, contained data and tested relations, the chain order, loops of
// classes containing each other, and unsetting a class.
#include "classes/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "meta_fixture.h"

namespace {

using kelb_test::warning_of;
using meta_test::fake_dbs;

class PathTest : public meta_test::MetaTest {
  protected:
    int is(const char *from, const char *to) {
        return isClassIndex(make_class_and_rep(from, ev)->number, make_class_and_rep(to, ev)->number,
                            2, nullptr, ev);
    }
    const path_data *path(const char *from, const char *to) {
        return path_between(get_s_class(from, ev), get_s_class(to, ev));
    }
    // The targets of a class's chain, in order.
    std::vector<std::string> chain(const char *cls) {
        std::vector<std::string> out;
        int32_t at = get_s_class(cls, ev)->first_path - 1;
        while (const path_data *p = path_record(at)) {
            out.emplace_back(p->target->name);
            at = p->next;
        }
        return out;
    }
};

TEST_F(PathTest, ContainsChainGivesIndirectPathWithSummedDistance) {
    define("ChainA", {lgl(true)}, {"ChainB"});
    define("ChainB", {lgl(true)}, {"ChainK"});
    define("ChainK", {}, {});
    read("ChainA");
    const path_data *ak = path("ChainA", "ChainK");
    ASSERT_NE(ak, nullptr);
    EXPECT_EQ(ak->distance, 8);
    EXPECT_EQ(ak->data_offset, -1);
    EXPECT_STREQ(ak->first_class->name, "ChainB");
    EXPECT_STREQ(ak->last_class->name, "ChainB");
    EXPECT_EQ(path("ChainA", "ChainB")->distance, 4);
    EXPECT_EQ(is("ChainA", "ChainK"), 1);
    EXPECT_EQ(is("ChainK", "ChainA"), 0);
    EXPECT_TRUE(inherits_directly(get_s_class("ChainA", ev), get_s_class("ChainB", ev), ev));
    EXPECT_FALSE(inherits_directly(get_s_class("ChainA", ev), get_s_class("ChainK", ev), ev));
    EXPECT_EQ(chain("ChainA"), (std::vector<std::string>{"ChainB", "ChainK"}));
    // Every class is an ANY, and UNSET is every class.
    for (const char *c : {"ChainA", "ChainK", "numeric"}) {
        EXPECT_EQ(isClassIndex(make_s_class(c, 1, ev)->number, 1, 2, nullptr, ev), 1) << c;
        EXPECT_EQ(isClassIndex(2, make_s_class(c, 1, ev)->number, 2, nullptr, ev), 1) << c;
    }
    // Unsetting the class drops its paths.
    unset_class_rep(get_s_class("ChainA", ev), ev);
    EXPECT_EQ(path("ChainA", "ChainK"), nullptr);
    EXPECT_EQ(isClassIndex(get_s_class("ChainA", ev)->number, get_s_class("ChainK", ev)->number, 2,
                           nullptr, ev),
              0);
}

TEST_F(PathTest, FalseEntryBlocksLaterInheritance) {
    define("BlockC", {lgl(false), lgl(true)}, {"BlockB", "BlockD"});
    define("BlockD", {lgl(true)}, {"BlockB"});
    define("BlockB", {}, {});
    read("BlockC");
    EXPECT_EQ(path("BlockC", "BlockB")->distance, -1);
    EXPECT_EQ(is("BlockC", "BlockB"), 0);
    EXPECT_EQ(is("BlockC", "BlockD"), 1);
}

TEST_F(PathTest, ContainedDataTestsAndIntermediateClasses) {
    // Offsets 0 and 3 at distance 4; a third not after the second at 8.
    define("DataOf", {num({1}), num({4}), num({3})}, {"DataP1", "DataP2", "DataP3"});
    read("DataOf");
    EXPECT_EQ(path("DataOf", "DataP1")->distance, 4);
    EXPECT_EQ(path("DataOf", "DataP2")->distance, 4);
    EXPECT_EQ(path("DataOf", "DataP2")->data_offset, 3);
    EXPECT_EQ(path("DataOf", "DataP3")->distance, 8);
    // A test method makes the relation conditional (distance 4 + 2, and 1
    // more with a coerce method).
    define("Tested", {list({function(name("isIt")), function(name("toIt"))})}, {"TestedT"});
    read("Tested");
    EXPECT_EQ(path("Tested", "TestedT")->distance, 7);
    EXPECT_EQ(is("Tested", "TestedT"), 2);
    // Through an intermediate class that leads nowhere: a warning, no path.
    define("ByWay", {chr({"NoSuchWay"})}, {"ByTarget"});
    EXPECT_EQ(warning_of(ev, [&] { read("ByWay"); }),
              "Converting from class \"ByWay\" to \"ByTarget\" by \"NoSuchWay\" currently undefined");
    EXPECT_EQ(is("ByWay", "ByTarget"), 0);
}

// A test method answers per object: here the object is a TestedT when it
// has more than one element.
int long_enough(s_object *, s_object *object, evaluator_record *) { return object->length > 1; }

TEST_F(PathTest, ContainedSlotsAreCheckedAgainstTheContainedClass) {
    fake_dbs[10].objects["C#Inner"] = rep(chr({"numeric", "character"}), chr({"a", "b"}),
                                          list({num({0}), chr({""})}));
    struct checked {
        s_object *positions;
        const char *outcome;
    };
    checked cases[] = {
        {num({1, 2}), "(no error)"},
        {num({2, 1}),
         "Class \"Outer\" extends class \"Inner\"; slot \"a\" has class \"character\" in \"Outer\", "
         "but class \"numeric\" in \"Inner\""},
        {num({1}),
         "Class \"Outer\" extends class \"Inner\" and assumes it has 1 slots; its current "
         "representation has 2 slots"},
        {num({1, 5}), "out-of-range value in the contained slot index 2 of class \"Outer\""},
    };
    for (const checked &c : cases) {
        s_object *outer = rep(chr({"numeric", "character", "ANY"}), chr({"x", "y", "z"}),
                              list({num({0}), chr({""}), num({0})}));
        outer->value.tree[1] = list({c.positions}, {"Inner"});
        fake_dbs[10].objects["C#Outer"] = outer;
        EXPECT_EQ(warning_of(ev, [&] { read("Outer"); }), c.outcome);
    }
    s_object *outer = rep(chr({"numeric"}), chr({"x"}), list({num({0})}));
    outer->value.tree[1] = list({num({1})}, {"NotDefinedInner"});
    fake_dbs[10].objects["C#Outer"] = outer;
    EXPECT_EQ(warning_of(ev, [&] { read("Outer"); }),
              "Class \"Outer\" extends a class \"NotDefinedInner\" that is not defined (use "
              "unsetClass(\"Outer\") when it is)");
}

TEST_F(PathTest, ObjectsOfConditionalRelationsAreTested) {
    define("Cond", {list({function(name("isIt"))})}, {"CondT"});
    define("CondVia", {lgl(true)}, {"Cond"});
    class_record *cond = read("Cond");
    class_record *target = get_s_class("CondT", ev);
    auto evaluators = std::exchange(upcalls().class_test, long_enough);
    s_object *one = num({1}), *two = num({1, 2});
    one->Class = two->Class = cond;
    EXPECT_EQ(isObjectIndex(one, target->number, nullptr, ev), 0);
    EXPECT_EQ(isObjectIndex(two, target->number, nullptr, ev), 1);
    EXPECT_EQ(last_is_test_conditional(), 1);
    EXPECT_EQ(isObjectIndex(two, cond->number, nullptr, ev), 1);
    upcalls().class_test = evaluators;
    // A virtual class's standard test: only an object whose own class is
    // the target is one.
    define("StdV", {list({chr({"standardIsTest"})})}, {"StdT"}, true);
    class_record *stdv = read("StdV");
    s_object *x = num({1});
    x->Class = stdv;
    EXPECT_EQ(isObjectIndex(x, get_s_class("StdT", ev)->number, nullptr, ev), 0);
    EXPECT_EQ(isObjectIndex(x, stdv->number, nullptr, ev), 1);
    // A class extending a virtual class gives that class a relation back,
    // tested by the standard test: an object of class RevA is a RevU, and a
    // RevU is a RevA only when its own class is RevA.
    define("RevU", {}, {}, true);
    define("RevA", {lgl(true)}, {"RevU"});
    class_record *a = read("RevA");
    class_record *u = get_s_class("RevU", ev);
    ASSERT_NE(path_between(u, a), nullptr);
    EXPECT_EQ(path_between(u, a)->test, standard_test_marker());
    s_object *of_a = num({1}), *of_u = num({1});
    of_a->Class = a;
    of_u->Class = u;
    EXPECT_EQ(isObjectIndex(of_a, u->number, nullptr, ev), 1);
    EXPECT_EQ(isObjectIndex(of_u, a->number, nullptr, ev), 0);
    EXPECT_EQ(isObjectIndex(of_a, a->number, u, ev), 1);
}

TEST_F(PathTest, ClassesContainingEachOtherEndWithoutRecursion) {
    define("LoopA", {lgl(true)}, {"LoopB"});
    define("LoopB", {lgl(true)}, {"LoopC"});
    define("LoopC", {lgl(true)}, {"LoopA"});
    read("LoopA");
    EXPECT_EQ(is("LoopA", "LoopC"), 1);
    EXPECT_EQ(is("LoopC", "LoopA"), 1);
    EXPECT_EQ(is("LoopB", "LoopA"), 1);
    EXPECT_EQ(path("LoopA", "LoopA"), nullptr);
}

TEST_F(PathTest, CoercionNeedsAndObjectChecks) {
    // NcA -> NcB is simple; NcC -> NcB has a coerce method; NcD reaches NcB
    // through NcC.
    define("NcB", {}, {});
    define("NcA", {lgl(true)}, {"NcB"});
    define("NcC", {list({lgl(true), function(name("toB"))})}, {"NcB"});
    define("NcD", {lgl(true)}, {"NcC"});
    class_record *a = read("NcA"), *c = read("NcC"), *d = read("NcD");
    class_record *b = get_s_class("NcB", ev);
    EXPECT_EQ(needs_coerce_for_dispatch(a, b, 0, ev), 0);
    EXPECT_EQ(needs_coerce_for_dispatch(c, b, 0, ev), 1);
    EXPECT_EQ(needs_coerce_for_dispatch(d, b, 0, ev), 1);
    EXPECT_EQ(needs_coerce_for_dispatch(b, b, 0, ev), 0);
    EXPECT_EQ(warning_of(ev, [&] { needs_coerce_for_dispatch(d, b, 51, ev); }),
              "Possible recursion in class inheritance when testing for method dispatch");
    s_object *x = num({1});
    x->Class = a;
    EXPECT_EQ(checkIsObject(x, chr({"NcB"}), ev), blt_in_TRUE);
    EXPECT_EQ(checkIsObject(x, chr({"NcA"}), ev), blt_in_TRUE);
    EXPECT_EQ(checkIsObject(x, chr({"NcC"}), ev), blt_in_FALSE);
    EXPECT_EQ(strings(checkIsObject(x, S_void, ev)), (std::vector<std::string>{"NcA", "NcB"}));
}

TEST_F(PathTest, ContainedPartIsReplacedInACopyAndMismatchesAreErrors) {
    // RpOuter holds RpInner's two slots at positions 2 and 3.
    fake_dbs[10].objects["C#RpInner"] = rep(chr({"numeric", "numeric"}), chr({"a", "b"}),
                                            list({num({0}), num({0})}));
    s_object *outer = rep(chr({"character", "numeric", "numeric"}), chr({"tag", "a", "b"}),
                          list({chr({""}), num({0}), num({0})}));
    outer->value.tree[1] = list({num({2, 3})}, {"RpInner"});
    fake_dbs[10].objects["C#RpOuter"] = outer;
    fake_dbs[10].objects["C#RpOther"] = rep(chr({"numeric"}), chr({"v"}), list({num({0})}));
    class_record *O = read("RpOuter"), *I = get_s_class("RpInner", ev);
    s_object *x = list({chr({"t"}), num({1}), num({2})});
    x->Class = O;
    s_object *v = list({num({10}), num({20})});
    v->Class = I;
    s_object *y = as_class_replace(x, I, 1, v, nullptr, ev);
    ASSERT_NE(y, x);
    EXPECT_EQ(y->Class, O);
    EXPECT_EQ(y->value.tree[1]->value.Double[0], 10);
    EXPECT_EQ(y->value.tree[2]->value.Double[0], 20);
    EXPECT_EQ(x->value.tree[1]->value.Double[0], 1);
    EXPECT_EQ(as_class_replace(x, O, 1, v, nullptr, ev), v);
    EXPECT_EQ(structure_test::error_of(ev, [&] { as_class_replace(x, read("RpOther"), 1, v, nullptr, ev); }),
              "Can't replace: original object has no is relation to class \"RpOther\"");
    s_object *w = num({1});
    EXPECT_EQ(structure_test::error_of(ev, [&] { as_class_replace(x, I, 1, w, nullptr, ev); }),
              "replacement of class \"numeric\" has no `is' relation to class \"RpInner\"");
}

}  // namespace

namespace {

// A chain far deeper than any real hierarchy keeps every ancestor, with
// the distance of every step, and nothing runs the other way.
TEST_F(PathTest, ChainOfAnyDepthKeepsEveryAncestor) {
    constexpr int depth = 300;
    auto level = [](int i) { return "Deep" + std::to_string(i); };
    define(level(1).c_str(), {}, {});
    for (int i = 2; i <= depth; i++) {
        std::string below = level(i - 1);
        define(level(i).c_str(), {lgl(true)}, {below.c_str()});
    }
    std::string top = level(depth);
    for (int i = 1; i < depth; i++) read(level(i).c_str());
    read(top.c_str());
    for (int target : {1, 2, 54, 55, depth - 1}) {
        std::string t = level(target);
        EXPECT_EQ(is(top.c_str(), t.c_str()), 1) << t;
        EXPECT_EQ(is(t.c_str(), top.c_str()), 0) << t;
        const path_data *p = path(top.c_str(), t.c_str());
        ASSERT_NE(p, nullptr) << t;
        EXPECT_EQ(p->distance, 4.0 * (depth - target)) << t;
    }
    EXPECT_EQ(chain(top.c_str()).size(), static_cast<size_t>(depth - 1));
}

}  // namespace
