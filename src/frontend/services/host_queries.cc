// Host queries: the user's and computer's names.
#include "frontend/services/host_queries.h"

#include "platform/platform.h"

#include <cstring>
#include <string>

const char *S_Win_GetUserName() { return QvGetUserName(); }

const char *S_Win_GetComputerName() {
    thread_local std::string name;
    char buffer[256];
    if (QvGethostname(buffer, sizeof buffer) != 0) return nullptr;
    if (!buffer[0]) return nullptr;
    name = buffer;
    return name.c_str();
}
