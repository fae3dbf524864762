// Connections: open modes, opening files, pipes and fifos by class, the
// connection table and its (device, inode) index, push-back text, seeking,
// and closing one direction or both.
#include "connection_fixture.h"

#include "io_layer.h"
#include "io/connections.h"
#include "io/line_input.h"
#include "io/sinks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

using io_test::capture_stream;
using io_test::hand_frames;
using io_test::read_file;
using io_test::scratch_dir;
using io_test::write_file;

namespace {

// Takes connections through opening, finding, reading, writing, seeking and closing, and checks
// the exact wording of refusals. Records come from open_path_connection or
// create_text_connection_record, are found again through the connection table or the inode index,
// and go stale once closed. Calls expected to fail run inside error_of, which supplies the
// evaluation frame that error reporting reads and turns the raised exception into its message.
// Files live in a scratch directory of the test's own.
class ConnectionsTest : public io_test::ConnectionTest {
  protected:
    // The message of the error the call raises ("" when none).
    template <typename F>
    std::string error_of(F f) {
        // One hand-made frame is in place while f runs. Its destructor puts the evaluator's fields
        // back on either way out, so a test can go on using ev after an error.
        hand_frames frames(ev, 1);
        try {
            f();
        } catch (const s_restart_exception &) {
            // The message is copied into the returned string before the frame goes. An error
            // without a message gives "", the same as no error.
            return ev->last_message ? ev->last_message : "";
        }
        return "";
    }
};

std::string line_of(s_connection *c, evaluator_record *ev) {
    char *line = con_get_line(c, 0, ev);
    // A null line, the end of input, becomes a text that compares unequal to any real line in
    // these tests.
    return line ? std::string(line) : std::string("<none>");
}

}  // namespace

TEST_F(ConnectionsTest, ModeStrings) {
    struct row {
        const char *mode;
        int blocking;
        int32_t flags;
    } rows[] = {
        {"rb", 1, 0x8001},  {"r", 1, 0x1},     {"", 1, 0x0},     {"*", 1, 0x103},
        {"a", 1, 0x103},    {"a+", 1, 0x103},  {"r+", 1, 0x103}, {"ra", 1, 0x10b},
        {"rw", 1, 0x303},   {"w", 1, 0x302},   {"w", 0, 0x1102}, {"w+", 1, 0x303},
        {"wb+", 1, 0x8303}, {"wb+", 0, 0x9103}, {"r", 0, 0x1001},
    };
    // Read from the table: 1 is reading, 2 writing, b adds 0x8000 and non-blocking adds 0x1000.
    // Non-blocking also takes 0x200 away from the w modes: 0x302 becomes 0x1102 and 0x8303 becomes
    // 0x9103.
    for (const auto &r : rows) EXPECT_EQ(connection_mode(r.mode, r.blocking, ev), r.flags) << r.mode;
    // The order of the letters counts: "wr" is refused although "rw" is a mode.
    for (const char *bad : {"rwx", "abcd", "x", "wr"})
        EXPECT_EQ(error_of([&] { connection_mode(bad, 1, ev); }),
                  std::string("Undefined connection mode \"") + bad +
                      "\" (should be something like \"r\", \"w\", etc.)");
    EXPECT_STREQ(open_mode_name(3), "read/write");
    EXPECT_STREQ(open_mode_string(2), "w");
}

TEST_F(ConnectionsTest, MissingFileNamesClassModeAndNote) {
    scratch_dir dir;
    std::string path = dir.file("absent");
    // No class is given, yet the message says "file", so that is the class a plain path falls back
    // to.
    EXPECT_EQ(error_of([&] { open_path_connection(path.c_str(), nullptr, "r", 1, ev); }),
              "Couldn't open file \"" + path + "\" for \"r\" (read): No such file or directory");
}

