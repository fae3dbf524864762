// Argument dialogs: the generated dialog through which the graphical
// application calls an S function, the argument files read back as S
// lists, and keystrokes fed to the front end.
#pragma once

#include <S.h>

struct evaluator_record;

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
