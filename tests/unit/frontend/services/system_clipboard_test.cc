// The clipboard stand-in: the in-engine clipboard without a display, line
// ends turned into line feeds, and the choice of the system tool.
#include "layer_fixture.h"
#include "frontend/services/system_clipboard.h"
#include "frontend/services/system_queries.h"
#include "saved_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

TEST(ClipboardFrontend, InEngineClipboardWithoutADisplay) {
    saved_env display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(clipboard_uses_system(), 0);
    EXPECT_EQ(S_safecopy_text_to_clip("a\r\nb\rc\n"), CLIP_STATUS_OK);
    char *text = nullptr;
    EXPECT_EQ(S_safecopy_text_from_clip(&text), CLIP_STATUS_OK);
    EXPECT_STREQ(text, "a\nb\nc\n");
    std::free(text);
    clipboard_frontendCleanup();
    text = S_copy_text_from_clip();
    EXPECT_STREQ(text, "");
    std::free(text);
}

TEST(ClipboardFrontend, DisplayWithoutAToolStaysInternal) {
    saved_env display("DISPLAY"), path("PATH"), wayland("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":99", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(clipboard_uses_system(), 0);
    clipboard_force_internal(1);
    EXPECT_EQ(clipboard_uses_system(), 0);
    clipboard_force_internal(0);
}

}  // namespace

namespace {

// Blocks gathered and handed over in formats, read back by the first
// format of a list the clipboard holds.
class ClipboardBlocks : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        kelb_test::LayerTest::SetUp();
        clipboard_force_internal(1);
        clipboard_frontendCleanup();
    }
    void TearDown() override {
        clipboard_frontendCleanup();
        clipboard_force_internal(0);
        kelb_test::LayerTest::TearDown();
    }
    std::string read(std::initializer_list<int> formats, int *status, int *found) {
        std::vector<int> list(formats);
        void *data = reinterpret_cast<void *>(1);
        size_t size = 99;
        *status = CopyFromClipboard(&data, &size, list.data(), static_cast<int>(list.size()), found);
        return data ? std::string(static_cast<const char *>(data), size) : "(none)";
    }
};

TEST_F(ClipboardBlocks, GatheredPiecesGoOverTogether) {
    int status = -1, found = -1;
    EXPECT_EQ(read({CLIP_FORMAT_TEXT}, &status, &found), "(none)");
    EXPECT_EQ(status, CLIP_STATUS_FAILED);

    EXPECT_EQ(CopyToClipboard("one ", 4, CLIP_FORMAT_TEXT, 0), CLIP_STATUS_OK);
    EXPECT_EQ(CopyToClipboard("two ", 4, CLIP_FORMAT_TEXT, CLIP_APPEND), CLIP_STATUS_OK);
    // Nothing is on the clipboard until the hand-over.
    read({CLIP_FORMAT_TEXT}, &status, &found);
    EXPECT_EQ(status, CLIP_STATUS_FAILED);
    EXPECT_EQ(CopyToClipboard("three", 6, CLIP_FORMAT_TEXT, CLIP_APPEND | CLIP_HAND_OVER), CLIP_STATUS_OK);
    EXPECT_EQ(read({7, CLIP_FORMAT_TEXT}, &status, &found), std::string("one two three\0", 14));
    EXPECT_EQ(status, CLIP_STATUS_OK);
    EXPECT_EQ(found, CLIP_FORMAT_TEXT);

    // Without the append flag a pending block starts again; after a
    // hand-over nothing is pending, so an append starts a new block.
    CopyToClipboard("stale", 5, CLIP_FORMAT_TEXT, 0);
    CopyToClipboard("fresh", 6, CLIP_FORMAT_TEXT, CLIP_HAND_OVER);
    EXPECT_EQ(read({CLIP_FORMAT_TEXT}, &status, &found), std::string("fresh\0", 6));
    CopyToClipboard("new", 4, CLIP_FORMAT_TEXT, CLIP_APPEND | CLIP_HAND_OVER);
    EXPECT_EQ(read({CLIP_FORMAT_TEXT}, &status, &found), std::string("new\0", 4));
}

TEST_F(ClipboardBlocks, OtherFormatsReplaceTheTextAndAreFoundByList) {
    int status = -1, found = -1;
    const char bytes[] = {'\x01', '\0', '\x02'};
    CopyToClipboard("text", 5, CLIP_FORMAT_TEXT, CLIP_HAND_OVER);
    EXPECT_EQ(CopyToClipboard(bytes, 3, 49300, CLIP_HAND_OVER), CLIP_STATUS_OK);
    EXPECT_EQ(read({CLIP_FORMAT_TEXT}, &status, &found), "(none)");
    EXPECT_EQ(status, CLIP_STATUS_NO_FORMAT);
    EXPECT_EQ(read({CLIP_FORMAT_TEXT, 49300}, &status, &found), std::string(bytes, 3));
    EXPECT_EQ(found, 49300);
    char *file[1] = {const_cast<char *>("")}, *text[1] = {nullptr}, *message[1] = {nullptr};
    S_read_text_from_clipboard(file, text, message);
    EXPECT_STREQ(message[0], "No text available in Clipboard");
    EXPECT_STREQ(text[0], "");
    // A bitmap is handed over as it is and drops what was pending.
    CopyToClipboard("pending", 7, CLIP_FORMAT_TEXT, 0);
    EXPECT_EQ(CopyToClipboard("BM", 2, CLIP_FORMAT_DIB, CLIP_APPEND | CLIP_HAND_OVER), CLIP_STATUS_OK);
    EXPECT_EQ(read({CLIP_FORMAT_DIB}, &status, &found), "BM");
    CopyToClipboard("more", 4, CLIP_FORMAT_TEXT, CLIP_APPEND | CLIP_HAND_OVER);
    EXPECT_EQ(read({CLIP_FORMAT_TEXT}, &status, &found), std::string("more\0", 5));
    EXPECT_EQ(read({CLIP_FORMAT_DIB}, &status, &found), "(none)");
}

// The clipboard of this platform is read back with line feeds alone.
TEST_F(ClipboardBlocks, TextsAndFilesGetTheirLastLineEnd) {
    int status = -1, found = -1;
    struct {
        const char *text;
        int add_line_end;
        std::string on_clipboard;
    } texts[] = {{"abc", 1, std::string("abc\n\0", 5)},
                 {"a\nb", 0, std::string("a\nb\0", 4)},
                 {"a\nb\n", 1, std::string("a\nb\n\0", 5)},
                 {"", 1, std::string("\n\0", 2)}};
    for (const auto &c : texts) {
        EXPECT_EQ(S_copy_text_to_clip(nullptr, c.text, c.add_line_end), CLIP_STATUS_OK);
        EXPECT_EQ(read({CLIP_FORMAT_TEXT}, &status, &found), c.on_clipboard) << c.text;
    }
    // A file is taken whole and always ends in a line end, also when empty.
    std::string path = testing::TempDir() + "clip_source_" + std::to_string(getpid()) + ".txt";
    for (const std::string &contents : {std::string("x\ny"), std::string()}) {
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
        EXPECT_EQ(S_copy_text_to_clip(path.c_str(), "ignored", 0), CLIP_STATUS_OK);
        EXPECT_EQ(read({CLIP_FORMAT_TEXT}, &status, &found),
                  contents.empty() ? std::string("\n\0", 2) : std::string("x\ny\n\0", 5));
    }
    std::remove(path.c_str());
    EXPECT_EQ(S_copy_text_to_clip(path.c_str(), "ignored", 0), 70);
}

}  // namespace
