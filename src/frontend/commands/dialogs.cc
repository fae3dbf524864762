// S dialogs: dialog and control objects and their checks, the window styles
// of the control types and option words, the prototypes of new values, the
// display through an in-memory template and request 1030, the layout and
// ids of controls, and the text and slider metrics.
#include "frontend/commands/dialogs.h"

#include "frontend/commands/requests.h"
#include "core/core.h"
#include "frontend/services/services.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks S lists that describe dialogs and controls, fills in their layout and ids, and turns them
// into a template that the front end runs. Both kinds of list pass through check_object, which
// compares them with a component table and hands back their parts in table order.
// S_FillSDlgDefaults works on a copy and writes positions, sizes and ids into it; S_DisplaySDlg
// uses those numbers as they stand, styles each control, adds it to the template and goes through
// RunDynamicDialog. A control's type is its position in the types table, and that number selects
// its style, its atom and the shape of its value.
struct component_spec {
    const char *name;
    int32_t mode;
    long length;  // > 0 exact, < 0 at most, 0 any
};

// The order is shared with the D_ constants, with FindSDlgComponent's index and with base.index in
// S_ValidDialogValue, which counts from 1. Moving a row changes all three.
const component_spec dialog_components[8] = {
    {"title", S_MODE_CHAR, 1},       {"size", S_MODE_INT, 2},           {"position", S_MODE_INT, 2},
    {"font.name", S_MODE_CHAR, -1},  {"font.size", S_MODE_INT, -1},     {"controls", S_MODE_LIST, 0},
    {"set.focus", S_MODE_CHAR, -1},  {"default.button", S_MODE_CHAR, -1}};
// Same order as the C_ constants. The value row accepts any mode and length here, because what it
// may hold depends on the control type.
const component_spec control_components[8] = {
    {"type", S_MODE_CHAR, 1},  {"options", S_MODE_CHAR, 0}, {"label", S_MODE_CHAR, 1}, {"value", S_MODE_ANY, 0},
    {"size", S_MODE_INT, 2},   {"position", S_MODE_INT, 2}, {"id", S_MODE_INT, 1},     {"hook", S_MODE_CHAR, -1}};

// One control type: the word accepted in $type, the window class and atom it is created from, and
// the style bits it starts with before its options are applied.
struct type_spec {
    const char *word;
    const char *name;
    const char *window_class;
    uint32_t style;
    uint16_t atom;
};
// The row number is the type number compared with the SDLG_ constants, so the rows must keep their
// order. Four rows share the class BUTTON; SDlgControlType tells those apart by style bits.
const type_spec types[9] = {
    {"STATICTEXT", "statictext", "STATIC", 0x0, 0x82},        {"EDITFIELD", "editfield", "EDIT", 0x810080, 0x81},
    {"LISTBOX", "listbox", "LISTBOX", 0xA100C1, 0x83},        {"COMBOBOX", "combobox", "COMBOBOX", 0xA10242, 0x85},
    {"SLIDER", "slider", "SCROLLBAR", 0x10000, 0x84},         {"BUTTON", "button", "BUTTON", 0x10000, 0x80},
    {"RADIOBUTTON", "radiobutton", "BUTTON", 0x10009, 0x80},  {"CHECKBOX", "checkbox", "BUTTON", 0x10003, 0x80},
    {"GROUPBOX", "groupbox", "BUTTON", 0x7, 0x80}};

// The infinities and not-a-number the front end reads slider values with.
const double dialog_pos_inf = dPosInf, dialog_neg_inf = dNegInf, dialog_nan = std::nan("");

// WS_CHILD_VISIBLE already includes WS_VISIBLE, which is why the "invisible" option clears a bit
// instead of leaving one unset.
constexpr uint32_t WS_CHILD_VISIBLE = 0x50000000, WS_VISIBLE = 0x10000000, WS_TABSTOP = 0x10000,
                   WS_GROUP = 0x20000, WS_DISABLED = 0x8000000, BS_DEFPUSHBUTTON = 0x1;
constexpr uint32_t DIALOG_STYLE = 0x90C80000;
constexpr uint16_t DIALOG_MENU = 25700;

const char *mode_name(int32_t mode) {
    switch (mode) {
    case S_MODE_CHAR: return "character";
    case S_MODE_INT: return "integer";
    case S_MODE_LIST: return "list";
    case S_MODE_LGL: return "logical";
    case S_MODE_DOUBLE: return "numeric";
    default: return "any";
    }
}

// A null pointer and an object of mode NULL count alike as "not given".
bool is_null(const s_object *x) { return !x || x->mode == S_MODE_NULL; }

// The first element with the name wins and unnamed elements are skipped. The result points into
// the list, so writing through it changes the list.
s_object *component_named(const s_object *x, const char *name) {
    if (!x || x->mode != S_MODE_LIST) return nullptr;
    for (int32_t i = 0; i < x->length; i++)
        if (x->value.tree[i]->name && std::strcmp(x->value.tree[i]->name, name) == 0) return x->value.tree[i];
    return nullptr;
}

// Fills parts in table order; the reason of the first fault, empty when sound.
std::string check_object(bool dialog, const s_object *x, s_object *parts[8]) {
    char buffer[256];
    if (!x || x->mode != S_MODE_LIST) return "must be of mode list";
    // Eight elements together with eight different names all found below mean that each name
    // occurs exactly once, so neither extra nor duplicate components get through. Their order in
    // the list is free.
    if (x->length != 8) return "must be of length 8";
    const component_spec *table = dialog ? dialog_components : control_components;
    for (int i = 0; i < 8; i++) {
        s_object *c = component_named(x, table[i].name);
        if (!c) {
            std::snprintf(buffer, sizeof buffer, "missing $%s component", table[i].name);
            return buffer;
        }
        // A NULL component passes where the table allows it to be empty (length 0 or below); an
        // exact length demands the right mode.
        if (table[i].mode != S_MODE_ANY && c->mode != table[i].mode && !(table[i].length <= 0 && is_null(c))) {
            std::snprintf(buffer, sizeof buffer, "$%s component must be of mode %s", table[i].name, mode_name(table[i].mode));
            return buffer;
        }
        // The mode has been settled above, so a failure at this point is about length, and the
        // message need only say whether the limit was exact or a maximum.
        if (!ValidSGUIComponent(c, table[i].mode, table[i].length)) {
            if (table[i].length > 0)
                std::snprintf(buffer, sizeof buffer, "$%s component must be of length %ld", table[i].name, table[i].length);
            else
                std::snprintf(buffer, sizeof buffer, "$%s component cannot be greater than length %ld", table[i].name,
                              -table[i].length);
            return buffer;
        }
        // Filled as the loop goes, so after a fault the later entries are unset and parts must not
        // be used.
        if (parts) parts[i] = c;
    }
    return "";
}

