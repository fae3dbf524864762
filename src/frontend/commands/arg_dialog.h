// Argument dialogs: the generated dialog through which the graphical
// application calls an S function, the argument files read back as S
// lists, and keystrokes fed to the front end.
#pragma once
#ifndef KELB_IN_FRONTEND_COMMANDS
#error "frontend/commands/arg_dialog.h is private to src/frontend/commands/: include frontend/commands/frontend_commands.h"
#endif

#include <S.h>

#include "frontend/commands/frontend_commands.h"

struct evaluator_record;
