// Automation objects of the graphical front end: the .Internal entries of
// create.ole.object, get.ole.property, set.ole.property, call.ole.method,
// release.ole.object and the registration requests.
#pragma once
#ifndef KELB_IN_FRONTEND_COMMANDS
#error "frontend/commands/ole.h is private to src/frontend/commands/: include frontend/commands/frontend_commands.h"
#endif

#include <S.h>

#include "frontend/commands/frontend_commands.h"

struct evaluator_record;
