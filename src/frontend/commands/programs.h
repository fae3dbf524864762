// The .C entries that start programs for S: a command line that begins
// with "GUI:" goes to a graphical front end (520) and is waited for while
// the front end keeps handling its events; anything else starts here.
#pragma once
#ifndef KELB_IN_FRONTEND_COMMANDS
#error "frontend/commands/programs.h is private to src/frontend/commands/: include frontend/commands/frontend_commands.h"
#endif

#include <S.h>

#include "frontend/commands/frontend_commands.h"