// Indices into the parts array that check_object fills; they must follow the order of the
// component tables.
enum { C_TYPE, C_OPTIONS, C_LABEL, C_VALUE, C_SIZE, C_POSITION, C_ID, C_HOOK };
enum { D_TITLE, D_SIZE, D_POSITION, D_FONT_NAME, D_FONT_SIZE, D_CONTROLS, D_FOCUS, D_DEFAULT };

// Gives an empty string for a missing, non-character or empty object, so callers can compare the
// result without testing for null.
const char *text_of(const s_object *x) {
    return x && x->mode == S_MODE_CHAR && x->length >= 1 ? x->value.String[0] : "";
}

}  // namespace

// The sign of length selects the rule: 2 accepts exactly two elements, -1 accepts none or one, and
// 0 accepts whatever length there is. With 0 or a negative length a NULL object passes whatever
// the mode.
bool ValidSGUIComponent(const s_object *x, int32_t mode, long length) {
    if (!x) return false;
    if (length <= 0 && x->mode == S_MODE_NULL) return true;
    if (mode != S_MODE_ANY && x->mode != mode) return false;
    if (length > 0) return x->length == length;
    if (length < 0) return x->length <= -length;
    return true;
}

// The bound is the last row of the eight-row tables; an index outside them gives null, as does a
// component that is absent.
s_object *FindSDlgComponent(bool is_dialog, const s_object *x, int index) {
    if (index < 0 || index > 7) return nullptr;
    return component_named(x, (is_dialog ? dialog_components : control_components)[index].name);
}

// The reason is kept in a shared message that each call overwrites and a successful call empties.
// The S entry points below call check_object directly and leave that message alone.
bool ValidSDlgObject(bool is_dialog, const s_object *x, s_object *parts[8]) {
    std::string &message = dialog_check_message();
    message = check_object(is_dialog, x, parts);
    return message.empty();
}

// Returns a reference to the shared message, so the text changes with the next ValidSDlgObject
// call; copy it to keep it.
const std::string &SDlgMessage() { return dialog_check_message(); }

// Searches in one of three ways: by id when text is null, by value among static texts when key is
// 3, and by label among the other controls for another key. The position counts from 0, and -1
// means not found.
long FindSDlgControl(const s_object *controls, long key, const char *text) {
    if (!controls || controls->mode != S_MODE_LIST) return -1;
    for (int32_t i = 0; i < controls->length; i++) {
        const s_object *c = controls->value.tree[i];
        if (!text) {
            const s_object *id = component_named(c, "id");
            if (id && id->mode == S_MODE_INT && id->length >= 1 && id->value.Long[0] == key) return i;
            continue;
        }
        bool is_static = SDlgControlType(nullptr, c) == SDLG_STATICTEXT;
        if (key == 3 ? !is_static : is_static) continue;
        const s_object *x = component_named(c, key == 3 ? "value" : "label");
        if (x && x->mode == S_MODE_CHAR && x->length == 1 && std::strcmp(x->value.String[0], text) == 0) return i;
    }
    return -1;
}

// The control object takes precedence and the window is looked at only without one. A type word
// that is not in the table gives -1, which callers must test before using the result as an index.
int SDlgControlType(const sdlg_window *window, const s_object *control) {
    if (control) {
        s_object *type = component_named(control, "type");
        if (!type || type->mode != S_MODE_CHAR || type->length != 1) return -1;
        for (int k = 0; k < 9; k++)
            if (QvStrcasecmp(type->value.String[0], types[k].word) == 0) return k;
        return -1;
    }
    if (!window) return -1;
    // An existing window: its class name, and for buttons the low four
    // bits of its style.
    std::string cls = window->class_name.substr(0, 12);
    // Upper case matches the spelling of the class names in the table, so the comparisons below
    // can be exact.
    for (char &ch : cls) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (cls == "BUTTON") {
        switch (window->style & 0xF) {
        case 0: case 1: return SDLG_BUTTON;
        case 9: return SDLG_RADIOBUTTON;
        case 3: case 6: return SDLG_CHECKBOX;
        case 7: return SDLG_GROUPBOX;
        default: return -1;
        }
    }
    // Button windows have returned by now, and the remaining class names differ from one another,
    // so the first match is the right row.
    for (int k = 0; k < 9; k++)
        if (cls == types[k].window_class) return k;
    return -1;
}

