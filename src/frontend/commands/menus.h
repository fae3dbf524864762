// Customisable menus of the graphical front end: the .Internal entries of
// get.menu, set.menu and the item functions, and the name matching the
// front end shares.
#pragma once

#include <S.h>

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
