// The library search list: the names of the libraries the compiled-code
// interface looks in, in order.  The console start-up sets the defaults
// (flag 0); the front end's entry functions change it (flag 1).
#pragma once

#include <string>
#include <vector>

// Each returns 1; names already in the list are not added again.
int QvDllSearchList_Set(const char *const *names, int flag);  // a null-terminated list
int QvDllSearchList_Add(const char *name, int flag);
int QvDllSearchList_Remove(const char *name, int flag);
int QvDllSearchList_RemoveAll(int flag);

// The list as it stands.
const std::vector<std::string> &QvDllSearchList();
