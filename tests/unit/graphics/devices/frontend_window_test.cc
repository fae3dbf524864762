// The front end's window device against a recording stand-in for the front
// end, registered as the engine's message handler: the refusal outside the
// graphical client, the block the front end fills at open, the changed
// words before the first drawing and none before the next, the status
// check, checked counts, and the three answers of the axis exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"
#include "io/io.h"

extern "C" void S_zarn_device(void *a, void *b, void *c);

namespace {

using kelb_test::error_of;
using namespace bgrp_word;

// What the stand-in saw and will answer.
struct front_end {
    std::vector<std::pair<int32_t, int32_t>> messages;  // code, count
    std::vector<std::vector<int32_t>> changed;          // word numbers of each 600
    std::map<int32_t, int32_t> status;                  // status to write after a code (once)
    int32_t pen_count = 1;
    int32_t hook_m = -1;                                // -1: leave m as sent
};
front_end *seen = nullptr;

int32_t handler(int32_t code, int32_t count, intptr_t *w) {
    if (code < 600 || code > 626) return 0;
    seen->messages.emplace_back(code, count);
    auto *status = reinterpret_cast<int32_t *>(w[count - 1]);
    if (code == 600) {
        auto *numbers = reinterpret_cast<const int32_t *>(w[1]);
        const int32_t n = *reinterpret_cast<const int32_t *>(w[3]);
        seen->changed.emplace_back(numbers, numbers + n);
    }
    if (code == 601) {
        auto *block = reinterpret_cast<float *>(w[1]);
        block[cell_w] = 8, block[cell_h] = 12, block[dev_x2] = 640, block[dev_y2] = 480;
        block[raster_x] = 1.0f / 96, block[raster_y] = 1.0f / 96, block[dev] = -600, block[0] = 1;
    }
    if (code == 611) *reinterpret_cast<int32_t *>(w[3]) = seen->pen_count;
    if (code == 613 && seen->hook_m >= 0) *reinterpret_cast<int32_t *>(w[5]) = seen->hook_m;
    auto it = seen->status.find(code);
    if (it != seen->status.end()) {
        *status = it->second;
        seen->status.erase(it);
    }
    return 0;
}

class FrontendWindow : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        device_init(ev);
        seen = &fe;
        S_RegisterClientHandlers(handler, nullptr);
        setenv("S_DISPLAY_MODE", "v+gui", 1);
        S_get_mode_envars();  // the modes are read again only when asked
    }
    void TearDown() override {
        gr_wrap(ev);
        S_RegisterClientHandlers(nullptr, nullptr);
        unsetenv("S_DISPLAY_MODE");
        S_get_mode_envars();
        seen = nullptr;
        LayerTest::TearDown();
    }
    void open() {
        int32_t a = 1, b = 2, c = 3;
        S_zarn_device(&a, &b, &c);
    }
    const device_ops &ops() { return current_device()->ops; }
    void lines() {
        float x[2] = {0, 1}, y[2] = {0, 1};
        int32_t n = 2;
        ops().dev_lines(x, y, &n, ev);
    }
    std::vector<int32_t> codes() {
        std::vector<int32_t> c;
        for (auto &m : fe.messages) c.push_back(m.first);
        return c;
    }
    front_end fe;
};

TEST_F(FrontendWindow, OnlyUnderTheGraphicalClient) {
    const device_record *before = current_device();
    setenv("S_DISPLAY_MODE", "console", 1);
    S_get_mode_envars();
    EXPECT_EQ(error_of(ev, [&] { open(); }), "Can only be run from VEXAL graphical client.");
    EXPECT_EQ(current_device(), before);
    EXPECT_TRUE(fe.messages.empty());
}

