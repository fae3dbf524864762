// What the built-in routines need of the evaluator (evaluation in a frame,
// the name the program was started with), which lies above them: a hook
// table the evaluator fills at start-up; and the routines that use it.
#pragma once

#include <S.h>

struct evaluator_record;

struct builtin_eval_services {
    // Evaluates the expression in evaluation frame f; the value is moved back.
    s_object *(*eval_in_frame)(s_object *expression, long f, evaluator_record *ev);
    // The first word of the command line, or null.
    const char *(*program_name)();
};

// Installs the evaluator's services and the "string" class services.
void builtins_install_eval_services(const builtin_eval_services &services);
// The services in effect; an internal error while they are not installed.
const builtin_eval_services &builtin_eval_service(evaluator_record *ev);

// The value of standardLevels(object), the S library's levels of a
// "string" object without any.
s_object *do_standard_levels(s_object *object, evaluator_record *ev);

extern "C" {
// .Call: the list with each element replaced by the value of the
// expression evaluated with the element assigned to name in frame.
S_EXPORT s_object *S_qapply(s_object *list, s_object *expression, s_object *name, s_object *frame);
// .C: the name the program was started with.
S_EXPORT void S_ProgName(char **text_out);
}
