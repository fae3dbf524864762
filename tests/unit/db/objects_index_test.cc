// The __Objects index: its byte layout, lookups through the mapped file,
// removal (the slot stays, the entry word becomes 0), aliases, and files
// that cannot be attached.
#include "db_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include "db/durable.h"
#include "db/objects_index.h"

namespace {

using namespace db_test;

// The objects the index writer takes, in order.
std::vector<std::pair<std::string, s_object *>> &queue = queued_objects();

uint32_t word(const bytes &b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}

class ObjectsIndexTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        set_objects_source(next_queued_object);
        chapter = dir.chapter("lib");
        index_path = chapter + "/.Data/__Objects";
    }
    void TearDown() override {
        set_objects_source(nullptr);
        queue.clear();
        DbTest::TearDown();
    }
    void write_index(std::vector<const char *> names, std::vector<const char *> aliases,
                     std::vector<std::pair<std::string, s_object *>> objects) {
        queue = std::move(objects);
        s_object *n = alcvec(S_MODE_CHAR, static_cast<long>(names.size()), ev);
        s_object *a = alcvec(S_MODE_CHAR, static_cast<long>(aliases.size()), ev);
        for (size_t i = 0; i < names.size(); i++) n->value.String[i] = make_name(names[i], ev)->value.Char;
        for (size_t i = 0; i < aliases.size(); i++) a->value.String[i] = make_name(aliases[i], ev)->value.Char;
        write_objects_index(n, a, index_path.c_str(), -3, 0, ev);
    }
    temp_dir dir;
    std::string chapter, index_path;
};

TEST_F(ObjectsIndexTest, OneObjectLayout) {
    write_index({"a"}, {"a"}, {{"a", num({1.0})}});
    bytes f = read_file(index_path);
    ASSERT_EQ(f.size(), 152u);
    // The slot vector: integer of length 18 (17 slots), element 0 at byte 28.
    EXPECT_EQ(word(f, 8), 8u);
    EXPECT_EQ(word(f, 20), 2u);
    EXPECT_EQ(word(f, 24), 18u);
    EXPECT_EQ(word(f, 28), 1u);
    for (int s = 0; s < 17; s++) EXPECT_EQ(word(f, 32 + 4 * s), s == 12 ? 100u : 0u) << "slot " << s;
    EXPECT_EQ(word(f, 80), 100u);
    // The entry: image offset, hash of "a", the name; the image follows unpadded.
    EXPECT_EQ(word(f, 100), 110u);
    EXPECT_EQ(word(f, 104), 97u);
    EXPECT_EQ(f[108], 'a');
    EXPECT_EQ(f[109], 0);
    EXPECT_EQ(bytes(f.begin() + 110, f.begin() + 118), (bytes{0, 'S', ' ', 'V', '4', '-', 'M', 3}));
    double one;
    std::memcpy(&one, f.data() + 144, 8);
    EXPECT_EQ(one, 1.0);
}

TEST_F(ObjectsIndexTest, LookupRemovalAndAliases) {
    write_index({"a", "b", "b"}, {"a", "b", "bee"}, {{"a", num({1.0})}, {"b", chr({"text"})}});
    long db = attach_chapter(chapter, 2, "lib");
    db_record *r = db_at(db);
    ASSERT_NE(r->objects, nullptr);
    long where = -1;
    s_object *a = read_data("a", 0, 1, 1, db, 0, &where, ev, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value.Double[0], 1.0);
    EXPECT_EQ(where, 3 * (db + 1) + HOW_INDEX);
    EXPECT_EQ(strings(read_data("bee", 0, 1, 1, db, 0, nullptr, ev, 0)), (std::vector<std::string>{"text"}));
    EXPECT_EQ(strings(db_names(db, ev)).size(), 3u);

    int32_t slot = -1;
    ASSERT_NE(object_lookup("b", charmash("b"), r->objects, &slot), 0);
    long entry = r->objects->slots[slot];
    db_at(db)->status = DB_READWRITE;
    do_rm(make_name("b", ev), db, 0, ev);
    bytes f = read_file(index_path);
    EXPECT_EQ(word(f, static_cast<size_t>(entry)), 0u);                            // entry word zeroed
    EXPECT_EQ(word(f, 32 + 4 * static_cast<size_t>(slot)), static_cast<uint32_t>(entry));  // slot kept
    EXPECT_EQ(word(f, 28), 2u);                                                      // two live entries
    EXPECT_EQ(read_data("b", 0, 1, 1, db, 0, nullptr, ev, 0), nullptr);
    EXPECT_NE(read_data("bee", 0, 1, 1, db, 0, nullptr, ev, 0), nullptr);  // the alias stays
    EXPECT_NE(read_data("a", 0, 1, 1, db, 0, nullptr, ev, 0), nullptr);
    EXPECT_EQ(object_lookup("zzz", charmash("zzz"), r->objects, nullptr), 0);
}

