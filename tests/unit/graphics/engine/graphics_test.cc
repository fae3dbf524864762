// The device engine seen from compiled code: the device table with its
// numbers, switches and shutdowns, the null device, the guarded calls and
// the interrupt hook, and display lists recorded, replayed and copied
// between pages.  The recording driver of the tests (recording_driver.h)
// keeps its log in the graphics state; expected numbers are worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../../ffi/rtl_support.h"
#include "layer_fixture.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/engine/display_list.h"
#include "graphics/engine/graphics_state.h"
#include "graphics/engine/primitives.h"
#include "recording_driver.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;
using kelb_test::warning_of;
using namespace bgrp_word;

// Gives the tests a fresh device table and an empty log, then exercises the engine through its
// compiled entry points. Calls act on the current device. The recording driver writes a line for
// what reaches it, and the tests compare those lines, the parameter words behind bgrp() and the
// entries of the current display list. The log lives in the shared graphics state, so a test
// clears it just before the calls it wants to see. TearDown closes the devices and resets the
// in-call flag before the base fixture goes down, so that an error left inside a guarded call does
// not reach the next test.
class Graphics : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        engine_test::start_device_table(ev);
        log().clear();
    }
    void TearDown() override {
        gr_wrap(ev);
        graphics_st().in_device_call = 0;
        LayerTest::TearDown();
    }
    static std::vector<std::string> &log() { return graphics_st().recorder_log; }
    // A recording device of w x h inches (its lines kept in the log); its number.
    int open(float w = 11, float h = 8.5f) { return engine_test::open_recording(w, h, false, ev); }
    static int32_t cur() {
        int32_t n = 0;
        S_current_device(&n);
        return n;
    }
    // Needs a current device that has a display list: the pointer is followed unchecked, so after
    // S_inhibit_displaylist a test must look at dev_display_list itself.
    static std::vector<int> types() {
        std::vector<int> t;
        for (const display_list_entry &e : current_device()->dev_display_list->entries) t.push_back(e.type);
        return t;
    }
};

TEST_F(Graphics, NumbersAreReusedAndEverUsedCountsEveryOpen) {
    EXPECT_EQ(open(), 2);
    EXPECT_EQ(open(), 3);
    EXPECT_EQ(open(), 4);
    int32_t three = 3;
    S_shutdown_device(&three);
    EXPECT_EQ(cur(), 4);  // not the current one: the current stays
    // The lowest free number is handed out again: 3 was just closed, so the new device takes it
    // rather than 5.
    EXPECT_EQ(open(), 3);
    // The null device counts as one and the four opens add four, although number 3 served twice.
    EXPECT_EQ(devices_ever_used(), 5);
    rtl_test::captured_output out;
    S_device_status();
    // The listing runs to the ever-used count, not to the highest number opened. Slot 5 never held
    // a device, yet it is listed as shutdown.
    EXPECT_EQ(out.take_out(),
              "Status of devices (10 allocated, 5 ever used):\n"
              " 1 (which= 1): active\n 2 (which= 2): active\n 3 (which= 3): active\n"
              " 4 (which= 4): active\n 5 : shutdown\n");
}

TEST_F(Graphics, NextAndPreviousSkipTheNullDevice) {
    int32_t w = 0;
    // With no device but the null one, both directions answer 1.
    S_next_device(&w);
    EXPECT_EQ(w, 1);
    w = 1;
    S_prev_device(&w);
    EXPECT_EQ(w, 1);
    for (int i = 0; i < 4; i++) open();
    // Opens gave 2 to 5, so 2 and 5 stay live with a gap between them.
    for (int32_t n : {3, 4}) S_shutdown_device(&n);
    // Stepping wraps round the ends and passes over 1: next of 5 is 2 and previous of 2 is 5. A
    // closed number is a valid start, so next of 3 is 5. Starting from 0 gives 1 even though real
    // devices are open.
    struct {
        void (*fn)(int32_t *);
        int32_t from, expected;
    } cases[] = {{S_next_device, 5, 2}, {S_next_device, 2, 5}, {S_prev_device, 2, 5},
                 {S_prev_device, 5, 2}, {S_next_device, 0, 1}, {S_next_device, 3, 5}};
    for (auto &c : cases) {
        // The functions write their answer over the argument, so each case works on a copy and the
        // failure message can still show the start.
        int32_t v = c.from;
        c.fn(&v);
        EXPECT_EQ(v, c.expected) << c.from;
    }
}

