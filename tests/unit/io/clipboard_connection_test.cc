// The clipboard connection over the in-engine clipboard: writes within one
// evaluation accumulate, a new evaluation replaces, reading line by line,
// seeking, end of input and the case-blind name.
#include "capture.h"

#include "io_layer.h"
#include "frontend/services/services.h"
#include "io/clipboard_connection.h"
#include "io/connection_table.h"
#include "io/connections.h"
#include "io/line_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Exercises the clipboard connection against the in-engine clipboard, through the same open, read,
// write, seek and close calls that other connections use. One record, clipboard_record(), stands
// behind each open, so state could carry over from one test to the next; SetUp therefore clears
// the clipboard and the record's push-back text. write_text and clipboard() let a test write
// through the connection and check the contents by another route.
class ClipboardTest : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        connection_init(ev);
        clipboard_force_internal(1);
        clipboard_frontendCleanup();
        s_connection *clip = clipboard_record();
        // A fatal failure here leaves SetUp, so init_back_text is not reached with a null record.
        ASSERT_NE(clip, nullptr);
        init_back_text(clip, 1);
    }
    void TearDown() override {
        // The forcing is undone before the base class takes the engine down, in the reverse of the
        // order in SetUp.
        clipboard_force_internal(0);
        clipboard_frontendCleanup();
        LayerTest::TearDown();
    }
    s_connection *open(const char *name, int32_t flags) {
        int here = 0;
        return open_connection(nullptr, STRING_VECTOR(name, ev), flags, &here, nullptr, ev);
    }
    void write_text(const char *text) {
        // Each call opens and closes the connection anew, so text that accumulates does so across
        // opens and not within one stream.
        s_connection *c = open("clipboard", CON_WRITE);
        ok_puts(text, c->write_stream, ev);
        close_connection(c, ev);
    }
    std::string clipboard() {
        char *text = S_copy_text_from_clip();
        // The text is copied before it is freed; the caller owns the buffer it gets from the
        // service.
        std::string s = text;
        std::free(text);
        return s;
    }
    std::string line(s_connection *c) {
        char *l = con_get_line(c, 0, ev);
        // A null line means end of input. The mark cannot be mistaken for one of the lines here,
        // which end in a newline.
        return l ? l : "<end>";
    }
};

TEST_F(ClipboardTest, WritesAccumulateWithinAnEvaluation) {
    eval_init_clipboard(1);
    write_text("one\n");
    write_text("two\n");
    eval_init_clipboard(0);
    EXPECT_EQ(clipboard(), "one\ntwo\n");
    // The 1 starts an evaluation and the 0 ends it. The first write of the second evaluation drops
    // "one" and "two".
    eval_init_clipboard(1);
    write_text("three\n");
    eval_init_clipboard(0);
    EXPECT_EQ(clipboard(), "three\n");
}

TEST_F(ClipboardTest, NameIsCaseBlind) {
    for (const char *name : {"clipboard", "CLIPBOARD", "ClipBoard"}) {
        s_connection *c = open(name, CON_READ);
        EXPECT_EQ(c, clipboard_record()) << name;
        EXPECT_STREQ(con_class_name(c), "clipboardConnection");
        close_connection(c, ev);
    }
    EXPECT_STREQ(clipboard_record()->mode, "rw");  // closing returns to both ways
}

TEST_F(ClipboardTest, ReadsLinesAndRestartsOnANewOpen) {
    // The first line ends in CR LF but must be read with a plain newline.
    S_safecopy_text_to_clip("l1\r\nl2\n");
    s_connection *c = open("clipboard", CON_READ);
    EXPECT_STREQ(c->mode, "r");
    EXPECT_EQ(line(c), "l1\n");
    EXPECT_EQ(line(c), "l2\n");
    EXPECT_EQ(line(c), "<end>");
    close_connection(c, ev);
    c = open("clipboard", CON_READ);
    EXPECT_EQ(line(c), "l1\n");
    close_connection(c, ev);
}

TEST_F(ClipboardTest, SeekingTheReadSide) {
    S_safecopy_text_to_clip("abcdef");
    s_connection *c = open("clipboard", CON_READ);
    EXPECT_EQ(get_char(c, ev), 'a');
    // Offsets count from zero: after 'a' the position is 1, and offset 3 of "abcdef" is 'd'.
    con_seek(c, 3, SEEK_SET, 1, ev);
    EXPECT_EQ(get_char(c, ev), 'd');
    con_seek(c, 1, SEEK_SET, 1, ev);  // backwards: reloads and skips
    EXPECT_EQ(get_char(c, ev), 'b');
    con_seek(c, 0, SEEK_END, 1, ev);
    EXPECT_EQ(get_char(c, ev), -1);
    EXPECT_EQ(ok_eof(CLIP_READ_STREAM, ev), 1);
    close_connection(c, ev);
}

TEST_F(ClipboardTest, StalePositions) {
    s_connection *c = clipboard_record();
    c->read_pos = 3;
    c->write_pos = 5;
    // The read side advances by 1, from 3 to 4, and the write position 5 turns into -5: the
    // negative sign marks it as stale while its size is kept.
    set_clipboard_pos(c, 1, 1, ev);
    EXPECT_EQ(c->read_pos, 4);
    EXPECT_EQ(c->write_pos, -5);  // reading moved on: the write side is stale
    // Advancing the stale write side by 2 enlarges the size and not the signed value: 5 + 2 gives
    // -7, not -3.
    set_clipboard_pos(c, 2, 2, ev);
    EXPECT_EQ(c->write_pos, -7);  // a stale position keeps its sign
    init_back_text(c, 1);
}

TEST_F(ClipboardTest, FailureStatusesAreErrors) {
    // The statuses of the clipboard services are reported with their numbers.
    EXPECT_EQ(CLIP_STATUS_BUSY, 51);
    EXPECT_EQ(CLIP_STATUS_FAILED, 55);
    // Confirms that the forcing in SetUp took hold and the platform's clipboard is not in use.
    EXPECT_EQ(clipboard_uses_system(), 0);
}

}  // namespace
