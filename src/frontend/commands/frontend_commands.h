// The front-end commands: the S-facing requests to a graphical front end
// (menus, dialogs and argument dialogs, help, the history search, starting
// programs, automation objects), each sent through the one road of
// numbered requests with checked replies, with a console stand-in where
// there is no front end.  S reaches the routines by name through .Internal
// and .C; the folder keeps no state of its own.
#pragma once

#include <S.h>

struct evaluator_record;

// ---- Menus: get.menu, set.menu and the item functions (.Internal) ----
extern "C" {
S_EXPORT s_object *S_GetSMenu(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_SetSMenu(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_SynchSMenu(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_CallMenuItem(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_LocateSMenuItem(s_object *call, s_object *args, evaluator_record *ev);
// By the .Internal index: 0 menu.length, 1 menu.item.type, 2 add, 3 change,
// 4 move, 5 delete, 6 get.menu.item.
S_EXPORT s_object *S_AccessSMenu(s_object *call, s_object *args, evaluator_record *ev);
}

// ---- Dialogs: dialog and control objects, their display, layout and metrics ----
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

// ---- Argument dialogs, argument files and keystrokes ----
extern "C" {
// .C, eleven pointers: title, result name, argument count, names, values,
// a front-end word, history flag, default button, methods flag, the slot
// for the button pressed, a front-end word.
S_EXPORT void S_ArgDialog(char **title, char **result_name, int *count, char **names, char **values,
                          void *front_end_a, int *history, char **default_button, int *methods,
                          char **pressed, void *front_end_b);
// .Internal (file, function): index 0 the list of the file's values (NULL
// when it cannot be read), index 1 the reading's status.
S_EXPORT s_object *S_read_argfile(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT void S_simulate_keystrokes(char **keys);
}

// ---- Help: requests to the front end, else the console stand-in (.C) ----
extern "C" {
// .C: command (0: partial key), help file ("" the default), keyword, and
// a slot set to 1 when the front end showed the help; otherwise the
// keyword comes back unmasked for the console.
S_EXPORT void S_call_for_help(int *command, char **file, char **data, int *shown);
// .C: help file, keyword, query flag, result, partial flag.  The front
// end's answer when it gives one, else 1 when the keyword has a mask entry
// or a help file in a chapter (the caller looks the latter up), 0 when not.
S_EXPORT void S_query_for_help(char **file, char **keyword, int *query, int *result, int *partial);
S_EXPORT void S_UpdateHelpIdList(int *a, int *b);
}

// ---- History search by the front end (.C) ----
extern "C" {
// .C, ten pointers: the history lines, their number (negative: the front
// end holds the history), four words for the front end, the direction
// (positive: oldest first), the result strings, their number (in: the
// room; out: the matches), and one unused.
S_EXPORT void S_HistSearch(char **lines, int *count, void *a, void *b, void *c, void *d, int *direction,
                           char **results, int *n_results, void *unused);
// The same search from compiled code, its first seven arguments as above;
// the matches as a character vector in the current frame.
S_EXPORT s_object *S4_HistSearch(char **lines, int *count, void *a, void *b, void *c, void *d, int *direction);
}

// ---- Starting programs and opening files by association (.C) ----
extern "C" {
S_EXPORT void win_system(char **command, int *synchronous, int *no_wait, int *minimized, int *error,
                         char **message, int *status);
S_EXPORT void win_assoc(char **operation, char **parameters, char **file, int *no_wait, int *minimized,
                        int *error, char **message, int *status);
}

// ---- Automation objects and their registration (.Internal) ----
extern "C" {
S_EXPORT s_object *S_create_ole_object(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_release_ole_object(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_add_ole_reference(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_ole_reference_count(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_call_ole_method(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_get_ole_property(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_set_ole_property(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_is_ole_object_valid(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_register_ole_object(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_unregister_ole_object(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_register_all_ole_objects(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_unregister_all_ole_objects(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_rebuild_type_library(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_destroy_type_library(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_rebuild_html_library(s_object *call, s_object *args, evaluator_record *ev);
}
