// Method tables built from M# meta-objects and the selection of methods by
// signature: inherited methods with their coercion and the cache, ties
// broken by the first argument, tested relations that are never cached, the
// cached default, group methods copied into the generic's table, and the
// errors of malformed tables.
#include "classes/methods.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "classes/paths.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "meta_fixture.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;
using kelb_test::warning_of;
using meta_test::fake_dbs;

// The test methods of these tests: an object passes when it is longer than 1.
int long_enough(s_object *, s_object *object, evaluator_record *) { return object->length > 1; }

// Gives each test a generics table of its own and the helpers to fill it. mgen builds a methods
// object, put stores it and marks the generic as pending, generic() has the table built, and
// select and entry show which method a call gets and what the table has cached. Methods are told
// apart by the number their body holds.
class MethodTest : public meta_test::MetaTest {
  protected:
    void SetUp() override {
        MetaTest::SetUp();
        saved_generics = ev->generics;
        ev->generics = name_table_alloc(50, 3, CONSTANT_FRAME, ev);
        // The cached generic belongs to the table just replaced; left in place, a lookup could be
        // answered from the old table. TearDown clears it again for the same reason.
        ev->cached_generic = nullptr;
        ev->cached_generic_name = nullptr;
        // Must follow MetaTest::SetUp, which saves the upcall table: the saved copy then still
        // holds the engine's own test.
        evaluators = std::exchange(upcalls().class_test, long_enough);
    }
    void TearDown() override {
        upcalls().class_test = evaluators;
        // The test's table is deleted while ev still points to it; only then does the saved one go
        // back.
        name_tableDelete(ev->generics, ev);
        ev->generics = saved_generics;
        ev->cached_generic = nullptr;
        ev->cached_generic_name = nullptr;
        method_tablesCleanup(ev);
        MetaTest::TearDown();
    }
    s_object *strs(const std::vector<const char *> &texts) {
        s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(texts.size()), ev);
        // Each element points to the text of a name object rather than to the caller's string.
        for (size_t i = 0; i < texts.size(); i++) v->value.String[i] = make_name(texts[i], ev)->value.Char;
        return v;
    }
    // An M# object: rows of classes for the arguments, method k returning
    // bodies[k]; a default returning 0 when with_default.
    s_object *mgen(const char *generic, std::vector<const char *> args,
                   std::vector<std::vector<const char *>> rows, std::vector<double> bodies,
                   bool with_default, const char *group = "") {
        // The signature classes lie row after row in one vector: {{"TieP", "TieY"}, {"TieX",
        // "TieQ"}} becomes four texts, and the two arguments tell that they make two rows.
        std::vector<const char *> flat;
        for (auto &r : rows) flat.insert(flat.end(), r.begin(), r.end());
        s_object *positions = alcvec(S_MODE_INT, static_cast<long>(args.size()), ev);
        // Argument positions count from 1.
        for (size_t j = 0; j < args.size(); j++) positions->value.Long[j] = static_cast<int32_t>(j + 1);
        s_object *sigs = list({positions, strs(flat), alcvec(S_MODE_LIST, 0, ev), strs(args)});
        std::vector<s_object *> defs;
        for (double b : bodies) defs.push_back(function(num({b})));
        // The parts are known by their place, so their order matters: signatures first,
        // definitions second, the default sixth, the generic's name seventh and its group ninth.
        // An empty group name stands for no group.
        std::vector<s_object *> parts{sigs,
                                      list(defs),
                                      blt_in_NULL,
                                      blt_in_NULL,
                                      blt_in_NULL,
                                      with_default ? function(num({0})) : blt_in_NULL,
                                      chr({generic}),
                                      function(num({-1})),
                                      chr({group}),
                                      blt_in_NULL};
        s_object *m = list(parts);
        m->Class = s_methodsGeneric_class();
        return m;
    }
    void put(long db, const char *generic, s_object *m) {
        fake_dbs[db].objects[std::string("M#") + generic] = m;
        // The pending marker makes the next lookup build the table from the stored objects. Put
        // every database's object before calling generic(), or the table is built without the
        // later ones.
        name_enter(name(generic), ev->generics, -1, generic_pending_marker(), ev);
    }
    methods_generic *generic(const char *g) { return get_generic(name(g), ev); }
    // The default length of 1 fails long_enough, so a test that wants a conditional relation to
    // hold must ask for a longer object.
    s_object *of(const char *cls, long length = 1) {
        s_object *x = alcvec(S_MODE_DOUBLE, length, ev);
        x->Class = make_class_and_rep(cls, ev);
        return x;
    }
    // The body value of the method a call with these objects selects.
    double select(methods_generic *t, std::vector<s_object *> objects, method_selection *out = nullptr) {
        // The objects vector is a copy, so arguments replaced by coercion are not seen by the
        // caller.
        std::vector<class_record *> classes;
        for (s_object *x : objects) classes.push_back(x->Class);
        method_selection s = locate_method_signature(classes.data(), static_cast<long>(classes.size()),
                                                     objects.data(), t, ev);
        if (out) *out = s;
        s_object *body = method_at(s.table, s.position, nullptr, ev);
        // No body gives -100, which differs from the default's 0 and from every method number used
        // here.
        return body ? body->value.Double[0] : -100;
    }
    // Looks straight into the index without selecting anything, so it adds no entry itself. 0
    // means no entry; otherwise the value is twice the method's position, plus 1 if it was
    // inherited.
    long entry(methods_generic *t, std::vector<const char *> classes) {
        signature_tuple key;
        for (const char *c : classes) key.push_back(make_class_and_rep(c, ev)->number);
        auto it = t->index.find(key);
        return it == t->index.end() ? 0 : it->second;
    }
    name_table *saved_generics = nullptr;
    int (*evaluators)(s_object *, s_object *, evaluator_record *) = nullptr;
};