TEST_F(ConnectionsTest, FileReadWriteAndClose) {
    scratch_dir dir;
    std::string path = dir.file("data");
    s_connection *out = open_path_connection(path.c_str(), "file", "w", 1, ev);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(is_open_con(out, CON_WRITE, 0, ev));
    EXPECT_FALSE(is_open_con(out, CON_READ, 0, ev));
    ok_puts("alpha\nbeta\n", out->write_stream, ev);
    ok_flush(out->write_stream, ev);
    // A copy is taken because the record itself must not be used after the close. Looking up the
    // copy then shows that its tags no longer match an open connection.
    s_connection old = *out;
    // The result 1 means the connection is wholly closed; closing one direction of two gives 0.
    EXPECT_EQ(close_connection(out, ev), 1);
    EXPECT_EQ(read_file(path), "alpha\nbeta\n");
    EXPECT_EQ(lookup_connection(&old, ev), nullptr);
    EXPECT_FALSE(is_open_con(&old, CON_WRITE, 0, ev)) << "a closed record's tag is stale";

    s_connection *in = open_path_connection(path.c_str(), "file", "r", 1, ev);
    EXPECT_EQ(line_of(in, ev), "alpha\n");
    EXPECT_EQ(line_of(in, ev), "beta\n");
    EXPECT_EQ(line_of(in, ev), "<none>");
    close_connection(in, ev);
}

TEST_F(ConnectionsTest, SameFileByNameIsTheSameConnection) {
    scratch_dir dir;
    std::string path = dir.file("shared");
    write_file(path, "x\n");
    s_connection *a = open_path_connection(path.c_str(), "file", "r", 1, ev);
    s_connection *b = open_path_connection(path.c_str(), "file", "r", 1, ev);
    // The second open yields the record already open instead of a new one, so a single close ends
    // both a and b.
    EXPECT_EQ(a, b);
    s_file_status status;
    ASSERT_EQ(con_stat_path(path.c_str(), &status), 0);
    // The index goes by device and inode, so the status of the path alone is enough to find the
    // record.
    EXPECT_EQ(inode_lookup(&status, nullptr, ev), a);
    close_connection(a, ev);
    EXPECT_EQ(inode_lookup(&status, nullptr, ev), nullptr);
}

TEST_F(ConnectionsTest, ReopeningWithOtherDirectionsOrTruncationIsRefused) {
    scratch_dir dir;
    std::string path = dir.file("kept");
    write_file(path, "precious\n");
    s_connection *w = open_path_connection(path.c_str(), "file", "w", 1, ev);
    ok_puts("new\n", w->write_stream, ev);
    ok_flush(w->write_stream, ev);
    EXPECT_EQ(error_of([&] { open_path_connection(path.c_str(), "file", "r", 1, ev); }),
              "\"" + path + "\" already opened for \"write only\": use reopen() to change it");
    // Neither the trial open nor the writes so far touched the file: it
    // takes its new contents at the close.
    EXPECT_EQ(read_file(path), "precious\n") << "the trial open does not truncate";
    // Direction agrees this time and only the blocking differs, which is enough for a refusal.
    EXPECT_EQ(error_of([&] { open_path_connection(path.c_str(), "file", "w", 0, ev); }),
              "can't open \"" + path + "\" for non-blocking, file already opened for blocking");
    close_connection(w, ev);
    EXPECT_EQ(read_file(path), "new\n");
    // A file written anew that has no name yet is the open connection too.
    std::string fresh = dir.file("fresh");
    w = open_path_connection(fresh.c_str(), "file", "w", 1, ev);
    EXPECT_EQ(error_of([&] { open_path_connection(fresh.c_str(), "file", "r", 1, ev); }),
              "\"" + fresh + "\" already opened for \"write only\": use reopen() to change it");
    // Opening again with the same mode and blocking is no error and hands back the same record, so
    // one close is still enough.
    EXPECT_EQ(open_path_connection(fresh.c_str(), "file", "w", 1, ev), w);
    close_connection(w, ev);
}

