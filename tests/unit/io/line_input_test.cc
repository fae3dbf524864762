// Line input: lines from push-back text and streams, the incomplete last
// line, CR LF, fixed-width fields, partial lines of non-blocking fifos,
// nested readers and the console reader.
#include "connection_fixture.h"

#include "engine_fixture.h"
#include "eval/errors.h"
#include "io/connections.h"
#include "io/line_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using io_test::capture_stream;
using io_test::hand_frames;
using io_test::scratch_dir;
using io_test::write_file;

namespace {

// A test makes a connection, names it as the scan input with con_setup_input_record and then pulls
// lines with next, which reads from whatever input the evaluator has at that moment. The reader
// keeps its buffer, scan position and field widths in the record given by scanner_state, so they
// last from one line to the next. Widths would even last into the next test, which is why they are
// reset both before and after each one. The console test goes another way, through S_readline and
// a replaced read function.
class LineInputTest : public io_test::ConnectionTest {
  protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        reset_scan_field_modes();
    }
    void TearDown() override {
        reset_scan_field_modes();
        ConnectionTest::TearDown();
    }
    std::string next(evaluator_record *e) {
        char *line = s_get_line(e);
        return line ? std::string(line) : std::string("<none>");
    }
};

}  // namespace

TEST_F(LineInputTest, IncompleteLastLineAndCrLf) {
    scratch_dir dir;
    std::string path = dir.file("dos");
    write_file(path, "one\r\ntwo\r\nlast");
    s_connection *c = open_path_connection(path.c_str(), "file", "r", 1, ev);
    con_setup_input_record(c, ev);
    EXPECT_EQ(next(ev), "one\n");
    EXPECT_EQ(next(ev), "two\n");
    // The file ends without a newline, yet the line comes back with one; the only sign of the
    // difference is a queued warning.
    EXPECT_EQ(next(ev), "last\n");
    ASSERT_EQ(queued_warning_count(ev), 1);
    EXPECT_EQ(std::string(queued_warning_message(0, ev)), "file \"" + path + "\": incomplete last line");
    EXPECT_EQ(next(ev), "<none>");
    // Reading on at the end returns no line and does not repeat the warning.
    EXPECT_EQ(queued_warning_count(ev), 1);
    close_connection(c, ev);
}

TEST_F(LineInputTest, PushedBackTextComesFirst) {
    scratch_dir dir;
    std::string path = dir.file("plain");
    write_file(path, "from the file\n");
    s_connection *c = open_path_connection(path.c_str(), "file", "r", 1, ev);
    // The pushed text has no final newline, but "cd" still comes out as a line of its own and does
    // not run into the first line of the file.
    push_back_text("ab\ncd", c, 1, 0, ev);
    con_setup_input_record(c, ev);
    EXPECT_EQ(next(ev), "ab\n");
    EXPECT_EQ(next(ev), "cd\n");
    EXPECT_EQ(next(ev), "from the file\n");
    close_connection(c, ev);
}

TEST_F(LineInputTest, FixedWidthFields) {
    const char *lines[] = {"abcde", "abcdefg", "h", "a,b"};
    s_connection *c = create_text_connection_record(lines, 4, ev);
    con_setup_input_record(c, ev);
    // The widths repeat along a line: "abcdefg" is cut into 3, 2 and again up to 3 characters,
    // giving abc, de and fg.
    long widths[] = {3, 2};
    set_scan_widths(widths, 2, ',');
    EXPECT_EQ(next(ev), "abc,de\n");
    EXPECT_EQ(next(ev), "abc,de,fg\n");
    // A field may continue over a line end. The piece fg filled two of three columns, h fills the
    // third and completes the field, so the next one is field 1 and no separator is put in.
    EXPECT_EQ(next(ev), "h\n") << "the field fg goes on from column 3";
    EXPECT_EQ(scanner_state()->width_field, 1);
    hand_frames frames(ev, 1);
    // The last line, "a,b", holds the separator itself. Once separators are inserted it could not
    // be told from a field border, so the reader stops with an error.
    try {
        recovering([&] { s_get_line(ev); });
        ADD_FAILURE() << "no error";
    } catch (const s_restart_exception &) {
    }
    EXPECT_EQ(err.take(), "Problem: scan input contains sep char used by widths feature (specify a "
                          "different sep for widths to use)\n");
    close_connection(c, ev);
}

TEST_F(LineInputTest, LongLinesGrowTheBuffer) {
    std::string long_line(1000, 'q');
    const char *lines[] = {long_line.c_str()};
    s_connection *c = create_text_connection_record(lines, 1, ev);
    con_setup_input_record(c, ev);
    EXPECT_EQ(next(ev), long_line + "\n");
    // The room needed is 1000 letters, the newline and the terminating null.
    EXPECT_GE(scanner_state()->capacity, 1002);
    close_connection(c, ev);
}

