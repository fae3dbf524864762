// Helpers of the structure, frame and class tests on the engine's fixture,
// for the tests of what the evaluator adds: those of structure_objects.h,
// with the evaluation frames opened by the evaluator (new_frame) when its
// frame lists are up.
#pragma once

#include "engine_fixture.h"
#include "eval/errors.h"
#include "eval/eval_frames.h"
#include "structure_objects.h"

namespace structure_test {

class EngineStructureTest : public StructureTestOn<kelb_test::EngineTest> {
  protected:
    // The evaluator's frame lists are up (frames_init has run).
    bool evaluator_frames() const override {
        return ev->Frames && ev->calls && ev->parents && blt_in_empty();
    }
    // Frame 1 as a task's top level and the others opened from it, as calls
    // are; the current frame stays current (frame 1 when none was).
    void open_frames(long n) override {
        long here = ev->cur_frame;
        while (frames_in_use(ev) < n) {
            if (frames_in_use(ev) >= 1) set_frame(1, ev);
            new_frame(blt_in_empty(), S_void, nullptr, ev);
        }
        if (here >= 1 && frame_active(here, ev)) set_frame(here, ev);
        else set_frame(1, ev);
    }
    bool enter_open_frame(long f) override {
        if (f > frames_in_use(ev)) ensure_frames(f);
        if (!frame_active(f, ev)) return false;
        set_frame(f, ev);
        return true;
    }
    void close_open_frames() override {
        for (long f = 1; f <= ev->Frames->length; f++) set_frame_parent(f, 0, ev);
    }
};

}  // namespace structure_test