TEST_F(ConnectionsTest, ReadWriteFileKeepsSeparateOffsets) {
    scratch_dir dir;
    std::string path = dir.file("both");
    write_file(path, "line1\nline2\n");
    s_connection *c = open_path_connection(path.c_str(), "file", "r+", 1, ev);
    ASSERT_TRUE(is_open_con(c, CON_BOTH, 0, ev));
    EXPECT_EQ(line_of(c, ev), "line1\n");
    // The direction is switched explicitly before writing, and again before reading. The read
    // offset stays at 6, after "line1\n", while the new line goes to the end of the file at 12.
    ok_for_write(c, 1, 0, ev);
    ok_puts("line3\n", c->write_stream, ev);
    ok_for_read(c, 1, 0, ev);
    EXPECT_EQ(line_of(c, ev), "line2\n") << "reading resumes where it stopped";
    EXPECT_EQ(line_of(c, ev), "line3\n");
    // Three lines of 6 bytes have been read, so the read offset is 18.
    EXPECT_EQ(con_seek(c, 0, SEEK_CUR, 1, ev), 18);

    // Closing only the read side keeps the connection for writing.
    EXPECT_EQ(close_connection_modes(c, CON_READ, ev), 0);
    s_connection *live = lookup_connection(c, ev);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(is_open_con(live, CON_WRITE, 0, ev));
    EXPECT_FALSE(is_open_con(live, CON_READ, 0, ev));
    EXPECT_EQ(close_connection(live, ev), 1);
}

TEST_F(ConnectionsTest, PipesReadAndWriteThroughTheShell) {
    scratch_dir dir;
    std::string target = dir.file("from-pipe");
    std::string command = "cat > '" + target + "'";
    s_connection *w = open_path_connection(command.c_str(), "pipe", "w", 1, ev);
    ok_puts("to the command\n", w->write_stream, ev);
    // The target is read straight after the close, so the close has to wait until the command has
    // finished writing.
    EXPECT_EQ(close_connection(w, ev), 1);
    EXPECT_EQ(read_file(target), "to the command\n");

    // The command writes two lines and then fails with status 3, to show that the output can be
    // read in full and the status is still kept.
    s_connection *r = open_path_connection("printf 'a\\nb\\n'; exit 3", "pipe", "r", 1, ev);
    EXPECT_EQ(con_seek(r, 0, SEEK_CUR, 0, ev), 0) << "a pipe only reports";
    EXPECT_EQ(error_of([&] { con_seek(r, 5, SEEK_SET, 0, ev); }),
              "pipe \"printf 'a\\nb\\n'; exit 3\": seek not meaningful for this class");
    EXPECT_EQ(line_of(r, ev), "a\n");
    EXPECT_EQ(line_of(r, ev), "b\n");
    // The close itself reports success; the command's status is held apart, in the encoded form
    // that the WIFEXITED and WEXITSTATUS macros take to pieces.
    EXPECT_EQ(close_connection(r, ev), 1);
    EXPECT_TRUE(WIFEXITED(connection_last_pipe_status()));
    EXPECT_EQ(WEXITSTATUS(connection_last_pipe_status()), 3) << "the exit status is collected";
}

TEST_F(ConnectionsTest, APipeCannotBeNonBlocking) {
    EXPECT_EQ(error_of([&] { open_path_connection("true", "pipe", "r", 0, ev); }),
              "A pipe can't be non-blocking (consider using a fifo)");
}

TEST_F(ConnectionsTest, PushBackOrderAndHighBytes) {
    const char *none[] = {nullptr};
    // A text connection without lines has nothing of its own to read, so what comes back is
    // push-back text alone.
    s_connection *c = create_text_connection_record(none, 0, ev);
    push_back_text("a", c, 1, 0, ev);
    push_back_text("b", c, 1, 0, ev);
    // The third argument adds a newline; the fourth puts the text in front of what is waiting
    // instead of behind it. So a and b queue up in order and c goes ahead of them.
    push_back_text("c", c, 1, 1, ev);
    EXPECT_STREQ(get_back_text(c, ev), "c\na\nb\n");
    push_back_text("\xff", c, 0, 1, ev);
    // Bytes come back unsigned, since a signed 0xFF would be -1, the value that marks the end of
    // input.
    EXPECT_EQ(get_char(c, ev), 255) << "0xFF is a byte, not the end";
    EXPECT_EQ(get_char(c, ev), 'c');
    unget_char('z', c, ev);
    EXPECT_EQ(get_char(c, ev), 'z');
    // With 'c' and 'z' consumed, "\na\nb\n" is waiting; dropping 3 bytes leaves "b\n".
    pop_back_text(c, 3, ev);  // "\na\n"
    EXPECT_STREQ(get_back_text(c, ev), "b\n");
    // Two bytes are left, so a request to drop 9 must raise an error and not run past the buffer.
    EXPECT_EQ(error_of([&] { pop_back_text(c, 9, ev); }),
              "internal error: connection \"\" doesn't have the 9 bytes asserted in its push-back "
              "text");
    EXPECT_EQ(close_connection(c, ev), 1);
}

