// The task readers the I/O layer keeps for the event loop: closing a
// connection for reading drops its reader, an input sink makes the new
// standard input a reader, and the last event gone ends the session; in an
// engine alone (no loop serves them) an input sink leaves them alone; and
// the wait for input on a reader's descriptor.
#include "connection_fixture.h"

#include "core/core.h"
#include "io/connections.h"
#include "io/io_hooks.h"
#include "io/io_state.h"
#include "io/readers.h"
#include "io/sinks.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

using io_test::scratch_dir;

namespace {

class ReadersTest : public io_test::ConnectionTest {
  protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        saved_interactive = ev->interactive;
        io_test::write_file(path, "1\n");
    }
    void TearDown() override {
        set_readers_served(false);
        ev->interactive = saved_interactive;  // a sink for input recomputes it
        ConnectionTest::TearDown();
    }
    s_object *code(int c) {
        s_object *x = alcvec(S_MODE_INT, 1, ev);
        x->value.Long[0] = c;
        return x;
    }
    scratch_dir dir;
    std::string path = dir.file("lines");
    int saved_interactive = 0;
};

TEST_F(ReadersTest, AClosedConnectionLosesItsReader) {
    set_readers_served(true);
    set_reader(nullptr, nullptr, nullptr, nullptr, ev);  // standard input keeps the loop alive
    s_connection *c = open_path_connection(path.c_str(), "file", "r", 1, ev);
    int tag = c->read_tag;
    set_reader(c, nullptr, nullptr, nullptr, ev);
    ASSERT_EQ(reader_count(), 2);
    ASSERT_TRUE(is_task_reader(tag));
    close_connection(c, ev);
    EXPECT_EQ(reader_count(), 1);
    EXPECT_FALSE(is_task_reader(tag));
}

TEST_F(ReadersTest, AnInputSinkBecomesAReaderWhileTheLoopServesThem) {
    for (bool served : {true, false}) {
        set_readers_served(served);
        set_reader(nullptr, nullptr, nullptr, nullptr, ev);
        long before = reader_count();
        s_connection *in = open_path_connection(path.c_str(), "file", "r", 1, ev);
        int tag = in->read_tag;
        s_c_sink(connection_to_object(in, ev), code(SINK_INPUT), ev);
        EXPECT_EQ(reader_count(), before + (served ? 1 : 0)) << served;
        EXPECT_EQ(is_task_reader(tag), served ? 1 : 0) << served;
        s_c_sink(alcvec(S_MODE_LIST, 0, ev), code(SINK_INPUT), ev);  // popped: the reader stays
        EXPECT_EQ(is_task_reader(tag), served ? 1 : 0) << served;
        close_connection(in, ev);
        EXPECT_EQ(reader_count(), before) << served;
        clear_readers();
    }
}

// The child runs in a process of its own (the threadsafe style): a forked
// one would write to the files it shares with this one.
TEST_F(ReadersTest, ClosingTheLastReadersConnectionEndsTheSession) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kelb_test::ending_at_termination([&] {
                set_readers_served(true);
                s_connection *c = open_path_connection(path.c_str(), "file", "r", 1, ev);
                set_reader(c, nullptr, nullptr, nullptr, ev);
                close_connection(c, ev);
            });
            std::_Exit(4);
        },
        testing::ExitedWithCode(1), "Terminating S Session: No more possible events");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace

// The wait for input on one descriptor, with the loop's wait the session
// hands down: input ready, none within the wait, the served reader's first
// read (the loop saw it ready), and a signal that came meanwhile, raised
// for the evaluator when the session's handler acts on signals.
TEST_F(ReadersTest, TheWaitForInputOnADescriptor) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    io_session_facts &s = io_st().session;
    const io_session_facts saved = s;
    const int saved_highest = io_st().highest_fd, saved_acted = S_process.signals_acted_on;
    EXPECT_EQ(io_input_waiting(-1, 1, ev), 1) << "no descriptor: nothing to wait for";
    EXPECT_EQ(io_input_waiting(fds[0], 0, ev), 0) << "nothing written";
    s.current_serving = true;
    s.current_fd = fds[0];
    s.served_once = false;
    EXPECT_EQ(io_input_waiting(fds[0], 0, ev), 1) << "the served reader's first read";
    EXPECT_TRUE(s.served_once);
    EXPECT_EQ(io_input_waiting(fds[0], 0, ev), 0) << "its next read waits";
    ASSERT_EQ(write(fds[1], "x\n", 2), 2);
    EXPECT_EQ(io_input_waiting(fds[0], 1, ev), 1);

    close(fds[1]);
    struct row {
        int acted_on;
        bool raised;
        int pending_after;
    } rows[] = {{1, true, 0}, {0, false, SIGINT}};
    for (const row &r : rows) {
        S_process.signals_acted_on = r.acted_on;
        S_process.pending_signal = SIGINT;
        bool raised = false;
        try {
            io_input_waiting(fds[0], 1, ev);
        } catch (const s_raised_error &e) {
            raised = e.kind == s_raised_error::signal && e.code == SIGINT;
        }
        EXPECT_EQ(raised, r.raised) << r.acted_on;
        EXPECT_EQ(S_process.pending_signal, r.pending_after) << r.acted_on;
    }
    S_process.pending_signal = 0;
    S_process.signal_count = 0;
    S_process.signals_acted_on = saved_acted;
    io_st().highest_fd = saved_highest;
    s = saved;
    close(fds[0]);
}
