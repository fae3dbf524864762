// Faults of the C library while stored objects are read: a file that
// cannot be opened, a read or a map that fails.  The user learns which
// object or file could not be read; the file is untouched, and the next
// read, without the fault, gets the value.
#include "db_fixture.h"

#include <cerrno>

#include "db/search.h"
#include "storage/storage.h"

namespace {

using namespace db_test;

class ReadFaultTest : public ChapterTest {
  protected:
    void SetUp() override {
        ChapterTest::SetUp();
        if (IsSkipped()) return;
        attach();
        s_object *big = alcvec(S_MODE_DOUBLE, 100, ev);
        for (int i = 0; i < 100; i++) big->value.Double[i] = i + 0.5;
        assign_top("x", num({7, 8}));
        assign_top("big", big);
        commit_assigns(0, ev);
        S_mmap_ctl(&threshold, &flag);  // objects past 64 bytes are read through a map
    }
    void TearDown() override {
        if (!IsSkipped()) S_mmap_ctl(&threshold, &flag);
        ChapterTest::TearDown();
    }
    void attach() { db = attach_chapter(chapter, 1, "w"); }
    // The second value of name as a fresh session reads it, or -1 when not found.
    double read_afresh(const char *name, std::string *problem) {
        reset_search_list();
        attach();
        s_object *x = nullptr;
        *problem = error_of(ev, [&] { x = read_data(name, 0, 1, 1, db, 0, nullptr, ev, 0); });
        return x && x->length > 1 ? x->value.Double[1] : -1;
    }
    int32_t threshold = 64, flag = 1;
    long db = -3;
};

TEST_F(ReadFaultTest, AFailedOpenReadOrMapNamesTheObject) {
    struct {
        libc_call call;
        int error;
        const char *name;
        const char *message;  // a part of the error; "" when the object is quietly missing
    } cases[] = {
        {libc_call::open, EACCES, "x", "x\":Permission denied"},
        {libc_call::open, EMFILE, "big", "big\":Too many open files"},
        {libc_call::open, ENOENT, "x", ""},  // removed by another session after the look-up
        {libc_call::read, EIO, "x", "(object or file x): Input/output error"},
        {libc_call::mmap, ENOMEM, "big", "big"},
    };
    bytes before_x = read_file(data + "/x"), before_big = read_file(data + "/big");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(c.call)));
        std::string problem;
        double got;
        {
            failing_call fault(c.call, 1, c.error, std::string("/.Data/") + c.name, LONG_MAX);
            got = read_afresh(c.name, &problem);
            EXPECT_GE(fault.failed(), 1);
        }
        if (*c.message) {
            EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
        } else {
            EXPECT_EQ(problem, "(no error)");
        }
        EXPECT_EQ(got, -1);
        EXPECT_EQ(read_file(data + "/x"), before_x);
        EXPECT_EQ(read_file(data + "/big"), before_big);
        EXPECT_EQ(read_afresh(c.name, &problem), std::strcmp(c.name, "x") == 0 ? 8 : 1.5);
        EXPECT_EQ(problem, "(no error)");
    }
}

// An image with 8-byte longs cannot have its values read through a map;
// the read names the mapped file, which stays as it was.
TEST_F(ReadFaultTest, EightByteLongsAreRefusedThroughAMap) {
    bytes image = {0, 'S', ' ', 'V', '4', '-', 'M', 0x43, 8, 0, 0, 0, 'i', 'n', 't', 'e', 'g', 'e', 'r', 0, 0, 0, 0, 0};
    auto put_long = [&](long v) {
        for (int b = 0; b < 8; b++) image.push_back(static_cast<unsigned char>(v >> (8 * b)));
    };
    put_long(S_MODE_INT);
    put_long(100);
    for (int i = 0; i < 100; i++) put_long(i);
    write_file(data + "/wide", image);
    std::string problem;
    EXPECT_EQ(read_afresh("wide", &problem), -1);
    EXPECT_EQ(problem, "cannot memory map file " + data + "/wide: wrong size integers");
    EXPECT_EQ(read_file(data + "/wide"), image);
}

}  // namespace
