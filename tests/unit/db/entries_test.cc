// The database's entries for compiled code and .Internal calls that the
// library's S code does not use: vectors mapped onto their stored values,
// an object written into a directory that is not attached, a file written
// whole by path, the modification time of a stored object, and the checks
// of the assignment entry.
#include "db_fixture.h"

#include <sys/stat.h>

#include "db/mapped_objects.h"
#include "db/search.h"
#include "storage/storage.h"

namespace {

using namespace db_test;

class EntriesTest : public AttachedChapterTest {
  protected:
    void SetUp() override {
        AttachedChapterTest::SetUp();
        if (!IsSkipped()) S_mmap_ctl(&threshold, &flag);  // objects from 64 bytes on are mapped
    }
    void TearDown() override {
        if (!IsSkipped()) S_mmap_ctl(&threshold, &flag);
        AttachedChapterTest::TearDown();
    }
    // The doubles stored in a file, or {} when it is not a whole image.
    std::vector<double> stored_doubles(const std::string &path) {
        std::vector<double> values;
        read_stored(path, [&](s_object *x) {
            if (x->mode == S_MODE_DOUBLE) values.assign(x->value.Double, x->value.Double + x->length);
        });
        return values;
    }
    int32_t threshold = 64, flag = 1;
};

TEST_F(EntriesTest, DirectVectorsRepeatTheirDataAndStayMapped) {
    s_object *v = direct_vector(text("dv"), ints({12}), num({1.5, 2.5, 3.5, 4.5, 5.5}), blt_in_FALSE, ints({1}));
    ASSERT_NE(v, nullptr);
    EXPECT_NE(v->map, nullptr);
    ASSERT_EQ(v->length, 12);
    EXPECT_EQ(v->value.Double[11], 2.5);
    // The values are the file's: a change reaches it.
    v->value.Double[0] = -1;
    EXPECT_EQ(stored_doubles(data + "/dv"),
              (std::vector<double>{-1, 2.5, 3.5, 4.5, 5.5, 1.5, 2.5, 3.5, 4.5, 5.5, 1.5, 2.5}));
    // Below the threshold the vector is an ordinary one, stored all the same.
    kelb_test::clear_queued_warnings();
    s_object *small = direct_vector(text("small"), ints({3}), num({9}), blt_in_FALSE, ints({1}));
    ASSERT_EQ(kelb_test::queued_warning_count(), 1);
    EXPECT_EQ(std::string(kelb_test::queued_warning_text(0)), "Object will not be memory mapped (24 bytes, less than 64)");
    kelb_test::clear_queued_warnings();
    EXPECT_EQ(small->map, nullptr);
    EXPECT_EQ(stored_doubles(data + "/small"), (std::vector<double>{9, 9, 9}));
    // get_s_data makes the mapped vector of a named mode.
    s_object *g = get_s_data("gs", "integer", 40, 1, 1, ev);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mode, S_MODE_INT);
    EXPECT_EQ(g->length, 40);
    EXPECT_NE(g->map, nullptr);
    EXPECT_TRUE(exists(data + "/gs"));
}

TEST_F(EntriesTest, DirectVectorsRefuseWhatCannotBeMapped) {
    struct {
        s_object *length, *data, *where;
        const char *message;
    } cases[] = {
        {ints({-1}), num({1}), ints({1}), "Invalid length (-1)"},
        {ints({20}), list({num({1})}), ints({1}), "Only atomic modes can be mapped to memory, not \"list\""},
        {ints({20}), num({1}), ints({9}), "index (9) for database should be betweeen 1 and 1"},
    };
    for (const auto &c : cases) EXPECT_EQ(error_of(ev, [&] { direct_vector(text("bad"), c.length, c.data, blt_in_FALSE, c.where); }), c.message);
    EXPECT_FALSE(exists(data + "/bad"));
    // An unknown mode or one of pointers makes no object (it is said on the error stream).
    EXPECT_EQ(get_s_data("gm", "nosuchmode", 10, 1, 1, ev), nullptr);
    EXPECT_EQ(get_s_data("gc", "character", 10, 1, 1, ev), nullptr);
    EXPECT_FALSE(exists(data + "/gm") || exists(data + "/gc"));
    EXPECT_EQ(error_of(ev, [&] { get_s_data("gl", "double", -5, 1, 1, ev); }), "Invalid length (-5)");
}

