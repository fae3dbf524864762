// Handles for compiled-code data: one process-wide table mapping small
// integers that S code can hold (base + slot) to a data word and a type name.
// Compiled code calls the Shandle_ functions; S code the S_handle_ wrappers.
#pragma once

#include <S.h>

#include <cstdint>

// One slot of the handle table.
struct Shandle_entry {
    int32_t inuse;  // 1 while allocated, 0 when free
    int32_t type;   // index in the type-name table; -1 after an empty type name
    void *data;     // the user's word; 0 for a new handle
};

extern "C" {
S_EXPORT long Shandle_new(void);
S_EXPORT void Shandle_free(long handle);
S_EXPORT int Shandle_valid(long handle);
S_EXPORT int Shandle_inuse(long handle);
S_EXPORT void *Shandle_getdata(long handle);
S_EXPORT void Shandle_setdata(long handle, void *data);
S_EXPORT const char *Shandle_gettype(long handle);
S_EXPORT long Shandle_settype(long handle, const char *type_name);
S_EXPORT long Shandle_addtype(const char *type_name);
// Data of a handle only when it is allocated and of the given type (null:
// any type); 0 otherwise.  Compiled code should fetch S-supplied handles
// through this so that forged or freed handles never reach a dereference.
S_EXPORT void *Shandle_checked_data(long handle, const char *type_name);

// .C wrappers: every argument is a pointer.  Handles travel as 32-bit S
// integers; data words as pointer-sized words.
S_EXPORT long S_handle_new(int32_t *handle);
S_EXPORT void S_handle_free(int32_t *handle);
S_EXPORT void *S_handle_getdata(int32_t *handle, void **data);
S_EXPORT void S_handle_setdata(int32_t *handle, void **data);
S_EXPORT char *S_handle_gettype(int32_t *handle, char **text);
S_EXPORT long S_handle_settype(int32_t *handle, char **type_name);
S_EXPORT int S_handle_valid(int32_t *handle, int32_t *flag);
S_EXPORT int S_handle_inuse(int32_t *handle, int32_t *flag);
S_EXPORT void S_handle_dump(void);
}

// Capacity of the handle table (for tests and the dump).
long handle_table_capacity();
// Forgets both tables (the process-wide clean-up; handles made before are void).
void handle_tablesCleanup(evaluator_record *ev);
