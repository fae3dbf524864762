// File-name patterns.  A "*" never crosses a delimiter: after a delimiter
// the rest of the pattern starts again on the next path part.
#include "frontend/services/name_match.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage.h"

#include <utility>
#include <vector>

namespace {

bool delimiter(char c) { return c == '/' || c == '\\'; }

// The set at p (just after "["): whether c is in it; *end gets the text
// after "]", null when the set is not closed.
bool in_set(const char *p, char c, const char **end) {
    bool negate = *p == '!';
    if (negate) p++;
    bool found = false;
    for (bool first = true; *p && (first || *p != ']'); first = false) {
        char lo = *p, hi = lo;
        if (p[1] == '-' && p[2] && p[2] != ']') {
            hi = p[2];
            p += 3;
        } else {
            p++;
        }
        if (lo > hi) std::swap(lo, hi);
        if (c >= lo && c <= hi) found = true;
    }
    if (*p != ']') {
        *end = nullptr;
        return false;
    }
    *end = p + 1;
    return found != negate;
}

bool match(const char *p, const char *n) {
    for (;; p++, n++) {
        switch (*p) {
        case 0:
            return *n == 0;
        case '*': {
            while (*p == '*') p++;
            for (const char *at = n;; at++) {
                if (match(p, at)) return true;
                if (*at == 0 || delimiter(*at)) return false;
            }
        }
        case '?':
            if (*n == 0 || delimiter(*n)) return false;
            break;
        case '[': {
            if (*n == 0) return false;
            const char *end = nullptr;
            if (!in_set(p + 1, *n, &end) || !end) return false;
            p = end - 1;
            break;
        }
        case '/':
            if (!delimiter(*n)) return false;
            break;
        default:
            if (*p != *n) return false;
        }
    }
}

}  // namespace

int is_match(const char *pattern, const char *name) {
    if (!pattern || !name) return 0;
    return match(pattern, name) ? 1 : 0;
}

extern "C" S_EXPORT s_object *dos_grep(s_object *, s_object *patterns_and_names) {
    evaluator_record *ev = S_evaluator;
    if (!patterns_and_names || patterns_and_names->mode != S_MODE_LIST || patterns_and_names->length != 2)
        s_error(ev, "dos_grep needs a list of patterns and names");
    s_object *patterns = coevec(patterns_and_names->value.tree[0], S_MODE_CHAR, 0, 63, ev);
    s_object *names = coevec(patterns_and_names->value.tree[1], S_MODE_CHAR, 0, 63, ev);
    std::vector<int32_t> hits;
    for (int32_t i = 0; i < names->length; i++)
        for (int32_t j = 0; j < patterns->length; j++)
            if (is_match(patterns->value.String[j], names->value.String[i])) {
                hits.push_back(i + 1);
                break;
            }
    s_object *result = alcvec(S_MODE_INT, static_cast<long>(hits.size()), ev);
    for (size_t k = 0; k < hits.size(); k++) result->value.Long[k] = hits[k];
    return result;
}