TEST_F(ObjectsIndexTest, AssigningOverAnIndexedObjectWritesItsOwnFile) {
    write_index({"a"}, {"a"}, {{"a", num({1.0})}});
    long db = attach_chapter(chapter, 1, "lib");
    db_put_data("a", db, num({2.0}), ev);
    EXPECT_TRUE(exists(chapter + "/.Data/a"));
    EXPECT_EQ(word(read_file(index_path), 100), 0u);
    s_object *a = read_data("a", 0, 1, 1, db, 0, nullptr, ev, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value.Double[0], 2.0);
}

// A commit storing over indexed objects: their files take their names
// first; the index file is then written once, or not at all when the
// commit ends without its flush (the files are read before the index).
TEST_F(ObjectsIndexTest, ACommitMarksTheIndexOnceAfterTheRenames) {
    for (bool flushed : {true, false}) {
        SCOPED_TRACE(flushed ? "flushed" : "dropped");
        reset_search_list();
        write_index({"a", "b"}, {"a", "b"}, {{"a", num({1.0})}, {"b", num({2.0})}});
        long db = attach_chapter(chapter, 1, "lib");
        db_record *r = db_at(db);
        std::vector<long> entries;
        for (const char *name : {"a", "b"}) {
            int32_t slot = -1;
            ASSERT_NE(object_lookup(name, charmash(name), r->objects, &slot), 0);
            entries.push_back(r->objects->slots[slot]);
        }
        {
            objects_index_batch removals;
            durable_rename_group renames(chapter + "/.Data", durable_temp_prefix());
            db_put_data("a", db, num({10.0}), ev);
            db_put_data("b", db, num({20.0}), ev);
            // Not yet renamed: the index still names both, in the file.
            EXPECT_FALSE(exists(chapter + "/.Data/a"));
            bytes f = read_file(index_path);
            for (long e : entries) EXPECT_NE(word(f, static_cast<size_t>(e)), 0u);
            durable_rename_failure failed;
            ASSERT_TRUE(renames.flush(&failed));
            EXPECT_TRUE(exists(chapter + "/.Data/a") && exists(chapter + "/.Data/b"));
            if (flushed) removals.flush(ev);
        }
        bytes f = read_file(index_path);
        for (long e : entries) EXPECT_EQ(word(f, static_cast<size_t>(e)) == 0, flushed);
        EXPECT_EQ(word(f, 28), flushed ? 0u : 2u);
        s_object *a = read_data("a", 0, 1, 1, db, 0, nullptr, ev, 0);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->value.Double[0], 10.0);
        QvUnlink((chapter + "/.Data/a").c_str());
        QvUnlink((chapter + "/.Data/b").c_str());
    }
}

// A commit that dies after storing an indexed object, before the renames of
// its group are made: the object's new file has its name, or the index
// still names the old version; never neither.
TEST_F(ObjectsIndexTest, AnIndexedObjectSurvivesACommitThatDiesBeforeItsRenames) {
    write_index({"a"}, {"a"}, {{"a", num({1.0})}});
    long db = attach_chapter(chapter, 1, "lib");
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The commit's group (its temporaries' prefix), never applied: the
        // process ends first.
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "___%x", static_cast<unsigned>(getpid()));
        int code = 0;
        try {
            durable_rename_group renames(chapter + "/.Data", prefix);
            db_put_data("a", db, num({2.0}), ev);
            _exit(exists(chapter + "/.Data/a") ? 3 : 0);
        } catch (...) {
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_NE(WEXITSTATUS(status), 1) << "the store failed";
    bool indexed = word(read_file(index_path), 100) != 0;
    EXPECT_TRUE(exists(chapter + "/.Data/a") || indexed);
}