TEST_F(FrontendWindow, TheBlockFromTheFrontEndThenOnlyTheChangedWords) {
    open();
    ASSERT_EQ(fe.messages.size(), 1u);
    EXPECT_EQ(fe.messages[0], std::make_pair(601, 7));
    EXPECT_EQ(bgrp()[dev_x2], 640);
    EXPECT_EQ(bgrp()[dev], -600);
    // The words the library's defaults changed from the front end's block.
    std::vector<float> block(200, 0);
    block[cell_w] = 8, block[cell_h] = 12, block[dev_x2] = 640, block[dev_y2] = 480;
    block[raster_x] = 1.0f / 96, block[raster_y] = 1.0f / 96, block[dev] = -600, block[0] = 1;
    std::vector<int32_t> expected;
    for (int k = 0; k < 200; k++)
        if (bgrp()[k] != block[static_cast<size_t>(k)]) expected.push_back(k + 1);
    lines();
    lines();
    bgrp()[col] = 3;
    lines();
    EXPECT_EQ(codes(), (std::vector<int32_t>{601, 600, 606, 606, 600, 606}));
    ASSERT_EQ(fe.changed.size(), 2u);
    EXPECT_EQ(fe.changed[0], expected);
    EXPECT_EQ(fe.changed[1], (std::vector<int32_t>{col + 1}));
    EXPECT_EQ(fe.messages[2], std::make_pair(606, 5));
}

TEST_F(FrontendWindow, EachOperationsMessageAndTheStatusCheck) {
    open();
    float x[2] = {0, 1}, y[2] = {0, 1}, adj = 0.5f;
    int32_t n = 2;
    ops().dev_points(x, y, &n, ev);
    ops().dev_polygon(x, y, &n, ev);
    ops().dev_text(x, y, "ab", &n, &adj, ev);
    ops().dev_segments(x, y, x, y, &n, ev);
    ops().dev_eject(ev);
    std::vector<int32_t> c = codes();
    c.erase(std::remove(c.begin(), c.end(), 600), c.end());
    EXPECT_EQ(c, (std::vector<int32_t>{601, 605, 607, 608, 609, 610}));
    fe.status[606] = 1;
    EXPECT_EQ(error_of(ev, [&] { lines(); }), "Plotting interrupted or error (status=1)");
    // The status stays as the front end left it, until it writes another.
    EXPECT_EQ(error_of(ev, [&] { ops().dev_eject(ev); }), "Plotting interrupted or error (status=1)");
    fe.status[610] = 0;
    EXPECT_EQ(error_of(ev, [&] { ops().dev_eject(ev); }), "(no error)");
}

TEST_F(FrontendWindow, CountsTheFrontEndReturnsAreChecked) {
    open();
    float px[3], py[3];
    int32_t got = 0, nmax = 3;
    fe.pen_count = 3;
    ops().dev_read_pen(px, py, &got, &nmax, ev);
    EXPECT_EQ(got, 3);
    fe.pen_count = 4;
    EXPECT_EQ(error_of(ev, [&] { ops().dev_read_pen(px, py, &got, &nmax, ev); }),
              "The front end read 4 points from the pen, more than the 3 asked for");
    EXPECT_EQ(got, 0);
    int32_t code = 1, nv = 1, m = 2;
    float values[1] = {0}, results[2] = {0, 0};
    fe.hook_m = 5;
    EXPECT_EQ(error_of(ev, [&] { ops().dev_hook(&code, values, &nv, results, &m, ev); }),
              "device driver increased m in hook");
    EXPECT_EQ(m, 2);
}

TEST_F(FrontendWindow, TheAxisExchangesThreeAnswers) {
    open();
    int32_t side = 1, n = 0, lablen = 0, c = 0;
    float line = 0;
    struct row {
        int32_t flag_in, answer, flag_out;
    } rows[] = {
        {0, 2, 0},   // the front end leaves the axis to the library
        {0, 0, 1},   // the front end drew it
        {1, 3, 1},   // the end-of-axes notice, answered with 3
        {1, -1, 1},  // the notice, the status left at 3 by the engine
    };
    for (const row &r : rows) {
        if (r.answer >= 0) fe.status[626] = r.answer;
        int32_t flag = r.flag_in;
        EXPECT_EQ(error_of(ev, [&] {
                      ops().dev_axis(&side, &line, &line, nullptr, nullptr, nullptr, &n, &lablen, &c, &flag, ev);
                  }),
                  "(no error)")
            << r.answer;
        EXPECT_EQ(flag, r.flag_out) << r.flag_in << " " << r.answer;
        EXPECT_EQ(fe.messages.back(), std::make_pair(626, 11));
    }
}

}  // namespace