// *first_radio is true until the first radio button has taken its group
// bit; *have_default until a button took the default bit.
uint32_t SDlgControlStyle(int type, const s_object *options, bool *first_radio, bool *have_default) {
    // The type must be a valid row, since it indexes the table unchecked. Options apply from left
    // to right, so a later word can replace bits set by an earlier one, as "right" after "center"
    // does for a static text.
    uint32_t style = types[type].style | WS_CHILD_VISIBLE;
    long n = is_null(options) ? 0 : options->length;
    for (long i = 0; i < n; i++) {
        const char *w = options->value.String[i];
        auto is = [w](const char *word) { return QvStrcasecmp(w, word) == 0; };
        if (type == SDLG_RADIOBUTTON && i == 0 && first_radio && *first_radio) style |= WS_GROUP;
        // One branch is taken for each word, and a word that means nothing for this type is
        // ignored. A radio button starts a group with "begin", not with "group".
        if (is("group") && type != SDLG_RADIOBUTTON) style |= WS_GROUP;
        else if (is("disabled")) style |= WS_DISABLED;
        else if (is("invisible")) style &= ~WS_VISIBLE;
        else if (is("notab")) style &= ~WS_TABSTOP;
        else if (type == SDLG_STATICTEXT && (is("left") || is("center") || is("right")))
            style = (style & ~3u) | (is("left") ? 0 : is("center") ? 1 : 2);
        else if (type == SDLG_STATICTEXT && is("noprefix")) style |= 0x80;
        else if (type == SDLG_EDITFIELD && is("multiline")) style |= 0x1044;
        else if (type == SDLG_EDITFIELD && is("password")) style |= 0x20;
        else if (type == SDLG_EDITFIELD && is("readonly")) style |= 0x800;
        else if (type == SDLG_LISTBOX && is("multiplesel")) style |= 0x808;
        else if (type == SDLG_LISTBOX && is("hscroll")) style |= 0x100000;
        else if (type == SDLG_LISTBOX && is("sort")) style |= 0x2;
        else if (type == SDLG_COMBOBOX && is("showlist")) style = (style & ~3u) | 1;
        else if (type == SDLG_COMBOBOX && is("noedit")) style = (style & ~3u) | 3;
        else if (type == SDLG_COMBOBOX && is("sort")) style |= 0x100;
        else if (type == SDLG_SLIDER && (is("horizontal") || is("vertical"))) style = (style & ~1u) | (is("vertical") ? 1 : 0);
        else if (type == SDLG_BUTTON && is("default") && have_default && !*have_default) style |= BS_DEFPUSHBUTTON;
        else if (type == SDLG_RADIOBUTTON && is("left")) style |= 0x20;
        else if (type == SDLG_RADIOBUTTON && is("begin")) style |= WS_GROUP;
        else if (type == SDLG_CHECKBOX && is("left")) style |= 0x20;
        else if (type == SDLG_CHECKBOX && is("3state")) style = (style & ~0xFu) | 6;
        else if (type == SDLG_GROUPBOX && (is("vscroll") || is("hscroll")))
            s_warning(S_evaluator, "\"%s\" option for groupboxes not yet implemented", is("vscroll") ? "vscroll" : "hscroll");
    }
    if (type == SDLG_RADIOBUTTON && first_radio) *first_radio = false;
    // *have_default is read here but not set; S_DisplaySDlg sets it once a button has really taken
    // the default bit.
    return style;
}

long GetTextWidth(const sdlg_text_context *dc, const char *text, long length) {
    // A missing context or text measures 0. A negative length means the text runs to its NUL;
    // otherwise the given count is used without looking at the characters.
    if (!dc || !text) return 0;
    long n = length < 0 ? static_cast<long>(std::strlen(text)) : length;
    return n * dc->char_width;
}

long GetTextHeight(const sdlg_text_context *dc, const char *text, long) {
    if (!dc || !text) return 0;
    return dc->line_height;
}

// The front end is given addresses, not values. They stay good because the three constants live as
// long as the program.
void DynDlgInit(int on) {
    if (on)
        gui_request(1029, 3, reinterpret_cast<intptr_t>(&dialog_pos_inf), reinterpret_cast<intptr_t>(&dialog_neg_inf),
                    reinterpret_cast<intptr_t>(&dialog_nan));
}

// Returns the front end's result code; callers treat a negative one as failure. Outside the
// graphical application the caller's template is emptied and an S error raised.
intptr_t RunDynamicDialog(dialog_template &t, int mode, intptr_t block[6]) {
    if (!gui_application()) {
        t = dialog_template{};
        s_error(S_evaluator, "Customizable S Dialogs not supported in this application");
    }
    // The slider constants go over before the dialog request, so the front end has them when it
    // reads slider values.
    DynDlgInit(1);
    int32_t largest = 0;
    for (size_t i = 0; i < t.control_at.size(); i++) {
        int32_t id = template_control_id(t, i);
        // Id 65535, which S_ArgDialog gives to its fixed labels, does not count: ids 10, 21 and
        // 65535 give a largest of 21.
        if (id < 65535) largest = std::max(largest, id);
    }
    return gui_request(1030, 4, reinterpret_cast<intptr_t>(t.bytes.data()), static_cast<intptr_t>(mode),
                       static_cast<intptr_t>(largest), reinterpret_cast<intptr_t>(block));
}

