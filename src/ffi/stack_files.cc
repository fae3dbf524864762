// Stack files: old-S objects stored one record after another (a name, the
// mode and length words, then the values or the component records), read
// back into the shared index memory.  The file is outside data: every
// length is held to what the file can still hold, references to other
// places or files are followed to a bounded depth, and a damaged file is an
// S error.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "ffi/index_memory.h"
#include "ffi/ffi_state.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"
#include "platform/platform.h"

namespace {

constexpr int32_t INTEGER_ITEMS = 2, CHARACTERS = 5;
// Records nested within one read (structures, and records of mode 15 and
// 16 followed), at most.
constexpr int MAX_DEPTH = 256;

int32_t *items(int32_t k) { return item_address(k); }

// Bytes from the descriptor's position to the end of its file.
long long bytes_left(int fd) {
    struct stat st;
    long long here = QvSeekUnit(fd, 0, SEEK_CUR);
    if (here < 0 || QvFstat(fd, &st) != 0) return 0;
    return static_cast<long long>(st.st_size) - here;
}

bool read_all(int fd, void *buffer, size_t n) {
    auto *p = static_cast<char *>(buffer);
    while (n > 0) {
        ptrdiff_t got = QvReadUnit(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

[[noreturn]] void read_error() { rtl_abort("Error: gtds: error in read"); }

int32_t read_word(int fd) {
    int32_t w = 0;
    if (!read_all(fd, &w, sizeof w)) read_error();
    return w;
}

// A count of items of the given size that the rest of the file must hold.
void check_room(int fd, int32_t count, long long item_size) {
    if (count < 0 || count * item_size > bytes_left(fd)) read_error();
}

// Counts the nesting of the record being read.
struct deeper {
    int &depth = ffi_st().stack_file_depth;
    deeper() {
        if (++depth > MAX_DEPTH) {
            --depth;
            rtl_abort("Error: gtds: stack file records nested too deeply");
        }
    }
    ~deeper() { --depth; }
};

int32_t new_empty_string() {
    const int32_t one = 1;
    int32_t c = jstkgt_(&one, &CHARACTERS);
    *char_address(c) = '\0';
    return c;
}

}  // namespace

extern "C" {

int32_t xsgets_(const int32_t *unit) {
    int fd = *unit;
    long long p = QvSeekUnit(fd, 0, SEEK_CUR);
    char buffer[511];
    ptrdiff_t got = p < 0 ? -1 : QvReadUnit(fd, buffer, sizeof buffer);
    const void *nul = got > 0 ? std::memchr(buffer, '\0', static_cast<size_t>(got)) : nullptr;
    if (!nul) {
        // The bytes shown are bounded and printable.
        std::string shown;
        for (ptrdiff_t i = 0; i < got && i < 40; i++)
            shown += std::isprint(static_cast<unsigned char>(buffer[i])) ? buffer[i] : '?';
        std::fprintf(stderr, "Error: < xsgets > xsgets: unexpected eof on %d string = %s\n", fd, shown.c_str());
        std::fflush(stderr);
        zzabt_();
    }
    int32_t len = static_cast<int32_t>(static_cast<const char *>(nul) - buffer) + 1;
    int32_t c = jstkgt_(&len, &CHARACTERS);
    std::memcpy(char_address(c), buffer, static_cast<size_t>(len));
    QvSeekUnit(fd, p + len, SEEK_SET);
    return len == 1 ? 0 : c;
}

int32_t gtds2_(const int32_t *unit);

int32_t gtds_(const int32_t *unit) { return gtds2_(unit); }

int32_t gtds2_(const int32_t *unit) {
    int fd = *unit;
    deeper guard;
    const int32_t four = 4;
    int32_t e = jstkgt_(&four, &INTEGER_ITEMS);
    std::memset(items(e), 0, 16);
    items(e)[0] = xsgets_(unit);
    int32_t head[2];
    if (!read_all(fd, head, sizeof head)) read_error();
    int32_t mode = head[0], length = head[1];
    items(e)[1] = mode;
    items(e)[2] = length;
    switch (mode) {
    case 1: case 2: case 3: {
        check_room(fd, length, 4);
        int32_t v = jstkgt_(&length, &mode);
        items(e)[3] = v;
        if (!read_all(fd, items(v), 4 * static_cast<size_t>(length))) read_error();
        break;
    }
    case 5: {
        check_room(fd, length, 1);
        int32_t v = jstkgt_(&length, &INTEGER_ITEMS);
        items(e)[3] = v;
        for (int32_t i = 0; i < length; i++) {
            int32_t c = xsgets_(unit);
            items(v + i)[0] = c ? c : new_empty_string();
        }
        break;
    }
    case 17: {
        items(e)[1] = OLD_S_CHARACTER;
        check_room(fd, length, 1);
        int32_t v = jstkgt_(&length, &INTEGER_ITEMS);
        items(e)[3] = v;
        int32_t n = read_word(fd);
        check_room(fd, n, 1);
        int32_t c = jstkgt_(&n, &CHARACTERS);
        char *bytes = char_address(c);
        if (!read_all(fd, bytes, static_cast<size_t>(n))) read_error();
        // Each element starts after the NUL of the one before, inside the N bytes.
        int32_t at = 0;
        for (int32_t k = 0; k < length; k++) {
            if (at >= n) read_error();
            items(v)[k] = c + at;
            const void *nul = std::memchr(bytes + at, '\0', static_cast<size_t>(n - at));
            if (!nul) read_error();
            at = static_cast<int32_t>(static_cast<const char *>(nul) - bytes) + 1;
        }
        break;
    }
    case 6: {
        int32_t code = read_word(fd);
        int32_t name = xsgets_(unit);
        // Each component record takes at least its NUL and two words.
        check_room(fd, length, 9);
        int32_t d = alcdir_(&length, &name, &code);
        items(e)[3] = d;
        for (int32_t i = 1; i <= length; i++) {
            int32_t c = gtds2_(unit);
            putel_(&d, &i, &c);
        }
        break;
    }
    case 16: {
        int32_t file = xsgets_(unit);
        int other = file ? QvOpenUnitToRead(char_address(file)) : -1;
        if (other < 0) {
            int32_t none = -1;
            xsgets_(&none);
        }
        struct closer {
            int fd;
            ~closer() { QvCloseUnit(fd); }
        } closing{other};
        int32_t r = gtds2_(&other);
        items(r)[0] = items(e)[0];
        return r;
    }
    case 15: {
        long long q = QvSeekUnit(fd, 0, SEEK_CUR);
        if (QvSeekUnit(fd, length, SEEK_SET) != length) rtl_abort("Error: bad seek on stack file");
        int32_t r = gtds2_(unit);
        items(r)[0] = items(e)[0];
        QvSeekUnit(fd, q, SEEK_SET);
        return r;
    }
    case 0: case 12: break;
    default: rtl_abort("Error: gtds: bad mode for data");
    }
    return e;
}

}  // extern "C"
