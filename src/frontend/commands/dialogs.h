// S dialogs shown by a graphical front end: the checks of dialog and control
// objects, the prototypes of their values, the display through an in-memory
// template, the layout and ids of controls, and text and slider metrics.
#pragma once
#ifndef KELB_IN_FRONTEND_COMMANDS
#error "frontend/commands/dialogs.h is private to src/frontend/commands/: include frontend/commands/frontend_commands.h"
#endif

#include <S.h>

#include "frontend/commands/frontend_commands.h"

#include <cstdint>
#include <string>

struct evaluator_record;
struct dialog_template;

// The control types, by the type word of a control object.
enum sdlg_control_type {
    SDLG_STATICTEXT, SDLG_EDITFIELD, SDLG_LISTBOX, SDLG_COMBOBOX, SDLG_SLIDER,
    SDLG_BUTTON, SDLG_RADIOBUTTON, SDLG_CHECKBOX, SDLG_GROUPBOX
};

// What a control type is told by on an existing window of a front end.
struct sdlg_window {
    std::string class_name;  // "STATIC", "EDIT", "BUTTON" ...
    uint32_t style = 0;      // its window style (buttons: the low four bits)
};

// True when x exists, has the mode (S_MODE_ANY: any) and the length
// (> 0 exact, 0 any, < 0 at most its absolute value).
bool ValidSGUIComponent(const s_object *x, int32_t mode, long length);
// Component index (0 to 7, in table order) of a dialog or control object,
// found by its name; null when absent.
s_object *FindSDlgComponent(bool is_dialog, const s_object *x, int index);
// Checks a dialog or control object and fills parts in table order; false
// with the reason in SDlgMessage().
bool ValidSDlgObject(bool is_dialog, const s_object *x, s_object *parts[8]);
const std::string &SDlgMessage();
// The position from 0 of the first control that matches, -1 none: with a
// text and key 3 the static text showing it, with a text and another key
// the other control labelled with it, without a text the control with the
// id key.
long FindSDlgControl(const s_object *controls, long key, const char *text);
// The sdlg_control_type of a control object, or without one of a window;
// -1 for any other.
int SDlgControlType(const sdlg_window *window, const s_object *control);
// The window style of a control of the type with the option words.  While
// *first_radio is true the first radio button starts a group; "default"
// counts only while *have_default is false.
uint32_t SDlgControlStyle(int type, const s_object *options, bool *first_radio = nullptr,
                          bool *have_default = nullptr);
// The screen font dialogs are measured in: without a front end's font,
// every character is one average character of the fixed system font.
struct sdlg_text_context {
    int char_width = 8;    // pixels
    int line_height = 16;  // pixels
};
// Width and height in pixels of the first length bytes of text (length < 0:
// all of it) in the context's font, on one line; 0 without a context.
long GetTextWidth(const sdlg_text_context *dc, const char *text, long length);
long GetTextHeight(const sdlg_text_context *dc, const char *text, long length);
// With on, hands the front end the values it reads infinities and NaN by.
void DynDlgInit(int on);
// Runs the template in the front end (request 1030) with the request block;
// without a graphical front end the template is dropped and an error raised.
intptr_t RunDynamicDialog(dialog_template &t, int mode, intptr_t block[6]);

// The slider arithmetic over (minimum, value, maximum, step): 1 positions,
// 2 the position of a value, 3 the steps of a position, 4 the value kept in
// range and on a step, 5 that value moved by argument steps.
double SliderValues(const double *values, int operation, double argument);