TEST_F(Graphics, TheTableGrowsPastTenAndRepeatedOpensDoNotGrowIt) {
    // The null device holds one of the ten slots, so the tenth open needs number 11 and makes the
    // table grow to 20.
    for (int i = 2; i <= 11; i++) EXPECT_EQ(open(), i);
    EXPECT_EQ(devices_allocated(), 20);
    gr_wrap(ev);
    EXPECT_EQ(cur(), 1);
    // Starting the table again sets the size and the ever-used count back, which the exact figures
    // after the loop rely on.
    engine_test::start_device_table(ev);
    // A hundred thousand opens and closes reuse number 2 and never grow the table.
    for (int i = 0; i < 100000; i++) {
        engine_test::open_recording(11, 8.5f, true, ev);
        int32_t two = 2;
        S_shutdown_device(&two);
    }
    // One for the null device and one for each of the 100000 opens; the count rises on reuse while
    // the table stays at ten slots.
    EXPECT_EQ(devices_ever_used(), 100001);
    EXPECT_EQ(devices_allocated(), 10);
    EXPECT_EQ(open(), 2);
}

TEST_F(Graphics, SwitchingAwayAndBackRestoresEveryWord) {
    int a = open(), b = open(5, 5);
    set_device(a, ev);
    float *w = bgrp();
    // Every word gets a different value that a float holds exactly, so a word lost or swapped in
    // the switch shows up in an exact comparison.
    for (int i = 0; i < count; i++) w[i] = static_cast<float>(i) * 1.5f + 0.25f;
    // A copy is needed because bgrp() shows the words of whichever device is current, and the next
    // switch replaces them.
    std::vector<float> before(w, w + count);
    set_device(b, ev);
    // The page of b is 5 inches wide at 300 rasters per inch, so its right edge is 1500.
    EXPECT_EQ(bgrp()[dev_x2], 1500);
    log().clear();
    set_device(b, ev);  // already current: no activate calls
    EXPECT_TRUE(log().empty());
    set_device(a, ev);
    EXPECT_EQ(std::vector<float>(bgrp(), bgrp() + count), before);
    // The old device is told it is off before the new one is told it is on; a is number 2 and b is
    // number 3.
    EXPECT_EQ(log(), (std::vector<std::string>{"activate on=0 number=3", "activate on=1 number=2"}));
    EXPECT_EQ(warning_of(ev, [&] { set_device(9, ev); }), "set_device : no such device");
    // The answer is the number that was current before the call. Zero asks without switching, as
    // the next call, which again answers a, confirms; it also shows that the refused switch to 9
    // left a current.
    EXPECT_EQ(S_swap_device(0), a);
    EXPECT_EQ(S_swap_device(b), a);
    EXPECT_EQ(warning_of(ev, [&] { S_swap_device(7); }), "S_swap_device : no such device");
}

TEST_F(Graphics, ShutdownsAndTheirWarnings) {
    int32_t one = 1, seven = 7;
    // Number 1 is the null device, which cannot be shut down by number.
    EXPECT_EQ(warning_of(ev, [&] { S_shutdown_device(&one); }), "Device 1 does not exist");
    open();
    open();
    int32_t three = 3;
    S_shutdown_device(&three);
    EXPECT_EQ(cur(), 2);  // the current one went: the next is current
    int32_t two = 2;
    S_shutdown_device(&two);
    EXPECT_EQ(cur(), 1);
    open();
    open();
    int32_t w = 7;
    EXPECT_EQ(warning_of(ev, [&] { S_set_device(&w); }), "No such device, setting device to next device");
    S_set_device(&seven);  // warnings printed, not raised: goes on to the next device
    // The search from 7 finds nothing above it and wraps to 2, passing over the null device; 3 had
    // been current.
    EXPECT_EQ(cur(), 2);
    // A nonzero number asks for that very slot, and 9 is refused here; other tests pass 0 and read
    // the number given from the record.
    EXPECT_EQ(error_of(ev, [&] { new_device(&engine_test::recording_driver(), 9, ev); }), "Invalid device number 9");
}

