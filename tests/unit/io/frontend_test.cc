// Front-end byte I/O and client messages, against a recording test host:
// output in 4096-byte pieces with message 5 after each, stream names, the
// S-callable forms, input message 530 and pointer-sized argument words.
#include "capture.h"

#include "engine_fixture.h"
#include "eval/errors.h"
#include "io/frontend_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The tests call the sending and reading functions with recording_host registered, and that host
// appends one message to host_log per call, so what was sent is judged afterwards from the log.
// The log, the captured descriptor and the canned answer are file-wide because the host is a plain
// function with nowhere else to keep state. SetUp empties the log and the answer before it
// registers the host, and TearDown unregisters it. A stdout_to_file object, while it lives, makes
// the host also note how many bytes have reached the file.
struct message {
    int32_t code;
    std::vector<intptr_t> words;
    long stdout_size;  // bytes in the captured standard output at that moment
};
std::vector<message> host_log;
// A value of -1 means that nothing is captured; messages logged then keep a stdout_size of -1.
int captured_fd = -1;
// Zero makes the host report the number of bytes it copied; any other value is reported in place
// of that count.
int32_t answer_530 = 0;
std::string text_530;

// The words are copied into the log because the caller's array need not outlive the call. A word
// that holds an address is logged as the address only, so the text behind it must still exist when
// a test reads it.
int32_t recording_host(int32_t code, int32_t count, intptr_t *words) {
    message m{code, std::vector<intptr_t>(words, words + count), -1};
    if (captured_fd >= 0) {
        // The size comes from the file itself, so bytes still sitting in the stdio buffer are not
        // counted. That is what lets a test tell whether a flush came before the message.
        struct stat st;
        if (fstat(captured_fd, &st) == 0) m.stdout_size = static_cast<long>(st.st_size);
    }
    host_log.push_back(m);
    // For this code the words are the buffer's address, its room in bytes, the stream name and the
    // address of a 32-bit result. The copy is cut to the room and gets no terminating null.
    if (code == CLIENT_READ_INPUT) {
        char *buffer = reinterpret_cast<char *>(words[0]);
        long size = static_cast<long>(words[1]);
        long n = std::min<long>(size, static_cast<long>(text_530.size()));
        std::memcpy(buffer, text_530.data(), static_cast<size_t>(n));
        *reinterpret_cast<int32_t *>(words[3]) = answer_530 ? answer_530 : static_cast<int32_t>(n);
    }
    return 42;
}

// Standard output redirected into a file for the length of a test.
struct stdout_to_file {
    // The directory must be declared before the path, since members are initialised in declaration
    // order and the path is built from it.
    io_test::scratch_dir dir;
    std::string path = dir.file("stdout");
    int saved;
    stdout_to_file() {
        // Text buffered earlier is pushed out first; otherwise it would land in the capture file
        // and be counted there.
        std::fflush(stdout);
        saved = dup(1);
        int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        dup2(fd, 1);
        close(fd);
        captured_fd = 1;
    }
    ~stdout_to_file() {
        // The flush has to come before descriptor 1 is put back, or the last captured bytes would
        // go to the real output.
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        captured_fd = -1;
    }
};

