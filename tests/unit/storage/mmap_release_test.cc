// A file's stream is handed back, not closed, when the file's last map goes:
// storage keeps the stream for the I/O layer, on the layer fixture, where
// nothing above storage is linked to close it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core_support.h"
#include "storage/frames.h"
#include "storage/mmap.h"

namespace {

class MapReleaseTest : public core_test::CoreTest {
  protected:
    void SetUp() override {
        core_test::CoreTest::SetUp();
        char name[] = "/tmp/kelb-map-XXXXXX";
        fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        path = name;
        page = sysconf(_SC_PAGESIZE);
        std::string bytes(static_cast<size_t>(2 * page), 'x');
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        released_map_streams().clear();
    }
    void TearDown() override {
        released_map_streams().clear();
        close_file_maps(fd, ev);
        close(fd);
        unlink(path.c_str());
        core_test::CoreTest::TearDown();
    }
    // A read-only private map of one page of the file at page number at.
    s_mmap *map_page(long at) {
        return alloc_mmap(static_cast<size_t>(page), 1, S_MAP_PRIVATE, stream, fd, at * page, path.c_str(), ev);
    }
    void release(s_mmap *map) {
        no_longer_need_map(map, ev);
        S_ok_free(map, ev);
    }

    // Storage never reads the stream: any distinct address stands for one.
    char stand_in = 0;
    S_newio_stream *stream = reinterpret_cast<S_newio_stream *>(&stand_in);
    int fd = -1;
    long page = 0;
    std::string path;
};

TEST_F(MapReleaseTest, TheLastMapOfAFileHandsItsStreamBack) {
    s_mmap *first = map_page(0), *second = map_page(1);
    release(first);
    EXPECT_TRUE(released_map_streams().empty()) << "a map of the file is still there";
    release(second);
    ASSERT_EQ(released_map_streams().size(), 1u);
    EXPECT_EQ(released_map_streams()[0], stream);
}

TEST_F(MapReleaseTest, ClearingAFrameHandsBackTheStreamsOfItsMaps) {
    enter_frame(3);
    map_page(0);
    map_page(1);
    enter_frame(1);
    clear_alloc(3, ev);
    ASSERT_EQ(released_map_streams().size(), 1u);
    EXPECT_EQ(released_map_streams()[0], stream);
}

TEST_F(MapReleaseTest, ADescriptorClosedElsewhereHandsNothingBack) {
    // The connection that owns the descriptor closes it: its maps are
    // forgotten, and the stream is the connection's to close.
    s_mmap *map = map_page(0);
    close_file_maps(fd, ev);
    no_longer_need_map(map, ev);
    S_ok_free(map, ev);
    EXPECT_TRUE(released_map_streams().empty());
}

}  // namespace