TEST_F(Graphics, AFailedOpenLeavesNoLiveDevice) {
    int before = open();
    // A mark in the words of the first device, to show that they come back when the second open
    // fails.
    bgrp()[col] = 5;
    EXPECT_EQ(error_of(ev, [&] { engine_test::open_recording(0, 5, false, ev); }),
              "The recording device needs a page of positive width and height");
    EXPECT_EQ(cur(), before);
    EXPECT_EQ(bgrp()[col], 5);
    EXPECT_FALSE(device_exists(3));
    // The failed open gave its number back, so the next device gets 3 and not 4.
    EXPECT_EQ(open(), 3);
}

TEST_F(Graphics, TheNullDeviceRefusesToDraw) {
    const float x[] = {0, 1};
    const int32_t n = 2;
    // Drawing, flushing and setting parameters are refused at different points, and each has its
    // own message.
    EXPECT_EQ(error_of(ev, [&] { zlinsz_(x, x, &n); }), "Graphics attempted before device specified");
    EXPECT_EQ(error_of(ev, [&] { zflshz_(); }), "Inactive device or unimplemented device primitive");
    EXPECT_EQ(error_of(ev, [&] { zparmz_(); }), "Device not active");
    // The null device still carries a full set of words for a page, here 11 inches at 300 rasters
    // per inch, so code that reads them before any open finds usable sizes.
    EXPECT_EQ(bgrp()[dev_x2], 3300);
    EXPECT_FLOAT_EQ(bgrp()[cell_w], 37.916668f);
}

TEST_F(Graphics, WrapClosesFromTheHighestNumberDown) {
    open();
    open();
    open();
    log().clear();
    gr_wrap(ev);
    std::vector<std::string> closes;
    // Closing a device may log other lines too, so just those that begin with "close" are
    // compared, in their order.
    for (const std::string &l : log())
        if (l.rfind("close", 0) == 0) closes.push_back(l);
    EXPECT_EQ(closes, (std::vector<std::string>{"close 4", "close 3", "close 2"}));
    EXPECT_EQ(cur(), 1);
    // Wrapping also resets the count, leaving the null device as the one number used.
    EXPECT_EQ(devices_ever_used(), 1);
}

TEST_F(Graphics, ErrorsInsideAGuardedCallEndThePageOnce) {
    open();
    // A 2 by 2 grid needs four cells and z holds three, so the call fails after it has been marked
    // as inside the device.
    const float x[] = {0, 1}, z[] = {1, 2, 3}, lo = 0, hi = 1, blank = -1;
    const int32_t two = 2, three = 3;
    EXPECT_EQ(error_of(ev, [&] { zimagz_(x, x, z, &two, &two, &three, &lo, &hi, &blank); }),
              "Image of 3 cells does not fill a 2 by 2 grid");
    // The evaluator's stop, run as it recovers from the error, runs the
    // hook: the page is ended once.
    gr_signalled(ev);
    EXPECT_EQ(log().back(), "signalled");
    EXPECT_EQ(graphics_st().in_device_call, 0);
    log().clear();
    // The first run cleared in_device_call, so a second one finds no interrupted call and leaves
    // the page alone.
    gr_signalled(ev);
    EXPECT_TRUE(log().empty());
}

TEST_F(Graphics, ADeviceWithoutASignalledOperationIsLeftAlone) {
    device_template quiet = engine_test::recording_driver();
    // Drivers may leave this operation null. The hook must then skip the call but still clear the
    // flag, or later code would believe a device call was under way.
    quiet.ops.dev_signalled = nullptr;
    device_record *r = new_device(&quiet, 0, ev);
    set_device(r->dev_number, ev);
    // Set by hand to stand for a call that was interrupted.
    graphics_st().in_device_call = 1;
    EXPECT_EQ(error_of(ev, [&] { gr_signalled(ev); }), "(no error)");
    EXPECT_EQ(graphics_st().in_device_call, 0);
}

