// The old-S command protocol as the classic statistics commands use it.
#include "stats/classic/classic.h"

#include <cstring>

#include "ffi/ffi.h"

// Carries one old-S command call from its argument directory to its result or error line. open()
// comes first, because find(), fail() and check_leftovers() read the args, name and formals it
// sets. check_leftovers() belongs after the last find(), since an argument not yet taken counts as
// an error. In the items handled here, word 2 is the length and word 3 the index of the data.
int32_t old_s_string(const char *text) { return store_string(text, static_cast<long>(std::strlen(text))); }

float *single_values(int32_t entry) { return reinterpret_cast<float *>(item_address(item_address(entry)[3])); }

int32_t *integer_values(int32_t entry) { return item_address(item_address(entry)[3]); }

bool command_call::open(const int32_t *argdir, int32_t &saved_name, std::initializer_list<const char *> names) {
    if (*argdir == 1) {
        const int32_t none = 0;
        serrpr_(&saved_name, "", &none, 0);
        return false;
    }
    if (*argdir == 2) return false;
    args = *argdir;
    // saved_name outlives this call: a later clean-up call brings a code instead of a directory,
    // and has only this name to print.
    name = saved_name = item_address(args)[DIR_NAME];
    line_buffer_clear();
    for (const char *n : names) formals.push_back(old_s_string(n));
    return true;
}

int32_t command_call::find(int k, bool partial) {
    const int32_t count = static_cast<int32_t>(formals.size()), yes = partial ? 1 : 0;
    // k must be below the number of names given to open().
    const int32_t e = fndarg_(&args, &formals[k], formals.data(), &count, &yes);
    // A NULL stands for an argument not given (the S functions pass one for
    // an argument their caller left out).
    return e && item_address(e)[1] == OLD_S_NULL ? 0 : e;
}

int32_t command_call::fail(const std::string &text) const {
    const int32_t n = static_cast<int32_t>(text.size());
    serrpr_(&name, text.data(), &n, text.size());
    return 3;
}

int32_t command_call::check_leftovers() const {
    const int32_t *dir = item_address(args);
    for (int32_t i = 1; i <= dir[DIR_COUNT]; i++) {
        const int32_t e = gtenty_(&args, &i);
        const int32_t *w = item_address(e);
        if (w[0] == 1 || w[1] == OLD_S_OMITTED) continue;  // taken, or given empty
        // A name word above 1 is the string index of an unmatched name; otherwise the argument
        // came unnamed and is surplus.
        if (w[0] > 1) return fail(std::string("Invalid argument name: ") + char_address(w[0]));
        return fail("too many arguments");
    }
    return 0;
}

int32_t first_string(int32_t *entry) {
    const int32_t character = OLD_S_CHARACTER, refuse = 0;
    ssrclangcoeves_(entry, entry, &character, &refuse);
    // The coercion may change the caller's index through entry. An empty vector gives 0 and its
    // data is not read.
    return item_address(*entry)[2] > 0 ? integer_values(*entry)[0] : 0;
}

int32_t match_name(int32_t name, std::initializer_list<const char *> table) {
    std::vector<int32_t> strings;
    for (const char *t : table) strings.push_back(old_s_string(t));
    // match_ gets no count, so index 1 ends the list.
    strings.push_back(1);
    return match_(&name, strings.data());
}

int32_t coerced_vector(int32_t entry, int32_t mode) {
    const int32_t refuse = 0;
    // entry is a local copy here, so callers must go on with the returned index.
    ssrclangcoeves_(&entry, &entry, &mode, &refuse);
    return entry;
}

int32_t entry_length(int32_t entry) { return item_address(entry)[2]; }

int32_t add_component(int32_t &result, int32_t &count, int32_t entry, const char *name) {
    const int32_t n = old_s_string(name);
    zzrtrn_(&result, &count, &entry, &n);
    return entry;
}
