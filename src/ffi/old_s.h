// Old-S objects in the shared index memory: 4-word entries (name, mode,
// length, value) and directories (an 8-word header, then entry slots), the
// routines that make them, the allocators of vectors, structures, matrices
// and time series, and the command reports.  Every argument is passed by
// reference; the results are item indices.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

struct evaluator_record;

// Old-S mode codes.
enum : int32_t {
    OLD_S_NULL = 0, OLD_S_LOGICAL = 1, OLD_S_INTEGER = 2, OLD_S_REAL = 3, OLD_S_CHARACTER = 5,
    OLD_S_REFERENCE = 6, OLD_S_DIRECTORY = 8, OLD_S_OMITTED = 12
};
// Directory header words and the code that asks for a chained command.
enum : int32_t { DIR_MODE = 1, DIR_COUNT = 2, DIR_NAME = 3, DIR_CODE = 5, DIR_CAPACITY = 7 };
constexpr int32_t OLD_S_CHAIN = 31;

extern "C" {
// Item 0 of the shared index memory: item k is old_s_items()[k].
S_EXPORT int32_t *old_s_items();
S_EXPORT int32_t getvec_(const int32_t *mode, const int32_t *n);
S_EXPORT void mkvec_(const int32_t *mode, const int32_t *n, int32_t *entry, int32_t *value);
S_EXPORT int32_t alcdir_(const int32_t *n, const int32_t *name, const int32_t *code);
S_EXPORT int32_t alcstx_(const int32_t *n, const int32_t *name);
S_EXPORT int32_t gtenty_(const int32_t *directory, const int32_t *i);
S_EXPORT void putel_(const int32_t *directory, const int32_t *i, const int32_t *entry);
S_EXPORT int32_t alcveq_(const int32_t *mode, const int32_t *n, const int32_t *source);
S_EXPORT void qcopy_(const void *from, void *to, const int32_t *n, const int32_t *mode);

S_EXPORT int32_t alcvesr_(const int32_t *mode, const int32_t *n, const float *x, const int32_t *usedat);
S_EXPORT int32_t alcvesi_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat);
S_EXPORT int32_t alcvesl_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat);
S_EXPORT int32_t alcvesc_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat);
S_EXPORT int32_t alcvesn_(const int32_t *mode, const int32_t *n, const void *x, const int32_t *usedat);
S_EXPORT int32_t alcvep_(const int32_t *mode, const int32_t *n, const int32_t *from);
S_EXPORT int32_t alcmasr_(const int32_t *mode, const int32_t *nrow, const int32_t *ncol, const float *x,
                          const int32_t *usedat);
S_EXPORT int32_t alcmasi_(const int32_t *mode, const int32_t *nrow, const int32_t *ncol, const int32_t *x,
                          const int32_t *usedat);
S_EXPORT int32_t alcmasn_(const int32_t *mode, const int32_t *nrow, const int32_t *ncol, const void *x,
                          const int32_t *usedat);
S_EXPORT int32_t alctssr_(const int32_t *mode, const float *start, const float *end, const float *frequency,
                          const float *x, const int32_t *usedat);
S_EXPORT int32_t alctssn_(const int32_t *mode, const float *start, const float *end, const float *frequency,
                          const void *x, const int32_t *usedat);
S_EXPORT int32_t alcstr_(const int32_t *name, const int32_t *entry);
S_EXPORT int32_t alcfun_(const int32_t *name, const int32_t *entry);
S_EXPORT int32_t alcser_(const int32_t *name, const int32_t *entry);
S_EXPORT int32_t alcfn1_(const int32_t *name, const int32_t *entry);
S_EXPORT int32_t alcfn2_(const int32_t *name, const int32_t *entry1, const int32_t *entry2);
S_EXPORT int32_t alchisn_(const int32_t *mode, const int32_t *n, const int32_t *x, const int32_t *usedat);

S_EXPORT void serrpr_(const int32_t *name, const char *text, const int32_t *n, size_t text_len);
}


extern "C" {
S_EXPORT int32_t matchn_(const char *a, const char *b);
S_EXPORT int32_t dirfnd_(const int32_t *d, const char *name);
S_EXPORT int32_t argext_(const int32_t *args, const int32_t *name, const int32_t *alternatives,
                         const int32_t *nalt);
S_EXPORT int32_t fndarg_(const int32_t *args, const int32_t *name, const int32_t *alternatives,
                         const int32_t *nalt, const int32_t *partial);
S_EXPORT int32_t match2_(const char *name, const int32_t *table, const int32_t *stride, const int32_t *n);
S_EXPORT int32_t match_(const int32_t *name, const int32_t *table);
S_EXPORT int32_t xtfrom_(const int32_t *x, const int32_t *name);
S_EXPORT int32_t cpdir_(const int32_t *d);
S_EXPORT int32_t copys_(const int32_t *x);
S_EXPORT void swarnp_(const int32_t *name, const char *text, const int32_t *n, size_t text_len);
S_EXPORT int32_t i2str_(const int32_t *i);
}

