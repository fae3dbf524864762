// Engine streams: buffering and flush rules, direct large writes, console
// read-ahead with push-back, file-only operations, the length estimate, the
// character utilities and the diagnostic lines of the layers below.
#include "capture.h"

#include "core/core.h"
#include "io/streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

using io_test::capture_stream;

TEST(Streams, PendingBytesFlushAtFiveHundredTwelve) {
    capture_stream c;
    std::string block(511, 'x');
    S_newio_fputs(block.c_str(), c.stream);
    EXPECT_TRUE(c.writes.empty()) << "511 pending bytes stay buffered";
    S_newio_fputc('y', c.stream);
    ASSERT_EQ(c.writes.size(), 1u);
    EXPECT_EQ(c.writes[0], 512);
    EXPECT_EQ(c.text, block + "y");
    EXPECT_EQ(c.stream->bytes, 512);
    EXPECT_EQ(c.stream->column, 512);
}

TEST(Streams, NewlineFlushesUnlessFlushCrIsOff) {
    capture_stream c;
    S_newio_fprintf(c.stream, "%d items\n", 3);
    EXPECT_EQ(c.text, "3 items\n");
    EXPECT_EQ(c.stream->lines, 1);
    EXPECT_EQ(c.stream->column, 0);
    S_newio_set_flush_cr_flag(c.stream, 0);
    EXPECT_EQ(S_newio_get_flush_cr_flag(c.stream), 0);
    S_newio_fputs("held\n", c.stream);
    EXPECT_EQ(c.text, "3 items\n");
    S_newio_fflush(c.stream);
    EXPECT_EQ(c.text, "3 items\nheld\n");
    EXPECT_EQ(S_newio_get_flush_cr_flag(nullptr), 0);
}

TEST(Streams, FormattedTextLongerThanItsEstimateIsWhole) {
    capture_stream c;
    // %.1f of 1e300 is about 300 characters; its estimate is 30.
    int n = S_newio_fprintf(c.stream, "[%.1f]\n", 1e300);
    std::string text = c.take();
    EXPECT_EQ(static_cast<size_t>(n), text.size());
    EXPECT_GT(text.size(), 300u);
    EXPECT_EQ(text.front(), '[');
    EXPECT_EQ(text.substr(text.size() - 2), "]\n");
}

TEST(Streams, LargeWritesBypassTheBuffer) {
    capture_stream c;
    std::string small(512, 's');
    EXPECT_EQ(S_newio_fwrite(small.data(), 1, small.size(), c.stream), small.size());
    ASSERT_EQ(c.writes.size(), 1u) << "512 bytes are copied and flushed at once";
    EXPECT_EQ(c.writes[0], 512);
    EXPECT_EQ(c.stream->base, nullptr);

    S_newio_fputs("ab", c.stream);  // pending bytes go out first
    std::string big(513, 'b');
    EXPECT_EQ(S_newio_fwrite(big.data(), 513, 1, c.stream), 1u);
    ASSERT_EQ(c.writes.size(), 3u);
    EXPECT_EQ(c.writes[1], 2);
    EXPECT_EQ(c.writes[2], 513);
    EXPECT_EQ(c.stream->base, nullptr) << "a lent block is not kept";
    EXPECT_EQ(c.text, small + "ab" + big);
}

TEST(Streams, WriteOverflowIsRefused) {
    capture_stream c;
    char byte = 0;
    EXPECT_EQ(S_newio_fwrite(&byte, static_cast<size_t>(1) << 62, 8, c.stream), 0u);
}

TEST(Streams, FileStreamRoundTripAndFgets) {
    io_test::scratch_dir dir;
    std::string path = dir.file("lines");
    S_newio_stream *out = S_newio_fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    S_newio_fputs("one\ntwo", out);
    EXPECT_EQ(S_newio_fclose(out), 0);

    S_newio_stream *in = S_newio_fopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->flags & S_NEWIO_READ);
    char buf[16];
    EXPECT_EQ(S_newio_fgets(buf, 0, in), nullptr);
    ASSERT_EQ(S_newio_fgets(buf, 1, in), buf);
    EXPECT_STREQ(buf, "");
    ASSERT_NE(S_newio_fgets(buf, sizeof buf, in), nullptr);
    EXPECT_STREQ(buf, "one\n");
    ASSERT_NE(S_newio_fgets(buf, sizeof buf, in), nullptr);
    EXPECT_STREQ(buf, "two");
    EXPECT_EQ(S_newio_fgets(buf, sizeof buf, in), nullptr);
    EXPECT_TRUE(in->flags & S_NEWIO_EOF);
    S_newio_clearerr(in);
    EXPECT_FALSE(in->flags & S_NEWIO_EOF);
    EXPECT_EQ(S_newio_fseek(in, 4, SEEK_SET), 0);
    EXPECT_EQ(S_newio_ftell(in), 4);
    char three[3];
    EXPECT_EQ(S_newio_fread(three, 1, 3, in), 3);
    EXPECT_EQ(std::string(three, 3), "two");
    S_newio_fclose(in);
}