namespace {

// The number n is the control's position counted from 1, as S users index the list, so callers
// with a loop from 0 pass i + 1.
[[noreturn]] void control_error(long n, const char *name, const std::string &why, evaluator_record *ev) {
    s_error(ev, "Control object [[%ld]] (named \"%s\") %s", n, name ? name : "", why.c_str());
}

// Raises an S error on a faulty dialog; otherwise parts points at the components of this very
// object, not at copies.
s_object *checked_dialog(const s_object *dialog, s_object *parts[8], evaluator_record *ev) {
    std::string why = check_object(true, dialog, parts);
    if (!why.empty()) s_error(ev, "Dialog object %s", why.c_str());
    return const_cast<s_object *>(dialog);
}


// ---- layout ----

constexpr int32_t reserved_ids[] = {25711, 25712, 25713, 25721, 25722, 25723, 25724, 25725,
                                    25731, 25732, 25733, 25734};

// These ids belong to menu items, so assign_ids refuses them when given and steps over them when
// numbering.
bool reserved_id(int32_t id) {
    for (int32_t r : reserved_ids)
        if (r == id) return true;
    return false;
}

// A rectangle in dialog units. A negative x or y means that the coordinate has not been chosen
// yet.
struct box {
    int32_t x, y, w, h;
};

// Boxes count as overlapping until they are 8 units apart across or 6 apart down. A box at x 0 of
// width 50 is clear of one at x 58 but not of one at x 57.
bool overlap(const box &a, const box &b) {
    if (a.x + a.w + 8 <= b.x || b.x + b.w + 8 <= a.x) return false;
    if (a.y + a.h + 6 <= b.y || b.y + b.h + 6 <= a.y) return false;
    return true;
}

// Ties a control to its place in the layout. The pos and size pointers lead into the dialog's own
// vectors, so writing through them changes the dialog, and label is an index into the same vector
// of controls, which must not be reordered.
struct laid_control {
    s_object *control;
    int type;
    int32_t *pos, *size;
    int label = -1;      // position of its label control
    bool is_label = false;
    bool side = false;   // label right aligned: side by side
};

// Matches without regard to case, and answers false when $options is NULL or not character.
bool has_option(const s_object *control, const char *word) {
    s_object *options = component_named(control, "options");
    for (long i = 0; options && options->mode == S_MODE_CHAR && i < options->length; i++)
        if (QvStrcasecmp(options->value.String[i], word) == 0) return true;
    return false;
}

// Shares known positions between a control and its label.
void share_positions(laid_control &c, laid_control &l) {
    int32_t w = l.size[0], h = l.size[1];
    // Side by side, the control starts 2 units after the label: a label at x 4 of width 30 puts it
    // at x 36. Stacked, both share the left edge. When both positions are known or both unknown,
    // neither changes.
    if (c.pos[0] < 0 && l.pos[0] >= 0) c.pos[0] = c.side ? l.pos[0] + w + 2 : l.pos[0];
    else if (c.pos[0] >= 0 && l.pos[0] < 0) l.pos[0] = c.side ? std::max(0, c.pos[0] - w - 2) : c.pos[0];
    // Side by side, the label sits 2 units lower than the control's top. Stacked, the control goes
    // below it: a label at y 10 of height 8 puts the control at y 20. The max with 0 keeps a
    // derived position from reading as unknown.
    if (c.pos[1] < 0 && l.pos[1] >= 0) c.pos[1] = c.side ? std::max(0, l.pos[1] - 2) : l.pos[1] + h + 2;
    else if (c.pos[1] >= 0 && l.pos[1] < 0) l.pos[1] = c.side ? c.pos[1] + 2 : std::max(0, c.pos[1] - h - 2);
}

// Works in steps: pair controls with their labels, measure each pair as one box, set aside the
// boxes that have a y, then stack the rest from the top down. Positions the user gave are kept.
void lay_out(std::vector<laid_control> &cs, int32_t *dialog_size) {
    for (size_t i = 0; i < cs.size(); i++) {
        int t = cs[i].type;
        // These types show no caption of their own, so their $label is matched with the value of a
        // separate static text.
        if (t != SDLG_EDITFIELD && t != SDLG_LISTBOX && t != SDLG_COMBOBOX && t != SDLG_SLIDER) continue;
        const char *label = text_of(component_named(cs[i].control, "label"));
        for (size_t j = 0; j < cs.size(); j++)
            if (cs[j].type == SDLG_STATICTEXT && !cs[j].is_label &&
                std::strcmp(text_of(component_named(cs[j].control, "value")), label) == 0) {
                cs[i].label = static_cast<int>(j);
                // A static text is claimed once: the first free match is taken, and from then on
                // it moves with its control instead of being placed alone.
                cs[j].is_label = true;
                cs[i].side = has_option(cs[j].control, "right");
                break;
            }
    }
    // Has a side effect: for a labelled control it first carries known positions across between
    // the two. It is therefore called again after one of them has been written.
    auto box_of = [&cs](size_t i) {
        laid_control &c = cs[i];
        box b{c.pos[0], c.pos[1], c.size[0], c.size[1]};
        if (c.label < 0) return b;
        laid_control &l = cs[static_cast<size_t>(c.label)];
        share_positions(c, l);
        // A labelled pair becomes one box with 2 units between its parts. Side by side, the widths
        // add and the taller one sets the height; stacked, the heights add and the wider one sets
        // the width.
        if (c.side) b = {l.pos[0] >= 0 ? l.pos[0] : c.pos[0], c.pos[1] >= 0 ? std::min(l.pos[1], c.pos[1]) : -1,
                         c.size[0] + l.size[0] + 2, std::max(c.size[1], l.size[1])};
        else b = {c.pos[0] >= 0 ? std::min(l.pos[0] >= 0 ? l.pos[0] : c.pos[0], c.pos[0]) : -1, l.pos[1],
                  std::max(c.size[0], l.size[0]), c.size[1] + l.size[1] + 2};
        return b;
    };
    // With the 5 added after the loop, 67 makes the computed dialog at least 72 units wide.
    int32_t width = 67, height = 0, widest_free = 0;
    std::vector<std::pair<box, size_t>> fixed;
    std::vector<size_t> queued;
    for (size_t i = 0; i < cs.size(); i++) {
        // Labels are measured as part of their control's box, so they are not placed a second
        // time.
        if (cs[i].is_label) continue;
        box b = box_of(i);
        if (b.x >= 0) width = std::max(width, b.x + b.w);
        else {
            width = std::max(width, b.w + 5);
            // Remembers the widest box without an x, from which the common left edge is worked out
            // below.
            widest_free = std::max(widest_free, b.w);
        }
        if (b.y >= 0) {
            height = std::max(height, b.y + b.h);
            fixed.push_back({b, i});
        } else {
            queued.push_back(i);
        }
    }
    // The placing loop moves through these boxes once, from top to bottom, and relies on this
    // order. Boxes with equal y keep their list order.
    std::stable_sort(fixed.begin(), fixed.end(), [](const auto &a, const auto &b) { return a.first.y < b.first.y; });
    width += 5;
    int32_t y = 6;
    size_t scan = 0;
    for (size_t q : queued) {
        laid_control &c = cs[q];
        // For a labelled control the position is written to the label, and box_of then derives the
        // control's own from it.
        int32_t *xslot = c.label >= 0 ? cs[static_cast<size_t>(c.label)].pos : c.pos;
        // Boxes without an x share one left edge, chosen to centre the widest of them: width 105
        // and widest 65 give x 20. It must be set before box_of measures the box for the
        // comparison.
        if (xslot[0] < 0) xslot[0] = (width - widest_free) / 2;
        box b = box_of(q);
        while (scan < fixed.size()) {
            const box &f = fixed[scan].first;
            box candidate{b.x, y, b.w, b.h};
            // The fixed box ends above the current line with its gap of 6, and since y does not
            // decrease, later controls need not look at it again.
            if (f.y + f.h + 6 <= y) {
                scan++;
            } else if (overlap(candidate, f)) {
                // With y at 6, a colliding box at y 10 of height 12 moves the line to 10 + 12 + 6
                // = 28.
                y = f.y + f.h + 6;  // below it, clear of it
                scan++;
            } else {
                break;
            }
        }
        int32_t *yslot = c.label >= 0 ? cs[static_cast<size_t>(c.label)].pos : c.pos;
        yslot[1] = y;
        // Called for its side effect: the y just given to the label is carried over to the
        // control. Without it a labelled control would keep its unknown y.
        box_of(q);
        y += b.h + 6;
    }
    int32_t lowest = 0;
    for (auto &f : fixed) lowest = std::max(lowest, f.first.y + f.first.h + 6);
    // Both values already include the gap of 6 under the last box, which becomes the bottom
    // margin.
    height = std::max(lowest, y);
    // A size of 1 or more given by the user stands; the two dimensions are decided separately.
    if (dialog_size[0] < 1) dialog_size[0] = width;
    if (dialog_size[1] < 1) dialog_size[1] = height;
}

// Takes two passes, because a new number must also avoid ids given to controls further down the
// list. With 10 and 12 given, three controls of id 0 get 11, 13 and 14. The controls must have
// passed check_object, since the id component is used without a test.
void assign_ids(std::vector<laid_control> &cs, evaluator_record *ev) {
    std::vector<int32_t> used;
    for (size_t i = 0; i < cs.size(); i++) {
        s_object *id = component_named(cs[i].control, "id");
        int32_t v = id->value.Long[0];
        // Zero asks for a number in the second pass. A negative id is neither checked here nor
        // replaced there.
        if (v <= 0) continue;
        const char *name = cs[i].control->name;
        if (reserved_id(v) || std::find(used.begin(), used.end(), v) != used.end())
            s_error(ev, "Control object [[%ld]] (named \"%s\") has same id value (%ld) as %s in this dialog",
                    static_cast<long>(i) + 1, name ? name : "", static_cast<long>(v),
                    reserved_id(v) ? "a menu item" : "another control");
        used.push_back(v);
    }
    int32_t next = 10;
    for (size_t i = 0; i < cs.size(); i++) {
        s_object *id = component_named(cs[i].control, "id");
        if (id->value.Long[0] != 0) continue;
        while (reserved_id(next) || std::find(used.begin(), used.end(), next) != used.end()) next++;
        id->value.Long[0] = next;
        used.push_back(next++);
    }
}

// Wraps the text as a character vector of length 1, with the characters copied by c_s_cpy so that
// the result does not depend on the C++ string.
s_object *string_result(const std::string &text, evaluator_record *ev) {
    s_object *r = alcvec(S_MODE_CHAR, 1, ev);
    r->value.String[0] = c_s_cpy(text.c_str(), ev);
    return r;
}

}  // namespace

