// Graphics input and the interactive plots on the recording device, its
// answers read from a script file: brush's scaled data and the cases chosen,
// its character size and error mode back also when the device's answer is
// refused, rdpen's drawing per type and its refusal of a count past n, and
// the reads an n below 1 never makes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../plots/device_fixture.h"
#include "command_args.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/input_commands.h"

namespace {

using namespace kelb_test;

// Fixture whose device answers come from a script file: a test calls answers() first and then the
// command, which takes the answers in the order of the script's lines, one for each read.
class GraphicsInput : public DeviceTest {
  protected:
    // The process id is in the name so that test processes running at once do not write over each
    // other's script.
    std::string path = testing::TempDir() + "kelb_answers_" + std::to_string(getpid());
    void SetUp() override {
        DeviceTest::SetUp();
        open_recorder();
    }
    void TearDown() override {
        // The recorder lets go of the script before the file is removed.
        recorder_drop_answers();
        std::remove(path.c_str());
        DeviceTest::TearDown();
    }
    void answers(const std::string &text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the recorder is given the path.
        std::ofstream(path) << text;
        char *p = path.data();
        S_recorder_answers(&p);
    }
    static int32_t matrix(const std::vector<float> &v, int32_t rows) {
        // The values run down the columns and their number must be a multiple of rows: 15 values
        // in 5 rows make 3 columns.
        const int32_t mode = OLD_S_REAL, cols = static_cast<int32_t>(v.size()) / rows, copy = 1;
        return alcmasr_(&mode, &rows, &cols, v.data(), &copy);
    }
    static int32_t flag(bool on) {
        const int32_t mode = OLD_S_LOGICAL, one = 1, v = on ? 1 : 0;
        return alcvesl_(&mode, &one, &v, &one);
    }
    // The values of component k (from 1) of a result directory.
    template <typename T>
    static std::vector<T> component(int32_t r, int32_t k) {
        const int32_t e = gtenty_(&r, &k);
        // T has to match the mode the component was stored in, since the data words are read as
        // they are: int32_t for brush's cases, float for rdpen's coordinates.
        const T *v = reinterpret_cast<const T *>(item_address(item_address(e)[3]));
        return std::vector<T>(v, v + entry_length(e));
    }
    static int lines_starting(const char *head) {
        int n = 0;
        // rfind from position 0 matches only at the start of the line.
        for (const std::string &l : log()) n += l.rfind(head, 0) == 0;
        return n;
    }
};

TEST_F(GraphicsInput, BrushScalesTheColumnsAndReturnsTheChosenCases) {
    // A count comes first, then the cases: two of them, 2 and 5.
    answers("chosen 2 2 5\n");
    w()[bgrp_word::err] = 0;
    int32_t d = directory("brush", {{"data", matrix({1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 0, 2, 4, 6, 8}, 5)},
                                    {"labex", reals({1.2f})}});
    const float cex = w()[bgrp_word::cex_abs];
    const int32_t r = zbrush_(&d);
    ASSERT_GT(r, 3);
    EXPECT_EQ(component<int32_t>(r, 1), (std::vector<int32_t>{2, 5}));
    ASSERT_EQ(lines_starting("brush "), 1);
    for (const std::string &l : log())
        if (l.rfind("brush ", 0) == 0) {
            // Columns are centred and divided by half their range: 1 to 5 has centre 3 and half
            // range 2, so 1 gives -1 and 2 gives -0.5. The constant column has no range and
            // becomes zeros.
            EXPECT_NE(l.find("data=-1,-0.5,0,0.5,1,0,0,0,0,0,-1,-0.5,0,0.5,1 hist=0 spin=1"), std::string::npos) << l;
            EXPECT_NE(l.find("collab=\"Var 1\",\"Var 2\",\"Var 3\""), std::string::npos) << l;
            // While the device works, the size is labex and the error mode is -1; the checks after
            // the loop want the old 0 back.
            EXPECT_NE(l.find("cex=1.2 err=-1"), std::string::npos) << l;
        }
    EXPECT_FLOAT_EQ(w()[bgrp_word::cex_abs], cex);
    EXPECT_EQ(w()[bgrp_word::err], 0);
}

TEST_F(GraphicsInput, BrushAnswersOutsideTheRowsAreRefusedWithTheSizeBack) {
    // With three rows these are a count above the rows, a negative count, case 0 and case 4.
    const struct {
        const char *answer;
    } cases[] = {{"chosen 4 1 2 3\n"}, {"chosen -1\n"}, {"chosen 1 0\n"}, {"chosen 2 1 4\n"}};
    for (const auto &c : cases) {
        answers(c.answer);
        w()[bgrp_word::err] = -1;
        const float cex = w()[bgrp_word::cex_abs];
        int32_t d = directory("brush", {{"data", matrix({1, 2, 3, 4, 5, 6, 7, 8, 9}, 3)}, {"labex", reals({2})}});
        EXPECT_EQ(zbrush_(&d), 3) << c.answer;
        EXPECT_FLOAT_EQ(w()[bgrp_word::cex_abs], cex) << c.answer;
    }
}

TEST_F(GraphicsInput, SpinWithEqualScaleUsesTheWidestColumnsFactor) {
    int32_t d = directory("spin", {{"x", matrix({1, 2, 3, 10, 20, 30, 5, 5, 5}, 3)}, {"equalscale", flag(true)}});
    EXPECT_EQ(zspin_(&d), 0);
    ASSERT_EQ(lines_starting("spin "), 1);
    for (const std::string &l : log())
        if (l.rfind("spin ", 0) == 0) {
            // The widest half range, 10 from the second column, divides all three: 1 becomes (1 -
            // 2) / 10 = -0.1, while 10 becomes (10 - 20) / 10 = -1.
            EXPECT_NE(l.find("x=-0.1,0,0.1,-1,0,1,0,0,0 collab=\"Var 1\",\"Var 2\",\"Var 3\" type=\"p\""),
                      std::string::npos)
                << l;
        }
}

TEST_F(GraphicsInput, RdpenDrawsEachPointAsItsTypeSays) {
    float usr[4] = {0, 4, 0, 4};
    for (int k = 0; k < 4; k++) w()[bgrp_word::usr + k] = usr[k];
    const struct {
        const char *type;
        // Three points make two joining segments for "l". Type "o" is expected to log two of each
        // kind, not three points, and the unknown type "x" still returns the coordinates but draws
        // nothing.
        int lines, points;
    } cases[] = {{"n", 0, 0}, {"p", 0, 3}, {"l", 2, 0}, {"o", 2, 2}, {"x", 0, 0}};
    for (const auto &c : cases) {
        // Type "n" takes all its points from one answer, a count and then x y pairs. The other
        // types read a point at a time until a count of 0, which here ends the input before n = 5
        // is reached.
        answers(std::string(c.type) == "n" ? "pen 3 1 1 2 2 3 1\n" : "pen 1 1 1\npen 1 2 2\npen 1 3 1\npen 0\n");
        log().clear();
        int32_t d = directory("rdpen", {{"n", reals({5})}, {"type", text(c.type)}});
        const int32_t r = zrdpen_(&d);
        ASSERT_GT(r, 3) << c.type;
        EXPECT_EQ(component<float>(r, 1), (std::vector<float>{1, 2, 3})) << c.type;
        EXPECT_EQ(component<float>(r, 2), (std::vector<float>{1, 2, 1})) << c.type;
        EXPECT_EQ(lines_starting("lines "), c.lines) << c.type;
        EXPECT_EQ(lines_starting("points "), c.points) << c.type;
    }
}

TEST_F(GraphicsInput, RdpenRefusesCountsPastItsMaximumAndAsksNothingBelowOne) {
    // The first answer holds 3 points where n is 2. The second goes to type "p", which reads
    // single points, so a count of 2 is refused although n is 3.
    answers("pen 3 1 1 2 2\npen 2 1 1\n");
    int32_t d = directory("rdpen", {{"n", reals({2})}});
    EXPECT_EQ(zrdpen_(&d), 3);
    d = directory("rdpen", {{"n", reals({3})}, {"type", text("p")}});
    EXPECT_EQ(zrdpen_(&d), 3);
    // Drops the reads logged by the two refused calls, so that the final count covers the calls
    // with n = 0 alone.
    log().clear();
    for (const char *type : {"n", "l"}) {
        d = directory("rdpen", {{"n", reals({0})}, {"type", text(type)}});
        EXPECT_EQ(zrdpen_(&d), 0) << type;
    }
    EXPECT_EQ(lines_starting("read_pen"), 0);
}

}  // namespace
