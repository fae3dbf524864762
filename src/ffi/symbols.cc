// The S-callable face of symbol decoration and look-up, with the .C
// convention (pointers to the data of S vectors, counts by reference):
// C, Fortran and old-S command symbols, addresses of symbols (as doubles:
// an address does not fit an S integer), and whether libraries are open.
#include <S.h>

#include <cstring>
#include <string>

#include "core/evaluator.h"
#include "ffi/load_table.h"
#include "storage/storage.h"

namespace {

// Writes text with the suffix into a buffer the caller made big enough.
char *into_buffer(char *buffer, const char *name, const char *suffix) {
    std::strcpy(buffer, name ? name : "");
    std::strcat(buffer, suffix);
    return buffer;
}

// A decorated name in the current storage frame: room for the name and
// three more bytes, which every decoration fits.
template <typename Decorate>
const char *in_frame(const char *name, Decorate decorate, evaluator_record *ev) {
    size_t n = name ? std::strlen(name) : 0;
    auto *out = static_cast<char *>(S_alloc(static_cast<long>(n + 3), 1, ev));
    return decorate(out, name, nullptr);
}

template <typename Decorate>
void decorate_all(char **names, char **results, const int32_t *count, Decorate decorate, evaluator_record *ev) {
    if (!names || !results || !count) return;
    for (int32_t i = 0; i < *count; i++) results[i] = const_cast<char *>(decorate(names[i], ev));
}

double address_value(void *address) {
    return static_cast<double>(reinterpret_cast<uintptr_t>(address));
}

}  // namespace

const char *c_symbol(const char *name, evaluator_record *ev) { return in_frame(name, Qv_c_symbol, ev); }
const char *ftn_symbol(const char *name, evaluator_record *ev) { return in_frame(name, Qv_ftn_symbol, ev); }

const char *old_s_symbol(const char *name, evaluator_record *ev) {
    char text[7] = "z";
    std::strncat(text, name ? name : "", 5);
    return ftn_symbol(text, ev);
}

extern "C" {

S_EXPORT char *S_c_symbol(char **name, char **result) {
    return result[0] = const_cast<char *>(c_symbol(name[0], S_evaluator));
}
S_EXPORT void S_c_symbols(char **names, char **results, int32_t *count) {
    decorate_all(names, results, count, c_symbol, S_evaluator);
}
S_EXPORT char *S_ftn_symbol(char **name, char **result) {
    return result[0] = const_cast<char *>(ftn_symbol(name[0], S_evaluator));
}
S_EXPORT void S_ftn_symbols(char **names, char **results, int32_t *count) {
    decorate_all(names, results, count, ftn_symbol, S_evaluator);
}
S_EXPORT char *S_S_symbol(char **name, char **result) {
    return result[0] = const_cast<char *>(old_s_symbol(name[0], S_evaluator));
}
S_EXPORT void S_S_symbols(char **names, char **results, int32_t *count) {
    decorate_all(names, results, count, old_s_symbol, S_evaluator);
}
S_EXPORT char *Qv_c_symbol(char *buffer, const char *name, void *) {
    return into_buffer(buffer, name, "");
}
S_EXPORT char *Qv_ftn_symbol(char *buffer, const char *name, void *) {
    return into_buffer(buffer, name, "_");
}

// address[0] is the address of the symbol, 0 when no library has it.
S_EXPORT double S_get_entry(char **name, double *address) {
    return address[0] = address_value(get_entry(name[0], S_evaluator));
}
S_EXPORT void S_get_entries(char **symbols, double *addresses, int32_t *count) {
    if (!symbols || !addresses || !count) return;
    for (int32_t i = 0; i < *count; i++)
        addresses[i] = address_value(get_entry(symbols[i], S_evaluator));
}
S_EXPORT int32_t *S_dump_load_table(void *, void *, void *, int32_t *done) {
    *done = 0;
    return done;
}

// results[i] is 1 when a library opened from S was opened from paths[i].
S_EXPORT void S_IsOpenedLibrary(char **paths, int32_t *count, int32_t *results) {
    if (!paths || !count || !results) return;
    for (int32_t i = 0; i < *count; i++) {
        const char *path = paths[i] ? paths[i] : "";
        results[i] = find_opened_library(path) ? 1 : 0;
    }
}

}  // extern "C"