TEST(Streams, CloseReportsBytesThatCouldNotBeWritten) {
    S_newio_stream *full = S_newio_fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    S_newio_fputs("lost", full);
    EXPECT_EQ(S_newio_fclose(full), -1);
}

// A hook that takes only part of the pending bytes has lost the rest.
long take_half(S_newio_stream *, const char *bytes, long n) { return bytes ? n / 2 : 0; }

TEST(Streams, AShortWriteIsAFailedFlush) {
    FILE *sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    S_newio_stream *half = S_newio_open_from_stdio(sink, take_half, nullptr, nullptr);
    S_newio_set_flush_cr_flag(half, 0);
    S_newio_fputs("four", half);
    EXPECT_EQ(S_newio_fflush(half), -1);
    EXPECT_EQ(S_newio_fflush(half), 0) << "nothing pending";
    S_newio_fclose(half);
}

TEST(Streams, FileOperationsNeedAFile) {
    capture_stream c;
    c.stream->flags &= ~S_NEWIO_FILE;
    char buf[4];
    EXPECT_EQ(S_newio_fseek(c.stream, 0, SEEK_SET), -1);
    EXPECT_EQ(S_newio_ftell(c.stream), -1);
    EXPECT_EQ(S_newio_fread(buf, 1, 4, c.stream), -1);
    EXPECT_EQ(S_newio_fileno(c.stream), -1);
    c.stream->flags |= S_NEWIO_FILE;
}

namespace {
std::string console_input;
long fake_console(S_newio_stream *, char *buffer, long size) {
    long n = static_cast<long>(console_input.size()) < size ? static_cast<long>(console_input.size()) : size;
    std::memcpy(buffer, console_input.data(), static_cast<size_t>(n));
    console_input.erase(0, static_cast<size_t>(n));
    return n;
}
}  // namespace

TEST(Streams, ConsoleInputReadsHighBytesAndTakesPushBack) {
    S_newio_stream *in = S_newio_open_from_stdio(stdin, nullptr, nullptr, fake_console);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->flags & S_NEWIO_READ);
    // Pushed back before anything was read: the stream makes a buffer.
    EXPECT_EQ(S_newio_ungetc('q', in), 'q');
    EXPECT_EQ(S_newio_getc(in), 'q');
    console_input = "\xff\n";
    EXPECT_EQ(S_newio_getc(in), 255) << "0xFF is a byte, not the end";
    EXPECT_EQ(S_newio_ungetc(255, in), 255);
    EXPECT_EQ(S_newio_getc(in), 255);
    EXPECT_EQ(S_newio_getc(in), '\n');
    EXPECT_EQ(S_newio_getc(in), -1);
    EXPECT_TRUE(in->flags & S_NEWIO_EOF);
    EXPECT_EQ(in->bytes, 4);
    in->fp = nullptr;  // not ours to close
    S_newio_fclose(in);
}

TEST(Streams, MappingFromStdio) {
    S_newio_initialize();
    capture_stream c;
    EXPECT_EQ(S_newio_map_from_possible_stdio(c.stream), c.stream);
    EXPECT_EQ(S_newio_map_from_possible_stdio(nullptr), nullptr);
    EXPECT_EQ(S_newio_map_from_possible_stdio(stdout), S_newio_stdout);
    EXPECT_EQ(S_newio_map_from_possible_stdio(stderr), S_newio_stderr);
    EXPECT_EQ(S_newio_map_from_possible_stdio(stdin), S_newio_stdin);
}

