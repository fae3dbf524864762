// Helpers of the storage-core tests: the text of a raised error, a scratch
// allocation frame that is cleared afterwards, and frame objects for the
// evaluation frames when the frame lists are not up.  On the layer fixture
// (CoreTest) or, for the tests of a layer above storage, on that layer's
// fixture (CoreTestOn<...>, its header included first).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "layer_fixture.h"
#include "raised.h"
#include "storage/storage.h"

namespace core_test {

using kelb_test::error_of;
using kelb_test::warning_of;

template <typename Base>
class CoreTestOn : public Base {
  protected:
    using Base::ev;
    void SetUp() override {
        Base::SetUp();
        saved_options = *ev->options;
        saved_frames = ev->Frames;
        saved_frame_obj = ev->cur_frame_obj;
        saved_cur_frame = ev->cur_frame;
        saved_length = ev->Frames ? ev->Frames->length : 0;
        ensure_frames(6);
    }
    void TearDown() override {
        if (ev && blt_in_NULL) {
            *ev->options = saved_options;
            clear_alloc(CONSTANT_FRAME, ev);
            set_alloc(1, ev);
            ev->Frames = saved_frames;
            if (ev->Frames) ev->Frames->length = saved_length;
            ev->cur_frame_obj = saved_frame_obj;
            ev->cur_frame = saved_cur_frame;
        }
        Base::TearDown();
    }

    // Frame objects for frames 1..n: the real frame list when there is one,
    // else a list kept in the constant frame.
    void ensure_frames(long n) {
        if (!ev->Frames) {
            static s_object *fake = nullptr;
            if (!fake) {
                long previous = set_alloc(CONSTANT_FRAME, ev);
                fake = alcvec(S_MODE_LIST, 32, ev);
                for (long i = 0; i < 32; i++) fake->value.tree[i] = alcvec(S_MODE_LIST, 0, ev);
                fake->length = 0;  // frames in use: none until asked for
                set_alloc(previous, ev);
            }
            ev->Frames = fake;
        }
        if (ev->Frames->length < n) ev->Frames->length = static_cast<int32_t>(n);
    }
    s_object *frame_obj(long f) { return get_frame_pointer(f, ev); }
    // Makes f the current evaluation frame and the allocation frame.
    void enter_frame(long f) {
        ev->cur_frame = f;
        ev->cur_frame_obj = frame_obj(f);
        set_alloc(f, ev);
    }

    options_record saved_options{};
    s_object *saved_frames = nullptr, *saved_frame_obj = nullptr;
    long saved_cur_frame = 0;
    int32_t saved_length = 0;
};

using CoreTest = CoreTestOn<kelb_test::LayerTest>;

}  // namespace core_test
