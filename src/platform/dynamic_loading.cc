// Dynamic loading under engine names: thin wrappers over the native loader.
// The handle's base comes from its link map: the dynamic section lies inside
// the file's own mapping, so the address of it names the file.
#include "platform/platform.h"

#include <dlfcn.h>
#include <link.h>

namespace {

int native_flags(int flags) {
    int native = (flags & qv_dl_lazy) ? RTLD_LAZY : RTLD_NOW;
    native |= (flags & qv_dl_global) ? RTLD_GLOBAL : RTLD_LOCAL;
    if (flags & qv_dl_noload) native |= RTLD_NOLOAD;
    return native;
}

}  // namespace

void *QvDlOpen(const char *path, int flags) { return ::dlopen(path, native_flags(flags)); }
int QvDlClose(void *handle) { return ::dlclose(handle); }
void *QvDlSym(void *handle, const char *name) { return ::dlsym(handle, name); }
const char *QvDlError() { return ::dlerror(); }

bool QvDlAddress(const void *address, qv_dl_place *place) {
    Dl_info info{};
    if (!::dladdr(address, &info)) return false;
    place->file = info.dli_fname;
    place->base = info.dli_fbase;
    return true;
}

void *QvDlHandleBase(void *handle) {
    struct link_map *map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld) return nullptr;
    qv_dl_place place;
    return QvDlAddress(reinterpret_cast<void *>(map->l_ld), &place) ? place.base : nullptr;
}

void *QvDlSymDefined(void *handle, const char *name) {
    if (!handle || !name) return nullptr;
    void *base = QvDlHandleBase(handle);
    void *address = base ? QvDlSym(handle, name) : nullptr;
    qv_dl_place place;
    return address && QvDlAddress(address, &place) && place.base == base ? address : nullptr;
}
