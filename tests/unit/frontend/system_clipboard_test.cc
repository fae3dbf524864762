// The clipboard stand-in: the in-engine clipboard without a display, line
// ends turned into line feeds, and the choice of the system tool.
#include "engine_fixture.h"
#include "frontend/system_clipboard.h"
#include "saved_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
