// The fixture of the graphics library's tests: an engine with the device
// table made (the null device current), every device closed afterwards.
#pragma once

#include "engine_fixture.h"
#include "graphics/bgrp.h"
#include "graphics/device.h"
#include "grz/device_start.h"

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
};

}  // namespace kelb_test
