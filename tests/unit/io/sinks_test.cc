// Sinks and the error message stream: pushing and popping the three sink
// stacks, output following a sink, the older S_sink stack, echo through
// fifos, and copying formatted error texts into the error buffer.
#include "connection_fixture.h"

#include "io_layer.h"
#include "io/connections.h"
#include "io/io_hooks.h"
#include "io/line_input.h"
#include "io/sinks.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <string>

using io_test::capture_stream;
using io_test::hand_frames;
using io_test::read_file;
using io_test::scratch_dir;

namespace {

class SinksTest : public io_test::ConnectionTest {
  protected:
    SinksTest() : ConnectionTest(1, false) {}
    // Runs f and returns the evaluator's message if it raises an error. An empty result means
    // either no error or no message, so the tests compare with the full expected text.
    template <typename F>
    std::string error_of(F f) {
        hand_frames frames(ev, 1);
        try {
            f();
        } catch (const s_restart_exception &) {
            return ev->last_message ? ev->last_message : "";
        }
        return "";
    }
};

}  // namespace

TEST_F(SinksTest, OutputFollowsAPushedSinkAndComesBack) {
    scratch_dir dir;
    std::string path = dir.file("sunk");
    // The pointer is kept because the push replaces S_newio_stdout itself; the checks below
    // compare against it to see the output leave and come back.
    S_newio_stream *standard = S_newio_stdout;
    s_connection *file = open_path_connection(path.c_str(), "file", "w", 1, ev);
    set_sink(SINK_OUTPUT, file, nullptr, 1, ev);
    int n = 0;
    EXPECT_EQ(S_c_sink_num(&n), 1);
    EXPECT_EQ(sink_pushed_count(SINK_OUTPUT), 1);
    EXPECT_TRUE(any_sink_in_effect(ev));
    EXPECT_NE(S_newio_stdout, standard);
    S_newio_printf("into the sink %d\n", 7);
    s_connection out{};
    // A null connection pops the sink. The record passed as the third argument receives the
    // connection now in effect, which is why its write stream must be the standard one again.
    set_sink(SINK_OUTPUT, nullptr, &out, 0, ev);
    EXPECT_EQ(S_newio_stdout, standard);
    EXPECT_EQ(ev->stdout_connection, ev->stdout_sinks->connection);
    EXPECT_EQ(out.write_stream, standard);
    EXPECT_EQ(S_c_sink_num(&n), 0);
    EXPECT_EQ(read_file(path), "into the sink 7\n");
    EXPECT_FALSE(any_sink_in_effect(ev));
}

TEST_F(SinksTest, PoppingWithoutASinkKeepsTheStandardOutput) {
    s_connection out{};
    // With nothing pushed, the pop still fills the record, with the standard output, and the count
    // stays at 0 instead of going below it.
    set_sink(SINK_OUTPUT, nullptr, &out, 0, ev);
    EXPECT_EQ(out.write_stream, ev->stdout_connection->write_stream);
    int n = -1;
    EXPECT_EQ(S_c_sink_num(&n), 0);
}

TEST_F(SinksTest, ASinkOpenedElsewhereStaysOpenWhenPopped) {
    scratch_dir dir;
    std::string path = dir.file("kept-open");
    s_connection *file = open_path_connection(path.c_str(), "file", "w", 1, ev);
    // The fourth argument is 0 here, and the pop leaves the file open, so this test must close it.
    // The output test above passes 1 and has no close of its own.
    set_sink(SINK_MESSAGE, file, nullptr, 0, ev);
    EXPECT_EQ(ev->stderr_stream, file->write_stream);
    set_sink(SINK_MESSAGE, nullptr, nullptr, 0, ev);
    EXPECT_TRUE(is_open_con(file, CON_WRITE, 0, ev));
    close_connection(file, ev);
}

TEST_F(SinksTest, SinkCodesAreChecked) {
    s_object *code = alcvec(S_MODE_INT, 1, ev);
    code->value.Long[0] = 7;
    s_object *connection = alcvec(S_MODE_LIST, 1, ev);
    // The two entry points check the stream number separately and word the error differently, so
    // both are tried.
    EXPECT_EQ(error_of([&] { s_c_sink(connection, code, ev); }),
              "Code for sink() should be 0, 1, or 2: got 7");
    EXPECT_EQ(error_of([&] { set_sink(5, nullptr, nullptr, 0, ev); }),
              "Valid values for which stream are 0, 1, 2 (input, output, message); got 5");
}