TEST_F(LineInputTest, NonBlockingFifoKeepsAHalfLine) {
    scratch_dir dir;
    std::string path = dir.file("fifo");
    // Nothing has made the fifo before, so opening it also creates it; "rw" gives the test both
    // ends, and the 0 makes it non-blocking.
    s_connection *c = open_path_connection(path.c_str(), "fifo", "rw", 0, ev);
    con_setup_input_record(c, ev);
    ok_for_write(c, 1, 0, ev);
    ok_puts("ab", c->write_stream, ev);
    // Without the flush the two bytes could stay in the write buffer, and the reader would find
    // nothing at all.
    ok_flush(c->write_stream, ev);
    ok_for_read(c, 1, 0, ev);
    EXPECT_EQ(next(ev), "<none>");
    s_connection *live = lookup_connection(c, ev);
    // Half a line is not returned; it is kept as push-back text, so the next read finds it ahead
    // of the new bytes and gives "abcd".
    EXPECT_STREQ(get_back_text(live, ev), "ab");
    EXPECT_EQ(live->pending, 3);
    ok_for_write(live, 1, 0, ev);
    ok_puts("cd\n", live->write_stream, ev);
    ok_flush(live->write_stream, ev);
    ok_for_read(live, 1, 0, ev);
    EXPECT_EQ(next(ev), "abcd\n");
    // On a non-blocking fifo a missing newline means that more may come, so there is no warning
    // about an incomplete line.
    EXPECT_EQ(queued_warning_count(ev), 0);
    close_connection(live, ev);
}

TEST_F(LineInputTest, NestedReaderLeavesTheOuterScanIntact) {
    const char *outer_lines[] = {"outer 1", "outer 2"};
    const char *inner_lines[] = {"inner"};
    s_connection *outer = create_text_connection_record(outer_lines, 2, ev);
    s_connection *inner = create_text_connection_record(inner_lines, 1, ev);
    con_setup_input_record(outer, ev);
    EXPECT_EQ(next(ev), "outer 1\n");
    char *saved_buffer = scanner_state()->buffer;
    char *got = con_get_line(inner, 0, ev);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, "inner\n");
    // The outer buffer is compared by address: the nested read must neither free nor replace it,
    // because the outer scan still points into it.
    EXPECT_EQ(scanner_state()->buffer, saved_buffer);
    EXPECT_EQ(next(ev), "outer 2\n");
    close_connection(outer, ev);
    close_connection(inner, ev);
}

TEST_F(LineInputTest, ScanNextLineSkipsBlankLines) {
    const char *lines[] = {"   ", "  x y", ""};
    s_connection *c = create_text_connection_record(lines, 3, ev);
    con_setup_input_record(c, ev);
    // The line of blanks and the two leading blanks are skipped, and the x is consumed: the scan
    // position stands just after it.
    EXPECT_EQ(scan_next_line(0, ev), 'x');
    EXPECT_STREQ(scanner_state()->scan, " y\n");
    // The remaining line is empty, so it is skipped too and the end of the input is reached within
    // this one call.
    EXPECT_EQ(scan_next_line(0, ev), -1);
    EXPECT_TRUE(scanner_state()->end_of_input);
    close_connection(c, ev);
}

TEST_F(LineInputTest, DosStrings) {
    // The text is changed in place, so it has to be a writable array. Every carriage return goes,
    // including those with no newline after them.
    char text[] = "a\rb\r\n\r";
    S_dos_string_to_unix(text);
    EXPECT_STREQ(text, "ab\n");
    S_dos_string_to_unix(nullptr);
}

namespace {
std::string console;
// It hands over at most size bytes and removes them from the front of the text; once the text is
// used up it returns 0, which the reader takes as the end.
long console_hook(S_newio_stream *, char *buffer, long size) {
    long n = static_cast<long>(console.size()) < size ? static_cast<long>(console.size()) : size;
    std::memcpy(buffer, console.data(), static_cast<size_t>(n));
    console.erase(0, static_cast<size_t>(n));
    return n;
}
}  // namespace

TEST_F(LineInputTest, ReadlineEmptyLineIsLikeTheEnd) {
    S_newio_read_fn saved = S_newio_stdin->read_fn;
    S_newio_stdin->read_fn = console_hook;
    console = "\nfull\n";
    char *line = nullptr;
    int status = 0;
    S_readline(&line, &status, nullptr);
    EXPECT_STREQ(line, "");
    // An empty line gives the same status as the end of input, so a caller can't tell them apart
    // by the status.
    EXPECT_EQ(status, -1);
    status = 0;
    S_readline(&line, &status, nullptr);
    EXPECT_STREQ(line, "full");
    EXPECT_EQ(status, 0);
    S_readline(&line, &status, nullptr);
    EXPECT_EQ(status, -1);
    // Reaching the end leaves its mark on the shared standard input, so it is cleared before the
    // real read function returns.
    S_newio_clearerr(S_newio_stdin);
    S_newio_stdin->read_fn = saved;
}