TEST_F(MethodTest, InheritedMethodIsSelectedCoercedAndCached) {
    define("SelNum", {}, {});
    define("SelInt", {lgl(true)}, {"SelNum"});
    read("SelInt");
    put(10, "selgen", mgen("selgen", {"x"}, {{"SelNum"}}, {10}, true));
    methods_generic *t = generic("selgen");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->n_signature, 1);
    method_selection s;
    std::vector<s_object *> args{of("SelInt")};
    EXPECT_EQ(select(t, {args[0]}, &s), 10);
    EXPECT_EQ(strings(s.signature), (std::vector<std::string>{"SelNum"}));
    EXPECT_TRUE(s.was_coerced(0));
    // The selection is entered as an inherited entry (odd value) ...
    EXPECT_EQ(entry(t, {"SelInt"}), 2 * s.position + 1);
    // ... and the next call is answered from it, the argument coerced again.
    s_object *again = of("SelInt");
    std::vector<s_object *> objects{again};
    class_record *cls = again->Class;
    // Called directly and not through select, so that the coerced argument can be seen in
    // objects[0].
    method_selection s2 = locate_method_signature(&cls, 1, objects.data(), t, ev);
    EXPECT_EQ(s2.position, s.position);
    EXPECT_STREQ(objects[0]->Class->name, "SelNum");
    // The exact class takes its own method; an unrelated class the default.
    EXPECT_EQ(select(t, {of("SelNum")}), 10);
    // SelOther has no definition and no relation to SelNum, so the default, whose body is 0, is
    // taken.
    EXPECT_EQ(select(t, {of("SelOther")}), 0);
}

TEST_F(MethodTest, EqualDistancesAreDecidedByTheFirstArgument) {
    define("TieP", {}, {});
    define("TieX", {lgl(true)}, {"TieP"});
    define("TieQ", {}, {});
    define("TieY", {lgl(true)}, {"TieQ"});
    read("TieX");
    read("TieY");
    put(10, "tie", mgen("tie", {"a", "b"}, {{"TieP", "TieY"}, {"TieX", "TieQ"}}, {1, 2}, true));
    // Both methods are one step away in total: the first is 1 + 0 from (TieX, TieY), the second 0
    // + 1. The second matches the first argument exactly and wins.
    EXPECT_EQ(select(generic("tie"), {of("TieX"), of("TieY")}), 2);
}

