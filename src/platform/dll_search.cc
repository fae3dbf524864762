// The library search list of the compiled-code interface.
#include "platform/platform.h"

#include <algorithm>

namespace {

// Holds the one list that the functions below share; as a function's static it is built on first
// use, whatever the order of static initialisation.
std::vector<std::string> &search_list() {
    static std::vector<std::string> list;
    return list;
}

}  // namespace

// Clears before adding, so a null names leaves the list empty, and names must not point into the
// list's own strings.
int QvDllSearchList_Set(const char *const *names, int flag) {
    QvDllSearchList_RemoveAll(flag);
    for (; names && *names; names++) QvDllSearchList_Add(*names, flag);
    return 1;
}

int QvDllSearchList_Add(const char *name, int) {
    std::vector<std::string> &list = search_list();
    // A repeated name keeps its first position.
    if (name && std::find(list.begin(), list.end(), name) == list.end()) list.emplace_back(name);
    return 1;
}

int QvDllSearchList_Remove(const char *name, int) {
    std::vector<std::string> &list = search_list();
    if (name) list.erase(std::remove(list.begin(), list.end(), name), list.end());
    return 1;
}

int QvDllSearchList_RemoveAll(int) {
    search_list().clear();
    return 1;
}

// Refers to the live list: later changes show through it and may invalidate iterators.
const std::vector<std::string> &QvDllSearchList() { return search_list(); }
