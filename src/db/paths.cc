// Path comparison and canonical paths: text equality, or identity of the
// file-system entries, and realpath into a per-thread buffer.
#include "db/paths.h"

#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <string>

int path_strings_eq(const char *path1, const char *path2, int check) {
    if (!path1 || !path2) return 0;
    if (!check) return std::strcmp(path1, path2) == 0;
    struct stat s1, s2;
    bool e1 = QvStat(path1, &s1) == 0, e2 = QvStat(path2, &s2) == 0;
    if (e1 != e2) return 0;
    // Two names of one entry (links, "..", relative forms) share device and inode.
    if (e1) return s1.st_dev == s2.st_dev && s1.st_ino == s2.st_ino;
    return std::strcmp(path1, path2) == 0;
}

const char *S_internal_realpath(const char *path) {
    thread_local std::string resolved;
    if (!path || !*path) return nullptr;
    char *full = ::realpath(path, nullptr);
    if (!full) return nullptr;
    resolved = full;
    std::free(full);
    return resolved.c_str();
}
