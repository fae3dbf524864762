// The fixture of the graphics library's tests: an engine with the device
// table made (the null device current), every device closed afterwards.
#pragma once

#include "layer_fixture.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kelb_test {

// A string the recorder drew: the text, its position and its adj.
struct drawn_text {
    std::string s;
    float x, y, adj;
};
inline std::vector<drawn_text> drawn_texts() {
    std::vector<drawn_text> out;
    for (const std::string &l : recorder_log()) {
        if (l.rfind("text ", 0) != 0) continue;
        drawn_text d{};
        std::sscanf(l.c_str(), "text x=%f y=%f", &d.x, &d.y);
        std::sscanf(l.c_str() + l.find(" adj=") + 5, "%f", &d.adj);
        const size_t a = l.find("string=\"") + 8;
        d.s = l.substr(a, l.rfind("\" n=") - a);
        out.push_back(d);
    }
    return out;
}

class DeviceTest : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        device_init(ev);
    }
    void TearDown() override {
        gr_wrap(ev);
        LayerTest::TearDown();
    }
    static float *w() { return bgrp(); }
    // Opens an 11 x 8.5 inch recording device keeping its lines, reports
    // silent, the log empty.
    static void open_recorder(bool low = false) {
        float width = 11, height = 8.5f;
        const int32_t keep = 0;
        if (low)
            S_recorder_low(&width, &height, &keep);
        else
            S_recorder(&width, &height, &keep);
        bgrp()[bgrp_word::err] = -1;
        recorder_log().clear();
    }
    static std::vector<std::string> &log() { return recorder_log(); }
};

}  // namespace kelb_test
