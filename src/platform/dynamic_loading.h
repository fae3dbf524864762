// Dynamic loading under engine names: opening and closing shared libraries,
// finding their symbols, and asking which loaded file an address lies in.
// Behaviour is the native loader's; only the flag spellings are the engine's.
#pragma once

// Open flags, or-ed together.  Without qv_dl_global a library's symbols stay
// its own (the loader's local default).
enum : int {
    qv_dl_now = 1,     // resolve every symbol at open
    qv_dl_lazy = 2,    // resolve calls on first use
    qv_dl_global = 4,  // symbols serve libraries opened later
    qv_dl_noload = 8,  // only a library already loaded: a handle on it, else null
};

// A handle, or null with the reason for QvDlError.  A null path is the program.
void *QvDlOpen(const char *path, int flags);
// 0, or nonzero with the reason for QvDlError; the library stays loaded
// while other handles on it remain.
int QvDlClose(void *handle);
// The address of a symbol of the library (or of one it depends on), or null.
void *QvDlSym(void *handle, const char *name);
// The reason of the last failure of this thread, then null until the next.
const char *QvDlError();

// Where an address lies: the loaded file's path and the address its mapping
// starts at.  false when no loaded file holds the address.
struct qv_dl_place {
    const char *file = nullptr;  // owned by the loader
    void *base = nullptr;
};
bool QvDlAddress(const void *address, qv_dl_place *place);

// The start of the file a handle names (as QvDlAddress reports it), or null.
void *QvDlHandleBase(void *handle);
// The address of a symbol that the library of handle defines itself, or
// null (a hit in a library it depends on does not count).
void *QvDlSymDefined(void *handle, const char *name);