class FrontEndTest : public kelb_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        host_log.clear();
        answer_530 = 0;
        S_RegisterClientHandlers(recording_host, nullptr);
    }
    void TearDown() override {
        S_RegisterClientHandlers(nullptr, nullptr);
        // The environment belongs to the whole process, so the variables are removed here, where
        // it happens even when an ASSERT has ended the test early.
        unsetenv("S_DISPLAY_MODE");
        unsetenv("S_CONNECT_SELFDOFIRST");
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(FrontEndTest, TenThousandBytesGoOutInThreePieces) {
    std::string bytes(10000, 'o');
    long written;
    {
        // The inner block ends the capture before the checks, so that failure reports go to the
        // real output.
        stdout_to_file capture;
        written = SendOutBytes(bytes.data(), static_cast<long>(bytes.size()), "stdout");
    }
    EXPECT_EQ(written, 10000);
    ASSERT_EQ(host_log.size(), 3u);
    // The sizes are running totals: 4096, then 4096 + 4096 = 8192, then 8192 + 1808 = 10000.
    std::vector<long> sizes;
    for (const auto &m : host_log) {
        EXPECT_EQ(m.code, CLIENT_OUTPUT_BYTES);
        ASSERT_EQ(m.words.size(), 1u);
        EXPECT_EQ(m.words[0], 0) << "normal output";
        sizes.push_back(m.stdout_size);
    }
    EXPECT_EQ(sizes, (std::vector<long>{4096, 8192, 10000})) << "each piece is flushed before its message";
    // An empty send returns 0 and tells the host nothing, so the log stays at three entries.
    EXPECT_EQ(SendOutBytes(bytes.data(), 0, "stdout"), 0);
    EXPECT_EQ(host_log.size(), 3u);
}

TEST_F(FrontEndTest, StreamNamesAndTheErrorWord) {
    for (const char *name : {"error", "Error", "STDERR", "warning"}) EXPECT_TRUE(is_error_stream_name(name)) << name;
    for (const char *name : {"stdout", "message", ""}) EXPECT_FALSE(is_error_stream_name(name)) << name;
    // Four sends give only three log entries, because this one has no bytes.
    SendOutBytes("", 0, "stderr");
    SendOutBytes("e\n", 2, "stderr");
    // From here the word for stderr drops from 1 to 0, until S_CONNECT_SELFDOFIRST is set and
    // brings back 1 although the error report is still in progress.
    set_doing_error_message();
    SendOutBytes("r\n", 2, "stderr");
    setenv("S_CONNECT_SELFDOFIRST", "1", 1);
    SendOutBytes("s\n", 2, "stderr");
    // The flag is taken back before the ASSERT below, which would leave the test at once and carry
    // the flag into the next one.
    unset_doing_error_message();
    ASSERT_EQ(host_log.size(), 3u);
    EXPECT_EQ(host_log[0].words[0], 1);
    EXPECT_EQ(host_log[1].words[0], 0) << "inside an error report";
    EXPECT_EQ(host_log[2].words[0], 1);
}

TEST_F(FrontEndTest, SendOutBytesRecyclesLengthsAndNames) {
    std::string a = "aa", b = "bb", c = "cc";
    char *strings[] = {a.data(), b.data(), c.data()};
    // One length serves all three strings, and the two names alternate: "aa" goes to stdout, "bb"
    // to stderr and "cc" to stdout again. The length 100 is cut to 2 for each string.
    int n = 3, lengths[] = {100}, n_lengths = 1, n_names = 2;
    char out[] = "stdout", err[] = "stderr";
    char *names[] = {out, err};
    {
        stdout_to_file capture;
        // The result 3 equals the number of strings, not the 6 bytes they hold.
        EXPECT_EQ(S_SendOutBytes(strings, &n, lengths, &n_lengths, names, &n_names), 3);
        std::fflush(stdout);
        EXPECT_EQ(io_test::read_file(capture.path), "aacc") << "lengths are clamped to the strings";
    }
    ASSERT_EQ(host_log.size(), 3u);
    EXPECT_EQ(host_log[0].words[0], 0);
    EXPECT_EQ(host_log[1].words[0], 1);
    EXPECT_EQ(host_log[2].words[0], 0);
}

TEST_F(FrontEndTest, ArgumentWordsArePointerSized) {
    char text[] = "x";
    // This value needs more than 32 bits; cut to an int it would come back as 0x56789abc, and the
    // comparison below would fail.
    intptr_t big = static_cast<intptr_t>(0x123456789abcLL);
    EXPECT_EQ(S_SendClientMessageVargs(1050, 6, reinterpret_cast<intptr_t>(text), big,
                                       static_cast<intptr_t>(-1), static_cast<intptr_t>(4),
                                       static_cast<intptr_t>(5), static_cast<intptr_t>(6)),
              42);
    ASSERT_EQ(host_log.size(), 1u);
    EXPECT_EQ(host_log[0].words,
              (std::vector<intptr_t>{reinterpret_cast<intptr_t>(text), big, -1, 4, 5, 6}));
}

TEST_F(FrontEndTest, InputFromAGraphicalFrontEnd) {
    setenv("S_DISPLAY_MODE", "v+gui", 1);
    text_530 = "typed\n";
    char buffer[32];
    EXPECT_EQ(GetInputBytes(buffer, 31, "stdin"), 6);
    // The string is built with an explicit length because the host writes no null after the six
    // bytes.
    EXPECT_EQ(std::string(buffer, 6), "typed\n");
    ASSERT_EQ(host_log.size(), 1u);
    EXPECT_EQ(host_log[0].code, CLIENT_READ_INPUT);
    EXPECT_EQ(host_log[0].words[1], 31);
    EXPECT_STREQ(reinterpret_cast<const char *>(host_log[0].words[2]), "stdin");

    // A negative result from the host is not taken as a length: the read reports a problem on the
    // evaluator's error stream and leaves by the restart exception.
    answer_530 = -1;
    io_test::hand_frames frames(ev, 1);
    io_test::capture_stream err;
    S_newio_stream *keep = ev->stderr_stream;
    ev->stderr_stream = err.stream;
    EXPECT_THROW(recovering([&] { GetInputBytes(buffer, 31, "stdin"); }), s_restart_exception);
    // The stream is put back before err goes out of scope, so the evaluator is not left pointing
    // at a stream that no longer exists.
    ev->stderr_stream = keep;
    EXPECT_EQ(err.take(), "Problem: Unexpected error received during client window message processing.\n");

    // The graphical display mode is still set here, so the 0 comes from the absence of a host and
    // not from a change of mode.
    S_RegisterClientHandlers(nullptr, nullptr);
    EXPECT_EQ(GetInputBytes(buffer, 31, "stdin"), 0) << "without a host, input ends";
}

TEST_F(FrontEndTest, WithoutAHostMessagesReturnZero) {
    S_RegisterClientHandlers(nullptr, nullptr);
    // Zero can be told from an answer of the recording host, which returns 42 for every code.
    EXPECT_EQ(S_SendClientMessageVargs(1000, 0), 0);
    EXPECT_EQ(SNotifyClient(1, 2, 3, 4, 5), 0);
}
