// The graphics pipe against the project's stand-in program, which logs every
// message it gets and answers from a script: the start-up block taken as the
// device's words, the first drawing carrying the words the library's
// defaults changed, 80 changed words in two difference messages, each
// message's contents, the menu's accepted and refused choices, checked
// answers, a wrong acknowledgement, and a program that dies reported once
// and reaped at close.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "graphics/devices/devices_state.h"
#include "graphics/devices/graphics_pipe.h"
#include "../../language/language_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

using kelb_test::error_of;
using kelb_test::warning_of;
using namespace bgrp_word;

// On the language tests' fixture for its standard streams: the device's
// messages go to the standard error.
class GraphicsPipe : public language_test::LanguageTest {
  protected:
    void SetUp() override {
        LanguageTest::SetUp();
        device_init(ev);
        const std::string base = testing::TempDir() + "kelb_pipe_" + std::to_string(getpid());
        log_path = base + ".log";
        script_path = base + ".script";
        setenv("GRAPHICS_PIPE_PEER_LOG", log_path.c_str(), 1);
        setenv("GRAPHICS_PIPE_PEER_SCRIPT", script_path.c_str(), 1);
        script("");
    }
    void TearDown() override {
        gr_wrap(ev);
        unsetenv("GRAPHICS_PIPE_PEER_LOG");
        unsetenv("GRAPHICS_PIPE_PEER_SCRIPT");
        std::remove(log_path.c_str());
        std::remove(script_path.c_str());
        LanguageTest::TearDown();
    }
    void script(const std::string &text) { std::ofstream(script_path) << text; }
    void open(std::vector<int32_t> words = {11, 22}) {
        std::string program = KELB_GRAPHICS_PIPE_PEER;
        char *p = program.data();
        auto n = static_cast<int32_t>(words.size());
        int32_t none = 0;
        graphicspipe(&p, words.empty() ? &none : words.data(), &n);
    }
    // The log's lines so far (the program writes each line as it goes).
    std::vector<std::string> log() {
        std::ifstream in(log_path);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    const device_ops &ops() { return current_device()->ops; }
    void lines(std::vector<float> x, std::vector<float> y) {
        auto n = static_cast<int32_t>(x.size());
        ops().dev_lines(x.data(), y.data(), &n, ev);
    }
    long pid() { return devices_st().pipes.empty() ? 0 : devices_st().pipes.back().second.gp_pid; }
    // Closes the current device as dev.off() does.
    void close_device() {
        int32_t which = static_cast<int32_t>(current_device()->dev_number);
        S_shutdown_device(&which);
    }
    std::string log_path, script_path;
};

// The words the program sent at the start, as the stand-in makes them.
std::vector<float> startup_block() {
    std::vector<float> b(200, 0);
    b[19] = 10, b[20] = 16, b[22] = 1000, b[24] = 800, b[25] = 0.5f, b[26] = 0.5f, b[27] = 0.01f, b[28] = 0.01f;
    b[29] = -42, b[30] = 1, b[0] = 1;
    return b;
}

// The word numbers (from 1) a "D" line of the log carries.
std::vector<int> diff_words(const std::string &line) {
    std::vector<int> k;
    std::istringstream in(line.substr(2));
    int count;
    in >> count;
    for (std::string pair; in >> pair;) k.push_back(std::atoi(pair.c_str()));
    return k;
}

TEST_F(GraphicsPipe, StartupBlockThenTheDefaultsChangedThenOnlyTheChanges) {
    open({11, 22, 33});
    ASSERT_NE(pid(), 0);
    const std::vector<float> block = startup_block();
    EXPECT_EQ(bgrp()[dev_x2], 1000);
    EXPECT_EQ(bgrp()[raster_x], 0.01f);
    EXPECT_EQ(bgrp()[dev], -42);
    // Every word of 0-130 the library's defaults set differently from the
    // program's block.
    std::vector<int> expected;
    for (int k = 0; k < 131; k++)
        if (bgrp()[k] != block[k]) expected.push_back(k + 1);
    ASSERT_FALSE(expected.empty());
    lines({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(bgrp()[lpp], 0.25f);  // the answer: the last plotting position
    EXPECT_EQ(bgrp()[lpp + 1], 0.75f);
    lines({7, 8}, {9, 10});
    std::vector<std::string> l = log();
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0], "M 3 11 22 33");
    // The first drawing: those words, in messages of at most 75 pairs.
    size_t i = 1;
    std::vector<int> sent;
    for (; i < l.size() && l[i].rfind("D ", 0) == 0; i++) {
        std::vector<int> k = diff_words(l[i]);
        EXPECT_LE(k.size(), 75u);
        sent.insert(sent.end(), k.begin(), k.end());
    }
    EXPECT_EQ(sent, expected);
    ASSERT_LT(i + 2, l.size());
    EXPECT_EQ(l[i], "L 3 | 1 2 3 | 4 5 6");
    // The answer changed lpp on the engine's side: the next diff sends it
    // back; nothing else changed.
    EXPECT_EQ(diff_words(l[i + 1]), (std::vector<int>{lpp + 1, lpp + 2}));
    EXPECT_EQ(l[i + 2], "L 2 | 7 8 | 9 10");
}

TEST_F(GraphicsPipe, EightyChangedWordsGoInTwoMessages) {
    open();
    lines({0, 1}, {0, 1});
    for (int k = 40; k < 120; k++) bgrp()[k] = 1000.0f + static_cast<float>(k);
    lines({0, 1}, {0, 1});
    std::vector<std::string> l = log();
    std::vector<std::string> diffs;
    size_t i = 1;
    while (i < l.size() && l[i].rfind("D ", 0) == 0) i++;  // the defaults' words
    for (i++; i < l.size(); i++)
        if (l[i].rfind("D ", 0) == 0) diffs.push_back(l[i]);
    ASSERT_EQ(diffs.size(), 2u) << l.size();
    std::vector<int> first = diff_words(diffs[0]), second = diff_words(diffs[1]);
    EXPECT_EQ(first.size(), 75u);
    EXPECT_EQ(diffs[0].substr(0, 6), "D 150 ");
    EXPECT_EQ(first.size() + second.size(), 82u);  // the 80, and lpp sent back
    EXPECT_EQ(diffs[1].substr(0, 5), "D 14 ");
}

TEST_F(GraphicsPipe, EachMessageAsTheProgramReadsIt) {
    script("pen 2\n");
    open({});
    std::vector<float> x0 = {1, 2}, y0 = {3, 4}, x1 = {5, 6}, y1 = {7, 8};
    int32_t two = 2, zero = 0;
    ops().dev_segments(x0.data(), y0.data(), x1.data(), y1.data(), &two, ev);
    ops().dev_points(x0.data(), y0.data(), &two, ev);
    ops().dev_polygon(x0.data(), y0.data(), &two, ev);
    float tx = 0.5f, ty = 0.25f, adj = 1;
    ops().dev_text(&tx, &ty, "a\"b", &zero, &adj, ev);  // no bytes: still sent
    int32_t three = 3;
    ops().dev_text(&tx, &ty, "a\"b", &three, &adj, ev);
    EXPECT_EQ(bgrp()[ncp], 0.5f);
    ops().dev_refresh(ev);
    ops().dev_set_mode("r", ev);
    float px[4], py[4];
    int32_t got = 0, nmax = 4;
    ops().dev_read_pen(px, py, &got, &nmax, ev);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(px[1], 2);
    EXPECT_EQ(py[0], 3);
    int32_t code = 7, nv = 2, nr = 3;
    float values[2] = {1.5f, 2.5f}, results[3] = {0, 0, 0};
    ops().dev_hook(&code, values, &nv, results, &nr, ev);
    // The program's x and y both come back.
    EXPECT_EQ(nv, 2);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 11);
    EXPECT_EQ(nr, 3);
    EXPECT_EQ(results[2], 22);
    ops().dev_save("width=8", &zero, ev);
    ops().dev_eject(ev);
    std::vector<std::string> l = log(), kept;
    for (const std::string &line : l)
        if (line.rfind("D ", 0) != 0) kept.push_back(line);
    const std::vector<std::string> want = {
        "M 0",
        "S 2 | 1 2 | 3 4 | 5 6 | 7 8",
        "P 2 | 1 2 | 3 4",
        "G 2 | 1 2 | 3 4",
        "T 0 0.5 0.25 1 \"\"",
        "T 3 0.5 0.25 1 \"a\"b\"",
        "d",
        "m r",
        "Q 4",
        "h 7 2 1.5 2.5 | 3 0 0 0",
        "s width=8",
        "E",
    };
    EXPECT_EQ(kept, want);
}