TEST(Streams, ChunkSizeSwitches) {
    int query = -1;
    int old = s_set_newio_fwrite_buf_size(&query);
    EXPECT_EQ(old, 65536);
    EXPECT_EQ(query, 65536);
    int set = 100;
    EXPECT_EQ(s_set_newio_fread_buf_size(&set), 65536);
    set = 65536;
    EXPECT_EQ(s_set_newio_fread_buf_size(&set), 100);
}

TEST(Streams, ChunkedFileTransfersKeepEveryByte) {
    io_test::scratch_dir dir;
    std::string path = dir.file("big");
    int chunk = 1000, restore = 65536;
    s_set_newio_fwrite_buf_size(&chunk);
    chunk = 1000;
    s_set_newio_fread_buf_size(&chunk);
    std::string data(4500, '\0');
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7);
    S_newio_stream *out = S_newio_fopen(path.c_str(), "wb");
    EXPECT_EQ(S_newio_fwrite(data.data(), 1, data.size(), out), data.size());
    S_newio_fclose(out);
    S_newio_stream *in = S_newio_fopen(path.c_str(), "rb");
    std::string back(4500, '\0');
    EXPECT_EQ(S_newio_fread(back.data(), 9, 500, in), 500);
    EXPECT_EQ(back, data);
    S_newio_fclose(in);
    s_set_newio_fwrite_buf_size(&restore);
    restore = 65536;
    s_set_newio_fread_buf_size(&restore);
}

// Reads count every newline and the bytes after the last one, whatever the
// position of the newlines in the words the count works on.
TEST(Streams, ReadsCountLinesAndColumn) {
    io_test::scratch_dir dir;
    std::string path = dir.file("lines");
    struct {
        std::string data;
        long lines, column;
    } cases[] = {
        {"", 0, 0},
        {"abc", 0, 3},
        {"\n", 1, 0},
        {"1234567\n", 1, 0},
        {"12345678\n9", 1, 1},
        {"\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nxy", 17, 2},
        {std::string("\x8a\x0a\xff\x0b\x09\x0a\x00\x8a\x0a\n", 10), 4, 0},
        {std::string(1000, '\x0b') + "\n" + std::string(21, '\x8a'), 1, 21},
    };
    for (const auto &c : cases) {
        S_newio_stream *out = S_newio_fopen(path.c_str(), "wb");
        S_newio_fwrite(c.data.data(), 1, c.data.size(), out);
        S_newio_fclose(out);
        S_newio_stream *in = S_newio_fopen(path.c_str(), "rb");
        std::string back(c.data.size() + 1, '\0');
        S_newio_fread(back.data(), 1, c.data.size() + 1, in);
        EXPECT_EQ(in->bytes, static_cast<long>(c.data.size()));
        EXPECT_EQ(in->lines, c.lines) << c.data.size();
        EXPECT_EQ(in->column, c.column) << c.data.size();
        S_newio_fclose(in);
    }
    // A binary stream counts the bytes of block and byte reads only.
    std::string newlines(600, '\n');
    S_newio_stream *out = S_newio_fopen(path.c_str(), "wb");
    S_newio_fwrite(newlines.data(), 1, newlines.size(), out);
    S_newio_fclose(out);
    S_newio_stream *in = S_newio_fopen(path.c_str(), "rb");
    S_newio_set_binary(in);
    std::string back(600, '\0');
    EXPECT_EQ(S_newio_fread(back.data(), 1, 500, in), 500);
    EXPECT_EQ(S_newio_getc(in), '\n');
    EXPECT_EQ(in->bytes, 501);
    EXPECT_EQ(in->lines, 0);
    EXPECT_EQ(in->column, 0);
    S_newio_fclose(in);
}

TEST(Streams, LengthEstimates) {
    // Each conversion takes one argument; the estimates are fixed by the rules.
    EXPECT_EQ(S_printflen("%d", 1), 24);
    EXPECT_EQ(S_printflen("%f", 1.0), 35);
    EXPECT_EQ(S_printflen("%10.3f", 1.0), 32);
    EXPECT_EQ(S_printflen("%+d", 1), 25);
    EXPECT_EQ(S_printflen("%30d", 1), 30);
    EXPECT_EQ(S_printflen("ab%c", 'x'), 3);
    EXPECT_EQ(S_printflen("%s!", "hello"), 6);
    EXPECT_EQ(S_printflen("%.2s", "hello"), 2);
    const char *volatile none = nullptr;
    EXPECT_EQ(S_printflen("%s", none), 6);
    EXPECT_EQ(S_printflen("100%%"), 4);
    EXPECT_EQ(S_printflen("%*d", -30, 1), 30);
    EXPECT_EQ(S_printflen("%ld %s", 5L, "xy"), 24 + 1 + 2);
    EXPECT_EQ(S_printflen("%g", 1.0), 35);
    EXPECT_EQ(S_printflen("%.0g", 1.0), 30);
}

