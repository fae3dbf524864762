// Dialog and control objects as the engine reads them: the component
// checks, the control types of objects and of windows, the styles of option
// words, finding controls by text or id, and the fixed text metrics.
#include "layer_fixture.h"
#include "frontend/commands/dialogs.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DialogObjects : public kelb_test::LayerTest {
  protected:
    s_object *text(const char *s) {
        s_object *x = alcvec(S_MODE_CHAR, 1, ev);
        x->value.String[0] = c_s_cpy(s, ev);
        return x;
    }
    s_object *ints(std::vector<int32_t> v) {
        s_object *x = alcvec(S_MODE_INT, static_cast<long>(v.size()), ev);
        for (size_t i = 0; i < v.size(); i++) x->value.Long[i] = v[i];
        return x;
    }
    // The name is stored on the component itself and not in the list, so an object placed in two
    // lists would show the name given last. Each component must be non-null.
    s_object *named_list(std::vector<std::pair<const char *, s_object *>> parts) {
        s_object *x = alcvec(S_MODE_LIST, static_cast<long>(parts.size()), ev);
        for (size_t i = 0; i < parts.size(); i++) {
            x->value.tree[i] = parts[i].second;
            x->value.tree[i]->name = make_name(parts[i].first, ev)->value.Char;
        }
        return x;
    }
    // The order of the eight parts matters because they are looked up by position, with the id at
    // 6. When whole is false the last one, the hook, is dropped and seven remain.
    s_object *control(const char *type, const char *label, s_object *value, int32_t id, bool whole = true) {
        std::vector<std::pair<const char *, s_object *>> parts = {
            {"type", text(type)},       {"options", alcvec(S_MODE_CHAR, 0, ev)}, {"label", text(label)},
            {"value", value},           {"size", ints({40, 12})},                 {"position", ints({0, 0})},
            {"id", ints({id})},         {"hook", alcvec(S_MODE_CHAR, 0, ev)}};
        if (!whole) parts.pop_back();
        return named_list(parts);
    }
};

TEST_F(DialogObjects, ComponentsAreCheckedByModeAndLength) {
    // A positive length must match exactly, 0 accepts any length, and -1 demands an empty vector:
    // {1, 2} passes for 2 and 0 but fails for -1.
    struct {
        std::vector<int32_t> values;
        long length;
        bool ok;
    } cases[] = {{{1, 2}, 2, true}, {{1}, 2, false}, {{1, 2}, 0, true}, {{}, -1, true}, {{1, 2}, -1, false}};
    for (const auto &c : cases)
        EXPECT_EQ(ValidSGUIComponent(ints(c.values), S_MODE_INT, c.length), c.ok) << c.length;
    EXPECT_FALSE(ValidSGUIComponent(text("a"), S_MODE_INT, 1));
    EXPECT_TRUE(ValidSGUIComponent(text("a"), S_MODE_ANY, 1));
    // A null object fails even under the loosest request, any mode and any length.
    EXPECT_FALSE(ValidSGUIComponent(nullptr, S_MODE_ANY, 0));

    s_object *parts[8];
    EXPECT_FALSE(ValidSDlgObject(false, control("button", "OK", text(""), 1, false), parts));
    // A failed check leaves its reason behind for SDlgMessage, and the successful check that
    // follows clears it again.
    EXPECT_EQ(SDlgMessage(), "must be of length 8");
    s_object *good = control("button", "OK", text(""), 1);
    ASSERT_TRUE(ValidSDlgObject(false, good, parts));
    EXPECT_EQ(SDlgMessage(), "");
    // The check also fills parts with the components themselves, the same pointers that a lookup
    // by position returns. Valid positions run from 0 to 7.
    EXPECT_EQ(parts[6], FindSDlgComponent(false, good, 6));
    EXPECT_EQ(FindSDlgComponent(false, good, 8), nullptr);
    EXPECT_EQ(FindSDlgComponent(true, good, 0), nullptr);  // a dialog's "title"
}