TEST_F(GraphicsPipe, AnswersAreCheckedBeforeTheyAreStored) {
    script("pen 5\nhook 3 1\n");
    open();
    float px[2], py[2];
    int32_t got = 0, nmax = 2;
    EXPECT_EQ(error_of(ev, [&] { ops().dev_read_pen(px, py, &got, &nmax, ev); }),
              "graphicspipe: the program read 5 points from the pen (Q), more than the 2 asked for");
    EXPECT_EQ(got, 0);
    int32_t code = 1, nv = 2, nr = 1;
    float values[2] = {0, 0}, results[1] = {0};
    EXPECT_EQ(error_of(ev, [&] { ops().dev_hook(&code, values, &nv, results, &nr, ev); }),
              "device driver increased n in hook");
    EXPECT_EQ(nv, 2);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(results[0], 0);
    std::vector<float> x = {0, 1}, y = {0, 1}, z = {1, 2};
    int32_t nx = 2, ny = 2, nz = 2;
    float lo = 0, hi = 1, blank = -1;
    EXPECT_EQ(error_of(ev, [&] { ops().dev_image(x.data(), y.data(), z.data(), &nx, &ny, &nz, &lo, &hi, &blank, ev); }),
              "zimagz: bad dimensions");
}

// The hook's answer shortens the lists it is given, the values as well as
// the results; an answer refused leaves the pipe in step for the next one.
TEST_F(GraphicsPipe, TheHookAnswerReplacesValuesAndResults) {
    script("hook 1 2\nhook 0 5\n");
    open();
    const struct {
        int32_t nv, nr;                    // what the program answers
        std::vector<float> values, results;  // the lists afterwards
        const char *error;
    } cases[] = {
        {1, 2, {10, 2, 3}, {20, 21, 0}, "(no error)"},
        {0, 3, {1, 2, 3}, {0, 0, 0}, "device driver increased m in hook"},  // m left as sent
        {3, 3, {10, 11, 12}, {20, 21, 22}, "(no error)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nv);
        int32_t code = 4, nv = 3, nr = 3;
        float values[3] = {1, 2, 3}, results[3] = {0, 0, 0};
        EXPECT_EQ(error_of(ev, [&] { ops().dev_hook(&code, values, &nv, results, &nr, ev); }), c.error);
        EXPECT_EQ(nv, c.nv);
        EXPECT_EQ(std::vector<float>(values, values + 3), c.values);
        EXPECT_EQ(std::vector<float>(results, results + 3), c.results);
        EXPECT_EQ(nr, c.nr);
    }
}

TEST_F(GraphicsPipe, ABadStartupBlockIsRefusedAndTheProgramReaped) {
    const long before = static_cast<long>(devices_st().pipes.size());
    const device_record *current = current_device();
    for (const char *s : {"word 27 0\n", "word 22 0\n", "word 20 -1\n"}) {
        script(s);
        EXPECT_NE(error_of(ev, [&] { open(); }).find("graphicspipe: the program's start-up block (M) has unusable"),
                  std::string::npos)
            << s;
        EXPECT_EQ(current_device(), current);
        EXPECT_EQ(static_cast<long>(devices_st().pipes.size()), before);
    }
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left, not even a zombie
    EXPECT_EQ(errno, ECHILD);
    script("die M\n");
    EXPECT_EQ(error_of(ev, [&] { open(); }), "zparmz : Device not active");
    std::string missing = testing::TempDir() + "no_such_graphics_program";
    char *p = missing.data();
    int32_t none = 0, n = 0;
    EXPECT_EQ(error_of(ev, [&] { graphicspipe(&p, &none, &n); }),
              "Cannot execute graphics program '" + missing + "' -- it does not exist or is not executable");
}

TEST_F(GraphicsPipe, TheMenuAcceptsChoicesUpToOneMoreThanItsItems) {
    script("menu 4 4\nmenu 4 5\nmenu 8 0\n");
    open();
    s_object *args = alcvec(S_MODE_LIST, 3, ev);
    s_object *items = alcvec(S_MODE_CHAR, 3, ev);
    items->value.String[0] = c_s_cpy("red", ev);
    items->value.String[1] = c_s_cpy("green", ev);
    items->value.String[2] = c_s_cpy("blue", ev);
    s_object *title = alcvec(S_MODE_CHAR, 1, ev);
    title->value.String[0] = c_s_cpy("Colours", ev);
    args->value.tree[0] = items;
    args->value.tree[1] = alcvec(S_MODE_LGL, 1, ev);
    args->value.tree[2] = title;
    s_object *choice = ops().dev_menu(nullptr, args, ev);
    EXPECT_EQ(choice->value.Long[0], 4);
    std::string warned;
    warned = warning_of(ev, [&] { choice = ops().dev_menu(nullptr, args, ev); });
    EXPECT_EQ(warned, "Failure 4 in graphics pipe menu");
    warned = warning_of(ev, [&] { choice = ops().dev_menu(nullptr, args, ev); });
    EXPECT_EQ(warned, "Failure 2 in graphics pipe menu");
    bool found = false;
    for (const std::string &line : log())
        found = found || line == "zm 4 23 \"Colours\" \"red\" \"green\" \"blue\"";
    EXPECT_TRUE(found);
}

TEST_F(GraphicsPipe, AWrongAcknowledgementPrintsTheMismatchAndAborts) {
    script("ack L Z\n");
    open();
    testing::internal::CaptureStderr();
    std::string error = error_of(ev, [&] { lines({0, 1}, {0, 1}); });
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Mismatch: wanted 'L', got 'Z' (you should shut down this graphics device)"),
              std::string::npos)
        << printed;
    EXPECT_NE(error, "(no error)");
    // The answer after the wrong byte is still in the pipe: the close meets
    // it, and ends the program all the same.
    testing::internal::CaptureStderr();
    error_of(ev, [&] { close_device(); });
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(devices_st().pipes.empty());
}