TEST_F(SinksTest, AnInputSinkMustBeReadable) {
    scratch_dir dir;
    std::string path = dir.file("write-only");
    s_connection *file = open_path_connection(path.c_str(), "file", "w", 1, ev);
    EXPECT_EQ(error_of([&] { set_sink(SINK_INPUT, file, nullptr, 0, ev); }),
              "sink connection for input (\"" + path + "\") not open for reading");
    // The refused connection stays open and still belongs to the test.
    close_connection(file, ev);
}

TEST_F(SinksTest, OlderSinkAppendsAndRestores) {
    scratch_dir dir;
    std::string path = dir.file("old-sink");
    io_test::write_file(path, "before\n");
    // This copies the struct, not the pointer, so the old fp is still known even if S_sink changes
    // the stream in place.
    S_newio_stream saved = *S_newio_stdout;
    char *name = path.data();
    int pipe = 0, append = 1;
    // Append is 1, so the line already in the file must survive in front of the new one.
    S_sink(&name, &pipe, &append);
    int n = 0;
    EXPECT_EQ(S_sink_num(&n), 1);
    S_newio_printf("appended\n");
    char empty[] = "";
    char *none = empty;
    // This second call undoes the first: the count falls from 1 to 0 and the standard output has
    // its old fp back.
    S_sink(&none, &pipe, &append);
    EXPECT_EQ(S_sink_num(&n), 0);
    EXPECT_EQ(S_newio_stdout->fp, saved.fp);
    EXPECT_EQ(read_file(path), "before\nappended\n");
}

TEST_F(SinksTest, EchoCopiesOutputToTheEchoConnection) {
    scratch_dir dir;
    std::string path = dir.file("echo");
    s_connection *target = open_path_connection(path.c_str(), "file", "w", 1, ev);
    set_io_work_directory(dir.path.c_str());
    capture_stream screen;
    s_connection *bottom = ev->stdout_sinks->connection;
    S_newio_stream *keep = bottom->write_stream;
    S_newio_stream *standard = S_newio_stdout;
    // The bottom of the output stack is pointed at the captured screen before echo starts, so that
    // the normal output can be checked apart from the echoed copy.
    bottom->write_stream = screen.stream;
    ASSERT_NE(set_echo_record(target, "> ", 0, ev), nullptr);
    EXPECT_EQ(ev->options->echo, 1);
    S_newio_fputs("echoed line\n", ev->stdout_stream);
    // Output has to be flushed before the screen is read. The copy on the echo connection is
    // checked only after echo is off and the target is closed.
    stdout_flush(ev);
    EXPECT_EQ(screen.take(), "echoed line\n");
    set_echo_record(nullptr, nullptr, 1, ev);
    EXPECT_EQ(ev->options->echo, 0);
    // A file opened "w" takes what was written at its close.
    close_connection(target, ev);
    EXPECT_EQ(read_file(path), "echoed line\n");
    // The captured stream dies with this test, so both places that may still point at it get the
    // original stream back.
    bottom->write_stream = keep;
    ev->stdout_stream = keep;
    S_newio_stdout = standard;  // the captured screen goes with this test
    // Echo is cleaned up while the work directory is still set; only then is the directory
    // withdrawn.
    echo_cleanup(ev);
    set_io_work_directory(nullptr);
}

TEST_F(SinksTest, ErrorTextsGoThroughTheMessageStream) {
    error_message_stream_init(ev);
    ASSERT_NE(ev->error_message_stream, nullptr);
    // The long text comes first on purpose: it makes the buffer grow, and any leftover from it
    // would show behind the short text that follows.
    std::string long_text(700, 'L');
    S_newio_fputs(long_text.c_str(), ev->error_message_stream);
    set_error_buf(ev);
    EXPECT_EQ(std::string(ev->error_buf), long_text);
    EXPECT_GT(ev->error_buf_length, long_text.size());  // room for the text and its end
    // The next text starts at the beginning: no tail of the longer one.
    S_newio_fprintf(ev->error_message_stream, "short %d", 1);
    set_error_buf(ev);
    EXPECT_STREQ(ev->error_buf, "short 1");
    S_newio_fputs("again", ev->error_message_stream);
    // No set_error_buf call is needed here: s_get_message itself fetches what was written to the
    // stream, and again no part of the previous text remains.
    EXPECT_STREQ(s_get_message(ev), "again");
}