TEST_F(Graphics, LibraryReportsAreWarningsUnlessSilenced) {
    // Strings come with their lengths at the end of the argument list, as Fortran passes them. The
    // routine name is cut to six characters, so "zscalzXX" is reported as zscalz.
    EXPECT_EQ(warning_of(ev, [&] { EXPECT_EQ(zerrpz_("zscalzXX", "bad", 8, 3), 1); }),
              "Graphics error: bad (in zscalz)");
    // A value of -1 in this word silences the report; the function still returns 1.
    bgrp()[err] = -1;
    EXPECT_EQ(warning_of(ev, [&] { EXPECT_EQ(zerrpz_("zscalz", "bad", 6, 3), 1); }), "(no error)");
}

TEST_F(Graphics, DeviceChangeRequests) {
    int a = open();
    int b = open();
    // The answers are 0 for a request taken, 1 for no such device, 2 for the device already
    // current and 3 while an earlier request is waiting. The waiting check comes before the one
    // for the current device, since b answers 2 at first and 3 later.
    EXPECT_EQ(S_request_device_change(b), 2);
    EXPECT_EQ(S_request_device_change(9), 1);
    EXPECT_EQ(S_request_device_change(a), 0);
    EXPECT_EQ(S_request_device_change(a), 3);
    EXPECT_EQ(S_request_device_change(b), 3);
    // The request is never carried out here, so it is withdrawn by hand.
    graphics_st().pending_device_change = false;
}

TEST_F(Graphics, AskingAndTheAxisHandOver) {
    int32_t flag = 1;
    // The call exchanges values: it stores the new setting and writes the old one back, so the
    // second call both reads the 1 and turns asking off again.
    S_set_graphics_ask(&flag);
    EXPECT_EQ(flag, 0);
    flag = 0;
    S_set_graphics_ask(&flag);
    EXPECT_EQ(flag, 1);
    device_template drawing_axes = engine_test::recording_driver();
    // A lambda without captures converts to the plain function pointer of the operation table, so
    // it must reach the log through the graphics state.
    drawing_axes.ops.dev_axis = [](const int32_t *side, const float *, const float *, const float *,
                               const float *, char **strings, const int32_t *n, const int32_t *,
                               const int32_t *, int32_t *result, evaluator_record *) {
        std::string labels;
        for (int32_t i = 0; strings && i < *n; i++) labels += std::string(" ") + strings[i];
        graphics_st().recorder_log.push_back("axis " + std::to_string(*side) + " result=" +
                                             std::to_string(*result) + labels);
        *result = *result ? 0 : 1;
    };
    device_record *r = new_device(&drawing_axes, 0, ev);
    set_device(r->dev_number, ev);
    log().clear();
    const int32_t side = 1, n = 0, lablen = 0, c = 1;
    const float zero = 0;
    // The driver is entered with result 0 and answers 1, meaning it has taken the axis over. The
    // closing call enters it again with 1, which is how one operation tells the start from the
    // end.
    EXPECT_EQ(devvaxisz_(&side, &zero, &zero, &zero, nullptr, nullptr, &n, &lablen, &c), 1);
    devvaxiszdone_(&side);
    EXPECT_EQ(log(), (std::vector<std::string>{"axis 1 result=0", "axis 1 result=1"}));
    // Labels are strings of the index memory, read no further than its end.
    const int32_t items = 4, integer_mode = 1, one = 1, labels_style = 3;
    int32_t k = jstkgt_(&items, &integer_mode);
    std::strcpy(reinterpret_cast<char *>(item_address(k)), "ab");
    // Labels are passed as character indexes into the index memory, not as pointers; the second
    // index lies far outside and must be refused before it is read.
    const int32_t label[] = {char_index_of(item_address(k))}, outside[] = {-2000000000};
    log().clear();
    devvaxisz_(&side, &zero, &zero, &zero, nullptr, label, &one, &lablen, &labels_style);
    EXPECT_EQ(log(), (std::vector<std::string>{"axis 1 result=0 ab"}));
    EXPECT_EQ(kelb_test::error_of(ev, [&] {
                  devvaxisz_(&side, &zero, &zero, &zero, nullptr, outside, &one, &lablen, &labels_style);
              }),
              "Axis label 1 is outside the index memory");
    jstkrl_(&one);
    int32_t off = 0, two = 2;
    // The call returns the setting that held before it: 1 before switching off, then 0 when merely
    // asked.
    EXPECT_EQ(S_do_high_level_axis(&off), 1);
    EXPECT_EQ(S_do_high_level_axis(&two), 0);  // 2 only asks
    EXPECT_EQ(two, 0);
    log().clear();
    // With the switch off the driver is not consulted at all, and the answer 0 leaves the axis to
    // the caller.
    EXPECT_EQ(devvaxisz_(&side, &zero, &zero, &zero, nullptr, nullptr, &n, &lablen, &c), 0);
    EXPECT_TRUE(log().empty());
    // The setting is global to the engine, so it is turned on again for later tests.
    int32_t on = 1;
    S_do_high_level_axis(&on);
}