TEST_F(MethodTest, TestedRelationsAreTestedOnEveryCall) {
    define("CondBase", {}, {});
    // The entry holds a function instead of TRUE, which makes the relation conditional:
    // long_enough is asked for each object.
    define("CondCls", {list({function(name("isIt"))})}, {"CondBase"});
    read("CondCls");
    put(10, "condgen", mgen("condgen", {"x"}, {{"CondBase"}}, {5}, true));
    methods_generic *t = generic("condgen");
    EXPECT_EQ(select(t, {of("CondCls", 3)}), 5);
    EXPECT_EQ(entry(t, {"CondCls"}), 0);
    // The same class now fails the test, as 1 > 1 is false, and gets the default. A cached result
    // of the first call would have given 5 here, and a cached default would give 0 on the next
    // line.
    EXPECT_EQ(select(t, {of("CondCls", 1)}), 0);
    EXPECT_EQ(select(t, {of("CondCls", 2)}), 5);
}

TEST_F(MethodTest, DefaultIsCachedUnlessTheCanStoreFlagIsOff) {
    put(10, "defgen", mgen("defgen", {"x"}, {}, {}, true));
    methods_generic *t = generic("defgen");
    EXPECT_EQ(select(t, {of("DefA")}), 0);
    // The default is at position 1, entered as inherited: 2 * 1 + 1 = 3.
    EXPECT_EQ(entry(t, {"DefA"}), 3);
    int32_t off = 0;
    // The call exchanges the flag with the variable: off now holds the former setting.
    S_set_can_store_flag(&off);
    EXPECT_EQ(select(t, {of("DefB")}), 0);
    EXPECT_EQ(entry(t, {"DefB"}), 0);
    // Puts the former setting back, so that later tests cache as before; off receives the 0 that
    // was in force.
    S_set_can_store_flag(&off);
    EXPECT_EQ(off, 0);
}

TEST_F(MethodTest, GroupMethodIsCopiedIntoTheGenericsTable) {
    define("GrpNum", {}, {});
    define("GrpInt", {lgl(true)}, {"GrpNum"});
    read("GrpInt");
    put(10, "GrpArith", mgen("GrpArith", {"e1"}, {{"GrpNum"}}, {7}, true));
    // The generic has no methods of its own, just a default and the group's name, so a 7 can come
    // only from GrpArith.
    put(10, "grpplus", mgen("grpplus", {"e1"}, {}, {}, true, "GrpArith"));
    methods_generic *t = generic("grpplus");
    EXPECT_STREQ(t->group->value.Char, "GrpArith");
    EXPECT_EQ(select(t, {of("GrpNum")}), 7);
    long real = entry(t, {"GrpNum"});
    // The default's own entry is 2 * 1 = 2, so a larger value shows a method added after it.
    EXPECT_GT(real, 2);
    EXPECT_EQ(real % 2, 0);  // a real entry of the generic's own table
    EXPECT_EQ(select(t, {of("GrpNum")}), 7);
    // The second call finds the copied entry; another value here would mean the method had been
    // copied twice.
    EXPECT_EQ(entry(t, {"GrpNum"}), real);
    // Reached by inheritance, the group method is cached too.
    EXPECT_EQ(select(t, {of("GrpInt")}), 7);
    EXPECT_EQ(entry(t, {"GrpInt"}) % 2, 1);
}

TEST_F(MethodTest, StructureMethodsArePossibleOnlyWhereATableNamesAClassOfStructures) {
    // A class holding the data of a matrix extends the class of structures.
    define("StrucGrid", {lgl(true)}, {"matrix"});
    put(10, "sNone", mgen("sNone", {"e1", "e2"}, {{"SPlainA", "SPlainB"}}, {1}, true));
    put(10, "sOwn", mgen("sOwn", {"e1", "e2"}, {{"SPlainA", "StrucGrid"}}, {2}, true));
    // The group has no default and names structure itself; sMember has no signatures, so its
    // answer has to come from here.
    put(10, "SGroup", mgen("SGroup", {"e1", "e2"}, {{"structure", "ANY"}}, {3}, false));
    put(10, "sMember", mgen("sMember", {"e1", "e2"}, {}, {}, true, "SGroup"));
    // Not built yet: its methods are not known.
    EXPECT_TRUE(structure_methods_possible(name("sNone"), ev));
    const struct {
        const char *generic;
        bool possible;
    } rows[] = {{"sNone", false}, {"sOwn", true}, {"sMember", true}};
    for (const auto &r : rows) {
        // The lookup builds the table first. Without it the rows would get the cautious answer for
        // an unbuilt generic, true, and sNone would fail.
        ASSERT_NE(generic(r.generic), nullptr) << r.generic;
        EXPECT_EQ(structure_methods_possible(name(r.generic), ev), r.possible) << r.generic;
    }
    // A name never entered among the generics has no methods to wait for, so the answer is false.
    EXPECT_FALSE(structure_methods_possible(name("sNotAGeneric"), ev));
}

