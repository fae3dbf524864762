// The class object of every token code and mode: made at start-up for the
// named codes (the language modes get built-in class records with a
// prototype), on first use for the others.
#pragma once

#include "core/tokens.h"
#include "core/upcalls.h"
#include "storage/class_table.h"

struct class_record;
struct evaluator_record;

void token_classes_init(evaluator_record *ev);
void token_classes_reset(evaluator_record *ev);
// Forgets the codes of the classes (before the class records go).
void token_classesCleanup();

// Class object of a code, made on first use for unnamed codes.
class_record *token_class(long code, evaluator_record *ev);

// Fills the language's section of the upcall table (core/upcalls.h).
void language_install_upcalls(s_upcalls &up);
