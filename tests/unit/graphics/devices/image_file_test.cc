// The image file opened for rescaling: a missing file is the S error naming
// it; an open file is closed, and its buffers given back, when the frame
// that opened it is left, and only once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "../../io/capture.h"
#include "core/core.h"
#include "graphics/devices/devices_state.h"
#include "layer_fixture.h"

extern "C" void open_for_rescale(const char *name, const int32_t *dims);

namespace {

class ImageFile : public kelb_test::LayerTest {};

TEST_F(ImageFile, ClosedWhenItsFrameIsLeft) {
    const int32_t dims[4] = {16, 8, 1, 1};
    EXPECT_EQ(kelb_test::error_of(ev, [&] { open_for_rescale("/no/such/directory/image", dims); }),
              "Can't open /no/such/directory/image to read image");
    EXPECT_EQ(devices_st().image_file, nullptr);

    const std::string path = testing::TempDir() + "kelb_image_file_" +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    std::FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("pixels", f);
    std::fclose(f);
    io_test::hand_frames frames(ev, 1);  // the frame that opens it
    ev->alloc_frame = 1;
    open_for_rescale(path.c_str(), dims);
    ASSERT_NE(devices_st().image_file, nullptr);
    EXPECT_EQ(devices_st().image_rows[1].size(), 16u);
    EXPECT_EQ(devices_st().image_dims[1], 8);
    do_C_stop(ev->alloc_frame, ev);
    EXPECT_EQ(devices_st().image_file, nullptr);
    EXPECT_TRUE(devices_st().image_rows[0].empty());
    do_C_stop(ev->alloc_frame, ev);  // nothing left to run
    std::remove(path.c_str());
}

}  // namespace
