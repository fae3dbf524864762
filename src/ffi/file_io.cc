// File I/O of compiled code by descriptor.
#include "ffi/file_io.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "ffi/line_output.h"
#include "ffi/string_utils_f.h"
#include "io/io.h"
#include "platform/platform.h"

namespace {

// The name up to its NUL, no further than the hidden length.
std::string name_of(const char *name, size_t name_len) {
    // Fortran text need not end in a NUL; the std::string copy supplies the one that c_str()
    // callers rely on.
    return std::string(name, static_cast<size_t>(string_length(name, name_len)));
}

// Mode 5 moves single bytes, any other mode four-byte items: a count of 10 is 10 bytes or 40.
long item_size(int32_t mode) { return mode == 5 ? 1 : 4; }

// The division drops a partial last item: 10 bytes in a four-byte mode report 2.
int32_t items_moved(ptrdiff_t bytes, int32_t mode) {
    return static_cast<int32_t>(bytes / item_size(mode));
}

int32_t scratch_file() {
    // A writable array, because mkstemp replaces the X's in place.
    char name[] = "Stemp.XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) {
        S_newio_fputs("TERMINATING: < cio > too many temporary files - try again\n", S_newio_stderr);
        S_newio_fflush(S_newio_stderr);
        zzabt_();
    }
    return fd;
}

}  // namespace

extern "C" {

int32_t copen_(const char *name, const int32_t *flags, size_t name_len) {
    return QvOpenUnit(name_of(name, name_len).c_str(), *flags);
}

int32_t ccreat_(const char *name, size_t name_len) {
    std::string path = name_of(name, name_len);
    if (path.empty()) return scratch_file();
    return QvCreateUnit(path.c_str());
}

int32_t sopen_(const char *name, const int32_t *mode, size_t name_len) {
    // Only mode 1 creates; any other value is passed on to copen_ as its open flags.
    int32_t fd = *mode == 1 ? ccreat_(name, name_len) : copen_(name, mode, name_len);
    const int32_t flag = -1;
    aclose_(&fd, &flag);
    return fd;
}

void cread_(const int32_t *unit, void *buffer, const int32_t *n, const int32_t *mode, int32_t *count) {
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    size_t bytes = static_cast<size_t>(std::max(*n, 0)) * static_cast<size_t>(item_size(*mode));
    *count = items_moved(QvReadUnit(*unit, buffer, bytes), *mode);
}

void ccread_(const int32_t *unit, char *text, const int32_t *n, const int32_t *mode, int32_t *count,
             size_t text_len) {
    // The hidden length also caps the read: 20 items of mode 5 into an 8-character variable ask
    // for 8 bytes.
    size_t bytes = static_cast<size_t>(std::max(*n, 0)) * static_cast<size_t>(item_size(*mode));
    *count = items_moved(QvReadUnit(*unit, text, std::min(bytes, text_len)), *mode);
}

void cwrite_(const int32_t *unit, const void *buffer, const int32_t *n, const int32_t *mode, int32_t *count) {
    size_t bytes = static_cast<size_t>(std::max(*n, 0)) * static_cast<size_t>(item_size(*mode));
    *count = items_moved(QvWriteUnit(*unit, buffer, bytes), *mode);
}

int32_t cseek_(const int32_t *unit, const int32_t *offset, const int32_t *whence) {
    long long at = QvSeekUnit(*unit, *offset, *whence);
    // A position past INT32_MAX does not fit the result and is reported as -1, like a failure, but
    // the seek is not undone.
    return at < 0 || at > INT32_MAX ? -1 : static_cast<int32_t>(at);
}

int32_t cclose_(const int32_t *unit) { return QvCloseUnit(*unit) == 0 ? 0 : -1; }
int32_t sclose_(const int32_t *unit) { return cclose_(unit); }

// Leaves the descriptor open, which sopen_ needs since it returns it after this call.
void aclose_(const int32_t *, const int32_t *) {}

void setprm_(const int32_t *kind, const char *text, size_t text_len) {
    struct stat status;
    // The prompt appears only for kind 0 with descriptor 2 on a character device, so error output
    // redirected to a regular file or pipe stays free of prompts.
    if (*kind != 0 || QvFstat(2, &status) != 0 || !S_ISCHR(status.st_mode)) return;
    long n = string_length(text, text_len);
    if (QvWriteUnit(2, text, static_cast<size_t>(n)) < 0) return;
}

}  // extern "C"
