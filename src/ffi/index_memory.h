// The shared index memory and the storage stack of compiled code.
//
// Compiled and old-S routines address their data by 32-bit indices from one
// origin B at three scales: item k (4 bytes) at B + 4k, double item d at
// B - 4 + 8d, character c at B - 29 + c.  B lies at the start of one large
// zero-filled reservation, so every index handed out stays within 32 bits;
// storage-stack records and raw allocations come from a bump allocator in
// it.  Control words are items 1 to 10: 1 the live record count, 2 the guard
// word (0 while intact), 3 the item index of the newest record, 4 a
// statistic no routine changes.
//
// Every allocation is tagged with the storage frame that was current when it
// was made; records of frames cleared since then leave the chain (and the
// live count) at the next storage-stack call, and their space is reused.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT int32_t jstkgt_(const int32_t *n, const int32_t *mode);
S_EXPORT int32_t jstkrl_(const int32_t *k);
S_EXPORT void j0tk00_(int32_t *flag, const int32_t *a, const int32_t *b);
S_EXPORT int32_t heapgt_(const int32_t *n, const int32_t *mode);
S_EXPORT void heaprl_(const int32_t *index, const int32_t *mode);
S_EXPORT int32_t chpget_(const int32_t *n, const int32_t *mode);
S_EXPORT void chprel_(const int32_t *index, const int32_t *mode);
S_EXPORT void rcopy_(const int32_t *x, int32_t *y, const int32_t *n);
S_EXPORT void rcopy8_(const double *x, double *y, const int32_t *n);
S_EXPORT void pcopy_(const int32_t *from, const int32_t *to, const int32_t *n, const int32_t *mode);
S_EXPORT void ifill_(const int32_t *value, int32_t *x, const int32_t *n);
S_EXPORT void setna2_(void *x, const int32_t *mode);
S_EXPORT void jputch_(char *s, const int32_t *i, const char *c, size_t s_len, size_t c_len);
S_EXPORT void jgetch_(char *result, size_t result_len, const char *s, const int32_t *i, size_t s_len);
S_EXPORT int32_t jstkst_(const int32_t *i);
}

// Addresses of indices at the three scales.
int32_t *item_address(int32_t k);
double *double_address(int32_t d);
char *char_address(int32_t c);
// The bytes from character index c to the end of the reservation; 0 when c
// lies outside it.
size_t char_bytes_left(int32_t c);
// Indices of addresses inside the reservation (an address outside it is an
// S error: it has no 32-bit index).
int32_t item_index_of(const void *p);
int32_t char_index_of(const void *p);
// Control word i (1..10).
int32_t storage_stack_word(int i);
// Drops every record and raw allocation and sets the control words back to
// their initial values (unit tests).
void storage_stack_reset();
// Gives a state record's reservation back (null: nothing was reserved).
void index_memory_unmap(char *mapping);