TEST_F(ObjectsIndexTest, ForeignAndDamagedIndexesAreRefused) {
    write_index({"a"}, {"a"}, {{"a", num({1.0})}});
    bytes f = read_file(index_path);
    // The other byte order: every word of the slot vector reversed.
    bytes swapped = f;
    for (size_t at : {size_t{8}, size_t{20}, size_t{24}})
        std::reverse(swapped.begin() + static_cast<long>(at), swapped.begin() + static_cast<long>(at) + 4);
    for (size_t at = 28; at < 100; at += 4)
        std::reverse(swapped.begin() + static_cast<long>(at), swapped.begin() + static_cast<long>(at) + 4);
    write_file(index_path, swapped);
    EXPECT_EQ(error_of(ev, [&] { attach_chapter(chapter, 2, "lib"); }),
              "Cannot attach database because file \"" + index_path + "\" has wrong byte order");
    reset_search_list();
    // A slot vector longer than the file, and a file cut short.
    bytes long_vector = f;
    long_vector[24] = 0xff;
    long_vector[25] = 0x7f;
    write_file(index_path, long_vector);
    EXPECT_EQ(error_of(ev, [&] { attach_chapter(chapter, 2, "lib"); }), "Not an S object: " + index_path);
    reset_search_list();
    write_file(index_path, bytes(f.begin(), f.begin() + 20));
    EXPECT_EQ(error_of(ev, [&] { attach_chapter(chapter, 2, "lib"); }), "Not an S object: " + index_path);
    reset_search_list();
    // A slot pointing outside the file finds nothing.
    bytes wild = f;
    wild[80] = 0xf0;
    wild[81] = 0xff;
    write_file(index_path, wild);
    long db = attach_chapter(chapter, 2, "lib");
    EXPECT_EQ(read_data("a", 0, 1, 1, db, 0, nullptr, ev, 0), nullptr);
}

}  // namespace

namespace {

// An index whose writing meets a fault is not made: the message names the
// object or the index, the old index stays whole, and no temporary is left.
TEST_F(ObjectsIndexTest, AFaultWhileWritingLeavesTheOldIndex) {
    write_index({"a"}, {"a"}, {{"a", num({1.0})}});
    bytes old = read_file(index_path);
    const struct {
        libc_call call;
        int error;
        const char *message;
    } cases[] = {
        {libc_call::open, ENOSPC, "can't open file \""},
        {libc_call::pwrite, ENOSPC, "Can't write object "},
        {libc_call::fsync, EIO, "Can't write object __Objects (flushing data)"},
        {libc_call::rename, EIO, "Can't write object __Objects (flushing data)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.call));
        std::string got;
        {
            failing_call fault(c.call, 1, c.error, "/.Data/", LONG_MAX);
            got = error_of(ev, [&] { write_index({"a", "b"}, {"a", "b"}, {{"a", num({2.0})}, {"b", num({3.0})}}); });
            EXPECT_GE(fault.failed(), 1);
        }
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << got;
        EXPECT_EQ(read_file(index_path), old);
        for (const std::string &e : list_dir(chapter + "/.Data")) EXPECT_TRUE(e.rfind("___", 0) != 0) << e;
    }
    // A source that does not give the objects named is refused by name.
    EXPECT_EQ(error_of(ev, [&] { write_index({"a"}, {"a"}, {{"z", num({1.0})}}); }),
              "Error in symbolic dump for __Objects: expected name \"a\", found \"z\"");
    EXPECT_EQ(read_file(index_path), old);
    kelb_test::clear_queued_warnings();
    write_index({"c"}, {"c", "d"}, {{"c", num({4.0})}});
    ASSERT_EQ(kelb_test::queued_warning_count(), 1);
    EXPECT_EQ(std::string(kelb_test::queued_warning_text(0)),
              "unequal number of names (1) and aliases (2); will ignore aliases");
    kelb_test::clear_queued_warnings();
}

}  // namespace

namespace {

// Booting a clean chapter writes its index from the source: first the
// names (or the names and their aliases), then the objects in that order.
TEST_F(ObjectsIndexTest, BootingAChapterWritesItsIndex) {
    long lib = attach_chapter(chapter, 1, "lib");
    queue = {{"names", list({chr({"a", "b"}), chr({"a", "bee"})})}, {"a", num({1.0})}, {"b", num({2.0})}};
    s_object *names = boot_objects(ints({1}), 0, ev);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->length, 2);
    EXPECT_TRUE(exists(index_path));
    EXPECT_GT(read_file(index_path).size(), 100u);
    queue = {{"names", list({num({1.0})})}};
    EXPECT_EQ(error_of(ev, [&] { boot_objects(ints({1}), 0, ev); }),
              "invalid boot list of objects: must either be a vector of names or list(names, aliases)");
    EXPECT_EQ(error_of(ev, [&] { boot_objects(ints({5}), 0, ev); }), "Need a number between 0 and 1; got 5");
    // The lookup of a name in a database's table checks the database.
    EXPECT_EQ(error_of(ev, [&] { db_hash(99999, name("a"), nullptr, ev); }), "Invalid index, 99999, for database");
    EXPECT_EQ(db_hash(lib, name("nothere"), nullptr, ev), 0);
}

}  // namespace