TEST_F(ConnectionsTest, PushBackTextGrowsPastItsFirstBuffer) {
    const char *none[] = {nullptr};
    s_connection *c = create_text_connection_record(none, 0, ev);
    std::string expected;
    // Ten pieces of 7 bytes and ninety of 8, newlines included, make 790 bytes, which must stay in
    // order as the buffer grows.
    for (int i = 0; i < 100; i++) {
        std::string piece = "piece" + std::to_string(i);
        push_back_text(piece.c_str(), c, 1, 0, ev);
        expected += piece + "\n";
    }
    EXPECT_EQ(std::string(get_back_text(c, ev)), expected);
    close_connection(c, ev);
}

TEST_F(ConnectionsTest, PushBackIsReadBeforeTheStreamAndThenReleased) {
    scratch_dir dir;
    std::string path = dir.file("after");
    write_file(path, "stream\n");
    s_connection *c = open_path_connection(path.c_str(), "file", "r", 1, ev);
    push_back_text("pushed", c, 1, 0, ev);
    EXPECT_EQ(get_char(c, ev), 'p');
    // "pushed" and its added newline are 7 bytes: 'p' is already read, the loop takes the other 6,
    // and the next byte comes from the file.
    for (int i = 0; i < 6; i++) get_char(c, ev);
    EXPECT_EQ(get_char(c, ev), 's');
    // The push-back buffer is gone once the stream is being read again.
    EXPECT_EQ(lookup_connection(c, ev)->back_buffer, nullptr);
    close_connection(c, ev);
}

TEST_F(ConnectionsTest, TextConnectionsAreForReading) {
    const char *lines[] = {"one", "two"};
    s_connection *c = create_text_connection_record(lines, 2, ev);
    EXPECT_TRUE(is_open_con(c, CON_READ, 0, ev));
    // The lines are given without newlines; the connection adds one to each.
    EXPECT_EQ(line_of(c, ev), "one\n");
    EXPECT_EQ(line_of(c, ev), "two\n");
    EXPECT_EQ(line_of(c, ev), "<none>");
    EXPECT_EQ(close_connection(c, ev), 1);
}

TEST_F(ConnectionsTest, StandardDescriptorsAreNeverClosed) {
    EXPECT_EQ(error_of([&] { ok_close(S_newio_stdout, 0, ev); }), "Can't close standard output");
    EXPECT_EQ(error_of([&] { ok_close(S_newio_stdout, 1, ev); }), "");
}

TEST_F(ConnectionsTest, StandardConnectionsAreRegistered) {
    ASSERT_NE(ev->stdin_connection, nullptr);
    // The lookup must return the very same record, not merely an equal one.
    EXPECT_EQ(lookup_connection(ev->stdout_connection, ev), ev->stdout_connection);
    EXPECT_STREQ(ev->stdout_connection->class_name, "terminal");
    EXPECT_EQ(ev->stdout_connection->error_action, CON_ERR_IGNORE);
    EXPECT_TRUE(is_open_con(ev->stdout_connection, CON_WRITE, 0, ev));
    EXPECT_TRUE(is_open_con(ev->stdin_connection, CON_READ, 0, ev));
}

TEST_F(ConnectionsTest, DescriptorTagsGrowAndForget) {
    // Descriptor 200 need not be open: it serves as an index, and the table has to grow to at
    // least 201 entries to hold it.
    int32_t t1 = new_tag(200, ev);
    EXPECT_EQ(descriptor_tag(200), t1);
    EXPECT_GE(descriptor_tag_table_size(), 201);
    // Without a descriptor the counter still moves on, so tags stay distinct. A forgotten
    // descriptor reads 0, meaning no tag.
    int32_t t2 = new_tag(-1, ev);
    EXPECT_EQ(t2, t1 + 1);
    forget_descriptor(200, ev);
    EXPECT_EQ(descriptor_tag(200), 0);
}

