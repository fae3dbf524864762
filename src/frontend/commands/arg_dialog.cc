// Argument dialogs.  One row per argument, 18 dialog units apart; only five
// rows show at a time, the others are invisible in the fifth row's place
// and a scroll bar moves them.  The template runs through the front end in
// mode 1 with a request block of six words that it writes back into.
#include "frontend/commands/arg_dialog.h"

#include "frontend/commands/dialogs.h"
#include "frontend/commands/requests.h"
#include "core/core.h"
#include "frontend/services/services.h"
#include "storage/storage.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds the argument dialog as an in-memory template, runs it and reports the pressed button as a
// word; it also turns an argument file into a named S list and passes keystrokes to the front end.
// S_ArgDialog computes the geometry, adds controls through add, then hands RunDynamicDialog a
// block of addresses of the caller's own arguments. Those arguments must therefore stay in place
// until the call returns. The control ids set here come back as result codes, so the ids and the
// chain that names the pressed button must change together.
constexpr uint32_t CHILD = 0x50000000, VISIBLE = 0x10000000, TABSTOP = 0x10000;
constexpr uint32_t STATIC_RIGHT = CHILD | 0x2, STATIC_CENTER = CHILD | 0x1;
constexpr uint32_t EDIT_STYLE = CHILD | 0x810080, GROUPBOX_STYLE = CHILD | 0x7;
constexpr uint32_t PUSH = CHILD | TABSTOP, DEFAULT_PUSH = PUSH | 0x1, CHECK = CHILD | TABSTOP | 0x3;
constexpr uint32_t VSCROLL = CHILD | 0x1;
constexpr uint16_t STATIC_ATOM = 0x82, EDIT_ATOM = 0x81, BUTTON_ATOM = 0x80, SCROLL_ATOM = 0x84;
constexpr int visible_rows = 5, row_step = 18;

void add(dialog_template &t, int x, int y, int w, int h, uint16_t id, uint32_t style, uint16_t atom,
         const char *text) {
    int16_t rect[4] = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                       static_cast<int16_t>(h)};
    // A control that does not fit the template ends the dialog with an S error instead of leaving
    // a gap.
    if (!AddControl(t, rect, id, style, atom, text)) s_error(S_evaluator, "Unable to %s", "add control");
}

}  // namespace