// The four values are the low end, the current value, the high end and the step. The high end may
// be below the low end; the step then takes the negative sign of the range.
double SliderValues(const double *values, int operation, double argument) {
    double v[4];
    for (int i = 0; i < 4; i++) {
        double x = values[i];
        // Not-a-number becomes 0 and the infinities become the largest finite doubles before the
        // arithmetic starts.
        v[i] = std::isnan(x) ? 0.0 : x >= DBL_MAX ? DBL_MAX : x <= -DBL_MAX ? -DBL_MAX : x;
    }
    double lo = v[0], value = v[1], hi = v[2], step = v[3];
    double r = hi - lo;
    // An empty range would divide by zero below, so the answer is 0 for every operation.
    if (r == 0) return 0;
    // A step of 0 means a hundredth of the range, and a very small one is raised so that the range
    // holds no more than 32767 steps.
    double s = step == 0 ? r / 100 : std::max(std::fabs(step), std::fabs(r) / 32767);
    s = std::copysign(std::fabs(s), r);
    // The number of scroll positions, capped at 32767. A range of 10 with step 0.5 has 20
    // positions; a range of 200 with step 5 has 200, since a step above 1 counts as 1 here.
    double n = std::min(std::ceil(std::fabs(r) / std::min(std::fabs(s), 1.0)), 32767.0);
    // Values at or beyond an end become that end exactly; others go to the nearest multiple of the
    // step, so 3.3 with step 0.5 becomes 3.5.
    auto limit = [lo, hi, s](double x) {
        double a = std::min(lo, hi), b = std::max(lo, hi);
        if (x <= a) return a;
        if (x >= b) return b;
        return std::floor(x / s + 0.5) * s;
    };
    switch (operation) {
    case 1: return n;
    // Turns a value into a scroll position: 2.5 on a range of 0 to 10 with 20 positions gives
    // floor(5.5) = 5.
    case 2: return std::floor((argument - lo) / r * n + 0.5);
    // Turns a distance in positions into a number of steps: 20 of 200 positions, with step 5 on a
    // range of 200, is 0.1 / 0.025 = 4 steps.
    case 3: return std::floor((argument / n) / (s / r) + 0.5);
    case 4: return limit(value);
    // Moves by a number of steps from the rounded value and limits the result again: on 0 to 10
    // with step 0.5, value 3.3 and argument 1 give 3.5 + 0.5 = 4.
    case 5: return limit(limit(value) + argument * s);
    default: return 0;
    }
}