TEST_F(ConnectionsTest, FifoOpenedBothWaysWithoutBlocking) {
    scratch_dir dir;
    std::string path = dir.file("pipe-file");
    // The path does not exist yet, so the open has to create the fifo. Opening both ways without
    // blocking lets one process hold both ends; a blocking open of one end would wait for a
    // partner.
    s_connection *c = open_path_connection(path.c_str(), "fifo", "rw", 0, ev);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(is_open_con(c, CON_BOTH, 0, ev));
    ok_for_write(c, 1, 0, ev);
    ok_puts("through\n", c->write_stream, ev);
    // The text must leave the stream's buffer and reach the fifo before the read, which does not
    // wait for data.
    ok_flush(c->write_stream, ev);
    ok_for_read(c, 1, 0, ev);
    EXPECT_EQ(line_of(c, ev), "through\n");
    EXPECT_EQ(error_of([&] { open_path_connection(dir.path.c_str(), "fifo", "r", 0, ev); }),
              "Path \"" + dir.path + "\" is not a FIFO");
    close_connection(c, ev);
}

TEST_F(ConnectionsTest, RecordsOfAnotherSessionAreStale) {
    // Works on a copy, so the evaluator's real standard output record keeps its session and tags.
    s_connection old = *ev->stdout_connection;
    old.session = connection_session_id() + 1;
    old.class_name = con_intern("file");
    old.read_tag = old.write_tag = 0;
    old.open_flags = CON_WRITE | CON_CREATE;
    // The reporting call gets a copy of its own, so the quiet call further down starts from an
    // untouched record.
    s_connection complain = old;
    EXPECT_EQ(error_of([&] { is_open_con(&complain, 0, 1, ev); }),
              "Stale, open file object \"" + std::string(old.description) +
                  "\": session id (" + std::to_string(old.session) +
                  ") doesn't match current session (use `open' to force re-opening)");
    // Without complaint the stale record is reset on the spot: the session becomes 0, the write
    // flag and stream go, and CON_CREATE stays.
    EXPECT_EQ(is_open_con(&old, 0, 0, ev), 0);
    EXPECT_EQ(old.session, 0);
    EXPECT_EQ(old.open_flags, CON_CREATE);
    EXPECT_EQ(old.write_stream, nullptr);
}

TEST_F(ConnectionsTest, TruncateAndAppendDisagree) {
    scratch_dir dir;
    std::string path = dir.file("mixed");
    s_connection *c = open_path_connection(path.c_str(), "file", "w+", 1, ev);
    // Both modes allow writing, but w+ starts the file anew while a keeps what is there, so the
    // two cannot share one connection.
    EXPECT_EQ(error_of([&] { open_path_connection(path.c_str(), "file", "a", 1, ev); }),
              "can't open \"" + path + "\" for append, file already opened for truncate");
    close_connection(c, ev);
}

TEST_F(ConnectionsTest, DescriptionOfAClosedRecord) {
    s_connection closed = *ev->stdout_connection;
    // Tags, streams, state and flags are cleared together, so that no field of the copy still says
    // it is open.
    closed.read_tag = closed.write_tag = 0;
    closed.read_stream = closed.write_stream = nullptr;
    closed.state = CON_CLOSED;
    closed.open_flags = 0;
    s_object *d = con_describe(&closed, ev);
    ASSERT_EQ(d->length, 1) << "only the description";
    s_object *texts = d->value.tree[0];
    EXPECT_STREQ(texts->name, "Description");
    if (texts->mode == S_MODE_STRUCTURE) texts = texts->value.tree[0];  // names make a structure
    ASSERT_EQ(texts->length, 9);
    EXPECT_STREQ(texts->value.String[1], "terminal");
    EXPECT_STREQ(texts->value.String[4], "Closed");
    EXPECT_STREQ(texts->value.String[7], "Current");
    EXPECT_STREQ(texts->value.String[8], "None");
    s_object *open = con_describe(ev->stdout_connection, ev);
    // The open record has one component more than the closed one, whose list held the description
    // alone.
    EXPECT_EQ(open->length, 2);
}
