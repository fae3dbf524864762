// Stack files read back into the index memory: each record kind, records
// included from another offset or file, and damaged files (bad modes,
// lengths past the end, self-references and cycles) as S errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "layer_fixture.h"
#include "ffi/index_memory.h"
#include "ffi/old_s.h"
#include "rtl_support.h"

namespace {

using kelb_test::error_of;

// Bytes of a stack file.
struct record_bytes {
    std::string b;
    // The terminator is appended explicitly because += on a string copies none; an empty name is
    // therefore a single zero byte.
    record_bytes &name(const std::string &s) { b += s; b += '\0'; return *this; }
    // Copies the four bytes as they lie in memory, so the file is in the byte order of the machine
    // that runs the test.
    record_bytes &word(int32_t w) { b.append(reinterpret_cast<const char *>(&w), 4); return *this; }
    record_bytes &head(const std::string &n, int32_t mode, int32_t length) {
        return name(n).word(mode).word(length);
    }
    // Adds neither a terminator nor a count, so a record can be cut short anywhere. Zeros inside s
    // survive only if s was built with an explicit length.
    record_bytes &bytes(const std::string &s) { b += s; return *this; }
};

class StackFiles : public kelb_test::LayerTest {
  protected:
    std::string dir;
    void SetUp() override {
        LayerTest::SetUp();
        // The index memory is reset at both ends of a test, inside the base fixture's set-up and
        // tear-down, so no index carries over from one test to the next.
        storage_stack_reset();
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
        char templ[] = "/tmp/kelb-stackXXXXXX";
        dir = mkdtemp(templ);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        storage_stack_reset();
        LayerTest::TearDown();
    }
    std::string write(const std::string &file, const record_bytes &r) {
        std::string path = dir + "/" + file;
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(r.b.data(), 1, r.b.size(), f);
        std::fclose(f);
        return path;
    }
    // The entry read from the start of the file; fd_out gets its position after.
    int32_t read(const std::string &path, off_t *after = nullptr) {
        int32_t fd = open(path.c_str(), O_RDONLY);
        int32_t e = 0;
        // The destructor closes the descriptor on a normal return and also if an exception leaves
        // gtds_.
        struct closer {
            int fd;
            ~closer() { close(fd); }
        } c{fd};
        e = gtds_(&fd);
        // A seek of zero from the current position only reports it. It has to run before c closes
        // the descriptor at the return.
        if (after) *after = lseek(fd, 0, SEEK_CUR);
        return e;
    }
    // What a failing read prints on the error stream.
    std::string failure(const std::string &path) {
        rtl_test::captured_output cap;
        testing::internal::CaptureStderr();
        std::string message = error_of(ev, [&] { read(path); });
        // The capture ends before the early return below, since gtest allows only one stderr
        // capture at a time.
        std::string process_err = testing::internal::GetCapturedStderr();
        if (message == "(no error)") return message;
        // The reader's "Error: " lines are the error's message.
        return cap.take_err() + process_err + (message.empty() ? "" : "Error: " + message + "\n");
    }
};

// The tests walk an entry by words: 0 is the index of its name, 1 the mode, 2 the length and 3 the
// index of its data, so W(W(e)[3])[0] is the first item of the data.
int32_t *W(int32_t k) { return item_address(k); }
// Indexes 0 and 1 give "" without a look at the memory, so a test that must tell an empty string
// from none checks the index as well.
std::string text(int32_t c) { return c > 1 ? char_address(c) : ""; }

TEST_F(StackFiles, Vectors) {
    off_t after = 0;
    record_bytes r;
    r.head("x", 2, 3).word(4).word(5).word(6);
    int32_t e = read(write("ints", r), &after);
    EXPECT_EQ(text(W(e)[0]), "x");
    EXPECT_EQ(W(e)[1], 2);
    EXPECT_EQ(W(e)[2], 3);
    EXPECT_EQ(W(W(e)[3])[2], 6);
    // The reader stops exactly behind the record: 2 bytes of name, 8 of mode and length and 12 of
    // data make 22.
    EXPECT_EQ(after, static_cast<off_t>(r.b.size()));

    record_bytes s;
    // Strings of mode 5 follow the header one by one, each ended by its own zero, with no byte
    // count.
    s.head("", 5, 2).name("a").name("");
    e = read(write("chars", s));
    // An empty record name is stored as index 0, while an empty string in the data gets a real
    // index, as second shows.
    EXPECT_EQ(W(e)[0], 0);
    EXPECT_EQ(text(W(W(e)[3])[0]), "a");
    int32_t second = W(W(e)[3])[1];
    EXPECT_NE(second, 0);
    EXPECT_EQ(text(second), "");

    record_bytes p;
    // Mode 17 packs its strings: the length counts strings, and the word after it counts bytes,
    // here 2 + 3 + 1 = 6. The size given to the string keeps the literal from ending at its first
    // zero.
    p.head("p", 17, 3).word(6).bytes(std::string("a\0bc\0\0", 6));
    e = read(write("packed", p));
    // The packed form exists only in the file; the entry in memory has mode 5 like the vector
    // above.
    EXPECT_EQ(W(e)[1], 5);
    EXPECT_EQ(text(W(W(e)[3])[0]), "a");
    EXPECT_EQ(text(W(W(e)[3])[1]), "bc");
    EXPECT_EQ(text(W(W(e)[3])[2]), "");
}

TEST_F(StackFiles, StructuresAndIncludedRecords) {
    // m: a Dim record given at an offset further on, then the Data record.
    record_bytes r;
    r.head("m", 6, 2).word(21).name("m");
    // Dim starts here, at byte 16. The length word of a mode 15 record holds a file offset,
    // unknown until Data has been appended, so it is written as 0 and filled in later.
    size_t patch = r.b.size();
    r.head("Dim", 15, 0);
    r.head("Data", 3, 1).word(0x3f800000);
    int32_t offset = static_cast<int32_t>(r.b.size());
    r.head("", 2, 2).word(1).word(1);
    // Skips the four bytes of "Dim" with its zero and the four of the mode to reach the length
    // word, which becomes 45, the start of the nameless record.
    std::memcpy(&r.b[patch + 4 + 4], &offset, 4);
    int32_t e = read(write("m", r));
    EXPECT_EQ(W(e)[1], 6);
    int32_t d = W(e)[3];
    EXPECT_EQ(W(d)[2], 2);
    EXPECT_EQ(W(d)[5], 21);
    EXPECT_EQ(W(d)[7], 2);
    EXPECT_EQ(text(W(d)[3]), "m");
    // The components lie from d + 8 on, four words each. An included one keeps the name of the
    // record that includes it but takes the mode of the record found, 2 and not 15.
    EXPECT_EQ(text(W(d + 8)[0]), "Dim");
    EXPECT_EQ(W(d + 8)[1], 2);
    EXPECT_EQ(text(W(d + 12)[0]), "Data");
    EXPECT_EQ(W(d + 12)[1], 3);

    record_bytes other;
    other.head("ignored", 2, 1).word(42);
    std::string path = write("other", other);
    record_bytes link;
    // Mode 16 is followed by a path instead of data. The entry is named y after the link; the name
    // inside the other file is dropped.
    link.head("y", 16, 0).name(path);
    e = read(write("link", link));
    EXPECT_EQ(text(W(e)[0]), "y");
    EXPECT_EQ(W(W(e)[3])[0], 42);
}

TEST_F(StackFiles, DamagedFilesAreErrors) {
    record_bytes bad_mode;
    bad_mode.head("x", 4, 1).word(0);
    record_bytes self;  // a record that includes itself
    // Offset 0 is the start of this same record, so following it never reaches any data.
    self.head("x", 15, 0);
    record_bytes long_vector;
    // Claims 1073741824 items with a single word behind the header.
    long_vector.head("x", 2, 1 << 30).word(1);
    record_bytes long_structure;
    long_structure.head("x", 6, 1 << 30).word(0).name("");
    record_bytes negative;
    negative.head("x", 6, -1).word(0).name("");
    record_bytes packed_past;  // three strings in two bytes
    // The byte count agrees with the file, but the two bytes hold just one terminated string where
    // three are claimed.
    packed_past.head("x", 17, 3).word(2).bytes(std::string("a\0", 2));
    record_bytes short_head;
    short_head.name("x").word(2);
    record_bytes missing_file;
    // The open that fails shows up only through the read after it, which names descriptor -1 in
    // its message.
    missing_file.head("x", 16, 0).name(dir + "/none");
    record_bytes unterminated;
    unterminated.bytes(std::string(600, 'n'));
    struct {
        const char *file;
        record_bytes &r;
        const char *printed;
    } cases[] = {
        {"bad_mode", bad_mode, "Error: gtds: bad mode for data\n"},
        {"self", self, "Error: gtds: stack file records nested too deeply\n"},
        {"long_vector", long_vector, "Error: gtds: error in read\n"},
        {"long_structure", long_structure, "Error: gtds: error in read\n"},
        {"negative", negative, "Error: gtds: error in read\n"},
        {"packed_past", packed_past, "Error: gtds: error in read\n"},
        {"short_head", short_head, "Error: gtds: error in read\n"},
        {"missing_file", missing_file, "Error: < xsgets > xsgets: unexpected eof on -1 string = \n"},
        {"unterminated", unterminated, nullptr},
    };
    for (auto &c : cases) {
        std::string got = failure(write(c.file, c.r));
        if (std::string(c.file) == "unterminated") {
            // The descriptor number varies: compare around it.
            const std::string front = "Error: < xsgets > xsgets: unexpected eof on ";
            const std::string back = " string = " + std::string(40, 'n') + "\n";
            EXPECT_EQ(got.substr(0, front.size()), front);
            // Without this check the subtraction below could wrap around when the message is
            // shorter than the expected ending, which quotes the first 40 characters of the name.
            ASSERT_GE(got.size(), back.size());
            EXPECT_EQ(got.substr(got.size() - back.size()), back);
        } else {
            EXPECT_EQ(got, c.printed) << c.file;
        }
    }
    // Two files that include each other.
    std::string a = dir + "/a", b = dir + "/b";
    // Each record is named for the file it points to: to_b is the content of a, and to_a that of
    // b.
    record_bytes to_b, to_a;
    to_b.head("x", 16, 0).name(b);
    to_a.head("y", 16, 0).name(a);
    write("a", to_b);
    write("b", to_a);
    EXPECT_EQ(failure(a), "Error: gtds: stack file records nested too deeply\n");
    // After the errors, reading works again from the top level.
    record_bytes fine;
    // A nesting depth left over from the failed reads would spoil this plain record.
    fine.head("x", 2, 1).word(3);
    EXPECT_EQ(W(W(read(write("fine", fine)))[3])[0], 3);
}

}  // namespace