extern "C" {

// Internal index 1 checks a dialog, other values a control. The second argument decides whether a
// fault raises an S error or comes back as false.
S_EXPORT s_object *S_ValidSGUIObject(s_object *, s_object *args, evaluator_record *ev) {
    if (args->length != 2) s_error(ev, "Must be two arguments to S_ValidSGUIObject");
    bool dialog = ev->internal_index == 1;
    std::string why = check_object(dialog, args->value.tree[0], nullptr);
    const s_object *raise = args->value.tree[1];
    bool raise_it = raise && (raise->mode == S_MODE_LGL || raise->mode == S_MODE_INT) && raise->length > 0 &&
                    raise->value.Long[0] == 1;
    if (!why.empty() && raise_it) s_error(ev, "%s object %s", dialog ? "Dialog" : "Control", why.c_str());
    s_object *r = alcvec(S_MODE_LGL, 1, ev);
    r->value.Long[0] = why.empty() ? 1 : 0;
    return r;
}

// Checks a proposed value for one component, or for one element of it when sub.index is not 0, and
// returns a new vector of the mode and length that the component calls for. The value itself is
// not copied into it.
S_EXPORT s_object *S_ValidDialogValue(s_object *, s_object *args, evaluator_record *ev) {
    if (args->length != 6) s_error(ev, "Must be six arguments to S_ValidDialogValue");
    s_object **a = args->value.tree;
    const s_object *value = a[0];
    const char *value_name = text_of(a[1]);
    bool is_control = a[5] && a[5]->length > 0 && a[5]->value.Long[0] == 1;
    int type = is_control ? SDlgControlType(nullptr, a[4]) : -1;
    const component_spec *table = is_control ? control_components : dialog_components;
    // An index may arrive as integer or double. A missing one reads as 0, which is an error for
    // the base index but means "the whole component" for the sub index.
    long base = a[2] && a[2]->length > 0 ? (a[2]->mode == S_MODE_DOUBLE ? static_cast<long>(a[2]->value.Double[0])
                                                                         : a[2]->value.Long[0]) : 0;
    long sub = a[3] && a[3]->length > 0 ? (a[3]->mode == S_MODE_DOUBLE ? static_cast<long>(a[3]->value.Double[0])
                                                                        : a[3]->value.Long[0]) : 0;
    if (base < 1 || base > 8) s_error(ev, "Invalid 'base.index' argument to S_ValidDialogValue");
    const component_spec &spec = table[base - 1];
    long length = spec.length;
    bool value_component = is_control && base - 1 == C_VALUE;
    if (value_component) {
        // For $value the control type decides the shape: a pair for list boxes and combo boxes,
        // four numbers for a slider, at most one for a radio button and one for a check box. The
        // other types keep the table's 0, so length is not limited.
        if (type == SDLG_LISTBOX || type == SDLG_COMBOBOX) length = 2;
        else if (type == SDLG_SLIDER) length = 4;
        else if (type == SDLG_RADIOBUTTON) length = -1;
        else if (type == SDLG_CHECKBOX) length = 1;
    }
    if (sub != 0) {
        // An element can be chosen only from a component with at least two. A slider thus takes 1
        // to 4, while a title takes none.
        if (sub < 0 || sub > std::labs(length) || std::labs(length) < 2)
            s_error(ev, "Invalid 'sub.index' argument to S_ValidDialogValue");
        // One element of a list box or combo box value is itself a vector of free length; an
        // element of another component is a single value.
        length = value_component && (type == SDLG_LISTBOX || type == SDLG_COMBOBOX) ? 0 : 1;
    }
    auto fail = [&](const std::string &why) { s_error(ev, "Value '%s' %s", value_name, why.c_str()); };
    long n = is_null(value) ? 0 : value->length;
    char buffer[128];
    if (length > 0 && n != length) {
        std::snprintf(buffer, sizeof buffer, "must be of length %ld", length);
        fail(buffer);
    }
    if (length < 0 && n > -length) {
        std::snprintf(buffer, sizeof buffer, "cannot be greater than length %ld", -length);
        fail(buffer);
    }
    int32_t mode = spec.mode;
    if (value_component) {
        switch (type) {
        case SDLG_STATICTEXT: case SDLG_EDITFIELD: mode = S_MODE_CHAR; break;
        case SDLG_LISTBOX: case SDLG_COMBOBOX:
            // The pair as a whole must be a list. Taken singly, the second element of a list box
            // is integer, and the other elements are character.
            mode = sub == 0 ? S_MODE_LIST : (type == SDLG_LISTBOX && sub == 2 ? S_MODE_INT : S_MODE_CHAR);
            break;
        case SDLG_SLIDER: mode = S_MODE_DOUBLE; break;
        case SDLG_RADIOBUTTON:
            // A radio button's mode follows the value: numbers ask for integer, other values for
            // character, and an empty value gives the NULL result.
            mode = n == 0 ? S_MODE_NULL
                          : (value->mode == S_MODE_COMPLEX || value->mode == S_MODE_INT || value->mode == S_MODE_DOUBLE)
                                ? S_MODE_INT : S_MODE_CHAR;
            break;
        case SDLG_CHECKBOX: mode = value && value->mode == S_MODE_LGL ? S_MODE_LGL : S_MODE_INT; break;
        default: mode = S_MODE_NULL;
        }
    }
    bool value_is_list = value && value->mode == S_MODE_LIST;
    if (value_is_list && (mode == S_MODE_LGL || mode == S_MODE_INT || mode == S_MODE_DOUBLE)) fail("cannot be of mode list");
    if (!value_is_list && mode == S_MODE_LIST) fail("must be of mode list");
    if (mode == S_MODE_INT && value && value->mode == S_MODE_DOUBLE)
        for (long i = 0; i < n; i++) {
            double d = value->value.Double[i];
            // Negating the whole test makes not-a-number fail as well, since its comparisons are
            // false. The lower bound leaves out -2147483648.
            if (!(d >= -2147483647.0 && d <= 2147483647.0 && d == std::floor(d))) fail("must be integer");
        }
    if (mode == S_MODE_LIST) return alcvec(S_MODE_LIST, length > 0 ? length : 0, ev);
    if (mode == S_MODE_NULL) return blt_in_NULL;
    // An exact length is used as it is, "at most" gives an empty vector, and a free length follows
    // the value. $size gives two integers and $font.name an empty character vector.
    return alcvec(mode, length > 0 ? length : length < 0 ? 0 : n, ev);
}

// Checks and styles every control before anything is shown, so a fault in a late control stops the
// dialog from opening. The answer is a list of the button, the values, the change flags and the
// focus.
S_EXPORT s_object *S_DisplaySDlg(s_object *, s_object *args, evaluator_record *ev) {
    s_object *parts[8];
    if (args->length < 1) s_error(ev, "Dialog object must be of mode list");
    s_object *dialog = checked_dialog(args->value.tree[0], parts, ev);
    const char *extra = nullptr;
    // With a nonzero internal index the second argument must be one string, which travels to the
    // front end in the last word of the block.
    if (ev->internal_index != 0) {
        const s_object *x = args->length > 1 ? args->value.tree[1] : nullptr;
        if (!x || x->mode != S_MODE_CHAR || x->length != 1) s_error(ev, "Internal error calling S_DisplaySDlg");
        extra = x->value.String[0];
    }
    const char *font = text_of(parts[D_FONT_NAME]);
    int32_t font_size = !is_null(parts[D_FONT_SIZE]) && parts[D_FONT_SIZE]->length ? parts[D_FONT_SIZE]->value.Long[0] : 0;
    // The font bit is set if either a font name or a nonzero size is given.
    uint32_t style = DIALOG_STYLE | (*font || font_size ? DS_SETFONT_BIT : 0);
    int16_t rect[4] = {static_cast<int16_t>(parts[D_POSITION]->value.Long[0]), static_cast<int16_t>(parts[D_POSITION]->value.Long[1]),
                       static_cast<int16_t>(parts[D_SIZE]->value.Long[0]), static_cast<int16_t>(parts[D_SIZE]->value.Long[1])};
    dialog_template t = CreateTemplate(style, rect, DIALOG_MENU, text_of(parts[D_TITLE]),
                                        static_cast<uint16_t>(font_size), font);
    s_object *controls = parts[D_CONTROLS];
    long count = controls->length;
    // These vectors are made before the run because the front end is given the addresses of their
    // data.
    s_object *changed = alcvec(S_MODE_LGL, count, ev);
    s_object *focus = string_result(text_of(parts[D_FOCUS]), ev);
    s_object *button = string_result("", ev);
    const char *default_label = text_of(parts[D_DEFAULT]);
    // Carried across the loop: radio grouping and the single default button depend on the controls
    // already handled.
    bool first_radio = true, have_default = false;
    long default_at = -1;
    for (long i = 0; i < count; i++) {
        s_object *control = controls->value.tree[i];
        s_object *cp[8];
        std::string why = check_object(false, control, cp);
        if (!why.empty()) control_error(i + 1, control->name, why, ev);
        int type = SDlgControlType(nullptr, control);
        if (type < 0) control_error(i + 1, control->name, "has invalid $type component", ev);
        uint32_t cstyle = SDlgControlStyle(type, cp[C_OPTIONS], &first_radio, &have_default);
        std::string text;
        const s_object *value = cp[C_VALUE];
        if (type == SDLG_STATICTEXT || type == SDLG_EDITFIELD) {
            if (value->mode == S_MODE_CHAR) {
                // Style bit 0x4 marks a multiline edit field, which like a static text separates
                // lines with a carriage return and a newline.
                const char *eol = type == SDLG_STATICTEXT || (cstyle & 0x4) ? "\r\n" : "\n";
                for (int32_t k = 0; k < value->length; k++) text += (k ? eol : "") + std::string(value->value.String[k]);
                // The text is cut to 32767 bytes, separators included.
                if (text.size() > 32767) text.resize(32767);
            } else if (type == SDLG_STATICTEXT) {
                control_error(i + 1, control->name, "has invalid $value component for statictext", ev);
            }
        } else if (type != SDLG_LISTBOX && type != SDLG_COMBOBOX && type != SDLG_SLIDER) {
            text = text_of(cp[C_LABEL]);
        }
        // The dialog's $default.button sets the bit by label, even if an earlier button already
        // holds it; the step below then takes it from that one.
        if (type == SDLG_BUTTON && *default_label && std::strcmp(text_of(cp[C_LABEL]), default_label) == 0)
            cstyle |= BS_DEFPUSHBUTTON;
        // One button keeps the default bit, the last to claim it. The earlier holder is already in
        // the template, so its style is changed there.
        if (type == SDLG_BUTTON && (cstyle & BS_DEFPUSHBUTTON)) {
            if (default_at >= 0)
                ChangeControl(t, default_at, false, TEMPLATE_STYLE, nullptr, 0,
                               template_control_style(t, static_cast<size_t>(default_at)) & ~BS_DEFPUSHBUTTON, 0, nullptr);
            // Read before AddControl, while the count of controls still equals the position this
            // button is about to get.
            default_at = static_cast<long>(t.control_at.size());
            have_default = true;
        }
        int16_t crect[4] = {static_cast<int16_t>(cp[C_POSITION]->value.Long[0]), static_cast<int16_t>(cp[C_POSITION]->value.Long[1]),
                            static_cast<int16_t>(cp[C_SIZE]->value.Long[0]), static_cast<int16_t>(cp[C_SIZE]->value.Long[1])};
        if (!AddControl(t, crect, static_cast<uint16_t>(cp[C_ID]->value.Long[0]), cstyle, types[type].atom, text.c_str()))
            control_error(i + 1, control->name, "could not be added to dialog template", ev);
    }
    // Word 1 starts as 0 and is read back after the run as the object holding the new values. The
    // front end sees the full control lists through word 0, so list boxes and sliders need no text
    // in the template.
    intptr_t block[6] = {reinterpret_cast<intptr_t>(controls), 0, reinterpret_cast<intptr_t>(changed->value.Long),
                         reinterpret_cast<intptr_t>(focus->value.String), reinterpret_cast<intptr_t>(button->value.String),
                         reinterpret_cast<intptr_t>(extra)};
    intptr_t result = RunDynamicDialog(t, 2, block);
    // Taken before the result is tested, so the object is collected on the failed and cancelled
    // paths too.
    s_object *values = gui_take_object(block[1], ev);
    if (result < 0) s_error(ev, "Unable to run dialog");
    if (result == 2) s_error(ev, "Cancelled");
    // The front end's texts are copied into engine storage.
    focus->value.String[0] = c_s_cpy(focus->value.String[0] ? focus->value.String[0] : "", ev);
    button->value.String[0] = c_s_cpy(button->value.String[0] ? button->value.String[0] : "", ev);
    s_object *answer = alcvec(S_MODE_LIST, 4, ev);
    // Without returned values the element is a NULL object, so the answer keeps its four parts.
    // The order must match the names below.
    s_object *elements[4] = {button, values ? values : alcvec(S_MODE_NULL, 0, ev), changed, focus};
    static const char *const names[4] = {"button", "values", "changed", "focus"};
    for (int i = 0; i < 4; i++) {
        answer->value.tree[i] = elements[i];
        elements[i]->name = make_name(names[i], ev)->value.Char;
    }
    (void)dialog;
    return answer;
}

// Returns a completed copy of the dialog: positions and size are worked out if the second argument
// is 1, and missing ids are numbered in either case.
S_EXPORT s_object *S_FillSDlgDefaults(s_object *, s_object *args, evaluator_record *ev) {
    if (args->length != 2) s_error(ev, "Must be two arguments to S_FillSDlgDefaults");
    s_object *parts[8];
    checked_dialog(args->value.tree[0], parts, ev);
    // The positions, ids and size change in a copy: the caller's object stays.
    s_object *dialog = copy_lev(args->value.tree[0], 2, nullptr, ev);
    // The second check makes parts point into the copy; the pointers from the first one still lead
    // into the caller's object.
    checked_dialog(dialog, parts, ev);
    s_object *controls = parts[D_CONTROLS];
    std::vector<laid_control> cs;
    for (int32_t i = 0; i < controls->length; i++) {
        s_object *control = controls->value.tree[i];
        s_object *cp[8];
        std::string why = check_object(false, control, cp);
        if (!why.empty()) control_error(i + 1, control->name, why, ev);
        int type = SDlgControlType(nullptr, control);
        if (type < 0) control_error(i + 1, control->name, "has unknown $type", ev);
        // The addresses of the position and size data are stored, so the layout writes straight
        // into the copied dialog.
        cs.push_back({control, type, cp[C_POSITION]->value.Long, cp[C_SIZE]->value.Long});
    }
    const s_object *flag = args->value.tree[1];
    if (flag && flag->length > 0 && (flag->mode == S_MODE_LGL || flag->mode == S_MODE_INT) && flag->value.Long[0] == 1)
        lay_out(cs, parts[D_SIZE]->value.Long);
    assign_ids(cs, ev);
    return dialog;
}

// Each element counts as one line plus one for each newline in it: "a\nb" and "c" give 3. An empty
// or NULL argument gives 1.
S_EXPORT s_object *S_LineCount(s_object *, s_object *args, evaluator_record *ev) {
    if (args->length != 1) s_error(ev, "Must be one argument to S_LineCount");
    const s_object *x = args->value.tree[0];
    long n = is_null(x) ? 0 : x->length, lines = std::max(n, 1L);
    if (x && x->mode == S_MODE_CHAR)
        for (long i = 0; i < n; i++)
            for (const char *p = x->value.String[i]; p && *p; p++) lines += *p == '\n';
    s_object *r = alcvec(S_MODE_INT, 1, ev);
    r->value.Long[0] = static_cast<int32_t>(lines);
    return r;
}

// Returns a string of nines as long as the widest number the slider is expected to show, for
// measuring the space its text needs.
S_EXPORT s_object *S_SliderWidestValue(s_object *, s_object *args, evaluator_record *ev) {
    if (args->length != 1) s_error(ev, "Must be one argument to S_SliderWidestValue");
    const s_object *x = args->value.tree[0];
    if (!x || (x->mode != S_MODE_DOUBLE && x->mode != S_MODE_INT) || x->length < 4)
        s_error(ev, "A slider's value must be numeric of length 4");
    double v[4];
    for (int i = 0; i < 4; i++) v[i] = x->mode == S_MODE_DOUBLE ? x->value.Double[i] : x->value.Long[i];
    int digits = ev->options && ev->options->digits > 0 ? ev->options->digits : 7;
    // Samples both ends, the rounded value and one step either side. For 0, 3.5, 10 and step 0.5
    // the texts are 0, 3.5, 10, 4 and 3, so the answer is "999".
    double shown[5] = {v[0], SliderValues(v, 4, 0), v[2], SliderValues(v, 5, 1), SliderValues(v, 5, -1)};
    size_t widest = 0;
    for (double d : shown) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, d);
        widest = std::max(widest, std::strlen(buffer));
    }
    return string_result(std::string(widest, '9'), ev);
}