TEST_F(GraphicsPipe, ADeadProgramIsReportedOnceAndReapedAtClose) {
    script("die L\n");
    open();
    const long child = pid();
    ASSERT_NE(child, 0);
    EXPECT_EQ(error_of(ev, [&] { lines({0, 1}, {0, 1}); }), "Current graphics device died: remove it with dev.off()");
    EXPECT_EQ(error_of(ev, [&] { lines({0, 1}, {0, 1}); }), "(no error)");
    EXPECT_EQ(error_of(ev, [&] { close_device(); }), "(no error)");
    EXPECT_TRUE(devices_st().pipes.empty());
    errno = 0;
    EXPECT_EQ(waitpid(static_cast<pid_t>(child), nullptr, WNOHANG), -1);  // reaped already
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(GraphicsPipe, ACleanCloseSaysGoodbyeAndTheExtensionsNeedAPipe) {
    open();
    int32_t v = 3;
    char op[] = "opc";
    char *opcode = op;
    S_send_ps_opcode(&opcode);
    close_device();
    std::vector<std::string> kept;
    for (const std::string &line : log())
        if (line.rfind("D ", 0) != 0 && line != "EOF") kept.push_back(line);
    EXPECT_EQ(kept, (std::vector<std::string>{"M 2 11 22", "zp opc", "W", "X"}));
    EXPECT_TRUE(devices_st().pipes.empty());
    EXPECT_EQ(error_of(ev, [&] { S_send_ps_int(&v, &opcode); }),
              "S_send_ps_int: the current graphics device is not a graphics pipe");
}

TEST_F(GraphicsPipe, BrushAndSpinSendTheirLabelsAndTheChoiceIsChecked) {
    script("chosen 2\nchosen 3\n");
    open();
    float data[4] = {1, 2, 3, 4};
    int32_t rows = 2, columns = 2, hist = 0, spin = 1, chosen[2] = {0, 0}, count = 0, highlight[2] = {0, 1};
    // Positions into one buffer each: the labels need not start at 0.
    char col_text[] = "xx\0yy", row_text[] = "r1\0r22";
    int32_t col_at[2] = {10, 13}, row_at[2] = {4, 7};
    void *args[12] = {data,   &rows,  &columns, &hist,     &spin,  col_at,
                      col_text, row_at, row_text, highlight, chosen, &count};
    ops().dev_brush(args, ev);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(chosen[1], 2);
    EXPECT_EQ(error_of(ev, [&] { ops().dev_brush(args, ev); }),
              "graphicspipe: the program chose 3 rows of a brush of 2 (b)");
    EXPECT_EQ(count, 0);
    char type = 'p';
    void *spin_args[7] = {data, &rows, &columns, col_at, col_text, &type, highlight};
    ops().dev_spin(spin_args, ev);
    std::vector<std::string> kept;
    for (const std::string &line : log())
        if (line.rfind("D ", 0) != 0) kept.push_back(line);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[1], "b 2 2 1 2 3 4 | 0 1 | 6 \"xx\" \"yy\" | 7 \"r1\" \"r22\" | 0 1");
    EXPECT_EQ(kept[3], "r 2 2 1 2 3 4 | 6 \"xx\" \"yy\" | p | 0 1");
}

}  // namespace
