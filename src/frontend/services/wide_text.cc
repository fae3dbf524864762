// ANSI and wide text over the template's UTF-16 conversion; sizes count
// units of the destination, always with room for its terminating zero.
#include "frontend/services/wide_text.h"

#include "frontend/services/dialog_template.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Hands the converted units over as the size and destination arguments ask.
// fits(k) is the longest prefix of at most k units that ends on a whole
// character.
template <typename Unit, typename Fits>
int deliver(const Unit *units, size_t n, Unit **dest, int *size, Fits fits) {
    if (!size) return EINVAL;
    size_t needed = n + 1;
    if (needed > static_cast<size_t>(INT32_MAX)) return E2BIG;
    if (!dest) {
        *size = static_cast<int>(needed);
        return 0;
    }
    if (*size <= 0) {
        Unit *fresh = static_cast<Unit *>(std::malloc(needed * sizeof(Unit)));
        if (!fresh) return ENOMEM;
        *dest = fresh;
        *size = static_cast<int>(needed);
    } else if (!*dest) {
        return EINVAL;
    } else if (static_cast<size_t>(*size) < needed) {
        n = fits(static_cast<size_t>(*size) - 1);
    }
    if (n) std::memcpy(*dest, units, n * sizeof(Unit));
    (*dest)[n] = 0;
    return 0;
}

}  // namespace

extern "C" {

S_EXPORT int ConvertAnsiToWide(const char *text, int length, uint16_t **dest, int *size) {
    if (!text) return EINVAL;
    size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    std::vector<uint16_t> wide = to_utf16(text, n);
    return deliver(wide.data(), wide.size(), dest, size, [&wide](size_t k) {
        // A high surrogate left alone at the cut is dropped.
        if (k > 0 && wide[k - 1] >= 0xD800 && wide[k - 1] < 0xDC00) k--;
        return k;
    });
}

S_EXPORT int ConvertWideToAnsi(const uint16_t *text, int length, char **dest, int *size) {
    if (!text) return EINVAL;
    size_t n = 0;
    if (length < 0)
        while (text[n]) n++;
    else
        n = static_cast<size_t>(length);
    std::string bytes = from_utf16(text, n);
    return deliver(bytes.data(), bytes.size(), dest, size, [&bytes](size_t k) {
        // Back to the first byte of a character that would not fit whole.
        size_t start = k;
        while (start > 0 && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80) start--;
        return start;
    });
}

S_EXPORT int HResultToErrno(uint32_t result) {
    switch (result) {
    case 0: return 0;
    case 0x80030002: case 0x80030003: return ENOENT;
    case 0x80030004: return EMFILE;
    case 0x80030005: case 0x80030020: case 0x80030021: return EACCES;
    case 0x80030006: return EBADF;
    case 0x80030008: return ENOMEM;
    case 0x80030009: case 0x80030057: case 0x800300FF: return EINVAL;
    case 0x80030013: return EROFS;
    case 0x8003001D: case 0x8003001E: return EIO;
    case 0x80030050: return EEXIST;
    case 0x80030070: return ENOSPC;
    case 0x800300FB: return ENOEXEC;
    case 0x800300FC: return ENAMETOOLONG;
    case 0x800300FE: return ENOSYS;
    case 0x80030100: return EBUSY;
    default: return -1;
    }
}

}  // extern "C"
