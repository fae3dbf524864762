// Temporary names from templates: six X filled by the platform's exclusive
// creation, a four-letter counter for longer runs of X, and numbered names.
#include "builtins/files/temp_names.h"
#include "builtins/builtins_state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {


size_t trailing_x(const std::string &s) {
    size_t k = 0;
    while (k < s.size() && s[s.size() - 1 - k] == 'X') k++;
    return k;
}

// Advances the counter as a base-26 number of A..Z, ZZZZ wrapping to AAAA.
void advance_letters() {
    char *letters = builtin_st().mktemp_letters;
    for (int i = 3; i >= 0; i--) {
        if (letters[i] < 'Z') {
            letters[i]++;
            return;
        }
        letters[i] = 'A';
    }
}

void put_letters(std::string &s, size_t k) {
    size_t extra = k - 6, at = s.size() - k;
    for (size_t j = 0; j < extra; j++) s[at + j] = builtin_st().mktemp_letters[4 - extra + j];
}

}  // namespace

char *s_mktemp(char *name) {
    size_t n = std::strlen(name);
    if (n < 6 || std::strspn(name + n - 6, "X") != 6) return nullptr;
    std::string path(name, n - 6);
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string prefix = slash == std::string::npos ? path : path.substr(slash + 1);
    char *made = QvTempnam(directory.c_str(), prefix.c_str());
    if (!made) return nullptr;
    size_t m = std::strlen(made);
    std::memcpy(name + n - 6, made + m - 6, 6);
    std::free(made);
    return name;
}

char *mktempx(const char *name) {
    const std::string kept = name;
    std::string &buffer = builtin_st().mktemp_buffer;
    buffer = kept;
    size_t k = trailing_x(buffer);
    if (k > 10) k = 10;
    if (k > 6) put_letters(buffer, k);
    char *r = s_mktemp(buffer.data());
    if (k <= 6 || (r && *r)) return r;
    advance_letters();
    buffer = kept;
    put_letters(buffer, k);
    return s_mktemp(buffer.data());
}

char *mktempseq(const char *name, int32_t *counter) {
    const char *hash = std::strchr(name, '#');
    if (!hash) return nullptr;
    size_t at = static_cast<size_t>(hash - name), m = std::strspn(hash, "#");
    int digits = m < 5 ? static_cast<int>(m) : 5;
    long limit = 1;
    for (int i = 0; i < digits; i++) limit *= 10;
    if (*counter < 0 || *counter >= limit) *counter = 0;
    std::string s = name;
    for (size_t i = 0; i < m; i++) s[at + i] = '0';
    char number[8];
    std::snprintf(number, sizeof number, "%0*d", digits, static_cast<int>(*counter));
    std::memcpy(&s[at + m - static_cast<size_t>(digits)], number, static_cast<size_t>(digits));
    for (;;) {
        // The field as a decimal odometer from its last digit.
        size_t i = at + m;
        for (;;) {
            if (i == at) return nullptr;  // carried out of the field
            i--;
            if (s[i] < '9') {
                s[i]++;
                break;
            }
            s[i] = '0';
        }
        if (QvCreateNewFile(s.c_str()) == 0) {
            char *copy = static_cast<char *>(std::malloc(s.size() + 1));
            if (copy) std::memcpy(copy, s.c_str(), s.size() + 1);
            return copy;
        }
        if (errno != EEXIST) return nullptr;
    }
}

void temp_namesCleanup() {
    std::string().swap(builtin_st().mktemp_buffer);
    std::memcpy(builtin_st().mktemp_letters, "AAAA", 5);
}