extern "C" {

S_EXPORT void S_ArgDialog(char **title, char **result_name, int *count, char **names, char **values,
                          void *front_end_a, int *history, char **default_button, int *methods,
                          char **pressed, void *front_end_b) {
    evaluator_record *ev = S_evaluator;
    int n = std::max(*count, 0), shown = std::min(n, visible_rows);
    int buttons = 2 + (*methods != 0);
    int width = std::max(220, 10 + 54 * buttons);
    int frame_h = (shown ? shown : 1) * row_step + 14;
    // With 7 arguments and a history box, shown is 5, the frame is 5 * 18 + 14 = 104 high, the
    // buttons start at 24 + 104 + 18 = 146 and the dialog is 168 high.
    int buttons_y = 24 + frame_h + (*history >= 0 ? 18 : 4);
    int16_t rect[4] = {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(buttons_y + 22)};
    dialog_template t = CreateTemplate(0x90C80000, rect, 25700, title[0], 0, "");
    const char *wanted = default_button && default_button[0] ? default_button[0] : "";
    add(t, 4, 6, 76, 10, 0xFFFF, STATIC_RIGHT, STATIC_ATOM, "&Assign results to:");
    add(t, 84, 4, 120, 12, 10, EDIT_STYLE, EDIT_ATOM, result_name[0]);
    if (n == 0) {
        add(t, 4, 24, width - 8, frame_h, 0xFFFF, STATIC_CENTER, STATIC_ATOM,
            "(There are no arguments to this function)");
    } else {
        add(t, 4, 22, width - 8, frame_h, 0xFFFF, GROUPBOX_STYLE, BUTTON_ATOM, "Arguments");
        for (int i = 0; i < n; i++) {
            // Row index 4 is the last position, so argument 6 and those after it get the same y,
            // 34 + 72 = 106.
            int row = std::min(i, visible_rows - 1), y = 34 + row_step * row;
            // CHILD contains the VISIBLE bit, so masking it out of the style hides the control
            // while it still exists in the template.
            uint32_t hide = i >= visible_rows ? VISIBLE : 0;
            // Labels take even ids and fields the odd id after them: argument 0 has 20 and 21,
            // argument 1 has 22 and 23. Ids 10 to 14 are kept for the other controls.
            add(t, 8, y + 2, 76, 10, static_cast<uint16_t>(20 + 2 * i), STATIC_RIGHT & ~hide, STATIC_ATOM, names[i]);
            add(t, 88, y, width - 110, 12, static_cast<uint16_t>(21 + 2 * i), EDIT_STYLE & ~hide, EDIT_ATOM,
                values[i]);
        }
        if (n > visible_rows) add(t, width - 18, 32, 8, shown * row_step, 11, VSCROLL, SCROLL_ATOM, "");
    }
    if (*history >= 0) add(t, 8, 24 + frame_h + 4, 120, 10, 12, CHECK, BUTTON_ATOM, "&Save in Commands History");
    struct named_button {
        uint16_t id;
        // The third entry is filled even when *methods is 0, but buttons is then 2 and the loop
        // stops before it. A positive value gives Methods, a negative one Generic.
        const char *label;
    } row[3] = {{1, "OK"}, {2, "Cancel"}, {static_cast<uint16_t>(*methods > 0 ? 13 : 14), *methods > 0 ? "&Methods" : "&Generic"}};
    for (int b = 0; b < buttons; b++)
        add(t, 4 + 54 * b, buttons_y, 50, 14, row[b].id, std::strcmp(row[b].label, wanted) == 0 ? DEFAULT_PUSH : PUSH,
            BUTTON_ATOM, row[b].label);
    intptr_t block[6] = {reinterpret_cast<intptr_t>(result_name), reinterpret_cast<intptr_t>(values),
                         reinterpret_cast<intptr_t>(default_button), reinterpret_cast<intptr_t>(front_end_b),
                         reinterpret_cast<intptr_t>(front_end_a), reinterpret_cast<intptr_t>(history)};
    intptr_t result = RunDynamicDialog(t, 1, block);
    if (result < 0) s_error(ev, "Unable to %s", "run dialog");
    const char *word = result == 1 ? "OK" : result == 2 ? "Cancel" : result == 13 ? "Methods"
                     : result == 14 ? "Generic" : result == 25711 ? "FileOpen" : nullptr;
    // A result code without a word leaves pressed[0] as the caller set it.
    if (word) pressed[0] = c_s_cpy(word, ev);
}

S_EXPORT s_object *S_read_argfile(s_object *, s_object *args, evaluator_record *ev) {
    if (args->length != 2) s_error(ev, "Must be two arguments to S_read_argfile");
    s_object *file = coevec(args->value.tree[0], S_MODE_CHAR, 0, 63, ev);
    s_object *function = coevec(args->value.tree[1], S_MODE_CHAR, 0, 63, ev);
    const char *path = file->length ? file->value.String[0] : "";
    const char *expected = function->length ? function->value.String[0] : "";
    arg_file read;
    int status = ReadArgFile(path, expected, read);
    // Internal index 1 asks for the status number alone; otherwise the values are returned, or
    // NULL when the status is not ARGFILE_OK.
    if (ev->internal_index == 1) {
        s_object *r = alcvec(S_MODE_INT, 1, ev);
        r->value.Long[0] = status;
        return r;
    }
    if (status != ARGFILE_OK) return blt_in_NULL;
    s_object *list = alcvec(S_MODE_LIST, static_cast<long>(read.values.size()), ev);
    for (size_t i = 0; i < read.values.size(); i++) {
        s_object *v = alcvec(S_MODE_CHAR, 1, ev);
        v->value.String[0] = c_s_cpy(read.values[i].second.c_str(), ev);
        // The argument's name goes on the list element itself, which is where component look-up by
        // name finds it.
        v->name = make_name(read.values[i].first.c_str(), ev)->value.Char;
        list->value.tree[i] = v;
    }
    return list;
}

S_EXPORT void S_simulate_keystrokes(char **keys) {
    evaluator_record *ev = S_evaluator;
    if (!gui_application()) s_error(ev, "Customizable S Dialogs not supported in this application");
    // A zero reply is a warning, not an error, so the calling S code goes on.
    if (gui_request(1031, 1, reinterpret_cast<intptr_t>(keys ? keys[0] : "")) == 0)
        s_warning(ev, "Failure in call to S_simulate_keystrokes");
}

}  // extern "C"