TEST_F(MethodTest, EarlierChapterWinsAndEverySignatureKeepsItsMethod) {
    put(10, "twodb", mgen("twodb", {"x"}, {{"DbA"}}, {1}, true));
    put(11, "twodb", mgen("twodb", {"x"}, {{"DbA"}, {"DbB"}}, {2, 3}, true));
    methods_generic *t = generic("twodb");
    // Database 10 is searched before 11, so its DbA method hides the other one, while DbB, defined
    // only in 11, is still merged in.
    EXPECT_EQ(select(t, {of("DbA")}), 1);
    EXPECT_EQ(select(t, {of("DbB")}), 3);
    // Four arguments over a few hundred classes: no two signatures share a
    // key, so every method is found under its own.
    std::vector<std::string> names;
    // All the names must be in place before the rows take their c_str() pointers: a growing vector
    // moves its strings and would leave the pointers dangling.
    for (int i = 0; i < 400; i++) names.push_back("Many" + std::to_string(i));
    std::vector<std::vector<const char *>> rows;
    std::vector<double> bodies;
    for (int m = 0; m < 60; m++) {
        // The factor 7 shares no divisor with 400, so the first class differs in all 60 rows and
        // no signature is repeated. For m = 58 it is 406 % 400 = 6.
        rows.push_back({names[(m * 7) % 400].c_str(), names[(m * 13 + 5) % 400].c_str(),
                        names[(m * 31 + 11) % 400].c_str(), names[(m * 101 + 17) % 400].c_str()});
        // Bodies start at 1, so that a wrongly chosen default, 0, cannot pass for a method.
        bodies.push_back(m + 1);
    }
    put(10, "many", mgen("many", {"a", "b", "c", "d"}, rows, bodies, true));
    methods_generic *many = generic("many");
    for (int m = 0; m < 60; m++) {
        std::vector<s_object *> objects;
        for (const char *c : rows[static_cast<size_t>(m)]) objects.push_back(of(c));
        EXPECT_EQ(select(many, objects), m + 1) << m;
    }
}

TEST_F(MethodTest, MalformedTablesAreErrorsAndWarnings) {
    s_object *bad = mgen("badrows", {"a", "b"}, {{"X1", "X2"}}, {1}, true);
    // Seven texts cannot be split into rows of two, one for each argument.
    bad->value.tree[0]->value.tree[1] = strs({"A", "B", "C", "D", "E", "F", "G"});
    put(10, "badrows", bad);
    EXPECT_EQ(error_of(ev, [&] { generic("badrows"); }),
              "Expected a signatures table for \"badrows\" of 2 items each; length (7) not a multiple");
    // Marked as a generic with no object stored in either database, so the build finds nothing to
    // work from.
    name_enter(name("nothing"), ev->generics, -1, generic_pending_marker(), ev);
    EXPECT_EQ(error_of(ev, [&] { generic("nothing"); }),
              "No methods and no function definition for claimed generic \"nothing\"");
    // One part where mgen makes ten. It goes into database 11, whose described name, mainlib, is
    // the one the warning gives.
    s_object *invalid = list({blt_in_NULL});
    invalid->Class = s_methodsGeneric_class();
    put(11, "halfbad", invalid);
    put(10, "halfbad", mgen("halfbad", {"x"}, {{"HbA"}}, {4}, true));
    std::string w = warning_of(ev, [&] { generic("halfbad"); });
    EXPECT_EQ(w, "Invalid method structure for \"halfbad\" on database mainlib ignored: use "
                 "deleteMethods(\"halfbad\", \"mainlib\") to remove it");
    // The table left half built answers as no generic until it is reset;
    // then the valid object's methods are there.
    EXPECT_EQ(generic("halfbad"), nullptr);
    name_enter(name("halfbad"), ev->generics, -1, generic_pending_marker(), ev);
    methods_generic *t = generic("halfbad");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(select(t, {of("HbA")}), 4);
}

}  // namespace