TEST(Streams, IsYes) {
    for (const char *yes : {"Y", "t", "1", "ON", "True", "yes"}) EXPECT_EQ(S_isyes(yes), 1) << yes;
    for (const char *no : {"yes please", "0", "", "n", "truer"}) EXPECT_EQ(S_isyes(no), 0) << no;
    EXPECT_EQ(S_isyes(nullptr), 0);
}

TEST(Streams, DumpBuf) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    S_dumpbuf(fds[1], nullptr, "a{b", 3);
    std::string line(200, '\0');
    long n = read(fds[0], line.data(), line.size());
    line.resize(static_cast<size_t>(n));
    EXPECT_EQ(line, "S_dumpbuf: a{7b}b\n");

    std::string bytes(40, ' ');  // 40 blanks: 160 characters over several lines
    S_dumpbuf(fds[1], "L: ", bytes.data(), static_cast<long>(bytes.size()));
    close(fds[1]);
    std::string all(1000, '\0');
    n = read(fds[0], all.data(), all.size());
    all.resize(static_cast<size_t>(n));
    close(fds[0]);
    EXPECT_EQ(all.substr(0, 3), "L: ");
    EXPECT_EQ(all.find("\n"), 3 + 18 * 4u) << "a line ends once it has reached 72 characters";
}

// Two lines that arrive in one read: after the first is taken, the second
// is still read ahead (in the C library's buffer), where a select on the
// descriptor does not see it.
TEST(Streams, ReadAheadCountsTheCLibraryBuffer) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "one\ntwo\n", 8), 8);
    S_newio_stream *s = S_newio_fdopen(fds[0], "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(S_newio_read_ahead(s), 0) << "nothing read yet";
    std::string line;
    for (int c; (c = S_newio_getc(s)) != -1 && c != '\n';) line += static_cast<char>(c);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(S_newio_read_ahead(s), 4);
    S_newio_fclose(s);
    close(fds[1]);
}

// A diagnostic line of the layers below waits until the streams next write
// or flush, whichever stream that is, and then goes to the error stream it
// was made for (the process's for no evaluator) ahead of the new text.
TEST(Streams, DiagnosticLinesKeepTheirPlaceAmongTheOutput) {
    S_newio_initialize();
    capture_stream err, out, process;
    S_newio_stream *saved = S_newio_stderr;
    S_newio_stderr = process.stream;
    evaluator_record ev{};
    ev.stderr_stream = err.stream;

    s_diagnostic(&ev, "table: %d entries\n", 2);
    s_diagnostic(nullptr, "process line\n");
    EXPECT_TRUE(diagnostics_waiting());
    EXPECT_EQ(err.text, "");
    S_newio_fputs("printed\n", out.stream);
    EXPECT_FALSE(diagnostics_waiting());
    EXPECT_EQ(err.take(), "table: 2 entries\n");
    EXPECT_EQ(process.take(), "process line\n");
    EXPECT_EQ(out.take(), "printed\n");

    // Behind text already pending on its own stream, and by a flush alone.
    S_newio_fputs("Problem: ", err.stream);
    s_diagnostic(&ev, "map trace\n");
    S_newio_fflush(err.stream);
    EXPECT_EQ(err.take(), "Problem: map trace\n");
    S_newio_stderr = saved;
}

// A line that no later write carried out is not lost: the process writes it
// to stderr when it exits.  The child starts afresh: a forked one's exit
// would flush the stdio buffers it shares with this process's files.
TEST(StreamsDeathTest, ADiagnosticLineWaitingAtExitIsWritten) {
    std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            S_newio_initialize();
            s_diagnostic(nullptr, "the last map trace\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "the last map trace");
    GTEST_FLAG_SET(death_test_style, style);
}
