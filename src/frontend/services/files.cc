// File helpers of the front-end services: binary opening, directory paths
// without their trailing delimiter, and line feed to CR LF conversion.
#include "frontend/services/files.h"

#include "core/evaluator.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

FILE *Binopen(const char *path, const char *mode) {
    if (!path || !mode || !*mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::string binary(mode, mode[1] ? 2 : 1);
    binary += 'b';
    return QvFopen(path, binary.c_str());
}

static bool is_delimiter(char c) { return c == '/' || c == '\\'; }

long dirname_minus_enddelim(char *destination, const void *source, int flag) {
    if (!source) return 0;
    char **slot = destination ? nullptr : static_cast<char **>(const_cast<void *>(source));
    const char *text = destination ? static_cast<const char *>(source) : *slot;
    if (!text) return 0;
    std::string path(text);
    char removed = 0;
    // A lone root keeps its delimiter: without it the path would be empty.
    if (path.size() > 1 && is_delimiter(path.back())) {
        removed = path.back();
        path.pop_back();
    }
    if (flag && path.size() == 2 && path[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(path[0])))
        path += removed ? removed : '/';
    long change = static_cast<long>(path.size()) - static_cast<long>(std::strlen(text));
    if (destination) {
        std::memcpy(destination, path.c_str(), path.size() + 1);
    } else {
        char *copy = static_cast<char *>(
            S_alloc(static_cast<long>(path.size() + 1), static_cast<long>(sizeof(char)), S_evaluator));
        std::memcpy(copy, path.c_str(), path.size() + 1);
        *slot = copy;
    }
    return change;
}