TEST_F(Graphics, PictureModeRecordsCallsAndDrawsNothing) {
    open();
    log().clear();
    ev->options->show = 0;
    // A failed ASSERT returns from the test at once, so the option is restored and the picture
    // dropped by a destructor.
    struct show_on {
        evaluator_record *ev;
        ~show_on() {
            ev->options->show = 1;
            picture_drop(ev);
        }
    } restore{ev};
    const float x[] = {0, 1, 2};
    const int32_t three = 3;
    // Recorded as an integer, the value is truncated to 79, not rounded to 80.
    bgrp()[pch] = 79.9f;
    zpntsz_(x, x, &three);
    zlinsz_(x, x, &three);
    const int32_t len = 1;
    zsavez_("p", &len, 1);
    zrfshz_();
    zsmodz_("g", 1);
    EXPECT_TRUE(log().empty());
    zflshz_();  // the device-level primitives still reach the device
    EXPECT_EQ(log(), std::vector<std::string>{"flush"});
    s_object *p = graphics_st().picture.current;
    ASSERT_NE(p, nullptr);
    // The two drawing calls are the last two elements of the picture, so the save, refresh and
    // mode calls after them added none.
    s_object *marks = p->value.tree[p->length - 2], *lines = p->value.tree[p->length - 1];
    EXPECT_STREQ(marks->value.tree[0]->value.Char, ".Marks");
    EXPECT_EQ(marks->value.tree[3]->mode, S_MODE_INT);
    EXPECT_EQ(marks->value.tree[3]->value.Long[0], 79);
    EXPECT_STREQ(lines->value.tree[0]->value.Char, ".Lines");
    ASSERT_EQ(lines->length, 3);
    EXPECT_EQ(lines->value.tree[1]->mode, S_MODE_REAL);
    EXPECT_EQ(lines->value.tree[2]->length, 3);
    EXPECT_FALSE(graphics_st().picture.step_open);
}

TEST_F(Graphics, AStepCutShortByAnErrorIsClosed) {
    open();
    ev->options->show = 0;
    struct show_on {
        evaluator_record *ev;
        ~show_on() {
            // The heap must work again before the picture is dropped, also when the test ends
            // early.
            s_heap_fail_after(0);
            ev->options->show = 1;
            picture_drop(ev);
        }
    } restore{ev};
    // About four megabytes of coordinates for each axis.
    std::vector<float> big(1 << 20, 0.5f);
    const int32_t n = static_cast<int32_t>(big.size());
    // The heap fails at each request in turn: in the step's opening, in the
    // copies of the coordinates, or not at all.
    int failed = 0;
    // A failure at request k interrupts the recording a little later on each round; once k passes
    // the number of requests made, the call succeeds. Whichever way it ends, the step must be
    // closed.
    for (long k = 1; k <= 8; k++) {
        s_heap_fail_after(k);
        failed += error_of(ev, [&] { zlinsz_(big.data(), big.data(), &n); }) ==
                  "Unable to obtain requested dynamic memory";
        s_heap_fail_after(0);
        EXPECT_FALSE(graphics_st().picture.step_open) << k;
    }
    // At least two different requests must have failed, or the loop would not have covered more
    // than one point of interruption.
    EXPECT_GE(failed, 2);
    const float x[] = {0, 1};
    const int32_t two = 2;
    EXPECT_EQ(error_of(ev, [&] { zlinsz_(x, x, &two); }), "(no error)");
}

// ---- drawing far off the page ----

