// The search of the command history by the graphical front end.
#pragma once
#ifndef KELB_IN_FRONTEND_COMMANDS
#error "frontend/commands/history.h is private to src/frontend/commands/: include frontend/commands/frontend_commands.h"
#endif

#include <S.h>

#include "frontend/commands/frontend_commands.h"
