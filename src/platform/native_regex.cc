// POSIX regular expressions of the C library: the compiled pattern lives in
// a heap record that owns the library's regex_t.
#include "platform/native_regex.h"

#include <regex.h>

struct QvRegex {
    regex_t compiled;
};

QvRegex *QvRegexCompile(const char *pattern, bool extended, bool positions, std::string *message) {
    auto *regex = new QvRegex;
    int flags = (extended ? REG_EXTENDED : 0) | (positions ? 0 : REG_NOSUB);
    int code = regcomp(&regex->compiled, pattern, flags);
    if (code == 0) return regex;
    if (message) {
        size_t need = regerror(code, &regex->compiled, nullptr, 0);
        message->assign(need, '\0');
        regerror(code, &regex->compiled, message->data(), need);
        if (!message->empty() && message->back() == '\0') message->pop_back();
    }
    delete regex;  // a failed regcomp leaves nothing to free
    return nullptr;
}

bool QvRegexMatch(const QvRegex *regex, const char *text, long *start, long *end) {
    regmatch_t where[1];
    bool want = start && end;
    bool hit = regexec(&regex->compiled, text, want ? 1 : 0, want ? where : nullptr, 0) == 0;
    if (hit && want) {
        *start = static_cast<long>(where[0].rm_so);
        *end = static_cast<long>(where[0].rm_eo);
    }
    return hit;
}

void QvRegexFree(QvRegex *regex) {
    if (!regex) return;
    regfree(&regex->compiled);
    delete regex;
}
