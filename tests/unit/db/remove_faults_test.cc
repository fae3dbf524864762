// Faults of the C library while stored objects are removed: an unlink that
// fails, a file without write permission, an __Objects index that cannot
// be written.  A removal that does not happen says so, and the object stays
// where it was, for this session and the next.
#include "db_fixture.h"

#include <cerrno>

#include "db/durable.h"
#include "db/objects_index.h"

namespace {

using namespace db_test;

class RemoveFaultTest : public ChapterTest {
  protected:
    void attach() { db = attach_chapter(chapter, 1, "w"); }
    // The chapter emptied, for the next case.
    void empty_chapter() {
        reset_search_list();
        std::system(("rm -rf '" + data + "' && mkdir -p '" + data + "/__Meta'").c_str());
    }
    static std::string label(libc_call call, int error, bool by_commit) {
        return std::to_string(int(call)) + " " + std::to_string(error) + (by_commit ? " commit" : " at once");
    }
    // x's value as this session reads it, or -1 when it finds none.
    double seen(const char *x) {
        s_object *v = nullptr;
        std::string problem = error_of(ev, [&] { v = read_data(x, 0, 1, 1, db, 0, nullptr, ev, 0); });
        EXPECT_EQ(problem, "(no error)") << x;
        return v && v->length > 0 && v->mode == S_MODE_DOUBLE ? v->value.Double[0] : -1;
    }
    // The same in a fresh session.
    double seen_afresh(const char *x) {
        reset_search_list();
        attach();
        return seen(x);
    }
    // A removal at the top level, done by the task's commit.
    std::string remove_by_commit(const char *x) {
        ev->internal_index = 0;
        S_remove(nullptr, list({chr({x}), ints({0})}), ev);
        return warned([&] { commit_assigns(0, ev); });
    }
    // A removal from the database given (rm(x, where = 1)).
    std::string remove_where(const char *x) {
        ev->internal_index = 2;
        return warned([&] { S_remove(nullptr, list({chr({x}), ints({1}), ints({0})}), ev); });
    }
    // The error of the call, or else the first warning it queued.
    template <typename F>
    std::string warned(F call) {
        kelb_test::clear_queued_warnings();
        std::string got = error_of(ev, call);
        if (got == "(no error)" && kelb_test::queued_warning_count()) got = kelb_test::queued_warning_text(0);
        kelb_test::clear_queued_warnings();
        return got;
    }
    long db = -3;
};

// x holds 1 in its own file; its removal meets the fault, by the task's
// commit (which removes the file with its other changes, or not at all) or
// at once from the database given.
TEST_F(RemoveFaultTest, AFileThatCannotGoStaysAndIsNamed) {
    const struct {
        libc_call call;
        int error;
        const char *by_commit;  // the start of the error or warning
        const char *at_once;
    } cases[] = {
        {libc_call::unlink, EBUSY, "Could not commit the removal of \"x\" - its file \"", "Could not unlink file \""},
        {libc_call::unlink, EROFS, "Could not commit the removal of \"x\" - its file \"", "Could not unlink file \""},
        {libc_call::access, EACCES, "File \"", "File \""},
    };
    for (bool by_commit : {true, false})
        for (const auto &c : cases) {
            SCOPED_TRACE(label(c.call, c.error, by_commit));
            empty_chapter();
            attach();
            assign_top("x", num({1}));
            commit_assigns(0, ev);
            std::string told;
            {
                failing_call fault(c.call, 1, c.error, "/.Data/x", LONG_MAX);
                told = by_commit ? remove_by_commit("x") : remove_where("x");
                EXPECT_GE(fault.failed(), 1);
            }
            EXPECT_EQ(told.find(by_commit ? c.by_commit : c.at_once), 0u) << told;
            EXPECT_NE(told.find(data + "/x\""), std::string::npos) << told;
            EXPECT_EQ(stored_value(data + "/x"), 1);
            EXPECT_EQ(seen("x"), 1) << "this session lost an object still stored";
            EXPECT_EQ(seen_afresh("x"), 1);
        }
}

}  // namespace

namespace {

// The chapter's objects a and b are in its __Objects index; b's removal
// cannot write the index.
class IndexRemoveFaultTest : public RemoveFaultTest {
  protected:
    void SetUp() override {
        RemoveFaultTest::SetUp();
        set_objects_source(next_queued_object);
    }
    void TearDown() override {
        set_objects_source(nullptr);
        queued_objects().clear();
        RemoveFaultTest::TearDown();
    }
    void write_index() {
        queued_objects() = {{"a", num({1})}, {"b", num({2})}};
        s_object *names = chr({"a", "b"});
        write_objects_index(names, names, (data + "/__Objects").c_str(), -3, 0, ev);
    }
};

TEST_F(IndexRemoveFaultTest, AnIndexThatCannotBeWrittenKeepsTheObject) {
    const struct {
        libc_call call;
        int error;
        const char *told;  // a part of the error
    } cases[] = {
        {libc_call::open, EACCES, "to remove objects; not removed"},
        {libc_call::pwrite, EIO, "__Objects"},
        {libc_call::pwrite, ENOSPC, "__Objects"},
    };
    for (bool by_commit : {true, false})
        for (const auto &c : cases) {
            SCOPED_TRACE(label(c.call, c.error, by_commit));
            empty_chapter();
            write_index();
            bytes before = read_file(data + "/__Objects");
            attach();
            ASSERT_NE(db_at(db)->objects, nullptr);
            std::string told;
            {
                failing_call fault(c.call, 1, c.error, "/.Data/__Objects", LONG_MAX);
                told = by_commit ? remove_by_commit("b") : remove_where("b");
                EXPECT_GE(fault.failed(), 1);
            }
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
            EXPECT_EQ(read_file(data + "/__Objects"), before);
            EXPECT_EQ(seen("b"), 2) << "this session lost an object still stored";
            EXPECT_EQ(seen("a"), 1);
            EXPECT_EQ(seen_afresh("b"), 2);
            // Without the fault the removal is done.
            EXPECT_EQ(remove_where("b"), "(no error)");
            EXPECT_EQ(seen_afresh("b"), -1);
            EXPECT_EQ(seen("a"), 1);
        }
}

// A commit that fails takes none of its removals from the index, in the
// file or in this session.
TEST_F(IndexRemoveFaultTest, ACommitThatFailsRemovesNothingFromTheIndex) {
    write_index();
    bytes before = read_file(data + "/__Objects");
    attach();
    assign_top("c", num({3}));
    std::string told;
    {
        failing_call fault(libc_call::rename, 1, EIO, "/.Data/", LONG_MAX);
        told = remove_by_commit("b");
        EXPECT_GE(fault.failed(), 1);
    }
    EXPECT_NE(told.find("Could not commit assignment of \"c\""), std::string::npos) << told;
    EXPECT_EQ(read_file(data + "/__Objects"), before);
    EXPECT_EQ(seen("b"), 2) << "this session lost an object still stored";
    EXPECT_EQ(seen_afresh("b"), 2);
    EXPECT_EQ(seen("c"), -1);
}

}  // namespace
