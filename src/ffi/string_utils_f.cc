// String utilities of compiled code.
#include "ffi/string_utils_f.h"

#include <algorithm>
#include <clocale>
#include <cstring>

#include "ffi/index_memory.h"
#include "ffi/line_output.h"

// Handles text that arrives as a pointer plus a hidden length, with start positions counted from
// 1. Storing goes from store_string through istrng_ to istrn2_, which takes space with jstkgt_ and
// hands back a character index; xlen_ and chcomp_ turn such indices back into addresses. The
// comparisons treat the end of a buffer like a NUL. A true answer is -1 and a false one 0, in
// streq_ and letter_.
long string_length(const char *s, size_t max_len) {
    const void *nul = std::memchr(s, '\0', max_len);
    return nul ? static_cast<const char *>(nul) - s : static_cast<long>(max_len);
}

// The classes of the default locale; bytes of 128 and above are -1.
int32_t char_class(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 2;
    if (c >= '0' && c <= '9') return 1;
    // The range '\t' to '\r' takes in bytes 9 to 13, and NUL counts as white space too.
    if (c == ' ' || (c >= '\t' && c <= '\r') || c == '\0') return 4;
    if (c > ' ' && c < 127) return 5;
    return -1;
}

int32_t store_string(const char *s, long n) {
    int32_t count = static_cast<int32_t>(n);
    return istrng_(s, &count, static_cast<size_t>(n));
}

extern "C" {

// Text with no NUL in its first 511 bytes reports 511.
int32_t islenz_(const char *s, size_t s_len) {
    return static_cast<int32_t>(string_length(s, std::min<size_t>(s_len, 511)));
}

int32_t islen2_(const char *s, const int32_t *first, size_t s_len) {
    long start = std::max(*first, 1) - 1;
    // Returning here keeps the unsigned subtraction below from wrapping.
    if (static_cast<size_t>(start) >= s_len) return 0;
    return static_cast<int32_t>(string_length(s + start, std::min<size_t>(s_len - start, 511)));
}

// A negative n means "up to the NUL": "abcdef" with first 3 and n -1 copies 4 characters and takes
// 5 bytes.
int32_t istrn2_(const char *s, const int32_t *first, const int32_t *n, size_t s_len) {
    long start = std::max(*first, 1) - 1;
    long length = *n >= 0 ? *n : islen2_(s, first, s_len);
    int32_t size = static_cast<int32_t>(length + 1), mode = 5;
    int32_t c = jstkgt_(&size, &mode);
    char *p = char_address(c);
    // Characters past the hidden length are not read (they stay NUL).
    for (long k = 0; k < length && static_cast<size_t>(start + k) < s_len; k++) p[k] = s[start + k];
    p[length] = '\0';
    return c;
}

int32_t istrng_(const char *s, const int32_t *n, size_t s_len) {
    const int32_t one = 1;
    return istrn2_(s, &one, n, s_len);
}

// Counts the NUL, so "ab" gives 3.
int32_t xlen_(const int32_t *c) { return static_cast<int32_t>(std::strlen(char_address(*c)) + 1); }

// With "abc" as both buffers, start 2, from 1 and n 2, the result is "aaa".
void concat_(char *dst, const int32_t *start, const char *src, const int32_t *from,
             const int32_t *n, size_t dst_len, size_t src_len) {
    // One character at a time, so an overlapping later target repeats characters.
    for (long k = 0; k < *n; k++) {
        long to = *start - 1 + k, fr = *from - 1 + k;
        if (to < 0 || fr < 0 || static_cast<size_t>(to) >= dst_len || static_cast<size_t>(fr) >= src_len)
            break;
        dst[to] = src[fr];
    }
}

void cfill_(const char *c, char *s, const int32_t *n, size_t, size_t s_len) {
    // Tested before the cast, which would turn a negative count into a huge one.
    if (*n < 0) rtl_abort("Error: cfill: no. of items < 0");
    std::memset(s, c[0], std::min<size_t>(static_cast<size_t>(*n), s_len));
}

int32_t streq_(const char *a, const char *b, size_t a_len, size_t b_len) {
    for (size_t k = 0; k < 510; k++) {
        // Past a buffer's end its text reads as ended.
        char ca = k < a_len ? a[k] : '\0', cb = k < b_len ? b[k] : '\0';
        if (ca != cb) return 0;
        if (ca == '\0') return -1;
    }
    rtl_abort("Error: streq: string without terminator");
}

// Bytes compare unsigned, so 128 and above sort after ASCII, and a prefix sorts first: "ab"
// against "abc" gives -1.
int32_t ichcom_(const char *a, const char *b, size_t a_len, size_t b_len) {
    for (size_t k = 0;; k++) {
        unsigned char ca = k < a_len ? static_cast<unsigned char>(a[k]) : 0;
        unsigned char cb = k < b_len ? static_cast<unsigned char>(b[k]) : 0;
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

int32_t chcomp_(const int32_t *i, const int32_t *j) {
    if (*i == *j) return 0;
    const char *a = char_address(*i), *b = char_address(*j);
    // The added 1 puts the NUL inside the hidden length.
    return ichcom_(a, b, std::strlen(a) + 1, std::strlen(b) + 1);
}

int32_t ctype_(const char *c, size_t) { return char_class(static_cast<unsigned char>(c[0])); }

int32_t letter_(const char *c, size_t) { return char_class(static_cast<unsigned char>(c[0])) == 2 ? -1 : 0; }

int32_t scurdecpt_() {
    const lconv *lc = std::localeconv();
    if (lc && lc->decimal_point && lc->decimal_point[0]) return static_cast<unsigned char>(lc->decimal_point[0]);
    // 46 is the ASCII full stop.
    return 46;
}

}  // extern "C"
