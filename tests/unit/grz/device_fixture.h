// The fixture of the graphics library's tests: an engine with the device
// table made (the null device current), every device closed afterwards.
#pragma once

#include "engine_fixture.h"
#include "graphics/bgrp.h"
#include "graphics/device.h"
#include "graphics/graphics_state.h"
#include "grz/device_start.h"
#include "grz/recording_device.h"

#include <string>
#include <vector>

namespace kelb_test {

class DeviceTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        device_init(ev);
    }
    void TearDown() override {
        gr_wrap(ev);
        EngineTest::TearDown();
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
        graphics_st().recorder_log.clear();
    }
    static std::vector<std::string> &log() { return graphics_st().recorder_log; }
};

}  // namespace kelb_test
