// Customisable menus of the graphical front end: the .Internal entries of
// get.menu, set.menu and the item functions, and the name matching the
// front end shares.
#pragma once
#ifndef KELB_IN_FRONTEND_COMMANDS
#error "frontend/commands/menus.h is private to src/frontend/commands/: include frontend/commands/frontend_commands.h"
#endif

#include <S.h>

#include "frontend/commands/frontend_commands.h"

#include <cstdint>

struct evaluator_record;

// Does nothing; every menu entry calls it first (a front end may hook it).
void SMenuInit(int32_t word);
// The first limit characters of source without "&"; into destination, or a
// copy in the current frame when it is null.
char *SGUINoUnderline(char *destination, const char *source, long limit);
// Names compared without "&": exactly means equal ignoring case; otherwise
// b, ignoring case, must occur in a.
int SMenuMatchNames(const char *a, const char *b, int exact);