TEST_F(EntriesTest, WritingIntoADirectoryAndToAPath) {
    // An object written into a directory nobody attached.
    std::string other = dir.chapter("other") + "/.Data";
    db_write_default(nullptr, list({text(other.c_str()), text("w"), num({4, 5})}), ev);
    EXPECT_EQ(stored_doubles(other + "/w"), (std::vector<double>{4, 5}));
    std::string gone = dir.path + "/missing/.Data";
    std::string got = error_of(ev, [&] { db_write_default(nullptr, list({text(gone.c_str()), text("w"), num({4})}), ev); });
    EXPECT_EQ(got, "Can't open directory \"" + gone + "\"");
    EXPECT_EQ(error_of(ev, [&] { db_write_default(nullptr, list({text(other.c_str()), text("w")}), ev); }),
              "Only 2 arguments, needed three");
    // A whole file by path, and one that cannot be made.
    std::string file = dir.path + "/image";
    put_object_header(num({6, 7}), file.c_str(), ev);
    EXPECT_EQ(stored_doubles(file), (std::vector<double>{6, 7}));
    std::string nowhere = dir.path + "/missing/image";
    got = error_of(ev, [&] { put_object_header(num({6}), nowhere.c_str(), ev); });
    EXPECT_EQ(got.rfind("Can't create file for assigning \"", 0), 0u) << got;
    EXPECT_NE(got.find("(\"" + nowhere + "\")"), std::string::npos) << got;
    // A file that cannot be written whole is reported, and the one it was
    // to replace stays as it was.
    std::string replaced = dir.path + "/image2";
    put_object_header(num({1}), replaced.c_str(), ev);
    for (auto [call, error] : {std::pair{libc_call::pwrite, ENOSPC}, {libc_call::fsync, EIO}, {libc_call::rename, EIO}}) {
        SCOPED_TRACE(int(call));
        {
            // The temporary's writes and flush, or the rename to the file's name.
            failing_call fault(call, 1, error, call == libc_call::rename ? "/image2" : dir.path + "/___", LONG_MAX);
            got = error_of(ev, [&] { put_object_header(num({6}), replaced.c_str(), ev); });
        }
        EXPECT_NE(got.find("(flushing data)"), std::string::npos) << got;
        EXPECT_EQ(stored_doubles(replaced), (std::vector<double>{1}));
        EXPECT_EQ(list_dir(dir.path).size(), 4u);  // work, other, image, image2: no temporary
    }
}

TEST_F(EntriesTest, ModificationTimesAndAssignmentChecks) {
    db_put_data("x", work, num({1}), ev);
    struct stat st;
    ASSERT_EQ(::stat((data + "/x").c_str(), &st), 0);
    long t = 0;
    EXPECT_EQ(S_file_mod_time("x", 1, 0, &t), long(st.st_mtime));
    EXPECT_EQ(t, long(st.st_mtime));
    EXPECT_EQ(S_file_mod_time("nothere", 1, 0, nullptr), -1);
    EXPECT_EQ(S_file_mod_time(".Random.seed", 1, 0, nullptr), 0);
    EXPECT_EQ(error_of(ev, [&] { S_file_mod_time("x", 7, 0, nullptr); }), "'where' must be between 1 and 1; got 7");
    EXPECT_EQ(error_of(ev, [&] { S_file_mod_time("x", 1, 2, nullptr); }), "Invalid code for meta-data: 2");
    // get_direct reads the object with its values left on the file.
    s_object *back = get_direct("x", ints({1}), ev);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value.Double[0], 1);
    // The assignment entry's own checks.
    ev->internal_index = 0;
    struct {
        s_object *args;
        const char *message;
    } cases[] = {
        {list({text(""), num({1})}), "Empty object name"},
        {list({text("y"), num({1}), ints({1}), ints({9})}), "internal code for database purpose (9) invalid, > 8"},
        {list({text("y"), num({1}), ints({5})}), "Need a number between 0 and 1; got 5"},
    };
    for (const auto &c : cases) EXPECT_EQ(error_of(ev, [&] { S_put(nullptr, c.args, ev); }), c.message);
    ev->internal_index = 2;
    EXPECT_EQ(error_of(ev, [&] { S_put(nullptr, list({text("y"), num({1})}), ev); }), "Invalid index (2) in .Internal to S_put");
    ev->internal_index = 0;
    EXPECT_FALSE(exists(data + "/y"));
}

}  // namespace