// The rasters of the logged calls whose line starts with name, as (x, y).
std::vector<std::vector<std::pair<long, long>>> rasters_of(const std::vector<std::string> &log,
                                                           const std::string &name) {
    std::vector<std::vector<std::pair<long, long>>> out;
    for (const std::string &l : log) {
        // The added space keeps a name from matching a longer one that begins with it.
        if (l.rfind(name + " ", 0) != 0) continue;
        const size_t at = l.find("rasters=");
        if (at == std::string::npos) continue;
        std::vector<std::pair<long, long>> points;
        const char *p = l.c_str() + at + 8;
        long x = 0, y = 0;
        // Filled by %n with the characters consumed, which moves the pointer to the next pair; the
        // first text that is not a pair ends the list.
        int used = 0;
        while (std::sscanf(p, "%ld,%ld%n", &x, &y, &used) == 2) points.push_back({x, y}), p += used;
        out.push_back(points);
    }
    return out;
}

// Coordinates far beyond the page (a line towards 1e30) reach the device
// cut where they leave a box a few pages wide, in the line's own direction,
// so that the device's whole rasters stay true; what cannot show is left out.
TEST_F(Graphics, DrawingFarOffThePageReachesTheDeviceCutToItsDirection) {
    open();
    zejecz_();
    float *w = bgrp();
    w[x_offset] = 0, w[x_scale] = 1, w[y_offset] = 0, w[y_scale] = 1;  // user units are rasters
    const long far = 100000000;  // well beyond the box, well within the rasters' integers
    auto in_box = [&](const std::pair<long, long> &p) { return std::labs(p.first) < far && std::labs(p.second) < far; };
    // A line that leaves the box and comes back is split: "up and back" gives one piece going out
    // and one returning, two points each. Coming in from afar just moves the first point, so that
    // line stays whole with three.
    struct line_case {
        const char *what;
        std::vector<float> x, y;
        std::vector<size_t> pieces;  // points of each line drawn
    } cases[] = {
        {"to the right", {100, 1e30f}, {100, 100}, {2}},
        {"up and back", {100, 200, 300}, {100, 1e30f, 100}, {2, 2}},
        {"from far left, on", {-1e30f, 100, 200}, {100, 100, 200}, {3}},
        {"inside", {100, 200, 300}, {100, 200, 100}, {3}},
        {"missing point between", {100, 1e30f, NAN, 200, 300}, {100, 100, NAN, 200, 300}, {2, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        log().clear();
        const int32_t n = static_cast<int32_t>(c.x.size());
        zlinsz_(c.x.data(), c.y.data(), &n);
        auto drawn = rasters_of(log(), "lines");
        ASSERT_EQ(drawn.size(), c.pieces.size());
        for (size_t k = 0; k < drawn.size(); k++) {
            EXPECT_EQ(drawn[k].size(), c.pieces[k]);
            for (const auto &p : drawn[k]) EXPECT_TRUE(in_box(p)) << p.first << "," << p.second;
        }
    }
    // The level line keeps its level; the tall one its x.
    log().clear();
    const float lx[] = {100, 1e30f}, ly[] = {100, 100}, tx[] = {150, 150}, ty[] = {100, -1e37f};
    const int32_t two = 2, one = 1;
    zlinsz_(lx, ly, &two);
    // The second point of the first line is the cut one; its height must still be 100.
    EXPECT_EQ(rasters_of(log(), "lines").at(0).at(1).second, 100);
    log().clear();
    zsegsz_(&tx[0], &ty[0], &tx[1], &ty[1], &one);
    ASSERT_EQ(log().size(), 1u);
    float y1 = 0;
    // The literal text in the format also checks that x1 is still 150, since a mismatch there
    // stops the scan before y1 is read.
    ASSERT_EQ(std::sscanf(log()[0].c_str() + log()[0].find(" x1="), " x1=150 y1=%g", &y1), 1) << log()[0];
    EXPECT_LT(y1, -1e5f);
    EXPECT_GT(y1, -static_cast<float>(far));
    // A polygon is cut by the box's edge: the triangle becomes four corners.
    log().clear();
    // The two sides that run to the far corner each meet the edge of the box, so that corner is
    // replaced by two: 3 - 1 + 2 = 4.
    const float px[] = {100, 500, 1e30f}, py[] = {100, 500, 300};
    const int32_t three = 3;
    zpolyz_(px, py, &three);
    auto polygons = rasters_of(log(), "polygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].size(), 4u);
    for (const auto &p : polygons[0]) EXPECT_TRUE(in_box(p)) << p.first << "," << p.second;
    // Points and text anchored far away are not drawn; the others are.
    log().clear();
    const float mx[] = {100, 1e30f, 200}, my[] = {100, 100, 200};
    zpntsz_(mx, my, &three);
    auto points = rasters_of(log(), "points");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], (std::vector<std::pair<long, long>>{{100, 100}, {200, 200}}));
    log().clear();
    float sx = 1e35f, sy = 100, adj = 0;
    ztextz_(&sx, &sy, "far", &two, &adj, 3);
    EXPECT_TRUE(log().empty());
}

// ---- display lists ----

TEST_F(Graphics, RecordsParametersOnlyWhereTheyChanged) {
    open();
    zejecz_();
    const float x[] = {0, 1}, y[] = {2, 3};
    const int32_t n = 2;
    zlinsz_(x, y, &n);
    zlinsz_(x, y, &n);
    EXPECT_EQ(types(), (std::vector<int>{DISPLAY_INITPAR, DISPLAY_LINES, DISPLAY_LINES}));
    // A new page starts the list afresh, so the entries of the old page are gone from the next
    // comparison.
    zejecz_();
    zlinsz_(x, y, &n);
    bgrp()[col] = 3;
    zlinsz_(x, y, &n);
    // A change is stored as pairs of word number and new value, with words numbered from one,
    // hence col + 1.
    const float pairs[] = {col + 1.0f, 3};
    EXPECT_EQ(types(), (std::vector<int>{DISPLAY_INITPAR, DISPLAY_LINES, DISPLAY_DIFFPAR, DISPLAY_LINES}));
    EXPECT_EQ(current_device()->dev_display_list->entries[2].a, std::vector<float>(pairs, pairs + 2));
    const float px[] = {0, 1, 1};
    const int32_t three = 3;
    zpolyz_(px, px, &three);
    rtl_test::captured_output out;
    int32_t verbose = 1;
    S_dump_displaylist(&verbose);
    EXPECT_EQ(out.take_out(),
              "Device 2\n5 entries in displaylist\nDISPLAY_INITPAR\nDISPLAY_LINES n=2\n"
              "DISPLAY_DIFFPAR\nDISPLAY_LINES n=2\nDISPLAY_POLYGON\n");
}

TEST_F(Graphics, ReplayDrawsTheSameCallsWithErrorsSilenced) {
    open();
    zejecz_();
    const float x[] = {0, 1}, y[] = {2, 3};
    const int32_t n = 2;
    zlinsz_(x, y, &n);
    bgrp()[err] = 4;
    float tx = 0.5f, ty = 0.5f, adj = 0;
    ztextz_(&tx, &ty, "hi", &n, &adj, 2);
    zsegsz_(x, y, y, x, &n);
    // The last three lines are the line, text and segment calls, kept for comparison with the
    // replay.
    std::vector<std::string> drawn(log().end() - 3, log().end());
    // Changed after recording, so the 4 found at the end must come from the list: replay silences
    // errors while it draws and then leaves the recorded value, not the silencing one.
    bgrp()[err] = 0;
    log().clear();
    S_draw_displaylist();
    ASSERT_EQ(log().size(), 4u);
    EXPECT_EQ(log()[0], "eject");
    EXPECT_EQ(std::vector<std::string>(log().begin() + 1, log().end()), drawn);
    EXPECT_EQ(bgrp()[err], 4);
}

TEST_F(Graphics, CopyOntoItselfKeepsThePageAndInhibitStopsRecording) {
    int a = open();
    zejecz_();
    const float x[] = {0, 1};
    const int32_t n = 2;
    zlinsz_(x, x, &n);
    int32_t self = a;
    S_copy_displaylist(&self);
    EXPECT_EQ(types(), (std::vector<int>{DISPLAY_INITPAR, DISPLAY_LINES}));
    S_inhibit_displaylist();
    zlinsz_(x, x, &n);
    // Inhibiting removes the list, and drawing afterwards does not make a new one.
    EXPECT_EQ(current_device()->dev_display_list, nullptr);
    rtl_test::captured_output out;
    // This does not bring a list back once the device is inhibited, as the dump below shows.
    S_init_displaylist();
    S_draw_displaylist();
    int32_t zero = 0;
    S_dump_displaylist(&zero);
    EXPECT_EQ(out.take_out(), "No display list for this device\nDevice 2\nNo display list for this device\n");
    int32_t nine = 9;
    EXPECT_EQ(error_of(ev, [&] { S_copy_displaylist(&nine); }), "Invalid device number");
    // The copy goes to the current device, so opening another makes the inhibited one a mere
    // source, and its missing list is an error.
    int b = open();
    (void)b;
    EXPECT_EQ(error_of(ev, [&] { S_copy_displaylist(&self); }), "No display list for this device");
}

TEST_F(Graphics, CopyBetweenEqualPagesKeepsTheEntries) {
    int a = open();
    zejecz_();
    const float x[] = {0, 1};
    const int32_t n = 2;
    bgrp()[col] = 2;
    zlinsz_(x, x, &n);
    std::vector<int> source = types();
    open();
    int32_t from = a;
    S_copy_displaylist(&from);
    // Equal pages need no rescaling, so no extra DISPLAY_DIFFPAR is put in.
    EXPECT_EQ(types(), source);
}

TEST_F(Graphics, CopyToAnotherShapeCentresThePicture) {
    int a = open(11, 8.5f);
    zejecz_();
    const float x[] = {0, 1};
    const int32_t n = 2;
    zlinsz_(x, x, &n);
    std::vector<float> R(bgrp(), bgrp() + count);
    open(8.5f, 11);
    int32_t from = a;
    S_copy_displaylist(&from);
    // INITPAR, then the rescaled words, then the lines.
    ASSERT_EQ(types(), (std::vector<int>{DISPLAY_INITPAR, DISPLAY_DIFFPAR, DISPLAY_LINES}));
    // Rebuilds the words in force when the lines are replayed: the source's words first, then the
    // recorded changes, whose numbers count from one.
    float L[count];
    std::memcpy(L, R.data(), sizeof L);
    const std::vector<float> &pairs = current_device()->dev_display_list->entries[1].a;
    for (size_t k = 0; k < pairs.size(); k += 2) L[static_cast<int>(pairs[k]) - 1] = pairs[k + 1];
    // The 11 x 8.5 page fills the 8.5-inch width: 8.5 x 6.568 inches,
    // centred in the 11-inch height, (11 - 6.568182) / 2 = 2.215909 inches up.
    EXPECT_FLOAT_EQ(L[fig], 0);
    EXPECT_FLOAT_EQ(L[fig + 1], 1);
    // The figure region is a fraction of the page height: 2.2159 / 11 is about 0.2014, with the
    // same margin left at the top.
    EXPECT_NEAR(L[fig + 2], 2.2159091f / 11, 1e-6);
    EXPECT_NEAR(L[fig + 3], 1 - 2.2159091f / 11, 1e-6);
    // The new picture is 8.5 x 300 = 2550 rasters wide and 6.568182 x 300 = 1970.45 high; each
    // scale is that size times the plot region's share of it.
    EXPECT_NEAR(L[x_scale], 2550 * (R[plt + 1] - R[plt]), 1e-2);
    EXPECT_NEAR(L[y_scale], 1970.4545f * (R[plt + 3] - R[plt + 2]), 1e-2);
    EXPECT_FLOAT_EQ(L[din], 8.5f);
    EXPECT_FLOAT_EQ(L[dev_y2], 3300);
    // The characters keep their size relative to the picture: 70 / 2550 of
    // the source height, now of 1970.45 rasters.
    EXPECT_NEAR(L[cex_abs], (70.0f / 2550) / (70.0f / 1970.4545f), 1e-5);
}

TEST_F(Graphics, RescalingARecordMadeBeforeAnyScalingStaysFinite) {
    // All spans in the source words are zero, so any scale formed by dividing by one of them would
    // give infinity or NaN. L starts unset because the call has to fill every word.
    float R[count] = {}, S[count] = {}, D[count] = {}, L[count];
    D[din] = 8.5f;
    D[din + 1] = 11;
    D[dev_x2] = 2550;
    D[dev_y2] = 3300;
    D[cell_h] = 70;
    disp_rescaled_block(R, S, D, L);
    for (int i = 0; i < count; i++) EXPECT_TRUE(std::isfinite(L[i])) << i;
}

}  // namespace