S_EXPORT void S_SliderValues(double *values, int *operation, double *argument, double *result) {
    *result = SliderValues(values, *operation, *argument);
}

// Measures the widest line of the strings in dialog units. For types 6 and 7 the first string
// alone is measured, as a single line, and 8 units are added.
S_EXPORT void S_DialogUnitWidth(char **strings, int *count, int *type, int *underline, int *result) {
    // Without a front end's screen font the metric is fixed: every
    // character is one average character, 4 dialog units wide.
    static const sdlg_text_context screen;
    long widest = 0;
    int n = *count;
    for (int i = 0; i < n; i++) {
        const char *s = strings[i] ? strings[i] : "";
        std::string line;
        for (const char *p = s;; p++) {
            // The NUL closes the last line, so it is measured before the loop ends. In types 6 and
            // 7 a newline is an ordinary character.
            if (*p == 0 || (*p == '\n' && *type != 6 && *type != 7)) {
                widest = std::max(widest, GetTextWidth(&screen, line.c_str(), static_cast<long>(line.size())));
                line.clear();
                if (*p == 0) break;
                continue;
            }
            // With *underline at 0 the ampersands take no room and are left out of the measure.
            if (*p == '&' && *underline == 0) continue;
            line += *p;
        }
        if (*type == 6 || *type == 7) break;
    }
    // The cap keeps the product below within int range. Adding 7 before dividing by 8 rounds up:
    // 80 gives 40 and 81 gives 41.
    long pixels = std::min(widest, 65535L);
    *result = static_cast<int>((4 * pixels + 7) / 8) + (*type == 6 || *type == 7 ? 8 : 0);
}

}  // extern "C"