namespace {

TEST_F(MethodTest, SignatureKeysFollowTheBaseOfTheClassCount) {
    struct row {
        signature_tuple numbers;
        uint32_t base, key;
    } rows[] = {
        {{1}, 21, 1},            // the all-ANY signature is key 1
        {{1, 1, 1}, 21, 1},
        {{5}, 21, 5},
        {{5, 3}, 21, 5 + 21 * 2},
        {{2, 1, 4}, 10, 2 + 100 * 3},
    };
    // The first number counts as it is, and each later one adds (number - 1) times a power of the
    // base: {5, 3} in base 21 gives 5 + 21 * 2 = 47. Class number 1 therefore adds nothing after
    // the first place, and {1, 1, 1} has the same key as {1}.
    for (const row &r : rows) EXPECT_EQ(signature_key(r.numbers, r.base), r.key) << r.key;
}

TEST_F(MethodTest, WalkVisitsEveryEntryOnceThenEnds) {
    define("WalkA", {}, {});
    define("WalkB", {}, {});
    put(10, "walkgen", mgen("walkgen", {"x", "y"}, {{"WalkA", "WalkB"}, {"WalkB", "ANY"}}, {1, 2}, true));
    methods_generic *t = generic("walkgen");
    ASSERT_NE(t, nullptr);
    std::map<signature_tuple, long> seen;
    // A slot of -1 starts the walk; each call moves it on, and it is -1 again when the walk has
    // ended.
    long slot = -1, value = 0;
    // The third number lies beyond the max of 2 passed below and shows any write past it.
    int32_t numbers[3] = {0, 0, -7};
    while (mtable_walk(t, numbers, 2, &slot, &value)) {
        EXPECT_GE(slot, 0);
        EXPECT_EQ(numbers[2], -7);  // no more than max numbers are written
        seen[{numbers[0], numbers[1]}] = value;
    }
    EXPECT_EQ(slot, -1);
    // Class numbers depend on what was made before, so they are looked up rather than written out.
    int32_t a = get_s_class("WalkA", ev)->number, b = get_s_class("WalkB", ev)->number;
    // Values are twice the method's position; the default is position 1.
    std::map<signature_tuple, long> expected{{{1, 1}, 2}, {{a, b}, 4}, {{b, 1}, 6}};
    EXPECT_EQ(seen, expected);
    // With a max of 1 only the first argument's class is given.
    slot = -1;
    int32_t one[2] = {0, -7};
    while (mtable_walk(t, one, 1, &slot, &value)) EXPECT_EQ(one[1], -7);
}

TEST_F(MethodTest, MethodReferencesResolveToTheBodyOfTheFunctionNamed) {
    // Static, because a lambda used as a plain function pointer cannot capture a local variable.
    static s_object *named = nullptr;
    named = function(num({42}));
    // The destructor puts the engine's finder back on every way out, including the early return of
    // a failed ASSERT_EQ.
    struct restore_finder {
        decltype(upcalls().find_function) engine = upcalls().find_function;
        ~restore_finder() { upcalls().find_function = engine; }
    } restore;
    upcalls().find_function = [](s_object *name, s_object **, s_object **, name_table **,
                                     evaluator_record *) -> s_object * {
        return std::strcmp(name->value.Char, "the.method") == 0 ? named : nullptr;
    };
    s_object *ref = chr({"the.method"});
    ref->Class = s_methodRef_class();
    s_object *slot = ref;
    // The slot is passed by address because a resolved reference is overwritten in place: it ends
    // up holding the function's body, the 42, and not the function.
    s_object *body = ensure_method_body(&slot, ev);
    EXPECT_EQ(slot, body);
    ASSERT_EQ(body->mode, S_MODE_DOUBLE);
    EXPECT_EQ(body->value.Double[0], 42);
    // A reference to nothing stays; a body is left as it is.
    s_object *lost = chr({"no.such"});
    lost->Class = s_methodRef_class();
    slot = lost;
    EXPECT_EQ(ensure_method_body(&slot, ev), lost);
    s_object *plain = num({1});
    slot = plain;
    EXPECT_EQ(ensure_method_body(&slot, ev), plain);
}

}  // namespace
