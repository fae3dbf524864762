// The classes of the modes as start-up leaves them: numbered in their
// place among the built-in classes, and the class of names put back in the
// token tables once start-up is done.
#include "eval/constants.h"

#include "core/evaluator.h"
#include "language/language.h"
#include "storage/storage.h"

void set_mode_classes(evaluator_record *ev) {
    number_mode_classes(ev);
    if (s_init_state) token_classes_reset(ev);
}
