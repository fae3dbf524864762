// S dialogs shown by a graphical front end: the checks of dialog and control
// objects, the prototypes of their values, the display through an in-memory
// template, the layout and ids of controls, and text and slider metrics.
#pragma once

#include <S.h>

struct evaluator_record;

// The slider arithmetic over (minimum, value, maximum, step): 1 positions,
// 2 the position of a value, 3 the steps of a position, 4 the value kept in
// range and on a step, 5 that value moved by argument steps.
double SliderValues(const double *values, int operation, double argument);

extern "C" {
// .Internal index 1 checks a dialog object, 0 a control object.
S_EXPORT s_object *S_ValidSGUIObject(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_ValidDialogValue(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_DisplaySDlg(s_object *call, s_object *args, evaluator_record *ev);
// A copy of the dialog with its controls laid out (when asked) and ids given.
S_EXPORT s_object *S_FillSDlgDefaults(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_LineCount(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_SliderWidestValue(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT void S_SliderValues(double *values, int *operation, double *argument, double *result);
S_EXPORT void S_DialogUnitWidth(char **strings, int *count, int *type, int *underline, int *result);
}
