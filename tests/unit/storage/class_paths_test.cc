// The is-relations read from storage's tables alone: direct, indirect,
// conditional and refused paths, and old-style inheritance, answered on the
// layer fixture, where no class system is linked to ask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_support.h"
#include "storage/class_paths.h"
#include "storage/class_table.h"

namespace {

class ClassPathsTest : public core_test::CoreTest {
  protected:
    void SetUp() override {
        core_test::CoreTest::SetUp();
        records_before = class_paths().records.size();
    }
    void TearDown() override {
        // The records entered here go again, so that every test (and a
        // repeated run) starts from the table it found.
        auto &table = class_paths();
        for (auto [from, to] : entered) table.index_of.erase(class_pair_key(from, to));
        table.records.resize(records_before);
        for (class_record *cl : chained) cl->first_path = 0;
        core_test::CoreTest::TearDown();
    }
    class_record *cls(const std::string &name) {
        class_record *cl = make_s_class(("pathtest." + name).c_str(), 1, ev);
        return cl;
    }
    // Enters from -> to: a direct path (data offset 0) by default.
    path_data &enter(class_record *from, class_record *to, double distance = 4, int32_t data_offset = 0,
                     class_record *via = nullptr) {
        auto &table = class_paths();
        path_data p{};
        p.target = to;
        p.distance = distance;
        p.data_offset = data_offset;
        p.first_class = via ? via : to;
        p.last_class = via ? via : from;
        p.next = -1;
        table.records.push_back(p);
        table.index_of[class_pair_key(from->number, to->number)] = static_cast<int32_t>(table.records.size() - 1);
        entered.push_back({from->number, to->number});
        chained.push_back(from);
        return table.records.back();
    }
    size_t records_before = 0;
    std::vector<std::pair<int32_t, int32_t>> entered;
    std::vector<class_record *> chained;
};

TEST_F(ClassPathsTest, RelationsAreAnsweredFromTheRecords) {
    class_record *a = cls("a"), *b = cls("b"), *c = cls("c"), *d = cls("d"), *t = cls("t"), *n = cls("n");
    s_object marker{};
    enter(a, b);                       // a is a b
    enter(b, c);                       // b is a c
    enter(a, c, 8, -1, b);             // a is a c through b
    enter(t, b).test = &marker;        // t may be a b: a test decides
    enter(t, c, 8, -1, b);             // so t -> c through b is conditional too
    enter(n, b, -1);                   // n is explicitly no b
    enter(d, c, 8, -1, a);             // d -> c through a, but d -> a is missing
    struct row {
        class_record *from, *to;
        int extends, maybe;  // class_extends, isClassIndex with maybe = 2
    };
    for (const row &r : std::vector<row>{
             {a, a, 1, 1}, {a, b, 1, 1}, {a, c, 1, 1}, {b, a, 0, 0}, {t, b, 0, 2},
             {t, c, 0, 2}, {n, b, 0, 0}, {d, c, 0, 0}, {c, a, 0, 0}}) {
        SCOPED_TRACE(std::string(r.from->name) + " -> " + r.to->name);
        EXPECT_EQ(class_extends(r.from, r.to, ev), r.extends);
        EXPECT_EQ(isClassIndex(r.from->number, r.to->number, 2, nullptr, ev), r.maybe);
    }
    long path = -1;
    isClassIndex(a->number, c->number, 0, &path, ev);
    EXPECT_EQ(path_intermediate(a, *class_path_at(static_cast<int32_t>(path - 1))), b);
    EXPECT_EQ(class_extends(nullptr, a, ev), 0);
    EXPECT_EQ(class_extends(a, nullptr, ev), 0);
}

TEST_F(ClassPathsTest, RecordsThatLoopAreNoRelation) {
    class_record *a = cls("la"), *b = cls("lb"), *c = cls("lc");
    // Every part of a -> c splits again into parts that are recorded:
    // without the bound on the splits the walk would never end.
    enter(a, c, 8, -1, b);
    enter(a, b, 8, -1, c);
    enter(b, c);
    enter(c, b, 8, -1, a);
    enter(c, a, 8, -1, b);
    enter(b, a, 8, -1, c);
    EXPECT_EQ(class_extends(a, c, ev), 0);
    EXPECT_EQ(class_extends(b, c, ev), 1);
}

TEST_F(ClassPathsTest, OldStyleInheritanceHoldsBetweenUndefinedClasses) {
    class_record *sub = cls("old.sub"), *super = cls("old.super"), *other = cls("old.other");
    auto *supers = static_cast<class_record **>(S_ok_calloc(2, sizeof(class_record *), ev));
    supers[0] = super;
    set_old_inheritance(sub->number, supers, nullptr);
    EXPECT_EQ(class_extends(sub, super, ev), 1);
    EXPECT_EQ(class_extends(sub, other, ev), 0);
    EXPECT_EQ(class_extends(super, sub, ev), 0);
    // A class with a definition does not inherit the old way.
    s_object prototype{};
    sub->prototype = &prototype;
    EXPECT_EQ(class_extends(sub, super, ev), 0);
    sub->prototype = nullptr;
    set_old_inheritance(sub->number, nullptr, nullptr);
    S_ok_free(supers, ev);
}

}  // namespace
