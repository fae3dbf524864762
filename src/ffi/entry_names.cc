// makeEntryNames: S names made into names legal for compiled code.  Letters
// and digits stand for themselves, '.' becomes "_8", '#' "_9", every other
// byte an underscore and two lower-case hex digits; a result that would not
// begin with a letter gets the prefix "X_".
#include <S.h>

#include <cstring>

#include "core/evaluator.h"
#include "storage/storage.h"

namespace {

bool letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The replacement of one byte into out (room for 3); its length.
size_t escape(unsigned char c, char *out) {
    static const char hex[] = "0123456789abcdef";
    if (letter(c) || digit(c)) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    out[0] = '_';
    if (c == '.' || c == '#') {
        out[1] = c == '.' ? '8' : '9';
        return 2;
    }
    out[1] = hex[c >> 4];
    out[2] = hex[c & 15];
    return 3;
}

}  // namespace

// The evaluator argument is not read: a .C call passes none.
extern "C" S_EXPORT int32_t makeEntryNames(char **names, int32_t *count, evaluator_record *) {
    if (!names || !count || *count <= 0) return 0;
    evaluator_record *ev = S_evaluator;
    for (int32_t i = 0; i < *count; i++) {
        const auto *name = reinterpret_cast<const unsigned char *>(names[i] ? names[i] : "");
        char piece[3];
        size_t length = 0;
        for (const unsigned char *p = name; *p; p++) length += escape(*p, piece);
        // An empty name is judged by the escape of byte 0.
        escape(*name, piece);
        bool prefix = !letter(static_cast<unsigned char>(piece[0]));
        if (prefix) length += 2;
        auto *out = static_cast<char *>(S_alloc(static_cast<long>(length + 1), 1, ev));
        char *w = out;
        if (prefix) {
            *w++ = 'X';
            *w++ = '_';
        }
        for (const unsigned char *p = name; *p; p++) w += escape(*p, w);
        names[i] = out;
    }
    return *count;
}