TEST_F(DialogObjects, TypesOfObjectsAndOfWindows) {
    EXPECT_EQ(SDlgControlType(nullptr, control("StaticText", "", text("x"), 0)), SDLG_STATICTEXT);
    EXPECT_EQ(SDlgControlType(nullptr, control("knob", "", text("x"), 0)), -1);
    // Class names match in any case. For buttons the style decides the kind: 0x3 and 0x6 are both
    // check boxes, 0x9 a radio button, 0x7 a group box and 0x1 a plain button. A class without a
    // control type gives -1.
    struct {
        const char *cls;
        uint32_t style;
        int type;
    } windows[] = {{"Button", 0x6, SDLG_CHECKBOX}, {"BUTTON", 0x3, SDLG_CHECKBOX}, {"button", 0x9, SDLG_RADIOBUTTON},
                   {"Button", 0x7, SDLG_GROUPBOX}, {"Button", 0x1, SDLG_BUTTON},   {"ScrollBar", 0, SDLG_SLIDER},
                   {"Edit", 0, SDLG_EDITFIELD},    {"ComboBox", 0, SDLG_COMBOBOX}, {"Header", 0, -1}};
    for (const auto &w : windows) {
        sdlg_window win{w.cls, w.style};
        EXPECT_EQ(SDlgControlType(&win, nullptr), w.type) << w.cls << " " << w.style;
    }
    // With neither a window nor an object there is nothing to judge by, which is -1 and not an
    // error.
    EXPECT_EQ(SDlgControlType(nullptr, nullptr), -1);
}

TEST_F(DialogObjects, OptionWordsOfRadioButtons) {
    s_object *group = text("group"), *begin = text("begin");
    bool first = false;
    EXPECT_EQ(SDlgControlStyle(SDLG_RADIOBUTTON, group, &first), 0x50010009u);
    // "begin" differs from "group" by the one bit 0x20000, which marks the start of a group.
    EXPECT_EQ(SDlgControlStyle(SDLG_RADIOBUTTON, begin, &first), 0x50030009u);
    first = true;  // the first radio button of a dialog starts its group
    EXPECT_EQ(SDlgControlStyle(SDLG_RADIOBUTTON, group, &first), 0x50030009u);
    // The flag is used up by the first radio button, so the next one with the option "group" joins
    // it instead of starting another group.
    EXPECT_FALSE(first);
    EXPECT_EQ(SDlgControlStyle(SDLG_EDITFIELD, text("Multiline")), 0x508110C4u);
}

TEST_F(DialogObjects, ControlsAreFoundByShownTextLabelOrId) {
    s_object *controls = named_list({{"caption", control("statictext", "", text("Name:"), 7)},
                                     {"name", control("editfield", "Name:", text(""), 8)},
                                     {"ok", control("button", "OK", text(""), 1)}});
    // When a text is given, the number is a control type and not an id: 3 finds the static text
    // through its value and 2 the edit field through its label, though both show "Name:" and their
    // ids are 7 and 8.
    EXPECT_EQ(FindSDlgControl(controls, 3, "Name:"), 0);
    EXPECT_EQ(FindSDlgControl(controls, 2, "Name:"), 1);
    // The text has to match in case too, unlike the names of control types.
    EXPECT_EQ(FindSDlgControl(controls, 2, "name:"), -1);
    // Without a text the number is the id: 1 belongs to the button, the third control, so the
    // result is position 2.
    EXPECT_EQ(FindSDlgControl(controls, 1, nullptr), 2);
    EXPECT_EQ(FindSDlgControl(controls, 9, nullptr), -1);
    // An object that is not a list of controls finds nothing.
    EXPECT_EQ(FindSDlgControl(text("x"), 1, nullptr), -1);
}

TEST_F(DialogObjects, TextIsMeasuredInTheFixedFont) {
    sdlg_text_context dc;
    // Every character is 8 wide and 16 high, so four take 32. A count of -1 measures up to the
    // terminator, and a count of 2 stops at 16.
    EXPECT_EQ(GetTextWidth(&dc, "abcd", -1), 32);
    EXPECT_EQ(GetTextWidth(&dc, "abcd", 2), 16);
    EXPECT_EQ(GetTextHeight(&dc, "abcd", -1), 16);
    // Without a context both measurements are 0.
    EXPECT_EQ(GetTextWidth(nullptr, "abcd", -1), 0);
    EXPECT_EQ(GetTextHeight(nullptr, "abcd", -1), 0);
}

}  // namespace