// The routine search_ calls for each matching key: (work area, its size,
// the table word, a, b, the match count).
using old_s_search_fn = uintptr_t (*)(void *work, uintptr_t size, int32_t *word, uintptr_t a, uintptr_t b,
                                      int32_t *matches);
extern "C" S_EXPORT void search_(uintptr_t a, const int32_t *key, uintptr_t *result, uintptr_t b,
                                 old_s_search_fn fn);

extern "C" {
S_EXPORT int32_t ientry_(const int32_t *name, const int32_t *mode, const int32_t *length, const int32_t *value);
S_EXPORT int32_t deref_(const int32_t *x);
S_EXPORT int32_t yenter_(const int32_t *x, const int32_t *position, const int32_t *entry);
S_EXPORT void zzrtrn_(int32_t *d, int32_t *count, const int32_t *entry, const int32_t *name);
S_EXPORT int32_t gtmode_(const int32_t *mode);
S_EXPORT void coevesex_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok,
                        const int32_t *name);
S_EXPORT void ssrclangcoeves_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok);
S_EXPORT void coemas_(int32_t *x, int32_t *data, int32_t *dim, const int32_t *mode, const int32_t *naok);
S_EXPORT void ssrclangcoevec_(const int32_t *x, int32_t *y, const int32_t *mode, const int32_t *naok);
S_EXPORT void coehis_(int32_t *x, int32_t *y);
S_EXPORT void coetss_(int32_t *x, int32_t *data, int32_t *tsp, const int32_t *mode, const int32_t *naok);
S_EXPORT int32_t numode_(const int32_t *x);
S_EXPORT void naout_(const int32_t *x);
S_EXPORT void sortlv_(const int32_t *x, int32_t *order);
}

extern "C" {
// Old-S commands reading S objects by name (writing is refused with a
// warning), and the entry points that are gone: each raises an S error.
S_EXPORT int32_t getds_(const int32_t *name, const int32_t *unused);
S_EXPORT void putds_(const int32_t *name);
S_EXPORT void cseedi_(void *unused);
S_EXPORT void cseedo_(void *unused);
S_EXPORT void Sfun(void *, void *, void *);
S_EXPORT void get_S_entry(void *unused);
// Called with the values of every vector an old-S command returns.
S_EXPORT void qscan(void *values, long length, long mode, evaluator_record *ev);
}

extern "C" {
S_EXPORT int32_t xsgets_(const int32_t *unit);
S_EXPORT int32_t gtds_(const int32_t *unit);
S_EXPORT int32_t gtds2_(const int32_t *unit);
}

extern "C" {
S_EXPORT int32_t alcarsr_(const int32_t *mode, const int32_t *ndim, const int32_t *dims, const float *x,
                          const int32_t *copy);
S_EXPORT int32_t alcarsn_(const int32_t *mode, const int32_t *ndim, const int32_t *dims, const void *x,
                          const int32_t *usedat);
S_EXPORT void coears_(int32_t *x, int32_t *data, int32_t *dim, const int32_t *mode, const int32_t *naok);
S_EXPORT int32_t iqqndx_(const int32_t *dim, const int32_t *i, const int32_t *j, const int32_t *k,
                         const int32_t *l, const int32_t *m, const int32_t *n);
}

// The directory of the structure that the entry at x stands for; a bare
// vector at x is first made a one-component structure whose component is
// named Data (the entry at x becomes a reference to it).
int32_t old_s_structure_of(int32_t *x);
// Inserts an integer Dim of n extents as component 1 of the structure that
// x refers to, marks it an array (code 21) and finds Data and Dim again.
void old_s_insert_dim(int32_t *x, const int32_t *extents, int32_t n, int32_t *data, int32_t *dim);
// The product of count extents; each must be at least 1 and the product
// fit 32 bits, else the command is aborted.
int32_t old_s_extent_product(const int32_t *extents, long count);
// A 20-word block: reference entry, a directory of two components with the
// code, the first (name, mode, length, value) given, the second "Data"
// designating the values of the vector entry data.
int32_t old_s_two_part_block(int32_t code, const char *first, int32_t first_mode, int32_t first_length,
                             int32_t first_value, int32_t data);

// 1 when a component of a Dimnames list is empty (the list is then left
// out of a command's arguments), else 0; a Dimnames that is not a list is
// refused with an error.
int dimnames_has_empty(s_object *x, evaluator_record *ev);
// The clean-up of an old-S call that an S error (code 1) or an interrupt
// (code 2) unwinds: the routine looked up last is called again with the
// code; without one a message says so on the error stream.
void version2_cleanup(int32_t code, evaluator_record *ev);
