// The ids and rows of an argument dialog laid out as the dialog builder
// lays it out: a result box, argument rows (label 20 + 2i, value 21 + 2i),
// a history box and the buttons.
#include "frontend/services/arg_dialog_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct row {
    const char *label, *value;
};

// Builds the template in the order of the real dialog. By their use here, 0x82 makes labels, 0x81
// edit boxes and 0x80 buttons. The history box and the methods button are optional, so a test can
// ask for the id of a control that is not there.
dialog_template layout(const std::vector<row> &rows, bool history, bool methods) {
    dialog_template t = CreateTemplate(0x90C80000, nullptr, 0, "lm", 0, "");
    AddControl(t, nullptr, 0xFFFF, 0, 0x82, "&Assign results to:");
    AddControl(t, nullptr, 10, 0, 0x81, "fit");
    for (size_t i = 0; i < rows.size(); i++) {
        // The label gets the even id and its value the odd one after it: the fourth row has 26 and
        // 27.
        AddControl(t, nullptr, static_cast<uint16_t>(20 + 2 * i), 0, 0x82, rows[i].label);
        AddControl(t, nullptr, static_cast<uint16_t>(21 + 2 * i), 0, 0x81, rows[i].value);
    }
    if (history) AddControl(t, nullptr, 12, 0, 0x80, "&Save in Commands History");
    AddControl(t, nullptr, 1, 0, 0x80, "OK");
    AddControl(t, nullptr, 2, 0, 0x80, "Cancel");
    if (methods) AddControl(t, nullptr, 13, 0, 0x80, "&Methods");
    return t;
}

// Each row after the first has a special trait: an empty value, a label with a character outside
// ASCII, and "...", whose value already contains its own name.
const std::vector<row> kRows = {{"formula", "y ~ x"}, {"data", ""}, {"w\xC3\xA9ights", "w"}, {"...", "x = 2"}};

TEST(ArgDialogRows, IdsOfFixedControlsAndLabels) {
    arg_dialog_window w = arg_dialog_window_of(layout(kRows, false, true));
    // Fixed controls have ids even without a window, but with one they must be present: this
    // layout has no history box, so "&Save in Commands History" gives 0 and 12. Argument labels
    // are known only from a window.
    const struct {
        const char *label;
        int with_window, without;
    } cases[] = {
        {"&Assign results to:", 10, 10}, {"&Assign", 10, 10},  {"&Save in Commands History", 0, 12},
        {"ok", 1, 1},                    {"CANCEL", 2, 2},     {"&Methods", 13, 13},
        {"&Generic", 0, 14},             {"formula", 20, 0},   {"data", 22, 0},
        {"w\xC3\xA9ights", 24, 0},       {"...", 26, 0},       {"form", 0, 0},
        {"nothing", 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetArgID(&w, c.label), c.with_window) << c.label;
        EXPECT_EQ(GetArgID(nullptr, c.label), c.without) << c.label;
    }
    arg_dialog_window with_history = arg_dialog_window_of(layout(kRows, true, false));
    // A fixed label may be shortened to its beginning, whereas "form" above does not find
    // "formula".
    EXPECT_EQ(GetArgID(&with_history, "&Save"), 12);
    EXPECT_EQ(GetArgID(&with_history, nullptr), 0);
}

TEST(ArgDialogRows, RowsInUseAreListedCopiedAndJoined) {
    arg_dialog_window w = arg_dialog_window_of(layout(kRows, true, true));
    // A row starts out in use exactly when its value box has text, so only "data" is off.
    EXPECT_EQ(w.in_use, (std::vector<bool>{true, false, true, true}));

    std::vector<std::string> values;
    EXPECT_EQ(ForArgs(w, FORARGS_VALUES, &values), 3);
    EXPECT_EQ(values, (std::vector<std::string>{"y ~ x", "w", "x = 2"}));

    std::string joined;
    // Joining returns the length of the text and not the number of rows. The "..." row adds its
    // value alone, since "...=x = 2" would not be a valid argument.
    long length = ForArgs(w, FORARGS_JOIN, &joined);
    EXPECT_EQ(length, static_cast<long>(joined.size()));
    EXPECT_EQ(joined, "formula=y ~ x,w\xC3\xA9ights=w,x = 2");

    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Writing returns 1 for success. Here the "..." row does keep its label, unlike in the joined
    // form.
    EXPECT_EQ(ForArgs(w, FORARGS_WRITE, f), 1);
    std::rewind(f);
    std::string text(256, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    EXPECT_EQ(text, "formula y ~ x\nw\xC3\xA9ights w\n... x = 2\n");

    // A row marked in use with an empty box still takes part.
    w.in_use[1] = true;
    joined.clear();
    ForArgs(w, FORARGS_JOIN, &joined);
    EXPECT_EQ(joined, "formula=y ~ x,data=,w\xC3\xA9ights=w,x = 2");
}

TEST(ArgDialogRows, DialogWithoutArguments) {
    arg_dialog_window w = arg_dialog_window_of(layout({}, false, false));
    EXPECT_TRUE(w.in_use.empty());
    // The old content must go even though there is no row to replace it.
    std::string joined = "stale";
    EXPECT_EQ(ForArgs(w, FORARGS_JOIN, &joined), 0);
    EXPECT_EQ(joined, "");
    EXPECT_EQ(GetArgID(&w, "formula"), 0);
    // A stream that refuses the write is a short write.
    arg_dialog_window rows = arg_dialog_window_of(layout(kRows, false, false));
    // The stream is opened for reading only, so any write to it fails, and the result is 0 instead
    // of 1.
    FILE *closed_for_writing = std::fopen("/dev/null", "r");
    ASSERT_NE(closed_for_writing, nullptr);
    EXPECT_EQ(ForArgs(rows, FORARGS_WRITE, closed_for_writing), 0);
    std::fclose(closed_for_writing);
}

}  // namespace
